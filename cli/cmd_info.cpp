// meshwright-cli info PROJECT.mwp [--json]: the content of a project file.
#include <charconv>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/json.h"
#include "cli/network_output.h"
#include "model/network.h"
#include "model/node_position.h"
#include "model/number_text.h"
#include "model/project_file.h"
#include "runs/build_input.h"

namespace mw::cli {

namespace {

// Reads one project file and lists its networks on standard output, as text or as a single JSON
// object. The run function checks the operand, fills a network map from the file, names nodes
// without a possible position on standard error, and then hands the version and the map to one of
// two printers. Both printers walk the map in its own order and pass each key along with its
// network.
void PrintText(std::ostream& os, double dVersion, const CNetworksMap& map) {
  os << "file version: " << FormatNumber(dVersion) << "\n";
  os << "networks: " << map.GetCount() << "\n";
  for (const auto& [strKey, pNet] : map) {
    os << "\n";
    PrintNetworkText(os, *pNet, &strKey);
  }
}

void PrintJson(std::ostream& os, double dVersion, const CNetworksMap& map) {
  CJsonWriter w;
  w.BeginObject().Member("fileVersion", dVersion).Key("networks").BeginArray();
  for (const auto& [strKey, pNet] : map) WriteNetworkJson(w, *pNet, &strKey);
  w.EndArray().EndObject();
  os << w.Text() << "\n";
}

int RunInfo(const ParsedArgs& args) {
  if (args.Operands().empty()) throw UsageError("no project file given");
  if (args.Operands().size() > 1) throw UsageError("more than one project file given");
  const std::string& strPath = args.Operands()[0];
  const bool bJson = args.Has("--json");
  // Standard input has no file name to check, so the extension rule applies to named files only.
  if (!IsStdStream(strPath) && !IsReadablePath(strPath, kProjectExtension)) {
    std::cerr << "meshwright-cli info: \"" << strPath
              << "\" is not read: a project file name ends in \".mwp\" (in small letters)\n";
    return kExitFileError;
  }
  CNetworksMap map;
  const double dVersion = ReadProjectForCommand("info", strPath, map);  // damage: exit 1 from main
  // Nodes no run accepts are flagged in the listing and named here.
  for (const auto& [strKey, pNet] : map) {
    for (size_t i = 0; i < pNet->NodeCount(); ++i) {
      // These lines go to standard error so that they cannot mix with the JSON on standard output.
      // They leave the exit status alone: a project with such nodes is still listed in full and
      // ends with kExitOk.
      if (!HasPossiblePosition(*pNet->Node(i)))
        std::cerr << "meshwright-cli info: " << ImpossiblePositionText(*pNet, i) << "\n";
    }
  }
  if (bJson) {
    PrintJson(std::cout, dVersion, map);
  } else {
    PrintText(std::cout, dVersion, map);
  }
  return kExitOk;
}

const CCommandRegistrar g_info(Command{
    "info",
    "info PROJECT.mwp [--json]",
    "Print the file version, networks and nodes of a project file.",
    {{"PROJECT.mwp", "The project file (\"-\": standard input).", "mwp"}},
    {{"--json", "", "Print one JSON object: fileVersion, networks[] with nodes[]."}},
    &RunInfo});

}  // namespace

}  // namespace mw::cli
