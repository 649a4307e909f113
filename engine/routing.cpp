#include "engine/routing.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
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

namespace {

// Pass j of the full algorithm on one row r: entry c becomes
// d(r, j) + d(j, c) where that is smaller, its predecessor then that of
// (j, c). The sums and comparisons are those of the full algorithm
// (addition is commutative to the bit); without branches the loop runs in
// vector registers, and the wider instruction set is taken where the
// processor has it (the same exact additions and comparisons).
// The cost model of the default optimisation level would leave it scalar.
// Not under the thread sanitizer: the clones' resolver runs while the
// program is being loaded, before the sanitizer's runtime is ready, and its
// instrumented code crashes there.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
__attribute__((target_clones("avx2", "default"), optimize("vect-cost-model=dynamic")))
#endif
void RelaxRowThrough(double* __restrict pRow, uint32_t* __restrict pPred,
                     const double* __restrict pSnapDist, const uint32_t* __restrict pSnapPred,
                     double dRowJ, std::size_t n) {
  for (std::size_t c = 0; c < n; ++c) {
    const double dVia = dRowJ + pSnapDist[c];
    const bool bBetter = pRow[c] > dVia;
    pRow[c] = bBetter ? dVia : pRow[c];
    pPred[c] = bBetter ? pSnapPred[c] : pPred[c];
  }
}

}  // namespace

namespace {

void CheckMetrics(const arma::mat& linkMetrics) {
  if (linkMetrics.n_cols != linkMetrics.n_rows) {
    throw std::invalid_argument("CSinkRouting: the link metrics must be a square matrix");
  }
  if (linkMetrics.n_rows > std::numeric_limits<uint32_t>::max()) {
    throw std::length_error("CSinkRouting: too many nodes");
  }
}

}  // namespace

CSinkRouting::CSinkRouting(const arma::mat& linkMetrics, unsigned nThreads,
                           const std::function<void(double)>& progress)
    : m_n(linkMetrics.n_rows) {
  CheckMetrics(linkMetrics);
  // Every entry is written by Compute before it is read.
  const std::size_t nPairs = static_cast<std::size_t>(m_n) * m_n;
  m_ownDist.reset(new double[nPairs]);
  m_ownPred.reset(new uint32_t[nPairs]);
  m_store = {m_ownDist.get(), m_ownPred.get()};
  Compute(linkMetrics, nThreads, progress);
}

CSinkRouting::CSinkRouting(const arma::mat& linkMetrics, SStore store, unsigned nThreads,
                           const std::function<void(double)>& progress)
    : m_n(linkMetrics.n_rows), m_store(store) {
  CheckMetrics(linkMetrics);
  Compute(linkMetrics, nThreads, progress);
}

CSinkRouting CSinkRouting::Computed(arma::uword nNodes, SStore store) {
  return CSinkRouting(nNodes, store);
}

