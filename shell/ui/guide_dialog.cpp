/*
 * Shows the short help in a window of its own: a title page, then, after Launch, three step
 * pictures that the arrows turn in a circle. The constructor places the controls from a template
 * and shrinks them to fit a small screen. To change the page, the handlers capture the shown
 * picture, move the counter and the dots, and let StartPageChange either run a timed slide or
 * jump. The picture area composes its image from the mode, the counter, the captured picture and
 * the slide offset, so the capture has to come before the counter or the mode changes.
 */
#include "shell/ui/guide_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCursor>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "panels/ui_text.h"
#include "shell/ui/app_settings.h"
#include "shell/ui/meshwright_app.h"
#include "text/string_store.h"

namespace mw {

namespace {

// The template's units are those of the 8-point dialog font at 96 dots per
// inch: 6 pixels per 4 horizontal units, 13 pixels per 8 vertical units.
constexpr int kBaseUnitX = 6;
constexpr int kBaseUnitY = 13;
// In dialog units; 747 by 519 become 1120 by 843 pixels, both truncated.
constexpr int kTemplateWidth = 747;
constexpr int kTemplateHeight = 519;
// A slide takes about this long, whatever the width of the picture.
constexpr int kSlideMs = 260;
// The interval sets how often the slide is redrawn, not its speed: the position follows the
// elapsed time.
constexpr int kSlideTickMs = 10;
// Offsets are rounded down to a multiple of this many pixels, and a tick moves the picture by at
// least this much.
constexpr int kSlideStep = 5;

const QColor kBandGrey(143, 153, 162);
const QColor kBandLight(229, 232, 235);
const QColor kDarkRed(153, 0, 0);

QRect DialogUnits(int x, int y, int w, int h) {
  // Multiplied before dividing, so that only the final result is truncated: x = 287 gives 1722 / 4
  // = 430, and a height of 17 gives 221 / 8 = 27.
  return QRect(x * kBaseUnitX / 4, y * kBaseUnitY / 8, w * kBaseUnitX / 4, h * kBaseUnitY / 8);
}

struct STemplateControl {
  int m_nId;
  QRect m_rect;  // dialog units
};

// Every control with its place in the template, in the order in which the
// fit to the screen moves (and logs) them.
const STemplateControl kFitOrder[] = {
    {CSplashScreen::kClose, {287, 494, 172, 17}},
    {CSplashScreen::kDot1, {336, 469, 16, 10}},
    {CSplashScreen::kDot2, {365, 469, 16, 10}},
    {CSplashScreen::kDot3, {394, 469, 16, 10}},
    {CSplashScreen::kNext, {437, 469, 21, 20}},
    {CSplashScreen::kStepLine, {534, 494, 184, 13}},
    {CSplashScreen::kDontShow, {13, 494, 219, 13}},
    {CSplashScreen::kPrevious, {287, 469, 21, 20}},
    {CSplashScreen::kPictureArea, {13, 13, 720, 447}},
    {CSplashScreen::kLaunch, {561, 494, 172, 17}},
};

QPixmap ArrowPixmap(bool bRight) {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kDarkRed);
  painter.drawEllipse(QRectF(1, 1, 30, 30));
  painter.setBrush(Qt::white);
  const QPolygonF right({QPointF(12, 8), QPointF(23, 16), QPointF(12, 24)});
  // The right arrow mirrored about the middle of the 32-pixel picture: 12 becomes 20 and 23
  // becomes 9.
  const QPolygonF left({QPointF(20, 8), QPointF(9, 16), QPointF(20, 24)});
  painter.drawPolygon(bRight ? right : left);
  return pixmap;
}

// A control centred vertically on nMiddle (its top truncated).
void CentreOnHeight(QWidget* pWidget, int nMiddle) {
  pWidget->move(pWidget->x(), nMiddle - pWidget->height() / 2);
}
void CentreOn(QWidget* pWidget, int nCentreX, int nMiddle) {
  pWidget->move(nCentreX - pWidget->width() / 2, nMiddle - pWidget->height() / 2);
}

}  // namespace

// ---------------------------------------------------------------------------

