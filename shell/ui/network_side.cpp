#include "shell/ui/network_side.h"

#include "model/project_edit.h"
#include "shell/ui/desktop_dialogs.h"
#include "shell/ui/edit_side.h"
#include "shell/ui/frame_parts.h"
#include "shell/ui/map_views.h"
#include "shell/ui/meshwright_doc.h"
#include "shell/ui/metadata_tabs.h"

namespace mw {

CNetworksMap* CNetworkSide::Networks() {
  return m_parts.pDoc->Networks();
}
CNetwork* CNetworkSide::CurrentNetwork() {
  return m_parts.pDoc->GetCurrentNetwork();
}
void CNetworkSide::SetCurrentNetwork(CNetwork* pNetwork) {
  m_parts.pDoc->SetCurrentNetwork(pNetwork);
  emit NetworkEdited();
}
void CNetworkSide::SetModifiedFlag(bool bModified) {
  // A change that did not go through an edit: undoing the edits before it
  // cannot give the saved project back.
  if (bModified) m_parts.pEdits->MarkChangedOutside();
  m_parts.pDoc->SetModifiedFlag(bModified);
  emit NetworkEdited();
}
bool CNetworkSide::PerformEdit(std::unique_ptr<CProjectEdit> pEdit) {
  const bool bDone = m_parts.pEdits->Perform(std::move(pEdit));
  // The first application is announced by no notifier signal: the metadata
  // views follow it here (a renamed node's title, the grid's rows).
  if (bDone && m_parts.pMetaDataTabs && !m_parts.bClosing) m_parts.pMetaDataTabs->ViewsUpdated();
  emit NetworkEdited();
  return bDone;
}
void CNetworkSide::UpdateAllViews() {
  if (m_parts.pMetaDataTabs && !m_parts.bClosing) m_parts.pMetaDataTabs->ViewsUpdated();
  emit NetworkEdited();
}
bool CNetworkSide::IsMapReady() const {
  return m_parts.pMaps->IsMapReady();
}
INetworkMapPage* CNetworkSide::PlanningMap() {
  return m_parts.pMaps->NetworkPage();
}
void CNetworkSide::ShowNodeMetaData(CNetworkNode* pNode) {
  m_parts.pMetaDataTabs->ShowNode(pNode);
}
void CNetworkSide::ShowNetworkMetaData(CNetwork* pNetwork) {
  m_parts.pMetaDataTabs->ShowNetwork(pNetwork);
}
void CNetworkSide::DisableNodeMetaData() {
  m_parts.pMetaDataTabs->DisableForm();
}
bool CNetworkSide::ConfirmDeletion(const QString& strQuestion) {
  return m_parts.pDialogs->ConfirmDeletion(strQuestion);
}

}  // namespace mw
