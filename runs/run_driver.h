#pragma once
// The run driver: the run worker CSimulationThread, which builds the
// engine's input from the current network, asks for an aggregation node when
// none is marked, runs the engine and hands the ordered, ranked results to
// the simulation panel; and the drawing worker CDrawLinksThread, which waits
// for the run worker to end and draws its best result on the planning map.
//
// Each worker runs on its own thread and reaches the user interface only
// through IRunHost (posted notifications, a message, the blocking prompt,
// the hand-over) and IRunOutput (the output pane's report). The desktop
// program implements both with queued calls; tests record them.
#include <armadillo>
#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/simulation.h"
#include "map/draw_links.h"
#include "runs/build_input.h"
#include "text/string_store.h"

namespace mw {

class CNetwork;
struct SPrecheckDrawing;

// What the workers need from the user interface. Every call may come from a
// worker thread. The Post* calls are fire-and-forget (a notification that
// cannot be delivered, e.g. because the view is gone, is dropped).
class IRunHost {
 public:
  virtual ~IRunHost() = default;

  // --- planning map view (WM_MAP_BUSY, WM_MAP_IDLE, WM_MAP_DRAWLINKS, WM_MAP_PROGRESS) ---
  virtual void PostMapBusy() = 0;
  virtual void PostMapIdle() = 0;
  // The view takes the block and the box (nullopt: zeros).
  virtual void PostMapDrawLinks(std::unique_ptr<_tagDrawLinksBlock> pBlock,
                                std::optional<LinkBox> box) = 0;
  virtual void PostMapProgress(int nPercent) = 0;
  // --- main window (WM_SHOW_WARNING, WM_HIDE_WARNING, WM_SHOW_NETWORK_CONFIG) ---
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
  // The simulation panel takes the ordered results and their ranks and
  // refills its list.
  virtual void HandOverResults(const SimulationResultSet& results, const ResultRanks& ranks) = 0;

  // The current network of the planning map view's document; nullptr when
  // there is no view, document or network. The run reads it (and marks its
  // first node when the planner accepts the prompt) while the panel's
  // editing is blocked by SimulationRunning.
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

// The Start command's request: where the unsorted engine result goes as soon
// as the engine returns (the simulation panel's table; may be null). Owned
// by the run worker from its start and destroyed in its end sequence.
struct SimulationRunRequest {
  SimulationResultSet* m_pResultDestination = nullptr;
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
  CSimulationThread(IRunHost& host, IRunOutput* pOutput,
                    std::unique_ptr<SimulationRunRequest> pRequest,
                    SimulateFunction fnSimulate = {}, SimulationOptions options = {});
  ~CSimulationThread();
  CSimulationThread(const CSimulationThread&) = delete;
  CSimulationThread& operator=(const CSimulationThread&) = delete;

  // Starts the thread; false when it cannot be created (the run then does
  // not happen and the request is dropped).
  bool Resume();
  // True from Resume until the thread's last step; the results are complete
  // once this reads false.
  bool IsThreadActive() const { return m_bThreadActive.load(std::memory_order_acquire); }
  void Join();

  IRunHost& Host() const { return m_host; }
  IRunOutput* Output() const { return m_pOutput; }
  // Rows in display order and their ranks; empty unless the engine returned.
  // Read only after the thread has ended.
  const SimulationResultSet& Results() const { return m_results; }
  const ResultRanks& Ranks() const { return m_ranks; }
  // What the engine kept of the rejected sets; read only after the thread
  // has ended.
  const RejectionReport& Rejected() const { return m_rejected; }
  // Whether the planner declined the aggregation prompt in this run.
  bool PromptDeclined() const { return m_bPromptDeclined; }
  // This run's stop flag and progress. Cancel and application close call
  // RequestStop; the engine runs with this control (whatever the options
  // given to the constructor name), and the end sequence clears the flag.
  CRunControl& Control() { return m_control; }
  const CRunControl& Control() const { return m_control; }

 private:
  class CEngineHost;
  void Run();
  void RunSteps(bool& bReturned);
  void DrawPrecheckView(const SPrecheckDrawing& drawing);
  bool IsCancellation(const std::exception& e) const;

  IRunHost& m_host;
  IRunOutput* m_pOutput;
  std::unique_ptr<SimulationRunRequest> m_pRequest;
  SimulateFunction m_fnSimulate;
  SimulationOptions m_options;
  SimulationResultSet m_results;
  ResultRanks m_ranks;
  RejectionReport m_rejected;
  bool m_bPromptDeclined = false;
  CRunControl m_control;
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
  void Draw(const SimulationResultSet& results, const RejectionReport& rejected);
  // No set accepted: the summary in the output pane and the best rejected
  // set's links dashed, its bottleneck links marked.
  void DrawRejected(const RejectionReport& rejected);

  std::shared_ptr<CSimulationThread> m_pRun;  // released once its results are copied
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
// brings the output pane forward, creates the request
// (destination pDestination), starts the run worker and then the drawing
// worker. nullopt also when the run worker's thread cannot be created.
std::optional<SRunWorkers> StartSimulationRun(
    IRunHost& host, IRunOutput* pOutput, SimulationResultSet* pDestination,
    SimulateFunction fnSimulate = {}, SimulationOptions options = {},
    std::chrono::milliseconds pollInterval = std::chrono::milliseconds(100));

}  // namespace mw
