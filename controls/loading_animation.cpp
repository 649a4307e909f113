/*
 * Paints a small busy indicator from images drawn once in the constructor. While the timer runs,
 * each timeout advances the frame number and asks for a repaint; paintEvent draws that frame, or
 * nothing once the timer is stopped.
 */
#include "controls/loading_animation.h"

#include <QPainter>

namespace mw {

namespace {
constexpr int kFrameSize = 16;
constexpr int kFrames = 8;
}  // namespace

CLoadingAnimation::CLoadingAnimation(QWidget* pParent) : QWidget(pParent) {
  // Eight frames of a ring of dots with one bright dot walking round.
  for (int f = 0; f < kFrames; ++f) {
    QImage img(kFrameSize, kFrameSize, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(kFrameSize / 2.0, kFrameSize / 2.0);
    for (int d = 0; d < kFrames; ++d) {
      // Steps since dot d was the bright one; adding kFrames keeps the remainder from going
      // negative. In frame 2, dot 2 has age 0 and alpha 255, dot 3 age 7 and alpha 59.
      const int nAge = (f - d + kFrames) % kFrames;
      QColor c(0x20, 0x60, 0xc0);
      c.setAlpha(255 - nAge * 28);
      p.setBrush(c);
      p.setPen(Qt::NoPen);
      p.save();
      p.rotate(360.0 * d / kFrames);
      p.drawEllipse(QPointF(0, -5.5), 1.8, 1.8);
      p.restore();
    }
    m_aFrames.push_back(img);
  }
  connect(&m_timer, &QTimer::timeout, this, [this] {
    m_nFrame = (m_nFrame + 1) % FrameCount();
    update();
  });
  setFixedSize(sizeHint());
}

// Starting again while running restarts at frame 0 with the new interval.
void CLoadingAnimation::Start(int nIntervalMs) {
  if (nIntervalMs <= 0) {
    Stop();
    return;
  }
  m_nFrame = 0;
  m_timer.start(nIntervalMs);
  update();
}

void CLoadingAnimation::Stop() {
  m_timer.stop();
  update();
}

void CLoadingAnimation::paintEvent(QPaintEvent*) {
  if (!m_timer.isActive()) return;
  QPainter p(this);
  p.drawImage(QPoint((width() - kFrameSize) / 2, (height() - kFrameSize) / 2),
              m_aFrames[static_cast<size_t>(m_nFrame)]);
}

}  // namespace mw
