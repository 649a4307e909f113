// The desktop program on networks of 200, 1,000 and 10,000 nodes, with the
// real map page (offline tiles, offscreen): File > Open of a saved project
// and File > Import nodes of a CSV table, each timed from the command until
// the tree holds every node and the map page shows every marker; then, on
// the open network, the planner's answers: a node selected in the tree until
// the page has animated its marker, a marker dragged until the host holds
// the node's new position, and a result's links sent until the page shows
// link tiles; with the Network metadata grid shown, File > Open until the
// grid lists every node too, and Undo of a metadata edit until the grid
// shows the value it had. Wall times (manual time), one iteration each; the machine's
// load shows in them, so compare figures of one run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QWebEnginePage>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>

#include "map/draw_links.h"
#include "map/ui/ie_view.h"
#include "map/ui/map_settings.h"
#include "model/network.h"
#include "model/project_file.h"
#include "panels/grid_view.h"
#include "panels/import_nodes_dialog.h"
#include "panels/networks_bar.h"
#include "shell/ui/edit_side.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/meshwright_app.h"
#include "shell/ui/metadata_tabs.h"
#include "shell/ui/scripted_dialogs.h"
#include "shell/ui/tab_views.h"
#include "text/qt/qstring_utf8.h"
#include "text/string_store.h"

