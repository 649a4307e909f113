// Start-up and settings, the main window's commands, the language switch
// and the output pane, on the offscreen platform without the web map.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <numbers>
#include <string_view>

#include "controls/app_look.h"
#include "controls/nav_bar.h"
#include "model/network.h"
#include "model/project_edit.h"
#include "model/project_file.h"
#include "mw_version.h"
#include "panels/networks_bar.h"
#include "panels/simulation_bar.h"
#include "shell/ui/app_settings.h"
#include "shell/ui/coordinates_export.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/map_side.h"
#include "shell/ui/meshwright_app.h"
#include "shell/ui/preview_pane.h"
#include "shell/ui/scripted_dialogs.h"
#include "shell/ui/simulation_side.h"
#include "shell/ui/tab_views.h"
#include "text/output_text.h"
#include "text/string_store.h"

namespace mw {
namespace {

// A node placed as the planning map places it: through the place edit, then
// its tree item.
CNetworkNode* PlaceOnMap(CMainFrame* pFrame, CNetwork* pNetwork, double dLat, double dLng) {
  auto pEdit = std::make_unique<CPlaceNodeEdit>(pNetwork, dLat, dLng, 133.0, 90.0);
  // Ownership of the edit passes on in the move below, so a plain pointer is kept first. It is
  // read again after PerformEdit for the node, so the edit has to be kept alive by whoever took
  // it.
  CPlaceNodeEdit* pPlace = pEdit.get();
  pFrame->MapSide()->PerformEdit(std::move(pEdit));
  pFrame->MapSide()->NodePlaced(pNetwork, pPlace->Node());
  return pPlace->Node();
}

// The title as the window system is given it: Qt puts "*" where "[*]"
// stands while the window is modified and drops the placeholder otherwise.
QString ShownTitle(QWidget* pWindow) {
  pWindow->winId();  // the platform window exists from here on
  // windowHandle() can be null for a widget whose native window was not created yet, as with a
  // frame started with m_bShowWindow false. That is why winId() has to run before this.
  return pWindow->windowHandle()->title();
}

// Each test gets its own temporary folder, and the settings, defaults and data paths lead into it.
// SetUp() just fills the start-up options and starts nothing: a test first writes the ini files it
// needs, may change m_options, and then calls InitInstance() or Start(). The order matters,
// because the start reads the files and may write the user's settings back.
class AppTest : public ::testing::Test {
 protected:
  // A fatal failure in here makes GoogleTest skip the test body, so no test runs on without a
  // usable folder.
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    // The paths are merely named at this point. Neither ini file exists until a test writes it, so
    // a test that writes nothing starts without defaults.
    m_options.m_strUserSettingsFile = m_dir.filePath(QStringLiteral("user.ini"));
    m_options.m_strDefaultsFile = m_dir.filePath(QStringLiteral("defaults.ini"));
    m_options.m_strDataFolderBase = m_dir.filePath(QStringLiteral("data"));
    // Without map views nothing would report the map as loaded. Start() therefore sets that state
    // by hand through SetMapReadyWithoutViews().
    m_options.m_bCreateMapViews = false;
    m_options.m_bShowWindow = false;
    // Messages are collected in the order they come, so that a test can check both their number
    // and their text. The lambda points to this fixture, which owns m_app and outlives it.
    m_app.SetMessageSink([this](const QString& s) { m_aMessages.push_back(s); });
    // No language in the environment unless a test gives one.
    m_options.m_fnEnvironment = [](const char*) -> const char* { return nullptr; };
  }

  // The key is put together as group/key, so "Settings" and "Lang" end up as Lang under
  // [Settings]. The QSettings object writes the file when it is destroyed at the end of the
  // function, so the value is on disk before the next statement of the test. Keys from earlier
  // calls on the same file are kept.
  void WriteIni(const QString& strFile, const QString& strGroup, const QString& strKey,
                const QString& strValue) {
    QSettings s(m_dir.filePath(strFile), QSettings::IniFormat);
    s.setValue(strGroup + QLatin1Char('/') + strKey, strValue);
  }
  // Here the install path is the temporary folder itself, absolute and existing. Tests that start
  // this way expect the help documents directly in m_dir, not in a docs folder below it.
  void WriteDefaults(const QString& strLang = QStringLiteral("enu")) {
    WriteIni(QStringLiteral("defaults.ini"), QStringLiteral("Settings"),
             QStringLiteral("InstallPath"), m_dir.path());
    WriteIni(QStringLiteral("defaults.ini"), QStringLiteral("Settings"), QStringLiteral("Lang"),
             strLang);
  }
  // QSettings holds changes back for a while, so the application's settings are flushed before a
  // second object reads them. A key that is not there gives an invalid QVariant, which isValid()
  // tells apart from a stored empty string.
  QVariant UserValue(const QString& strKey) {
    m_app.Settings().sync();
    QSettings s(m_options.m_strUserSettingsFile, QSettings::IniFormat);
    return s.value(strKey);
  }
  // Starts with the defaults file and a ready map.
  CMainFrame* Start() {
    // The defaults have to be there before InitInstance(), otherwise the message about damaged
    // defaults would be the first entry in m_aMessages and upset the tests that count them.
    WriteDefaults();
    // This has to be EXPECT, since the ASSERT macros return without a value and cannot be used in
    // a function that returns a pointer.
    EXPECT_TRUE(m_app.InitInstance(m_options));
    CMainFrame* pFrame = m_app.MainFrame();
    // The file commands are disabled while no map is ready, so a test that triggers New, Open or
    // Save needs this state first.
    pFrame->SetMapReadyWithoutViews(true);
    pFrame->UpdateCommandUI();
    return pFrame;
  }

