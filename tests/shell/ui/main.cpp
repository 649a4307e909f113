// Test program of the desktop shell: a QApplication on the offscreen
// platform that can host Qt WebEngine. Settings and data go to a private
// folder so that no test reads or changes the planner's own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QTemporaryDir>

#include "map/ui/map_settings.h"
#include "text/string_store.h"

int main(int argc, char** argv) {
  QTemporaryDir home;
  mw::PrepareUnattendedRun(home.path());
  QApplication app(argc, argv);
  mw::StringStore().SetLanguage("eng");
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
