#include "engine/power_control.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <stdexcept>
#include <vector>

#include "engine/cancellation.h"

namespace mw {
namespace {

// Tolerance of step 4 of the rule: links whose dominant eigenvalue lies
// within this (absolute) distance of rho count as attaining it.
constexpr double kRhoTieTolerance = 1e-6;

void CheckShapes(const arma::vec& sirTargets, const arma::mat& V, const arma::vec& z) {
  const arma::uword n = sirTargets.n_elem;
  if (n == 0 || V.n_rows != n || V.n_cols != n || z.n_elem != n) {
    throw std::invalid_argument("checkPowerFeasibility: sirTargets, V and z do not match");
  }
}

// ---------------------------------------------------------------------------
// The general eigen-solver path: every A_i as a complex matrix.

PowerControlResult EigenPath(const arma::vec& sirTargets, const arma::mat& V, const arma::vec& z,
                             double dPowerLimit) {
  const arma::uword n = sirTargets.n_elem;
  // D V: row a scaled by gamma(a); D z likewise.
  arma::cx_mat dv(V, arma::mat(n, n, arma::fill::zeros));
  arma::cx_vec dz(z, arma::vec(n, arma::fill::zeros));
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
    // differently in the last bit.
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
    if (std::abs(aLambda[i] - std::complex<double>(result.rho, 0.0)) < kRhoTieTolerance) {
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
  result.k = k;
  return result;
}

// ---------------------------------------------------------------------------
// The structured path.
//
// M = D V is non-negative with a zero diagonal and b = D z / P is positive.
// For lambda above the Perron root rho(M), lambda I - M is a nonsingular
// M-matrix: its inverse is non-negative, so x(lambda) = (lambda I - M)^-1 b is
// positive, and each x_i falls strictly and convexly from +inf (for the
// links that rho(M) reaches) to 0. A_i x = lambda x with x_i = 1 is
// (lambda I - M) x = b, so lambda_i is the root of x_i(lambda) = 1, and
// rho = max_i lambda_i the root of max_i x_i(lambda) = 1; it lies above
// rho(M) because b > 0. The eigenvector of A_k scaled to p(k) = P is
// P x(lambda_k).
//
// Whether lambda lies above rho(M) is read off the factorisation: a matrix
// with non-positive off-diagonal entries is a nonsingular M-matrix exactly
// when every pivot of Gaussian elimination without row exchanges is
// positive, and that elimination is then stable.

class CShiftedSystem {
 public:
  CShiftedSystem(const arma::vec& sirTargets, const arma::mat& V, const arma::vec& z,
                 double dPowerLimit)
      : m_n(sirTargets.n_elem), m_m(m_n * m_n), m_lu(m_n * m_n), m_b(m_n), m_x(m_n), m_y(m_n) {
    for (arma::uword c = 0; c < m_n; ++c) {
      for (arma::uword a = 0; a < m_n; ++a) m_m[c * m_n + a] = sirTargets(a) * V(a, c);
    }
    for (arma::uword a = 0; a < m_n; ++a) m_b[a] = (1.0 / dPowerLimit) * (sirTargets(a) * z(a));
  }

  arma::uword Size() const { return m_n; }
  const std::vector<double>& B() const { return m_b; }
  const std::vector<double>& M() const { return m_m; }
  // x(lambda) and (lambda I - M)^-1 x(lambda) of the last Evaluate.
  const std::vector<double>& X() const { return m_x; }
  const std::vector<double>& Y() const { return m_y; }

  // Factorises lambda I - M and solves for x(lambda); false when lambda is
  // not above rho(M) (a pivot or an entry of x not positive).
  bool Evaluate(double lambda) {
    const arma::uword n = m_n;
    for (arma::uword e = 0; e < n * n; ++e) m_lu[e] = -m_m[e];
    for (arma::uword j = 0; j < n; ++j) m_lu[j * n + j] += lambda;
    for (arma::uword j = 0; j < n; ++j) {
      double* col = &m_lu[j * n];
      const double dPivot = col[j];
      if (!(dPivot > 0.0) || !std::isfinite(dPivot)) return false;
      const double dInv = 1.0 / dPivot;
      for (arma::uword i = j + 1; i < n; ++i) col[i] *= dInv;
      for (arma::uword c = j + 1; c < n; ++c) {
        double* target = &m_lu[c * n];
        const double u = target[j];
        if (u == 0.0) continue;
        for (arma::uword i = j + 1; i < n; ++i) target[i] -= col[i] * u;
      }
    }
    Solve(m_b, m_x);
    for (arma::uword a = 0; a < n; ++a) {
      if (!(m_x[a] > 0.0) || !std::isfinite(m_x[a])) return false;
    }
    return true;
  }

  // y := (lambda I - M)^-1 x for the factorisation of the last Evaluate.
  void SolveDerivative() { Solve(m_x, m_y); }

 private:
  void Solve(const std::vector<double>& rhs, std::vector<double>& out) const {
    const arma::uword n = m_n;
    out = rhs;
    for (arma::uword j = 0; j < n; ++j) {
      const double v = out[j];
      const double* col = &m_lu[j * n];
      for (arma::uword i = j + 1; i < n; ++i) out[i] -= col[i] * v;
    }
    for (arma::uword j = n; j-- > 0;) {
      const double* col = &m_lu[j * n];
      out[j] /= col[j];
      const double v = out[j];
      for (arma::uword i = 0; i < j; ++i) out[i] -= col[i] * v;
    }
  }

  arma::uword m_n;
  std::vector<double> m_m;   // M, column-major
  std::vector<double> m_lu;  // L (unit, below the diagonal) and U of lambda I - M
  std::vector<double> m_b;
  std::vector<double> m_x;
  std::vector<double> m_y;
};

constexpr arma::uword kAnyLink = std::numeric_limits<arma::uword>::max();

// The root lambda of x_c(lambda) = 1, or with c = kAnyLink of
// max_i x_i(lambda) = 1, between dLow (below the root; lambda there need not
// lie above rho(M)) and dHigh (at or above the root, and above rho(M)).
// Newton steps on 1 / x_c, which is nearly linear in lambda (exactly so
// when M = 0), kept inside the bracket and replaced by bisection when they
// leave it. On success the system holds x at the returned lambda.
bool FindRoot(CShiftedSystem& sys, arma::uword c, double dLow, double dHigh, double& lambda) {
  constexpr double kEps = std::numeric_limits<double>::epsilon();
  const arma::uword n = sys.Size();
  lambda = dHigh;
  for (int nStep = 0; nStep < 200; ++nStep) {
    if (!sys.Evaluate(lambda)) {
      dLow = std::max(dLow, lambda);
      lambda = 0.5 * (dLow + dHigh);
      if (!(dHigh - dLow > 4.0 * kEps * dHigh)) return false;
      continue;
    }
    const std::vector<double>& x = sys.X();
    arma::uword k = c;
    if (c == kAnyLink) {
      k = 0;
      for (arma::uword a = 1; a < n; ++a) {
        if (x[a] > x[k]) k = a;
      }
    }
    const double xk = x[k];
    if (xk > 1.0) {
      dLow = std::max(dLow, lambda);
    } else {
      dHigh = std::min(dHigh, lambda);
    }
    sys.SolveDerivative();
    const double yk = sys.Y()[k];
    // d(1 / x_k) / d lambda = y_k / x_k^2.
    const double dStep = -xk * (1.0 - xk) / yk;
    if (!std::isfinite(dStep)) return false;
    if (std::abs(dStep) <= 4.0 * kEps * lambda) return true;
    double dNext = lambda + dStep;
    if (!(dNext > dLow && dNext < dHigh)) dNext = 0.5 * (dLow + dHigh);
    if (!(dHigh - dLow > 4.0 * kEps * dHigh)) {
      // Bracket exhausted: the last evaluation is as close as doubles get.
      return std::abs(xk - 1.0) < 1e-9;
    }
    lambda = dNext;
  }
  return false;
}

// Fills p := P x / x_k from the system's last evaluation.
arma::vec PowersOf(const CShiftedSystem& sys, arma::uword k, double dPowerLimit) {
  const std::vector<double>& x = sys.X();
  arma::vec p(sys.Size());
  for (arma::uword a = 0; a < sys.Size(); ++a) p(a) = x[a] * dPowerLimit / x[k];
  return p;
}

// The structured path; false when the inputs leave its assumptions (for
// instance a zero noise term or a link that rho(M) does not reach), in which
// case the caller takes the eigen-solver path.
// Bounds of rho: rho(A_i) <= the largest row sum of A_i = max_a (row sum of
// M + b(a)), which exceeds rho(M) because b > 0; and A_i has b(i) on its
// diagonal. False when the inputs leave the structured path's assumptions.
bool RhoBounds(const CShiftedSystem& sys, double& dLow, double& dHigh) {
  const arma::uword n = sys.Size();
  dHigh = 0.0;
  dLow = 0.0;
  for (arma::uword a = 0; a < n; ++a) {
    const double b = sys.B()[a];
    if (!(b > 0.0) || !std::isfinite(b)) return false;
    double dRow = b;
    for (arma::uword c = 0; c < n; ++c) {
      const double m = sys.M()[c * n + a];
      if (!(m >= 0.0) || !std::isfinite(m)) return false;
      dRow += m;
    }
    dHigh = std::max(dHigh, dRow);
    dLow = std::max(dLow, b);
  }
  return true;
}

bool FastPath(CShiftedSystem& sys, double dPowerLimit, PowerControlResult& result) {
  const arma::uword n = sys.Size();
  double dLow = 0.0;
  double dHigh = 0.0;
  if (!RhoBounds(sys, dLow, dHigh)) return false;
  // rho: the root of max_i x_i(lambda) = 1.
  double dRho = 0.0;
  if (!FindRoot(sys, kAnyLink, dLow * (1.0 - 1e-12), dHigh, dRho)) return false;
  arma::uword nAtRho = 0;
  for (arma::uword a = 1; a < n; ++a) {
    if (sys.X()[a] > sys.X()[nAtRho]) nAtRho = a;
  }
  result.rho = dRho;
  result.k = nAtRho;
  if (nAtRho == 0) {
    result.p = PowersOf(sys, 0, dPowerLimit);
    return true;
  }
  // k: the first i with lambda_i > rho - 1e-6, i.e. x_i(rho - 1e-6) > 1.
  // Below rho(M) every lambda_i qualifies (they are all at least rho(M)).
  arma::vec pAtRho = PowersOf(sys, nAtRho, dPowerLimit);
  const double dTie = dRho - kRhoTieTolerance;
  arma::uword k = 0;
  if (sys.Evaluate(dTie)) {
    while (k < nAtRho && !(sys.X()[k] > 1.0)) ++k;
  }
  result.k = k;
  if (k == nAtRho) {
    result.p = std::move(pAtRho);
    return true;
  }
  // Another link's eigenvalue lies within the tolerance below rho: its own
  // root gives the powers.
  double dLambdaK = 0.0;
  if (!FindRoot(sys, k, dTie, dRho, dLambdaK)) return false;
  result.p = PowersOf(sys, k, dPowerLimit);
  return true;
}

}  // namespace

PowerControlResult checkPowerFeasibility(const arma::vec& sirTargets, const arma::mat& V,
                                         const arma::vec& z, const RadioParameters& radio,
                                         PowerSolver solver) {
  CheckShapes(sirTargets, V, z);
  if (solver == PowerSolver::kFast) {
    checkCancel();
    PowerControlResult result;
    CShiftedSystem sys(sirTargets, V, z, radio.maxTxPowerMw);
    if (FastPath(sys, radio.maxTxPowerMw, result)) return result;
  }
  return EigenPath(sirTargets, V, z, radio.maxTxPowerMw);
}

bool isPowerFeasible(const arma::vec& sirTargets, const arma::mat& V, const arma::vec& z,
                     const RadioParameters& radio) {
  // Far enough from 1 that rounding in a factorisation cannot move rho
  // across 1 (the structured path is accurate to a few units of rounding).
  constexpr double kBand = 1e-9;
  CheckShapes(sirTargets, V, z);
  checkCancel();
  CShiftedSystem sys(sirTargets, V, z, radio.maxTxPowerMw);
  double dLow = 0.0;
  double dHigh = 0.0;
  if (RhoBounds(sys, dLow, dHigh)) {
    if (dHigh <= 1.0 - kBand) return true;  // rho <= dHigh
    if (dLow > 1.0 + kBand) return false;   // rho >= dLow
    // x_i falls with lambda and lambda_i solves x_i = 1: x(lambda) <= 1
    // everywhere means rho <= lambda; a pivot or entry that is not positive
    // means lambda is not above rho(M) < rho.
    auto allAtMostOne = [&sys] {
      for (const double x : sys.X()) {
        if (x > 1.0) return false;
      }
      return true;
    };
    if (sys.Evaluate(1.0 - kBand) && allAtMostOne()) return true;
    if (dHigh > 1.0 + kBand && !(sys.Evaluate(1.0 + kBand) && allAtMostOne())) return false;
  }
  return checkPowerFeasibility(sirTargets, V, z, radio, PowerSolver::kFast).rho <= 1.0;
}

}  // namespace mw
