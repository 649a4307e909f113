#pragma once
// A recording host and output pane for the run driver, a small network and
// result tables to run against.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "model/network.h"
#include "runs/precheck.h"
#include "runs/run_driver.h"
#include "text/output_text.h"

namespace mw::test {

// One drawing as a map view would receive it.
struct SDrawing {
  CQXDrawLinkArray m_aLinks;
  std::vector<int32_t> m_aAggregation;
  std::vector<int32_t> m_aHazards;
  std::optional<LinkBox> m_box;
};

// Records every call in order ("busy", "idle", "draw", "progress 40",
// "warning", "hide warning", "network config", "message <text>", "prompt",
// "handover <rows>"). Thread-safe: the workers call it from their threads.
class CRecordingRunHost : public IRunHost {
 public:
  void PostMapBusy() override { Record("busy"); }
  void PostMapIdle() override {
    std::lock_guard lock(m_mutex);
    m_aEvents.push_back("idle");
    m_aRunningAtIdle.push_back(WatchedIsActive());
  }
  void PostMapDrawLinks(std::unique_ptr<_tagDrawLinksBlock> pBlock,
                        std::optional<LinkBox> box) override {
    std::lock_guard lock(m_mutex);
    m_aEvents.push_back("draw");
    m_aDrawings.push_back(
        {pBlock->m_aLinks, pBlock->m_aAggregationIndices, pBlock->m_aHazardIndices, box});
  }
  void PostMapProgress(int nPercent) override { Record("progress " + std::to_string(nPercent)); }
  void PostShowWarning() override {
    Record("warning");
    std::function<void()> fn;
    {
      std::lock_guard lock(m_mutex);
      fn = m_fnOnWarning;
    }
    if (fn) fn();
  }
  void PostHideWarning() override { Record("hide warning"); }
  void PostShowNetworkConfig() override {
    std::lock_guard lock(m_mutex);
    m_aEvents.push_back("network config");
    const CSimulationThread* pRun = m_pWatched.load();
    m_bCancelAtNetworkConfig = pRun != nullptr && pRun->Control().StopRequested();
  }
  void ShowMessage(const std::string& strText) override { Record("message " + strText); }
  int AskAggregationPrompt() override {
    Record("prompt");
    return m_nPromptAnswer;
  }
  void HandOverResults(std::shared_ptr<const SRunResult> pResult) override {
    std::lock_guard lock(m_mutex);
    m_aEvents.push_back("handover " + std::to_string(pResult->m_results.n_rows));
    m_handedResults = pResult->m_results;
    m_handedRanks = pResult->m_ranks;
    m_pHanded = std::move(pResult);
    m_bRunningAtHandOver = WatchedIsActive();
  }
  CNetwork* CurrentNetwork() override { return m_pNetwork; }
  bool HasPlanningMapView() override { return m_bHasView; }
  void ClearMapLinks() override { Record("clear links"); }
  void ShowOutputPane() override { Record("show output"); }

  std::vector<std::string> Events() const {
    std::lock_guard lock(m_mutex);
    return m_aEvents;
  }
  size_t Count(const std::string& strEvent) const {
    const auto aEvents = Events();
    return static_cast<size_t>(std::count(aEvents.begin(), aEvents.end(), strEvent));
  }

  CNetwork* m_pNetwork = nullptr;
  bool m_bHasView = true;
  int m_nPromptAnswer = 1;
  std::function<void()> m_fnOnWarning;
  // The run whose state the recordings note and that the tests answer
  // (set before its Resume; it must outlive the calls).
  std::atomic<CSimulationThread*> m_pWatched{nullptr};

  mutable std::mutex m_mutex;
  std::vector<std::string> m_aEvents;
  std::vector<SDrawing> m_aDrawings;
  std::vector<bool> m_aRunningAtIdle;
  bool m_bCancelAtNetworkConfig = true;
  bool m_bRunningAtHandOver = false;
  std::shared_ptr<const SRunResult> m_pHanded;
  SimulationResultSet m_handedResults;
  ResultRanks m_handedRanks;

 private:
  bool WatchedIsActive() const {
    const CSimulationThread* pRun = m_pWatched.load();
    return pRun != nullptr && pRun->IsThreadActive();
  }
  void Record(std::string strEvent) {
    std::lock_guard lock(m_mutex);
    m_aEvents.push_back(std::move(strEvent));
  }
};

// One output entry with its arguments as texts.
struct SOutputEntry {
  int m_nGroup;
  bool m_bLocalised;
  int32_t m_nResourceId;
  std::vector<std::string> m_aArgs;
  bool operator==(const SOutputEntry&) const = default;
};

class CRecordingRunOutput : public IRunOutput {
 public:
  void ClearGroup(int nGroup) override {
    std::lock_guard lock(m_mutex);
    m_aCalls.push_back("clear " + std::to_string(nGroup));
    m_aEntries.clear();
  }
  void AddEntry(int nGroup, bool bLocalised, int32_t nResourceId,
                const std::vector<CFormatArg>& aArgs) override {
    std::lock_guard lock(m_mutex);
    m_aCalls.push_back("add");
    SOutputEntry entry{nGroup, bLocalised, nResourceId, {}};
    for (const CFormatArg& a : aArgs) entry.m_aArgs.push_back(a.AsText());
    m_aEntries.push_back(std::move(entry));
  }
  void Refresh() override {
    std::lock_guard lock(m_mutex);
    m_aCalls.push_back("refresh");
  }
  std::vector<SOutputEntry> Entries() const {
    std::lock_guard lock(m_mutex);
    return m_aEntries;
  }
  std::vector<std::string> Calls() const {
    std::lock_guard lock(m_mutex);
    return m_aCalls;
  }

