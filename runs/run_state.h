#pragma once
// Process-wide state of the desktop program's simulation run: one instance
// each, because only one desktop run exists at a time. The stop flag and the
// progress belong to each run (CSimulationThread::Control()); MinCutEdges is
// kept by the pre-check (runs/precheck.h). The flags are atomics: each is written by one thread
// and read by others without a lock, and a reader only needs to see a change
// eventually.
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "engine/simulation.h"

namespace mw {

class CSimulationThread;

// Set by the run worker as its first action, cleared as its last. The
// panels enable their commands by it; application close waits for it.
inline std::atomic<bool> SimulationRunning{false};

// The run worker whose thread is alive: set when its thread starts, cleared
// when it ends. Never owning.
inline std::atomic<CSimulationThread*> CurrentRun{nullptr};

// Held by the run worker from its first step to its last, so a second worker
// would wait until the first has ended.
inline std::mutex SimulationRunLock;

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