namespace mw {
namespace {

// Nothing calls QApplication::exec() while the benchmarks run, so this loop is what keeps the
// desktop alive: it tests the condition, pumps events and tests again. A condition that already
// holds returns at once without pumping. The timeout, ten minutes by default, is looked at only
// between two tests, and false means it ran out.
bool WaitFor(const std::function<bool()>& fnDone, int nTimeoutMs = 600000) {
  QElapsedTimer timer;
  timer.start();
  while (!fnDone()) {
    if (timer.elapsed() > nTimeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

// runJavaScript answers through a callback, so the call is made synchronous by pumping events
// until the answer is in. The flag and the value sit in a shared_ptr held by the callback too, so
// that an answer arriving after a timeout still writes to live memory. After a timeout the result
// is an invalid QVariant.
QVariant Eval(CIEView& view, const QString& strScript) {
  auto pDone = std::make_shared<std::pair<bool, QVariant>>(false, QVariant());
  view.page()->runJavaScript(strScript, [pDone](const QVariant& r) { *pDone = {true, r}; });
  WaitFor([&] { return pDone->first; });
  return pDone->second;
}

// The !! turns whatever the condition yields into a plain boolean before it crosses to the host.
// Each test costs one round trip to the page, which is part of the times measured with it.
bool WaitForScript(CIEView& view, const QString& strCondition) {
  return WaitFor([&] { return Eval(view, QStringLiteral("!!(%1)").arg(strCondition)).toBool(); });
}

// Nodes scattered over a town of about 2 km x 2 km per 1,000 nodes.
std::vector<std::pair<double, double>> Positions(int nNodes) {
  // The seed is fixed, so Project and Table describe the same town for the same node count.
  std::mt19937 rng(7);
  // The side grows with the square root of the count, which keeps the density equal: about 0.0089
  // degrees for 200 nodes, 0.02 for 1,000 and 0.063 for 10,000.
  const double dSpan = 0.02 * std::sqrt(nNodes / 1000.0);
  std::uniform_real_distribution<double> lat(48.0, 48.0 + dSpan);
  // At 48 degrees north a degree of longitude is about 0.67 of a degree of latitude in length, so
  // the factor 1.5 makes the area roughly square.
  std::uniform_real_distribution<double> lng(9.0, 9.0 + 1.5 * dSpan);
  std::vector<std::pair<double, double>> a;
  for (int i = 0; i < nNodes; ++i) a.emplace_back(lat(rng), lng(rng));
  return a;
}

// One running desktop shared by all benchmarks. The open document, the page's markers and the
// scripted answers carry over from one benchmark to the next, so each must set up or check what it
// relies on.
class CDesktop {
 public:
  // The first call starts the whole program, so a QApplication must exist by then; main creates it
  // before running the benchmarks.
  static CDesktop& Instance() {
    static CDesktop* s_p = new CDesktop;  // lives until the process ends
    return *s_p;
  }
  CMainFrame* Frame() const { return m_pFrame; }
  CIEView& Map() const { return *m_pFrame->PlanningMapView(); }
  QString Path(const QString& strName) const { return m_dir.filePath(strName); }

  QString Project(int nNodes) {
    const QString strPath = Path(QStringLiteral("town%1.mwp").arg(nNodes));
    // Written once per node count; later calls reuse the file.
    if (QFileInfo::exists(strPath)) return strPath;
    CNetworksMap map;
    auto pNet = std::make_unique<CNetwork>();
    pNet->m_strName = "Town";
    pNet->m_bActive = true;
    const auto aPos = Positions(nNodes);
    for (int i = 0; i < nNodes; ++i) {
      auto p = std::make_unique<CNetworkNode>();
      p->m_dLatitude = aPos[static_cast<size_t>(i)].first;
      p->m_dLongitude = aPos[static_cast<size_t>(i)].second;
      p->m_nSerial = i + 1;
      p->m_strName = "Node_#" + std::to_string(i);
      // Every 97th node from the first on: 3 of 200, 11 of 1,000, 104 of 10,000.
      p->m_bAggregation = i % 97 == 0;
      // A plain back pointer. It stays valid when pNet is moved into the map below, since the move
      // hands over ownership and leaves the network at its address.
      p->m_pNetwork = pNet.get();
      pNet->m_aNodes.push_back(std::move(p));
    }
    map.SetAt("Town", std::move(pNet));
    WriteProjectFile(FromQ(strPath), &map);
    return strPath;
  }

  QString Table(int nNodes) {
    const QString strPath = Path(QStringLiteral("town%1.csv").arg(nNodes));
    std::ostringstream out;
    out << "name;serial;latitude;longitude;building_type;aggregation\r\n";
    const auto aPos = Positions(nNodes);
    // Nine significant digits keep seven decimals of a latitude such as 48.0123456; the stream's
    // default of six would round it to steps of about 11 m.
    out.precision(9);
    for (int i = 0; i < nNodes; ++i) {
      // Row 97, for example, starts "House 97;1097;" and ends ";2;1": building type 97 % 5, and
      // aggregation set.
      out << "House " << i << ';' << 1000 + i << ';' << aPos[static_cast<size_t>(i)].first << ';'
          << aPos[static_cast<size_t>(i)].second << ';' << i % 5 << ';' << (i % 97 == 0 ? 1 : 0)
          << "\r\n";
    }
    // Binary mode keeps the \r\n as written. The temporary stream closes at the end of this
    // statement, so the file is complete before its path is returned.
    std::ofstream(FromQ(strPath), std::ios::binary) << out.str();
    return strPath;
  }

  // File > New with the map page ready again.
  void NewProject() {
    WaitFor([] { return CIEView::IsMapReady(); });
    // QAction::trigger() does nothing on a disabled action, so the command state is refreshed
    // first.
    m_pFrame->UpdateCommandUI();
    m_pFrame->Action(ID_FILE_NEW)->trigger();
    WaitFor([] { return CIEView::IsMapReady(); });
    // The markers of the previous project must be gone, or a following wait for the same number of
    // markers could be met by the old ones. The typeof test keeps the script from throwing while
    // the page has not yet defined the list.
    WaitForScript(
        Map(),
        QStringLiteral("typeof markers !== 'undefined' && bIsLoaded && markers.length === 0"));
  }

 private:
  CDesktop() {
    {
      // The inner block matters: QSettings writes its file at the latest when it is destroyed, so
      // the defaults are on disk before InitInstance is given their path.
      QSettings defaults(Path(QStringLiteral("defaults.ini")), QSettings::IniFormat);
      defaults.setValue(QStringLiteral("Settings/InstallPath"), m_dir.path());
    }
    SStartupOptions options;
    // Settings and data go to the temporary folder, so a run neither depends on nor changes those
    // of the person running it.
    options.m_strUserSettingsFile = Path(QStringLiteral("user.ini"));
    options.m_strDefaultsFile = Path(QStringLiteral("defaults.ini"));
    options.m_strDataFolderBase = Path(QStringLiteral("data"));
    options.m_strMapSource = QStringLiteral("offline");
    // Set before InitInstance so that messages raised during startup are dropped as well.
    m_app.SetMessageSink([](const QString&) {});
    m_app.InitInstance(options);
    m_pFrame = m_app.MainFrame();
    m_pFrame->resize(1280, 800);
    // Benchmarks leave a changed document behind, for instance after a drag; answering No lets the
    // next File > New go on without anyone at the screen.
    ScriptedDialogs(*m_pFrame).m_fnAskSaveChanges = [](const QString&) {
      return IDocumentHost::EAnswer::kNo;
    };
    WaitFor([] { return CIEView::IsMapReady(); });
  }
  // Declared first because members are built in order: the folder exists before the application
  // and before the constructor body asks for paths in it.
  QTemporaryDir m_dir;
  CMeshwrightApp m_app;
  CMainFrame* m_pFrame = nullptr;
};

// The host's node count is tested once, without waiting, so the command must have filled the
// document by the time trigger() returns. Only the page's marker count is polled, and a wrong node
// count returns false without asking the page.
bool ShowsAll(CDesktop& desk, int nNodes) {
  const CNetwork* pNet = desk.Frame()->Document()->StoredCurrentNetwork();
  if (pNet == nullptr) pNet = desk.Frame()->Document()->GetCurrentNetwork();
  return pNet != nullptr && static_cast<int>(pNet->NodeCount()) == nNodes &&
         WaitForScript(desk.Map(), QStringLiteral("markers.length === %1").arg(nNodes));
}

void BM_Open(benchmark::State& state) {
  CDesktop& desk = CDesktop::Instance();
  const int nNodes = static_cast<int>(state.range(0));
  const QString strPath = desk.Project(nNodes);
  for (auto _ : state) {
    desk.NewProject();
    // The hook stays installed after this function returns, so it holds its own copy of the path.
    ScriptedDialogs(*desk.Frame()).m_fnPromptFileName = [strPath](bool) {
      return std::optional<QString>(strPath);
    };
    desk.Frame()->UpdateCommandUI();
    QElapsedTimer timer;
    timer.start();
    desk.Frame()->Action(ID_FILE_OPEN)->trigger();
    if (!ShowsAll(desk, nNodes)) state.SkipWithError("the map did not show every node");
    // SetIterationTime expects seconds: 250,000,000 ns become 0.25.
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) * 1e-9);
  }
}

void BM_Import(benchmark::State& state) {
  CDesktop& desk = CDesktop::Instance();
  const int nNodes = static_cast<int>(state.range(0));
  const QString strPath = desk.Table(nNodes);
  for (auto _ : state) {
    desk.NewProject();
    ScriptedDialogs(*desk.Frame()).m_fnPromptImportFile = [strPath] {
      return std::optional<QString>(strPath);
    };
    // Queued before the command because the import dialog is modal and trigger() does not return
    // while it is open; the timer fires in the dialog's own event loop and presses Import there.
    QTimer::singleShot(0, [] {
      if (auto* pDlg = qobject_cast<CImportNodesDialog*>(QApplication::activeModalWidget()))
        pDlg->ImportButton()->click();
    });
    QElapsedTimer timer;
    timer.start();
    desk.Frame()->Action(ID_FILE_IMPORT_NODES)->trigger();
    if (!ShowsAll(desk, nNodes)) state.SkipWithError("the map did not show every node");
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) * 1e-9);
  }
}

// The open network of the last BM_Open run (10,000 nodes by the order of
// registration).
CNetwork* OpenNetwork(CDesktop& desk, int nNodes) {
  CNetwork* pNet = desk.Frame()->Document()->GetCurrentNetwork();
  // Only the node count is compared, so any open network of that size is taken as it stands, even
  // one left by BM_Import or with nodes moved by BM_DragMarker. Run alone through a filter, a
  // benchmark gets its network from the branch below.
  if (pNet == nullptr || static_cast<int>(pNet->NodeCount()) != nNodes) {
    desk.NewProject();
    const QString strPath = desk.Project(nNodes);
    ScriptedDialogs(*desk.Frame()).m_fnPromptFileName = [strPath](bool) {
      return std::optional<QString>(strPath);
    };
    desk.Frame()->UpdateCommandUI();
    desk.Frame()->Action(ID_FILE_OPEN)->trigger();
    ShowsAll(desk, nNodes);
    // Asked for again, since New and Open have replaced the networks and the earlier pointer no
    // longer counts.
    pNet = desk.Frame()->Document()->GetCurrentNetwork();
  }
  return pNet;
}

void BM_SelectNodeInTree(benchmark::State& state) {
  CDesktop& desk = CDesktop::Instance();
  CNetwork* pNet = OpenNetwork(desk, static_cast<int>(state.range(0)));
  QTreeView* pTree = desk.Frame()->NetworksBar()->Tree();
  int i = 0;
  for (auto _ : state) {
    // 7919 shares no factor with 10,000, so the picks are spread out and do not repeat: 0, 7919,
    // 5838, 3757 and so on. Each iteration therefore changes the tree's current item.
    const int nNode = (i++ * 7919) % static_cast<int>(pNet->NodeCount());
    const CNetworkNode* pNode = pNet->Node(static_cast<size_t>(nNode));
    const QModelIndex item = desk.Frame()->NetworksBar()->IndexOf(pNode);
    // Wraps the page's animateMarker so that it notes the id after the original has run. The mark
    // on the wrapper stops later iterations from wrapping it again, while the noted id is reset
    // each time so that an old bounce cannot end the wait.
    Eval(desk.Map(),
         QStringLiteral(
             "window.__bounced = -1; (function(){ var f = animateMarker; if (f.__timed) return;"
             " animateMarker = function(id){ f(id); window.__bounced = id; };"
             " animateMarker.__timed = true; })();"));
    QElapsedTimer timer;
    timer.start();
    // As the keyboard selects it.
    pTree->clearSelection();
    pTree->setCurrentIndex(item);
    // The page names the marker by its node's id.
    if (!WaitForScript(desk.Map(), QStringLiteral("window.__bounced === %1")
                                       .arg(static_cast<double>(pNode->m_nId), 0, 'g', 17)))
      state.SkipWithError("no bounce");
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) * 1e-9);
  }
}

