#pragma once
// The routes of one result row, read back from its flow matrix: every node
// sends its traffic over exactly one hop (to the node nearer the sink), so
// the hops with traffic form a tree rooted at the set's aggregation nodes.
// Used by the result report's node table and by the map's route highlight.
#include <armadillo>
#include <cstdint>
#include <optional>
#include <vector>

namespace mw {

// Entry t: the receiver r of the hop on which node t sends (linkFlows(r, t)
// > 0), or -1 when node t sends on no radio hop (an aggregation node of the
// set, or a node whose traffic is not routed). linkFlows is N x N, bit/s.
std::vector<int64_t> ResultParents(const arma::mat& linkFlows);

struct SNodeRoute {
  // Node indices from the node to its aggregation node, both included; a
  // node of the set gives itself alone.
  std::vector<uint32_t> aPath;
  double dMetricSum = 0.0;  // sum of the hops' link metrics (of their sending direction)
  // The hop with the largest metric, (from, to); absent for a node of the set.
  std::optional<std::pair<uint32_t, uint32_t>> weakestHop;
  double dWeakestMetric = 0.0;
  size_t Hops() const { return aPath.empty() ? 0 : aPath.size() - 1; }
};

// The route of node nNode to an aggregation node of apSet in the row given by
// its metrics and flows; nullopt when the node is out of range or its hops do
// not reach a node of the set (no path, or a loop in damaged flows).
std::optional<SNodeRoute> RouteOfNode(uint32_t nNode, const arma::mat& linkMetrics,
                                      const arma::mat& linkFlows,
                                      const std::vector<uint32_t>& apSet);

}  // namespace mw
