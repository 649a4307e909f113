// Network analysis in the main window with the real map pages (Qt
// WebEngine, offline tiles): a town made by gen_town and simulated by
// meshwright-cli, its results file loaded from the panel, File > Open and
// the command line, the DI commands on the planning map, and damaged
// files. What the maps show is compared with what meshwright-cli results,
// links and di print for the same files.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <cstring>
#include <fstream>

#include "controls/nav_bar.h"
#include "desktop_start.h"
#include "map/draw_links.h"
#include "map/ui/ie_view.h"
#include "map/ui/map_messages.h"
#include "map/ui/tile_renderer.h"
#include "model/network.h"
#include "model/project_file.h"
#include "panels/results_bar.h"
#include "resources/string_table.h"
#include "runs/results_file.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/meshwright_app.h"
#include "shell/ui/results_side.h"
#include "shell/ui/scripted_dialogs.h"
#include "shell/ui/tab_views.h"
#include "tests/map/ui/page_driver.h"
#include "text/output_text.h"
#include "text/string_store.h"

#if defined(MW_CLI_PATH) && defined(MW_GEN_TOWN_PATH)

namespace mw {
namespace {

using test::Eval;

// Drives the main window with a generated six-node town and compares what the maps and the results
// panel show with the JSON that the command-line tool prints for the same files. The fixture
// writes the project and its results, Start() brings up the application with scripted dialogs, and
// the tests load files through the panel, the File menu or the start options. Page loads and
// drawing are asynchronous, so the helpers poll until the expected links appear before they check
// the rest. The expected side rests on m_strResults and m_cliResults, which must describe the same
// file.
QByteArray RunTool(const QString& strProgram, const QStringList& aArgs, int* pExit = nullptr) {
  QProcess p;
  p.start(strProgram, aArgs);
  EXPECT_TRUE(p.waitForFinished(120000)) << strProgram.toStdString();
  // A caller that passes no pExit gets no check of the exit code; the wait above covers only a
  // tool that doesn't finish within two minutes.
  if (pExit != nullptr) *pExit = p.exitCode();
  return p.readAllStandardOutput();
}

QJsonObject RunJson(const QStringList& aArgs) {
  int nExit = -1;
  const QByteArray out = RunTool(QStringLiteral(MW_CLI_PATH), aArgs, &nExit);
  // A failure is recorded but doesn't stop the caller. Output that isn't a JSON object comes back
  // as an empty object, whose fields then read as 0, "" or empty arrays.
  EXPECT_EQ(nExit, 0) << aArgs.join(' ').toStdString();
  return QJsonDocument::fromJson(out).object();
}

// The values are narrowed to float so that they can be compared with == against the view's box.
// The order is minimum longitude, minimum latitude, longitude span, latitude span.
LinkBox BoxOf(const QJsonObject& o) {
  return {static_cast<float>(o[QStringLiteral("minLongitude")].toDouble()),
          static_cast<float>(o[QStringLiteral("minLatitude")].toDouble()),
          static_cast<float>(o[QStringLiteral("longitudeSpan")].toDouble()),
          static_cast<float>(o[QStringLiteral("latitudeSpan")].toDouble())};
}

// The links of `meshwright-cli links --json`, with the opacity the
// analysis map gives them.
CQXDrawLinkArray LinksOf(const QJsonObject& o, double dOpacity) {
  CQXDrawLinkArray a;
  // Keeps the order of the JSON array, and takes the opacity from the caller because it isn't read
  // from this output.
  for (const QJsonValue& v : o[QStringLiteral("links")].toArray()) {
    const QJsonObject l = v.toObject();
    a.Add(_tagDrawLink(l[QStringLiteral("lat1")].toDouble(), l[QStringLiteral("lng1")].toDouble(),
                       l[QStringLiteral("lat2")].toDouble(), l[QStringLiteral("lng2")].toDouble(),
                       l[QStringLiteral("strokeColor")].toString().toStdString(), dOpacity,
                       l[QStringLiteral("strokeWeight")].toDouble()));
  }
  return a;
}

// Reads the text from the list's model rather than from the screen, so rows scrolled out of view
// count as well.
std::vector<std::string> ListColumn(const CResultsBar& bar, int nColumn) {
  std::vector<std::string> a;
  for (int i = 0; i < bar.List()->model()->rowCount(); ++i)
    a.push_back(bar.List()->model()->index(i, nColumn).data().toString().toStdString());
  return a;
}

// Owns the application, the scratch directory and the expected values. A test may change m_options
// before Start(), and the m_strChoose members before it clicks a button that asks for a file.
class AnalysisMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_options = test::OfflineStartupOptions(m_dir);
    // Messages from the application and alerts from the map pages go into one vector, so an empty
    // m_aMessages rules out both.
    m_app.SetMessageSink([this](const QString& s) { m_aMessages.push_back(s.toStdString()); });
    // Page alerts count as messages: a test that expects none sees them.
    SetMapMessageHandler(
        [this](QWidget*, const QString& s) { m_aMessages.push_back(s.toStdString()); });
    // A town of six nodes and its results, written by the command-line tools.
    m_strProject = m_dir.filePath(QStringLiteral("town.mwp"));
    m_strResults = m_dir.filePath(QStringLiteral("town.mwr"));
    // The fixed seed and sizes are meant to give the tests the same town on each run. The six
    // nodes are relied on below, in the marker and tree row counts. The exit code isn't checked
    // here; the simulate step reads the project next.
    RunTool(QStringLiteral(MW_GEN_TOWN_PATH),
            {m_strProject, QStringLiteral("--nodes"), QStringLiteral("6"),
             QStringLiteral("--candidates"), QStringLiteral("3"), QStringLiteral("--radius"),
             QStringLiteral("60"), QStringLiteral("--seed"), QStringLiteral("7")});
    int nExit = -1;
    RunTool(QStringLiteral(MW_CLI_PATH),
            {QStringLiteral("simulate"), m_strProject, QStringLiteral("--max"), QStringLiteral("2"),
             QStringLiteral("--save-results"), m_strResults},
            &nExit);
    // ASSERT ends SetUp here, and GoogleTest then skips the test body, so no test runs on a
    // results file that wasn't written.
    ASSERT_EQ(nExit, 0);
    m_cliResults = RunJson({QStringLiteral("results"), m_strResults, QStringLiteral("--json")});
    // The stepping test double-clicks row index 2, so at least three rows are needed.
    ASSERT_GE(m_cliResults[QStringLiteral("rows")].toArray().size(), 3);
  }

