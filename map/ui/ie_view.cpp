#include "map/ui/ie_view.h"

#include <QApplication>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QNetworkInformation>
#include <QShortcut>
#include <QWebChannel>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <algorithm>
#include <atomic>
#include <functional>

#include "map/draw_links.h"
#include "map/ui/conn_status.h"
#include "map/ui/map_external.h"
#include "map/ui/map_host.h"
#include "map/ui/map_messages.h"
#include "map/ui/map_settings.h"
#include "map/ui/tile_renderer.h"
#include "model/network.h"
#include "model/node_position.h"
#include "mw_version.h"
#include "text/output_text.h"
#include "text/qt/localised_text.h"
#include "text/string_store.h"

namespace mw {
namespace {

// The page's console before it redirects it into its log element (and its
// script errors): the debug channel only, category "mw.map.page".
Q_LOGGING_CATEGORY(lcMapPage, "mw.map.page", QtWarningMsg)

std::atomic<bool> g_bMapReady{false};

// Every map view that exists (user-interface thread only), in the order
// they were made.
std::vector<CIEView*>& Views() {
  static std::vector<CIEView*> s_aViews;
  return s_aViews;
}

// Shortest text that reads back as the same double ("nan", "inf", "91"),
// so the planner sees the stored value itself, with the decimal comma in
// German.
std::string CoordinateText(double d) {
  return LocalisedNumber(d);
}

// The map pages' own profile: nothing stored on disk, and a user agent that
// names the program, as the public tile and search services ask of clients.
QWebEngineProfile* MapProfile() {
  static QWebEngineProfile* s_pProfile = [] {
    auto* p = new QWebEngineProfile(qApp);
    p->setHttpUserAgent(QStringLiteral("Meshwright/%1 (wireless mesh network planning; desktop)")
                            .arg(QString::fromLatin1(kVersionText)));
    return p;
  }();
  return s_pProfile;
}

// A page whose alerts reach the planner through ShowMapMessage
// (map/ui/map_messages.h) and whose console goes to the debug channel only.
class CMapPage : public QWebEnginePage {
 public:
  CMapPage(QWebEngineProfile* pProfile, QWidget* pView)
      : QWebEnginePage(pProfile, pView), m_pView(pView) {}

 protected:
  void javaScriptAlert(const QUrl&, const QString& strMessage) override {
    ShowMapMessage(m_pView, strMessage);
  }
  // The page holds the bridge: the frame may show only the program's own
  // pages and the blank page, never a page from elsewhere, which would get
  // the bridge with it.
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
    return url.scheme() == QLatin1String("qrc") || url.toString() == QLatin1String("about:blank");
  }
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& strMessage, int nLine,
                                const QString& strSource) override {
    qCDebug(lcMapPage).noquote() << strSource << nLine << strMessage;
  }

 private:
  QWidget* m_pView;
};

std::function<bool()>& ConnectivityProbe() {
  static std::function<bool()> s_probe;
  return s_probe;
}

// The operating system's view of the connection. Without a backend that
// answers, the computer counts as connected.
bool IsConnected() {
  if (ConnectivityProbe()) return ConnectivityProbe()();
  static const bool bLoaded =
      QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
  const QNetworkInformation* pInfo = bLoaded ? QNetworkInformation::instance() : nullptr;
  if (!pInfo) return true;
  return pInfo->reachability() != QNetworkInformation::Reachability::Disconnected;
}

}  // namespace

void SetMapConnectivityProbe(std::function<bool()> probe) {
  ConnectivityProbe() = std::move(probe);
}

std::string TranslateBrowserStatus(const std::string& strText) {
  if (strText == "Fertig") return LoadLocalisedString(std::string("IDS_DONE"));
  if (strText.find("res://") != std::string::npos || strText.find("qrc:/") != std::string::npos)
    return LoadLocalisedString(std::string("IDS_DOWNLOADMAINPAGE"));
  return strText;
}

bool CIEView::IsMapReady() {
  return g_bMapReady.load();
}

CConnStatus* CIEView::ConnDialog() const {
  return m_pConnDialog.data();
}

QUrl CIEView::PageUrl() {
  const bool bGerman =
      ToQ(StringStore().LanguageCode()).compare(QLatin1String("deu"), Qt::CaseInsensitive) == 0;
  return QUrl(bGerman ? QStringLiteral("qrc:/map/map_de.html")
                      : QStringLiteral("qrc:/map/map_en.html"));
}

