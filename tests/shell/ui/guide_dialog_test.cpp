// The quick start guide window on the offscreen platform, with the
// program's own pictures: title page, Launch, paging with the arrows, the
// check box, fitting to a small screen, closing and showing again.
#include "shell/ui/guide_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCursor>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "text/string_store.h"

namespace mw {
namespace {

// Drives the quick start guide through its own controls and checks what it then shows, stores and
// logs. The fixture replaces the guide's surroundings with callbacks: language and screen size
// come from the test, while check box writes and log lines land in vectors the tests read back. A
// test builds and shows a guide with Make, opens the steps with Click on Launch, pages with the
// arrows, then compares state, text and grabbed pixels. The pictures are static, loaded before the
// suite's first test and handed to the guides. The callbacks capture the fixture, so a guide must
// be destroyed before it.
class GuideDialogTest : public ::testing::Test {
 protected:
  // The paging suite inherits this function, so the pictures are loaded again for it. Comparisons
  // by cacheKey therefore have to use the current s_pictures and not a key kept from earlier.
  static void SetUpTestSuite() {
    s_pictures = LoadGuidePictures();
    ASSERT_TRUE(s_pictures.has_value()) << "the guide's pictures are resources of the program";
  }
  // Parks the pointer outside the guide, because a page change slides while the pointer is over
  // it. Without this, a test could grab a half-finished slide.
  void SetUp() override { QCursor::setPos(QPoint(-100, -100)); }
  // The string store outlives the fixture, so the language a test chose would otherwise leak into
  // the English texts of the next one.
  void TearDown() override { StringStore().SetLanguage("eng"); }

  std::unique_ptr<CSplashScreen> Make(QSize screen = QSize(1920, 1200)) {
    SGuideEnvironment env;
    // Reads the member at call time, so a test can change the language while the guide is open.
    env.m_fnLanguage = [this] { return m_strLanguage; };
    env.m_fnWriteShowSplash = [this](int n) { m_aShowSplash.push_back(n); };
    env.m_fnLog = [this](const QString& s) { m_aLog.push_back(s); };
    env.m_fnScreenSize = [screen] { return screen; };
    auto pGuide = std::make_unique<CSplashScreen>(env, s_pictures);
    // Shown here because a child of a hidden window reports isVisible() as false, which would make
    // Click and the visibility checks fail.
    pGuide->show();
    return pGuide;
  }
  static void Click(CSplashScreen& guide, int nControl) {
    QWidget* pControl = guide.Control(nControl);
    // A failed ASSERT leaves just this helper, not the calling test, which runs on and may report
    // follow-up failures.
    ASSERT_NE(pControl, nullptr);
    ASSERT_TRUE(pControl->isVisible()) << nControl;
    QTest::mouseClick(pControl, Qt::LeftButton, {}, pControl->rect().center());
  }
  // The pixel of the picture area at (x, y), as shown.
  static QRgb AreaPixel(CSplashScreen& guide, int x, int y) {
    // grab() renders the widget itself, so the result does not depend on what covers the window.
    // The coordinates start at the picture area's corner, not the dialog's.
    return guide.Control(CSplashScreen::kPictureArea)->grab().toImage().pixel(x, y);
  }

