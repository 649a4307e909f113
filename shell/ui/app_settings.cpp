/*
 * Finds out at startup where the program's data lies and which language to use, from the user's
 * settings, an optional defaults file and the program's own folder. The Open functions supply the
 * two settings objects, and ReadInstallPathAndLanguage merges them, copying what it takes from the
 * defaults into the user's settings. Install paths are returned as stored, possibly relative, and
 * ResolveInstallPath turns them into absolute ones against the data folder. Separate from this,
 * RepairedDesktopEntry works purely on text and leaves reading and writing the file to its caller.
 */
#include "shell/ui/app_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace mw {

// A named file is opened as INI, which keeps it apart from the user's real settings; an empty name
// selects the platform's usual store.
std::unique_ptr<QSettings> OpenUserSettings(const QString& strFile) {
  if (!strFile.isEmpty()) return std::make_unique<QSettings>(strFile, QSettings::IniFormat);
  return std::make_unique<QSettings>(QString::fromLatin1(kCompanyName),
                                     QString::fromLatin1(kApplicationName));
}

std::unique_ptr<QSettings> OpenDefaults(const QString& strFile) {
  // QSettings would accept a missing file and act as an empty one, so the check lets callers tell
  // "no defaults" from "empty defaults" by the null pointer.
  if (strFile.isEmpty() || !QFileInfo::exists(strFile)) return nullptr;
  return std::make_unique<QSettings>(strFile, QSettings::IniFormat);
}

// Accepts null, so the result of OpenDefaults can be passed straight in. The install path must be
// a non-empty text; whether the folder exists is not tested.
bool DefaultsUsable(QSettings* pDefaults) {
  if (pDefaults == nullptr || pDefaults->status() != QSettings::NoError) return false;
  const QVariant value = pDefaults->value(QStringLiteral("Settings/InstallPath"));
  return value.typeId() == QMetaType::QString && !value.toString().isEmpty();
}

// For a program in /usr/bin this gives /usr/share/meshwright. The path is cleaned as text, without
// checking that it exists.
QString InstalledDataFolder(const QString& strProgramFolder) {
  return QDir::cleanPath(strProgramFolder + QStringLiteral("/../share/meshwright"));
}

// A defaults file beside the program wins over the installed share folder. An empty result means
// neither was found.
QString FindDataFolder(const QString& strProgramFolder) {
  if (QFileInfo::exists(strProgramFolder + QLatin1Char('/') + QLatin1String(kDefaultsFileName))) {
    return QDir::cleanPath(strProgramFolder);
  }
  QString strShare = InstalledDataFolder(strProgramFolder);
  if (QFileInfo(strShare).isDir()) return strShare;
  return {};
}

// Empty and absolute paths come back unchanged; "data" with the data folder /opt/mw becomes
// /opt/mw/data.
QString ResolveInstallPath(const QString& strStored, const QString& strDataFolder) {
  if (strStored.isEmpty() || QDir::isAbsolutePath(strStored)) return strStored;
  return QDir::cleanPath(QDir(strDataFolder).absoluteFilePath(strStored));
}

namespace {

bool HasGroup(QSettings& settings, const char* pszGroup) {
  return settings.childGroups().contains(QString::fromLatin1(pszGroup));
}

// A value that is a text (an INI file holds only texts; a list or number
// written by a program does not count).
QString TextValue(QSettings& settings, const QString& strKey) {
  // An unquoted comma makes QSettings read an INI value as a list, so "a, b" without quotes yields
  // an empty text here.
  const QVariant value = settings.value(strKey);
  if (value.typeId() == QMetaType::QString) return value.toString();
  return {};
}

}  // namespace