CIEView::CIEView(EMapRole eRole, IMapHost* pHost, QWidget* pParent)
    : QWebEngineView(pParent),
      m_eRole(eRole),
      m_pHost(pHost),
      m_pLinks(std::make_unique<CQXDrawLinkArray>()) {
  setProperty("mwTabIndex", static_cast<int>(eRole));
  setObjectName(eRole == EMapRole::kPlanning ? QStringLiteral("PlanningMap")
                                             : QStringLiteral("AnalysisMap"));
  auto* pPage = new CMapPage(MapProfile(), this);
  setPage(pPage);
  QWebEngineSettings* pSettings = pPage->settings();
  pSettings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
  pSettings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
  pSettings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  pSettings->setAttribute(QWebEngineSettings::PluginsEnabled, false);

  Views().push_back(this);
  m_pExternal = new CMapExternal(this);
  m_pChannel = new QWebChannel(this);
  m_pChannel->registerObject(QStringLiteral("external"), m_pExternal);
  pPage->setWebChannel(m_pChannel);

  connect(pPage, &QWebEnginePage::loadStarted, this, &CIEView::OnBeforeNavigate);
  connect(pPage, &QWebEnginePage::loadProgress, this, [this](int p) { OnProgress(p, 100); });
  connect(pPage, &QWebEnginePage::loadFinished, this, &CIEView::OnDocumentComplete);
  connect(pPage, &QWebEnginePage::titleChanged, this, [this] {
    if (m_pHost) m_pHost->RestoreWindowTitle();
  });

  auto* pReload = new QShortcut(QKeySequence(Qt::Key_F5), this);
  pReload->setContext(Qt::WidgetWithChildrenShortcut);
  connect(pReload, &QShortcut::activated, this, &CIEView::OnCommandReloadMap);
}

CIEView::~CIEView() {
  std::erase(Views(), this);
  CloseConnDialog();
  page()->triggerAction(QWebEnginePage::Stop);
  m_bMapHandedOver = false;
  m_bProjectionHandedOver = false;
}

void CIEView::showEvent(QShowEvent* pEvent) {
  QWebEngineView::showEvent(pEvent);
  InitialUpdate();
}

void CIEView::InitialUpdate() {
  if (m_bInitialised) return;
  m_bInitialised = true;
  Navigate();
}

CNetwork* CIEView::ShownNetwork() const {
  if (m_eRole == EMapRole::kAnalysis) return m_pOwnNetwork.get();
  return m_pHost ? m_pHost->CurrentNetwork() : nullptr;
}

void CIEView::SetOwnNetwork(std::unique_ptr<CNetwork> pNetwork) {
  m_pOwnNetwork = std::move(pNetwork);
}

std::unique_ptr<CNetwork> CIEView::TakeOwnNetwork() {
  return std::move(m_pOwnNetwork);
}

// --- page loading --------------------------------------------------------

void CIEView::Navigate() {
  const SMapServiceSettings settings = LoadMapServiceSettings();
  // The offline grid is served by the program itself and needs no network.
  if (settings.strSource != QLatin1String("offline") && !IsConnected()) {
    setUrl(QUrl(QStringLiteral("about:blank")));
    ShowMapMessage(m_pHost ? m_pHost->MainWindow() : this, LocalisedText("IDS_NOINTERNET"));
    return;
  }
  // The page reads its map configuration before any of its scripts run.
  QWebEngineScriptCollection& scripts = page()->scripts();
  for (const QWebEngineScript& s : scripts.find(QStringLiteral("mwMapConfig"))) scripts.remove(s);
  QWebEngineScript config;
  config.setName(QStringLiteral("mwMapConfig"));
  config.setInjectionPoint(QWebEngineScript::DocumentCreation);
  config.setWorldId(QWebEngineScript::MainWorld);
  config.setRunsOnSubFrames(false);
  QJsonObject o = MapPageConfig(settings);
  o[QStringLiteral("role")] = static_cast<int>(m_eRole);
  config.setSourceCode(
      QStringLiteral("window.mwMapConfig = %1;")
          .arg(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact))));
  scripts.insert(config);

  m_bNavigating = true;
  setUrl(PageUrl());
  if (m_pHost) m_pHost->SetLoadingAnimation(500);
}

