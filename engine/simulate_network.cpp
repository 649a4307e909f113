// The engine's entry point: the stages in order, then the evaluation of all
// candidate sets, on the calling thread or on a pool.
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/cancellation.h"
#include "engine/candidates.h"
#include "engine/channel.h"
#include "engine/debug_output.h"
#include "engine/evaluation.h"
#include "engine/math_library.h"
#include "engine/simulation.h"

namespace mw {
namespace {

void Report(IEngineHost& host, CRunControl& control, int nPercent) {
  control.SetProgress(nPercent);
  host.ReportProgress(nPercent);
}

void ValidateInput(const SimulationInput& in) {
  const arma::uword n = in.nodePositions.n_rows;
  if (n > 0 && in.nodePositions.n_cols < 2) {
    throw std::invalid_argument("simulateNetwork: nodePositions needs two columns");
  }
  if (in.nodeAttenuations.n_elem != n || in.nodeBuildingTypes.n_elem != n) {
    throw std::invalid_argument("simulateNetwork: " + std::to_string(n) + " node positions but " +
                                std::to_string(in.nodeAttenuations.n_elem) + " attenuations and " +
                                std::to_string(in.nodeBuildingTypes.n_elem) + " building types");
  }
  if (!in.nodePositions.is_finite() || !in.nodeAttenuations.is_finite() ||
      !in.nodeBuildingTypes.is_finite()) {
    throw std::invalid_argument(
        "simulateNetwork: node positions, attenuations and building types must be finite");
  }
  if (!(in.channelBandwidth > 0.0) || !std::isfinite(in.channelBandwidth)) {
    throw std::invalid_argument(
        "simulateNetwork: the channel bandwidth must be a positive number of hertz");
  }
  for (const arma::uword a : in.aggregationIndices) {
    if (a >= n) {
      throw std::invalid_argument("simulateNetwork: aggregation node " + std::to_string(a) +
                                  " is not one of the " + std::to_string(n) + " nodes");
    }
  }
}

// What an evaluation keeps of an accepted set.
struct AcceptedRow {
  double dQueue;
  arma::mat linkFlows;
};

// Everything an evaluation reads; shared read-only by the pool.
struct RunContext {
  const SimulationInput& input;
  const RadioParameters& radio;
  const arma::mat& channelMatrix;
  const CSinkRouting& routing;
  const arma::field<arma::urowvec>& apIndicesAll;
  uint64_t nSets;  // M
  const SlotSettings& slots;
  CRunControl& control;
  CBestRejectedSets* pRejected;  // null when the caller wants no report of them
};

std::unique_ptr<AcceptedRow> Evaluate(const RunContext& ctx, uint64_t i,
                                      const SlotObserver& onSlot) {
  const arma::urowvec& apSet = ctx.apIndicesAll(static_cast<arma::uword>(i) + 1);
  ApSetEvaluation e = evaluateApSet(apSet, ctx.input.dataRate, ctx.routing, ctx.channelMatrix,
                                    ctx.radio, onSlot, ctx.slots, FlowMatrix::kIfAccepted);
  if (!isAcceptedQueue(e.finalLongestQueue)) {
    if (ctx.pRejected) ctx.pRejected->Offer(i, apSet, e.finalLongestQueue);
    return nullptr;
  }
  return std::make_unique<AcceptedRow>(AcceptedRow{e.finalLongestQueue, std::move(e.linkFlows)});
}

// One set after the other on the calling thread. Progress: floor(100 i / M)
// before set i, then the progress at its start + t / M after slot t.
void EvaluateSequential(const RunContext& ctx, IEngineHost& host,
                        std::vector<std::unique_ptr<AcceptedRow>>& aRows) {
  const uint64_t m = ctx.nSets;
  for (uint64_t i = 0; i < m; ++i) {
    Report(host, ctx.control, static_cast<int>(100 * i / m));
    yieldAndCheckCancel();
    const int64_t b = ctx.control.Progress();
    aRows[i] = Evaluate(ctx, i, [&](int t) {
      Report(host, ctx.control, static_cast<int>(b + static_cast<int64_t>(t) / static_cast<int64_t>(m)));
    });
  }
}

// The sets on nThreads pool threads, taken in index order. Each result goes
// to its own slot of aRows, so the table's order and content do not depend
// on which thread finished first. Progress counts finished slots of all sets
// (floor(slots / M)); the calling thread reports each new value, so the host
// sees whole, non-decreasing percentages from one thread only.
void EvaluateParallel(const RunContext& ctx, IEngineHost& host, unsigned nThreads,
                      std::vector<std::unique_ptr<AcceptedRow>>& aRows) {
  const uint64_t m = ctx.nSets;
  constexpr uint64_t kNone = std::numeric_limits<uint64_t>::max();
  std::atomic<uint64_t> nNext{0};
  std::atomic<uint64_t> nSlotsDone{0};
  std::atomic<int> nPublished{0};
  // Sets from this index on are abandoned. A failure of set i makes it i + 1:
  // sets before i finish, so the failure reported is the one a sequential
  // run would have met first. A failure of the host makes it 0.
  std::atomic<uint64_t> nStopFrom{kNone};
  uint64_t nFailedSet = kNone;
  std::exception_ptr pSetError;
  std::mutex mutex;
  std::condition_variable wake;
  unsigned nFinishedThreads = 0;

  auto worker = [&] {
    useSingleThreadedMathLibrary();  // libraries that keep the setting per thread
    const CScopedRunControl runControl(ctx.control);
    for (;;) {
      const uint64_t i = nNext.fetch_add(1);
      if (i >= m || i >= nStopFrom.load()) break;
      try {
        CScopedEvaluationAbort watch(&nStopFrom, i);
        yieldAndCheckCancel();
        aRows[i] = Evaluate(ctx, i, [&](int) {
          const int nValue = static_cast<int>((nSlotsDone.fetch_add(1) + 1) / m);
          int nSeen = nPublished.load();
          while (nValue > nSeen && !nPublished.compare_exchange_weak(nSeen, nValue)) {
          }
          if (nValue > nSeen) {
            { std::lock_guard<std::mutex> lock(mutex); }  // no lost wake-up
            wake.notify_one();
          }
        });
      } catch (const CEvaluationAborted&) {
        break;
      } catch (...) {
        std::lock_guard<std::mutex> lock(mutex);
        if (i < nFailedSet) {
          nFailedSet = i;
          pSetError = std::current_exception();
          if (i + 1 < nStopFrom.load()) nStopFrom.store(i + 1);
        }
      }
    }
    {
      std::lock_guard<std::mutex> lock(mutex);
      ++nFinishedThreads;
    }
    wake.notify_one();
  };

  std::vector<std::thread> aThreads;
  aThreads.reserve(nThreads);
  try {
    for (unsigned t = 0; t < nThreads; ++t) aThreads.emplace_back(worker);
  } catch (...) {
    // No more threads to be had: those that started do all the work.
    if (aThreads.empty()) throw;
  }
  const auto nStarted = static_cast<unsigned>(aThreads.size());

  std::exception_ptr pHostError;
  int nReported = 0;
  {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      wake.wait(lock,
                [&] { return nFinishedThreads == nStarted || nPublished.load() > nReported; });
      const int nValue = nPublished.load();
      if (nValue > nReported) {
        nReported = nValue;
        if (nStopFrom.load() == kNone) {  // a failing run shows no further progress
          lock.unlock();
          try {
            Report(host, ctx.control, nValue);
          } catch (...) {
            pHostError = std::current_exception();
          }
          lock.lock();
          if (pHostError) nStopFrom.store(0);  // under the lock, as the workers write it
        }
      }
      if (nFinishedThreads == nStarted) break;
    }
  }
  for (auto& thread : aThreads) thread.join();
  if (pHostError) std::rethrow_exception(pHostError);
  if (pSetError) std::rethrow_exception(pSetError);
}

}  // namespace

