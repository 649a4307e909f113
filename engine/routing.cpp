#include "engine/routing.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace mw {
namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
}

arma::mat buildExtLinkMetrics(const arma::mat& linkMetrics, const arma::urowvec& apSet) {
  const arma::uword n = linkMetrics.n_rows;
  arma::mat ext(n + 1, n + 1);
  ext.fill(kInf);
  if (n > 0) ext.submat(0, 0, n - 1, n - 1) = linkMetrics;
  for (const arma::uword a : apSet) {
    if (a >= n) {
      throw std::out_of_range("buildExtLinkMetrics: aggregation node " + std::to_string(a) +
                              " is not one of the " + std::to_string(n) + " nodes");
    }
    ext(a, n) = 0.0;
    ext(n, a) = 0.0;
  }
  return ext;
}

arma::mat buildE2eTraffic(arma::uword nNodes, uint32_t dataRate) {
  arma::mat traffic(nNodes + 1, nNodes + 1, arma::fill::zeros);
  for (arma::uword j = 0; j < nNodes; ++j) traffic(nNodes, j) = static_cast<double>(dataRate);
  return traffic;
}

arma::umat computeRoutingMatrix(const arma::mat& extLinkMetrics) {
  const arma::uword m = extLinkMetrics.n_rows;
  arma::mat d(m, m);
  d.fill(kInf);
  arma::umat p(m, m, arma::fill::zeros);
  for (arma::uword i = 0; i < m; ++i) {
    for (arma::uword j = 0; j < m; ++j) {
      if (extLinkMetrics(i, j) < kInf) {
        d(i, j) = extLinkMetrics(i, j);
        p(i, j) = i;
      }
    }
  }
  // Within pass k, column k and row k do not change (a metric is never
  // negative, so D(k, k) >= 0 and D(i, k) > D(i, k) + D(k, k) never holds),
  // so the (i, j) visiting order inside a pass cannot change the result: the
  // loops run column by column for the column-major storage. A column j with
  // D(k, j) = +inf cannot improve and is skipped.
  double* pD = d.memptr();
  arma::uword* pP = p.memptr();
  for (arma::uword k = 0; k < m; ++k) {
    const double* pColK = pD + k * m;
    for (arma::uword j = 0; j < m; ++j) {
      const double dKJ = pD[k + j * m];
      if (dKJ == kInf) continue;
      const arma::uword nPredKJ = pP[k + j * m];
      double* pColJ = pD + j * m;
      arma::uword* pPredJ = pP + j * m;
      for (arma::uword i = 0; i < m; ++i) {
        const double dVia = pColK[i] + dKJ;
        if (pColJ[i] > dVia) {
          pColJ[i] = dVia;
          pPredJ[i] = nPredKJ;
        }
      }
    }
  }
  return p;
}