  // Members are destroyed in reverse order, so with the folder declared first the application is
  // gone before its files are removed.
  QTemporaryDir m_dir;
  // Changes to the options count only before InitInstance() is called with them.
  SStartupOptions m_options;
  CMeshwrightApp m_app;
  // Nothing empties this list between two actions of one test. A test either expects the growing
  // count or clears the list itself.
  std::vector<QString> m_aMessages;
};

// A defaults file that is missing or cannot be used never stops the start
// and never waits for an answer: the program comes up with its built-in
// install path (the help documents' folder beside the defaults) and tells
// the planner which file is at fault.
struct SDamagedDefaultsCase {
  const char* pszName;
  const char* pszContent;  // nullptr: no file at all
};

// AppTest supplies the folder and the options, WithParamInterface adds GetParam(). The fixtures
// below that take parameters and need the application are built the same way.
class DamagedDefaultsTest : public AppTest,
                            public ::testing::WithParamInterface<SDamagedDefaultsCase> {};

TEST_P(DamagedDefaultsTest, StartsWithBuiltInSettingsAndNamesTheFile) {
  // The QFile lives in this block alone, so the content is flushed and closed before the start
  // reads it.
  if (GetParam().pszContent != nullptr) {
    QFile file(m_options.m_strDefaultsFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(GetParam().pszContent);
  }
  ASSERT_TRUE(m_app.InitInstance(m_options));
  ASSERT_NE(m_app.MainFrame(), nullptr);
  // The built-in path is the docs folder beside the place where the defaults file should be, also
  // when that file does not exist.
  EXPECT_EQ(m_app.InstallPath(), m_dir.filePath(QStringLiteral("docs")));
  EXPECT_EQ(m_app.DefaultsProblem(), m_options.m_strDefaultsFile);
  ASSERT_EQ(m_aMessages.size(), 1u);
  // The expected text is put together after the start, so it is in whatever language the string
  // store holds by then. Some of the cases have Lang=deu in the damaged file.
  EXPECT_EQ(m_aMessages[0].toStdString(),
            FormatLocalised("IDS_DEFAULTS_DAMAGED", m_options.m_strDefaultsFile.toStdString()));
  EXPECT_TRUE(m_aMessages[0].contains(m_options.m_strDefaultsFile));
  // Nothing of the built-in settings is passed off as the user's own.
  EXPECT_FALSE(UserValue(QStringLiteral("Settings/InstallPath")).isValid());
}

// None of the five cases offers a usable InstallPath under [Settings]. UnclosedGroup and
// OtherGroup do contain the text docs, which leads to the same folder as the built-in path, so for
// them it is the message and the absent user setting that show the text was not accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedDefaultsTest,
    ::testing::Values(
        SDamagedDefaultsCase{"Missing", nullptr},
        SDamagedDefaultsCase{"UnclosedGroup", "[Settings\nInstallPath=docs\nLang=deu\n"},
        SDamagedDefaultsCase{"NoInstallPath", "[Settings]\nLang=deu\n"},
        SDamagedDefaultsCase{"EmptyInstallPath", "[Settings]\nInstallPath=\nLang=enu\n"},
        SDamagedDefaultsCase{"OtherGroup", "[Einstellungen]\nInstallPath=docs\n"}),
    [](const ::testing::TestParamInfo<SDamagedDefaultsCase>& param) {
      // GoogleTest makes this a part of the test's name, so each pszName has to be unique and made
      // of letters, digits or underscores.
      return std::string(param.param.pszName);
    });

// The installed defaults name the help documents' folder relative to
// themselves: the user's settings keep that text, the program the folder
// beside the defaults file wherever the tree was put.
TEST_F(AppTest, ARelativeInstallPathIsTakenFromTheDefaultsFolderAndStoredAsWritten) {
  WriteIni(QStringLiteral("defaults.ini"), QStringLiteral("Settings"),
           QStringLiteral("InstallPath"), QStringLiteral("docs"));
  ASSERT_TRUE(m_app.InitInstance(m_options));
  EXPECT_EQ(m_app.InstallPath(), m_dir.filePath(QStringLiteral("docs")));
  // Two different values are expected on purpose: the program works with the full path, the user's
  // settings hold the bare docs.
  EXPECT_EQ(UserValue(QStringLiteral("Settings/InstallPath")).toString(), QStringLiteral("docs"));
  EXPECT_TRUE(m_aMessages.empty());
  QString strOpened;
  // The scripted dialog records the path instead of opening a viewer, so the PDF does not have to
  // exist. The captured string is a local that outlives the trigger below.
  ScriptedDialogs(*m_app.MainFrame()).m_fnOpenDocument = [&strOpened](const QString& s) {
    strOpened = s;
  };
  m_app.MainFrame()->Action(ID_HELP_DOC)->trigger();
  // Neither the ini file nor the environment names a language here, so the English guide is the
  // one expected.
  EXPECT_EQ(strOpened, m_dir.filePath(QStringLiteral("docs/SB_Meshwright_EN001.pdf")));
}

// A user's install path that names a folder that is gone (an old build, a
// moved installation) is replaced by the defaults' one; one that exists is
// the user's choice and stays.
TEST_F(AppTest, AUserInstallPathThatIsGoneIsTakenFromTheDefaults) {
  WriteIni(QStringLiteral("defaults.ini"), QStringLiteral("Settings"),
           QStringLiteral("InstallPath"), QStringLiteral("docs"));
  // This folder is never created, which is what makes the stored path count as gone.
  WriteIni(QStringLiteral("user.ini"), QStringLiteral("Settings"), QStringLiteral("InstallPath"),
           m_dir.filePath(QStringLiteral("removed-build/shell/docs")));
  ASSERT_TRUE(m_app.InitInstance(m_options));
  EXPECT_EQ(m_app.InstallPath(), m_dir.filePath(QStringLiteral("docs")));
  // The user's old value is overwritten with the defaults' text as written, not with the resolved
  // path.
  EXPECT_EQ(UserValue(QStringLiteral("Settings/InstallPath")).toString(), QStringLiteral("docs"));
}

TEST_F(AppTest, AUserInstallPathThatExistsWinsOverTheDefaults) {
  WriteIni(QStringLiteral("defaults.ini"), QStringLiteral("Settings"),
           QStringLiteral("InstallPath"), QStringLiteral("docs"));
  const QString strOwn = m_dir.filePath(QStringLiteral("own-docs"));
  // Without the folder on disk this would be the case of the test above, and the defaults would
  // win.
  ASSERT_TRUE(QDir().mkpath(strOwn));
  WriteIni(QStringLiteral("user.ini"), QStringLiteral("Settings"), QStringLiteral("InstallPath"),
           strOwn);
  ASSERT_TRUE(m_app.InitInstance(m_options));
  EXPECT_EQ(m_app.InstallPath(), strOwn);
}

// Three program folders are tried: one with the defaults file beside the program, one whose
// sibling share/meshwright exists, and one with neither. The last gives an empty string, which
// callers have to treat as "no data folder found".
TEST(DataFolderTest, ABuildTreeKeepsItBesideTheProgramAnInstalledTreeUnderShare) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString strRoot = dir.path();
  ASSERT_TRUE(QDir().mkpath(strRoot + QStringLiteral("/build/shell")));
  ASSERT_TRUE(QDir().mkpath(strRoot + QStringLiteral("/usr/bin")));
  ASSERT_TRUE(QDir().mkpath(strRoot + QStringLiteral("/usr/share/meshwright")));
  // The file stays empty, so finding the build tree depends on its presence and not on what it
  // holds.
  QFile defaults(strRoot + QStringLiteral("/build/shell/meshwright-defaults.ini"));
  ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
  defaults.close();
  EXPECT_EQ(FindDataFolder(strRoot + QStringLiteral("/build/shell")),
            strRoot + QStringLiteral("/build/shell"));
  // No defaults file is put under share/meshwright, so the folder's existence alone is enough for
  // the installed layout.
  EXPECT_EQ(FindDataFolder(strRoot + QStringLiteral("/usr/bin")),
            strRoot + QStringLiteral("/usr/share/meshwright"));
  EXPECT_EQ(FindDataFolder(strRoot + QStringLiteral("/build")), QString());
  EXPECT_EQ(
      ResolveInstallPath(QStringLiteral("docs"), strRoot + QStringLiteral("/usr/share/meshwright")),
      strRoot + QStringLiteral("/usr/share/meshwright/docs"));
  // An absolute path is returned unchanged and the base folder plays no part.
  EXPECT_EQ(ResolveInstallPath(QStringLiteral("/opt/docs"), strRoot), QStringLiteral("/opt/docs"));
}

TEST_F(AppTest, TheAllUsersDefaultsAreCopiedToTheUserAtTheFirstStart) {
  WriteDefaults();
  ASSERT_TRUE(m_app.InitInstance(m_options));
  // user.ini does not exist before this start, so the value read back was put there by
  // InitInstance().
  EXPECT_EQ(UserValue(QStringLiteral("Settings/InstallPath")).toString(), m_dir.path());
  EXPECT_EQ(m_app.InstallPath(), m_dir.path());
  ASSERT_NE(m_app.MainFrame(), nullptr);
  EXPECT_TRUE(m_aMessages.empty());
}

TEST_F(AppTest, AnEmptyUserInstallPathIsFilledFromTheDefaults) {
  WriteDefaults();
  WriteIni(QStringLiteral("user.ini"), QStringLiteral("Settings"), QStringLiteral("InstallPath"),
           QString());
  // WriteDefaults() stored enu. A start that copied the whole group over instead of filling the
  // empty key would lose this deu.
  WriteIni(QStringLiteral("user.ini"), QStringLiteral("Settings"), QStringLiteral("Lang"),
           QStringLiteral("deu"));
  ASSERT_TRUE(m_app.InitInstance(m_options));
  EXPECT_EQ(UserValue(QStringLiteral("Settings/InstallPath")).toString(), m_dir.path());
  EXPECT_EQ(m_app.LanguageCode(), QStringLiteral("deu")) << "the user's language wins";
}

// One start with its three sources of a language and the two results: the language in use and what
// the settings hold afterwards. These differ whenever the language did not come from the stored
// choice.
struct SLangCase {
  const char* pszStored;    // Settings/Lang of the user; nullptr: none
  const char* pszEnvLang;   // LANG of the environment; nullptr: unset
  const char* pszOption;    // --lang; "" for none
  const char* pszLanguage;  // the language of the start
  // Settings/Lang after the start; nullptr: the key must not be there at all.
  const char* pszStoredAfter;
};

// GoogleTest finds this overload through the namespace and uses it to print the parameter instead
// of its raw bytes. Streaming a null char pointer is undefined behaviour, hence the replacements
// for the two fields that may be null. pszOption has to be a real string in each case.
void PrintTo(const SLangCase& c, std::ostream* os) {
  *os << (c.pszStored ? c.pszStored : "(none)")
      << " LANG=" << (c.pszEnvLang ? c.pszEnvLang : "(unset)") << " --lang " << c.pszOption;
}

class StartLanguageTest : public AppTest, public ::testing::WithParamInterface<SLangCase> {};

