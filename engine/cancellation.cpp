#include "engine/cancellation.h"

#include <thread>

#include "engine/run_flags.h"
#include "engine/simulation.h"

namespace mw {
namespace {

struct AbortWatch {
  const std::atomic<uint64_t>* pStopFrom = nullptr;
  uint64_t nIndex = 0;
};
thread_local AbortWatch t_watch;

}  // namespace

void checkCancel() {
  if (CancelRequested.load(std::memory_order_relaxed)) throw CUserCancel();
  if (t_watch.pStopFrom != nullptr &&
      t_watch.nIndex >= t_watch.pStopFrom->load(std::memory_order_relaxed)) {
    throw CEvaluationAborted{};
  }
}

void yieldAndCheckCancel() {
  std::this_thread::yield();
  checkCancel();
}

CScopedEvaluationAbort::CScopedEvaluationAbort(const std::atomic<uint64_t>* pStopFrom,
                                               uint64_t nIndex) {
  t_watch = {pStopFrom, nIndex};
}

CScopedEvaluationAbort::~CScopedEvaluationAbort() {
  t_watch = {};
}

}  // namespace mw
