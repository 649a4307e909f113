/*
 * Opens the user's settings and an optional defaults file, and works out the install path and
 * language from the two. Values in the user settings come first; the defaults fill gaps, and what
 * is taken from them is copied into the user settings.
 */
#include "shell/ui/app_settings.h"

#include <QFileInfo>
#include <QSettings>

namespace mw {

std::unique_ptr<QSettings> OpenUserSettings(const QString& strFile) {
  if (!strFile.isEmpty()) return std::make_unique<QSettings>(strFile, QSettings::IniFormat);
  return std::make_unique<QSettings>(QString::fromLatin1(kCompanyName), QString::fromLatin1(kApplicationName));
}

// Null means there are no defaults. The existence check is needed because QSettings opens a
// missing file without complaint, as an empty store.
std::unique_ptr<QSettings> OpenDefaults(const QString& strFile) {
  if (strFile.isEmpty() || !QFileInfo::exists(strFile)) return nullptr;
  return std::make_unique<QSettings>(strFile, QSettings::IniFormat);
}

namespace {

// Sees top-level groups only while no beginGroup is active on the settings.
bool HasGroup(QSettings& settings, const char* pszGroup) {
  return settings.childGroups().contains(QString::fromLatin1(pszGroup));
}

// A value that is a text (an INI file holds only texts; a list or number
// written by a program does not count).
QString TextValue(QSettings& settings, const QString& strKey) {
  // In an INI file an unquoted "a,b" is read as a list and so gives an empty text, as does a
  // missing key.
  const QVariant value = settings.value(strKey);
  if (value.typeId() == QMetaType::QString) return value.toString();
  return {};
}

}  // namespace

SInstallAndLanguage ReadInstallPathAndLanguage(QSettings& user, QSettings* pDefaults) {
  SInstallAndLanguage result;
  const QString strInstallKey = QStringLiteral("Settings/InstallPath");
  const QString strLangKey = QStringLiteral("Settings/Lang");
  const bool bDefaults = pDefaults != nullptr && HasGroup(*pDefaults, kSettingsGroup);
  if (HasGroup(user, kSettingsGroup)) {
    result.m_strInstallPath = user.value(strInstallKey).toString();
    // With the group present, a missing language becomes "enu" without being stored, and the
    // defaults are not asked for it.
    result.m_strLanguage = user.value(strLangKey, QStringLiteral("enu")).toString();
    if (result.m_strInstallPath.isEmpty() && bDefaults) {
      result.m_strInstallPath = TextValue(*pDefaults, strInstallKey);
      if (!result.m_strInstallPath.isEmpty()) user.setValue(strInstallKey, result.m_strInstallPath);
    }
  } else if (bDefaults) {
    // The user has no group yet, so path and language come from the defaults. The language is
    // stored even when it is the fallback, the path only when it is not empty.
    result.m_strInstallPath = TextValue(*pDefaults, strInstallKey);
    if (!result.m_strInstallPath.isEmpty()) user.setValue(strInstallKey, result.m_strInstallPath);
    result.m_strLanguage = TextValue(*pDefaults, strLangKey);
    if (result.m_strLanguage.isEmpty()) result.m_strLanguage = QStringLiteral("enu");
    user.setValue(strLangKey, result.m_strLanguage);
  }
  // Writes pending changes out now instead of at some later point.
  user.sync();
  return result;
}

// Ignores case, so "DEU" gives "deu"; everything else, "enu" and an empty code included, gives
// "eng".
QString NormaliseLanguage(const QString& strCode) {
  if (strCode.compare(QStringLiteral("deu"), Qt::CaseInsensitive) == 0) return QStringLiteral("deu");
  return QStringLiteral("eng");
}

QString CorruptedSettingsMessage() {
  // Shown before the string store is open, so in both languages at once.
  return QStringLiteral("Registry entries are corrupted or missing. Please reinstall the application.\n") +
         QString::fromUtf8("Registry-Eintr\u00e4ge sind fehlerhaft. Bitte Anwendung neu installieren.");
}

}  // namespace mw
