// Minimum cut, weak nodes and the pre-check decision flow.
#include "runs/precheck.h"

#include <gtest/gtest.h>

#include <armadillo>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/stoer_wagner_min_cut.hpp>
#include <functional>
#include <limits>
#include <numeric>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "model/network.h"

namespace mw {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// n x n metrics: +inf everywhere (diagonal included).
arma::mat NoLinks(arma::uword n) {
  return arma::mat(n, n, arma::fill::value(kInf));
}

void Link(arma::mat& m, arma::uword a, arma::uword b, double dMetric = 1.0) {
  m(a, b) = dMetric;
  m(b, a) = dMetric;
}

arma::mat Complete(arma::uword n, double dMetric = 1.0) {
  arma::mat m = NoLinks(n);
  for (arma::uword i = 0; i < n; ++i)
    for (arma::uword j = 0; j < i; ++j) Link(m, i, j, dMetric);
  return m;
}

// Two complete clusters of 6 nodes (0-5, 6-11) joined by 0-6, 1-7, 2-8.
arma::mat TwoClusters() {
  arma::mat m = NoLinks(12);
  for (arma::uword c = 0; c < 2; ++c)
    for (arma::uword i = 0; i < 6; ++i)
      for (arma::uword j = 0; j < i; ++j) Link(m, 6 * c + i, 6 * c + j, 1.5);
  Link(m, 0, 6);
  Link(m, 1, 7);
  Link(m, 2, 8);
  return m;
}

// Complete graph of 7 nodes in which node 3 has no good link at all.
arma::mat OneIsolated() {
  arma::mat m = Complete(7);
  for (arma::uword k = 0; k < 7; ++k) {
    m(3, k) = kInf;
    m(k, 3) = kInf;
  }
  return m;
}

struct SCutCase {
  const char* pszName;
  arma::mat metrics;
  NodePairList expectedCut;  // empty with nExpectedSize: only the size is fixed
  size_t nExpectedSize;
  std::vector<uint32_t> expectedWeak;
};

void PrintTo(const SCutCase& c, std::ostream* os) {
  *os << c.pszName;
}

std::vector<SCutCase> CutCases() {
  std::vector<SCutCase> a;
  // Every node has 5 good neighbours, equal to the cut size: all are weak.
  a.push_back({"Complete6", Complete(6), {}, 5, {0, 1, 2, 3, 4, 5}});
  a.push_back({"Complete5", Complete(5), {}, 4, {0, 1, 2, 3, 4}});
  // The joining pairs, ordered by their second index; nodes 0-2 and 6-8 have
  // 6 good neighbours, the others 5, none equals 3 and none is below 5.
  a.push_back({"TwoClustersJoinedByThree", TwoClusters(), {{0, 6}, {1, 7}, {2, 8}}, 3, {}});
  a.push_back({"IsolatedNode", OneIsolated(), {}, 0, {3}});
  // A metric of exactly 2.0 is no good link: a K6 with one such link has cut 4.
  {
    arma::mat m = Complete(6);
    Link(m, 4, 1, 2.0);
    a.push_back({"MetricTwoIsNotGood", m, {}, 4, {1, 4}});
  }
  {
    arma::mat m = Complete(6);
    Link(m, 4, 1, 1.9999999);
    a.push_back({"MetricJustBelowTwoIsGood", m, {}, 5, {0, 1, 2, 3, 4, 5}});
  }
  // Lower triangle only: M(4,1) good, M(1,4) not -> edge, cut 5; node 4
  // counts 4 good entries in its column, the others 5 (= the cut).
  {
    arma::mat m = Complete(6);
    m(1, 4) = 3.0;
    a.push_back({"AsymmetricLowerGood", m, {}, 5, {0, 1, 2, 3, 4, 5}});
  }
  // M(4,1) not good, M(1,4) good -> no edge.
  {
    arma::mat m = Complete(6);
    m(4, 1) = 3.0;
    a.push_back({"AsymmetricUpperGoodOnly", m, {}, 4, {1}});
  }
  // NaN never makes an edge.
  {
    arma::mat m = Complete(6);
    Link(m, 5, 0, arma::datum::nan);
    a.push_back({"NaNIsNoEdge", m, {}, 4, {0, 5}});
  }
  // Two nodes, one link: cut 1, the link itself.
  {
    arma::mat m = NoLinks(2);
    Link(m, 0, 1);
    a.push_back({"TwoNodes", m, {{0, 1}}, 1, {0, 1}});
  }
  return a;
}

class MinimumCutTest : public testing::TestWithParam<SCutCase> {};

TEST_P(MinimumCutTest, SizePairsAndWeakNodes) {
  const SCutCase& c = GetParam();
  const NodePairList cut = MinimumCut(c.metrics, kGoodLinkThreshold);
  EXPECT_EQ(cut.size(), c.nExpectedSize);
  if (!c.expectedCut.empty()) {
    EXPECT_EQ(cut, c.expectedCut);
  }
  for (size_t k = 0; k < cut.size(); ++k) {
    EXPECT_LT(cut[k].first, cut[k].second);
    EXPECT_LT(c.metrics(cut[k].second, cut[k].first), kGoodLinkThreshold);
    if (k > 0) {
      const bool bOrdered = cut[k - 1].second < cut[k].second ||
                            (cut[k - 1].second == cut[k].second && cut[k - 1].first < cut[k].first);
      EXPECT_TRUE(bOrdered) << "pair " << k;
    }
  }
  EXPECT_EQ(WeakNodes(c.metrics, cut.size()), c.expectedWeak);
}

INSTANTIATE_TEST_SUITE_P(Graphs, MinimumCutTest, testing::ValuesIn(CutCases()),
                         [](const auto& tpi) { return std::string(tpi.param.pszName); });

TEST(MinimumCut, FewerThanTwoVerticesIsRejectedWithTheLibraryText) {
  for (arma::uword n : {0u, 1u}) {
    try {
      MinimumCut(NoLinks(n));
      ADD_FAILURE() << "no exception for n = " << n;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "the input graph must have at least two vertices.");
    }
  }
}

