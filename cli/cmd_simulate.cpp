// meshwright-cli simulate PROJECT.mwp... [options]: the simulation run of a
// network of a project, or of a batch (every network with --all-networks,
// several project files), with the robustness pre-check of each network and
// the ranked result list as the simulation panel shows it. The candidate
// sets of all networks go through one pool (ISetDistributor).
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <locale>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/json.h"
#include "cli/network_output.h"
#include "cli/simulate_run.h"
#include "engine/candidates.h"
#include "engine/prepared_run.h"
#include "engine/run_control.h"
#include "engine/simulation.h"
#include "exchange/text.h"
#include "model/network.h"
#include "model/number_text.h"
#include "model/project_file.h"
#include "resources/string_table.h"
#include "runs/batch_plan.h"
#include "runs/build_input.h"
#include "runs/precheck.h"
#include "runs/rejection_summary.h"
#include "runs/results_file.h"
#include "text/string_store.h"

namespace mw::cli {

namespace {

struct SOptions {
  std::vector<std::string> aProjects;
  bool bAllNetworks = false;
  std::optional<std::string> strNetwork;
  std::optional<int32_t> nMin, nMax, nDataRate, nBand;
  unsigned nThreads = 0;
  PowerSolver powerSolver = PowerSolver::kFast;
  bool bFirstAsAggregation = false;
  bool bStopIfWeak = false;
  bool bJson = false;
  bool bMatrices = false;
  std::optional<std::string> strSaveResults;  // a file, or in a batch a folder
  // Several networks: every network of each project, or several projects.
  bool Batch() const { return bAllNetworks || aProjects.size() > 1; }
};

SOptions ParseOptions(const ParsedArgs& args) {
  SOptions o;
  auto integer = [&](const char* pszOption, long long nMin,
                     long long nMax) -> std::optional<long long> {
    const auto v = args.Value(pszOption);
    if (!v) return std::nullopt;
    return ParseIntegerOption(pszOption, *v, nMin, nMax);
  };
  o.aProjects = args.Operands();
  o.bAllNetworks = args.Has("--all-networks");
  o.strNetwork = args.Value("--network");
  if (const auto n = integer("--min", INT32_MIN, INT32_MAX)) o.nMin = static_cast<int32_t>(*n);
  if (const auto n = integer("--max", INT32_MIN, INT32_MAX)) o.nMax = static_cast<int32_t>(*n);
  if (const auto n = integer("--data-rate", 0, INT32_MAX)) o.nDataRate = static_cast<int32_t>(*n);
  if (const auto n = integer("--band", 0, 1)) o.nBand = static_cast<int32_t>(*n);
  if (const auto n = integer("--threads", 0, 4096)) o.nThreads = static_cast<unsigned>(*n);
  o.powerSolver = args.Value("--power-solver").value_or("fast") == "eigen" ? PowerSolver::kEigen
                                                                           : PowerSolver::kFast;
  o.strSaveResults = args.Value("--save-results");
  o.bFirstAsAggregation = args.Has("--first-as-aggregation");
  o.bStopIfWeak = args.Has("--stop-if-weak");
  o.bJson = args.Has("--json");
  o.bMatrices = args.Has("--matrices");
  if (o.aProjects.empty()) throw UsageError("no project file given");
  if (o.bMatrices && !o.bJson) throw UsageError("--matrices needs --json");
  if (o.bAllNetworks && o.strNetwork)
    throw UsageError("--network and --all-networks exclude each other");
  if (o.Batch() && std::count(o.aProjects.begin(), o.aProjects.end(), std::string("-")) > 0) {
    throw UsageError("a batch reads its project files by name (\"-\" is one network's run only)");
  }
  if (o.strSaveResults && o.Batch()) {
    if (IsStdStream(*o.strSaveResults))
      throw UsageError("--save-results of a batch takes a folder");
  } else if (o.strSaveResults && !IsReadablePath(*o.strSaveResults, kResultsExtension)) {
    throw UsageError("--save-results takes a file name ending in \".mwr\" (in small letters)");
  }
  return o;
}

// Ctrl+C (and, where the distributor asks for it, SIGTERM) asks the run to
// stop at its next check; the handler resets itself, so a second signal
// ends the program at once.
std::atomic<CRunControl*> g_pInterrupted{nullptr};
static_assert(std::atomic<CRunControl*>::is_always_lock_free, "read in a signal handler");
extern "C" void OnInterrupt(int) {
  if (CRunControl* pControl = g_pInterrupted.load()) pControl->RequestStop();
}

class CInterruptGuard {
 public:
  CInterruptGuard(CRunControl& control, bool bAlsoTerm) : m_bAlsoTerm(bAlsoTerm) {
    g_pInterrupted.store(&control);
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, &m_previousInt);
    if (m_bAlsoTerm) sigaction(SIGTERM, &action, &m_previousTerm);
  }
  ~CInterruptGuard() {
    sigaction(SIGINT, &m_previousInt, nullptr);
    if (m_bAlsoTerm) sigaction(SIGTERM, &m_previousTerm, nullptr);
    g_pInterrupted.store(nullptr);
  }
  CInterruptGuard(const CInterruptGuard&) = delete;
  CInterruptGuard& operator=(const CInterruptGuard&) = delete;

