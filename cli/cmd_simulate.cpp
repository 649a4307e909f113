// meshwright-cli simulate PROJECT.mwp [options]: one simulation run of a
// network of a project, with the robustness pre-check, and the ranked
// result list as the simulation panel shows it.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <iostream>
#include <locale>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/json.h"
#include "cli/network_output.h"
#include "engine/candidates.h"
#include "engine/run_control.h"
#include "engine/simulation.h"
#include "model/network.h"
#include "model/project_file.h"
#include "resources/string_table.h"
#include "runs/build_input.h"
#include "runs/precheck.h"
#include "runs/rejection_summary.h"
#include "runs/results_file.h"
#include "shell/string_store.h"
#include "model/number_text.h"

namespace mw::cli {

namespace {

constexpr int kExitInterrupted = 130;  // 128 + SIGINT, as shells report it

struct SOptions {
  std::string strProject;
  std::optional<std::string> strNetwork;
  std::optional<int32_t> nMin, nMax, nDataRate, nBand;
  unsigned nThreads = 0;
  PowerSolver powerSolver = PowerSolver::kFast;
  bool bFirstAsAggregation = false;
  bool bStopIfWeak = false;
  bool bJson = false;
  bool bMatrices = false;
  std::optional<std::string> strSaveResults;
};

SOptions ParseOptions(const ParsedArgs& args) {
  SOptions o;
  auto integer = [&](const char* pszOption, long long nMin, long long nMax) -> std::optional<long long> {
    const auto v = args.Value(pszOption);
    if (!v) return std::nullopt;
    return ParseIntegerOption(pszOption, *v, nMin, nMax);
  };
  if (args.Operands().size() > 1) throw UsageError("more than one project file given");
  if (!args.Operands().empty()) o.strProject = args.Operands()[0];
  o.strNetwork = args.Value("--network");
  if (const auto n = integer("--min", INT32_MIN, INT32_MAX)) o.nMin = static_cast<int32_t>(*n);
  if (const auto n = integer("--max", INT32_MIN, INT32_MAX)) o.nMax = static_cast<int32_t>(*n);
  if (const auto n = integer("--data-rate", 0, INT32_MAX)) o.nDataRate = static_cast<int32_t>(*n);
  if (const auto n = integer("--band", 0, 1)) o.nBand = static_cast<int32_t>(*n);
  if (const auto n = integer("--threads", 0, 4096)) o.nThreads = static_cast<unsigned>(*n);
  o.powerSolver = args.Value("--power-solver").value_or("fast") == "eigen" ? PowerSolver::kEigen : PowerSolver::kFast;
  o.strSaveResults = args.Value("--save-results");
  o.bFirstAsAggregation = args.Has("--first-as-aggregation");
  o.bStopIfWeak = args.Has("--stop-if-weak");
  o.bJson = args.Has("--json");
  o.bMatrices = args.Has("--matrices");
  if (o.strProject.empty()) throw UsageError("no project file given");
  if (o.bMatrices && !o.bJson) throw UsageError("--matrices needs --json");
  if (o.strSaveResults && !IsReadablePath(*o.strSaveResults, kResultsExtension)) {
    throw UsageError("--save-results takes a file name ending in \".mwr\" (in small letters)");
  }
  return o;
}

// Ctrl+C asks the engine to stop at its next check; the handler resets
// itself, so a second Ctrl+C ends the program at once.
std::atomic<CRunControl*> g_pInterrupted{nullptr};
static_assert(std::atomic<CRunControl*>::is_always_lock_free, "read in a signal handler");
extern "C" void OnInterrupt(int) {
  if (CRunControl* pControl = g_pInterrupted.load()) pControl->RequestStop();
}

class CInterruptGuard {
 public:
  explicit CInterruptGuard(CRunControl& control) {
    g_pInterrupted.store(&control);
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, &m_previous);
  }
  ~CInterruptGuard() {
    sigaction(SIGINT, &m_previous, nullptr);
    g_pInterrupted.store(nullptr);
  }
  CInterruptGuard(const CInterruptGuard&) = delete;
  CInterruptGuard& operator=(const CInterruptGuard&) = delete;