void CIEView::ReloadMap() {
  m_bPageLoaded = false;
  m_bInitialised = true;
  Navigate();
}

void CIEView::OnCommandReloadMap() {
  if (QWidget* pTop = window()) {
    pTop->raise();
    pTop->activateWindow();
  }
  setFocus();
  ReloadMap();
}

void CIEView::OnBeforeNavigate() {
  // A new page starts without markers.
  m_unplacedNodes.clear();
  m_bMapHandedOver = false;
  m_bProjectionHandedOver = false;
  const QUrl url = page()->requestedUrl();
  if (url.scheme() != QLatin1String("qrc")) return;  // the blank page needs no dialog
  if (m_pConnDialog) {
    m_pConnDialog->Restart();
  } else {
    QWidget* pOwner = m_pHost ? m_pHost->MainWindow() : nullptr;
    m_pConnDialog = new CConnStatus(this, pOwner ? pOwner : this);
  }
  OnStatusText(FromQ(url.toString()));
}

void CIEView::OnStatusText(const std::string& strText) {
  const std::string strShown = TranslateBrowserStatus(strText);
  if (m_pHost) m_pHost->ShowStatusText(strShown);
  if (m_pConnDialog) m_pConnDialog->SetStatus(strShown);
}

void CIEView::OnProgress(int nPos, int nMax) {
  if (m_pConnDialog) m_pConnDialog->SetProgress(nPos, nMax);
  if (m_pHost)
    m_pHost->ShowLoadProgress(nMax < 0 ? 0 : std::clamp(nPos < 1 ? 0 : nPos, 0, nMax), nMax);
}

void CIEView::OnDocumentComplete(bool) {
  m_bNavigating = false;
  // The map is navigated to without history entries.
  page()->history()->clear();
  OnStatusText("Fertig");
  OnProgress(0, -1);
  if (m_bPageLoaded)
    CloseConnDialog();
  else if (m_pConnDialog)
    m_pConnDialog->Refresh();
}

void CIEView::CloseConnDialog() {
  if (m_pConnDialog) {
    CConnStatus* p = m_pConnDialog;
    m_pConnDialog = nullptr;
    p->setResult(QDialog::Rejected);
    delete p;
  }
}

void CIEView::HandleSetLoaded(bool bLoaded) {
  if (m_eRole == EMapRole::kPlanning) g_bMapReady = bLoaded;
  m_bPageLoaded = bLoaded;
  if (m_pHost) m_pHost->SetLoadingAnimation(0);
  if (!bLoaded) {
    // The connection dialog stays open with its hint.
    setUrl(QUrl(QStringLiteral("about:blank")));
    emit PageLoadedChanged(false);
    return;
  }
  if (m_eRole == EMapRole::kPlanning && m_pHost) m_pHost->PlanningMapLoaded();
  ShowLabels(LoadMapLabelsShown());
  LoadMarkers();
  CloseConnDialog();
  emit PageLoadedChanged(true);
}

// --- operations ----------------------------------------------------------

void CIEView::CallPage(const char* pszFunction, const QJsonArray& aArgs) {
  const QString strArgs = QString::fromUtf8(QJsonDocument(aArgs).toJson(QJsonDocument::Compact));
  const QString strName = QString::fromUtf8(
      QJsonDocument(QJsonArray{QString::fromLatin1(pszFunction)}).toJson(QJsonDocument::Compact));
  // The lookup by name and the call both fail quietly, as the host ignores
  // failures of page functions.
  page()->runJavaScript(
      QStringLiteral("(function(){try{var f=window[%1[0]];"
                     "if(typeof f==='function')f.apply(window,%2);}catch(e){}})();")
          .arg(strName, strArgs));
}

// Ids pass through the page's numbers (doubles) unchanged: they stay far
// below 2^53.
static double IdArgument(NodeId nNode) {
  return static_cast<double>(nNode);
}

static QJsonObject MarkerDescription(NodeId nId, double dLat, double dLng, bool bDraggable,
                                     bool bAggregation, const std::string& strTitle) {
  return QJsonObject{{QStringLiteral("id"), static_cast<double>(nId)},
                     {QStringLiteral("lat"), dLat},
                     {QStringLiteral("lng"), dLng},
                     {QStringLiteral("draggable"), bDraggable},
                     {QStringLiteral("aggregation"), bAggregation},
                     {QStringLiteral("title"), ToQ(strTitle)}};
}

