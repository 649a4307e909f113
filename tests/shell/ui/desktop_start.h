#pragma once
// What the whole-window tests of the desktop program share: a start-up with
// the offline map and every settings file in one folder, and a click on a
// row of the network panel's tree as the planner makes it.
#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <functional>

#include "panels/networks_bar.h"
#include "shell/ui/meshwright_app.h"

namespace mw::test {

// No language in the environment (which may be German): English texts.
inline const char* NoEnvironment(const char* /*pszName*/) {
  return nullptr;
}

// The options of a start-up on the offline map with the user settings,
// the all-users defaults (naming dir as the install folder) and the data
// folder in dir; the language as fnEnvironment gives it.
inline SStartupOptions OfflineStartupOptions(
    const QTemporaryDir& dir,
    std::function<const char*(const char*)> fnEnvironment = NoEnvironment) {
  {
    QSettings defaults(dir.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat);
    defaults.setValue(QStringLiteral("Settings/InstallPath"), dir.path());
  }
  SStartupOptions options;
  options.m_strUserSettingsFile = dir.filePath(QStringLiteral("user.ini"));
  options.m_fnEnvironment = std::move(fnEnvironment);
  options.m_strDefaultsFile = dir.filePath(QStringLiteral("defaults.ini"));
  options.m_strDataFolderBase = dir.filePath(QStringLiteral("data"));
  options.m_strMapSource = QStringLiteral("offline");
  return options;
}

// Scrolls the row into view and clicks it.
inline void ClickTreeRow(QTreeView* pTree, const QModelIndex& row) {
  ASSERT_TRUE(row.isValid());
  pTree->scrollTo(row);
  QTest::mouseClick(pTree->viewport(), Qt::LeftButton, {}, pTree->visualRect(row).center());
}

// The same for the row of a network or node.
template <class T>
void ClickTreeRow(CNetworksBar* pBar, const T* pObject) {
  ClickTreeRow(pBar->Tree(), pBar->IndexOf(pObject));
}

}  // namespace mw::test
