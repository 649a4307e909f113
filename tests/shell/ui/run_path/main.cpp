// Test program of the desktop run path: a QApplication on the offscreen
// platform and the string store in English. Settings go to a private folder.
#include <gtest/gtest.h>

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