std::optional<SGuidePictures> LoadGuidePictures(const QString& strFolder) {
  // All or nothing: one picture that is missing or cannot be decoded yields nullopt, so the guide
  // can rely on the full set once it has one.
  SGuidePictures pictures;
  auto load = [&strFolder](const char* pszName, QImage& rImage) {
    QFile file(strFolder + QLatin1Char('/') + QLatin1String(pszName));
    if (!file.open(QIODevice::ReadOnly)) return false;
    // The resource's bytes are read whole and decoded from memory.
    return rImage.loadFromData(file.readAll(), "PNG") && !rImage.isNull();
  };
  static const char* const kGerman[] = {"step1_deu.png", "step2_deu.png", "step3_deu.png"};
  static const char* const kOther[] = {"step1_eng.png", "step2_eng.png", "step3_eng.png"};
  for (int i = 0; i < 3; ++i) {
    if (!load(kGerman[i], pictures.m_aGerman[static_cast<size_t>(i)])) return std::nullopt;
  }
  if (!load("logo.png", pictures.m_logo)) return std::nullopt;
  for (int i = 0; i < 3; ++i) {
    if (!load(kOther[i], pictures.m_aOther[static_cast<size_t>(i)])) return std::nullopt;
  }
  return pictures;
}

// The functions look up the application when they are called, not when they are made. Without one,
// the language comes from the string store, and writing the setting and logging do nothing.
SGuideEnvironment ApplicationGuideEnvironment() {
  SGuideEnvironment env;
  env.m_fnLanguage = [] {
    CMeshwrightApp* pApp = CMeshwrightApp::Instance();
    return pApp ? pApp->LanguageCode() : ToQ(StringStore().LanguageCode());
  };
  env.m_fnWriteShowSplash = [](int nValue) {
    if (CMeshwrightApp* pApp = CMeshwrightApp::Instance()) {
      pApp->Settings().setValue(QLatin1String(kSettingsGroup) + QStringLiteral("/ShowSplash"),
                                nValue);
      // Written to permanent storage at once instead of at some later time chosen by QSettings.
      pApp->Settings().sync();
    }
  };
  env.m_fnLog = [](const QString& strLine) {
    if (CMeshwrightApp* pApp = CMeshwrightApp::Instance()) pApp->LogLine(strLine);
  };
  return env;
}

// ---------------------------------------------------------------------------

CSplashStepStatic::CSplashStepStatic(QWidget* pParent) : QWidget(pParent) {
  // The line paints every pixel itself; nothing is erased beneath it.
  setAttribute(Qt::WA_OpaquePaintEvent);
  QFont font = this->font();
  font.setWeight(QFont::Medium);
  setFont(font);
}

void CSplashStepStatic::SetStep(int nStep, int nCount) {
  m_nStep = nStep;
  m_nCount = nCount;
  // The text is painted by hand, so assistive technology learns it through the accessible name,
  // which has to follow each step.
  setAccessibleName(Text());
  update();
}

QString CSplashStepStatic::Text() const {
  return LocalisedFormat("IDS_SPLASH_STEPS", m_nStep, m_nCount);
}

void CSplashStepStatic::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The whole rectangle has to be filled, since Qt does not clear the background of an opaque
  // widget and the previous text would remain.
  painter.fillRect(rect(), palette().color(QPalette::Button));
  painter.setPen(Qt::black);
  painter.drawText(rect(), Qt::AlignCenter, Text());
}

CSplashLeftRightStatic::CSplashLeftRightStatic(bool bRight, QWidget* pParent) : QLabel(pParent) {
  setPixmap(ArrowPixmap(bRight));
  setAlignment(Qt::AlignCenter);
  setCursor(Qt::PointingHandCursor);
}

void CSplashLeftRightStatic::mouseReleaseEvent(QMouseEvent* pEvent) {
  // QLabel has no click signal of its own. Releasing the left button outside the label emits
  // nothing, so a press can be taken back by dragging away.
  QLabel::mouseReleaseEvent(pEvent);
  if (pEvent->button() == Qt::LeftButton && rect().contains(pEvent->position().toPoint()))
    emit Clicked();
}

