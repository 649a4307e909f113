// meshwright-cli results FILE.mwr [--json] [--matrices]: the content of a
// results file: its version, the stored network, the rows and the minimum
// cut of row 0.
#include <iostream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/json.h"
#include "cli/network_output.h"
#include "model/network.h"
#include "model/number_text.h"
#include "model/project_file.h"
#include "runs/results_file.h"

namespace mw::cli {

namespace {

// Prints the content of a stored results file as text or as one JSON object: version, network,
// rows with their ranks, and the size of the minimum cut. The run function checks the options and
// the file name, reads the file into one struct and passes that struct to a printer. Both printers
// take the queue value of a row through the same helper, so a row without one shows NaN in either
// form instead of ending the listing.
double Queue(const SimulationResultSet& t, arma::uword r) {
  // The column test must stand first, because a table without this column has no cell to ask for
  // its size.
  if (t.n_cols <= kResultFinalLongestQueue || t(r, kResultFinalLongestQueue).n_elem == 0) {
    return arma::datum::nan;
  }
  return t(r, kResultFinalLongestQueue)(0);
}

void PrintText(std::ostream& os, const SResultsFile& file) {
  const SimulationResultSet& t = file.m_results;
  os << "file version: " << FormatNumber(file.m_dFileVersion) << "\n";
  PrintNetworkText(os, *file.m_pNetwork);
  os << "rows: " << t.n_rows << "\n";
  for (arma::uword r = 0; r < t.n_rows; ++r) {
    // The rank is looked up by row number, so m_ranks needs an entry for each row of the table.
    os << "  row " << r << "  rank " << FormatNumber(file.m_ranks(r)) << "  aggregation:";
    for (const double d : t(r, kResultApIndices)) os << " " << FormatNumber(d);
    os << "  finalLongestQueue: " << FormatNumber(Queue(t, r)) << "\n";
  }
  os << "minimum cut (row 0): " << file.m_aMinCut.size() << " edges\n";
}

void PrintJson(std::ostream& os, const SResultsFile& file, bool bMatrices) {
  const SimulationResultSet& t = file.m_results;
  CJsonWriter w;
  w.BeginObject().Member("fileVersion", file.m_dFileVersion).Key("network");
  WriteNetworkJson(w, *file.m_pNetwork);
  w.Member("minCutEdges", static_cast<uint64_t>(file.m_aMinCut.size())).Key("rows").BeginArray();
  for (arma::uword r = 0; r < t.n_rows; ++r) {
    w.BeginObject().Key("aggregation").BeginArray();
    for (const double d : t(r, kResultApIndices)) w.Number(d);
    w.EndArray().Member("finalLongestQueue", Queue(t, r)).Member("rank", file.m_ranks(r));
    if (bMatrices) {
      w.Key("linkMetrics");
      WriteMatrixJson(w, t(r, kResultLinkMetrics));
      w.Key("linkFlows");
      // A table without the flows column gets an empty matrix here, so with --matrices each row
      // object still carries the linkFlows key.
      WriteMatrixJson(w, t.n_cols > kResultLinkFlows ? t.LinkFlows(r) : arma::mat());
    }
    w.EndObject();
  }
  w.EndArray().EndObject();
  // The text goes out only once the document is complete, so an exception while it is being built
  // leaves no half-written JSON on standard output.
  os << w.Text() << "\n";
}

int RunResults(const ParsedArgs& args) {
  if (args.Operands().empty()) throw UsageError("no results file given");
  if (args.Operands().size() > 1) throw UsageError("more than one results file given");
  const std::string& strPath = args.Operands()[0];
  const bool bJson = args.Has("--json");
  const bool bMatrices = args.Has("--matrices");
  // The text listing has no place for matrices, so this combination is refused before the file is
  // opened.
  if (bMatrices && !bJson) throw UsageError("--matrices needs --json");
  if (!IsStdStream(strPath) && !IsReadablePath(strPath, kResultsExtension)) {
    std::cerr << "meshwright-cli results: \"" << strPath
              << "\" is not read: a results file name ends in \".mwr\" (in small letters)\n";
    return kExitFileError;
  }
  SResultsFile file;
  if (!ReadResultsForCommand("results", strPath, file)) return kExitFileError;
  if (bJson) {
    PrintJson(std::cout, file, bMatrices);
  } else {
    PrintText(std::cout, file);
  }
  return kExitOk;
}

const CCommandRegistrar g_results(Command{
    "results",
    "results FILE.mwr [--json [--matrices]]",
    "Print the version, stored network, result rows and row-0 minimum cut of a results file.",
    {{"FILE.mwr", "The results file (\"-\": standard input).", "mwr"}},
    {{"--json", "", "Print one JSON object: fileVersion, network, minCutEdges, rows[]."},
     {"--matrices", "", "With --json: each row's linkMetrics and linkFlows too."}},
    &RunResults});

}  // namespace

}  // namespace mw::cli
