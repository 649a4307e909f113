#pragma once
// The run driver: the run worker CSimulationThread, which builds the
// engine's input from the current network, asks for an aggregation node when
// none is marked, runs the engine and hands the run's result (SRunResult:
// ordered rows, ranks, settings, network snapshot, pre-check) to the
// simulation panel in one piece; and the drawing worker CDrawLinksThread,
// which waits for the run worker to end and draws the best row of that same
// value on the planning map.
//
// Each worker runs on its own thread and reaches the user interface only
// through IRunHost (posted notifications, a message, the blocking prompt,
// the hand-over) and IRunOutput (the output pane's report). The desktop
// program implements both with queued calls; tests record them. No worker
// writes into a panel: what the panel shows arrives as the finished value.
#include <armadillo>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/simulation.h"
#include "map/draw_links.h"
#include "runs/build_input.h"
#include "runs/precheck.h"
#include "runs/run_result.h"
#include "text/string_store.h"

namespace mw {

class CNetwork;

// What the workers need from the user interface. Every call may come from a
// worker thread. The Post* calls are fire-and-forget (a notification that
// cannot be delivered, e.g. because the view is gone, is dropped).
class IRunHost {
 public:
  virtual ~IRunHost() = default;

  // --- planning map view: busy, idle, a drawing, progress ---
  virtual void PostMapBusy() = 0;
  virtual void PostMapIdle() = 0;
  // The view takes the block and the box (nullopt: zeros).
  virtual void PostMapDrawLinks(std::unique_ptr<_tagDrawLinksBlock> pBlock,
                                std::optional<LinkBox> box) = 0;
  virtual void PostMapProgress(int nPercent) = 0;
  // --- main window: the warning category shown and hidden, the network
  // configuration category brought forward ---
  virtual void PostShowWarning() = 0;
  virtual void PostHideWarning() = 0;
  virtual void PostShowNetworkConfig() = 0;
  // The run's thread has ended its work (its last call): whatever follows
  // the run state may look again.
  virtual void PostRunEnded() {}

  // A message box with the text; returns when the planner has closed it.
  virtual void ShowMessage(const std::string& strText) = 0;
  // The aggregation-node prompt; blocks until answered. 1: "Select first
  // node as an aggregation node."; 2: "Back to planning" or closed.
  virtual int AskAggregationPrompt() = 0;
  // The run's result, complete: the simulation panel takes it and refills
  // its list. Called once per run whose engine returned, never for a
  // cancelled or failed run.
  virtual void HandOverResults(std::shared_ptr<const SRunResult> pResult) = 0;

  // The network the run computes on; nullptr when there is no view,
  // document or network. The run worker reads it (and marks its first node
  // when the planner accepts the prompt) on its own thread, so nothing else
  // may change it during the run: the desktop's run host answers with a
  // copy taken at the start, and the desktop's editing commands stay
  // disabled while its run host counts the run as active.
  virtual CNetwork* CurrentNetwork() = 0;

  // --- used by the Start command on the user-interface thread ---
  // Whether the planning map view and the output pane exist.
  virtual bool HasPlanningMapView() = 0;
  // Drops the links drawn on the planning map (an empty list and box).
  virtual void ClearMapLinks() = 0;
  // Brings the output pane's tab to the front.
  virtual void ShowOutputPane() = 0;
};

// The output pane's report, as the drawing worker writes it.
class IRunOutput {
 public:
  virtual ~IRunOutput() = default;
  virtual void ClearGroup(int nGroup) = 0;
  // A localised entry keeps the string resource number and the arguments; a
  // plain entry takes its text from the first argument.
  virtual void AddEntry(int nGroup, bool bLocalised, int32_t nResourceId,
                        const std::vector<CFormatArg>& aArgs) = 0;
  virtual void Refresh() = 0;
};

// IRunOutput on the process-wide output groups and refresh hook
// (text/output_text.h).
class CSharedRunOutput : public IRunOutput {
 public:
  void ClearGroup(int nGroup) override;
  void AddEntry(int nGroup, bool bLocalised, int32_t nResourceId,
                const std::vector<CFormatArg>& aArgs) override;
  void Refresh() override;
};

using SimulateFunction = std::function<SimulationResultSet(const SimulationInput&, IEngineHost&,
                                                           const SimulationOptions&)>;

// The run worker. Created idle; Resume starts its thread. The object
// outlives its thread: the drawing worker reads its results afterwards, and
// the destructor joins the thread.
class CSimulationThread {
 public:
  // host must outlive the thread; pOutput may be null (no output pane).
  // An empty fnSimulate runs the engine (simulateNetwork).
  CSimulationThread(IRunHost& host, IRunOutput* pOutput, SimulateFunction fnSimulate = {},
                    SimulationOptions options = {});
  ~CSimulationThread();
  CSimulationThread(const CSimulationThread&) = delete;
  CSimulationThread& operator=(const CSimulationThread&) = delete;

