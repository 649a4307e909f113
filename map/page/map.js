// map.js - the map page. It holds one marker per placed node of the host's
// shown network, each knowing its node's id (the host's and the page's only
// way of naming a node to each other), reports what the planner does through
// window.external (the host's bridge object, reached over the web channel)
// and offers the global functions the host calls. All knowledge about
// networks stays in the host.
//
// Every host call is asynchronous: the page waits for each answer before it
// acts on it. Texts from the host, the project and the geocoder are always
// inserted as text (textContent, title), never as markup.
'use strict';

var markers = [];
// The markers by node id. A marker the planner placed has no id until the
// host's answer to setpoints gives it one.
var markersById = new Map();
var changeZoom = true;
var bAllowUserInteraction = true;
var bIsLoaded = false;
var contextMenu = null;
var progBar = null, progLabel = null;
var map = null, geocoder = null, projection = null, maxZoomService = null;
var infowindow = null;
// The marker the info window is open at; the window goes with the marker.
var infowindowMarker = null;
// The marker of the node selected in the host's tree; it stays marked until
// the host names another or none.
var highlighted = null;
var TILE_SIZE = 256;
var icons = {};

var mwConfig = window.mwMapConfig || {};
var PAGE_LANG = document.documentElement.lang === 'de' ? 'de' : 'en';
var FIXED_TEXTS = {
  en: { toggle: 'Toggle node type', yes: 'Yes!', no: 'No', name: 'Name: ', address: 'Address: ' },
  de: { toggle: 'Knotentyp umschalten', yes: 'Ja!', no: 'Nein', name: 'Name: ', address: 'Adresse: ' }
}[PAGE_LANG];

// --- the host bridge ---------------------------------------------------------

var HOST_METHODS = ['setglobals', 'setmap', 'setpoints', 'setprojection', 'getrfnodename', 'setlectrfnode',
                    'deleterfnode', 'gettile', 'outputdebugstringjs', 'setloaded', 'getlocalisedstring',
                    'allowuserinteraction', 'togglenodetype', 'mapclicked', 'setlabelsshown'];

function hasHost() {
  return !!(window.external && typeof window.external.allowuserinteraction === 'function');
}

// An error the host raised (type or range error of an argument).
function HostError(r) {
  this.name = String(r.mwError || 'Error');
  this.message = String(r.message || r.mwError);
}
HostError.prototype = Object.create(Error.prototype);
HostError.prototype.toString = function () { return this.name + ': ' + this.message; };

// Calls a host method; resolves with its result. Skipped (resolves with
// undefined) when there is no host.
function host(name) {
  var args = Array.prototype.slice.call(arguments, 1);
  if (!hasHost()) return Promise.resolve(undefined);
  return new Promise(function (resolve, reject) {
    try {
      window.external[name].apply(window.external, args.concat([function (r) {
        if (r && typeof r === 'object' && r.mwError) reject(new HostError(r)); else resolve(r);
      }]));
    } catch (e) {
      reject(e);
    }
  });
}

function alertError(e) { alert(String(e)); }
function alertMessage(e) { alert(e && e.message ? e.message : String(e)); }
function allowed() { return host('allowuserinteraction').then(function (r) { return !!r; }, function (e) { alertError(e); return false; }); }
function markerIndex(marker) { return markers.indexOf(marker); }
function markerOf(id) { return markersById.get(id) || null; }
// The node id of the marker, once the host has given it (a marker the
// planner just placed waits for the answer to its setpoints).
function nodeIdOf(marker) {
  return marker.idReady.then(function () { return marker.nodeId == null ? -1 : marker.nodeId; });
}
function forgetMarker(marker) {
  var i = markerIndex(marker);
  if (i >= 0) markers.splice(i, 1);
  if (marker.nodeId != null && markersById.get(marker.nodeId) === marker) markersById.delete(marker.nodeId);
}

// --- start-up ----------------------------------------------------------------

