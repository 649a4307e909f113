#include "engine/routing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <thread>
#include <vector>

namespace mw {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// A symmetric metric matrix with +inf on the diagonal from the upper triangle.
arma::mat Metrics(arma::uword n,
                  std::initializer_list<std::tuple<arma::uword, arma::uword, double>> links) {
  arma::mat m(n, n);
  m.fill(kInf);
  for (const auto& [i, j, d] : links) {
    m(i, j) = d;
    m(j, i) = d;
  }
  return m;
}

struct FlowResult {
  arma::umat routing;
  arma::mat flowsAll;
  arma::mat flows;
  arma::umat active;
};

FlowResult Route(const arma::mat& metrics, const arma::urowvec& set, uint32_t nRate) {
  FlowResult r;
  const arma::uword n = metrics.n_rows;
  r.routing = computeRoutingMatrix(buildExtLinkMetrics(metrics, set));
  r.flowsAll = computeLinkFlows(buildE2eTraffic(n, nRate), r.routing);
  r.flows = r.flowsAll.submat(0, 0, n - 1, n - 1);
  r.active = listActiveLinks(r.flows);
  return r;
}

TEST(ExtendedInputs, SinkRowAndColumn) {
  const arma::mat m = Metrics(3, {{0, 1, 1.5}, {1, 2, 3.0}});
  const arma::mat ext = buildExtLinkMetrics(m, arma::urowvec{0, 2});
  ASSERT_EQ(ext.n_rows, 4u);
  EXPECT_TRUE(arma::approx_equal(ext.submat(0, 0, 2, 2), m, "absdiff", 0.0));
  EXPECT_EQ(ext(0, 3), 0.0);
  EXPECT_EQ(ext(3, 2), 0.0);
  EXPECT_EQ(ext(1, 3), kInf);
  EXPECT_EQ(ext(3, 1), kInf);
  EXPECT_EQ(ext(3, 3), kInf);
  EXPECT_THROW(buildExtLinkMetrics(m, arma::urowvec{3}), std::out_of_range);

  const arma::mat traffic = buildE2eTraffic(3, 100);
  EXPECT_EQ(arma::accu(traffic), 300.0);
  EXPECT_EQ(traffic(3, 0), 100.0);
  EXPECT_EQ(traffic(3, 2), 100.0);
  EXPECT_EQ(traffic(3, 3), 0.0);
}

struct ChainCase {
  const char* name;
  arma::mat metrics;
  arma::urowvec set;
  uint32_t nRate;
  arma::umat active;          // expected (receiver, transmitter) rows
  std::vector<double> flows;  // expected flow of each active link
};

class RoutingAndFlows : public ::testing::TestWithParam<ChainCase> {};

TEST_P(RoutingAndFlows, Table) {
  const ChainCase& c = GetParam();
  const FlowResult r = Route(c.metrics, c.set, c.nRate);
  ASSERT_EQ(r.active.n_rows, c.active.n_rows) << r.active;
  EXPECT_TRUE(arma::all(arma::vectorise(r.active == c.active))) << r.active;
  const arma::vec rates = targetLinkRatesOf(r.flows, r.active, 2.0);
  for (arma::uword l = 0; l < r.active.n_rows; ++l) {
    EXPECT_EQ(r.flows(r.active(l, 0), r.active(l, 1)), c.flows[l]) << "link " << l;
    EXPECT_EQ(rates(l), 2.0 * c.flows[l]);
  }
  // Every node's traffic reaches the sink over the wired hops.
  EXPECT_EQ(arma::accu(r.flowsAll.row(c.metrics.n_rows)), c.nRate * double(c.metrics.n_rows));
}

INSTANTIATE_TEST_SUITE_P(
    Table, RoutingAndFlows,
    ::testing::Values(
        // a = 0 serves b = 1 and c = 2; the direct a-c link costs more than
        // going through b, so c's traffic goes c -> b -> a.
        ChainCase{"ChainThroughB",
                  Metrics(3, {{0, 1, 1.0}, {1, 2, 1.2}, {0, 2, 2.5}}),
                  arma::urowvec{0},
                  100,
                  arma::umat{{0, 1}, {1, 2}},
                  {200, 100}},
        // Equal cost: the direct link found first stays.
        ChainCase{"EqualCostKeepsDirect",
                  Metrics(3, {{0, 1, 1.0}, {1, 2, 1.0}, {0, 2, 2.0}}),
                  arma::urowvec{0},
                  100,
                  arma::umat{{0, 1}, {0, 2}},
                  {100, 100}},
        // Node 3 reaches 0 through 1 or 2 at equal cost: the route through the
        // smaller intermediate index is found first and stays.
        ChainCase{"EqualCostSmallerIntermediate",
                  Metrics(4, {{0, 1, 1.0}, {0, 2, 1.0}, {1, 3, 1.0}, {2, 3, 1.0}}),
                  arma::urowvec{0},
                  100,
                  arma::umat{{0, 1}, {0, 2}, {1, 3}},
                  {200, 100, 100}},
        // Node 2 is in the set: its own traffic uses only the wired hop.
        ChainCase{"SetNodeSendsWired",
                  Metrics(3, {{0, 1, 1.0}, {1, 2, 1.0}}),
                  arma::urowvec{0, 2},
                  50,
                  arma::umat{{0, 1}},
                  {50}},
        // Three nodes feed one link into the aggregation node: 600 bit/s target.
        ChainCase{"ThreeNodesOnOneLink",
                  Metrics(4, {{0, 1, 1.0}, {1, 2, 1.0}, {1, 3, 1.0}}),
                  arma::urowvec{0},
                  100,
                  arma::umat{{0, 1}, {1, 2}, {1, 3}},
                  {300, 100, 100}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(LinkFlows, NoRadioTrafficWhenEveryNodeIsInTheSetOrRateIsZero) {
  const arma::mat m = Metrics(3, {{0, 1, 1.0}, {1, 2, 1.0}});
  EXPECT_EQ(Route(m, arma::urowvec{0, 1, 2}, 100).active.n_rows, 0u);
  const FlowResult zero = Route(m, arma::urowvec{0}, 0);
  EXPECT_EQ(zero.active.n_rows, 0u);
  EXPECT_EQ(arma::accu(zero.flowsAll), 0.0);
}

TEST(LinkFlows, UnreachableNodeIsChargedToNodeZero) {
  // Node 3 has no usable link: predecessor 0 in the sink row, so its traffic
  // lands on the pair (0, 3) and then on node 0's own path to the set {1}.
  const arma::mat m = Metrics(4, {{0, 1, 1.0}, {1, 2, 1.0}});
  const FlowResult r = Route(m, arma::urowvec{1}, 100);
  EXPECT_EQ(r.routing(4, 3), 0u);
  EXPECT_EQ(r.flows(0, 3), 100.0);
  EXPECT_EQ(r.flows(1, 0), 200.0);
  EXPECT_EQ(r.flows(1, 2), 100.0);
}

TEST(LinkFlows, UnreachableNodeZeroStopsTheAccumulation) {
  // Nodes 0 and 2 have no path to the set {1}: node 0's traffic is charged to
  // (0, 0), then P(N, 0) = 0 ends the computation; node 1's and 2's traffic
  // is never counted.
  const arma::mat m = Metrics(3, {});
  const FlowResult r = Route(m, arma::urowvec{1}, 100);
  EXPECT_EQ(r.flowsAll(0, 0), 100.0);
  EXPECT_EQ(arma::accu(r.flowsAll), 100.0);
}

// Floyd-Warshall exactly in the textbook loop order k, i, j.
arma::umat ReferenceRouting(const arma::mat& ext) {
  const arma::uword m = ext.n_rows;
  arma::mat d(m, m);
  d.fill(kInf);
  arma::umat p(m, m, arma::fill::zeros);
  for (arma::uword i = 0; i < m; ++i)
    for (arma::uword j = 0; j < m; ++j)
      if (ext(i, j) < kInf) {
        d(i, j) = ext(i, j);
        p(i, j) = i;
      }
  for (arma::uword k = 0; k < m; ++k)
    for (arma::uword i = 0; i < m; ++i)
      for (arma::uword j = 0; j < m; ++j)
        if (d(i, j) > d(i, k) + d(k, j)) {
          d(i, j) = d(i, k) + d(k, j);
          p(i, j) = p(k, j);
        }
  return p;
}

TEST(RoutingMatrix, SameAsTextbookOrderWithManyTies) {
  // Small integer metrics make equal-cost paths common, which is where the
  // loop order could show.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> metric(1, 3);
  std::bernoulli_distribution present(0.4);
  for (int nTrial = 0; nTrial < 20; ++nTrial) {
    const arma::uword n = 8 + 3 * static_cast<arma::uword>(nTrial);
    arma::mat m(n, n);
    m.fill(kInf);
    for (arma::uword i = 0; i < n; ++i)
      for (arma::uword j = i + 1; j < n; ++j)
        if (present(rng)) m(i, j) = m(j, i) = metric(rng);
    const arma::mat ext = buildExtLinkMetrics(m, arma::urowvec{0, n / 2});
    const arma::umat fast = computeRoutingMatrix(ext);
    const arma::umat reference = ReferenceRouting(ext);
    ASSERT_TRUE(arma::all(arma::vectorise(fast == reference))) << "trial " << nTrial;
  }
}

// The routes of every set from one prepared network, against the full
// algorithm per set: predecessors and flows identical, with many equal-cost
// paths (small integer metrics), unreachable nodes and non-integer metrics
// whose sums round.
TEST(SinkRouting, SameRoutesAndFlowsAsTheFullAlgorithmForEverySet) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> metric(1, 3);
  std::uniform_real_distribution<double> fraction(0.1, 1.0);
  for (int nTrial = 0; nTrial < 24; ++nTrial) {
    const arma::uword n = 5 + 4 * static_cast<arma::uword>(nTrial);
    std::bernoulli_distribution present(nTrial % 3 == 0 ? 0.1 : 0.4);
    arma::mat m(n, n);
    m.fill(kInf);
    for (arma::uword i = 0; i < n; ++i)
      for (arma::uword j = i + 1; j < n; ++j)
        if (present(rng)) m(i, j) = m(j, i) = nTrial % 2 == 0 ? metric(rng) : fraction(rng);
    const CSinkRouting routing(m);
    for (const arma::urowvec& set : {arma::urowvec{0}, arma::urowvec{n - 1},
                                     arma::urowvec{1, n / 2}, arma::urowvec{n / 3, n / 2, n - 2}}) {
      const arma::umat full = computeRoutingMatrix(buildExtLinkMetrics(m, set));
      const arma::uvec sinkRow = routing.PredecessorsFromSink(set);
      ASSERT_TRUE(arma::all(sinkRow == full.row(n).head(n).t()))
          << "trial " << nTrial << " set " << set;
      const arma::mat fullFlows =
          computeLinkFlows(buildE2eTraffic(n, 7), full).eval().submat(0, 0, n - 1, n - 1);
      ASSERT_TRUE(arma::approx_equal(computeSinkLinkFlows(sinkRow, 7), fullFlows, "absdiff", 0.0))
          << "trial " << nTrial << " set " << set;
      const arma::umat active = listActiveLinks(fullFlows);
      const arma::umat sinkActive = listSinkActiveLinks(sinkRow, computeSinkHopFlows(sinkRow, 7));
      ASSERT_EQ(sinkActive.n_rows, active.n_rows) << "trial " << nTrial << " set " << set;
      ASSERT_TRUE(arma::all(arma::vectorise(sinkActive == active)))
          << "trial " << nTrial << " set " << set;
    }
  }
  // Metrics that differ by direction (no symmetry to use), and a larger
  // network with ties.
  for (const bool bDirected : {true, false}) {
    const arma::uword n = bDirected ? 40 : 260;
    arma::mat m(n, n);
    m.fill(kInf);
    std::bernoulli_distribution near(bDirected ? 0.2 : 0.05);
    for (arma::uword i = 0; i < n; ++i)
      for (arma::uword j = i + 1; j < n; ++j)
        if (near(rng)) {
          m(i, j) = metric(rng);
          m(j, i) = bDirected ? m(i, j) + fraction(rng) : m(i, j);
        }
    const CSinkRouting routing(m);
    for (const arma::urowvec& set : {arma::urowvec{0}, arma::urowvec{5, n - 7}}) {
      const arma::umat full = computeRoutingMatrix(buildExtLinkMetrics(m, set));
      ASSERT_TRUE(arma::all(routing.PredecessorsFromSink(set) == full.row(n).head(n).t()))
          << (bDirected ? "directed" : "large") << " set " << set;
    }
  }
  EXPECT_THROW(CSinkRouting(Metrics(3, {{0, 1, 1.0}})).PredecessorsFromSink(arma::urowvec{3}),
               std::out_of_range);
}

// The passes on several threads (networks large enough to use them), with
// blocks of rows that end inside the network: predecessors identical to the
// full algorithm for every thread count, ties and unreachable nodes included.
TEST(SinkRouting, ThreadsGiveTheSameRoutesToTheBit) {
  std::mt19937 rng(23);
  std::uniform_int_distribution<int> metric(1, 3);
  std::uniform_real_distribution<double> fraction(0.1, 1.0);
  struct SNetwork {
    const char* pszName;
    arma::uword n;
    double dDensity;
    bool bInteger;
    bool bDirected;
  };
  for (const SNetwork& net :
       {SNetwork{"integer ties", 450, 0.05, true, false}, SNetwork{"real", 437, 0.04, false, false},
        SNetwork{"sparse, unreachable", 520, 0.002, true, false},
        SNetwork{"directed", 401, 0.03, false, true}}) {
    const arma::uword n = net.n;
    arma::mat m(n, n);
    m.fill(kInf);
    std::bernoulli_distribution near(net.dDensity);
    for (arma::uword i = 0; i < n; ++i)
      for (arma::uword j = i + 1; j < n; ++j)
        if (near(rng)) {
          m(i, j) = net.bInteger ? metric(rng) : fraction(rng);
          m(j, i) = net.bDirected ? m(i, j) + fraction(rng) : m(i, j);
        }
    const std::vector<arma::urowvec> sets{arma::urowvec{0}, arma::urowvec{3, n / 2, n - 1}};
    std::vector<arma::uvec> expected;
    for (const arma::urowvec& set : sets) {
      expected.push_back(computeRoutingMatrix(buildExtLinkMetrics(m, set)).row(n).head(n).t());
    }
    for (const unsigned nThreads : {1u, 2u, 3u, 8u, 15u}) {
      const CSinkRouting routing(m, nThreads);
      for (std::size_t s = 0; s < sets.size(); ++s) {
        ASSERT_TRUE(arma::all(routing.PredecessorsFromSink(sets[s]) == expected[s]))
            << net.pszName << ", " << nThreads << " threads, set " << sets[s];
      }
    }
  }
}

TEST(SinkRouting, ProgressOnTheCallingThreadMayStopThePasses) {
  const arma::uword n = 600;
  arma::mat m(n, n);
  m.fill(kInf);
  for (arma::uword i = 1; i < n; ++i) m(i, i - 1) = m(i - 1, i) = 1.0;
  const std::thread::id caller = std::this_thread::get_id();
  std::vector<double> seen;
  const CSinkRouting routing(m, 4, [&](double d) {
    EXPECT_EQ(std::this_thread::get_id(), caller);
    seen.push_back(d);
  });
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_LE(seen.back(), 1.0);
  EXPECT_EQ(routing.PredecessorsFromSink(arma::urowvec{0})(n - 1), n - 2);
  struct SStop {};
  for (const unsigned nThreads : {1u, 4u}) {
    int nCalls = 0;
    EXPECT_THROW(CSinkRouting(m, nThreads,
                              [&](double) {
                                if (++nCalls == 2) throw SStop{};
                              }),
                 SStop)
        << nThreads << " threads";
  }
}

}  // namespace
}  // namespace mw
