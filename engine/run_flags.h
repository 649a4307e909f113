#pragma once
// Process-wide run state shared between the run worker, the engine and the
// user-interface thread. One run exists at a time, so one instance of each
// suffices. Written by one thread, read by others without a lock: readers
// only need to see a change eventually.
#include <atomic>

namespace mw {

// Set by Cancel and by application close; cleared by the run worker right
// before the engine starts and again when the run ends. The engine polls it
// and ends with the exception "user cancel".
inline std::atomic<bool> CancelRequested{false};

// Last progress percentage (0 ... 100) the engine reported. The engine stores
// it itself before it calls IEngineHost::ReportProgress, so a host that only
// forwards the value to the map is enough.
inline std::atomic<int> RunProgress{0};

}  // namespace mw
