#pragma once
// CWarningBar: the "Warning" category, shown while a run waits at the
// robustness pre-check. A picture, the warning with a link to the
// background details, and the two answers for the waiting run: "Perform
// nevertheless" and "Back to planning" (signalled; the window passes them
// on to the run).
#include <QFrame>
#include <QWidget>
#include <string>

class QPushButton;
class QTextBrowser;
class QTimer;

namespace mw {

// The picture above the text, in a sunken frame; while animated its border
// pulses so the planner sees that a run waits.
class CWarningPicture : public QFrame {
  Q_OBJECT
 public:
  explicit CWarningPicture(QWidget* pParent = nullptr);
  void StartAnimation();
  void StopAnimation();
  bool IsAnimating() const;

 protected:
  void paintEvent(QPaintEvent* pEvent) override;

 private:
  QPixmap m_picture;
  QTimer* m_pTimer;
  int m_nPhase = 0;
};

class CWarningBar : public QWidget {
  Q_OBJECT
 public:
  enum EControl : int { kGo = 1, kBack = 2, kText = 1075, kPicture = 1077 };

  explicit CWarningBar(QWidget* pParent = nullptr);

  // Captions, the short text with its link armed, and the text format
  // (creation, every showing, every language switch).
  void RefreshTexts();
  // The link: shows the details once until the next refresh.
  void ShowDetails();

  // The answers, as Decided(kDecisionPerformNevertheless) and
  // Decided(kDecisionBackToPlanning).
  void OnPerformNevertheless();
  void OnBackToPlanning();

  bool IsLinkArmed() const { return m_bLinkArmed; }
  // The text as it stands (the marker included while the link is armed).
  const std::string& Text() const { return m_strText; }

  QPushButton* GoButton() const { return m_pGo; }
  QPushButton* BackButton() const { return m_pBack; }
  QTextBrowser* TextBox() const { return m_pTextBox; }
  CWarningPicture* Picture() const { return m_pPicture; }

 signals:
  // The planner's answer; the window hands it to the run that waits at the
  // pre-check.
  void Decided(int nDecision);

 private:
  void ShowText();

  CWarningPicture* m_pPicture = nullptr;
  QTextBrowser* m_pTextBox = nullptr;
  QPushButton* m_pBack = nullptr;
  QPushButton* m_pGo = nullptr;
  bool m_bLinkArmed = true;
  std::string m_strText;
};

}  // namespace mw
