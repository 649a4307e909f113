#include "engine/power_control.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <stdexcept>
#include <vector>

#include "engine/cancellation.h"

namespace mw {

PowerControlResult checkPowerFeasibility(const arma::vec& sirTargets, const arma::cx_mat& V,
                                         const arma::cx_vec& z, const RadioParameters& radio) {
  const arma::uword n = sirTargets.n_elem;
  if (n == 0 || V.n_rows != n || V.n_cols != n || z.n_elem != n) {
    throw std::invalid_argument("checkPowerFeasibility: sirTargets, V and z do not match");
  }
  const double dPowerLimit = radio.maxTxPowerMw;
  // D V: row a scaled by gamma(a); D z likewise.
  arma::cx_mat dv = V;
  arma::cx_vec dz = z;
  for (arma::uword a = 0; a < n; ++a) {
    dv.row(a) *= sirTargets(a);
    dz(a) *= sirTargets(a);
  }

  // Eigenvalues alone for every A_i; the eigenvector only for the A_k that is
  // used (the eigenvectors of all other A_i would be discarded, and they
  // cost more than the eigenvalues themselves).
  auto matrixA = [&](arma::uword i) {
    arma::cx_mat a = dv;
    // (1 / P) times D z, as the rule is written: dividing instead rounds
    // differently in the last bit, which can flip an admission at rho = 1.
    a.col(i) += (1.0 / dPowerLimit) * dz;
    return a;
  };
  std::vector<std::complex<double>> aLambda(n);
  arma::cx_vec eigval;
  for (arma::uword i = 0; i < n; ++i) {
    yieldAndCheckCancel();
    if (!arma::eig_gen(eigval, matrixA(i)) || eigval.n_elem == 0) {
      throw std::runtime_error("eig_gen(): failed to converge");
    }
    aLambda[i] = eigval(arma::abs(eigval).eval().index_max());  // first of equal moduli
  }

  PowerControlResult result;
  for (const auto& lambda : aLambda) result.rho = std::max(result.rho, std::abs(lambda));
  arma::uword k = n;
  for (arma::uword i = 0; i < n; ++i) {
    if (std::abs(aLambda[i] - std::complex<double>(result.rho, 0.0)) < 1e-6) {
      k = i;
      break;
    }
  }
  if (k == n) {
    // Only a dominant eigenvalue with a noticeable imaginary part gets here,
    // which non-negative gains and targets cannot produce.
    throw std::runtime_error(
        "checkPowerFeasibility: no dominant eigenvalue is real (link gains or targets are not "
        "valid)");
  }
  arma::cx_mat eigvec;
  if (!arma::eig_gen(eigval, eigvec, matrixA(k)) || eigval.n_elem == 0) {
    throw std::runtime_error("eig_gen(): failed to converge");
  }
  // The dominant eigenvector, picked as in the eigenvalue pass.
  const arma::cx_vec w = eigvec.col(arma::abs(eigval).eval().index_max());
  const arma::vec v = arma::real(w);
  result.p = v * dPowerLimit / v(k);
  return result;
}

}  // namespace mw