TEST(MinimumCut, TooFewColumnsForTheLowerTriangleIsABoundsError) {
  // Rows 1 and 2 are good links to node 0, but row 2 needs column 1 as well.
  arma::mat m(3, 1, arma::fill::ones);
  try {
    MinimumCut(m);
    ADD_FAILURE() << "a 3 x 1 matrix was read";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "Mat::operator(): index out of bounds");
  }
  // n - 1 columns are all the lower triangle reads.
  EXPECT_EQ(MinimumCut(arma::mat(3, 2, arma::fill::ones)).size(), 2u);
}

TEST(MinimumCut, WeakNodeWhoseCountEqualsTheCutSize) {
  // Complete 6-graph plus node 6 linked to 0..4 (5 good neighbours): cut 5,
  // node 6 has exactly 5 good neighbours -> weak by equality.
  arma::mat m = NoLinks(7);
  for (arma::uword i = 0; i < 6; ++i)
    for (arma::uword j = 0; j < i; ++j) Link(m, i, j);
  for (arma::uword j = 0; j < 5; ++j) Link(m, 6, j);
  const NodePairList cut = MinimumCut(m);
  ASSERT_EQ(cut.size(), 5u);
  EXPECT_EQ(WeakNodes(m, cut.size()), (std::vector<uint32_t>{5, 6}));
}

// The cut of a graph checked against Boost Graph's Stoer-Wagner on the same
// good-link graph: the same size, and the listed pairs are edges that split
// the graph into exactly two connected parts (as any minimum cut of a
// connected graph does).
using BoostGraph =
    boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS, boost::no_property,
                          boost::property<boost::edge_weight_t, int>>;

int BoostCutSize(const arma::mat& m) {
  BoostGraph graph(m.n_rows);
  for (arma::uword i = 0; i < m.n_rows; ++i)
    for (arma::uword j = 0; j < i; ++j)
      if (m(i, j) < kGoodLinkThreshold) boost::add_edge(i, j, 1, graph);
  return boost::stoer_wagner_min_cut(graph, boost::get(boost::edge_weight, graph));
}

// Component of every node in the good-link graph without the given pairs.
std::vector<arma::uword> ComponentsWithout(const arma::mat& m, const NodePairList& removed) {
  const arma::uword n = m.n_rows;
  std::vector<arma::uword> parent(n);
  std::iota(parent.begin(), parent.end(), 0);
  std::function<arma::uword(arma::uword)> find = [&](arma::uword v) {
    return parent[v] == v ? v : parent[v] = find(parent[v]);
  };
  for (arma::uword i = 0; i < n; ++i)
    for (arma::uword j = 0; j < i; ++j) {
      const bool bRemoved =
          std::find(removed.begin(), removed.end(),
                    NodePair{static_cast<uint32_t>(j), static_cast<uint32_t>(i)}) != removed.end();
      if (m(i, j) < kGoodLinkThreshold && !bRemoved) parent[find(i)] = find(j);
    }
  std::vector<arma::uword> component(n);
  for (arma::uword v = 0; v < n; ++v) component[v] = find(v);
  return component;
}