// --lang, then the planner's choice kept in the settings, then the
// environment (the rule of shell/language_choice.h, which the command line
// follows too); only the planner's choice is written back.
TEST_P(StartLanguageTest, OptionThenStoredChoiceThenEnvironment) {
  const SLangCase& c = GetParam();
  WriteDefaults();
  // With a usable install path already in the user's file, the language is the one setting left
  // for the start to decide.
  WriteIni(QStringLiteral("user.ini"), QStringLiteral("Settings"), QStringLiteral("InstallPath"),
           m_dir.path());
  // "Not stored" leaves the key out, which is a different case from storing an empty string. The
  // table has both.
  if (c.pszStored != nullptr) {
    WriteIni(QStringLiteral("user.ini"), QStringLiteral("Settings"), QStringLiteral("Lang"),
             QString::fromLatin1(c.pszStored));
  }
  m_options.m_strLanguage = QString::fromLatin1(c.pszOption);
  // Any name other than LANG looks unset, so the locale of the machine that runs the test cannot
  // decide the outcome. The reference to the parameter stays valid because GoogleTest keeps it for
  // the whole test.
  m_options.m_fnEnvironment = [&c](const char* pszName) -> const char* {
    return std::string_view(pszName) == "LANG" ? c.pszEnvLang : nullptr;
  };
  ASSERT_TRUE(m_app.InitInstance(m_options));
  EXPECT_EQ(m_app.LanguageCode(), QString::fromLatin1(c.pszLanguage));
  // The language is held in two places, in the application and in the string store behind the
  // localised texts. If they disagreed, the settings and the labels on screen would not match.
  EXPECT_EQ(StringStore().LanguageCode(), c.pszLanguage);
  const QVariant stored = UserValue(QStringLiteral("Settings/Lang"));
  // For example, no stored value with LANG=de_AT starts in German and still leaves the key absent,
  // because a language taken from the environment is not a choice.
  if (c.pszStoredAfter == nullptr) {
    EXPECT_FALSE(stored.isValid()) << stored.toString().toStdString();
  } else {
    EXPECT_EQ(stored.toString(), QString::fromLatin1(c.pszStoredAfter));
  }
  // The string store is shared by the tests of this process, so a German case would otherwise pass
  // its language on to whatever runs next.
  StringStore().SetLanguage("eng");
}

// In the fra case neither the stored code nor the French environment names a language the program
// has. It starts in English and leaves fra in the settings.
INSTANTIATE_TEST_SUITE_P(Cases, StartLanguageTest,
                         ::testing::Values(
                             // The planner's choice, normalised and written back; the environment
                             // does not change it.
                             SLangCase{"eng", "de_DE.UTF-8", "", "eng", "eng"},
                             SLangCase{"deu", "C", "", "deu", "deu"},
                             SLangCase{"DEU", nullptr, "", "deu", "deu"},
                             // No choice yet (the installer's "enu", an unknown or empty code):
                             // the environment, and the settings keep what they hold.
                             SLangCase{"enu", "de_DE.UTF-8", "", "deu", "enu"},
                             SLangCase{"enu", "C.UTF-8", "", "eng", "enu"},
                             SLangCase{"fra", "fr_FR.UTF-8", "", "eng", "fra"},
                             SLangCase{"", nullptr, "", "eng", ""},
                             SLangCase{nullptr, "de_AT", "", "deu", nullptr},
                             // --lang wins over both and is not kept.
                             SLangCase{"eng", "en_US.UTF-8", "deu", "deu", "eng"},
                             SLangCase{"enu", "de_DE.UTF-8", "eng", "eng", "enu"}));

#ifdef MW_DESKTOP_PATH
// --help and --version answer on standard output without a display and
// without the window system (the platform plugin would refuse to start).
TEST(DesktopProgramTest, HelpAndVersionNeedNoDisplay) {
  // Runs the real program through the shell and returns its exit code with everything it wrote to
  // the pipe.
  auto run = [](const std::string& strArgs) {
    std::string strOut;
    // The redirection 2>&1 stands before the arguments because one call below adds its own. With
    // "--version >/dev/full", standard error already goes to the pipe and just standard output is
    // moved to the full device, so the error text can still be read.
    const std::string strCommand =
        "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb '" MW_DESKTOP_PATH "' 2>&1 " +
        strArgs;
    FILE* p = ::popen(strCommand.c_str(), "r");
    char buf[4096];
    // Reads until fread() returns 0 at the end of the output. The null check in the loop keeps a
    // failed popen() from being read.
    size_t n = 0;
    while (p != nullptr && (n = std::fread(buf, 1, sizeof buf, p)) > 0) strOut.append(buf, n);
    const int nWait = p != nullptr ? ::pclose(p) : -1;
    // Anything but a normal end gives -1, which matches none of the exit codes expected below.
    return std::make_pair(WIFEXITED(nWait) ? WEXITSTATUS(nWait) : -1, strOut);
  };
  const auto [nHelp, strHelp] = run("--help");
  EXPECT_EQ(nHelp, 0) << strHelp;
  EXPECT_NE(strHelp.find(
                "usage: meshwright [--map-source offline|online] [--lang eng|deu] [PROJECT.mwp]"),
            std::string::npos)
      << strHelp;
  // The short form must give the same text, so this compares the whole output and not just the
  // usage line.
  EXPECT_EQ(run("-h").second, strHelp);
  const auto [nVersion, strVersion] = run("--version");
  EXPECT_EQ(nVersion, 0);
  EXPECT_EQ(strVersion, std::string(kVersionText) + "\n");
  // Every write to /dev/full fails for lack of space. The program has to notice that its answer
  // did not get out and end with 1 instead of 0.
  const auto [nFull, strFull] = run("--version >/dev/full");
  EXPECT_EQ(nFull, 1);
  EXPECT_NE(strFull.find("cannot write to standard output"), std::string::npos) << strFull;
  // A wrong argument ends with 2, so scripts can tell it from the output failure above.
  const auto [nBad, strBad] = run("--lang fra");
  EXPECT_EQ(nBad, 2);
  EXPECT_NE(strBad.find("--lang takes eng or deu"), std::string::npos) << strBad;
}
#endif

// A menu switch after a start in the environment's language is the
// planner's choice: it is kept.
TEST_F(AppTest, AMenuSwitchIsKeptAfterAStartInTheEnvironmentsLanguage) {
  WriteDefaults();
  m_options.m_fnEnvironment = [](const char* pszName) -> const char* {
    return std::string_view(pszName) == "LANG" ? "de_DE.UTF-8" : nullptr;
  };
  ASSERT_TRUE(m_app.InitInstance(m_options));
  EXPECT_EQ(m_app.LanguageCode(), QStringLiteral("deu"));
  // The enu in the defaults does not count as a choice, so up to here the environment's German is
  // in force. This call is the planner's choice and has to replace the stored enu.
  m_app.SetLanguage(QStringLiteral("eng"));
  EXPECT_EQ(UserValue(QStringLiteral("Settings/Lang")).toString(), QStringLiteral("eng"));
  StringStore().SetLanguage("eng");
}

struct SEntryCase {
  bool bOurs;  // the entry already names this program
};

class DesktopEntryTest : public AppTest, public ::testing::WithParamInterface<SEntryCase> {};

