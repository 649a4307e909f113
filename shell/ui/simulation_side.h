#pragma once
// CSimulationSide: the simulation panel's host and the window the run host
// reaches. Starts and cancels runs, draws their progress and results on the
// planning map, and shows the robustness warning in the navigation bar
// while a run waits for the planner's answer. User-interface thread only.
#include <QObject>

#include "panels/simulation_bar_host.h"
#include "shell/ui/run_host.h"

namespace mw {

struct SFrameParts;

class CSimulationSide : public QObject, public ISimulationBarHost, public IRunWindow {
  Q_OBJECT
 public:
  explicit CSimulationSide(SFrameParts& parts, QObject* pParent = nullptr);
  ~CSimulationSide() override;

  // --- planning map (IResultMap of both) ---
  void MapBusy() override;
  void MapIdle() override;
  void MapDrawLinks(const _tagDrawLinksBlock& block, const std::optional<LinkBox>& box) override;
  void MapProgress(int nPercent) override;

  // --- both ---
  CNetwork* CurrentNetwork() override;

  // --- ISimulationBarHost ---
  bool IsSimulationRunning() const override;
  void StartSimulation() override;
  void CancelSimulation() override;
  IRunOutput* Output() override;
  std::optional<std::string> PromptResultsFileName(const std::string& strProposed) override;
  std::string DataFolder() override;
  void ShowMessage(const std::string& strText) override;

  // --- IRunWindow ---
  bool HasPlanningMapView() override;
  void ClearMapLinks() override;
  void ShowOutputPane() override;
  // The warning category appears (created on first use) and becomes
  // active; the other categories are hidden meanwhile. A run cancelled
  // before it reached the pre-check asks nothing.
  void ShowWarningCategory() override;
  // The other categories return; the simulation category becomes active
  // after "Perform nevertheless", the network configuration after "Back to
  // planning"; the warning category goes.
  void HideWarningCategory() override;
  void RunEnded() override;
  void ShowNetworkConfigCategory() override;
  void ShowRunMessage(const std::string& strText) override;
  int AskAggregationPrompt() override;
  void AggregationNodeMarked(CNetwork* pNetwork, CNetworkNode* pNode) override;
  void HandOverResults(std::shared_ptr<const SRunResult> pResult) override;

 signals:
  // A run started or its last notice arrived.
  void RunStateChanged();

 private:
  void PutUpWarning();

  SFrameParts& m_parts;
  CSharedRunOutput m_output;
};

}  // namespace mw