  // The map message handler captures this fixture, so it's cleared before the fixture is
  // destroyed, after the application has been shut down.
  void TearDown() override {
    m_app.ExitInstance();
    SetMapMessageHandler({});
  }

  // InitInstance reads m_options, so a start path must be set before this call. The scripted
  // answers can be installed only afterwards, when the main frame exists.
  CMainFrame* Start() {
    EXPECT_TRUE(m_app.InitInstance(m_options));
    CMainFrame* pFrame = m_app.MainFrame();
    // By default a modified project is given up without saving, so a load goes ahead. The cancel
    // test replaces this answer.
    ScriptedDialogs(*pFrame).m_fnAskSaveChanges = [](const QString&) {
      return IDocumentHost::EAnswer::kNo;
    };
    ScriptedDialogs(*pFrame).m_fnPromptAnalysisFile =
        [this](const QString& strFilter) -> std::optional<QString> {
      // Records the filter, which lets a test prove both which dialog was opened and that none
      // was.
      m_aFilters.push_back(strFilter.toStdString());
      // One prompt serves both kinds of file: "Meshwright (*.mwr)" returns the results choice,
      // "DAGInfo (*.csv)" the DI choice. A choice that was not set returns an empty optional.
      return strFilter.contains(QStringLiteral("mwr")) ? m_strChooseResults : m_strChooseDi;
    };
    EXPECT_TRUE(QTest::qWaitFor([] { return CIEView::IsMapReady(); }, 60000))
        << "the planning map did not load";
    // Refreshes the enabled state of the commands now that the map is ready, since the tests click
    // buttons straight away.
    pFrame->UpdateCommandUI();
    return pFrame;
  }

  // Waits until the analysis map shows row nRow: its links are the
  // command line's for that row at opacity 0.1.
  bool WaitForRow(CMainFrame* pFrame, int nRow) {
    // The file is taken from m_strResults at the time of the call. A test that loads another file
    // must change that member first.
    const QJsonObject cli = RunJson({QStringLiteral("links"), m_strResults, QStringLiteral("--row"),
                                     QString::number(nRow), QStringLiteral("--json")});
    const CQXDrawLinkArray expected = LinksOf(cli, 0.1);
    // With no expected links, a map that shows nothing would pass the link comparison.
    EXPECT_FALSE(expected.IsEmpty());
    const bool bShown = QTest::qWaitFor(
        [&] {
          // The view is fetched again on each poll because it's null until results are first
          // loaded.
          CIEView* pView = pFrame->AnalysisMapView();
          // Links and box are compared only once the page is loaded and the view is idle, so what
          // an earlier page still holds isn't taken for the new row.
          return pView != nullptr && pView->IsPageLoaded() && !pView->IsBusy() &&
                 pView->Links() == expected &&
                 pView->LinkBoundingBox() == BoxOf(cli[QStringLiteral("boundingBox")].toObject());
        },
        120000);
    // The panel's own idea of the shown row is checked only after the map has it; after a timeout
    // the false result is enough.
    if (bShown) {
      const auto shown = pFrame->ResultsBar()->ShownResult();
      EXPECT_TRUE(shown.has_value() && static_cast<int>(shown->m_nRow) == nRow);
    }
    return bShown;
  }

