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

  std::vector<std::complex<double>> aLambda(n);
  std::vector<arma::cx_vec> aVector(n);
  arma::cx_vec eigval;
  arma::cx_mat eigvec;
  for (arma::uword i = 0; i < n; ++i) {
    yieldAndCheckCancel();
    arma::cx_mat a = dv;
    a.col(i) += dz / dPowerLimit;
    if (!arma::eig_gen(eigval, eigvec, a) || eigval.n_elem == 0) {
      throw std::runtime_error("eig_gen(): failed to converge");
    }
    const arma::uword nTop = arma::abs(eigval).eval().index_max();  // first of equal moduli
    aLambda[i] = eigval(nTop);
    aVector[i] = eigvec.col(nTop);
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
  const arma::vec v = arma::real(aVector[k]);
  result.p = v * dPowerLimit / v(k);
  return result;
}

}  // namespace mw
