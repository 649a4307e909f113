// Test program of the panels: a QApplication on the offscreen platform and
// the string store in English.
#include <gtest/gtest.h>

#include <QApplication>

#include "text/string_store.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  mw::StringStore().SetLanguage("eng");
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