  // The first link tile the page shows is the tile the renderer draws for
  // these links at the page's coordinates: the page got it through gettile.
  static bool PageTileShows(CIEView& view, const CQXDrawLinkArray& aLinks, const LinkBox& box) {
    // The script returns "x,y,zoom,src". The src is a data URI with a comma of its own, so
    // splitting "3,5,14,data:image/png;base64,AAAA" gives five parts: three coordinates, the URI's
    // head and the image text. A page without a link tile returns an empty string, which gives one
    // part, and the poll goes on.
    return QTest::qWaitFor(
        [&] {
          const QStringList a =
              Eval(view,
                   QStringLiteral(
                       "(function(){var i=document.querySelector('.tile-links img');"
                       "if(!i)return '';var d=i.parentNode;return d.getAttribute('data-coordx')+"
                       "','+d.getAttribute('data-coordy')+','+d.getAttribute('data-zoom')+','+i."
                       "src;})()"))
                  .toString()
                  .split(QLatin1Char(','));
          if (a.size() != 5) return false;
          QString strExpected = QString::fromStdString(
              RenderLinkTile(aLinks, box, a[0].toInt(), a[1].toInt(), a[2].toInt()));
          // Line breaks in the rendered text are dropped because the page's side is compared as
          // one unbroken string.
          strExpected.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
          // An empty rendering doesn't count as a match, otherwise a tile without image data on
          // both sides would pass.
          return !strExpected.isEmpty() && a[3] == QStringLiteral("data:image/png;base64") &&
                 a[4] == strExpected;
        },
        30000);
  }

  // The list the panel should show: names from the stored network, ranks.
  std::vector<std::string> ExpectedNames() const {
    // A row's aggregation array holds indexes into this node list, not names.
    const QJsonArray aNodes =
        m_cliResults[QStringLiteral("network")].toObject()[QStringLiteral("nodes")].toArray();
    std::vector<std::string> a;
    for (const QJsonValue& row : m_cliResults[QStringLiteral("rows")].toArray()) {
      std::string s;
      // Joins the names with ", ": for the indexes [0, 3] the row reads as the name of node 0, a
      // comma and the name of node 3.
      for (const QJsonValue& k : row.toObject()[QStringLiteral("aggregation")].toArray()) {
        if (!s.empty()) s += ", ";
        s += aNodes[k.toInt()].toObject()[QStringLiteral("name")].toString().toStdString();
      }
      a.push_back(s);
    }
    return a;
  }
  // JSON numbers are read as double, so the cast to int is what makes rank 2 compare as "2" and
  // not "2.000000".
  std::vector<std::string> ExpectedRanks() const {
    std::vector<std::string> a;
    for (const QJsonValue& row : m_cliResults[QStringLiteral("rows")].toArray())
      a.push_back(
          std::to_string(static_cast<int>(row.toObject()[QStringLiteral("rank")].toDouble())));
    return a;
  }
  // The panel lists exactly the file's rows, row 0 shown and selected.
  void ExpectFileShown(CMainFrame* pFrame) {
    CResultsBar* pBar = pFrame->ResultsBar();
    // Waiting comes first, because the list, tabs and tree are read without further polling. A
    // failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_TRUE(WaitForRow(pFrame, 0));
    EXPECT_EQ(ListColumn(*pBar, 1), ExpectedNames());
    EXPECT_EQ(ListColumn(*pBar, 2), ExpectedRanks());
    ASSERT_TRUE(pBar->List()->currentIndex().isValid());
    EXPECT_EQ(pBar->List()->currentIndex().row(), 0);
    // Loading must also bring the analysis map to the front and make the panel the active
    // navigation page.
    EXPECT_EQ(pFrame->TopView()->currentWidget(), pFrame->AnalysisMapView());
    EXPECT_EQ(pFrame->NavigationBar()->Page(pFrame->NavigationBar()->ActiveCategory()), pBar);
    // The project holds the stored network only.
    ASSERT_EQ(pFrame->Document()->Networks()->GetCount(), 1u);
    const CNetwork* pProject = pFrame->Document()->GetCurrentNetwork();
    EXPECT_EQ(pProject->m_strName, "Town");
    // The project and the analysis map must hold separate network objects, so that changing or
    // deleting one leaves the other intact.
    EXPECT_NE(pProject, pFrame->ResultsSide()->AnalysisNetwork());
    const QAbstractItemModel* pTree = pFrame->NetworksBar()->Tree()->model();
    const QModelIndex item = pTree->index(0, 0, pFrame->NetworksBar()->RootIndex());
    ASSERT_TRUE(item.isValid());
    EXPECT_EQ(item.data().toString(), QStringLiteral("Town"));
    // One child row per node of the six-node town. Together with the single top-level row below,
    // this shows that the earlier project's tree entries are gone.
    EXPECT_EQ(pTree->rowCount(item), 6);
    EXPECT_EQ(pTree->rowCount(pFrame->NetworksBar()->RootIndex()), 1);
  }

