// The simulation workflow as a planner drives it: the real main window with
// the real map page (offline tiles), a town from gen_town, Start, progress,
// the warning and the prompt, the ranked list against meshwright-cli,
// stepping through the results, saving them, cancelling and closing.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <atomic>
#include <thread>
#include <tuple>

#include "controls/nav_bar.h"
#include "desktop_start.h"
#include "map/draw_links.h"
#include "map/ui/ie_view.h"
#include "model/network.h"
#include "model/project_file.h"
#include "panels/choose_agg_node.h"
#include "panels/networks_bar.h"
#include "panels/simulation_bar.h"
#include "panels/warning_bar.h"
#include "runs/result_routes.h"
#include "runs/results_file.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/map_side.h"
#include "shell/ui/meshwright_app.h"
#include "shell/ui/preview_pane.h"
#include "shell/ui/run_host.h"
#include "shell/ui/scripted_dialogs.h"
#include "tests/map/ui/page_driver.h"
#include "text/output_text.h"
#include "text/string_store.h"

namespace mw {
namespace {

using test::Eval;
using test::WaitFor;
using test::WaitForScript;

// One ranked row as meshwright-cli prints it.
struct SCliRow {
  // Node indices, kept in the order the row gives them. PanelRows fills the same field from the
  // results and uses each number to look up a name in m_aNodes.
  std::vector<int> aAggregation;
  std::vector<std::string> aNames;
  int nRank = 0;
  // Compares the indices, the names and the rank, vectors element by element. A comparison of two
  // row lists therefore also fails when the same rows come in another order.
  bool operator==(const SCliRow&) const = default;
};

// Blocks until the program has ended, for at most two minutes. The checks in here are not fatal,
// and output that is no JSON object yields an empty one, so a caller has to check that it got the
// rows it needs.
QJsonObject RunCliJson(const QStringList& aArgs) {
  QProcess process;
  process.start(QStringLiteral(MW_CLI_PATH), aArgs);
  EXPECT_TRUE(process.waitForFinished(120000));
  // The error output is read only when the check fails, because the streamed part is not evaluated
  // otherwise. Standard output stays apart and is parsed below.
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

std::vector<SCliRow> CliRows(const QJsonArray& aRows) {
  std::vector<SCliRow> a;
  for (const QJsonValue& v : aRows) {
    SCliRow row;
    for (const QJsonValue& n : v[QStringLiteral("aggregation")].toArray())
      row.aAggregation.push_back(n.toInt());
    for (const QJsonValue& n : v[QStringLiteral("names")].toArray())
      row.aNames.push_back(n.toString().toStdString());
    row.nRank = v[QStringLiteral("rank")].toInt();
    a.push_back(row);
  }
  return a;
}

std::string Joined(const std::vector<std::string>& a) {
  std::string s;
  // The separator goes before each name but the first: "A" and "B" give "A, B", one name stands
  // alone, and no names give an empty text.
  for (size_t i = 0; i < a.size(); ++i) s += (i ? ", " : "") + a[i];
  return s;
}

class SimulationGuiTest : public testing::Test {
 protected:
  void SetUp() override {
#ifndef MW_GEN_TOWN_PATH
    GTEST_SKIP() << "gen_town is built with the benchmarks only";
#endif
    ASSERT_TRUE(m_dir.isValid());
    QSettings defaults(m_dir.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat);
    defaults.setValue(QStringLiteral("Settings/InstallPath"), m_dir.path());
  }
  void TearDown() override {
    if (m_app.MainFrame()) {
      if (CDesktopRunHost* pHost = m_app.MainFrame()->RunHost()) pHost->JoinWorkers();
    }
    StringStore().SetLanguage("eng");
  }

  // A town of gen_town: robust (cut 8) or weak (cut 2), 20 nodes, 4
  // candidate aggregation nodes.
  QString Town(bool bRobust, const QString& strName) {
#ifdef MW_GEN_TOWN_PATH
    const QString strPath = m_dir.filePath(strName);
    QProcess gen;
    gen.start(QStringLiteral(MW_GEN_TOWN_PATH),
              {strPath, QStringLiteral("--nodes"), QStringLiteral("20"),
               QStringLiteral("--candidates"), QStringLiteral("4"), QStringLiteral("--radius"),
               bRobust ? QStringLiteral("60") : QStringLiteral("250"), QStringLiteral("--seed"),
               bRobust ? QStringLiteral("2") : QStringLiteral("4")});
    EXPECT_TRUE(gen.waitForFinished(30000));
    EXPECT_EQ(gen.exitCode(), 0);
    return strPath;
#else
    (void)bRobust;
    return m_dir.filePath(strName);
#endif
  }

  // A town of gen_town with the given arguments after the file name.
  QString GenTown(const QString& strName, const QStringList& aArgs) {
    const QString strPath = m_dir.filePath(strName);
#ifdef MW_GEN_TOWN_PATH
    QProcess gen;
    gen.start(QStringLiteral(MW_GEN_TOWN_PATH), QStringList{strPath} + aArgs);
    EXPECT_TRUE(gen.waitForFinished(30000));
    EXPECT_EQ(gen.exitCode(), 0);
#else
    (void)aArgs;
#endif
    return strPath;
  }

  // Starts the program on the project and waits until its markers are on
  // the map.
  CMainFrame* Open(const QString& strProject) {
    SStartupOptions options = test::OfflineStartupOptions(m_dir);
    options.m_strProjectPath = strProject;
    m_app.SetMessageSink([this](const QString& s) { m_aMessages.push_back(s.toStdString()); });
    EXPECT_TRUE(m_app.InitInstance(options));
    CMainFrame* pFrame = m_app.MainFrame();
    ScriptedDialogs(*pFrame).m_fnAskSaveChanges = [](const QString&) {
      return IDocumentHost::EAnswer::kNo;
    };
    const std::string strTitle = QFileInfo(strProject).fileName().toStdString();
    EXPECT_TRUE(WaitFor([&] { return pFrame->Document()->Title() == strTitle; }, 60000));
    CIEView* pView = pFrame->PlanningMapView();
    EXPECT_NE(pView, nullptr);
    const size_t nNodes = pFrame->Document()->GetCurrentNetwork()->NodeCount();
    EXPECT_TRUE(WaitForScript(
        *pView,
        QStringLiteral("typeof markers !== 'undefined' && markers.length === %1").arg(nNodes),
        30000));
    // The panels' own start-up reloads the markers once more; a planner
    // starts later than that.
    test::Pump(1500);
    // Every progress value the page is given, in order.
    Eval(*pView,
         QStringLiteral(
             "window.__progress = []; (function(){ var f = window.progressMyBar;"
             " window.progressMyBar = function(v){ window.__progress.push(v); f(v); }; })();"));
    return pFrame;
  }

  // Finds the button by its accessible name, so the title must be in the language currently shown.
  // The callers pass English titles and switch category while the program runs in English. An
  // unknown title is recorded as a failure, but the test goes on.
  static void ClickCategory(CMainFrame* pFrame, const QString& strTitle) {
    for (QToolButton* pButton : pFrame->NavigationBar()->findChildren<QToolButton*>()) {
      if (pButton->accessibleName() == strTitle) {
        QTest::mouseClick(pButton, Qt::LeftButton);
        return;
      }
    }
    ADD_FAILURE() << "no category " << strTitle.toStdString();
  }

  static bool WaitRunEnded(CMainFrame* pFrame, int nTimeoutMs = 60000) {
    return WaitFor(
        [&] { return !pFrame->RunHost()->IsRunActive() && !pFrame->RunHost()->IsDrawingActive(); },
        nTimeoutMs);
  }

  static std::vector<SCliRow> PanelRows(CMainFrame* pFrame) {
    std::vector<SCliRow> a;
    CSimulationBar* pBar = pFrame->SimulationBar();
    const SimulationResultSet& results = pBar->Results();
    const CNetwork* pNetwork = pFrame->Document()->GetCurrentNetwork();
    for (arma::uword r = 0; r < results.n_rows; ++r) {
      SCliRow row;
      for (const double d : results(r, 0)) {
        row.aAggregation.push_back(static_cast<int>(d));
        row.aNames.push_back(pNetwork->m_aNodes[static_cast<size_t>(d)]->m_strName);
      }
      row.nRank = pBar->List()
                      ->model()
                      ->index(static_cast<int>(r), CSimulationBar::kColumnRank)
                      .data()
                      .toString()
                      .toInt();
      // The list shows exactly these names.
      EXPECT_EQ(pBar->List()
                    ->model()
                    ->index(static_cast<int>(r), CSimulationBar::kColumnAggregation)
                    .data()
                    .toString()
                    .toStdString(),
                Joined(row.aNames));
      a.push_back(row);
    }
    return a;
  }

  // The links the map must show for a row: the panel's rule on its matrices.
  static CQXDrawLinkArray ExpectedLinks(CMainFrame* pFrame, size_t r) {
    const SimulationResultSet& results = pFrame->SimulationBar()->Results();
    if (!PassesPacketRepetitionCheck(results(r, 1), results.LinkFlows(r))) return {};
    return BuildResultLinks(results(r, 1), results.LinkFlows(r),
                            *pFrame->Document()->GetCurrentNetwork(), 1.0);
  }

  // The output pane's text once its posted refresh has run.
  static std::string Report(CMainFrame* pFrame) {
    QCoreApplication::processEvents();
    return pFrame->PreviewPane()->Text().toStdString();
  }

  // Declared before m_app so that it is destroyed after it: the program is gone before its
  // settings and data folder are deleted.
  QTemporaryDir m_dir;
  CMeshwrightApp m_app;
  std::vector<std::string> m_aMessages;
};

TEST_F(SimulationGuiTest, ARunListsTheRowsOfTheCommandLineAndThePlannerStepsThroughThemOnTheMap) {
  const QString strTown = Town(true, QStringLiteral("robust.mwp"));
  const std::vector<SCliRow> aCli =
      CliRows(RunCliJson({QStringLiteral("simulate"), strTown,
                          QStringLiteral("--json")})[QStringLiteral("results")]
                  .toArray());
  ASSERT_GE(aCli.size(), 3u);
  CMainFrame* pFrame = Open(strTown);
  CIEView* pView = pFrame->PlanningMapView();
  CSimulationBar* pBar = pFrame->SimulationBar();

  ClickCategory(pFrame, QStringLiteral("Simulation"));
  EXPECT_EQ(pFrame->CurrentCategory(), kCategorySimulation);
  EXPECT_FALSE(pBar->NextButton()->isEnabled());
  ASSERT_TRUE(pBar->StartButton()->isEnabled());
  QTest::mouseClick(pBar->StartButton(), Qt::LeftButton);
  EXPECT_FALSE(pBar->StartButton()->isEnabled());
  ASSERT_TRUE(WaitRunEnded(pFrame));
  EXPECT_TRUE(m_aMessages.empty());

  // Exactly the command line's rows: order, names and ranks.
  EXPECT_EQ(PanelRows(pFrame), aCli);
  pFrame->UpdateCommandUI();
  EXPECT_TRUE(pBar->NextButton()->isEnabled());
  EXPECT_TRUE(pBar->StartButton()->isEnabled());

  // Progress reached the map's bar, 0 ... 100 without going back.
  const QVariantList aProgress = Eval(*pView, QStringLiteral("window.__progress")).toList();
  ASSERT_FALSE(aProgress.isEmpty());
  EXPECT_EQ(aProgress.back().toInt(), 100);
  for (int i = 1; i < aProgress.size(); ++i)
    EXPECT_LE(aProgress[i - 1].toInt(), aProgress[i].toInt());

  // The drawing worker showed row 0: report, links, tiles from gettile.
  EXPECT_TRUE(WaitFor([&] {
    return Report(pFrame).rfind("Result 1 of " + std::to_string(aCli.size()) + ".", 0) == 0;
  }));
  EXPECT_NE(Report(pFrame).find("Aggregation node(s): " + Joined(aCli[0].aNames)),
            std::string::npos);
  EXPECT_TRUE(pView->Links() == ExpectedLinks(pFrame, 0));
  ASSERT_GT(pView->Links().GetSize(), 0u);
  EXPECT_TRUE(WaitForScript(
      *pView, QStringLiteral("/^data:image\\/png;base64,iVBOR/.test("
                             "(document.querySelector('.tile-links img') || {}).src)")));
  EXPECT_TRUE(WaitForScript(
      *pView, QStringLiteral("markers[%1].aggregation").arg(aCli[0].aAggregation[0])));

  // Next, Previous and a double-click show their rows.
  QTest::mouseClick(pBar->NextButton(), Qt::LeftButton);
  EXPECT_EQ(Report(pFrame).substr(0, 12), "Result 2 of ");
  EXPECT_NE(Report(pFrame).find(Joined(aCli[1].aNames)), std::string::npos);
  EXPECT_EQ(pBar->List()->currentIndex().row(), 1);
  EXPECT_TRUE(pView->Links() == ExpectedLinks(pFrame, 1));
  QTest::mouseClick(pBar->PreviousButton(), Qt::LeftButton);
  EXPECT_EQ(Report(pFrame).substr(0, 12), "Result 1 of ");
  QTest::mouseClick(pBar->PreviousButton(), Qt::LeftButton);  // stays on the first row
  EXPECT_EQ(pBar->CurrentIndex(), 0);
  QTableView* pList = pBar->List();
  const QRect cell =
      pList->visualRect(pList->model()->index(2, CSimulationBar::kColumnAggregation));
  QTest::mouseClick(pList->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(pList->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(pList->currentIndex().row(), 2);
  EXPECT_EQ(pBar->CurrentIndex(), 2);
  EXPECT_EQ(Report(pFrame).substr(0, 12), "Result 3 of ");
  EXPECT_TRUE(pView->Links() == ExpectedLinks(pFrame, 2));

  // Save results: the command line reads the same rows back.
  const QString strSaved = m_dir.filePath(QStringLiteral("saved.mwr"));
  QString strProposed;
  ScriptedDialogs(*pFrame).m_fnPromptResultsFileName = [&](const QString& s) {
    strProposed = s;
    return std::optional<QString>(strSaved);
  };
  QTest::mouseClick(pBar->SaveButton(), Qt::LeftButton);
  EXPECT_TRUE(strProposed.endsWith(QStringLiteral("test.mwr")));
  const QJsonObject saved =
      RunCliJson({QStringLiteral("results"), strSaved, QStringLiteral("--json")});
  const QJsonArray aSavedRows = saved[QStringLiteral("rows")].toArray();
  ASSERT_EQ(static_cast<size_t>(aSavedRows.size()), aCli.size());
  for (size_t r = 0; r < aCli.size(); ++r) {
    std::vector<int> aAgg;
    for (const QJsonValue& n :
         aSavedRows[static_cast<int>(r)][QStringLiteral("aggregation")].toArray())
      aAgg.push_back(n.toInt());
    EXPECT_EQ(aAgg, aCli[r].aAggregation);
    EXPECT_EQ(aSavedRows[static_cast<int>(r)][QStringLiteral("rank")].toInt(), aCli[r].nRank);
  }

  // File > Export report writes the PDF of the row on the map (row 3),
  // read back by poppler's pdftotext.
  const QString strReport = m_dir.filePath(QStringLiteral("report.pdf"));
  QString strReportProposed;
  ScriptedDialogs(*pFrame).m_fnPromptReportFile = [&](const QString& s) {
    strReportProposed = s;
    return std::optional<QString>(strReport);
  };
  pFrame->UpdateCommandUI();
  ASSERT_TRUE(pFrame->Action(ID_FILE_EXPORT_REPORT)->isEnabled());
  pFrame->Action(ID_FILE_EXPORT_REPORT)->trigger();
  EXPECT_TRUE(strReportProposed.endsWith(QStringLiteral(".pdf")));
  QProcess pdftotext;
  pdftotext.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), strReport, QStringLiteral("-")});
  ASSERT_TRUE(pdftotext.waitForFinished(30000));
  const std::string strPdf = pdftotext.readAllStandardOutput().toStdString();
  EXPECT_NE(strPdf.find("Result report"), std::string::npos) << strPdf.substr(0, 400);
  EXPECT_NE(strPdf.find("Result 3: " + Joined(aCli[2].aNames)), std::string::npos)
      << strPdf.substr(0, 2000);

  // A click on a node that sends over radio highlights its route to its
  // aggregation node on top of the row's links and describes it; Esc
  // shows the row as before.
  {
    const SimulationResultSet& results = pBar->Results();
    const std::vector<int64_t> aParents = ResultParents(results.LinkFlows(2));
    std::vector<uint32_t> aSet;
    for (const double d : results(2, kResultApIndices)) aSet.push_back(static_cast<uint32_t>(d));
    std::optional<SNodeRoute> route;
    uint32_t nNode = 0;
    for (uint32_t k = 0; k < aParents.size() && !route; ++k) {
      if (aParents[k] < 0) continue;
      route = RouteOfNode(k, results(2, kResultLinkMetrics), results.LinkFlows(2), aSet);
      nNode = k;
    }
    ASSERT_TRUE(route) << "row 3 has no node that sends over radio";
    const size_t nRowLinks = ExpectedLinks(pFrame, 2).GetSize();
    Eval(*pView, QStringLiteral("markers[%1].leaflet().fire('click')").arg(nNode));
    ASSERT_TRUE(
        WaitFor([&] { return pView->Links().GetSize() == nRowLinks + route->Hops(); }, 10000));
    size_t nRouteLinks = 0;
    for (const _tagDrawLink& link : pView->Links())
      nRouteLinks += link.strokeColor == kRouteLinkColour ? 1 : 0;
    EXPECT_EQ(nRouteLinks, route->Hops());
    const std::string strNode = pFrame->Document()->GetCurrentNetwork()->Node(nNode)->m_strName;
    EXPECT_NE(Report(pFrame).find("Route of " + strNode + ": " + strNode + " → "),
              std::string::npos)
        << Report(pFrame);
    EXPECT_NE(Report(pFrame).find(std::to_string(route->Hops()) + " hops"), std::string::npos)
        << Report(pFrame);
    // The click selected the node in the tree, which marks it on the map
    // until another is selected.
    EXPECT_TRUE(WaitForScript(
        *pView, QStringLiteral("markers[%1].isHighlighted() && markers.filter(function (m) "
                               "{ return m.isHighlighted(); }).length === 1")
                    .arg(nNode)));
    // Esc is a shortcut of the main window: it acts while the window is active.
    pFrame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pFrame));
    QTest::keyClick(pFrame, Qt::Key_Escape);
    ASSERT_TRUE(WaitFor([&] { return pView->Links() == ExpectedLinks(pFrame, 2); }, 10000));
    EXPECT_EQ(Report(pFrame).find("Route of"), std::string::npos);

