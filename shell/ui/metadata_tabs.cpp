/*
 * Keeps two tabs of the lower view, a grid for a network and a form for one node, in step with the
 * project. When the planner changes tabs, the page pulls the current network or selected node
 * through the functions in m_project; ShowNode and ShowNetwork push a given object instead and
 * hold that pull back with m_bSwitching. A changed record returns through EditMetaData, which
 * wraps it in an edit for fnPerformEdit rather than writing to the node.
 */
#include "shell/ui/metadata_tabs.h"

#include "model/archive.h"
#include "model/metadata_export.h"
#include "model/network.h"
#include "model/project_edit.h"
#include "panels/grid_view.h"
#include "panels/metadata_export_dialog.h"
#include "panels/ui_text.h"
#include "runs/file_messages.h"
#include "shell/ui/tab_views.h"

namespace mw {

CMetaDataTabs::CMetaDataTabs(CBottomView* pBottomView, SProject project, QWidget* pDialogParent)
    : QObject(pBottomView),
      m_pBottomView(pBottomView),
      m_project(std::move(project)),
      m_pDialogParent(pDialogParent) {
  m_pGrid = new CGridView(this, pBottomView);
  m_pForm = new CMetaDataView(this, pBottomView);
  m_pForm->setEnabled(false);
  pBottomView->AddKeyedTab(m_pGrid, "IDS_METADATAGRID", "IDS_METADATANETWORKTIP");
  pBottomView->AddKeyedTab(m_pForm, "IDS_METADATAITEM", "IDS_METADATANODETIP");
  // Connected after both tabs are in place, so index changes caused by adding them do not reach
  // OnTabChanged.
  connect(pBottomView, &QTabWidget::currentChanged, this, &CMetaDataTabs::OnTabChanged);
}

void CMetaDataTabs::OnTabChanged(int nIndex) {
  // setCurrentWidget emits currentChanged before it returns; without this test ShowNode and
  // ShowNetwork would first load the selected node or current network and then their own argument.
  if (m_bSwitching) return;
  QWidget* pPage = m_pBottomView->widget(nIndex);
  if (pPage == m_pGrid) {
    m_pGrid->ShowNetwork(m_project.fnCurrentNetwork());
  } else if (pPage == m_pForm) {
    CNetworkNode* pNode = m_project.fnSelectedNode();
    m_pForm->setEnabled(pNode != nullptr);
    if (pNode != nullptr) m_pForm->ShowNode(pNode);
  }
}

void CMetaDataTabs::ShowNode(CNetworkNode* pNode) {
  m_bSwitching = true;
  m_pBottomView->setCurrentWidget(m_pForm);
  m_bSwitching = false;
  m_pForm->ShowNode(pNode);
  m_pForm->setEnabled(pNode != nullptr);
}

void CMetaDataTabs::ShowNetwork(CNetwork* pNetwork) {
  m_bSwitching = true;
  m_pBottomView->setCurrentWidget(m_pGrid);
  m_bSwitching = false;
  m_pGrid->ShowNetwork(pNetwork);
}

void CMetaDataTabs::DisableForm() {
  m_pForm->setEnabled(false);
}

void CMetaDataTabs::FollowEdits(CProjectNotifier* pNotifier) {
  m_pGrid->Follow(pNotifier);
  m_pForm->Follow(pNotifier);
}

void CMetaDataTabs::ViewsUpdated() {
  m_pForm->ForgetDeletedNode();
  m_pForm->ShowTitle();
  CNetwork* pNetwork = m_project.fnCurrentNetwork();
  // The same network only needs its rows refreshed; a different one, or none at all, goes through
  // ShowNetwork.
  if (pNetwork != nullptr && pNetwork == m_pGrid->Network()) {
    m_pGrid->Refresh();
  } else {
    m_pGrid->ShowNetwork(pNetwork);
  }
}

void CMetaDataTabs::ProjectReplaced() {
  m_pForm->ForgetDeletedNode();
  // Shown anew without comparing pointers, since a new network may lie at the address of the old
  // one.
  m_pGrid->ShowNetwork(m_project.fnCurrentNetwork());
}

void CMetaDataTabs::SetLanguage() {
  m_pGrid->SetLanguage();
  m_pForm->SetLanguage();
}

// Compares addresses and never reads through pNode, so the question may be asked about a node that
// has already been deleted.
bool CMetaDataTabs::IsNodeInProject(const CNetworkNode* pNode) {
  CNetworksMap* pNetworks = m_project.fnNetworks();
  if (pNode == nullptr || pNetworks == nullptr) return false;
  for (const auto& [strKey, pNetwork] : *pNetworks) {
    for (const auto& p : pNetwork->m_aNodes) {
      if (p.get() == pNode) return true;
    }
  }
  return false;
}

void CMetaDataTabs::ShowMetaDataMessage(const QString& strText) {
  m_project.fnMessage(strText);
}

void CMetaDataTabs::EditMetaData(CNetworkNode* pNode, const CMetaDataOb& record) {
  CNetwork* pNetwork = pNode->m_pNetwork;
  // The edit names its node by network and index. A node without a network, or not found in it,
  // gives -1 and the record is dropped.
  const int32_t nIndex = pNetwork ? pNetwork->IndexOfNode(pNode) : -1;
  if (nIndex < 0 || !m_project.fnPerformEdit) return;
  m_project.fnPerformEdit(MakeSetMetaData(pNetwork, nIndex, record));
}

bool CMetaDataTabs::CanExport() const {
  const CNetwork* pNetwork = m_project.fnCurrentNetwork();
  return pNetwork != nullptr && pNetwork->NodeCount() > 0;
}

void CMetaDataTabs::Export() {
  CMetaDataExportDialog dlg(m_pDialogParent, m_project.fnMessage, m_project.fnAskReplace);
  if (dlg.exec() != QDialog::Accepted || dlg.ChosenPath().isEmpty()) return;
  SMetaExport result;
  try {
    result = WriteMetaDataExport(FromQ(dlg.ChosenPath()), m_project.fnCurrentNetwork());
  } catch (const CArchiveException& e) {
    // The fixed text of this message is the same in every language; the
    // reason follows it so that the planner knows what to mend.
    m_project.fnMessage(QStringLiteral("Fehler beim Erstellen einer Text-Datei\n") +
                        ToQ(ProjectFileErrorText(FromQ(dlg.ChosenPath()), e)));
    return;
  }
  // Reached only after a successful write; names "A" and "B" are reported as "A, B" in one
  // message.
  if (!result.m_aReplacedNodes.empty()) {
    QStringList aNames;
    for (const std::string& s : result.m_aReplacedNodes) aNames << ToQ(s);
    m_project.fnMessage(
        LocalisedFormat("IDS_META_EXPORT_REPLACED", FromQ(aNames.join(QStringLiteral(", ")))));
  }
}

}  // namespace mw