TEST_P(DesktopEntryTest, AnEntryNamingAnotherProgramIsRepairedAndOursIsLeftAlone) {
  // This is the applications folder of the user who runs the test, not a place under m_dir, so the
  // entry is deleted again further down.
  const QString strFolder = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
  ASSERT_TRUE(QDir().mkpath(strFolder));
  QFile entry(strFolder + QStringLiteral("/meshwright.desktop"));
  // arg() replaces a % that is followed by a number, so %1 is filled with the program's path and
  // %f stays in the text.
  const QString strOurs =
      QStringLiteral("Exec=\"%1\" %f").arg(QCoreApplication::applicationFilePath());
  // The extra --keep shows whether our own entry was really left alone. A rewrite naming the same
  // program would drop it and the comparison would fail.
  const QString strText =
      QStringLiteral("[Desktop Entry]\nName=Meshwright\n%1\n")
          .arg(GetParam().bOurs ? strOurs + QStringLiteral(" --keep")
                                : QStringLiteral("Exec=/old/place/meshwright %f"));
  ASSERT_TRUE(entry.open(QIODevice::WriteOnly | QIODevice::Truncate));
  entry.write(strText.toUtf8());
  entry.close();
  // The repair is part of the start, so the entry must be written and closed before this.
  Start();
  ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
  const QString strAfter = QString::fromUtf8(entry.readAll());
  entry.close();
  // The text has been read by now. Removing the entry before the checks keeps the next case and
  // the desktop from finding it.
  entry.remove();
  if (GetParam().bOurs) {
    EXPECT_EQ(strAfter, strText);
  } else {
    // The test program lies in no build tree of the desktop program: it
    // repairs as an installed program does, by name, without a path.
    EXPECT_TRUE(strAfter.contains(QStringLiteral("\nExec=meshwright %f\n")))
        << strAfter.toStdString();
    EXPECT_FALSE(strAfter.contains(QStringLiteral("/old/place")));
    EXPECT_FALSE(strAfter.contains(QCoreApplication::applicationDirPath()));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DesktopEntryTest,
                         ::testing::Values(SEntryCase{true}, SEntryCase{false}));

struct SRepairCase {
  const char* pszName;
  const char* pszExec;  // the entry's Exec line
  // True when the running program lies in a build tree. A repaired entry then names it by its full
  // path, otherwise by its bare name.
  bool bBuildTree;
  const char* pszExpected;  // the Exec line after repair; nullptr: left as it is
};

class DesktopEntryRepairTest : public ::testing::TestWithParam<SRepairCase> {};

TEST_P(DesktopEntryRepairTest, OnlyAnEntryNamingAGoneProgramIsRepaired) {
  // The programs taken to exist. The bare name stands for one found on the search path. The path
  // with a space is listed without quotes, so a quoted Exec value has to lose them before the
  // lookup.
  const QStringList aPresent = {QStringLiteral("/opt/other build/meshwright"),
                                QStringLiteral("/usr/bin/meshwright"),
                                QStringLiteral("meshwright")};
  const QString strEntry = QStringLiteral("[Desktop Entry]\nName=Meshwright\n%1\nIcon=meshwright\n")
                               .arg(QString::fromLatin1(GetParam().pszExec));
  // The lookup is handed in as a function, so the result depends on the list above and not on what
  // is installed on the machine. An empty optional means that there is nothing to write.
  const std::optional<QString> repaired = RepairedDesktopEntry(
      strEntry, QStringLiteral("/work/build/shell/meshwright"), GetParam().bBuildTree,
      [&aPresent](const QString& s) { return aPresent.contains(s); });
  if (GetParam().pszExpected == nullptr) {
    EXPECT_FALSE(repaired.has_value()) << repaired.value_or(QString()).toStdString();
  } else {
    ASSERT_TRUE(repaired.has_value());
    // The whole entry is compared, so the lines before and after Exec have to come through
    // unchanged.
    EXPECT_EQ(*repaired, QStringLiteral("[Desktop Entry]\nName=Meshwright\n%1\nIcon=meshwright\n")
                             .arg(QString::fromLatin1(GetParam().pszExpected)));
  }
}

// Take Exec="/gone/shell/meshwright": the path is not in the list, so the entry is rewritten, with
// the quoted build path if bBuildTree is true. With it false, a gone program becomes plain
// meshwright. An empty Exec counts as gone too, while an entry without an Exec line is left as it
// is.
INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopEntryRepairTest,
    ::testing::Values(
        SRepairCase{"AnotherExistingBuildStays", "Exec=\"/opt/other build/meshwright\" %f", true,
                    nullptr},
        SRepairCase{"TheInstalledProgramStays", "Exec=/usr/bin/meshwright %f", true, nullptr},
        SRepairCase{"ByNameOnTheSearchPathStays", "Exec=meshwright %f", false, nullptr},
        SRepairCase{"GoneNamesTheBuildByPath", "Exec=\"/gone/shell/meshwright\" %f", true,
                    "Exec=\"/work/build/shell/meshwright\" %f"},
        SRepairCase{"GoneNamesTheInstalledProgramByName", "Exec=/gone/bin/meshwright %f", false,
                    "Exec=meshwright %f"},
        SRepairCase{"EmptyExec", "Exec=", false, "Exec=meshwright %f"},
        SRepairCase{"NoExecLine", "Terminal=false", false, nullptr}),
    [](const ::testing::TestParamInfo<SRepairCase>& param) {
      return std::string(param.param.pszName);
    });

TEST_F(AppTest, StartUpCreatesTheDataFolderAndAnEmptyLogFileEachTime) {
  // The same folder the application is expected to build under m_strDataFolderBase. It is made in
  // advance so that an old log can be put there.
  const QString strFolder = m_dir.filePath(QStringLiteral("data/Velmora AG/Meshwright"));
  QDir().mkpath(strFolder);
  QFile old(strFolder + QStringLiteral("/MeshwrightLog.txt"));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old lines\n");
  old.close();
  Start();
  // DataFolder() ends with a slash. The export test below relies on that when it appends a file
  // name directly.
  EXPECT_EQ(m_app.DataFolder(), strFolder + QLatin1Char('/'));
  EXPECT_EQ(QFileInfo(m_app.LogFilePath()).size(), 0);
  // 300 characters go in and the file grows from 0 to 260 bytes, so the limit applies to what is
  // written, including a line end if there is one.
  m_app.LogLine(QString(300, QLatin1Char('x')));
  EXPECT_EQ(QFileInfo(m_app.LogFilePath()).size(), 260);
}

TEST_F(AppTest, TheApplicationLookIsReadAndWrittenBack) {
  WriteIni(QStringLiteral("user.ini"), QStringLiteral("Main Frame Settings"),
           QStringLiteral("AppLook"), QStringLiteral("3"));
  CMainFrame* pFrame = Start();
  EXPECT_EQ(UserValue(QStringLiteral("Main Frame Settings/AppLook")).toInt(), 3);
  // The user's file had no Style2007 entry, so this 1 was written during the start.
  EXPECT_EQ(UserValue(QStringLiteral("Main Frame Settings/Style2007")).toInt(), 1);
  EXPECT_TRUE(pFrame->NavigationBar()->IsLook2003())
      << "look 3 still allows the 2003 navigation bar";
  // Look 3 given together with a default choice comes out as the Office 2007 look in black,
  // although the settings checked above keep the 3 as it was read.
  const SAppLookChoice kept = ResolveAppLook(3, 0, SAppLookChoice{});
  EXPECT_EQ(kept.m_nLook, kLookOffice2007);
  EXPECT_EQ(kept.m_nStyle2007, kStyleObsidianBlack);
  // Style 7 ends in black while style 2 gives aqua. The last check covers look 0, which does not
  // bring the 2003 navigation bar at the start.
  EXPECT_EQ(ResolveAppLook(2, 7, SAppLookChoice{}).m_nStyle2007, kStyleObsidianBlack);
  EXPECT_EQ(ResolveAppLook(2, 2, SAppLookChoice{}).m_nStyle2007, kStyleAqua);
  EXPECT_FALSE(NavBar2003AtStartup(0, true));
}

TEST_F(AppTest, ANewProjectShowsNetzwerk1InTheTreeAndAnUntitledTitle) {
  CMainFrame* pFrame = Start();
  QTreeView* pTree = pFrame->NetworksBar()->Tree();
  // The tree has three levels: this root item, the networks below it, and the nodes below each
  // network.
  const QModelIndex root = pFrame->NetworksBar()->RootIndex();
  ASSERT_EQ(pTree->model()->rowCount(root), 1);
  // The network's name is project data and not a label, so it reads Netzwerk while the title
  // beside it is English.
  EXPECT_EQ(pTree->model()->index(0, 0, root).data().toString(), QStringLiteral("Netzwerk_#1"));
  EXPECT_TRUE(pTree->selectionModel()->isSelected(pTree->model()->index(0, 0, root)));
  EXPECT_EQ(ShownTitle(pFrame), QStringLiteral("Untitled - Meshwright"));
  EXPECT_FALSE(pFrame->Document()->IsModified());
}

