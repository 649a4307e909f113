#include "engine/cancellation.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/run_control.h"
#include "engine/simulation.h"

namespace mw {
namespace {

struct AbortWatch {
  const std::atomic<uint64_t>* pStopFrom = nullptr;
  uint64_t nIndex = 0;
};
thread_local AbortWatch t_watch;
thread_local const CRunControl* t_pControl = nullptr;
thread_local std::chrono::steady_clock::time_point t_lastYield{};

}  // namespace

void checkCancel() {
  if (t_pControl != nullptr && t_pControl->StopRequested()) throw CUserCancel();
  if (t_watch.pStopFrom != nullptr &&
      t_watch.nIndex >= t_watch.pStopFrom->load(std::memory_order_relaxed)) {
    throw CEvaluationAborted{};
  }
}

void yieldAndCheckCancel() {
  // The scheduler preempts a busy thread anyway; the yield only lets threads
  // of the same priority in between two steps. A system call per step cost
  // a fifth of a run, so a thread yields at most once per millisecond of
  // its own work. The cancel test stays at every point.
  const auto now = std::chrono::steady_clock::now();
  if (now - t_lastYield >= std::chrono::milliseconds(1)) {
    std::this_thread::yield();
    t_lastYield = now;
  }
  checkCancel();
}

CScopedRunControl::CScopedRunControl(const CRunControl& control) : m_pPrevious(t_pControl) {
  t_pControl = &control;
}

CScopedRunControl::~CScopedRunControl() {
  t_pControl = m_pPrevious;
}

CStepProgress::CStepProgress(IEngineHost& host, CRunControl* pControl)
    : m_host(host), m_pControl(pControl), m_start(std::chrono::steady_clock::now()) {}

void CStepProgress::operator()(double dFraction) {
  checkCancel();
  if (std::chrono::steady_clock::now() - m_start < std::chrono::milliseconds(250)) return;
  const int nPercent = std::clamp(static_cast<int>(100.0 * dFraction), 0, 99);
  if (nPercent <= m_nShown) return;
  m_nShown = nPercent;
  if (m_pControl != nullptr) m_pControl->SetProgress(nPercent);
  m_host.ReportProgress(nPercent);
}

CScopedEvaluationAbort::CScopedEvaluationAbort(const std::atomic<uint64_t>* pStopFrom,
                                               uint64_t nIndex) {
  t_watch = {pStopFrom, nIndex};
}

CScopedEvaluationAbort::~CScopedEvaluationAbort() {
  t_watch = {};
}

}  // namespace mw
