// The phases of one run on a town from gen_town, with one thread or all:
// channel, metrics, minimum cut, routing passes, and the candidate sets.
// Not a timed test: figures for large networks.
//
//   MW_TOWN=town.mwp [MW_MAX_SET=2] bench_scaling [--benchmark_filter=...]
//
// The benchmark argument is the thread count (0: all hardware threads).
// Counters in seconds per phase; "sets" is a whole run without the
// pre-check, less its channel, metrics and routing passes (measured inside
// that run's own calls as the phases above). peak_MB is the process's peak
// resident memory so far (run one town and thread count per process to read
// it per run, as bench/scale_runs.sh does).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/channel.h"
#include "engine/routing.h"
#include "engine/simulation.h"
#include "model/network.h"
#include "model/project_file.h"
#include "runs/build_input.h"
#include "runs/precheck.h"

namespace {

using namespace mw;

SimulationInput TownInput() {
  const char* pszTown = std::getenv("MW_TOWN");
  if (pszTown == nullptr) throw std::runtime_error("set MW_TOWN to a project file from gen_town");
  CNetworksMap map;
  ReadProjectFile(pszTown, map, nullptr);
  if (map.GetCount() == 0) throw std::runtime_error("the project has no network");
  const CNetwork* pNetwork = map.begin()->second.get();
  for (const auto& [strKey, pNet] : map) {
    if (pNet->m_bActive) pNetwork = pNet.get();
  }
  SimulationInput in = BuildSimulationInput(*pNetwork);
  in.minSetSize = 1;
  const char* pszMax = std::getenv("MW_MAX_SET");
  in.maxSetSize = pszMax != nullptr ? std::atoi(pszMax) : 2;
  return in;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_RunPhases(benchmark::State& state) {
  const SimulationInput in = TownInput();
  unsigned nThreads = static_cast<unsigned>(state.range(0));
  if (nThreads == 0) nThreads = std::max(1u, std::thread::hardware_concurrency());
  const RadioParameters radio = RadioParameters::ForBandwidth(in.channelBandwidth);
  for (auto _ : state) {
    auto t = std::chrono::steady_clock::now();
    const arma::mat channel =
        computeChannelMatrix(in.nodePositions, in.nodeAttenuations, in.nodeBuildingTypes, nThreads);
    const double dChannel = Seconds(t);
    t = std::chrono::steady_clock::now();
    const arma::mat metrics = computeLinkMetrics(channel, radio, nThreads);
    const double dMetrics = Seconds(t);
    t = std::chrono::steady_clock::now();
    const NodePairList cut = MinimumCut(metrics);
    const auto weak = WeakNodes(metrics, cut.size());
    const double dCut = Seconds(t);
    t = std::chrono::steady_clock::now();
    {
      const CSinkRouting routing(metrics, nThreads);
      benchmark::DoNotOptimize(&routing);
    }
    const double dRouting = Seconds(t);
    t = std::chrono::steady_clock::now();
    CNullEngineHost host;
    SimulationOptions options;
    options.nThreads = nThreads;
    const SimulationResultSet results = simulateNetwork(in, host, options);
    const double dRun = Seconds(t);
    state.counters["nodes"] = static_cast<double>(in.nodePositions.n_rows);
    state.counters["channel_s"] = dChannel;
    state.counters["metrics_s"] = dMetrics;
    state.counters["mincut_s"] = dCut;
    state.counters["cut"] = static_cast<double>(cut.size());
    state.counters["weak"] = static_cast<double>(weak.size());
    state.counters["routing_s"] = dRouting;
    state.counters["sets_s"] = std::max(0.0, dRun - dChannel - dMetrics - dRouting);
    state.counters["run_s"] = dRun + dCut;
    state.counters["accepted"] = static_cast<double>(results.n_rows);
    state.counters["peak_MB"] = PeakMegabytes();
  }
}
BENCHMARK(BM_RunPhases)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