 private:
  struct sigaction m_previous {};
};

// The engine's host on the command line: a progress bar on standard error
// when that is a terminal, and the robustness warning as text there.
class CCliHost : public IEngineHost {
 public:
  CCliHost(bool bStopIfWeak, const CNetwork& network)
      : m_bStopIfWeak(bStopIfWeak), m_network(network), m_bBar(::isatty(STDERR_FILENO) == 1) {}

  void BusyOn() override {}
  void ReportProgress(int nPercent) override {
    if (!m_bBar || nPercent == m_nShown) return;
    m_nShown = nPercent;
    constexpr int kWidth = 40;
    const int nFilled = nPercent * kWidth / 100;
    std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(static_cast<size_t>(nFilled), '#').c_str(),
                 std::string(static_cast<size_t>(kWidth - nFilled), ' ').c_str(), nPercent);
    std::fflush(stderr);
    m_bLineOpen = true;
  }
  void ShowWarning() override {}
  void HideWarning() override {}
  int WaitForDecision() override {
    std::cerr << (m_bStopIfWeak ? "stopped (--stop-if-weak): back to planning\n"
                                : "going on nevertheless (stop with --stop-if-weak)\n");
    return m_bStopIfWeak ? kDecisionBackToPlanning : kDecisionPerformNevertheless;
  }

  // The warning: cut size, the cut's pairs, the weak nodes.
  void Describe(const SPrecheckDrawing& drawing) {
    EndLine();
    std::ostringstream os;
    os.imbue(std::locale::classic());  // node numbers without digit grouping
    os << "warning: the network is not robust: the minimum cut of its good links (metric < 2) has "
       << drawing.m_aCut.size() << " edges, fewer than " << kRequiredCutSize << "\n  cut:";
    for (const auto& [a, b] : drawing.m_aCut) os << " (" << a << ", " << b << ")";
    os << "\n  weak nodes:";
    for (const int32_t n : drawing.m_block.m_aHazardIndices) {
      os << " " << n << " (" << m_network.Node(static_cast<size_t>(n))->m_strName << ")";
    }
    os << "\n";
    std::cerr << os.str();
  }

  // Ends the progress bar's line before other text goes to standard error.
  void EndLine() {
    if (m_bLineOpen) std::fputc('\n', stderr);
    m_bLineOpen = false;
  }

 private:
  bool m_bStopIfWeak;
  const CNetwork& m_network;
  bool m_bBar;
  bool m_bLineOpen = false;
  int m_nShown = -1;
};

std::vector<std::string> NodeNames(const CNetwork& network, const arma::mat& indices) {
  std::vector<std::string> aNames;
  for (const double d : indices) {
    const auto n = static_cast<size_t>(d);
    aNames.push_back(n < network.NodeCount() ? network.Node(n)->m_strName : std::to_string(n));
  }
  return aNames;
}

std::function<std::string(arma::uword)> NodeNameOf(const CNetwork& network) {
  return [&network](arma::uword n) {
    return n < network.NodeCount() ? network.Node(static_cast<size_t>(n))->m_strName : std::to_string(n);
  };
}

