// The About box and the third-party list it shows, on the offscreen platform.
#include <gtest/gtest.h>

#include <QtGlobal>
#include <utility>
#include <QtWebChannel/qtwebchannelversion.h>
#include <QtWebEngineWidgets/qtwebenginewidgetsversion.h>

#include "shell/third_party.h"

namespace mw {
namespace {

const SThirdPartyComponent* Component(const std::string& strName) {
  for (const SThirdPartyComponent& c : ThirdPartyComponents())
    if (c.strName == strName || c.strName.rfind(strName + " (", 0) == 0) return &c;
  return nullptr;
}

// The list is made without Qt; its Qt versions must be the Qt this program
// is compiled against.
TEST(ThirdPartyQt, QtVersionsAreThoseOfTheCompiledQt) {
  const std::pair<const char*, const char*> aCases[] = {
      {"Qt", QT_VERSION_STR},
      {"Qt WebEngine", QTWEBENGINEWIDGETS_VERSION_STR},
      {"Qt WebChannel", QTWEBCHANNEL_VERSION_STR},
  };
  for (const auto& [szName, szVersion] : aCases) {
    const SThirdPartyComponent* p = Component(szName);
    ASSERT_NE(p, nullptr) << szName;
    EXPECT_EQ(p->strVersion, szVersion) << szName;
  }
}

}  // namespace
}  // namespace mw
