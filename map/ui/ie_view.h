#pragma once
// CIEView: a map view. It hosts the map page (map/page/) in Qt WebEngine,
// publishes its bridge object to the page as `external` over a QWebChannel,
// and calls the page's global functions with JSON arguments. Two views
// exist: the planning view (tab 0, the document's current network, markers
// draggable, planner input accepted) and the analysis view (tab 1, a network
// the view owns, read-only). Everything here runs on the user-interface
// thread; workers reach a view only through the Post* functions below.
#include <QPointer>
#include <QWebEngineView>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "model/network.h"

class QJsonArray;
class QWebChannel;

namespace mw {

class CNetwork;
class CQXDrawLinkArray;
struct _tagDrawLinksBlock;
class IMapHost;
class CConnStatus;
class CLinkTileRenderer;
class CMapExternal;

// Which tab the view serves; the only thing that tells the roles apart.
enum class EMapRole : int32_t { kPlanning = 0, kAnalysis = 1 };

// The notifications a map view takes from any thread (the application's
// own numbers). PostMapMessage delivers each as a queued call on the view's
// thread.
enum EMapMessage : int32_t {
  WM_MAP_BUSY = 1124,
  WM_MAP_IDLE = 1125,
  WM_MAP_DRAWLINKS = 1126,
  WM_MAP_PROGRESS = 1127,
  WM_MAP_STOPLOADING = 1130,
  WM_MAP_RELOAD = 1134,
};
// Command "reload map" (F5).
inline constexpr int32_t kCmdReloadMap = 32914;

// Link bounding box: minimum longitude, minimum latitude, longitude span,
// latitude span (degrees) of the nodes whose links are drawn.
using LinkBox = std::array<float, 4>;

class CIEView : public QWebEngineView {
  Q_OBJECT
 public:
  // pHost is not owned and must outlive the view.
  CIEView(EMapRole eRole, IMapHost* pHost, QWidget* pParent = nullptr);
  ~CIEView() override;

  EMapRole Role() const { return m_eRole; }
  // Process-wide: set while the planning page reports its map service loaded.
  static bool IsMapReady();
  // The last value the page reported through setloaded; false while a
  // reload is under way.
  bool IsPageLoaded() const { return m_bPageLoaded; }
  bool IsBusy() const { return m_bBusy; }
  // The connection dialog while the page loads, else nullptr.
  CConnStatus* ConnDialog() const;

  // Initial set-up (runs once; also triggered by the first show): window
  // options, connection test, page load.
  void InitialUpdate();

  // The network the view shows: the document's current network (planning)
  // or the view's own network (analysis); nullptr when there is none.
  CNetwork* ShownNetwork() const;
  // Analysis view: takes ownership of the network the analysis panel loaded.
  // The network it held before is destroyed.
  void SetOwnNetwork(std::unique_ptr<CNetwork> pNetwork);
  // Analysis view: gives its network up (nullptr when it holds none).
  std::unique_ptr<CNetwork> TakeOwnNetwork();

  // --- operations for the rest of the application ---
  // Markers are addressed by node id (CNetworkNode::m_nId), here and on the
  // page, so that a node keeps its marker whatever happens to the list
  // around it. A node whose stored position is no place on the earth
  // (IsPossibleLatLng) gets no marker; calls for it, and for kNoNodeId, do
  // not reach the page.

  // Places the markers of the shown network and centres on the mean
  // position of the placed ones; keeps the document's modified mark as it
  // was. Each node left off is named in the view's output group.
  void LoadMarkers();
  // Builds the marker array from the lists (all of the same length), entry
  // i describing the node of id aIds[i]: callers delete the markers first
  // or call on a freshly loaded page. Entries with an impossible position
  // are left off and named in the output pane. False without calling the
  // page when the page is not loaded. The page fits the map to the
  // markers, unless bKeepView (the same network's markers again).
  bool AddMarkers(const std::vector<NodeId>& aIds, const std::vector<double>& aLatitudes,
                  const std::vector<double>& aLongitudes, const std::vector<bool>& aAggregation,
                  const std::vector<std::string>& aTitles, bool bDraggable, bool bKeepView = false);
  // Centres the map; false when the page has not handed over its map yet.
  bool CenterOn(double dLatitude, double dLongitude);
  void SetNodeTitle(NodeId nNode, const std::string& strTitle);
  void SetAggregationStatus(NodeId nNode, bool bAggregation);
  void SetHazard(NodeId nNode);
  void RemoveAllHazards();
  void AnimateMarker(NodeId nNode);
  // Marks the node's marker as the selected node until another node or
  // none (kNoNodeId) is named; the mark is set again when the markers are
  // placed anew (a reload), and goes with DeleteAllMarkers.
  void HighlightMarker(NodeId nNode);
  // The node-name labels on this map, and on every map view (the choice the
  // planner made on one map holds for all).
  void ShowLabels(bool bShown);
  static void ShowLabelsEverywhere(bool bShown);
  // The node leaves the shown network: its marker (if it has one) goes.
  void RemoveMarker(NodeId nNode);
  void ShowProgress(int32_t nPercent);
  void DeleteAllMarkers();
  void SetBusy();
  void RemoveBusy();
  // Stores a copy of the links and the box, then redraws the link layer.
  void ReplaceLinks(const CQXDrawLinkArray& aLinks, const LinkBox& box);
  void ClearLinks();
  void ReloadMap();

