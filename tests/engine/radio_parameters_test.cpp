/*
 * Checks the radio constants derived from a building type, a band index or a channel bandwidth
 * against fixed expected values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "engine/simulation.h"

namespace mw {
namespace {

struct AttenuationCase {
  int32_t nType;
  double d869;
  double d169;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace;
// without it a failing case prints as raw bytes.
std::ostream& operator<<(std::ostream& os, const AttenuationCase& c) {
  return os << "type " << c.nType;
}

class SiteAttenuation : public ::testing::TestWithParam<AttenuationCase> {};

TEST_P(SiteAttenuation, ByBuildingTypeAndBand) {
  const AttenuationCase& c = GetParam();
  EXPECT_EQ(siteAttenuationDb(c.nType, 1), c.d869);
  EXPECT_EQ(siteAttenuationDb(c.nType, 0), c.d169);
  // Every band index other than 1 is 169 MHz.
  EXPECT_EQ(siteAttenuationDb(c.nType, 7), c.d169);
}

// Values are positional: {1, 20, 8} expects 20 dB in band 1 and 8 dB otherwise. Types 3, 4, 5 and
// -1 must give exactly 0, not an error.
INSTANTIATE_TEST_SUITE_P(Table, SiteAttenuation,
                         ::testing::Values(AttenuationCase{0, 10, 14}, AttenuationCase{1, 20, 8},
                                           AttenuationCase{2, 40, 14}, AttenuationCase{3, 0, 0},
                                           AttenuationCase{4, 0, 0}, AttenuationCase{5, 0, 0},
                                           AttenuationCase{-1, 0, 0}));

TEST(RadioParameters, BandwidthAndNoise) {
  EXPECT_EQ(channelBandwidthHz(1), 250000.0);
  EXPECT_EQ(channelBandwidthHz(0), 50000.0);
  // Index 2 falls back to the narrow channel, just like index 0.
  EXPECT_EQ(channelBandwidthHz(2), 50000.0);
  const RadioParameters radio = RadioParameters::ForBandwidth(250000.0);
  // -174 dBm/Hz + 10 log10(250000) = -120.02 dBm.
  EXPECT_NEAR(10.0 * std::log10(thermalNoiseMw(radio)), -174.0 + 10.0 * std::log10(250000.0),
              1e-12);
  // Stored as a linear ratio: 3 dB is about 1.995.
  EXPECT_DOUBLE_EQ(radio.snrGap, std::pow(10.0, 0.3));
  // 27 dBm, about 501.2 mW.
  EXPECT_DOUBLE_EQ(radio.maxTxPowerMw, std::pow(10.0, 2.7));
}

}  // namespace
}  // namespace mw
