#pragma once
// Routing and end-to-end traffic for one candidate set. The set's nodes are
// joined to one virtual sink (index N) by free wired hops; every node offers
// the data rate to the sink along its least-metric path; the result is the
// traffic per radio link.
#include <armadillo>
#include <cstdint>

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
