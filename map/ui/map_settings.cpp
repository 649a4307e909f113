/*
 * Turns the stored map settings into the configuration a map page receives, and prepares the
 * process environment its web engine starts in. Loading reads QSettings with defaults, then
 * applies the process-wide source override and reduces the source to one of two values. The page
 * configuration and the probe address are both built from that result, so they agree on source and
 * key. The override is held in memory and is not written to the settings.
 */
#include "map/ui/map_settings.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSettings>

#include "text/qt/localised_text.h"
#include "text/string_store.h"

namespace mw {

void DisableWebEngineSandboxWhenRoot() {
  // The effective user id counts here, so a program started by another user but running with
  // root's rights is included.
  if (::geteuid() != 0) return;
  const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  // Flags already set are kept and the switch is not added twice; with none set, trimming removes
  // the leading space and leaves just "--no-sandbox".
  if (!flags.contains("--no-sandbox"))
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --no-sandbox").trimmed());
}

void PrepareUnattendedRun(const QString& strPrivateHome) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  DisableWebEngineSandboxWhenRoot();
  // These replace inherited values; QSettings takes its location from XDG_CONFIG_HOME, so this
  // must come before its first use.
  qputenv("XDG_CONFIG_HOME", (strPrivateHome + QStringLiteral("/config")).toLocal8Bit());
  qputenv("XDG_DATA_HOME", (strPrivateHome + QStringLiteral("/data")).toLocal8Bit());
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}
namespace {

QString& SourceOverride() {
  static QString s_strOverride;
  return s_strOverride;
}

// Public satellite imagery with a separate layer of place names and borders.
const char* const kDefaultImagery =
    "https://server.arcgisonline.com/ArcGIS/rest/services/World_Imagery/MapServer/tile/{z}/{y}/{x}";
const char* const kDefaultLabels =
    "https://server.arcgisonline.com/ArcGIS/rest/services/Reference/World_Boundaries_and_Places/"
    "MapServer/tile/{z}/{y}/{x}";
const char* const kDefaultAttribution =
    "Imagery \u00a9 Esri, Maxar, Earthstar Geographics, and the GIS User Community; "
    "search \u00a9 OpenStreetMap contributors";
const char* const kDefaultGeocoder = "https://nominatim.openstreetmap.org";
constexpr int kDefaultMaxZoom = 19;

QString FillKey(QString strTemplate, const QString& strKey) {
  // A key that fails the check is replaced by nothing, so the placeholder itself does not stay in
  // the address: "?k={key}" becomes "?k=".
  return strTemplate.replace(QStringLiteral("{key}"),
                             IsValidServiceKey(strKey) ? strKey : QString());
}

}  // namespace

QString OfflineTileTemplate() {
  return QStringLiteral("qrc:/map/offline/grid.png?{z}/{x}/{y}");
}

void SetMapSourceOverride(const QString& strSource) {
  SourceOverride() = strSource;
}

bool IsValidServiceKey(const QString& strKey) {
  static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_-]{1,128}$"));
  return re.match(strKey).hasMatch();
}

SMapServiceSettings LoadMapServiceSettings() {
  QSettings settings;
  settings.beginGroup(QStringLiteral("Settings"));
  SMapServiceSettings s;
  s.strSource = settings.value(QStringLiteral("MapSource"), QStringLiteral("online")).toString();
  s.strImageryUrl =
      settings.value(QStringLiteral("MapImageryUrl"), ToQ(kDefaultImagery)).toString();
  s.strLabelsUrl = settings.value(QStringLiteral("MapLabelsUrl"), ToQ(kDefaultLabels)).toString();
  s.strAttribution =
      settings.value(QStringLiteral("MapAttribution"), ToQ(kDefaultAttribution)).toString();
  bool bOk = false;
  s.nMaxZoom = settings.value(QStringLiteral("MapMaxZoom"), kDefaultMaxZoom).toInt(&bOk);
  // Text that is no number and values outside 1 to 22 fall back to the default, not to the nearest
  // limit: 30 gives 19, not 22.
  if (!bOk || s.nMaxZoom < 1 || s.nMaxZoom > 22) s.nMaxZoom = kDefaultMaxZoom;
  s.strGeocoderUrl =
      settings.value(QStringLiteral("MapGeocoderUrl"), ToQ(kDefaultGeocoder)).toString();
  s.strKey = settings.value(QStringLiteral("MapKey"), QString()).toString();
  settings.endGroup();
  // The override is applied before the check below, so it is normalised too; an empty one leaves
  // the stored source in force.
  if (!SourceOverride().isEmpty()) s.strSource = SourceOverride();
  // The comparison is exact and case-sensitive: "Offline" becomes "online", and later code can
  // rely on just two values.
  if (s.strSource != QLatin1String("offline")) s.strSource = QStringLiteral("online");
  return s;
}

bool LoadMapLabelsShown() {
  QSettings settings;
  return settings.value(QStringLiteral("Settings/MapLabels"), false).toBool();
}

void StoreMapLabelsShown(bool bShown) {
  QSettings settings;
  settings.setValue(QStringLiteral("Settings/MapLabels"), bShown);
}

QJsonObject MapPageConfig(const SMapServiceSettings& s) {
  QJsonObject o;
  const bool bOffline = s.strSource == QLatin1String("offline");
  o[QStringLiteral("source")] = s.strSource;
  // Stored addresses, attribution and zoom limit are ignored offline.
  if (bOffline) {
    o[QStringLiteral("imagery")] = OfflineTileTemplate();
    o[QStringLiteral("labels")] = QString();
    // The offline grid is the program's own picture: its name is a text of
    // the program, in the planner's language.
    o[QStringLiteral("attribution")] = LocalisedText("IDS_MAP_OFFLINEGRID");
    o[QStringLiteral("maxZoom")] = 22;
    o[QStringLiteral("geocoder")] = QString();
  } else {
    o[QStringLiteral("imagery")] = FillKey(s.strImageryUrl, s.strKey);
    o[QStringLiteral("labels")] = FillKey(s.strLabelsUrl, s.strKey);
    o[QStringLiteral("attribution")] = s.strAttribution;
    o[QStringLiteral("maxZoom")] = s.nMaxZoom;
    o[QStringLiteral("geocoder")] = s.strGeocoderUrl;
  }
  o[QStringLiteral("probe")] = MapProbeUrl(s);
  return o;
}

QString MapProbeUrl(const SMapServiceSettings& s) {
  QString strTemplate = s.strSource == QLatin1String("offline")
                            ? OfflineTileTemplate()
                            : FillKey(s.strImageryUrl, s.strKey);
  // Zoom 0 has a single tile, so x and y must be 0: a template ending in "{z}/{y}/{x}" ends in
  // "0/0/0".
  return strTemplate.replace(QStringLiteral("{z}"), QStringLiteral("0"))
      .replace(QStringLiteral("{x}"), QStringLiteral("0"))
      .replace(QStringLiteral("{y}"), QStringLiteral("0"))
      .replace(QStringLiteral("{s}"), QStringLiteral("a"));
}

}  // namespace mw
