#pragma once
// Cancellation points of the engine. Every long loop calls one of these
// between its steps, so a Cancel ends a run within one innermost step.
#include <atomic>
#include <chrono>
#include <cstdint>

#include "engine/run_control.h"

namespace mw {

// Throws CUserCancel when the stop flag of the run control installed on
// this thread (CScopedRunControl) is set, or an internal abort when
// the evaluation running on this thread is no longer wanted (see
// CScopedEvaluationAbort).
void checkCancel();
// Gives up the processor (a zero-length sleep) when this thread has not done
// so for a millisecond, then checkCancel().
void yieldAndCheckCancel();

class CRunControl;
class IEngineHost;

// Progress and cancellation of one long step that runs before the candidate
// sets (the minimum cut, the routing passes), on the thread that owns the
// host. Each call is a cancellation point. A step that has run for 250 ms
// shows its own whole percentage 0 ... 99 (stored in pControl when given,
// then reported); shorter steps report nothing, so the progress of small runs is
// that of their candidate sets alone. The sets start again at 0.
class CStepProgress {
 public:
  explicit CStepProgress(IEngineHost& host, CRunControl* pControl = nullptr);
  // dFraction: share of the step done, 0 ... 1.
  void operator()(double dFraction);

 private:
  IEngineHost& m_host;
  CRunControl* m_pControl;
  std::chrono::steady_clock::time_point m_start;
  int m_nShown = -1;
};

// Thrown inside a pool thread whose candidate set lies behind one that has
// already failed: its result can no longer be used. Never leaves
// simulateNetwork.
struct CEvaluationAborted {};

// While alive, checkCancel() on this thread also aborts when
// nIndex >= *pStopFrom. Used by the candidate pool so that a failure of set
// i (stop from i + 1) ends the work on later sets at once, while earlier
// sets finish (one of them may fail too, and the earliest failure is the one
// reported); stop from 0 ends all of them.
class CScopedEvaluationAbort {
 public:
  CScopedEvaluationAbort(const std::atomic<uint64_t>* pStopFrom, uint64_t nIndex);
  ~CScopedEvaluationAbort();
  CScopedEvaluationAbort(const CScopedEvaluationAbort&) = delete;
  CScopedEvaluationAbort& operator=(const CScopedEvaluationAbort&) = delete;
};

}  // namespace mw
