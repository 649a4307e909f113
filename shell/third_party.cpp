#include "shell/third_party.h"

// Armadillo's version header uses std::ostringstream without including it,
// so <sstream> must come first.
// clang-format off
#include <sstream>
#include <string>
#include <armadillo_bits/arma_version.hpp>
// clang-format on
#include <boost/version.hpp>
#include <pugixml.hpp>

#include "mw_third_party_versions.h"
#include "mw_version.h"

namespace mw {
namespace {

// The macros are plain numbers fixed at compile time, so the text names the headers this file was
// compiled against, and nothing of the library has to be called.
std::string ArmadilloVersion() {
  return std::to_string(ARMA_VERSION_MAJOR) + "." + std::to_string(ARMA_VERSION_MINOR) + "." +
         std::to_string(ARMA_VERSION_PATCH);
}

// BOOST_VERSION is major * 100000 + minor * 100 + patch.
std::string BoostVersion() {
  // Dividing by 100 drops the patch, and the remainder by 1000 then drops the major number: 107400
  // gives 1, then 1074 % 1000 = 74, then 0, so "1.74.0".
  return std::to_string(BOOST_VERSION / 100000) + "." + std::to_string(BOOST_VERSION / 100 % 1000) +
         "." + std::to_string(BOOST_VERSION % 100);
}

// PUGIXML_VERSION is major * 1000 + minor * 10 from 1.10 on (1130 is 1.13),
// major * 100 + minor before (190 is 1.9).
std::string PugixmlVersion() {
  // A typed constant gives the macro's value to the compile-time test below.
  constexpr int nVersion = PUGIXML_VERSION;
  // For 1130 this is 1130 / 1000 = 1 and 130 / 10 = 13, so "1.13". The last digit is dropped: 1141
  // reads "1.14".
  if constexpr (nVersion >= 1000)
    return std::to_string(nVersion / 1000) + "." + std::to_string(nVersion % 1000 / 10);
  return std::to_string(nVersion / 100) + "." + std::to_string(nVersion % 100);
}

// Null and empty both select the default. The pointer is tested before it is read, and a
// std::string must not be built from null, so szDefault has to be a real string.
std::string OrDefault(const char* szValue, const char* szDefault) {
  return (szValue && *szValue) ? std::string(szValue) : std::string(szDefault);
}

}  // namespace

const SThirdPartyComponent& ProgramLicence() {
  // The values are matched to the struct's fields by position, here and in the list below. Most
  // fields are strings, so two swapped values would still compile; a field added to the struct
  // must be added at the same place in each entry. The empty text is the URL.
  static const SThirdPartyComponent s_program{"Meshwright",
                                              kVersionText,
                                              "LicenseRef-Velmora-Meshwright",
                                              "Velmora AG licence terms (Licence-de-en-fr.pdf)",
                                              "Copyright \u00a9 Velmora AG",
                                              "",
                                              true};
  return s_program;
}

const std::vector<SThirdPartyComponent>& ThirdPartyComponents() {
  // An entry whose version is empty stays in this list; leaving it out is up to the reader, as
  // ThirdPartyLines does. For Leaflet, jQuery and jQuery UI the licence identifier comes from the
  // build configuration, with a fixed fallback, while the full licence name beside it is always
  // the literal given here, so the two have to be kept in step by hand.
  static const std::vector<SThirdPartyComponent> s_components{
      {"Qt", build::kQtVersion, "LGPL-3.0-only", "GNU Lesser General Public License v3.0",
       "Copyright \u00a9 The Qt Company Ltd. and other contributors",
       "https://www.qt.io/licensing/open-source-lgpl-obligations", false},
      {"Qt WebEngine (Chromium)", build::kQtWebEngineVersion, "LGPL-3.0-only AND BSD-3-Clause",
       "GNU Lesser General Public License v3.0; Chromium under the BSD 3-Clause License and the "
       "licences of its "
       "components",
       "Copyright \u00a9 The Qt Company Ltd.; Copyright \u00a9 The Chromium Authors",
       "https://code.qt.io/qt/qtwebengine.git", false},
      {"Qt WebChannel", build::kQtWebChannelVersion, "LGPL-3.0-only",
       "GNU Lesser General Public License v3.0",
       "Copyright \u00a9 The Qt Company Ltd. and other contributors",
       "https://code.qt.io/qt/qtwebchannel.git", false},
      {"Leaflet", build::kLeafletVersion, OrDefault(build::kLeafletLicence, "BSD-2-Clause"),
       "BSD 2-Clause \"Simplified\" License",
       "Copyright \u00a9 2010-2023, Volodymyr Agafonkin; Copyright \u00a9 2010-2011, CloudMade",
       "https://github.com/Leaflet/Leaflet", true},
      {"jQuery", build::kJQueryVersion, OrDefault(build::kJQueryLicence, "MIT"), "MIT License",
       "Copyright OpenJS Foundation and other contributors", "https://github.com/jquery/jquery",
       true},
      {"jQuery UI", build::kJQueryUiVersion, OrDefault(build::kJQueryUiLicence, "MIT"),
       "MIT License", "Copyright OpenJS Foundation and other contributors",
       "https://github.com/jquery/jquery-ui", true},
      {"Armadillo", ArmadilloVersion(), "Apache-2.0", "Apache License 2.0",
       "Copyright \u00a9 2008-2016 Conrad Sanderson; Copyright \u00a9 2008-2016 National ICT "
       "Australia (NICTA)",
       "https://arma.sourceforge.net", false},
      {"OpenBLAS (BLAS and LAPACK)", build::kOpenBlasVersion, "BSD-3-Clause",
       "BSD 3-Clause \"New\" or \"Revised\" License",
       "Copyright \u00a9 2011-2022 The OpenBLAS Project; LAPACK Copyright \u00a9 The University of "
       "Tennessee and others",
       "https://github.com/OpenMathLib/OpenBLAS", false},
      {"Boost (Graph Library)", BoostVersion(), "BSL-1.0", "Boost Software License 1.0",
       "Copyright \u00a9 the Boost authors", "https://www.boost.org", false},
      {"pugixml", PugixmlVersion(), "MIT", "MIT License",
       "Copyright \u00a9 2006-2022 Arseny Kapoulkine", "https://pugixml.org", false},
  };
  return s_components;
}

// Builds a new vector on each call, in list order, which the caller owns.
std::vector<std::string> ThirdPartyLines() {
  std::vector<std::string> aLines;
  for (const SThirdPartyComponent& c : ThirdPartyComponents()) {
    // Without this test the line would have a gap where the version belongs. The result can
    // therefore be shorter than the component list, so an index into one does not fit the other.
    if (c.strVersion.empty()) continue;
    aLines.push_back(c.strName + " " + c.strVersion + " \u2014 " + c.strLicence);
  }
  return aLines;
}

}  // namespace mw