 private:
  bool m_bAlsoTerm;
  struct sigaction m_previousInt {};
  struct sigaction m_previousTerm {};
};

// The engine's host on the command line: a progress bar on standard error
// when that is a terminal, and the robustness warning as text there.
class CCliHost : public IEngineHost {
 public:
  // pNetwork: the network whose warning Describe writes (null for a host
  // that only shows the progress of a batch).
  CCliHost(bool bStopIfWeak, const CNetwork* pNetwork)
      : m_bStopIfWeak(bStopIfWeak), m_pNetwork(pNetwork), m_bBar(::isatty(STDERR_FILENO) == 1) {}

  void BusyOn() override {}
  void ReportProgress(int nPercent) override {
    // Repeated reports of the same percentage are dropped, so the terminal is written to only when
    // the number changes.
    if (!m_bBar || nPercent == m_nShown) return;
    m_nShown = nPercent;
    constexpr int kWidth = 40;
    // Integer division rounds down: 37 percent gives 37 * 40 / 100 = 14 marks and 26 blanks. The
    // percentage must lie between 0 and 100, as both counts are cast to an unsigned size.
    const int nFilled = nPercent * kWidth / 100;
    std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(static_cast<size_t>(nFilled), '#').c_str(),
                 std::string(static_cast<size_t>(kWidth - nFilled), ' ').c_str(), nPercent);
    std::fflush(stderr);
    // The bar ends without a line break so that the next "\r" can overwrite it. This flag tells
    // EndLine that a break is still owed.
    m_bLineOpen = true;
  }
  void ShowWarning() override {}
  void HideWarning() override {}
  // Does not wait for anyone: the answer was fixed by --stop-if-weak when the host was built, so
  // the command can run unattended.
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
      os << " " << n << " (" << TerminalText(m_pNetwork->Node(static_cast<size_t>(n))->m_strName)
         << ")";
    }
    os << "\n";
    std::cerr << os.str();
  }

  // Ends the progress bar's line before other text goes to standard error.
  void EndLine() {
    // Does nothing when no bar is open, so it can be called before any message and more than once.
    if (m_bLineOpen) std::fputc('\n', stderr);
    m_bLineOpen = false;
  }

 private:
  bool m_bStopIfWeak;
  const CNetwork* m_pNetwork;
  bool m_bBar;
  bool m_bLineOpen = false;
  // Starts at a value that is no percentage, so that a first report of 0 is drawn too.
  int m_nShown = -1;
};

