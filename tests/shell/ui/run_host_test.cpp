// The desktop run host: every worker call reaches the window on the
// user-interface thread, in order; answers are waited for there; drawings
// of a network changed during the run are dropped; ending the host ends a
// run that still waits.
#include "shell/ui/run_host.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <numbers>
#include <string>
#include <vector>

#include "model/network.h"
#include "model/projection.h"
#include "text/output_text.h"

namespace mw {
namespace {

class CRecordingWindow : public IRunWindow {
 public:
  CRecordingWindow() {
    m_network.m_strName = "Town";
    for (int i = 0; i < 3; ++i) {
      m_network.PlaceNode(i, 47.0 + 0.001 * i, 8.0 + 0.001 * i, 133.0, 90.0)->m_strName =
          "N" + std::to_string(i);
    }
  }
  void Add(const std::string& s) {
    if (QThread::currentThread() != qApp->thread()) m_bOffThread = true;
    m_aCalls.push_back(s);
  }
  void MapBusy() override { Add("busy"); }
  void MapIdle() override { Add("idle"); }
  void MapDrawLinks(const _tagDrawLinksBlock& b, const std::optional<LinkBox>&) override {
    Add("draw " + std::to_string(b.m_aLinks.GetSize()) + "/" +
        std::to_string(b.m_aAggregationIndices.size()));
  }
  CNetwork* CurrentNetwork() override { return &m_network; }
  bool HasPlanningMapView() override { return true; }
  void MapProgress(int n) override {
    if (QThread::currentThread() != qApp->thread()) m_bOffThread = true;
    m_aProgress.push_back(n);
  }
  void ClearMapLinks() override { Add("clear"); }
  void ShowOutputPane() override { Add("output"); }
  void ShowWarningCategory() override {
    Add("showWarning");
    if (m_bProceedOnWarning) m_pHost->DecidePrecheck(kDecisionPerformNevertheless);
  }
  void HideWarningCategory() override { Add("hideWarning"); }
  void ShowNetworkConfigCategory() override { Add("networkConfig"); }
  void ShowRunMessage(const std::string& s) override { Add("message " + s); }
  int AskAggregationPrompt() override {
    Add("prompt");
    return m_nPromptAnswer;
  }
  void AggregationNodeMarked(CNetwork*, CNetworkNode*) override { Add("marked"); }
  void HandOverResults(std::shared_ptr<const SRunResult> pResult) override {
    Add("handOver " + std::to_string(pResult->m_results.n_rows));
    m_pResult = std::move(pResult);
  }
  size_t Count(const std::string& s) const {
    return static_cast<size_t>(std::count(m_aCalls.begin(), m_aCalls.end(), s));
  }

