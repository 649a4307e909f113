/*
 * Turns a candidate set into a score: routing gives each node's next hop and flow, the hops that
 * carry traffic become links with target rates, and the slot simulation over those links returns a
 * backlog record whose tail is averaged. Rejected sets are ranked by rejectedBefore, which also
 * keeps the list in CBestRejectedSets sorted while several threads offer to it under its mutex.
 * diagnoseApSet repeats the route and the simulation with callbacks attached, so its links and
 * target rates have to be built exactly as in evaluateApSet, or its report would describe a
 * different run.
 */
#include "engine/evaluation.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <stdexcept>
#include <string>
#include <utility>

namespace mw {

double finalLongestQueueOf(const arma::vec& backlogRecord) {
  // Slots count from 1 and subvec from 0 with both ends included, so slots 90 to 100 are entries
  // 89 to 99, eleven values. If ten of them are 0 and one is 22, the score is 2.
  return arma::mean(backlogRecord.subvec(kScoreFirstSlot - 1, kSlotCount - 1));
}

ApSetEvaluation evaluateApSet(const arma::urowvec& apSet, uint32_t dataRate,
                              const CSinkRouting& routing, const arma::mat& channelMatrix,
                              const RadioParameters& radio, const SlotObserver& onSlot,
                              const SlotSettings& settings, FlowMatrix flowMatrix) {
  ApSetEvaluation e;
  arma::uvec pred = routing.PredecessorsFromSink(apSet);
  arma::vec hopFlows = computeSinkHopFlows(pred, dataRate);
  const arma::umat activeLinks = listSinkActiveLinks(pred, hopFlows);
  arma::vec targetLinkRates(activeLinks.n_rows);
  for (arma::uword l = 0; l < activeLinks.n_rows; ++l) {
    // Column 1 of a link is its sending node, and hop flows are indexed by sender. With a factor
    // of 1.5, a hop of 200 bit/s gets a target of 300.
    targetLinkRates(l) = radio.targetRateFactor * hopFlows(activeLinks(l, 1));
  }
  e.backlogRecord =
      simulateSlots(activeLinks, targetLinkRates, channelMatrix, radio, onSlot, settings);
  e.finalLongestQueue = finalLongestQueueOf(e.backlogRecord);
  // Has to come before the moves below, which take the contents of pred and hopFlows.
  if (flowMatrix == FlowMatrix::kAlways) e.linkFlows = sinkHopFlowMatrix(pred, hopFlows);
  e.hopPredecessors = std::move(pred);
  e.hopFlows = std::move(hopFlows);
  return e;
}

ApSetEvaluation evaluateApSet(const arma::urowvec& apSet, arma::uword nNodes, uint32_t dataRate,
                              const arma::mat& channelMatrix, const arma::mat& linkMetrics,
                              const RadioParameters& radio, const SlotObserver& onSlot,
                              const SlotSettings& settings) {
  // nNodes serves only this check; the routing takes its size from linkMetrics.
  if (linkMetrics.n_rows != nNodes) {
    throw std::invalid_argument("evaluateApSet: " + std::to_string(nNodes) + " nodes but a " +
                                std::to_string(linkMetrics.n_rows) + "-row metric matrix");
  }
  return evaluateApSet(apSet, dataRate, CSinkRouting(linkMetrics), channelMatrix, radio, onSlot,
                       settings);
}

// Keeps a strict ordering even with NaN, which compares false with everything and would otherwise
// break the binary search in Offer. A score of 12.5 or +inf ranks before NaN, and two NaN scores
// fall back to the set index.
bool rejectedBefore(const RejectedSet& a, const RejectedSet& b) {
  const bool bNanA = std::isnan(a.dQueue);
  const bool bNanB = std::isnan(b.dQueue);
  if (bNanA != bNanB) return bNanB;
  if (!bNanA && a.dQueue != b.dQueue) return a.dQueue < b.dQueue;
  return a.nSetIndex < b.nSetIndex;
}

void CBestRejectedSets::Offer(uint64_t nSetIndex, const arma::urowvec& apSet, double dQueue) {
  // The node list stays empty until the set is known to be kept, so a set that is turned away
  // costs no copy.
  RejectedSet set{nSetIndex, arma::urowvec(), dQueue};
  std::lock_guard<std::mutex> lock(m_mutex);
  ++m_nRejected;
  // The list is sorted, so once it is full, comparing with its last entry decides. The set has
  // already been counted by then.
  if (m_aBest.size() == kKeptRejectedSets && !rejectedBefore(set, m_aBest.back())) return;
  set.apSet = apSet;
  m_aBest.insert(std::upper_bound(m_aBest.begin(), m_aBest.end(), set, rejectedBefore),
                 std::move(set));
  // The insertion may leave one entry too many for a moment; the worst one goes.
  if (m_aBest.size() > kKeptRejectedSets) m_aBest.pop_back();
}

uint64_t CBestRejectedSets::RejectedCount() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_nRejected;
}

std::vector<RejectedSet> CBestRejectedSets::Best() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Returns a copy made under the lock, so the caller can read it while other threads keep
  // offering.
  return m_aBest;
}