void CSinkRouting::Compute(const arma::mat& linkMetrics, unsigned nThreads,
                           const std::function<void(double)>& progress) {
  const arma::uword n = m_n;
  if (n == 0) return;

  // Row k as it stands at the start of pass k depends only on its initial
  // values and on rows 0 ... k-1 as they stood at the start of their own
  // passes: pass j changes (k, c) from (k, j) and row j, and row j does not
  // change in pass j (a metric is never negative). So each row is carried
  // through its passes 0 ... k-1 alone, in the column of the snapshot
  // matrix where it ends: N^3 / 2 relaxations and no N x N working matrix.
  // Rows go in blocks that share every snapshot they read while it is in
  // cache; blocks run on threads behind a wavefront (a block reads snapshot
  // j once the block that holds row j is done).
  const std::size_t nRowBytes = static_cast<std::size_t>(n) * (sizeof(double) + sizeof(uint32_t));
  const arma::uword nBlock =
      std::clamp<arma::uword>(static_cast<arma::uword>((std::size_t{3} << 19) / nRowBytes), 4, 32);
  const arma::uword nBlocks = (n + nBlock - 1) / nBlock;
  // Threads pay off only for networks whose passes take tens of
  // milliseconds; below that, waiting for each other costs more.
  constexpr arma::uword kThreadedFrom = 400;
  if (n < kThreadedFrom) nThreads = 1;
  nThreads = static_cast<unsigned>(std::min<arma::uword>(std::max(1u, nThreads), nBlocks));

  double* pDist = m_store.pDist;
  uint32_t* pPred = m_store.pPred;
  std::vector<std::atomic<char>> aBlockDone(nBlocks);
  std::atomic<arma::uword> nNextBlock{0};
  std::atomic<bool> bAbandon{false};
  std::atomic<uint64_t> nRowPassesDone{0};
  const double dRowPasses = 0.5 * static_cast<double>(n) * static_cast<double>(n);

  // Called by the calling thread only, now and then; may throw.
  auto report = [&] {
    if (progress) {
      progress(std::min(
          1.0, static_cast<double>(nRowPassesDone.load(std::memory_order_relaxed)) / dRowPasses));
    }
  };

  auto runBlock = [&](arma::uword b, bool bCaller) {
    const arma::uword k0 = b * nBlock;
    const arma::uword k1 = std::min(n, k0 + nBlock);
    // Initial rows: the metric where it is finite (predecessor the row's
    // own node), +inf elsewhere (predecessor 0).
    for (arma::uword c = 0; c < n; ++c) {
      const double* pCol = linkMetrics.colptr(c);
      for (arma::uword k = k0; k < k1; ++k) {
        const double dMetric = pCol[k];
        const bool bFinite = dMetric < kInf;
        pDist[c + k * n] = bFinite ? dMetric : kInf;
        pPred[c + k * n] = bFinite ? static_cast<uint32_t>(k) : 0;
      }
    }
    arma::uword nWaitBlock = 0;  // blocks before this one known to be done
    for (arma::uword j = 0; j + 1 < k1; ++j) {
      if (j < k0) {
        const arma::uword bOfJ = j / nBlock;
        while (nWaitBlock <= bOfJ) {
          unsigned nSpins = 0;
          while (aBlockDone[nWaitBlock].load(std::memory_order_acquire) == 0) {
            if (bAbandon.load(std::memory_order_relaxed)) return;
            if (bCaller && (++nSpins & 63U) == 0) report();
            std::this_thread::yield();
          }
          ++nWaitBlock;
        }
      }
      const double* pSnapDist = pDist + j * n;
      const uint32_t* pSnapPred = pPred + j * n;
      arma::uword nRows = 0;
      for (arma::uword k = std::max(k0, j + 1); k < k1; ++k) {
        double* pRow = pDist + k * n;
        const double dRowJ = pRow[j];
        ++nRows;
        if (dRowJ == kInf) continue;  // no sum through j is finite
        RelaxRowThrough(pRow, pPred + k * n, pSnapDist, pSnapPred, dRowJ, n);
      }
      if ((j & 15U) == 0) {
        nRowPassesDone.fetch_add(16 * nRows, std::memory_order_relaxed);
        if (bAbandon.load(std::memory_order_relaxed)) return;
        if (bCaller) report();
      }
    }
    aBlockDone[b].store(1, std::memory_order_release);
  };

  auto work = [&](bool bCaller) {
    for (;;) {
      const arma::uword b = nNextBlock.fetch_add(1);
      if (b >= nBlocks || bAbandon.load()) return;
      runBlock(b, bCaller);
    }
  };

  std::vector<std::thread> aThreads;
  try {
    for (unsigned t = 1; t < nThreads; ++t) {
      aThreads.emplace_back([&] { work(false); });
    }
  } catch (const std::system_error&) {
    // Fewer threads than asked for: those that started share the work.
  }
  try {
    // The start and the end are reported whatever the threads do in
    // between: on a loaded machine the other threads may take every block
    // before the caller gets one.
    report();
    work(true);
    // The caller's blocks are done; it keeps the progress moving and stays
    // a cancellation point while the others finish.
    for (arma::uword b = 0; b < nBlocks; ++b) {
      while (aBlockDone[b].load(std::memory_order_acquire) == 0) {
        report();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    report();
  } catch (...) {
    bAbandon.store(true);
    for (auto& thread : aThreads) thread.join();
    throw;
  }
  for (auto& thread : aThreads) thread.join();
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
    const double* pRowK = m_store.pDist + k * n;
    const uint32_t* pPredK = m_store.pPred + k * n;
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
