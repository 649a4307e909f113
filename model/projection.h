#pragma once
// The map's Web-Mercator world plane: 256 x 256 world units span 360 degrees
// of longitude and the Mercator latitudes; x grows east, y grows south, the
// point (128, 128) is latitude 0, longitude 0. The map page uses the same
// constants, so nodes placed by the host and by the page agree.

namespace mw {

struct SWorldPoint {
  double x;
  double y;
};

struct SLatLng {
  double lat;  // degrees north
  double lng;  // degrees east
};

// Equatorial earth radius in metres (WGS 84).
inline constexpr double kEarthRadiusM = 6378137.0;
// Units of the world plane that span 360 degrees.
inline constexpr double kWorldUnits = 256.0;

// Metres per world unit at a latitude (degrees): 2 pi R cos(lat) / 256. The
// engine's input and the coordinates export measure planar distances with it
// at the mean latitude of a network's nodes.
double WorldScaleAtLatitude(double dLatitudeDeg);

// sin(latitude) is limited to -0.9999 ... 0.9999 (about +-88.85 degrees).
SWorldPoint LatLngToWorld(double dLatitude, double dLongitude);
SLatLng WorldToLatLng(double dWorldX, double dWorldY);

}  // namespace mw