  // Declared before m_app and so destroyed after it: the directory and its files outlast the
  // application.
  QTemporaryDir m_dir;
  SStartupOptions m_options;
  CMeshwrightApp m_app;
  std::vector<std::string> m_aMessages;
  std::vector<std::string> m_aFilters;
  QString m_strProject;
  // The file that WaitForRow asks the command line about. When it changes, m_cliResults must be
  // read again, because the expected names and ranks come from there.
  QString m_strResults;
  // Unset until a test chooses a file; the scripted prompt then returns an empty optional.
  std::optional<QString> m_strChooseResults;
  std::optional<QString> m_strChooseDi;
  QJsonObject m_cliResults;
};

TEST_F(AnalysisMapTest, LoadResultsShowsTheFilesRowsAndStepsThroughThemOnTheAnalysisMap) {
  CMainFrame* pFrame = Start();
  // A project of its own first, which the load replaces.
  ASSERT_TRUE(pFrame->Document()->OpenDocumentFile(
      m_dir.filePath(QStringLiteral("town.mwp")).toStdString()));
  // The new name tells the old project from the loaded one: ExpectFileShown wants "Town". The
  // modified flag brings in the save question, which Start() answers with no.
  pFrame->Document()->GetCurrentNetwork()->m_strName = "Planned";
  pFrame->Document()->SetModifiedFlag(true);
  CResultsBar* pBar = pFrame->ResultsBar();
  // The analysis map isn't created until results are loaded, so the step buttons have nothing to
  // act on yet.
  EXPECT_EQ(pFrame->AnalysisMapView(), nullptr);
  EXPECT_FALSE(pBar->NextButton()->isEnabled());
  EXPECT_FALSE(pBar->PreviousButton()->isEnabled());
  m_strChooseResults = m_strResults;
  pBar->LoadButton()->click();
  // Exactly one prompt was shown, and with the results filter.
  EXPECT_EQ(m_aFilters, (std::vector<std::string>{"Meshwright (*.mwr)"}));
  ExpectFileShown(pFrame);
  EXPECT_TRUE(m_aMessages.empty());
  // Loading from the panel leaves the document untitled, whereas File > Open gives it the name of
  // the results file.
  EXPECT_EQ(pFrame->Document()->Title(), "Untitled");

  CIEView& view = *pFrame->AnalysisMapView();
  EXPECT_EQ(Eval(view, QStringLiteral("markers.length")).toInt(), 6);
  // Only the row's aggregation nodes carry the aggregation mark, whatever
  // the stored network's own flags were.
  const QJsonArray aAggregation = m_cliResults[QStringLiteral("rows")]
                                      .toArray()[0]
                                      .toObject()[QStringLiteral("aggregation")]
                                      .toArray();
  QStringList aMarked;
  for (int i = 0; i < 6; ++i) {
    // The node index is wrapped in a QJsonValue so that it can be compared with the array's
    // elements.
    const bool bAggregation =
        std::find(aAggregation.begin(), aAggregation.end(), QJsonValue(i)) != aAggregation.end();
    // Builds one condition per marker. With only node 1 in the aggregation the script begins
    // "!markers[0].aggregation && markers[1].aggregation && !markers[2].aggregation".
    aMarked << QStringLiteral("%1markers[%2].aggregation")
                   .arg(bAggregation ? QString() : QStringLiteral("!"))
                   .arg(i);
  }
  EXPECT_TRUE(test::WaitForScript(view, aMarked.join(QStringLiteral(" && "))))
      << aMarked.join(' ').toStdString();
  EXPECT_FALSE(Eval(view, QStringLiteral("markers[0].getDraggable()")).toBool());
  // No --row is given here, and the output is compared with the tile for row 0 that is on the map.
  const QJsonObject row0 =
      RunJson({QStringLiteral("links"), m_strResults, QStringLiteral("--json")});
  EXPECT_TRUE(PageTileShows(view, LinksOf(row0, 0.1),
                            BoxOf(row0[QStringLiteral("boundingBox")].toObject())));
  for (const _tagDrawLink& l : view.Links()) EXPECT_DOUBLE_EQ(l.strokeOpacity, 0.1);

  // The analysis report of row 0; the pane shows it with the analysis tab.
  const QJsonObject net = m_cliResults[QStringLiteral("network")].toObject();
  const std::string strText = OutputGroups().BuildText(kOutputGroupAnalysis).value_or("");
  // rfind with position 0 tests for a prefix, so the report must begin with this text. Its first
  // argument is 1 while row 0 is shown.
  EXPECT_EQ(strText.rfind(FormatLocalised(res::IDS_OUTPUTPANE_TEXT, 1,
                                          m_cliResults[QStringLiteral("rows")].toArray().size(),
                                          m_cliResults[QStringLiteral("minCutEdges")].toInt()),
                          0),
            0u)
      << strText;
  EXPECT_NE(strText.find(FormatLocalised(res::IDS_OUTPUTPANE_TEXT2, m_strResults.toStdString(),
                                         "Town", net[QStringLiteral("minAggNodes")].toInt(),
                                         net[QStringLiteral("maxAggNodes")].toInt(), 100)),
            std::string::npos)
      << strText;
  EXPECT_EQ(pFrame->OutputGroup(), kOutputGroupAnalysis);

  // Next, Previous and a double-click on the list.
  ASSERT_TRUE(pBar->NextButton()->isEnabled());
  pBar->NextButton()->click();
  EXPECT_TRUE(WaitForRow(pFrame, 1));
  pBar->PreviousButton()->click();
  EXPECT_TRUE(WaitForRow(pFrame, 0));
  // At the first row Previous has nowhere to go: row 0 must stay, with no wrap to the last row.
  pBar->PreviousButton()->click();
  EXPECT_TRUE(WaitForRow(pFrame, 0));
  const QModelIndex third = pBar->List()->model()->index(2, 0);
  // visualRect is in viewport coordinates, which is why the mouse events go to the viewport and
  // not to the list itself.
  const QRect rect = pBar->List()->visualRect(third);
  QTest::mouseClick(pBar->List()->viewport(), Qt::LeftButton, {}, rect.center());
  QTest::mouseDClick(pBar->List()->viewport(), Qt::LeftButton, {}, rect.center());
  EXPECT_TRUE(WaitForRow(pFrame, 2));
  EXPECT_EQ(pBar->List()->currentIndex().row(), 2);

  // The planning map never got the analysis links.
  EXPECT_TRUE(pFrame->PlanningMapView()->Links().IsEmpty());
}

