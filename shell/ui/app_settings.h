#pragma once
// The settings of the application (QSettings, organisation "Velmora AG",
// application "Meshwright"): the current user's values, and the all-users
// defaults in a file installed beside the program ("meshwright-defaults.ini",
// written by the build), which are copied to the user when missing there.
#include <QString>
#include <memory>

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

struct SInstallAndLanguage {
  QString m_strInstallPath;  // empty: settings corrupted or missing
  QString m_strLanguage;     // as read ("enu" by default)
};

// Start-up step "read install path and language": the user's "Settings"
// group when it exists (an empty install path is filled from the defaults
// and copied to the user); otherwise the defaults' install path and
// language, both copied to the user; otherwise both empty. Only text values
// of the defaults count.
SInstallAndLanguage ReadInstallPathAndLanguage(QSettings& user, QSettings* pDefaults);

// "deu" or "eng" (compared without regard to case); anything else is "eng".
QString NormaliseLanguage(const QString& strCode);

// The two-language message shown when the install path is missing.
QString CorruptedSettingsMessage();

}  // namespace mw