// Controls 1133 to 1135: display only, they take no clicks and no focus.
// They are not disabled, because a disabled radio button hides its check
// mark in most styles and the current step would not show.
class CSplashDot : public QRadioButton {
 public:
  using QRadioButton::QRadioButton;

 protected:
  // No point counts as a hit, so the mouse cannot check a dot, while setChecked() from the guide
  // still works.
  bool hitButton(const QPoint&) const override { return false; }
};

// The picture area (control 1127): the title page or the step pictures,
// each frame composed off-screen and drawn in one piece.
class CSplashPictureArea : public QWidget {
 public:
  explicit CSplashPictureArea(CSplashScreen* pGuide) : QWidget(pGuide), m_pGuide(pGuide) {
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // Has to come first, because composing the title page reads the pictures without a test. The
    // placeholder fills the whole area, as an opaque widget must.
    if (!m_pGuide->m_pictures) {
      painter.fillRect(rect(), palette().color(QPalette::Window));
      painter.setPen(palette().color(QPalette::Mid));
      painter.drawRect(rect().adjusted(0, 0, -1, -1));
      return;
    }
    // A slide offset of -1 means that no slide is running and the step picture is drawn in place.
    QImage frame = m_pGuide->m_bStepsMode ? m_pGuide->ComposeFrame(size(), m_pGuide->m_nSlideOffset)
                                          : m_pGuide->ComposeTitlePage(size());
    painter.drawImage(0, 0, frame);
  }

 private:
  CSplashScreen* m_pGuide;
};

// ---------------------------------------------------------------------------

CSplashScreen::CSplashScreen(SGuideEnvironment env, std::optional<SGuidePictures> pictures,
                             QWidget* pParent)
    : QDialog(pParent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowStaysOnTopHint),
      m_env(std::move(env)),
      m_pictures(std::move(pictures)),
      m_pSlideClock(std::make_unique<QElapsedTimer>()) {
  setObjectName(QStringLiteral("CSplashScreen"));
  setModal(false);
  // A window of its own that does not keep the program running once the
  // main window has closed.
  setAttribute(Qt::WA_QuitOnClose, false);
  CreateControls();

  // The template's size against 80 % of the screen: the larger screen side
  // against the width, the smaller against the height.
  const QSize templateSize = DialogUnits(0, 0, kTemplateWidth, kTemplateHeight).size();
  // FitToScreen takes the window's present size and the controls' geometry as its base, so the
  // template size has to be set before it runs.
  resize(templateSize);
  QSize screen = m_env.m_fnScreenSize ? m_env.m_fnScreenSize() : QSize();
  if (!screen.isValid()) {
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    // Without a screen to ask, the template's own size is used in its place.
    screen = pScreen ? pScreen->availableGeometry().size() : templateSize;
  }
  // For a screen of 1920 by 1040 these are 1536 and 832. The template's 843 pixels of height
  // exceed 832, so the guide is shrunk. Comparing long with long and short with short treats a
  // portrait screen like a landscape one.
  const int nLong = static_cast<int>(std::max(screen.width(), screen.height()) * 0.8);
  const int nShort = static_cast<int>(std::min(screen.width(), screen.height()) * 0.8);
  // Centred on the screen.
  move((screen.width() - templateSize.width()) / 2, (screen.height() - templateSize.height()) / 2);
  if (nLong < templateSize.width() || nShort < templateSize.height()) {
    FitToScreen(QSize(nLong, nShort));
    // Centred again at its shrunk size: left where the template size put
    // it, the dialog's left part and its check box would lie off screen.
    move((screen.width() - width()) / 2, (screen.height() - height()) / 2);
  }

  m_pSlideTimer = new QTimer(this);
  m_pSlideTimer->setInterval(kSlideTickMs);
  connect(m_pSlideTimer, &QTimer::timeout, this, [this] {
    // The same width as the picture inside the 5-pixel borders in ComposeFrame, so the slide ends
    // where that picture does.
    const int nWidth = std::max(0, m_pArea->width() - 10);
    const int nElapsed = static_cast<int>(m_pSlideClock->elapsed());
    int nNext = nWidth * nElapsed / kSlideMs;
    // At a width of 1070 and 100 ms, 1070 * 100 / 260 is 411, rounded down to 410. The second term
    // keeps the picture moving when the rounded time has not advanced it by a full step.
    nNext = std::max(nNext - nNext % kSlideStep, m_nSlideOffset + kSlideStep);
    if (nNext >= nWidth) {
      // Ends the slide; ComposeFrame then draws the new picture in place and ignores the old one.
      m_nSlideOffset = -1;
      m_pSlideTimer->stop();
    } else {
      m_nSlideOffset = nNext;
    }
    m_pArea->repaint();
  });

  if (m_pictures) {
    // The guide opens on the title page, so the step controls are hidden and disabled until
    // OnLaunch shows them. The step line overlaps the place of the Launch button, so the two are
    // not meant to be visible together.
    CheckDot(0);
    for (QWidget* pStep : {static_cast<QWidget*>(m_aDots[0]), static_cast<QWidget*>(m_aDots[1]),
                           static_cast<QWidget*>(m_aDots[2]), static_cast<QWidget*>(m_pPrevious),
                           static_cast<QWidget*>(m_pNext), static_cast<QWidget*>(m_pStepLine)}) {
      pStep->hide();
      pStep->setEnabled(false);
    }
  } else {
    // Without pictures there are no steps to launch; the window can still be
    // read and closed.
    m_pLaunch->setEnabled(false);
  }
  // Runs after any shrinking, since it reads the final geometry, and before Relabel, which
  // measures the check box's room up to the Close button placed here.
  PlaceBottomRow();
  Relabel();
}

