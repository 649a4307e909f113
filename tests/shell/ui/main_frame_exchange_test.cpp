// File > Import nodes and File > Export with the real planning map (offline
// tiles): the preview changes nothing until a clean table is imported, the
// nodes reach the tree and the map, and the exports hold the same bytes as
// meshwright-cli export of the saved project.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <fstream>
#include <functional>
#include <limits>

#include "cli/cli_process.h"
#include "controls/nav_bar.h"
#include "desktop_start.h"
#include "exchange/node_csv.h"
#include "map/ui/ie_view.h"
#include "model/network.h"
#include "model/project_file.h"
#include "panels/import_nodes_dialog.h"
#include "panels/results_bar.h"
#include "panels/simulation_bar.h"
#include "runs/results_file.h"
#include "shell/ui/export_what_dialog.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/meshwright_app.h"
#include "shell/ui/scripted_dialogs.h"
#include "tests/map/ui/page_driver.h"
#include "text/output_text.h"

namespace mw {
namespace {

// Runs the import and export commands of the File menu in a started application with its map page.
// Dialogs are answered by the functions in ScriptedDialogs, which the tests replace between steps,
// or by a timer that acts while a modal dialog is up. An import goes from a CSV text through
// ImportWithPreview into a network, and from there to the tree and the map, whose markers are read
// with test::Eval. For the exports, meshwright-cli writes the same project or results file, and
// the two outputs must agree to the byte. SetUp waits for the map page first, because the scripts
// need it.
class MainFrameExchangeTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    const SStartupOptions options = test::OfflineStartupOptions(m_dir);
    m_app.SetMessageSink([this](const QString& s) { m_aMessages.push_back(s); });
    ASSERT_TRUE(m_app.InitInstance(options));
    m_pFrame = m_app.MainFrame();
    ASSERT_NE(m_pFrame->PlanningMapView(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([] { return CIEView::IsMapReady(); }, 60000));
    // Brings the enabled state of the menu actions up to date; trigger() does nothing on a
    // disabled action.
    m_pFrame->UpdateCommandUI();
    // The function reads the member when it is called, so ImportWithPreview just sets
    // m_strImportFile before it triggers the command.
    ScriptedDialogs(*m_pFrame).m_fnPromptImportFile = [this] {
      return std::optional<QString>(m_strImportFile);
    };
    // The tests leave changed documents behind. Without this answer the close in TearDown would
    // ask whether to save them.
    ScriptedDialogs(*m_pFrame).m_fnAskSaveChanges = [](const QString&) {
      return IDocumentHost::EAnswer::kNo;
    };
  }
  // TearDown also runs after a failed SetUp, when the frame may still be null.
  void TearDown() override {
    if (m_pFrame) m_pFrame->close();
  }
  QString Path(const char* psz) const { return m_dir.filePath(QString::fromLatin1(psz)); }
  // Binary mode keeps the line ends as given, "\r\n" included. The temporary stream is closed at
  // the end of the statement, so the file is complete when the method returns.
  void WriteFile(const QString& strPath, const std::string& strText) {
    std::ofstream(strPath.toStdString(), std::ios::binary) << strText;
  }
  // Chooses File > Import nodes with the file; fnInDialog acts in the
  // preview while it is shown (as the planner does) and must close it.
  void ImportWithPreview(const std::string& strCsv,
                         const std::function<void(CImportNodesDialog&)>& fnInDialog) {
    m_strImportFile = Path("nodes.csv");
    WriteFile(m_strImportFile, strCsv);
    bool bSeen = false;
    // trigger() below does not return while the preview is open. The zero timer fires in the
    // dialog's own event loop, where the preview is the active modal widget, and the references it
    // captures are still valid there.
    QTimer::singleShot(0, [&] {
      auto* pDlg = qobject_cast<CImportNodesDialog*>(QApplication::activeModalWidget());
      // A failed ASSERT leaves the lambda alone, not the test; bSeen then stays false and the
      // check after trigger() fails too.
      ASSERT_NE(pDlg, nullptr);
      bSeen = true;
      fnInDialog(*pDlg);
      // Closes a preview that fnInDialog left open, for instance after a click on a disabled
      // button; otherwise trigger() would not return.
      if (pDlg->isVisible()) pDlg->reject();
    });
    ASSERT_TRUE(m_pFrame->Action(ID_FILE_IMPORT_NODES)->isEnabled());
    m_pFrame->Action(ID_FILE_IMPORT_NODES)->trigger();
    EXPECT_TRUE(bSeen);
  }
  // Asks the page itself, so the number is that of the markers which arrived there, not of the
  // nodes that were sent.
  int MarkerCount() {
    return test::Eval(*m_pFrame->PlanningMapView(), QStringLiteral("markers.length")).toInt();
  }
  QString MarkerTitle(int i) {
    return test::Eval(*m_pFrame->PlanningMapView(), QStringLiteral("markers[%1].getTitle()").arg(i))
        .toString();
  }
  // The tree's row of the i-th network and the rows under it, as the tree
  // shows them.
  QModelIndex NetworkItem(int i) const {
    // Networks are the rows directly under the root index, and their nodes are the rows under
    // them. An index is valid until the model changes, so the tests fetch it anew for each check.
    return TreeRows()->index(i, 0, m_pFrame->NetworksBar()->RootIndex());
  }
  const QAbstractItemModel* TreeRows() const { return m_pFrame->NetworksBar()->Tree()->model(); }
  int ChildCount(const QModelIndex& item) const { return TreeRows()->rowCount(item); }
  QString ChildText(const QModelIndex& item, int i) const {
    return TreeRows()->index(i, 0, item).data().toString();
  }