TEST_F(AppTest, TheLanguageSwitchRelabelsMenusPanelsTabsAndTheTitle) {
  CMainFrame* pFrame = Start();
  EXPECT_EQ(pFrame->TopMenu("FILE")->title(), QStringLiteral("&File"));
  EXPECT_EQ(pFrame->Action(ID_FILE_NEW)->text(), QStringLiteral("&New"));
  EXPECT_EQ(pFrame->Action(ID_FILE_NEW)->statusTip(), QStringLiteral("Create a new project"));
  EXPECT_TRUE(pFrame->Action(ID_LANG_DEUTSCH)->isEnabled());
  // The language in use is shown checked and cannot be chosen again. After a switch the two
  // actions swap these states.
  EXPECT_FALSE(pFrame->Action(ID_LANG_ENGLISH)->isEnabled());
  EXPECT_TRUE(pFrame->Action(ID_LANG_ENGLISH)->isChecked());

  // Going through the menu action covers the whole way from the command to the stored setting and
  // the new labels.
  pFrame->Action(ID_LANG_DEUTSCH)->trigger();
  EXPECT_EQ(m_app.LanguageCode(), QStringLiteral("deu"));
  EXPECT_EQ(UserValue(QStringLiteral("Settings/Lang")).toString(), QStringLiteral("deu"));
  EXPECT_EQ(pFrame->TopMenu("FILE")->title(), QStringLiteral("&Datei"));
  EXPECT_EQ(pFrame->Action(ID_FILE_NEW)->text(), QStringLiteral("&Neu"));
  EXPECT_EQ(pFrame->Action(ID_FILE_NEW)->statusTip(), QStringLiteral("Ein neues Projekt anlegen"));
  EXPECT_EQ(ShownTitle(pFrame), QStringLiteral("Unbenannt - Meshwright"));
  // The expected texts are looked up after the switch and so are in the new language. A label that
  // was not refreshed would still show the English one.
  EXPECT_EQ(pFrame->NetworksBar()->RootIndex().data().toString().toStdString(),
            LoadLocalisedString(std::string("IDS_NETWORKS")));
  EXPECT_EQ(pFrame->BottomView()->tabText(0).toStdString(),
            LoadLocalisedString(std::string("IDS_PREVIEWPANE")));
  EXPECT_EQ(pFrame->NavigationBar()->CategoryTitle(0).toStdString(),
            LoadLocalisedString(std::string("IDS_NETWORKBARTITLE")));
  EXPECT_TRUE(pFrame->Action(ID_LANG_DEUTSCH)->isChecked());
  EXPECT_FALSE(pFrame->Action(ID_LANG_DEUTSCH)->isEnabled());

  // Switching back tests the other direction and also leaves the shared string store in English.
  pFrame->Action(ID_LANG_ENGLISH)->trigger();
  EXPECT_EQ(pFrame->TopMenu("FILE")->title(), QStringLiteral("&File"));
  EXPECT_EQ(ShownTitle(pFrame), QStringLiteral("Untitled - Meshwright"));
}

TEST_F(AppTest, FileCommandsNeedALoadedMap) {
  CMainFrame* pFrame = Start();
  const int aFile[] = {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS};
  for (int n : aFile) EXPECT_TRUE(pFrame->Action(n)->isEnabled()) << n;
  // UpdateCommandUI() is not called after this, so changing the map state has to refresh the
  // actions by itself.
  pFrame->SetMapReadyWithoutViews(false);
  for (int n : aFile) EXPECT_FALSE(pFrame->Action(n)->isEnabled()) << n;
  pFrame->SetMapReadyWithoutViews(true);
  for (int n : aFile) EXPECT_TRUE(pFrame->Action(n)->isEnabled()) << n;
}

// A laptop screen of 1024 x 700 pixels holds the whole window in either
// language, with 100 pixels to spare for the title bar and a desktop panel:
// nothing in it needs more (the navigation pages scroll instead), and it
// never starts larger than the screen's free area.
TEST_F(AppTest, TheWindowFitsASmallScreenInBothLanguages) {
  CMainFrame* pFrame = Start();
  // English first, then German.
  for (int nNextLanguage : {ID_LANG_DEUTSCH, ID_LANG_ENGLISH}) {
    // A window cannot get smaller than its layout's hint or an explicitly set minimum.
    // expandedTo() takes the larger of the two for width and height separately.
    const QSize needed = pFrame->minimumSizeHint().expandedTo(pFrame->minimumSize());
    EXPECT_LE(needed.width(), 1024) << pFrame->TopMenu("FILE")->title().toStdString();
    // 700 pixels of screen height less the 100 to spare.
    EXPECT_LE(needed.height(), 600) << pFrame->TopMenu("FILE")->title().toStdString();
    // The switch comes after the measuring, so the first pass measures English and the second
    // German. The second switch restores English.
    pFrame->Action(nNextLanguage)->trigger();
  }
  const QRect free = pFrame->screen()->availableGeometry();
  EXPECT_LE(pFrame->width(), free.width());
  EXPECT_LE(pFrame->height(), free.height());
}

TEST_F(AppTest, EditCommandsNeedAFocusedEditField) {
  CMainFrame* pFrame = Start();
  pFrame->show();
  // Keyboard focus is given to widgets in an active window only, so the window has to be shown and
  // activated before setFocus() can have an effect.
  pFrame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(pFrame));
  pFrame->NetworksBar()->Tree()->setFocus();
  pFrame->UpdateCommandUI();
  EXPECT_FALSE(pFrame->Action(ID_EDIT_COPY)->isEnabled());
  QLineEdit* pName = pFrame->NetworksBar()->NetworkNameEdit();
  pName->setFocus();
  // Focus may arrive through the event loop, so the test waits up to two seconds for it.
  // Afterwards the commands are checked without another UpdateCommandUI() call.
  ASSERT_TRUE(QTest::qWaitFor([pName] { return pName->hasFocus(); }, 2000));
  for (int n : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE})
    EXPECT_TRUE(pFrame->Action(n)->isEnabled()) << n;
  // Copy takes the selected text, so without a selection the clipboard would not receive the name.
  pName->selectAll();
  pFrame->Action(ID_EDIT_COPY)->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Netzwerk_#1"));
}

TEST_F(AppTest, SaveAsThroughTheDialogAndOpenAgainRebuildsTheTree) {
  CMainFrame* pFrame = Start();
  CNetwork* pNetwork = pFrame->Document()->GetCurrentNetwork();
  PlaceOnMap(pFrame, pNetwork, 47.1, 8.2);
  EXPECT_TRUE(pFrame->Document()->IsModified());
  EXPECT_EQ(ShownTitle(pFrame), QStringLiteral("Untitled* - Meshwright"));
  const QString strTyped = m_dir.filePath(QStringLiteral("town"));
  // One hook serves both dialogs. For saving it returns the name as typed, without an extension,
  // so that the program has to add .mwp; for opening it returns the finished file name.
  ScriptedDialogs(*pFrame).m_fnPromptFileName = [strTyped](bool bOpen) -> std::optional<QString> {
    if (bOpen) return strTyped + QStringLiteral(".mwp");
    return strTyped;
  };
  pFrame->Action(ID_FILE_SAVE_AS)->trigger();
  EXPECT_TRUE(QFileInfo::exists(strTyped + QStringLiteral(".mwp")));
  EXPECT_EQ(ShownTitle(pFrame), QStringLiteral("town.mwp - Meshwright"));
  EXPECT_EQ(pFrame->RecentFiles().front(), strTyped + QStringLiteral(".mwp"));

  // The project was saved just now and is unmodified, so New goes ahead without a question.
  pFrame->Action(ID_FILE_NEW)->trigger();
  QTreeView* pTree = pFrame->NetworksBar()->Tree();
  const QModelIndex root = pFrame->NetworksBar()->RootIndex();
  // This shows that the node is gone before Open. Without it the check after Open could pass on a
  // tree that never changed.
  EXPECT_EQ(pTree->model()->rowCount(pTree->model()->index(0, 0, root)), 0);
  pFrame->Action(ID_FILE_OPEN)->trigger();
  // The index is fetched after Open, because a QModelIndex is not meant to be kept while the model
  // is rebuilt.
  const QModelIndex networkItem = pTree->model()->index(0, 0, root);
  ASSERT_TRUE(networkItem.isValid());
  ASSERT_EQ(pTree->model()->rowCount(networkItem), 1);
  // The first node carries the number 0, while the first network is number 1.
  EXPECT_EQ(pTree->model()->index(0, 0, networkItem).data().toString(), QStringLiteral("Node_#0"));
  EXPECT_TRUE(pTree->selectionModel()->isSelected(networkItem));
  EXPECT_FALSE(pFrame->Document()->IsModified());
}

TEST_F(AppTest, ClosingWithUnsavedChangesAsksAndCancelKeepsTheWindowOpen) {
  CMainFrame* pFrame = Start();
  pFrame->show();
  // Setting the flag directly is enough to bring up the question; no edit is needed.
  pFrame->Document()->SetModifiedFlag(true);
  QString strAsked;
  ScriptedDialogs(*pFrame).m_fnAskSaveChanges = [&strAsked](const QString& s) {
    strAsked = s;
    return IDocumentHost::EAnswer::kCancel;
  };
  // close() returns false when the window refuses the close event, which is how Cancel has to
  // show.
  EXPECT_FALSE(pFrame->close());
  EXPECT_EQ(strAsked, QStringLiteral("Save changes to Untitled?"));
  EXPECT_TRUE(pFrame->isVisible());
  // Answering No lets the window close with the changes unsaved, so nothing has to be written.
  ScriptedDialogs(*pFrame).m_fnAskSaveChanges = [](const QString&) {
    return IDocumentHost::EAnswer::kNo;
  };
  EXPECT_TRUE(pFrame->close());
}

