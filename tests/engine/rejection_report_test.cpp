// What a run keeps of its rejected sets: the few best, and what held the
// best one back, on networks whose bottleneck is known by construction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "engine/candidates.h"
#include "engine/channel.h"
#include "engine/evaluation.h"
#include "engine/simulation.h"
#include "tests/engine/result_table_compare.h"
#include "tests/engine/synthetic_network.h"

namespace mw {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameBits(const arma::mat& a, const arma::mat& b) {
  return a.n_rows == b.n_rows && a.n_cols == b.n_cols &&
         std::memcmp(a.memptr(), b.memptr(), a.n_elem * sizeof(double)) == 0;
}

TEST(BestRejectedSets, KeepsTheLowestScoresWhateverTheOrderOfOffers) {
  // 40 sets with repeated scores and NaNs, offered in several shuffled
  // orders: the kept list is always the first ten of the full ordering
  // (score ascending, NaN last, ties by set index).
  std::vector<RejectedSet> aAll;
  for (uint64_t i = 0; i < 40; ++i) {
    const double q = (i % 7 == 3) ? std::nan("") : 10.0 + static_cast<double>((i * 13) % 9);
    aAll.push_back(RejectedSet{i, arma::urowvec{i, i + 1}, q});
  }
  std::vector<RejectedSet> aExpected = aAll;
  std::sort(aExpected.begin(), aExpected.end(), rejectedBefore);
  aExpected.resize(kKeptRejectedSets);
  ASSERT_FALSE(std::isnan(aExpected.back().dQueue));
  ASSERT_EQ(aExpected[0].dQueue, aExpected[1].dQueue);  // ties are part of the fixture

  std::mt19937 rng(7);
  for (int nRound = 0; nRound < 5; ++nRound) {
    std::shuffle(aAll.begin(), aAll.end(), rng);
    CBestRejectedSets best;
    for (const RejectedSet& s : aAll) best.Offer(s.nSetIndex, s.apSet, s.dQueue);
    EXPECT_EQ(best.RejectedCount(), 40u);
    const std::vector<RejectedSet> aKept = best.Best();
    ASSERT_EQ(aKept.size(), kKeptRejectedSets);
    for (std::size_t k = 0; k < aKept.size(); ++k) {
      EXPECT_EQ(aKept[k].nSetIndex, aExpected[k].nSetIndex)
          << "round " << nRound << ", place " << k;
      EXPECT_TRUE(arma::all(aKept[k].apSet == aExpected[k].apSet));
    }
  }
}

TEST(BestRejectedSets, NanRanksAfterEveryNumberAndInfinity) {
  CBestRejectedSets best;
  best.Offer(0, arma::urowvec{0}, std::nan(""));
  best.Offer(1, arma::urowvec{1}, kInf);
  best.Offer(2, arma::urowvec{2}, 11.0);
  const std::vector<RejectedSet> aKept = best.Best();
  ASSERT_EQ(aKept.size(), 3u);
  EXPECT_EQ(aKept[0].nSetIndex, 2u);
  EXPECT_EQ(aKept[1].nSetIndex, 1u);
  EXPECT_EQ(aKept[2].nSetIndex, 0u);
}

// A network given by its metrics and gains: every pair listed is a link of
// metric 1 (strong by default), every other pair has no usable link and a
// gain so faint that power control lets unrelated links share a slot.
struct SHandMadeNetwork {
  arma::mat linkMetrics;
  arma::mat channelMatrix;
  explicit SHandMadeNetwork(arma::uword n)
      : linkMetrics(n, n, arma::fill::value(kInf)), channelMatrix(n, n, arma::fill::value(1e-22)) {
    channelMatrix.diag().zeros();
  }
  void Link(arma::uword a, arma::uword b, double dGain = 1e-9) {
    linkMetrics(a, b) = linkMetrics(b, a) = 1.0;
    channelMatrix(a, b) = channelMatrix(b, a) = dGain;
  }
};

RejectionReport Diagnose(const SHandMadeNetwork& net, const arma::urowvec& apSet,
                         uint32_t dataRate) {
  const RadioParameters radio = RadioParameters::ForBandwidth(250000.0);
  RejectionReport report;
  diagnoseApSet(apSet, dataRate, CSinkRouting(net.linkMetrics), net.linkMetrics, net.channelMatrix,
                radio, SlotSettings(), report);
  return report;
}

TEST(DiagnoseApSet, AggregationNodeWithManyDirectChildrenIsTheBusiestNode) {
  // 30 nodes that reach aggregation node 0 directly and nothing else, on
  // links so weak that one slot carries a few hundred bits: node 0 can
  // receive on one link per slot, so it is busy in every slot and holds the
  // set back; each child is busy only in the slots of its own link.
  const arma::uword n = 31;
  SHandMadeNetwork net(n);
  for (arma::uword j = 1; j < n; ++j) net.Link(0, j, 1e-17);
  const RejectionReport r = Diagnose(net, arma::urowvec{0}, 100);

  ASSERT_FALSE(r.busyNodes.empty());
  EXPECT_EQ(r.busyNodes[0].nNode, 0u);
  EXPECT_TRUE(r.busyNodes[0].bAggregation);
  EXPECT_EQ(r.busyNodes[0].nSlotsBusy, kSlotCount);
  EXPECT_EQ(r.busyNodes[0].nChildren, 30);
  EXPECT_DOUBLE_EQ(r.busyNodes[0].dReceived, 30 * 100.0);
  for (std::size_t k = 1; k < r.busyNodes.size(); ++k) {
    EXPECT_FALSE(r.busyNodes[k].bAggregation);
    EXPECT_LT(r.busyNodes[k].nSlotsBusy, kSlotCount);
    EXPECT_EQ(r.busyNodes[k].nChildren, 0);
  }
  EXPECT_LE(r.busyNodes.size(), kKeptBottlenecks);
  // Every backlog link ends at node 0, largest first; the links' slots add
  // up to node 0's: one link per slot.
  ASSERT_FALSE(r.backlogLinks.empty());
  EXPECT_LE(r.backlogLinks.size(), kKeptBottlenecks);
  for (std::size_t k = 0; k < r.backlogLinks.size(); ++k) {
    EXPECT_EQ(r.backlogLinks[k].nReceiver, 0u);
    EXPECT_GT(r.backlogLinks[k].dBacklog, 0.0);
    EXPECT_EQ(r.backlogLinks[k].dFlow, 100.0);
    if (k > 0) {
      EXPECT_GE(r.backlogLinks[k - 1].dBacklog, r.backlogLinks[k].dBacklog);
    }
  }
  EXPECT_TRUE(r.unroutedNodes.empty());
  ASSERT_EQ(r.LinkFlows().n_rows, n);
  EXPECT_EQ(arma::accu(r.LinkFlows().row(0)), 30 * 100.0);

  // The largest final backlog is the last entry of the set's own record:
  // the diagnosis plays the very slots that scored the set.
  const RadioParameters radio = RadioParameters::ForBandwidth(250000.0);
  const ApSetEvaluation e =
      evaluateApSet(arma::urowvec{0}, n, 100, net.channelMatrix, net.linkMetrics, radio);
  EXPECT_FALSE(isAcceptedQueue(e.finalLongestQueue));
  EXPECT_TRUE(SameBits(r.backlogLinks[0].dBacklog, e.backlogRecord(kSlotCount - 1)));
}

TEST(DiagnoseApSet, RelayWithManyChildrenIsTheBusiestNodeAndLonelyNodesHaveNoPath) {
  // Aggregation node 0, relay 1 on a strong link, 20 nodes that reach only
  // the relay on weak links: the relay receives or sends in every slot.
  SHandMadeNetwork net(22);
  net.Link(0, 1);
  for (arma::uword j = 2; j < 22; ++j) net.Link(1, j, 1e-17);
  const RejectionReport r = Diagnose(net, arma::urowvec{0}, 100);
  ASSERT_FALSE(r.busyNodes.empty());
  EXPECT_EQ(r.busyNodes[0].nNode, 1u);
  EXPECT_FALSE(r.busyNodes[0].bAggregation);
  EXPECT_EQ(r.busyNodes[0].nSlotsBusy, kSlotCount);
  EXPECT_EQ(r.busyNodes[0].nChildren, 20);
  EXPECT_DOUBLE_EQ(r.busyNodes[0].dReceived, 20 * 100.0);
  EXPECT_TRUE(r.unroutedNodes.empty());

  // Two more nodes linked to each other but to nobody else have no path.
  SHandMadeNetwork apart(24);
  apart.linkMetrics.submat(0, 0, 21, 21) = net.linkMetrics;
  apart.channelMatrix.submat(0, 0, 21, 21) = net.channelMatrix;
  apart.Link(22, 23);
  EXPECT_EQ(Diagnose(apart, arma::urowvec{0}, 100).unroutedNodes,
            (std::vector<arma::uword>{22, 23}));
  EXPECT_EQ(Diagnose(apart, arma::urowvec{0, 23}, 100).unroutedNodes, std::vector<arma::uword>{});
}

TEST(DiagnoseApSet, LinksThatNeverTransmitHeadTheBacklogList) {
  // 120 children of node 0 and only 100 slots, one link per slot at node 0:
  // at least 20 links never transmit and owe their whole target, 100 slots
  // of 2 x 100 bit/s; they head the list. With rate 0 no link exists and
  // nothing is listed.
  const arma::uword n = 121;
  SHandMadeNetwork net(n);
  for (arma::uword j = 1; j < n; ++j) net.Link(0, j);
  const RejectionReport r = Diagnose(net, arma::urowvec{0}, 100);
  ASSERT_EQ(r.backlogLinks.size(), kKeptBottlenecks);
  for (const BacklogLink& link : r.backlogLinks) {
    EXPECT_EQ(link.nSlotsScheduled, 0);
    EXPECT_EQ(link.dBacklog, kSlotCount * 2.0 * 100.0);
  }

  const RejectionReport none = Diagnose(net, arma::urowvec{0}, 0);
  EXPECT_TRUE(none.backlogLinks.empty());
  EXPECT_TRUE(none.busyNodes.empty());
}

// A town where every set is rejected.
SimulationInput CrowdedTown() {
  synth::SyntheticNetworkShape shape;
  shape.nNodes = 130;
  shape.dRadiusM = 250.0;
  shape.nMarked = 5;
  shape.nMaxSetSize = 2;
  shape.nDataRate = 100;
  shape.nSeed = 4;
  return synth::makeSyntheticInput(shape);
}

TEST(SimulateNetworkRejections, SameReportWhateverTheThreadCount) {
  const SimulationInput in = CrowdedTown();
  CNullEngineHost host;
  SimulationOptions options;
  options.nThreads = 1;
  RejectionReport one;
  options.pRejected = &one;
  const SimulationResultSet r1 = simulateNetwork(in, host, options);
  EXPECT_EQ(r1.n_rows, 0u);
  ASSERT_EQ(one.nRejected, 15u);  // 5 + 10 sets, all rejected
  ASSERT_EQ(one.best.size(), kKeptRejectedSets);
  EXPECT_FALSE(one.busyNodes.empty());
  EXPECT_FALSE(one.backlogLinks.empty());
  EXPECT_EQ(one.hopPredecessors.n_elem, in.nodePositions.n_rows);
  EXPECT_TRUE(std::is_sorted(one.best.begin(), one.best.end(), rejectedBefore));

  for (const unsigned nThreads : {4u, 0u}) {
    RejectionReport many;
    options.nThreads = nThreads;
    options.pRejected = &many;
    simulateNetwork(in, host, options);
    ASSERT_EQ(many.best.size(), one.best.size()) << nThreads << " threads";
    for (std::size_t k = 0; k < one.best.size(); ++k) {
      EXPECT_EQ(many.best[k].nSetIndex, one.best[k].nSetIndex);
      EXPECT_TRUE(SameBits(many.best[k].dQueue, one.best[k].dQueue));
    }
    ASSERT_EQ(many.backlogLinks.size(), one.backlogLinks.size());
    for (std::size_t k = 0; k < one.backlogLinks.size(); ++k) {
      EXPECT_EQ(many.backlogLinks[k].nTransmitter, one.backlogLinks[k].nTransmitter);
      EXPECT_TRUE(SameBits(many.backlogLinks[k].dBacklog, one.backlogLinks[k].dBacklog));
    }
    ASSERT_EQ(many.busyNodes.size(), one.busyNodes.size());
    for (std::size_t k = 0; k < one.busyNodes.size(); ++k) {
      EXPECT_EQ(many.busyNodes[k].nNode, one.busyNodes[k].nNode);
      EXPECT_EQ(many.busyNodes[k].nSlotsBusy, one.busyNodes[k].nSlotsBusy);
    }
    EXPECT_TRUE(SameBits(many.LinkFlows(), one.LinkFlows()));
  }

  // The best set's score is its own evaluation's, and it is truly the
  // lowest of all sets.
  const RadioParameters radio = RadioParameters::ForBandwidth(in.channelBandwidth);
  const arma::mat g =
      computeChannelMatrix(in.nodePositions, in.nodeAttenuations, in.nodeBuildingTypes);
  const arma::mat m = computeLinkMetrics(g, radio);
  const arma::field<arma::urowvec> sets = enumerateApCandidates(in.aggregationIndices, 1, 2);
  double dLowest = kInf;
  for (arma::uword i = 1; i < sets.n_elem; ++i) {
    const double q =
        evaluateApSet(sets(i), in.nodePositions.n_rows, in.dataRate, g, m, radio).finalLongestQueue;
    dLowest = std::min(dLowest, q);
    if (i - 1 == one.best[0].nSetIndex) {
      EXPECT_TRUE(SameBits(q, one.best[0].dQueue));
    }
  }
  EXPECT_EQ(one.best[0].dQueue, dLowest);
}

TEST(SimulateNetworkRejections, AcceptedRowsDoNotChangeWhenRejectionsAreKept) {
  // A town that mixes accepted and rejected sets: the table is bit for bit
  // the same with and without the report, and the report counts the rest.
  synth::SyntheticNetworkShape shape;
  shape.nNodes = 50;
  shape.dRadiusM = 300.0;
  shape.nMarked = 6;
  shape.nMaxSetSize = 2;
  const SimulationInput in = synth::makeSyntheticInput(shape);
  CNullEngineHost host;
  SimulationOptions plain;
  plain.nThreads = 3;
  const SimulationResultSet a = simulateNetwork(in, host, plain);
  RejectionReport report;
  SimulationOptions kept = plain;
  kept.pRejected = &report;
  const SimulationResultSet b = simulateNetwork(in, host, kept);
  ASSERT_GT(a.n_rows, 0u);
  ASSERT_EQ(a.n_rows, b.n_rows);
  EXPECT_TRUE(test::SameResultTables(a, b));
  EXPECT_EQ(report.nRejected + a.n_rows, 21u);  // 6 + 15 sets
  ASSERT_FALSE(report.best.empty());
  for (const RejectedSet& s : report.best) EXPECT_FALSE(isAcceptedQueue(s.dQueue));
}

}  // namespace
}  // namespace mw