TEST_F(AnalysisMapTest, FileOpenOfTheResultsFileLoadsItThroughThePanel) {
  CMainFrame* pFrame = Start();
  // The prompt serves opening and saving. Only opening gets a file, so an unexpected save ends
  // without a name.
  ScriptedDialogs(*pFrame).m_fnPromptFileName = [this](bool bOpen) -> std::optional<QString> {
    if (bOpen) return m_strResults;
    return std::nullopt;
  };
  pFrame->Action(ID_FILE_OPEN)->trigger();
  ExpectFileShown(pFrame);
  // An empty filter record proves that the panel took the path from File > Open and didn't ask for
  // a file again.
  EXPECT_TRUE(m_aFilters.empty()) << "no file dialog of the panel";
  EXPECT_EQ(pFrame->Document()->Title(), "town.mwr");
  EXPECT_EQ(pFrame->RecentFiles().value(0), m_strResults);
  EXPECT_TRUE(m_aMessages.empty());
  // Save never writes a project over the results file.
  EXPECT_TRUE(pFrame->Document()->SaveNeedsNewName());

  // Loading again from the recent list while the first map is up.
  pFrame->Document()->OpenDocumentFile(m_strResults.toStdString());
  // The expected values are the same as after the first load, so a second network or tree entry
  // left by reloading would fail here.
  ExpectFileShown(pFrame);
}

TEST_F(AnalysisMapTest, TheResultsFileNamedOnTheCommandLineIsShownOnceTheMapHasLoaded) {
  // Must be set before Start(), which hands the options to InitInstance.
  m_options.m_strProjectPath = m_strResults;
  CMainFrame* pFrame = Start();
  ExpectFileShown(pFrame);
  // The path is held back until the map is ready; once the file is shown, nothing may be left
  // waiting to be opened.
  EXPECT_TRUE(pFrame->PendingOpen().isEmpty());
  EXPECT_EQ(pFrame->Document()->Title(), "town.mwr");
  EXPECT_TRUE(m_aMessages.empty());
}

TEST_F(AnalysisMapTest, CancelAtTheSaveQuestionLeavesTheProjectUntouched) {
  CMainFrame* pFrame = Start();
  ASSERT_TRUE(pFrame->Document()->OpenDocumentFile(m_strProject.toStdString()));
  pFrame->Document()->SetModifiedFlag(true);
  // Kept as a pointer, so the check below proves that the same network object is still there, not
  // an equal copy.
  const CNetwork* pBefore = pFrame->Document()->GetCurrentNetwork();
  // Replaces the answer installed by Start(), which would have let the load go ahead.
  ScriptedDialogs(*pFrame).m_fnAskSaveChanges = [](const QString&) {
    return IDocumentHost::EAnswer::kCancel;
  };
  m_strChooseResults = m_strResults;
  pFrame->ResultsBar()->LoadButton()->click();
  EXPECT_EQ(m_aMessages, (std::vector<std::string>{"error will not proceed"}));
  EXPECT_EQ(pFrame->Document()->GetCurrentNetwork(), pBefore);
  EXPECT_EQ(pFrame->Document()->Title(), "town.mwp");
  EXPECT_TRUE(pFrame->Document()->IsModified());
  // The refusal must come before anything is built: no analysis map and no result rows.
  EXPECT_EQ(pFrame->AnalysisMapView(), nullptr);
  EXPECT_EQ(pFrame->ResultsBar()->Results().n_rows, 0u);
  // The button must be usable again, so that the user can retry after a cancel.
  EXPECT_TRUE(pFrame->ResultsBar()->LoadButton()->isEnabled());
}

