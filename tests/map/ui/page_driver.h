#pragma once
// Helpers that drive a map view's page: evaluate script and wait for a
// condition while the event loop runs.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QVariant>
#include <QWebEnginePage>
#include <functional>
#include <memory>

#include "map/ui/ie_view.h"

namespace mw::test {

inline bool WaitFor(const std::function<bool()>& cond, int nTimeoutMs = 15000) {
  QElapsedTimer timer;
  timer.start();
  while (!cond()) {
    if (timer.elapsed() > nTimeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

inline void Pump(int nMs) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < nMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The value of a script expression (evaluated in the page's own world).
inline QVariant Eval(CIEView& view, const QString& strScript, int nTimeoutMs = 10000) {
  struct SState {
    bool bDone = false;
    QVariant result;
  };
  auto pState = std::make_shared<SState>();
  view.page()->runJavaScript(strScript, [pState](const QVariant& r) {
    pState->result = r;
    pState->bDone = true;
  });
  WaitFor([&] { return pState->bDone; }, nTimeoutMs);
  return pState->result;
}

inline bool WaitForScript(CIEView& view, const QString& strCondition, int nTimeoutMs = 15000) {
  return WaitFor([&] { return Eval(view, QStringLiteral("!!(%1)").arg(strCondition)).toBool(); },
                 nTimeoutMs);
}

// Waits until the host has handled every call the page has made so far. The
// channel delivers the page's calls in order and answers each after it was
// handled, so once a fresh call is answered the earlier ones are done.
inline bool WaitForHostCalls(CIEView& view) {
  Eval(view,
       "window.__mwHostCallsDone = false; host('allowuserinteraction').then("
       "function () { window.__mwHostCallsDone = true; }, function () { window.__mwHostCallsDone = "
       "true; });");
  return WaitForScript(view, "window.__mwHostCallsDone");
}

}  // namespace mw::test
