// mapservice.js - the map service the page is written against, over Leaflet.
//
// It offers what the page needs and nothing more: a map with hybrid imagery
// (satellite tiles with a label layer), markers with a bounce animation, an
// info window, a geocoder for addresses and positions, a place search box,
// a maximum-zoom service, overlay tile types and the Web-Mercator projection
// on the 256-unit world. Imagery, labels, attribution, maximum zoom and the
// geocoder come from the host's configuration (window.mwMapConfig); the
// geocoder speaks the Nominatim search protocol.
//
// Texts are never interpreted as HTML here: titles, info window contents and
// attribution are inserted as text.
(function (global) {
  'use strict';
  var L = global.L;
  var cfg = global.mwMapConfig || {};
  var TILE_SIZE = 256;

  // --- events ---------------------------------------------------------------
  function Evented() {}
  Evented.prototype.addListener = function (name, fn) {
    this._listeners = this._listeners || {};
    (this._listeners[name] = this._listeners[name] || []).push(fn);
    var self = this;
    return { remove: function () { self.removeListener(name, fn); } };
  };
  Evented.prototype.addListenerOnce = function (name, fn) {
    var self = this;
    var h = this.addListener(name, function () { h.remove(); fn.apply(self, arguments); });
    return h;
  };
  Evented.prototype.removeListener = function (name, fn) {
    var a = this._listeners && this._listeners[name];
    if (!a) return;
    var i = a.indexOf(fn);
    if (i >= 0) a.splice(i, 1);
  };
  Evented.prototype.trigger = function (name) {
    var a = this._listeners && this._listeners[name];
    if (!a) return;
    var args = Array.prototype.slice.call(arguments, 1);
    a.slice().forEach(function (fn) { fn.apply(this, args); }, this);
  };

  // --- positions ------------------------------------------------------------
  function LatLng(lat, lng) {
    if (lat && typeof lat === 'object') { lng = typeof lat.lng === 'function' ? lat.lng() : lat.lng; lat = typeof lat.lat === 'function' ? lat.lat() : lat.lat; }
    this._lat = Number(lat);
    this._lng = Number(lng);
  }
  LatLng.prototype.lat = function () { return this._lat; };
  LatLng.prototype.lng = function () { return this._lng; };
  LatLng.prototype.toJSON = function () { return { lat: this._lat, lng: this._lng }; };
  function toLeaflet(p) { p = p instanceof LatLng ? p : new LatLng(p); return L.latLng(p.lat(), p.lng()); }
  function fromLeaflet(ll) { return new LatLng(ll.lat, ll.lng); }

  function LatLngBounds(sw, ne) {
    this._b = sw ? L.latLngBounds(toLeaflet(sw), toLeaflet(ne || sw)) : null;
  }
  LatLngBounds.prototype.extend = function (p) {
    if (this._b) this._b.extend(toLeaflet(p)); else this._b = L.latLngBounds(toLeaflet(p), toLeaflet(p));
    return this;
  };
  LatLngBounds.prototype.union = function (other) {
    if (other && other._b) { if (this._b) this._b.extend(other._b); else this._b = L.latLngBounds(other._b.getSouthWest(), other._b.getNorthEast()); }
    return this;
  };
  LatLngBounds.prototype.isEmpty = function () { return !this._b; };
  LatLngBounds.prototype.getCenter = function () { return this._b ? fromLeaflet(this._b.getCenter()) : new LatLng(0, 0); };

  // --- projection: the 256-unit Web-Mercator world -------------------------
  function MercatorProjection() {
    this.pixelOrigin_ = { x: TILE_SIZE / 2, y: TILE_SIZE / 2 };
    this.pixelsPerLonDegree_ = TILE_SIZE / 360;
    this.pixelsPerLonRadian_ = TILE_SIZE / (2 * Math.PI);
  }
  function bound(v, lo, hi) { return Math.min(Math.max(v, lo), hi); }
  MercatorProjection.prototype.fromLatLngToPoint = function (latLng) {
    var p = latLng instanceof LatLng ? latLng : new LatLng(latLng);
    var x = this.pixelOrigin_.x + p.lng() * this.pixelsPerLonDegree_;
    var s = bound(Math.sin(p.lat() * Math.PI / 180), -0.9999, 0.9999);
    var y = this.pixelOrigin_.y + 0.5 * Math.log((1 + s) / (1 - s)) * -this.pixelsPerLonRadian_;
    return { x: x, y: y };
  };
  MercatorProjection.prototype.fromPointToLatLng = function (point) {
    var lng = (point.x - this.pixelOrigin_.x) / this.pixelsPerLonDegree_;
    var latRadians = (point.y - this.pixelOrigin_.y) / -this.pixelsPerLonRadian_;
    var lat = (2 * Math.atan(Math.exp(latRadians)) - Math.PI / 2) * 180 / Math.PI;
    return new LatLng(lat, lng);
  };

  // --- map ------------------------------------------------------------------
  var ControlPosition = { BOTTOM_RIGHT: 'bottomright', TOP_RIGHT: 'topright', BOTTOM_LEFT: 'bottomleft', TOP_LEFT: 'topleft' };
  var MapTypeId = { HYBRID: 'hybrid' };

  function tileLayer(template, options) {
    if (!template) return null;
    return L.tileLayer(template, options);
  }

  function Map(element, opts) {
    opts = opts || {};
    var self = this;
    var maxZoom = Number(cfg.maxZoom) || 19;
    this._lmap = L.map(element, {
      center: toLeaflet(opts.center || new LatLng(0, 0)),
      zoom: opts.zoom || 2,
      doubleClickZoom: !opts.disableDoubleClickZoom,
      zoomControl: true,
      attributionControl: true,
      // Planners zoom in to house level; beyond the imagery's own depth
      // its last tiles are magnified.
      maxZoom: Math.max(maxZoom, 20),
      worldCopyJump: true
    });
    this._lmap.attributionControl.setPrefix(false);
    if (opts.scaleControl !== false) L.control.scale({ imperial: false }).addTo(this._lmap);
    var base = tileLayer(cfg.imagery, { maxNativeZoom: maxZoom, maxZoom: Math.max(maxZoom, 20), tileSize: TILE_SIZE });
    if (base) base.addTo(this._lmap);
    var labels = tileLayer(cfg.labels, { maxNativeZoom: maxZoom, maxZoom: Math.max(maxZoom, 20), pane: 'overlayPane' });
    if (labels) labels.addTo(this._lmap);
    if (cfg.attribution) this._lmap.attributionControl.addAttribution(L.Util.escapeHTML ? escapeText(cfg.attribution) : escapeText(cfg.attribution));
    this._projection = new MercatorProjection();
    this._markerSet = new MarkerSet(this);
    this.overlayMapTypes = new OverlayList(this);
    this.controls = {};
    [ControlPosition.BOTTOM_RIGHT].forEach(function (pos) { self.controls[pos] = new ControlSlot(self, pos); });

    // A click on a dot is a click on its marker; only a click that hits
    // neither reaches the map's own listeners.
    this._lmap.on('click', function (e) {
      var dot = self._markerSet.dotAt(e.containerPoint);
      if (dot) { dot.trigger('click', { latLng: dot.getPosition(), dot: true }); return; }
      self.trigger('click', { latLng: fromLeaflet(e.latlng) });
    });
    this._lmap.on('dblclick', function (e) { self.trigger('dblclick', { latLng: fromLeaflet(e.latlng) }); });
    this._lmap.on('move zoom', function () { self.trigger('bounds_changed'); });
    this._lmap.on('moveend zoomend', function () {
      if (self._idleTimer) return;
      // Idle: once the map has settled after a change.
      self._idleTimer = setTimeout(function () { self._idleTimer = null; self.trigger('idle'); }, 0);
    });
    // The first bounds, projection and idle state, once listeners are there.
    setTimeout(function () { self.trigger('projection_changed'); self.trigger('bounds_changed'); self.trigger('idle'); }, 0);
  }
  Map.prototype = Object.create(Evented.prototype);
  Map.prototype.getZoom = function () { return this._lmap.getZoom(); };
  Map.prototype.setZoom = function (z) { this._lmap.setZoom(z, { animate: false }); };
  Map.prototype.getCenter = function () { return fromLeaflet(this._lmap.getCenter()); };
  Map.prototype.setCenter = function (p) { this._lmap.setView(toLeaflet(p), this._lmap.getZoom(), { animate: false }); };
  Map.prototype.panTo = function (p) { this._lmap.panTo(toLeaflet(p)); };
  Map.prototype.fitBounds = function (b) {
    if (!b || !b._b) return;
    this._lmap.fitBounds(b._b, { animate: false, maxZoom: this._lmap.getMaxZoom() });
  };
  Map.prototype.getBounds = function () {
    var b = this._lmap.getBounds();
    return new LatLngBounds(fromLeaflet(b.getSouthWest()), fromLeaflet(b.getNorthEast()));
  };
  Map.prototype.getProjection = function () { return this._projection; };
  Map.prototype.getDiv = function () { return this._lmap.getContainer(); };
  Map.prototype.setTilt = function () {};
  Map.prototype.invalidateSize = function () { this._lmap.invalidateSize(); };
  Map.prototype.leaflet = function () { return this._lmap; };
  // n markers are about to be added at once: a set that will be large is
  // managed from the start instead of first placing every marker on the page.
  Map.prototype.expectMarkers = function (n) { this._markerSet.expect(n); };
  // The marker on the page and in view, at a zoom where markers are shown
  // one by one, so that it can be seen, clicked and dragged.
  Map.prototype.bringMarkerIntoView = function (marker) { this._markerSet.bringIntoView(marker); };
  // Whether markers are drawn as dots (too many in view to place each one).
  Map.prototype.showsMarkerDots = function () { return this._markerSet._dots; };
  // Every marker's title shown beside it as a label, or none. Markers placed
  // later follow; dots carry no label.
  Map.prototype.setLabelsShown = function (on) {
    this._labels = !!on;
    this._markerSet.applyLabels();
  };
  Map.prototype.labelsShown = function () { return !!this._labels; };

  function escapeText(s) {
    var d = document.createElement('div');
    d.textContent = String(s);
    return d.innerHTML;
  }

  // A control position holding elements (the legend).
  function ControlSlot(map, position) { this._map = map; this._position = position; }
  ControlSlot.prototype.push = function (element) {
    var Ctl = L.Control.extend({ onAdd: function () { L.DomEvent.disableClickPropagation(element); return element; } });
    new Ctl({ position: this._position }).addTo(this._map._lmap);
  };

  // --- overlay map types (tiles drawn by someone else) ---------------------
  function OverlayList(map) { this._map = map; this._layers = []; this._types = []; }
  OverlayList.prototype.insertAt = function (i, mapType) {
    var lmap = this._map._lmap;
    var Layer = L.GridLayer.extend({
      // The tile type gets the coordinate as shown and wraps it itself, so
      // that copies of a tile in repeated worlds stay tiles of their own.
      _wrapCoords: function (coords) { var c = L.point(coords.x, coords.y); c.z = coords.z; return c; },
      createTile: function (coords) {
        var el = mapType.getTile({ x: coords.x, y: coords.y }, coords.z, document);
        el.__mwMapType = mapType;
        return el;
      }
    });
    var size = mapType.tileSize || { width: TILE_SIZE, height: TILE_SIZE };
    var layer = new Layer({ tileSize: L.point(size.width, size.height), pane: 'overlayPane', zIndex: 10 + i, maxZoom: lmap.getMaxZoom() });
    layer.on('tileunload', function (e) { if (mapType.releaseTile) mapType.releaseTile(e.tile); });
    layer.addTo(lmap);
    this._layers.splice(i, 0, layer);
    this._types.splice(i, 0, mapType);
  };
  OverlayList.prototype.getAt = function (i) { return this._types[i]; };
  OverlayList.prototype.getLength = function () { return this._types.length; };

  // --- markers --------------------------------------------------------------
  var Animation = { BOUNCE: 1 };

  function Marker(opts) {
    opts = opts || {};
    var self = this;
    this._icon = opts.icon || null;
    this._title = opts.title || '';
    this._lmarker = L.marker(toLeaflet(opts.position), {
      draggable: !!opts.draggable,
      icon: makeIcon(this._icon),
      keyboard: false,
      autoPan: true
    });
    this._lmarker.on('click', function (e) { self.trigger('click', { latLng: fromLeaflet(e.latlng || self._lmarker.getLatLng()) }); });
    this._lmarker.on('dragstart', function () { self.trigger('dragstart', {}); });
    this._lmarker.on('drag', function () { self.trigger('drag', {}); });
    this._lmarker.on('dragend', function () { self.trigger('dragend', { latLng: self.getPosition() }); });
    this._lmarker.on('contextmenu', function (e) {
      L.DomEvent.stop(e);
      self.trigger('rightclick', { latLng: fromLeaflet(e.latlng || self._lmarker.getLatLng()) });
    });
    this._lmarker.on('add', function () { self._applyTitle(); self._applyHighlight(); self._applyLabel(); });
    // "position" as a property, the way the page reads it.
    Object.defineProperty(this, 'position', { get: function () { return self.getPosition(); } });
    if (opts.map) this.setMap(opts.map);
  }
  Marker.prototype = Object.create(Evented.prototype);
  function makeIcon(icon) {
    if (!icon) return new L.Icon.Default();
    var size = icon.size || { width: 26, height: 26 };
    var anchor = icon.anchor || { x: 14, y: 26 };
    return L.icon({ iconUrl: icon.url, iconSize: [size.width, size.height], iconAnchor: [anchor.x, anchor.y], className: 'mw-marker' });
  }
  Marker.prototype.setMap = function (map) {
    if (this._map) this._map._markerSet.remove(this);
    this._map = map || null;
    if (map) map._markerSet.add(this);
  };
  Marker.prototype.getMap = function () { return this._map; };
  Marker.prototype.getPosition = function () { return fromLeaflet(this._lmarker.getLatLng()); };
  Marker.prototype.setPosition = function (p) {
    this._lmarker.setLatLng(toLeaflet(p));
    if (this._map) this._map._markerSet.changed(this);
  };
  Marker.prototype.setIcon = function (icon) {
    this._icon = icon;
    if (this._map) this._map._markerSet.changed(this);
    this._lmarker.setIcon(makeIcon(icon));
    this._applyTitle();
    this._applyHighlight();
    if (this._animation) this._applyAnimation();
  };
  Marker.prototype.getIcon = function () { return this._icon; };
  Marker.prototype.setTitle = function (t) { this._title = t == null ? '' : String(t); this._applyTitle(); this._applyLabel(); };
  Marker.prototype.getTitle = function () { return this._title; };
  Marker.prototype._applyTitle = function () {
    var el = this._lmarker.getElement();
    if (!el) return;
    // A property, not markup: the title is shown as text by the browser.
    el.title = this._title;
    el.setAttribute('alt', this._title);
  };
  // The label: the title as text in a permanent tooltip, bound while its map
  // shows labels (Leaflet opens it whenever the marker is on the page).
  Marker.prototype._applyLabel = function () {
    var want = !!(this._map && this._map._labels && this._title !== '');
    var bound = this._lmarker.getTooltip();
    if (!want) { if (bound) this._lmarker.unbindTooltip(); return; }
    if (!this._labelElement) this._labelElement = document.createElement('span');
    this._labelElement.textContent = this._title;
    if (bound) { this._lmarker.setTooltipContent(this._labelElement); return; }
    this._lmarker.bindTooltip(this._labelElement, { permanent: true, direction: 'right', offset: [10, -13], className: 'mw-label', interactive: false });
  };
  Marker.prototype.getLabel = function () {
    var t = this._lmarker.getTooltip();
    return t && t.isOpen() ? this._labelElement.textContent : null;
  };
  // The lasting mark of the selected node: a ring around its icon, on top of
  // the others (on the dots' canvas too).
  Marker.prototype.setHighlight = function (on) {
    this._highlight = !!on;
    this._lmarker.setZIndexOffset(this._highlight ? 10000 : 0);
    this._applyHighlight();
    if (this._map) this._map._markerSet.changed(this);
  };
  Marker.prototype.isHighlighted = function () { return !!this._highlight; };
  Marker.prototype._applyHighlight = function () {
    var el = this._lmarker.getElement();
    if (!el) return;
    if (this._highlight) el.classList.add('mw-selected'); else el.classList.remove('mw-selected');
  };
  Marker.prototype.getDraggable = function () { return this._lmarker.options.draggable; };
  Marker.prototype.setAnimation = function (a) { this._animation = a || null; this._applyAnimation(); };
  Marker.prototype.getAnimation = function () { return this._animation || null; };
  Marker.prototype._applyAnimation = function () {
    var el = this._lmarker.getElement();
    if (!el) return;
    var inner = el;
    if (this._animation === Animation.BOUNCE) inner.classList.add('mw-bounce'); else inner.classList.remove('mw-bounce');
  };
  Marker.prototype.getElement = function () { return this._lmarker.getElement(); };
  Marker.prototype.leaflet = function () { return this._lmarker; };

  // --- the set of markers of a map -----------------------------------------
  // Every marker is an element of the page while a map holds few of them. A
  // map of thousands would take seconds to place them all and make every
  // pan and zoom slow, so then only the markers in view (with a margin) are
  // placed, and when even those are too many they are drawn as dots on one
  // canvas: zooming in shows them one by one again.
  var MARKER_ELEMENTS_MAX = 1500;   // markers of a map all placed as elements
  var MARKER_VIEW_MAX = 400;        // markers in view placed as elements
  var DOT_RADIUS = 3;
  var DOT_CLICK_SLACK = 3;          // pixels beyond a dot's edge that still hit it

  function MarkerSet(map) {
    this._map = map;
    this._all = new Set();
    this._managed = false;
    this._dots = false;
    this._pending = null;
    this._canvas = null;
    var self = this;
    map._lmap.on('moveend zoomend resize', function () { if (self._managed) self.refresh(); });
    map._lmap.on('zoomstart', function () { if (self._canvas) self._canvas.style.display = 'none'; });
  }
  MarkerSet.prototype.expect = function (n) {
    if (!this._managed && this._all.size + n > MARKER_ELEMENTS_MAX) this._manage();
  };
  MarkerSet.prototype.add = function (marker) {
    this._all.add(marker);
    if (!this._managed && this._all.size > MARKER_ELEMENTS_MAX) this._manage();
    if (this._managed) { marker._placed = false; this._schedule(); } else { marker._lmarker.addTo(this._map._lmap); marker._placed = true; }
  };
  MarkerSet.prototype.remove = function (marker) {
    this._all.delete(marker);
    if (marker._placed !== false) marker._lmarker.remove();
    marker._placed = false;
    if (this._managed) {
      // Back to placing every marker once the map holds few again.
      if (this._all.size <= MARKER_ELEMENTS_MAX / 2) this._unmanage(); else this._schedule();
    }
  };
  MarkerSet.prototype.changed = function () { if (this._managed && this._dots) this._schedule(); };
  MarkerSet.prototype.applyLabels = function () {
    // Markers off the page take their label when they are placed.
    this._all.forEach(function (m) { if (m._placed !== false) m._applyLabel(); });
  };
  // The marker whose dot lies under the container point (the nearest one
  // within a few pixels of its edge), or null; null also while markers are
  // not drawn as dots.
  MarkerSet.prototype.dotAt = function (point) {
    if (!this._dots || !point) return null;
    var lmap = this._map._lmap;
    var best = null, bestDistance = Infinity;
    this._all.forEach(function (m) {
      var p = lmap.latLngToContainerPoint(m._lmarker.getLatLng());
      var d = Math.sqrt((p.x - point.x) * (p.x - point.x) + (p.y - point.y) * (p.y - point.y));
      var reach = (m.aggregation ? DOT_RADIUS + 2 : DOT_RADIUS) + DOT_CLICK_SLACK;
      if (d <= reach && d < bestDistance) { best = m; bestDistance = d; }
    });
    return best;
  };
  MarkerSet.prototype._manage = function () {
    this._managed = true;
    this._all.forEach(function (m) { m._lmarker.remove(); m._placed = false; });
    this._schedule();
  };
  MarkerSet.prototype._unmanage = function () {
    var lmap = this._map._lmap;
    this._managed = false;
    this._setDots(false);
    this._all.forEach(function (m) { if (!m._placed) { m._lmarker.addTo(lmap); m._placed = true; } });
  };
  MarkerSet.prototype._schedule = function () {
    if (this._pending) return;
    var self = this;
    this._pending = setTimeout(function () { self._pending = null; if (self._managed) self.refresh(); }, 0);
  };
  // Places the markers in view and takes the others off the page, or draws
  // them all as dots.
  MarkerSet.prototype.refresh = function () {
    if (this._pending) { clearTimeout(this._pending); this._pending = null; }
    var lmap = this._map._lmap;
    var view = lmap.getBounds().pad(0.25);
    var inView = [];
    this._all.forEach(function (m) { if (view.contains(m._lmarker.getLatLng())) inView.push(m); });
    var dots = inView.length > MARKER_VIEW_MAX;
    var wanted = new Set(dots ? [] : inView);
    this._all.forEach(function (m) {
      var want = wanted.has(m);
      if (want && !m._placed) { m._placed = true; m._lmarker.addTo(lmap); }
      else if (!want && m._placed) { m._lmarker.remove(); m._placed = false; }
    });
    this._setDots(dots);
    if (dots) this._drawDots();
  };
  MarkerSet.prototype._setDots = function (on) {
    this._dots = on;
    if (on && !this._canvas) {
      this._canvas = L.DomUtil.create('canvas', 'mw-marker-dots', this._map._lmap.getPanes().overlayPane);
      this._canvas.style.pointerEvents = 'none';
    }
    if (this._canvas) this._canvas.style.display = on ? '' : 'none';
  };
  MarkerSet.prototype._drawDots = function () {
    var lmap = this._map._lmap;
    var size = lmap.getSize();
    var c = this._canvas;
    c.width = size.x;
    c.height = size.y;
    L.DomUtil.setPosition(c, lmap.containerPointToLayerPoint([0, 0]));
    var g = c.getContext('2d');
    g.clearRect(0, 0, size.x, size.y);
    g.lineWidth = 1;
    g.strokeStyle = '#000';
    var groups = [[], []];
    var highlighted = null;
    this._all.forEach(function (m) {
      var p = lmap.latLngToContainerPoint(m._lmarker.getLatLng());
      if (p.x < -DOT_RADIUS || p.y < -DOT_RADIUS || p.x > size.x + DOT_RADIUS || p.y > size.y + DOT_RADIUS) return;
      groups[m.aggregation ? 1 : 0].push(p);
      if (m._highlight) highlighted = p;
    });
    // Aggregation nodes on top, larger and red as their marker.
    [['#3080ff', DOT_RADIUS], ['#ff2020', DOT_RADIUS + 2]].forEach(function (style, k) {
      g.fillStyle = style[0];
      g.beginPath();
      groups[k].forEach(function (p) { g.moveTo(p.x + style[1], p.y); g.arc(p.x, p.y, style[1], 0, 2 * Math.PI); });
      g.fill();
      g.stroke();
    });
    if (highlighted) {
      g.beginPath();
      g.lineWidth = 3;
      g.strokeStyle = '#00e5ff';
      g.arc(highlighted.x, highlighted.y, DOT_RADIUS + 6, 0, 2 * Math.PI);
      g.stroke();
    }
  };
  MarkerSet.prototype.bringIntoView = function (marker) {
    var lmap = this._map._lmap;
    var pos = marker._lmarker.getLatLng();
    if (!lmap.getBounds().contains(pos)) lmap.setView(pos, lmap.getZoom(), { animate: false });
    if (!this._managed) return;
    // The first zoom at which the view around it holds few enough markers to
    // place them one by one, counted without placing any: each zoom step
    // halves the view's span.
    var b = lmap.getBounds().pad(0.25);
    var halfLat = (b.getNorth() - b.getSouth()) / 2, halfLng = (b.getEast() - b.getWest()) / 2;
    var zoom = lmap.getZoom();
    var all = this._all;
    function countAround(hLat, hLng) {
      var n = 0;
      all.forEach(function (m) {
        var p = m._lmarker.getLatLng();
        if (Math.abs(p.lat - pos.lat) <= hLat && Math.abs(p.lng - pos.lng) <= hLng) ++n;
      });
      return n;
    }
    while (zoom < lmap.getMaxZoom() && countAround(halfLat, halfLng) > MARKER_VIEW_MAX) {
      ++zoom;
      halfLat /= 2;
      halfLng /= 2;
    }
    if (zoom !== lmap.getZoom() || !lmap.getBounds().contains(pos)) lmap.setView(pos, zoom, { animate: false });
    this.refresh();
    if (!marker._placed) { marker._lmarker.addTo(lmap); marker._placed = true; }
  };

  // --- info window ----------------------------------------------------------
  // content: a string (shown as text) or a DOM node built by the caller.
  function InfoWindow(opts) { this._content = (opts && opts.content) || ''; this._popup = null; }
  InfoWindow.prototype.setContent = function (c) { this._content = c; if (this._popup) this._popup.setContent(this._node()); };
  InfoWindow.prototype._node = function () {
    if (this._content && this._content.nodeType) return this._content;
    var d = document.createElement('div');
    d.textContent = String(this._content);
    return d;
  };
  InfoWindow.prototype.open = function (map, marker) {
    this.close();
    this._popup = L.popup({ offset: [0, -22], autoPan: true, className: 'mw-info' })
      .setLatLng(marker ? marker._lmarker.getLatLng() : map._lmap.getCenter())
      .setContent(this._node());
    this._popup.openOn(map._lmap);
  };
  InfoWindow.prototype.close = function () { if (this._popup) { this._popup.remove(); this._popup = null; } };

  // --- geocoder (Nominatim search protocol) --------------------------------
  var GeocoderStatus = { OK: 'OK', ZERO_RESULTS: 'ZERO_RESULTS', ERROR: 'ERROR' };

  // The public service allows one request per second from an application,
  // counted where the requests arrive. A request may spend a while on the
  // way (a busy machine, a slow first connection), so spacing the moments of
  // sending is not enough: the next request leaves only a full spacing after
  // the previous one has been answered or has failed. By then the service
  // has seen the previous one, so it cannot see the next one sooner. One
  // request is under way at a time; the others wait in the queue. Times are
  // performance.now() milliseconds, which the wall clock's steps leave alone.
  var REQUEST_SPACING_MS = 1100;
  var queue = [];
  var lastAnswer = -Infinity;
  var busy = false;
  function remaining() { return lastAnswer + REQUEST_SPACING_MS - performance.now(); }
  function pump() {
    if (busy || !queue.length) return;
    busy = true;
    setTimeout(send, Math.max(0, remaining()));
  }
  function send() {
    // A timer may fire a fraction of a millisecond early by this clock.
    var left = remaining();
    if (left > 0) { setTimeout(send, left); return; }
    var job = queue.shift();
    fetch(job.url, { headers: { 'Accept': 'application/json', 'Accept-Language': job.lang }, credentials: 'omit', referrerPolicy: 'no-referrer' })
      .then(function (r) { if (!r.ok) throw new Error('HTTP ' + r.status); return r.json(); })
      .then(function (j) { return { json: j, error: null }; }, function (e) { return { json: null, error: e }; })
      .then(function (answer) {
        lastAnswer = performance.now();
        busy = false;
        try { job.done(answer.json, answer.error); } finally { pump(); }
      });
  }
  function request(url, lang, done) { queue.push({ url: url, lang: lang, done: done }); pump(); }

  function boundsOf(r) {
    if (!r.boundingbox || r.boundingbox.length !== 4) return null;
    var s = Number(r.boundingbox[0]), n = Number(r.boundingbox[1]), w = Number(r.boundingbox[2]), e = Number(r.boundingbox[3]);
    if (!isFinite(s + n + w + e)) return null;
    return new LatLngBounds(new LatLng(s, w), new LatLng(n, e));
  }
  function resultOf(r) {
    return {
      formatted_address: String(r.display_name || ''),
      name: String(r.name || r.display_name || ''),
      geometry: { location: new LatLng(Number(r.lat), Number(r.lon)), viewport: boundsOf(r) }
    };
  }
  // A street-level address of a reverse answer: the house-level parts left out.
  function streetAddress(a) {
    if (!a) return '';
    var parts = [a.road, a.suburb || a.neighbourhood, [a.postcode, a.city || a.town || a.village].filter(Boolean).join(' '), a.country];
    return parts.filter(function (p) { return p; }).join(', ');
  }

  function Geocoder() { this._base = String(cfg.geocoder || '').replace(/\/+$/, ''); }
  Geocoder.prototype.geocode = function (req, callback) {
    var lang = cfg.lang || document.documentElement.lang || 'en';
    if (!this._base) { setTimeout(function () { callback([], GeocoderStatus.ERROR); }, 0); return; }
    var url;
    if (req.address != null) {
      url = this._base + '/search?format=jsonv2&limit=5&q=' + encodeURIComponent(String(req.address));
      // Places inside the given bounds are preferred, not required.
      var b = req.bounds && req.bounds._b;
      if (b && b.isValid()) {
        url += '&viewbox=' + encodeURIComponent([b.getWest(), b.getNorth(), b.getEast(), b.getSouth()].join(','));
      }
      request(url, lang, function (j, err) {
        if (err || !Array.isArray(j)) return callback([], GeocoderStatus.ERROR);
        if (!j.length) return callback([], GeocoderStatus.ZERO_RESULTS);
        callback(j.map(resultOf), GeocoderStatus.OK);
      });
    } else if (req.location) {
      var p = req.location instanceof LatLng ? req.location : new LatLng(req.location);
      url = this._base + '/reverse?format=jsonv2&addressdetails=1&lat=' + encodeURIComponent(p.lat()) + '&lon=' + encodeURIComponent(p.lng());
      request(url, lang, function (j, err) {
        if (err || !j || j.error) return callback([], err ? GeocoderStatus.ERROR : GeocoderStatus.ZERO_RESULTS);
        // The precise address first, then the street-level one.
        var results = [resultOf(j)];
        var street = streetAddress(j.address);
        if (street) results.push({ formatted_address: street, name: street, geometry: { location: p, viewport: null } });
        callback(results, GeocoderStatus.OK);
      });
    } else {
      setTimeout(function () { callback([], GeocoderStatus.ERROR); }, 0);
    }
  };

  // --- places ---------------------------------------------------------------
  // Search box: Enter in the input looks the text up, preferring places in
  // the bounds it was given, and reports the places.
  function SearchBox(input) {
    var self = this;
    this._input = input;
    this._places = [];
    this._geocoder = new Geocoder();
    input.addEventListener('keydown', function (e) {
      if (e.key !== 'Enter') return;
      e.preventDefault();
      var text = input.value;
      if (!text) return;
      self._geocoder.geocode({ address: text, bounds: self._bounds }, function (results) {
        self._places = results || [];
        self.trigger('places_changed');
      });
    });
  }
  SearchBox.prototype = Object.create(Evented.prototype);
  SearchBox.prototype.getPlaces = function () { return this._places; };
  SearchBox.prototype.setBounds = function (b) { this._bounds = b; };

  // Autocomplete: the public geocoder forbids type-ahead queries, so no
  // suggestions are fetched; choosing is confirming the typed text, which
  // reports a place that has only a name (the search box finds it).
  function Autocomplete(input) {
    var self = this;
    this._place = null;
    input.addEventListener('change', function () {
      self._place = { name: input.value };
      self.trigger('place_changed');
    });
  }
  Autocomplete.prototype = Object.create(Evented.prototype);
  Autocomplete.prototype.getPlace = function () { return this._place; };
  Autocomplete.prototype.bindTo = function () {};

  // --- maximum zoom ---------------------------------------------------------
  var MaxZoomStatus = { OK: 'OK', ERROR: 'ERROR' };
  function MaxZoomService() {}
  MaxZoomService.prototype.getMaxZoomAtLatLng = function (latLng, callback) {
    var z = Number(cfg.maxZoom);
    setTimeout(function () {
      if (isFinite(z) && z > 0) callback({ status: MaxZoomStatus.OK, zoom: z }); else callback({ status: MaxZoomStatus.ERROR });
    }, 0);
  };

  function Size(w, h) { this.width = w; this.height = h; }
  function Point(x, y) { this.x = x; this.y = y; }

  // --- overlay views (context menu) ----------------------------------------
  // An element in the map's floating pane, positioned in container pixels.
  function OverlayView() {}
  OverlayView.prototype = Object.create(Evented.prototype);
  OverlayView.prototype.setMap = function (map) {
    if (this._map && this.onRemove) this.onRemove();
    this._map = map;
    if (map) {
      if (this.onAdd) this.onAdd();
      if (this.draw) this.draw();
    }
  };
  OverlayView.prototype.getMap = function () { return this._map; };
  OverlayView.prototype.getPanes = function () {
    var lmap = this._map._lmap;
    return { floatPane: lmap.getContainer() };
  };
  OverlayView.prototype.getProjection = function () {
    var lmap = this._map._lmap;
    return {
      fromLatLngToContainerPixel: function (p) { var pt = lmap.latLngToContainerPoint(toLeaflet(p)); return new Point(pt.x, pt.y); },
      fromLatLngToDivPixel: function (p) { var pt = lmap.latLngToContainerPoint(toLeaflet(p)); return new Point(pt.x, pt.y); }
    };
  };

  var event = {
    addListener: function (obj, name, fn) { return obj.addListener(name, fn); },
    addListenerOnce: function (obj, name, fn) { return obj.addListenerOnce(name, fn); },
    addDomListener: function (el, name, fn) { el.addEventListener(name, fn); },
    trigger: function (obj, name) { obj.trigger.apply(obj, Array.prototype.slice.call(arguments, 1)); }
  };

  global.mapsvc = {
    Map: Map, MapTypeId: MapTypeId, ControlPosition: ControlPosition,
    LatLng: LatLng, LatLngBounds: LatLngBounds, Size: Size, Point: Point,
    Marker: Marker, Animation: Animation, InfoWindow: InfoWindow,
    Geocoder: Geocoder, GeocoderStatus: GeocoderStatus,
    places: { SearchBox: SearchBox, Autocomplete: Autocomplete },
    MaxZoomService: MaxZoomService, MaxZoomStatus: MaxZoomStatus,
    OverlayView: OverlayView, MercatorProjection: MercatorProjection,
    event: event, TILE_SIZE: TILE_SIZE
  };
})(window);