    // Esc also while the map has the keyboard, as it has after a click on it.
    const auto showRoute = [&] {
      Eval(*pView, QStringLiteral("markers[%1].leaflet().fire('click')").arg(nNode));
      return WaitFor([&] { return pView->Links().GetSize() == nRowLinks + route->Hops(); }, 10000);
    };
    ASSERT_TRUE(showRoute());
    QWidget* pPageWidget = pView->focusProxy() ? pView->focusProxy() : pView;
    pPageWidget->setFocus();
    ASSERT_TRUE(WaitFor([&] { return pPageWidget->hasFocus(); }));
    QTest::keyClick(pPageWidget, Qt::Key_Escape);
    ASSERT_TRUE(WaitFor([&] { return pView->Links() == ExpectedLinks(pFrame, 2); }, 10000));

    // A click on open ground, away from every marker, clears it too.
    ASSERT_TRUE(showRoute());
    const QVariantMap ground =
        Eval(*pView, QStringLiteral("(function(){var r = document.getElementById('map-canvas')"
                                    ".getBoundingClientRect(); var s = map.leaflet().getSize();"
                                    "var best = null, far = -1;"
                                    "[[0.3, 0.3], [0.7, 0.3], [0.3, 0.7], [0.7, 0.7], [0.5, 0.5]]"
                                    ".forEach(function (f) { var x = s.x * f[0], y = s.y * f[1];"
                                    "var d = Math.min.apply(null, markers.map(function (m) {"
                                    "var p = map.leaflet().latLngToContainerPoint("
                                    "m.leaflet().getLatLng()); return Math.hypot(p.x - x, "
                                    "p.y - y); })); if (d > far) { far = d; best = "
                                    "{x: r.left + x, y: r.top + y, d: d}; } });"
                                    "return best;})()"))
            .toMap();
    ASSERT_GT(ground.value(QStringLiteral("d")).toDouble(), 40.0) << "no open ground in view";
    QTest::mouseClick(pPageWidget, Qt::LeftButton, {},
                      QPoint(qRound(ground.value(QStringLiteral("x")).toDouble()),
                             qRound(ground.value(QStringLiteral("y")).toDouble())));
    ASSERT_TRUE(WaitFor([&] { return pView->Links() == ExpectedLinks(pFrame, 2); }, 10000));
    EXPECT_EQ(Report(pFrame).find("Route of"), std::string::npos);
  }

