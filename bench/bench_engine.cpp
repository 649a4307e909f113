// Benchmarks of the engine's stages on town-like synthetic networks: N nodes
// spread over a disc (radius grows with sqrt(N) to keep the density of a
// town), mixed building types, K marked nodes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <thread>

#include "engine/candidates.h"
#include "engine/channel.h"
#include "engine/evaluation.h"
#include "engine/power_control.h"
#include "engine/routing.h"
#include "engine/scheduling.h"
#include "engine/simulation.h"
#include "tests/engine/synthetic_network.h"

namespace {

using namespace mw;

// dRadiusM 0: the radius grows with sqrt(N), the same density for every N.
SimulationInput Town(unsigned nNodes, unsigned nMarked = 8, int32_t nMaxSet = 2,
                     double dRadiusM = 0.0) {
  synth::SyntheticNetworkShape shape;
  shape.nNodes = nNodes;
  shape.nMarked = nMarked;
  shape.nMaxSetSize = nMaxSet;
  shape.dRadiusM = dRadiusM > 0.0 ? dRadiusM : 200.0 * std::sqrt(nNodes / 60.0);
  shape.nSeed = 3;
  return synth::makeSyntheticInput(shape);
}

struct Prepared {
  SimulationInput in;
  RadioParameters radio;
  arma::mat channel;
  arma::mat metrics;
};

Prepared Prepare(unsigned nNodes) {
  Prepared p{Town(nNodes), {}, {}, {}};
  p.radio = RadioParameters::ForBandwidth(p.in.channelBandwidth);
  p.channel =
      computeChannelMatrix(p.in.nodePositions, p.in.nodeAttenuations, p.in.nodeBuildingTypes);
  p.metrics = computeLinkMetrics(p.channel, p.radio);
  return p;
}

void BM_ChannelAndMetrics(benchmark::State& state) {
  const SimulationInput in = Town(static_cast<unsigned>(state.range(0)));
  const RadioParameters radio = RadioParameters::ForBandwidth(in.channelBandwidth);
  for (auto _ : state) {
    const arma::mat g =
        computeChannelMatrix(in.nodePositions, in.nodeAttenuations, in.nodeBuildingTypes);
    benchmark::DoNotOptimize(computeLinkMetrics(g, radio).memptr());
  }
}
BENCHMARK(BM_ChannelAndMetrics)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_EnumerateApCandidates(benchmark::State& state) {
  const arma::urowvec v =
      arma::regspace<arma::urowvec>(0, static_cast<arma::uword>(state.range(0)) - 1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        enumerateApCandidates(v, 1, static_cast<int32_t>(state.range(1))).n_elem);
  }
}
// 20 marked nodes, sizes 1..3 (1350 sets) and 1..5 (21699 sets).
BENCHMARK(BM_EnumerateApCandidates)->Args({20, 3})->Args({20, 5})->Unit(benchmark::kMicrosecond);

void BM_RoutingAndFlows(benchmark::State& state) {
  const Prepared p = Prepare(static_cast<unsigned>(state.range(0)));
  const arma::urowvec set{p.in.aggregationIndices(0)};
  const arma::uword n = p.in.nodePositions.n_rows;
  for (auto _ : state) {
    const arma::umat routing = computeRoutingMatrix(buildExtLinkMetrics(p.metrics, set));
    const arma::mat flows = computeLinkFlows(buildE2eTraffic(n, p.in.dataRate), routing);
    benchmark::DoNotOptimize(listActiveLinks(flows.submat(0, 0, n - 1, n - 1)).n_rows);
  }
}
BENCHMARK(BM_RoutingAndFlows)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

