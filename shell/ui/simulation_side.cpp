/*
 * Carries a simulation run's commands and notices between the panel, the run host and the rest of
 * the main window. Start and cancel go down to the run host; its notices come back here on the
 * user-interface thread and are passed to the planning map, the navigation bar, the dialogs or the
 * simulation panel. At the pre-check the warning panel's answer goes to the waiting run, and
 * taking the warning down reads that answer back to choose the next category. The window's parts
 * are reached through the shared m_parts, and several of them may be absent, such as the planning
 * view.
 */
#include "shell/ui/simulation_side.h"

#include "controls/nav_bar.h"
#include "map/ui/ie_view.h"
#include "model/network.h"
#include "model/project_edit.h"
#include "panels/networks_bar.h"
#include "panels/simulation_bar.h"
#include "panels/ui_text.h"
#include "panels/warning_bar.h"
#include "runs/precheck.h"
#include "shell/ui/desktop_dialogs.h"
#include "shell/ui/edit_side.h"
#include "shell/ui/frame_parts.h"
#include "shell/ui/map_views.h"
#include "shell/ui/meshwright_app.h"
#include "shell/ui/meshwright_doc.h"
#include "shell/ui/preview_pane.h"
#include "shell/ui/tab_views.h"

namespace mw {

CSimulationSide::CSimulationSide(SFrameParts& parts, QObject* pParent)
    : QObject(pParent), m_parts(parts) {}

CSimulationSide::~CSimulationSide() = default;

void CSimulationSide::MapBusy() {
  // While the warning waits the planner needs the map: its weak nodes and
  // good links are the reason for the question. A busy notice of the
  // drawing worker that arrives meanwhile is not shown.
  if (m_parts.nCurrentCategory == kCategoryWarning) return;
  if (CIEView* p = m_parts.pMaps->PlanningView()) p->OnMapBusy();
}

void CSimulationSide::MapIdle() {
  if (CIEView* p = m_parts.pMaps->PlanningView()) p->OnMapIdle();
}

void CSimulationSide::MapDrawLinks(const _tagDrawLinksBlock& block,
                                   const std::optional<LinkBox>& box) {
  // Drawings for a network that has changed since the start are dropped by the run host before
  // this call, so the indices are passed on as they come.
  if (CIEView* p = m_parts.pMaps->PlanningView()) {
    p->OnMapDrawLinks(block.m_aLinks, block.m_aAggregationIndices, block.m_aHazardIndices, box);
  }
}

void CSimulationSide::MapProgress(int nPercent) {
  if (CIEView* p = m_parts.pMaps->PlanningView()) p->OnMapProgress(nPercent);
}

CNetwork* CSimulationSide::CurrentNetwork() {
  return m_parts.pDoc->GetCurrentNetwork();
}

bool CSimulationSide::IsSimulationRunning() const {
  // Without a run host the answer is false, so this can be asked at any time; starting and
  // cancelling need the host to exist.
  return m_parts.pRunHost != nullptr && m_parts.pRunHost->IsRunActive();
}

void CSimulationSide::StartSimulation() {
  m_parts.pRunHost->Start();
  // Sent even when Start returns false, so a receiver should ask IsSimulationRunning rather than
  // take the signal as a sign of a running simulation.
  emit RunStateChanged();
}

void CSimulationSide::CancelSimulation() {
  m_parts.pRunHost->Cancel();
}

IRunOutput* CSimulationSide::Output() {
  // Callers must expect nullptr: without a preview pane there is nowhere to show the output.
  return m_parts.pPreviewPane ? &m_output : nullptr;
}

std::optional<std::string> CSimulationSide::PromptResultsFileName(const std::string& strProposed) {
  const std::optional<QString> strChosen = m_parts.pDialogs->PromptResultsFile(ToQ(strProposed));
  // A cancelled dialog and an empty name both come back as no choice, so the caller has one case
  // to handle.
  if (!strChosen || strChosen->isEmpty()) return std::nullopt;
  return CMeshwrightDoc::WithDialogExtension(FromQ(*strChosen), "mwr");
}

std::string CSimulationSide::DataFolder() {
  return m_parts.pApp ? FromQ(m_parts.pApp->DataFolder()) : std::string();
}

void CSimulationSide::ShowMessage(const std::string& strText) {
  m_parts.pDialogs->ShowMessage(ToQ(strText));
}

bool CSimulationSide::HasPlanningMapView() {
  return m_parts.pMaps->PlanningView() != nullptr;
}

void CSimulationSide::ClearMapLinks() {
  m_parts.pMaps->ClearPlanningLinks();
}

void CSimulationSide::ShowOutputPane() {
  if (m_parts.pPreviewPane) m_parts.pBottomView->setCurrentWidget(m_parts.pPreviewPane);
}

void CSimulationSide::ShowWarningCategory() {
  // A run cancelled before it reached the pre-check asks nothing: it ends
  // as after "Back to planning".
  if (m_parts.pRunHost && m_parts.pRunHost->IsCancelRequested()) {
    // The run worker waits at the pre-check until it gets a decision, so leaving without one would
    // keep the cancelled run waiting.
    m_parts.pRunHost->DecidePrecheck(kDecisionBackToPlanning);
    return;
  }
  PutUpWarning();
}

void CSimulationSide::PutUpWarning() {
  CMyOutlookBar* pNavBar = m_parts.pNavBar;
  if (m_parts.pWarningBar == nullptr) {
    // Created once and kept in m_parts, so the connection below is also made once and a single
    // click gives a single decision. The slot looks up the run host at the time of the click.
    m_parts.pWarningBar = new CWarningBar(pNavBar);
    // The answer goes to the run that waits for it.
    connect(m_parts.pWarningBar, &CWarningBar::Decided, this, [this](int nDecision) {
      if (m_parts.pRunHost) m_parts.pRunHost->DecidePrecheck(nDecision);
    });
    if (m_parts.pApp) {
      for (QWidget* pChild : m_parts.pWarningBar->findChildren<QWidget*>())
        pChild->setFont(m_parts.pApp->DialogFont());
    }
  }
  // HideWarningCategory takes the panel out of the bar but keeps it, so from the second warning on
  // the panel exists while its index is negative and it has to be added again.
  int nWarning = pNavBar->IndexOf(m_parts.pWarningBar);
  if (nWarning < 0) {
    nWarning = pNavBar->AddCategory(m_parts.pWarningBar, LocalisedText("IDS_WARNINGBARTITLE"),
                                    LocalisedText("IDS_WARNING"));
  }
  // Leaves the warning as the one visible category: with four categories and the warning at index
  // 3, 0 to 2 are hidden. HideWarningCategory makes them visible again.
  for (int i = 0; i < pNavBar->CategoryCount(); ++i) pNavBar->SetCategoryVisible(i, i == nWarning);
  m_parts.pWarningBar->RefreshTexts();
  m_parts.pWarningBar->Picture()->StartAnimation();
  pNavBar->SetActiveCategory(nWarning);
  // The run's busy indicator would hide the map the planner decides on.
  if (CIEView* pView = m_parts.pMaps->PlanningView()) pView->OnMapIdle();
}

void CSimulationSide::HideWarningCategory() {
  CMyOutlookBar* pNavBar = m_parts.pNavBar;
  CWarningBar* pWarning = m_parts.pWarningBar;
  // Nothing to undo when no warning was put up or it has already been taken down, so a repeated
  // call does no harm.
  if (pWarning == nullptr || pNavBar->IndexOf(pWarning) < 0) return;
  pWarning->Picture()->StopAnimation();
  for (int i = 0; i < pNavBar->CategoryCount(); ++i) pNavBar->SetCategoryVisible(i, true);
  // The run host keeps the last run's answer after it was given, which is how the choice made in
  // the panel is known here. Any value other than kDecisionPerformNevertheless leads to the
  // networks panel.
  const int nDecision =
      m_parts.pRunHost ? m_parts.pRunHost->PrecheckDecision() : kDecisionPerformNevertheless;
  QWidget* pNext = nDecision == kDecisionPerformNevertheless
                       ? static_cast<QWidget*>(m_parts.pSimulationBar)
                       : static_cast<QWidget*>(m_parts.pNetworksBar);
  // The next category is made active while the warning is still in the bar, so the category
  // removed below is no longer the active one.
  pNavBar->SetActiveCategory(pNavBar->IndexOf(pNext));
  pNavBar->RemoveCategory(pWarning);
  // The panel stays for the next warning, out of sight.
  pWarning->setParent(pNavBar);
  pWarning->hide();
}

void CSimulationSide::RunEnded() {
  // The same signal as at the start; receivers tell the two apart by asking IsSimulationRunning,
  // which is false by now.
  emit RunStateChanged();
}

void CSimulationSide::ShowNetworkConfigCategory() {
  // Relies on the network configuration being the first category in the bar.
  m_parts.pNavBar->SetActiveCategory(0);
}

void CSimulationSide::ShowRunMessage(const std::string& strText) {
  m_parts.pDialogs->ShowMessage(ToQ(strText));
}

int CSimulationSide::AskAggregationPrompt() {
  return m_parts.pDialogs->AskAggregationNode();
}

void CSimulationSide::AggregationNodeMarked(CNetwork* /*pNetwork*/, CNetworkNode* pNode) {
  // The run marked the node itself, not through an edit.
  m_parts.pEdits->MarkChangedOutside();
  // The run host has already set the mark in the model. What is left is to flag the document as
  // modified and bring the map page and the networks panel into line.
  m_parts.pDoc->SetModifiedFlag(true);
  m_parts.pMaps->NetworkPage()->SetAggregationStatus(pNode->m_nId, true);
  m_parts.pNetworksBar->RefreshSelection();
}

void CSimulationSide::HandOverResults(std::shared_ptr<const SRunResult> pResult) {
  // The run worker waits until this returns, so the panel has the result before the run counts as
  // ended.
  m_parts.pSimulationBar->HandOverResults(std::move(pResult));
}

}  // namespace mw
