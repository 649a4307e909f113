// Test program of the panels: a QApplication on the offscreen platform and
// the string store in English. Settings go to a private folder so that no
// test reads or changes the planner's own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "text/string_store.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir configDir;
  qputenv("XDG_CONFIG_HOME", configDir.path().toLocal8Bit());
  QCoreApplication::setOrganizationName(QStringLiteral("Velmora AG"));
  QCoreApplication::setApplicationName(QStringLiteral("Meshwright"));
  QApplication app(argc, argv);
  mw::StringStore().SetLanguage("eng");
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