// If the user's settings have the group, they decide, and the defaults can replace just a missing
// or vanished install path; the language stays the user's, or "enu" if none is stored. Without the
// group, both values come from the defaults. With neither, the result keeps its initial values.
// The defaults pointer may be null.
SInstallAndLanguage ReadInstallPathAndLanguage(QSettings& user, QSettings* pDefaults,
                                               const QString& strDataFolder) {
  SInstallAndLanguage result;
  const QString strInstallKey = QStringLiteral("Settings/InstallPath");
  const QString strLangKey = QStringLiteral("Settings/Lang");
  const bool bDefaults = pDefaults != nullptr && HasGroup(*pDefaults, kSettingsGroup);
  if (HasGroup(user, kSettingsGroup)) {
    result.m_strInstallPath = user.value(strInstallKey).toString();
    result.m_strLanguage = user.value(strLangKey, QStringLiteral("enu")).toString();
    // A folder that is gone (a moved or removed installation, an old build)
    // counts as no install path.
    const bool bGone =
        !result.m_strInstallPath.isEmpty() &&
        !QFileInfo(ResolveInstallPath(result.m_strInstallPath, strDataFolder)).isDir();
    // A path from the defaults replaces the user's and is stored for the next start; it is not
    // itself checked for existence.
    if ((result.m_strInstallPath.isEmpty() || bGone) && bDefaults) {
      result.m_strInstallPath = TextValue(*pDefaults, strInstallKey);
      if (!result.m_strInstallPath.isEmpty()) user.setValue(strInstallKey, result.m_strInstallPath);
    } else if (bGone) {
      // With no defaults to fall back on, the caller gets an empty path, while the stored value
      // stays as it is.
      result.m_strInstallPath.clear();
    }
  } else if (bDefaults) {
    result.m_strInstallPath = TextValue(*pDefaults, strInstallKey);
    if (!result.m_strInstallPath.isEmpty()) user.setValue(strInstallKey, result.m_strInstallPath);
    result.m_strLanguage = TextValue(*pDefaults, strLangKey);
    if (result.m_strLanguage.isEmpty()) result.m_strLanguage = QStringLiteral("enu");
    user.setValue(strLangKey, result.m_strLanguage);
  }
  // Writes the copied values out now instead of waiting for the settings object to do so later.
  user.sync();
  return result;
}

namespace {

// The program an Exec value starts: its first word, quoted or not.
QString ExecProgram(const QString& strValue) {
  const QString strTrimmed = strValue.trimmed();
  if (strTrimmed.startsWith(QLatin1Char('"'))) {
    // For "/opt/a b/mw" in quotes the text between them is returned, spaces included; without a
    // closing quote, everything after the first one is.
    const qsizetype nEnd = strTrimmed.indexOf(QLatin1Char('"'), 1);
    return nEnd < 0 ? strTrimmed.mid(1) : strTrimmed.mid(1, nEnd - 1);
  }
  return strTrimmed.section(QLatin1Char(' '), 0, 0);
}

}  // namespace

// Replaces each Exec line whose program fnFound does not find, leaving the other lines as they
// are. A build tree gets the quoted full program path, an installation the bare command name.
// Returns nothing if no line changed, so the caller can tell that there is nothing to write.
std::optional<QString> RepairedDesktopEntry(const QString& strEntry, const QString& strProgram,
                                            bool bBuildTree,
                                            const std::function<bool(const QString&)>& fnFound) {
  QStringList aLines = strEntry.split(QLatin1Char('\n'));
  const QString strExec = bBuildTree ? QStringLiteral("Exec=\"%1\" %f").arg(strProgram)
                                     : QStringLiteral("Exec=meshwright %f");
  bool bChanged = false;
  for (QString& strLine : aLines) {
    if (!strLine.startsWith(QStringLiteral("Exec="))) continue;
    const QString strNamed = ExecProgram(strLine.mid(5));
    // A line that already has the wanted text is left alone even if its program is not found;
    // otherwise every call would report a change.
    if ((!strNamed.isEmpty() && fnFound(strNamed)) || strLine == strExec) continue;
    strLine = strExec;
    bChanged = true;
  }
  if (!bChanged) return std::nullopt;
  return aLines.join(QLatin1Char('\n'));
}

// Reduces a code to the two results "deu" and "eng": "DEU" gives "deu", while "enu", an empty text
// or an unknown code gives "eng".
QString NormaliseLanguage(const QString& strCode) {
  if (strCode.compare(QStringLiteral("deu"), Qt::CaseInsensitive) == 0)
    return QStringLiteral("deu");
  return QStringLiteral("eng");
}

}  // namespace mw
