#pragma once
// Work of the run's preparation on several threads: independent chunks of
// an index range, handed out in order.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/cancellation.h"

namespace mw {

// Calls fn(nBegin, nEnd) for consecutive chunks [nBegin, nEnd) of at most
// nChunk items covering [0, nItems), on nThreads threads, the calling
// thread among them. fn must touch only what its chunk owns. The calling
// thread tests for cancellation before each of its chunks; a cancellation
// (or anything fn throws there) stops the other threads after their
// current chunk and leaves this function. fn must not throw on the other
// threads.
template <class Fn>
void parallelChunks(unsigned nThreads, uint64_t nItems, uint64_t nChunk, const Fn& fn) {
  nChunk = std::max<uint64_t>(1, nChunk);
  const uint64_t nChunks = (nItems + nChunk - 1) / nChunk;
  nThreads =
      static_cast<unsigned>(std::clamp<uint64_t>(nThreads, 1, std::max<uint64_t>(1, nChunks)));
  std::atomic<uint64_t> nNext{0};
  std::atomic<bool> bAbandon{false};
  auto run = [&](bool bCaller) {
    for (;;) {
      if (bAbandon.load(std::memory_order_relaxed)) return;
      if (bCaller) checkCancel();
      const uint64_t c = nNext.fetch_add(1);
      if (c >= nChunks) return;
      fn(c * nChunk, std::min(nItems, (c + 1) * nChunk));
    }
  };
  std::vector<std::thread> aThreads;
  try {
    for (unsigned t = 1; t < nThreads; ++t) aThreads.emplace_back([&] { run(false); });
  } catch (const std::system_error&) {
    // Fewer threads than asked for: those that started share the work.
  }
  try {
    run(true);
  } catch (...) {
    bAbandon.store(true);
    for (auto& thread : aThreads) thread.join();
    throw;
  }
  for (auto& thread : aThreads) thread.join();
}

}  // namespace mw