function connectHost(next) {
  if (typeof qt === 'undefined' || !qt.webChannelTransport || typeof QWebChannel === 'undefined') { next(); return; }
  new QWebChannel(qt.webChannelTransport, function (channel) {
    // Only the bridge's own methods, not what every channel object carries.
    var bridge = channel.objects.external, ext = {};
    HOST_METHODS.forEach(function (n) { if (typeof bridge[n] === 'function') ext[n] = bridge[n].bind(bridge); });
    window.external = ext;
    next();
  });
}

// The map service must answer within 10 s; a request that fails in any
// other way still lets the page try to load.
function probeMapService() {
  var xhr = new XMLHttpRequest();
  if (!('withCredentials' in xhr)) return;
  var timedOut = false;
  xhr.timeout = 10000;
  xhr.ontimeout = function () {
    timedOut = true;
    host('setloaded', false).catch(alertMessage);
  };
  xhr.onloadend = function () { if (!timedOut) setTimeout(loadScripts, 0); };
  try {
    xhr.open('GET', String(mwConfig.probe || ''), true);
    xhr.send();
  } catch (e) {
    setTimeout(loadScripts, 0);
  }
}

function addScript(src, onload) {
  var s = document.createElement('script');
  s.src = src;
  s.async = false;
  s.onload = onload;
  document.head.appendChild(s);
}

function loadScripts() {
  var link = document.createElement('link');
  link.rel = 'stylesheet';
  link.href = 'lib/jquery-ui.min.css';
  document.head.appendChild(link);
  var count = 0;
  function loaded() { if (++count === 4) initialize(); }
  addScript('lib/leaflet.js', function () {
    addScript('mapservice.js', function () {
      loaded();
      addScript('contextmenu.js', loaded);
    });
  });
  addScript('lib/jquery.min.js', function () {
    loaded();
    addScript('lib/jquery-ui.min.js', loaded);
  });
}

function initialize() {
  var svc = mapsvc;
  map = new svc.Map(document.getElementById('map-canvas'), {
    zoom: 7,
    center: new svc.LatLng(51.1641175, 10.4541193),
    mapTypeId: svc.MapTypeId.HYBRID,
    scaleControl: true,
    rotateControl: false,
    disableDoubleClickZoom: true
  });
  map.setTilt(0);
  maxZoomService = new svc.MaxZoomService();
  geocoder = new svc.Geocoder();
  projection = new svc.MercatorProjection();
  infowindow = new svc.InfoWindow({ content: '' });

  host('allowuserinteraction').catch(function (e) { alertError(e); return true; }).then(function (r) {
    bAllowUserInteraction = r === undefined ? true : !!r;
    // A click on open ground (not on a marker or a dot) is told to the
    // host, which takes off what the last node click put on the map.
    map.addListener('click', function () { host('mapclicked').catch(alertError); });
    map.addListener('dblclick', function (e) {
      allowed().then(function (a) { if (a) placeMarker(e.latLng, true, false, undefined, false); });
    });
    sizeMap();
    window.addEventListener('resize', sizeMap);
    initSearch();
    initLabelsToggle();
    if (bAllowUserInteraction) initContextMenu();
    initIcons();
    return host('setglobals', 'window').catch(alertError);
  }).then(function () {
    return host('setmap', 'map').catch(alertError);
  }).then(function () {
    return host('setprojection', projectionDescription()).catch(alertError);
  }).then(function () {
    map.overlayMapTypes.insertAt(0, new QXMapType(new mapsvc.Size(TILE_SIZE, TILE_SIZE)));
    map.addListener('projection_changed', function () {
      host('setprojection', projectionDescription()).catch(alertError);
    });
    if (!bAllowUserInteraction) {
      document.getElementById('panel').classList.add('hidden');
      document.getElementById('map-canvas').classList.add('no-panel');
      sizeMap();
    }
    // The host answers setloaded by placing markers and drawing results at
    // once (the analysis map shows its first result then), so the marker
    // functions are ready before the host is told.
    if (typeof mapsvc !== 'undefined') bIsLoaded = true;
    return host('setloaded', typeof mapsvc !== 'undefined').catch(alertMessage);
  }).then(function () {
    initProgressBar();
    return Promise.all([host('getlocalisedstring', 234), host('getlocalisedstring', 277)]).catch(function (e) { alertError(e); return []; });
  }).then(function (t) {
    var button = document.getElementById('MarkerButton');
    if (t[0]) button.textContent = String(t[0]);
    if (t[1] != null) button.title = String(t[1]);
    return initLegend();
  }).then(function () {
    return host('getlocalisedstring', 623).then(function (t) {
      if (t != null) document.getElementById('labelsText').textContent = String(t);
    }, alertError);
  }).then(function () {
    return host('getlocalisedstring', 276).then(function (t) {
      if (t != null) document.getElementById('addresslabel').title = String(t);
    }, alertError);
  }).then(function () {
    bIsLoaded = true;
    redirectConsole();
  });
}

