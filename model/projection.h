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

// sin(latitude) is limited to -0.9999 ... 0.9999 (about +-88.85 degrees).
SWorldPoint LatLngToWorld(double dLatitude, double dLongitude);
SLatLng WorldToLatLng(double dWorldX, double dWorldY);

}  // namespace mw