// Names as they are (JSON escapes them itself), or through pfnText for the
// terminal.
std::string SameText(std::string_view s) {
  return std::string(s);
}

std::vector<std::string> NodeNames(const CNetwork& network, const arma::mat& indices,
                                   std::string (*pfnText)(std::string_view) = SameText) {
  std::vector<std::string> aNames;
  for (const double d : indices) {
    const auto n = static_cast<size_t>(d);
    aNames.push_back(n < network.NodeCount() ? pfnText(network.Node(n)->m_strName)
                                             : std::to_string(n));
  }
  return aNames;
}

std::function<std::string(arma::uword)> NodeNameOf(
    const CNetwork& network, std::string (*pfnText)(std::string_view) = SameText) {
  return [&network, pfnText](arma::uword n) {
    return n < network.NodeCount() ? pfnText(network.Node(static_cast<size_t>(n))->m_strName)
                                   : std::to_string(n);
  };
}

void PrintText(std::ostream& os, const CNetwork& network, const SimulationInput& input,
               uint64_t nSets, const SimulationResultSet& results, const ResultRanks& ranks,
               const NodePairList& cut, const RejectionReport& rejected) {
  os << "network: " << TerminalText(network.m_strName) << " (" << network.NodeCount()
     << " nodes, band " << network.m_nBand << ", data rate " << input.dataRate
     << " bit/s, set sizes " << input.minSetSize << " ... " << input.maxSetSize << ", " << nSets
     << " candidate sets)\n";
  os << "minimum cut: " << cut.size() << " edges";
  for (const auto& [a, b] : cut) os << " (" << a << ", " << b << ")";
  os << "\nresults: " << results.n_rows << "\n";
  if (results.n_rows > 0) os << "#\tAggregation nodes\tRank\tfinalLongestQueue\n";
  for (arma::uword r = 0; r < results.n_rows; ++r) {
    std::string strNames;
    for (const std::string& s : NodeNames(network, results(r, kResultApIndices), TerminalText)) {
      strNames += (strNames.empty() ? "" : ", ") + s;
    }
    os << r + 1 << "\t" << strNames << "\t" << FormatFixed(ranks(r), 0) << "\t"
       << FormatNumber(results(r, kResultFinalLongestQueue)(0)) << "\n";
  }
  if (results.n_rows == 0) {
    for (const std::string& s :
         RejectionSummaryLines(rejected, nSets, NodeNameOf(network, TerminalText))) {
      os << s << "\n";
    }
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

void WriteJson(CJsonWriter& w, const std::string* pProject, const CNetwork& network,
               const SimulationInput& input, uint64_t nSets, const SimulationResultSet& results,
               const ResultRanks& ranks, const SPrecheckOutcome& outcome,
               const arma::mat* pLinkMetrics, bool bMatrices, const RejectionReport& rejected) {
  w.BeginObject();
  if (pProject) w.Member("project", *pProject);
  w.Member("network", network.m_strName)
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
    if (pLinkMetrics != nullptr) {
      WriteMatrixJson(w, *pLinkMetrics);
    } else {
      w.Null();
    }
  }
  w.Key("results").BeginArray();
  for (arma::uword r = 0; r < results.n_rows; ++r) {
    w.BeginObject()
        .Member("row", static_cast<uint64_t>(r))
        .Member("rank", ranks(r))
        .Key("aggregation")
        .BeginArray();
    for (const double d : results(r, kResultApIndices)) w.UInt(static_cast<uint64_t>(d));
    w.EndArray().Key("names").BeginArray();
    for (const std::string& s : NodeNames(network, results(r, kResultApIndices))) w.String(s);
    w.EndArray().Member("finalLongestQueue", results(r, kResultFinalLongestQueue)(0));
    if (bMatrices) {
      w.Key("linkFlows");
      WriteMatrixJson(w, results.LinkFlows(r));
    }
    w.EndObject();
  }
  w.EndArray();
  if (results.n_rows == 0 && !rejected.best.empty()) WriteRejectedJson(w, network, rejected);
  w.EndObject();
}

// One network of the command's run, from its checks to its output.
struct SNetworkRun {
  std::string strProject;
  CNetwork* pNetwork = nullptr;  // owned by the project's network map
  SimulationInput input;
  uint64_t nSets = 0;
  std::unique_ptr<CCliHost> pHost;
  SPrecheckOutcome outcome;
  // With --matrices: the run's link metrics, shared with the run and its
  // result rows rather than copied.
  std::shared_ptr<const arma::mat> pLinkMetrics;
  std::unique_ptr<CPreparedRun> pRun;
  std::vector<SSetOutcome> aOutcomes;
  RejectionReport rejected;
};

// Applies the options of this run to one network and checks that it can be
// run. Returns an exit status other than kExitOk after a message.
int CheckNetwork(const SOptions& o, CNetwork& network, const std::string& strWho) {
  // This run only: the project file keeps its values.
  if (o.nMin) network.m_nMinAggNodes = *o.nMin;
  if (o.nMax) network.m_nMaxAggNodes = *o.nMax;
  // A minimum above the maximum leaves no set to evaluate: a usage error, not
  // a run that reports nothing. The file's maximum counts when --max is not
  // given (reading a project sets it to 1).
  if (network.m_nMinAggNodes > network.m_nMaxAggNodes) {
    throw UsageError((o.Batch() ? "network \"" + network.m_strName + "\": " : std::string()) +
                     "the smallest set size " + std::to_string(network.m_nMinAggNodes) +
                     (o.nMin ? " (--min)" : " (the project's)") + " is above the largest " +
                     std::to_string(network.m_nMaxAggNodes) +
                     (o.nMax ? " (--max)" : " (the project's; give --max)"));
  }
  if (o.nDataRate) network.m_nDataRate = *o.nDataRate;
  if (o.nBand) network.m_nBand = *o.nBand;

  if (network.NodeCount() == 0) {
    std::cerr << strWho << ": "
              << (o.Batch() ? "network \"" + network.m_strName + "\": " : std::string())
              << LoadLocalisedString(res::IDS_NONODES) << "\n";
    return kExitFileError;
  }
  if (!CheckPositions("simulate", network)) return kExitFileError;
  bool bAnyAggregation = false;
  for (const auto& pNode : network.m_aNodes)
    bAnyAggregation = bAnyAggregation || pNode->m_bAggregation;
  if (!bAnyAggregation) {
    if (!o.bFirstAsAggregation) {
      std::cerr << strWho << ": no node of network \"" << network.m_strName
                << "\" is marked as aggregation node; --first-as-aggregation marks node 0\n";
      return kExitFileError;
    }
    network.Node(0)->m_bAggregation = true;
  }
  return kExitOk;
}

// Reads the projects and picks their networks (every one with
// --all-networks, in the project's order; else the one --network names or
// the current one).
int LoadNetworks(const SOptions& o, const std::string& strWho,
                 std::vector<std::unique_ptr<CNetworksMap>>& aMaps,
                 std::vector<SNetworkRun>& aRuns) {
  for (const std::string& strProject : o.aProjects) {
    if (!IsStdStream(strProject) && !IsReadablePath(strProject, kProjectExtension)) {
      std::cerr << strWho << ": \"" << strProject
                << "\" is not read: a project file name ends in \".mwp\" (in small letters)\n";
      return kExitFileError;
    }
    auto pMap = std::make_unique<CNetworksMap>();
    ReadProjectForCommand("simulate", strProject, *pMap);
    std::vector<CNetwork*> aNetworks;
    if (o.bAllNetworks) {
      for (const auto& [strKey, pNet] : *pMap) aNetworks.push_back(pNet.get());
    } else {
      aNetworks.push_back(&SelectNetwork(*pMap, o.strNetwork));
    }
    for (CNetwork* pNetwork : aNetworks) {
      if (const int nStatus = CheckNetwork(o, *pNetwork, strWho); nStatus != kExitOk)
        return nStatus;
      SNetworkRun run;
      run.strProject = strProject;
      run.pNetwork = pNetwork;
      run.input = BuildSimulationInput(*pNetwork);
      run.nSets = candidateSetCount(run.input.aggregationIndices.n_elem, run.input.minSetSize,
                                    run.input.maxSetSize);
      aRuns.push_back(std::move(run));
    }
    aMaps.push_back(std::move(pMap));
  }
  return kExitOk;
}

// A file name for a network's results: letters, digits, "-", "_" and "."
// are kept, everything else (path separators among them) becomes "_"; no
// leading dot, so no hidden file and no "." or "..".
std::string SafeFileStem(const std::string& strName) {
  std::string strStem;
  for (const char c : strName) {
    const auto u = static_cast<unsigned char>(c);
    strStem += (std::isalnum(u) != 0 && u < 0x80) || c == '-' || c == '_' || c == '.' ? c : '_';
  }
  for (char& c : strStem) {
    if (c != '.') break;
    c = '_';
  }
  if (strStem.empty()) strStem = "network";
  return strStem;
}

// The results files of a batch in folder strDir: one per network, named
// after it; names that come out the same (letters compared without case, as
// some file systems do) get "-2", "-3", ... in network order.
std::vector<std::string> BatchResultPaths(const std::string& strDir,
                                          const std::vector<SNetworkRun>& aRuns) {
  std::set<std::string> taken;
  std::vector<std::string> aPaths;
  for (const SNetworkRun& run : aRuns) {
    const std::string strStem = SafeFileStem(run.pNetwork->m_strName);
    std::string strCandidate = strStem;
    for (int n = 2;; ++n) {
      std::string strKey = strCandidate;
      for (char& c : strKey) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (taken.insert(strKey).second) break;
      strCandidate = strStem + "-" + std::to_string(n);
    }
    aPaths.push_back((std::filesystem::path(strDir) / (strCandidate + kResultsExtension)).string());
  }
  return aPaths;
}

}  // namespace