void PrintText(std::ostream& os, const CNetwork& network, const SimulationInput& input, uint64_t nSets,
               const SimulationResultSet& results, const ResultRanks& ranks, const NodePairList& cut,
               const RejectionReport& rejected) {
  os << "network: " << network.m_strName << " (" << network.NodeCount() << " nodes, band "
     << network.m_nBand << ", data rate " << input.dataRate << " bit/s, set sizes " << input.minSetSize
     << " ... " << input.maxSetSize << ", " << nSets << " candidate sets)\n";
  os << "minimum cut: " << cut.size() << " edges";
  for (const auto& [a, b] : cut) os << " (" << a << ", " << b << ")";
  os << "\nresults: " << results.n_rows << "\n";
  if (results.n_rows > 0) os << "#\tAggregation nodes\tRank\tfinalLongestQueue\n";
  for (arma::uword r = 0; r < results.n_rows; ++r) {
    std::string strNames;
    for (const std::string& s : NodeNames(network, results(r, kResultApIndices))) {
      strNames += (strNames.empty() ? "" : ", ") + s;
    }
    os << r + 1 << "\t" << strNames << "\t" << FormatFixed(ranks(r), 0) << "\t"
       << FormatNumber(results(r, kResultFinalLongestQueue)(0)) << "\n";
  }
  if (results.n_rows == 0) {
    for (const std::string& s : RejectionSummaryLines(rejected, nSets, NodeNameOf(network))) os << s << "\n";
  }
}

// The rejected sets of a run without an accepted one: the best few, and what
// held the best back.
void WriteRejectedJson(CJsonWriter& w, const CNetwork& network, const RejectionReport& rejected) {
  const auto name = NodeNameOf(network);
  w.Key("rejected").BeginObject().Member("count", rejected.nRejected).Key("best").BeginArray();
  for (const RejectedSet& s : rejected.best) {
    w.BeginObject().Member("set", s.nSetIndex).Key("aggregation").BeginArray();
    for (const arma::uword n : s.apSet) w.UInt(n);
    w.EndArray().Key("names").BeginArray();
    for (const arma::uword n : s.apSet) w.String(name(n));
    w.EndArray().Member("finalLongestQueue", s.dQueue).EndObject();
  }
  w.EndArray().Key("backlogLinks").BeginArray();
  for (const BacklogLink& l : rejected.backlogLinks) {
    w.BeginObject()
        .Member("receiver", static_cast<uint64_t>(l.nReceiver))
        .Member("transmitter", static_cast<uint64_t>(l.nTransmitter))
        .Member("backlog", l.dBacklog)
        .Member("flow", l.dFlow)
        .Member("slotsScheduled", l.nSlotsScheduled)
        .EndObject();
  }
  w.EndArray().Key("busyNodes").BeginArray();
  for (const NodeLoad& n : rejected.busyNodes) {
    w.BeginObject()
        .Member("node", static_cast<uint64_t>(n.nNode))
        .Member("name", name(n.nNode))
        .Member("slotsBusy", n.nSlotsBusy)
        .Member("children", n.nChildren)
        .Member("received", n.dReceived)
        .Member("aggregation", n.bAggregation)
        .EndObject();
  }
  w.EndArray().Key("unroutedNodes").BeginArray();
  for (const arma::uword n : rejected.unroutedNodes) w.UInt(n);
  const SRejectionFindings f = FindingsOf(rejected);
  w.EndArray().Key("remedies").BeginArray();
  if (f.bSaturatedAggregation) w.String("moreAggregationNodes");
  if (f.bSaturatedRelay) w.String("moreAggregationNodesNearBusiestRelays");
  if (f.bSaturatedAggregation) w.String("smallerNetwork");
  if (f.bSlowLinks) w.String("lowerDataRate");
  if (f.bUnrouted) w.String("pathForUnroutedNodes");
  w.EndArray().EndObject();
}

