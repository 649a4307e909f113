/*
 * Owns the planning and analysis map views of the upper tab view and gives the network and results
 * panels page objects through which they draw on them. The planning tab is built at once, as a
 * real view or as a label in its place; the analysis view is built on first demand. The page
 * objects look their view up at every call, so they can exist before it does. Start must run
 * before Reset or Reload will reload the planning page, since both check the started flag.
 */
#include "shell/ui/map_views.h"

#include <QLabel>
#include <functional>

#include "map/draw_links.h"
#include "map/ui/ie_view.h"
#include "model/network.h"
#include "panels/networks_bar_host.h"
#include "panels/results_bar_host.h"
#include "panels/ui_text.h"
#include "shell/ui/tab_views.h"

namespace mw {

// The planning map page as the network panel calls it; a missing view
// takes the calls without effect.
class CMapViews::CNetworkPage : public INetworkMapPage {
 public:
  explicit CNetworkPage(const CMapViews& maps) : m_maps(maps) {}
  void SetRFNodeTitle(NodeId n, const std::string& s) override {
    if (auto* p = m_maps.PlanningView()) p->SetNodeTitle(n, s);
  }
  void SetAggregationStatus(NodeId n, bool b) override {
    if (auto* p = m_maps.PlanningView()) p->SetAggregationStatus(n, b);
  }
  void AnimateMarker(NodeId n) override {
    if (auto* p = m_maps.PlanningView()) p->AnimateMarker(n);
  }
  void HighlightMarker(NodeId n) override {
    if (auto* p = m_maps.PlanningView()) p->HighlightMarker(n);
  }
  void RemoveMarker(NodeId n) override {
    if (auto* p = m_maps.PlanningView()) p->RemoveMarker(n);
  }
  void DeleteAllMarkers() override {
    if (auto* p = m_maps.PlanningView()) p->DeleteAllMarkers();
  }
  void AddMarkers(const std::vector<NodeId>& aIds, const std::vector<double>& aLat,
                  const std::vector<double>& aLng, const std::vector<bool>& aAgg,
                  const std::vector<std::string>& aTitles, bool bDraggable,
                  bool bKeepView) override {
    if (auto* p = m_maps.PlanningView())
      p->AddMarkers(aIds, aLat, aLng, aAgg, aTitles, bDraggable, bKeepView);
  }
  void CentreOn(double dLat, double dLng) override {
    if (auto* p = m_maps.PlanningView()) p->CenterOn(dLat, dLng);
  }

 private:
  // The page is owned by the object it refers to, so the reference stays valid for the page's
  // whole life.
  const CMapViews& m_maps;
};

// A map view as the analysis panel draws on it: its notifications reach the
// view as queued calls (PostMapMessage), as a worker's do.
class CMapViews::CResultsPage : public IResultsMapPage {
 public:
  explicit CResultsPage(std::function<CIEView*()> fnView) : m_fnView(std::move(fnView)) {}
  void PostBusy() override { PostMapMessage(m_fnView(), WM_MAP_BUSY); }
  void PostIdle() override { PostMapMessage(m_fnView(), WM_MAP_IDLE); }
  void PostDrawLinks(std::unique_ptr<_tagDrawLinksBlock> pBlock,
                     std::optional<LinkBox> box) override {
    PostMapDrawLinks(m_fnView(), std::move(pBlock), box);
  }
  // Without a view the answer is false, the same as for a page still loading.
  bool IsPageLoaded() const override {
    CIEView* pView = m_fnView();
    return pView != nullptr && pView->IsPageLoaded();
  }