// Breadth-first search started from all nodes of the set at once; each node enters the queue at
// most once. An empty set leaves every node missing.
std::vector<arma::uword> nodesWithoutPath(const arma::mat& linkMetrics,
                                          const arma::urowvec& apSet) {
  const arma::uword n = linkMetrics.n_rows;
  std::vector<char> reached(n, 0);
  std::deque<arma::uword> queue;
  for (const arma::uword a : apSet) {
    // Skips indices outside the matrix and repeated entries of the set.
    if (a < n && !reached[a]) {
      reached[a] = 1;
      queue.push_back(a);
    }
  }
  while (!queue.empty()) {
    const arma::uword i = queue.front();
    queue.pop_front();
    for (arma::uword j = 0; j < n; ++j) {
      if (!reached[j] && std::isfinite(linkMetrics(i, j))) {
        reached[j] = 1;
        queue.push_back(j);
      }
    }
  }
  std::vector<arma::uword> aMissing;
  for (arma::uword j = 0; j < n; ++j) {
    if (!reached[j]) aMissing.push_back(j);
  }
  return aMissing;
}

void diagnoseApSet(const arma::urowvec& apSet, uint32_t dataRate, const CSinkRouting& routing,
                   const arma::mat& linkMetrics, const arma::mat& channelMatrix,
                   const RadioParameters& radio, const SlotSettings& settings,
                   RejectionReport& report) {
  const arma::uword n = channelMatrix.n_rows;
  const arma::uvec pred = routing.PredecessorsFromSink(apSet);
  const arma::vec hopFlows = computeSinkHopFlows(pred, dataRate);
  const arma::umat activeLinks = listSinkActiveLinks(pred, hopFlows);
  const arma::uword nLinks = activeLinks.n_rows;
  arma::vec targetLinkRates(nLinks);
  for (arma::uword l = 0; l < nLinks; ++l) {
    targetLinkRates(l) = radio.targetRateFactor * hopFlows(activeLinks(l, 1));
  }

  std::vector<int> aLinkSlots(nLinks, 0);
  std::vector<int> aNodeSlots(n, 0);
  arma::vec finalBacklog(nLinks, arma::fill::zeros);
  // Starts from default settings and takes over only the two that are copied here, so callbacks in
  // the caller's settings are not run again.
  SlotSettings watch;
  watch.powerSolver = settings.powerSolver;
  watch.perturbRatios = settings.perturbRatios;
  watch.onSchedule = [&](int, const SlotSchedule& s) {
    for (const arma::uword l : s.scheduled) {
      ++aLinkSlots[l];
      // A scheduled link occupies both its ends, so it adds one to the receiver and one to the
      // sender.
      ++aNodeSlots[activeLinks(l, 0)];
      ++aNodeSlots[activeLinks(l, 1)];
    }
  };
  watch.onBacklog = [&](int t, const arma::vec& accTargets) {
    if (t == kSlotCount) finalBacklog = accTargets;
  };
  simulateSlots(activeLinks, targetLinkRates, channelMatrix, radio, {}, watch);

  report.backlogLinks.clear();
  for (arma::uword l = 0; l < nLinks; ++l) {
    // Written as a negation so that NaN is dropped along with zero, which also keeps the sort
    // below well defined.
    if (!(finalBacklog(l) > 0.0)) continue;
    report.backlogLinks.push_back(BacklogLink{activeLinks(l, 0), activeLinks(l, 1), finalBacklog(l),
                                              hopFlows(activeLinks(l, 1)), aLinkSlots[l]});
  }
  std::stable_sort(
      report.backlogLinks.begin(), report.backlogLinks.end(),
      [](const BacklogLink& a, const BacklogLink& b) { return a.dBacklog > b.dBacklog; });
  // Cut only after sorting, so the links with the largest backlogs remain.
  if (report.backlogLinks.size() > kKeptBottlenecks) report.backlogLinks.resize(kKeptBottlenecks);

  // Filled in index order; the stable sort below depends on that to put the lower index first
  // among ties.
  std::vector<NodeLoad> aLoads(n);
  for (arma::uword i = 0; i < n; ++i) {
    aLoads[i].nNode = i;
    aLoads[i].nSlotsBusy = aNodeSlots[i];
  }
  for (const arma::uword a : apSet) {
    if (a < n) aLoads[a].bAggregation = true;
  }
  for (arma::uword l = 0; l < nLinks; ++l) {
    NodeLoad& r = aLoads[activeLinks(l, 0)];
    ++r.nChildren;
    // Two links bringing 200 and 300 bit/s into a node give it 2 children and 500 received.
    r.dReceived += hopFlows(activeLinks(l, 1));
  }
  // Busiest first; of equally busy nodes the one with more links into it,
  // then the lower index.
  std::stable_sort(aLoads.begin(), aLoads.end(), [](const NodeLoad& a, const NodeLoad& b) {
    if (a.nSlotsBusy != b.nSlotsBusy) return a.nSlotsBusy > b.nSlotsBusy;
    return a.nChildren > b.nChildren;
  });
  report.busyNodes.clear();
  for (const NodeLoad& load : aLoads) {
    // Idle nodes sort to the end, so the first one ends the list.
    if (load.nSlotsBusy == 0 || report.busyNodes.size() == kKeptBottlenecks) break;
    report.busyNodes.push_back(load);
  }
  report.unroutedNodes = nodesWithoutPath(linkMetrics, apSet);
  report.hopPredecessors = pred;
  report.hopFlows = hopFlows;
}

arma::mat RejectionReport::LinkFlows() const {
  return sinkHopFlowMatrix(hopPredecessors, hopFlows);
}

}  // namespace mw
