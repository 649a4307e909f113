#include "map/ui/tile_renderer.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QLineF>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace mw {
namespace {

constexpr double kPi = 3.14159265358979323846;

// World position at zoom 0 (the scale 2^zoom is applied per tile).
STilePixel WorldPosition(double dLatitude, double dLongitude) {
  double s = std::sin(dLatitude * kPi / 180.0);
  s = std::clamp(s, -0.9999, 0.9999);
  return {dLongitude * kPixelsPerLongitudeDegree + static_cast<double>(kTileProjectionOriginX),
          static_cast<double>(kTileProjectionOriginY) -
              0.5 * std::log((1.0 + s) / (1.0 - s)) * kPixelsPerLongitudeRadian};
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Clips the segment to the rectangle [dMin, dMax]^2 (Liang-Barsky). The
// painter's own clipping would give the same picture, but end points
// millions of pixels away overflow its fixed-point rasteriser.
bool ClipSegment(double& x1, double& y1, double& x2, double& y2, double dMin, double dMax) {
  double t0 = 0.0;
  double t1 = 1.0;
  const double dx = x2 - x1;
  const double dy = y2 - y1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1 - dMin, dMax - x1, y1 - dMin, dMax - y1};
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0.0) {
      if (q[k] < 0.0) return false;
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0.0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
  }
  const double nx1 = x1 + t0 * dx;
  const double ny1 = y1 + t0 * dy;
  x2 = x1 + t1 * dx;
  y2 = y1 + t1 * dy;
  x1 = nx1;
  y1 = ny1;
  return true;
}

}  // namespace

STilePixel TilePixelPosition(double dLatitude, double dLongitude, int32_t nZoom) {
  const STilePixel world = WorldPosition(dLatitude, dLongitude);
  const double dScale = std::ldexp(1.0, nZoom);
  return {world.x * dScale, world.y * dScale};
}

std::optional<uint32_t> ParseStrokeColour(const std::string& strColour) {
  if (strColour.size() != 7 || strColour[0] != '#') return std::nullopt;
  uint32_t nRgb = 0;
  for (size_t i = 1; i < 7; ++i) {
    const int d = HexDigit(strColour[i]);
    if (d < 0) return std::nullopt;
    nRgb = (nRgb << 4) | static_cast<uint32_t>(d);
  }
  return nRgb;
}

CLinkTileRenderer::CLinkTileRenderer(const CQXDrawLinkArray& aLinks, const LinkBox& box)
    : m_box(box) {
  m_aLinks.reserve(aLinks.GetSize());
  for (const _tagDrawLink& link : aLinks) {
    // A link whose colour is no "#rrggbb" has no pen colour and is left out.
    const std::optional<uint32_t> rgb = ParseStrokeColour(link.strokeColor);
    if (!rgb) continue;
    const STilePixel a = WorldPosition(link.lat1, link.lng1);
    const STilePixel b = WorldPosition(link.lat2, link.lng2);
    m_aLinks.push_back({a.x, a.y, b.x, b.y, *rgb, link.strokeWeight, link.bDashed});
  }
  // Grey ("#C0C0C0", green C0) before the quality colours (green FF), so the
  // unused links lie underneath; stable, so equal keys keep list order.
  std::stable_sort(m_aLinks.begin(), m_aLinks.end(), [](const SLink& a, const SLink& b) {
    return ((a.nRgb >> 8) & 0xFF) < ((b.nRgb >> 8) & 0xFF);
  });
}

bool TileMeetsBox(const LinkBox& box, int32_t nX, int32_t nY, int32_t nZoom) {
  const double dLngSpan = box[kBoxLongitudeSpan];
  const double dLatSpan = box[kBoxLatitudeSpan];
  if (!(dLngSpan > kTileSpanEpsilon) || !(dLatSpan > kTileSpanEpsilon)) return false;
  if (nZoom < 0 || nZoom > kMaxTileZoom) return false;

  const double dMinLng = box[kBoxMinLongitude];
  const double dMinLat = box[kBoxMinLatitude];
  const STilePixel P = TilePixelPosition(dMinLat, dMinLng + dLngSpan, nZoom);
  const STilePixel Q = TilePixelPosition(dMinLat + dLatSpan, dMinLng, nZoom);
  const double dBoxLeft = Q.x;
  const double dBoxRight = Q.x + std::fabs(P.x - Q.x);
  const double dBoxTop = Q.y;
  const double dBoxBottom = Q.y + std::fabs(P.y - Q.y);

  const double dTileLeft = static_cast<double>(kTileSize) * nX;
  const double dTileTop = static_cast<double>(kTileSize) * nY;
  const double dTileRight = dTileLeft + kTileSize;
  const double dTileBottom = dTileTop + kTileSize;
  if (std::min(dTileRight, dBoxRight) - std::max(dTileLeft, dBoxLeft) <= kTileSpanEpsilon)
    return false;
  if (std::min(dTileBottom, dBoxBottom) - std::max(dTileTop, dBoxTop) <= kTileSpanEpsilon)
    return false;
  return true;
}

