#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <ostream>
#include <thread>
#include <vector>

#include "engine/candidates.h"
#include "engine/channel.h"
#include "engine/evaluation.h"
#include "engine/run_control.h"
#include "engine/simulation.h"
#include "tests/engine/result_table_compare.h"
#include "tests/engine/synthetic_network.h"

namespace mw {
namespace {

// Records what the engine tells its host, and on which thread.
class CRecordingHost : public CNullEngineHost {
 public:
  void ReportProgress(int nPercent) override {
    m_aProgress.push_back(nPercent);
    m_aStoredProgress.push_back(m_control.Progress());
    if (std::this_thread::get_id() != m_threadId) m_bOtherThread = true;
    if (m_nCancelAt >= 0 && static_cast<int>(m_aProgress.size()) == m_nCancelAt)
      m_control.RequestStop();
  }
  std::vector<int> m_aProgress;
  std::vector<int> m_aStoredProgress;
  std::thread::id m_threadId = std::this_thread::get_id();
  bool m_bOtherThread = false;
  int m_nCancelAt = -1;  // ask the run to stop at this report (1-based)
  // The run's control when the options name it (Threads(n, &host.m_control)).
  CRunControl m_control;
};

class SimulateNetwork : public ::testing::Test {};

// Four nodes on a short line, node 0 and 3 marked.
SimulationInput SmallLine() {
  SimulationInput in;
  in.nodePositions = arma::mat{{0, 0}, {60, 0}, {120, 0}, {180, 0}};
  in.nodeAttenuations = arma::rowvec{10, 10, 10, 10};
  in.nodeBuildingTypes = arma::rowvec{0, 0, 0, 0};
  in.channelBandwidth = 250000.0;
  // All four nodes are candidates. With set size 1 this gives the four sets {0}, {1}, {2} and {3},
  // each worth 25 percent of the progress.
  in.aggregationIndices = arma::urowvec{0, 1, 2, 3};
  in.minSetSize = 1;
  in.maxSetSize = 1;
  in.dataRate = 100;
  return in;
}

SimulationOptions Threads(unsigned nThreads, CRunControl* pControl = nullptr) {
  SimulationOptions options;
  options.nThreads = nThreads;
  options.pControl = pControl;
  return options;
}

// Compares the stored bytes, not the values: equal NaNs match, while 0.0 and -0.0 differ. The
// dimensions are checked first, so memcmp never reads past the smaller matrix.
bool SameBits(const arma::mat& a, const arma::mat& b) {
  return a.n_rows == b.n_rows && a.n_cols == b.n_cols &&
         std::memcmp(a.memptr(), b.memptr(), a.n_elem * sizeof(double)) == 0;
}

TEST_F(SimulateNetwork, ProgressSequenceForFourSets) {
  CRecordingHost host;
  const SimulationResultSet r = simulateNetwork(SmallLine(), host, Threads(1, &host.m_control));
  // 0, then before set i 25 i, after slot t of set i 25 i + t / 4, then 100.
  std::vector<int> expected{0};
  for (int i = 0; i < 4; ++i) {
    expected.push_back(25 * i);
    for (int t = 1; t <= 100; ++t) expected.push_back(25 * i + t / 4);
  }
  expected.push_back(100);
  EXPECT_EQ(host.m_aProgress, expected);
  EXPECT_EQ(host.m_aStoredProgress, expected);  // the control holds each value when reported
  EXPECT_FALSE(host.m_bOtherThread);
  EXPECT_GT(r.n_rows, 0u);
}

TEST_F(SimulateNetwork, ProgressSequenceWhenHundredIsNotAMultipleOfM) {
  // M = 3: before set 1 the value is 33, and slot steps add t / 3 to it.
  SimulationInput in = SmallLine();
  in.aggregationIndices = arma::urowvec{0, 1, 3};
  CRecordingHost host;
  simulateNetwork(in, host, Threads(1));
  // Index 0 is the opening 0, and set i starts at index 1 + 101 * i. The size is asserted first
  // because the fixed indices below rely on it.
  ASSERT_EQ(host.m_aProgress.size(), 1u + 3u * 101u + 1u);
  EXPECT_EQ(host.m_aProgress[1 + 101], 33);
  EXPECT_EQ(host.m_aProgress[1 + 101 + 2], 33);  // 33 + 2 / 3
  EXPECT_EQ(host.m_aProgress[1 + 101 + 3], 34);  // 33 + 3 / 3
  EXPECT_EQ(host.m_aProgress[1 + 202], 66);
  // 200 / 3 = 66 and 100 / 3 = 33 are each rounded down before they are added, so the last slot
  // reaches only 99 and the 100 comes from the closing report.
  EXPECT_EQ(host.m_aProgress[1 + 202 + 100], 99);
  EXPECT_EQ(host.m_aProgress.back(), 100);
}

TEST_F(SimulateNetwork, ResultTableLayout) {
  SimulationInput in = SmallLine();
  in.maxSetSize = 2;
  CRecordingHost host;
  const SimulationResultSet r = simulateNetwork(in, host, Threads(1));
  ASSERT_GT(r.n_rows, 1u);
  ASSERT_EQ(r.n_cols, 4u);
  const arma::mat metrics = computeLinkMetrics(
      computeChannelMatrix(in.nodePositions, in.nodeAttenuations, in.nodeBuildingTypes),
      RadioParameters::ForBandwidth(in.channelBandwidth));
  arma::uword nPrevSize = 0;
  for (arma::uword row = 0; row < r.n_rows; ++row) {
    const arma::mat& set = r(row, kResultApIndices);
    EXPECT_EQ(set.n_rows, 1u);
    EXPECT_GE(set.n_cols, nPrevSize);  // evaluation order: sizes ascending
    nPrevSize = set.n_cols;
    EXPECT_TRUE(SameBits(r(row, kResultLinkMetrics), metrics));
    EXPECT_EQ(r.LinkFlows(row).n_rows, 4u);
    ASSERT_EQ(r(row, kResultFinalLongestQueue).n_elem, 1u);
    EXPECT_LT(r(row, kResultFinalLongestQueue)(0), kMaxAcceptedQueue);
    // A node of the set sends nothing over radio.
    for (const double a : set) EXPECT_EQ(arma::accu(r.LinkFlows(row).col(arma::uword(a))), 0.0);
    // The rows keep their flows as hops and share the run's one metrics
    // matrix; neither is a cell of its own to read or write.
    EXPECT_TRUE(r.IsRouted(row));
    EXPECT_EQ(r.HopPredecessors(row).n_elem, 4u);
    EXPECT_EQ(&r(row, kResultLinkMetrics), &r(0, kResultLinkMetrics));
    EXPECT_THROW(r(row, kResultLinkFlows), std::logic_error);
    SimulationResultSet copy = r;
    EXPECT_THROW(copy.Cell(row, kResultLinkMetrics), std::logic_error);
    EXPECT_THROW(copy.Cell(row, kResultLinkFlows), std::logic_error);
  }
  EXPECT_THROW(r(r.n_rows, kResultApIndices), std::logic_error);
  // Ordered rows keep their hops and the shared metrics.
  const SimulationResultSet reversed = r.Reordered({1, 0});
  ASSERT_EQ(reversed.n_rows, 2u);
  EXPECT_TRUE(SameBits(reversed.LinkFlows(0), r.LinkFlows(1)));
  EXPECT_TRUE(SameBits(reversed(1, kResultApIndices), r(0, kResultApIndices)));
  EXPECT_EQ(&reversed(0, kResultLinkMetrics), &r(0, kResultLinkMetrics));
  EXPECT_THROW(r.Reordered({0, 0}), std::invalid_argument);
}

TEST_F(SimulateNetwork, RowsAreTheAcceptedSetsInEvaluationOrder) {
  // A town where some sets pass and some fail: the table holds exactly the
  // sets whose own evaluation scores below 10 bits, in enumeration order,
  // with that evaluation's flows and score.
  synth::SyntheticNetworkShape shape;
  shape.nNodes = 50;
  shape.dRadiusM = 300.0;
  shape.nMarked = 6;
  shape.nMaxSetSize = 2;
  const SimulationInput in = synth::makeSyntheticInput(shape);
  CNullEngineHost host;
  const SimulationResultSet r = simulateNetwork(in, host, Threads(0));

  const RadioParameters radio = RadioParameters::ForBandwidth(in.channelBandwidth);
  const arma::mat g =
      computeChannelMatrix(in.nodePositions, in.nodeAttenuations, in.nodeBuildingTypes);
  const arma::mat m = computeLinkMetrics(g, radio);
  arma::uword row = 0;
  arma::uword nRejected = 0;
  const arma::field<arma::urowvec> sets = enumerateApCandidates(in.aggregationIndices, 1, 2);
  for (arma::uword i = 1; i < sets.n_elem; ++i) {
    const ApSetEvaluation e =
        evaluateApSet(sets(i), in.nodePositions.n_rows, in.dataRate, g, m, radio);
    if (!isAcceptedQueue(e.finalLongestQueue)) {
      ++nRejected;
      continue;
    }
    ASSERT_LT(row, r.n_rows);
    EXPECT_TRUE(SameBits(r(row, kResultApIndices), arma::conv_to<arma::rowvec>::from(sets(i))));
    EXPECT_TRUE(SameBits(r.LinkFlows(row), e.linkFlows));
    EXPECT_EQ(r(row, kResultFinalLongestQueue)(0), e.finalLongestQueue);
    ++row;
  }
  EXPECT_EQ(row, r.n_rows);
  EXPECT_GT(nRejected, 0u);  // the fixture really mixes both outcomes
  EXPECT_GT(row, 0u);
}

TEST_F(SimulateNetwork, SetWithoutRadioTrafficIsAcceptedWithScoreZero) {
  // Both nodes in the set, or no traffic at all: no active link, nothing
  // ever owed, so an all-zero record, score 0, and a row of zero flows.
  SimulationInput in = SmallLine();
  in.minSetSize = 4;
  in.maxSetSize = 4;
  CRecordingHost host;
  SimulationResultSet r = simulateNetwork(in, host, Threads(1));
  ASSERT_EQ(r.n_rows, 1u);
  EXPECT_EQ(r(0, kResultFinalLongestQueue)(0), 0.0);
  EXPECT_TRUE(arma::all(arma::vectorise(r.LinkFlows(0)) == 0.0));
  EXPECT_EQ(host.m_aProgress.size(), 1u + 101u + 1u);  // slot steps still reported

  in = SmallLine();
  in.dataRate = 0;
  r = simulateNetwork(in, host, Threads(2));
  EXPECT_EQ(r.n_rows, 4u);
}

struct ScoreCase {
  double dWindowValue;
  bool bAccepted;
};

// gtest prints parameters with this operator; without it a failing case would be shown as raw
// bytes.
std::ostream& operator<<(std::ostream& os, const ScoreCase& c) {
  return os << "score " << c.dWindowValue;
}

class Acceptance : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(Acceptance, ScoreWindowAndLimit) {
  // Only slots 90 ... 100 count: a huge early backlog changes nothing.
  arma::vec record(100, arma::fill::value(1e9));
  // subvec takes zero-based, inclusive bounds, so 89 ... 99 are the eleven slots 90 ... 100. The
  // 1e9 left in the first 89 slots would show up in the score if the window began too early.
  record.subvec(89, 99).fill(GetParam().dWindowValue);
  const double q = finalLongestQueueOf(record);
  // NaN is not equal even to itself, so that case needs its own test.
  EXPECT_TRUE(q == GetParam().dWindowValue || std::isnan(q));
  EXPECT_EQ(isAcceptedQueue(q), GetParam().bAccepted);
}

// The limit itself is excluded: 10.0 fails and 9.999 passes. Negative scores pass, while NaN and
// infinity must both be rejected.
INSTANTIATE_TEST_SUITE_P(
    Table, Acceptance,
    ::testing::Values(ScoreCase{10.0, false}, ScoreCase{9.999, true}, ScoreCase{-500.0, true},
                      ScoreCase{0.0, true}, ScoreCase{std::nan(""), false},
                      ScoreCase{std::numeric_limits<double>::infinity(), false}));

TEST_F(SimulateNetwork, BackToPlanningReturnsAnEmptyTable) {
  const SimulationInput in = SmallLine();
  CRecordingHost host;
  int nCalls = 0;
  SimulationOptions options;
  options.nThreads = 1;
  options.precheck = [&](const arma::mat& linkMetrics, const SimulationInput& seen) {
    ++nCalls;
    EXPECT_EQ(linkMetrics.n_rows, 4u);
    EXPECT_TRUE(std::isinf(linkMetrics(2, 2)));
    EXPECT_EQ(seen.aggregationIndices.n_elem, in.aggregationIndices.n_elem);
    return false;
  };
  const SimulationResultSet r = simulateNetwork(in, host, options);
  EXPECT_EQ(nCalls, 1);
  EXPECT_EQ(r.n_rows, 0u);
  EXPECT_EQ(r.n_cols, 0u);
  EXPECT_TRUE(host.m_aProgress.empty());

  options.precheck = [](const arma::mat&, const SimulationInput&) { return true; };
  EXPECT_EQ(simulateNetwork(in, host, options).n_rows,
            simulateNetwork(in, host, Threads(1)).n_rows);
}

// A minimum above the maximum leaves no set to evaluate, but this still counts as a completed run,
// so 0 and 100 are reported. A refused precheck, in contrast, reports nothing.
TEST_F(SimulateNetwork, InconsistentLimitsGiveAnEmptyTable) {
  SimulationInput in = SmallLine();
  in.minSetSize = 3;
  in.maxSetSize = 2;
  CRecordingHost host;
  const SimulationResultSet r = simulateNetwork(in, host, Threads(1));
  EXPECT_EQ(r.n_elem, 0u);
  EXPECT_EQ(host.m_aProgress, (std::vector<int>{0, 100}));
}

// Each case starts again from SmallLine so that only one field is wrong: a candidate index one
// past the last node, three attenuations for four nodes, a NaN coordinate, and a zero bandwidth.
TEST_F(SimulateNetwork, MalformedInputIsRejected) {
  CNullEngineHost host;
  SimulationInput in = SmallLine();
  in.aggregationIndices = arma::urowvec{4};
  EXPECT_THROW(simulateNetwork(in, host), std::invalid_argument);
  in = SmallLine();
  in.nodeAttenuations = arma::rowvec{1, 2, 3};
  EXPECT_THROW(simulateNetwork(in, host), std::invalid_argument);
  in = SmallLine();
  in.nodePositions(2, 1) = std::nan("");
  EXPECT_THROW(simulateNetwork(in, host), std::invalid_argument);
  in = SmallLine();
  in.channelBandwidth = 0.0;
  EXPECT_THROW(simulateNetwork(in, host), std::invalid_argument);
}

// Thirty candidates with sizes 1 to 30 would make 2^30 - 1 sets, over a billion. The limit must
// stop the run before any progress is reported.
TEST_F(SimulateNetwork, TooManyCandidateSetsEndTheRunWithTheMessage) {
  synth::SyntheticNetworkShape shape;
  shape.nNodes = 30;
  shape.nMarked = 30;
  shape.nMaxSetSize = 30;
  CRecordingHost host;
  EXPECT_THROW(simulateNetwork(synth::makeSyntheticInput(shape), host), CCandidateLimitError);
  EXPECT_TRUE(host.m_aProgress.empty());
}

// One-thread and many-thread runs agree bit for bit on town-like networks.
struct DeterminismCase {
  unsigned nNodes;
  double dRadius;
  uint32_t nRate;
  uint32_t nSeed;
};

std::ostream& operator<<(std::ostream& os, const DeterminismCase& c) {
  return os << c.nNodes << " nodes, radius " << c.dRadius << " m, rate " << c.nRate << ", seed "
            << c.nSeed;
}

class ThreadCountIndependence : public ::testing::TestWithParam<DeterminismCase> {};

TEST_P(ThreadCountIndependence, IdenticalResults) {
  const DeterminismCase& c = GetParam();
  synth::SyntheticNetworkShape shape;
  shape.nNodes = c.nNodes;
  shape.dRadiusM = c.dRadius;
  shape.nMarked = 4;
  shape.nMaxSetSize = 2;
  shape.nDataRate = c.nRate;
  shape.nSeed = c.nSeed;
  const SimulationInput in = synth::makeSyntheticInput(shape);
  CRecordingHost one;
  const SimulationResultSet a = simulateNetwork(in, one, Threads(1));
  for (const unsigned nThreads : {3u, 0u}) {
    CRecordingHost many;
    const SimulationResultSet b = simulateNetwork(in, many, Threads(nThreads));
    ASSERT_TRUE(test::SameResultTables(a, b)) << nThreads << " threads";
    // Whole, non-decreasing percentages from 0 to 100, all from this thread.
    ASSERT_FALSE(many.m_aProgress.empty());
    EXPECT_EQ(many.m_aProgress.front(), 0);
    EXPECT_EQ(many.m_aProgress.back(), 100);
    EXPECT_TRUE(std::is_sorted(many.m_aProgress.begin(), many.m_aProgress.end()));
    EXPECT_FALSE(many.m_bOtherThread);
  }
  RecordProperty("acceptedRows", static_cast<int>(a.n_rows));
}

INSTANTIATE_TEST_SUITE_P(Towns, ThreadCountIndependence,
                         ::testing::Values(DeterminismCase{20, 150, 100, 1},
                                           DeterminismCase{20, 250, 100, 2},
                                           DeterminismCase{60, 200, 100, 3},
                                           DeterminismCase{120, 250, 100, 3},
                                           DeterminismCase{200, 300, 1, 3}));

class Cancellation : public ::testing::TestWithParam<unsigned> {};

TEST_P(Cancellation, EndsWithUserCancelAndNoResult) {
  // Enough work (78 sets of 120 nodes) that the pool is still busy when the
  // calling thread passes the progress at which the host cancels.
  synth::SyntheticNetworkShape shape;
  shape.nNodes = 120;
  shape.dRadiusM = 280;
  shape.nMarked = 12;
  const SimulationInput in = synth::makeSyntheticInput(shape);
  CRecordingHost host;
  host.m_nCancelAt = 40;  // during the first sets' slots
  try {
    simulateNetwork(in, host, Threads(GetParam(), &host.m_control));
    ADD_FAILURE() << "the run was not cancelled";
  } catch (const CUserCancel& e) {
    EXPECT_STREQ(e.what(), "user cancel");
  }
  // Nothing reported once cancelled, save what was already under way.
  EXPECT_LE(host.m_aProgress.size(), 42u);
  EXPECT_NE(host.m_aProgress.back(), 100);
}

INSTANTIATE_TEST_SUITE_P(Threads, Cancellation, ::testing::Values(1u, 4u));

TEST_F(SimulateNetwork, CancelBeforeTheRunEndsInTheEnumeration) {
  CRecordingHost host;
  host.m_control.RequestStop();
  EXPECT_THROW(simulateNetwork(SmallLine(), host, Threads(1, &host.m_control)), CUserCancel);
  EXPECT_TRUE(host.m_aProgress.empty());
}

}  // namespace
}  // namespace mw

