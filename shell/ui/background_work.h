#pragma once
// Work that may take long (reading a large project file) done on a worker
// thread. For the first kBackgroundShowAfterMs the caller just waits for it,
// so a quick read behaves as it always did (nothing else runs meanwhile);
// work that takes longer shows a modal progress dialog with Cancel while the
// event loop runs.
#include <QString>
#include <functional>

class QWidget;

namespace mw {

// Milliseconds a piece of work runs before its progress dialog appears.
inline constexpr int kBackgroundShowAfterMs = 500;

// Runs fnWork on a worker thread and waits for it with the event loop
// running. True when the work ended (an exception it threw is thrown here
// again); false when the planner pressed Cancel first. After a cancel the
// worker runs on to its end unseen and its result is dropped, so fnWork must
// own everything it touches (capture by value or shared pointer). The
// dialog (a busy bar and strLabel) belongs to pOwner.
bool RunInBackground(QWidget* pOwner, const QString& strLabel, std::function<void()> fnWork);

}  // namespace mw