 private:
  // Asked again at each call and not stored as a view pointer: the analysis view does not exist
  // yet when its page object is built.
  std::function<CIEView*()> m_fnView;
};

CMapViews::CMapViews(IMapHost* pHost, CTopView* pTopView, bool bCreateMapViews, QObject* pParent)
    : QObject(pParent),
      m_pHost(pHost),
      m_pTopView(pTopView),
      m_pNetworkPage(std::make_unique<CNetworkPage>(*this)),
      m_pPlanningResults(std::make_unique<CResultsPage>([this] { return PlanningView(); })),
      m_pAnalysisResults(std::make_unique<CResultsPage>([this] { return AnalysisView(); })) {
  if (bCreateMapViews) {
    auto* pView = new CIEView(EMapRole::kPlanning, m_pHost, m_pTopView);
    m_pPlanning = pView;
    connect(pView, &QWebEngineView::loadStarted, this, [this] { m_bPlanningLoading = true; });
    // The success flag of loadFinished is not looked at, so a failed load ends the loading state
    // too.
    connect(pView, &QWebEngineView::loadFinished, this, [this] { m_bPlanningLoading = false; });
    connect(pView, &CIEView::PageLoadedChanged, this, &CMapViews::ReadyChanged);
  } else {
    auto* pPlaceholder = new QLabel(m_pTopView);
    pPlaceholder->setObjectName(QStringLiteral("planningMapPlaceholder"));
    pPlaceholder->setAlignment(Qt::AlignCenter);
    pPlaceholder->setAutoFillBackground(true);
    // The label fills the same slot as the view would; PlanningView tells them apart by type.
    m_pPlanning = pPlaceholder;
  }
  m_pTopView->AddKeyedTab(m_pPlanning, "IDS_NETWORKBARTITLE");
}

// Defined here because the two page classes are complete only in this file, and deleting them
// needs their full definitions.
CMapViews::~CMapViews() = default;

// Gives nullptr for the placeholder label as well, since the cast fails on it. The other methods
// rely on this to detect a window without map views.
CIEView* CMapViews::PlanningView() const {
  return qobject_cast<CIEView*>(m_pPlanning.data());
}

CIEView* CMapViews::AnalysisView() const {
  return qobject_cast<CIEView*>(m_pAnalysis.data());
}

// An existing view is only brought to the front. Without a real planning view none is created and
// the caller gets nullptr. A new view starts its own page here, so it does not depend on Start.
CIEView* CMapViews::EnsureAnalysisView() {
  if (CIEView* pView = AnalysisView()) {
    m_pTopView->setCurrentWidget(pView);
    return pView;
  }
  if (PlanningView() == nullptr) return nullptr;
  auto* pView = new CIEView(EMapRole::kAnalysis, m_pHost, m_pTopView);
  m_pAnalysis = pView;
  connect(pView, &QWebEngineView::loadStarted, this, [this] { m_bAnalysisLoading = true; });
  connect(pView, &QWebEngineView::loadFinished, this, [this] { m_bAnalysisLoading = false; });
  m_pTopView->AddKeyedTab(pView, "IDS_RESULTSBARTITLE");
  m_pTopView->setCurrentWidget(pView);
  pView->InitialUpdate();
  return pView;
}

// The flag set by SetReadyWithoutViews counts only while there is no planning view.
bool CMapViews::IsMapReady() const {
  if (PlanningView() != nullptr) return CIEView::IsMapReady();
  return m_bReadyWithoutViews;
}

void CMapViews::SetReadyWithoutViews(bool bReady) {
  m_bReadyWithoutViews = bReady;
  emit ReadyChanged();
}

void CMapViews::Start() {
  m_bStarted = true;
  if (CIEView* pView = PlanningView()) pView->InitialUpdate();
}

void CMapViews::Reset() {
  for (CIEView* pView : {PlanningView(), AnalysisView()}) {
    if (pView == nullptr) continue;
    pView->ClearLinks();
    pView->DeleteAllMarkers();
    // Before Start the page has not been loaded yet, so only links and markers are cleared.
    if (m_bStarted) pView->ReloadMap();
  }
}

void CMapViews::ClearPlanningLinks() {
  if (CIEView* pView = PlanningView()) pView->ClearLinks();
}

void CMapViews::Reload() {
  if (CIEView* pView = PlanningView(); pView && m_bStarted) pView->ReloadMap();
  // No check of the started flag: this view was already started when it was created.
  if (CIEView* pView = AnalysisView()) pView->ReloadMap();
}

void CMapViews::Retitle() {
  if (auto* pPlaceholder = qobject_cast<QLabel*>(m_pPlanning.data())) {
    pPlaceholder->setText(LocalisedText("IDS_NETWORKBARTITLE"));
  }
}

void CMapViews::ShowPlannedAggregation(const CNetwork& network) {
  CIEView* pView = PlanningView();
  if (pView == nullptr) return;
  _tagDrawLinksBlock block;
  for (size_t i = 0; i < network.NodeCount(); ++i) {
    // Positions in the node list are collected, not node ids: with four nodes, the second and
    // fourth flagged, the list is 1, 3. Links and hazards stay empty in the block.
    if (network.m_aNodes[i]->m_bAggregation)
      block.m_aAggregationIndices.push_back(static_cast<int32_t>(i));
  }
  pView->OnMapDrawLinks(block.m_aLinks, block.m_aAggregationIndices, block.m_aHazardIndices,
                        std::nullopt);
  // An empty list leaves the marks as they are: without planned
  // aggregation nodes the result's marks are taken away one by one.
  if (block.m_aAggregationIndices.empty()) {
    for (size_t i = 0; i < network.NodeCount(); ++i)
      pView->SetAggregationStatus(network.Node(i)->m_nId, false);
  }
}

// Never nullptr, unlike the two results pages below: without a planning view its calls simply do
// nothing.
INetworkMapPage* CMapViews::NetworkPage() {
  return m_pNetworkPage.get();
}

IResultsMapPage* CMapViews::PlanningResults() {
  return PlanningView() != nullptr ? m_pPlanningResults.get() : nullptr;
}

// Gives nullptr until EnsureAnalysisView has created the view, so callers should ask again and not
// keep an early answer.
IResultsMapPage* CMapViews::AnalysisResults() {
  return AnalysisView() != nullptr ? m_pAnalysisResults.get() : nullptr;
}

}  // namespace mw
