#pragma once
// The program's own licence and every library the desktop program uses or
// ships, with the version this build was made with and the licence it comes
// under. The About box and the licence document both show this one list, so
// that the two can never disagree. No Qt: the versions of the Qt libraries
// are taken from the build configuration.
#include <string>
#include <vector>

namespace mw {

struct SThirdPartyComponent {
  std::string strName;         // "Qt WebEngine"
  std::string strVersion;      // "6.4.2"; empty: not part of this build
  std::string strLicence;      // SPDX identifier or expression, "LGPL-3.0-only"
  std::string strLicenceName;  // the licence's full name, for people
  std::string strCopyright;    // copyright holder line that the licence asks to keep
  std::string strUrl;          // where the component's sources and licence text live
  bool bShipped = false;       // true: its files are copied into the program's resources
};

// Meshwright itself: name, the program's version text, its licence.
const SThirdPartyComponent& ProgramLicence();

// The libraries, in the order they are shown: window framework first, then
// the page libraries, then the numeric and file-format libraries.
const std::vector<SThirdPartyComponent>& ThirdPartyComponents();

// One line per component, "Name Version — Licence": the plain list that the
// About box and the licence document show. Components without a version in
// this build are left out.
std::vector<std::string> ThirdPartyLines();

}  // namespace mw
