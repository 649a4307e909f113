// Routes read back from a result row's flows.
#include "runs/result_routes.h"

#include <gtest/gtest.h>

#include <limits>

namespace mw {
namespace {

// Aggregation node 0; 1 sends to 0; 2 and 3 send to 1; 4 has no hop.
struct SChain {
  arma::mat metrics = arma::mat(5, 5, arma::fill::value(1.5));
  arma::mat flows = arma::mat(5, 5, arma::fill::zeros);
  SChain() {
    metrics(0, 1) = metrics(1, 0) = 1.2;
    metrics(1, 2) = metrics(2, 1) = 3.0;
    metrics(1, 3) = metrics(3, 1) = 1.1;
    flows(0, 1) = 300;
    flows(1, 2) = 100;
    flows(1, 3) = 100;
  }
};

TEST(ResultRoutes, PathHopsMetricSumAndWeakestHop) {
  const SChain c;
  EXPECT_EQ(ResultParents(c.flows), (std::vector<int64_t>{-1, 0, 1, 1, -1}));
  const auto r2 = RouteOfNode(2, c.metrics, c.flows, {0});
  ASSERT_TRUE(r2);
  EXPECT_EQ(r2->aPath, (std::vector<uint32_t>{2, 1, 0}));
  EXPECT_EQ(r2->Hops(), 2u);
  EXPECT_DOUBLE_EQ(r2->dMetricSum, 4.2);
  ASSERT_TRUE(r2->weakestHop);
  EXPECT_EQ(*r2->weakestHop, (std::pair<uint32_t, uint32_t>{2, 1}));
  EXPECT_DOUBLE_EQ(r2->dWeakestMetric, 3.0);
  // The weakest hop of node 3 is the one nearer the sink.
  const auto r3 = RouteOfNode(3, c.metrics, c.flows, {0});
  ASSERT_TRUE(r3);
  EXPECT_EQ(*r3->weakestHop, (std::pair<uint32_t, uint32_t>{1, 0}));
  // A node of the set is its own route, without hops.
  const auto r0 = RouteOfNode(0, c.metrics, c.flows, {0});
  ASSERT_TRUE(r0);
  EXPECT_EQ(r0->Hops(), 0u);
  EXPECT_FALSE(r0->weakestHop);
}

TEST(ResultRoutes, NoRouteWithoutHopOutOfRangeOrInALoop) {
  SChain c;
  EXPECT_FALSE(RouteOfNode(4, c.metrics, c.flows, {0}));
  EXPECT_FALSE(RouteOfNode(5, c.metrics, c.flows, {0}));
  // Damaged flows: 0 sends to 1 and 1 to 0, and no node of the set is met.
  c.flows(1, 0) = 50;
  EXPECT_FALSE(RouteOfNode(2, c.metrics, c.flows, {4}));
}

}  // namespace
}  // namespace mw