// Nodes uniformly in the unit square, a good link (metric 1.5) between
// nodes closer than dRadius; dAsymmetric of the pairs get a bad metric in
// one direction (either triangle), and dNaN of the pairs NaN.
arma::mat RandomGeometric(arma::uword n, double dRadius, unsigned nSeed, double dAsymmetric = 0.0,
                          double dNaN = 0.0) {
  std::mt19937 rng(nSeed);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  std::vector<double> x(n), y(n);
  for (arma::uword i = 0; i < n; ++i) {
    x[i] = uniform(rng);
    y[i] = uniform(rng);
  }
  arma::mat m = NoLinks(n);
  for (arma::uword i = 0; i < n; ++i)
    for (arma::uword j = 0; j < i; ++j) {
      if (std::hypot(x[i] - x[j], y[i] - y[j]) >= dRadius) continue;
      Link(m, i, j, 1.5);
      const double u = uniform(rng);
      if (u < dAsymmetric) {
        (uniform(rng) < 0.5 ? m(i, j) : m(j, i)) = 3.0;
      } else if (u < dAsymmetric + dNaN) {
        m(i, j) = arma::datum::nan;
      }
    }
  return m;
}

// Complete clusters of the given sizes, cluster c joined to c + 1 by
// nJoins links between distinct nodes.
arma::mat ClusterChain(const std::vector<arma::uword>& sizes, arma::uword nJoins) {
  arma::uword n = 0;
  std::vector<arma::uword> first;
  for (const arma::uword s : sizes) {
    first.push_back(n);
    n += s;
  }
  arma::mat m = NoLinks(n);
  for (std::size_t c = 0; c < sizes.size(); ++c) {
    for (arma::uword i = 0; i < sizes[c]; ++i)
      for (arma::uword j = 0; j < i; ++j) Link(m, first[c] + i, first[c] + j, 1.2);
    if (c + 1 < sizes.size())
      for (arma::uword k = 0; k < nJoins; ++k)
        Link(m, first[c] + k, first[c + 1] + sizes[c + 1] - 1 - k);
  }
  return m;
}

struct SOracleCase {
  const char* pszName;
  std::function<arma::mat()> make;
};

void PrintTo(const SOracleCase& c, std::ostream* os) {
  *os << c.pszName;
}

std::vector<SOracleCase> OracleCases() {
  return {
      {"Complete2", [] { return Complete(2); }},
      {"Complete40", [] { return Complete(40); }},
      {"TwoDenseClustersJoinedByTwo",
       [] {
         return ClusterChain({30, 45}, 2);
       }},
      {"TwoDenseClustersJoinedBySeven",
       [] {
         return ClusterChain({30, 45}, 7);
       }},
      // Smallest degree exactly half the nodes: the cut between the halves
      // is as small as the cut around one node.
      {"TwoHalvesJoinedByAMatching",
       [] {
         return ClusterChain({20, 20}, 20);
       }},
      {"TwoHalvesJoinedByAMatchingAndOneMore",
       [] {
         return ClusterChain({20, 21}, 20);
       }},
      {"Geometric300NearlyComplete", [] { return RandomGeometric(300, 0.9, 9); }},
      {"Disconnected",
       [] {
         arma::mat m = ClusterChain({10, 12}, 0);
         return m;
       }},
      {"Path",
       [] {
         arma::mat m = NoLinks(25);
         for (arma::uword i = 1; i < 25; ++i) Link(m, i, i - 1);
         return m;
       }},
      {"NodeWithoutGoodLinks", [] { return OneIsolated(); }},
      {"NodeWithOneBadDirectionOnly",
       [] {
         arma::mat m = Complete(20);
         for (arma::uword k = 0; k < 20; ++k)
           if (k != 7) m(7, k) = 5.0;  // column 7 below the diagonal stays good
         return m;
       }},
      // Several cuts of the same size: a chain of clusters (each join is a
      // minimum cut), a ring, and equal clusters on a star.
      {"EqualCutsClusterChain",
       [] {
         return ClusterChain({15, 20, 15, 25}, 3);
       }},
      {"EqualCutsRing",
       [] {
         arma::mat m = NoLinks(30);
         for (arma::uword i = 0; i < 30; ++i) Link(m, i, (i + 1) % 30);
         return m;
       }},
      {"EqualCutsClustersRing",
       [] {
         arma::mat m = ClusterChain({12, 12, 12, 12}, 2);
         Link(m, 0 + 5, 36 + 5);
         Link(m, 0 + 6, 36 + 6);
         return m;
       }},
      {"CutBelowEveryDegree",
       [] {
         // Two K20 joined by one link, each node with 19 or more links.
         return ClusterChain({20, 20}, 1);
       }},
      {"Geometric50", [] { return RandomGeometric(50, 0.3, 1); }},
      {"Geometric200", [] { return RandomGeometric(200, 0.15, 2); }},
      {"Geometric200Dense", [] { return RandomGeometric(200, 0.5, 3); }},
      {"Geometric500Asymmetric", [] { return RandomGeometric(500, 0.1, 4, 0.2, 0.05); }},
      {"Geometric1000", [] { return RandomGeometric(1000, 0.07, 5); }},
      {"Geometric2000", [] { return RandomGeometric(2000, 0.05, 6); }},
      {"GeometricSparseMaybeDisconnected", [] { return RandomGeometric(300, 0.06, 7); }},
  };
}

