#pragma once
// CLoadingAnimation: the status-bar pane that shows the loading animation
// while the map page loads: 16 x 16 frames drawn in turn at a fixed frame
// interval (500 ms in the main window); empty while stopped.
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <vector>

namespace mw {

class CLoadingAnimation : public QWidget {
  Q_OBJECT
 public:
  explicit CLoadingAnimation(QWidget* pParent = nullptr);
  // nIntervalMs <= 0 stops the animation.
  void Start(int nIntervalMs);
  void Stop();
  bool IsRunning() const { return m_timer.isActive(); }
  int Frame() const { return m_nFrame; }
  int FrameCount() const { return static_cast<int>(m_aFrames.size()); }
  QSize sizeHint() const override { return {20, 16}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  std::vector<QImage> m_aFrames;
  QTimer m_timer;
  int m_nFrame = 0;
};

}  // namespace mw
