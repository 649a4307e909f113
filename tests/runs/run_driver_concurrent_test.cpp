// Two runs of the run driver at once in one process (as a batch, a test
// next to the desktop run, or several MPI ranks' runs would be): each keeps
// its own result, cut, progress, running state and stop flag.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "resources/string_table.h"
#include "run_driver_fixture.h"

namespace mw::test {
namespace {

using ::testing::ElementsAre;

// One run with its own host, output pane and network. Its engine waits until
// it is let in, runs the run's pre-check on fully linked metrics of
// m_nMetricNodes nodes (a cut of m_nMetricNodes - 1 links, which passes
// silently from 6 nodes on and warns below), reports its own progress, then
// holds until it is released or stopped. "Back to planning" ends it with an
// empty result.
class CHeldRun {
 public:
  CHeldRun(int nNodes, int nAggregation, arma::uword nMetricNodes, int nProgress)
      : m_pNet(MakeNetwork(nNodes)), m_nMetricNodes(nMetricNodes), m_nProgress(nProgress) {
    m_pNet->Node(nAggregation)->m_bAggregation = true;
    m_host.m_pNetwork = m_pNet.get();
  }
  // A test that stops early still ends its runs before their host goes.
  ~CHeldRun() {
    Release();
    if (m_workers) WaitEnded();
  }
  CHeldRun(const CHeldRun&) = delete;
  CHeldRun& operator=(const CHeldRun&) = delete;

  bool Started() const { return m_workers.has_value(); }
  bool Start() {
    m_workers = StartSimulationRun(m_host, &m_output, Engine(), {}, std::chrono::milliseconds(1));
    return m_workers.has_value();
  }
  // False when the run has not reached its engine within 10 s (a run
  // that waits for the other one).
  bool WaitInEngine() { return m_inEngine.WaitFor(std::chrono::seconds(10)); }
  void LetIn() { m_letIn.Open(); }
  void Release() {
    LetIn();
    m_bRelease = true;
  }
  void WaitEnded() {
    m_workers->m_pDraw->Join();
    m_workers->m_pRun->Join();
  }
  CSimulationThread& Run() { return *m_workers->m_pRun; }

  CRecordingRunHost m_host;
  CRecordingRunOutput m_output;
  std::unique_ptr<CNetwork> m_pNet;
  const arma::uword m_nMetricNodes;

 private:
  SimulateFunction Engine() {
    return [this](const SimulationInput& input, IEngineHost& engine,
                  const SimulationOptions& options) {
      m_letIn.Wait();
      if (!options.precheck(GoodMetrics(m_nMetricNodes), input)) return SimulationResultSet();
      engine.ReportProgress(m_nProgress);
      m_inEngine.Open();
      while (!m_bRelease && !options.pControl->StopRequested())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (options.pControl->StopRequested()) throw CUserCancel();
      const arma::uword n = input.nodePositions.n_rows;
      SimulationResultSet table(1, kResultColumns);
      SetRow(table, 0, arma::conv_to<arma::rowvec>::from(input.aggregationIndices), GoodMetrics(n),
             OneFlow(n), 2.0);
      return table;
    };
  }

