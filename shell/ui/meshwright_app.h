#pragma once
// CMeshwrightApp: start-up and exit of the desktop program, the settings,
// the language switch as far as windows are concerned, the data folder and
// log file, the shared fonts, the version text and the last line of error
// handling. One instance per process, on the user-interface thread.
#include <QApplication>
#include <QFile>
#include <QFont>
#include <QIcon>
#include <QString>
#include <functional>
#include <memory>

class QSettings;
class QTranslator;

namespace mw {

class CMainFrame;
class CQuickStartGuide;

// Where start-up reads and writes (tests point everything at a temporary
// folder) and what the command line asked for.
struct SStartupOptions {
  QString m_strUserSettingsFile;  // empty: the user's native settings store
  QString m_strDefaultsFile;      // empty: meshwright-defaults.ini beside the program
  QString m_strDataFolderBase;    // empty: the user's standard data location
  QString m_strMapSource;         // "offline" or empty
  QString m_strProjectPath;       // a project to open once the map has loaded
  QString m_strLanguage;          // --lang: "eng" or "deu" for this start; empty: none
  bool m_bHelp = false;           // --help or -h: print the help, start nothing
  bool m_bVersion = false;        // --version: print the version, start nothing
  // The environment the start-up language is read from when neither --lang
  // nor the planner's choice in the Language menu decides; empty: the
  // process's own.
  std::function<const char*(const char*)> m_fnEnvironment;
  bool m_bCreateMapViews = true;  // false: placeholders instead of the web map
  bool m_bShowWindow = true;
  // The quick start guide at start-up (when "ShowSplash" is 1). The desktop
  // program sets it; a start for tests leaves the guide out, so that no
  // window of its own takes the focus from the one under test.
  bool m_bStartupGuide = false;
};

// The program's icon in all its sizes (window and dialogs).
QIcon ApplicationIcon();

// Parses "meshwright [--map-source offline|online] [--lang eng|deu]
// [PROJECT.mwp]" and --help, -h, --version (the table of
// shell/desktop_options.h; "--opt=value" too, and "--" before a project
// whose name starts with "-"). Returns false with strError set on a usage
// error.
bool ParseCommandLine(const QStringList& aArgs, SStartupOptions& rOptions, QString& strError);

class CMeshwrightApp {
 public:
  CMeshwrightApp();
  ~CMeshwrightApp();
  CMeshwrightApp(const CMeshwrightApp&) = delete;
  CMeshwrightApp& operator=(const CMeshwrightApp&) = delete;

  static CMeshwrightApp* Instance();

  // The start-up steps; false ends the process (no window was left open).
  bool InitInstance(const SStartupOptions& options);
  void ExitInstance();

  // Switches the language: the string store, "Lang", the untitled title,
  // the menus and, when the code changed, every window that shows text.
  // bRemember false: the settings keep the language they hold (a start in
  // the language of --lang or of the environment is no choice of the
  // planner's).
  void SetLanguage(const QString& strCode, bool bRemember = true);
  const QString& LanguageCode() const { return m_strLanguage; }

  const QString& InstallPath() const { return m_strInstallPath; }
  // With a trailing '/'; empty when no data folder could be determined.
  const QString& DataFolder() const { return m_strDataFolder; }
  QString LogFilePath() const;
  // Appends one line (at most 260 characters) to the log file; nothing when
  // the file could not be created.
  void LogLine(const QString& strLine);
  bool ShowGuide() const { return m_bShowGuide; }
  // The guide started at start-up, and the one the Help command started
  // (nullptr before its first use).
  CQuickStartGuide* StartupGuide() const { return m_pStartupGuide.get(); }
  CQuickStartGuide* HelpGuide() const { return m_pHelpGuide.get(); }
  // The Help command: "ShowSplash" becomes 1 and the Help command's guide is
  // shown (started the first time).
  void ShowGuideFromHelp();
  bool IsHelpGuideOpen() const;
  const QFont& DialogFont() const { return m_dialogFont; }
  const QFont& TitleFont() const { return m_titleFont; }
  static QString VersionText();
  const SStartupOptions& Options() const { return m_options; }

  QSettings& Settings() { return *m_pSettings; }
  CMainFrame* MainFrame() const { return m_pMainFrame.get(); }

  // Messages shown to the planner go through one place (tests record them).
  using MessageSink = std::function<void(const QString& strText)>;
  void SetMessageSink(MessageSink sink) { m_fnMessage = std::move(sink); }
  void ShowMessage(const QString& strText);
  // A message that asks for nothing: shown beside the main window without
  // blocking it (through the same sink in tests).
  void ShowNotice(const QString& strText);
  // The defaults file that was missing or damaged at start-up; empty when
  // it was read.
  const QString& DefaultsProblem() const { return m_strDefaultsProblem; }

  // The last line of error handling: an error that escaped a command is
  // shown and the application ends.
  void ReportFatalError(const QString& strText);

 private:
  void ReadAndApplyLook();
  void CreateFonts();
  void CreateDataFolder();
  void RepairDesktopEntry();
  void LoadQtTranslations();

  SStartupOptions m_options;
  std::unique_ptr<QSettings> m_pSettings;
  QString m_strInstallPath;
  QString m_strDefaultsProblem;
  QString m_strLanguage = QStringLiteral("eng");
  bool m_bLanguageChosen = false;  // the settings hold the planner's choice
  QString m_strDataFolder;
  QFile m_logFile;
  QFont m_dialogFont;
  QFont m_titleFont;
  bool m_bShowGuide = true;
  std::unique_ptr<CQuickStartGuide> m_pStartupGuide;
  std::unique_ptr<CQuickStartGuide> m_pHelpGuide;
  std::unique_ptr<CMainFrame> m_pMainFrame;
  // Qt's own texts (standard buttons, file dialogs) in German while the
  // language is German; nullptr otherwise.
  std::unique_ptr<QTranslator> m_pQtTranslator;
  MessageSink m_fnMessage;
};

// The QApplication of the program: turns an exception that escapes an event
// handler into the last line of error handling.
class CMeshwrightQtApp : public QApplication {
 public:
  CMeshwrightQtApp(int& argc, char** argv);
  bool notify(QObject* pReceiver, QEvent* pEvent) override;
};

}  // namespace mw
