#pragma once
// Evaluation of one candidate set: routing, 100 slots, and the score.
#include <armadillo>
#include <cstdint>
#include <mutex>
#include <vector>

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
  // The same flows as the set's hops (SRoutedResultRow), N entries each.
  arma::uvec hopPredecessors;
  arma::vec hopFlows;
  arma::vec backlogRecord;  // 100 entries, bits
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
// kNever, linkFlows stays empty and the hops alone give the flows, so that a
// pool thread holds no N x N matrix.
enum class FlowMatrix { kAlways, kNever };
ApSetEvaluation evaluateApSet(const arma::urowvec& apSet, uint32_t dataRate,
                              const CSinkRouting& routing, const arma::mat& channelMatrix,
                              const RadioParameters& radio, const SlotObserver& onSlot = {},
                              const SlotSettings& settings = {},
                              FlowMatrix flowMatrix = FlowMatrix::kAlways);

// Whether rejected set a ranks before b: lower score first, NaN after every
// number, equal scores by set index.
bool rejectedBefore(const RejectedSet& a, const RejectedSet& b);

// The kKeptRejectedSets best rejected sets offered to it, from any number of
// threads at once. Which sets it keeps does not depend on the order in which
// they are offered.
class CBestRejectedSets {
 public:
  void Offer(uint64_t nSetIndex, const arma::urowvec& apSet, double dQueue);
  uint64_t RejectedCount() const;
  // Best first.
  std::vector<RejectedSet> Best() const;

 private:
  mutable std::mutex m_mutex;
  std::vector<RejectedSet> m_aBest;  // sorted, at most kKeptRejectedSets
  uint64_t m_nRejected = 0;
};

// What held one set back: evaluates it again (the same routes and slots as
// evaluateApSet, so the same score) and records each link's backlog after
// the last slot, the slots each link and node took part in, and the nodes
// that no finite path joins to the set. Fills every field of report but
// nRejected and best.
void diagnoseApSet(const arma::urowvec& apSet, uint32_t dataRate, const CSinkRouting& routing,
                   const arma::mat& linkMetrics, const arma::mat& channelMatrix,
                   const RadioParameters& radio, const SlotSettings& settings,
                   RejectionReport& report);

// The nodes without a finite path (entries of linkMetrics below +inf) to
// any node of apSet, ascending.
std::vector<arma::uword> nodesWithoutPath(const arma::mat& linkMetrics, const arma::urowvec& apSet);

}  // namespace mw
