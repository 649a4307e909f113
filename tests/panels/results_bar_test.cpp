// The network analysis panel with a fake host: loading results (order of
// the steps, the save-changes question, every failure of the reader),
// stepping through the rows, the output text, the enabling rules and the
// DI commands on the planning map.
#include "panels/results_bar.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <cstring>
#include <fstream>
#include <functional>

#include "fake_results_host.h"
#include "panels/results_view.h"
#include "resources/string_table.h"
#include "runs/di_file.h"
#include "text/string_store.h"

namespace mw {
namespace {

using test::CFakeResultsHost;
using test::FileWithBlock;
using test::MakeRanks;
using test::MakeRows;
using test::MakeTown;
using test::WriteBytes;

// Each test gets its own fixture object, and so a new temporary folder, fake host and bar. No test
// depends on files or counters left by another; only the string store's language is shared between
// them.
class ResultsBarTest : public ::testing::Test {
 protected:
  // A failed ASSERT here ends SetUp, and googletest then skips the test body, so no test runs
  // without a usable folder.
  void SetUp() override {
    // The expected texts are English, and some tests switch the store to German, so the language
    // is set again before each test.
    StringStore().SetLanguage("eng");
    ASSERT_TRUE(m_dir.isValid());
    m_pBar = std::make_unique<CResultsBar>(&m_host);
    // Bar and host point at each other. The host's pointer can be filled in only after the bar has
    // been built on the host.
    m_host.m_pBar = m_pBar.get();
  }

  // A results file of nRows rows for a town of n nodes.
  std::string WriteResults(const std::string& strName, size_t nRows, size_t n,
                           const std::string& strTown = "Town") {
    // Rows and network are made for the same n, so the file is consistent. The damage cases that
    // need a mismatch put their bytes together themselves.
    const auto pTown = MakeTown(n, strTown);
    return WriteBytes(m_dir, strName,
                      WriteResultsBytes(MakeRows(nRows, n), MakeRanks(nRows), pTown.get()));
  }
  // Copies by iterator range, so zero bytes inside the string reach the file as well.
  std::string WriteText(const std::string& strName, const std::string& strText) {
    return WriteBytes(m_dir, strName, std::vector<uint8_t>(strText.begin(), strText.end()));
  }
  // Reads the column through the view's model as the text a user would see, from the top row to
  // the last. An empty list gives an empty vector.
  std::vector<std::string> ListColumn(int nColumn) const {
    std::vector<std::string> a;
    for (int i = 0; i < m_pBar->List()->model()->rowCount(); ++i)
      a.push_back(m_pBar->List()->model()->index(i, nColumn).data().toString().toStdString());
    return a;
  }
  // This is the current item of the view, not its highlighted selection, so it survives
  // clearSelection(). It is -1 when there is no current item.
  int SelectedRow() const { return m_pBar->List()->currentIndex().row(); }

