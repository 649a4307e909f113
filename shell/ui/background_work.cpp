#include "shell/ui/background_work.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "panels/ui_text.h"

namespace mw {

namespace {

// How often the waiting side looks whether the worker has ended.
constexpr int kPollMs = 10;

struct SWorkState {
  std::mutex mutex;
  std::condition_variable ended;
  bool bDone = false;        // guarded by mutex
  std::exception_ptr error;  // written by the worker before bDone
};

}  // namespace

bool RunInBackground(QWidget* pOwner, const QString& strLabel, std::function<void()> fnWork) {
  auto pState = std::make_shared<SWorkState>();
  // Detached: after a cancel nobody waits for it. It holds the state and
  // the work, which outlive this call as long as it runs.
  std::thread([pState, fnWork = std::move(fnWork)] {
    std::exception_ptr error;
    try {
      fnWork();
    } catch (...) {
      error = std::current_exception();
    }
    const std::lock_guard lock(pState->mutex);
    pState->error = error;
    pState->bDone = true;
    pState->ended.notify_all();
  }).detach();
  const auto done = [&pState] {
    const std::lock_guard lock(pState->mutex);
    return pState->bDone;
  };
  const auto finish = [&pState] {
    if (pState->error) std::rethrow_exception(pState->error);
    return true;
  };

  // First a plain wait, as if the work ran here: nothing else of the
  // program runs in between, so a quick read behaves as it always did.
  {
    std::unique_lock lock(pState->mutex);
    if (pState->ended.wait_for(lock, std::chrono::milliseconds(kBackgroundShowAfterMs),
                               [&pState] { return pState->bDone; })) {
      lock.unlock();
      return finish();
    }
  }

  QTimer poll;
  poll.setInterval(kPollMs);
  // Then the dialog: only its Cancel takes input.
  QProgressDialog dialog(strLabel, LocalisedText("IDS_BTN_CANCEL"), 0, 0, pOwner);
  dialog.setObjectName(QStringLiteral("backgroundWork"));
  dialog.setWindowTitle(strLabel);
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.setMinimumDuration(0);
  dialog.setAutoClose(false);
  dialog.setAutoReset(false);
  dialog.setAccessibleName(strLabel);
  bool bCancelled = false;
  QEventLoop loop;
  QObject::connect(&dialog, &QProgressDialog::canceled, &loop, [&] {
    bCancelled = true;
    loop.quit();
  });
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  poll.start();
  dialog.show();
  if (!done()) loop.exec();
  poll.stop();
  dialog.hide();
  if (bCancelled && !done()) return false;
  return finish();
}

}  // namespace mw
