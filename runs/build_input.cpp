// Building the engine input from a network and ordering its result rows.
#include "runs/build_input.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>
#include <vector>

#include "model/network.h"
#include "model/node_position.h"
#include "model/projection.h"
#include "text/string_store.h"

namespace mw {

namespace {}  // namespace

std::string ImpossiblePositionText(const CNetwork& network, size_t nNode) {
  const CNetworkNode& node = *network.Node(nNode);
  return FormatLocalised("IDS_NODE_BADPOSITION", node.m_strName, network.m_strName,
                         LocalisedNumber(node.m_dLatitude), LocalisedNumber(node.m_dLongitude));
}

void RequirePossiblePositions(const CNetwork& network) {
  if (const std::optional<size_t> nNode = FirstImpossibleNode(network)) {
    throw CImpossiblePositionError(ImpossiblePositionText(network, *nNode), *nNode);
  }
}

SimulationInput BuildSimulationInput(const CNetwork& network) {
  SimulationInput input;
  const arma::uword n = network.NodeCount();
  input.nodePositions.zeros(n, 2);
  input.nodeAttenuations.zeros(n);
  input.nodeBuildingTypes.zeros(n);
  input.channelBandwidth = channelBandwidthHz(network.m_nBand);
  input.minSetSize = network.m_nMinAggNodes;
  input.maxSetSize = network.m_nMaxAggNodes;
  input.dataRate = static_cast<uint32_t>(network.m_nDataRate);
  if (n == 0) return input;
  RequirePossiblePositions(network);

  double dLatitudeSum = 0.0;
  for (const auto& pNode : network.m_aNodes) dLatitudeSum += pNode->m_dLatitude;
  const double dScale = WorldScaleAtLatitude(dLatitudeSum / static_cast<double>(n));

  const CNetworkNode& origin = *network.Node(0);
  std::vector<arma::uword> aAggregation;
  for (arma::uword i = 0; i < n; ++i) {
    const CNetworkNode& node = *network.Node(i);
    input.nodePositions(i, 0) = (node.m_dWorldX - origin.m_dWorldX) * dScale;
    input.nodePositions(i, 1) = (node.m_dWorldY - origin.m_dWorldY) * dScale;
    input.nodeBuildingTypes(i) = static_cast<double>(node.m_nBuildingType);
    input.nodeAttenuations(i) = siteAttenuationDb(node.m_nBuildingType, network.m_nBand);
    if (node.m_bAggregation) aAggregation.push_back(i);
  }
  input.aggregationIndices.set_size(aAggregation.size());
  for (size_t k = 0; k < aAggregation.size(); ++k) input.aggregationIndices(k) = aAggregation[k];
  return input;
}

namespace {

struct SRowEntry {
  arma::uword nRow;
  arma::uword nAggregationCount;
  double dQueue;
};

// Queue comparison that stays a strict weak order when a queue is NaN (NaN
// after every number), so a damaged value cannot break the sort.
bool QueueLess(double a, double b) {
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a < b;
}

// Scores of sets that are equal in exact arithmetic differ in their last
// bits from one math library, processor or compiler to the next; within this
// relative distance they count as equal, so those bits never decide the
// order of the list or the ranks.
constexpr double kQueueTieTolerance = 1e-9;

bool QueuesTie(double a, double b) {
  return a == b || std::abs(a - b) <= kQueueTieTolerance * std::max(std::abs(a), std::abs(b));
}

// After a stable sort by fKey: every run of entries that starts at its first
// entry h and holds the following entries x tied with h (same group, queues
// within the tolerance) is put back into ascending row order.
template <class SameGroup>
void KeepRowOrderWithinTies(std::vector<SRowEntry>& aEntries, SameGroup fSameGroup) {
  size_t nHead = 0;
  while (nHead < aEntries.size()) {
    size_t nEnd = nHead + 1;
    while (nEnd < aEntries.size() && fSameGroup(aEntries[nHead], aEntries[nEnd]) &&
           QueuesTie(aEntries[nHead].dQueue, aEntries[nEnd].dQueue)) {
      ++nEnd;
    }
    std::sort(aEntries.begin() + static_cast<std::ptrdiff_t>(nHead),
              aEntries.begin() + static_cast<std::ptrdiff_t>(nEnd),
              [](const SRowEntry& a, const SRowEntry& b) { return a.nRow < b.nRow; });
    nHead = nEnd;
  }
}

std::vector<SRowEntry> RowEntries(const SimulationResultSet& results) {
  std::vector<SRowEntry> aEntries;
  aEntries.reserve(results.n_rows);
  for (arma::uword r = 0; r < results.n_rows; ++r) {
    double dQueue = std::numeric_limits<double>::quiet_NaN();
    if (results.n_cols > kResultFinalLongestQueue) {
      const arma::mat& queue = results(r, kResultFinalLongestQueue);
      if (queue.n_elem > 0) dQueue = queue(0);
    }
    const arma::uword nCount =
        results.n_cols > kResultApIndices ? results(r, kResultApIndices).n_elem : 0;
    aEntries.push_back({r, nCount, dQueue});
  }
  return aEntries;
}

}  // namespace

SimulationResultSet OrderResultRows(const SimulationResultSet& results) {
  if (results.n_rows == 0) return SimulationResultSet();
  std::vector<SRowEntry> aEntries = RowEntries(results);
  std::stable_sort(aEntries.begin(), aEntries.end(), [](const SRowEntry& a, const SRowEntry& b) {
    if (a.nAggregationCount != b.nAggregationCount)
      return a.nAggregationCount < b.nAggregationCount;
    return QueueLess(a.dQueue, b.dQueue);
  });
  KeepRowOrderWithinTies(aEntries, [](const SRowEntry& a, const SRowEntry& b) {
    return a.nAggregationCount == b.nAggregationCount;
  });
  std::vector<arma::uword> aOrder;
  aOrder.reserve(aEntries.size());
  for (const SRowEntry& e : aEntries) aOrder.push_back(e.nRow);
  return results.Reordered(aOrder);
}

ResultRanks ComputeResultRanks(const SimulationResultSet& orderedResults) {
  std::vector<SRowEntry> aEntries = RowEntries(orderedResults);
  std::stable_sort(aEntries.begin(), aEntries.end(), [](const SRowEntry& a, const SRowEntry& b) {
    return QueueLess(a.dQueue, b.dQueue);
  });
  KeepRowOrderWithinTies(aEntries, [](const SRowEntry&, const SRowEntry&) { return true; });
  ResultRanks ranks(aEntries.size());
  for (arma::uword p = 0; p < aEntries.size(); ++p) {
    ranks(aEntries[p].nRow) = static_cast<double>(p + 1);
  }
  return ranks;
}

}  // namespace mw