// The projection as the host is told about it: the 256-unit world whose
// constants the host shares.
function projectionDescription() {
  return { name: 'mercator', tileSize: TILE_SIZE, originX: TILE_SIZE / 2, originY: TILE_SIZE / 2 };
}

function initIcons() {
  function icon(name, w) {
    return { url: 'icons/' + name + '.png', size: new mapsvc.Size(w, 26), anchor: new mapsvc.Point(14, 26) };
  }
  icons.aggregation = icon('aggregation', 26);
  icons.ordinary = icon('ordinary', 27);
  icons.aggregationHazard = icon('aggregation_hazard', 27);
  icons.ordinaryHazard = icon('ordinary_hazard', 27);
}

function initProgressBar() {
  progBar = $('#progressbar');
  progLabel = $('.progress-label');
}

function createBusyBar() {
  if (progBar.progressbar('instance')) progBar.progressbar('destroy');
  progLabel.text('');
  progBar.progressbar({
    value: false,
    change: function () {
      var v = progBar.progressbar('value');
      progLabel.text(v === false ? '' : v + '%');
    },
    complete: function () { progLabel.text('Complete!'); }
  });
  progBar.show();
}

function initLegend() {
  return Promise.all([238, 239, 240, 241].map(function (n) {
    return host('getlocalisedstring', n).catch(function (e) { alertError(e); return ''; });
  })).then(function (t) {
    var legend = document.createElement('div');
    legend.id = 'legend';
    var h = document.createElement('h3');
    h.textContent = t[0] ? String(t[0]) : 'Legend';
    legend.appendChild(h);
    var rows = [['#00ff00', t[1]], ['#40ff00'], ['#80ff00'], ['#a0ff00'], ['#c0ff00'], ['#e0ff00'], ['#f0ff00'],
                ['#ffff00', t[2]], ['#cccccc', t[3]]];
    var table = document.createElement('table');
    rows.forEach(function (r) {
      var tr = document.createElement('tr');
      var sw = document.createElement('td');
      sw.className = 'swatch';
      sw.style.backgroundColor = r[0];
      var label = document.createElement('td');
      label.textContent = r[1] == null ? '' : String(r[1]);
      tr.appendChild(sw);
      tr.appendChild(label);
      table.appendChild(tr);
    });
    legend.appendChild(table);
    map.controls[mapsvc.ControlPosition.BOTTOM_RIGHT].push(legend);
  });
}

function redirectConsole() {
  var logEl = document.getElementById('log');
  function writer(prefix) {
    return function () {
      var parts = Array.prototype.map.call(arguments, function (a) {
        if (a !== null && typeof a === 'object') { try { return JSON.stringify(a); } catch (e) { return String(a); } }
        return String(a);
      });
      var line = document.createElement('div');
      line.textContent = prefix + parts.join(' ');
      logEl.appendChild(line);
    };
  }
  console.log = writer('');
  console.error = writer('Error: ');
  console.warn = writer('Warning: ');
  console.info = writer('Info: ');
}

// --- sizing ------------------------------------------------------------------