TEST_F(AnalysisMapTest, AFileThatIsNeitherProjectNorResultsIsRefusedWithAMessage) {
  CMainFrame* pFrame = Start();
  ASSERT_TRUE(pFrame->Document()->OpenDocumentFile(m_strProject.toStdString()));
  const QString strOther = m_dir.filePath(QStringLiteral("notes.txt"));
  // The stream is a temporary, destroyed at the end of this statement, so the text is written and
  // the file closed before it's opened below.
  std::ofstream(strOther.toStdString()) << "notes";
  ScriptedDialogs(*pFrame).m_fnPromptFileName = [&](bool) -> std::optional<QString> {
    return strOther;
  };
  pFrame->Action(ID_FILE_OPEN)->trigger();
  ASSERT_EQ(m_aMessages.size(), 1u);
  // Searches within the message instead of comparing it whole, so other text around the localised
  // sentence is allowed.
  EXPECT_NE(m_aMessages[0].find(LoadLocalisedString(std::string("IDS_ERROR_NOT_A_PROJECT_FILE"))),
            std::string::npos);
  EXPECT_EQ(pFrame->Document()->Title(), "town.mwp");
  // The refused file must leave the open project as it was, in the document and in the tree.
  EXPECT_EQ(pFrame->Document()->GetCurrentNetwork()->NodeCount(), 6u);
  const QAbstractItemModel* pTree = pFrame->NetworksBar()->Tree()->model();
  EXPECT_EQ(pTree->rowCount(pTree->index(0, 0, pFrame->NetworksBar()->RootIndex())), 6);
}

TEST_F(AnalysisMapTest, LoadingTwiceQuicklyAndDuringAReloadEndsWithTheSecondFile) {
  CMainFrame* pFrame = Start();
  m_strChooseResults = m_strResults;
  pFrame->ResultsBar()->LoadButton()->click();
  ASSERT_TRUE(WaitForRow(pFrame, 0));
  // While the analysis page reloads, Load results waits; Open does not.
  pFrame->AnalysisMapView()->ReloadMap();
  // The enabled state is refreshed by this call; without it the button could still show its state
  // from before the reload.
  pFrame->UpdateCommandUI();
  EXPECT_FALSE(pFrame->ResultsBar()->LoadButton()->isEnabled());
  const QString strSecond = m_dir.filePath(QStringLiteral("second.mwr"));
  int nExit = -1;
  // A run with --max 1 instead of 2 provides the second file, whose own rows are read below as the
  // expected ones.
  RunTool(QStringLiteral(MW_CLI_PATH),
          {QStringLiteral("simulate"), m_strProject, QStringLiteral("--max"), QStringLiteral("1"),
           QStringLiteral("--save-results"), strSecond},
          &nExit);
  ASSERT_EQ(nExit, 0);
  // The two files are opened back to back with no wait between them. The first load may still be
  // under way when the second arrives, and its rows must not appear in the end.
  EXPECT_TRUE(pFrame->Document()->OpenDocumentFile(m_strResults.toStdString()));
  EXPECT_TRUE(pFrame->Document()->OpenDocumentFile(strSecond.toStdString()));
  // Both expected values move to the second file before ExpectFileShown, which would otherwise
  // wait for the first file's links.
  m_strResults = strSecond;
  m_cliResults = RunJson({QStringLiteral("results"), m_strResults, QStringLiteral("--json")});
  ExpectFileShown(pFrame);
  EXPECT_EQ(pFrame->ResultsBar()->Results().n_rows,
            static_cast<arma::uword>(m_cliResults[QStringLiteral("rows")].toArray().size()));
  EXPECT_EQ(pFrame->Document()->Title(), "second.mwr");
  EXPECT_TRUE(m_aMessages.empty());

  // File > New deletes the project's copy and the analysis map's network
  // with the panel's results: the reloaded analysis map shows no network.
  pFrame->UpdateCommandUI();
  ASSERT_TRUE(pFrame->Action(ID_FILE_NEW)->isEnabled());
  pFrame->Action(ID_FILE_NEW)->trigger();
  EXPECT_EQ(pFrame->ResultsSide()->AnalysisNetwork(), nullptr);
  EXPECT_EQ(pFrame->ResultsBar()->Results().n_rows, 0u);
  EXPECT_EQ(pFrame->ResultsBar()->List()->model()->rowCount(), 0);
  EXPECT_EQ(pFrame->Document()->GetCurrentNetwork()->m_strName, "Netzwerk_#1");
  CIEView& view = *pFrame->AnalysisMapView();
  // The panel is emptied at once, but the page reloads in its own time. Markers are counted only
  // after the page has loaded and the report says that no results are loaded.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return view.IsPageLoaded() &&
               OutputGroups().BuildText(kOutputGroupAnalysis) ==
                   std::optional<std::string>(LoadLocalisedString(res::IDS_NORESULTSLOADED));
      },
      120000));
  EXPECT_EQ(Eval(view, QStringLiteral("markers.length")).toInt(), 0);
  EXPECT_TRUE(view.Links().IsEmpty());
  EXPECT_FALSE(pFrame->ResultsBar()->ShownResult().has_value());
}

