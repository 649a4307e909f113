#pragma once
// Cancellation points of the engine. Every long loop calls one of these
// between its steps, so a Cancel ends a run within one innermost step.
#include <atomic>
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