function sizeMap() {
  var canvas = document.getElementById('map-canvas');
  var panel = document.getElementById('panel');
  var panelHeight = panel.classList.contains('hidden') ? 0 : panel.offsetHeight;
  // The map follows its window down to a size at which it can still be
  // used; only below that does the page scroll.
  var minH = 200, minW = 320;
  var h = window.innerHeight - panelHeight;
  var w = window.innerWidth;
  if (h >= minH) { canvas.style.height = h + 'px'; document.body.style.overflowY = 'hidden'; } else { canvas.style.height = minH + 'px'; document.body.style.overflowY = 'auto'; }
  if (w >= minW) { canvas.style.width = w + 'px'; document.body.style.overflowX = 'hidden'; } else { canvas.style.width = minW + 'px'; document.body.style.overflowX = 'auto'; }
  if (map) map.invalidateSize();
}

// --- markers -----------------------------------------------------------------

// hostPlaced: placed by addMarkers (title and node id given), else by the
// planner.
function placeMarker(location, draggable, aggregation, title, hostPlaced, id) {
  var marker = new mapsvc.Marker({
    position: location,
    map: map,
    draggable: !!draggable,
    icon: aggregation ? icons.aggregation : icons.ordinary,
    title: hostPlaced && title != null ? String(title) : undefined
  });
  marker.aggregation = !!aggregation;
  marker.nodeId = null;
  marker.idReady = Promise.resolve();
  if (hostPlaced && typeof id === 'number') {
    marker.nodeId = id;
    markersById.set(id, marker);
  }
  markers.push(marker);
  if (changeZoom) {
    changeZoom = false;
    map.setZoom(20);
    if (!hostPlaced) map.setCenter(location);
  }

  marker.addListener('click', function (e) {
    // A dot is too small to drag or to read: the map comes close enough to
    // show it as a marker, which the planner can then drag.
    if (e && e.dot) map.bringMarkerIntoView(marker);
    nodeIdOf(marker).then(function (id) { return host('setlectrfnode', id); }).catch(alertError).then(function () {
      if (!hostPlaced) { showInfoWindow(marker); return; }
      allowed().then(function (a) { if (a) showInfoWindow(marker); });
    });
  });
  marker.addListener('dragstart', function () {
    marker._dragStart = marker.getPosition();
    marker._dragAborted = false;
    if (!hostPlaced) return;
    allowed().then(function (a) {
      if (!a) { marker._dragAborted = true; marker.setPosition(marker._dragStart); }
    });
  });
  marker.addListener('drag', function () { if (marker._dragAborted) marker.setPosition(marker._dragStart); });
  marker.addListener('dragend', function () {
    if (marker._dragAborted) { marker._dragAborted = false; marker.setPosition(marker._dragStart); return; }
    sendPoints();
  });
  marker.addListener('rightclick', function (e) {
    allowed().then(function (a) { if (a && contextMenu) contextMenu.show(e.latLng, marker); });
  });
  if (!hostPlaced) marker.idReady = sendPoints();
  return marker;
}

// The whole marker array, each with its node id (null: placed by the
// planner, not yet known to the host), its position and its world
// coordinates. The answer gives new markers their node's id and title.
function sendPoints() {
  var sent = markers.slice();
  var points = sent.map(function (m) {
    var p = m.getPosition();
    var w = projection.fromLatLngToPoint(p);
    return { id: m.nodeId, lat: p.lat(), lng: p.lng(), x: w.x, y: w.y };
  });
  return host('setpoints', points).then(function (answer) {
    if (!Array.isArray(answer)) return;
    for (var i = 0; i < sent.length && i < answer.length; ++i) {
      var a = answer[i], m = sent[i];
      if (!a || typeof a !== 'object') continue;
      if (m.nodeId == null && typeof a.id === 'number' && markerIndex(m) >= 0) {
        m.nodeId = a.id;
        markersById.set(a.id, m);
      }
      if (a.title != null) m.setTitle(String(a.title));
    }
  }).catch(alertError);
}

