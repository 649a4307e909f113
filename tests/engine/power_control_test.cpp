#include "engine/power_control.h"

#include <gtest/gtest.h>

#include <complex>
#include <random>
#include <vector>

#include "engine/run_flags.h"

namespace mw {
namespace {

const RadioParameters kRadio = RadioParameters::ForBandwidth(250000.0);
const double kP = kRadio.maxTxPowerMw;

arma::cx_mat Complex(const arma::mat& m) {
  return arma::cx_mat(m, arma::mat(arma::size(m), arma::fill::zeros));
}
arma::cx_vec Complex(const arma::vec& v) {
  return arma::cx_vec(v, arma::vec(arma::size(v), arma::fill::zeros));
}

// SIR every link reaches with powers p.
arma::vec Sir(const arma::vec& p, const arma::mat& v, const arma::vec& z) {
  return p / (v * p + z);
}

struct TwoLinkCase {
  const char* name;
  arma::vec gamma;
  arma::mat v;
  arma::vec z;
  double dRho;  // expected, within dTolerance
  double dTolerance;
  bool bFeasible;
  arma::uword nFullPower;  // link that transmits at exactly kP
};

class TwoLinks : public ::testing::TestWithParam<TwoLinkCase> {};

TEST_P(TwoLinks, RhoPowersAndSir) {
  const TwoLinkCase& c = GetParam();
  const PowerControlResult r = checkPowerFeasibility(c.gamma, Complex(c.v), Complex(c.z), kRadio);
  EXPECT_NEAR(r.rho, c.dRho, c.dTolerance);
  EXPECT_EQ(r.rho <= 1.0, c.bFeasible);
  EXPECT_DOUBLE_EQ(r.p(c.nFullPower), kP);
  // All links exceed their targets by the same factor 1 / rho.
  const arma::vec sir = Sir(r.p, c.v, c.z);
  for (arma::uword a = 0; a < 2; ++a) EXPECT_NEAR(sir(a) * r.rho / c.gamma(a), 1.0, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TwoLinks,
    ::testing::Values(
        // No mutual interference: rho = max(gamma z / P); link 1 has the larger
        // gamma z and gets full power.
        TwoLinkCase{"Independent", arma::vec{2.0, 3.0}, arma::mat{{0, 0}, {0, 0}},
                    arma::vec{10.0, 40.0}, 3.0 * 40.0 / kP, 1e-12, true, 1},
        TwoLinkCase{"ModerateInterference", arma::vec{1.0, 1.0}, arma::mat{{0, 0.5}, {0.5, 0}},
                    arma::vec{1e-6, 1e-6}, 0.5, 1e-6, true, 0},
        // gamma0 V01 gamma1 V10 = 1.21 > 1: infeasible at any power.
        TwoLinkCase{"StrongInterference", arma::vec{1.1, 1.1}, arma::mat{{0, 1.0}, {1.0, 0}},
                    arma::vec{1e-9, 1e-9}, 1.1, 1e-6, false, 0}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(PowerControl, IndependentLinksPowerProportionalToGammaZ) {
  const PowerControlResult r =
      checkPowerFeasibility(arma::vec{2.0, 3.0}, Complex(arma::mat(2, 2, arma::fill::zeros)),
                            Complex(arma::vec{10.0, 40.0}), kRadio);
  EXPECT_NEAR(r.p(0), kP * (2.0 * 10.0) / (3.0 * 40.0), 1e-9);
}

TEST(PowerControl, EqualRadiiTakeTheSmallestIndex) {
  // A symmetric pair: both A_i have the same spectral radius, so link 0's
  // eigenvector is used and link 0 transmits at exactly the limit.
  const PowerControlResult r =
      checkPowerFeasibility(arma::vec{0.5, 0.5}, Complex(arma::mat{{0, 0.3}, {0.3, 0}}),
                            Complex(arma::vec{2.0, 2.0}), kRadio);
  EXPECT_DOUBLE_EQ(r.p(0), kP);
  EXPECT_NEAR(r.p(1), kP, 1e-9 * kP);
}

// A_i, rho and the powers exactly as the rule is written: D V with
// (1 / P) (gamma(b) z(b)) added to column i, eigenvalues and eigenvectors of
// every A_i.
PowerControlResult AsWritten(const arma::vec& gamma, const arma::cx_mat& v, const arma::cx_vec& z) {
  const arma::uword n = gamma.n_elem;
  const arma::cx_mat d = arma::diagmat(arma::conv_to<arma::cx_vec>::from(gamma));
  std::vector<std::complex<double>> aLambda(n);
  std::vector<arma::cx_vec> aW(n);
  for (arma::uword i = 0; i < n; ++i) {
    arma::cx_mat a = d * v;
    for (arma::uword b = 0; b < n; ++b) a(b, i) += (1.0 / kP) * (gamma(b) * z(b));
    arma::cx_vec eigval;
    arma::cx_mat eigvec;
    EXPECT_TRUE(arma::eig_gen(eigval, eigvec, a));
    const arma::uword m = arma::abs(eigval).eval().index_max();
    aLambda[i] = eigval(m);
    aW[i] = eigvec.col(m);
  }
  PowerControlResult r;
  for (const auto& lambda : aLambda) r.rho = std::max(r.rho, std::abs(lambda));
  arma::uword k = 0;
  while (!(std::abs(aLambda[k] - std::complex<double>(r.rho, 0.0)) < 1e-6)) ++k;
  const arma::vec w = arma::real(aW[k]);
  r.p = w * kP / w(k);
  return r;
}

TEST(PowerControl, BitForBitTheWrittenRule) {
  // Slots of several links with realistic spreads of gains, noise and
  // targets. A last-bit difference in A_i can flip a later admission (rho
  // right at 1) and send a whole candidate set down another path, so the
  // result must be the written rule's to the bit.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int nCase = 0; nCase < 60; ++nCase) {
    const arma::uword n = 2 + static_cast<arma::uword>(nCase % 5);
    arma::mat v(n, n);
    arma::vec z(n);
    arma::vec gamma(n);
    for (arma::uword a = 0; a < n; ++a) {
      for (arma::uword b = 0; b < n; ++b) v(a, b) = a == b ? 0.0 : std::pow(10.0, -4.0 * unit(rng));
      z(a) = std::pow(10.0, 3.0 * unit(rng) - 1.0);
      gamma(a) = std::pow(10.0, 1.5 * unit(rng) - 2.0);
    }
    const PowerControlResult expected = AsWritten(gamma, Complex(v), Complex(z));
    const PowerControlResult r = checkPowerFeasibility(gamma, Complex(v), Complex(z), kRadio);
    ASSERT_EQ(r.rho, expected.rho) << "case " << nCase;
    for (arma::uword a = 0; a < n; ++a) ASSERT_EQ(r.p(a), expected.p(a)) << "case " << nCase;
  }
}

TEST(PowerControl, MismatchedShapesAreRejected) {
  EXPECT_THROW(
      checkPowerFeasibility(arma::vec{1.0, 1.0}, Complex(arma::mat(3, 3, arma::fill::zeros)),
                            Complex(arma::vec{1.0, 1.0}), kRadio),
      std::invalid_argument);
}

TEST(PowerControl, CancelEndsBeforeTheEigenproblem) {
  CancelRequested = true;
  EXPECT_THROW(
      checkPowerFeasibility(arma::vec{1.0, 1.0}, Complex(arma::mat(2, 2, arma::fill::zeros)),
                            Complex(arma::vec{1.0, 1.0}), kRadio),
      CUserCancel);
  CancelRequested = false;
}

}  // namespace
}  // namespace mw
