// meshwright-cli links RESULTS.mwr [--row R] [--json]: the links the map
// draws for one stored result (BuildResultLinks with opacity 1.0 over the
// stored network), with the packet-repetition check and the bounding box.
#include <cmath>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/json.h"
#include "cli/network_output.h"
#include "map/draw_links.h"
#include "model/network.h"
#include "model/number_text.h"
#include "model/project_file.h"
#include "runs/results_file.h"

namespace mw::cli {

namespace {

// Collects what the map would draw for one stored result row and prints it as text or JSON. The
// run function first checks the operands, the file name, the number of rows and columns, the
// stored network and the aggregation indices, and only then builds the links. Everything to print
// goes into one report struct, so the printers need neither the results nor the network. The order
// of the checks matters, because later steps read cells that earlier checks have shown to exist.
struct SLinksReport {
  size_t nRow = 0;
  size_t nRows = 0;
  std::vector<int64_t> aAggregation;
  bool bPacketCheck = false;
  // Entry k holds the two end nodes of aLinks[k]. The printers index both arrays with the same k,
  // so length and order must agree.
  std::vector<std::pair<uint32_t, uint32_t>> aPairs;
  CQXDrawLinkArray aLinks;
  LinkBox box = kEmptyLinkBox;
};

void PrintText(std::ostream& os, const std::string& strPath, const SLinksReport& r) {
  os << "results file: " << strPath << "\n"
     << "row: " << r.nRow << " of " << r.nRows << " (0-based)\n"
     << "aggregation nodes:";
  // Each number brings its own leading space, so an empty list leaves just the heading.
  for (const int64_t n : r.aAggregation) os << " " << n;
  os << "\npacket repetition check: "
     << (r.bPacketCheck ? "passed" : "failed (the map shows no links)") << "\n"
     << "bounding box: minLongitude " << FormatNumber(r.box[kBoxMinLongitude]) << ", minLatitude "
     << FormatNumber(r.box[kBoxMinLatitude]) << ", longitudeSpan "
     << FormatNumber(r.box[kBoxLongitudeSpan]) << ", latitudeSpan "
     << FormatNumber(r.box[kBoxLatitudeSpan]) << "\n"
     << "links: " << r.aLinks.GetSize() << "\n";
  for (size_t k = 0; k < r.aLinks.GetSize(); ++k) {
    const _tagDrawLink& l = r.aLinks[k];
    os << "  " << r.aPairs[k].first << " -> " << r.aPairs[k].second << "  " << l.strokeColor
       << "  weight " << FormatNumber(l.strokeWeight) << "  opacity "
       << FormatNumber(l.strokeOpacity) << "  (" << FormatNumber(l.lat1) << ", "
       << FormatNumber(l.lng1) << ") - (" << FormatNumber(l.lat2) << ", " << FormatNumber(l.lng2)
       << ")\n";
  }
}

void PrintJson(std::ostream& os, const SLinksReport& r) {
  CJsonWriter w;
  w.BeginObject()
      .Member("row", static_cast<uint64_t>(r.nRow))
      .Member("rows", static_cast<uint64_t>(r.nRows))
      .Key("aggregation")
      .BeginArray();
  for (const int64_t n : r.aAggregation) w.Int(n);
  w.EndArray().Member("packetRepetitionCheck", r.bPacketCheck).Key("boundingBox");
  WriteBoxJson(w, r.box);
  w.Key("links").BeginArray();
  for (size_t k = 0; k < r.aLinks.GetSize(); ++k) {
    const _tagDrawLink& l = r.aLinks[k];
    w.BeginObject()
        .Member("from", r.aPairs[k].first)
        .Member("to", r.aPairs[k].second)
        .Member("lat1", l.lat1)
        .Member("lng1", l.lng1)
        .Member("lat2", l.lat2)
        .Member("lng2", l.lng2)
        .Member("strokeColor", l.strokeColor)
        .Member("strokeOpacity", l.strokeOpacity)
        .Member("strokeWeight", l.strokeWeight)
        .EndObject();
  }
  w.EndArray().EndObject();
  os << w.Text() << "\n";
}

int RunLinks(const ParsedArgs& args) {
  if (args.Operands().empty()) throw UsageError("no results file given");
  if (args.Operands().size() > 1) throw UsageError("more than one results file given");
  const std::string& strPath = args.Operands()[0];
  const bool bJson = args.Has("--json");
  size_t nRow = 0;
  // Without --row the index stays 0. The limit given here only keeps the number in range for the
  // conversion; the real limit depends on the file and is tested once it has been read.
  if (const auto v = args.Value("--row"))
    nRow = static_cast<size_t>(ParseIntegerOption("--row", *v, 0, INT32_MAX));
  // The same rule as `results` and the desktop program: only a name ending in
  // ".mwr" is read as a results file.
  if (!IsStdStream(strPath) && !IsReadablePath(strPath, kResultsExtension)) {
    std::cerr << "meshwright-cli links: \"" << strPath
              << "\" is not read: a results file name ends in \".mwr\" (in small letters)\n";
    return kExitFileError;
  }

  SResultsFile file;
  if (!ReadResultsForCommand("links", strPath, file)) return kExitFileError;
  const SimulationResultSet& results = file.m_results;
  // This must come before the row test: with no rows, n_rows - 1 in that message would wrap around
  // to a huge unsigned number.
  if (results.n_rows == 0) {
    std::cerr << "meshwright-cli links: \"" << strPath << "\" holds no results\n";
    return kExitFileError;
  }
  // Rows count from 0, so with 3 rows --row 2 is the last one accepted and --row 3 is reported as
  // beyond row 2.
  if (nRow >= results.n_rows) {
    throw UsageError("--row " + std::to_string(nRow) + " is beyond the last row (" +
                     std::to_string(results.n_rows - 1) + ")");
  }
  // The cells below are read by fixed column numbers and the network pointer is dereferenced from
  // here on, so a file that lacks either has to stop at this point.
  if (results.n_cols < kResultColumns || !file.m_pNetwork) {
    std::cerr << "meshwright-cli links: \"" << strPath
              << "\" holds no link metrics, flows or network\n";
    return kExitFileError;
  }
  if (!CheckPositions("links", *file.m_pNetwork)) return kExitFileError;

  SLinksReport report;
  report.nRow = nRow;
  report.nRows = results.n_rows;
  // Stored indices are doubles; one that is no node index of the stored
  // network (a damaged file) is refused before it is converted.
  for (const double d : results(nRow, kResultApIndices)) {
    // The range test is negated so that NaN, for which both comparisons are false, is refused as
    // well. With 5 stored nodes, 0 and 4 pass, while -1, 5 and 2.5 end the command.
    if (!(d >= 0.0 && d < static_cast<double>(file.m_pNetwork->NodeCount())) ||
        d != std::floor(d)) {
      std::cerr << "meshwright-cli links: \"" << strPath << "\": row " << nRow
                << " names an aggregation node that the stored network does not have\n";
      return kExitFileError;
    }
    // After the test above d is a whole number within the node range, so the conversion loses
    // nothing.
    report.aAggregation.push_back(static_cast<int64_t>(d));
  }
  const arma::mat& M = results(nRow, kResultLinkMetrics);
  const arma::mat& F = results.LinkFlows(nRow);
  // A failed check is only recorded. The command goes on to build the links and the box, and the
  // exit status stays kExitOk.
  report.bPacketCheck = PassesPacketRepetitionCheck(M, F);
  // Mismatched matrices or a network with too few nodes: exit 1 from main.
  report.aLinks = BuildResultLinks(M, F, *file.m_pNetwork, 1.0);
  // The pairs come from the same two matrices as the links, which is what lets the printers match
  // them by position.
  report.aPairs = ResultLinkPairs(M, F);
  report.box = NetworkBoundingBox(*file.m_pNetwork);

  if (bJson) {
    PrintJson(std::cout, report);
  } else {
    PrintText(std::cout, strPath, report);
  }
  return kExitOk;
}

const CCommandRegistrar g_links(Command{
    "links",
    "links RESULTS.mwr [--row R] [--json]",
    "Print the links the map draws for one stored result (row R, 0-based, default 0).",
    {{"RESULTS.mwr", "The results file (\"-\": standard input).", "mwr"}},
    {{"--row", "R", "The result row, counted from 0 (default 0).", {}, "--row needs a row number"},
     {"--json", "",
      "Print one JSON object: row, rows, aggregation, packetRepetitionCheck, boundingBox, links."}},
    &RunLinks});

}  // namespace

}  // namespace mw::cli
