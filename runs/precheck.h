#pragma once
// The robustness pre-check of a run: the global minimum edge cut of the
// graph of good links, the weakly connected nodes, and the decision flow
// through the engine's host interface when the cut is too small.
//
// A link is good when its metric is strictly below 2.0 (fewer than two
// transmissions per packet on average). The mesh counts as robust when at
// least 5 good links must fail before it falls apart.
#include <armadillo>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "engine/simulation.h"
#include "map/draw_links.h"

namespace mw {

class CNetwork;

inline constexpr double kGoodLinkThreshold = 2.0;
// Cut size at which a network counts as robust; also the good-neighbour
// count below which a node is marked weak.
inline constexpr size_t kRequiredCutSize = 5;

// A pair of node indices (first < second).
using NodePair = std::pair<uint32_t, uint32_t>;
using NodePairList = std::vector<NodePair>;

// The edges of a global minimum cut of the good-link graph of linkMetrics
// (n x n, n = its row count): vertices 0 ... n-1, an edge {j, i} for every
// i > j with threshold > linkMetrics(i, j) (the lower triangle alone decides;
// NaN never makes an edge), every edge of weight 1. Pairs are (j, i), ordered
// by i, then by j. The length is the edge connectivity of the graph, 0 when it
// is not connected. Throws boost::bad_graph (a std::invalid_argument) with
// "the input graph must have at least two vertices." for n < 2, and
// std::out_of_range with the matrix library's "Mat::operator(): index out of
// bounds" when the matrix has fewer than n - 1 columns.
//
// Exact for every graph, and fast for the dense graphs of large networks
// whose cut is small: one maximum-adjacency scan keeps a sparse certificate
// of the cuts below the smallest degree and merges the rest; the merged
// graph is small. progress (optional) is called now and then with the
// fraction done (0 ... 1); it may throw to abandon the computation.
using CutProgress = std::function<void(double dFraction)>;
NodePairList MinimumCut(const arma::mat& linkMetrics, double dThreshold = kGoodLinkThreshold,
                        const CutProgress& progress = {});

// The nodes (ascending) whose good-neighbour count, counted down column i as
// rows k with linkMetrics(k, i) < 2.0, equals nCutSize or is below 5.
std::vector<uint32_t> WeakNodes(const arma::mat& linkMetrics, size_t nCutSize);

// What the planning map shows while the robustness warning waits for the
// planner: the good links in grey, the run's aggregation nodes marked, and
// the weak nodes marked as hazards.
struct SPrecheckDrawing {
  // Node pairs (j, k), j < k, for which min(M(j, k), M(k, j)) < 2.0, in the
  // order j ascending, then k ascending. A pair whose lower-triangle entry is
  // not good is drawn although it is no edge of the cut graph.
  NodePairList m_aGoodLinks;
  // The drawing for the planning map: one link per good pair ("#C0C0C0",
  // opacity 1.0, weight 1) from node j to node k, the aggregation indices and
  // the weak nodes as hazard list. Links need the network's node positions:
  // without a network the list is empty.
  _tagDrawLinksBlock m_block;
  // Bounding box of the network's nodes (the empty box without a network).
  LinkBox m_box = kEmptyLinkBox;
  // The cut, for hosts that describe the problem in text.
  NodePairList m_aCut;
};

// The good links of the pre-check view, as described above. progress as
// for MinimumCut.
NodePairList PrecheckGoodLinks(const arma::mat& linkMetrics, const CutProgress& progress = {});

// Hands the pre-check view to the planning map (the desktop program queues
// two drawings on it: first an empty link list with the aggregation
// indices, after clearing the simulation output group, then this drawing).
using PrecheckDrawFunction = std::function<void(const SPrecheckDrawing&)>;

struct SPrecheckOutcome {
  NodePairList m_aCut;
  std::vector<uint32_t> m_aWeakNodes;
  bool m_bWarned = false;  // the cut was below kRequiredCutSize
  bool m_bProceed = true;  // false: the planner chose "Back to planning"
};

// The pre-check of one run on the run worker:
//  1. cut := MinimumCut(M, 2.0), kept in the outcome (the run's own; the
//     pre-check keeps nothing between calls);
//  2. weak nodes from the cut size;
//  3. a cut of kRequiredCutSize edges or more proceeds at once, silently;
//  4. otherwise: host.ShowWarning(); draw (when given, i.e. a run is active);
//     host.WaitForDecision(); host.HideWarning(); "Back to planning" stops
//     the run, "Perform nevertheless" calls host.BusyOn() and goes on.
// pNetwork supplies node positions and the bounding box of the drawing (may
// be null).
SPrecheckOutcome RunPrecheck(const arma::mat& linkMetrics, const arma::urowvec& aggregationIndices,
                             IEngineHost& host, const PrecheckDrawFunction& draw,
                             const CNetwork* pNetwork);

// The pre-check as the engine calls it. host and pNetwork must outlive the
// run; pOutcome (optional) receives the outcome of the call.
PrecheckFunction MakePrecheckFunction(IEngineHost& host, PrecheckDrawFunction draw,
                                      const CNetwork* pNetwork,
                                      SPrecheckOutcome* pOutcome = nullptr);

}  // namespace mw
