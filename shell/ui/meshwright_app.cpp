#include "shell/ui/meshwright_app.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTextStream>
#include <QTranslator>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "controls/app_look.h"
#include "map/ui/map_settings.h"
#include "mw_version.h"
#include "shell/desktop_options.h"
#include "shell/language_choice.h"
#include "shell/ui/app_settings.h"
#include "shell/ui/guide_instance.h"
#include "shell/ui/main_frame.h"
#include "text/qt/localised_text.h"
#include "text/string_store.h"

namespace mw {

namespace {
CMeshwrightApp* g_pApp = nullptr;
constexpr int kLogLineLimit = 260;

QString Key(const char* pszGroup, const char* pszValue) {
  return QLatin1String(pszGroup) + QLatin1Char('/') + QLatin1String(pszValue);
}
}  // namespace

bool ParseCommandLine(const QStringList& aArgs, SStartupOptions& rOptions, QString& strError) {
  bool bOperandsOnly = false;
  for (int i = 1; i < aArgs.size(); ++i) {
    const QString& strArg = aArgs[i];
    const bool bOption = !bOperandsOnly && strArg.size() > 1 && strArg.startsWith(QLatin1Char('-'));
    if (!bOption) {
      if (!rOptions.m_strProjectPath.isEmpty()) {
        strError = QStringLiteral("only one project file may be named");
        return false;
      }
      rOptions.m_strProjectPath = strArg;
      continue;
    }
    if (strArg == QStringLiteral("--")) {
      bOperandsOnly = true;
      continue;
    }
    if (strArg == QStringLiteral("-h") || strArg == QStringLiteral("--help")) {
      rOptions.m_bHelp = true;
      continue;
    }
    if (strArg == QStringLiteral("--version")) {
      rOptions.m_bVersion = true;
      continue;
    }
    const qsizetype nEq =
        strArg.startsWith(QStringLiteral("--")) ? strArg.indexOf(QLatin1Char('=')) : -1;
    const std::string strName = FromQ(nEq < 0 ? strArg : strArg.left(nEq));
    const SDesktopOption* pSpec = nullptr;
    for (const SDesktopOption& o : DesktopOptionTable()) {
      if (o.name == strName && !o.valueName.empty()) pSpec = &o;
    }
    if (pSpec == nullptr) {
      strError = QStringLiteral("unknown option: ") + strArg;
      return false;
    }
    if (nEq < 0 && i + 1 >= aArgs.size()) {
      strError = ToQ(strName) + QStringLiteral(" needs a value (") +
                 ToQ(pSpec->choices[0] + " or " + pSpec->choices[1]) + QLatin1Char(')');
      return false;
    }
    const QString strValue = nEq < 0 ? aArgs[++i] : strArg.mid(nEq + 1);
    bool bKnown = false;
    for (const std::string& c : pSpec->choices) bKnown = bKnown || FromQ(strValue) == c;
    if (!bKnown) {
      strError = strName == "--map-source"
                     ? QStringLiteral("unknown map source: ") + strValue
                     : ToQ(strName) + QStringLiteral(" takes ") +
                           ToQ(pSpec->choices[0] + " or " + pSpec->choices[1]) +
                           QStringLiteral(", not ") + strValue;
      return false;
    }
    if (strName == "--map-source") {
      rOptions.m_strMapSource = strValue;
    } else {
      rOptions.m_strLanguage = strValue;
    }
  }
  return true;
}

QIcon ApplicationIcon() {
  QIcon icon;
  for (int n : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
    icon.addFile(QStringLiteral(":/icons/meshwright-%1.png").arg(n), QSize(n, n));
  }
  return icon;
}

CMeshwrightApp::CMeshwrightApp() {
  g_pApp = this;
}

CMeshwrightApp::~CMeshwrightApp() {
  ExitInstance();
  if (g_pApp == this) g_pApp = nullptr;
}

CMeshwrightApp* CMeshwrightApp::Instance() {
  return g_pApp;
}

QString CMeshwrightApp::VersionText() {
  return QString::fromLatin1(kVersionText);
}

void CMeshwrightApp::ShowMessage(const QString& strText) {
  if (m_fnMessage) {
    m_fnMessage(strText);
    return;
  }
  QMessageBox::information(m_pMainFrame.get(), QStringLiteral("Meshwright"), strText);
}

void CMeshwrightApp::ShowNotice(const QString& strText) {
  if (m_fnMessage) {
    m_fnMessage(strText);
    return;
  }
  // Not modal: the window stays usable and nothing waits for an answer.
  auto* pBox = new QMessageBox(QMessageBox::Warning, QStringLiteral("Meshwright"), strText,
                               QMessageBox::Ok, m_pMainFrame.get());
  pBox->setAttribute(Qt::WA_DeleteOnClose);
  pBox->setModal(false);
  pBox->show();
}

void CMeshwrightApp::ReportFatalError(const QString& strText) {
  if (m_fnMessage) {
    m_fnMessage(strText);
  } else {
    QMessageBox::critical(nullptr, QStringLiteral("Meshwright"), strText);
  }
  std::_Exit(EXIT_FAILURE);
}

bool CMeshwrightApp::InitInstance(const SStartupOptions& options) {
  m_options = options;
  // 1. Numbers and dates in the English (United States) form until the
  //    language is chosen.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  // 2.-3. Component libraries, picture library and internet session have no
  //    start-up step here (Qt brings them up on first use).
  // 4. Names under which the settings are kept.
  QCoreApplication::setOrganizationName(QString::fromLatin1(kCompanyName));
  QCoreApplication::setApplicationName(QString::fromLatin1(kApplicationName));
  // The desktop matches windows to the installed entry by this name.
  QGuiApplication::setDesktopFileName(QStringLiteral("meshwright"));
  QGuiApplication::setWindowIcon(ApplicationIcon());
  m_pSettings = OpenUserSettings(options.m_strUserSettingsFile);

  // 5.-6. Install path and language. The data folder is found from the
  //    program's own place, so that an installed tree can be moved; a
  //    missing or damaged defaults file does not stop the start: the
  //    built-in install path is used and the planner is told once the
  //    window is there.
  QString strDefaults = options.m_strDefaultsFile;
  QString strDataFolder;
  if (strDefaults.isEmpty()) {
    const QString strProgramFolder = QCoreApplication::applicationDirPath();
    strDataFolder = FindDataFolder(strProgramFolder);
    if (strDataFolder.isEmpty()) strDataFolder = InstalledDataFolder(strProgramFolder);
    strDefaults = strDataFolder + QLatin1Char('/') + QLatin1String(kDefaultsFileName);
  } else {
    strDataFolder = QFileInfo(strDefaults).absolutePath();
  }
  std::unique_ptr<QSettings> pDefaults = OpenDefaults(strDefaults);
  m_strDefaultsProblem.clear();
  if (!DefaultsUsable(pDefaults.get())) {
    pDefaults.reset();
    m_strDefaultsProblem = strDefaults;
  }
  const SInstallAndLanguage read =
      ReadInstallPathAndLanguage(*m_pSettings, pDefaults.get(), strDataFolder);
  m_strInstallPath = read.m_strInstallPath;
  // Only unusable defaults leave it empty; they are reported below.
  if (m_strInstallPath.isEmpty()) m_strInstallPath = QString::fromLatin1(kBuiltInInstallPath);
  m_strInstallPath = ResolveInstallPath(m_strInstallPath, strDataFolder);

  // 7.-8. File association: the desktop entry registered for the user is
  //    repaired when it names another program.
  RepairDesktopEntry();

  // 9. Language: --lang for this start; else the planner's choice in the
  //    Language menu, which the settings keep as "eng" or "deu"; else (a
  //    first start, or the installer's "enu") the environment's message
  //    language, by the rule the command line follows too. Only the
  //    planner's choice is written back.
  const QString strStored = read.m_strLanguage.toLower();
  m_bLanguageChosen = options.m_strLanguage.isEmpty() &&
                      (strStored == QStringLiteral("eng") || strStored == QStringLiteral("deu"));
  QString strLanguage;
  if (!options.m_strLanguage.isEmpty()) {
    strLanguage = options.m_strLanguage;
  } else if (m_bLanguageChosen) {
    strLanguage = strStored;
  } else {
    strLanguage = ToQ(options.m_fnEnvironment ? LanguageFromEnvironment(options.m_fnEnvironment)
                                              : LanguageFromEnvironment());
  }
  SetLanguage(strLanguage, m_bLanguageChosen);

  // 10.-11. Data folder and log file.
  CreateDataFolder();

  // 13.-14. Default look and fonts.
  if (auto* pQtApp = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    ApplyAppLook(*pQtApp, SAppLookChoice{});
  }
  CreateFonts();

  // 15. The quick start guide's flag.
  m_bShowGuide = m_pSettings->value(Key(kSettingsGroup, "ShowSplash"), 1).toInt() != 0;
  if (options.m_bStartupGuide) {
    // Its pictures are decoded while the main window is built; it appears
    // when they are ready.
    m_pStartupGuide = std::make_unique<CQuickStartGuide>(ApplicationGuideEnvironment());
    m_pStartupGuide->Start(m_bShowGuide);
  }

  if (!options.m_strMapSource.isEmpty()) SetMapSourceOverride(options.m_strMapSource);

  // 16.-17. The frame with an empty project; a project named on the command
  //    line waits for the planning map.
  m_pMainFrame = std::make_unique<CMainFrame>(this, options.m_bCreateMapViews);
  m_pMainFrame->StartNewProject();
  if (!options.m_strProjectPath.isEmpty()) {
    m_pMainFrame->SetPendingOpen(QFileInfo(options.m_strProjectPath).absoluteFilePath());
  }

  // 18. Show it.
  if (options.m_bShowWindow) m_pMainFrame->show();
  m_pMainFrame->StartViews();

  // 19. Application look.
  ReadAndApplyLook();

  // 20. Language again, now that the windows exist.
  SetLanguage(m_strLanguage, m_bLanguageChosen);
  m_pMainFrame->LanguageChanged(false);
  m_pSettings->sync();

  if (!m_strDefaultsProblem.isEmpty()) {
    const QString strText = LocalisedFormat("IDS_DEFAULTS_DAMAGED",
                                            FromQ(QDir::toNativeSeparators(m_strDefaultsProblem)));
    std::fprintf(stderr, "meshwright: %s\n", FromQ(strText).c_str());
    ShowNotice(strText);
  }
  return true;
}

void CMeshwrightApp::ExitInstance() {
  m_pStartupGuide.reset();
  m_pHelpGuide.reset();
  if (m_pMainFrame) {
    m_pMainFrame.reset();
  }
  if (m_pSettings) m_pSettings->sync();
  if (m_logFile.isOpen()) m_logFile.close();
  if (m_pQtTranslator) {
    QCoreApplication::removeTranslator(m_pQtTranslator.get());
    m_pQtTranslator.reset();
  }
}

void CMeshwrightApp::ShowGuideFromHelp() {
  if (m_pSettings) {
    m_pSettings->setValue(Key(kSettingsGroup, "ShowSplash"), 1);
    m_pSettings->sync();
  }
  if (m_pHelpGuide) {
    m_pHelpGuide->ShowRequest();
    return;
  }
  m_pHelpGuide = std::make_unique<CQuickStartGuide>(ApplicationGuideEnvironment());
  // The Help command is enabled only while this guide is not visible.
  QObject::connect(m_pHelpGuide.get(), &CQuickStartGuide::OpenChanged, m_pHelpGuide.get(), [this] {
    if (m_pMainFrame) m_pMainFrame->UpdateCommandUI();
  });
  m_pHelpGuide->Start(true);
}

bool CMeshwrightApp::IsHelpGuideOpen() const {
  return m_pHelpGuide && m_pHelpGuide->IsOpen();
}

void CMeshwrightApp::ReadAndApplyLook() {
  QSettings& s = *m_pSettings;
  const int nLook = s.value(Key(kMainFrameGroup, "AppLook"), kLookOffice2007).toInt();
  const int nStyle = s.value(Key(kMainFrameGroup, "Style2007"), kStyleObsidianBlack).toInt();
  const int nBar2003 = s.value(Key(kMainFrameGroup, "OutlookBar2003"), 1).toInt();
  const SAppLookChoice choice = ResolveAppLook(nLook, nStyle, SAppLookChoice{});
  if (auto* pQtApp = qobject_cast<QApplication*>(QCoreApplication::instance()))
    ApplyAppLook(*pQtApp, choice);
  s.setValue(Key(kMainFrameGroup, "AppLook"), nLook);
  s.setValue(Key(kMainFrameGroup, "Style2007"), nStyle);
  s.setValue(Key(kMainFrameGroup, "OutlookBar2003"), nBar2003);
  if (m_pMainFrame) m_pMainFrame->SetNavBar2003(NavBar2003AtStartup(nLook, nBar2003 != 0));
}

void CMeshwrightApp::CreateFonts() {
  // Tahoma where installed, else the nearest sans serif. The height is a
  // cell height of points x (pixels per inch) / 72, as the font of the
  // forms was made.
  const QScreen* pScreen = QGuiApplication::primaryScreen();
  const double dDpi = pScreen ? pScreen->logicalDotsPerInchY() : 96.0;
  auto makeFont = [dDpi](int nPoints, int nWeight) {
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    if (!QFontDatabase::families().contains(QStringLiteral("Tahoma"))) {
      font.setFamily(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    }
    font.setWeight(static_cast<QFont::Weight>(nWeight));
    const int nCell = static_cast<int>(std::lround(nPoints * dDpi / 72.0));
    int nPixels = nCell;
    font.setPixelSize(nPixels);
    while (nPixels > 6 && QFontMetrics(font).height() > nCell) font.setPixelSize(--nPixels);
    return font;
  };
  m_dialogFont = makeFont(12, QFont::Normal);
  m_titleFont = makeFont(18, QFont::Black);
}

void CMeshwrightApp::CreateDataFolder() {
  QString strBase = m_options.m_strDataFolderBase;
  if (strBase.isEmpty())
    strBase = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  m_strDataFolder.clear();
  if (strBase.isEmpty()) return;  // no data folder: logging does nothing
  QDir base(strBase);
  if (!base.mkpath(QStringLiteral("Velmora AG/Meshwright"))) return;
  m_strDataFolder =
      base.absoluteFilePath(QStringLiteral("Velmora AG/Meshwright")) + QLatin1Char('/');
  if (m_logFile.isOpen()) m_logFile.close();
  m_logFile.setFileName(LogFilePath());
  // Created empty at every start, replacing an old one.
  if (!m_logFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
    m_logFile.setFileName(QString());
  }
}

QString CMeshwrightApp::LogFilePath() const {
  return m_strDataFolder.isEmpty() ? QString()
                                   : m_strDataFolder + QStringLiteral("MeshwrightLog.txt");
}

void CMeshwrightApp::LogLine(const QString& strLine) {
  if (!m_logFile.isOpen()) return;
  QByteArray line = strLine.toUtf8().left(kLogLineLimit);
  m_logFile.write(line);
  m_logFile.flush();
}

void CMeshwrightApp::RepairDesktopEntry() {
  // The desktop entry registered for the user (`make run` registers a build
  // tree's); without one nothing happens.
  const QString strFolder = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
  if (strFolder.isEmpty()) return;
  QFile entry(strFolder + QStringLiteral("/meshwright.desktop"));
  if (!entry.exists() || !entry.open(QIODevice::ReadOnly | QIODevice::Text)) return;
  const QString strText = QString::fromUtf8(entry.readAll());
  entry.close();
  // A build tree holds the defaults file beside the program.
  const QString strProgramFolder = QCoreApplication::applicationDirPath();
  const bool bBuildTree = FindDataFolder(strProgramFolder) == QDir::cleanPath(strProgramFolder);
  const std::optional<QString> repaired = RepairedDesktopEntry(
      strText, QCoreApplication::applicationFilePath(), bBuildTree, [](const QString& strNamed) {
        if (QDir::isAbsolutePath(strNamed)) return QFileInfo(strNamed).isExecutable();
        return !QStandardPaths::findExecutable(strNamed).isEmpty();
      });
  // A failed write leaves the entry as it was; nothing is reported.
  if (repaired && entry.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
    entry.write(repaired->toUtf8());
  }
}

void CMeshwrightApp::SetLanguage(const QString& strCode, bool bRemember) {
  const bool bChanged = StringStore().SetLanguage(FromQ(strCode));
  m_strLanguage = NormaliseLanguage(strCode);
  if (bRemember) m_bLanguageChosen = true;
  if (m_pSettings && bRemember) {
    m_pSettings->setValue(Key(kSettingsGroup, "Lang"), m_strLanguage);
    m_pSettings->sync();
  }
  QLocale::setDefault(m_strLanguage == QStringLiteral("deu")
                          ? QLocale(QLocale::German, QLocale::Germany)
                          : QLocale(QLocale::English, QLocale::UnitedStates));
  LoadQtTranslations();
  // The Help command's guide follows the switch; the start-up guide keeps
  // its labels (its pictures and step line follow at the next repaint).
  if (m_pHelpGuide) m_pHelpGuide->Relabel();
  if (!m_pMainFrame) return;
  m_pMainFrame->Document()->LanguageChanged();
  m_pMainFrame->RelabelMenus();
  if (bChanged) m_pMainFrame->LanguageChanged();
  m_pMainFrame->UpdateCommandUI();
}

void CMeshwrightApp::LoadQtTranslations() {
  if (m_pQtTranslator) {
    QCoreApplication::removeTranslator(m_pQtTranslator.get());
    m_pQtTranslator.reset();
  }
  if (m_strLanguage != QStringLiteral("deu") || QCoreApplication::instance() == nullptr) return;
  // Debian keeps Qt's translations apart (qt6-translations-l10n); without
  // them Qt's dialogs stay English and nothing else changes.
  auto pTranslator = std::make_unique<QTranslator>();
  if (pTranslator->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(pTranslator.get());
    m_pQtTranslator = std::move(pTranslator);
  }
}

// ---------------------------------------------------------------------------

CMeshwrightQtApp::CMeshwrightQtApp(int& argc, char** argv) : QApplication(argc, argv) {}

bool CMeshwrightQtApp::notify(QObject* pReceiver, QEvent* pEvent) {
  try {
    return QApplication::notify(pReceiver, pEvent);
  } catch (const std::exception& e) {
    // An error of the standard library or the matrix library that escaped a
    // handler: its text, then the end.
    if (CMeshwrightApp* pApp = CMeshwrightApp::Instance()) pApp->ReportFatalError(ToQ(e.what()));
    QMessageBox::critical(nullptr, QStringLiteral("Meshwright"), ToQ(e.what()));
    std::_Exit(EXIT_FAILURE);
  } catch (...) {
    if (CMeshwrightApp* pApp = CMeshwrightApp::Instance())
      pApp->ReportFatalError(QStringLiteral("Unknown Error ...exiting"));
    QMessageBox::critical(nullptr, QStringLiteral("Meshwright"),
                          QStringLiteral("Unknown Error ...exiting"));
    std::_Exit(EXIT_FAILURE);
  }
}

}  // namespace mw
