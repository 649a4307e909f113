// meshwright-cli import-nodes NODES.csv OUT.mwp [--network NAME]: places the
// nodes of a CSV table in a new project with one active network. The table's
// rules are those of the desktop's Import nodes (exchange/node_csv.h). All
// rows are checked first; on any problem nothing is written.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/network_output.h"
#include "exchange/node_csv.h"
#include "exchange/text.h"
#include "model/network.h"
#include "model/project_file.h"
#include "model/utf8.h"

namespace mw::cli {

namespace {

int RunImportNodes(const ParsedArgs& args) {
  const std::vector<std::string>& aPositional = args.Operands();
  const std::string strNetwork = args.Value("--network").value_or("Netzwerk_#1");
  if (strNetwork.find_first_not_of(" \t") == std::string::npos)
    throw UsageError("the network name is empty");
  if (!IsValidUtf8(strNetwork)) throw UsageError("the network name is not valid UTF-8 text");
  if (aPositional.size() != 2) throw UsageError("expected NODES.csv and OUT.mwp");
  const std::string& strCsv = aPositional[0];
  const std::string& strOut = aPositional[1];
  if (IsStdStream(strOut))
    throw UsageError("the project is written to a file, not to standard output");
  if (!IsReadablePath(strOut, kProjectExtension)) {
    throw UsageError(
        "the output file name must end in \".mwp\" (in small letters) to be opened again");
  }

  const std::vector<uint8_t> bytes =
      IsStdStream(strCsv) ? ReadStandardInput() : ReadWholeFile(strCsv);
  const SNodeCsvTable table =
      ReadNodeCsv(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!table.IsPlaceable()) {
    for (const std::string& s : DescribeProblems(table.m_aProblems, table.m_nMoreProblems)) {
      std::cerr << strCsv << ":" << TerminalText(s) << "\n";
    }
    std::cerr << "nothing written\n";
    return kExitFileError;
  }
  for (const std::string& s : DescribeProblems(table.m_aWarnings, table.m_nMoreWarnings)) {
    std::cerr << strCsv << ":" << TerminalText(s) << "\n";
  }

  auto pNetwork = std::make_unique<CNetwork>();
  pNetwork->m_strName = strNetwork;
  pNetwork->m_bActive = true;
  const size_t nAdded = AppendNodeCsv(*pNetwork, table).size();
  CNetworksMap map;
  map.SetAt(strNetwork, std::move(pNetwork));
  WriteProjectFile(strOut, &map);
  std::cout << "wrote " << nAdded << " nodes to network \"" << strNetwork << "\" in " << strOut
            << "\n";
  return kExitOk;
}

const CCommandRegistrar g_importNodes(Command{
    "import-nodes",
    "import-nodes NODES.csv OUT.mwp [--network NAME]",
    "Place the nodes of a CSV table (name, serial, latitude, longitude, building_type, "
    "aggregation; separated by \",\" or \";\") in a new project.",
    {{"NODES.csv", "The node table with a header row (\"-\": standard input).", "csv"},
     {"OUT.mwp", "The project file written (one active network).", "mwp"}},
    {{"--network",
      "NAME",
      "The network's name (default Netzwerk_#1).",
      {},
      "--network needs a name"}},
    &RunImportNodes});

}  // namespace

}  // namespace mw::cli
