// The ranking of a project must not depend on rounding: on the matrix
// library, its CPU kernel or the power-control method. Whole town-like
// networks are run with the last bits of the slot ratios or of the channel
// matrix disturbed, and with both power-control methods.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <ostream>
#include <random>
#include <vector>

#include "engine/candidates.h"
#include "engine/channel.h"
#include "engine/evaluation.h"
#include "engine/math_library.h"
#include "engine/power_control.h"
#include "engine/simulation.h"
#include "runs/build_input.h"
#include "tests/engine/synthetic_network.h"

namespace mw {
namespace {

struct TownCase {
  unsigned nNodes;
  double dRadius;
  int32_t nBand;
  int32_t nMaxSetSize;
  uint32_t nDataRate;
  uint32_t nSeed;
};

std::ostream& operator<<(std::ostream& os, const TownCase& c) {
  return os << c.nNodes << " nodes, radius " << c.dRadius << " m, band " << c.nBand
            << ", sets up to " << c.nMaxSetSize << ", " << c.nDataRate << " bit/s, seed "
            << c.nSeed;
}

SimulationInput Town(const TownCase& c) {
  synth::SyntheticNetworkShape shape;
  shape.nNodes = c.nNodes;
  shape.dRadiusM = c.dRadius;
  shape.nBand = c.nBand;
  shape.nMarked = 4;
  shape.nMaxSetSize = c.nMaxSetSize;
  shape.nDataRate = c.nDataRate;
  shape.nSeed = c.nSeed;
  return synth::makeSyntheticInput(shape);
}

bool Close(double a, double b) {
  return std::abs(a - b) <= 1e-9 * std::max({1.0, std::abs(a), std::abs(b)});
}

// The sets, ranks and scores of two runs agree: the same sets accepted, in
// the same order, the same ranks, and scores within a relative 1e-9.
void ExpectSameRanking(const SimulationResultSet& expected, const SimulationResultSet& actual) {
  ASSERT_EQ(actual.n_rows, expected.n_rows);
  const SimulationResultSet a = OrderResultRows(expected);
  const SimulationResultSet b = OrderResultRows(actual);
  const ResultRanks ra = ComputeResultRanks(a);
  const ResultRanks rb = ComputeResultRanks(b);
  for (arma::uword r = 0; r < a.n_rows; ++r) {
    ASSERT_TRUE(arma::all(arma::vectorise(a(r, kResultApIndices) == b(r, kResultApIndices))))
        << "row " << r;
    EXPECT_EQ(ra(r), rb(r)) << "row " << r;
    const double qa = a(r, kResultFinalLongestQueue)(0);
    const double qb = b(r, kResultFinalLongestQueue)(0);
    EXPECT_TRUE(Close(qa, qb)) << "row " << r << ": " << qa << " vs " << qb;
  }
}

class Reproducibility : public ::testing::TestWithParam<TownCase> {};

TEST_P(Reproducibility, RatioNoiseChangesNothing) {
  // A relative noise of up to 1e-13 on every ratio of every slot: far more
  // than a different library's rounding gives, far less than the 1e-9
  // within which ratios count as equal.
  const SimulationInput in = Town(GetParam());
  CNullEngineHost host;
  SimulationOptions options;
  options.nThreads = 1;
  const SimulationResultSet reference = simulateNetwork(in, host, options);
  for (const uint32_t nSeed : {1u, 2u}) {
    std::mt19937 rng(nSeed);
    std::uniform_real_distribution<double> noise(-1e-13, 1e-13);
    int nChanged = 0;
    options.perturbRatios = [&](std::vector<double>& ratio) {
      for (double& x : ratio) {
        const double y = x * (1.0 + noise(rng));
        nChanged += y != x;
        x = y;
      }
    };
    const SimulationResultSet noisy = simulateNetwork(in, host, options);
    ASSERT_GT(nChanged, 0);  // the hook really disturbed the ratios
    ExpectSameRanking(reference, noisy);
  }
}

TEST_P(Reproducibility, ChannelNoiseChangesNothing) {
  // The scheduler's channel matrix off by a relative 1e-13 in every entry,
  // on all threads of the pool.
  const SimulationInput in = Town(GetParam());
  CNullEngineHost host;
  SimulationOptions options;
  options.nThreads = 0;
  const SimulationResultSet reference = simulateNetwork(in, host, options);
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> noise(-1e-13, 1e-13);
  options.perturbChannel = [&](arma::mat& g) {
    const arma::mat before = g;
    g.transform([&](double x) { return x * (1.0 + noise(rng)); });
    EXPECT_FALSE(arma::approx_equal(g, before, "absdiff", 0.0));
  };
  ExpectSameRanking(reference, simulateNetwork(in, host, options));
}

TEST_P(Reproducibility, BothPowerSolversAgreeOnEverySlot) {
  // Every slot of every candidate set: the same links admitted in the same
  // order, the same powers; for the final set of each slot the same rho, k
  // and powers from both methods; then the same accepted sets and scores.
  const SimulationInput in = Town(GetParam());
  const RadioParameters radio = RadioParameters::ForBandwidth(in.channelBandwidth);
  const arma::mat g =
      computeChannelMatrix(in.nodePositions, in.nodeAttenuations, in.nodeBuildingTypes);
  const arma::mat metrics = computeLinkMetrics(g, radio);
  const arma::field<arma::urowvec> sets =
      enumerateApCandidates(in.aggregationIndices, in.minSetSize, in.maxSetSize);
  int nMultiLinkSlots = 0;
  for (arma::uword i = 1; i < sets.n_elem; ++i) {
    std::vector<SlotSchedule> aSlots[2];
    ApSetEvaluation e[2];
    for (const int nSolver : {0, 1}) {
      SlotSettings settings;
      settings.powerSolver = nSolver == 0 ? PowerSolver::kFast : PowerSolver::kEigen;
      settings.onSchedule = [&](int, const SlotSchedule& s) { aSlots[nSolver].push_back(s); };
      e[nSolver] = evaluateApSet(sets(i), in.nodePositions.n_rows, in.dataRate, g, metrics, radio,
                                 {}, settings);
    }
    ASSERT_EQ(aSlots[0].size(), aSlots[1].size());
    for (std::size_t t = 0; t < aSlots[0].size(); ++t) {
      const SlotSchedule& f = aSlots[0][t];
      const SlotSchedule& x = aSlots[1][t];
      ASSERT_TRUE(arma::all(f.scheduled == x.scheduled)) << "set " << i << ", slot " << t + 1;
      const double dScale = arma::abs(x.p).max();
      ASSERT_TRUE(arma::approx_equal(f.p, x.p, "absdiff", 1e-9 * dScale))
          << "set " << i << ", slot " << t + 1;
      if (f.scheduled.n_elem < 2) continue;
      ++nMultiLinkSlots;
      const PowerControlResult pf =
          checkPowerFeasibility(f.sirTargets, f.V, f.z, radio, PowerSolver::kFast);
      const PowerControlResult px =
          checkPowerFeasibility(f.sirTargets, f.V, f.z, radio, PowerSolver::kEigen);
      ASSERT_NEAR(pf.rho, px.rho, 1e-9 * px.rho) << "set " << i << ", slot " << t + 1;
      ASSERT_EQ(pf.k, px.k) << "set " << i << ", slot " << t + 1;
      ASSERT_TRUE(arma::approx_equal(pf.p, px.p, "absdiff", 1e-9 * arma::abs(px.p).max()));
    }
    EXPECT_TRUE(Close(e[0].finalLongestQueue, e[1].finalLongestQueue)) << "set " << i;
    EXPECT_EQ(isAcceptedQueue(e[0].finalLongestQueue), isAcceptedQueue(e[1].finalLongestQueue));
  }
  EXPECT_GT(nMultiLinkSlots, 0);  // power control really had sets to decide

  CNullEngineHost host;
  SimulationOptions options;
  options.powerSolver = PowerSolver::kEigen;
  const SimulationResultSet eigen = simulateNetwork(in, host, options);
  options.powerSolver = PowerSolver::kFast;
  ExpectSameRanking(eigen, simulateNetwork(in, host, options));
}

// Towns in which some sets are accepted and some are not.
INSTANTIATE_TEST_SUITE_P(
    Towns, Reproducibility,
    ::testing::Values(TownCase{12, 139, 1, 2, 400, 1}, TownCase{20, 268, 0, 2, 1000, 2},
                      TownCase{20, 179, 1, 3, 1000, 2}, TownCase{30, 219, 1, 2, 400, 2},
                      TownCase{45, 402, 0, 2, 400, 2}, TownCase{45, 268, 1, 2, 100, 1}));

TEST(MathLibrary, SingleThreadedAfterARun) {
  // The engine sets the library's own thread count to one (OpenBLAS, BLIS);
  // a library that does not report it runs no threads of its own.
  CNullEngineHost host;
  SimulationOptions options;
  options.nThreads = 1;
  simulateNetwork(Town(TownCase{12, 139, 1, 1, 400, 1}), host, options);
  const int nThreads = mathLibraryThreads();
  if (nThreads == 0) GTEST_SKIP() << "the math library does not report its thread count";
  EXPECT_EQ(nThreads, 1);
}

}  // namespace
}  // namespace mw