  const int m_nProgress;
  CGate m_letIn;
  CGate m_inEngine;
  std::atomic<bool> m_bRelease{false};
  std::optional<SRunWorkers> m_workers;  // last: its threads use everything above
};

// Which of the two runs the planner cancels.
class ConcurrentRunsTest : public RunDriverTest, public ::testing::WithParamInterface<int> {};

TEST_P(ConcurrentRunsTest, EachRunIsCancelledAndEndsOnItsOwn) {
  CHeldRun first(3, 0, 6, 30);
  CHeldRun second(4, 1, 8, 70);
  CHeldRun* const apRuns[] = {&first, &second};
  CHeldRun& cancelled = *apRuns[GetParam()];
  CHeldRun& kept = *apRuns[1 - GetParam()];
  // However the test ends, both runs are released before either is joined.
  struct SReleaseBoth {
    CHeldRun& a;
    CHeldRun& b;
    ~SReleaseBoth() {
      a.Release();
      b.Release();
    }
  } releaseBoth{first, second};

  // Started from two threads at once.
  std::atomic<bool> bFirstStarted{false};
  std::atomic<bool> bSecondStarted{false};
  std::thread startFirst([&] { bFirstStarted = first.Start(); });
  std::thread startSecond([&] { bSecondStarted = second.Start(); });
  startFirst.join();
  startSecond.join();
  ASSERT_TRUE(bFirstStarted);
  ASSERT_TRUE(bSecondStarted);
  // The kept run's pre-check first, the cancelled run's after it: a cut
  // kept anywhere but in the run itself would now be the wrong one.
  kept.LetIn();
  ASSERT_TRUE(kept.WaitInEngine());
  cancelled.LetIn();
  ASSERT_TRUE(cancelled.WaitInEngine());

  // Both are going on, each with its own progress.
  EXPECT_TRUE(first.Run().IsThreadActive());
  EXPECT_TRUE(second.Run().IsThreadActive());
  EXPECT_EQ(first.Run().Control().Progress(), 30);
  EXPECT_EQ(second.Run().Control().Progress(), 70);

  // The Cancel of one run ends that run alone.
  cancelled.Run().Control().RequestStop();
  EXPECT_FALSE(kept.Run().Control().StopRequested());
  cancelled.WaitEnded();
  EXPECT_TRUE(kept.Run().IsThreadActive());
  EXPECT_FALSE(kept.Run().Control().StopRequested());
  EXPECT_EQ(cancelled.Run().Result(), nullptr);
  EXPECT_EQ(cancelled.m_host.m_pHanded, nullptr);
  for (const std::string& strEvent : cancelled.m_host.Events())
    EXPECT_NE(strEvent.rfind("message", 0), 0u) << strEvent;
  EXPECT_THAT(
      cancelled.m_output.Entries(),
      ElementsAre(SOutputEntry{kOutputGroupPlanning, true, res::IDS_NETWORKUNREALISABLE, {}}));
  EXPECT_EQ(kept.m_host.m_pHanded, nullptr);

  // The other one goes on to its own result, on its own network, with the
  // cut of its own pre-check.
  kept.Release();
  kept.WaitEnded();
  EXPECT_FALSE(kept.Run().IsThreadActive());
  ASSERT_NE(kept.m_host.m_pHanded, nullptr);
  const SRunResult& result = *kept.m_host.m_pHanded;
  EXPECT_EQ(kept.Run().Result(), kept.m_host.m_pHanded);
  EXPECT_EQ(result.m_results.n_rows, 1u);
  ASSERT_NE(result.m_pNetwork, nullptr);
  EXPECT_EQ(result.m_pNetwork->NodeCount(), kept.m_pNet->NodeCount());
  EXPECT_EQ(result.m_results(0, kResultLinkMetrics).n_rows, kept.m_pNet->NodeCount());
  EXPECT_EQ(result.m_aMinCut, MinimumCut(GoodMetrics(kept.m_nMetricNodes)));
  EXPECT_EQ(result.m_aMinCut.size(), kept.m_nMetricNodes - 1);
  const std::string strCut = std::to_string(kept.m_nMetricNodes - 1);
  ASSERT_FALSE(kept.m_output.Entries().empty());
  EXPECT_EQ(
      kept.m_output.Entries().front(),
      (SOutputEntry{kOutputGroupPlanning, true, res::IDS_OUTPUTPANE_TEXT, {"1", "1", strCut}}));
  // Nothing of the kept run reached the cancelled run's host or pane.
  EXPECT_EQ(cancelled.m_host.m_pHanded, nullptr);
  EXPECT_EQ(cancelled.m_host.Count("handover 1"), 0u);
  EXPECT_EQ(cancelled.m_output.Entries().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cancelled, ConcurrentRunsTest, ::testing::Values(0, 1),
                         [](const auto& tpi) { return tpi.param == 0 ? "First" : "Second"; });

bool WaitUntil(const std::function<bool()>& fnDone) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!fnDone()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Both runs wait at the robustness warning (cuts of 4 and 3 links); each
// goes on with its own answer only, and the other keeps waiting.
using ConcurrentRunsAtTheWarningTest = RunDriverTest;

TEST_F(ConcurrentRunsAtTheWarningTest, EachRunWaitsForItsOwnAnswer) {
  CHeldRun first(3, 0, 5, 30);
  CHeldRun second(4, 1, 4, 70);
  // Answered however the test ends, so neither waits for ever.
  struct SAnswerBoth {
    CHeldRun& a;
    CHeldRun& b;
    ~SAnswerBoth() {
      for (CHeldRun* p : {&a, &b}) {
        if (p->Started()) p->Run().DecidePrecheck(kDecisionBackToPlanning);
        p->Release();
      }
    }
  } answerBoth{first, second};
  ASSERT_TRUE(first.Start());
  ASSERT_TRUE(second.Start());
  first.LetIn();
  second.LetIn();
  ASSERT_TRUE(WaitUntil(
      [&] { return first.m_host.Count("warning") == 1 && second.m_host.Count("warning") == 1; }));

  // "Back to planning" for the first: it ends, the second still waits.
  first.Run().DecidePrecheck(kDecisionBackToPlanning);
  first.WaitEnded();
  EXPECT_EQ(first.m_host.Count("hide warning"), 1u);
  EXPECT_EQ(first.m_host.Count("handover 0"), 1u);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(second.Run().IsThreadActive());
  EXPECT_EQ(second.m_host.Count("hide warning"), 0u);
  EXPECT_EQ(second.Run().PrecheckDecision(), kDecisionPerformNevertheless);  // none given yet

  // "Perform nevertheless" for the second: it goes on to its result.
  second.Run().DecidePrecheck(kDecisionPerformNevertheless);
  ASSERT_TRUE(second.WaitInEngine());
  second.Release();
  second.WaitEnded();
  EXPECT_EQ(second.m_host.Count("hide warning"), 1u);
  EXPECT_EQ(second.m_host.Count("handover 1"), 1u);
  EXPECT_EQ(first.Run().PrecheckDecision(), kDecisionBackToPlanning);
  EXPECT_EQ(second.Run().PrecheckDecision(), kDecisionPerformNevertheless);
  // Each result keeps the cut of its own pre-check.
  ASSERT_NE(first.m_host.m_pHanded, nullptr);
  ASSERT_NE(second.m_host.m_pHanded, nullptr);
  EXPECT_EQ(first.m_host.m_pHanded->m_aMinCut.size(), 4u);
  EXPECT_EQ(second.m_host.m_pHanded->m_aMinCut.size(), 3u);
}

}  // namespace
}  // namespace mw::test