  // The link list and box the tile renderer draws from.
  const CQXDrawLinkArray& Links() const { return *m_pLinks; }
  const LinkBox& LinkBoundingBox() const { return m_linkBox; }
  // The overlay tile (x, y, zoom) as base64 PNG text; "" while the page is
  // not loaded or where no link crosses.
  std::string LinkTile(int32_t nX, int32_t nY, int32_t nZoom) const;

  // --- notifications (handled on the user-interface thread) ---
  void OnMapBusy();
  void OnMapIdle();
  // Result display: aggregation marks (none: marks stay), hazards, links.
  // The marks name positions in the shown network's node list, as a run's
  // results do.
  void OnMapDrawLinks(const CQXDrawLinkArray& aLinks, const std::vector<int32_t>& aAggregation,
                      const std::vector<int32_t>& aHazards, const std::optional<LinkBox>& box);
  void OnMapProgress(int32_t nPercent);
  void OnMapStopLoading();
  void OnMapReload();
  // Command 32914: foreground, focus, reload.
  void OnCommandReloadMap();

  // Calls a global function of the page with JSON arguments; failures of the
  // lookup or the call are ignored.
  void CallPage(const char* pszFunction, const QJsonArray& aArgs);

 signals:
  // The page reported through setloaded (after the view handled it).
  void PageLoadedChanged(bool bLoaded);

 protected:
  void showEvent(QShowEvent* pEvent) override;

 private:
  friend class CMapExternal;
  static QUrl PageUrl();
  void Navigate();
  void OnBeforeNavigate();
  void OnStatusText(const std::string& strText);
  void OnProgress(int nPos, int nMax);
  void OnDocumentComplete(bool bOk);
  void HandleSetLoaded(bool bLoaded);
  // Builds and sends the marker array (see AddMarkers); the texts naming the
  // nodes left off are returned, not yet shown.
  std::optional<std::vector<std::string>> PlaceMarkers(const std::vector<NodeId>& aIds,
                                                       const std::vector<double>& aLatitudes,
                                                       const std::vector<double>& aLongitudes,
                                                       const std::vector<bool>& aAggregation,
                                                       const std::vector<std::string>& aTitles,
                                                       bool bDraggable, bool bKeepView);
  void ReportUnplaced(const std::vector<std::string>& aTexts);
  // Whether a call for the node may go to the page.
  bool Addressable(NodeId nNode) const;
  // The id of the shown network's node at position nIndex; kNoNodeId
  // outside the list.
  NodeId NodeAt(int32_t nIndex) const;
  // The node left the shown network (deleted on the page): the view
  // forgets what it kept about it.
  void ForgetNode(NodeId nNode);
  void CloseConnDialog();
  void RedrawLinks();

  EMapRole m_eRole;
  IMapHost* m_pHost;  // not owned
  bool m_bInitialised = false;
  bool m_bMapHandedOver = false;
  bool m_bProjectionHandedOver = false;
  std::unique_ptr<CQXDrawLinkArray> m_pLinks;
  LinkBox m_linkBox{0.f, 0.f, 0.f, 0.f};
  std::unique_ptr<CLinkTileRenderer> m_pTiles;  // prepared from the list and box
  std::unique_ptr<CNetwork> m_pOwnNetwork;
  bool m_bBusy = false;
  QPointer<CConnStatus> m_pConnDialog;
  bool m_bPageLoaded = false;
  bool m_bNavigating = false;
  // Nodes of the shown network that have no marker on the page (impossible
  // position); empty whenever the page holds no markers.
  std::unordered_set<NodeId> m_unplacedNodes;
  // The node marked as selected, or kNoNodeId.
  NodeId m_nHighlightedNode = kNoNodeId;
  // Child objects. A page script could ask the channel to delete the bridge
  // object; the view then only loses it, it never dereferences it.
  QPointer<CMapExternal> m_pExternal;
  QWebChannel* m_pChannel = nullptr;  // child object
};

// Thread-safe delivery of the notifications to a view, each as a queued
// call; the view may be gone by the time they run (then nothing happens).
void PostMapMessage(CIEView* pView, EMapMessage eMessage, int32_t nParam = 0);
// A drawing for the view, as a queued call: the block and the box go to the
// view, which frees them.
void PostMapDrawLinks(CIEView* pView, std::unique_ptr<_tagDrawLinksBlock> pBlock,
                      std::optional<LinkBox> box);

// Tests replace the operating system's connected-state query.
void SetMapConnectivityProbe(std::function<bool()> probe);
// The browser's status text as the planner sees it: "Fertig" becomes
// IDS_DONE, a text naming the program's page resources IDS_DOWNLOADMAINPAGE.
std::string TranslateBrowserStatus(const std::string& strText);

}  // namespace mw
