// Link tiles: which tiles are drawn, what they show, and the text they travel in.
#include "map/ui/tile_renderer.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <cmath>
#include <random>
#include <string>

namespace mw {
namespace {

// The tile that holds a world pixel.
struct STile {
  int32_t x, y;
};
STile TileOf(const STilePixel& p) {
  return {static_cast<int32_t>(std::floor(p.x / kTileSize)),
          static_cast<int32_t>(std::floor(p.y / kTileSize))};
}

QImage DecodeTileText(const std::string& strText) {
  std::string strBase64;
  for (char c : strText) {
    if (c != '\r' && c != '\n') strBase64 += c;
  }
  return QImage::fromData(QByteArray::fromBase64(QByteArray(
                              strBase64.data(), static_cast<qsizetype>(strBase64.size()))),
                          "PNG");
}

QRgb PixelAt(const QImage& image, const STilePixel& world, const STile& tile) {
  return image.pixel(
      static_cast<int>(std::floor(world.x - static_cast<double>(tile.x) * kTileSize)),
      static_cast<int>(std::floor(world.y - static_cast<double>(tile.y) * kTileSize)));
}

// Two nodes and one green link along a diagonal of the box.
class TileRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_aLinks.Add(_tagDrawLink(48.0, 9.0, 48.2, 9.3, "#00ff00", 1.0, 3.0));
    m_box = {9.0f, 48.0f, 0.3f, 0.2f};
  }
  CQXDrawLinkArray m_aLinks;
  LinkBox m_box;
};

TEST_F(TileRendererTest, TileOnTheLinkShowsItOnTransparentGround) {
  const int32_t nZoom = 9;
  const STilePixel mid = TilePixelPosition(48.1, 9.15, nZoom);
  const STile tile = TileOf(mid);
  const std::string strText = RenderLinkTile(m_aLinks, m_box, tile.x, tile.y, nZoom);
  ASSERT_FALSE(strText.empty());

  const QImage image = DecodeTileText(strText);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.width(), 256);
  EXPECT_EQ(image.height(), 256);
  EXPECT_TRUE(image.hasAlphaChannel());
  // On the line (the mid point lies on the straight line in pixel space only
  // approximately, so look at the pixel of the projected mid point of both ends).
  const STilePixel a = TilePixelPosition(48.0, 9.0, nZoom);
  const STilePixel b = TilePixelPosition(48.2, 9.3, nZoom);
  const STilePixel onLine{(a.x + b.x) / 2, (a.y + b.y) / 2};
  ASSERT_EQ(TileOf(onLine).x, tile.x);
  ASSERT_EQ(TileOf(onLine).y, tile.y);
  EXPECT_EQ(PixelAt(image, onLine, tile), qRgba(0, 255, 0, 255));
  // Away from it: fully transparent.
  const STilePixel away{onLine.x + 20, onLine.y + 20};
  if (TileOf(away).x == tile.x && TileOf(away).y == tile.y) {
    EXPECT_EQ(qAlpha(PixelAt(image, away, tile)), 0);
  }
  EXPECT_EQ(qAlpha(image.pixel(0, 0)) + qAlpha(image.pixel(255, 255)) +
                qAlpha(image.pixel(0, 255)) + qAlpha(image.pixel(255, 0)),
            0);
}

TEST_F(TileRendererTest, TextComesInLinesOfSixtyFourWithCrLf) {
  const int32_t nZoom = 9;
  const STile tile = TileOf(TilePixelPosition(48.1, 9.15, nZoom));
  const std::string strText = RenderLinkTile(m_aLinks, m_box, tile.x, tile.y, nZoom);
  ASSERT_GE(strText.size(), 4u);
  ASSERT_EQ(strText.substr(strText.size() - 2), "\r\n");
  size_t nPos = 0;
  while (nPos < strText.size()) {
    const size_t nEnd = strText.find("\r\n", nPos);
    ASSERT_NE(nEnd, std::string::npos);
    const size_t nLength = nEnd - nPos;
    const bool bLast = nEnd + 2 == strText.size();
    if (bLast) {
      EXPECT_GE(nLength, 1u);
      EXPECT_LE(nLength, 64u);
    } else {
      EXPECT_EQ(nLength, 64u) << "line at " << nPos;
    }
    EXPECT_EQ(
        strText.substr(nPos, nLength)
            .find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
        std::string::npos);
    nPos = nEnd + 2;
  }
}

