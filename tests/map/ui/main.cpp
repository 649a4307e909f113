// Test program of the map view: a QApplication on the offscreen platform
// with Qt WebEngine. Settings go to a private folder so that no test reads
// or changes the planner's own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "map/ui/map_settings.h"
#include "text/string_store.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  mw::DisableWebEngineSandboxWhenRoot();
  QTemporaryDir configDir;
  qputenv("XDG_CONFIG_HOME", configDir.path().toLocal8Bit());
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QCoreApplication::setOrganizationName(QStringLiteral("Velmora AG"));
  QCoreApplication::setApplicationName(QStringLiteral("Meshwright"));
  QApplication app(argc, argv);
  mw::StringStore().SetLanguage("eng");
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