  // Back to planning: the planner's marks, no links.
  ClickCategory(pFrame, QStringLiteral("Network planning"));
  EXPECT_EQ(pFrame->CurrentCategory(), kCategoryNetwork);
  EXPECT_TRUE(WaitForScript(
      *pView, QStringLiteral("document.querySelectorAll('.tile-links img').length === 0")));
  EXPECT_EQ(pView->Links().GetSize(), 0u);

  // A language switch relabels the panel and its category.
  m_app.SetLanguage(QStringLiteral("deu"));
  EXPECT_EQ(pBar->StartButton()->text(), QStringLiteral("Simulation starten"));
  EXPECT_EQ(
      pBar->List()->model()->headerData(CSimulationBar::kColumnRank, Qt::Horizontal).toString(),
      QStringLiteral("Rang"));
  m_app.SetLanguage(QStringLiteral("eng"));
  EXPECT_EQ(pBar->SaveButton()->text(), QStringLiteral("Save results"));

  // New: no results; Next, Previous and Save are disabled.
  ASSERT_TRUE(WaitFor([&] { return CIEView::IsMapReady(); }, 60000));
  pFrame->UpdateCommandUI();
  pFrame->Action(ID_FILE_NEW)->trigger();
  pFrame->UpdateCommandUI();
  EXPECT_EQ(pList->model()->rowCount(), 0);
  for (QPushButton* p : {pBar->NextButton(), pBar->PreviousButton(), pBar->SaveButton()})
    EXPECT_FALSE(p->isEnabled());
  EXPECT_TRUE(m_aMessages.empty());
}

