// The run worker: every way a run can go, with a recording host and a fake
// engine, on real threads.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "resources/string_table.h"
#include "run_driver_fixture.h"
#include "runs/build_input.h"
#include "text/string_store.h"

namespace mw::test {
namespace {

using ::testing::ElementsAre;

// A fake engine that returns one row for the set of the input's aggregation
// nodes and remembers the input it was given.
struct SFakeEngine {
  std::shared_ptr<SimulationInput> pSeen = std::make_shared<SimulationInput>();
  std::shared_ptr<std::atomic<int>> pCalls = std::make_shared<std::atomic<int>>(0);
  SimulateFunction Function() const {
    return [seen = pSeen, calls = pCalls](const SimulationInput& input, IEngineHost&,
                                          const SimulationOptions&) {
      ++*calls;
      *seen = input;
      const arma::uword n = input.nodePositions.n_rows;
      SimulationResultSet table(1, kResultColumns);
      SetRow(table, 0, arma::conv_to<arma::rowvec>::from(input.aggregationIndices), GoodMetrics(n),
             OneFlow(n), 7.0);
      return table;
    };
  }
};

struct SStartCase {
  const char* pszName;
  int nNodes;  // -1: no current network
  bool bView;
  bool bOutput;
};

class StartCommandTest : public RunDriverTest, public ::testing::WithParamInterface<SStartCase> {};

TEST_P(StartCommandTest, RefusesWithNoNodesMessage) {
  const SStartCase& c = GetParam();
  std::unique_ptr<CNetwork> pNet = c.nNodes >= 0 ? MakeNetwork(c.nNodes) : nullptr;
  m_host.m_pNetwork = pNet.get();
  m_host.m_bHasView = c.bView;
  SFakeEngine engine;
  const auto workers =
      StartSimulationRun(m_host, c.bOutput ? &m_output : nullptr, engine.Function());
  EXPECT_FALSE(workers.has_value());
  EXPECT_THAT(m_host.Events(), ElementsAre("message " + LoadLocalisedString(res::IDS_NONODES)));
  EXPECT_EQ(*engine.pCalls, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, StartCommandTest,
                         ::testing::Values(SStartCase{"NoNetwork", -1, true, true},
                                           SStartCase{"NetworkWithoutNodes", 0, true, true},
                                           SStartCase{"NoPlanningMap", 3, false, true},
                                           SStartCase{"NoOutputPane", 3, true, false}),
                         [](const auto& tpi) { return std::string(tpi.param.pszName); });

// A node whose position is no place on the earth: the start refuses with a
// message naming it, before the map is touched; a worker that meets one
// (the network changed after the start) ends with the same message.
TEST_F(RunDriverTest, ImpossiblePositionIsRefusedNamingTheNode) {
  StringStore().SetLanguage("eng");
  auto pNet = MakeNetwork(3);
  pNet->Node(2)->m_dLatitude = 91.0;
  m_host.m_pNetwork = pNet.get();
  SFakeEngine engine;
  const auto workers = StartSimulationRun(m_host, &m_output, engine.Function());
  EXPECT_FALSE(workers.has_value());
  EXPECT_THAT(m_host.Events(), ElementsAre("message " + ImpossiblePositionText(*pNet, 2)));
  EXPECT_NE(ImpossiblePositionText(*pNet, 2).find("\"C\""), std::string::npos);
  EXPECT_EQ(*engine.pCalls, 0);

  auto pRun = std::make_shared<CSimulationThread>(m_host, &m_output, engine.Function());
  ASSERT_TRUE(pRun->Resume());
  pRun->Join();
  const std::string strMessage = "message " + ImpossiblePositionText(*pNet, 2);
  EXPECT_THAT(m_host.Events(), ElementsAre(strMessage, "busy", strMessage, "idle"));
  EXPECT_EQ(*engine.pCalls, 0);
}

// The network may be gone by the time the worker looks (document closed).
TEST_F(RunDriverTest, WorkerWithoutNetworkShowsMessageAndEnds) {
  SFakeEngine engine;
  auto pRun = std::make_shared<CSimulationThread>(m_host, &m_output, engine.Function());
  ASSERT_TRUE(pRun->Resume());
  pRun->Join();
  EXPECT_THAT(m_host.Events(),
              ElementsAre("busy", "message " + LoadLocalisedString(res::IDS_NONODES), "idle"));
  EXPECT_EQ(*engine.pCalls, 0);
  EXPECT_EQ(pRun->Results().n_elem, 0u);
  EXPECT_EQ(pRun->Result(), nullptr);
  EXPECT_FALSE(pRun->IsThreadActive());
}

TEST_F(RunDriverTest, PromptAcceptedMarksFirstNodeInTheModel) {
  auto pNet = MakeNetwork(3);
  m_host.m_pNetwork = pNet.get();
  m_host.m_nPromptAnswer = 1;
  SFakeEngine engine;
  const auto pRun = RunWatchedWorker(engine.Function());

  EXPECT_TRUE(pNet->Node(0)->m_bAggregation);
  EXPECT_FALSE(pNet->Node(1)->m_bAggregation);
  EXPECT_EQ(*engine.pCalls, 1);
  EXPECT_THAT(arma::conv_to<std::vector<arma::uword>>::from(engine.pSeen->aggregationIndices),
              ElementsAre(0u));
  EXPECT_EQ(m_host.Count("prompt"), 1u);
  EXPECT_EQ(m_host.Count("handover 1"), 1u);
  EXPECT_EQ(m_host.Count("network config"), 0u);
  // The result carries its own copy of the network, with the mark.
  ASSERT_NE(m_host.m_pHanded, nullptr);
  EXPECT_EQ(m_host.m_pHanded->m_results.n_rows, 1u);
  ASSERT_NE(m_host.m_pHanded->m_pNetwork, nullptr);
  EXPECT_NE(m_host.m_pHanded->m_pNetwork.get(), pNet.get());
  EXPECT_TRUE(m_host.m_pHanded->m_pNetwork->Node(0)->m_bAggregation);
  // Handed over while the run still counts as going on.
  EXPECT_TRUE(m_host.m_bRunningAtHandOver);
  EXPECT_EQ(pRun->Result(), m_host.m_pHanded);
}

TEST_F(RunDriverTest, PromptDeclinedReturnsToNetworkConfiguration) {
  auto pNet = MakeNetwork(3);
  m_host.m_pNetwork = pNet.get();
  m_host.m_nPromptAnswer = 2;
  SFakeEngine engine;
  const auto workers = RunToEnd(engine.Function());
  ASSERT_TRUE(workers.has_value());

  EXPECT_EQ(*engine.pCalls, 0);
  EXPECT_FALSE(pNet->Node(0)->m_bAggregation);
  // No result: the panel keeps what it had.
  EXPECT_EQ(workers->m_pRun->Result(), nullptr);
  EXPECT_EQ(m_host.Count("handover 0") + m_host.Count("handover 1"), 0u);
  EXPECT_TRUE(workers->m_pRun->PromptDeclined());
  // Busy removed, then navigation back, after the run has ended.
  const auto events = m_host.Events();
  const auto itConfig = std::find(events.begin(), events.end(), "network config");
  ASSERT_NE(itConfig, events.end());
  EXPECT_NE(std::find(events.begin(), itConfig, "idle"), itConfig);
  // The drawing worker finds no results.
  EXPECT_THAT(
      m_output.Entries(),
      ElementsAre(SOutputEntry{kOutputGroupPlanning, true, res::IDS_NETWORKUNREALISABLE, {}}));
}

TEST_F(RunDriverTest, MarkedNodesGoToTheEngineInNodeOrderWithoutPrompt) {
  auto pNet = MakeNetwork(5);
  pNet->Node(3)->m_bAggregation = true;
  pNet->Node(1)->m_bAggregation = true;
  m_host.m_pNetwork = pNet.get();
  SFakeEngine engine;
  RunToEnd(engine.Function());
  EXPECT_EQ(m_host.Count("prompt"), 0u);
  EXPECT_THAT(arma::conv_to<std::vector<arma::uword>>::from(engine.pSeen->aggregationIndices),
              ElementsAre(1u, 3u));
  EXPECT_EQ(engine.pSeen->nodePositions.n_rows, 5u);
}

// Cancel while the engine runs: no message, the panel keeps its results and
// the drawing worker reports that there are none.
TEST_F(RunDriverTest, UserCancelShowsNothing) {
  auto pNet = MakeNetwork(3);
  pNet->Node(0)->m_bAggregation = true;
  m_host.m_pNetwork = pNet.get();
  auto pStarted = std::make_shared<CGate>();
  SimulateFunction fn = [pStarted](const SimulationInput&, IEngineHost&,
                                   const SimulationOptions& options) -> SimulationResultSet {
    pStarted->Open();
    while (!options.pControl->StopRequested())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    throw CUserCancel();
  };
  std::optional<SRunWorkers> workers =
      StartSimulationRun(m_host, &m_output, fn, {}, std::chrono::milliseconds(1));
  ASSERT_TRUE(workers.has_value());
  pStarted->Wait();
  workers->m_pRun->Control().RequestStop();  // the Cancel command
  workers->m_pDraw->Join();

  for (const std::string& strEvent : m_host.Events())
    EXPECT_NE(strEvent.rfind("message", 0), 0u) << strEvent;
  EXPECT_EQ(m_host.Count("handover 1") + m_host.Count("handover 0"), 0u);
  EXPECT_EQ(workers->m_pRun->Result(), nullptr);
  EXPECT_FALSE(workers->m_pRun->Control().StopRequested());
  EXPECT_THAT(
      m_output.Entries(),
      ElementsAre(SOutputEntry{kOutputGroupPlanning, true, res::IDS_NETWORKUNREALISABLE, {}}));
}

// A Cancel that arrives after Start but before the engine is called (here
// while the worker reads the current network) is not lost: the engine sees
// it at its first check, nothing is shown and nothing is handed over.
TEST_F(RunDriverTest, CancelBeforeTheEngineStartsIsKept) {
  auto pNet = MakeNetwork(3);
  pNet->Node(0)->m_bAggregation = true;
  class CCancellingHost : public CRecordingRunHost {
   public:
    CNetwork* CurrentNetwork() override {
      // The Cancel command, pressed meanwhile.
      if (CSimulationThread* pRun = m_pRun.load()) pRun->Control().RequestStop();
      return CRecordingRunHost::CurrentNetwork();
    }
    std::atomic<CSimulationThread*> m_pRun{nullptr};
  } host;
  host.m_pNetwork = pNet.get();
  bool bSawCancel = false;
  SimulateFunction fn = [&bSawCancel](const SimulationInput&, IEngineHost&,
                                      const SimulationOptions& options) -> SimulationResultSet {
    bSawCancel = options.pControl->StopRequested();
    if (bSawCancel) throw CUserCancel();
    return SimulationResultSet(1, kResultColumns);
  };
  auto pRun = std::make_shared<CSimulationThread>(host, &m_output, fn);
  host.m_pRun = pRun.get();
  ASSERT_TRUE(pRun->Resume());
  pRun->Join();
  EXPECT_TRUE(bSawCancel);
  EXPECT_EQ(host.Count("handover 1"), 0u);
  for (const std::string& strEvent : host.Events())
    EXPECT_NE(strEvent.rfind("message", 0), 0u) << strEvent;
  EXPECT_EQ(pRun->Result(), nullptr);
  EXPECT_FALSE(pRun->Control().StopRequested());
}

struct SErrorCase {
  const char* pszName;
  std::function<void(CRunControl& control)> fnThrow;  // control: the run's
  const char* pszShown;                               // nullptr: no message
};

class EngineErrorTest : public RunDriverTest, public ::testing::WithParamInterface<SErrorCase> {};

TEST_P(EngineErrorTest, TextShownOnceUnlessCancelled) {
  auto pNet = MakeNetwork(3);
  pNet->Node(0)->m_bAggregation = true;
  m_host.m_pNetwork = pNet.get();
  auto fnThrow = GetParam().fnThrow;
  const auto workers = RunToEnd([fnThrow](const SimulationInput&, IEngineHost&,
                                          const SimulationOptions& options) -> SimulationResultSet {
    fnThrow(*options.pControl);
    return {};
  });
  ASSERT_TRUE(workers.has_value());
  size_t nMessages = 0;
  for (const std::string& strEvent : m_host.Events())
    nMessages += strEvent.rfind("message", 0) == 0 ? 1 : 0;
  if (GetParam().pszShown) {
    EXPECT_EQ(nMessages, 1u);
    EXPECT_EQ(m_host.Count(std::string("message ") + GetParam().pszShown), 1u);
  } else {
    EXPECT_EQ(nMessages, 0u);
  }
  EXPECT_EQ(m_host.Count("handover 0") + m_host.Count("handover 1"), 0u);
  EXPECT_EQ(workers->m_pRun->Result(), nullptr);
  EXPECT_THAT(
      m_output.Entries(),
      ElementsAre(SOutputEntry{kOutputGroupPlanning, true, res::IDS_NETWORKUNREALISABLE, {}}));
  EXPECT_FALSE(workers->m_pRun->IsThreadActive());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EngineErrorTest,
    ::testing::Values(
        SErrorCase{
            "MatrixLibrary",
            [](CRunControl&) { throw std::logic_error("Mat::operator(): index out of bounds"); },
            "Mat::operator(): index out of bounds"},
        SErrorCase{"CandidateLimit",
                   [](CRunControl&) { throw CCandidateLimitError("too many candidate sets"); },
                   "too many candidate sets"},
        SErrorCase{"Allocation", [](CRunControl&) { throw std::bad_alloc(); }, "std::bad_alloc"},
        SErrorCase{"UserCancel", [](CRunControl&) { throw CUserCancel(); }, nullptr},
        // A cancellation is told by its type, not by its text.
        SErrorCase{"OtherErrorWithTheCancelText",
                   [](CRunControl&) { throw std::runtime_error("user cancel"); }, "user cancel"},
        SErrorCase{"OtherErrorAfterCancel",
                   [](CRunControl& control) {
                     control.RequestStop();
                     throw std::runtime_error("interrupted");
                   },
                   nullptr}),
    [](const auto& tpi) { return std::string(tpi.param.pszName); });

// Rows are listed by set size, then queue; ranks follow the queue alone.
TEST_F(RunDriverTest, ResultsAreOrderedAndRanked) {
  auto pNet = MakeNetwork(3);
  pNet->Node(0)->m_bAggregation = true;
  m_host.m_pNetwork = pNet.get();
  SimulationResultSet table(4, kResultColumns);
  SetRow(table, 0, {0.0, 1.0}, GoodMetrics(3), OneFlow(3), 5.0);
  SetRow(table, 1, {0.0}, GoodMetrics(3), OneFlow(3), 30.0);
  SetRow(table, 2, {1.0}, GoodMetrics(3), OneFlow(3), 10.0);
  SetRow(table, 3, {0.0, 2.0}, GoodMetrics(3), OneFlow(3), 1.0);
  // The run's own pre-check, on metrics whose cut (5 links around node 0)
  // passes silently.
  const auto workers = RunToEnd(
      [table](const SimulationInput& input, IEngineHost&, const SimulationOptions& options) {
        EXPECT_TRUE(options.precheck(GoodMetrics(6), input));
        return table;
      });
  ASSERT_TRUE(workers.has_value());

  std::vector<double> aQueues;
  for (arma::uword r = 0; r < m_host.m_handedResults.n_rows; ++r)
    aQueues.push_back(m_host.m_handedResults(r, kResultFinalLongestQueue)(0, 0));
  EXPECT_THAT(aQueues, ElementsAre(10.0, 30.0, 1.0, 5.0));
  EXPECT_THAT(arma::conv_to<std::vector<double>>::from(m_host.m_handedRanks),
              ElementsAre(3.0, 4.0, 1.0, 2.0));
  // The whole row moves: the aggregation sets follow their queues.
  EXPECT_EQ(m_host.m_handedResults(2, kResultApIndices)(0, 1), 2.0);
  // The drawing worker reads the very value the host was handed.
  EXPECT_EQ(workers->m_pRun->Result(), m_host.m_pHanded);
  // The value keeps the run's settings, network and cut with the rows.
  const SRunResult& result = *m_host.m_pHanded;
  EXPECT_EQ(result.m_settings.m_nDataRate, static_cast<uint32_t>(pNet->m_nDataRate));
  EXPECT_EQ(result.m_settings.m_nMinSetSize, pNet->m_nMinAggNodes);
  EXPECT_EQ(result.m_settings.m_nMaxSetSize, pNet->m_nMaxAggNodes);
  ASSERT_NE(result.m_pNetwork, nullptr);
  EXPECT_EQ(result.m_pNetwork->NodeCount(), 3u);
  EXPECT_EQ(result.m_aMinCut, (NodePairList{{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}}));
}

TEST_F(RunDriverTest, EmptyResultGivesEmptyListAndRanks) {
  auto pNet = MakeNetwork(2);
  pNet->Node(0)->m_bAggregation = true;
  m_host.m_pNetwork = pNet.get();
  m_host.m_handedRanks = arma::vec{1.0};
  RunToEnd([](const SimulationInput&, IEngineHost&, const SimulationOptions&) {
    return SimulationResultSet();
  });
  EXPECT_EQ(m_host.Count("handover 0"), 1u);
  EXPECT_EQ(m_host.m_handedResults.n_elem, 0u);
  EXPECT_EQ(m_host.m_handedRanks.n_elem, 0u);
  EXPECT_THAT(
      m_output.Entries(),
      ElementsAre(SOutputEntry{kOutputGroupPlanning, true, res::IDS_NETWORKUNREALISABLE, {}}));
}

TEST_F(RunDriverTest, ProgressIsStoredAndPosted) {
  auto pNet = MakeNetwork(2);
  pNet->Node(0)->m_bAggregation = true;
  m_host.m_pNetwork = pNet.get();
  const auto workers =
      RunToEnd([](const SimulationInput&, IEngineHost& host, const SimulationOptions&) {
        host.ReportProgress(40);
        host.ReportProgress(85);
        return SimulationResultSet();
      });
  ASSERT_TRUE(workers.has_value());
  EXPECT_EQ(m_host.Count("progress 40"), 1u);
  EXPECT_EQ(m_host.Count("progress 85"), 1u);
  EXPECT_EQ(workers->m_pRun->Control().Progress(), 85);
}

// The pre-check of a weak network (5 nodes, all good: the cut has 4 edges)
// pauses the run until the warning panel decides.
class PrecheckDecisionTest : public RunDriverTest, public ::testing::WithParamInterface<int> {};

TEST_P(PrecheckDecisionTest, WarningPausesTheRunUntilDecided) {
  const int nDecision = GetParam();
  auto pNet = MakeNetwork(5);
  pNet->Node(2)->m_bAggregation = true;
  m_host.m_pNetwork = pNet.get();
  std::thread decider;
  m_host.m_fnOnWarning = [this, &decider, nDecision] {
    // The warning panel's button, pressed on another thread a little later.
    decider = std::thread([pRun = m_host.m_pWatched.load(), nDecision] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      pRun->DecidePrecheck(nDecision);
    });
  };
  auto pEngineSawProceed = std::make_shared<std::atomic<int>>(-1);
  SimulateFunction fn = [pEngineSawProceed](const SimulationInput& input, IEngineHost&,
                                            const SimulationOptions& options) {
    const arma::mat M = GoodMetrics(5);
    const bool bProceed = options.precheck(M, input);
    pEngineSawProceed->store(bProceed ? 1 : 0);
    if (!bProceed) return SimulationResultSet();
    SimulationResultSet table(1, kResultColumns);
    SetRow(table, 0, {2.0}, M, OneFlow(5), 3.0);
    return table;
  };
  const SRunWorkers workers = RunWatchedToEnd(fn);
  decider.join();

  EXPECT_EQ(pEngineSawProceed->load(), nDecision);
  EXPECT_EQ(workers.m_pRun->PrecheckDecision(), nDecision);
  // Either way the engine returned, and the result keeps the cut that
  // caused the warning.
  ASSERT_NE(m_host.m_pHanded, nullptr);
  EXPECT_EQ(m_host.m_pHanded->m_aMinCut.size(), 4u);
  const auto events = m_host.Events();
  const auto itWarning = std::find(events.begin(), events.end(), "warning");
  const auto itHide = std::find(events.begin(), events.end(), "hide warning");
  ASSERT_NE(itWarning, events.end());
  ASSERT_NE(itHide, events.end());
  EXPECT_LT(itWarning, itHide);
  // "Perform nevertheless" shows the busy indicator again.
  EXPECT_EQ(itHide + 1 != events.end() && *(itHide + 1) == "busy",
            nDecision == kDecisionPerformNevertheless);

  // The pre-check view: the report emptied, the marks at once, then the
  // good links in grey with every node a hazard (4 good neighbours each).
  ASSERT_GE(m_host.m_aDrawings.size(), 2u);
  const SDrawing& marks = m_host.m_aDrawings[0];
  EXPECT_TRUE(marks.m_aLinks.IsEmpty());
  EXPECT_THAT(marks.m_aAggregation, ElementsAre(2));
  EXPECT_FALSE(marks.m_box.has_value());
  const SDrawing& view = m_host.m_aDrawings[1];
  EXPECT_EQ(view.m_aLinks.GetSize(), 10u);
  for (const _tagDrawLink& link : view.m_aLinks) {
    EXPECT_EQ(link.strokeColor, "#C0C0C0");
    EXPECT_EQ(link.strokeWeight, 1.0);
    EXPECT_EQ(link.strokeOpacity, 1.0);
  }
  EXPECT_EQ(view.m_aLinks[0].lat1, pNet->Node(0)->m_dLatitude);
  EXPECT_EQ(view.m_aLinks[0].lng2, pNet->Node(1)->m_dLongitude);
  EXPECT_THAT(view.m_aAggregation, ElementsAre(2));
  EXPECT_THAT(view.m_aHazards, ElementsAre(0, 1, 2, 3, 4));
  ASSERT_TRUE(view.m_box.has_value());
  EXPECT_EQ(*view.m_box, NetworkBoundingBox(*pNet));

  if (nDecision == kDecisionBackToPlanning) {
    EXPECT_EQ(m_host.Count("handover 0"), 1u);
    EXPECT_EQ(m_host.m_handedRanks.n_elem, 0u);
  } else {
    EXPECT_EQ(m_host.Count("handover 1"), 1u);
    EXPECT_THAT(arma::conv_to<std::vector<double>>::from(m_host.m_handedRanks), ElementsAre(1.0));
  }
}

INSTANTIATE_TEST_SUITE_P(Decisions, PrecheckDecisionTest,
                         ::testing::Values(kDecisionBackToPlanning, kDecisionPerformNevertheless),
                         [](const auto& tpi) {
                           return tpi.param == 0 ? "BackToPlanning" : "PerformNevertheless";
                         });

// A decision is never lost: neither one taken the moment the warning
// appears, nor one given before the run reaches its warning (application
// close answers "Back to planning" whenever it comes).
class EarlyDecisionTest : public RunDriverTest, public ::testing::WithParamInterface<bool> {};

TEST_P(EarlyDecisionTest, DecisionIsNotLost) {
  const bool bBeforeTheRun = GetParam();
  auto pNet = MakeNetwork(5);
  pNet->Node(0)->m_bAggregation = true;
  m_host.m_pNetwork = pNet.get();
  auto pRun = std::make_shared<CSimulationThread>(
      m_host, &m_output,
      [](const SimulationInput& input, IEngineHost&, const SimulationOptions& options) {
        return options.precheck(GoodMetrics(5), input) ? SimulationResultSet(1, kResultColumns)
                                                       : SimulationResultSet();
      });
  if (bBeforeTheRun) {
    pRun->DecidePrecheck(kDecisionBackToPlanning);
  } else {
    m_host.m_fnOnWarning = [pRaw = pRun.get()] { pRaw->DecidePrecheck(kDecisionBackToPlanning); };
  }
  ASSERT_TRUE(pRun->Resume());
  pRun->Join();
  EXPECT_EQ(m_host.Count("warning"), 1u);
  EXPECT_EQ(m_host.Count("handover 0"), 1u);
  EXPECT_EQ(pRun->PrecheckDecision(), kDecisionBackToPlanning);
}

INSTANTIATE_TEST_SUITE_P(When, EarlyDecisionTest, ::testing::Bool(), [](const auto& tpi) {
  return tpi.param ? "BeforeTheRun" : "AsTheWarningAppears";
});

// The end sequence: idle is posted while the run still counts as going on,
// the cancel is cleared before the navigation back, and the run has ended
// once its thread has.
TEST_F(RunDriverTest, EndSequenceOrder) {
  auto pNet = MakeNetwork(3);
  m_host.m_pNetwork = pNet.get();
  m_host.m_nPromptAnswer = 2;
  auto pRun = std::make_shared<CSimulationThread>(m_host, &m_output, SFakeEngine().Function());
  m_host.m_pWatched = pRun.get();
  pRun->Control().RequestStop();
  ASSERT_TRUE(pRun->Resume());
  pRun->Join();
  EXPECT_THAT(m_host.Events(), ElementsAre("busy", "prompt", "idle", "network config"));
  EXPECT_THAT(m_host.m_aRunningAtIdle, ElementsAre(true));
  EXPECT_FALSE(m_host.m_bCancelAtNetworkConfig);
  EXPECT_FALSE(pRun->IsThreadActive());
}

// The whole road with the real engine: a three-node network always warns
// (its cut cannot reach 5 edges); "Perform nevertheless" gives ranked results
// that the drawing worker reports and draws.
TEST_F(RunDriverTest, RealEngineRunEndToEnd) {
  auto pNet = MakeNetwork(3);
  m_host.m_pNetwork = pNet.get();
  m_host.m_nPromptAnswer = 1;
  m_host.m_fnOnWarning = [this] {
    m_host.m_pWatched.load()->DecidePrecheck(kDecisionPerformNevertheless);
  };
  SimulationOptions options;
  options.nThreads = 1;
  const SRunWorkers workers = RunWatchedToEnd({}, options);

  EXPECT_TRUE(pNet->Node(0)->m_bAggregation);
  EXPECT_EQ(m_host.Count("warning"), 1u);
  ASSERT_GE(m_host.m_handedResults.n_rows, 1u);
  EXPECT_EQ(m_host.m_handedRanks.n_elem, m_host.m_handedResults.n_rows);
  EXPECT_EQ(m_host.m_handedResults(0, kResultLinkMetrics).n_rows, 3u);
  const auto entries = m_output.Entries();
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.front().m_nResourceId, res::IDS_OUTPUTPANE_TEXT);
  // Pre-check view (two drawings), then the result's marks and links.
  ASSERT_EQ(m_host.m_aDrawings.size(), 4u);
  EXPECT_THAT(m_host.m_aDrawings[2].m_aAggregation, ElementsAre(0));
  EXPECT_EQ(m_host.m_aDrawings[3].m_aLinks,
            BuildResultLinks(m_host.m_handedResults(0, kResultLinkMetrics),
                             m_host.m_handedResults.LinkFlows(0), *pNet, 1.0));
  EXPECT_FALSE(workers.m_pRun->IsThreadActive());
}

}  // namespace
}  // namespace mw::test
