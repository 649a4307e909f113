#pragma once
// Candidate sets of aggregation nodes: every subset of the marked nodes whose
// size lies within the network's limits, by size ascending and, within one
// size, in revolving-door (minimal-change) order. Results keep this order,
// and later ranking does not break ties otherwise, so the order is part of
// the result.
#include <armadillo>
#include <cstdint>
#include <vector>

namespace mw {

// Number of r-subsets of n elements. 0 (with a diagnostic) when n < r or
// either is not positive. Throws std::overflow_error beyond int32 range.
int32_t nchoosekCount(int32_t n, int32_t r);

// Revolving-door enumeration of the r-subsets of {1 ... n}: consecutive
// subsets differ by exchanging one element, and all subsets of {1 ... m}
// come before any that contains m + 1.
class RevolvingDoorGenerator {
 public:
  RevolvingDoorGenerator(int n, int r);
  // Current subset: r 1-based positions, ascending.
  const int* positions() const { return &m_aC[1]; }
  int size() const { return m_nR; }
  // Moves to the next subset. Must not be called after the last one
  // (C(n, r) - 1 advances in all).
  void advance();

 private:
  void move(int nCol, int nDelta, int nStep);

  int m_nR;
  // c[0] is 0 and unused as a position; c[1 ... r] the subset; c[r+1] the
  // sentinel 2n - 1; one spare 0 beyond it for the look-ahead at c[j+2].
  std::vector<int> m_aC;
  int m_nJ;
};

// All r-subsets of the entries of v: a C(n, r) x r matrix, one subset per
// row in generator order, each row ascending when v is. 0 x 0 (with a
// diagnostic) when there is none.
arma::umat nchoosekArma(const arma::urowvec& v, int32_t r);

// Number of candidate sets enumerateApCandidates would store (limits
// clipped as it clips them), saturated at kMaxCandidateSets + 1.
uint64_t candidateSetCount(arma::uword nMarked, int32_t minSetSize, int32_t maxSetSize);

// The candidate table: row 0 an empty placeholder, rows 1 ... M one set each
// (1 x k, ascending). No rows at all when the limits are inconsistent
// (minimum above the number of marked nodes, or above the maximum). Throws
// CCandidateLimitError before allocating when M would exceed
// kMaxCandidateSets, and CUserCancel when a run is cancelled.
arma::field<arma::urowvec> enumerateApCandidates(const arma::urowvec& aggregationIndices,
                                                 int32_t minSetSize, int32_t maxSetSize);

}  // namespace mw