TEST_F(SimulationGuiTest,
       WithoutAnAcceptedSetTheReportSaysWhyAndTheMapShowsTheBestRejectedSetDashed) {
#ifdef MW_GEN_TOWN_PATH
  // 120 nodes within 60 m and one candidate: it cannot receive from 119
  // nodes in 100 slots, so the only set is rejected.
  const QString strTown = m_dir.filePath(QStringLiteral("crowded.mwp"));
  QProcess gen;
  gen.start(QStringLiteral(MW_GEN_TOWN_PATH),
            {strTown, QStringLiteral("--nodes"), QStringLiteral("120"),
             QStringLiteral("--candidates"), QStringLiteral("1"), QStringLiteral("--radius"),
             QStringLiteral("60"), QStringLiteral("--seed"), QStringLiteral("2")});
  ASSERT_TRUE(gen.waitForFinished(30000));
  CMainFrame* pFrame = Open(strTown);
  CIEView* pView = pFrame->PlanningMapView();
  CSimulationBar* pBar = pFrame->SimulationBar();
  ClickCategory(pFrame, QStringLiteral("Simulation"));
  QTest::mouseClick(pBar->StartButton(), Qt::LeftButton);
  ASSERT_TRUE(WaitRunEnded(pFrame));
  EXPECT_FALSE(pBar->HasResults());
  EXPECT_TRUE(m_aMessages.empty());

  // The planning report: no results, and why, in the planner's language.
  ASSERT_TRUE(WaitFor([&] {
    return Report(pFrame).find("No set was accepted: 1 of 1 sets") != std::string::npos;
  })) << Report(pFrame);
  EXPECT_NE(Report(pFrame).find("Busiest node: aggregation node "), std::string::npos)
      << Report(pFrame);
  EXPECT_NE(Report(pFrame).find("more aggregation nodes, or a smaller network"), std::string::npos);

  // The map: the best rejected set's hops, all dashed, the bottlenecks in
  // their own colour, served as tiles to the page.
  ASSERT_TRUE(WaitFor([&] { return pView->Links().GetSize() > 100; }, 10000))
      << pView->Links().GetSize();
  size_t nBottlenecks = 0;
  for (const _tagDrawLink& link : pView->Links()) {
    EXPECT_TRUE(link.bDashed);
    nBottlenecks += link.strokeColor == kBottleneckLinkColour ? 1 : 0;
  }
  EXPECT_EQ(nBottlenecks, kKeptBottlenecks);
  EXPECT_TRUE(WaitForScript(
      *pView, QStringLiteral("/^data:image\\/png;base64,iVBOR/.test("
                             "(document.querySelector('.tile-links img') || {}).src)")));
#endif
}

