#pragma once
// Installation settings of the map service the page shows: imagery and label
// tile address templates ({z}, {x}, {y} and an optional {key}), their
// attribution and maximum zoom, the geocoder (a Nominatim-compatible search
// service) and the source ("online" or "offline"). Every value has a
// default; they live in QSettings group "Settings".
#include <QJsonObject>
#include <QString>

namespace mw {

struct SMapServiceSettings {
  QString strSource;       // "online" or "offline"
  QString strImageryUrl;   // template of the imagery tiles
  QString strLabelsUrl;    // template of the label tiles drawn over it; may be empty
  QString strAttribution;  // plain text shown in the map's corner
  int nMaxZoom = 19;       // deepest zoom the imagery delivers
  QString strGeocoderUrl;  // base address of the geocoder; empty: none
  QString strKey;          // optional service key, inserted for {key}
};

// Chromium's sandbox refuses to run as root: it is switched off (through
// QTWEBENGINE_CHROMIUM_FLAGS) when the process runs as root, and only then.
// Called before the application object is created.
void DisableWebEngineSandboxWhenRoot();

// For programs that drive the desktop program without a planner (GUI tests,
// benchmarks, the guide-pictures tool): the offscreen platform unless one is
// chosen, the sandbox rule above, settings and data under strPrivateHome
// (so they stay out of the planner's own), and shared OpenGL contexts, which
// Qt WebEngine needs. Called before the application object is created.
void PrepareUnattendedRun(const QString& strPrivateHome);

// Whether the maps show every node's name beside its marker (the planner's
// choice on the map, kept in group "Settings" as "MapLabels"; off by default).
bool LoadMapLabelsShown();
void StoreMapLabelsShown(bool bShown);

// Address templates of the offline grid tiles the program serves itself.
QString OfflineTileTemplate();

// The settings as stored, with defaults, and with a command-line override of
// the source applied (see SetMapSourceOverride).
SMapServiceSettings LoadMapServiceSettings();
// "--map-source offline" selects the offline tiles for this run only.
void SetMapSourceOverride(const QString& strSource);

// A key is accepted only when it is 1 to 128 letters, digits, '-' or '_', so
// that it can never change the address it is inserted into.
bool IsValidServiceKey(const QString& strKey);

// What the page receives as its map configuration: templates with the key
// filled in, the offline source resolved to the program's own grid tiles,
// no geocoder for the offline source.
QJsonObject MapPageConfig(const SMapServiceSettings& settings);

// The address the start-up probe requests: the zoom 0 imagery tile.
QString MapProbeUrl(const SMapServiceSettings& settings);

}  // namespace mw
