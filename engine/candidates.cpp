#include "engine/candidates.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

#include "engine/cancellation.h"
#include "engine/debug_output.h"
#include "engine/simulation.h"

namespace mw {
namespace {

// C(n, r) for 0 <= r <= n, saturated at nCap + 1 (the running product
// C(n, i) grows with i up to r <= n/2 and is exact at every step).
uint64_t BinomialSaturated(uint64_t n, uint64_t r, uint64_t nCap) {
  if (r > n) return 0;
  r = std::min(r, n - r);
  uint64_t c = 1;
  for (uint64_t i = 1; i <= r; ++i) {
    // c * (n - r + i) / i is exact; guard the product against overflow.
    const uint64_t f = n - r + i;
    if (c > (std::numeric_limits<uint64_t>::max() / f)) return nCap + 1;
    c = c * f / i;
    if (c > nCap) return nCap + 1;
  }
  return c;
}

}  // namespace

int32_t nchoosekCount(int32_t n, int32_t r) {
  if (n < r) {
    debugOutput("ERROR : nchoosekArma  : n must be >= r\n");
    return 0;
  }
  if (r <= 0 || n <= 0) {
    debugOutput("ERROR : nchoosekArma  : n and r must be positive integers \n");
    return 0;
  }
  const uint64_t nCap = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
  const uint64_t c = BinomialSaturated(static_cast<uint64_t>(n), static_cast<uint64_t>(r), nCap);
  if (c > nCap) {
    throw std::overflow_error("nchoosekCount: C(" + std::to_string(n) + ", " + std::to_string(r) +
                              ") does not fit a 32-bit count");
  }
  return static_cast<int32_t>(c);
}

RevolvingDoorGenerator::RevolvingDoorGenerator(int n, int r)
    : m_nR(r), m_aC(static_cast<std::size_t>(r) + 3, 0), m_nJ(r + 1) {
  for (int i = 1; i <= r; ++i) m_aC[static_cast<std::size_t>(i)] = i;
  m_aC[static_cast<std::size_t>(r) + 1] = 2 * n - 1;
}

void RevolvingDoorGenerator::move(int nCol, int nDelta, int nStep) {
  auto c = [this](int i) -> int& { return m_aC[static_cast<std::size_t>(i)]; };
  const int b = c(nCol);
  c(nCol) = b + nDelta;
  c(nCol + (nStep - 1) * nDelta) = b + nStep * nDelta;
  if (c(m_nJ) == m_nJ) m_nJ += nStep;
  if (c(m_nJ) == m_nJ) {
    m_nJ += nStep;
  } else if (c(m_nJ - 1) != m_nJ - 1) {
    m_nJ -= nStep;
  }
}

void RevolvingDoorGenerator::advance() {
  auto c = [this](int i) { return m_aC[static_cast<std::size_t>(i)]; };
  auto odd = [](int x) { return (x & 1) != 0; };
  const int j = m_nJ;
  if (j == 1) {
    if (!odd(c(2))) {
      move(1, -1, 1);
    } else if (c(1) + 1 != c(2)) {
      move(1, +1, 1);
    } else if (odd(c(3))) {
      move(1, +1, 2);
    } else {
      move(2, -1, 2);
    }
  } else if (odd(c(j))) {
    if (j > 2 && odd(c(j - 1))) {
      move(j - 2, +1, 2);
    } else {
      move(j - 1, +1, 1);
    }
  } else if (c(j) + 1 != c(j + 1)) {
    if (odd(c(j + 1))) {
      move(j, +1, 1);
    } else {
      move(j, -1, 1);
    }
  } else if (odd(c(j + 2))) {
    move(j, +1, 2);
  } else {
    move(j + 1, -1, 2);
  }
}

arma::umat nchoosekArma(const arma::urowvec& v, int32_t r) {
  const int32_t n = static_cast<int32_t>(v.n_elem);
  const int32_t nCount = nchoosekCount(n, r);
  if (nCount == 0) return arma::umat();
  arma::umat indices(static_cast<arma::uword>(nCount), static_cast<arma::uword>(r));
  RevolvingDoorGenerator gen(n, r);
  for (arma::uword row = 0; row < indices.n_rows; ++row) {
    if (row > 0) gen.advance();
    const int* pPos = gen.positions();
    for (arma::uword col = 0; col < indices.n_cols; ++col) {
      indices(row, col) = v(static_cast<arma::uword>(pPos[col] - 1));
    }
  }
  return indices;
}

uint64_t candidateSetCount(arma::uword nMarked, int32_t minSetSize, int32_t maxSetSize) {
  const int64_t k = static_cast<int64_t>(nMarked);
  if (minSetSize > k || minSetSize > maxSetSize) return 0;
  const int64_t nMax = std::min<int64_t>(maxSetSize, k);
  uint64_t nTotal = 0;
  for (int64_t r = std::max<int64_t>(minSetSize, 1); r <= nMax; ++r) {
    nTotal +=
        BinomialSaturated(static_cast<uint64_t>(k), static_cast<uint64_t>(r), kMaxCandidateSets);
    if (nTotal > kMaxCandidateSets) return kMaxCandidateSets + 1;
  }
  return nTotal;
}

arma::field<arma::urowvec> enumerateApCandidates(const arma::urowvec& aggregationIndices,
                                                 int32_t minSetSize, int32_t maxSetSize) {
  const int64_t nMarked = static_cast<int64_t>(aggregationIndices.n_elem);
  if (minSetSize > nMarked || minSetSize > maxSetSize) {
    debugOutput("The list of candidate indices is not consistent!\n");
    return arma::field<arma::urowvec>();
  }
  const int32_t nMax = static_cast<int32_t>(std::min<int64_t>(maxSetSize, nMarked));

  // Refuse before anything is allocated: a table this size would take the
  // memory of the whole process and end the planner's session.
  const uint64_t nSets = candidateSetCount(aggregationIndices.n_elem, minSetSize, nMax);
  if (nSets > kMaxCandidateSets) {
    throw CCandidateLimitError(
        "Too many candidate sets of aggregation nodes: " + std::to_string(nMarked) +
        " marked nodes with set sizes " + std::to_string(minSetSize) + " to " +
        std::to_string(nMax) + " give more than " + std::to_string(kMaxCandidateSets) +
        " sets. Mark fewer aggregation nodes or narrow the set-size limits.");
  }

  arma::field<arma::urowvec> apIndicesAll(static_cast<arma::uword>(nSets) + 1);
  arma::uword nRow = 1;  // row 0 stays the empty placeholder
  // Sizes below 1 hold no set. A project file may carry any 32-bit minimum,
  // and walking every size from -2^31 would keep the run busy for many
  // seconds, so all sizes below 0 are taken together as size 0 (one
  // diagnostic).
  for (int32_t k = std::max(minSetSize, 0); k <= nMax; ++k) {
    checkCancel();
    const arma::umat indices = nchoosekArma(aggregationIndices, k);
    for (arma::uword r = 0; r < indices.n_rows; ++r) {
      checkCancel();
      apIndicesAll(nRow++) = indices.row(r);
    }
  }
  for (arma::uword r = 1; r < apIndicesAll.n_elem; ++r) checkCancel();
  return apIndicesAll;
}

}  // namespace mw
