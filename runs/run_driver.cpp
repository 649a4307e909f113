#include "runs/run_driver.h"

#include <exception>
#include <system_error>
#include <utility>

#include "engine/debug_output.h"
#include "model/network.h"
#include "model/node_position.h"
#include "resources/string_table.h"
#include "runs/build_input.h"
#include "runs/precheck.h"
#include "runs/rejection_summary.h"
#include "text/output_text.h"

namespace mw {

// ---------------------------------------------------------------------------
// CSharedRunOutput

void CSharedRunOutput::ClearGroup(int nGroup) {
  OutputGroups().ClearOutputGroup(nGroup);
}

void CSharedRunOutput::AddEntry(int nGroup, bool bLocalised, int32_t nResourceId,
                                const std::vector<CFormatArg>& aArgs) {
  OutputGroups().AddOutputEntry(nGroup, bLocalised, nResourceId, aArgs);
}

void CSharedRunOutput::Refresh() {
  RefreshOutput();
}

// ---------------------------------------------------------------------------
// The engine's callbacks, on the run worker's thread.

class CSimulationThread::CEngineHost : public IEngineHost {
 public:
  CEngineHost(CSimulationThread& run, IRunHost& host, CRunControl& control)
      : m_run(run), m_host(host), m_control(control) {}

  void BusyOn() override { m_host.PostMapBusy(); }
  void ReportProgress(int nPercent) override {
    // The engine has stored it already; an engine function of a test may
    // not have.
    m_control.SetProgress(nPercent);
    m_host.PostMapProgress(nPercent);
  }
  void ShowWarning() override { m_host.PostShowWarning(); }
  void HideWarning() override { m_host.PostHideWarning(); }
  int WaitForDecision() override {
    std::unique_lock lock(m_run.m_decisionMutex);
    m_run.m_decisionGiven.wait(lock, [this] { return m_run.m_decision.has_value(); });
    return *m_run.m_decision;
  }

