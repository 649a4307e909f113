// The list of third-party components: versions are those of the libraries
// this build compiles against and of the page libraries npm installs, and
// every library the program uses or ships is named with its licence.
#include "shell/third_party.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <armadillo_bits/arma_version.hpp>
#include <boost/version.hpp>
#include <cstdio>
#include <fstream>
#include <pugixml.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "mw_version.h"

namespace mw {
namespace {

const SThirdPartyComponent* Find(const std::string& strPrefix) {
  for (const SThirdPartyComponent& c : ThirdPartyComponents())
    if (c.strName.rfind(strPrefix, 0) == 0) return &c;
  return nullptr;
}

#ifdef MW_PAGE_LIBS_DEBIAN
// The upstream part of the installed Debian package's version of a page
// library ("1.7.1~dfsg-7" for leaflet: 1.7.1).
std::string LockedVersion(const std::string& strPackage) {
  const std::string strCommand = "dpkg-query -W -f='${Version}' libjs-" + strPackage;
  std::string strOut;
  if (FILE* p = ::popen(strCommand.c_str(), "r")) {
    char ach[256];
    while (std::fgets(ach, sizeof ach, p)) strOut += ach;
    ::pclose(p);
  }
  std::smatch m;
  return std::regex_search(strOut, m, std::regex("^(?:[0-9]+:)?([0-9.]+)"))
             ? m[1].str()
             : std::string("<not installed>");
}
#else
// The version npm installs a page package at, read from the lock file.
std::string LockedVersion(const std::string& strPackage) {
  std::ifstream in(std::string(MW_SOURCE_DIR) + "/map/page/package-lock.json");
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string strLock = ss.str();
  const std::regex re("\"node_modules/" + strPackage +
                      "\"\\s*:\\s*\\{[^}]*?\"version\"\\s*:\\s*\"([^\"]+)\"");
  std::smatch m;
  return std::regex_search(strLock, m, re) ? m[1].str() : std::string("<not in lock file>");
}
#endif

struct SExpected {
  const char* szName;
  const char* szLicence;
};

TEST(ThirdParty, NamesEveryLibraryWithItsLicence) {
  const SExpected aExpected[] = {
      {"Qt", "LGPL-3.0-only"},
      {"Qt WebEngine", "LGPL-3.0-only AND BSD-3-Clause"},
      {"Qt WebChannel", "LGPL-3.0-only"},
      {"Leaflet", "BSD-2-Clause"},
      {"jQuery", "MIT"},
      {"jQuery UI", "MIT"},
      {"Armadillo", "Apache-2.0"},
      {"OpenBLAS", "BSD-3-Clause"},
      {"Boost", "BSL-1.0"},
      {"pugixml", "MIT"},
  };
  for (const SExpected& e : aExpected) {
    // Exact name or name followed by a qualifier in parentheses.
    const SThirdPartyComponent* p = nullptr;
    for (const SThirdPartyComponent& c : ThirdPartyComponents())
      if (c.strName == e.szName || c.strName.rfind(std::string(e.szName) + " (", 0) == 0) p = &c;
    ASSERT_NE(p, nullptr) << e.szName;
    EXPECT_EQ(p->strLicence, e.szLicence) << e.szName;
    EXPECT_FALSE(p->strLicenceName.empty()) << e.szName;
    EXPECT_FALSE(p->strCopyright.empty()) << e.szName;
  }
  std::set<std::string> aNames;
  for (const SThirdPartyComponent& c : ThirdPartyComponents())
    EXPECT_TRUE(aNames.insert(c.strName).second) << "listed twice: " << c.strName;
}

TEST(ThirdParty, VersionsAreThoseOfTheBuild) {
  EXPECT_EQ(Find("Armadillo")->strVersion, std::to_string(ARMA_VERSION_MAJOR) + "." +
                                               std::to_string(ARMA_VERSION_MINOR) + "." +
                                               std::to_string(ARMA_VERSION_PATCH));
  // BOOST_LIB_VERSION is "1_74" or "1_74_1"; the listed version starts the same.
  std::string strBoost = BOOST_LIB_VERSION;
  for (char& ch : strBoost)
    if (ch == '_') ch = '.';
  EXPECT_EQ(Find("Boost")->strVersion.rfind(strBoost + ".", 0), 0u) << Find("Boost")->strVersion;
  EXPECT_EQ(Find("pugixml")->strVersion, std::to_string(PUGIXML_VERSION / 1000) + "." +
                                             std::to_string(PUGIXML_VERSION % 1000 / 10));
  EXPECT_EQ(Find("Leaflet")->strVersion, LockedVersion("leaflet"));
  EXPECT_EQ(Find("jQuery UI")->strVersion, LockedVersion("jquery-ui"));
  const SThirdPartyComponent* pJQuery = nullptr;
  for (const SThirdPartyComponent& c : ThirdPartyComponents())
    if (c.strName == "jQuery") pJQuery = &c;
  ASSERT_NE(pJQuery, nullptr);
  EXPECT_EQ(pJQuery->strVersion, LockedVersion("jquery"));
  // The BLAS beneath the matrix library is a versioned package of its own.
  EXPECT_TRUE(
      std::regex_match(Find("OpenBLAS")->strVersion, std::regex("[0-9]+\\.[0-9]+(\\.[0-9]+)?.*")))
      << Find("OpenBLAS")->strVersion;
}

TEST(ThirdParty, ProgramLicenceCarriesTheProgramVersion) {
  EXPECT_EQ(ProgramLicence().strName, "Meshwright");
  EXPECT_EQ(ProgramLicence().strVersion, kVersionText);
  EXPECT_FALSE(ProgramLicence().strLicence.empty());
}

TEST(ThirdParty, LinesShowNameVersionAndLicence) {
  const auto aLines = ThirdPartyLines();
  const SThirdPartyComponent* pLeaflet = Find("Leaflet");
  ASSERT_NE(pLeaflet, nullptr);
  const std::string strLeaflet =
      "Leaflet " + pLeaflet->strVersion + " \u2014 " + pLeaflet->strLicence;
  EXPECT_NE(std::find(aLines.begin(), aLines.end(), strLeaflet), aLines.end());
  for (const std::string& s : aLines) EXPECT_EQ(s.find("  "), std::string::npos) << s;
}

}  // namespace
}  // namespace mw