CSinkRouting::CSinkRouting(const arma::mat& linkMetrics)
    : m_n(linkMetrics.n_rows), m_passRowDist(m_n, m_n), m_passRowPred(m_n, m_n) {
  if (linkMetrics.n_cols != m_n) {
    throw std::invalid_argument("CSinkRouting: the link metrics must be a square matrix");
  }
  const arma::uword n = m_n;
  arma::mat d(n, n);
  d.fill(kInf);
  // Predecessors in 32 bits while the passes run: distances and predecessors
  // of a 200-node network then stay within a core's second-level cache.
  if (n > std::numeric_limits<uint32_t>::max()) {
    throw std::length_error("CSinkRouting: too many nodes");
  }
  std::vector<uint32_t> p(n * n, 0);
  for (arma::uword j = 0; j < n; ++j) {
    for (arma::uword i = 0; i < n; ++i) {
      if (linkMetrics(i, j) < kInf) {
        d(i, j) = linkMetrics(i, j);
        p[i + j * n] = static_cast<uint32_t>(i);
      }
    }
  }
  // With symmetric metrics the distances stay symmetric bit for bit: (i, j)
  // and (j, i) compare the same two numbers in every pass (d(i,k) + d(k,j)
  // and d(j,k) + d(k,i) are one sum, addition being commutative), so one
  // comparison decides both. Predecessors are not symmetric and are written
  // for both.
  bool bSymmetric = true;
  for (arma::uword j = 0; j < n && bSymmetric; ++j) {
    for (arma::uword i = j + 1; i < n; ++i) {
      if (d(i, j) != d(j, i)) {
        bSymmetric = false;
        break;
      }
    }
  }
  double* pD = d.memptr();
  uint32_t* pP = p.data();
  // The nodes with a finite distance to k; entries with +inf cannot improve
  // anything in pass k, and early passes have few.
  std::vector<arma::uword> aNear;
  aNear.reserve(n);
  for (arma::uword k = 0; k < n; ++k) {
    const double* pColK = pD + k * n;
    // Row k as it stands at the start of its pass (it does not change in
    // the pass, see computeRoutingMatrix).
    for (arma::uword j = 0; j < n; ++j) {
      m_passRowDist(j, k) = pD[k + j * n];
      m_passRowPred(j, k) = pP[k + j * n];
    }
    aNear.clear();
    for (arma::uword i = 0; i < n; ++i) {
      if (pColK[i] != kInf) aNear.push_back(i);
    }
    if (bSymmetric) {
      for (std::size_t b = 0; b < aNear.size(); ++b) {
        const arma::uword j = aNear[b];
        const double dKJ = pD[k + j * n];
        const uint32_t nPredKJ = pP[k + j * n];
        double* pColJ = pD + j * n;
        for (std::size_t a = 0; a <= b; ++a) {
          const arma::uword i = aNear[a];
          const double dVia = pColK[i] + dKJ;
          if (pColJ[i] > dVia) {
            pColJ[i] = dVia;
            pP[i + j * n] = nPredKJ;
            pD[j + i * n] = dVia;
            pP[j + i * n] = pP[k + i * n];  // p(k, i), as the pass sets (j, i)
          }
        }
      }
      continue;
    }
    for (arma::uword j = 0; j < n; ++j) {
      const double dKJ = pD[k + j * n];
      if (dKJ == kInf) continue;
      const uint32_t nPredKJ = pP[k + j * n];
      double* pColJ = pD + j * n;
      uint32_t* pPredJ = pP + j * n;
      for (const arma::uword i : aNear) {
        const double dVia = pColK[i] + dKJ;
        if (pColJ[i] > dVia) {
          pColJ[i] = dVia;
          pPredJ[i] = nPredKJ;
        }
      }
    }
  }
}

arma::uvec CSinkRouting::PredecessorsFromSink(const arma::urowvec& apSet) const {
  const arma::uword n = m_n;
  std::vector<double> dist(n, kInf);
  arma::uvec pred(n, arma::fill::zeros);
  for (const arma::uword a : apSet) {
    if (a >= n) {
      throw std::out_of_range("CSinkRouting: aggregation node " + std::to_string(a) +
                              " is not one of the " + std::to_string(n) + " nodes");
    }
    dist[a] = 0.0;
    pred(a) = n;
  }
  for (arma::uword k = 0; k < n; ++k) {
    const double dSinkK = dist[k];
    if (dSinkK == kInf) continue;
    const double* pRowK = m_passRowDist.colptr(k);
    const arma::uword* pPredK = m_passRowPred.colptr(k);
    for (arma::uword j = 0; j < n; ++j) {
      const double dKJ = pRowK[j];
      if (dKJ == kInf) continue;
      const double dVia = dSinkK + dKJ;
      if (dist[j] > dVia) {
        dist[j] = dVia;
        pred(j) = pPredK[j];
      }
    }
  }
  return pred;
}

arma::vec computeSinkHopFlows(const arma::uvec& predFromSink, uint32_t dataRate) {
  const arma::uword n = predFromSink.n_elem;  // the sink is node n
  arma::vec flows(n, arma::fill::zeros);
  const double x = static_cast<double>(dataRate);
  if (x == 0.0) return flows;
  // Every hop is (predecessor of t, t); hops into the sink are wired and
  // carry no radio traffic.
  auto add = [&](arma::uword t) {
    if (predFromSink(t) < n) flows(t) += x;
  };
  for (arma::uword j = 0; j < n; ++j) {
    arma::uword g = predFromSink(j);
    add(j);
    for (arma::uword nHops = 0; g != n; ++nHops) {
      if (nHops > n + 1)
        throw std::logic_error("computeSinkHopFlows: predecessor chain has a cycle");
      const arma::uword l = predFromSink(g);
      if (l == g) return flows;
      add(g);
      if (l == n) break;
      g = l;
    }
  }
  return flows;
}