  // Starts the thread; false when it cannot be created (the run then does
  // not happen).
  bool Resume();
  // Whether this run is going on: true from Resume until the thread's last
  // step; the results are complete once this reads false. Each run answers
  // for itself, so several runs in one process do not see each other.
  bool IsThreadActive() const { return m_bThreadActive.load(std::memory_order_acquire); }
  void Join();

  IRunHost& Host() const { return m_host; }
  IRunOutput* Output() const { return m_pOutput; }
  // The run's result; nullptr unless the engine returned. Read only after
  // the thread has ended.
  std::shared_ptr<const SRunResult> Result() const { return m_pResult; }
  // Its rows in display order; empty without a result.
  const SimulationResultSet& Results() const;
  // Whether the planner declined the aggregation prompt in this run.
  bool PromptDeclined() const { return m_bPromptDeclined; }
  // This run's stop flag and progress. Cancel and application close call
  // RequestStop; the engine runs with this control (whatever the options
  // given to the constructor name), and the end sequence clears the flag.
  CRunControl& Control() { return m_control; }
  const CRunControl& Control() const { return m_control; }
  // The robustness warning's answer for this run (kDecisionBackToPlanning
  // or kDecisionPerformNevertheless), from any thread: the warning panel's
  // buttons, application close, a run cancelled before its warning showed.
  // Releases the worker waiting at the pre-check; an answer given before
  // the worker waits is kept for it.
  void DecidePrecheck(int nDecision);
  // The last answer given; kDecisionPerformNevertheless before any.
  int PrecheckDecision() const;

 private:
  class CEngineHost;
  void Run();
  void RunSteps(bool& bReturned);
  void DrawPrecheckView(const SPrecheckDrawing& drawing);
  bool IsCancellation(const std::exception& e) const;

  IRunHost& m_host;
  IRunOutput* m_pOutput;
  SimulateFunction m_fnSimulate;
  SimulationOptions m_options;
  std::shared_ptr<const SRunResult> m_pResult;
  RejectionReport m_rejected;   // the engine's, copied into the result
  SPrecheckOutcome m_precheck;  // this run's pre-check; its cut goes into the result
  bool m_bPromptDeclined = false;
  CRunControl m_control;
  mutable std::mutex m_decisionMutex;
  std::condition_variable m_decisionGiven;
  std::optional<int> m_decision;  // under m_decisionMutex
  std::atomic<bool> m_bThreadActive{false};
  std::thread m_thread;
};

// The drawing worker of one run: waits (polling) until the run worker's
// thread has ended, then reports and draws row 0 of its results (or, when
// no set was accepted, why, and the best rejected set).
class CDrawLinksThread {
 public:
  explicit CDrawLinksThread(
      std::shared_ptr<CSimulationThread> pRun,
      std::chrono::milliseconds pollInterval = std::chrono::milliseconds(100));
  ~CDrawLinksThread();
  CDrawLinksThread(const CDrawLinksThread&) = delete;
  CDrawLinksThread& operator=(const CDrawLinksThread&) = delete;

  bool Resume();
  bool IsThreadActive() const { return m_bThreadActive.load(std::memory_order_acquire); }
  void Join();

 private:
  void Run();
  // pResult is null when the engine did not return (cancel, error, the
  // prompt declined): then the map shows that there is no result.
  void Draw(const SRunResult* pResult);
  // No set accepted: the summary in the output pane and the best rejected
  // set's links dashed, its bottleneck links marked.
  void DrawRejected(const RejectionReport& rejected, const CNetwork& network);

  std::shared_ptr<CSimulationThread> m_pRun;  // released once its result is taken
  IRunHost& m_host;
  IRunOutput* m_pOutput;
  std::chrono::milliseconds m_pollInterval;
  std::atomic<bool> m_bThreadActive{false};
  std::thread m_thread;
};

// The workers of a started run. Keep them until the next run starts (or the
// application ends); destroying them joins their threads.
struct SRunWorkers {
  std::shared_ptr<CSimulationThread> m_pRun;
  std::unique_ptr<CDrawLinksThread> m_pDraw;
};

// The Start command, on the user-interface thread: without a planning map
// view, output pane or current network, or with a network without nodes,
// shows IDS_NONODES and returns nullopt; otherwise clears the map's links,
// brings the output pane forward, starts the run worker and then the
// drawing worker. nullopt also when the run worker's thread cannot be
// created.
std::optional<SRunWorkers> StartSimulationRun(
    IRunHost& host, IRunOutput* pOutput, SimulateFunction fnSimulate = {},
    SimulationOptions options = {},
    std::chrono::milliseconds pollInterval = std::chrono::milliseconds(100));

}  // namespace mw