TEST_F(AppTest, TheUserGuideFollowsTheLanguage) {
  CMainFrame* pFrame = Start();
  QString strOpened;
  ScriptedDialogs(*pFrame).m_fnOpenDocument = [&strOpened](const QString& s) { strOpened = s; };
  pFrame->Action(ID_HELP_DOC)->trigger();
  // WriteDefaults() made m_dir the install path, so the document is expected directly in it.
  EXPECT_EQ(strOpened, m_dir.path() + QStringLiteral("/SB_Meshwright_EN001.pdf"));
  m_app.SetLanguage(QStringLiteral("deu"));
  pFrame->Action(ID_HELP_DOC)->trigger();
  EXPECT_EQ(strOpened, m_dir.path() + QStringLiteral("/SB_Meshwright_DE001.pdf"));
  // German is still active here. The licence is one document for the languages together, so its
  // name carries no language code.
  pFrame->Action(ID_HELP_LICENSE)->trigger();
  EXPECT_EQ(strOpened, m_dir.path() + QStringLiteral("/Licence-de-en-fr.pdf"));
  m_app.SetLanguage(QStringLiteral("eng"));
}

// Qt's own texts (standard buttons, file dialogs) follow the German user
// interface and go back with English.
TEST_F(AppTest, QtsOwnTextsFollowTheLanguage) {
  Start();
  // A new button box is built on each call because standard buttons take their text from the
  // translation in force when they are created. Both labels are joined with a bar so that one
  // comparison covers them.
  const auto yesText = [] {
    QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::Open);
    return box.button(QDialogButtonBox::Yes)->text() + QLatin1Char('|') +
           box.button(QDialogButtonBox::Open)->text();
  };
  EXPECT_EQ(yesText(), QStringLiteral("&Yes|Open"));
  m_app.SetLanguage(QStringLiteral("deu"));
  EXPECT_EQ(yesText(), QString::fromUtf8("&Ja|\u00d6ffnen"));
  m_app.SetLanguage(QStringLiteral("eng"));
  EXPECT_EQ(yesText(), QStringLiteral("&Yes|Open"));
}

// Save As, Quit and the user guide have the platform's standard keys; F1
// opens the guide from the window.
TEST_F(AppTest, StandardKeysReachSaveAsQuitAndTheUserGuide) {
  CMainFrame* pFrame = Start();
  // contains() is used because the platform's standard key may bring further sequences along.
  EXPECT_TRUE(pFrame->Action(ID_FILE_SAVE_AS)
                  ->shortcuts()
                  .contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)));
  EXPECT_TRUE(
      pFrame->Action(ID_FILE_EXIT)->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Q)));
  EXPECT_TRUE(pFrame->Action(ID_HELP_DOC)->shortcuts().contains(QKeySequence(Qt::Key_F1)));
  pFrame->show();
  // A shortcut fires only in an active window, so the key press below would be lost without the
  // wait.
  pFrame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(pFrame));
  QString strOpened;
  ScriptedDialogs(*pFrame).m_fnOpenDocument = [&strOpened](const QString& s) { strOpened = s; };
  QTest::keyClick(pFrame, Qt::Key_F1);
  EXPECT_EQ(strOpened, m_dir.path() + QStringLiteral("/SB_Meshwright_EN001.pdf"));
}

TEST_F(AppTest, TheWindowCarriesTheProgramsIconInEverySize) {
  CMainFrame* pFrame = Start();
  const QList<QSize> aSizes = pFrame->windowIcon().availableSizes();
  // A size counts only if the icon lists exactly that square, so a scaled substitute does not
  // pass.
  for (int n : {16, 32, 48, 256, 512}) EXPECT_TRUE(aSizes.contains(QSize(n, n))) << n;
  EXPECT_FALSE(pFrame->windowIcon().pixmap(48).toImage().isNull());
}

TEST_F(AppTest, TheCoordinatesExportWritesMetresRelativeToTheFirstNode) {
  CMainFrame* pFrame = Start();
  // With no nodes there is nothing to write. The notice is the first message of the test, as
  // Start() leaves none.
  pFrame->Action(ID_EXPORT_COORDINATES)->trigger();
  ASSERT_EQ(m_aMessages.size(), 1u);
  EXPECT_EQ(m_aMessages[0].toStdString(), LoadLocalisedString(std::string("IDS_NONODES")));

  CNetwork* pNetwork = pFrame->Document()->GetCurrentNetwork();
  // The last two numbers are the world coordinates. The second node lies 0.001 to one side of the
  // first and 0.0005 less on the other axis, which gives the signs expected below.
  pNetwork->PlaceNode(0, 60.0, 10.0, 100.0, 50.0);
  pNetwork->PlaceNode(1, 60.0, 10.0, 100.001, 49.9995);
  pFrame->Action(ID_EXPORT_COORDINATES)->trigger();
  const QString strFile = m_app.DataFolder() + QStringLiteral("nodeCoordinates.csv");
  ASSERT_EQ(m_aMessages.size(), 2u);
  EXPECT_EQ(m_aMessages[1], QStringLiteral("Datei: %1 wurde gespeichert.").arg(strFile));
  QFile file(strFile);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // 0.001 world units at 60 degrees: 2 pi 6378137 cos(60) / 256 / 1000 m.
  const double dUnit = 2 * std::numbers::pi * 6378137.0 * 0.5 / 256.0;
  // dUnit is about 78271.5, so the second line reads 78.27,-39.14: 0.001 and -0.0005 times that
  // value, rounded to two places. The first node is the origin and gives 0.00,0.00.
  EXPECT_EQ(QString::fromLatin1(file.readAll()),
            QStringLiteral("0.00,0.00\n%1,%2\n")
                .arg(QString::asprintf("%1.2f", 0.001 * dUnit),
                     QString::asprintf("%1.2f", -0.0005 * dUnit)));
}

// A file Open does not take is refused in the planner's language, naming
// the file and then the reason.
TEST_F(AppTest, OpeningAFileThatIsNoProjectSaysSoInThePlannersLanguage) {
  CMainFrame* pFrame = Start();
  // The file is never created, so no content can be the reason for the refusal.
  const QString strNotes = m_dir.filePath(QStringLiteral("notes.txt"));
  ScriptedDialogs(*pFrame).m_fnPromptFileName = [strNotes](bool) -> std::optional<QString> {
    return strNotes;
  };
  // The %1 in strExpected is replaced with the full file path when it is compared.
  struct SCase {
    const char* pszLang;
    QString strExpected;
  };
  const SCase aCases[] = {
      {"eng", QStringLiteral("Failed to open document \"%1\".\nThe file is neither a Meshwright "
                             "project (.mwp) nor a results file (.mwr).")},
      {"deu",
       QStringLiteral("Das Dokument \"%1\" konnte nicht geöffnet werden.\nDie Datei ist "
                      "weder ein Meshwright-Projekt (.mwp) noch eine Ergebnisdatei (.mwr).")},
  };
  for (const SCase& c : aCases) {
    m_app.SetLanguage(QString::fromLatin1(c.pszLang));
    // Emptied in each round, so that the count of one holds for the second language as well.
    m_aMessages.clear();
    pFrame->Action(ID_FILE_OPEN)->trigger();
    ASSERT_EQ(m_aMessages.size(), 1u) << c.pszLang;
    // Just the beginning is compared, so further detail may follow the reason.
    EXPECT_TRUE(m_aMessages[0].startsWith(c.strExpected.arg(strNotes)))
        << m_aMessages[0].toStdString();
    // An empty path means that the untitled project is still the open one.
    EXPECT_EQ(pFrame->Document()->PathName(), "");
  }
}