class MinimumCutOracleTest : public testing::TestWithParam<SOracleCase> {};

TEST_P(MinimumCutOracleTest, SizeOfStoerWagnerAndAPartitionOfExactlyThoseLinks) {
  const arma::mat m = GetParam().make();
  const NodePairList cut = MinimumCut(m);
  ASSERT_EQ(static_cast<int>(cut.size()), BoostCutSize(m));
  const std::vector<arma::uword> component = ComponentsWithout(m, cut);
  std::vector<arma::uword> roots(component);
  std::sort(roots.begin(), roots.end());
  roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
  if (cut.empty()) {
    EXPECT_GE(roots.size(), 2u) << "a connected graph has a cut of at least one link";
    return;
  }
  EXPECT_EQ(roots.size(), 2u);
  for (size_t k = 0; k < cut.size(); ++k) {
    const auto [j, i] = cut[k];
    EXPECT_LT(m(i, j), kGoodLinkThreshold) << "pair " << k << " is no link";
    EXPECT_NE(component[i], component[j]) << "pair " << k << " does not cross";
    if (k > 0) {
      EXPECT_TRUE(cut[k - 1].second < i || (cut[k - 1].second == i && cut[k - 1].first < j));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Graphs, MinimumCutOracleTest, testing::ValuesIn(OracleCases()),
                         [](const auto& tpi) { return std::string(tpi.param.pszName); });

TEST(MinimumCut, ProgressRisesToOneAndMayAbandonTheComputation) {
  const arma::mat m = RandomGeometric(400, 0.12, 8);
  std::vector<double> seen;
  const NodePairList cut = MinimumCut(m, kGoodLinkThreshold, [&](double d) { seen.push_back(d); });
  EXPECT_EQ(static_cast<int>(cut.size()), BoostCutSize(m));
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(seen.back(), 1.0);
  struct SStop {};
  int nCalls = 0;
  EXPECT_THROW(MinimumCut(m, kGoodLinkThreshold,
                          [&](double) {
                            if (++nCalls == 3) throw SStop{};
                          }),
               SStop);
  // The good links of the warning's drawing are a cancellation point too.
  nCalls = 0;
  EXPECT_THROW(PrecheckGoodLinks(m,
                                 [&](double) {
                                   if (++nCalls == 3) throw SStop{};
                                 }),
               SStop);
  EXPECT_EQ(PrecheckGoodLinks(m, [](double) {}), PrecheckGoodLinks(m));
}

// Records the host calls in order.
class CRecordingHost : public IEngineHost {
 public:
  explicit CRecordingHost(int nDecision) : m_nDecision(nDecision) {}
  void BusyOn() override { m_aCalls.push_back("busy"); }
  void ReportProgress(int n) override { m_aCalls.push_back("progress " + std::to_string(n)); }
  void ShowWarning() override { m_aCalls.push_back("show"); }
  void HideWarning() override { m_aCalls.push_back("hide"); }
  int WaitForDecision() override {
    m_aCalls.push_back("wait");
    return m_nDecision;
  }
  std::vector<std::string> m_aCalls;
  int m_nDecision;
};

CNetwork& NetworkOf(CNetwork& network, arma::uword n) {
  for (arma::uword i = 0; i < n; ++i) {
    network.PlaceNode(static_cast<int32_t>(i), 47.0 + 0.01 * i, 8.0 - 0.02 * i, 0.0, 0.0);
  }
  return network;
}

struct SFlowCase {
  const char* pszName;
  arma::mat metrics;
  int nDecision;
  bool bDraw;
  std::vector<std::string> expectedCalls;
  bool bExpectProceed;
};

void PrintTo(const SFlowCase& c, std::ostream* os) {
  *os << c.pszName;
}

std::vector<SFlowCase> FlowCases() {
  return {
      {"RobustIsSilent", Complete(6), kDecisionBackToPlanning, true, {}, true},
      {"BackToPlanning",
       Complete(5),
       kDecisionBackToPlanning,
       true,
       {"show", "draw", "wait", "hide"},
       false},
      {"PerformNevertheless",
       Complete(5),
       kDecisionPerformNevertheless,
       true,
       {"show", "draw", "wait", "hide", "busy"},
       true},
      {"NoRunNoDrawing",
       Complete(5),
       kDecisionPerformNevertheless,
       false,
       {"show", "wait", "hide", "busy"},
       true},
  };
}

class PrecheckFlowTest : public testing::TestWithParam<SFlowCase> {};

TEST_P(PrecheckFlowTest, CallsTheHostInOrder) {
  const SFlowCase& c = GetParam();
  CRecordingHost host(c.nDecision);
  CNetwork network;
  NetworkOf(network, c.metrics.n_rows);
  PrecheckDrawFunction draw;
  if (c.bDraw) draw = [&](const SPrecheckDrawing&) { host.m_aCalls.push_back("draw"); };
  SPrecheckOutcome outcome;
  PrecheckFunction precheck = MakePrecheckFunction(host, draw, &network, &outcome);
  SimulationInput input;
  input.aggregationIndices = {0};
  EXPECT_EQ(precheck(c.metrics, input), c.bExpectProceed);
  EXPECT_EQ(host.m_aCalls, c.expectedCalls);
  EXPECT_EQ(outcome.m_bProceed, c.bExpectProceed);
  EXPECT_EQ(outcome.m_aCut, MinimumCut(c.metrics));
  EXPECT_EQ(outcome.m_aCut.size(), c.metrics.n_rows - 1);
}

INSTANTIATE_TEST_SUITE_P(Decisions, PrecheckFlowTest, testing::ValuesIn(FlowCases()),
                         [](const auto& tpi) { return std::string(tpi.param.pszName); });

TEST(PrecheckDrawing, GreyLinksTakeTheSmallerDirectionAndTheViewCarriesTheMarks) {
  // 5 nodes: 0-1 symmetric good, 2-1 good only below the diagonal (graph edge),
  // 3-1 good only above the diagonal (no graph edge, still drawn), 4 alone.
  arma::mat m = NoLinks(5);
  Link(m, 0, 1, 1.0);
  m(2, 1) = 1.5;
  m(1, 2) = 9.0;
  m(3, 1) = 9.0;
  m(1, 3) = 1.5;
  Link(m, 4, 0, 2.0);
  CRecordingHost host(kDecisionPerformNevertheless);
  CNetwork network;
  NetworkOf(network, 5);
  SPrecheckDrawing seen;
  const SPrecheckOutcome outcome = RunPrecheck(
      m, arma::urowvec{0, 2}, host, [&](const SPrecheckDrawing& d) { seen = d; }, &network);
  EXPECT_TRUE(outcome.m_bWarned);
  EXPECT_EQ(outcome.m_aCut.size(), 0u);  // node 3 and 4 have no graph edge
  EXPECT_EQ(seen.m_aGoodLinks, (NodePairList{{0, 1}, {1, 2}, {1, 3}}));
  EXPECT_EQ(seen.m_block.m_aHazardIndices, (std::vector<int32_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(seen.m_block.m_aAggregationIndices, (std::vector<int32_t>{0, 2}));
  ASSERT_EQ(seen.m_block.m_aLinks.GetSize(), 3u);
  const _tagDrawLink& link = seen.m_block.m_aLinks[2];  // 1 -> 3
  EXPECT_DOUBLE_EQ(link.lat1, 47.01);
  EXPECT_DOUBLE_EQ(link.lng1, 7.98);
  EXPECT_DOUBLE_EQ(link.lat2, 47.03);
  EXPECT_DOUBLE_EQ(link.lng2, 7.94);
  EXPECT_EQ(link.strokeColor, "#C0C0C0");
  EXPECT_EQ(link.strokeOpacity, 1.0);
  EXPECT_EQ(link.strokeWeight, 1.0);
  EXPECT_FLOAT_EQ(seen.m_box[kBoxMinLongitude], 7.92f);
  EXPECT_FLOAT_EQ(seen.m_box[kBoxMinLatitude], 47.0f);
  EXPECT_NEAR(seen.m_box[kBoxLongitudeSpan], 0.08f, 1e-5);
  EXPECT_NEAR(seen.m_box[kBoxLatitudeSpan], 0.04f, 1e-5);
}

}  // namespace
}  // namespace mw
