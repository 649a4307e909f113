#pragma once
// Comparison of two result tables to the bit, the flows of routed rows
// expanded, for tests that check that two ways of running give one result.
#include <gtest/gtest.h>

#include <armadillo>
#include <cstring>
#include <string>

#include "engine/result_set.h"

namespace mw::test {

inline bool SameMatrixBits(const arma::mat& a, const arma::mat& b) {
  return a.n_rows == b.n_rows && a.n_cols == b.n_cols &&
         std::memcmp(a.memptr(), b.memptr(), a.n_elem * sizeof(double)) == 0;
}

inline ::testing::AssertionResult SameResultTables(const SimulationResultSet& a,
                                                   const SimulationResultSet& b) {
  if (a.n_rows != b.n_rows || a.n_cols != b.n_cols) {
    return ::testing::AssertionFailure()
           << a.n_rows << " x " << a.n_cols << " against " << b.n_rows << " x " << b.n_cols;
  }
  for (arma::uword r = 0; r < a.n_rows; ++r) {
    for (arma::uword c = 0; c < a.n_cols; ++c) {
      const bool bSame = c == kResultLinkFlows ? SameMatrixBits(a.LinkFlows(r), b.LinkFlows(r))
                                               : SameMatrixBits(a(r, c), b(r, c));
      if (!bSame) return ::testing::AssertionFailure() << "cell (" << r << ", " << c << ") differs";
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace mw::test
