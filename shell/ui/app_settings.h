#pragma once
// The settings of the application (QSettings, organisation "Velmora AG",
// application "Meshwright"): the current user's values, and the all-users
// defaults in a file installed beside the program ("meshwright-defaults.ini",
// written by the build), which are copied to the user when missing there.
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QSettings;

namespace mw {

inline constexpr const char* kCompanyName = "Velmora AG";
inline constexpr const char* kApplicationName = "Meshwright";
inline constexpr const char* kSettingsGroup = "Settings";
inline constexpr const char* kMainFrameGroup = "Main Frame Settings";
inline constexpr const char* kDefaultsFileName = "meshwright-defaults.ini";
inline constexpr int kRecentFileCount = 10;

// Opens the current user's settings: the native store of the organisation
// and application, or (tests) the INI file given.
std::unique_ptr<QSettings> OpenUserSettings(const QString& strFile = {});
// The all-users defaults file; nullptr when the file does not exist.
std::unique_ptr<QSettings> OpenDefaults(const QString& strFile);
// Whether an opened defaults file can be used: it was read without a format
// error and its "Settings" group gives a text "InstallPath".
bool DefaultsUsable(QSettings* pDefaults);

// The install path used when neither the user's settings nor the defaults
// give one: the help documents' folder of the data folder.
inline constexpr const char* kBuiltInInstallPath = "docs";

// The program's data folder, found from the folder of its executable: that
// folder itself when it holds the defaults file (a build tree), else
// ../share/meshwright (an installed tree, under any prefix); empty when
// neither exists.
QString FindDataFolder(const QString& strProgramFolder);
// The data folder an installed tree would have (for a path to name when
// nothing was found).
QString InstalledDataFolder(const QString& strProgramFolder);

// An install path as the settings hold it, made absolute: a relative one is
// taken from the data folder, so that a moved installation keeps working.
QString ResolveInstallPath(const QString& strStored, const QString& strDataFolder);

// The user's desktop entry (it overrides the installed one of the same
// name) with its Exec lines repaired, or nothing when it needs no repair. An
// Exec line is repaired only when the program it names is gone, never
// because another existing program started: bounces between two builds
// would follow. The repaired line names strProgram by its absolute path for
// a build tree (bBuildTree) and the installed program by its name on the
// search path otherwise, so that an installed program writes no path of its
// own place. fnFound tells whether a named program exists.
std::optional<QString> RepairedDesktopEntry(const QString& strEntry, const QString& strProgram,
                                            bool bBuildTree,
                                            const std::function<bool(const QString&)>& fnFound);

struct SInstallAndLanguage {
  QString m_strInstallPath;  // empty: settings corrupted or missing
  QString m_strLanguage;     // as read ("enu" by default)
};

// Start-up step "read install path and language": the user's "Settings"
// group when it exists (an install path that is empty, or names no folder
// any more, is taken from the defaults and copied to the user); otherwise
// the defaults' install path and language, both copied to the user;
// otherwise both empty. Only text values of the defaults count. Relative
// paths are taken from strDataFolder; the stored text is returned as read.
SInstallAndLanguage ReadInstallPathAndLanguage(QSettings& user, QSettings* pDefaults,
                                               const QString& strDataFolder = {});

// "deu" or "eng" (compared without regard to case); anything else is "eng".
QString NormaliseLanguage(const QString& strCode);

}  // namespace mw