void PrintJson(std::ostream& os, const CNetwork& network, const SimulationInput& input, uint64_t nSets,
               const SimulationResultSet& results, const ResultRanks& ranks, const SPrecheckOutcome& outcome,
               const std::optional<arma::mat>& linkMetrics, bool bMatrices, const RejectionReport& rejected) {
  CJsonWriter w;
  w.BeginObject()
      .Member("network", network.m_strName)
      .Member("nodes", static_cast<uint64_t>(network.NodeCount()))
      .Member("band", network.m_nBand)
      .Member("dataRate", input.dataRate)
      .Member("minSetSize", input.minSetSize)
      .Member("maxSetSize", input.maxSetSize)
      .Member("candidateSets", nSets)
      .Member("minCutEdges", static_cast<uint64_t>(outcome.m_aCut.size()))
      .Key("minCut")
      .BeginArray();
  for (const auto& [a, b] : outcome.m_aCut) w.BeginArray().UInt(a).UInt(b).EndArray();
  w.EndArray().Key("weakNodes").BeginArray();
  for (const uint32_t n : outcome.m_aWeakNodes) w.UInt(n);
  w.EndArray();
  if (bMatrices) {
    w.Key("linkMetrics");
    if (linkMetrics) {
      WriteMatrixJson(w, *linkMetrics);
    } else {
      w.Null();
    }
  }
  w.Key("results").BeginArray();
  for (arma::uword r = 0; r < results.n_rows; ++r) {
    w.BeginObject().Member("row", static_cast<uint64_t>(r)).Member("rank", ranks(r)).Key("aggregation").BeginArray();
    for (const double d : results(r, kResultApIndices)) w.UInt(static_cast<uint64_t>(d));
    w.EndArray().Key("names").BeginArray();
    for (const std::string& s : NodeNames(network, results(r, kResultApIndices))) w.String(s);
    w.EndArray().Member("finalLongestQueue", results(r, kResultFinalLongestQueue)(0));
    if (bMatrices) {
      w.Key("linkFlows");
      WriteMatrixJson(w, results(r, kResultLinkFlows));
    }
    w.EndObject();
  }
  w.EndArray();
  if (results.n_rows == 0 && !rejected.best.empty()) WriteRejectedJson(w, network, rejected);
  w.EndObject();
  os << w.Text() << "\n";
}

int RunSimulate(const ParsedArgs& args) {
  const SOptions o = ParseOptions(args);
  if (!IsStdStream(o.strProject) && !IsReadablePath(o.strProject, kProjectExtension)) {
    std::cerr << "meshwright-cli simulate: \"" << o.strProject
              << "\" is not read: a project file name ends in \".mwp\" (in small letters)\n";
    return kExitFileError;
  }
  CNetworksMap map;
  ReadProjectForCommand("simulate", o.strProject, map);
  CNetwork& network = SelectNetwork(map, o.strNetwork);
  // This run only: the project file keeps its values.
  if (o.nMin) network.m_nMinAggNodes = *o.nMin;
  if (o.nMax) network.m_nMaxAggNodes = *o.nMax;
  // A minimum above the maximum leaves no set to evaluate: a usage error, not
  // a run that reports nothing. The file's maximum counts when --max is not
  // given (reading a project sets it to 1).
  if (network.m_nMinAggNodes > network.m_nMaxAggNodes) {
    throw UsageError("the smallest set size " + std::to_string(network.m_nMinAggNodes) +
                     (o.nMin ? " (--min)" : " (the project's)") + " is above the largest " +
                     std::to_string(network.m_nMaxAggNodes) +
                     (o.nMax ? " (--max)" : " (the project's; give --max)"));
  }
  if (o.nDataRate) network.m_nDataRate = *o.nDataRate;
  if (o.nBand) network.m_nBand = *o.nBand;

  if (network.NodeCount() == 0) {
    std::cerr << "meshwright-cli simulate: " << LoadLocalisedString(res::IDS_NONODES) << "\n";
    return kExitFileError;
  }
  if (!CheckPositions("simulate", network)) return kExitFileError;
  bool bAnyAggregation = false;
  for (const auto& pNode : network.m_aNodes) bAnyAggregation = bAnyAggregation || pNode->m_bAggregation;
  if (!bAnyAggregation) {
    if (!o.bFirstAsAggregation) {
      std::cerr << "meshwright-cli simulate: no node of network \"" << network.m_strName
                << "\" is marked as aggregation node; --first-as-aggregation marks node 0\n";
      return kExitFileError;
    }
    network.Node(0)->m_bAggregation = true;
  }

  const SimulationInput input = BuildSimulationInput(network);
  const uint64_t nSets = candidateSetCount(input.aggregationIndices.n_elem, input.minSetSize, input.maxSetSize);

  CCliHost host(o.bStopIfWeak, network);
  SPrecheckOutcome outcome;
  std::optional<arma::mat> linkMetrics;
  SimulationOptions options;
  RejectionReport rejected;
  options.pRejected = &rejected;
  options.nThreads = o.nThreads;
  options.powerSolver = o.powerSolver;
  PrecheckFunction precheck = MakePrecheckFunction(
      host, [&host](const SPrecheckDrawing& drawing) { host.Describe(drawing); }, &network, &outcome);
  options.precheck = [&](const arma::mat& metrics, const SimulationInput& in) {
    if (o.bMatrices) linkMetrics = metrics;
    return precheck(metrics, in);
  };

  SimulationResultSet results;
  {
    CRunControl control;
    options.pControl = &control;
    CInterruptGuard guard(control);
    try {
      results = simulateNetwork(input, host, options);
    } catch (const std::exception& e) {
      host.EndLine();
      if (control.StopRequested()) {
        std::cerr << "meshwright-cli simulate: cancelled\n";
        return kExitInterrupted;
      }
      throw;  // the engine's text, exit 1
    }
    host.EndLine();
  }

  const SimulationResultSet ordered = OrderResultRows(results);
  const ResultRanks ranks = ComputeResultRanks(ordered);
  if (o.strSaveResults && ordered.n_rows == 0) {
    // A results file holds at least one row (the reader refuses an empty
    // table), so an empty run saves nothing rather than an unreadable file.
    std::cerr << "meshwright-cli simulate: no set was accepted; nothing saved to " << *o.strSaveResults
              << "\n";
  } else if (o.strSaveResults) {
    try {
      WriteResultsFile(*o.strSaveResults, ordered, ranks, &network);
    } catch (const CResultsFileError& e) {
      std::cerr << "meshwright-cli simulate: " << *o.strSaveResults << ": " << e.Describe() << "\n";
      return kExitFileError;
    }
  }
  if (o.bJson) {
    PrintJson(std::cout, network, input, nSets, ordered, ranks, outcome, linkMetrics, o.bMatrices, rejected);
  } else {
    PrintText(std::cout, network, input, nSets, ordered, ranks, outcome.m_aCut, rejected);
  }
  return kExitOk;
}