  CNetwork m_network;
  std::vector<std::string> m_aCalls;
  std::vector<int> m_aProgress;
  std::shared_ptr<const SRunResult> m_pResult;
  int m_nPromptAnswer = 1;
  bool m_bOffThread = false;
  bool m_bProceedOnWarning = false;  // then m_pHost answers the warning
  CDesktopRunHost* m_pHost = nullptr;
};

// One row over three nodes with node 0 aggregating and good links (1,0),
// (2,1) carrying traffic.
SimulationResultSet OneRow() {
  const double inf = std::numeric_limits<double>::infinity();
  SimulationResultSet r(1, 4);
  r.Cell(0, 0) = arma::mat{0.0};
  r.Cell(0, 1) = arma::mat{{inf, 1.2, 9.0}, {1.2, inf, 1.4}, {9.0, 1.4, inf}};
  r.Cell(0, 2) = arma::mat{{0, 100, 0}, {100, 0, 50}, {0, 50, 0}};
  r.Cell(0, 3) = arma::mat{2.0};
  return r;
}

// Waits for the run and for the drawing that follows it. qWaitFor keeps the event loop going,
// without which the workers' calls could not reach the window.
bool WaitIdle(CDesktopRunHost& host) {
  return QTest::qWaitFor([&] { return !host.IsRunActive() && !host.IsDrawingActive(); }, 10000);
}

class RunHostTest : public testing::Test {
 protected:
  void SetUp() override { OutputGroups().ClearOutputGroup(kOutputGroupPlanning); }
};

TEST_F(RunHostTest, WorkerCallsArriveOnTheUiThreadInOrderAndProgressOnlyOnce) {
  CRecordingWindow window;
  window.m_network.m_aNodes[1]->m_bAggregation = true;
  CDesktopRunHost host(window);
  host.SetPollInterval(std::chrono::milliseconds(5));
  std::atomic<bool> bOnWorker{false};
  host.SetSimulateFunction(
      [&](const SimulationInput& input, IEngineHost& engine, const SimulationOptions&) {
        bOnWorker = QThread::currentThread() != qApp->thread();
        EXPECT_EQ(input.aggregationIndices.n_elem, 1u);
        // Several threads of the engine report the same value.
        for (int n : {0, 0, 10, 10, 10, 50, 100, 100}) {
          engine.ReportProgress(n);
        }
        return OneRow();
      });
  ASSERT_TRUE(host.Start());
  EXPECT_FALSE(host.Start());  // a second Start while the run is active
  ASSERT_TRUE(WaitIdle(host));
  QCoreApplication::processEvents();
  EXPECT_TRUE(bOnWorker);
  EXPECT_FALSE(window.m_bOffThread);
  EXPECT_EQ(window.m_aProgress, (std::vector<int>{0, 10, 50, 100}));
  // Start's own steps, the run worker, then the drawing worker's row 0.
  ASSERT_GE(window.m_aCalls.size(), 6u);
  EXPECT_EQ(window.m_aCalls[0], "clear");
  EXPECT_EQ(window.m_aCalls[1], "output");
  const auto itHand = std::find(window.m_aCalls.begin(), window.m_aCalls.end(), "handOver 1");
  const auto itMarks = std::find(window.m_aCalls.begin(), window.m_aCalls.end(), "draw 0/1");
  const auto itLinks = std::find(window.m_aCalls.begin(), window.m_aCalls.end(), "draw 2/1");
  ASSERT_NE(itHand, window.m_aCalls.end());
  ASSERT_NE(itLinks, window.m_aCalls.end());
  EXPECT_LT(itHand, itMarks);
  EXPECT_LT(itMarks, itLinks);
  EXPECT_EQ(window.m_aCalls.back(), "idle");
  ASSERT_NE(window.m_pResult, nullptr);
  EXPECT_EQ(window.m_pResult->m_results.n_rows, 1u);
  // The drawing worker's report reached the shared output groups.
  EXPECT_NE(OutputGroups().BuildText(kOutputGroupPlanning).value_or("").find("Result 1 of 1."),
            std::string::npos);
}

struct SPromptCase {
  int nAnswer;
  bool bMarked;
  const char* pszEnd;  // what the window sees at the end of the run
};

// Built on RunHostTest, so the shared output and the run controls are reset around each answer
// too.
class RunHostPrompt : public RunHostTest, public testing::WithParamInterface<SPromptCase> {};

TEST_P(RunHostPrompt, TheAnswerDecidesAndTheProjectKeepsTheMark) {
  const SPromptCase c = GetParam();
  CRecordingWindow window;
  window.m_nPromptAnswer = c.nAnswer;
  CDesktopRunHost host(window);
  host.SetPollInterval(std::chrono::milliseconds(5));
  int nEngineCalls = 0;
  host.SetSimulateFunction(
      [&](const SimulationInput& input, IEngineHost&, const SimulationOptions&) {
        ++nEngineCalls;
        EXPECT_EQ(input.aggregationIndices.n_elem, 1u);
        return OneRow();
      });
  ASSERT_TRUE(host.Start());
  ASSERT_TRUE(WaitIdle(host));
  QCoreApplication::processEvents();
  EXPECT_EQ(window.Count("prompt"), 1u);
  EXPECT_EQ(window.m_network.m_aNodes[0]->m_bAggregation, c.bMarked);
  EXPECT_EQ(window.Count("marked"), c.bMarked ? 1u : 0u);
  EXPECT_EQ(nEngineCalls, c.bMarked ? 1 : 0);
  EXPECT_EQ(window.Count(c.pszEnd), 1u);
  EXPECT_FALSE(window.m_bOffThread);
}

INSTANTIATE_TEST_SUITE_P(Answers, RunHostPrompt,
                         testing::Values(SPromptCase{1, true, "handOver 1"},
                                         SPromptCase{2, false, "networkConfig"}));

TEST_F(RunHostTest, ANetworkEditedDuringTheRunGetsNoStaleDrawing) {
  CRecordingWindow window;
  window.m_network.m_aNodes[0]->m_bAggregation = true;
  CDesktopRunHost host(window);
  host.SetPollInterval(std::chrono::milliseconds(5));
  std::atomic<bool> bEdited{false};
  host.SetSimulateFunction([&](const SimulationInput&, IEngineHost&, const SimulationOptions&) {
    while (!bEdited) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return OneRow();
  });
  ASSERT_TRUE(host.Start());
  // The planner deletes a node while the engine works.
  window.m_network.RemoveNodeAt(2);
  bEdited = true;
  ASSERT_TRUE(WaitIdle(host));
  QCoreApplication::processEvents();
  EXPECT_EQ(window.Count("handOver 1"), 1u);
  for (const std::string& s : window.m_aCalls) EXPECT_NE(s.rfind("draw", 0), 0u) << s;
  // The result holds the run's copy, which still has every node.
  ASSERT_NE(window.m_pResult, nullptr);
  ASSERT_NE(window.m_pResult->m_pNetwork, nullptr);
  EXPECT_EQ(window.m_pResult->m_pNetwork->NodeCount(), 3u);
}

TEST_F(RunHostTest, EndingTheHostReleasesARunWaitingForTheDecision) {
  CRecordingWindow window;
  window.m_network.m_aNodes[0]->m_bAggregation = true;
  std::atomic<int> nDecision{-1};
  {
    CDesktopRunHost host(window);
    host.SetSimulateFunction(
        [&](const SimulationInput&, IEngineHost& engine, const SimulationOptions&) {
          engine.ShowWarning();
          nDecision = engine.WaitForDecision();
          engine.HideWarning();
          return SimulationResultSet();
        });
    ASSERT_TRUE(host.Start());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Count("showWarning") == 1; }, 5000));
  }
  EXPECT_EQ(nDecision.load(), kDecisionBackToPlanning);
}