void CIEView::LoadMarkers() {
  const bool bModified = m_pHost && m_pHost->IsModified();
  m_unplacedNodes.clear();
  const CNetwork* pNetwork = ShownNetwork();
  std::vector<std::string> aUnplaced;
  if (pNetwork && pNetwork->NodeCount() > 0) {
    std::vector<NodeId> aIds;
    std::vector<double> aLat, aLng;
    std::vector<bool> aAgg;
    std::vector<std::string> aTitles;
    double dSumLat = 0.0, dSumLng = 0.0;
    size_t nPlaced = 0;
    for (const auto& pNode : pNetwork->m_aNodes) {
      aIds.push_back(pNode->m_nId);
      aLat.push_back(pNode->m_dLatitude);
      aLng.push_back(pNode->m_dLongitude);
      aAgg.push_back(pNode->m_bAggregation);
      aTitles.push_back(pNode->m_strName);
      // The centre is that of the markers shown; one NaN would make it none.
      if (!IsPossibleLatLng(pNode->m_dLatitude, pNode->m_dLongitude)) continue;
      dSumLat += pNode->m_dLatitude;
      dSumLng += pNode->m_dLongitude;
      ++nPlaced;
    }
    if (auto aTexts =
            PlaceMarkers(aIds, aLat, aLng, aAgg, aTitles, m_eRole == EMapRole::kPlanning, false))
      aUnplaced = *aTexts;
    if (nPlaced > 0)
      CenterOn(dSumLat / static_cast<double>(nPlaced), dSumLng / static_cast<double>(nPlaced));
  }
  // The analysis panel writes its result into the output group as it
  // refills: the note on nodes left off comes after it, or it would be
  // cleared at once.
  if (m_eRole == EMapRole::kAnalysis && m_pHost) m_pHost->AnalysisMarkersLoaded();
  ReportUnplaced(aUnplaced);
  if (m_pHost) m_pHost->SetModified(bModified);
}

bool CIEView::AddMarkers(const std::vector<NodeId>& aIds, const std::vector<double>& aLatitudes,
                         const std::vector<double>& aLongitudes,
                         const std::vector<bool>& aAggregation,
                         const std::vector<std::string>& aTitles, bool bDraggable, bool bKeepView) {
  const auto aTexts =
      PlaceMarkers(aIds, aLatitudes, aLongitudes, aAggregation, aTitles, bDraggable, bKeepView);
  if (!aTexts) return false;
  ReportUnplaced(*aTexts);
  return true;
}

std::optional<std::vector<std::string>> CIEView::PlaceMarkers(
    const std::vector<NodeId>& aIds, const std::vector<double>& aLatitudes,
    const std::vector<double>& aLongitudes, const std::vector<bool>& aAggregation,
    const std::vector<std::string>& aTitles, bool bDraggable, bool bKeepView) {
  if (!m_bPageLoaded) return std::nullopt;
  const size_t n = std::min(
      {aIds.size(), aLatitudes.size(), aLongitudes.size(), aAggregation.size(), aTitles.size()});
  m_unplacedNodes.clear();
  std::vector<std::string> aTexts;
  QJsonArray aMarkers;
  for (size_t i = 0; i < n; ++i) {
    // No place on the earth to show: the page's map refuses a NaN position
    // with a script error, and would draw latitude 91 or longitude 500 at a
    // place the node is not.
    if (!IsPossibleLatLng(aLatitudes[i], aLongitudes[i])) {
      m_unplacedNodes.insert(aIds[i]);
      aTexts.push_back(FormatLocalised("IDS_NODE_NOTPLACED", aTitles[i],
                                       CoordinateText(aLatitudes[i]),
                                       CoordinateText(aLongitudes[i])));
      continue;
    }
    aMarkers.append(MarkerDescription(aIds[i], aLatitudes[i], aLongitudes[i], bDraggable,
                                      aAggregation[i], aTitles[i]));
  }
  CallPage("addMarkers", bKeepView ? QJsonArray{aMarkers, true} : QJsonArray{aMarkers});
  if (Addressable(m_nHighlightedNode))
    CallPage("highlightMarker", QJsonArray{IdArgument(m_nHighlightedNode)});
  return aTexts;
}

