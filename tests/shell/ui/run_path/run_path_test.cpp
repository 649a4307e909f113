// The desktop run path as the planner drives it: the simulation panel's
// buttons, the run host with its workers and the real engine. Runs are
// started, followed, cancelled and started again, and the panel only ever
// holds a whole result. The same tests run under ThreadSanitizer
// (make test-tsan), where any race between the workers and the
// user-interface thread fails them.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <atomic>
#include <chrono>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "model/network.h"
#include "model/projection.h"
#include "panels/simulation_bar.h"
#include "shell/ui/run_host.h"

namespace mw {
namespace {

// The main window's part in a run, reduced to what the panel and the run
// host ask of it; every call is checked to come on the user-interface thread.
class CRunPathWindow : public ISimulationBarHost, public IRunWindow {
 public:
  CRunPathWindow() {
    // Twelve buildings about 60 m apart in a 4 x 3 grid: every pair is a
    // good link, so the pre-check passes without asking.
    m_network.m_strName = "Grid";
    m_network.m_nMinAggNodes = 1;
    m_network.m_nMaxAggNodes = 2;
    for (int i = 0; i < 12; ++i) {
      const double dLat = 47.0 + 0.00055 * static_cast<double>(i / 4);
      const double dLng = 8.0 + 0.0008 * static_cast<double>(i % 4);
      const SWorldPoint world = LatLngToWorld(dLat, dLng);
      CNetworkNode* pNode = m_network.PlaceNode(i, dLat, dLng, world.x, world.y);
      pNode->m_strName = "B" + std::to_string(i);
      pNode->m_bAggregation = i % 3 == 0;  // four candidates
    }
    m_pHost = std::make_unique<CDesktopRunHost>(*this);
    m_pHost->SetPollInterval(std::chrono::milliseconds(5));
    m_pBar = std::make_unique<CSimulationBar>(this);
  }
  ~CRunPathWindow() override {
    // The host first: it ends and joins the workers, which call back here.
    m_pHost.reset();
  }

  void Check() {
    if (QThread::currentThread() != qApp->thread()) m_bOffThread = true;
  }

  // --- both ---
  void MapBusy() override { Check(); }
  void MapIdle() override { Check(); }
  void MapDrawLinks(const _tagDrawLinksBlock&, const std::optional<LinkBox>&) override {
    Check();
    ++m_nDrawings;
  }
  CNetwork* CurrentNetwork() override {
    Check();
    return &m_network;
  }

  // --- ISimulationBarHost ---
  bool IsSimulationRunning() const override { return m_pHost->IsRunActive(); }
  void StartSimulation() override {
    Check();
    m_pHost->Start();
  }
  void CancelSimulation() override {
    Check();
    m_pHost->Cancel();
  }
  IRunOutput* Output() override { return &m_output; }
  std::optional<std::string> PromptResultsFileName(const std::string&) override {
    return std::nullopt;
  }
  std::string DataFolder() override { return "/tmp/"; }
  void ShowMessage(const std::string& strText) override { m_aMessages.push_back(strText); }

  // --- IRunWindow ---
  bool HasPlanningMapView() override { return true; }
  void MapProgress(int nPercent) override {
    Check();
    m_aProgress.push_back(nPercent);
  }
  void ClearMapLinks() override { Check(); }
  void ShowOutputPane() override { Check(); }
  void ShowWarningCategory() override {
    Check();
    m_pHost->DecidePrecheck(kDecisionPerformNevertheless);
  }
  void HideWarningCategory() override { Check(); }
  void ShowNetworkConfigCategory() override { Check(); }
  void ShowRunMessage(const std::string& strText) override {
    Check();
    m_aMessages.push_back(strText);
  }
  int AskAggregationPrompt() override {
    Check();
    return 1;
  }
  void AggregationNodeMarked(CNetwork*, CNetworkNode*) override { Check(); }
  void HandOverResults(std::shared_ptr<const SRunResult> pResult) override {
    Check();
    ++m_nHandOvers;
    m_pBar->HandOverResults(std::move(pResult));
  }