  static std::optional<SGuidePictures> s_pictures;
  QString m_strLanguage = QStringLiteral("eng");
  // Values in the order written, so a test can check the sequence as well as the last state.
  std::vector<int> m_aShowSplash;
  std::vector<QString> m_aLog;
};
std::optional<SGuidePictures> GuideDialogTest::s_pictures;

// The title page has no current step to show, yet CheckedDot already answers 0, the index of the
// first dot.
TEST_F(GuideDialogTest, TheFirstShowingIsTheTitlePageWithItsBands) {
  auto pGuide = Make();
  EXPECT_EQ(pGuide->windowTitle(), QStringLiteral("Quick Start Guide"));
  auto* pLaunch = qobject_cast<QPushButton*>(pGuide->Control(CSplashScreen::kLaunch));
  ASSERT_NE(pLaunch, nullptr);
  EXPECT_TRUE(pLaunch->isVisible());
  EXPECT_EQ(pLaunch->text(), QStringLiteral("Launch quick start guide"));
  for (int nId : {CSplashScreen::kDot1, CSplashScreen::kDot2, CSplashScreen::kDot3,
                  CSplashScreen::kPrevious, CSplashScreen::kNext, CSplashScreen::kStepLine}) {
    EXPECT_FALSE(pGuide->Control(nId)->isVisible()) << nId;
  }
  EXPECT_FALSE(pGuide->InStepsMode());
  EXPECT_EQ(pGuide->CheckedDot(), 0);
  // The bands, sampled at the right edge where no text runs.
  const QWidget* pArea = pGuide->Control(CSplashScreen::kPictureArea);
  const int hp = pArea->height();
  const int x = pArea->width() - 3;
  // The samples lie 3 pixels inside a band to stay clear of its edge. With an area 726 pixels high
  // they fall at y = 148, 366 and 723.
  EXPECT_EQ(QColor(AreaPixel(*pGuide, x, hp / 5 + 3)), QColor(143, 153, 162));
  EXPECT_EQ(QColor(AreaPixel(*pGuide, x, hp / 2 + 3)), QColor(229, 232, 235));
  EXPECT_EQ(QColor(AreaPixel(*pGuide, x, hp - 3)), QColor(153, 0, 0));
  EXPECT_EQ(QColor(AreaPixel(*pGuide, 3, 3)), QColor(Qt::white));
}

TEST_F(GuideDialogTest, LaunchShowsStepOneOfThreeWithTheFirstPicture) {
  auto pGuide = Make();
  Click(*pGuide, CSplashScreen::kLaunch);
  EXPECT_TRUE(pGuide->InStepsMode());
  EXPECT_FALSE(pGuide->Control(CSplashScreen::kLaunch)->isVisible());
  EXPECT_FALSE(pGuide->Control(CSplashScreen::kLaunch)->isEnabled());
  for (int nId : {CSplashScreen::kDot1, CSplashScreen::kDot2, CSplashScreen::kDot3,
                  CSplashScreen::kPrevious, CSplashScreen::kNext, CSplashScreen::kStepLine}) {
    EXPECT_TRUE(pGuide->Control(nId)->isVisible()) << nId;
  }
  auto* pLine = qobject_cast<CSplashStepStatic*>(pGuide->Control(CSplashScreen::kStepLine));
  ASSERT_NE(pLine, nullptr);
  EXPECT_EQ(pLine->Text(), QStringLiteral("Step 1 of 3"));
  ASSERT_NE(pGuide->StepPicture(), nullptr);
  // Copies of a Qt picture share its cacheKey, so equal keys show that this very picture is in use
  // and not merely one that looks alike.
  EXPECT_EQ(pGuide->StepPicture()->cacheKey(), s_pictures->m_aOther[0].cacheKey());
  // The picture fills the frame inside a 5-pixel white border.
  QWidget* pArea = pGuide->Control(CSplashScreen::kPictureArea);
  const QImage shown = pArea->grab().toImage();
  const QImage expected = s_pictures->m_aOther[0].scaled(
      pArea->width() - 10, pArea->height() - 10, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  // The points are in the scaled picture's coordinates; adding 5 to x and y skips the border in
  // the grabbed area. Border and picture are thus checked separately.
  for (const QPoint p : {QPoint(40, 40), QPoint(expected.width() / 2, expected.height() / 2),
                         QPoint(expected.width() - 30, expected.height() - 30)}) {
    EXPECT_EQ(QColor(shown.pixel(p + QPoint(5, 5))), QColor(expected.pixel(p)))
        << p.x() << "," << p.y();
  }
  EXPECT_EQ(QColor(shown.pixel(2, 2)), QColor(Qt::white));
  // The dots only show the step; a click on one changes nothing.
  QTest::mouseClick(pGuide->Control(CSplashScreen::kDot3), Qt::LeftButton);
  EXPECT_EQ(pGuide->ShownStep(), 1);
  EXPECT_EQ(pGuide->CheckedDot(), 0);
  // The step row sits centred under the picture.
  const int c = pArea->geometry().center().x();
  // One pixel of tolerance, since QRect::center() rounds to whole pixels.
  EXPECT_NEAR(pGuide->Control(CSplashScreen::kDot2)->geometry().center().x(), c, 1);
}

// Steps count from 1 and dots from 0, so nDot is nStep - 1 in a valid case.
struct SPagingCase {
  const char* pszName;
  const char* pszClicks;  // N = next arrow, P = previous arrow
  int nStep;
  int nDot;
};

class GuidePagingTest : public GuideDialogTest,
                        public ::testing::WithParamInterface<SPagingCase> {};

// Starts at step 1 after Launch and wraps at both ends. Eight N clicks give (0 + 8) % 3 = 2, which
// is step 3 with dot 2; "PP" goes 1, 3, 2.
TEST_P(GuidePagingTest, TheArrowsCycleThroughTheThreeSteps) {
  auto pGuide = Make();
  Click(*pGuide, CSplashScreen::kLaunch);
  for (const char* p = GetParam().pszClicks; *p; ++p) {
    // Any letter other than N counts as the previous arrow, so a typing slip in a case would not
    // be reported here.
    Click(*pGuide, *p == 'N' ? CSplashScreen::kNext : CSplashScreen::kPrevious);
  }
  EXPECT_EQ(pGuide->ShownStep(), GetParam().nStep);
  EXPECT_EQ(pGuide->CheckedDot(), GetParam().nDot);
  auto* pLine = qobject_cast<CSplashStepStatic*>(pGuide->Control(CSplashScreen::kStepLine));
  EXPECT_EQ(pLine->Text(), QStringLiteral("Step %1 of 3").arg(GetParam().nStep));
  EXPECT_EQ(pGuide->StepPicture()->cacheKey(),
            s_pictures->m_aOther[static_cast<size_t>(GetParam().nStep - 1)].cacheKey());
}

INSTANTIATE_TEST_SUITE_P(Sequences, GuidePagingTest,
                         ::testing::Values(SPagingCase{"NextOnce", "N", 2, 1},
                                           SPagingCase{"PreviousFromStepOneIsStepThree", "P", 3, 2},
                                           SPagingCase{"NextFromStepThreeIsStepOne", "NNN", 1, 0},
                                           SPagingCase{"ManyNextKeepCycling", "NNNNNNNN", 3, 2},
                                           SPagingCase{"PreviousTwiceFromStepOne", "PP", 2, 1},
                                           SPagingCase{"PreviousAfterWrapping", "NNNNP", 1, 0},
                                           SPagingCase{"BackAndForth", "NPNP", 1, 0}),
                         [](const ::testing::TestParamInfo<SPagingCase>& caseInfo) {
                           // gtest needs these names to be unique and free of spaces and
                           // punctuation.
                           return std::string(caseInfo.param.pszName);
                         });

// Two settings are involved: the string store's language and the code the guide gets from its
// environment. The later switch to "fra" touches the second alone, and that is enough to change
// the picture while the step stays at 2.
TEST_F(GuideDialogTest, GermanShowsTheGermanPicturesAndStepLine) {
  StringStore().SetLanguage("deu");
  m_strLanguage = QStringLiteral("deu");
  auto pGuide = Make();
  EXPECT_EQ(pGuide->windowTitle(), QStringLiteral("Kurzanleitung"));
  Click(*pGuide, CSplashScreen::kLaunch);
  Click(*pGuide, CSplashScreen::kNext);
  auto* pLine = qobject_cast<CSplashStepStatic*>(pGuide->Control(CSplashScreen::kStepLine));
  EXPECT_EQ(pLine->Text(), QStringLiteral("Schritt 2 von 3"));
  EXPECT_EQ(pGuide->StepPicture()->cacheKey(), s_pictures->m_aGerman[1].cacheKey());
  // Any other code gives the English pictures, at the next repaint.
  m_strLanguage = QStringLiteral("fra");
  EXPECT_EQ(pGuide->StepPicture()->cacheKey(), s_pictures->m_aOther[1].cacheKey());
}

TEST_F(GuideDialogTest, TheCheckBoxWritesShowSplash) {
  auto pGuide = Make();
  auto* pCheck = qobject_cast<QCheckBox*>(pGuide->Control(CSplashScreen::kDontShow));
  ASSERT_NE(pCheck, nullptr);
  EXPECT_FALSE(pCheck->isChecked());
  EXPECT_EQ(pCheck->text(),
            QString::fromUtf8(LoadLocalisedString(std::string("IDS_SPLASH_DONTSHOW")).c_str()));
  QTest::mouseClick(pCheck, Qt::LeftButton);
  QTest::mouseClick(pCheck, Qt::LeftButton);
  // The stored value is the opposite of the check mark: ticking the box writes 0, clearing it
  // writes 1.
  EXPECT_EQ(m_aShowSplash, (std::vector<int>{0, 1}));
}

TEST_F(GuideDialogTest, ASmallScreenShrinksTheDialogAndLogsTheLayout) {
  // 80 % of 800 x 600 is 640 x 480; the template is 1120 x 843 pixels.
  auto pGuide = Make(QSize(800, 600));
  // The tighter direction decides: 640 / 1120 is about 0.571 and 480 / 843 about 0.569, so the
  // height wins and both directions use 0.569. Sizes are cut to whole pixels, which makes the
  // width 637.
  const double s = std::min(640.0 / 1120.0, 480.0 / 843.0);
  EXPECT_DOUBLE_EQ(pGuide->Scale(), s);
  EXPECT_EQ(pGuide->size(), QSize(static_cast<int>(1120 * s), static_cast<int>(843 * s)));
  EXPECT_EQ(pGuide->Control(CSplashScreen::kPictureArea)->size(),
            QSize(static_cast<int>(1080 * s), static_cast<int>(726 * s)));
  // One line for the scale and one for each of ten controls, so control i is found at index i + 1.
  ASSERT_EQ(m_aLog.size(), 11u);
  EXPECT_EQ(m_aLog[0], QString::asprintf("m_fXScale=%1.5f, m_fYScale=%1.5f  \n", s, s));
  // Control 0 is the Close button at 287 dialog units (430 pixels) from the
  // left edge, the dialog centred on the 800-pixel screen.
  const int nLeft = (800 - 1120) / 2;
  // The logged positions belong to the unshrunk dialog, which is wider than the screen: x is -160
  // and rc.left 270, a distance of 430.
  EXPECT_EQ(m_aLog[1], QString::asprintf("control=0  x=%d   rc.left=%d  (rc.left-x)=430 \n", nLeft,
                                         nLeft + 430));
  for (int i = 0; i < 10; ++i)
    EXPECT_TRUE(
        m_aLog[static_cast<size_t>(i + 1)].startsWith(QStringLiteral("control=%1 ").arg(i)));
  // Once shrunk, the dialog stands centred and whole on the screen.
  EXPECT_EQ(pGuide->pos(), QPoint((800 - pGuide->width()) / 2, (600 - pGuide->height()) / 2));
  EXPECT_TRUE(QRect(0, 0, 800, 600).contains(pGuide->geometry()));
  // The check box's text, in the font that did not shrink, reads whole.
  QWidget* pDontShow = pGuide->Control(CSplashScreen::kDontShow);
  EXPECT_GE(pDontShow->width(), pDontShow->sizeHint().width());
  EXPECT_LT(pDontShow->geometry().right(), pGuide->Control(CSplashScreen::kClose)->x());
}

// 80 % of this screen is 1280 x 960, which would allow a factor of about 1.14. The scale stops at
// 1, so the guide is never enlarged here.
TEST_F(GuideDialogTest, ALargeScreenKeepsTheTemplateSizeAndLogsNothing) {
  auto pGuide = Make(QSize(1600, 1200));
  EXPECT_DOUBLE_EQ(pGuide->Scale(), 1.0);
  EXPECT_EQ(pGuide->size(), QSize(1120, 843));
  EXPECT_TRUE(m_aLog.empty());
}

// Closing hides the window without destroying it, so showing the same object again resumes at step
// 2 instead of the title page.
TEST_F(GuideDialogTest, CloseAndEscapeHideTheGuideAndKeepPageAndStep) {
  auto pGuide = Make();
  Click(*pGuide, CSplashScreen::kLaunch);
  Click(*pGuide, CSplashScreen::kNext);
  Click(*pGuide, CSplashScreen::kClose);
  EXPECT_FALSE(pGuide->isVisible());
  pGuide->show();
  EXPECT_TRUE(pGuide->InStepsMode());
  EXPECT_EQ(pGuide->ShownStep(), 2);
  EXPECT_EQ(pGuide->CheckedDot(), 1);
  QTest::keyClick(pGuide.get(), Qt::Key_Escape);
  EXPECT_FALSE(pGuide->isVisible());
  pGuide->show();
  EXPECT_EQ(pGuide->ShownStep(), 2);
}

TEST_F(GuideDialogTest, APageChangeSlidesOnlyWhileThePointerIsOverTheGuide) {
  auto pGuide = Make();
  Click(*pGuide, CSplashScreen::kLaunch);
  EXPECT_FALSE(pGuide->IsSliding()) << "the pointer is away: the page appears at once";
  QCursor::setPos(pGuide->frameGeometry().center());
  // Some platforms ignore setPos; the slide could not start there, so the test is skipped rather
  // than failed.
  if (!pGuide->frameGeometry().contains(QCursor::pos()))
    GTEST_SKIP() << "the platform does not move the pointer";
  Click(*pGuide, CSplashScreen::kNext);
  EXPECT_TRUE(pGuide->IsSliding());
  // qWaitFor keeps the event loop running, which lets the slide advance; a plain sleep would stall
  // it.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !pGuide->IsSliding(); }, 5000));
  // The last frame shows the new picture alone.
  QWidget* pArea = pGuide->Control(CSplashScreen::kPictureArea);
  const QImage expected = s_pictures->m_aOther[1].scaled(
      pArea->width() - 10, pArea->height() - 10, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const QPoint p(expected.width() / 3, expected.height() / 2);
  EXPECT_EQ(QColor(pArea->grab().toImage().pixel(p + QPoint(5, 5))), QColor(expected.pixel(p)));
}

// Covers a missing picture folder, which yields an empty optional, and a guide built without
// pictures. Launch is then disabled, while Close keeps its text and still works.
TEST_F(GuideDialogTest, WithoutItsPicturesTheGuideCanStillBeReadAndClosed) {
  EXPECT_FALSE(LoadGuidePictures(QStringLiteral(":/no-such-folder")).has_value());
  SGuideEnvironment env;
  // Just the screen size is supplied; the other callbacks keep their defaults, so opening and
  // closing must work without them.
  env.m_fnScreenSize = [] { return QSize(1920, 1200); };
  CSplashScreen guide(env, std::nullopt);
  guide.show();
  EXPECT_FALSE(guide.HasPictures());
  EXPECT_FALSE(guide.Control(CSplashScreen::kLaunch)->isEnabled());
  auto* pClose = qobject_cast<QPushButton*>(guide.Control(CSplashScreen::kClose));
  EXPECT_EQ(pClose->text(), QStringLiteral("Close quick start guide"));
  QTest::mouseClick(pClose, Qt::LeftButton);
  EXPECT_FALSE(guide.isVisible());
}

}  // namespace
}  // namespace mw
