// contextmenu.js - the marker context menu: an overlay in the map's floating
// pane. Items are {className, eventName, id, label} or {} for a separator;
// labels are inserted as text. Clicking an item raises "menu_item_selected"
// with (anchor position, event name, marker).
(function (global) {
  'use strict';
  var svc = global.mapsvc;

  function ContextMenu(map, options) {
    options = options || {};
    this.map_ = map;
    this.menuItems_ = options.menuItems || [];
    this.classNames_ = options.classNames || { menu: 'context_menu', menuSeparator: 'context_menu_separator' };
    this.isVisible_ = false;
    this.setMap(map);
  }
  ContextMenu.prototype = Object.create(svc.OverlayView.prototype);

  ContextMenu.prototype.onAdd = function () {
    var self = this;
    var menu = document.createElement('div');
    menu.className = this.classNames_.menu;
    menu.style.cssText = 'display:none;position:absolute;z-index:1000;';
    this.menuItems_.forEach(function (item) {
      var el = document.createElement('div');
      if (!item || !item.eventName) {
        el.className = self.classNames_.menuSeparator;
      } else {
        el.className = item.className || '';
        if (item.id) el.id = item.id;
        el.textContent = item.label == null ? '' : String(item.label);
        el.style.cssText = 'cursor:pointer;white-space:nowrap;';
        el.addEventListener('click', function (e) {
          e.stopPropagation();
          var pos = self.position_, marker = self.marker_;
          self.hide();
          svc.event.trigger(self, 'menu_item_selected', pos, item.eventName, marker);
        });
      }
      menu.appendChild(el);
    });
    // Events inside the menu stay out of the map.
    ['mousedown', 'dblclick', 'contextmenu', 'wheel'].forEach(function (n) {
      menu.addEventListener(n, function (e) { e.stopPropagation(); });
    });
    this.menu_ = menu;
    this.getPanes().floatPane.appendChild(menu);
    this.map_.addListener('click', function () { self.hide(); });
  };
  ContextMenu.prototype.draw = function () {
    if (!this.isVisible_ || !this.position_) return;
    var menu = this.menu_;
    var mapDiv = this.map_.getDiv();
    var px = this.getProjection().fromLatLngToContainerPixel(this.position_);
    var mapW = mapDiv.offsetWidth, mapH = mapDiv.offsetHeight;
    var menuW = menu.offsetWidth, menuH = menu.offsetHeight;
    var x = px.x + 10, y = px.y - 5;
    if (px.x > mapW - menuW - 10) x = px.x - (menuW + 10);
    if (px.y > mapH - menuH + 5) y = px.y - (menuH - 5);
    menu.style.left = x + 'px';
    menu.style.top = y + 'px';
  };
  ContextMenu.prototype.onRemove = function () {
    if (this.menu_ && this.menu_.parentNode) this.menu_.parentNode.removeChild(this.menu_);
    this.menu_ = null;
  };
  ContextMenu.prototype.show = function (position, marker) {
    this.position_ = position;
    this.marker_ = marker;
    this.isVisible_ = true;
    this.menu_.style.display = 'block';
    this.draw();
  };
  ContextMenu.prototype.hide = function () {
    if (!this.menu_) return;
    this.menu_.style.display = 'none';
    this.isVisible_ = false;
  };
  ContextMenu.prototype.isVisible = function () { return this.isVisible_; };

  global.ContextMenu = ContextMenu;
})(window);
