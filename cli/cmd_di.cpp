// meshwright-cli di PROJECT.mwp DIFILE.csv [--network NAME]
//   [--mode routes|connections] [--json]: a DI file matched against a
// network of the project, and the links the map would draw for it.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/json.h"
#include "cli/network_output.h"
#include "exchange/text.h"
#include "model/network.h"
#include "model/number_text.h"
#include "model/project_file.h"
#include "runs/di_file.h"
#include "text/output_text.h"

namespace mw::cli {

namespace {

int RunDi(const ParsedArgs& args) {
  const std::vector<std::string>& aFiles = args.Operands();
  const std::optional<std::string> strNetwork = args.Value("--network");
  const EDiMode eMode = args.Value("--mode").value_or("routes") == "connections"
                            ? EDiMode::kConnections
                            : EDiMode::kRoutes;
  const bool bJson = args.Has("--json");
  if (aFiles.size() != 2) throw UsageError("a project file and a DI file are needed");
  const std::string& strProject = aFiles[0];
  const std::string& strDi = aFiles[1];
  if (IsStdStream(strDi))
    throw UsageError("the DI file is read from a file, not from standard input");
  if (!IsStdStream(strProject) && !IsReadablePath(strProject, kProjectExtension)) {
    std::cerr << "meshwright-cli di: \"" << strProject
              << "\" is not read: a project file name ends in \".mwp\" (in small letters)\n";
    return kExitFileError;
  }
  CNetworksMap map;
  ReadProjectForCommand("di", strProject, map);
  const CNetwork& network = SelectNetwork(map, strNetwork);
  if (!CheckPositions("di", network)) return kExitFileError;

  std::string strReason;
  const std::optional<std::vector<ClientDAGInfos>> lines = ReadDiFile(strDi, &strReason);
  if (!lines) {
    std::cerr << "meshwright-cli di: the DI file \"" << strDi << "\" cannot be read: " << strReason
              << "\n";
    return kExitFileError;
  }
  const DiLinkMatrices matrices = BuildDiMatrices(*lines, network);
  const std::optional<std::string> strMissing = SerialMismatchMessage(matrices);
  // The map's output pane exists, so a failed check draws no links.
  COutputGroups output;
  const SDiDrawing drawing = BuildDiDrawing(matrices, network, eMode, &output);
  std::vector<SDiLink> aLinks;
  if (drawing.m_bDrawn) aLinks = BuildDiLinks(matrices, eMode);
  // The network's box, also when a failed check leaves the map empty.
  const LinkBox box = NetworkBoundingBox(network);

  if (bJson) {
    CJsonWriter w;
    w.BeginObject().Member("lines", static_cast<uint64_t>(lines->size())).Key("missing");
    if (strMissing) {
      w.String(*strMissing);
    } else {
      w.Null();
    }
    w.Key("roots").BeginArray();
    for (const uint32_t n : matrices.aRoots) w.UInt(n);
    w.EndArray()
        .Member("packetRepetitionCheck", drawing.m_bPacketCheckPassed)
        .Key("links")
        .BeginArray();
    for (size_t k = 0; k < aLinks.size(); ++k) {
      const _tagDrawLink& link = drawing.m_block.m_aLinks[k];
      w.BeginObject()
          .Member("from", aLinks[k].m_nFrom)
          .Member("to", aLinks[k].m_nTo)
          .Member("strokeColor", link.strokeColor)
          .Member("strokeOpacity", link.strokeOpacity)
          .Member("strokeWeight", link.strokeWeight)
          .EndObject();
    }
    w.EndArray().Key("boundingBox");
    WriteBoxJson(w, box);
    w.EndObject();
    std::cout << w.Text() << "\n";
    return kExitOk;
  }

  std::cout << "network: " << TerminalText(network.m_strName) << " (" << network.NodeCount()
            << " nodes)\n"
            << "mode: " << (eMode == EDiMode::kRoutes ? "routes" : "connections") << "\n"
            << "lines read: " << lines->size() << "\n";
  if (strMissing) std::cout << "missing: " << *strMissing << "\n";
  std::cout << "roots:";
  for (const uint32_t n : matrices.aRoots) {
    std::cout << " " << n << " (" << TerminalText(network.Node(n)->m_strName) << ")";
  }
  std::cout << "\npacket-repetition check: "
            << (drawing.m_bPacketCheckPassed ? "passed" : "failed");
  if (!drawing.m_bPacketCheckPassed) {
    const std::optional<std::string> strReport = output.BuildText(kOutputGroupAnalysis);
    std::cout << " (" << (strReport ? *strReport : std::string()) << ")";
  }
  std::cout << "\nlinks: " << aLinks.size() << "\n";
  for (size_t k = 0; k < aLinks.size(); ++k) {
    const _tagDrawLink& link = drawing.m_block.m_aLinks[k];
    std::cout << "  " << aLinks[k].m_nFrom << " - " << aLinks[k].m_nTo << "  " << link.strokeColor
              << "  weight " << FormatNumber(link.strokeWeight) << "  metric "
              << FormatNumber(aLinks[k].m_dMetric) << (aLinks[k].m_bRoute ? "  route" : "") << "\n";
  }
  std::cout << "bounding box: longitude " << FormatNumber(box[kBoxMinLongitude]) << " + "
            << FormatNumber(box[kBoxLongitudeSpan]) << ", latitude "
            << FormatNumber(box[kBoxMinLatitude]) << " + " << FormatNumber(box[kBoxLatitudeSpan])
            << "\n";
  return kExitOk;
}

const CCommandRegistrar g_di(Command{
    "di",
    "di PROJECT.mwp DIFILE.csv [--network NAME] [--mode routes|connections] [--json]",
    "Match a DI file against a network and list the links the map would draw for it.",
    {{"PROJECT.mwp", "The project file (\"-\": standard input).", "mwp"},
     {"DIFILE.csv", "The DI file (route export of a real network).", "csv"}},
    {{"--network", "NAME",
      "The network by name (default: the first active network, else the only one)."},
     {"--mode", "MODE", "Draw the routes (default) or all connections.", {"routes", "connections"}},
     {"--json", "",
      "Print one JSON object: lines, missing, roots, packetRepetitionCheck, links, boundingBox."}},
    &RunDi});

}  // namespace

}  // namespace mw::cli