SimulationResultSet simulateNetwork(const SimulationInput& input, IEngineHost& host,
                                    const SimulationOptions& options) {
  CRunControl ownControl;
  CRunControl& control = options.pControl != nullptr ? *options.pControl : ownControl;
  const CScopedRunControl runControl(control);
  ValidateInput(input);
  useSingleThreadedMathLibrary();
  const RadioParameters radio = RadioParameters::ForBandwidth(input.channelBandwidth);
  arma::mat channelMatrix =
      computeChannelMatrix(input.nodePositions, input.nodeAttenuations, input.nodeBuildingTypes);
  const arma::mat linkMetrics = computeLinkMetrics(channelMatrix, radio);
  debugOutputMatrix("linkMetrics", linkMetrics);

  if (options.precheck && !options.precheck(linkMetrics, input)) return SimulationResultSet();
  if (options.perturbChannel) options.perturbChannel(channelMatrix);
  SlotSettings slots;
  slots.powerSolver = options.powerSolver;
  slots.perturbRatios = options.perturbRatios;

  const arma::field<arma::urowvec> apIndicesAll =
      enumerateApCandidates(input.aggregationIndices, input.minSetSize, input.maxSetSize);
  const uint64_t nSets = apIndicesAll.n_elem > 0 ? apIndicesAll.n_elem - 1 : 0;
  const unsigned nMachineThreads =
      options.nThreads != 0 ? options.nThreads : std::max(1u, std::thread::hardware_concurrency());
  CStepProgress routingProgress(host, &control);
  const CSinkRouting routing(linkMetrics, nMachineThreads, std::ref(routingProgress));
  if (options.pRejected) *options.pRejected = RejectionReport();
  CBestRejectedSets rejected;
  const RunContext ctx{input, radio,   channelMatrix, routing,
                       apIndicesAll,  nSets,   slots,         control,
                       options.pRejected ? &rejected : nullptr};

  std::vector<std::unique_ptr<AcceptedRow>> aRows(nSets);
  Report(host, control, 0);
  const auto nThreads = static_cast<unsigned>(std::min<uint64_t>(nMachineThreads, nSets));
  if (nThreads <= 1) {
    EvaluateSequential(ctx, host, aRows);
  } else {
    EvaluateParallel(ctx, host, nThreads, aRows);
  }
  if (options.pRejected) {
    RejectionReport& report = *options.pRejected;
    report.nRejected = rejected.RejectedCount();
    report.best = rejected.Best();
    if (!report.best.empty()) {
      yieldAndCheckCancel();
      diagnoseApSet(report.best.front().apSet, input.dataRate, routing, linkMetrics, channelMatrix,
                    radio, slots, report);
    }
  }
  Report(host, control, 100);
  std::this_thread::yield();

  const auto nAccepted = static_cast<arma::uword>(
      std::count_if(aRows.begin(), aRows.end(), [](const auto& p) { return p != nullptr; }));
  if (nAccepted == 0) return SimulationResultSet();
  SimulationResultSet results(nAccepted, kResultColumns);
  arma::uword r = 0;
  for (uint64_t i = 0; i < nSets; ++i) {
    if (!aRows[i]) continue;
    results(r, kResultApIndices) =
        arma::conv_to<arma::rowvec>::from(apIndicesAll(static_cast<arma::uword>(i) + 1));
    results(r, kResultLinkMetrics) = linkMetrics;
    results(r, kResultLinkFlows) = std::move(aRows[i]->linkFlows);
    results(r, kResultFinalLongestQueue) = arma::mat{aRows[i]->dQueue};
    aRows[i].reset();
    ++r;
  }
  return results;
}

}  // namespace mw