int RunSimulateWith(const ParsedArgs& args, ISetDistributor& distributor,
                    const std::string& strWho) {
  const SOptions o = ParseOptions(args);
  const bool bLeader = distributor.IsLeader();

  // Every process reads the projects; a process that could not ends the
  // run on all of them.
  std::vector<std::unique_ptr<CNetworksMap>> aMaps;
  std::vector<SNetworkRun> aRuns;
  int nStatus = kExitOk;
  std::exception_ptr pLoadError;
  try {
    nStatus = LoadNetworks(o, strWho, aMaps, aRuns);
  } catch (...) {
    pLoadError = std::current_exception();
    nStatus = kExitFileError;
  }
  if (!distributor.AllLoaded(nStatus == kExitOk)) {
    if (pLoadError) std::rethrow_exception(pLoadError);
    if (nStatus == kExitOk && bLeader)
      std::cerr << strWho << ": another process could not read the projects\n";
    return nStatus != kExitOk ? nStatus : kExitFileError;
  }

  SimulationOptions options;
  options.nThreads = o.nThreads;
  options.powerSolver = o.powerSolver;
  CRunControl control;
  options.pControl = &control;
  CCliHost progress(o.bStopIfWeak, nullptr);
  // The other processes of a cluster show nothing.
  CNullEngineHost quiet;
  IEngineHost& progressHost = bLeader ? static_cast<IEngineHost&>(progress) : quiet;
  std::vector<uint8_t> aGoOn(aRuns.size(), 1);
  CBatchPlan plan;
  {
    CInterruptGuard guard(control, distributor.StopsOnTerminate());
    try {
      const CScopedRunControl scope(control);
      // Channel and metrics on every process (or once for the processes
      // that share the distributor's tables); the pre-check on the leader
      // alone, which tells the others its decisions.
      for (size_t j = 0; j < aRuns.size(); ++j) {
        SNetworkRun& run = aRuns[j];
        run.pRun = std::make_unique<CPreparedRun>(run.input, options, distributor.Tables());
        if (o.bMatrices) run.pLinkMetrics = run.pRun->SharedLinkMetrics();
        if (!bLeader) continue;
        run.pHost = std::make_unique<CCliHost>(o.bStopIfWeak, run.pNetwork);
        CCliHost& host = *run.pHost;
        const PrecheckFunction precheck = MakePrecheckFunction(
            host, [&host](const SPrecheckDrawing& drawing) { host.Describe(drawing); },
            run.pNetwork, &run.outcome);
        aGoOn[j] = precheck(run.pRun->LinkMetrics(), run.pRun->Input()) ? 1 : 0;
      }
      distributor.ShareDecisions(aGoOn);
      for (size_t j = 0; j < aRuns.size(); ++j) {
        if (aGoOn[j] == 0) continue;
        aRuns[j].pRun->PrepareSets(progressHost, control, runThreadCount(o.nThreads));
        plan.Add(aRuns[j].pRun.get(), &aRuns[j].aOutcomes);
      }
      distributor.Evaluate(plan, runThreadCount(o.nThreads), control, progressHost);
    } catch (const std::exception&) {
      progress.EndLine();
      if (control.StopRequested()) {
        if (bLeader) std::cerr << strWho << ": " << distributor.StopText() << "\n";
        return kExitInterrupted;
      }
      throw;  // the engine's text, exit 1
    }
    progress.EndLine();
  }
  if (!bLeader) return kExitOk;

  std::vector<SimulationResultSet> aOrdered(aRuns.size());
  std::vector<ResultRanks> aRanks(aRuns.size());
  for (size_t j = 0; j < aRuns.size(); ++j) {
    SimulationResultSet results;
    if (aGoOn[j] != 0) {
      aRuns[j].rejected = aRuns[j].pRun->Rejections(aRuns[j].aOutcomes);
      results = aRuns[j].pRun->Assemble(aRuns[j].aOutcomes);
    }
    aRuns[j].aOutcomes.clear();
    aOrdered[j] = OrderResultRows(results);
    aRanks[j] = ComputeResultRanks(aOrdered[j]);
  }

  if (o.strSaveResults) {
    std::vector<std::string> aPaths;
    if (o.Batch()) {
      std::error_code error;
      std::filesystem::create_directories(*o.strSaveResults, error);
      if (!std::filesystem::is_directory(*o.strSaveResults)) {
        std::cerr << strWho << ": " << *o.strSaveResults
                  << ": not a folder the results files can go to"
                  << (error ? ": " + error.message() : std::string()) << "\n";
        return kExitFileError;
      }
      aPaths = BatchResultPaths(*o.strSaveResults, aRuns);
    } else {
      aPaths.push_back(*o.strSaveResults);
    }
    for (size_t j = 0; j < aRuns.size(); ++j) {
      if (aOrdered[j].n_rows == 0) {
        // A results file holds at least one row (the reader refuses an empty
        // table), so an empty run saves nothing rather than an unreadable file.
        std::cerr << strWho << ": no set was accepted"
                  << (o.Batch() ? " in network \"" + aRuns[j].pNetwork->m_strName + "\""
                                : std::string())
                  << "; nothing saved to " << aPaths[j] << "\n";
        continue;
      }
      try {
        WriteResultsFile(aPaths[j], aOrdered[j], aRanks[j], aRuns[j].pNetwork);
      } catch (const CResultsFileError& e) {
        std::cerr << strWho << ": " << aPaths[j] << ": " << e.Describe() << "\n";
        return kExitFileError;
      }
    }
  }
  if (o.bJson) {
    CJsonWriter w;
    if (o.Batch()) w.BeginArray();
    for (size_t j = 0; j < aRuns.size(); ++j) {
      const SNetworkRun& run = aRuns[j];
      WriteJson(w, o.Batch() ? &run.strProject : nullptr, *run.pNetwork, run.input, run.nSets,
                aOrdered[j], aRanks[j], run.outcome, run.pLinkMetrics.get(), o.bMatrices,
                run.rejected);
    }
    if (o.Batch()) w.EndArray();
    std::cout << w.Text() << "\n";
  } else {
    for (size_t j = 0; j < aRuns.size(); ++j) {
      if (j > 0) std::cout << "\n";
      const SNetworkRun& run = aRuns[j];
      if (o.Batch()) std::cout << "project: " << run.strProject << "\n";
      PrintText(std::cout, *run.pNetwork, run.input, run.nSets, aOrdered[j], aRanks[j],
                run.outcome.m_aCut, run.rejected);
    }
  }
  return kExitOk;
}

