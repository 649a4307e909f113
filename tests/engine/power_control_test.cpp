#include "engine/power_control.h"

#include <gtest/gtest.h>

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