void BM_DragMarker(benchmark::State& state) {
  CDesktop& desk = CDesktop::Instance();
  CNetwork* pNet = OpenNetwork(desk, static_cast<int>(state.range(0)));
  int i = 0;
  for (auto _ : state) {
    // The same index picks the node here and the marker in the page's list, so both must be in the
    // same order.
    const int nNode = (i++ * 4099) % static_cast<int>(pNet->NodeCount());
    const double dLat = pNet->Node(static_cast<size_t>(nNode))->m_dLatitude + 0.0001;
    QElapsedTimer timer;
    timer.start();
    // The end of a drag: the marker at its new place, then what the page
    // does on dragend.
    Eval(desk.Map(),
         QStringLiteral("(function(){ var m = markers[%1]; var p = m.getPosition();"
                        " m.setPosition(new mapsvc.LatLng(%2, p.lng())); sendPoints(); })();")
             .arg(nNode)
             .arg(dLat, 0, 'f', 9));
    // The script carries nine decimals, an error of at most 5e-10, so the 1e-9 tolerance accepts
    // the new latitude, while the old one, 1e-4 away, cannot pass.
    if (!WaitFor(
            [&] {
              return std::abs(pNet->Node(static_cast<size_t>(nNode))->m_dLatitude - dLat) < 1e-9;
            },
            60000)) {
      state.SkipWithError("the host did not take the new position");
    }
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) * 1e-9);
  }
}

