// Draws the map page's pictures at build time: the four 26 x 26 marker
// badges and the neutral grid tile of the offline map source.
//   mw_make_icons OUTPUT_FOLDER
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

#include "text/qt/qstring_utf8.h"

namespace {

// A round badge with a radio-wave symbol: a mast dot and two pairs of arcs.
QImage Badge(const QColor& fill, const QColor& symbol, bool bHazardRing) {
  QImage img(26, 26, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF outer(1.0, 1.0, 24.0, 24.0);
  if (bHazardRing) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 69, 0));  // orange-red ring
    p.drawEllipse(outer);
    p.setBrush(fill);
    p.setPen(QPen(QColor(0, 0, 0, 90), 0.8));
    p.drawEllipse(outer.adjusted(3.5, 3.5, -3.5, -3.5));
  } else {
    p.setBrush(fill);
    p.setPen(QPen(QColor(0, 0, 0, 110), 1.0));
    p.drawEllipse(outer.adjusted(1.0, 1.0, -1.0, -1.0));
  }
  const QPointF c(13.0, 13.0);
  p.setBrush(symbol);
  p.setPen(Qt::NoPen);
  p.drawEllipse(c, 1.8, 1.8);
  QPen wave(symbol, 1.5);
  wave.setCapStyle(Qt::RoundCap);
  p.setPen(wave);
  p.setBrush(Qt::NoBrush);
  for (const double r : {4.5, 7.5}) {
    const QRectF arc(c.x() - r, c.y() - r, 2 * r, 2 * r);
    p.drawArc(arc, -45 * 16, 90 * 16);  // right
    p.drawArc(arc, 135 * 16, 90 * 16);  // left
  }
  p.setPen(QPen(symbol, 1.6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(13.0, 14.5), QPointF(13.0, 20.0));  // mast
  return img;
}

// The offline tile: light neutral ground with a grid every 32 px and a
// stronger line at the tile border.
QImage GridTile() {
  QImage img(256, 256, QImage::Format_ARGB32);
  img.fill(QColor(236, 236, 230));
  QPainter p(&img);
  p.setPen(QPen(QColor(212, 212, 204), 1.0));
  for (int i = 32; i < 256; i += 32) {
    p.drawLine(i, 0, i, 255);
    p.drawLine(0, i, 255, i);
  }
  p.setPen(QPen(QColor(170, 170, 160), 1.0));
  p.drawLine(0, 0, 255, 0);
  p.drawLine(0, 0, 0, 255);
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mw_make_icons OUTPUT_FOLDER\n");
    return 2;
  }
  const QString strDir = mw::ToQ(argv[1]);
  QDir().mkpath(strDir);
  const QColor lightBlue(79, 172, 232), white(255, 255, 255);
  const QColor lightGrey(214, 214, 214), darkGrey(80, 80, 80);
  const struct {
    const char* pszName;
    QImage img;
  } aOut[] = {
      {"aggregation.png", Badge(lightBlue, white, false)},
      {"ordinary.png", Badge(lightGrey, darkGrey, false)},
      {"aggregation_hazard.png", Badge(lightBlue, white, true)},
      {"ordinary_hazard.png", Badge(lightGrey, darkGrey, true)},
      {"grid.png", GridTile()},
  };
  for (const auto& o : aOut) {
    const QString strPath = strDir + QLatin1Char('/') + QLatin1String(o.pszName);
    if (!o.img.save(strPath, "PNG")) {
      std::fprintf(stderr, "mw_make_icons: cannot write %s\n", qPrintable(strPath));
      return 1;
    }
  }
  return 0;
}
