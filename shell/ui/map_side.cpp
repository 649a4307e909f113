#include "shell/ui/map_side.h"

#include <QMainWindow>
#include <QProgressBar>
#include <QStatusBar>
#include <algorithm>

#include "controls/loading_animation.h"
#include "model/network.h"
#include "model/project_edit.h"
#include "panels/networks_bar.h"
#include "panels/results_bar.h"
#include "panels/simulation_bar.h"
#include "panels/ui_text.h"
#include "shell/ui/desktop_dialogs.h"
#include "shell/ui/edit_side.h"
#include "shell/ui/frame_parts.h"
#include "shell/ui/meshwright_doc.h"
#include "shell/ui/metadata_tabs.h"
#include "shell/ui/run_host.h"

namespace mw {

namespace {
constexpr int kLoadingFrameMs = 500;
}  // namespace

CNetwork* CMapSide::CurrentNetwork() {
  return m_parts.pDoc->GetCurrentNetwork();
}
bool CMapSide::IsModified() const {
  return m_parts.pDoc->IsModified();
}
void CMapSide::SetModified(bool bModified) {
  // A change that did not go through an edit: undoing the edits before it
  // cannot give the saved project back.
  if (bModified) m_parts.pEdits->MarkChangedOutside();
  m_parts.pDoc->SetModifiedFlag(bModified);
}
bool CMapSide::PerformEdit(std::unique_ptr<CProjectEdit> pEdit) {
  const bool bDone = m_parts.pEdits->Perform(std::move(pEdit));
  emit NetworkEdited();
  return bDone;
}

void CMapSide::EnsureNetworkInTree(CNetwork* pNetwork) {
  m_parts.pNetworksBar->InsertNetworkItem(pNetwork);
  m_parts.pNetworksBar->ExpandNetwork(pNetwork);
}

bool CMapSide::IsNodeInTree(const CNetworkNode* pNode) const {
  return m_parts.pNetworksBar != nullptr && m_parts.pNetworksBar->IndexOf(pNode).isValid();
}

void CMapSide::NodePlaced(CNetwork* /*pNetwork*/, CNetworkNode* pNode) {
  m_parts.pNetworksBar->InsertNodeItem(pNode);
  emit NetworkEdited();
}

void CMapSide::NodeRemoved(CNetwork* /*pNetwork*/, CNetworkNode* pNode) {
  m_parts.pNetworksBar->RemoveNodeItem(pNode);
  if (m_parts.pMetaDataTabs && !m_parts.bClosing) m_parts.pMetaDataTabs->ViewsUpdated();
  emit NetworkEdited();
}

void CMapSide::NodeChanged(CNetwork* /*pNetwork*/, CNetworkNode* pNode) {
  m_parts.pNetworksBar->SelectNode(pNode);
  m_parts.pNetworksBar->RefreshSelection();
}

void CMapSide::NodeSelected(CNetwork* pNetwork, CNetworkNode* pNode) {
  m_parts.pNetworksBar->SelectNode(pNode);
  // With a result on the planning map a click on a node shows its route.
  if (m_parts.nCurrentCategory == kCategorySimulation && m_parts.pSimulationBar != nullptr &&
      pNetwork != nullptr) {
    const int32_t nIndex = pNetwork->IndexOfNode(pNode);
    if (nIndex >= 0) m_parts.pSimulationBar->ShowNodeRoute(static_cast<uint32_t>(nIndex));
  }
}

void CMapSide::MapGroundClicked() {
  if (m_parts.pSimulationBar != nullptr) m_parts.pSimulationBar->ClearNodeRoute();
}

std::string CMapSide::DefaultNodeName(const CNetwork* pNetwork) {
  return m_parts.pNetworksBar->MakeDefaultNodeName(pNetwork);
}

bool CMapSide::IsSimulationRunning() const {
  return m_parts.pRunHost != nullptr && m_parts.pRunHost->IsRunActive();
}

void CMapSide::PlanningMapLoaded() {
  emit MapLoaded();
  if (m_strPendingOpen.isEmpty()) return;
  const QString strPath = m_strPendingOpen;
  // The request is cleared before the attempt: a failed open resets the
  // maps, and their reload would otherwise try (and fail) again and again.
  m_strPendingOpen.clear();
  // A read the planner cancelled is no failure: the empty project stays
  // without a word.
  if (!m_parts.pDoc->OpenDocumentFile(FromQ(strPath)) && !m_parts.pDoc->OpenWasCancelled()) {
    m_parts.pDialogs->ShowMessage(LocalisedFormat("IDS_ERROR_STARTUP_DOCUMENT", FromQ(strPath)));
  }
}

void CMapSide::AnalysisMarkersLoaded() {
  if (m_parts.pResultsBar) m_parts.pResultsBar->OnAnalysisMarkersLoaded();
}

QWidget* CMapSide::MainWindow() {
  return m_parts.pWindow;
}

void CMapSide::ShowStatusText(const std::string& strText) {
  m_parts.pWindow->statusBar()->showMessage(ToQ(strText));
}

void CMapSide::SetLoadingAnimation(int32_t nFrameIntervalMs) {
  if (nFrameIntervalMs > 0) {
    m_parts.pLoading->Start(kLoadingFrameMs);
  } else {
    m_parts.pLoading->Stop();
  }
}

void CMapSide::ShowLoadProgress(int32_t nPos, int32_t nMax) {
  if (nMax < 0) {
    m_parts.pProgress->hide();
    return;
  }
  m_parts.pProgress->setRange(0, nMax);
  m_parts.pProgress->setValue(nPos < 1 ? 0 : std::min(nPos, nMax));
  m_parts.pProgress->show();
}

void CMapSide::RestoreWindowTitle() {
  emit WindowTitleLost();
}

}  // namespace mw