void BM_DrawResultLinks(benchmark::State& state) {
  CDesktop& desk = CDesktop::Instance();
  CNetwork* pNet = OpenNetwork(desk, static_cast<int>(state.range(0)));
  // Each node linked to the next two in list order: two links a node.
  CQXDrawLinkArray links;
  const size_t n = pNet->NodeCount();
  // Written as k + 2 < n because n - 2 would wrap round for fewer than two nodes. 10,000 nodes
  // give 9,998 * 2 = 19,996 links.
  for (size_t k = 0; k + 2 < n; ++k) {
    for (size_t d : {size_t{1}, size_t{2}}) {
      const CNetworkNode& a = *pNet->Node(k);
      const CNetworkNode& b = *pNet->Node(k + d);
      links.Add(_tagDrawLink(a.m_dLatitude, a.m_dLongitude, b.m_dLatitude, b.m_dLongitude,
                             d == 1 ? "#00ff00" : "#C0C0C0", 1.0, d == 1 ? 2.0 : 1.0));
    }
  }
  const LinkBox box = NetworkBoundingBox(*pNet);
  for (auto _ : state) {
    // Tiles left from the previous iteration would satisfy the wait below at once, so they are
    // cleared and seen to be gone before the timer starts.
    desk.Map().ClearLinks();
    WaitForScript(desk.Map(),
                  QStringLiteral("document.querySelectorAll('.tile-links img').length === 0"));
    QElapsedTimer timer;
    timer.start();
    desk.Map().OnMapDrawLinks(links, {}, {}, box);
    // The first tile image ends the measurement; the rest may still be loading.
    if (!WaitForScript(desk.Map(),
                       QStringLiteral("document.querySelectorAll('.tile-links img').length > 0"))) {
      state.SkipWithError("no link tiles");
    }
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) * 1e-9);
  }
}