  QTemporaryDir m_dir;
  CMeshwrightApp m_app;
  CMainFrame* m_pFrame = nullptr;
  std::vector<QString> m_aMessages;
  QString m_strImportFile;
};

// The file uses semicolons and decimal commas. Its names carry mark-up, quotes with a comma and
// letters beyond ASCII, which tree, map and export formats must each pass on unchanged: the CSV
// field """a,b""" stands for the name "a,b" with its quotes. The last row leaves the serial empty.
const std::string kGoodCsv =
    "name;serial;latitude;longitude;building_type;aggregation\r\n"
    "\"</name><script>\";11;47,3769;8,5417;0;1\r\n"
    "\"\"\"a,b\"\"\";12;47,3780;8,5430;1;0\r\n"
    "Grüße 東京;;47,3790;8,5400;4;0\r\n";

TEST_F(MainFrameExchangeTest, ThePreviewOfABadFileChangesNothing) {
  CNetwork* pNetwork = m_pFrame->Document()->GetCurrentNetwork();
  ASSERT_NE(pNetwork, nullptr);
  // Cleared first, so that a set flag after the preview could come from the import alone.
  m_pFrame->Document()->SetModifiedFlag(false);
  ImportWithPreview(kGoodCsv + "Bad;1;47,4;8,5;9;0\r\n", [](CImportNodesDialog& dlg) {
    ASSERT_EQ(dlg.Problems()->count(), 1);
    EXPECT_EQ(dlg.Problems()->item(0)->text(),
              QStringLiteral("5: unknown building type \"9\" (0 to 4)"));
    EXPECT_FALSE(dlg.ImportButton()->isEnabled());
    // The click on the disabled button must have no effect; ImportWithPreview then rejects the
    // dialog that is still open.
    QTest::mouseClick(dlg.ImportButton(), Qt::LeftButton);
  });
  EXPECT_EQ(pNetwork->NodeCount(), 0u);
  EXPECT_FALSE(m_pFrame->Document()->IsModified());
  EXPECT_EQ(ChildCount(NetworkItem(0)), 0);
  // A marker reaches the page with a delay, so a count taken at once would be 0 in either case.
  test::Pump(300);
  EXPECT_EQ(MarkerCount(), 0);
}

TEST_F(MainFrameExchangeTest, AGoodFileAddsTheNodesToTheTreeAndTheMap) {
  CNetwork* pNetwork = m_pFrame->Document()->GetCurrentNetwork();
  m_pFrame->Document()->SetModifiedFlag(false);
  ImportWithPreview(kGoodCsv, [](CImportNodesDialog& dlg) {
    EXPECT_EQ(dlg.Problems()->count(), 0);
    QTest::mouseClick(dlg.ImportButton(), Qt::LeftButton);
  });
  // Must hold before Node(2) is used below.
  ASSERT_EQ(pNetwork->NodeCount(), 3u);
  EXPECT_TRUE(m_pFrame->Document()->IsModified());
  ASSERT_EQ(ChildCount(NetworkItem(0)), 3);
  EXPECT_EQ(ChildText(NetworkItem(0), 0), QStringLiteral("</name><script>"));
  EXPECT_EQ(ChildText(NetworkItem(0), 2), QStringLiteral("Grüße 東京"));
  // The row without a serial gets 3, its place in the network, and not 13, the number after the
  // highest serial of the file.
  EXPECT_EQ(pNetwork->Node(2)->m_nSerial, 3);
  // The nodes are in the document as soon as the command returns, while the page gets its markers
  // later; hence the polling here and none for the tree.
  ASSERT_TRUE(QTest::qWaitFor([&] { return MarkerCount() == 3; }, 15000)) << MarkerCount();
  // The quotes arrive unharmed, so the name was escaped properly on its way into the page's
  // script.
  EXPECT_EQ(MarkerTitle(1), QStringLiteral("\"a,b\""));

  // A second import into a new network: it becomes the current one and the
  // map shows its markers only.
  ImportWithPreview("latitude,longitude,building_type,aggregation\n47.38,8.55,2,0\n",
                    [](CImportNodesDialog& dlg) {
                      // This file differs in form from the first: commas, decimal points, and
                      // neither names nor serials. The choice of a new network must be made before
                      // the import button is pressed.
                      QTest::mouseClick(dlg.NewNetworkChoice(), Qt::LeftButton);
                      EXPECT_EQ(dlg.NewNetworkName()->text(), QStringLiteral("Netzwerk_#2"));
                      QTest::mouseClick(dlg.ImportButton(), Qt::LeftButton);
                    });
  CNetwork* pSecond = m_pFrame->Document()->GetCurrentNetwork();
  ASSERT_NE(pSecond, pNetwork);
  EXPECT_EQ(pSecond->m_strName, "Netzwerk_#2");
  EXPECT_EQ(pSecond->NodeCount(), 1u);
  EXPECT_EQ(m_pFrame->Document()->Networks()->GetCount(), 2u);
  // The count has to fall from 3 to 1, which shows that the markers of the first network were
  // removed.
  EXPECT_TRUE(QTest::qWaitFor([&] { return MarkerCount() == 1; }, 15000)) << MarkerCount();
  EXPECT_TRUE(m_aMessages.empty());
}

// A project file whose node B lies at latitude 91: the network panel's
// marker loads (File > Open, then an import into the network) leave B off
// and name it in the output pane, and a click on a marker after B selects
// that marker's own node in the tree.
TEST_F(MainFrameExchangeTest, ANodeWithAnImpossiblePositionIsLeftOffByEveryMarkerLoad) {
  CNetworksMap map;
  auto pStored = std::make_unique<CNetwork>();
  pStored->m_strName = "Damaged";
  pStored->m_bActive = true;
  // Latitude and longitude are the second and third arguments. A and C are possible positions
  // around B, so that marker numbers and node numbers part after A.
  pStored->PlaceNode(0, 47.37, 8.54, 134.07, 89.58)->m_strName = "A";
  pStored->PlaceNode(1, 91.0, 8.55, 134.08, 89.57)->m_strName = "B";
  pStored->PlaceNode(2, 47.38, 8.56, 134.09, 89.56)->m_strName = "C";
  // The map takes ownership and pStored is null from here on.
  map.SetAt("Damaged", std::move(pStored));
  const QString strProject = Path("damaged.mwp");
  WriteProjectFile(strProject.toStdString(), &map);
  const std::string kNote =
      "Node \"B\" is not placed on the map: its position is impossible (latitude 91, longitude "
      "8.55).\n";
  // Counts how often node B is named and returns the text with it for the failure message. The
  // search goes on one character after each find, and a group without text counts as empty.
  auto notesInPane = [] {
    const std::string strText = OutputGroups().BuildText(kOutputGroupPlanning).value_or("");
    size_t n = 0;
    for (size_t i = strText.find("Node \"B\""); i != std::string::npos;
         i = strText.find("Node \"B\"", i + 1))
      ++n;
    return std::make_pair(n, strText);
  };
  // Fires the click on the Leaflet object in the page and waits until the tree has a current row.
  // The caller must clear the current row first; an old one would end the wait at once.
  auto clickMarker = [&](int i) {
    test::Eval(*m_pFrame->PlanningMapView(),
               QStringLiteral("markers[%1].leaflet().fire('click')").arg(i));
    return QTest::qWaitFor(
        [&] { return m_pFrame->NetworksBar()->Tree()->currentIndex().isValid(); }, 5000);
  };

  // Emptied so that the notes counted below come from this load.
  ClearOutputGroup(kOutputGroupPlanning);
  ASSERT_TRUE(m_pFrame->Document()->OpenDocumentFile(strProject.toStdString()));
  CNetwork* pNetwork = m_pFrame->Document()->GetCurrentNetwork();
  ASSERT_NE(pNetwork, nullptr);
  ASSERT_EQ(pNetwork->NodeCount(), 3u);
  // Three nodes give two markers. Readiness is part of the condition, so the markers are not asked
  // for while the page is not ready.
  ASSERT_TRUE(QTest::qWaitFor([&] { return CIEView::IsMapReady() && MarkerCount() == 2; }, 30000))
      << MarkerCount();
  // The count may be right for a moment and change again; after the pause a second load would show
  // up as extra markers or a second note.
  test::Pump(500);
  EXPECT_EQ(MarkerCount(), 2);
  EXPECT_EQ(MarkerTitle(0) + "|" + MarkerTitle(1), QStringLiteral("A|C"));
  EXPECT_EQ(ChildCount(NetworkItem(0)), 3);  // the tree keeps B
  EXPECT_EQ(notesInPane().first, 1u) << notesInPane().second;
  EXPECT_NE(notesInPane().second.find(kNote), std::string::npos) << notesInPane().second;
  m_pFrame->NetworksBar()->Tree()->setCurrentIndex(QModelIndex());
  // Marker 1 is C, which is node 2. If the marker number were taken as the node number, the click
  // would select B.
  ASSERT_TRUE(clickMarker(1));
  EXPECT_EQ(m_pFrame->NetworksBar()->Tree()->currentIndex().data().toString(), QStringLiteral("C"));

  // The import places its nodes after C; B stays off and is named again.
  ClearOutputGroup(kOutputGroupPlanning);
  // The network now holds A, B, C and the three new nodes. Without B that makes five markers, and
  // marker 2 is the first imported node.
  ImportWithPreview(kGoodCsv, [](CImportNodesDialog& dlg) {
    QTest::mouseClick(dlg.ImportButton(), Qt::LeftButton);
  });
  ASSERT_EQ(pNetwork->NodeCount(), 6u);
  ASSERT_TRUE(QTest::qWaitFor([&] { return MarkerCount() == 5; }, 15000)) << MarkerCount();
  EXPECT_EQ(MarkerTitle(2), QStringLiteral("</name><script>"));
  // The group was emptied before the import, so one note means that the new load named B again,
  // and once.
  EXPECT_EQ(notesInPane().first, 1u) << notesInPane().second;
  m_pFrame->NetworksBar()->Tree()->setCurrentIndex(QModelIndex());
  // Marker 3 is node 4, the second imported row; the shift by one holds for added nodes as well.
  ASSERT_TRUE(clickMarker(3));
  EXPECT_EQ(m_pFrame->NetworksBar()->Tree()->currentIndex().data().toString(),
            QStringLiteral("\"a,b\""));
  EXPECT_TRUE(m_aMessages.empty());
}

TEST_F(MainFrameExchangeTest, TheExportCommandsWriteWhatTheCliWritesForTheSavedProject) {
  ImportWithPreview(kGoodCsv, [](CImportNodesDialog& dlg) {
    QTest::mouseClick(dlg.ImportButton(), Qt::LeftButton);
  });
  const QString strProject = Path("saved.mwp");
  // The command line reads files, so the project has to be on disk in its present state before the
  // two outputs can be compared.
  ASSERT_TRUE(m_pFrame->Document()->OnSaveDocument(strProject.toStdString()));
  struct {
    int nCommand;
    const char* pszFile;
  } const kCommands[] = {{ID_FILE_EXPORT_GEOJSON, "desk.geojson"},
                         {ID_FILE_EXPORT_KML, "desk.kml"},
                         {ID_FILE_EXPORT_CSV, "desk.csv"}};
  for (const auto& c : kCommands) {
    const QString strOut = Path(c.pszFile);
    // The function holds a reference to strOut of this turn. It is replaced in the next turn and
    // again after the loop, before it could be called with a string that is gone.
    ScriptedDialogs(*m_pFrame).m_fnPromptExportFile = [&](EExportFormat) {
      return std::optional<QString>(strOut);
    };
    m_pFrame->UpdateCommandUI();
    ASSERT_TRUE(m_pFrame->Action(c.nCommand)->isEnabled());
    m_pFrame->Action(c.nCommand)->trigger();
    // The name is put in front, as in "clidesk.kml", so the two writers do not share a file.
    const QString strCli = Path("cli") + QString::fromLatin1(c.pszFile);
    const auto r = test::RunCli({"export", strProject.toStdString(), strCli.toStdString()});
    ASSERT_EQ(r.nExit, 0) << r.strErr;
    const std::string strDesk = test::SlurpFile(strOut.toStdString());
    // Two empty results would also be equal, so the comparison below needs this check.
    EXPECT_FALSE(strDesk.empty()) << c.pszFile;
    EXPECT_EQ(strDesk, test::SlurpFile(strCli.toStdString())) << c.pszFile;
  }
  // A file that cannot be written is reported.
  ScriptedDialogs(*m_pFrame).m_fnPromptExportFile = [&](EExportFormat) {
    return std::optional<QString>(Path("no/such/dir/x.kml"));
  };
  m_pFrame->Action(ID_FILE_EXPORT_KML)->trigger();
  // Exactly one message: the failed export is reported, and the three successful ones before it
  // said nothing.
  ASSERT_EQ(m_aMessages.size(), 1u);
  EXPECT_TRUE(m_aMessages[0].contains(QStringLiteral("x.kml"))) << m_aMessages[0].toStdString();
}

// Two result rows over a three-node network: row 0 links 2-0, row 1 links
// 2-1; both link 1-0.
SimulationResultSet TwoRows() {
  // Infinity in M stands for a pair without a link; the finite entries set below are the links.
  const double kInf = std::numeric_limits<double>::infinity();
  SimulationResultSet results(2, kResultColumns);
  // The row number serves as a node number too: row 0 sets M(2, 0) and row 1 sets M(2, 1). The two
  // rows therefore differ in one link, which lets a test see which row was exported.
  for (arma::uword r = 0; r < 2; ++r) {
    arma::mat M(3, 3, arma::fill::value(kInf)), F(3, 3, arma::fill::zeros);
    // The metric is set in both directions, while the flow in F has one entry for each link, from
    // the higher node to the lower.
    M(1, 0) = M(0, 1) = 1.3;
    F(1, 0) = 100.0;
    M(2, r) = M(r, 2) = 2.2;
    F(2, r) = 60.0;
    results.Cell(r, kResultApIndices) = arma::mat(1, 1, arma::fill::value(static_cast<double>(r)));
    results.Cell(r, kResultLinkMetrics) = M;
    results.Cell(r, kResultLinkFlows) = F;
    results.Cell(r, kResultFinalLongestQueue) = arma::mat(1, 1, arma::fill::value(-1.0));
  }
  return results;
}

// While the simulation category shows a result, the exports hold the current
// network with that row, as meshwright-cli export of the same network and
// result saved as a results file.
TEST_F(MainFrameExchangeTest, TheExportOfThePlanningMapHoldsTheSimulationPanelsShownRow) {
  ImportWithPreview(kGoodCsv, [](CImportNodesDialog& dlg) {
    QTest::mouseClick(dlg.ImportButton(), Qt::LeftButton);
  });
  CNetwork* pNetwork = m_pFrame->Document()->GetCurrentNetwork();
  ASSERT_EQ(pNetwork->NodeCount(), 3u);
  const SimulationResultSet results = TwoRows();
  const ResultRanks ranks{1.0, 2.0};
  CSimulationBar* pBar = m_pFrame->SimulationBar();
  ASSERT_NE(pBar, nullptr);
  // The panel's row goes into the export while its category is the current one, so the tab is
  // changed first. The position is looked up, not fixed.
  m_pFrame->ShowNavigationTab(m_pFrame->NavigationBar()->IndexOf(pBar));
  ASSERT_EQ(m_pFrame->CurrentCategory(), kCategorySimulation);
  auto pResult = std::make_shared<SRunResult>();
  pResult->m_results = results;
  pResult->m_ranks = ranks;
  // The result carries its own copy of the network, taken before it is handed over.
  pResult->m_pNetwork = CopyNetwork(*pNetwork);
  pBar->HandOverResults(pResult);
  pBar->ShowResult();
  // Moves from row 0 to row 1. The index counts from 0, like the --row argument further down.
  pBar->OnNext();
  ASSERT_EQ(pBar->CurrentIndex(), 1);

  const QString strResults = Path("run.mwr");
  // The same results, ranks and network go into a file, the only way to give them to the command
  // line.
  WriteResultsFile(strResults.toStdString(), results, ranks, pNetwork);
  const QString strOut = Path("planning.kml");
  ScriptedDialogs(*m_pFrame).m_fnPromptExportFile = [&](EExportFormat) {
    return std::optional<QString>(strOut);
  };
  // Counts the questions: with a result on the map exactly one is expected, and none once the
  // result is left.
  int nAsked = 0;
  ScriptedDialogs(*m_pFrame).m_fnPromptExportWhat = [&] {
    ++nAsked;
    return std::optional<EExportWhat>(EExportWhat::kAll);
  };
  m_pFrame->UpdateCommandUI();
  m_pFrame->Action(ID_FILE_EXPORT_KML)->trigger();
  EXPECT_EQ(nAsked, 1);
  const QString strCli = Path("cli.kml");
  const auto r =
      test::RunCli({"export", strResults.toStdString(), strCli.toStdString(), "--row", "1"});
  ASSERT_EQ(r.nExit, 0) << r.strErr;
  const std::string strDesk = test::SlurpFile(strOut.toStdString());
  EXPECT_EQ(strDesk, test::SlurpFile(strCli.toStdString()));
  // Shows that the result's links are in the file; two exports of the bare network would be equal
  // too.
  EXPECT_NE(strDesk.find("<name>Links</name>"), std::string::npos);

  // The links alone, as CSV: one table, the one the command line writes
  // with --what links; cancelling the question writes nothing.
  const QString strLinks = Path("planning-links.csv");
  ScriptedDialogs(*m_pFrame).m_fnPromptExportFile = [&](EExportFormat) {
    return std::optional<QString>(strLinks);
  };
  ScriptedDialogs(*m_pFrame).m_fnPromptExportWhat = [] {
    return std::optional<EExportWhat>(EExportWhat::kLinks);
  };
  m_pFrame->Action(ID_FILE_EXPORT_CSV)->trigger();
  const QString strCliLinks = Path("cli-links.csv");
  ASSERT_EQ(test::RunCli({"export", strResults.toStdString(), strCliLinks.toStdString(), "--row",
                          "1", "--what", "links"})
                .nExit,
            0);
  EXPECT_EQ(test::SlurpFile(strLinks.toStdString()), test::SlurpFile(strCliLinks.toStdString()));
  // Link rows carry a line geometry, so this rules out that both programs wrote a table without
  // links.
  EXPECT_NE(test::SlurpFile(strLinks.toStdString()).find("LINESTRING ("), std::string::npos);
  // The question itself: its radio buttons, named by their captions; the
  // planner picks the nodes.
  const QString strNodes = Path("planning-nodes.csv");
  ScriptedDialogs(*m_pFrame).m_fnPromptExportFile = [&](EExportFormat) {
    return std::optional<QString>(strNodes);
  };
  // Without a scripted answer the real dialog opens, and the timer below has to operate it while
  // trigger() waits.
  ScriptedDialogs(*m_pFrame).m_fnPromptExportWhat = nullptr;
  bool bSeen = false;
  QString strSeenNames;
  QTimer::singleShot(0, [&] {
    auto* pDlg = qobject_cast<CExportWhatDialog*>(QApplication::activeModalWidget());
    if (pDlg == nullptr) return;
    // A click by position needs a window that is shown and laid out.
    if (!QTest::qWaitForWindowExposed(pDlg)) return;
    strSeenNames = pDlg->NodesButton()->accessibleName() + QLatin1Char('|') +
                   pDlg->LinksButton()->accessibleName();
    // Both kinds are chosen when the dialog opens, so the later choice of the nodes is the work of
    // the click.
    bSeen = pDlg->BothButton()->isChecked() &&
            pDlg->NodesButton()->accessibleName() == QStringLiteral("Nodes") &&
            pDlg->LinksButton()->accessibleName() == QStringLiteral("Links");
    // On its indicator: a radio button takes clicks on its circle and label.
    QTest::mouseClick(pDlg->NodesButton(), Qt::LeftButton, {},
                      QPoint(6, pDlg->NodesButton()->height() / 2));
    // The flag gathers the checks: one failed step keeps it false to the end.
    bSeen = bSeen && pDlg->Choice() == EExportWhat::kNodes;
    QTest::mouseClick(pDlg->OkButton(), Qt::LeftButton);
    bSeen = bSeen && pDlg->result() == QDialog::Accepted;
  });
  m_pFrame->Action(ID_FILE_EXPORT_CSV)->trigger();
  EXPECT_TRUE(bSeen) << strSeenNames.toStdString();
  // A single kind goes to the chosen name itself; the endings _nodes and _links belong to exports
  // of both kinds.
  EXPECT_FALSE(QFileInfo::exists(Path("planning-nodes_nodes.csv")));
  // The written table is read with the reader for node tables, so an exported file can serve as an
  // import again. Three rows are the three nodes.
  const SNodeCsvTable nodes = ReadNodeCsv(test::SlurpFile(strNodes.toStdString()));
  EXPECT_EQ(nodes.m_aRows.size(), 3u) << test::SlurpFile(strNodes.toStdString());

  const QString strCancelled = Path("cancelled.csv");
  ScriptedDialogs(*m_pFrame).m_fnPromptExportFile = [&](EExportFormat) {
    return std::optional<QString>(strCancelled);
  };
  // An empty optional stands for a cancelled question. It comes with a valid file name, so nothing
  // but the cancelling can keep the file from being written.
  ScriptedDialogs(*m_pFrame).m_fnPromptExportWhat = [] { return std::optional<EExportWhat>(); };
  m_pFrame->Action(ID_FILE_EXPORT_CSV)->trigger();
  EXPECT_FALSE(QFileInfo::exists(strCancelled));

  // Back in the network category the map shows no result: the export holds
  // the network alone, without the question.
  ScriptedDialogs(*m_pFrame).m_fnPromptExportFile = [&](EExportFormat) {
    return std::optional<QString>(strOut);
  };
  nAsked = 0;
  // The answer would be the links, so if the question were asked, the file would differ as well as
  // the count.
  ScriptedDialogs(*m_pFrame).m_fnPromptExportWhat = [&] {
    ++nAsked;
    return std::optional<EExportWhat>(EExportWhat::kLinks);
  };
  m_pFrame->ShowNavigationTab(m_pFrame->NavigationBar()->IndexOf(m_pFrame->NetworksBar()));
  m_pFrame->Action(ID_FILE_EXPORT_KML)->trigger();
  EXPECT_EQ(nAsked, 0);
  // strOut still held the export with links from the first step; equality shows that it was
  // written anew. The null pointer asks for the network without a result.
  EXPECT_EQ(test::SlurpFile(strOut.toStdString()),
            ExportBytes(EExportFormat::kKml, *pNetwork, nullptr));
}

// With a loaded result shown on the analysis map, the exports hold that
// network and row, as meshwright-cli export of the results file with --row.
TEST_F(MainFrameExchangeTest, TheExportOfTheAnalysisMapHoldsItsShownRow) {
  CNetwork network;
  network.m_strName = "Gemessen";
  const char* kNames[] = {"</name>", "\"x,y\"", "Ölmühle"};
  // The nodes lie on a slanted line, so all positions differ: node 2 is at 47.374, 8.546. Their
  // names again need escaping in the export formats.
  for (int i = 0; i < 3; ++i) {
    network.PlaceNode(i, 47.37 + 0.002 * i, 8.54 + 0.003 * i, 0.0, 0.0)->m_strName = kNames[i];
  }
  const SimulationResultSet results = TwoRows();
  const QString strResults = Path("measured.mwr");
  WriteResultsFile(strResults.toStdString(), results, ResultRanks{1.0, 2.0}, &network);

  ASSERT_TRUE(m_pFrame->Document()->OpenDocumentFile(strResults.toStdString()));
  CResultsBar* pBar = m_pFrame->ResultsBar();
  // The document opens before its result is on the map, so the shown result is empty for a time
  // and has to be polled.
  ASSERT_TRUE(QTest::qWaitFor([&] { return pBar->ShownResult().has_value(); }, 60000));
  pBar->Next();
  // The optional is tested before its row is read, as it may be empty between two rows.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return pBar->ShownResult() && pBar->ShownResult()->m_nRow == 1; }, 30000));
  // Confirms that the analysis side is in front; the export commands take their content from the
  // map that is shown.
  ASSERT_EQ(m_pFrame->OutputGroup(), kOutputGroupAnalysis);

  // Nodes and links in GeoJSON: two files, NAME_nodes and NAME_links, as
  // the command line writes them.
  const QString strOut = Path("analysis.geojson");
  ScriptedDialogs(*m_pFrame).m_fnPromptExportFile = [&](EExportFormat) {
    return std::optional<QString>(strOut);
  };
  ScriptedDialogs(*m_pFrame).m_fnPromptExportWhat = [] {
    return std::optional<EExportWhat>(EExportWhat::kAll);
  };
  m_pFrame->UpdateCommandUI();
  ASSERT_TRUE(m_pFrame->Action(ID_FILE_EXPORT_GEOJSON)->isEnabled());
  m_pFrame->Action(ID_FILE_EXPORT_GEOJSON)->trigger();
  const QString strCli = Path("cli.geojson");
  const auto r =
      test::RunCli({"export", strResults.toStdString(), strCli.toStdString(), "--row", "1"});
  ASSERT_EQ(r.nExit, 0) << r.strErr;
  // With two kinds in GeoJSON the chosen name is just the stem of the two file names, and no file
  // of that exact name appears.
  EXPECT_FALSE(QFileInfo::exists(strOut));
  // Each part is compared with its counterpart: "analysis_nodes.geojson" with "cli_nodes.geojson",
  // then the same for the links.
  for (const char* pszPart : {"_nodes", "_links"}) {
    const std::string strDesk = test::SlurpFile(
        Path(("analysis" + std::string(pszPart) + ".geojson").c_str()).toStdString());
    EXPECT_FALSE(strDesk.empty()) << pszPart;
    EXPECT_EQ(
        strDesk,
        test::SlurpFile(Path(("cli" + std::string(pszPart) + ".geojson").c_str()).toStdString()));
  }
  const std::string strDeskLinks = test::SlurpFile(Path("analysis_links.geojson").toStdString());
  // The target is node 1, whose quotes JSON writes with backslashes. In row 0 node 2 links to node
  // 0 instead, so this text shows that row 1 was exported.
  EXPECT_NE(strDeskLinks.find("\"to\": \"\\\"x,y\\\"\""), std::string::npos)
      << strDeskLinks;  // the 2-1 link of row 1
}

}  // namespace
}  // namespace mw