CSplashScreen::~CSplashScreen() = default;

void CSplashScreen::CreateControls() {
  auto place = [](QWidget* pWidget, int nId) {
    pWidget->setObjectName(ControlName(nId));
    // Finds the control's place by its id; an id without an entry in the table keeps Qt's default
    // geometry.
    for (const STemplateControl& control : kFitOrder) {
      if (control.m_nId == nId) {
        const QRect r = control.m_rect;
        pWidget->setGeometry(DialogUnits(r.x(), r.y(), r.width(), r.height()));
      }
    }
  };
  m_pArea = new CSplashPictureArea(this);
  place(m_pArea, kPictureArea);
  m_pPrevious = new CSplashLeftRightStatic(false, this);
  place(m_pPrevious, kPrevious);
  m_pNext = new CSplashLeftRightStatic(true, this);
  place(m_pNext, kNext);
  // The group makes the dots exclusive, so checking one clears the one before.
  auto* pGroup = new QButtonGroup(this);
  for (int i = 0; i < 3; ++i) {
    auto* pDot = new CSplashDot(this);
    pDot->setFocusPolicy(Qt::NoFocus);
    pGroup->addButton(pDot, i);
    m_aDots[static_cast<size_t>(i)] = pDot;
    // Relies on the three dot ids being consecutive.
    place(pDot, kDot1 + i);
  }
  m_pDontShow = new QCheckBox(this);
  place(m_pDontShow, kDontShow);
  m_pClose = new QPushButton(this);
  place(m_pClose, kClose);
  m_pLaunch = new QPushButton(this);
  place(m_pLaunch, kLaunch);
  m_pStepLine = new CSplashStepStatic(this);
  place(m_pStepLine, kStepLine);

  connect(m_pNext, &CSplashLeftRightStatic::Clicked, this, &CSplashScreen::OnNext);
  connect(m_pPrevious, &CSplashLeftRightStatic::Clicked, this, &CSplashScreen::OnPrevious);
  connect(m_pLaunch, &QPushButton::clicked, this, &CSplashScreen::OnLaunch);
  // Close and Escape hide the window; the object and its state stay.
  connect(m_pClose, &QPushButton::clicked, this, &QDialog::reject);
  // Connected to clicked and not to toggled, so a change made by code does not write the setting.
  // A checked box stores 0 and an unchecked one 1.
  connect(m_pDontShow, &QCheckBox::clicked, this, [this](bool bChecked) {
    if (m_env.m_fnWriteShowSplash) m_env.m_fnWriteShowSplash(bChecked ? 0 : 1);
  });
}