TEST(TileText, SplitsIntoLines) {
  EXPECT_EQ(SplitBase64Lines(""), "");
  EXPECT_EQ(SplitBase64Lines("QUJD"), "QUJD\r\n");
  const std::string str64(64, 'A');
  EXPECT_EQ(SplitBase64Lines(str64), str64 + "\r\n");
  EXPECT_EQ(SplitBase64Lines(str64 + str64 + "QQ=="), str64 + "\r\n" + str64 + "\r\nQQ==\r\n");
}

TEST_F(TileRendererTest, TilesAwayFromTheBoxAreEmpty) {
  const int32_t nZoom = 9;
  const STile tile = TileOf(TilePixelPosition(48.1, 9.15, nZoom));
  const STile aOutside[] = {
      {tile.x + 5, tile.y}, {tile.x - 5, tile.y}, {tile.x, tile.y + 5}, {tile.x, tile.y - 5}};
  for (const STile& t : aOutside) {
    EXPECT_EQ(RenderLinkTile(m_aLinks, m_box, t.x, t.y, nZoom), "") << t.x << "," << t.y;
  }
  // Zoom levels outside the served range.
  EXPECT_EQ(RenderLinkTile(m_aLinks, m_box, 0, 0, -1), "");
  EXPECT_EQ(RenderLinkTile(m_aLinks, m_box, 0, 0, kMaxTileZoom + 1), "");
}

// A box without area draws nothing at any zoom, even on the tile that holds
// the link.
TEST_F(TileRendererTest, ZeroSpanBoxDrawsNothing) {
  const LinkBox aBoxes[] = {
      {9.0f, 48.0f, 0.3f, 0.0f},  // all nodes on one latitude
      {9.0f, 48.0f, 0.0f, 0.2f},  // all on one longitude
      {9.0f, 48.0f, 0.0f, 0.0f},  // one node
      kEmptyLinkBox,
  };
  for (const LinkBox& box : aBoxes) {
    for (int32_t nZoom = 0; nZoom <= 18; ++nZoom) {
      const STile tile = TileOf(TilePixelPosition(48.0, 9.0, nZoom));
      EXPECT_EQ(RenderLinkTile(m_aLinks, box, tile.x, tile.y, nZoom), "") << nZoom;
    }
  }
}

// Grey links lie underneath coloured ones, whatever their list order.
TEST(TileRenderer, GreyLinksAreDrawnUnderneath) {
  CQXDrawLinkArray aLinks;
  // Coloured first, grey second, both on the same horizontal line.
  aLinks.Add(_tagDrawLink(48.1, 9.0, 48.1, 9.3, "#ffff00", 1.0, 3.0));
  aLinks.Add(_tagDrawLink(48.1, 9.0, 48.1, 9.3, "#C0C0C0", 1.0, 9.0));
  const LinkBox box{9.0f, 48.0f, 0.3f, 0.2f};
  const int32_t nZoom = 10;
  const STilePixel mid = TilePixelPosition(48.1, 9.15, nZoom);
  const STile tile = TileOf(mid);
  const QImage image = DecodeTileText(RenderLinkTile(aLinks, box, tile.x, tile.y, nZoom));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(PixelAt(image, mid, tile), qRgba(255, 255, 0, 255));
  // The wider grey line shows beside the yellow one.
  EXPECT_EQ(PixelAt(image, {mid.x, mid.y + 3.5}, tile), qRgba(0xC0, 0xC0, 0xC0, 255));
}

