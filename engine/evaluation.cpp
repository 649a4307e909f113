#include "engine/evaluation.h"

#include "engine/routing.h"

namespace mw {

double finalLongestQueueOf(const arma::vec& backlogRecord) {
  return arma::mean(backlogRecord.subvec(kScoreFirstSlot - 1, kSlotCount - 1));
}

ApSetEvaluation evaluateApSet(const arma::urowvec& apSet, arma::uword nNodes, uint32_t dataRate,
                              const arma::mat& channelMatrix, const arma::mat& linkMetrics,
                              const RadioParameters& radio, const SlotObserver& onSlot,
                              const SlotSettings& settings) {
  const arma::mat extLinkMetrics = buildExtLinkMetrics(linkMetrics, apSet);
  const arma::mat e2eTraffic = buildE2eTraffic(nNodes, dataRate);
  const arma::umat routingMatrix = computeRoutingMatrix(extLinkMetrics);
  const arma::mat linkFlowsAll = computeLinkFlows(e2eTraffic, routingMatrix);
  ApSetEvaluation e;
  e.linkFlows =
      nNodes > 0 ? arma::mat(linkFlowsAll.submat(0, 0, nNodes - 1, nNodes - 1)) : arma::mat();
  const arma::umat activeLinks = listActiveLinks(e.linkFlows);
  const arma::vec targetLinkRates =
      targetLinkRatesOf(e.linkFlows, activeLinks, radio.targetRateFactor);
  e.backlogRecord = simulateSlots(activeLinks, targetLinkRates, channelMatrix, radio, onSlot, settings);
  e.finalLongestQueue = finalLongestQueueOf(e.backlogRecord);
  return e;
}

}  // namespace mw
