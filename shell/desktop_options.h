#pragma once
// The desktop program's command line as a table (no Qt): its --help text and
// its manual page are written from it, and the program's parser
// (ParseCommandLine in shell/ui/meshwright_app.h) reads the options it lists.
#include <ostream>
#include <string>
#include <vector>

namespace mw {

struct SDesktopOption {
  std::string name;                  // "--map-source"
  std::string valueName;             // "SOURCE"; empty for a flag
  std::vector<std::string> choices;  // the values taken; empty: any
  std::string help;
};

const std::vector<SDesktopOption>& DesktopOptionTable();
// "meshwright [--map-source offline|online] [--lang eng|deu] [PROJECT.mwp]"
std::string DesktopSynopsis();
// The text of `meshwright --help`.
void PrintDesktopHelp(std::ostream& os);

}  // namespace mw
