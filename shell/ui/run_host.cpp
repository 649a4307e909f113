#include "shell/ui/run_host.h"

#include <QThread>
#include <condition_variable>
#include <mutex>

#include "model/network.h"

namespace mw {

// Nodes are compared index by index with exact equality, so a changed order or the smallest move
// counts as different. Two networks without nodes are the same; a NaN coordinate never matches,
// not even itself.
bool SameNodePlaces(const CNetwork& a, const CNetwork& b) {
  if (a.NodeCount() != b.NodeCount()) return false;
  for (size_t i = 0; i < a.NodeCount(); ++i) {
    if (a.m_aNodes[i]->m_dLatitude != b.m_aNodes[i]->m_dLatitude ||
        a.m_aNodes[i]->m_dLongitude != b.m_aNodes[i]->m_dLongitude) {
      return false;
    }
  }
  return true;
}

CDesktopRunHost::CDesktopRunHost(IRunWindow& window, QObject* pParent)
    : QObject(pParent), m_window(window) {}

CDesktopRunHost::~CDesktopRunHost() {
  m_bShutdown.store(true);
  if (IsRunActive()) {
    m_workers.m_pRun->Control().RequestStop();
    m_workers.m_pRun->DecidePrecheck(kDecisionBackToPlanning);
  }
  JoinWorkers();
}

bool CDesktopRunHost::OnUiThread() const {
  return QThread::currentThread() == thread();
}

void CDesktopRunHost::Queue(std::function<void()> fn) {
  if (m_bShutdown.load()) return;
  {
    std::lock_guard lock(m_queueMutex);
    m_aQueued.push_back(std::move(fn));
  }
  // One wake-up per call; each takes the oldest, so the calls keep their
  // order. Wake-ups still queued when the host is destroyed are dropped
  // with it.
  QMetaObject::invokeMethod(this, "DeliverQueued", Qt::QueuedConnection);
}

void CDesktopRunHost::DeliverQueued() {
  std::function<void()> fn;
  {
    std::lock_guard lock(m_queueMutex);
    if (m_aQueued.empty()) return;
    fn = std::move(m_aQueued.front());
    m_aQueued.pop_front();
  }
  if (!m_bShutdown.load()) fn();
}

void CDesktopRunHost::CallAndWait(const std::function<void()>& fn) {
  // Waiting here would block the event loop that has to run fn.
  if (OnUiThread()) {
    fn();
    return;
  }
  struct SWait {
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bDone = false;
  };
  // Shared with the queued call, which may outlive a worker that has given up waiting.
  auto pWait = std::make_shared<SWait>();
  // fn refers to the worker's stack: it runs only while the worker still
  // waits, which holds because the worker gives up only once the host has
  // ended, and then queued calls are dropped.
  Queue([pWait, &fn] {
    fn();
    {
      std::lock_guard lock(pWait->m_mutex);
      pWait->m_bDone = true;
    }
    pWait->m_cv.notify_all();
  });
  std::unique_lock lock(pWait->m_mutex);
  while (!pWait->m_bDone && !m_bShutdown.load()) {
    // The wait is timed because the destructor sets m_bShutdown without notifying; a worker
    // notices it within about 50 ms.
    pWait->m_cv.wait_for(lock, std::chrono::milliseconds(50));
  }
}

bool CDesktopRunHost::Start() {
  if (IsRunActive()) return false;
  // The last run's drawing worker ends within one poll interval.
  JoinWorkers();
  CNetwork* pNetwork = m_window.CurrentNetwork();
  m_pRunSource = pNetwork;
  m_pSnapshot = pNetwork ? CopyNetwork(*pNetwork) : nullptr;
  m_nLastProgress.store(-1);
  std::optional<SRunWorkers> workers =
      StartSimulationRun(*this, this, m_fnSimulate, m_options, m_pollInterval);
  if (!workers) return false;
  m_workers = std::move(*workers);
  return true;
}

void CDesktopRunHost::Cancel() {
  if (IsRunActive() && m_workers.m_pRun) m_workers.m_pRun->Control().RequestStop();
}

void CDesktopRunHost::DecidePrecheck(int nDecision) {
  if (m_workers.m_pRun) m_workers.m_pRun->DecidePrecheck(nDecision);
}

int CDesktopRunHost::PrecheckDecision() const {
  return m_workers.m_pRun ? m_workers.m_pRun->PrecheckDecision() : kDecisionPerformNevertheless;
}

bool CDesktopRunHost::IsCancelRequested() const {
  return m_workers.m_pRun && m_workers.m_pRun->Control().StopRequested();
}

bool CDesktopRunHost::IsRunActive() const {
  return m_workers.m_pRun && m_workers.m_pRun->IsThreadActive();
}

bool CDesktopRunHost::IsDrawingActive() const {
  return m_workers.m_pDraw && m_workers.m_pDraw->IsThreadActive();
}

void CDesktopRunHost::JoinWorkers() {
  if (m_workers.m_pDraw) m_workers.m_pDraw->Join();
  if (m_workers.m_pRun) m_workers.m_pRun->Join();
  m_workers = SRunWorkers();
}

bool CDesktopRunHost::IsDrawingStale() {
  const CNetwork* pNow = m_window.CurrentNetwork();
  return pNow == nullptr || m_pSnapshot == nullptr || pNow != m_pRunSource ||
         !SameNodePlaces(*pNow, *m_pSnapshot);
}

// ---------------------------------------------------------------------------
// IRunHost

void CDesktopRunHost::PostMapBusy() {
  Queue([this] { m_window.MapBusy(); });
}

void CDesktopRunHost::PostMapIdle() {
  Queue([this] { m_window.MapIdle(); });
}

void CDesktopRunHost::PostMapDrawLinks(std::unique_ptr<_tagDrawLinksBlock> pBlock,
                                       std::optional<LinkBox> box) {
  if (!pBlock) return;
  std::shared_ptr<_tagDrawLinksBlock> pShared(std::move(pBlock));
  Queue([this, pShared, box] {
    if (!IsDrawingStale()) m_window.MapDrawLinks(*pShared, box);
  });
}

// The exchange is atomic: if two threads post 42 after 41, the first gets 41 back and queues, the
// second gets 42 and returns.
void CDesktopRunHost::PostMapProgress(int nPercent) {
  // Many engine threads report the same percentage; the bar only needs
  // each new value once.
  if (m_nLastProgress.exchange(nPercent) == nPercent) return;
  Queue([this, nPercent] { m_window.MapProgress(nPercent); });
}

void CDesktopRunHost::PostShowWarning() {
  Queue([this] { m_window.ShowWarningCategory(); });
}

void CDesktopRunHost::PostHideWarning() {
  Queue([this] { m_window.HideWarningCategory(); });
}

void CDesktopRunHost::PostShowNetworkConfig() {
  Queue([this] { m_window.ShowNetworkConfigCategory(); });
}

void CDesktopRunHost::PostRunEnded() {
  Queue([this] { m_window.RunEnded(); });
}

void CDesktopRunHost::ShowMessage(const std::string& strText) {
  CallAndWait([this, &strText] { m_window.ShowRunMessage(strText); });
}

int CDesktopRunHost::AskAggregationPrompt() {
  // This answer stands if the host ends before the prompt is shown.
  int nAnswer = 2;
  CallAndWait([this, &nAnswer] {
    nAnswer = m_window.AskAggregationPrompt();
    if (nAnswer != 1) return;
    // The run marks node 0 of its copy; the project keeps the mark in the
    // network the run was started for.
    CNetwork* pNetwork = m_window.CurrentNetwork();
    if (pNetwork != nullptr && pNetwork == m_pRunSource && pNetwork->NodeCount() > 0) {
      CNetworkNode* pFirst = pNetwork->m_aNodes.front().get();
      pFirst->m_bAggregation = true;
      m_window.AggregationNodeMarked(pNetwork, pFirst);
    }
  });
  return nAnswer;
}

void CDesktopRunHost::HandOverResults(std::shared_ptr<const SRunResult> pResult) {
  // The worker waits until the window has taken the value, so the result is
  // in the panel before the run counts as ended.
  CallAndWait([this, &pResult] { m_window.HandOverResults(pResult); });
}

CNetwork* CDesktopRunHost::CurrentNetwork() {
  return OnUiThread() ? m_window.CurrentNetwork() : m_pSnapshot.get();
}

bool CDesktopRunHost::HasPlanningMapView() {
  return m_window.HasPlanningMapView();
}

void CDesktopRunHost::ClearMapLinks() {
  m_window.ClearMapLinks();
}

void CDesktopRunHost::ShowOutputPane() {
  m_window.ShowOutputPane();
}

// ---------------------------------------------------------------------------
// IRunOutput

void CDesktopRunHost::ClearGroup(int nGroup) {
  Queue([this, nGroup] { m_output.ClearGroup(nGroup); });
}

void CDesktopRunHost::AddEntry(int nGroup, bool bLocalised, int32_t nResourceId,
                               const std::vector<CFormatArg>& aArgs) {
  Queue([this, nGroup, bLocalised, nResourceId, aArgs] {
    m_output.AddEntry(nGroup, bLocalised, nResourceId, aArgs);
  });
}

void CDesktopRunHost::Refresh() {
  Queue([this] { m_output.Refresh(); });
}

}  // namespace mw
