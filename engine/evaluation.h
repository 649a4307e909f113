#pragma once
// Evaluation of one candidate set: routing, 100 slots, and the score.
#include <armadillo>

#include "engine/routing.h"
#include "engine/scheduling.h"
#include "engine/simulation.h"

namespace mw {

// A set is accepted when its score is strictly below this many bits.
inline constexpr double kMaxAcceptedQueue = 10.0;
// The score is the mean backlog of slots 90 ... 100 (1-based).
inline constexpr int kScoreFirstSlot = 90;

struct ApSetEvaluation {
  double finalLongestQueue = 0.0;  // bits
  arma::mat linkFlows;             // N x N, bit/s
  arma::vec backlogRecord;         // 100 entries, bits
};

// Mean of the backlog record over the score window.
double finalLongestQueueOf(const arma::vec& backlogRecord);

// Whether a score admits its set into the result (NaN never does).
inline bool isAcceptedQueue(double dQueue) {
  return dQueue < kMaxAcceptedQueue;
}

// Routes the traffic of every node to the set apSet, plays the slots and
// scores the set. A set that leaves no radio traffic (data rate 0, or every
// node in the set) has an all-zero record and score 0.
ApSetEvaluation evaluateApSet(const arma::urowvec& apSet, arma::uword nNodes, uint32_t dataRate,
                              const arma::mat& channelMatrix, const arma::mat& linkMetrics,
                              const RadioParameters& radio, const SlotObserver& onSlot = {},
                              const SlotSettings& settings = {});
// The same with the network's routing prepared once for all its sets. With
// kIfAccepted, linkFlows stays empty for a set the score rejects, so that a
// pool thread holds no N x N matrix for it.
enum class FlowMatrix { kAlways, kIfAccepted };
ApSetEvaluation evaluateApSet(const arma::urowvec& apSet, uint32_t dataRate,
                              const CSinkRouting& routing, const arma::mat& channelMatrix,
                              const RadioParameters& radio, const SlotObserver& onSlot = {},
                              const SlotSettings& settings = {},
                              FlowMatrix flowMatrix = FlowMatrix::kAlways);

}  // namespace mw