TEST_F(AnalysisMapTest, ClosingWhileTheAnalysisPageLoadsWaitsUntilItIsIdle) {
  CMainFrame* pFrame = Start();
  m_strChooseResults = m_strResults;
  pFrame->ResultsBar()->LoadButton()->click();
  ASSERT_TRUE(WaitForRow(pFrame, 0));
  // The planning page must be loaded too, so that the refused close below comes from the analysis
  // page alone.
  ASSERT_TRUE(QTest::qWaitFor([&] { return pFrame->PlanningMapView()->IsPageLoaded(); }, 120000));
  // The spy is attached before the reload, so a loadStarted sent during that call isn't missed.
  QSignalSpy started(pFrame->AnalysisMapView(), &QWebEngineView::loadStarted);
  pFrame->AnalysisMapView()->ReloadMap();
  // The count is looked at first because wait() returns only for a signal that arrives after it's
  // called.
  ASSERT_TRUE(started.count() > 0 || started.wait(30000));
  // The first close is refused but remembered: the window must disappear later without a second
  // call.
  EXPECT_FALSE(pFrame->close());
  EXPECT_TRUE(pFrame->isVisible());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !pFrame->isVisible(); }, 60000));
}

// Damaged results files from the panel: the message of each (or none), an
// empty untitled project, and Load results enabled again.
TEST_F(AnalysisMapTest, DamagedResultsFilesGiveTheMessagesOfTheFailureTable) {
  CMainFrame* pFrame = Start();
  const std::vector<uint8_t> whole = ReadWholeFile(m_strResults.toStdString());
  // The same file with its matrix block no longer a matrix stream.
  std::vector<uint8_t> garbled = whole;
  // Locates the matrix block by its text header, since its offset in the file isn't fixed here.
  const std::string strField = "ARMA_FLD_BIN";
  const auto itField =
      std::search(garbled.begin(), garbled.end(), strField.begin(), strField.end());
  ASSERT_NE(itField, garbled.end());
  // Turns "ARMA_FLD_BIN" into "XXXX_FLD_BIN". The length stays the same, so the data after it
  // keeps its position and only the header is damaged.
  std::fill(itField, itField + 4, static_cast<uint8_t>('X'));
  // A null pszMessage means that the load must fail without a message. For the last case, a tag of
  // n characters makes the cut n + 23 bytes long: 1 + n + 12 for the trailing run settings, and 10
  // more to reach into the record before them.
  struct {
    const char* pszName;
    std::vector<uint8_t> bytes;
    const char* pszMessage;
  } aCases[] = {
      {"truncated.mwr", std::vector<uint8_t>(whole.begin(), whole.begin() + 100), nullptr},
      {"garbage.mwr", std::vector<uint8_t>(200, 0xA5), nullptr},
      {"garbled.mwr", garbled, "field::operator(): index out of bounds"},
      // Cut inside the network record (the run settings follow it).
      {"short.mwr",
       std::vector<uint8_t>(whole.begin(),
                            whole.end() - 10 - (1 + std::strlen(kRunSettingsTag) + 3 * 4)),
       nullptr},
  };
  for (const auto& c : aCases) {
    SCOPED_TRACE(c.pszName);
    // Messages pile up over the loop, so they're cleared for each case.
    m_aMessages.clear();
    // Opening a good project first gives each case something to replace; the "Untitled" check
    // below then shows that the failed load cleared it.
    ASSERT_TRUE(pFrame->Document()->OpenDocumentFile(m_strProject.toStdString()));
    const QString strPath = m_dir.filePath(QString::fromLatin1(c.pszName));
    WriteFileAtomically(strPath.toStdString(), c.bytes);
    m_strChooseResults = strPath;
    pFrame->UpdateCommandUI();
    // Waits until the button is enabled, because a click on a disabled button does nothing and the
    // checks would then judge a load that never began.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return pFrame->ResultsBar()->LoadButton()->isEnabled(); }, 30000));
    pFrame->ResultsBar()->LoadButton()->click();
    if (c.pszMessage != nullptr) {
      // The damaged file is named first, the table's text follows.
      EXPECT_EQ(m_aMessages,
                (std::vector<std::string>{FormatLocalised(
                    "IDS_RESULTS_DAMAGED", strPath.toStdString(), std::string(c.pszMessage))}));
    } else {
      EXPECT_TRUE(m_aMessages.empty());
    }
    EXPECT_EQ(pFrame->Document()->Title(), "Untitled");
    EXPECT_EQ(pFrame->ResultsBar()->Results().n_rows, 0u);
    EXPECT_EQ(pFrame->ResultsBar()->List()->model()->rowCount(), 0);
    // The button may still be disabled while a map page is loading, so that state is accepted.
    // What must not remain is the loading flag tested next.
    EXPECT_TRUE(pFrame->ResultsBar()->LoadButton()->isEnabled() ||
                !pFrame->ResultsBar()->IsMapLoaded());
    EXPECT_FALSE(pFrame->ResultsBar()->IsLoading());
  }
}

