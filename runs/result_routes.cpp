/*
 * Recovers routes from a flow matrix: ResultParents reduces it to one receiver per node, and
 * RouteOfNode follows those receivers until it meets a member of apSet, adding up metrics on the
 * way.
 */
#include "runs/result_routes.h"

#include <algorithm>

namespace mw {

std::vector<int64_t> ResultParents(const arma::mat& linkFlows) {
  const arma::uword n = std::min(linkFlows.n_rows, linkFlows.n_cols);
  std::vector<int64_t> aParents(n, -1);
  for (arma::uword t = 0; t < n; ++t) {
    for (arma::uword r = 0; r < n; ++r) {
      // The lowest receiver index with positive flow wins; the diagonal is ignored.
      if (r != t && linkFlows(r, t) > 0.0) {
        aParents[t] = static_cast<int64_t>(r);
        break;
      }
    }
  }
  return aParents;
}

std::optional<SNodeRoute> RouteOfNode(uint32_t nNode, const arma::mat& linkMetrics,
                                      const arma::mat& linkFlows,
                                      const std::vector<uint32_t>& apSet) {
  const std::vector<int64_t> aParents = ResultParents(linkFlows);
  if (nNode >= aParents.size()) return std::nullopt;
  auto inSet = [&](uint32_t n) { return std::find(apSet.begin(), apSet.end(), n) != apSet.end(); };
  SNodeRoute route;
  uint32_t n = nNode;
  route.aPath.push_back(n);
  while (!inSet(n)) {
    // The index stays in range: nNode was checked above, and every later n is itself a parent
    // below the node count.
    const int64_t p = aParents[n];
    // A route is never longer than the node count; a longer one is a loop.
    if (p < 0 || route.aPath.size() > aParents.size()) return std::nullopt;
    const auto r = static_cast<uint32_t>(p);
    const double m =
        (r < linkMetrics.n_rows && n < linkMetrics.n_cols) ? linkMetrics(r, n) : arma::datum::nan;
    route.dMetricSum += m;
    // The first hop is always taken, later ones only when strictly larger, so metrics 1, 3, 3 keep
    // the second hop.
    if (!route.weakestHop || m > route.dWeakestMetric) {
      route.weakestHop = std::make_pair(n, r);
      route.dWeakestMetric = m;
    }
    route.aPath.push_back(r);
    n = r;
  }
  return route;
}

}  // namespace mw