namespace mw {
namespace {

// Throws on the given call, counted from 1. The equality test makes it throw only once, even if
// more reports follow.
class CThrowingHost : public CNullEngineHost {
 public:
  explicit CThrowingHost(int nThrowAt) : m_nThrowAt(nThrowAt) {}
  void ReportProgress(int) override {
    if (++m_nCalls == m_nThrowAt) throw std::runtime_error("host gone");
  }
  int m_nThrowAt;
  int m_nCalls = 0;
};

class Failures : public ::testing::TestWithParam<unsigned> {};

TEST_P(Failures, HostFailureEndsTheRunWithItsException) {
  synth::SyntheticNetworkShape shape;
  shape.nNodes = 40;
  shape.dRadiusM = 200;
  shape.nMarked = 6;
  CThrowingHost host(3);
  try {
    simulateNetwork(synth::makeSyntheticInput(shape), host, Threads(GetParam()));
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "host gone");
  }
}

INSTANTIATE_TEST_SUITE_P(Threads, Failures, ::testing::Values(1u, 4u));

}  // namespace
}  // namespace mw

namespace mw {
namespace {

// A host that holds the progress report at the first value from nAt on until
// it is released, so that its run is known to be under way meanwhile.
class CHoldingHost : public CNullEngineHost {
 public:
  explicit CHoldingHost(int nAt) : m_nAt(nAt) {}
  void ReportProgress(int nPercent) override {
    m_nLast = nPercent;
    if (nPercent < m_nAt || m_bHeld) return;
    m_bHeld = true;
    std::unique_lock lock(m_mutex);
    m_cv.wait_for(lock, std::chrono::seconds(60), [this] { return m_bReleased; });
  }
  void Release() {
    {
      std::lock_guard lock(m_mutex);
      m_bReleased = true;
    }
    m_cv.notify_all();
  }
  CRunControl m_control;
  int m_nLast = -1;