function showInfoWindow(marker) {
  geocoder.geocode({ location: marker.getPosition() }, function (results, status) {
    nodeIdOf(marker).then(function (id) { return host('getrfnodename', id); }).then(function (n) { return n == null ? '' : String(n); }, function () { return ''; })
      .then(function (name) {
        var address = status === mapsvc.GeocoderStatus.OK && results && results.length > 1 ? results[1].formatted_address : '...';
        var div = document.createElement('div');
        div.className = 'mw-info-text';
        // The marker may have been removed while the address was looked up.
        if (markerIndex(marker) < 0) return;
        div.appendChild(document.createTextNode(FIXED_TEXTS.name + name));
        div.appendChild(document.createElement('br'));
        div.appendChild(document.createTextNode(FIXED_TEXTS.address + address));
        infowindow.setContent(div);
        infowindow.open(map, marker);
        infowindowMarker = marker;
      });
  });
}

// Closes the info window when it is open at the marker (any marker: null),
// so that no window is left standing where no marker is.
function closeInfoWindowAt(marker) {
  if (!infowindow || !infowindowMarker) return;
  if (marker !== null && marker !== infowindowMarker) return;
  infowindow.close();
  infowindowMarker = null;
}

function initContextMenu() {
  host('getlocalisedstring', 149).catch(function (e) { alertError(e); return ''; }).then(function (deleteLabel) {
    contextMenu = new ContextMenu(map, {
      classNames: { menu: 'context_menu', menuSeparator: 'context_menu_separator' },
      menuItems: [
        { className: 'context_menu_item', eventName: 'delete_click', id: 'deleteItem', label: deleteLabel == null ? '' : String(deleteLabel) },
        { className: 'context_menu_item', eventName: 'toggle_click', id: 'toggleItem', label: FIXED_TEXTS.toggle },
        {}
      ]
    });
    contextMenu.addListener('menu_item_selected', function (latLng, eventName, marker) {
      if (eventName === 'delete_click') confirmDelete(marker);
      else if (eventName === 'toggle_click') toggleType(marker);
    });
  });
}

function confirmDelete(marker) {
  $('#dialog').dialog({
    modal: true,
    resizable: false,
    buttons: [
      {
        text: FIXED_TEXTS.yes,
        click: function () {
          $(this).dialog('close');
          nodeIdOf(marker).then(function (id) { return host('deleterfnode', id); }).then(function (ok) {
            if (!ok) return;
            closeInfoWindowAt(marker);
            if (marker === highlighted) highlighted = null;
            marker.setAnimation(null);
            marker.setMap(null);
            forgetMarker(marker);
          }, alertError);
        }
      },
      { text: FIXED_TEXTS.no, click: function () { $(this).dialog('close'); } }
    ]
  });
}

function toggleType(marker) {
  nodeIdOf(marker).then(function (id) { return host('togglenodetype', id); }).catch(alertError).then(function () {
    if (marker.getIcon() === icons.aggregation) {
      marker.aggregation = false;
      marker.setIcon(icons.ordinary);
    } else {
      marker.aggregation = true;
      marker.setIcon(icons.aggregation);
    }
  });
}

// --- labels -------------------------------------------------------------------

// The panel's check box shows or hides the node names beside the markers;
// the host keeps the choice and sets it again with showLabels on every load.
function initLabelsToggle() {
  var box = document.getElementById('labelsToggle');
  if (!box) return;
  box.addEventListener('change', function () {
    map.setLabelsShown(box.checked);
    host('setlabelsshown', box.checked).catch(alertError);
  });
}

// --- address search ----------------------------------------------------------

function notFound() {
  var text = document.getElementById('address').value;
  host('getlocalisedstring', 248).catch(function (e) { alertError(e); return ''; }).then(function (t) {
    alert(String(t == null ? '' : t).replace('%s', text));
  });
}