// What a run does instead: the network's passes once, then each set's routes
// from the sink.
void BM_SinkRoutingPrepare(benchmark::State& state) {
  const Prepared p = Prepare(static_cast<unsigned>(state.range(0)));
  for (auto _ : state) {
    const CSinkRouting routing(p.metrics);
    benchmark::DoNotOptimize(&routing);
  }
}
BENCHMARK(BM_SinkRoutingPrepare)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_SinkRoutesAndFlows(benchmark::State& state) {
  const Prepared p = Prepare(static_cast<unsigned>(state.range(0)));
  const CSinkRouting routing(p.metrics);
  const arma::urowvec set{p.in.aggregationIndices(0)};
  for (auto _ : state) {
    const arma::mat flows = computeSinkLinkFlows(routing.PredecessorsFromSink(set), p.in.dataRate);
    benchmark::DoNotOptimize(listActiveLinks(flows).n_rows);
  }
}
BENCHMARK(BM_SinkRoutesAndFlows)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_PowerFeasibility(benchmark::State& state) {
  // n links with weak cross gains and moderate targets.
  const arma::uword n = static_cast<arma::uword>(state.range(0));
  arma::mat v = arma::randu<arma::mat>(n, n) * 0.01;
  v.diag().zeros();
  const arma::vec z(n, arma::fill::value(1.0));
  const arma::vec gamma(n, arma::fill::value(0.5));
  const RadioParameters radio = RadioParameters::ForBandwidth(250000.0);
  const auto solver = static_cast<PowerSolver>(state.range(1));
  for (auto _ : state) {
    benchmark::DoNotOptimize(checkPowerFeasibility(gamma, v, z, radio, solver).rho);
  }
}
BENCHMARK(BM_PowerFeasibility)
    ->ArgsProduct({{2, 4, 8, 16, 32},
                   {static_cast<int>(PowerSolver::kFast), static_cast<int>(PowerSolver::kEigen)}})
    ->ArgNames({"links", "eigen"})
    ->Unit(benchmark::kMicrosecond);

void BM_EvaluateApSet(benchmark::State& state) {
  const Prepared p = Prepare(static_cast<unsigned>(state.range(0)));
  const arma::urowvec set{p.in.aggregationIndices(0)};
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        evaluateApSet(set, p.in.nodePositions.n_rows, p.in.dataRate, p.channel, p.metrics, p.radio)
            .finalLongestQueue);
  }
}
BENCHMARK(BM_EvaluateApSet)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

// The whole run, K = 8 marked nodes, set sizes 1..2 (36 sets); threads 1
// versus all hardware threads (0); radius 0 is the common density (365 m
// for 200 nodes), 320 a denser 200-node town; eigen 1 takes the general
// eigen-solver for power control.
void BM_SimulateNetwork(benchmark::State& state) {
  const SimulationInput in =
      Town(static_cast<unsigned>(state.range(0)), 8, 2, static_cast<double>(state.range(2)));
  CNullEngineHost host;
  SimulationOptions options;
  options.nThreads = static_cast<unsigned>(state.range(1));
  options.powerSolver = state.range(3) != 0 ? PowerSolver::kEigen : PowerSolver::kFast;
  for (auto _ : state) benchmark::DoNotOptimize(simulateNetwork(in, host, options).n_rows);
}
BENCHMARK(BM_SimulateNetwork)
    ->ArgsProduct({{50, 100, 200}, {1, 0}, {0}, {0}})
    ->Args({200, 2, 0, 0})
    ->Args({200, 4, 0, 0})
    ->Args({200, 8, 0, 0})
    ->Args({200, 1, 320, 0})
    ->Args({200, 0, 320, 0})
    ->Args({100, 1, 0, 1})
    ->ArgNames({"nodes", "threads", "radius", "eigen"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// More sets than threads several times over (K = 12, sizes 1..2: 78 sets),
// so that the pool is not left with a last round of a few sets.
void BM_SimulateManySets(benchmark::State& state) {
  const SimulationInput in = Town(200, 12, 2);
  CNullEngineHost host;
  SimulationOptions options;
  options.nThreads = static_cast<unsigned>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(simulateNetwork(in, host, options).n_rows);
}
BENCHMARK(BM_SimulateManySets)
    ->Arg(1)
    ->Arg(0)
    ->ArgNames({"threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