TEST_F(RunHostTest, EndingTheHostReleasesAWorkerWaitingForTheUiThread) {
  CRecordingWindow window;
  window.m_network.m_aNodes[0]->m_bAggregation = true;
  std::atomic<bool> bThrown{false};
  {
    CDesktopRunHost host(window);
    host.SetSimulateFunction(
        [&](const SimulationInput&, IEngineHost&, const SimulationOptions&) -> SimulationResultSet {
          bThrown = true;
          throw std::runtime_error("Mat::operator(): index out of bounds");
        });
    ASSERT_TRUE(host.Start());
    // The worker now waits for its message box; this thread never gets to
    // show it.
    while (!bThrown) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Its message call was dropped with the host: nothing reaches the window.
  QCoreApplication::processEvents();
  EXPECT_EQ(window.Count("message Mat::operator(): index out of bounds"), 0u);
}

// With the real engine on a network whose routing passes take a while, the
// window's progress moves before the candidate sets start: the passes show
// their own rising percentages, then the sets count from 0 to 100.
TEST_F(RunHostTest, ProgressMovesDuringThePreparationBeforeTheSets) {
  CRecordingWindow window;
  window.m_bProceedOnWarning = true;
  CNetwork& net = window.m_network;
  net.m_aNodes.clear();
  // 2,000 nodes in overground rooms 30 m apart on a square grid, one
  // aggregation node: one candidate set, so nearly all of the run is its
  // preparation, and the routing passes on one thread take well over the
  // quarter second after which a step shows its progress.
  constexpr int kSide = 45, kNodes = 2000;
  const double dMetresPerDegLat = 111320.0;
  const double dMetresPerDegLng = dMetresPerDegLat * std::cos(47.0 * std::numbers::pi / 180.0);
  for (int i = 0; i < kNodes; ++i) {
    const int nRow = i / kSide, nColumn = i % kSide;
    const double dLat = 47.0 + 30.0 * nRow / dMetresPerDegLat;
    const double dLng = 8.0 + 30.0 * nColumn / dMetresPerDegLng;
    const SWorldPoint world = LatLngToWorld(dLat, dLng);
    net.m_aNodes.push_back(std::make_unique<CNetworkNode>());
    CNetworkNode* pNode = net.m_aNodes.back().get();
    pNode->m_nSerial = i + 1;
    pNode->m_strName = "N" + std::to_string(i);
    pNode->m_dLatitude = dLat;
    pNode->m_dLongitude = dLng;
    pNode->m_dWorldX = world.x;
    pNode->m_dWorldY = world.y;
    pNode->m_nBuildingType = kWallLow;
    pNode->m_pNetwork = &net;
  }
  net.m_aNodes[kNodes / 2]->m_bAggregation = true;
  CDesktopRunHost host(window);
  window.m_pHost = &host;
  host.SetPollInterval(std::chrono::milliseconds(5));
  SimulationOptions options;
  options.nThreads = 1;
  host.SetOptions(options);
  ASSERT_TRUE(host.Start());
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !host.IsRunActive() && !host.IsDrawingActive(); }, 60000))
      << testing::PrintToString(window.m_aCalls) << testing::PrintToString(window.m_aProgress);
  QCoreApplication::processEvents();

  const std::vector<int>& a = window.m_aProgress;
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a.back(), 100);
  // Where the sets start: the last report of 0.
  const auto itLastZero = std::find(a.rbegin(), a.rend(), 0);
  ASSERT_NE(itLastZero, a.rend()) << "no report of 0 for the sets";
  const auto itSets = std::prev(itLastZero.base());
  const std::vector<int> aBefore(a.begin(), itSets);
  ASSERT_FALSE(aBefore.empty()) << "nothing moved before the sets";
  EXPECT_GT(aBefore.back(), 0);
  EXPECT_LE(aBefore.back(), 99);
  EXPECT_TRUE(std::is_sorted(aBefore.begin(), aBefore.end()));
  EXPECT_TRUE(std::is_sorted(itSets, a.end()));
}

}  // namespace
}  // namespace mw