// Widths are pixels: a vertical line of weight 5 covers 5 columns.
TEST(TileRenderer, PenWidthIsStrokeWeight) {
  CQXDrawLinkArray aLinks;
  aLinks.Add(_tagDrawLink(48.0, 9.1, 48.2, 9.1, "#40ff00", 1.0, 5.0));
  const LinkBox box{9.0f, 48.0f, 0.3f, 0.2f};
  const int32_t nZoom = 10;
  const STilePixel mid = TilePixelPosition(48.1, 9.1, nZoom);
  const STile tile = TileOf(mid);
  const QImage image = DecodeTileText(RenderLinkTile(aLinks, box, tile.x, tile.y, nZoom));
  ASSERT_FALSE(image.isNull());
  const int nRow = static_cast<int>(std::floor(mid.y - static_cast<double>(tile.y) * kTileSize));
  int nCovered = 0;
  for (int x = 0; x < kTileSize; ++x) {
    if (image.pixel(x, nRow) == qRgba(0x40, 0xff, 0x00, 255)) ++nCovered;
  }
  EXPECT_EQ(nCovered, 5);
}

// A dashed link leaves gaps of 6 px between dashes of 8 px along its line,
// and its pattern runs on across the border of two tiles.
TEST(TileRenderer, DashedLinksHaveGapsThatRunOnAcrossTiles) {
  CQXDrawLinkArray aLinks;
  _tagDrawLink link(48.1, 9.0, 48.1, 9.3, "#a000c0", 1.0, 3.0);
  link.bDashed = true;
  aLinks.Add(link);
  const LinkBox box{9.0f, 48.0f, 0.3f, 0.2f};
  const int32_t nZoom = 12;  // the box spans more than three tiles
  const STilePixel mid = TilePixelPosition(48.1, 9.15, nZoom);
  const STile tile = TileOf(mid);
  const CLinkTileRenderer renderer(aLinks, box);
  // The covered columns of the line's row, in world pixels, over two tiles.
  std::vector<bool> aCovered;
  for (const int32_t nX : {tile.x, tile.x + 1}) {
    const std::optional<QImage> image = renderer.Draw(nX, tile.y, nZoom);
    ASSERT_TRUE(image.has_value());
    const int nRow = static_cast<int>(std::floor(mid.y - static_cast<double>(tile.y) * kTileSize));
    for (int x = 0; x < kTileSize; ++x) aCovered.push_back(qAlpha(image->pixel(x, nRow)) > 128);
  }
  // Runs of covered and open columns, without the partial first run and
  // the last two (the line ends inside the second tile).
  std::vector<int> aRuns;
  size_t k = 1;
  while (k < aCovered.size() && aCovered[k] == aCovered[0]) ++k;
  while (k < aCovered.size()) {
    size_t e = k;
    while (e < aCovered.size() && aCovered[e] == aCovered[k]) ++e;
    if (e < aCovered.size())
      aRuns.push_back(aCovered[k] ? static_cast<int>(e - k) : -static_cast<int>(e - k));
    k = e;
  }
  ASSERT_GT(aRuns.size(), 30u);  // 512 columns hold about 36 dashes and gaps
  aRuns.resize(aRuns.size() - 2);
  for (const int n : aRuns) {
    if (n > 0) {
      EXPECT_NEAR(n, 8, 1);
    }
    if (n < 0) {
      EXPECT_NEAR(-n, 6, 1);
    }
  }
  // A solid link of the same kind covers the whole row.
  aLinks[0].bDashed = false;
  const std::optional<QImage> solid = CLinkTileRenderer(aLinks, box).Draw(tile.x, tile.y, nZoom);
  ASSERT_TRUE(solid.has_value());
  const int nRow = static_cast<int>(std::floor(mid.y - static_cast<double>(tile.y) * kTileSize));
  for (int x = 0; x < kTileSize; ++x) EXPECT_GT(qAlpha(solid->pixel(x, nRow)), 128) << x;
}