QWidget* CSplashScreen::Control(int nId) const {
  if (nId == kPictureArea) return m_pArea;
  // Relies on the object names given in CreateControls; an id without a control yields nullptr.
  return findChild<QWidget*>(ControlName(nId), Qt::FindDirectChildrenOnly);
}

// The size passed in is the usable 80 %, long side first, not the screen itself. One factor serves
// both axes and keeps the proportions: with 1024 by 576 the ratios are 0.914 and 0.683, so the
// window becomes 765 pixels wide.
void CSplashScreen::FitToScreen(QSize screen) {
  const QSize templateSize = size();
  const double s = std::min(static_cast<double>(screen.width()) / templateSize.width(),
                            static_cast<double>(screen.height()) / templateSize.height());
  m_fXScale = s;
  m_fYScale = s;
  auto log = [this](const QString& strLine) {
    if (m_env.m_fnLog) m_env.m_fnLog(strLine);
  };
  log(QString::asprintf("m_fXScale=%1.5f, m_fYScale=%1.5f  \n", m_fXScale, m_fYScale));
  // The window's left edge goes into the log alone; the controls' positions are relative to the
  // window.
  const int nLeft = x();
  int nIndex = 0;
  // All controls are moved together, after the window itself.
  std::vector<std::pair<QWidget*, QRect>> aMoves;
  for (const STemplateControl& control : kFitOrder) {
    QWidget* pWidget = Control(control.m_nId);
    const QRect r = pWidget->geometry();
    log(QString::asprintf("control=%d  x=%d   rc.left=%d  (rc.left-x)=%d \n", nIndex++, nLeft,
                          nLeft + r.left(), r.left()));
    aMoves.emplace_back(pWidget,
                        QRect(static_cast<int>(r.x() * s), static_cast<int>(r.y() * s),
                              static_cast<int>(r.width() * s), static_cast<int>(r.height() * s)));
  }
  resize(static_cast<int>(templateSize.width() * s), static_cast<int>(templateSize.height() * s));
  for (const auto& [pWidget, rect] : aMoves) pWidget->setGeometry(rect);
}

void CSplashScreen::FitCheckBoxText() {
  if (m_fXScale >= 1.0) return;
  // The font does not shrink with the controls: the check box takes the
  // width its text needs, up to the gap before the Close button, and only
  // when even that is too narrow its font gets smaller, so that "Don't
  // show ... again" is never cut off.
  const int nRoom = m_pClose->x() - m_pDontShow->x() - 4;
  // No usable gap before the Close button: the check box stays as it is.
  if (nRoom <= 0) return;
  QFont font = this->font();
  // Starts again from the dialog's own font, so a shorter text after a change of language gets its
  // full size back.
  m_pDontShow->setFont(font);
  // Shrinks in half points and stops at 6 points even if the text is still too wide. A font sized
  // in pixels reports -1 here and is left alone.
  while (m_pDontShow->sizeHint().width() > nRoom && font.pointSizeF() > 6.0) {
    font.setPointSizeF(font.pointSizeF() - 0.5);
    m_pDontShow->setFont(font);
  }
  const int nWanted = std::min(m_pDontShow->sizeHint().width(), nRoom);
  // The box is widened where needed but not narrowed.
  if (nWanted > m_pDontShow->width()) m_pDontShow->resize(nWanted, m_pDontShow->height());
}

void CSplashScreen::PlaceBottomRow() {
  const QRect p = m_pArea->geometry();
  // Half the height of the strip below the picture, rounded. At template size the picture ends at
  // 21 + 726 = 747, which leaves 96 pixels: g is 48 and the row's middle lies at 795.
  const int g = static_cast<int>((height() - (p.y() + p.height())) * 0.5 + 0.5);
  const int nMiddle = p.y() + p.height() + g;
  m_pLaunch->move(p.x() + p.width() - m_pLaunch->width(), nMiddle - m_pLaunch->height() / 2);
  CentreOn(m_pClose, p.x() + p.width() / 2, nMiddle);
  CentreOnHeight(m_pDontShow, nMiddle);
}