  bool WaitIdle() {
    const bool bIdle = QTest::qWaitFor(
        [&] { return !m_pHost->IsRunActive() && !m_pHost->IsDrawingActive(); }, 120000);
    QCoreApplication::processEvents();
    m_pBar->UpdateCommandUI();
    return bIdle;
  }

  CNetwork m_network;
  CSharedRunOutput m_output;
  std::unique_ptr<CDesktopRunHost> m_pHost;
  std::unique_ptr<CSimulationBar> m_pBar;
  std::vector<int> m_aProgress;
  std::vector<std::string> m_aMessages;
  int m_nHandOvers = 0;
  int m_nDrawings = 0;
  bool m_bOffThread = false;
};

// A whole result: ordered rows, one rank per row, the list filled from them.
void ExpectWhole(const CSimulationBar& bar) {
  const SimulationResultSet& results = bar.Results();
  ASSERT_GT(results.n_rows, 0u);
  ASSERT_EQ(bar.Ranks().n_elem, results.n_rows);
  EXPECT_TRUE(arma::approx_equal(bar.Ranks(), ComputeResultRanks(results), "absdiff", 0.0));
  for (arma::uword r = 1; r < results.n_rows; ++r) {
    EXPECT_LE(results(r - 1, kResultApIndices).n_elem, results(r, kResultApIndices).n_elem);
  }
  EXPECT_EQ(bar.List()->model()->rowCount(), static_cast<int>(results.n_rows));
  ASSERT_NE(bar.ResultsNetwork(), nullptr);
}

class RunPathTest : public testing::Test {};

TEST_F(RunPathTest, StartFollowCancelAndRunAgain) {
  CRunPathWindow window;
  // Holds the engine's evaluation until the planner has pressed Cancel, so
  // the cancel meets a run in the middle of its work.
  std::atomic<bool> bEvaluating{false};
  std::atomic<bool> bCancelPressed{false};
  SimulationOptions options;
  options.nThreads = 2;
  options.perturbRatios = [&](std::vector<double>&) {
    bEvaluating = true;
    while (!bCancelPressed) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  window.m_pHost->SetOptions(options);
  CSimulationBar& bar = *window.m_pBar;
  bar.UpdateCommandUI();
  ASSERT_TRUE(bar.StartButton()->isEnabled());

  QTest::mouseClick(bar.StartButton(), Qt::LeftButton);
  ASSERT_TRUE(window.m_pHost->IsRunActive());
  ASSERT_TRUE(QTest::qWaitFor([&] { return bEvaluating.load(); }, 60000));
  bar.UpdateCommandUI();
  ASSERT_TRUE(bar.CancelButton()->isEnabled());
  EXPECT_FALSE(bar.StartButton()->isEnabled());
  QTest::mouseClick(bar.CancelButton(), Qt::LeftButton);
  bCancelPressed = true;
  ASSERT_TRUE(window.WaitIdle());
  // A cancelled run hands nothing over and says nothing.
  EXPECT_EQ(window.m_nHandOvers, 0);
  EXPECT_FALSE(bar.HasResults());
  EXPECT_TRUE(window.m_aMessages.empty());
  EXPECT_TRUE(bar.StartButton()->isEnabled());
  EXPECT_FALSE(bar.CancelButton()->isEnabled());

  // The second run goes through (the hold is open now).
  window.m_aProgress.clear();
  QTest::mouseClick(bar.StartButton(), Qt::LeftButton);
  ASSERT_TRUE(window.WaitIdle());
  EXPECT_EQ(window.m_nHandOvers, 1);
  EXPECT_TRUE(window.m_aMessages.empty());
  ExpectWhole(bar);
  const CNetwork* pRunNetwork = bar.ResultsNetwork();
  ASSERT_NE(pRunNetwork, nullptr);
  EXPECT_EQ(pRunNetwork->NodeCount(), 12u);
  EXPECT_TRUE(bar.SaveButton()->isEnabled());
  // Progress reached the window, rising, each value once.
  ASSERT_FALSE(window.m_aProgress.empty());
  for (size_t i = 1; i < window.m_aProgress.size(); ++i) {
    EXPECT_LT(window.m_aProgress[i - 1], window.m_aProgress[i]);
  }
  EXPECT_GT(window.m_aProgress.back(), 0);
  EXPECT_LE(window.m_aProgress.back(), 100);
  EXPECT_GT(window.m_nDrawings, 0);
  EXPECT_FALSE(window.m_bOffThread);
}

// An engine result over the grid: rows with aggregation sets of the given
// sizes, queue q in row order, so that ordering moves them.
SimulationResultSet UnorderedRows(const std::vector<std::pair<int, double>>& aRows) {
  const double inf = std::numeric_limits<double>::infinity();
  SimulationResultSet table(aRows.size(), kResultColumns);
  for (size_t r = 0; r < aRows.size(); ++r) {
    arma::rowvec ap(static_cast<arma::uword>(aRows[r].first));
    for (arma::uword k = 0; k < ap.n_elem; ++k) ap(k) = static_cast<double>(3 * k);
    table.Cell(r, kResultApIndices) = arma::mat(ap);
    arma::mat M(12, 12, arma::fill::value(1.2));
    M.diag().fill(inf);
    table.Cell(r, kResultLinkMetrics) = M;
    table.Cell(r, kResultLinkFlows) = arma::mat(12, 12, arma::fill::zeros);
    table.Cell(r, kResultFinalLongestQueue) = arma::mat{aRows[r].second};
  }
  return table;
}

TEST_F(RunPathTest, ThePanelNeverSeesHalfAResult) {
  CRunPathWindow window;
  std::atomic<int> nRun{0};
  std::atomic<bool> bReturning{false};
  window.m_pHost->SetSimulateFunction(
      [&](const SimulationInput&, IEngineHost&, const SimulationOptions&) {
        if (nRun.fetch_add(1) == 0) return UnorderedRows({{1, 4.0}, {1, 2.0}});
        bReturning = true;
        return UnorderedRows({{2, 1.0}, {1, 9.0}, {1, 3.0}});
      });
  CSimulationBar& bar = *window.m_pBar;
  QTest::mouseClick(bar.StartButton(), Qt::LeftButton);
  ASSERT_TRUE(window.WaitIdle());
  ExpectWhole(bar);
  const std::shared_ptr<const SRunResult> pFirst = bar.Result();
  ASSERT_EQ(bar.Results().n_rows, 2u);

  QTest::mouseClick(bar.StartButton(), Qt::LeftButton);
  // The engine has returned and the worker finishes the value, but this
  // thread does not take its events yet: the panel still holds the first
  // result, rows and ranks alike, and not the engine's new table.
  while (!bReturning) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(bar.Result().get(), pFirst.get());
  EXPECT_EQ(bar.Results().n_rows, 2u);
  EXPECT_EQ(bar.Ranks().n_elem, 2u);

  ASSERT_TRUE(window.WaitIdle());
  EXPECT_EQ(window.m_nHandOvers, 2);
  ASSERT_NE(bar.Result().get(), pFirst.get());
  ExpectWhole(bar);
  ASSERT_EQ(bar.Results().n_rows, 3u);
  // Ordered: the single-node sets by queue, then the pair.
  EXPECT_EQ(bar.Results()(0, kResultFinalLongestQueue)(0, 0), 3.0);
  EXPECT_EQ(bar.Results()(2, kResultApIndices).n_elem, 2u);
  EXPECT_FALSE(window.m_bOffThread);
}

}  // namespace
}  // namespace mw