// The grid's rows as its view reads them.
int GridRows(CDesktop& desk) {
  return desk.Frame()->MetaDataTabs()->Grid()->Grid()->model()->rowCount();
}

void ShowGrid(CDesktop& desk) {
  // Done outside the timed part, with the events pumped so that the tab switch itself is not
  // measured.
  desk.Frame()->BottomView()->setCurrentWidget(desk.Frame()->MetaDataTabs()->Grid());
  QCoreApplication::processEvents();
}

void BM_OpenWithGridShown(benchmark::State& state) {
  CDesktop& desk = CDesktop::Instance();
  const int nNodes = static_cast<int>(state.range(0));
  const QString strPath = desk.Project(nNodes);
  for (auto _ : state) {
    desk.NewProject();
    ShowGrid(desk);
    ScriptedDialogs(*desk.Frame()).m_fnPromptFileName = [strPath](bool) {
      return std::optional<QString>(strPath);
    };
    desk.Frame()->UpdateCommandUI();
    QElapsedTimer timer;
    timer.start();
    desk.Frame()->Action(ID_FILE_OPEN)->trigger();
    if (!ShowsAll(desk, nNodes) || !WaitFor([&] { return GridRows(desk) == nNodes; }, 60000))
      state.SkipWithError("the map or the grid did not show every node");
    // One more round of events before the clock is read, so that work the grid has queued, such as
    // repainting, counts too.
    QCoreApplication::processEvents();
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) * 1e-9);
  }
}

void BM_UndoMetadataEditInGrid(benchmark::State& state) {
  CDesktop& desk = CDesktop::Instance();
  const int nNodes = static_cast<int>(state.range(0));
  CNetwork* pNet = OpenNetwork(desk, nNodes);
  ShowGrid(desk);
  desk.Frame()->MetaDataTabs()->ShowNetwork(pNet);
  QTableView* pGrid = desk.Frame()->MetaDataTabs()->Grid()->Grid();
  int i = 0;
  for (auto _ : state) {
    const int nNode = (i++ * 3571) % nNodes;
    CNetworkNode* pNode = pNet->Node(static_cast<size_t>(nNode));
    // Read before the edit: this is the value Undo has to bring back.
    const QString strBefore = ToQ(pNode->m_metaData.GetValue(kMetaCustomerId));
    CMetaDataOb record = pNode->m_metaData;
    // i has already been advanced, so the first edit stores K-1. The edit goes into a copy of the
    // record; the node itself changes only through EditMetaData.
    record.SetValue(kMetaCustomerId, "K-" + std::to_string(i));
    // As a cell edit stores it: through the host, onto the undo stack.
    desk.Frame()->MetaDataTabs()->EditMetaData(pNode, record);
    QCoreApplication::processEvents();
    // Relies on the grid listing nodes in network order, with the customer id in column 0.
    const QModelIndex cell = pGrid->model()->index(nNode, 0);
    pGrid->scrollTo(cell);
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    desk.Frame()->EditSide()->UndoAction()->trigger();
    // The index is made anew for each test, as a model index must not be kept across changes to
    // the model.
    if (!WaitFor([&] { return pGrid->model()->index(nNode, 0).data().toString() == strBefore; },
                 60000))
      state.SkipWithError("the grid did not show the value again");
    QCoreApplication::processEvents();
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) * 1e-9);
  }
}

// Benchmarks run in the order registered here, and those that call OpenNetwork profit from the
// 10,000-node network already being open. The iteration counts are fixed because a single pass is
// slow.
BENCHMARK(BM_Open)->Arg(200)->Arg(1000)->Arg(10000)->Iterations(2)->UseManualTime()->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_Import)->Arg(200)->Arg(1000)->Arg(10000)->Iterations(2)->UseManualTime()->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_SelectNodeInTree)
    ->Arg(10000)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragMarker)->Arg(10000)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawResultLinks)
    ->Arg(10000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_OpenWithGridShown)
    ->Arg(10000)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// Placed after BM_OpenWithGridShown, which leaves a freshly opened network of the same size.
BENCHMARK(BM_UndoMetadataEditInGrid)
    ->Arg(10000)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mw

int main(int argc, char** argv) {
  QTemporaryDir home;
  // Comes before the QApplication is built; home is declared before app and so is removed only
  // after app is destroyed.
  mw::PrepareUnattendedRun(home.path());
  // QApplication takes its own options out of argc and argv, and the benchmark library then parses
  // what is left.
  QApplication app(argc, argv);
  mw::StringStore().SetLanguage("eng");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
