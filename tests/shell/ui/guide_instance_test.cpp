// The two quick start guides of the program: the one at start-up, which
// "ShowSplash" decides, and the one of the Help command, with its enabled
// rule, its relabelling at a language switch and its kept page and step.
#include "shell/ui/guide_instance.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "shell/ui/main_frame.h"
#include "shell/ui/meshwright_app.h"
#include "shell/ui/scripted_dialogs.h"
#include "text/string_store.h"

namespace mw {
namespace {

// Starts the whole application on settings files in a temporary folder and drives its two guide
// windows by mouse clicks and menu actions. A test builds a CMeshwrightApp, starts it with
// Options(), waits with WaitOpen until a guide is up and calls ExitInstance before the object
// goes. The check box and the Help command leave their mark in user.ini, which carries it to the
// next start and which ShowSplash() reads back. The text language belongs to the whole process, so
// TearDown sets it back to English for the next test.
class GuideStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    // A local object: its destructor writes defaults.ini before a test hands the path to the
    // application.
    QSettings defaults(m_dir.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat);
    defaults.setValue(QStringLiteral("Settings/InstallPath"), m_dir.path());
    defaults.setValue(QStringLiteral("Settings/Lang"), QStringLiteral("eng"));
  }
  void TearDown() override { StringStore().SetLanguage("eng"); }

  SStartupOptions Options() const {
    SStartupOptions options;
    options.m_strUserSettingsFile = m_dir.filePath(QStringLiteral("user.ini"));
    // English texts are expected: no language from the environment, which may be German.
    options.m_fnEnvironment = [](const char*) -> const char* { return nullptr; };
    options.m_strDefaultsFile = m_dir.filePath(QStringLiteral("defaults.ini"));
    options.m_strDataFolderBase = m_dir.filePath(QStringLiteral("data"));
    options.m_bCreateMapViews = false;
    // This asks for the guide, but ShowSplash still decides: with 0 in user.ini no window appears.
    options.m_bStartupGuide = true;
    return options;
  }
  // A missing key gives an invalid QVariant, whose toInt() is 0 like a stored 0; the second start
  // in the first test tells the two apart, since the default is 1.
  QVariant ShowSplash() const {
    QSettings s(m_dir.filePath(QStringLiteral("user.ini")), QSettings::IniFormat);
    return s.value(QStringLiteral("Settings/ShowSplash"));
  }
  // A null guide fails at once. Otherwise qWaitFor keeps events running for up to 10 seconds,
  // which a guide that opens from the event loop needs.
  static bool WaitOpen(CQuickStartGuide* pGuide) {
    return pGuide != nullptr && QTest::qWaitFor([pGuide] { return pGuide->IsOpen(); }, 10000);
  }

  QTemporaryDir m_dir;
};

TEST_F(GuideStartTest, TheCheckBoxStopsTheGuideAtTheNextStartAndTheHelpCommandRestoresIt) {
  {
    CMeshwrightApp app;
    ASSERT_TRUE(app.InitInstance(Options()));
    ASSERT_TRUE(WaitOpen(app.StartupGuide())) << "ShowSplash defaults to 1";
    CSplashScreen* pGuide = app.StartupGuide()->Dialog();
    QTest::mouseClick(pGuide->Control(CSplashScreen::kDontShow), Qt::LeftButton);
    EXPECT_EQ(ShowSplash().toInt(), 0);
    app.ExitInstance();
  }
  {
    CMeshwrightApp app;
    ASSERT_TRUE(app.InitInstance(Options()));
    EXPECT_FALSE(app.ShowGuide());
    // That no window comes has no event to wait for, so events run for a while before the check.
    QTest::qWait(300);
    EXPECT_EQ(app.StartupGuide()->Dialog(), nullptr) << "no guide window with ShowSplash 0";
    app.MainFrame()->Action(ID_HELP_SHOW_SPLASH)->trigger();
    EXPECT_EQ(ShowSplash().toInt(), 1);
    EXPECT_TRUE(WaitOpen(app.HelpGuide()));
    app.ExitInstance();
  }
}