  QTemporaryDir m_dir;
  CFakeResultsHost m_host;
  // Declared after the host so that it is destroyed first; the bar holds a pointer to m_host.
  std::unique_ptr<CResultsBar> m_pBar;
};

TEST_F(ResultsBarTest, LoadResultsResetsTheProjectShowsTheStoredNetworkAndRowZero) {
  // A project is already open, so the load has something to ask about and to replace. The file has
  // 3 rows for 4 nodes, which keeps the two counts apart in the checks below.
  m_host.m_pProject = MakeTown(2, "Planned");
  m_host.m_strResultsFile = WriteResults("town.mwr", 3, 4);
  m_pBar->LoadResults();

  EXPECT_EQ(m_host.m_nSaveQuestions, 1);
  EXPECT_EQ(m_host.m_nResets, 1);
  ASSERT_NE(m_host.m_pAnalysisNetwork, nullptr);
  EXPECT_EQ(m_host.m_pAnalysisNetwork->m_strName, "Town");
  // The project holds a copy of its own, not the analysis map's object.
  ASSERT_NE(m_host.m_pProject, nullptr);
  EXPECT_NE(m_host.m_pProject.get(), m_host.m_pAnalysisNetwork.get());
  // The nodes point back to their network. After copying, these pointers must lead to the copy;
  // otherwise the project would reach into the analysis map's object.
  EXPECT_EQ(m_host.m_pProject->m_aNodes[1]->m_pNetwork, m_host.m_pProject.get());
  EXPECT_EQ(m_pBar->Results().n_rows, 3u);
  EXPECT_EQ(m_pBar->ResultsPath(), *m_host.m_strResultsFile);
  EXPECT_FALSE(m_pBar->IsLoading());

  // Names from the stored network, ranks as whole numbers.
  EXPECT_EQ(ListColumn(0), (std::vector<std::string>{"1", "2", "3"}));
  // The test rows aggregate at the node with the row's own index, so row 0 names node 0 (Pump) and
  // row 2 names Node_2.
  EXPECT_EQ(ListColumn(1), (std::vector<std::string>{"Pump", "Node_1", "Node_2"}));
  EXPECT_EQ(ListColumn(2), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(m_pBar->CurrentIndex(), 0);
  EXPECT_EQ(SelectedRow(), 0);

  // Busy, the aggregation marks at once, then links with the marks, idle.
  EXPECT_EQ(m_host.m_analysis.Kinds(), "busy draw draw idle");
  const auto& marks = *m_host.m_analysis.m_aPosted[1].m_pBlock;
  EXPECT_TRUE(marks.m_aLinks.IsEmpty());
  EXPECT_EQ(marks.m_aAggregationIndices, (std::vector<int32_t>{0}));
  const test::SPosted& links = m_host.m_analysis.m_aPosted[2];
  EXPECT_EQ(links.m_pBlock->m_aAggregationIndices, (std::vector<int32_t>{0}));
  ASSERT_TRUE(links.m_box.has_value());
  EXPECT_EQ(*links.m_box, NetworkBoundingBox(*m_host.m_pAnalysisNetwork));
  // The expected links are built from row 0 of the loaded set with the panel's own helper. The
  // last argument is the stroke opacity, which is checked link by link below.
  const CQXDrawLinkArray expected = BuildResultLinks(
      m_pBar->Results()(0, 1), m_pBar->Results()(0, 2), *m_host.m_pAnalysisNetwork, 0.1);
  EXPECT_EQ(links.m_pBlock->m_aLinks, expected);
  // Without this check the comparison above would also pass if both lists were empty.
  ASSERT_FALSE(expected.IsEmpty());
  for (const _tagDrawLink& l : links.m_pBlock->m_aLinks) EXPECT_DOUBLE_EQ(l.strokeOpacity, 0.1);
  // Nothing reaches the planning map.
  EXPECT_TRUE(m_host.m_planning.m_aPosted.empty());

  const auto shown = m_pBar->ShownResult();
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->m_nRow, 0u);
  EXPECT_EQ(shown->m_pNetwork, m_host.m_pAnalysisNetwork.get());
  // One matrix row for each of the 4 nodes of the stored town.
  EXPECT_EQ(shown->m_pLinkFlows->n_rows, 4u);
}

TEST_F(ResultsBarTest, TheOutputTextNamesRowFileNetworkLimitsAndDataRate) {
  m_host.m_strResultsFile = WriteResults("town.mwr", 2, 3);
  m_pBar->LoadResults();
  // Loading shows row 0 and this step moves to row 1, which the text counts from one as "Result 2
  // of 2".
  m_pBar->Next();
  // The network record keeps the minimum and sets maximum 1 and 100 bit/s.
  // The two formats in the current language around the names; the store
  // writes their line breaks as CR LF, the plain "\n" stays.
  EXPECT_EQ(
      m_host.AnalysisText(),
      FormatLocalised(res::IDS_OUTPUTPANE_TEXT, 2, 2, m_pBar->MinCutEdges()) + ": Node_1\n" +
          FormatLocalised(res::IDS_OUTPUTPANE_TEXT2, *m_host.m_strResultsFile, "Town", 1, 1, 100));
  // The comparison above uses the same format strings as the panel and would miss a wrong string
  // in the table. These literal pieces pin the English wording itself.
  EXPECT_NE(m_host.AnalysisText().find("Result 2 of 2."), std::string::npos);
  EXPECT_NE(m_host.AnalysisText().find(
                "\r\nFilename: " + *m_host.m_strResultsFile +
                "\r\nNetwork: Town\r\nNumber of aggregation nodes: 1-1\r\nData rate: 100 Bits/s"),
            std::string::npos);
  EXPECT_EQ(m_pBar->MinCutEdges(), 2u);  // a complete graph of 3 nodes: a node's 2 links
  // Nothing is shown again between the switch and the reading. The text must therefore follow the
  // current language and cannot be a finished string kept from the last Next().
  StringStore().SetLanguage("deu");
  EXPECT_NE(m_host.AnalysisText().find("Ergebnis 2 von 2."), std::string::npos);
  StringStore().SetLanguage("eng");
}

// The steps run after a load that has already shown row 0. Both expected rows count from zero and
// describe the state after the last step.
struct SStepCase {
  const char* pszName;
  std::vector<std::string> aSteps;  // "next", "prev", "list N"
  int nShownRow;
  int nSelectedRow;
};
// googletest finds this by argument-dependent lookup and prints the case name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const SStepCase& c, std::ostream* os) {
  *os << c.pszName;
}

class ResultsBarStepTest : public ResultsBarTest, public testing::WithParamInterface<SStepCase> {};

TEST_P(ResultsBarStepTest, NextPreviousAndDoubleClickShowTheirRow) {
  const SStepCase& c = GetParam();
  // The three.mwr file has exactly three rows; the wrap-around cases in the table count on that.
  m_host.m_strResultsFile = WriteResults("three.mwr", 3, 3);
  m_pBar->LoadResults();
  for (const std::string& s : c.aSteps) {
    if (s == "next") {
      m_pBar->Next();
    } else if (s == "prev") {
      m_pBar->Previous();
    } else {
      // The number starts after the five characters of "list ", so "list 2" gives row 2.
      const int nRow = std::stoi(s.substr(5));
      // The planner's click selects the item before the double-click lands.
      m_pBar->List()->setCurrentIndex(m_pBar->List()->model()->index(nRow, 0));
      // Removes the highlight but leaves the current item in place. SelectedRow() then shows
      // whether ShowRowFromList() keeps the item that was clicked.
      m_pBar->List()->clearSelection();
      m_pBar->ShowRowFromList(nRow);
    }
  }
  const auto shown = m_pBar->ShownResult();
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(static_cast<int>(shown->m_nRow), c.nShownRow);
  // The last draw carries the marks of the row shown, and in the test rows the aggregation index
  // equals the row number.
  EXPECT_EQ(m_host.m_analysis.LastDraw()->m_pBlock->m_aAggregationIndices,
            (std::vector<int32_t>{c.nShownRow}));
  EXPECT_EQ(SelectedRow(), c.nSelectedRow);
}

// The two directions differ at the ends. From row 0, three times Next goes 1, 2 and back to 0,
// while Previous on row 0 stays there instead of jumping to row 2. Next after a double-click
// continues from the clicked row, so "list 1" and "next" end on row 2.
INSTANTIATE_TEST_SUITE_P(
    Steps, ResultsBarStepTest,
    testing::Values(SStepCase{"AfterLoadRowZero", {}, 0, 0},
                    SStepCase{"NextShowsRowOne", {"next"}, 1, 1},
                    SStepCase{"NextWrapsAfterTheLastRow", {"next", "next", "next"}, 0, 0},
                    SStepCase{"PreviousStaysOnTheFirstRow", {"prev"}, 0, 0},
                    SStepCase{"PreviousFromTheLastRow", {"next", "next", "prev"}, 1, 1},
                    SStepCase{"DoubleClickShowsItsRowAndKeepsTheClickedItem", {"list 2"}, 2, 2},
                    SStepCase{"NextAfterDoubleClick", {"list 1", "next"}, 2, 2}),
    [](const auto& tpi) { return std::string(tpi.param.pszName); });

// The first load succeeds and the second is refused at the question, so the checks compare against
// a panel that is really filled.
TEST_F(ResultsBarTest, CancelAtTheSaveQuestionLeavesProjectAndPanelAndEnablesLoadAgain) {
  m_host.m_strResultsFile = WriteResults("first.mwr", 2, 3);
  m_pBar->LoadResults();
  // Kept as an address, because an equal copy in its place would also mean that the project had
  // been replaced.
  CNetwork* pProject = m_host.m_pProject.get();
  const int nResets = m_host.m_nResets;
  m_host.m_bAnswerSave = false;
  // Row count, node count and name all differ from the first file, so any part of it that got
  // through would show up below.
  m_host.m_strResultsFile = WriteResults("second.mwr", 4, 5, "Other");
  m_pBar->LoadResults();
  EXPECT_EQ(m_host.m_aMessages, (std::vector<std::string>{"error will not proceed"}));
  EXPECT_EQ(m_host.m_nResets, nResets);
  EXPECT_EQ(m_host.m_pProject.get(), pProject);
  EXPECT_EQ(m_host.m_pAnalysisNetwork->m_strName, "Town");
  EXPECT_EQ(m_pBar->Results().n_rows, 2u);
  EXPECT_EQ(m_pBar->List()->model()->rowCount(), 2);
  EXPECT_TRUE(m_pBar->LoadButton()->isEnabled());
}

// Loading by path skips both the file dialog and the save question. The dialog answer is set to
// "cancelled", so a load that went through the dialog would fail here.
TEST_F(ResultsBarTest, GivenFileIsLoadedWithoutDialogAndWithoutTheQuestion) {
  const std::string strPath = WriteResults("given.mwr", 2, 3);
  m_host.m_strResultsFile = std::nullopt;  // a dialog would be cancelled
  EXPECT_TRUE(m_pBar->LoadGivenFile(strPath));
  EXPECT_EQ(m_host.m_nSaveQuestions, 0);
  EXPECT_EQ(m_pBar->Results().n_rows, 2u);
  EXPECT_EQ(m_pBar->ResultsPath(), strPath);
}

TEST_F(ResultsBarTest, CancelledDialogOrMissingFileChangesNothing) {
  m_host.m_pProject = MakeTown(3, "Planned");
  m_pBar->LoadResults();  // dialog cancelled
  // A path that was chosen but does not exist must be noticed before the question and the reset;
  // both counters stay at zero and the planned project survives.
  m_host.m_strResultsFile = m_dir.filePath(QStringLiteral("missing.mwr")).toStdString();
  m_pBar->LoadResults();
  EXPECT_EQ(m_host.m_nSaveQuestions, 0);
  EXPECT_EQ(m_host.m_nResets, 0);
  EXPECT_TRUE(m_host.m_aMessages.empty());
  ASSERT_NE(m_host.m_pProject, nullptr);
  EXPECT_EQ(m_host.m_pProject->m_strName, "Planned");
  EXPECT_TRUE(m_pBar->LoadButton()->isEnabled());
}

// Every failure of reading, from damaged files: the message (or none) and
// what the panel keeps. The project is always reset first.
struct SDamageCase {
  // One damaged file and its expected outcome. The make function builds the bytes only when the
  // test runs. The message is the reader's part alone; the test wraps it in the text that names
  // the file. bKeepsPrevious says whether the results loaded before stay in the panel.
  const char* pszName;
  std::function<std::vector<uint8_t>()> make;
  const char* pszMessage;  // nullptr: no message
  bool bKeepsPrevious;
};
void PrintTo(const SDamageCase& c, std::ostream* os) {
  *os << c.pszName;
}

std::vector<uint8_t> Text(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

std::vector<SDamageCase> DamageCases() {
  // Static because the lambdas run long after this function has returned. A static needs no
  // capture and is still alive then; a local captured by reference would be gone.
  static const auto pTown = MakeTown(3);
  return {
      {"TruncatedBlock",
       [] {
         std::vector<uint8_t> b = WriteResultsBytes(MakeRows(1, 3), MakeRanks(1), pTown.get());
         // Keeps the first 120 bytes only, so the data ends early. This failure empties the panel
         // without a message.
         b.resize(120);
         return b;
       },
       nullptr, false},
      {"RanksMissing",
       [] {
         std::vector<uint8_t> block = BuildResultsMatrixBlock(MakeRows(1, 3), MakeRanks(1));
         // Cuts off the whole rank vector from the end: its Armadillo header, the size line "1 1"
         // for one row, and one 8-byte double. The result matrices before it stay complete. This
         // is the only case in which the earlier results are kept.
         block.resize(block.size() - 8 - std::strlen("ARMA_MAT_BIN_FN008\n1 1\n"));
         return FileWithBlock(block, pTown.get());
       },
       "Mat::load(): incorrect header or truncated data", true},
      {"NoRow",
       [] {
         // A well-formed set with no rows. It fails when row 0 is accessed, hence the bounds
         // message from the field.
         return FileWithBlock(BuildResultsMatrixBlock(SimulationResultSet(0, 4), arma::vec()),
                              pTown.get());
       },
       "field::operator(): index out of bounds", false},
      {"NotAMatrixStream",
       [] { return FileWithBlock(Text("binary garbage \x01\x02\xff"), pTown.get()); },
       "field::operator(): index out of bounds", false},
      {"MinimumCutOfOneNode",
       [] {
         // Matrices of a single node, for which no minimum cut exists. The stored town has 3 nodes
         // and so does not fit either, but the expected message is that of the cut, which must
         // therefore be reached before the comparison with the network.
         SimulationResultSet t(1, 4);
         t.Cell(0, 0) = arma::mat(1, 1, arma::fill::zeros);
         t.Cell(0, 1) = arma::mat(1, 1, arma::fill::value(test::kNoLink));
         t.Cell(0, 2) = arma::mat(1, 1, arma::fill::zeros);
         t.Cell(0, 3) = arma::mat(1, 1, arma::fill::zeros);
         return FileWithBlock(BuildResultsMatrixBlock(t, arma::vec{1.0}), pTown.get());
       },
       "the input graph must have at least two vertices.", false},
      {"NoNetworkRecord",
       [] { return FileWithBlock(BuildResultsMatrixBlock(MakeRows(1, 3), MakeRanks(1)), nullptr); },
       nullptr, false},
      {"MatricesOfAnotherNetwork",
       [] {
         // Matrices for 3 nodes are stored with a town of 2. Two rows are damaged, but only the
         // first is reported, counted from one.
         const auto pSmall = MakeTown(2);
         return WriteResultsBytes(MakeRows(2, 3), MakeRanks(2), pSmall.get());
       },
       "Result 1 of the results file does not fit the network stored with it; the file is damaged.",
       false},
  };
}

class ResultsBarDamageTest : public ResultsBarTest,
                             public testing::WithParamInterface<SDamageCase> {};

TEST_P(ResultsBarDamageTest, ShowsItsMessageAndKeepsWhatTheTableSays) {
  const SDamageCase& c = GetParam();
  // A good load comes first, so that every case has earlier results, a list and a network that can
  // be kept or lost.
  m_host.m_strResultsFile = WriteResults("good.mwr", 2, 4, "Earlier");
  m_pBar->LoadResults();
  ASSERT_EQ(m_pBar->Results().n_rows, 2u);
  // Forget the posts of the good load; the exact sequence checked further down must begin after
  // it.
  m_host.m_analysis.m_aPosted.clear();

  m_host.m_strResultsFile = WriteBytes(m_dir, "damaged.mwr", c.make());
  m_pBar->LoadResults();
  // Nothing counts as shown after a failure, even where the earlier results stay in the panel.
  EXPECT_FALSE(m_pBar->ShownResult().has_value());
  // One reset for each of the two loads. The project is given up before the file has been read, so
  // a failed load leaves it empty.
  EXPECT_EQ(m_host.m_nResets, 2);
  EXPECT_EQ(m_host.m_pProject, nullptr);  // the project stays empty
  if (c.pszMessage != nullptr) {
    // The file is named before the reader's text.
    EXPECT_EQ(m_host.m_aMessages,
              (std::vector<std::string>{FormatLocalised(
                  "IDS_RESULTS_DAMAGED", *m_host.m_strResultsFile, std::string(c.pszMessage))}));
    EXPECT_NE(m_host.m_aMessages[0].find("is not a readable results file"), std::string::npos);
  } else {
    EXPECT_TRUE(m_host.m_aMessages.empty());
  }
  if (c.bKeepsPrevious) {
    EXPECT_EQ(m_pBar->Results().n_rows, 2u);
    EXPECT_EQ(m_pBar->List()->model()->rowCount(), 2);
    ASSERT_NE(m_host.m_pAnalysisNetwork, nullptr);
    EXPECT_EQ(m_host.m_pAnalysisNetwork->m_strName, "Earlier");
    // Once the reset map has placed the markers again, row 0 is shown.
    m_pBar->OnAnalysisMarkersLoaded();
    EXPECT_EQ(m_host.m_analysis.Kinds(), "busy draw draw idle");
    EXPECT_NE(m_host.AnalysisText().find("Network: Earlier"), std::string::npos);
  } else {
    EXPECT_EQ(m_pBar->Results().n_rows, 0u);
    EXPECT_EQ(m_pBar->List()->model()->rowCount(), 0);
    EXPECT_EQ(m_host.m_pAnalysisNetwork, nullptr);
    EXPECT_EQ(m_host.AnalysisText(), "");
    // With no rows left there is nothing to step to, while loading another file must stay possible
    // in both outcomes.
    EXPECT_FALSE(m_pBar->NextButton()->isEnabled());
  }
  EXPECT_TRUE(m_pBar->LoadButton()->isEnabled());
  EXPECT_FALSE(m_pBar->IsLoading());
}

INSTANTIATE_TEST_SUITE_P(Table, ResultsBarDamageTest, testing::ValuesIn(DamageCases()),
                         [](const auto& tpi) { return std::string(tpi.param.pszName); });

TEST_F(ResultsBarTest, ResetEmptiesResultsListAndReport) {
  m_host.m_strResultsFile = WriteResults("town.mwr", 2, 3);
  m_pBar->LoadResults();
  m_pBar->Reset();
  EXPECT_EQ(m_pBar->Results().n_rows, 0u);
  EXPECT_EQ(m_pBar->List()->model()->rowCount(), 0);
  EXPECT_EQ(m_pBar->CurrentIndex(), 0);
  EXPECT_EQ(m_host.AnalysisText(), "");
  EXPECT_FALSE(m_pBar->NextButton()->isEnabled());
  // Shown on an analysis map without results: nothing is loaded, which is
  // no verdict on a network.
  m_pBar->Next();
  // Next() on an empty set must not access a row; it writes this notice instead.
  EXPECT_EQ(m_host.AnalysisText(), LoadLocalisedString(res::IDS_NORESULTSLOADED));
  EXPECT_EQ(m_host.AnalysisText().find("No simulation results."), std::string::npos);
  // rfind with position 0 returns 0 only if the text begins with the phrase.
  EXPECT_EQ(m_host.AnalysisText().rfind("No results file is loaded", 0), 0u);
  StringStore().SetLanguage("deu");
  m_pBar->Next();
  EXPECT_EQ(m_host.AnalysisText().rfind("Keine Ergebnisdatei geladen", 0), 0u);
  StringStore().SetLanguage("eng");
  // The map must not be left busy when there was nothing to show.
  EXPECT_EQ(m_host.m_analysis.m_aPosted.back().m_strKind, "idle");
}

TEST_F(ResultsBarTest, AResultWithoutGoodMetricsReportsPacketRepetitionsAndDrawsNoLinks) {
  SimulationResultSet t = MakeRows(1, 3);
  // Sets every metric of the only result to 12, which the panel counts as too bad for a usable
  // link.
  t.Cell(0, 1).fill(12.0);
  const auto pTown = MakeTown(3);
  m_host.m_strResultsFile =
      WriteBytes(m_dir, "bad.mwr", WriteResultsBytes(t, MakeRanks(1), pTown.get()));
  m_pBar->LoadResults();
  EXPECT_EQ(m_host.AnalysisText(), "Network with very high package repetitions....");
  // Only the draw with the marks takes place. The second one, with the links, is missing, yet the
  // map still goes back to idle.
  EXPECT_EQ(m_host.m_analysis.Kinds(), "busy draw idle");
  EXPECT_EQ(SelectedRow(), 0);  // from refilling; the show itself selects nothing
  // Without an output pane the check is not made and the links are drawn.
  m_host.m_bHasOutput = false;
  m_host.m_analysis.m_aPosted.clear();
  // With a single row Next wraps to the same row, so the same bad result is shown again under the
  // new condition.
  m_pBar->Next();
  EXPECT_EQ(m_host.m_analysis.Kinds(), "busy draw draw idle");
  EXPECT_FALSE(m_host.m_analysis.LastDraw()->m_pBlock->m_aLinks.IsEmpty());
}

TEST_F(ResultsBarTest, EnablingFollowsResultsNodesAndTheMapThatCounts) {
  m_host.m_pProject = MakeTown(1);
  // The test changes the host's fields directly, which the bar cannot notice, so each change is
  // followed by a call to UpdateControls().
  m_pBar->UpdateControls();
  EXPECT_FALSE(m_pBar->NextButton()->isEnabled());
  EXPECT_FALSE(m_pBar->PreviousButton()->isEnabled());
  EXPECT_TRUE(m_pBar->LoadButton()->isEnabled());
  EXPECT_FALSE(m_pBar->ShowDagsButton()->isEnabled());  // one node
  m_host.m_pProject = MakeTown(2);
  m_pBar->UpdateControls();
  EXPECT_TRUE(m_pBar->ShowDagsButton()->isEnabled());
  EXPECT_TRUE(m_pBar->ShowAllDagsButton()->isEnabled());
  // The project still has its two nodes, so the buttons can go off only because the planning map
  // is not ready.
  m_host.m_bPlanningReady = false;
  m_pBar->UpdateControls();
  EXPECT_FALSE(m_pBar->ShowDagsButton()->isEnabled());
  EXPECT_FALSE(m_pBar->LoadButton()->isEnabled());

  // The planning map stays ready from here to the end. When the buttons go off again below, the
  // analysis map alone is the reason.
  m_host.m_bPlanningReady = true;
  m_host.m_strResultsFile = WriteResults("town.mwr", 2, 3);
  m_pBar->LoadResults();
  EXPECT_TRUE(m_pBar->NextButton()->isEnabled());
  EXPECT_TRUE(m_pBar->ShowDagsButton()->isEnabled());
  // Once the analysis map exists its own page decides, also for the DI commands.
  m_host.m_analysis.m_bLoaded = false;
  m_pBar->UpdateControls();
  EXPECT_FALSE(m_pBar->NextButton()->isEnabled());
  EXPECT_FALSE(m_pBar->PreviousButton()->isEnabled());
  EXPECT_FALSE(m_pBar->LoadButton()->isEnabled());
  EXPECT_FALSE(m_pBar->ShowDagsButton()->isEnabled());
}

TEST_F(ResultsBarTest, ControlsCarryTheirCaptionsAndAccessibleNames) {
  struct {
    QPushButton* pButton;
    const char* pszText;
  } aButtons[] = {{m_pBar->ShowDagsButton(), "Load DI-files (show routes)"},
                  {m_pBar->ShowAllDagsButton(), "Load DI-files (show connections)"},
                  {m_pBar->LoadButton(), "Load results"},
                  {m_pBar->NextButton(), "Next"},
                  {m_pBar->PreviousButton(), "Previous result"}};
  for (const auto& b : aButtons) {
    EXPECT_EQ(b.pButton->text().toStdString(), b.pszText);
    EXPECT_EQ(b.pButton->accessibleName().toStdString(), b.pszText);
    EXPECT_FALSE(b.pButton->toolTip().isEmpty());
    // Milliseconds, so each tooltip stays for 20 seconds.
    EXPECT_EQ(b.pButton->toolTipDuration(), 20000);
  }
  // The group boxes have no accessor and are found by object name, so these names have to stay as
  // they are in the panel.
  EXPECT_EQ(m_pBar->findChild<QGroupBox*>(QStringLiteral("ctl1122"))->title(),
            QStringLiteral("Measurement results"));
  EXPECT_EQ(m_pBar->findChild<QGroupBox*>(QStringLiteral("ctl1121"))->title(),
            QStringLiteral("Simulation results"));
  EXPECT_EQ(m_pBar->List()->model()->headerData(1, Qt::Horizontal).toString(),
            QStringLiteral("Aggregation nodes"));
  EXPECT_FALSE(m_pBar->List()->accessibleName().isEmpty());
  StringStore().SetLanguage("deu");
  // Captions and column headings are stored in the widgets; this call writes them anew from the
  // store after the language has changed.
  m_pBar->SetLanguage();
  EXPECT_EQ(m_pBar->LoadButton()->text(), QStringLiteral("Ergebnisse laden"));
  EXPECT_EQ(m_pBar->List()->model()->headerData(2, Qt::Horizontal).toString(),
            QStringLiteral("Rang"));
  StringStore().SetLanguage("eng");
}

// --- DI commands -------------------------------------------------------

class ResultsBarDiTest : public ResultsBarTest {
 protected:
  void SetUp() override {
    // The base must run first, because it creates the bar and links it to the host.
    ResultsBarTest::SetUp();
    m_host.m_pProject = MakeTown(4);  // serials 101 ... 104
  }
};

TEST_F(ResultsBarDiTest, RoutesAndConnectionsDrawTheDiViewOnThePlanningMap) {
  // 104 hears nobody and reports no parent: the root; 102 lists an unknown
  // neighbour 999 twice.
  const std::string strText =
      "101;104;102/128;103/256;\n102;101;101/160;999/128;999/300;\n103;101;101/200;\n104;0\n";
  m_host.m_strDiFile = WriteText("dag.csv", strText);
  for (const EDiMode eMode : {EDiMode::kRoutes, EDiMode::kConnections}) {
    // Both modes run on the same host, so posts and messages are cleared to check each mode alone.
    m_host.m_planning.m_aPosted.clear();
    m_host.m_aMessages.clear();
    m_pBar->ShowDiFile(eMode);
    const DiLinkMatrices matrices = BuildDiMatrices(ParseDiText(strText), *m_host.m_pProject);
    const SDiDrawing expected = BuildDiDrawing(matrices, *m_host.m_pProject, eMode, nullptr);
    // Node 999 appears twice in the line of 102 but is named once. The message does not stop the
    // drawing of the links that did match.
    EXPECT_EQ(m_host.m_aMessages,
              (std::vector<std::string>{
                  "The serial numbers in the DI-file do not match the serial numbers of the "
                  "configured nodes - at least one value from file is missing (ID=999)."}));
    // The first draw carries no links and no marks and so empties the map; the second brings the
    // new picture.
    ASSERT_EQ(m_host.m_planning.Kinds(), "draw draw");
    const auto& first = *m_host.m_planning.m_aPosted[0].m_pBlock;
    EXPECT_TRUE(first.m_aLinks.IsEmpty());
    EXPECT_TRUE(first.m_aAggregationIndices.empty());
    const test::SPosted& drawn = m_host.m_planning.m_aPosted[1];
    EXPECT_EQ(drawn.m_pBlock->m_aLinks, expected.m_block.m_aLinks);
    // Serial 104 is the fourth node, index 3, and is marked as the root.
    EXPECT_EQ(drawn.m_pBlock->m_aAggregationIndices, (std::vector<int32_t>{3}));
    EXPECT_EQ(drawn.m_box, std::optional<LinkBox>(NetworkBoundingBox(*m_host.m_pProject)));
    EXPECT_TRUE(m_host.m_analysis.m_aPosted.empty());
  }
  EXPECT_EQ(m_host.m_nPlanningTabShown, 2);
  // Routes weigh 10 in routes mode and 3 in connections mode: the two lists differ.
  m_host.m_planning.m_aPosted.clear();
  m_pBar->ShowDiFile(EDiMode::kRoutes);
  // Copied before the next call, because LastDraw() gives the connections afterwards.
  const CQXDrawLinkArray routes = m_host.m_planning.LastDraw()->m_pBlock->m_aLinks;
  m_pBar->ShowDiFile(EDiMode::kConnections);
  EXPECT_FALSE(routes == m_host.m_planning.LastDraw()->m_pBlock->m_aLinks);
}

TEST_F(ResultsBarDiTest, OnlyBadMetricsReportPacketRepetitionsInBothReportsAndDrawNothing) {
  // Both serials are configured, so there is no mismatch message. The metrics 1400 and 1500 are
  // too bad to draw, while the 128 to 300 of the test above are accepted.
  m_host.m_strDiFile = WriteText("bad.csv", "101;102;102/1400;\n102;101;101/1500;\n");
  m_pBar->ShowDiFile(EDiMode::kRoutes);
  // This single draw is the one that empties the map; an earlier picture would not remain beside
  // the report.
  EXPECT_EQ(m_host.m_planning.Kinds(), "draw");
  EXPECT_TRUE(m_host.m_aMessages.empty());
  EXPECT_EQ(m_host.AnalysisText(), "Network with very high package repetitions....");
  EXPECT_EQ(m_host.PlanningText(), "Network with very high package repetitions....");
}

// A count of 1 in nDraws means the map was only emptied; 2 means that links were drawn as well.
struct SDiInputCase {
  const char* pszName;
  std::string strText;
  std::vector<std::string> aMessages;
  size_t nDraws;
};
void PrintTo(const SDiInputCase& c, std::ostream* os) {
  *os << c.pszName;
}

class ResultsBarDiInputTest : public ResultsBarDiTest,
                              public testing::WithParamInterface<SDiInputCase> {};

TEST_P(ResultsBarDiInputTest, OddFilesGiveTheMismatchTextOnceAndDrawWhatMatched) {
  const SDiInputCase& c = GetParam();
  m_host.m_strDiFile = WriteText("odd.csv", c.strText);
  m_pBar->ShowDiFile(EDiMode::kConnections);
  EXPECT_EQ(m_host.m_aMessages, c.aMessages);
  EXPECT_EQ(m_host.m_planning.m_aPosted.size(), c.nDraws);
  // The planning tab comes to the front even if the file holds nothing usable.
  EXPECT_EQ(m_host.m_nPlanningTabShown, 1);
}

// The argument is the finished list of numbers, such as "ID=555, ID=777", in the order in which
// the file brings them up.
std::string Missing(const std::string& s) {
  return "The serial numbers in the DI-file do not match the serial numbers of the configured "
         "nodes - at least one "
         "value from file is missing (" +
         s + ").";
}

// Text without digits is read as number 0, so a heading is reported as ID=0. A number too large
// for an int is held at 2147483647 instead of wrapping around. The garbage string is given its
// length of 12 because it begins with a zero byte, which would otherwise end it at once. An empty
// file is no mismatch and gives no message.
INSTANTIATE_TEST_SUITE_P(
    Inputs, ResultsBarDiInputTest,
    testing::Values(SDiInputCase{"EmptyLinesAndAHeading",
                                 "Client;Parent;Neighbours\n\n101;102;102/128;\n\n",
                                 {Missing("ID=0")},
                                 2},
                    SDiInputCase{"UnknownClientAndParent",
                                 "555;101;101/128;\n101;777;102/128;\n102;101;101/128;\n",
                                 {Missing("ID=555, ID=777")},
                                 2},
                    SDiInputCase{"FiveMegabyteLine",
                                 "101;102;102/128;" + std::string(5 * 1024 * 1024, '7') +
                                     "/128;\n102;101;101/128;\n",
                                 {Missing("ID=2147483647")},
                                 2},
                    SDiInputCase{"BinaryGarbage",
                                 std::string("\x00\xff\x13;\x80\x81/\x01;\n\xfe\xfd", 12),
                                 {Missing("ID=0")},
                                 1},
                    SDiInputCase{"EmptyFile", "", {}, 1}),
    [](const auto& tpi) { return std::string(tpi.param.pszName); });

TEST_F(ResultsBarDiTest, CancelledDialogUnreadableFileOrNoNetworkDrawNothing) {
  m_pBar->ShowDiFile(EDiMode::kRoutes);  // cancelled
  EXPECT_EQ(m_host.m_nPlanningTabShown, 0);
  // The tab is already shown when reading fails, so this call counts and the cancelled dialog
  // above does not.
  m_host.m_strDiFile = m_dir.path().toStdString();  // a folder opens but cannot be read
  m_pBar->ShowDiFile(EDiMode::kRoutes);
  m_host.m_strDiFile = WriteText("ok.csv", "101;102;102/128;\n");
  m_host.m_pProject.reset();
  m_pBar->ShowDiFile(EDiMode::kRoutes);
  // Not even the emptying draw is sent, so whatever the map showed before stays.
  EXPECT_TRUE(m_host.m_planning.m_aPosted.empty());
  EXPECT_TRUE(m_host.m_aMessages.empty());
  // One for the folder and one for the missing network.
  EXPECT_EQ(m_host.m_nPlanningTabShown, 2);
}

}  // namespace
}  // namespace mw
