#include "engine/parallel.h"

#include <atomic>
#include <exception>
#include <optional>
#include <thread>
#include <vector>

#include "engine/math_library.h"

namespace mw {

void CSpinBarrier::ArriveAndWait() {
  const unsigned nGeneration = m_nGeneration.load(std::memory_order_acquire);
  if (m_nArrived.fetch_add(1, std::memory_order_acq_rel) + 1 == m_nCount) {
    m_nArrived.store(0, std::memory_order_relaxed);
    m_nGeneration.store(nGeneration + 1, std::memory_order_release);
    return;
  }
  for (unsigned nSpin = 0; m_nGeneration.load(std::memory_order_acquire) == nGeneration; ++nSpin) {
    if (nSpin < 4000) {
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    } else {
      std::this_thread::yield();
    }
  }
}

void runOnThreads(unsigned nThreads, const std::function<void(const CThreadTeam&)>& fn) {
  if (nThreads <= 1) {
    fn(CThreadTeam{});
    return;
  }
  // The threads start first and wait until the count is known, so that a
  // failed start leaves no thread waiting for a partner that never comes.
  std::atomic<unsigned> nCount{0};
  std::optional<CSpinBarrier> barrier;
  std::vector<std::exception_ptr> aErrors(nThreads);
  auto run = [&](unsigned t) {
    try {
      fn(CThreadTeam{t, nCount.load(), barrier ? &*barrier : nullptr});
    } catch (...) {
      aErrors[t] = std::current_exception();
    }
  };
  std::vector<std::thread> aThreads;
  aThreads.reserve(nThreads - 1);
  try {
    for (unsigned t = 1; t < nThreads; ++t) {
      aThreads.emplace_back([&, t] {
        nCount.wait(0);
        useSingleThreadedMathLibrary();
        run(t);
      });
    }
  } catch (...) {
    // No more threads to be had: those that started share the work.
  }
  const auto nStarted = static_cast<unsigned>(aThreads.size()) + 1;
  if (nStarted > 1) barrier.emplace(nStarted);
  nCount.store(nStarted);
  nCount.notify_all();
  run(0);
  for (auto& thread : aThreads) thread.join();
  for (const auto& pError : aErrors) {
    if (pError) std::rethrow_exception(pError);
  }
}

}  // namespace mw
