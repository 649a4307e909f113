/*
 * Converts between degrees and the 256-unit Mercator plane. The two point conversions undo each
 * other except near the poles, where the sine limit loses the latitude.
 */
#include "model/projection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mw {

namespace {
constexpr double kWorldSize = kWorldUnits;
constexpr double kOrigin = kWorldSize / 2;              // 128
constexpr double kUnitsPerDegree = kWorldSize / 360.0;  // x per degree of longitude
constexpr double kUnitsPerRadian = kWorldSize / (2 * std::numbers::pi);  // y per unit of Mercator
constexpr double kSinLimit = 0.9999;
}  // namespace

SWorldPoint LatLngToWorld(double dLatitude, double dLongitude) {
  // At a pole s would be 1 and the division below would fail, so latitudes past the limit share
  // one y, about -74 in the north. Longitude is not wrapped: 190 gives x 263.1.
  double s = std::clamp(std::sin(dLatitude * std::numbers::pi / 180.0), -kSinLimit, kSinLimit);
  return {kOrigin + dLongitude * kUnitsPerDegree,
          kOrigin - 0.5 * std::log((1 + s) / (1 - s)) * kUnitsPerRadian};
}

SLatLng WorldToLatLng(double dWorldX, double dWorldY) {
  double dLatRad =
      2 * std::atan(std::exp((dWorldY - kOrigin) / -kUnitsPerRadian)) - std::numbers::pi / 2;
  return {dLatRad * 180.0 / std::numbers::pi, (dWorldX - kOrigin) / kUnitsPerDegree};
}

double WorldScaleAtLatitude(double dLatitudeDeg) {
  return 2.0 * std::numbers::pi * kEarthRadiusM *
         std::cos(dLatitudeDeg * std::numbers::pi / 180.0) / kWorldUnits;
}

}  // namespace mw