// Must run once only: the spacing is measured from the controls' present places, so a second run
// would spread them further. OnLaunch ensures this by returning early in steps mode.
void CSplashScreen::PlaceStepRow() {
  const QRect p = m_pArea->geometry();
  const int g = static_cast<int>((height() - (p.y() + p.height())) * 0.5 + 0.5);
  // A third of the way to the bottom row's middle, at 747 + 16 = 763 in template size, which
  // leaves room for the Close button below.
  const int nRow = p.y() + p.height() + g / 3;
  const int c = p.x() + p.width() / 2;
  // Half the span from the first dot's left edge to the last dot's right edge; the + 1 is there
  // because QRect::right() is the last pixel inside. At template size this is (615 - 504) / 2 =
  // 55. Both spans are taken before anything moves.
  const int hd = (m_aDots[2]->geometry().right() + 1 - m_aDots[0]->x()) / 2;
  const int ha = (m_pNext->geometry().right() + 1 - m_pPrevious->x()) / 2;
  CentreOn(m_aDots[1], c, nRow);
  CentreOn(m_aDots[0], c - hd, nRow);
  CentreOn(m_aDots[2], c + hd, nRow);
  CentreOn(m_pPrevious, c - ha, nRow);
  CentreOn(m_pNext, c + ha, nRow);
  m_pStepLine->move(p.x() + p.width() - m_pStepLine->width(),
                    p.y() + p.height() + g - m_pStepLine->height() / 2);
}

// Sets all texts anew and can be called again when the language changes. The room for the check
// box is worked out after its new text is in place.
void CSplashScreen::Relabel() {
  setWindowTitle(LocalisedText("IDS_SHORT_HELP"));
  m_pClose->setText(LocalisedText("IDS_CLOSE_SHORTHELP"));
  m_pLaunch->setText(LocalisedText("IDS_SPLASH_GOTOHELP"));
  m_pDontShow->setText(LocalisedText("IDS_SPLASH_DONTSHOW"));
  m_pPrevious->setAccessibleName(LocalisedText("IDS_SPLASH_PREVIOUS"));
  m_pNext->setAccessibleName(LocalisedText("IDS_SPLASH_NEXT"));
  for (int i = 0; i < 3; ++i) {
    m_aDots[static_cast<size_t>(i)]->setAccessibleName(
        LocalisedFormat("IDS_SPLASH_STEPS", i + 1, 3));
  }
  m_pArea->setAccessibleName(LocalisedText("IDS_SHORT_HELP"));
  m_pStepLine->SetStep(ShownStep(), 3);
  FitCheckBoxText();
  // The picture depends on the language too: the title page draws localised text, and the step
  // pictures come in two sets.
  m_pArea->repaint();
}

QString CSplashScreen::Language() const {
  return m_env.m_fnLanguage ? m_env.m_fnLanguage() : ToQ(StringStore().LanguageCode());
}

int CSplashScreen::CheckedDot() const {
  for (int i = 0; i < 3; ++i) {
    if (m_aDots[static_cast<size_t>(i)]->isChecked()) return i;
  }
  return -1;
}

void CSplashScreen::CheckDot(int nIndex) {
  m_aDots[static_cast<size_t>(nIndex)]->setChecked(true);
}

const QImage* CSplashScreen::StepPicture() const {
  // The title page has no step picture, and neither has a guide without pictures.
  if (!m_pictures || !m_bStepsMode) return nullptr;
  const auto& aSet = Language().compare(QStringLiteral("deu"), Qt::CaseInsensitive) == 0
                         ? m_pictures->m_aGerman
                         : m_pictures->m_aOther;
  // OnNext lets the counter run on past 2, so it is reduced here: a counter of 3 shows the first
  // picture again.
  return &aSet[static_cast<size_t>(m_nCounter % 3)];
}

bool CSplashScreen::IsSliding() const {
  return m_pSlideTimer->isActive();
}

