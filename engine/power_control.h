#pragma once
// Power-control feasibility of a set of links sharing one slot: can every
// link reach its signal-to-interference target at once with powers no
// larger than maxTxPowerMw, and with which powers?
#include <armadillo>

#include "engine/simulation.h"

namespace mw {

struct PowerControlResult {
  arma::vec p;        // mW per link; link k is at maxTxPowerMw
  double rho = 0.0;   // feasible when <= 1
  arma::uword k = 0;  // the link whose matrix A_k gave the powers
};

// sirTargets gamma (n), V (n x n normalised cross gains, non-negative, zero
// diagonal), z (n positive normalised noise powers). With M = diag(gamma) V
// and b = diag(gamma) z / P, link i's matrix is A_i = M + b e_i^T; lambda_i is
// its dominant eigenvalue, rho the largest of them, k the first i with
// |lambda_i - rho| < 1e-6, and p the dominant eigenvector of A_k scaled so
// that p(k) = P. With these powers every link reaches gamma / rho.
//
// kEigen solves the general complex eigenvalue problem of every A_i.
// kFast uses the structure instead: for lambda above the Perron root of M,
// x(lambda) = (lambda I - M)^-1 b is positive and decreasing, lambda_i is the
// root of x_i(lambda) = 1, rho the root of max_i x_i(lambda) = 1, and
// p = P x(lambda_k) / x_k(lambda_k). Only real linear solves are needed.
// Both give the same rho, k and p up to rounding.
PowerControlResult checkPowerFeasibility(const arma::vec& sirTargets, const arma::mat& V,
                                         const arma::vec& z, const RadioParameters& radio,
                                         PowerSolver solver = PowerSolver::kFast);

// Whether checkPowerFeasibility(sirTargets, V, z, radio, kFast).rho <= 1,
// without the powers, which the slot scheduler needs only for the last set
// it admits. Decided from the largest row sum of A_i or from x at 1 - 1e-9
// and 1 + 1e-9 (one factorisation each) whenever rho lies outside that
// band; inside it, rho itself is computed.
bool isPowerFeasible(const arma::vec& sirTargets, const arma::mat& V, const arma::vec& z,
                     const RadioParameters& radio);

}  // namespace mw