arma::mat sinkHopFlowMatrix(const arma::uvec& predFromSink, const arma::vec& hopFlows) {
  const arma::uword n = predFromSink.n_elem;
  arma::mat f(n, n, arma::fill::zeros);
  for (arma::uword t = 0; t < n; ++t) {
    if (predFromSink(t) < n) f(predFromSink(t), t) = hopFlows(t);
  }
  return f;
}

arma::umat listSinkActiveLinks(const arma::uvec& predFromSink, const arma::vec& hopFlows) {
  const arma::uword n = predFromSink.n_elem;
  std::vector<arma::uword> aTransmitters;
  for (arma::uword t = 0; t < n; ++t) {
    if (predFromSink(t) < n && hopFlows(t) != 0.0) aTransmitters.push_back(t);
  }
  std::stable_sort(aTransmitters.begin(), aTransmitters.end(),
                   [&](arma::uword a, arma::uword b) { return predFromSink(a) < predFromSink(b); });
  arma::umat activeLinks(aTransmitters.size(), 2);
  for (arma::uword l = 0; l < aTransmitters.size(); ++l) {
    activeLinks(l, 0) = predFromSink(aTransmitters[l]);
    activeLinks(l, 1) = aTransmitters[l];
  }
  return activeLinks;
}

arma::mat computeSinkLinkFlows(const arma::uvec& predFromSink, uint32_t dataRate) {
  return sinkHopFlowMatrix(predFromSink, computeSinkHopFlows(predFromSink, dataRate));
}

arma::mat computeLinkFlows(const arma::mat& e2eTraffic, const arma::umat& routingMatrix) {
  const arma::uword m = e2eTraffic.n_rows;
  arma::mat f(m, m, arma::fill::zeros);
  for (arma::uword i = 0; i < m; ++i) {
    for (arma::uword j = 0; j < m; ++j) {
      const double x = e2eTraffic(i, j);
      if (x == 0.0) continue;
      arma::uword g = routingMatrix(i, j);
      f(g, j) += x;
      // A predecessor chain has at most m hops; a longer walk would be a
      // cycle, which least-metric predecessors cannot form.
      for (arma::uword nHops = 0; g != i; ++nHops) {
        if (nHops > m) throw std::logic_error("computeLinkFlows: predecessor chain has a cycle");
        const arma::uword l = routingMatrix(i, g);
        if (l == g) return f;
        f(l, g) += x;
        if (l == i) break;
        g = l;
      }
    }
  }
  return f;
}

arma::umat listActiveLinks(const arma::mat& linkFlows) {
  const arma::uword n = linkFlows.n_rows;
  // Counted in place: a comparison matrix would be one more N x N per set.
  arma::uword nLinks = 0;
  for (const double x : linkFlows) nLinks += x != 0.0 ? 1 : 0;
  arma::umat activeLinks(nLinks, 2);
  arma::uword l = 0;
  for (arma::uword r = 0; r < n; ++r) {
    for (arma::uword t = 0; t < linkFlows.n_cols; ++t) {
      if (linkFlows(r, t) != 0.0) {
        activeLinks(l, 0) = r;
        activeLinks(l, 1) = t;
        ++l;
      }
    }
  }
  return activeLinks;
}

arma::vec targetLinkRatesOf(const arma::mat& linkFlows, const arma::umat& activeLinks,
                            double dTargetRateFactor) {
  arma::vec rates(activeLinks.n_rows);
  for (arma::uword l = 0; l < activeLinks.n_rows; ++l) {
    rates(l) = dTargetRateFactor * linkFlows(activeLinks(l, 0), activeLinks(l, 1));
  }
  return rates;
}

}  // namespace mw
