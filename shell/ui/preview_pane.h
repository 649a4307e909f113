#pragma once
// CPreviewPane: the output pane, first tab of the lower tab view. Shows the
// report of the map tab that is active in the upper tab view (group 0 the
// planning map, group 1 the analysis map), built in the current language
// from the output text model each time it is refreshed.
#include <QFont>
#include <QString>
#include <QWidget>
#include <functional>

namespace mw {

class CPreviewPane : public QWidget {
  Q_OBJECT
 public:
  // fnActiveGroup answers which group to show (the active upper tab).
  explicit CPreviewPane(std::function<int()> fnActiveGroup, QWidget* pParent = nullptr);
  ~CPreviewPane() override;

  // Rebuilds the text from the active group and redraws; a group that was
  // never used leaves the text as it is. UI thread only.
  void RefreshOutput();
  // Safe from any thread: the refresh runs on the pane's thread.
  void PostRefresh();
  const QString& Text() const { return m_strText; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  std::function<int()> m_fnActiveGroup;
  QString m_strText;
  QFont m_uiFont;
};

}  // namespace mw