// Types into a field as the planner does: everything selected, then the keys.
void TypeInto(QLineEdit* pField, const QString& strText) {
  pField->setFocus();
  pField->selectAll();
  QTest::keyClicks(pField, strText);
}

// Clicks the tree item of the network or node.
template <class T>
void ClickTreeItem(CMainFrame* pFrame, const T* pObject) {
  test::ClickTreeRow(pFrame->NetworksBar(), pObject);
}

// Names and positions of a network's nodes.
std::vector<std::tuple<std::string, double, double>> Places(const CNetwork& net) {
  std::vector<std::tuple<std::string, double, double>> a;
  for (const auto& p : net.m_aNodes) a.emplace_back(p->m_strName, p->m_dLatitude, p->m_dLongitude);
  return a;
}

TEST_F(SimulationGuiTest, RunSettingsTypedInThePanelDriveTheRunAndSurviveSavingAndReopening) {
  // 101 nodes and 4 candidates: sets of one node give no result, sets of
  // two or three give some.
  const QString strTown =
      GenTown(QStringLiteral("town101.mwp"),
              {QStringLiteral("--nodes"), QStringLiteral("101"), QStringLiteral("--candidates"),
               QStringLiteral("4"), QStringLiteral("--radius"), QStringLiteral("120"),
               QStringLiteral("--seed"), QStringLiteral("2")});
  const QJsonObject cliOne =
      RunCliJson({QStringLiteral("simulate"), strTown, QStringLiteral("--json")});
  ASSERT_EQ(cliOne[QStringLiteral("results")].toArray().size(), 0);
  const std::vector<SCliRow> aCli = CliRows(
      RunCliJson({QStringLiteral("simulate"), strTown, QStringLiteral("--min"), QStringLiteral("2"),
                  QStringLiteral("--max"), QStringLiteral("3"), QStringLiteral("--data-rate"),
                  QStringLiteral("80"), QStringLiteral("--json")})[QStringLiteral("results")]
          .toArray());
  ASSERT_FALSE(aCli.empty());
  CMainFrame* pFrame = Open(strTown);
  CNetworksBar* pPanel = pFrame->NetworksBar();
  CNetwork* pNetwork = pFrame->Document()->GetCurrentNetwork();
  ClickTreeItem(pFrame, pNetwork);
  ASSERT_TRUE(pPanel->MaxAggEdit()->isVisible());
  TypeInto(pPanel->MaxAggEdit(), QStringLiteral("3"));
  TypeInto(pPanel->MinAggEdit(), QStringLiteral("2"));
  TypeInto(pPanel->DataRateEdit(), QStringLiteral("80"));
  EXPECT_TRUE(pFrame->Document()->IsModified());
  pFrame->UpdateCommandUI();
  pFrame->Action(ID_FILE_SAVE)->trigger();
  EXPECT_FALSE(pFrame->Document()->IsModified());
  // The saved file runs on the command line with the values typed.
  EXPECT_EQ(CliRows(RunCliJson({QStringLiteral("simulate"), strTown,
                                QStringLiteral("--json")})[QStringLiteral("results")]
                        .toArray()),
            aCli);

  ClickCategory(pFrame, QStringLiteral("Simulation"));
  CSimulationBar* pBar = pFrame->SimulationBar();
  QTest::mouseClick(pBar->StartButton(), Qt::LeftButton);
  ASSERT_TRUE(WaitRunEnded(pFrame));
  EXPECT_EQ(PanelRows(pFrame), aCli);

  // After the run the planner deletes a node and moves another; the saved
  // results still hold the network the run computed on.
  const auto aRunPlaces = Places(*pNetwork);
  ClickCategory(pFrame, QStringLiteral("Network planning"));
  ClickTreeItem(pFrame, pNetwork->Node(5));
  QTest::keyClick(pPanel->Tree(), Qt::Key_Delete);
  ASSERT_EQ(pNetwork->NodeCount(), 100u);
  pNetwork->Node(0)->m_dLatitude += 0.001;
  pFrame->MapSide()->NodeChanged(pNetwork, pNetwork->Node(0));
  ClickCategory(pFrame, QStringLiteral("Simulation"));
  const QString strSaved = m_dir.filePath(QStringLiteral("run.mwr"));
  ScriptedDialogs(*pFrame).m_fnPromptResultsFileName = [&](const QString&) {
    return std::optional<QString>(strSaved);
  };
  QTest::mouseClick(pBar->SaveButton(), Qt::LeftButton);
  const SResultsFile file = ReadResultsFile(strSaved.toStdString());
  ASSERT_NE(file.m_pNetwork, nullptr);
  EXPECT_EQ(Places(*file.m_pNetwork), aRunPlaces);
  EXPECT_EQ(file.m_pNetwork->m_nMinAggNodes, 2);
  EXPECT_EQ(file.m_pNetwork->m_nMaxAggNodes, 3);
  EXPECT_EQ(file.m_pNetwork->m_nDataRate, 80);

  // Reopening shows the values that were saved.
  ASSERT_TRUE(WaitFor([&] { return CIEView::IsMapReady(); }, 60000));
  ScriptedDialogs(*pFrame).m_fnPromptFileName = [&](bool) {
    return std::optional<QString>(strTown);
  };
  pFrame->UpdateCommandUI();
  pFrame->Action(ID_FILE_OPEN)->trigger();
  CNetwork* pOpened = pFrame->Document()->GetCurrentNetwork();
  ASSERT_NE(pOpened, nullptr);
  EXPECT_EQ(pOpened->NodeCount(), 101u);
  ClickTreeItem(pFrame, pOpened);
  EXPECT_EQ(pPanel->MinAggEdit()->text(), QStringLiteral("2"));
  EXPECT_EQ(pPanel->MaxAggEdit()->text(), QStringLiteral("3"));
  EXPECT_EQ(pPanel->DataRateEdit()->text(), QStringLiteral("80"));
  EXPECT_TRUE(m_aMessages.empty());
}

