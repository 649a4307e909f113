#include "engine/power_control.h"

#include <gtest/gtest.h>

#include <complex>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "engine/cancellation.h"

namespace mw {
namespace {

const RadioParameters kRadio = RadioParameters::ForBandwidth(250000.0);
const double kP = kRadio.maxTxPowerMw;

// SIR every link reaches with powers p.
arma::vec Sir(const arma::vec& p, const arma::mat& v, const arma::vec& z) {
  return p / (v * p + z);
}

const char* SolverName(PowerSolver s) {
  return s == PowerSolver::kFast ? "Fast" : "Eigen";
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

class TwoLinks : public ::testing::TestWithParam<std::tuple<TwoLinkCase, PowerSolver>> {};

TEST_P(TwoLinks, RhoPowersAndSir) {
  const auto& [c, solver] = GetParam();
  const PowerControlResult r = checkPowerFeasibility(c.gamma, c.v, c.z, kRadio, solver);
  EXPECT_NEAR(r.rho, c.dRho, c.dTolerance);
  EXPECT_EQ(r.rho <= 1.0, c.bFeasible);
  EXPECT_EQ(r.k, c.nFullPower);
  EXPECT_DOUBLE_EQ(r.p(c.nFullPower), kP);
  // All links exceed their targets by the same factor, 1 / lambda_k, which
  // lies within the rule's tolerance of 1 / rho.
  const arma::vec factor = Sir(r.p, c.v, c.z) / c.gamma;
  EXPECT_NEAR(factor(0) / factor(1), 1.0, 1e-9);
  EXPECT_NEAR(1.0 / factor(0), r.rho, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TwoLinks,
    ::testing::Combine(
        ::testing::Values(
            // No mutual interference: rho = max(gamma z / P); link 1 has the
            // larger gamma z and gets full power.
            TwoLinkCase{"Independent", arma::vec{2.0, 3.0}, arma::mat{{0, 0}, {0, 0}},
                        arma::vec{10.0, 40.0}, 3.0 * 40.0 / kP, 1e-12, true, 1},
            TwoLinkCase{"ModerateInterference", arma::vec{1.0, 1.0}, arma::mat{{0, 0.5}, {0.5, 0}},
                        arma::vec{1e-6, 1e-6}, 0.5, 1e-6, true, 0},
            // gamma0 V01 gamma1 V10 = 1.21 > 1: infeasible at any power.
            TwoLinkCase{"StrongInterference", arma::vec{1.1, 1.1}, arma::mat{{0, 1.0}, {1.0, 0}},
                        arma::vec{1e-9, 1e-9}, 1.1, 1e-6, false, 0},
            // Link 1 alone attains rho, link 0's eigenvalue lies 2e-7 below
            // it: within the tolerance, so link 0's eigenvector is used.
            TwoLinkCase{"NearTieTakesTheSmallerIndex", arma::vec{1.0, 1.0},
                        arma::mat{{0, 0}, {0, 0}}, arma::vec{0.5 * kP - 2e-7 * kP, 0.5 * kP}, 0.5,
                        1e-12, true, 0}),
        ::testing::Values(PowerSolver::kFast, PowerSolver::kEigen)),
    [](const auto& test) {
      return std::string(std::get<0>(test.param).name) + SolverName(std::get<1>(test.param));
    });

TEST(PowerControl, IndependentLinksPowerProportionalToGammaZ) {
  for (const PowerSolver solver : {PowerSolver::kFast, PowerSolver::kEigen}) {
    const PowerControlResult r =
        checkPowerFeasibility(arma::vec{2.0, 3.0}, arma::mat(2, 2, arma::fill::zeros),
                              arma::vec{10.0, 40.0}, kRadio, solver);
    EXPECT_NEAR(r.p(0), kP * (2.0 * 10.0) / (3.0 * 40.0), 1e-9) << SolverName(solver);
  }
}

TEST(PowerControl, EqualRadiiTakeTheSmallestIndex) {
  // A symmetric pair: both A_i have the same spectral radius, so link 0's
  // eigenvector is used and link 0 transmits at exactly the limit.
  for (const PowerSolver solver : {PowerSolver::kFast, PowerSolver::kEigen}) {
    const PowerControlResult r = checkPowerFeasibility(
        arma::vec{0.5, 0.5}, arma::mat{{0, 0.3}, {0.3, 0}}, arma::vec{2.0, 2.0}, kRadio, solver);
    EXPECT_EQ(r.k, 0u) << SolverName(solver);
    EXPECT_DOUBLE_EQ(r.p(0), kP) << SolverName(solver);
    EXPECT_NEAR(r.p(1), kP, 1e-9 * kP) << SolverName(solver);
  }
}

// A_i, rho and the powers exactly as the rule is written: D V with
// (1 / P) (gamma(b) z(b)) added to column i, eigenvalues and eigenvectors of
// every A_i with the general complex eigen-solver.
PowerControlResult AsWritten(const arma::vec& gamma, const arma::mat& v, const arma::vec& z) {
  const arma::uword n = gamma.n_elem;
  const arma::cx_mat d = arma::diagmat(arma::conv_to<arma::cx_vec>::from(gamma));
  const arma::cx_mat cv(v, arma::mat(n, n, arma::fill::zeros));
  std::vector<std::complex<double>> aLambda(n);
  std::vector<arma::cx_vec> aW(n);
  for (arma::uword i = 0; i < n; ++i) {
    arma::cx_mat a = d * cv;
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
  r.k = k;
  return r;
}

// A slot of n links with realistic spreads of gains, noise and targets.
struct RandomSlot {
  arma::vec gamma;
  arma::mat v;
  arma::vec z;
};

RandomSlot MakeSlot(std::mt19937& rng, arma::uword n, double dGammaDecades) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  RandomSlot s{arma::vec(n), arma::mat(n, n), arma::vec(n)};
  for (arma::uword a = 0; a < n; ++a) {
    for (arma::uword b = 0; b < n; ++b) s.v(a, b) = a == b ? 0.0 : std::pow(10.0, -4.0 * unit(rng));
    s.z(a) = std::pow(10.0, 3.0 * unit(rng) - 1.0);
    s.gamma(a) = std::pow(10.0, dGammaDecades * unit(rng) - 2.0);
  }
  return s;
}

TEST(PowerControl, EigenPathIsBitForBitTheWrittenRule) {
  std::mt19937 rng(7);
  for (int nCase = 0; nCase < 60; ++nCase) {
    const RandomSlot s = MakeSlot(rng, 2 + static_cast<arma::uword>(nCase % 5), 1.5);
    const PowerControlResult expected = AsWritten(s.gamma, s.v, s.z);
    const PowerControlResult r =
        checkPowerFeasibility(s.gamma, s.v, s.z, kRadio, PowerSolver::kEigen);
    ASSERT_EQ(r.rho, expected.rho) << "case " << nCase;
    ASSERT_EQ(r.k, expected.k) << "case " << nCase;
    for (arma::uword a = 0; a < s.gamma.n_elem; ++a) {
      ASSERT_EQ(r.p(a), expected.p(a)) << "case " << nCase;
    }
  }
}

TEST(PowerControl, FastPathAgreesWithTheEigenSolver) {
  // Slots of 2 ... 24 links; targets spread over 1.5 and 3 decades so that
  // both feasible and infeasible sets occur, with rho from far below to far
  // above 1. Same decision, same k, rho and powers within a relative 1e-9.
  std::mt19937 rng(11);
  int nFeasible = 0;
  int nInfeasible = 0;
  for (int nCase = 0; nCase < 400; ++nCase) {
    const arma::uword n = 2 + static_cast<arma::uword>(nCase % 23);
    const RandomSlot s = MakeSlot(rng, n, nCase % 2 == 0 ? 1.5 : 3.0);
    const PowerControlResult e =
        checkPowerFeasibility(s.gamma, s.v, s.z, kRadio, PowerSolver::kEigen);
    const PowerControlResult f =
        checkPowerFeasibility(s.gamma, s.v, s.z, kRadio, PowerSolver::kFast);
    ASSERT_NEAR(f.rho, e.rho, 1e-9 * e.rho) << "case " << nCase;
    ASSERT_EQ(f.rho <= 1.0, e.rho <= 1.0) << "case " << nCase;
    ASSERT_EQ(f.k, e.k) << "case " << nCase;
    ASSERT_EQ(f.p(f.k), kP);
    const double dScale = arma::abs(e.p).max();
    for (arma::uword a = 0; a < n; ++a) {
      ASSERT_NEAR(f.p(a), e.p(a), 1e-9 * dScale) << "case " << nCase << ", link " << a;
    }
    (e.rho <= 1.0 ? nFeasible : nInfeasible)++;
  }
  EXPECT_GT(nFeasible, 50);  // the cases really cover both outcomes
  EXPECT_GT(nInfeasible, 50);
}

// The scheduler's decision without the powers: the same as rho <= 1 of the
// full computation, on random slots and on slots scaled so that rho lies at
// a given distance from 1 (all targets times c make every A_i c times
// larger, and rho with them).
TEST(PowerControl, FeasibilityDecisionMatchesTheFullComputation) {
  std::mt19937 rng(5);
  for (int nCase = 0; nCase < 300; ++nCase) {
    const arma::uword n = 2 + static_cast<arma::uword>(nCase % 17);
    const RandomSlot s = MakeSlot(rng, n, nCase % 2 == 0 ? 1.5 : 3.0);
    const double dRho = checkPowerFeasibility(s.gamma, s.v, s.z, kRadio, PowerSolver::kFast).rho;
    ASSERT_EQ(isPowerFeasible(s.gamma, s.v, s.z, kRadio), dRho <= 1.0) << "case " << nCase;
  }
  struct Offset {
    double dRelative;  // rho = 1 + this
    int nExpected;     // 1 feasible, 0 not, -1 either (inside rounding)
  };
  const Offset aOffsets[] = {{-0.5, 1},    {-1e-3, 1}, {-1e-8, 1},  {-2e-9, 1},
                             {-1e-10, -1}, {0.0, -1},  {1e-10, -1}, {2e-9, 0},
                             {1e-8, 0},    {1e-3, 0},  {3.0, 0}};
  for (int nCase = 0; nCase < 40; ++nCase) {
    RandomSlot s = MakeSlot(rng, 2 + static_cast<arma::uword>(nCase % 9), 2.0);
    const double dRho = checkPowerFeasibility(s.gamma, s.v, s.z, kRadio, PowerSolver::kEigen).rho;
    const arma::vec gamma0 = s.gamma;
    for (const Offset& o : aOffsets) {
      const arma::vec gamma = gamma0 * ((1.0 + o.dRelative) / dRho);
      const bool bFull =
          checkPowerFeasibility(gamma, s.v, s.z, kRadio, PowerSolver::kFast).rho <= 1.0;
      const bool bDecided = isPowerFeasible(gamma, s.v, s.z, kRadio);
      ASSERT_EQ(bDecided, bFull) << "case " << nCase << ", rho = 1 + " << o.dRelative;
      if (o.nExpected >= 0) {
        ASSERT_EQ(bDecided, o.nExpected == 1) << "case " << nCase << ", rho = 1 + " << o.dRelative;
      }
    }
  }
}

TEST(PowerControl, FastPathHandlesInputsOutsideItsAssumptions) {
  // A link without noise (z = 0) leaves b without a positive entry; the
  // fast path hands such a set to the eigen-solver and gives its answer.
  const arma::vec gamma{0.5, 0.5, 0.4};
  const arma::mat v{{0, 0.1, 0.2}, {0.1, 0, 0.05}, {0.3, 0.1, 0}};
  const arma::vec z{1.0, 0.0, 2.0};
  const PowerControlResult e = checkPowerFeasibility(gamma, v, z, kRadio, PowerSolver::kEigen);
  const PowerControlResult f = checkPowerFeasibility(gamma, v, z, kRadio, PowerSolver::kFast);
  EXPECT_EQ(f.rho, e.rho);
  EXPECT_EQ(f.k, e.k);
  EXPECT_TRUE(arma::approx_equal(f.p, e.p, "absdiff", 0.0));
}

TEST(PowerControl, MismatchedShapesAreRejected) {
  EXPECT_THROW(checkPowerFeasibility(arma::vec{1.0, 1.0}, arma::mat(3, 3, arma::fill::zeros),
                                     arma::vec{1.0, 1.0}, kRadio),
               std::invalid_argument);
}

TEST(PowerControl, CancelEndsTheTest) {
  CRunControl control;
  const CScopedRunControl scope(control);
  control.RequestStop();
  for (const PowerSolver solver : {PowerSolver::kFast, PowerSolver::kEigen}) {
    EXPECT_THROW(checkPowerFeasibility(arma::vec{1.0, 1.0}, arma::mat(2, 2, arma::fill::zeros),
                                       arma::vec{1.0, 1.0}, kRadio, solver),
                 CUserCancel);
  }
}

}  // namespace
}  // namespace mw