// At the deepest zoom levels the world has 2^38 pixels; a line must still
// land on its own pixel row (single-precision world pixels would be off by
// dozens of pixels there).
TEST(TileRenderer, DeepZoomKeepsLinesInPlace) {
  const double dLat = 48.123456;
  CQXDrawLinkArray aLinks;
  aLinks.Add(_tagDrawLink(dLat, 9.0, dLat, 9.3, "#00ff00", 1.0, 1.0));
  const LinkBox box{9.0f, 48.0f, 0.3f, 0.2f};
  for (int32_t nZoom : {16, 20, 24, 30}) {
    const STilePixel p = TilePixelPosition(dLat, 9.123456, nZoom);
    const STile tile = TileOf(p);
    const std::optional<QImage> image = CLinkTileRenderer(aLinks, box).Draw(tile.x, tile.y, nZoom);
    ASSERT_TRUE(image.has_value()) << nZoom;
    const int nRow = static_cast<int>(std::floor(p.y - static_cast<double>(tile.y) * kTileSize));
    const int nCol = static_cast<int>(std::floor(p.x - static_cast<double>(tile.x) * kTileSize));
    int nFoundRow = -1;
    for (int y = 0; y < kTileSize; ++y) {
      if (qAlpha(image->pixel(nCol, y)) != 0) nFoundRow = y;
    }
    EXPECT_LE(std::abs(nFoundRow - nRow), 1) << "zoom " << nZoom;
  }
}

// Leaving out the links that miss the tile gives the same picture.
TEST(TileRenderer, SkippingDistantLinksKeepsThePicture) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> lat(47.5, 48.5);
  std::uniform_real_distribution<double> lng(8.5, 9.5);
  std::uniform_real_distribution<double> weight(1.0, 6.0);
  const char* aColours[] = {"#C0C0C0", "#00ff00", "#80ff00", "#ffff00"};
  CQXDrawLinkArray aLinks;
  for (int k = 0; k < 400; ++k) {
    aLinks.Add(
        _tagDrawLink(lat(rng), lng(rng), lat(rng), lng(rng), aColours[k % 4], 1.0, weight(rng)));
  }
  const CLinkTileRenderer renderer(aLinks, LinkBox{8.5f, 47.5f, 1.0f, 1.0f});
  for (int32_t nZoom : {8, 11, 14}) {
    const STile centre = TileOf(TilePixelPosition(48.0, 9.0, nZoom));
    int nDrawn = 0;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const std::optional<QImage> a = renderer.Draw(centre.x + dx, centre.y + dy, nZoom, true);
        const std::optional<QImage> b = renderer.Draw(centre.x + dx, centre.y + dy, nZoom, false);
        ASSERT_EQ(a.has_value(), b.has_value());
        if (!a) continue;
        ++nDrawn;
        EXPECT_TRUE(*a == *b) << "zoom " << nZoom << " dx " << dx << " dy " << dy;
      }
    }
    EXPECT_GE(nDrawn, 1) << nZoom;
  }
}

TEST(TileRenderer, LinksWithoutAValidColourAreLeftOut) {
  EXPECT_EQ(ParseStrokeColour("#C0c0C0"), 0xC0C0C0u);
  EXPECT_EQ(ParseStrokeColour("#00ff00"), 0x00FF00u);
  for (const char* psz : {"", "#", "C0C0C0", "#C0C0C", "#C0C0C0F", "#G0C0C0", "red"}) {
    EXPECT_FALSE(ParseStrokeColour(psz).has_value()) << psz;
  }
  CQXDrawLinkArray aLinks;
  aLinks.Add(_tagDrawLink(48.0, 9.0, 48.2, 9.3, "green", 1.0, 3.0));
  aLinks.Add(_tagDrawLink(48.0, 9.0, 48.2, 9.3, "#ffff00", 1.0, 3.0));
  EXPECT_EQ(CLinkTileRenderer(aLinks, LinkBox{9.0f, 48.0f, 0.3f, 0.2f}).LinkCount(), 1u);
}

}  // namespace
}  // namespace mw
