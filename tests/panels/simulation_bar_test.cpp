// The simulation panel on a fake host: enabling rules, stepping through the
// results with the buttons and the list, reset, saving and the languages.
#include "panels/simulation_bar.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <tuple>

#include "model/network.h"
#include "panels/simulation_test_support.h"
#include "runs/results_file.h"
#include "text/string_store.h"

namespace mw {
namespace {

using test::CFakeSimulationHost;
using test::ThreeRowResults;

// One row of the enabling table: the first fields set up the host and the bar, the last three are
// the expected button states. bStep covers Next, Previous and Save together, so a rule that treats
// Save differently needs a field of its own.
struct SEnableCase {
  const char* pszName;
  bool bRunning;
  int nNodes;
  bool bResults;
  bool bStart, bCancel, bStep;
};

class SimulationBarEnabling : public testing::TestWithParam<SEnableCase> {};

TEST_P(SimulationBarEnabling, FollowsRunStateNodesAndResults) {
  const SEnableCase c = GetParam();
  CFakeSimulationHost host;
  // Nodes are only ever taken away here, so nNodes can't ask for more than the fake host's network
  // starts with; a larger number would silently test the starting count.
  while (host.m_pNetwork->NodeCount() > static_cast<size_t>(c.nNodes))
    host.m_pNetwork->RemoveNodeAt(0);
  CSimulationBar bar(&host);
  if (c.bResults) bar.HandOverResults(test::RunResultOf(host.m_pNetwork.get(), ThreeRowResults()));
  // The results are handed over while the host is idle, and the run state is set afterwards.
  // Assigning the flag tells the bar nothing, so UpdateCommandUI must follow before the buttons
  // are read.
  host.m_bRunning = c.bRunning;
  bar.UpdateCommandUI();
  EXPECT_EQ(bar.StartButton()->isEnabled(), c.bStart);
  EXPECT_EQ(bar.CancelButton()->isEnabled(), c.bCancel);
  for (QPushButton* p : {bar.NextButton(), bar.PreviousButton(), bar.SaveButton()}) {
    EXPECT_EQ(p->isEnabled(), c.bStep) << p->text().toStdString();
  }
}

// Two nodes against one pins the lower limit for Start. The last two cases differ only in the run
// state: with the same three nodes and results, a run turns Start and the stepping buttons off and
// Cancel on. gtest builds test names from pszName, so each must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimulationBarEnabling,
    testing::Values(SEnableCase{"IdleTwoNodes", false, 2, false, true, false, false},
                    SEnableCase{"IdleOneNode", false, 1, false, false, false, false},
                    SEnableCase{"IdleWithResults", false, 3, true, true, false, true},
                    SEnableCase{"RunningWithResults", true, 3, true, false, true, false}),
    [](const auto& param) { return std::string(param.param.pszName); });

TEST(SimulationBar, StartAndCancelReachTheHostOnlyWhenEnabled) {
  CFakeSimulationHost host;
  CSimulationBar bar(&host);
  // A disabled button ignores clicks, so a count of 1 also shows that the constructor left Start
  // enabled without a call to UpdateCommandUI.
  QTest::mouseClick(bar.StartButton(), Qt::LeftButton);
  EXPECT_EQ(host.m_nStarts, 1);
  host.m_bRunning = true;
  // Called directly because the bar hasn't been refreshed since the run began: the handler has to
  // ask the host itself and can't rely on the button being disabled.
  bar.OnStart();  // Enter on the default button while a run is active
  EXPECT_EQ(host.m_nStarts, 1);
  // Without this refresh Cancel would still be disabled from the idle state and the click below
  // would not reach the host.
  bar.UpdateCommandUI();
  QTest::mouseClick(bar.CancelButton(), Qt::LeftButton);
  EXPECT_EQ(host.m_nCancels, 1);
}

TEST(SimulationBar, ListShowsTheRowsAndTheButtonsStepThroughThem) {
  CFakeSimulationHost host;
  CSimulationBar bar(&host);
  bar.HandOverResults(test::RunResultOf(host.m_pNetwork.get(), ThreeRowResults()));
  QTableView* pList = bar.List();
  ASSERT_EQ(pList->model()->rowCount(), 3);
  // Column 0 counts from one, so model row 2 shows 3.
  EXPECT_EQ(pList->model()->index(2, 0).data().toString(), QStringLiteral("3"));
  EXPECT_EQ(pList->model()->index(2, 1).data().toString(), QStringLiteral("Na, Nb"));
  EXPECT_EQ(pList->model()->index(1, 2).data().toString(), QStringLiteral("1"));
  EXPECT_EQ(pList->model()->headerData(1, Qt::Horizontal).toString(),
            QStringLiteral("Aggregation nodes"));
  // Beside the rank, the score it comes from, as the planner writes numbers.
  EXPECT_EQ(pList->model()->headerData(CSimulationBar::kColumnScore, Qt::Horizontal).toString(),
            QStringLiteral("Score"));
  // The expected text goes through the system locale as well, so the test holds whether the
  // machine writes 5.00 or 5,00.
  EXPECT_EQ(pList->model()->index(0, CSimulationBar::kColumnScore).data().toString(),
            QLocale::system().toString(5.0, 'f', 2));
  EXPECT_EQ(pList->model()->index(1, CSimulationBar::kColumnScore).data().toString(),
            QLocale::system().toString(1.0, 'f', 2));

  // Index 0 after the hand-over; Next, Next, Next wraps to row 0.
  const std::vector<std::pair<QPushButton*, int>> aSteps = {
      {bar.NextButton(), 1}, {bar.NextButton(), 2}, {bar.PreviousButton(), 1},
      {bar.NextButton(), 2}, {bar.NextButton(), 0}, {bar.PreviousButton(), 0}};
  // The steps build on each other: the rows visited are 1, 2, 1, 2, 0, 0. Next wraps from the last
  // row to the first, while Previous stays on row 0 and does not wrap to row 2.
  for (const auto& [pButton, nRow] : aSteps) {
    QTest::mouseClick(pButton, Qt::LeftButton);
    EXPECT_EQ(bar.CurrentIndex(), nRow);
    // "Result 1 of 3." and its line end make exactly 16 characters, which holds only while both
    // numbers have one digit. Comparing the start of the text also shows that each step replaces
    // the report, since appended text would leave the older heading in front.
    EXPECT_EQ(host.m_output.Text().substr(0, 16),
              "Result " + std::to_string(nRow + 1) + " of 3.\r\n");
    EXPECT_EQ(pList->currentIndex().row(), nRow);
  }
}

TEST(SimulationBar, DoubleClickShowsThatRowAndKeepsTheSelection) {
  CFakeSimulationHost host;
  CSimulationBar bar(&host);
  bar.HandOverResults(test::RunResultOf(host.m_pNetwork.get(), ThreeRowResults()));
  bar.List()->selectRow(0);
  // Unlike the stepping buttons, which move the list's current row along, a double click changes
  // only the shown result: CurrentIndex becomes 2 while the list stays on row 0.
  bar.OnListDoubleClicked(2);
  EXPECT_EQ(bar.CurrentIndex(), 2);
  EXPECT_NE(host.m_output.Text().find("Result 3 of 3"), std::string::npos);
  EXPECT_EQ(bar.List()->currentIndex().row(), 0);
}

TEST(SimulationBar, ResetEmptiesListResultsAndReport) {
  CFakeSimulationHost host;
  CSimulationBar bar(&host);
  bar.HandOverResults(test::RunResultOf(host.m_pNetwork.get(), ThreeRowResults()));
  // Moves the index to row 1, so that the 0 expected after Reset is a real change and not just the
  // starting value.
  bar.OnNext();
  bar.Reset();
  EXPECT_EQ(bar.List()->model()->rowCount(), 0);
  EXPECT_EQ(bar.CurrentIndex(), 0);
  EXPECT_FALSE(bar.HasResults());
  // Read without UpdateCommandUI in between: Reset must refresh the buttons itself.
  EXPECT_FALSE(bar.NextButton()->isEnabled());
  EXPECT_FALSE(bar.SaveButton()->isEnabled());
  EXPECT_EQ(host.m_output.Text(), "");
}

TEST(SimulationBar, SaveResultsWritesAFileThatReadsBackEqual) {
  QTemporaryDir dir;
  CFakeSimulationHost host;
  CSimulationBar bar(&host);
  const SimulationResultSet results = ThreeRowResults();
  bar.HandOverResults(test::RunResultOf(host.m_pNetwork.get(), results));
  host.m_strSavePath = dir.filePath(QStringLiteral("town.mwr")).toStdString();
  // The click works only because HandOverResults has already enabled Save.
  QTest::mouseClick(bar.SaveButton(), Qt::LeftButton);
  EXPECT_EQ(host.m_strProposed, "/data/test.mwr");
  EXPECT_TRUE(host.m_aMessages.empty());
  const SResultsFile file = ReadResultsFile(*host.m_strSavePath);
  // Stops the test on a wrong row count, before the loop indexes rows that may not exist.
  ASSERT_EQ(file.m_results.n_rows, 3u);
  // Each cell is itself a matrix. The tolerance of 0.0 demands exact values, so a file format that
  // rounds numbers would fail here.
  for (arma::uword r = 0; r < 3; ++r) {
    for (arma::uword c = 0; c < 4; ++c)
      EXPECT_TRUE(arma::approx_equal(file.m_results(r, c), results(r, c), "absdiff", 0.0));
  }
  EXPECT_TRUE(arma::approx_equal(file.m_ranks, bar.Ranks(), "absdiff", 0.0));
  ASSERT_NE(file.m_pNetwork, nullptr);
  EXPECT_EQ(file.m_pNetwork->m_aNodes[2]->m_strName, "Nc");
}

// What the planner does to the project between the run and Save results.
struct SEditCase {
  const char* pszName;
  // A plain function pointer, so the edits below must be lambdas without captures.
  void (*fnEdit)(CFakeSimulationHost&);
};

class SaveAfterEditTest : public testing::TestWithParam<SEditCase> {};

// Node names, positions and aggregation flags of a network.
std::vector<std::tuple<std::string, double, double, bool>> Places(const CNetwork& net) {
  std::vector<std::tuple<std::string, double, double, bool>> a;
  for (const auto& p : net.m_aNodes)
    a.emplace_back(p->m_strName, p->m_dLatitude, p->m_dLongitude, p->m_bAggregation);
  return a;
}

TEST_P(SaveAfterEditTest, TheFileHoldsTheNetworkTheRunComputedOn) {
  QTemporaryDir dir;
  CFakeSimulationHost host;
  // Set before the hand-over so that it belongs to the network the run used; the last checks look
  // for it in the file.
  host.m_pNetwork->m_nMaxAggNodes = 2;
  CSimulationBar bar(&host);
  const SimulationResultSet results = ThreeRowResults();
  bar.HandOverResults(test::RunResultOf(host.m_pNetwork.get(), results));
  const auto aRunPlaces = Places(*host.m_pNetwork);

  GetParam().fnEdit(host);
  // Guards the test itself: an edit that left the places unchanged would let the later comparison
  // pass without proving anything.
  ASSERT_NE(host.m_pNetwork == nullptr ? aRunPlaces : Places(*host.m_pNetwork), aRunPlaces);

  host.m_strSavePath = dir.filePath(QStringLiteral("town.mwr")).toStdString();
  QTest::mouseClick(bar.SaveButton(), Qt::LeftButton);
  ASSERT_TRUE(host.m_aMessages.empty());
  const SResultsFile file = ReadResultsFile(*host.m_strSavePath);
  ASSERT_NE(file.m_pNetwork, nullptr);
  EXPECT_EQ(file.m_pNetwork->m_strName, "Town");
  EXPECT_EQ(Places(*file.m_pNetwork), aRunPlaces);
  EXPECT_EQ(file.m_pNetwork->m_nMaxAggNodes, 2);
  // The matrices are n x n for the stored network's n nodes.
  EXPECT_EQ(file.m_results(0, 1).n_rows, file.m_pNetwork->NodeCount());
}

// Adding or deleting a node also changes the node count, so a file written from the edited network
// would no longer fit the run's matrices. The other edits keep the count or replace the whole
// network.
INSTANTIATE_TEST_SUITE_P(
    Edits, SaveAfterEditTest,
    testing::Values(
        SEditCase{"NodeMoved",
                  [](CFakeSimulationHost& h) { h.m_pNetwork->Node(1)->m_dLatitude += 0.01; }},
        SEditCase{"NodeAdded",
                  [](CFakeSimulationHost& h) { h.m_pNetwork->PlaceNode(3, 47.1, 8.1, 0.0, 0.0); }},
        SEditCase{"NodeDeleted", [](CFakeSimulationHost& h) { h.m_pNetwork->RemoveNodeAt(0); }},
        SEditCase{"AggregationChanged",
                  [](CFakeSimulationHost& h) { h.m_pNetwork->Node(2)->m_bAggregation = true; }},
        SEditCase{"OtherNetworkChosen",
                  [](CFakeSimulationHost& h) {
                    // The assignment destroys the network the run was handed over with, so this
                    // case also fails if the bar kept a pointer to it instead of its own copy.
                    h.m_pNetwork = std::make_unique<CNetwork>();
                    h.m_pNetwork->m_strName = "Other";
                    h.m_pNetwork->PlaceNode(0, 50.0, 9.0, 0.0, 0.0);
                  }}),
    [](const testing::TestParamInfo<SEditCase>& p) { return p.param.pszName; });

TEST(SimulationBar, ANewProjectForgetsTheRunsNetwork) {
  CFakeSimulationHost host;
  CSimulationBar bar(&host);
  bar.HandOverResults(test::RunResultOf(host.m_pNetwork.get(), ThreeRowResults()));
  // Checked before Reset, so that the null pointer at the end shows something was dropped.
  ASSERT_NE(bar.ResultsNetwork(), nullptr);
  EXPECT_NE(bar.ResultsNetwork(), host.m_pNetwork.get());
  bar.Reset();
  EXPECT_EQ(bar.ResultsNetwork(), nullptr);
}

TEST(SimulationBar, ASaveThatCannotBeWrittenSaysSoAndACancelledDialogWritesNothing) {
  QTemporaryDir dir;
  CFakeSimulationHost host;
  CSimulationBar bar(&host);
  bar.HandOverResults(test::RunResultOf(host.m_pNetwork.get(), ThreeRowResults()));
  // No save path has been set on the fake host, which stands for a cancelled dialog.
  bar.OnSaveResults();  // dialog cancelled
  EXPECT_TRUE(host.m_aMessages.empty());
  EXPECT_TRUE(QDir(dir.path()).isEmpty());

  // A folder that is a plain file cannot take the results.
  const QString strBlocker = dir.filePath(QStringLiteral("plain"));
  // Opening for writing creates the file. A path below a regular file can't be opened whatever
  // rights the user has, so the failure doesn't depend on permissions.
  QFile blocker(strBlocker);
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  host.m_strSavePath = (strBlocker + QStringLiteral("/town.mwr")).toStdString();
  bar.OnSaveResults();
  ASSERT_EQ(host.m_aMessages.size(), 1u);
  // rfind with position 0 matches only at the start: the message must begin with the localised
  // text and, as checked next, also contain the path.
  EXPECT_EQ(host.m_aMessages[0].rfind(LoadLocalisedString("IDS_RESULTS_CREATEFAILED"), 0), 0u);
  EXPECT_NE(host.m_aMessages[0].find(*host.m_strSavePath), std::string::npos);
}

TEST(SimulationBar, LanguageSwitchRelabelsEveryControl) {
  CFakeSimulationHost host;
  CSimulationBar bar(&host);
  StringStore().SetLanguage("deu");
  // Changing the store's language doesn't touch existing controls; the bar has to load its labels
  // again.
  bar.SetLanguage();
  EXPECT_EQ(bar.StartButton()->text(), QStringLiteral("Simulation starten"));
  EXPECT_EQ(bar.StartButton()->accessibleName(), QStringLiteral("Simulation starten"));
  EXPECT_EQ(bar.SaveButton()->text(), QStringLiteral("Ergebnisse speichern"));
  EXPECT_EQ(bar.List()->accessibleName(), QStringLiteral("Aktuelle Ergebnisse:"));
  EXPECT_EQ(bar.List()->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Rang"));
  EXPECT_EQ(bar.List()->model()->headerData(3, Qt::Horizontal).toString(),
            QStringLiteral("Bewertung"));
  EXPECT_EQ(bar.List()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("#"));
  // The string store is shared by all tests in the process, and others expect English texts
  // without setting a language. The checks above are EXPECTs, so this line is reached even when
  // one of them fails.
  StringStore().SetLanguage("eng");
  bar.SetLanguage();
  EXPECT_EQ(bar.PreviousButton()->accessibleName(), QStringLiteral("Previous result"));
}

}  // namespace
}  // namespace mw
