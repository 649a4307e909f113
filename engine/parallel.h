#pragma once
// Work of one run's preparation spread over the run's threads.
#include <atomic>
#include <functional>

namespace mw {

// A barrier for short phases: the library's barrier gives up the processor
// at once, which costs more than a phase of a few microseconds. Spins a
// little, then yields (the machine may have fewer free cores than threads).
class CSpinBarrier {
 public:
  explicit CSpinBarrier(unsigned nCount) : m_nCount(nCount) {}
  void ArriveAndWait();

 private:
  const unsigned m_nCount;
  std::atomic<unsigned> m_nArrived{0};
  std::atomic<unsigned> m_nGeneration{0};
};

// One thread's view of the threads that share a piece of work.
struct CThreadTeam {
  unsigned nIndex = 0;  // 0 ... nCount-1; 0 is the calling thread
  unsigned nCount = 1;
  CSpinBarrier* pBarrier = nullptr;
  // Waits until every thread of the team has called Sync as often.
  void Sync() const {
    if (pBarrier != nullptr) pBarrier->ArriveAndWait();
  }
};

// Calls fn on nThreads threads (fewer when the system gives no more, at
// least the calling thread), each with its team entry; every call sees the
// same count. Returns when all have returned; the first exception (by index)
// is rethrown then. A fn that calls Sync must not throw between two Syncs,
// or the others would wait for it forever.
void runOnThreads(unsigned nThreads, const std::function<void(const CThreadTeam&)>& fn);

}  // namespace mw
