// meshwright-cli export PROJECT.mwp|RESULTS.mwr OUT.{geojson,kml,csv}
//   [--network NAME] [--row R] [--what nodes|links|all]:
// the network (of a project: the current one or --network; of a results
// file: the stored one) and, from a results file, the links the map draws
// for row R (default 0), as GeoJSON, KML or CSV for GIS tools. The format
// follows OUT's extension (or --format). Nodes and links of a result go to
// OUT_nodes.EXT and OUT_links.EXT in CSV and GeoJSON, to two folders of one
// KML file.
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/network_output.h"
#include "exchange/export.h"
#include "exchange/text.h"
#include "model/network.h"
#include "model/project_file.h"
#include "runs/results_file.h"

namespace mw::cli {

namespace {

// The export's files (or standard output, which takes one file); returns
// where it went. A node without a valid position: std::invalid_argument,
// nothing written.
std::string Write(const std::string& strOut, EExportFormat eFormat, const CNetwork& network,
                  const SExportResult* pResult, EExportWhat eWhat) {
  if (IsStdStream(strOut)) {
    if (ExportNeedsTwoFiles(eFormat, pResult, eWhat)) {
      throw UsageError(
          "nodes and links of a result are two files; standard output takes one: give --what nodes "
          "or "
          "--what links");
    }
    WriteStandardOutput(ExportBytes(eFormat, network, pResult, eWhat));
    return "standard output";
  }
  std::string strWhere;
  for (const std::string& s : WriteExportFiles(strOut, eFormat, network, pResult, eWhat)) {
    strWhere += (strWhere.empty() ? "" : " and ") + s;
  }
  return strWhere;
}

int RunExport(const ParsedArgs& args) {
  const std::vector<std::string>& aPositional = args.Operands();
  const std::optional<std::string> strNetwork = args.Value("--network");
  std::optional<size_t> nRow;
  if (const auto v = args.Value("--row"))
    nRow = static_cast<size_t>(ParseIntegerOption("--row", *v, 0, INT32_MAX));
  const EExportWhat eWhat =
      ParseExportWhat(args.Value("--what").value_or("all")).value_or(EExportWhat::kAll);
  if (aPositional.size() != 2) throw UsageError("expected PROJECT.mwp or RESULTS.mwr, and OUT");
  const std::string& strIn = aPositional[0];
  const std::string& strOut = aPositional[1];
  std::optional<EExportFormat> eFormat = ExportFormatOfPath(strOut);
  if (const auto v = args.Value("--format")) eFormat = ExportFormatOfPath("." + *v);
  if (!eFormat) {
    throw UsageError(IsStdStream(strOut)
                         ? "standard output needs --format geojson, kml or csv"
                         : "the output file name must end in .geojson, .json, .kml or .csv");
  }
  const bool bResults = IsReadablePath(strIn, kResultsExtension);
  if (!bResults && !IsReadablePath(strIn, kProjectExtension)) {
    throw UsageError("the input must be a project (.mwp) or a results file (.mwr)");
  }

  std::string strWritten;
  std::string strWhere;
  if (bResults) {
    if (strNetwork)
      throw UsageError("--network chooses a network of a project; a results file holds one");
    SResultsFile file;
    if (!ReadResultsForCommand("export", strIn, file)) return kExitFileError;
    if (!file.m_pNetwork) {
      std::cerr << "meshwright-cli export: \"" << strIn << "\" holds no network\n";
      return kExitFileError;
    }
    if (file.m_results.n_rows > 0 && nRow.value_or(0) >= file.m_results.n_rows) {
      throw UsageError("--row " + std::to_string(*nRow) + " is beyond the last row (" +
                       std::to_string(file.m_results.n_rows - 1) + ")");
    }
    SExportResult result;
    try {
      result = BuildExportResult(file.m_results, nRow.value_or(0), *file.m_pNetwork);
    } catch (const std::invalid_argument& e) {
      std::cerr << "meshwright-cli export: \"" << strIn << "\": " << e.what() << "\n";
      return kExitFileError;
    }
    if (!result.m_bPacketCheck) {
      std::cerr
          << "meshwright-cli export: row " << result.m_nRow
          << " fails the packet repetition check; the map shows no links, so none are exported\n";
    }
    strWhere = Write(strOut, *eFormat, *file.m_pNetwork, &result, eWhat);
    strWritten = std::to_string(eWhat == EExportWhat::kLinks ? 0 : file.m_pNetwork->NodeCount()) +
                 " nodes and " +
                 std::to_string(eWhat == EExportWhat::kNodes ? 0 : result.m_aLinks.size()) +
                 " links of row " + std::to_string(result.m_nRow);
  } else {
    if (nRow) throw UsageError("--row chooses a result of a results file; a project holds none");
    if (eWhat == EExportWhat::kLinks)
      throw UsageError("--what links needs a results file; a project holds no links");
    CNetworksMap map;
    ReadProjectForCommand("export", strIn, map);
    const CNetwork& network = SelectNetwork(map, strNetwork);
    strWhere = Write(strOut, *eFormat, network, nullptr, eWhat);
    strWritten = std::to_string(network.NodeCount()) + " nodes of network \"" +
                 TerminalText(network.m_strName) + "\"";
  }
  // On standard output the export is the output; the note goes to stderr.
  (IsStdStream(strOut) ? std::cerr : std::cout)
      << "wrote " << strWritten << " to " << strWhere << "\n";
  return kExitOk;
}

const CCommandRegistrar g_export(Command{
    "export",
    "export PROJECT.mwp|RESULTS.mwr OUT.{geojson,kml,csv} [--network NAME] [--row R] [--what "
    "nodes|links|all]"
    " [--format geojson|kml|csv]",
    "Write a network and, from a results file, the links of row R (0-based, default 0) as GeoJSON, "
    "KML or CSV.",
    {{"PROJECT.mwp|RESULTS.mwr", "The project or results file.", "mwp|mwr"},
     {"OUT",
      "The export file; its extension (.geojson or .json, .kml, .csv) names the format (\"-\": "
      "standard "
      "output, with --format).",
      "geojson|json|kml|csv"}},
    {{"--network",
      "NAME",
      "The network of a project by name (default: the current network).",
      {},
      "--network needs a name"},
     {"--row",
      "R",
      "The result row of a results file, counted from 0 (default 0).",
      {},
      "--row needs a row number"},
     {"--what",
      "WHAT",
      "The features written: nodes, links or all (default; with a result, CSV and GeoJSON write "
      "OUT_nodes.EXT and "
      "OUT_links.EXT, KML two folders of one file).",
      {"nodes", "links", "all"},
      "--what needs nodes, links or all"},
     {"--format", "FORMAT", "The format, whatever the output's name.", {"geojson", "kml", "csv"}}},
    &RunExport});

}  // namespace

}  // namespace mw::cli