std::optional<QImage> CLinkTileRenderer::Draw(int32_t nX, int32_t nY, int32_t nZoom,
                                              bool bSkipDistantLinks) const {
  if (!TileMeetsBox(m_box, nX, nY, nZoom)) return std::nullopt;
  const double dTileLeft = static_cast<double>(kTileSize) * nX;
  const double dTileTop = static_cast<double>(kTileSize) * nY;

  QImage image(kTileSize, kTileSize, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return std::nullopt;
  image.fill(Qt::transparent);
  QPainter painter(&image);
  const double dScale = std::ldexp(1.0, nZoom);
  for (const SLink& link : m_aLinks) {
    // Relative to the tile, in double, before anything is narrowed.
    double x1 = link.dX1 * dScale - dTileLeft;
    double y1 = link.dY1 * dScale - dTileTop;
    double x2 = link.dX2 * dScale - dTileLeft;
    double y2 = link.dY2 * dScale - dTileTop;
    const double dWidth = std::isfinite(link.dWidth) ? link.dWidth : 1.0;
    // Everything within this margin of the tile may reach into it.
    const double dMargin = std::fabs(dWidth) + 4.0;
    if (bSkipDistantLinks &&
        (std::max(x1, x2) < -dMargin || std::min(x1, x2) > kTileSize + dMargin ||
         std::max(y1, y2) < -dMargin || std::min(y1, y2) > kTileSize + dMargin)) {
      continue;
    }
    // The cut ends lie outside the tile by more than the pen width, so the
    // flat caps there are never visible.
    const double dClip = 2.0 * dMargin + 16.0;
    const double dStartX = x1;
    const double dStartY = y1;
    if (!ClipSegment(x1, y1, x2, y2, -dClip, kTileSize + dClip)) continue;
    QPen pen(QColor::fromRgb(static_cast<QRgb>(0xFF000000u | link.nRgb)));
    pen.setWidthF(dWidth);
    pen.setCapStyle(Qt::FlatCap);
    if (link.bDashed) {
      // Dashes of 8 px with gaps of 6 px, counted from the link's own start,
      // so that the pattern runs on across the tiles. Qt counts dash lengths
      // in pen widths.
      const double dPenWidth = std::max(dWidth, 1.0);
      pen.setDashPattern({8.0 / dPenWidth, 6.0 / dPenWidth});
      pen.setDashOffset(std::fmod(std::hypot(x1 - dStartX, y1 - dStartY), 14.0) / dPenWidth);
    }
    painter.setPen(pen);
    painter.drawLine(QLineF(x1, y1, x2, y2));
  }
  painter.end();
  return image;
}

std::string CLinkTileRenderer::Render(int32_t nX, int32_t nY, int32_t nZoom,
                                      bool bSkipDistantLinks) const {
  const std::optional<QImage> image = Draw(nX, nY, nZoom, bSkipDistantLinks);
  if (!image) return {};
  return EncodeTileImage(*image);
}

std::string RenderLinkTile(const CQXDrawLinkArray& aLinks, const LinkBox& box, int32_t nX,
                           int32_t nY, int32_t nZoom) {
  // The box test first, so tiles away from the nodes cost no preparation.
  if (!TileMeetsBox(box, nX, nY, nZoom)) return {};
  return CLinkTileRenderer(aLinks, box).Render(nX, nY, nZoom);
}

std::string SplitBase64Lines(const std::string& strBase64) {
  std::string strText;
  strText.reserve(strBase64.size() + (strBase64.size() / 64 + 1) * 2);
  for (size_t i = 0; i < strBase64.size(); i += 64) {
    strText.append(strBase64, i, 64);
    strText.append("\r\n");
  }
  return strText;
}

std::string EncodeTileImage(const QImage& image) {
  QByteArray png;
  QBuffer buffer(&png);
  if (!buffer.open(QIODevice::WriteOnly)) return {};
  if (!image.save(&buffer, "PNG")) return {};
  buffer.close();
  if (png.isEmpty()) return {};
  const QByteArray base64 = png.toBase64();
  return SplitBase64Lines(std::string(base64.constData(), static_cast<size_t>(base64.size())));
}

}  // namespace mw
