// Minimum cut of the good-link graph and the pre-check decision flow.
#include "runs/precheck.h"

#include <algorithm>
#include <boost/config.hpp>
#include <boost/graph/exception.hpp>
#include <functional>
#include <limits>
#include <queue>
#include <stdexcept>
#include <string>
#include <tuple>

#include "engine/cancellation.h"
#include "engine/debug_output.h"
#include "model/network.h"

namespace mw {

namespace {

bool IsGood(double dThreshold, double dMetric) {
  return dThreshold > dMetric;
}  // NaN: false

// Disjoint sets of vertices with path halving; the root of a set is its
// smallest-index vertex after every union, which keeps the contraction's
// numbering independent of the union order.
class CUnionFind {
 public:
  explicit CUnionFind(uint32_t n) : m_aParent(n) {
    for (uint32_t v = 0; v < n; ++v) m_aParent[v] = v;
  }
  uint32_t Find(uint32_t v) {
    while (m_aParent[v] != v) {
      m_aParent[v] = m_aParent[m_aParent[v]];
      v = m_aParent[v];
    }
    return v;
  }
  void Unite(uint32_t a, uint32_t b) {
    a = Find(a);
    b = Find(b);
    if (a == b) return;
    if (a < b) {
      m_aParent[b] = a;
    } else {
      m_aParent[a] = b;
    }
  }

