/*
 * Scores one candidate set through a chain in which each step feeds the next: predecessors from
 * the routing give hop flows, these give the active links and their target rates, and the slot
 * simulation returns the backlog record that is averaged into the score. The overload taking a
 * metric matrix builds the routing for one call and delegates.
 */
#include "engine/evaluation.h"

#include <stdexcept>
#include <string>

namespace mw {

double finalLongestQueueOf(const arma::vec& backlogRecord) {
  // Both subvec bounds are 0-based and inclusive, so the window starts at entry 89 for slot 90.
  return arma::mean(backlogRecord.subvec(kScoreFirstSlot - 1, kSlotCount - 1));
}

ApSetEvaluation evaluateApSet(const arma::urowvec& apSet, uint32_t dataRate,
                              const CSinkRouting& routing, const arma::mat& channelMatrix,
                              const RadioParameters& radio, const SlotObserver& onSlot,
                              const SlotSettings& settings, FlowMatrix flowMatrix) {
  ApSetEvaluation e;
  const arma::uvec pred = routing.PredecessorsFromSink(apSet);
  const arma::vec hopFlows = computeSinkHopFlows(pred, dataRate);
  const arma::umat activeLinks = listSinkActiveLinks(pred, hopFlows);
  arma::vec targetLinkRates(activeLinks.n_rows);
  for (arma::uword l = 0; l < activeLinks.n_rows; ++l) {
    targetLinkRates(l) = radio.targetRateFactor * hopFlows(activeLinks(l, 1));
  }
  e.backlogRecord =
      simulateSlots(activeLinks, targetLinkRates, channelMatrix, radio, onSlot, settings);
  e.finalLongestQueue = finalLongestQueueOf(e.backlogRecord);
  // A score of exactly 10.0 or NaN counts as rejected, so linkFlows then stays empty unless
  // kAlways is passed.
  if (flowMatrix == FlowMatrix::kAlways || isAcceptedQueue(e.finalLongestQueue)) {
    e.linkFlows = sinkHopFlowMatrix(pred, hopFlows);
  }
  return e;
}

ApSetEvaluation evaluateApSet(const arma::urowvec& apSet, arma::uword nNodes, uint32_t dataRate,
                              const arma::mat& channelMatrix, const arma::mat& linkMetrics,
                              const RadioParameters& radio, const SlotObserver& onSlot,
                              const SlotSettings& settings) {
  if (linkMetrics.n_rows != nNodes) {
    throw std::invalid_argument("evaluateApSet: " + std::to_string(nNodes) + " nodes but a " +
                                std::to_string(linkMetrics.n_rows) + "-row metric matrix");
  }
  return evaluateApSet(apSet, dataRate, CSinkRouting(linkMetrics), channelMatrix, radio, onSlot,
                       settings);
}

}  // namespace mw