const CCommandRegistrar g_simulate(Command{
    "simulate",
    "simulate PROJECT.mwp [--network NAME] [--min K] [--max K] [--data-rate R] [--band 0|1] [--threads N]"
    " [--power-solver fast|eigen] [--first-as-aggregation] [--stop-if-weak] [--json [--matrices]] [--save-results FILE.mwr]",
    "Run the simulation of a network: pre-check, candidate sets, ranked results.",
    {{"PROJECT.mwp", "The project file (\"-\": standard input).", "mwp"}},
    {{"--network", "NAME", "The network by name (default: the first active network, else the only one)."},
     {"--min", "K", "The smallest aggregation set size, for this run only."},
     {"--max", "K", "The largest aggregation set size, for this run only."},
     {"--data-rate", "R", "The data rate in bit/s, for this run only."},
     {"--band", "0|1", "The band: 0 (169 MHz) or 1 (869 MHz), for this run only."},
     {"--threads", "N", "Evaluation threads (0 or absent: all hardware threads)."},
     {"--power-solver", "SOLVER", "How the power-control test finds its eigenvalues (default fast).",
      {"fast", "eigen"}},
     {"--first-as-aggregation", "", "Mark node 0 as aggregation node when none is marked."},
     {"--stop-if-weak", "", "Stop with an empty result when the network is not robust."},
     {"--json", "", "Print one JSON document instead of the text list."},
     {"--matrices", "", "With --json: the link metrics and each result's link flows too."},
     {"--save-results", "FILE.mwr", "Write the results file of the run.", {}, {}, "mwr"}},
    &RunSimulate});

}  // namespace

}  // namespace mw::cli
