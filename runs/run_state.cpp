/*
 * Lets one thread block until another hands over a decision; the flag is kept under a mutex, so a
 * Set that comes before Wait still counts.
 */
#include "runs/run_state.h"

namespace mw {

void CManualResetEvent::Set() {
  {
    std::lock_guard lock(m_mutex);
    m_bSignalled = true;
  }
  m_cv.notify_all();
}

void CManualResetEvent::Reset() {
  std::lock_guard lock(m_mutex);
  m_bSignalled = false;
}

void CManualResetEvent::Wait() {
  std::unique_lock lock(m_mutex);
  m_cv.wait(lock, [this] { return m_bSignalled; });
}

bool CManualResetEvent::IsSet() const {
  std::lock_guard lock(m_mutex);
  return m_bSignalled;
}

void DecidePrecheck(int nDecision) {
  // Stored before the signal, so a released waiter finds the new decision.
  ProceedAnyway.store(nDecision);
  PrecheckDecisionEvent.Set();
}

}  // namespace mw