void CIEView::ReportUnplaced(const std::vector<std::string>& aTexts) {
  if (aTexts.empty()) return;
  // Each map writes into its own group of the output pane, as the runs and
  // the project reader tell the planner of what they could not use.
  const int nGroup = m_eRole == EMapRole::kPlanning ? kOutputGroupPlanning : kOutputGroupAnalysis;
  // The group's entries run on as one text: each note is a line of its own.
  const std::string strBefore = OutputGroups().BuildText(nGroup).value_or(std::string());
  if (!strBefore.empty() && strBefore.back() != '\n')
    AddOutputEntry(nGroup, false, 0, std::string("\n"));
  for (const std::string& strText : aTexts) AddOutputEntry(nGroup, false, 0, strText + "\n");
  RefreshOutput();
}

bool CIEView::Addressable(NodeId nNode) const {
  return nNode != kNoNodeId && !m_unplacedNodes.contains(nNode);
}

NodeId CIEView::NodeAt(int32_t nIndex) const {
  const CNetwork* pNetwork = ShownNetwork();
  if (pNetwork == nullptr || nIndex < 0 || static_cast<size_t>(nIndex) >= pNetwork->NodeCount())
    return kNoNodeId;
  return pNetwork->Node(static_cast<size_t>(nIndex))->m_nId;
}

void CIEView::ForgetNode(NodeId nNode) {
  if (m_nHighlightedNode == nNode) m_nHighlightedNode = kNoNodeId;
  m_unplacedNodes.erase(nNode);
}

bool CIEView::CenterOn(double dLatitude, double dLongitude) {
  if (!m_bMapHandedOver) return false;
  const QJsonObject pos{{QStringLiteral("lat"), dLatitude}, {QStringLiteral("lng"), dLongitude}};
  page()->runJavaScript(
      QStringLiteral("(function(){try{map.setCenter(%1);}catch(e){}})();")
          .arg(QString::fromUtf8(QJsonDocument(pos).toJson(QJsonDocument::Compact))));
  return true;
}

void CIEView::SetNodeTitle(NodeId nNode, const std::string& strTitle) {
  if (Addressable(nNode)) CallPage("setRFNodeTitle", QJsonArray{IdArgument(nNode), ToQ(strTitle)});
}
void CIEView::SetAggregationStatus(NodeId nNode, bool bAggregation) {
  if (Addressable(nNode))
    CallPage("setAggregationStatus", QJsonArray{IdArgument(nNode), bAggregation});
}
void CIEView::SetHazard(NodeId nNode) {
  if (Addressable(nNode)) CallPage("setHazard", QJsonArray{IdArgument(nNode), true});
}
void CIEView::RemoveAllHazards() {
  CallPage("removeAllHazards", {});
}
void CIEView::AnimateMarker(NodeId nNode) {
  if (Addressable(nNode)) CallPage("animateMarker", QJsonArray{IdArgument(nNode)});
}
void CIEView::HighlightMarker(NodeId nNode) {
  m_nHighlightedNode = nNode;
  // null takes the mark off: a node without a marker shows none.
  CallPage("highlightMarker",
           QJsonArray{Addressable(nNode) ? QJsonValue(IdArgument(nNode)) : QJsonValue()});
}
void CIEView::ShowLabels(bool bShown) {
  CallPage("showLabels", QJsonArray{bShown});
}
void CIEView::ShowLabelsEverywhere(bool bShown) {
  for (CIEView* pView : Views()) pView->ShowLabels(bShown);
}
void CIEView::RemoveMarker(NodeId nNode) {
  if (Addressable(nNode)) CallPage("removeMarker", QJsonArray{IdArgument(nNode)});
  ForgetNode(nNode);
}
void CIEView::ShowProgress(int32_t nPercent) {
  CallPage("progressMyBar", QJsonArray{nPercent});
}
void CIEView::DeleteAllMarkers() {
  m_unplacedNodes.clear();
  m_nHighlightedNode = kNoNodeId;
  CallPage("deleteAllMarkers", {});
}
void CIEView::SetBusy() {
  CallPage("setBusy", {});
}
void CIEView::RemoveBusy() {
  CallPage("removeBusy", {});
}

