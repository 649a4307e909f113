// meshwright-cli report PROJECT.mwp|RESULTS.mwr OUT.pdf [--row R]: the
// result report as a PDF, from a project (the network is simulated first,
// as `simulate` runs it) or from a results file, in the language of --lang.
#ifdef MW_HAVE_REPORT

#include <QGuiApplication>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/network_output.h"
#include "engine/candidates.h"
#include "engine/run_control.h"
#include "engine/simulation.h"
#include "model/network.h"
#include "model/project_file.h"
#include "report/result_report.h"
#include "resources/string_table.h"
#include "runs/build_input.h"
#include "runs/precheck.h"
#include "runs/rejection_summary.h"
#include "runs/results_file.h"
#include "text/string_store.h"

namespace mw::cli {

namespace {

// Writes a PDF report for one result row, taken either from a stored results file or from a fresh
// simulation of a project. Both ways fill the same report input: network, ordered results, ranks
// and pre-check data. The run function then checks the chosen row against the results, creates the
// Qt application if there is none, and hands the input to the report writer. The input points to a
// network it does not own, so the project map or the results file must stay alive until the
// writing is done.
bool EndsWith(const std::string& s, const std::string& strEnd) {
  // The length is compared first, since for a shorter s the subtraction would wrap around and
  // compare would throw.
  return s.size() >= strEnd.size() &&
         s.compare(s.size() - strEnd.size(), strEnd.size(), strEnd) == 0;
}

// Fonts and painting need a GUI application; without a display the
// offscreen platform serves.
std::unique_ptr<QGuiApplication> MakeGuiApplication() {
  // Qt allows one application object per process. If one exists, the caller gets null and the
  // painting uses the existing one.
  if (QGuiApplication::instance() != nullptr) return nullptr;
  // The variable has to be set before the constructor runs, because Qt picks its platform there. A
  // platform chosen by the user is left as it is.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") == nullptr &&
      std::getenv("WAYLAND_DISPLAY") == nullptr) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  // QGuiApplication keeps references to argc and argv for as long as it lives, so these are
  // static; plain locals would be gone when this function returns.
  static int s_nArgc = 1;
  static char s_szName[] = "meshwright-cli";
  static char* s_apArgv[] = {s_szName, nullptr};
  return std::make_unique<QGuiApplication>(s_nArgc, s_apArgv);
}

// Runs the network of a project as `simulate` does with the project's own
// settings; the warning of a weak network goes to standard error and the run
// goes on.
bool SimulateProject(const std::string& strProject, const std::optional<std::string>& strNetwork,
                     CNetworksMap& map, SReportInput& report) {
  ReadProjectForCommand("report", strProject, map);
  CNetwork& network = SelectNetwork(map, strNetwork);
  if (network.NodeCount() == 0) {
    std::cerr << "meshwright-cli report: " << LoadLocalisedString(res::IDS_NONODES) << "\n";
    return false;
  }
  if (!CheckPositions("report", network)) return false;
  bool bAnyAggregation = false;
  for (const auto& pNode : network.m_aNodes)
    bAnyAggregation = bAnyAggregation || pNode->m_bAggregation;
  if (!bAnyAggregation) {
    std::cerr << "meshwright-cli report: no node of network \"" << network.m_strName
              << "\" is marked as aggregation node\n";
    return false;
  }
  const SimulationInput input = BuildSimulationInput(network);
  CNullEngineHost host;
  SPrecheckOutcome outcome;
  SimulationOptions options;
  RejectionReport rejected;
  // The options refer to rejected, outcome and control by address. All three must outlive the
  // simulateNetwork call, and the first two are read after it.
  options.pRejected = &rejected;
  options.precheck = MakePrecheckFunction(host, {}, &network, &outcome);
  CRunControl control;
  options.pControl = &control;
  const SimulationResultSet results = simulateNetwork(input, host, options);
  if (outcome.m_bWarned) {
    std::cerr << "meshwright-cli report: warning: the minimum cut of the good links has "
              << outcome.m_aCut.size() << " edges, fewer than " << kRequiredCutSize << "\n";
  }
  // Only the address is stored, so the caller has to keep map alive for as long as it uses the
  // report.
  report.pNetwork = &network;
  report.results = OrderResultRows(results);
  // The ranks are computed from the ordered rows, not from the raw results, so that rank and row
  // share one index.
  report.ranks = ComputeResultRanks(report.results);
  report.minCut = outcome.m_aCut;
  report.weakNodes = outcome.m_aWeakNodes;
  report.nCandidateSets =
      candidateSetCount(input.aggregationIndices.n_elem, input.minSetSize, input.maxSetSize);
  report.aRejectionSummary =
      RejectionSummaryLines(rejected, report.nCandidateSets, [&network](arma::uword n) {
        // An index outside the network is shown as its number instead of a name.
        return n < network.NodeCount() ? network.Node(static_cast<size_t>(n))->m_strName
                                       : std::to_string(n);
      });
  return true;
}

int RunReport(const ParsedArgs& args) {
  if (args.Operands().size() < 2)
    throw UsageError("a project or results file and the PDF file are needed");
  if (args.Operands().size() > 2) throw UsageError("more than two files given");
  const std::string& strInput = args.Operands()[0];
  const std::string& strOut = args.Operands()[1];
  if (!EndsWith(strOut, ".pdf")) throw UsageError("the report file name ends in \".pdf\"");
  arma::uword nRow = 0;
  if (const auto strRow = args.Value("--row")) {
    // The user counts rows from 1 and the results from 0, so --row 3 becomes 2. The lower limit of
    // 1 keeps the subtraction from giving -1, which would turn into a huge unsigned row.
    nRow = static_cast<arma::uword>(ParseIntegerOption("--row", *strRow, 1, 1000000000) - 1);
  }

  SReportInput report;
  // The map and the file are declared outside the branches because report.pNetwork points into
  // whichever one is filled and is still used by WriteResultReport.
  CNetworksMap map;
  SResultsFile file;
  if (IsReadablePath(strInput, kResultsExtension)) {
    if (args.Has("--network")) throw UsageError("--network is for a project file");
    if (!ReadResultsForCommand("report", strInput, file)) return kExitFileError;
    report.pNetwork = file.m_pNetwork.get();
    report.results = file.m_results;
    report.ranks = file.m_ranks;
    // The pre-check data is worked out from the link metrics of row 0, whatever --row asks for. An
    // empty table has no such cell to read.
    if (report.results.n_rows > 0)
      FillPrecheckFromMetrics(report, report.results(0, kResultLinkMetrics));
  } else if (IsReadablePath(strInput, kProjectExtension)) {
    if (!SimulateProject(strInput, args.Value("--network"), map, report)) return kExitFileError;
  } else {
    std::cerr << "meshwright-cli report: \"" << strInput
              << "\" is not read: a project file ends in \".mwp\", a results file in \".mwr\"\n";
    return kExitFileError;
  }
  // An empty result skips this limit, so a run without an accepted set still reaches the report
  // writer. With 3 rows, --row 4 arrives as 3 and is refused; the message adds the 1 back.
  if (report.results.n_rows > 0 && nRow >= report.results.n_rows) {
    std::cerr << "meshwright-cli report: --row " << nRow + 1 << ": the results have "
              << report.results.n_rows << " rows\n";
    return kExitFileError;
  }
  report.nRow = nRow;

  // The named variable keeps the application alive until the function returns, and so through all
  // the painting below.
  const auto pApp = MakeGuiApplication();
  try {
    WriteResultReport(report, strOut);
  } catch (const CReportError& e) {
    std::cerr << "meshwright-cli report: " << e.what() << "\n";
    return kExitFileError;
  }
  return kExitOk;
}

const CCommandRegistrar g_report(Command{
    "report",
    "report PROJECT.mwp|RESULTS.mwr OUT.pdf [--row R] [--network NAME]",
    "Write the result report (PDF) of a project's run or of a results file.",
    {{"PROJECT.mwp|RESULTS.mwr", "The project (simulated first) or the results file.", "mwp|mwr"},
     {"OUT.pdf", "The PDF file to write.", "pdf"}},
    {{"--row", "R", "The result row shown with map, links and nodes (1 = the first; default 1)."},
     {"--network", "NAME", "With a project: the network by name (default: the first active one)."}},
    &RunReport});

}  // namespace

}  // namespace mw::cli

#endif  // MW_HAVE_REPORT