// The DI commands draw on the planning map what `meshwright-cli di` lists
// for the same project and file.
class DiCommandTest : public AnalysisMapTest, public testing::WithParamInterface<const char*> {};

// Runs once per mode. The expected links are built from the command line's node indexes and the
// coordinates in the open project, then compared with the planning map after the matching button
// is clicked.
TEST_P(DiCommandTest, DrawsTheLinksOfTheCommandLine) {
  const QString strMode = QString::fromLatin1(GetParam());
  CMainFrame* pFrame = Start();
  ASSERT_TRUE(pFrame->Document()->OpenDocumentFile(m_strProject.toStdString()));
  // Serials 1 ... 6: node 1 is the root; a chain of routes with neighbour
  // reports, one neighbour unknown to the project.
  const QString strDi = m_dir.filePath(QStringLiteral("dag.csv"));
  // Serial 77 in the third row has no node in a six-node town, which brings about the mismatch
  // message compared below. The temporary stream closes the file at the end of the statement,
  // before the tool reads it.
  std::ofstream(strDi.toStdString()) << "1;0\n"
                                        "2;1;1/150;3/300;\n"
                                        "3;2;2/200;4/140;77/128;\n"
                                        "4;3;3/160;5/500;\n"
                                        "5;1;1/700;6/260;\n"
                                        "6;5;5/130;\n";
  // The mismatch message in the language of the desktop program under test.
  const QJsonObject cli =
      RunJson({QStringLiteral("--lang"), QStringLiteral("eng"), QStringLiteral("di"), m_strProject,
               strDi, QStringLiteral("--mode"), strMode, QStringLiteral("--json")});
  const CNetwork& network = *pFrame->Document()->GetCurrentNetwork();
  CQXDrawLinkArray expected;
  for (const QJsonValue& v : cli[QStringLiteral("links")].toArray()) {
    const QJsonObject l = v.toObject();
    // "from" and "to" are indexes into the project's node list, not the serials written in the CSV
    // file.
    const CNetworkNode& from =
        *network.Node(static_cast<size_t>(l[QStringLiteral("from")].toInt()));
    const CNetworkNode& to = *network.Node(static_cast<size_t>(l[QStringLiteral("to")].toInt()));
    expected.Add(_tagDrawLink(from.m_dLatitude, from.m_dLongitude, to.m_dLatitude, to.m_dLongitude,
                              l[QStringLiteral("strokeColor")].toString().toStdString(),
                              l[QStringLiteral("strokeOpacity")].toDouble(),
                              l[QStringLiteral("strokeWeight")].toDouble()));
  }
  // Rules out a pass in which neither side has links.
  ASSERT_FALSE(expected.IsEmpty());
  const LinkBox box = BoxOf(cli[QStringLiteral("boundingBox")].toObject());

  m_strChooseDi = strDi;
  pFrame->ShowNavigationTab(pFrame->NavigationBar()->IndexOf(pFrame->ResultsBar()));
  CResultsBar* pBar = pFrame->ResultsBar();
  // "routes" belongs to the ShowDags button, "connections" to the ShowAllDags button.
  QPushButton* pButton =
      strMode == QStringLiteral("routes") ? pBar->ShowDagsButton() : pBar->ShowAllDagsButton();
  // Opening the project reloaded the map; the commands wait for it.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // Called on each poll because the button's enabled state changes only when the commands
        // are refreshed.
        pFrame->UpdateCommandUI();
        return pButton->isEnabled();
      },
      120000));
  pButton->click();
  EXPECT_EQ(m_aFilters, (std::vector<std::string>{"DAGInfo (*.csv)"}));
  // Exactly one message, with the same wording as the command line's "missing" text. That is why
  // the tool was run in English above.
  EXPECT_EQ(m_aMessages,
            (std::vector<std::string>{cli[QStringLiteral("missing")].toString().toStdString()}));
  CIEView& view = *pFrame->PlanningMapView();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return view.Links() == expected && view.LinkBoundingBox() == box; }, 30000));
  // Drawing DI links must leave the planning map, the first tab, in front.
  EXPECT_EQ(pFrame->TopView()->currentIndex(), 0);
  EXPECT_TRUE(PageTileShows(view, expected, box));
  // The root is marked as aggregation node; the others are not.
  const int nRoot = cli[QStringLiteral("roots")].toArray()[0].toInt();
  // Checks the first root against one other node: marker 0, or marker 1 when the root itself is 0.
  EXPECT_TRUE(test::WaitForScript(
      view, QStringLiteral("markers[%1].aggregation && !markers[%2].aggregation")
                .arg(nRoot)
                .arg(nRoot == 0 ? 1 : 0)));
}

// Names each case after its mode, so that a failing run reads ".../routes" or ".../connections"
// instead of a number.
INSTANTIATE_TEST_SUITE_P(Modes, DiCommandTest, testing::Values("routes", "connections"),
                         [](const auto& tpi) { return std::string(tpi.param); });

}  // namespace
}  // namespace mw

#endif
