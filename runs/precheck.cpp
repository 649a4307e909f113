// Minimum cut of the good-link graph (Boost Graph's Stoer-Wagner) and the
// pre-check decision flow.
#include "runs/precheck.h"

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/one_bit_color_map.hpp>
#include <boost/graph/stoer_wagner_min_cut.hpp>
#include <boost/property_map/property_map.hpp>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "engine/debug_output.h"
#include "model/network.h"

namespace mw {

namespace {

using CutGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS,
                                       boost::no_property, boost::property<boost::edge_weight_t, int>>;

// Strict, so with a threshold of 2.0 a metric of exactly 2.0 is not good, and neither is +inf.
bool IsGood(double dThreshold, double dMetric) { return dThreshold > dMetric; }  // NaN: false

}  // namespace

// Builds the graph, lets Stoer-Wagner split the vertices into two sides, then scans the same
// entries again for edges whose ends lie on different sides. Example: with nodes 0, 1 and 2 all
// linked and (3, 2) = 1.5 as the only good entry of row 3, node 3 is split off and the result is
// {(2, 3)}.
NodePairList MinimumCut(const arma::mat& linkMetrics, double dThreshold) {
  const arma::uword n = linkMetrics.n_rows;
  // Only the lower triangle decides: columns 0 ... n-2 are read. A matrix
  // with fewer columns is out of bounds, found before the graph is built (a
  // damaged results file may give billions of rows and no column).
  const arma::uword nCols = linkMetrics.n_cols;
  // The test n >= 2 comes first because n - 1 is unsigned and would wrap for n = 0; smaller graphs
  // are left to the algorithm's own exception. Four rows need at least three columns.
  if (n >= 2 && nCols < n - 1) throw std::out_of_range("Mat::operator(): index out of bounds");
  CutGraph graph(n);
  for (arma::uword i = 0; i < n; ++i) {
    for (arma::uword j = 0; j < i && j < nCols; ++j) {
      // Weight 1 makes the weight of a cut equal to its number of links.
      if (IsGood(dThreshold, linkMetrics(i, j))) boost::add_edge(i, j, 1, graph);
    }
  }

  // Side of every vertex; the weight the algorithm returns is the cut's
  // length, which the pair list below gives as well.
  std::vector<bool> aSide(n, false);
  // The map writes through the iterator into aSide, so the vector must not be resized before the
  // call below has returned.
  auto parity = boost::make_iterator_property_map(
      aSide.begin(), boost::get(boost::vertex_index, graph));
  // Throws boost::bad_graph for fewer than two vertices.
  boost::stoer_wagner_min_cut(graph, boost::get(boost::edge_weight, graph),
                              boost::parity_map(parity));

  NodePairList aCut;
  for (arma::uword i = 0; i < n; ++i) {
    for (arma::uword j = 0; j < i && j < nCols; ++j) {
      // The metric test must stay the same as the one that built the graph, or pairs that are no
      // edges would enter the list. Which side is true does not matter, only that the two differ.
      // In a disconnected graph no edge crosses, so the list stays empty.
      if (IsGood(dThreshold, linkMetrics(i, j)) && aSide[i] != aSide[j]) {
        aCut.emplace_back(static_cast<uint32_t>(j), static_cast<uint32_t>(i));
      }
    }
  }
  std::string strDebug = "Minimaler Schnitt: \n";
  for (const auto& [nFirst, nSecond] : aCut) {
    strDebug += std::to_string(nFirst) + ", " + std::to_string(nSecond) + "\n";
  }
  debugOutput(strDebug);
  return aCut;
}

std::vector<uint32_t> WeakNodes(const arma::mat& linkMetrics, size_t nCutSize) {
  std::vector<uint32_t> aWeak;
  for (arma::uword i = 0; i < linkMetrics.n_cols; ++i) {
    size_t nGood = 0;
    for (arma::uword k = 0; k < linkMetrics.n_rows; ++k) {
      if (linkMetrics(k, i) < kGoodLinkThreshold) ++nGood;
    }
    // Cutting off a node with nCutSize good neighbours costs as many links as the minimum cut.
    // With a cut of 6, counts of 6 and of 4 or less are weak, while 7 is not.
    if (nGood == nCutSize || nGood < kRequiredCutSize) aWeak.push_back(static_cast<uint32_t>(i));
  }
  return aWeak;
}

// The list is created on the first call and lives until the program ends; the returned reference
// is what RunPrecheck assigns through.
NodePairList& MinCutEdges() {
  static NodePairList s_aMinCutEdges;
  return s_aMinCutEdges;
}

NodePairList PrecheckGoodLinks(const arma::mat& linkMetrics) {
  NodePairList aLinks;
  // Both (j, k) and (k, j) are read, so only the square part of the matrix can be used: 5 rows and
  // 4 columns give pairs among nodes 0 to 3.
  const arma::uword n = std::min(linkMetrics.n_rows, linkMetrics.n_cols);
  for (arma::uword j = 0; j < n; ++j) {
    for (arma::uword k = j + 1; k < n; ++k) {
      const double dUp = linkMetrics(j, k);
      const double dDown = linkMetrics(k, j);
      // A comparison with NaN is false and selects dDown. A NaN in dUp therefore leaves the
      // decision to dDown, while a NaN in dDown drops the pair.
      const double dMetric = dDown > dUp ? dUp : dDown;
      if (dMetric < kGoodLinkThreshold) {
        aLinks.emplace_back(static_cast<uint32_t>(j), static_cast<uint32_t>(k));
      }
    }
  }
  return aLinks;
}

SPrecheckOutcome RunPrecheck(const arma::mat& linkMetrics, const arma::urowvec& aggregationIndices,
                             IEngineHost& host, const PrecheckDrawFunction& draw,
                             const CNetwork* pNetwork) {
  SPrecheckOutcome outcome;
  outcome.m_aCut = MinimumCut(linkMetrics, kGoodLinkThreshold);
  // Stored before the early return, so a silent pass replaces the previous run's cut too. If
  // MinimumCut throws, the old list stays and the host has not been called.
  MinCutEdges() = outcome.m_aCut;
  outcome.m_aWeakNodes = WeakNodes(linkMetrics, outcome.m_aCut.size());
  if (outcome.m_aCut.size() >= kRequiredCutSize) return outcome;

  outcome.m_bWarned = true;
  host.ShowWarning();
  // Calling an empty std::function would throw, hence the test; the warning and the decision do
  // not depend on it.
  if (draw) {
    SPrecheckDrawing drawing;
    drawing.m_aGoodLinks = PrecheckGoodLinks(linkMetrics);
    for (const arma::uword k : aggregationIndices) {
      drawing.m_block.m_aAggregationIndices.push_back(static_cast<int32_t>(k));
    }
    for (const uint32_t k : outcome.m_aWeakNodes) {
      drawing.m_block.m_aHazardIndices.push_back(static_cast<int32_t>(k));
    }
    drawing.m_aCut = outcome.m_aCut;
    if (pNetwork != nullptr) {
      drawing.m_box = NetworkBoundingBox(*pNetwork);
      for (const auto& [j, k] : drawing.m_aGoodLinks) {
        // Since j < k, this one test covers both nodes when the matrix has more rows than the
        // network has nodes.
        if (k >= pNetwork->NodeCount()) continue;
        const CNetworkNode& from = *pNetwork->Node(j);
        const CNetworkNode& to = *pNetwork->Node(k);
        drawing.m_block.m_aLinks.Add(_tagDrawLink(from.m_dLatitude, from.m_dLongitude, to.m_dLatitude,
                                                  to.m_dLongitude, kUnusedLinkColour, 1.0, 1.0));
      }
    }
    draw(drawing);
  }
  const int nDecision = host.WaitForDecision();
  host.HideWarning();
  // Every answer other than kDecisionBackToPlanning lets the run go on.
  outcome.m_bProceed = nDecision != kDecisionBackToPlanning;
  if (outcome.m_bProceed) host.BusyOn();
  return outcome;
}

PrecheckFunction MakePrecheckFunction(IEngineHost& host, PrecheckDrawFunction draw,
                                      const CNetwork* pNetwork, SPrecheckOutcome* pOutcome) {
  // Only draw is owned by the returned function; host, pNetwork and a given pOutcome are used at
  // each call and must still exist then.
  return [&host, draw = std::move(draw), pNetwork, pOutcome](const arma::mat& linkMetrics,
                                                            const SimulationInput& input) {
    SPrecheckOutcome outcome =
        RunPrecheck(linkMetrics, input.aggregationIndices, host, draw, pNetwork);
    // Read first, because outcome may be moved from on the next line.
    const bool bProceed = outcome.m_bProceed;
    if (pOutcome != nullptr) *pOutcome = std::move(outcome);
    return bProceed;
  };
}

}  // namespace mw