TEST_F(SimulationGuiTest, AWeakTownStopsAtTheWarningAndBothAnswersWork) {
  const QString strTown = Town(false, QStringLiteral("weak.mwp"));
  const QJsonObject cli =
      RunCliJson({QStringLiteral("simulate"), strTown, QStringLiteral("--json")});
  ASSERT_LT(cli[QStringLiteral("minCutEdges")].toInt(), 5);
  const std::vector<SCliRow> aCli = CliRows(cli[QStringLiteral("results")].toArray());
  CMainFrame* pFrame = Open(strTown);
  CSimulationBar* pBar = pFrame->SimulationBar();
  ClickCategory(pFrame, QStringLiteral("Simulation"));

  struct SAnswer {
    bool bGo;
    int nCategory;
  };
  for (const SAnswer answer :
       {SAnswer{true, kCategorySimulation}, SAnswer{false, kCategoryNetwork}}) {
    if (pFrame->CurrentCategory() != kCategorySimulation)
      ClickCategory(pFrame, QStringLiteral("Simulation"));
    QTest::mouseClick(pBar->StartButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return pFrame->CurrentCategory() == kCategoryWarning; }, 30000));
    CWarningBar* pWarning = pFrame->WarningBar();
    CMyOutlookBar* pNav = pFrame->NavigationBar();
    EXPECT_EQ(pNav->Page(pNav->ActiveCategory()), pWarning);
    for (int i = 0; i < pNav->CategoryCount(); ++i)
      EXPECT_EQ(pNav->IsCategoryVisible(i), pNav->Page(i) == pWarning);
    EXPECT_TRUE(pWarning->Picture()->IsAnimating());
    EXPECT_TRUE(pWarning->IsLinkArmed());
    EXPECT_TRUE(pFrame->RunHost()->IsRunActive());
    // The map shows why: good links in grey and the weak nodes ringed, not
    // hidden under the busy indicator.
    CIEView* pView = pFrame->PlanningMapView();
    const QJsonArray aWeak = cli[QStringLiteral("weakNodes")].toArray();
    ASSERT_FALSE(aWeak.isEmpty());
    EXPECT_TRUE(WaitForScript(
        *pView,
        QStringLiteral("/_hazard\\.png$/.test(markers[%1].getIcon().url)").arg(aWeak[0].toInt())));
    EXPECT_TRUE(WaitForScript(
        *pView, QStringLiteral("!document.documentElement.classList.contains('loading')")));
    ASSERT_GT(pView->Links().GetSize(), 0u);
    for (const _tagDrawLink& link : pView->Links()) EXPECT_EQ(link.strokeColor, kUnusedLinkColour);
    QTest::mouseClick(answer.bGo ? pWarning->GoButton() : pWarning->BackButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitRunEnded(pFrame));
    EXPECT_TRUE(WaitFor([&] { return pFrame->CurrentCategory() == answer.nCategory; }));
    EXPECT_EQ(pNav->IndexOf(pWarning), -1);
    for (int i = 0; i < pNav->CategoryCount(); ++i) EXPECT_TRUE(pNav->IsCategoryVisible(i));
    EXPECT_FALSE(pWarning->Picture()->IsAnimating());
    if (answer.bGo) {
      EXPECT_EQ(PanelRows(pFrame), aCli);
    } else {
      // "Back to planning": the engine returns no rows and the list empties.
      EXPECT_EQ(pBar->List()->model()->rowCount(), 0);
    }
  }
  EXPECT_TRUE(m_aMessages.empty());
}

