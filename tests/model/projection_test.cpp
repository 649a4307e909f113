// The map's Web-Mercator world plane.
#include "model/projection.h"

#include <gtest/gtest.h>

#include <cmath>

namespace mw {
namespace {

// The plane is 256 units wide with (0, 0) at its north-west corner: longitude 90 gives x = (90 +
// 180) / 360 * 256 = 192, and y grows towards the south.
TEST(Projection, KnownPointsOfTheWorldPlane) {
  struct {
    double lat, lng, x, y;
  } const kCases[] = {
      {0.0, 0.0, 128.0, 128.0},
      {0.0, 180.0, 256.0, 128.0},
      {0.0, -180.0, 0.0, 128.0},
      {0.0, 90.0, 192.0, 128.0},
      // The Mercator square ends at 85.0511287798 degrees: y = 0 and 256.
      {85.0511287798066, 0.0, 128.0, 0.0},
      {-85.0511287798066, 0.0, 128.0, 256.0},
  };
  for (const auto& c : kCases) {
    SWorldPoint p = LatLngToWorld(c.lat, c.lng);
    EXPECT_NEAR(p.x, c.x, 1e-9) << c.lat << "," << c.lng;
    EXPECT_NEAR(p.y, c.y, 1e-9) << c.lat << "," << c.lng;
  }
}

TEST(Projection, InverseGivesThePositionBack) {
  for (double lat : {-85.0, -45.5, -1e-7, 0.0, 12.25, 52.520008, 85.0}) {
    for (double lng : {-179.9, -13.4, 0.0, 8.682127, 179.9}) {
      SWorldPoint p = LatLngToWorld(lat, lng);
      SLatLng back = WorldToLatLng(p.x, p.y);
      EXPECT_NEAR(back.lat, lat, 1e-9);
      EXPECT_NEAR(back.lng, lng, 1e-9);
    }
  }
}

TEST(Projection, PolesAreLimitedToSineOf0_9999) {
  SWorldPoint north = LatLngToWorld(90.0, 0.0);
  SWorldPoint south = LatLngToWorld(-90.0, 0.0);
  // With s = 0.9999 the formula 128 - 0.5 ln((1 + s) / (1 - s)) * 256 / (2 pi) gives about -73.75,
  // so the north pole lies outside the 0 to 256 square and the south pole mirrors it at about
  // 329.75. Unlimited, s = 1 would make the divisor zero.
  double dLimit = 128.0 - 0.5 * std::log(1.9999 / 0.0001) * 256.0 / (2 * M_PI);
  EXPECT_NEAR(north.y, dLimit, 1e-9);
  EXPECT_NEAR(south.y, 256.0 - dLimit, 1e-9);
  EXPECT_TRUE(std::isfinite(north.y));
}

}  // namespace
}  // namespace mw