namespace {

// One process: the items of all networks through one pool on this machine.
class CLocalDistributor : public ISetDistributor {
 public:
  bool IsLeader() const override { return true; }
  bool AllLoaded(bool bLoaded) override { return bLoaded; }
  void ShareDecisions(std::vector<uint8_t>&) override {}
  void Evaluate(CBatchPlan& plan, unsigned nThreads, CRunControl& control,
                IEngineHost& host) override {
    evaluateItems(
        plan.ItemCount(), nThreads,
        [&plan](uint64_t k, const SlotObserver& onSlot) {
          plan.Store(k, plan.Evaluate(k, onSlot));
        },
        host, control);
  }
};

int RunSimulate(const ParsedArgs& args) {
  CLocalDistributor local;
  return RunSimulateWith(args, local, "meshwright-cli simulate");
}

const Command kSimulate{
    "simulate",
    "simulate PROJECT.mwp... [--network NAME | --all-networks] [--min K] [--max K] [--data-rate R] "
    "[--band 0|1] [--threads N]"
    " [--power-solver fast|eigen] [--first-as-aggregation] [--stop-if-weak] [--json [--matrices]] "
    "[--save-results FILE.mwr|DIR]",
    "Run the simulation of a network, or of several: pre-check, candidate sets, ranked results.",
    {{"PROJECT.mwp", "The project file (\"-\": standard input); several make a batch.", "mwp",
      true}},
    {{"--network", "NAME",
      "The network by name (default: the first active network, else the only one)."},
     {"--all-networks", "", "Every network of each project, as one batch."},
     {"--min", "K", "The smallest aggregation set size, for this run only."},
     {"--max", "K", "The largest aggregation set size, for this run only."},
     {"--data-rate", "R", "The data rate in bit/s, for this run only."},
     {"--band", "0|1", "The band: 0 (169 MHz) or 1 (869 MHz), for this run only."},
     {"--threads", "N", "Evaluation threads (0 or absent: all hardware threads)."},
     {"--power-solver",
      "SOLVER",
      "How the power-control test finds its eigenvalues (default fast).",
      {"fast", "eigen"}},
     {"--first-as-aggregation", "", "Mark node 0 as aggregation node when none is marked."},
     {"--stop-if-weak", "", "Stop with an empty result when the network is not robust."},
     {"--json", "", "Print one JSON document instead of the text list."},
     {"--matrices", "", "With --json: the link metrics and each result's link flows too."},
     {"--save-results",
      "FILE.mwr|DIR",
      "Write the results file of the run (a batch: one per network in DIR).",
      {},
      {},
      "mwr"}},
    &RunSimulate};

const CCommandRegistrar g_simulate(kSimulate);

}  // namespace

const Command& SimulateCommand() {
  return kSimulate;
}

}  // namespace mw::cli
