#pragma once
// The robustness warning's decision, which the desktop program's warning
// panel gives to the run worker that waits at the pre-check. Whether a run
// is going on, its stop flag, its progress and its pre-check's cut belong
// to each run (CSimulationThread: IsThreadActive(), Control(), its result).
// The decision is an atomic: it is written by one thread and read by the
// waiting worker after the event has released it.
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "engine/simulation.h"

namespace mw {

// An event that stays signalled until it is reset, releasing every waiter.
class CManualResetEvent {
 public:
  explicit CManualResetEvent(bool bSignalled) : m_bSignalled(bSignalled) {}
  CManualResetEvent(const CManualResetEvent&) = delete;
  CManualResetEvent& operator=(const CManualResetEvent&) = delete;

  void Set();
  void Reset();
  // Blocks until the event is signalled (returns at once when it is).
  void Wait();
  bool IsSet() const;

 private:
  mutable std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_bSignalled;
};

// The robustness warning's decision. Created signalled; the run worker
// resets it when it shows the warning and waits on it; the warning panel's
// buttons (or application close, as "Back to planning") store the decision
// in ProceedAnyway and then signal it, both through DecidePrecheck.
inline CManualResetEvent PrecheckDecisionEvent{true};
// kDecisionBackToPlanning (0) or kDecisionPerformNevertheless (1).
inline std::atomic<int> ProceedAnyway{kDecisionPerformNevertheless};
void DecidePrecheck(int nDecision);

}  // namespace mw