TEST_F(GuideStartTest, TheHelpCommandIsOfferedWhileItsGuideIsHiddenAndKeepsPageAndStep) {
  // The temporary QSettings is destroyed at the end of the statement, so the 0 is in the file
  // before InitInstance reads it.
  QSettings(m_dir.filePath(QStringLiteral("user.ini")), QSettings::IniFormat)
      .setValue(QStringLiteral("Settings/ShowSplash"), 0);
  CMeshwrightApp app;
  ASSERT_TRUE(app.InitInstance(Options()));
  CMainFrame* pFrame = app.MainFrame();
  QAction* pHelp = pFrame->Action(ID_HELP_SHOW_SPLASH);
  ASSERT_NE(pHelp, nullptr);
  EXPECT_EQ(pHelp->text(), QStringLiteral("&Quick start guide"));
  EXPECT_TRUE(pHelp->isEnabled());
  pHelp->trigger();
  ASSERT_TRUE(WaitOpen(app.HelpGuide()));
  EXPECT_FALSE(pHelp->isEnabled()) << "disabled while the guide it opened is visible";
  CSplashScreen* pGuide = app.HelpGuide()->Dialog();
  // Launch enters the steps at step 1 and Next goes to step 2, the step expected when the guide is
  // shown again.
  QTest::mouseClick(pGuide->Control(CSplashScreen::kLaunch), Qt::LeftButton);
  QTest::mouseClick(pGuide->Control(CSplashScreen::kNext), Qt::LeftButton);
  QTest::mouseClick(pGuide->Control(CSplashScreen::kClose), Qt::LeftButton);
  EXPECT_FALSE(app.IsHelpGuideOpen());
  EXPECT_TRUE(pHelp->isEnabled());
  pHelp->trigger();
  ASSERT_TRUE(WaitOpen(app.HelpGuide()));
  EXPECT_EQ(app.HelpGuide()->Dialog(), pGuide) << "the same guide, shown again";
  EXPECT_TRUE(pGuide->InStepsMode());
  EXPECT_EQ(pGuide->ShownStep(), 2);
  app.ExitInstance();
}

TEST_F(GuideStartTest, ALanguageSwitchRelabelsOnlyTheHelpCommandsGuide) {
  CMeshwrightApp app;
  ASSERT_TRUE(app.InitInstance(Options()));
  ASSERT_TRUE(WaitOpen(app.StartupGuide()));
  app.MainFrame()->Action(ID_HELP_SHOW_SPLASH)->trigger();
  ASSERT_TRUE(WaitOpen(app.HelpGuide()));
  // Both guides are open by now, so the start-up guide keeps its English labels although the
  // switch reaches the other one.
  app.SetLanguage(QStringLiteral("deu"));
  auto launchText = [](CQuickStartGuide* pGuide) {
    return qobject_cast<QPushButton*>(pGuide->Dialog()->Control(CSplashScreen::kLaunch))->text();
  };
  EXPECT_EQ(launchText(app.HelpGuide()), QStringLiteral("Zur Kurzanleitung"));
  EXPECT_EQ(app.HelpGuide()->Dialog()->windowTitle(), QStringLiteral("Kurzanleitung"));
  EXPECT_EQ(launchText(app.StartupGuide()), QStringLiteral("Launch quick start guide"));
  // Both show the German pictures from now on.
  CSplashScreen* pStartup = app.StartupGuide()->Dialog();
  // Launch shows the first step, whose picture has index 0 in both picture lists.
  QTest::mouseClick(pStartup->Control(CSplashScreen::kLaunch), Qt::LeftButton);
  const std::optional<SGuidePictures> pictures = LoadGuidePictures();
  ASSERT_TRUE(pictures.has_value());
  EXPECT_TRUE(*pStartup->StepPicture() == pictures->m_aGerman[0]);
  EXPECT_FALSE(*pStartup->StepPicture() == pictures->m_aOther[0])
      << "the two languages' pictures differ";
  app.ExitInstance();
}

}  // namespace
}  // namespace mw

namespace mw {
namespace {

// The guide and the help viewer are windows of their own; closing the main
// window ends the program all the same.
TEST_F(GuideStartTest, ClosingTheMainWindowEndsTheProgramWhileTheGuideAndAViewerAreOpen) {
  // Replaces the temporary folder set in SetUp, which holds no documents, so that the Help command
  // finds the user guide and opens a viewer.
  QSettings(m_dir.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat)
      .setValue(QStringLiteral("Settings/InstallPath"), QStringLiteral(MW_HELP_DOCS_DIR));
  CMeshwrightApp app;
  ASSERT_TRUE(app.InitInstance(Options()));
  CMainFrame* pFrame = app.MainFrame();
  pFrame->show();
  ASSERT_TRUE(WaitOpen(app.StartupGuide()));
  pFrame->Action(ID_HELP_DOC)->trigger();
  ScriptedDialogs(*pFrame).m_fnAskSaveChanges = [](const QString&) {
    return IDocumentHost::EAnswer::kNo;
  };
  // The program's event loop, as main() runs it: closing the main window
  // must end it; the guard ends it otherwise.
  bool bGuardFired = false;
  // Queued, so the window closes inside exec(); a quit requested before the loop runs would have
  // no effect.
  QTimer::singleShot(0, pFrame, [pFrame] { pFrame->close(); });
  QTimer::singleShot(5000, qApp, [&bGuardFired] {
    bGuardFired = true;
    QCoreApplication::quit();
  });
  QCoreApplication::exec();
  EXPECT_FALSE(bGuardFired) << "the guide or the viewer kept the program running";
  app.ExitInstance();
}

}  // namespace
}  // namespace mw