void CSplashScreen::CaptureOldPicture() {
  // What the area shows now, inset by the 5-pixel border: the picture that
  // slides out.
  const QSize size = m_pArea->size();
  // Offset -1 composes the current page at rest, so a slide that is still running is captured as
  // if it had finished.
  const QImage current = m_bStepsMode ? ComposeFrame(size, -1) : ComposeTitlePage(size);
  m_oldPicture = current.copy(current.rect().adjusted(5, 5, -5, -5));
}

void CSplashScreen::OnNext() {
  if (!m_bStepsMode) return;
  CaptureOldPicture();
  m_bSlideBack = false;
  // From counter 2 this checks dot 0 and the counter becomes 3, which matches picture 3 % 3 = 0.
  CheckDot((m_nCounter + 1) % 3);
  ++m_nCounter;
  m_pStepLine->SetStep(ShownStep(), 3);
  StartPageChange();
}

void CSplashScreen::OnPrevious() {
  if (!m_bStepsMode) return;
  CaptureOldPicture();
  m_bSlideBack = true;
  // Zero is handled apart because -1 % 3 is -1 in C++ and would not be a valid index. Going back
  // from the first step leads to the third.
  if (m_nCounter == 0) {
    m_nCounter = 2;
    CheckDot(2);
  } else {
    CheckDot((m_nCounter - 1) % 3);
    --m_nCounter;
  }
  m_pStepLine->SetStep(ShownStep(), 3);
  StartPageChange();
}

void CSplashScreen::OnLaunch() {
  if (m_bStepsMode || !m_pictures) return;
  // Taken while the mode still says title page, so that the title page is what slides out.
  CaptureOldPicture();
  m_pLaunch->hide();
  m_pLaunch->setEnabled(false);
  for (QWidget* pStep : {static_cast<QWidget*>(m_aDots[0]), static_cast<QWidget*>(m_aDots[1]),
                         static_cast<QWidget*>(m_aDots[2]), static_cast<QWidget*>(m_pPrevious),
                         static_cast<QWidget*>(m_pNext), static_cast<QWidget*>(m_pStepLine)}) {
    pStep->show();
    pStep->setEnabled(true);
  }
  PlaceStepRow();
  m_bStepsMode = true;
  m_bSlideBack = false;
  m_pStepLine->SetStep(ShownStep(), 3);
  // The Launch button has been hidden and can no longer hold the keyboard focus.
  m_pClose->setFocus();
  StartPageChange();
}

void CSplashScreen::StartPageChange() {
  // The slide runs only while the pointer is over the guide; otherwise the
  // new page appears at once.
  const bool bPointerInside = isVisible() && frameGeometry().contains(QCursor::pos());
  if (bPointerInside && !m_oldPicture.isNull()) {
    // A page change during a slide starts over from offset 0 with a restarted clock.
    m_nSlideOffset = 0;
    m_pSlideClock->start();
    m_pSlideTimer->start();
  } else {
    // Stops a slide that may still be running; its next tick would otherwise set the offset again.
    m_pSlideTimer->stop();
    m_nSlideOffset = -1;
  }
  m_pArea->repaint();
}