void CIEView::ReplaceLinks(const CQXDrawLinkArray& aLinks, const LinkBox& box) {
  *m_pLinks = aLinks;
  m_linkBox = box;
  m_pTiles = std::make_unique<CLinkTileRenderer>(*m_pLinks, m_linkBox);
  RedrawLinks();
}

void CIEView::ClearLinks() {
  m_pLinks->RemoveAll();
  m_linkBox = {0.f, 0.f, 0.f, 0.f};
  m_pTiles.reset();
  RedrawLinks();
}

void CIEView::RedrawLinks() {
  // A page that is still loading has no link layer yet and would report the
  // call as a script error; it asks for its tiles once it has the layer.
  if (m_bPageLoaded) CallPage("redrawLinks", {});
}

std::string CIEView::LinkTile(int32_t nX, int32_t nY, int32_t nZoom) const {
  if (!m_bPageLoaded || !m_pTiles) return std::string();
  return m_pTiles->Render(nX, nY, nZoom);
}

// --- notifications -------------------------------------------------------

void CIEView::OnMapBusy() {
  m_bBusy = true;
  SetBusy();
}

void CIEView::OnMapIdle() {
  m_bBusy = false;
  RemoveBusy();
}

void CIEView::OnMapDrawLinks(const CQXDrawLinkArray& aLinks,
                             const std::vector<int32_t>& aAggregation,
                             const std::vector<int32_t>& aHazards,
                             const std::optional<LinkBox>& box) {
  const CNetwork* pNetwork = ShownNetwork();
  const int32_t n = pNetwork ? static_cast<int32_t>(pNetwork->NodeCount()) : 0;
  if (!aAggregation.empty()) {
    for (int32_t i = 0; i < n; ++i) SetAggregationStatus(NodeAt(i), false);
    for (const int32_t k : aAggregation) SetAggregationStatus(NodeAt(k), true);
  }
  RemoveAllHazards();
  for (const int32_t k : aHazards) SetHazard(NodeAt(k));
  SetBusy();
  ReplaceLinks(aLinks, box.value_or(LinkBox{0.f, 0.f, 0.f, 0.f}));
  RemoveBusy();
}

void CIEView::OnMapProgress(int32_t nPercent) {
  ShowProgress(nPercent);
}

void CIEView::OnMapStopLoading() {
  if (m_bNavigating) {
    page()->triggerAction(QWebEnginePage::Stop);
    m_bNavigating = false;
  } else {
    CloseConnDialog();
  }
}

void CIEView::OnMapReload() {
  ReloadMap();
}

void PostMapDrawLinks(CIEView* pView, std::unique_ptr<_tagDrawLinksBlock> pBlock,
                      std::optional<LinkBox> box) {
  QPointer<CIEView> pTarget(pView);
  if (!pTarget || !pBlock) return;
  std::shared_ptr<_tagDrawLinksBlock> pShared(std::move(pBlock));
  QMetaObject::invokeMethod(
      pView,
      [pTarget, pShared, box] {
        if (pTarget)
          pTarget->OnMapDrawLinks(pShared->m_aLinks, pShared->m_aAggregationIndices,
                                  pShared->m_aHazardIndices, box);
      },
      Qt::QueuedConnection);
}

void PostMapMessage(CIEView* pView, EMapMessage eMessage, int32_t nParam) {
  QPointer<CIEView> pTarget(pView);
  if (!pTarget) return;
  QMetaObject::invokeMethod(
      pView,
      [pTarget, eMessage, nParam] {
        if (!pTarget) return;
        switch (eMessage) {
          case WM_MAP_BUSY:
            pTarget->OnMapBusy();
            break;
          case WM_MAP_IDLE:
            pTarget->OnMapIdle();
            break;
          case WM_MAP_PROGRESS:
            pTarget->OnMapProgress(nParam);
            break;
          case WM_MAP_STOPLOADING:
            pTarget->OnMapStopLoading();
            break;
          case WM_MAP_RELOAD:
            pTarget->OnMapReload();
            break;
          case WM_MAP_DRAWLINKS:
            break;  // carries a block: PostMapDrawLinks
        }
      },
      Qt::QueuedConnection);
}

}  // namespace mw
