#pragma once
// CBalloonTip: the balloon that explains rejected input at the offending
// field: an error icon, a bold title and the text, just below the field.
// Unlike a tool tip it is not swept away by the focus change or the mouse
// release that caused the check: it stays for a reading time that grows
// with the length of its text, and goes when the planner edits the field
// again, when the field is hidden or greyed, or when another balloon
// replaces it. Clicks pass through it to what lies beneath.
#include <QFrame>
#include <QPointer>
#include <QString>
#include <QTimer>

class QLabel;

namespace mw {

class CBalloonTip : public QFrame {
  Q_OBJECT
 public:
  // Reading time: at least kMinimumShowMs, plus kMsPerCharacter for every
  // character of title and text, at most kMaximumShowMs.
  static constexpr int kMinimumShowMs = 6000;
  static constexpr int kMsPerCharacter = 60;
  static constexpr int kMaximumShowMs = 20000;

  explicit CBalloonTip(QWidget* pOwner);

  void ShowAt(QWidget* pField, const QString& strTitle, const QString& strText);
  void Dismiss();

  QWidget* Field() const { return m_pField; }
  QString Title() const;
  QString Text() const;
  // Milliseconds the balloon shown last stays.
  int ShowTimeMs() const { return m_timer.interval(); }

 protected:
  bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

 private:
  void Place();

  QLabel* m_pIcon;
  QLabel* m_pTitle;
  QLabel* m_pText;
  QPointer<QWidget> m_pField;
  QTimer m_timer;
};

}  // namespace mw
