// The engine's entry point: the stages in order, then the evaluation of all
// candidate sets, on the calling thread or on a pool; and that pool, for
// callers that hand out items of several runs.
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <exception>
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
#include "engine/prepared_run.h"
#include "engine/simulation.h"

namespace mw {
namespace {

void Report(IEngineHost& host, CRunControl& control, int nPercent) {
  control.SetProgress(nPercent);
  host.ReportProgress(nPercent);
}

// One item after the other on the calling thread. Progress: floor(100 i / M)
// before item i, then the progress at its start + t / M after slot t.
void EvaluateSequential(uint64_t m, const ItemEvaluator& fnEvaluate, IEngineHost& host,
                        CRunControl& control) {
  for (uint64_t i = 0; i < m; ++i) {
    Report(host, control, static_cast<int>(100 * i / m));
    yieldAndCheckCancel();
    const int64_t b = control.Progress();
    fnEvaluate(i, [&](int t) {
      Report(host, control,
             static_cast<int>(b + static_cast<int64_t>(t) / static_cast<int64_t>(m)));
    });
  }
}

// The items on nThreads pool threads, taken in index order. Each result goes
// to its own slot of the caller's outcomes, so the table's order and content
// do not depend on which thread finished first. Progress counts finished
// slots of all items
// (floor(slots / M)); the calling thread reports each new value, so the host
// sees whole, non-decreasing percentages from one thread only.
void EvaluateParallel(uint64_t m, const ItemEvaluator& fnEvaluate, IEngineHost& host,
                      CRunControl& control, unsigned nThreads) {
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
    const CScopedRunControl runControl(control);
    for (;;) {
      const uint64_t i = nNext.fetch_add(1);
      if (i >= m || i >= nStopFrom.load()) break;
      try {
        CScopedEvaluationAbort watch(&nStopFrom, i);
        yieldAndCheckCancel();
        fnEvaluate(i, [&](int) {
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
            Report(host, control, nValue);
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

void evaluateItems(uint64_t nItems, unsigned nThreads, const ItemEvaluator& fnEvaluate,
                   IEngineHost& host, CRunControl& control) {
  const CScopedRunControl runControl(control);
  Report(host, control, 0);
  nThreads = static_cast<unsigned>(std::min<uint64_t>(nThreads, nItems));
  if (nThreads <= 1) {
    EvaluateSequential(nItems, fnEvaluate, host, control);
  } else {
    EvaluateParallel(nItems, fnEvaluate, host, control, nThreads);
  }
  Report(host, control, 100);
  std::this_thread::yield();
}

unsigned runThreadCount(unsigned nThreads) {
  return nThreads != 0 ? nThreads : std::max(1u, std::thread::hardware_concurrency());
}

SimulationResultSet simulateNetwork(const SimulationInput& input, IEngineHost& host,
                                    const SimulationOptions& options) {
  CRunControl ownControl;
  CRunControl& control = options.pControl != nullptr ? *options.pControl : ownControl;
  const CScopedRunControl runControl(control);
  if (options.pRejected) *options.pRejected = RejectionReport();
  CPreparedRun run(input, options);
  if (options.precheck && !options.precheck(run.LinkMetrics(), run.Input()))
    return SimulationResultSet();
  run.PrepareSets(host, control, runThreadCount(options.nThreads));
  std::vector<SSetOutcome> aOutcomes(run.SetCount());
  evaluateItems(
      run.SetCount(), runThreadCount(options.nThreads),
      [&](uint64_t i, const SlotObserver& onSlot) { aOutcomes[i] = run.EvaluateSet(i, onSlot); },
      host, control);
  if (options.pRejected) *options.pRejected = run.Rejections(aOutcomes);
  return run.Assemble(aOutcomes);
}

}  // namespace mw
