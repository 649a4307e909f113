/*
 * Checks the chain from node positions to link metrics: positions, attenuations and building types
 * give a gain matrix, the gains give an SNR in dB, the error table turns that into bit and packet
 * error rates, and these give the metric. A metric of 1 is a perfect link and +inf an unusable
 * one. The stages are tested against fixed numbers one by one and together. Later tests demand
 * bit-identical results from the shortcut and threaded paths, with computeLinkQuality as the
 * reference, and a prompt end once a stop is requested.
 */
#include "engine/channel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

#include "engine/run_control.h"
#include "tests/engine/synthetic_network.h"

namespace mw {
namespace {

// Stands for an unusable link and for the diagonal of the metrics; its negative is the logarithm
// of an error rate of zero.
constexpr double kInf = std::numeric_limits<double>::infinity();

// The gain that gives a link the SNR snrDb (with the offset) at full power.
double GainForSnr(double dSnrDb, const RadioParameters& radio) {
  // For 250000 Hz this is 53.98 - 174 = -120.02.
  const double dNoiseDb = 10.0 * std::log10(radio.channelBandwidth) - 174.0;
  // Solves the SNR formula for the gain: noise is added, the offset taken off, and the transmit
  // power divided out after leaving the dB scale. LinkMetricAtSnr confirms the round trip through
  // snrMatrixDb.
  return std::pow(10.0, (dSnrDb + dNoiseDb - radio.snrOffsetDb) / 10.0) / radio.maxTxPowerMw;
}

// The expected value is a plain error rate, not its logarithm; 0 asks for a result of -inf.
struct LogBerCase {
  double x;
  double dExpectedBer;
};

std::ostream& operator<<(std::ostream& os, const LogBerCase& c) {
  return os << "snr " << c.x;
}

class InterpolateLogBer : public ::testing::TestWithParam<LogBerCase> {};

TEST_P(InterpolateLogBer, MatchesTable) {
  const LogBerCase& c = GetParam();
  const double lb = interpolateLogBer(berTable(), c.x);
  // The difference of two infinities is NaN, so this case is compared for equality and not with a
  // tolerance.
  if (c.dExpectedBer == 0.0) {
    EXPECT_EQ(lb, -kInf);
  } else {
    EXPECT_NEAR(lb, std::log10(c.dExpectedBer), 1e-9) << "x = " << c.x;
  }
}

// Values at or below 0 dB and NaN give 0.5. Interpolation is linear in log10: 2.75 dB gives
// sqrt(0.4 * 0.3) = 0.3464, not the mean 0.35. Above the table the last slope goes on: half a dB
// multiplies the rate by 8e-4, so 8e-31 becomes 6.4e-34.
INSTANTIATE_TEST_SUITE_P(
    Table, InterpolateLogBer,
    ::testing::Values(LogBerCase{-3.0, 0.5}, LogBerCase{-kInf, 0.5},
                      LogBerCase{std::numeric_limits<double>::quiet_NaN(), 0.5},
                      LogBerCase{0.0, 0.5}, LogBerCase{2.5, 0.4},
                      // halfway between 0.4 and 0.3 in log10
                      LogBerCase{2.75, std::sqrt(0.4 * 0.3)}, LogBerCase{6.0, 7e-4},
                      LogBerCase{11.5, 8e-31},
                      // above the table: extrapolated with the last slope, not clamped
                      LogBerCase{12.0, 6.4e-34}, LogBerCase{kInf, 0.0}));

TEST(InterpolateLogBer, BoundaryBelongsToUpperSegment) {
  // Exactly at an entry, k counts that entry: 0.5 dB lies in [0.5, 1.0] and
  // evaluates to that entry's value (also on the left end of the segment).
  const BerTable& t = berTable();
  // Starts at 1, the first entry with a segment on its left.
  for (std::size_t m = 1; m < BerTable::kSize; ++m) {
    EXPECT_NEAR(interpolateLogBer(t, t.snr[m]), t.logBer[m], 1e-12) << "entry " << m;
  }
}

// A tolerance of 0 asks for the exact value.
struct MetricCase {
  double dSnrDb;
  double dExpected;  // +inf, or the metric
  double dTolerance;
};

std::ostream& operator<<(std::ostream& os, const MetricCase& c) {
  return os << "snr " << c.dSnrDb;
}

class LinkMetricAtSnr : public ::testing::TestWithParam<MetricCase> {};

TEST_P(LinkMetricAtSnr, ReferenceValues) {
  const MetricCase& c = GetParam();
  const RadioParameters radio = RadioParameters::ForBandwidth(250000.0);
  // Two nodes with the same gain in both directions and none to themselves.
  const arma::mat g{{0.0, GainForSnr(c.dSnrDb, radio)}, {GainForSnr(c.dSnrDb, radio), 0.0}};
  const LinkQuality q = computeLinkQuality(g, radio);
  EXPECT_NEAR(q.snrMatrixDb(0, 1), c.dSnrDb, 1e-9);
  if (std::isinf(c.dExpected)) {
    EXPECT_EQ(q.linkMetrics(0, 1), kInf);
  } else {
    EXPECT_NEAR(q.linkMetrics(0, 1), c.dExpected, c.dTolerance) << "snr " << c.dSnrDb;
  }
}

// The step below 1 in a double is 2^-53, and 1 / 2^-53 = 9.007e15: at 4.87 dB the chance of
// success is about that small, at 4.86 dB it is lost in rounding and the metric becomes infinite.
// At 11.5 dB the error rate of 8e-31 vanishes next to 1, so the metric is exactly 1.
INSTANTIATE_TEST_SUITE_P(Table, LinkMetricAtSnr,
                         ::testing::Values(MetricCase{6.0, 2.0369, 1e-4},
                                           MetricCase{6.004, 2.0, 2e-3},
                                           MetricCase{7.0, 1.000508, 1e-6},
                                           MetricCase{4.87, 9.0e15, 0.5e15},
                                           MetricCase{4.86, kInf, 0}, MetricCase{2.0, kInf, 0},
                                           MetricCase{11.5, 1.0, 0}, MetricCase{12.0, 1.0, 0}));

// The metric is 1 / (1 - PER): 1 / (1 - 0.50907) = 2.037, the value the table above expects at 6
// dB.
TEST(LinkMetric, BerAndPerAtSixDb) {
  const RadioParameters radio = RadioParameters::ForBandwidth(250000.0);
  const arma::mat g{{0.0, GainForSnr(6.0, radio)}, {GainForSnr(6.0, radio), 0.0}};
  const LinkQuality q = computeLinkQuality(g, radio);
  EXPECT_NEAR(q.berMatrix(0, 1), 7e-4, 1e-12);
  EXPECT_NEAR(q.perMatrix(0, 1), 0.50907, 1e-5);
}

TEST(ChannelMatrix, RoofPairTenKilometres) {
  const arma::mat pos{{0.0, 0.0}, {10000.0, 0.0}};
  const arma::mat g = computeChannelMatrix(pos, arma::rowvec{0.0, 0.0}, arma::rowvec{4.0, 4.0});
  // 30 * log10(10000) = 120 dB, and the reference term adds 31.2222 dB.
  const double dPathLoss = 30.0 * std::log10(10000.0) + pathLossReferenceDb();
  EXPECT_NEAR(dPathLoss, 151.2222, 1e-4);
  // The gain is near 7.5e-16, so this tolerance is about 1e-10 of the value.
  EXPECT_NEAR(g(0, 1), std::pow(10.0, -dPathLoss / 10.0), 1e-25);
  const LinkQuality q = computeLinkQuality(g, RadioParameters::ForBandwidth(250000.0));
  // 5.80 dB lies between 4.87 dB, where the metric is still finite, and 6.0 dB, where it is 2.037;
  // hence the two bounds below.
  EXPECT_NEAR(q.snrMatrixDb(0, 1), 5.80, 0.01);
  EXPECT_GT(q.linkMetrics(0, 1), 2.0);
  EXPECT_LT(q.linkMetrics(0, 1), kInf);
}

// The exponent and the extra loss are what the case expects, not inputs to the channel.
struct PairCase {
  double dType0, dType1, dAtt0, dAtt1, dDistance;
  double dExponent, dExtraLossDb;
};

std::ostream& operator<<(std::ostream& os, const PairCase& c) {
  return os << "types " << c.dType0 << "/" << c.dType1 << " at " << c.dDistance << " m";
}

class ChannelPair : public ::testing::TestWithParam<PairCase> {};

TEST_P(ChannelPair, PathLossLaw) {
  const PairCase& c = GetParam();
  // A 3-4-5 triangle: 5000 m gives the offsets 3000 and 4000, so both coordinates enter the
  // distance.
  const arma::mat pos{{0.0, 0.0}, {0.6 * c.dDistance, 0.8 * c.dDistance}};
  const arma::mat g =
      computeChannelMatrix(pos, arma::rowvec{c.dAtt0, c.dAtt1}, arma::rowvec{c.dType0, c.dType1});
  // Both attenuations count in full: 10 and 40 dB with 8 dB extra add 58 dB to the distance term
  // and the reference.
  const double dLossDb = 10.0 * c.dExponent * std::log10(c.dDistance) + pathLossReferenceDb() +
                         c.dAtt0 + c.dAtt1 + c.dExtraLossDb;
  EXPECT_NEAR(-10.0 * std::log10(g(0, 1)), dLossDb, 1e-9);
  EXPECT_EQ(g(0, 1), g(1, 0));
  EXPECT_EQ(g(0, 0), 0.0);
  EXPECT_EQ(g(1, 1), 0.0);
}

// Two ends of type 4 get the exponent 3.0 and no extra loss. One such end is not enough: 4 with 3
// gets 3.5 and 8 dB, like the pairs without type 4.
INSTANTIATE_TEST_SUITE_P(Table, ChannelPair,
                         ::testing::Values(PairCase{4, 4, 0, 0, 5000, 3.0, 0.0},
                                           PairCase{4, 3, 0, 0, 5000, 3.5, 8.0},
                                           PairCase{0, 2, 10, 40, 50, 3.5, 8.0},
                                           PairCase{1, 1, 20, 20, 120, 3.5, 8.0}));

TEST(ChannelMatrix, GoodLinkDistanceLimits) {
  // No attenuation, 250000 Hz: metric 2.0 at about 1564 m, and at about
  // 9.85 km between two roof antennas.
  const RadioParameters radio = RadioParameters::ForBandwidth(250000.0);
  // Metric between two nodes of the same type, d metres apart, without attenuation.
  auto metricAt = [&](double d, double dType) {
    const arma::mat pos{{0.0, 0.0}, {d, 0.0}};
    return computeLinkMetrics(
        computeChannelMatrix(pos, arma::rowvec{0.0, 0.0}, arma::rowvec{dType, dType}), radio)(0, 1);
  };
  // The metric grows with distance, so one value on each side of 2.0 brackets the limit without
  // depending on its exact place.
  EXPECT_LT(metricAt(1555.0, 3.0), 2.0);
  EXPECT_GT(metricAt(1575.0, 3.0), 2.0);
  EXPECT_LT(metricAt(9800.0, 4.0), 2.0);
  EXPECT_GT(metricAt(9900.0, 4.0), 2.0);
}

// Distance zero gives an infinite gain, which must come out as the best metric and not as NaN. The
// diagonal stays infinite: a node has no link to itself.
TEST(ChannelMatrix, SamePositionIsAPerfectLink) {
  const arma::mat pos(3, 2, arma::fill::zeros);
  const arma::mat g = computeChannelMatrix(pos, arma::rowvec(3, arma::fill::zeros),
                                           arma::rowvec(3, arma::fill::zeros));
  const arma::mat m = computeLinkMetrics(g, RadioParameters::ForBandwidth(50000.0));
  EXPECT_EQ(g(0, 2), kInf);
  EXPECT_EQ(m(0, 2), 1.0);
  EXPECT_EQ(m(1, 1), kInf);
}

TEST(LinkMetrics, SymmetricWithInfiniteDiagonal) {
  synth::SyntheticNetworkShape shape;
  shape.nNodes = 60;
  shape.dRadiusM = 400.0;
  const SimulationInput in = synth::makeSyntheticInput(shape);
  const arma::mat g =
      computeChannelMatrix(in.nodePositions, in.nodeAttenuations, in.nodeBuildingTypes);
  const arma::mat m = computeLinkMetrics(g, RadioParameters::ForBandwidth(in.channelBandwidth));
  for (arma::uword i = 0; i < m.n_rows; ++i) {
    EXPECT_EQ(m(i, i), kInf);
    // Visits each pair once; the mirrored entry is covered by the comparison.
    for (arma::uword j = 0; j < i; ++j) {
      ASSERT_EQ(m(i, j), m(j, i)) << i << "," << j;  // bit for bit
      ASSERT_GE(m(i, j), 1.0);
    }
  }
}

TEST(LinkMetrics, LowBandRaisesEverySnrBySevenDb) {
  const arma::mat pos{{0.0, 0.0}, {300.0, 0.0}, {0.0, 700.0}};
  const arma::mat g = computeChannelMatrix(pos, arma::rowvec{0, 0, 0}, arma::rowvec{3, 3, 3});
  const LinkQuality q869 = computeLinkQuality(g, RadioParameters::ForBandwidth(250000.0));
  const LinkQuality q169 = computeLinkQuality(g, RadioParameters::ForBandwidth(50000.0));
  // A fifth of the bandwidth lowers the noise by 10 * log10(5) = 6.99 dB. The gain matrix is
  // shared, so the difference does not depend on the distance.
  EXPECT_NEAR(q169.snrMatrixDb(0, 1) - q869.snrMatrixDb(0, 1), 10.0 * std::log10(5.0), 1e-9);
  EXPECT_NEAR(q169.snrMatrixDb(1, 2) - q869.snrMatrixDb(1, 2), 6.9897, 1e-4);
}

// The metric computed once per pair of a symmetric channel and once per
// pair below the error table: bit for bit the full link-quality computation,
// for a channel matrix that is not symmetric too.
TEST(LinkMetrics, ShortcutsDoNotChangeTheResult) {
  synth::SyntheticNetworkShape shape;
  shape.nNodes = 120;
  shape.dRadiusM = 500.0;
  const SimulationInput in = synth::makeSyntheticInput(shape);
  const RadioParameters radio = RadioParameters::ForBandwidth(in.channelBandwidth);
  const arma::mat g =
      computeChannelMatrix(in.nodePositions, in.nodeAttenuations, in.nodeBuildingTypes);
  arma::mat skewed = g;
  // Changes one direction, so entry (5, 3) keeps its old gain and a result copied across the
  // diagonal would be wrong.
  skewed(3, 5) *= 1.5;
  // A gain of zero has a logarithm of -inf, which must pass through the metric without turning
  // into NaN.
  skewed(7, 2) = 0.0;
  const arma::mat* const aChannels[] = {&g, &skewed};
  for (const arma::mat* pChannel : aChannels) {
    const arma::mat full = computeLinkQuality(*pChannel, radio).linkMetrics;
    // NaN-free, and +inf compares equal to +inf.
    ASSERT_TRUE(arma::all(arma::vectorise(computeLinkMetrics(*pChannel, radio) == full)));
  }
}

// Channel and metrics on threads: each pair computed by the same
// arithmetic, so every thread count gives the same bits, symmetric, and the
// metrics those of the full link-quality computation.
TEST(LinkMetrics, ThreadsGiveTheSameNumbers) {
  synth::SyntheticNetworkShape shape;
  // 301 rows cannot be shared out evenly among 2, 3, 16 or 40 threads, so uneven blocks are
  // covered.
  shape.nNodes = 301;
  shape.dRadiusM = 700.0;
  const SimulationInput in = synth::makeSyntheticInput(shape);
  const RadioParameters radio = RadioParameters::ForBandwidth(in.channelBandwidth);
  // The single-threaded matrix is the reference for the thread counts below.
  const arma::mat g1 =
      computeChannelMatrix(in.nodePositions, in.nodeAttenuations, in.nodeBuildingTypes, 1);
  ASSERT_TRUE(arma::all(arma::vectorise(g1 == g1.t())));
  const arma::mat full = computeLinkQuality(g1, radio).linkMetrics;
  arma::mat skewed = g1;
  // Breaks the symmetry in one entry, so the threaded path for a channel that is not symmetric
  // runs as well.
  skewed(250, 4) *= 1.5;
  const arma::mat fullSkewed = computeLinkQuality(skewed, radio).linkMetrics;
  for (const unsigned nThreads : {2u, 3u, 16u, 40u}) {
    const arma::mat g =
        computeChannelMatrix(in.nodePositions, in.nodeAttenuations, in.nodeBuildingTypes, nThreads);
    EXPECT_TRUE(arma::all(arma::vectorise(g == g1))) << nThreads << " threads";
    EXPECT_TRUE(arma::all(arma::vectorise(computeLinkMetrics(g, radio, nThreads) == full)))
        << nThreads << " threads";
    EXPECT_TRUE(
        arma::all(arma::vectorise(computeLinkMetrics(skewed, radio, nThreads) == fullSkewed)))
        << nThreads << " threads, skewed";
  }
}

TEST(LinkMetrics, AStoppedRunEndsTheThreadedLoopsWithUserCancel) {
  synth::SyntheticNetworkShape shape;
  shape.nNodes = 200;
  const SimulationInput in = synth::makeSyntheticInput(shape);
  const RadioParameters radio = RadioParameters::ForBandwidth(in.channelBandwidth);
  // Built before the stop is requested, since the same call would throw afterwards.
  const arma::mat g =
      computeChannelMatrix(in.nodePositions, in.nodeAttenuations, in.nodeBuildingTypes);
  CRunControl control;
  control.RequestStop();
  const CScopedRunControl scope(control);
  // With one thread and with four the exception has to surface in the calling thread, the one
  // where EXPECT_THROW can catch it.
  for (const unsigned nThreads : {1u, 4u}) {
    EXPECT_THROW(
        computeChannelMatrix(in.nodePositions, in.nodeAttenuations, in.nodeBuildingTypes, nThreads),
        CUserCancel);
    EXPECT_THROW(computeLinkMetrics(g, radio, nThreads), CUserCancel);
  }
}

}  // namespace
}  // namespace mw