 private:
  int m_nAt;
  bool m_bHeld = false;
  bool m_bReleased = false;
  std::mutex m_mutex;
  std::condition_variable m_cv;
};

// Two runs at the same time in one process, each with its own control. One
// is cancelled while the other's pool is evaluating sets: the cancelled one
// ends with CUserCancel, the other goes on to 100 and returns bit for bit
// the table of a run alone.
TEST_P(Cancellation, OfOneRunLeavesAConcurrentRunAlone) {
  synth::SyntheticNetworkShape shape;
  shape.nNodes = 120;
  shape.dRadiusM = 280;
  shape.nMarked = 12;
  const SimulationInput in = synth::makeSyntheticInput(shape);
  CNullEngineHost quiet;
  const SimulationResultSet alone = simulateNetwork(in, quiet, Threads(2));
  ASSERT_GT(alone.n_rows, 0u);

  CHoldingHost other(1);
  SimulationResultSet b;
  std::thread otherRun([&] { b = simulateNetwork(in, other, Threads(2, &other.m_control)); });
  CRecordingHost cancelled;
  cancelled.m_nCancelAt = 5;
  bool bCancelled = false;
  try {
    simulateNetwork(in, cancelled, Threads(GetParam(), &cancelled.m_control));
  } catch (const CUserCancel&) {
    bCancelled = true;
  }
  other.Release();
  otherRun.join();

  EXPECT_TRUE(bCancelled);
  EXPECT_FALSE(other.m_control.StopRequested());
  EXPECT_EQ(other.m_control.Progress(), 100);
  EXPECT_EQ(other.m_nLast, 100);
  EXPECT_TRUE(test::SameResultTables(alone, b));
}

}  // namespace
}  // namespace mw