// Needs the pictures to be present; the callers test for them or run in steps or title mode with
// them loaded.
QImage CSplashScreen::ComposeTitlePage(QSize size) const {
  const int wp = size.width();
  const int hp = size.height();
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  // Band heights are differences of truncated edges, so no gap opens between them. At a height of
  // 726 the edges lie at 145, 363 and 670.
  painter.fillRect(QRect(0, hp / 5, wp, hp / 2 - hp / 5), kBandGrey);
  painter.fillRect(QRect(0, hp / 2, wp, 12 * hp / 13 - hp / 2), kBandLight);
  painter.fillRect(QRect(0, 12 * hp / 13, wp, hp - 12 * hp / 13), kDarkRed);
  // The logo in the top right third, its height just above the first band.
  const QImage& logo = m_pictures->m_logo;
  const int nLogoHeight = std::max(1, hp / 5 - 5);
  // Keeps the logo's proportions, and the test avoids a division by zero for a logo without
  // height.
  const int nLogoWidth = logo.height() > 0 ? logo.width() * nLogoHeight / logo.height() : 0;
  const int nLogoLeft = 2 * wp / 3;
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRect(nLogoLeft, 0, nLogoWidth, nLogoHeight), logo);
  painter.setPen(QPen(kDarkRed, 2));
  const int nLineY = hp / 5 - 8;
  // The line is broken around the logo, with a gap of 10 pixels on either side.
  painter.drawLine(0, nLineY, nLogoLeft - 10, nLineY);
  painter.drawLine(nLogoLeft + nLogoWidth + 10, nLineY, wp, nLineY);

  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::white);
  const int x0 = 20 + m_pArea->x();
  auto font = [](int nPixels, int nWeight) {
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(nPixels);
    f.setWeight(static_cast<QFont::Weight>(nWeight));
    return f;
  };
  const QFont tagline = font(16, QFont::Normal);
  painter.setFont(tagline);
  const QFontMetrics fm(tagline);
  const int nRedMiddle = (12 * hp / 13 + hp) / 2;
  // drawText takes the baseline, so the text's middle is shifted onto the stripe's middle: an
  // ascent of 15 and a descent of 3 put the baseline 6 pixels below it.
  painter.drawText(x0, nRedMiddle + (fm.ascent() - fm.descent()) / 2,
                   LocalisedText("IDS_SPLASH_TAGLINE"));
  const int nBand = hp / 2 - hp / 5;
  painter.setFont(font(54, QFont::Bold));
  painter.drawText(x0, hp / 5 + nBand / 3, QStringLiteral("Meshwright"));
  painter.setFont(font(56, QFont::Normal));
  // At a height of 726 the band is 218 high, which puts the two baselines at 217 and 326.
  painter.drawText(x0, hp / 5 + nBand / 3 + nBand / 2, LocalisedText("IDS_SHORT_HELP"));
  return image;
}

QImage CSplashScreen::ComposeFrame(QSize size, int nOffset) const {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setPen(Qt::black);
  // One pixel less each way, because drawRect paints its right and bottom edges just outside the
  // given size.
  painter.drawRect(QRect(QPoint(0, 0), size).adjusted(0, 0, -1, -1));
  const QImage* pPicture = StepPicture();
  const int wi = size.width() - 10;
  const int hi = size.height() - 10;
  if (pPicture == nullptr || wi <= 0 || hi <= 0) return image;
  // Drawn stretched to the frame; the aspect ratio is not kept.
  if (m_pScaledFrom != pPicture || m_scaledPicture.size() != QSize(wi, hi)) {
    // Smooth scaling is slow and a slide paints at each tick, so the scaled copy is kept until the
    // source picture or the size changes.
    m_scaledPicture = pPicture->scaled(wi, hi, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_pScaledFrom = pPicture;
  }
  const QImage& picture = m_scaledPicture;
  // Keeps the sliding pictures off the border, since both reach beyond the frame on their way.
  painter.setClipRect(QRect(5, 5, wi, hi));
  if (nOffset < 0 || nOffset >= wi || m_oldPicture.isNull()) {
    painter.drawImage(5, 5, picture);
    return image;
  }
  if (!m_bSlideBack) {
    // After Next the new picture comes in from the left.
    painter.drawImage(5 + nOffset - wi, 5, picture);
    // The two pictures stay edge to edge: at a width of 1070 and offset 410 the new one starts at
    // -655 and ends at 415, where the old one begins.
    painter.drawImage(5 + nOffset, 5, m_oldPicture);
  } else {
    // After Previous both move left: at offset 410 the old picture starts at -405 and ends at 665,
    // where the new one begins.
    painter.drawImage(5 + wi - nOffset, 5, picture);
    painter.drawImage(5 - nOffset, 5, m_oldPicture);
  }
  return image;
}

void CSplashScreen::showEvent(QShowEvent* pEvent) {
  QDialog::showEvent(pEvent);
  // Qt also sends show and hide events when the window system minimises or restores a window, so
  // the signal does not depend on show() or hide() being called.
  emit VisibilityChanged(true);
}

void CSplashScreen::hideEvent(QHideEvent* pEvent) {
  QDialog::hideEvent(pEvent);
  emit VisibilityChanged(false);
}

}  // namespace mw