 private:
  std::vector<uint32_t> m_aParent;
};

// The good-link graph as adjacency lists in one array: the neighbours of v
// are aNeighbours[aStart[v] ... aStart[v + 1]), ascending. 4 bytes per
// edge end.
struct SGoodLinkGraph {
  std::vector<uint64_t> aStart;
  std::vector<uint32_t> aNeighbours;
  uint32_t Degree(uint32_t v) const { return static_cast<uint32_t>(aStart[v + 1] - aStart[v]); }
};

SGoodLinkGraph BuildGoodLinkGraph(const arma::mat& linkMetrics, double dThreshold,
                                  const CutProgress& progress) {
  const arma::uword n = linkMetrics.n_rows;
  const arma::uword nCols = std::min<arma::uword>(linkMetrics.n_cols, n);
  SGoodLinkGraph g;
  g.aStart.assign(n + 1, 0);
  // Column j below the diagonal is contiguous: edges {j, i}, i > j.
  for (arma::uword j = 0; j < nCols; ++j) {
    if (progress) progress(0.25 * static_cast<double>(j) / static_cast<double>(n));
    const double* pCol = linkMetrics.colptr(j);
    for (arma::uword i = j + 1; i < n; ++i) {
      if (IsGood(dThreshold, pCol[i])) {
        ++g.aStart[i + 1];
        ++g.aStart[j + 1];
      }
    }
  }
  for (arma::uword v = 0; v < n; ++v) g.aStart[v + 1] += g.aStart[v];
  g.aNeighbours.resize(g.aStart[n]);
  std::vector<uint64_t> aFill(g.aStart.begin(), g.aStart.end() - 1);
  // Column j gives every vertex i > j its neighbour j (in ascending j) and
  // vertex j all its neighbours above it, after those below: every list
  // ends up ascending.
  for (arma::uword j = 0; j < nCols; ++j) {
    if (progress) progress(0.25 + 0.25 * static_cast<double>(j) / static_cast<double>(n));
    const double* pCol = linkMetrics.colptr(j);
    for (arma::uword i = j + 1; i < n; ++i) {
      if (IsGood(dThreshold, pCol[i])) {
        g.aNeighbours[aFill[i]++] = static_cast<uint32_t>(j);
        g.aNeighbours[aFill[j]++] = static_cast<uint32_t>(i);
      }
    }
  }
  return g;
}

bool IsConnected(const SGoodLinkGraph& g, uint32_t n) {
  std::vector<char> aSeen(n, 0);
  std::vector<uint32_t> aStack{0};
  aSeen[0] = 1;
  uint32_t nSeen = 1;
  while (!aStack.empty()) {
    const uint32_t v = aStack.back();
    aStack.pop_back();
    for (uint64_t e = g.aStart[v]; e < g.aStart[v + 1]; ++e) {
      const uint32_t u = g.aNeighbours[e];
      if (aSeen[u] == 0) {
        aSeen[u] = 1;
        ++nSeen;
        aStack.push_back(u);
      }
    }
  }
  return nSeen == n;
}

// One maximum-adjacency scan of the unweighted graph (Nagamochi and
// Ibaraki): vertices are visited in order of their number of edges to the
// visited ones, with a bucket per count. When the scan of v raises the
// count of u to q, the edge {v, u} lies in the q-th of the scan's spanning
// forests, and u and v are joined by at least q edge-disjoint paths. Edges
// with q >= nBound therefore only cross cuts of nBound edges or more: their
// ends are merged in aMerge. The edges of the first nBound - 1 forests (the
// sparse certificate, at most (nBound - 1)(N - 1) edges) are returned; they
// hold every cut of fewer than nBound edges.
std::vector<std::pair<uint32_t, uint32_t>> ScanUnweighted(const SGoodLinkGraph& g, uint32_t n,
                                                          uint32_t nBound, CUnionFind& aMerge,
                                                          const CutProgress& progress) {
  constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
  std::vector<uint32_t> aCount(n, 0);
  std::vector<uint32_t> aNext(n), aPrev(n);
  std::vector<uint32_t> aHead(n + 1, kNone);
  std::vector<char> aVisited(n, 0);
  auto insert = [&](uint32_t v) {
    const uint32_t c = aCount[v];
    aPrev[v] = kNone;
    aNext[v] = aHead[c];
    if (aHead[c] != kNone) aPrev[aHead[c]] = v;
    aHead[c] = v;
  };
  auto remove = [&](uint32_t v) {
    const uint32_t c = aCount[v];
    if (aPrev[v] != kNone) {
      aNext[aPrev[v]] = aNext[v];
    } else {
      aHead[c] = aNext[v];
    }
    if (aNext[v] != kNone) aPrev[aNext[v]] = aPrev[v];
  };
  for (uint32_t v = n; v-- > 0;) insert(v);  // vertex 0 first among count 0
  std::vector<std::pair<uint32_t, uint32_t>> aCertificate;
  uint32_t nTop = 0;
  for (uint32_t nVisited = 0; nVisited < n; ++nVisited) {
    if (progress && (nVisited & 255U) == 0) {
      progress(0.5 + 0.4 * static_cast<double>(nVisited) / static_cast<double>(n));
    }
    while (aHead[nTop] == kNone) --nTop;
    const uint32_t v = aHead[nTop];
    remove(v);
    aVisited[v] = 1;
    for (uint64_t e = g.aStart[v]; e < g.aStart[v + 1]; ++e) {
      const uint32_t u = g.aNeighbours[e];
      if (aVisited[u] != 0) continue;
      remove(u);
      const uint32_t q = ++aCount[u];
      insert(u);
      if (q > nTop) nTop = q;
      if (q >= nBound) {
        aMerge.Unite(u, v);
      } else {
        aCertificate.emplace_back(v, u);
      }
    }
  }
  return aCertificate;
}

// A multigraph with edge weights, for the phases after the first scan.
struct SWeightedGraph {
  uint32_t n = 0;
  std::vector<uint64_t> aStart;
  std::vector<uint32_t> aTo;
  std::vector<uint64_t> aWeight;
};

// The graph of the merged vertices: vertex aLabel[v] for every v, parallel
// edges summed, loops dropped.
SWeightedGraph Contract(uint32_t nNew, const std::vector<uint32_t>& aLabel,
                        const std::vector<std::tuple<uint32_t, uint32_t, uint64_t>>& aEdges) {
  std::vector<std::tuple<uint32_t, uint32_t, uint64_t>> aArcs;
  aArcs.reserve(2 * aEdges.size());
  for (const auto& [a, b, w] : aEdges) {
    const uint32_t x = aLabel[a];
    const uint32_t y = aLabel[b];
    if (x == y) continue;
    aArcs.emplace_back(x, y, w);
    aArcs.emplace_back(y, x, w);
  }
  std::sort(aArcs.begin(), aArcs.end());
  SWeightedGraph h;
  h.n = nNew;
  h.aStart.assign(nNew + 1, 0);
  for (std::size_t k = 0; k < aArcs.size();) {
    const uint32_t x = std::get<0>(aArcs[k]);
    const uint32_t y = std::get<1>(aArcs[k]);
    uint64_t w = 0;
    for (; k < aArcs.size() && std::get<0>(aArcs[k]) == x && std::get<1>(aArcs[k]) == y; ++k) {
      w += std::get<2>(aArcs[k]);
    }
    h.aTo.push_back(y);
    h.aWeight.push_back(w);
    ++h.aStart[x + 1];
  }
  for (uint32_t v = 0; v < nNew; ++v) h.aStart[v + 1] += h.aStart[v];
  return h;
}

// The global minimum cut of a connected good-link graph: the side that
// holds a smallest cut (as a flag per vertex) and its number of edges.
// The bound starts at the smallest degree; each maximum-adjacency phase
// merges the ends of every edge whose scan count reaches the bound (they
// cannot be separated by fewer edges) and lowers the bound when a merged
// vertex has fewer edges leaving it. Every phase merges at least the last
// two vertices of its scan, and a graph whose cut is small collapses in the
// first one or two phases.
std::vector<char> MinimumCutSide(const SGoodLinkGraph& g, uint32_t n, uint64_t& nCut,
                                 const CutProgress& progress) {
  uint32_t vBest = 0;
  for (uint32_t v = 1; v < n; ++v) {
    if (g.Degree(v) < g.Degree(vBest)) vBest = v;
  }
  nCut = g.Degree(vBest);
  std::vector<char> aBestSide(n, 0);
  aBestSide[vBest] = 1;
  // In a simple graph whose smallest degree is at least half the vertices
  // (rounded down), no cut is smaller than that degree, so the cut around
  // the first vertex of smallest degree is a minimum cut -- the one the
  // phases below would keep, since they replace it only by a smaller one.
  // Dense estates (most pairs good) end here instead of running one phase
  // per merged pair over millions of edges.
  if (nCut >= n / 2) return aBestSide;

  CUnionFind merge(n);
  std::vector<std::tuple<uint32_t, uint32_t, uint64_t>> aEdges;
  {
    const auto aCertificate = ScanUnweighted(g, n, static_cast<uint32_t>(nCut), merge, progress);
    aEdges.reserve(aCertificate.size());
    for (const auto& [a, b] : aCertificate) aEdges.emplace_back(a, b, 1);
  }
  constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
  for (;;) {
    if (progress) progress(0.9);
    // aLabel[v]: the merged vertex (0 ... m-1) that holds original vertex v.
    std::vector<uint32_t> aLabel(n, kNone);
    uint32_t m = 0;
    for (uint32_t v = 0; v < n; ++v) {
      const uint32_t r = merge.Find(v);
      if (aLabel[r] == kNone) aLabel[r] = m++;
      aLabel[v] = aLabel[r];
    }
    if (m <= 1) break;
    const SWeightedGraph h = Contract(m, aLabel, aEdges);
    // A merged vertex with fewer edges leaving it than the bound is a
    // smaller cut.
    for (uint32_t x = 0; x < m; ++x) {
      uint64_t nDegree = 0;
      for (uint64_t e = h.aStart[x]; e < h.aStart[x + 1]; ++e) nDegree += h.aWeight[e];
      if (nDegree < nCut) {
        nCut = nDegree;
        for (uint32_t v = 0; v < n; ++v) aBestSide[v] = aLabel[v] == x ? 1 : 0;
      }
    }
    // Maximum-adjacency phase on h (a heap; stale entries are skipped).
    CUnionFind phaseMerge(m);
    std::vector<uint64_t> aCount(m, 0);
    std::vector<char> aVisited(m, 0);
    std::priority_queue<std::pair<uint64_t, uint32_t>> heap;
    heap.emplace(0, 0);
    uint32_t nPopped = 0;
    while (!heap.empty()) {
      const auto [c, x] = heap.top();
      heap.pop();
      if (aVisited[x] != 0 || c != aCount[x]) continue;
      if ((++nPopped & 4095U) == 0 && progress) progress(0.9);
      aVisited[x] = 1;
      for (uint64_t e = h.aStart[x]; e < h.aStart[x + 1]; ++e) {
        const uint32_t y = h.aTo[e];
        if (aVisited[y] != 0) continue;
        aCount[y] += h.aWeight[e];
        if (aCount[y] >= nCut) phaseMerge.Unite(x, y);
        heap.emplace(aCount[y], y);
      }
    }
    // The phase's merges, carried over to the original vertices; the edges
    // of h become the next edge list, each merged vertex named by one of
    // its original vertices.
    std::vector<uint32_t> aOriginal(m, kNone);
    for (uint32_t v = 0; v < n; ++v) {
      if (aOriginal[aLabel[v]] == kNone) aOriginal[aLabel[v]] = v;
    }
    std::vector<uint32_t> aFirstOfGroup(m, kNone);
    for (uint32_t x = 0; x < m; ++x) {
      const uint32_t r = phaseMerge.Find(x);
      if (aFirstOfGroup[r] == kNone) {
        aFirstOfGroup[r] = aOriginal[x];
      } else {
        merge.Unite(aFirstOfGroup[r], aOriginal[x]);
      }
    }
    aEdges.clear();
    for (uint32_t x = 0; x < m; ++x) {
      for (uint64_t e = h.aStart[x]; e < h.aStart[x + 1]; ++e) {
        if (x < h.aTo[e]) aEdges.emplace_back(aOriginal[x], aOriginal[h.aTo[e]], h.aWeight[e]);
      }
    }
  }
  return aBestSide;
}

}  // namespace

NodePairList MinimumCut(const arma::mat& linkMetrics, double dThreshold,
                        const CutProgress& progress) {
  const arma::uword n = linkMetrics.n_rows;
  // Only the lower triangle decides: columns 0 ... n-2 are read. A matrix
  // with fewer columns is out of bounds, found before the graph is built (a
  // damaged results file may give billions of rows and no column).
  const arma::uword nCols = linkMetrics.n_cols;
  if (n >= 2 && nCols < n - 1) throw std::out_of_range("Mat::operator(): index out of bounds");
  if (n < 2) throw boost::bad_graph("the input graph must have at least two vertices.");
  if (n > std::numeric_limits<uint32_t>::max() - 1) {
    throw std::length_error("MinimumCut: too many nodes");
  }
  const auto nNodes = static_cast<uint32_t>(n);
  const SGoodLinkGraph graph = BuildGoodLinkGraph(linkMetrics, dThreshold, progress);

  NodePairList aCut;
  if (IsConnected(graph, nNodes)) {
    uint64_t nCut = 0;
    const std::vector<char> aSide = MinimumCutSide(graph, nNodes, nCut, progress);
    for (uint32_t i = 0; i < nNodes; ++i) {
      for (uint64_t e = graph.aStart[i]; e < graph.aStart[i + 1]; ++e) {
        const uint32_t j = graph.aNeighbours[e];
        if (j >= i) break;
        if (aSide[i] != aSide[j]) aCut.emplace_back(j, i);
      }
    }
  }
  if (progress) progress(1.0);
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

NodePairList PrecheckGoodLinks(const arma::mat& linkMetrics, const CutProgress& progress) {
  NodePairList aLinks;
  const arma::uword n = std::min(linkMetrics.n_rows, linkMetrics.n_cols);
  for (arma::uword j = 0; j < n; ++j) {
    if (progress) progress(static_cast<double>(j) / static_cast<double>(n));
    for (arma::uword k = j + 1; k < n; ++k) {
      const double dUp = linkMetrics(j, k);
      const double dDown = linkMetrics(k, j);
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
  CStepProgress progress(host);
  outcome.m_aCut = MinimumCut(linkMetrics, kGoodLinkThreshold, std::ref(progress));
  outcome.m_aWeakNodes = WeakNodes(linkMetrics, outcome.m_aCut.size());
  if (outcome.m_aCut.size() >= kRequiredCutSize) return outcome;

  outcome.m_bWarned = true;
  host.ShowWarning();
  if (draw) {
    SPrecheckDrawing drawing;
    // The good links of a large network are millions: both loops are
    // cancellation points (the step's progress stays where the cut left it).
    auto cancelPoint = [&progress](double) { progress(1.0); };
    drawing.m_aGoodLinks = PrecheckGoodLinks(linkMetrics, cancelPoint);
    for (const arma::uword k : aggregationIndices) {
      drawing.m_block.m_aAggregationIndices.push_back(static_cast<int32_t>(k));
    }
    for (const uint32_t k : outcome.m_aWeakNodes) {
      drawing.m_block.m_aHazardIndices.push_back(static_cast<int32_t>(k));
    }
    drawing.m_aCut = outcome.m_aCut;
    if (pNetwork != nullptr) {
      drawing.m_box = NetworkBoundingBox(*pNetwork);
      size_t nDrawn = 0;
      for (const auto& [j, k] : drawing.m_aGoodLinks) {
        if ((++nDrawn & 0xFFFFU) == 0) cancelPoint(1.0);
        if (k >= pNetwork->NodeCount()) continue;
        const CNetworkNode& from = *pNetwork->Node(j);
        const CNetworkNode& to = *pNetwork->Node(k);
        drawing.m_block.m_aLinks.Add(_tagDrawLink(from.m_dLatitude, from.m_dLongitude,
                                                  to.m_dLatitude, to.m_dLongitude,
                                                  kUnusedLinkColour, 1.0, 1.0));
      }
    }
    draw(drawing);
  }
  const int nDecision = host.WaitForDecision();
  host.HideWarning();
  outcome.m_bProceed = nDecision != kDecisionBackToPlanning;
  if (outcome.m_bProceed) host.BusyOn();
  return outcome;
}

PrecheckFunction MakePrecheckFunction(IEngineHost& host, PrecheckDrawFunction draw,
                                      const CNetwork* pNetwork, SPrecheckOutcome* pOutcome) {
  return [&host, draw = std::move(draw), pNetwork, pOutcome](const arma::mat& linkMetrics,
                                                             const SimulationInput& input) {
    SPrecheckOutcome outcome =
        RunPrecheck(linkMetrics, input.aggregationIndices, host, draw, pNetwork);
    const bool bProceed = outcome.m_bProceed;
    if (pOutcome != nullptr) *pOutcome = std::move(outcome);
    return bProceed;
  };
}

}  // namespace mw