// Clicks a button of the aggregation prompt as soon as it is shown (the
// prompt runs its own event loop, so the answer is given from a timer).
void AnswerPromptWhenShown(QObject* pContext, bool bFirst, bool* pSeen) {
  auto* pTimer = new QTimer(pContext);
  QObject::connect(pTimer, &QTimer::timeout, pContext, [pTimer, bFirst, pSeen] {
    auto* pPrompt = qobject_cast<CChooseAggNode*>(QApplication::activeModalWidget());
    if (pPrompt == nullptr) return;
    *pSeen = true;
    pTimer->stop();
    pTimer->deleteLater();
    QTest::mouseClick(bFirst ? pPrompt->ChooseFirstButton() : pPrompt->BackButton(),
                      Qt::LeftButton);
  });
  pTimer->start(20);
}

TEST_F(SimulationGuiTest, WithoutAggregationNodesThePromptAsksAndBothAnswersWork) {
  // The robust town with every aggregation mark taken away.
  const QString strTown = Town(true, QStringLiteral("marked.mwp"));
  const QString strUnmarked = m_dir.filePath(QStringLiteral("unmarked.mwp"));
  {
    CNetworksMap map;
    ReadProjectFile(strTown.toStdString(), map);
    for (const auto& [strKey, pNetwork] : map) {
      for (const auto& pNode : pNetwork->m_aNodes) pNode->m_bAggregation = false;
    }
    WriteProjectFile(strUnmarked.toStdString(), &map);
  }
  const std::vector<SCliRow> aCli = CliRows(
      RunCliJson({QStringLiteral("simulate"), strUnmarked, QStringLiteral("--first-as-aggregation"),
                  QStringLiteral("--json")})[QStringLiteral("results")]
          .toArray());
  CMainFrame* pFrame = Open(strUnmarked);
  CSimulationBar* pBar = pFrame->SimulationBar();
  CNetwork* pNetwork = pFrame->Document()->GetCurrentNetwork();

  // "Back to planning": nothing computed, back at the network configuration.
  ClickCategory(pFrame, QStringLiteral("Simulation"));
  bool bSeen = false;
  AnswerPromptWhenShown(pFrame, false, &bSeen);
  QTest::mouseClick(pBar->StartButton(), Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return bSeen; }, 30000));
  ASSERT_TRUE(WaitRunEnded(pFrame));
  EXPECT_TRUE(WaitFor([&] { return pFrame->CurrentCategory() == kCategoryNetwork; }));
  EXPECT_FALSE(pNetwork->m_aNodes[0]->m_bAggregation);
  EXPECT_EQ(pBar->List()->model()->rowCount(), 0);
  EXPECT_FALSE(pFrame->Document()->IsModified());

  // The first button: node 0 becomes an aggregation node of the project and
  // the run goes on.
  ClickCategory(pFrame, QStringLiteral("Simulation"));
  bSeen = false;
  AnswerPromptWhenShown(pFrame, true, &bSeen);
  QTest::mouseClick(pBar->StartButton(), Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return bSeen; }, 30000));
  ASSERT_TRUE(WaitRunEnded(pFrame));
  EXPECT_TRUE(pNetwork->m_aNodes[0]->m_bAggregation);
  EXPECT_TRUE(pFrame->Document()->IsModified());
  EXPECT_EQ(PanelRows(pFrame), aCli);
  EXPECT_TRUE(m_aMessages.empty());
}

