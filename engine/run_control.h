#pragma once
// The control object of one simulation run: its stop flag, its last
// progress value and the exception that ends it when it is stopped. Every
// run has its own, so several runs in one process (a batch of networks, the
// desktop run next to a test run) never see each other's Cancel or progress.
//
// The engine's cancellation points (engine/cancellation.h) test the control
// that is installed on their thread by CScopedRunControl; simulateNetwork
// installs the run's control on the calling thread and on each of its pool
// threads.
#include <atomic>
#include <stdexcept>

namespace mw {

// The exception that ends a run whose stop flag is set. Callers recognise a
// cancellation by this type; its what() is kUserCancelText, the text the
// run driver's contract names for it.
inline constexpr const char* kUserCancelText = "user cancel";
class CUserCancel : public std::runtime_error {
 public:
  CUserCancel() : std::runtime_error(kUserCancelText) {}
};

class CRunControl {
 public:
  CRunControl() = default;
  CRunControl(const CRunControl&) = delete;
  CRunControl& operator=(const CRunControl&) = delete;

  // Asks the run to stop at its next cancellation point. Safe from any
  // thread and from a signal handler (a lock-free store).
  void RequestStop() noexcept { m_bStop.store(true, std::memory_order_relaxed); }
  void ClearStop() noexcept { m_bStop.store(false, std::memory_order_relaxed); }
  bool StopRequested() const noexcept { return m_bStop.load(std::memory_order_relaxed); }

  // Last progress percentage (0 ... 100) the engine reported. The engine
  // stores it before it calls IEngineHost::ReportProgress.
  void SetProgress(int nPercent) noexcept {
    m_nProgress.store(nPercent, std::memory_order_relaxed);
  }
  int Progress() const noexcept { return m_nProgress.load(std::memory_order_relaxed); }

 private:
  static_assert(std::atomic<bool>::is_always_lock_free,
                "the stop flag is set from signal handlers");
  std::atomic<bool> m_bStop{false};
  std::atomic<int> m_nProgress{0};
};

// While alive, the cancellation points on this thread test control (the
// previous control of the thread comes back afterwards). Without one, a
// cancellation point never stops.
class CScopedRunControl {
 public:
  explicit CScopedRunControl(const CRunControl& control);
  ~CScopedRunControl();
  CScopedRunControl(const CScopedRunControl&) = delete;
  CScopedRunControl& operator=(const CScopedRunControl&) = delete;

 private:
  const CRunControl* m_pPrevious;
};

}  // namespace mw
