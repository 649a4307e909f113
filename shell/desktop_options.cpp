/*
 * Holds the options as one table and writes both the usage line and the help text from it, so a
 * new row shows up in both with no further edit. A row with an empty valueName is a flag: the
 * usage line leaves it out, the help text still lists it.
 */
#include "shell/desktop_options.h"

#include "mw_version.h"

namespace mw {

const std::vector<SDesktopOption>& DesktopOptionTable() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  // Row order is the order of the output.
  static const std::vector<SDesktopOption> table = {
      {"--map-source",
       "SOURCE",
       {"offline", "online"},
       "Map tiles: \"offline\" shows the program's own grid tiles instead of the imagery service."},
      {"--lang",
       "LANG",
       {"eng", "deu"},
       "Language of this start, above the one chosen in the Language menu and the environment "
       "(LANGUAGE, LC_ALL, LC_MESSAGES, LANG)."},
      {"--help", "", {}, "Print this help and exit."},
      {"--version", "", {}, "Print the version and exit."},
  };
  return table;
}

namespace {

std::string ValueText(const SDesktopOption& o) {
  if (o.choices.empty()) return o.valueName;
  std::string str;
  // The bar goes before every choice but the first: "eng", "deu" becomes "eng|deu".
  for (const std::string& c : o.choices) str += (str.empty() ? "" : "|") + c;
  return str;
}

}  // namespace

std::string DesktopSynopsis() {
  std::string str = "meshwright";
  for (const SDesktopOption& o : DesktopOptionTable()) {
    if (o.valueName.empty()) continue;  // --help and --version stand alone
    str += " [" + o.name + " " + ValueText(o) + "]";
  }
  return str + " [PROJECT.mwp]";
}

void PrintDesktopHelp(std::ostream& os) {
  os << "meshwright " << kVersionText << "\n"
     << "usage: " << DesktopSynopsis() << "\n       meshwright --help | --version\n\n"
     << "The planning tool for wireless mesh networks. PROJECT.mwp opens once the map has "
        "loaded.\n\n"
     << "options:\n";
  for (const SDesktopOption& o : DesktopOptionTable()) {
    // The table has no field for short forms, so "-h, " is added here for the --help row alone.
    os << "  " << (o.name == "--help" ? "-h, " : "") << o.name
       << (o.valueName.empty() ? "" : " " + ValueText(o)) << "\n      " << o.help << "\n";
  }
}

}  // namespace mw