// The real engine whose first report beyond 0 % waits until the planner has
// pressed Cancel, so the cancel surely falls into the middle of the run.
SimulateFunction EngineHeldUntilCancel(std::atomic<bool>* pHeld) {
  return
      [pHeld](const SimulationInput& input, IEngineHost& host, const SimulationOptions& options) {
        class CHeld : public IEngineHost {
         public:
          CHeld(IEngineHost& inner, std::atomic<bool>* p, const CRunControl& control)
              : m_inner(inner), m_pHeld(p), m_control(control) {}
          void BusyOn() override { m_inner.BusyOn(); }
          void ReportProgress(int n) override {
            m_inner.ReportProgress(n);
            if (n > 0 && !m_pHeld->exchange(true)) {
              for (int i = 0; i < 3000 && !m_control.StopRequested(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
          }
          void ShowWarning() override { m_inner.ShowWarning(); }
          void HideWarning() override { m_inner.HideWarning(); }
          int WaitForDecision() override { return m_inner.WaitForDecision(); }

         private:
          IEngineHost& m_inner;
          std::atomic<bool>* m_pHeld;
          const CRunControl& m_control;
        };
        CHeld held(host, pHeld, *options.pControl);
        SimulationOptions opts = options;
        opts.nThreads = 1;
        return simulateNetwork(input, held, opts);
      };
}

TEST_F(SimulationGuiTest, CancelMidRunGivesNoResultsAndNoMessageAndClosingDuringARunEndsCleanly) {
  const QString strTown = Town(true, QStringLiteral("robust.mwp"));
  CMainFrame* pFrame = Open(strTown);
  CSimulationBar* pBar = pFrame->SimulationBar();
  std::atomic<bool> bHeld{false};
  pFrame->RunHost()->SetSimulateFunction(EngineHeldUntilCancel(&bHeld));
  ClickCategory(pFrame, QStringLiteral("Simulation"));

  // The commands follow the run's start and end by themselves: nothing here
  // asks them to look again.
  const int aChanging[] = {ID_FILE_NEW,     ID_FILE_OPEN,         ID_FILE_SAVE,
                           ID_FILE_SAVE_AS, ID_FILE_IMPORT_NODES, ID_FILE_EXPORT_CSV,
                           ID_LANG_DEUTSCH};
  for (int n : aChanging) ASSERT_TRUE(pFrame->Action(n)->isEnabled()) << n;
  QTest::mouseClick(pBar->StartButton(), Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return bHeld.load(); }, 30000));
  ASSERT_TRUE(pBar->CancelButton()->isEnabled());
  // Menu commands that would change the project wait for the run; leaving
  // and reading about the program do not.
  for (int n : aChanging) EXPECT_FALSE(pFrame->Action(n)->isEnabled()) << n;
  EXPECT_TRUE(pFrame->Action(ID_FILE_EXIT)->isEnabled());
  EXPECT_TRUE(pFrame->Action(ID_APP_ABOUT)->isEnabled());
  QTest::mouseClick(pBar->CancelButton(), Qt::LeftButton);
  ASSERT_TRUE(WaitRunEnded(pFrame));
  EXPECT_TRUE(WaitFor([&] { return pFrame->Action(ID_FILE_NEW)->isEnabled(); }));
  for (int n : aChanging) EXPECT_TRUE(pFrame->Action(n)->isEnabled()) << n;
  EXPECT_TRUE(pBar->StartButton()->isEnabled());
  EXPECT_FALSE(pBar->CancelButton()->isEnabled());
  EXPECT_EQ(pBar->List()->model()->rowCount(), 0);
  EXPECT_TRUE(m_aMessages.empty());
  EXPECT_TRUE(WaitFor([&] { return Report(pFrame).rfind("No simulation results.", 0) == 0; }));
  EXPECT_FALSE(pFrame->RunHost()->IsCancelRequested());

  // Closing while the engine works: the run is cancelled, then the window
  // closes; nothing is asked or shown.
  bHeld = false;
  QTest::mouseClick(pBar->StartButton(), Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return bHeld.load(); }, 30000));
  EXPECT_FALSE(pFrame->close());
  EXPECT_TRUE(WaitFor([&] { return !pFrame->isVisible(); }, 30000));
  EXPECT_FALSE(pFrame->RunHost()->IsRunActive());
  EXPECT_TRUE(m_aMessages.empty());
}

TEST_F(SimulationGuiTest, ClosingWhileTheWarningWaitsAnswersBackToPlanningAndCloses) {
  const QString strTown = Town(false, QStringLiteral("weak.mwp"));
  CMainFrame* pFrame = Open(strTown);
  ClickCategory(pFrame, QStringLiteral("Simulation"));
  QTest::mouseClick(pFrame->SimulationBar()->StartButton(), Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return pFrame->CurrentCategory() == kCategoryWarning; }, 30000));
  pFrame->close();
  EXPECT_TRUE(WaitFor([&] { return !pFrame->isVisible(); }, 30000));
  EXPECT_EQ(pFrame->RunHost()->PrecheckDecision(), kDecisionBackToPlanning);
  EXPECT_FALSE(pFrame->RunHost()->IsRunActive());
  EXPECT_TRUE(m_aMessages.empty());
}

}  // namespace
}  // namespace mw