// The export never writes into a pipe or device at its path and never leaves
// a half-written file: a pipe is refused and stays a pipe.
TEST(CoordinatesExport, APipeAtThePathIsRefusedAndLeftAsItIs) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string strPipe = (dir.path() + QStringLiteral("/nodeCoordinates.csv")).toStdString();
  ASSERT_EQ(::mkfifo(strPipe.c_str(), 0600), 0);
  CNetwork network;
  network.PlaceNode(0, 60.0, 10.0, 100.0, 50.0);
  // Opening a pipe for writing normally blocks until someone reads from it. An export that simply
  // opened the path would hang here instead of returning kNotCreated.
  EXPECT_EQ(WriteNodeCoordinates(strPipe, network).m_eOutcome, SCoordinatesWrite::kNotCreated);
  struct stat st {};
  // lstat() looks at the path itself and does not follow a link, so a link put in the pipe's place
  // would be noticed.
  ASSERT_EQ(::lstat(strPipe.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A file that was created but could not be written whole is reported with
// the reason, and the old file stays: a child process with a file-size limit
// of 16 bytes cannot write the lines of 40 nodes.
TEST(CoordinatesExport, AWriteFailureAfterTheFileWasCreatedIsReported) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string strPath = (dir.path() + QStringLiteral("/nodeCoordinates.csv")).toStdString();
  // The old file is created empty. Its size of 0 is what shows later that the failed export did
  // not touch it.
  std::FILE* pOld = std::fopen(strPath.c_str(), "w");
  ASSERT_NE(pOld, nullptr);
  std::fclose(pOld);
  CNetwork network;
  for (int i = 0; i < 40; ++i)
    network.PlaceNode(static_cast<size_t>(i), 60.0 + i * 0.01, 10.0, 100.0 + i, 50.0);
  // The child has its own memory, so what WriteNodeCoordinates() returned there has to come back
  // through a pipe.
  int nPipe[2];
  ASSERT_EQ(::pipe(nPipe), 0);
  // The limit is set in a child process because it holds for the whole process, and a lowered hard
  // limit cannot be raised again without privileges.
  const pid_t pid = ::fork();
  // By default SIGXFSZ ends a process that writes past its limit. Ignoring it makes the write fail
  // with an error that can be reported.
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // The first node's line, 0.00,0.00 with its line end, takes 10 bytes, so the second line
    // already goes past 16.
    const rlimit limit{16, 16};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const SCoordinatesWrite outcome = WriteNodeCoordinates(strPath, network);
    // The report is the outcome's number, a colon and the reason. The child then leaves through
    // _exit(), so that it neither runs the remaining tests nor flushes the parent's buffered
    // output a second time.
    const std::string strReport = std::to_string(outcome.m_eOutcome) + ":" + outcome.m_strReason;
    (void)!::write(nPipe[1], strReport.data(), strReport.size());
    ::_exit(0);
  }
  ::close(nPipe[1]);
  // The parent closed its copy of the writing end just above. Otherwise read() would never see the
  // end of the data and the loop would wait forever.
  std::string strReport;
  char buf[512];
  for (ssize_t n; (n = ::read(nPipe[0], buf, sizeof buf)) > 0;)
    strReport.append(buf, static_cast<size_t>(n));
  ::close(nPipe[0]);
  int nStatus = 0;
  // Collects the ended child so that no zombie process stays behind.
  ASSERT_EQ(::waitpid(pid, &nStatus, 0), pid);
  // Two characters are enough because the outcome is a single digit followed by the colon.
  EXPECT_EQ(strReport.substr(0, 2), std::to_string(SCoordinatesWrite::kWriteFailed) + ":")
      << strReport;
  EXPECT_NE(strReport.find("nodeCoordinates.csv"), std::string::npos) << strReport;
  EXPECT_EQ(QFile(QString::fromStdString(strPath)).size(), 0) << "the old file stays";
  // Without the limit the same export is written.
  EXPECT_EQ(WriteNodeCoordinates(strPath, network).m_eOutcome, SCoordinatesWrite::kWritten);
  // The size must equal that of the complete formatted text, so a shortened file would be noticed.
  EXPECT_EQ(QFile(QString::fromStdString(strPath)).size(),
            static_cast<qint64>(FormatNodeCoordinates(network).size()));
}

TEST_F(AppTest, TheOutputPaneShowsTheActiveMapsGroupInTheCurrentLanguage) {
  CMainFrame* pFrame = Start();
  // The output groups are reached through a global accessor, so lines left by an earlier test are
  // cleared first.
  ClearOutputGroup(kOutputGroupPlanning);
  // The text is added by its identifier with the numbers 1, 3 and 2, not as a finished sentence.
  // That is what lets the pane show it in another language later.
  OutputGroups().AddLocalised(kOutputGroupPlanning, res::IDS_OUTPUTPANE_TEXT, 1, 3, 2);
  pFrame->PreviewPane()->RefreshOutput();
  const QString strEnglish = pFrame->PreviewPane()->Text();
  EXPECT_FALSE(strEnglish.isEmpty());
  m_app.SetLanguage(QStringLiteral("deu"));
  const QString strGerman = pFrame->PreviewPane()->Text();
  EXPECT_NE(strGerman, strEnglish);
  // The numbers have to survive the switch, so they are looked for in both versions.
  for (const QString& strText : {strEnglish, strGerman}) {
    EXPECT_TRUE(strText.contains(QLatin1Char('1')) && strText.contains(QLatin1Char('3')) &&
                strText.contains(QLatin1Char('2')))
        << strText.toStdString();
  }
  // An analysis tab whose group was never written keeps the report shown.
  pFrame->TopView()->AddKeyedTab(new QLabel, "IDS_RESULTSBARTITLE");
  // Making the added tab the active one moves the output to the analysis group.
  pFrame->TopView()->setCurrentIndex(1);
  EXPECT_EQ(pFrame->OutputGroup(), kOutputGroupAnalysis);
  EXPECT_EQ(pFrame->PreviewPane()->Text(), strGerman);
  m_app.SetLanguage(QStringLiteral("eng"));
  // The strip at the top is one line of the user-interface font plus 4
  // pixels high, also though the lower view gave its children the dialog
  // font.
  const QImage image = pFrame->PreviewPane()->grab().toImage();
  // The height is worked out the way the pane is expected to do it. A system font 17 pixels high
  // gives a strip of 21.
  const int nStrip =
      QFontMetrics(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).height() + 4;
  // If both fonts had the same height, a strip drawn for the wrong one would pass unnoticed, so
  // the test stops here.
  ASSERT_NE(nStrip, QFontMetrics(m_app.DialogFont()).height() + 4)
      << "the fonts do not tell the strips apart";
  const QPalette pal = pFrame->PreviewPane()->palette();
  const int nX = image.width() - 3;
  // Rows count from 0, so nStrip - 1 is the strip's last row and nStrip the first one below it. A
  // strip of 21 pixels is checked at rows 20 and 21.
  EXPECT_EQ(image.pixelColor(nX, nStrip - 1), pal.color(QPalette::Button));
  EXPECT_EQ(image.pixelColor(nX, nStrip), pal.color(QPalette::Base));
}

TEST(CommandPromptTest, PromptsAreCutAtTheLiteralNewline) {
  // These functions use the shared string store, so the language is set here and not left to
  // whichever test ran before.
  StringStore().SetLanguage("eng");
  EXPECT_EQ(CommandPrompt("MYID_FILE_NEW"), QStringLiteral("Create a new project"));
  EXPECT_EQ(CommandPrompt("MYID_FILE_NEW\nNew"), QStringLiteral("Create a new project"));
  // A text that is no known key comes back as it is.
  EXPECT_EQ(CommandPrompt("Customize..."), QStringLiteral("Customize..."));
  // The doubled backslash makes this a backslash and a t, two characters and not a tab. The
  // caption ends in front of them.
  EXPECT_EQ(MenuCaption("&Copy\\tCtrl+C"), QStringLiteral("&Copy"));
}

TEST(CommandLineTest, MapSourceAndOneProject) {
  SStartupOptions options;
  QString strError;
  // The first element is the program's name, as in argv, and is not taken for a project.
  ASSERT_TRUE(
      ParseCommandLine({"meshwright", "--map-source", "offline", "town.mwp"}, options, strError));
  EXPECT_EQ(options.m_strMapSource, QStringLiteral("offline"));
  EXPECT_EQ(options.m_strProjectPath, QStringLiteral("town.mwp"));
  // This object is shared by the refused command lines. Nothing is read from it, since a failed
  // parse promises nothing about its content.
  SStartupOptions bad;
  EXPECT_FALSE(ParseCommandLine({"meshwright", "--map-source"}, bad, strError));
  EXPECT_FALSE(ParseCommandLine({"meshwright", "--map-source", "moon"}, bad, strError));
  EXPECT_FALSE(ParseCommandLine({"meshwright", "--map-source=moon"}, bad, strError));
  // An empty value after the equals sign is refused like an unknown one.
  EXPECT_FALSE(ParseCommandLine({"meshwright", "--map-source="}, bad, strError));
  SStartupOptions joined;
  ASSERT_TRUE(ParseCommandLine({"meshwright", "--map-source=offline"}, joined, strError));
  EXPECT_EQ(joined.m_strMapSource, QStringLiteral("offline"));
  // A second project is an error; it does not replace the first.
  EXPECT_FALSE(ParseCommandLine({"meshwright", "a.mwp", "b.mwp"}, bad, strError));
  EXPECT_FALSE(ParseCommandLine({"meshwright", "--verbose"}, bad, strError));
}