function initSearch() {
  var input = document.getElementById('address');
  input.addEventListener('dblclick', function () { input.select(); });
  var autocomplete = new mapsvc.places.Autocomplete(input);
  var searchBox = new mapsvc.places.SearchBox(input);
  map.addListener('bounds_changed', function () { searchBox.setBounds(map.getBounds()); });
  // The map's first bounds may have been reported before this listener
  // existed (the page awaits the host in between), so take them now too.
  try { searchBox.setBounds(map.getBounds()); } catch (e) { /* no view yet: the listener follows */ }
  searchBox.addListener('places_changed', function () {
    var places = searchBox.getPlaces();
    if (!places || !places.length) { notFound(); return; }
    var bounds = new mapsvc.LatLngBounds();
    places.forEach(function (p) {
      if (p.geometry.viewport) bounds.union(p.geometry.viewport); else bounds.extend(p.geometry.location);
    });
    map.fitBounds(bounds);
  });
  autocomplete.addListener('place_changed', function () {
    var place = autocomplete.getPlace();
    if (!place) return;
    if (place.geometry) { map.panTo(place.geometry.location); map.setZoom(20); } else { input.value = place.name; }
  });
  document.getElementById('MarkerButton').addEventListener('click', function () {
    if (!geocoder || !input.value) return;
    allowed().then(function (a) {
      if (!a) return;
      geocoder.geocode({ address: input.value }, function (results, status) {
        if (status === mapsvc.GeocoderStatus.OK && results && results.length) {
          map.setCenter(results[0].geometry.location);
          placeMarker(results[0].geometry.location, true, false, undefined, false);
        } else {
          notFound();
        }
      });
    });
  });
}

// --- link overlay ------------------------------------------------------------

// Tiles of the links the host draws; registry keyed by tile element id.
function QXMapType(tileSize) {
  this.tileSize = tileSize;
  this.tiles = {};
}
function fillTile(div, answer) {
  while (div.firstChild) div.removeChild(div.firstChild);
  if (typeof answer !== 'string' || answer === '') return;
  var img = document.createElement('img');
  img.width = TILE_SIZE;
  img.height = TILE_SIZE;
  img.src = 'data:image/png;base64,' + answer.replace(/\s+/g, '');
  div.appendChild(img);
}
QXMapType.prototype.getTile = function (coord, zoom, ownerDocument) {
  var n = Math.pow(2, zoom);
  var c = null;
  if (coord.y >= 0 && coord.y < n) c = { x: ((coord.x % n) + n) % n, y: coord.y };
  var div = ownerDocument.createElement('div');
  div.id = 'x_' + coord.x + '_y_' + coord.y + '_zoom_' + zoom;
  div.className = 'tile-links';
  div.style.width = this.tileSize.width + 'px';
  div.style.height = this.tileSize.height + 'px';
  this.tiles[div.id] = div;
  if (c) {
    div.setAttribute('data-coordx', c.x);
    div.setAttribute('data-coordy', c.y);
    div.setAttribute('data-zoom', zoom);
    host('gettile', c.x, c.y, zoom).then(function (a) { fillTile(div, a); }, alertMessage);
  }
  return div;
};
QXMapType.prototype.releaseTile = function (tile) { delete this.tiles[tile.id]; };
QXMapType.prototype.refreshTiles = function () {
  var tiles = this.tiles;
  Object.keys(tiles).forEach(function (id) {
    var div = tiles[id];
    if (!div.hasAttribute('data-coordx')) return;
    host('gettile', Number(div.getAttribute('data-coordx')), Number(div.getAttribute('data-coordy')),
         Number(div.getAttribute('data-zoom'))).then(function (a) { fillTile(div, a); }, alertMessage);
  });
};

// --- functions the host calls ------------------------------------------------

