#pragma once
// The link overlay's tiles: the page asks its host for map tile (x, y, zoom)
// through `gettile`, and the host answers with a 256 x 256 transparent PNG
// that shows the links crossing that tile, as base64 text in lines of 64
// characters, each followed by CR LF. "" means "nothing to draw here": the
// page leaves the tile empty. Rendering never fails towards the page.
//
// Pixel positions are those of the page's own Mercator projection (a world
// of 256 units at zoom 0, origin 128/128). They are computed in double and
// only made relative to the tile before drawing, so lines stay exact at the
// deepest zoom levels too.
//
// Runs on the user-interface thread (inside the page's call); needs Qt GUI
// but no display and no application object.
#include <QImage>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "map/draw_links.h"

namespace mw {

// Host projection of the map views.
inline constexpr float kTileProjectionOriginX = 128.0f;
inline constexpr float kTileProjectionOriginY = 128.0f;
inline constexpr double kPixelsPerLongitudeDegree = 256.0 / 360.0;
inline constexpr double kPixelsPerLongitudeRadian = 256.0 / (2.0 * 3.14159265358979323846);
inline constexpr int kTileSize = 256;
// Boxes whose span is not above this (single-precision epsilon) draw nothing.
inline constexpr double kTileSpanEpsilon = 1.1920929e-7;
// Zoom levels served; anything outside gives "" (2^zoom must stay exact).
inline constexpr int32_t kMaxTileZoom = 30;

struct STilePixel {
  double x = 0.0;
  double y = 0.0;
};
// World pixel position of (latitude, longitude) in degrees at a zoom level;
// the sine of the latitude is limited to -0.9999 ... 0.9999.
STilePixel TilePixelPosition(double dLatitude, double dLongitude, int32_t nZoom);

// Whether tile (x, y) at nZoom meets the box in pixels by more than the
// epsilon in both directions; false for a zero span or a zoom out of range.
bool TileMeetsBox(const LinkBox& box, int32_t nX, int32_t nY, int32_t nZoom);

// A link list prepared for drawing many tiles: sorted so that grey links lie
// underneath coloured ones (ascending green value of the colour), with its
// colours parsed and its end points projected once. Keep one per shown link
// list and box; build a new one when they change.
class CLinkTileRenderer {
 public:
  CLinkTileRenderer() = default;
  CLinkTileRenderer(const CQXDrawLinkArray& aLinks, const LinkBox& box);

  // The picture of tile (x, y) at nZoom, or nullopt when the tile does not
  // meet the box (or the box has a zero span, or nZoom is out of range).
  // With bSkipDistantLinks, links whose extent (plus their width) misses the
  // tile are not handed to the painter; the picture is the same.
  std::optional<QImage> Draw(int32_t nX, int32_t nY, int32_t nZoom,
                             bool bSkipDistantLinks = true) const;
  // The base64 PNG text of that picture, or "".
  std::string Render(int32_t nX, int32_t nY, int32_t nZoom, bool bSkipDistantLinks = true) const;

  size_t LinkCount() const { return m_aLinks.size(); }

 private:
  struct SLink {
    double dX1, dY1, dX2, dY2;  // world pixels at zoom 0
    uint32_t nRgb;              // 0xRRGGBB
    double dWidth;              // pixels
    bool bDashed;
  };
  std::vector<SLink> m_aLinks;  // drawing order
  LinkBox m_box = kEmptyLinkBox;
};

// One-shot form for a single tile (what `gettile` answers); the caller checks
// the page-loaded flag first and answers "" itself while it is clear.
std::string RenderLinkTile(const CQXDrawLinkArray& aLinks, const LinkBox& box, int32_t nX,
                           int32_t nY, int32_t nZoom);

// PNG encoding of a picture as base64 text (standard alphabet, padded) in
// lines of 64 characters, each followed by CR LF; "" when encoding fails.
std::string EncodeTileImage(const QImage& image);
// The base64 line layout on its own.
std::string SplitBase64Lines(const std::string& strBase64);

// Red, green, blue of "#rrggbb" (case-insensitive); nullopt for any other text.
std::optional<uint32_t> ParseStrokeColour(const std::string& strColour);

}  // namespace mw