 private:
  mutable std::mutex m_mutex;
  std::vector<std::string> m_aCalls;
  std::vector<SOutputEntry> m_aEntries;  // since the last clear
};

inline constexpr double kInf = std::numeric_limits<double>::infinity();

// A network of n nodes named "A", "B", ... on a small grid, none marked.
inline std::unique_ptr<CNetwork> MakeNetwork(int n) {
  auto pNet = std::make_unique<CNetwork>();
  pNet->m_strName = "Net";
  pNet->m_nDataRate = 100;
  for (int i = 0; i < n; ++i) {
    CNetworkNode* pNode =
        pNet->PlaceNode(i, 48.0 + 0.001 * (i % 3), 9.0 + 0.001 * i, 134.4 + 0.001 * i, 88.0);
    pNode->m_strName = std::string(1, static_cast<char>('A' + i));
  }
  return pNet;
}

// One result row: aggregation set, metrics, flows, final longest queue.
inline void SetRow(SimulationResultSet& table, arma::uword r, const arma::rowvec& aps,
                   const arma::mat& M, const arma::mat& F, double dQueue) {
  table.Cell(r, kResultApIndices) = arma::mat(aps);
  table.Cell(r, kResultLinkMetrics) = M;
  table.Cell(r, kResultLinkFlows) = F;
  table.Cell(r, kResultFinalLongestQueue) = arma::mat(1, 1, arma::fill::value(dQueue));
}

// n x n metrics (all good, 1.5) with +inf on the diagonal and a flow from
// node 1 to node 0.
inline arma::mat GoodMetrics(arma::uword n) {
  arma::mat M(n, n, arma::fill::value(1.5));
  M.diag().fill(kInf);
  return M;
}
inline arma::mat OneFlow(arma::uword n) {
  arma::mat F(n, n, arma::fill::zeros);
  F(0, 1) = 50.0;
  return F;
}

// A gate a fake engine waits at until the test opens it.
class CGate {
 public:
  void Open() {
    {
      std::lock_guard lock(m_mutex);
      m_bOpen = true;
    }
    m_cv.notify_all();
  }
  void Wait() {
    std::unique_lock lock(m_mutex);
    m_cv.wait(lock, [this] { return m_bOpen; });
  }
  // False when the gate is still closed after the timeout.
  bool WaitFor(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    return m_cv.wait_for(lock, timeout, [this] { return m_bOpen; });
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_bOpen = false;
};

class RunDriverTest : public ::testing::Test {
 protected:
  // Starts a run with the fake engine and waits for both workers to end.
  std::optional<SRunWorkers> RunToEnd(SimulateFunction fn) {
    std::optional<SRunWorkers> workers =
        StartSimulationRun(m_host, &m_output, std::move(fn), {}, std::chrono::milliseconds(1));
    if (workers) {
      workers->m_pDraw->Join();
      workers->m_pRun->Join();
    }
    return workers;
  }
  // Runs a run worker alone (no drawing worker) to its end; the host
  // watches it from before its thread starts.
  std::shared_ptr<CSimulationThread> RunWatchedWorker(SimulateFunction fn) {
    auto pRun = std::make_shared<CSimulationThread>(m_host, &m_output, std::move(fn));
    m_host.m_pWatched = pRun.get();
    EXPECT_TRUE(pRun->Resume());
    pRun->Join();
    return pRun;
  }
  // Both workers of a run, as the Start command starts them once its checks
  // have passed, the host watching the run; waits for both to end.
  SRunWorkers RunWatchedToEnd(SimulateFunction fn, SimulationOptions options = {}) {
    SRunWorkers workers;
    workers.m_pRun =
        std::make_shared<CSimulationThread>(m_host, &m_output, std::move(fn), std::move(options));
    m_host.m_pWatched = workers.m_pRun.get();
    workers.m_pDraw =
        std::make_unique<CDrawLinksThread>(workers.m_pRun, std::chrono::milliseconds(1));
    EXPECT_TRUE(workers.m_pRun->Resume());
    EXPECT_TRUE(workers.m_pDraw->Resume());
    workers.m_pDraw->Join();
    workers.m_pRun->Join();
    return workers;
  }

  CRecordingRunHost m_host;
  CRecordingRunOutput m_output;
};

}  // namespace mw::test
