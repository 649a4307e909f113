#pragma once
// Power-control feasibility of a set of links sharing one slot: can every
// link reach its signal-to-interference target at once with powers no
// larger than maxTxPowerMw, and with which powers?
#include <armadillo>

#include "engine/simulation.h"

namespace mw {

struct PowerControlResult {
  arma::vec p;       // mW per link; the link that attains rho is at maxTxPowerMw
  double rho = 0.0;  // feasible when <= 1
};

// sirTargets gamma (n), V (n x n normalised cross gains, zero diagonal), z (n
// normalised noise powers). For every link i the dominant eigenvalue of
// A_i = diag(gamma) V + (1 / P) diag(gamma) z e_i^T is found with the general
// complex eigen-solver; rho is the largest modulus, and p the real part of
// the eigenvector of the first A_k within 1e-6 of rho, scaled so that
// p(k) = P. With these powers every link reaches gamma / rho.
PowerControlResult checkPowerFeasibility(const arma::vec& sirTargets, const arma::cx_mat& V,
                                         const arma::cx_vec& z, const RadioParameters& radio);

}  // namespace mw
