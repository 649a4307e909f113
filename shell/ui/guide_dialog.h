#pragma once
// CSplashScreen: the quick start guide window. It opens on a title page
// (bands, logo, product name); "Launch" leads to three annotated pictures of
// the program, paged with two arrows, with three dots and a step line under
// them. A check box writes the setting that shows the guide at start-up.
// Close and Escape only hide the window, so page and step survive until it
// is shown again.
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QSize>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QElapsedTimer;
class QPushButton;
class QRadioButton;
class QTimer;

namespace mw {

// The decoded pictures of one guide. Decoding is safe on any thread (QImage
// does not touch the window system), so a guide can be prepared off the
// user-interface thread.
struct SGuidePictures {
  std::array<QImage, 3> m_aGerman;  // steps 1..3 with German callouts
  std::array<QImage, 3> m_aOther;   // the same with English callouts
  QImage m_logo;
};
// Decodes step1_deu.png ... step3_deu.png, logo.png, step1_eng.png ...
// step3_eng.png below strFolder, in that order; nothing when one of them is
// missing or does not decode.
std::optional<SGuidePictures> LoadGuidePictures(
    const QString& strFolder = QStringLiteral(":/guide"));

// What the guide takes from the program; tests replace each part.
struct SGuideEnvironment {
  std::function<QString()> m_fnLanguage;  // "deu" or "eng"; read at every repaint
  std::function<void(int nShowSplash)> m_fnWriteShowSplash;  // the "ShowSplash" setting
  std::function<void(const QString& strLine)> m_fnLog;       // the diagnostic log
  std::function<QSize()> m_fnScreenSize;                     // pixels; unset: the primary screen
};
// The environment of the desktop program: the application's language code,
// settings and log file.
SGuideEnvironment ApplicationGuideEnvironment();

// Control 1128: the step line, "Step n of 3" centred in black on the button
// face, painted without erasing its background first.
class CSplashStepStatic : public QWidget {
  Q_OBJECT
 public:
  explicit CSplashStepStatic(QWidget* pParent);
  void SetStep(int nStep, int nCount);
  QString Text() const;

 protected:
  void paintEvent(QPaintEvent* pEvent) override;

 private:
  int m_nStep = 1;
  int m_nCount = 3;
};

// Controls 1131 and 1132: a clickable arrow with the hand cursor.
class CSplashLeftRightStatic : public QLabel {
  Q_OBJECT
 public:
  CSplashLeftRightStatic(bool bRight, QWidget* pParent);

 signals:
  void Clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* pEvent) override;
};

class CSplashPictureArea;

class CSplashScreen : public QDialog {
  Q_OBJECT
 public:
  // Control numbers of the template, also the controls' object names
  // ("ctl1137" ...).
  enum EControl : int {
    kClose = 1,
    kDontShow = 1125,
    kPictureArea = 1127,
    kStepLine = 1128,
    kPrevious = 1131,
    kNext = 1132,
    kDot1 = 1133,
    kDot2 = 1134,
    kDot3 = 1135,
    kLaunch = 1137,
  };

  // pPictures empty: the pictures could not be loaded; the window then stays
  // as its template has it (no labels, no step controls).
  CSplashScreen(SGuideEnvironment env, std::optional<SGuidePictures> pictures,
                QWidget* pParent = nullptr);
  ~CSplashScreen() override;

  // Sets the four labels again in the current language and repaints.
  void Relabel();

  bool InStepsMode() const { return m_bStepsMode; }
  int StepCounter() const { return m_nCounter; }
  // 1, 2 or 3.
  int ShownStep() const { return m_nCounter % 3 + 1; }
  int CheckedDot() const;
  double Scale() const { return m_fXScale; }
  bool HasPictures() const { return m_pictures.has_value(); }
  // The picture shown for the step in the current language (null on the
  // title page).
  const QImage* StepPicture() const;
  // True while a slide between two pictures is under way.
  bool IsSliding() const;
  QWidget* Control(int nId) const;

  // The commands of the buttons and arrows.
  void OnNext();
  void OnPrevious();
  void OnLaunch();

 signals:
  void VisibilityChanged(bool bVisible);

 protected:
  void showEvent(QShowEvent* pEvent) override;
  void hideEvent(QHideEvent* pEvent) override;

 private:
  friend class CSplashPictureArea;
  void CreateControls();
  void FitToScreen(QSize screen);
  void FitCheckBoxText();
  void PlaceBottomRow();
  void PlaceStepRow();
  void CheckDot(int nIndex);
  void CaptureOldPicture();
  void StartPageChange();
  QString Language() const;
  QImage ComposeTitlePage(QSize size) const;
  QImage ComposeFrame(QSize size, int nOffset) const;

  SGuideEnvironment m_env;
  std::optional<SGuidePictures> m_pictures;
  int m_nCounter = 0;
  bool m_bStepsMode = false;
  bool m_bSlideBack = false;  // false after Next, true after Previous
  double m_fXScale = 1.0;
  double m_fYScale = 1.0;

  CSplashPictureArea* m_pArea = nullptr;
  CSplashStepStatic* m_pStepLine = nullptr;
  CSplashLeftRightStatic* m_pPrevious = nullptr;
  CSplashLeftRightStatic* m_pNext = nullptr;
  std::array<QRadioButton*, 3> m_aDots{};
  QCheckBox* m_pDontShow = nullptr;
  QPushButton* m_pClose = nullptr;
  QPushButton* m_pLaunch = nullptr;

  // The slide: the old picture (the area's content inset by 5 pixels when
  // the page changed) and the offset reached so far.
  QImage m_oldPicture;
  int m_nSlideOffset = -1;  // -1: no slide, the new picture fills the frame
  QTimer* m_pSlideTimer = nullptr;
  std::unique_ptr<QElapsedTimer> m_pSlideClock;
  // The step picture scaled to the frame, kept while picture and size stay.
  mutable QImage m_scaledPicture;
  mutable const QImage* m_pScaledFrom = nullptr;
};

}  // namespace mw
