#include "engine/scheduling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "engine/cancellation.h"
#include "engine/channel.h"

namespace mw {
namespace {

class RateFormula : public ::testing::TestWithParam<double> {};

TEST_P(RateFormula, GapGivesHalfABitPerHertzAndInverts) {
  const RadioParameters radio = RadioParameters::ForBandwidth(GetParam());
  const double b = radio.channelBandwidth;
  EXPECT_NEAR(sirToRate(radio.snrGap, radio), b / 2.0, 1e-9 * b);
  EXPECT_NEAR(rateToSir(b / 2.0, radio), radio.snrGap, 1e-12);
  for (const double d : {1.0, 200.0, 12345.0, 3.0 * b}) {
    EXPECT_NEAR(sirToRate(rateToSir(d, radio), radio), d, 1e-9 * d) << d;
  }
  EXPECT_EQ(sirToRate(0.0, radio), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Bands, RateFormula, ::testing::Values(250000.0, 50000.0));

struct SlotOrderCase {
  std::string name;
  std::vector<double> ratio;
  std::vector<arma::uword> order;
};

std::ostream& operator<<(std::ostream& os, const SlotOrderCase& c) {
  return os << c.name;
}

// 40 links in four groups of equal ratio (4, 3, 2, 1 by l % 4), each entry
// off by a relative noise below 1e-12: every group keeps ascending index.
SlotOrderCase ManyLinksWithNoise() {
  SlotOrderCase c{"MoreThan32LinksWithNoise", {}, {}};
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> noise(-1e-12, 1e-12);
  for (arma::uword l = 0; l < 40; ++l) {
    c.ratio.push_back(static_cast<double>(4 - l % 4) * (1.0 + noise(rng)));
  }
  for (arma::uword g = 0; g < 4; ++g) {
    for (arma::uword l = g; l < 40; l += 4) c.order.push_back(l);
  }
  return c;
}

class SlotOrder : public ::testing::TestWithParam<SlotOrderCase> {};

TEST_P(SlotOrder, DescendingWithRunsOfNearlyEqualRatiosInIndexOrder) {
  const SlotOrderCase& c = GetParam();
  EXPECT_EQ(arma::conv_to<std::vector<arma::uword>>::from(slotOrderOfRatios(c.ratio)), c.order);
}

const double kInf = std::numeric_limits<double>::infinity();
const double kNan = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Table, SlotOrder,
    ::testing::Values(
        SlotOrderCase{"Equal", {5.0, 5.0, 5.0}, {0, 1, 2}},
        SlotOrderCase{"Distinct", {1.0, 3.0, 2.0}, {1, 2, 0}},
        // 1e-10 apart is rounding: index order, whatever the last bits say.
        SlotOrderCase{"TenToTheMinusTenApart", {1.0, 1.0 + 1e-10, 1.0 - 1e-10}, {0, 1, 2}},
        // 1e-8 apart is a real difference: the larger ratio goes first.
        SlotOrderCase{"TenToTheMinusEightApart", {1.0, 1.0 + 1e-8}, {1, 0}},
        // A run is measured from its first entry: 1 + 1.2e-9 heads a run that
        // takes 1 + 0.6e-9 but not 1, which starts a run of its own.
        SlotOrderCase{"RunMeasuredFromItsHead", {1.0, 1.0 + 0.6e-9, 1.0 + 1.2e-9}, {1, 2, 0}},
        SlotOrderCase{"TwoRunsOfThree",
                      {3.0 * (1.0 + 1e-12), 7.0, 3.0, 7.0 * (1.0 - 1e-11), 3.0 * (1.0 - 1e-13),
                       7.0 * (1.0 + 1e-12)},
                      {1, 3, 5, 0, 2, 4}},
        // NaN and +-inf count as the largest double and form one run.
        SlotOrderCase{"NonFiniteFirstInIndexOrder", {kNan, 2.0, kInf, -kInf, 1.0}, {0, 2, 3, 1, 4}},
        SlotOrderCase{"NonFiniteWithTheLargestDouble",
                      {1.0, std::numeric_limits<double>::max(), kInf},
                      {1, 2, 0}},
        // The tolerance is relative: 1e-300 is not 0, but -0 is.
        SlotOrderCase{"RelativeNearZero", {0.0, 1e-300, -0.0}, {1, 0, 2}},
        SlotOrderCase{"NegativeCredits",
                      {-1.0, -1.0 * (1.0 + 1e-10), -2.0, -1.0 * (1.0 - 1e-10)},
                      {0, 1, 3, 2}},
        ManyLinksWithNoise()),
    [](const auto& test) { return test.param.name; });

TEST(SlotOrderOf, RatiosOfBacklogsAndTargets) {
  // 40 links (more than 32) of equal ratio keep ascending index; a link with
  // a non-finite ratio (5 / 0) counts as the largest double and comes first.
  arma::vec acc(40, arma::fill::value(5.0));
  arma::vec rates(40, arma::fill::value(5.0));
  acc(7) = 50.0;    // ratio 10
  acc(30) = -5.0;   // ratio -1: last
  rates(12) = 0.0;  // 5 / 0 = +inf -> largest double
  const arma::uvec order = slotOrderOf(acc, rates);
  ASSERT_EQ(order.n_elem, 40u);
  EXPECT_EQ(order(0), 12u);
  EXPECT_EQ(order(1), 7u);
  EXPECT_EQ(order(39), 30u);
  std::vector<arma::uword> ties;
  for (arma::uword l = 0; l < 40; ++l) {
    if (l != 7 && l != 12 && l != 30) ties.push_back(l);
  }
  EXPECT_EQ(arma::conv_to<std::vector<arma::uword>>::from(order.subvec(2, 38)), ties);
}

TEST(SlotInterference, RowSumsInIndexOrderPlusNoise) {
  // Slots of 2 ... 8 links: the value must be the plain row sum of V p in
  // index order plus z to the bit (a blocked product differs in the last bit
  // for five links and more).
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int nCase = 0; nCase < 200; ++nCase) {
    const arma::uword n = 2 + static_cast<arma::uword>(nCase % 7);
    arma::mat v(n, n, arma::fill::zeros);
    arma::vec p(n);
    arma::vec z(n);
    for (arma::uword a = 0; a < n; ++a) {
      for (arma::uword b = 0; b < n; ++b) {
        if (a != b) v(a, b) = std::pow(10.0, -4.0 * unit(rng));
      }
      p(a) = 500.0 * unit(rng);
      z(a) = std::pow(10.0, 3.0 * unit(rng) - 1.0);
    }
    const arma::vec interf = slotInterference(v, p, z);
    ASSERT_EQ(interf.n_elem, n);
    for (arma::uword a = 0; a < n; ++a) {
      double sum = 0.0;
      for (arma::uword b = 0; b < n; ++b) sum += v(a, b) * p(b);
      ASSERT_EQ(interf(a), sum + z(a)) << "case " << nCase << ", link " << a;
    }
  }
}

TEST(NextCompatibleLink, SkipsLinksWithBusyNodes) {
  // Links 0: 0 <- 1, 1: 1 <- 2 (shares node 1), 2: 3 <- 4.
  const arma::umat links{{0, 1}, {1, 2}, {3, 4}};
  const arma::uvec order{0, 1, 2};
  arma::ivec status(3, arma::fill::zeros);
  arma::ivec busy(5, arma::fill::zeros);
  EXPECT_EQ(nextCompatibleLink(status, busy, links, order), 0);
  EXPECT_EQ(nextCompatibleLink(status, busy, links, order), 2);
  EXPECT_EQ(nextCompatibleLink(status, busy, links, order), -1);
  EXPECT_TRUE(arma::all(status == arma::ivec{1, -1, 1}));
  EXPECT_TRUE(arma::all(busy == arma::ivec{1, 1, 0, 1, 1}));
}

// Nodes on a line at the given x positions, no attenuation.
arma::mat LineChannel(const arma::vec& x) {
  arma::mat pos(x.n_elem, 2, arma::fill::zeros);
  pos.col(0) = x;
  return computeChannelMatrix(pos, arma::rowvec(x.n_elem, arma::fill::zeros),
                              arma::rowvec(x.n_elem, arma::fill::value(3.0)));
}

const RadioParameters kRadio = RadioParameters::ForBandwidth(250000.0);

TEST(ScheduleSlot, ChainLinksNeverShareASlot) {
  // a <- b <- c: both links use node b.
  const arma::mat g = LineChannel(arma::vec{0.0, 100.0, 200.0});
  const arma::umat links{{0, 1}, {1, 2}};
  const arma::vec rates{400.0, 200.0};
  arma::vec acc = rates;
  for (int t = 0; t < 10; ++t) {
    const SlotSchedule s = scheduleSlot(kRadio, g, links, slotOrderOf(acc, rates), acc, rates);
    ASSERT_EQ(s.scheduled.n_elem, 1u);
    acc += rates;
    acc(s.scheduled(0)) -= 1000.0;
  }
}

TEST(ScheduleSlot, DistantLinksShareASlotWithPowerControl) {
  // Two short links 3 km apart: little interference, both admitted; the
  // powers give both at least their targets.
  const arma::mat g = LineChannel(arma::vec{0.0, 50.0, 3000.0, 3050.0});
  const arma::umat links{{0, 1}, {2, 3}};
  const arma::vec rates{200.0, 200.0};
  const SlotSchedule s = scheduleSlot(kRadio, g, links, arma::uvec{0, 1}, rates, rates);
  ASSERT_EQ(s.scheduled.n_elem, 2u);
  const arma::vec sir = s.p / (s.V * s.p + s.z);
  EXPECT_TRUE(arma::all(sir >= s.sirTargets * (1.0 - 1e-12)));
  EXPECT_TRUE(arma::all(s.p > 0.0));
  // Both radii are tiny and within 1e-6 of each other, so link 0's
  // eigenvector is used and link 0 sends at the limit (link 1 slightly above
  // it: the tolerance is absolute).
  EXPECT_DOUBLE_EQ(s.p(0), kRadio.maxTxPowerMw) << s.p;
  EXPECT_NEAR(s.V(0, 1), g(0, 3) / g(0, 1), 1e-18);
  EXPECT_NEAR(s.V(1, 0), g(2, 1) / g(2, 3), 1e-18);
}

TEST(ScheduleSlot, LinkBeyondItsTargetTransmitsAloneAtFullPower) {
  // A 1400 m link whose backlog needs more than its full-power SNR gives.
  const arma::mat g = LineChannel(arma::vec{0.0, 1400.0, 5000.0, 5010.0});
  const arma::umat links{{0, 1}, {2, 3}};
  const arma::vec rates{100.0, 100.0};
  const arma::vec acc{1e7, 100.0};
  const SlotSchedule s = scheduleSlot(kRadio, g, links, arma::uvec{0, 1}, acc, rates);
  ASSERT_EQ(s.scheduled.n_elem, 1u);
  EXPECT_EQ(s.p(0), kRadio.maxTxPowerMw);
  EXPECT_LE(kRadio.maxTxPowerMw / s.z(0), s.sirTargets(0));
  // The scheduler's noise has no SNR offset: 10 dB below the metric's SNR.
  const LinkQuality q = computeLinkQuality(g, kRadio);
  EXPECT_NEAR(10.0 * std::log10(kRadio.maxTxPowerMw / s.z(0)), q.snrMatrixDb(0, 1) - 10.0, 1e-9);
}

TEST(ScheduleSlot, NoActiveLinkGivesAnEmptySlot) {
  const SlotSchedule s = scheduleSlot(kRadio, LineChannel(arma::vec{0.0, 10.0}), arma::umat(0, 2),
                                      arma::uvec(), arma::vec(), arma::vec());
  EXPECT_EQ(s.scheduled.n_elem, 0u);
}

TEST(SimulateSlots, BacklogRecordOfASingleLink) {
  // One 100 m link: 200 bit/s target, far more capacity. Slot 1 sends at the
  // full-power rate, so the backlog turns negative and keeps falling.
  const arma::mat g = LineChannel(arma::vec{0.0, 100.0});
  const arma::vec record = simulateSlots(arma::umat{{0, 1}}, arma::vec{200.0}, g, kRadio);
  ASSERT_EQ(record.n_elem, 100u);
  const double dSnr = kRadio.maxTxPowerMw * g(0, 1) / thermalNoiseMw(kRadio);
  EXPECT_NEAR(record(0), 200.0 - sirToRate(dSnr, kRadio), 1e-6);
  for (arma::uword t = 1; t < 100; ++t) EXPECT_LT(record(t), record(t - 1));
}

TEST(SimulateSlots, NoActiveLinkRecordsZero) {
  int nSlots = 0;
  const arma::vec record =
      simulateSlots(arma::umat(0, 2), arma::vec(), LineChannel(arma::vec{0.0, 5.0}), kRadio,
                    [&](int t) { EXPECT_EQ(t, ++nSlots); });
  EXPECT_EQ(nSlots, 100);
  EXPECT_TRUE(arma::all(record == 0.0));
}

TEST(SimulateSlots, CancelEndsTheRun) {
  CRunControl control;
  const CScopedRunControl scope(control);
  control.RequestStop();
  EXPECT_THROW(simulateSlots(arma::umat{{0, 1}}, arma::vec{200.0},
                             LineChannel(arma::vec{0.0, 100.0}), kRadio),
               CUserCancel);
}

}  // namespace
}  // namespace mw
