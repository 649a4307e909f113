#pragma once
// Routing and end-to-end traffic for one candidate set. The set's nodes are
// joined to one virtual sink (index N) by free wired hops; every node offers
// the data rate to the sink along its least-metric path; the result is the
// traffic per radio link.
#include <armadillo>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace mw {

// (N+1) x (N+1): linkMetrics top left; row and column N hold 0 for the set's
// nodes and +inf for all others; (N, N) is +inf.
arma::mat buildExtLinkMetrics(const arma::mat& linkMetrics, const arma::urowvec& apSet);

// (N+1) x (N+1), bit/s: zero except row N, columns 0 ... N-1 = data rate.
arma::mat buildE2eTraffic(arma::uword nNodes, uint32_t dataRate);

// Floyd-Warshall with predecessors: entry (i, j) is the node before j on the
// least-metric path from i to j, 0 where there is none. +inf entries are
// never hops; of equal-cost paths the first found stays.
arma::umat computeRoutingMatrix(const arma::mat& extLinkMetrics);

// The routes from the sink of every candidate set of one network. In the
// (N+1)-node Floyd-Warshall above, the passes over the real nodes 0 ... N-1
// update the real-node entries from real-node entries only, so that part is
// the same for every set; row N (the sink) is updated in pass k from its own
// entry (N, k) and row k as it stands at the start of pass k, and the last
// pass (k = N) cannot change row N. Keeping each row k as it stood at the
// start of its pass therefore gives row N of any set with N^2 operations,
// the same additions and comparisons in the same order as the full
// algorithm: the predecessors are identical to the bit, ties included.
// Built once per network (N^3 / 2 relaxations, on nThreads threads for
// networks of some hundred nodes and more), then shared read-only by the
// pool threads. Keeps 12 bytes per node pair (distance and 32-bit
// predecessor of every snapshot). progress (optional) is called on the
// calling thread now and then with the share done (0 ... 1); what it throws
// stops the other threads and leaves the constructor.
class CSinkRouting {
 public:
  // Where the snapshots are kept: N x N distances and N x N predecessors,
  // column-major, e.g. one copy shared by the processes of a machine. The
  // memory must outlive every CSinkRouting over it.
  struct SStore {
    double* pDist = nullptr;
    uint32_t* pPred = nullptr;
  };
  static constexpr std::size_t kBytesPerPair = sizeof(double) + sizeof(uint32_t);

  // Computes the snapshots into memory of its own.
  explicit CSinkRouting(const arma::mat& linkMetrics, unsigned nThreads = 1,
                        const std::function<void(double)>& progress = {});
  // Computes them into store.
  CSinkRouting(const arma::mat& linkMetrics, SStore store, unsigned nThreads,
               const std::function<void(double)>& progress = {});
  // Reads the snapshots of nNodes nodes that another CSinkRouting computed
  // into store (in this process or another).
  static CSinkRouting Computed(arma::uword nNodes, SStore store);

  // Entries 0 ... N-1 of row N of
  // computeRoutingMatrix(buildExtLinkMetrics(linkMetrics, apSet)).
  arma::uvec PredecessorsFromSink(const arma::urowvec& apSet) const;

 private:
  CSinkRouting(arma::uword nNodes, SStore store) : m_n(nNodes), m_store(store) {}
  void Compute(const arma::mat& linkMetrics, unsigned nThreads,
               const std::function<void(double)>& progress);

  arma::uword m_n;
  // Column k: row k of the distances / predecessors at the start of pass k.
  // Points into m_ownDist / m_ownPred, or into the caller's memory.
  SStore m_store;
  std::unique_ptr<double[]> m_ownDist;
  std::unique_ptr<uint32_t[]> m_ownPred;
};

// The N x N link flows of computeLinkFlows(buildE2eTraffic(N, dataRate),
// routing) for the sink's predecessor row alone (the only row with traffic),
// accumulated in the same order.
arma::mat computeSinkLinkFlows(const arma::uvec& predFromSink, uint32_t dataRate);

// The same flows without the N x N matrix: every hop of a set's routes runs
// from a node t to its predecessor, so entry t is the traffic on the hop
// (predecessor of t, t), 0 where the predecessor is the sink.
arma::vec computeSinkHopFlows(const arma::uvec& predFromSink, uint32_t dataRate);
// The N x N matrix of those hop flows, as computeSinkLinkFlows gives it.
arma::mat sinkHopFlowMatrix(const arma::uvec& predFromSink, const arma::vec& hopFlows);
// listActiveLinks(sinkHopFlowMatrix(predFromSink, hopFlows)), without the
// matrix.
arma::umat listSinkActiveLinks(const arma::uvec& predFromSink, const arma::vec& hopFlows);

// Adds the traffic of every demand (i, j) to each hop of the predecessor
// chain from j back to i. Entry (r, t) is the traffic on the hop between t
// and r, r nearer the sink. A chain that ends in a node without predecessor
// stops the whole accumulation, leaving what was added so far.
arma::mat computeLinkFlows(const arma::mat& e2eTraffic, const arma::umat& routingMatrix);

// L x 2 (receiver, transmitter): every non-zero entry of linkFlows (N x N),
// rows by receiver ascending, then transmitter ascending.
arma::umat listActiveLinks(const arma::mat& linkFlows);

// targetRateFactor x the flow of each active link, in activeLinks order.
arma::vec targetLinkRatesOf(const arma::mat& linkFlows, const arma::umat& activeLinks,
                            double dTargetRateFactor);

}  // namespace mw