TEST(CommandLineTest, LanguageHelpVersionAndDoubleDash) {
  QString strError;
  SStartupOptions lang;
  ASSERT_TRUE(
      ParseCommandLine({"meshwright", "--lang", "deu", "--map-source=online"}, lang, strError));
  EXPECT_EQ(lang.m_strLanguage, QStringLiteral("deu"));
  EXPECT_EQ(lang.m_strMapSource, QStringLiteral("online"));
  SStartupOptions joined;
  ASSERT_TRUE(ParseCommandLine({"meshwright", "--lang=eng"}, joined, strError));
  EXPECT_EQ(joined.m_strLanguage, QStringLiteral("eng"));
  SStartupOptions bad;
  EXPECT_FALSE(ParseCommandLine({"meshwright", "--lang", "fra"}, bad, strError));
  // strError is used again by later calls, so it has to be checked directly after the parse that
  // failed.
  EXPECT_TRUE(strError.contains(QStringLiteral("--lang takes eng or deu")))
      << strError.toStdString();
  EXPECT_FALSE(ParseCommandLine({"meshwright", "--lang"}, bad, strError));
  // An option that takes no value refuses one.
  EXPECT_FALSE(ParseCommandLine({"meshwright", "--help=yes"}, bad, strError));
  SStartupOptions help, shortHelp, version;
  ASSERT_TRUE(ParseCommandLine({"meshwright", "--help"}, help, strError));
  ASSERT_TRUE(ParseCommandLine({"meshwright", "-h"}, shortHelp, strError));
  ASSERT_TRUE(ParseCommandLine({"meshwright", "--version"}, version, strError));
  // Help and version are successful parses that set a flag. Printing the answer and ending the
  // program is left to the caller.
  EXPECT_TRUE(help.m_bHelp && shortHelp.m_bHelp && !help.m_bVersion);
  EXPECT_TRUE(version.m_bVersion && !version.m_bHelp);
  // After "--" a name starting with "-" is the project.
  SStartupOptions dashed;
  ASSERT_TRUE(ParseCommandLine({"meshwright", "--", "-odd.mwp"}, dashed, strError));
  EXPECT_EQ(dashed.m_strProjectPath, QStringLiteral("-odd.mwp"));
}

}  // namespace
}  // namespace mw

namespace mw {
namespace {

// A file that is not a project, or a damaged one, is reported in plain words
// with the reader's detail below; the project that was open stays, tree,
// title and modified mark included.
TEST_F(AppTest, AFailedOpenKeepsTheOpenProjectAndSaysWhatWentWrong) {
  CMainFrame* pFrame = Start();
  CNetwork* pNetwork = pFrame->Document()->GetCurrentNetwork();
  for (int i = 0; i < 3; ++i) PlaceOnMap(pFrame, pNetwork, 47.1 + i * 0.01, 8.2);
  const QString strGood = m_dir.filePath(QStringLiteral("town.mwp"));
  ScriptedDialogs(*pFrame).m_fnPromptFileName = [strGood](bool) -> std::optional<QString> {
    return strGood;
  };
  // Saving gives the project a path and clears its modified mark. The node placed next sets the
  // mark again, so both can be checked after the failed open.
  pFrame->Action(ID_FILE_SAVE_AS)->trigger();
  PlaceOnMap(pFrame, pNetwork, 47.2, 8.3);
  ASSERT_TRUE(pFrame->Document()->IsModified());

  // A short text under the project extension: its first "string" claims far
  // more bytes than the file has.
  const QString strBad = m_dir.filePath(QStringLiteral("damaged.mwp"));
  {
    QFile f(strBad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The escape ends before the g, which is no hexadecimal digit. The first byte is therefore
    // 0x74, or 116, with 26 more bytes behind it, which makes the 27 given here.
    f.write(QByteArray("\x74garbage that is no project", 27));
  }
  // The project has unsaved changes. Answering No lets Open go on to read the damaged file,
  // whereas Cancel would stop before it.
  ScriptedDialogs(*pFrame).m_fnAskSaveChanges = [](const QString&) {
    return IDocumentHost::EAnswer::kNo;
  };
  ScriptedDialogs(*pFrame).m_fnPromptFileName = [strBad](bool) -> std::optional<QString> {
    return strBad;
  };
  // Messages from the save are dropped, so that the count below covers the failed open alone.
  m_aMessages.clear();
  pFrame->Action(ID_FILE_OPEN)->trigger();

  ASSERT_EQ(m_aMessages.size(), 1u);
  const QString strMessage = m_aMessages.front();
  EXPECT_TRUE(strMessage.startsWith(
      QStringLiteral("\"damaged.mwp\" is not a Meshwright project or is damaged.")))
      << strMessage.toStdString();
  // The detail stands below the plain sentence.
  EXPECT_GT(strMessage.indexOf(QStringLiteral("\n\n")), 0) << strMessage.toStdString();
  // Something has to follow the blank line, so the two line breaks are not enough on their own.
  EXPECT_GT(strMessage.size(), strMessage.indexOf(QStringLiteral("\n\n")) + 2);

  EXPECT_EQ(pFrame->Document()->PathName(), strGood.toStdString());
  EXPECT_TRUE(pFrame->Document()->IsModified());
  EXPECT_EQ(ShownTitle(pFrame), QStringLiteral("town.mwp* - Meshwright"));
  // The pointer is compared, so putting back an equal copy of the network would not pass. Anything
  // that still refers to the old object depends on that.
  EXPECT_EQ(pFrame->Document()->GetCurrentNetwork(), pNetwork);
  // A fatal check, because the loop below reads the nodes 0 to 3 by index.
  ASSERT_EQ(pNetwork->NodeCount(), 4u);
  const QAbstractItemModel* pTree = pFrame->NetworksBar()->Tree()->model();
  const QModelIndex root = pFrame->NetworksBar()->RootIndex();
  ASSERT_EQ(pTree->rowCount(root), 1);
  const QModelIndex networkItem = pTree->index(0, 0, root);
  ASSERT_EQ(pTree->rowCount(networkItem), 4);
  // The rows of the tree have to be in the same order as the nodes of the network.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(pTree->index(i, 0, networkItem).data().toString().toStdString(),
              pNetwork->Node(static_cast<size_t>(i))->m_strName);
  }
}

// The building type list shows its longest label whole in the main window,
// in both languages: the navigation bar is as wide as the panel needs.
TEST_F(AppTest, BuildingTypeListFitsInsideTheNavigationBarInBothLanguages) {
  CMainFrame* pFrame = Start();
  pFrame->show();
  // The layout gets its final sizes in the event loop, so the events are handled before anything
  // is measured.
  QApplication::processEvents();
  // English comes last, so the shared string store is left in it.
  for (const char* pszLang : {"deu", "eng"}) {
    m_app.SetLanguage(QString::fromLatin1(pszLang));
    pFrame->LanguageChanged(true);
    QApplication::processEvents();
    QComboBox* pList = pFrame->NetworksBar()->BuildingTypeList();
    // Both rectangles are converted to the frame's coordinates. Without that the right edges would
    // be relative to different parents and could not be compared.
    const QRect rcList(pList->mapTo(pFrame, QPoint(0, 0)), pList->size());
    const QRect rcBar(pFrame->NetworksBar()->mapTo(pFrame, QPoint(0, 0)),
                      pFrame->NetworksBar()->size());
    EXPECT_LE(rcList.right(), rcBar.right()) << pszLang;
    QStyleOptionComboBox opt;
    // initFrom() fills in the widget's rectangle, font and state. From these the style works out
    // the text field, which leaves out the arrow button.
    opt.initFrom(pList);
    const QRect rcText = pList->style()->subControlRect(QStyle::CC_ComboBox, &opt,
                                                        QStyle::SC_ComboBoxEditField, pList);
    for (int i = 0; i < pList->count(); ++i) {
      // Each label is measured and not just the selected one, so the longest decides whether the
      // list is wide enough.
      EXPECT_GE(rcText.width(), pList->fontMetrics().horizontalAdvance(pList->itemText(i)))
          << pszLang << ": " << pList->itemText(i).toStdString();
    }
  }
}

}  // namespace
}  // namespace mw