// keepView: the markers of a network already shown come again (an undone or
// redone edit), and the map stays where the planner looks.
function addMarkers(newMarkers, keepView) {
  map.expectMarkers(newMarkers.length);
  var bounds = new mapsvc.LatLngBounds();
  for (var i = 0; i < newMarkers.length; ++i) {
    var e = newMarkers[i];
    var pos = new mapsvc.LatLng(e.lat, e.lng);
    placeMarker(pos, e.draggable, e.aggregation, e.title, true, e.id);
    bounds.extend(pos);
  }
  if (bounds.isEmpty() || keepView) return;
  var zoomBefore = map.getZoom();
  map.fitBounds(bounds);
  map.addListenerOnce('idle', function () {
    maxZoomService.getMaxZoomAtLatLng(bounds.getCenter(), function (r) {
      var limit = r.status === mapsvc.MaxZoomStatus.OK ? r.zoom : zoomBefore;
      if (map.getZoom() > limit) map.setZoom(limit);
    });
  });
}

// The functions below name a marker by its node's id; an id without a
// marker on this page changes nothing.
function setRFNodeTitle(id, title) {
  var m = markerOf(id);
  if (m) m.setTitle(title == null ? '' : String(title));
}

// The guards of the marker functions: nothing before start-up ended, and a
// page without markers reloads itself (the host then sends them again).
function markerFunctionsReady() {
  if (!bIsLoaded) return false;
  if (!markers.length) { location.reload(); return false; }
  return true;
}

function animateMarker(id) {
  if (!markerFunctionsReady()) return;
  var m = markerOf(id);
  if (!m) return;
  // Selected in the tree: the marker comes into view before it bounces.
  map.bringMarkerIntoView(m);
  m.setAnimation(mapsvc.Animation.BOUNCE);
  setTimeout(function () { if (markers.indexOf(m) >= 0) m.setAnimation(null); }, 1500);
}

// Marks the marker of the node id as the selected node (null: none) and
// takes the mark off the one marked before.
function highlightMarker(id) {
  if (!bIsLoaded) return;
  var m = id == null ? null : markerOf(id);
  if (highlighted && highlighted !== m) highlighted.setHighlight(false);
  highlighted = m;
  if (m) m.setHighlight(true);
}

function showLabels(on) {
  if (!map) return;
  var box = document.getElementById('labelsToggle');
  if (box) box.checked = !!on;
  map.setLabelsShown(!!on);
}

function setAggregationStatus(id, aggregation) {
  if (!markerFunctionsReady()) return;
  var m = markerOf(id);
  if (!m) return;
  m.aggregation = !!aggregation;
  m.setIcon(aggregation ? icons.aggregation : icons.ordinary);
}

function showHazard(m, hazard) {
  if (hazard) m.setIcon(m.aggregation ? icons.aggregationHazard : icons.ordinaryHazard);
  else m.setIcon(m.aggregation ? icons.aggregation : icons.ordinary);
}

function setHazard(id, hazard) {
  if (!markerFunctionsReady()) return;
  var m = markerOf(id);
  if (m) showHazard(m, hazard);
}

function removeAllHazards() {
  if (!bIsLoaded) return;
  for (var i = 0; i < markers.length; ++i) {
    markers[i].setAnimation(null);
    showHazard(markers[i], false);
  }
}

function removeMarker(id) {
  var m = markerOf(id);
  if (!m) return;
  closeInfoWindowAt(m);
  if (m === highlighted) highlighted = null;
  m.setAnimation(null);
  m.setMap(null);
  forgetMarker(m);
}

function deleteAllMarkers() {
  closeInfoWindowAt(null);
  highlighted = null;
  markers.forEach(function (m) { m.setAnimation(null); m.setMap(null); });
  markers = [];
  markersById.clear();
}

function redrawLinks() {
  try {
    map.overlayMapTypes.getAt(0).refreshTiles();
  } catch (e) {
    alert(String(e));
  }
}

function setBusy() {
  document.documentElement.classList.add('loading');
  document.getElementById('map-canvas').style.opacity = '0';
  if (progBar) createBusyBar();
}

function removeBusy() {
  document.documentElement.classList.remove('loading');
  document.getElementById('map-canvas').style.opacity = '1';
  if (progBar) progBar.hide();
}

function progressMyBar(val) {
  if (!progBar) return;
  if (!progBar.progressbar('instance')) createBusyBar();
  progBar.show();
  progBar.progressbar('value', val);
}

connectHost(probeMapService);