 private:
  CSimulationThread& m_run;
  IRunHost& m_host;
  CRunControl& m_control;
};

// ---------------------------------------------------------------------------
// CSimulationThread

CSimulationThread::CSimulationThread(IRunHost& host, IRunOutput* pOutput,
                                     SimulateFunction fnSimulate, SimulationOptions options)
    : m_host(host),
      m_pOutput(pOutput),
      m_fnSimulate(std::move(fnSimulate)),
      m_options(std::move(options)) {
  if (!m_fnSimulate) {
    m_fnSimulate = [](const SimulationInput& input, IEngineHost& engineHost,
                      const SimulationOptions& opts) {
      return simulateNetwork(input, engineHost, opts);
    };
  }
}

CSimulationThread::~CSimulationThread() {
  Join();
}

const SimulationResultSet& CSimulationThread::Results() const {
  static const SimulationResultSet kNone;
  return m_pResult ? m_pResult->m_results : kNone;
}

bool CSimulationThread::Resume() {
  if (m_thread.joinable()) return false;
  // The stop flag is this run's own, so an earlier run's Cancel cannot
  // reach it; and the worker never clears it before the engine starts, so
  // a Cancel pressed while it builds the input or waits at the prompt still
  // reaches the engine.
  m_bThreadActive.store(true, std::memory_order_release);
  try {
    m_thread = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    m_bThreadActive.store(false, std::memory_order_release);
    return false;
  }
  return true;
}

void CSimulationThread::Join() {
  if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

void CSimulationThread::DecidePrecheck(int nDecision) {
  {
    std::lock_guard lock(m_decisionMutex);
    m_decision = nDecision;
  }
  m_decisionGiven.notify_all();
}

int CSimulationThread::PrecheckDecision() const {
  std::lock_guard lock(m_decisionMutex);
  return m_decision.value_or(kDecisionPerformNevertheless);
}

// A cancellation is told by its type; any error of a run that was asked to
// stop is the consequence of that request and is not shown either.
bool CSimulationThread::IsCancellation(const std::exception& e) const {
  return dynamic_cast<const CUserCancel*>(&e) != nullptr || m_control.StopRequested();
}

void CSimulationThread::Run() {
  bool bReturned = false;
  try {
    RunSteps(bReturned);
  } catch (const std::exception& e) {
    // A failure outside the engine call (building the input, ordering the
    // rows): shown like an engine error; nothing reaches the panel.
    if (!IsCancellation(e)) m_host.ShowMessage(e.what());
    m_pResult.reset();
  } catch (...) {
    m_pResult.reset();
  }

  // End sequence, in this order, on every path. The run counts as going
  // on until its thread's last step: the drawing worker and the run host
  // read the result only once IsThreadActive() is false.
  m_host.PostMapIdle();
  m_control.ClearStop();
  if (m_bPromptDeclined) m_host.PostShowNetworkConfig();
  m_bThreadActive.store(false, std::memory_order_release);
  m_host.PostRunEnded();
}

void CSimulationThread::RunSteps(bool& bReturned) {
  m_host.PostMapBusy();

  CNetwork* pNetwork = m_host.CurrentNetwork();
  if (pNetwork == nullptr || pNetwork->NodeCount() == 0) {
    m_host.ShowMessage(LoadLocalisedString(res::IDS_NONODES));
    return;
  }

  SimulationInput input = BuildSimulationInput(*pNetwork);
  debugOutputMatrix("nodePositions", input.nodePositions);
  debugOutputMatrix("nodeAttenuations", arma::mat(input.nodeAttenuations));

  bool bAnyAggregation = false;
  for (const auto& pNode : pNetwork->m_aNodes)
    bAnyAggregation = bAnyAggregation || pNode->m_bAggregation;
  if (!bAnyAggregation) {
    if (m_host.AskAggregationPrompt() != 1) {
      m_bPromptDeclined = true;
      return;
    }
    // In the model itself, so the mark stays in the project.
    pNetwork->m_aNodes.front()->m_bAggregation = true;
  }

  std::vector<arma::uword> aAggregation;
  for (size_t i = 0; i < pNetwork->NodeCount(); ++i) {
    if (pNetwork->m_aNodes[i]->m_bAggregation) aAggregation.push_back(i);
  }
  input.aggregationIndices = arma::urowvec(aAggregation);

  CEngineHost engineHost(*this, m_host, m_control);
  SimulationOptions options = m_options;
  options.pControl = &m_control;
  if (!options.pRejected) options.pRejected = &m_rejected;
  if (!options.precheck) {
    options.precheck = MakePrecheckFunction(
        engineHost, [this](const SPrecheckDrawing& drawing) { DrawPrecheckView(drawing); },
        pNetwork, &m_precheck);
  }

  SimulationResultSet results;
  try {
    results = m_fnSimulate(input, engineHost, options);
    bReturned = true;
  } catch (const std::exception& e) {
    if (!IsCancellation(e)) m_host.ShowMessage(e.what());
    return;
  }

  // The whole value is built here, on this thread, before anyone sees it.
  auto pResult = std::make_shared<SRunResult>();
  pResult->m_results = OrderResultRows(results);
  pResult->m_ranks = ComputeResultRanks(pResult->m_results);
  pResult->m_settings = {input.channelBandwidth, input.dataRate, input.minSetSize, input.maxSetSize,
                         options.nThreads};
  pResult->m_pNetwork = CopyNetwork(*pNetwork);
  // The cut of this run's own pre-check, written on this thread.
  pResult->m_aMinCut = m_precheck.m_aCut;
  pResult->m_rejected = m_rejected;
  m_pResult = pResult;
  m_host.HandOverResults(std::move(pResult));
}

// The planning map while the robustness warning waits: the report is
// emptied, the run's aggregation nodes are marked at once, then the good
// links are drawn grey with the weak nodes as hazards.
void CSimulationThread::DrawPrecheckView(const SPrecheckDrawing& drawing) {
  if (m_pOutput) {
    m_pOutput->ClearGroup(kOutputGroupPlanning);
    m_pOutput->AddEntry(kOutputGroupPlanning, false, 0, {CFormatArg(std::string())});
    m_pOutput->Refresh();
  }
  auto pMarks = std::make_unique<_tagDrawLinksBlock>();
  pMarks->m_aAggregationIndices = drawing.m_block.m_aAggregationIndices;
  m_host.PostMapDrawLinks(std::move(pMarks), std::nullopt);
  m_host.PostMapDrawLinks(std::make_unique<_tagDrawLinksBlock>(drawing.m_block), drawing.m_box);
}

// ---------------------------------------------------------------------------
// CDrawLinksThread

CDrawLinksThread::CDrawLinksThread(std::shared_ptr<CSimulationThread> pRun,
                                   std::chrono::milliseconds pollInterval)
    : m_pRun(std::move(pRun)),
      m_host(m_pRun->Host()),
      m_pOutput(m_pRun->Output()),
      m_pollInterval(pollInterval) {}

CDrawLinksThread::~CDrawLinksThread() {
  Join();
}

bool CDrawLinksThread::Resume() {
  if (m_thread.joinable()) return false;
  m_bThreadActive.store(true, std::memory_order_release);
  try {
    m_thread = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    m_bThreadActive.store(false, std::memory_order_release);
    return false;
  }
  return true;
}

void CDrawLinksThread::Join() {
  if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

void CDrawLinksThread::Run() {
  m_host.PostMapBusy();
  while (m_pRun->IsThreadActive()) std::this_thread::sleep_for(m_pollInterval);

  // The run worker's thread has ended: its result is complete and never
  // changes. Letting go of the worker frees it (its destructor joins the
  // finished thread).
  const std::shared_ptr<const SRunResult> pResult = m_pRun->Result();
  m_pRun.reset();

  try {
    Draw(pResult.get());
  } catch (const std::exception&) {
    // A result that no longer fits the current network (nodes removed
    // meanwhile) is not drawn.
  }
  // The busy indicator of step one may reach the map after the run worker's
  // idle notice (a run that ends at once); this takes it away again.
  m_host.PostMapIdle();
  m_bThreadActive.store(false, std::memory_order_release);
}

void CDrawLinksThread::Draw(const SRunResult* pResult) {
  const CNetwork* pNetwork = pResult ? pResult->m_pNetwork.get() : nullptr;
  if (pResult == nullptr || pResult->m_results.n_rows == 0 ||
      pResult->m_results.n_cols < kResultColumns) {
    m_host.PostMapDrawLinks(std::make_unique<_tagDrawLinksBlock>(), kEmptyLinkBox);
    if (m_pOutput) {
      m_pOutput->ClearGroup(kOutputGroupPlanning);
      m_pOutput->AddEntry(kOutputGroupPlanning, true, res::IDS_NETWORKUNREALISABLE, {});
      m_pOutput->Refresh();
    }
    if (pNetwork != nullptr) DrawRejected(pResult->m_rejected, *pNetwork);
    return;
  }
  if (pNetwork == nullptr) return;

  const SimulationResultSet& results = pResult->m_results;

  const arma::mat& apIndices = results(0, kResultApIndices);
  const arma::mat& M = results(0, kResultLinkMetrics);
  const arma::mat& F = results.LinkFlows(0);
  std::vector<int32_t> aAggregation;
  for (const double d : apIndices) aAggregation.push_back(static_cast<int32_t>(d));

  if (m_pOutput) {
    std::string strNames = ": ";
    for (size_t k = 0; k < aAggregation.size(); ++k) {
      if (k > 0) strNames += ", ";
      const int32_t n = aAggregation[k];
      if (n >= 0 && static_cast<size_t>(n) < pNetwork->NodeCount())
        strNames += pNetwork->m_aNodes[n]->m_strName;
    }
    m_pOutput->ClearGroup(kOutputGroupPlanning);
    m_pOutput->AddEntry(kOutputGroupPlanning, true, res::IDS_OUTPUTPANE_TEXT,
                        {CFormatArg(1), CFormatArg(static_cast<int64_t>(results.n_rows)),
                         CFormatArg(static_cast<int64_t>(pResult->m_aMinCut.size()))});
    m_pOutput->AddEntry(kOutputGroupPlanning, false, 0, {CFormatArg(strNames)});
    m_pOutput->Refresh();
  }

  auto pMarks = std::make_unique<_tagDrawLinksBlock>();
  pMarks->m_aAggregationIndices = aAggregation;
  m_host.PostMapDrawLinks(std::move(pMarks), std::nullopt);

  if (!PassesPacketRepetitionCheck(M, F) && m_pOutput) {
    m_pOutput->ClearGroup(kOutputGroupPlanning);
    m_pOutput->AddEntry(kOutputGroupPlanning, true, res::IDS_HIGHPACKETCOUNT, {});
    m_pOutput->Refresh();
    return;
  }

  auto pBlock = std::make_unique<_tagDrawLinksBlock>();
  pBlock->m_aLinks = BuildResultLinks(M, F, *pNetwork, 1.0);
  pBlock->m_aAggregationIndices = std::move(aAggregation);
  m_host.PostMapDrawLinks(std::move(pBlock), NetworkBoundingBox(*pNetwork));
}

void CDrawLinksThread::DrawRejected(const RejectionReport& rejected, const CNetwork& network) {
  const CNetwork* pNetwork = &network;
  if (rejected.best.empty()) return;
  if (m_pOutput) {
    const auto name = [pNetwork](arma::uword n) {
      return n < pNetwork->NodeCount() ? pNetwork->m_aNodes[n]->m_strName : std::to_string(n);
    };
    uint64_t nSets = rejected.nRejected;
    // One line each, below the "no simulation results" text: the pane
    // joins its entries as they stand.
    for (const std::string& strLine : RejectionSummaryLines(rejected, nSets, name)) {
      m_pOutput->AddEntry(kOutputGroupPlanning, false, 0, {CFormatArg("\r\n" + strLine)});
    }
    m_pOutput->Refresh();
  }
  if (rejected.hopPredecessors.n_elem > pNetwork->NodeCount()) return;
  std::vector<std::pair<uint32_t, uint32_t>> aBottlenecks;
  for (const BacklogLink& l : rejected.backlogLinks) {
    aBottlenecks.emplace_back(static_cast<uint32_t>(l.nTransmitter),
                              static_cast<uint32_t>(l.nReceiver));
  }
  auto pBlock = std::make_unique<_tagDrawLinksBlock>();
  pBlock->m_aLinks = BuildRejectedLinks(rejected.LinkFlows(), *pNetwork, aBottlenecks);
  for (const arma::uword a : rejected.best.front().apSet)
    pBlock->m_aAggregationIndices.push_back(static_cast<int32_t>(a));
  m_host.PostMapDrawLinks(std::move(pBlock), NetworkBoundingBox(*pNetwork));
}

// ---------------------------------------------------------------------------
// Start

std::optional<SRunWorkers> StartSimulationRun(IRunHost& host, IRunOutput* pOutput,
                                              SimulateFunction fnSimulate,
                                              SimulationOptions options,
                                              std::chrono::milliseconds pollInterval) {
  const CNetwork* pNetwork = host.CurrentNetwork();
  if (!host.HasPlanningMapView() || pOutput == nullptr || pNetwork == nullptr ||
      pNetwork->NodeCount() == 0) {
    host.ShowMessage(LoadLocalisedString(res::IDS_NONODES));
    return std::nullopt;
  }
  // Refused before anything changes on the map: a node whose position is no
  // place on the earth has no distances to its neighbours.
  if (const std::optional<size_t> nNode = FirstImpossibleNode(*pNetwork)) {
    host.ShowMessage(ImpossiblePositionText(*pNetwork, *nNode));
    return std::nullopt;
  }
  host.ClearMapLinks();
  host.ShowOutputPane();

  SRunWorkers workers;
  workers.m_pRun =
      std::make_shared<CSimulationThread>(host, pOutput, std::move(fnSimulate), std::move(options));
  if (!workers.m_pRun->Resume()) return std::nullopt;
  workers.m_pDraw = std::make_unique<CDrawLinksThread>(workers.m_pRun, pollInterval);
  workers.m_pDraw->Resume();
  return workers;
}

}  // namespace mw
