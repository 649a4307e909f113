#pragma once
// CDesktopRunHost: the run driver's host in the desktop program. Every call
// that a run worker or the drawing worker makes (busy, idle, progress,
// drawings, the warning category, the report of the output pane, the
// message, the prompt, the hand-over) becomes a queued call on the
// user-interface thread; the calls that need an answer wait for it there.
// The queue is the host's own, under a std::mutex, and Qt's event loop only
// carries the wake-up (a queued slot call without arguments): everything a
// worker hands over passes the mutex, so the hand-over is visible to a
// thread checker and does not rest on Qt's internal locking.
//
// A run's result arrives as one finished value (SRunResult) in one call;
// nothing of it is written from a worker into the window or a panel.
//
// The workers never read the project: the Start command takes a copy of the
// current network, which the workers read for the whole run. A drawing of a
// run reaches the planning map only while the document's current network is
// still the one the run was started for, with the same nodes at the same
// places; otherwise it would show links between nodes that are gone or
// have moved.
#include <QObject>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "panels/simulation_rows.h"
#include "runs/run_driver.h"

namespace mw {

class CNetwork;
class CNetworkNode;

// What the run host needs of the main window; user-interface thread only.
class IRunWindow : public IResultMap {
 public:
  // The document's current network; nullptr when there is none.
  virtual CNetwork* CurrentNetwork() = 0;
  virtual bool HasPlanningMapView() = 0;
  virtual void MapProgress(int nPercent) = 0;
  // The planning map without links (Start, before the workers exist).
  virtual void ClearMapLinks() = 0;
  virtual void ShowOutputPane() = 0;
  // The pre-check's warning category shown and hidden; the network
  // configuration category brought forward (the prompt declined).
  virtual void ShowWarningCategory() = 0;
  virtual void HideWarningCategory() = 0;
  // The run's thread has ended: the run is no longer active.
  virtual void RunEnded() {}
  virtual void ShowNetworkConfigCategory() = 0;
  virtual void ShowRunMessage(const std::string& strText) = 0;
  // The aggregation-node prompt: 1 first button, 2 otherwise.
  virtual int AskAggregationPrompt() = 0;
  // The planner accepted node 0 of pNetwork as aggregation node; it is
  // marked in the model already.
  virtual void AggregationNodeMarked(CNetwork* pNetwork, CNetworkNode* pNode) = 0;
  // The run's result, once per run whose engine returned.
  virtual void HandOverResults(std::shared_ptr<const SRunResult> pResult) = 0;
};

class CDesktopRunHost : public QObject, public IRunHost, public IRunOutput {
  Q_OBJECT
 public:
  // window must outlive the host. Lives on the user-interface thread.
  explicit CDesktopRunHost(IRunWindow& window, QObject* pParent = nullptr);
  // Ends a run that is still active (cancel, "Back to planning" at the
  // pre-check, no answer to a waiting call) and joins the workers.
  ~CDesktopRunHost() override;

  // The Start command. False when a run is active or the run did not start
  // (the run driver has told the planner why).
  bool Start();
  // The Cancel command: asks the active run to stop.
  void Cancel();
  // The robustness warning's answer, given to the last run started (it
  // waits for it at the pre-check); and that run's last answer
  // (kDecisionPerformNevertheless before any, or without a run).
  void DecidePrecheck(int nDecision);
  int PrecheckDecision() const;
  // Whether the active run has been asked to stop and has not ended yet.
  bool IsCancelRequested() const;
  // From Start until the run worker's last step.
  bool IsRunActive() const;
  // Whether the drawing worker of the last run is still at work.
  bool IsDrawingActive() const;
  // Waits for both workers of the last run (tests and shutdown).
  void JoinWorkers();

  // Replaces the engine call and its options for the next runs (tests).
  void SetSimulateFunction(SimulateFunction fn) { m_fnSimulate = std::move(fn); }
  void SetOptions(SimulationOptions options) { m_options = std::move(options); }
  void SetPollInterval(std::chrono::milliseconds interval) { m_pollInterval = interval; }

  // --- IRunHost ---
  void PostMapBusy() override;
  void PostMapIdle() override;
  void PostMapDrawLinks(std::unique_ptr<_tagDrawLinksBlock> pBlock,
                        std::optional<LinkBox> box) override;
  void PostMapProgress(int nPercent) override;
  void PostShowWarning() override;
  void PostHideWarning() override;
  void PostShowNetworkConfig() override;
  void PostRunEnded() override;
  void ShowMessage(const std::string& strText) override;
  int AskAggregationPrompt() override;
  void HandOverResults(std::shared_ptr<const SRunResult> pResult) override;
  CNetwork* CurrentNetwork() override;
  bool HasPlanningMapView() override;
  void ClearMapLinks() override;
  void ShowOutputPane() override;

  // --- IRunOutput (the shared output groups, on the user-interface thread) ---
  void ClearGroup(int nGroup) override;
  void AddEntry(int nGroup, bool bLocalised, int32_t nResourceId,
                const std::vector<CFormatArg>& aArgs) override;
  void Refresh() override;

 private slots:
  // One queued call, the oldest, on the user-interface thread.
  void DeliverQueued();

 private:
  bool OnUiThread() const;
  // Runs fn on the user-interface thread later; dropped once the host ends.
  void Queue(std::function<void()> fn);
  // Runs fn on the user-interface thread and waits for it (at once when
  // called there). Gives up, without running fn, when the host ends.
  void CallAndWait(const std::function<void()>& fn);
  // Whether a drawing of the run would show a network that changed since
  // the run started.
  bool IsDrawingStale();

  IRunWindow& m_window;
  SimulateFunction m_fnSimulate;
  SimulationOptions m_options;
  std::chrono::milliseconds m_pollInterval{100};
  SRunWorkers m_workers;
  std::unique_ptr<CNetwork> m_pSnapshot;
  CNetwork* m_pRunSource = nullptr;  // the document's network the run was started for
  CSharedRunOutput m_output;
  std::atomic<int> m_nLastProgress{-1};
  std::atomic<bool> m_bShutdown{false};
  std::mutex m_queueMutex;
  std::deque<std::function<void()>> m_aQueued;  // under m_queueMutex
};

// Same node count, and every node at the same latitude and longitude.
bool SameNodePlaces(const CNetwork& a, const CNetwork& b);

}  // namespace mw
