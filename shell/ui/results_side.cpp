/*
 * Answers the results panel's requests by passing them to the document, maps, dialogs and output
 * pane held in m_parts. The main path is ShowLoadedNetwork, which splits a loaded network into one
 * object for the analysis view and a copy for the document, then brings panel and map to the
 * front. The analysis view may not exist yet, so calls that go through AnalysisView() test for it
 * first.
 */
#include "shell/ui/results_side.h"

#include "controls/nav_bar.h"
#include "map/ui/ie_view.h"
#include "model/network.h"
#include "panels/results_bar.h"
#include "panels/results_view.h"
#include "panels/ui_text.h"
#include "shell/ui/desktop_dialogs.h"
#include "shell/ui/frame_parts.h"
#include "shell/ui/map_views.h"
#include "shell/ui/meshwright_doc.h"
#include "shell/ui/preview_pane.h"
#include "shell/ui/tab_views.h"
#include "text/output_text.h"
#include "text/string_store.h"

namespace mw {

CNetwork* CResultsSide::CurrentProjectNetwork() {
  // Never the network GetCurrentNetwork would create for an empty project.
  CNetworksMap* pNetworks = m_parts.pDoc->Networks();
  return pNetworks != nullptr && !pNetworks->IsEmpty() ? m_parts.pDoc->GetCurrentNetwork()
                                                       : nullptr;
}

bool CResultsSide::SaveModified() {
  return m_parts.pDoc->SaveModified();
}

// Asks nothing itself: the save-changes question is the separate call SaveModified, which belongs
// before this one.
void CResultsSide::ResetProject() {
  m_parts.pDoc->OnNewDocument();
}

IResultsMapPage* CResultsSide::PlanningResultsPage() {
  return m_parts.pMaps->PlanningResults();
}

bool CResultsSide::IsPlanningMapReady() const {
  return m_parts.pMaps->IsMapReady();
}

void CResultsSide::ShowPlanningMapTab() {
  // The planning map has to stay the first page of the upper view for this index to hold.
  m_parts.pTopView->setCurrentIndex(0);
}

IResultsMapPage* CResultsSide::AnalysisResultsPage() {
  return m_parts.pMaps->AnalysisResults();
}

const CNetwork* CResultsSide::AnalysisNetwork() {
  CIEView* pView = m_parts.pMaps->AnalysisView();
  return pView != nullptr ? pView->ShownNetwork() : nullptr;
}

// Ownership passes to the caller, who can hand the network back through RestoreAnalysisNetwork;
// null when there is no view.
std::unique_ptr<CNetwork> CResultsSide::TakeAnalysisNetwork() {
  CIEView* pView = m_parts.pMaps->AnalysisView();
  return pView != nullptr ? pView->TakeOwnNetwork() : nullptr;
}

void CResultsSide::RestoreAnalysisNetwork(std::unique_ptr<CNetwork> pNetwork) {
  // Without a view the parameter keeps ownership, and the network is destroyed on return.
  if (CIEView* pView = m_parts.pMaps->AnalysisView()) pView->SetOwnNetwork(std::move(pNetwork));
}

void CResultsSide::ShowLoadedNetwork(std::unique_ptr<CNetwork> pNetwork) {
  // The analysis map owns the network read from the file; the project gets
  // a copy, so that editing or replacing the project never leaves the map
  // with a dangling network (and the other way round).
  std::unique_ptr<CNetwork> pProjectCopy = CopyNetwork(*pNetwork);
  // Noted before EnsureAnalysisView, because afterwards a view just created cannot be told from
  // one that was already there.
  const bool bExisted = m_parts.pMaps->AnalysisView() != nullptr;
  CIEView* pView = m_parts.pMaps->EnsureAnalysisView();
  if (pView != nullptr) pView->SetOwnNetwork(std::move(pNetwork));
  m_parts.pDoc->AdoptNetwork(std::move(pProjectCopy));
  m_parts.pNavBar->SetActiveCategory(m_parts.pNavBar->IndexOf(m_parts.pResultsBar));
  if (pView != nullptr) {
    m_parts.pTopView->setCurrentWidget(pView);
    // A new view loads its page on its own; an existing one starts again.
    // Once loaded it places the markers and the panel shows row 0.
    if (bExisted) {
      pView->DeleteAllMarkers();
      pView->ReloadMap();
    }
  }
  // Emitted last, when document and view already hold their networks, and also when no view could
  // be had.
  emit NetworkShown();
}

std::optional<std::string> CResultsSide::PromptFile(const QString& strTitle,
                                                    const QString& strFilter,
                                                    const QString& strSuffix,
                                                    const QString& strAccept) {
  const std::optional<QString> strChosen =
      m_parts.pDialogs->PromptAnalysisFile(strTitle, strFilter, strSuffix, strAccept);
  // A cancelled dialog and an empty path both become nullopt, so callers have one case to test.
  if (!strChosen || strChosen->isEmpty()) return std::nullopt;
  return FromQ(*strChosen);
}

std::optional<std::string> CResultsSide::ChooseDiFile() {
  std::string strTitle, strFilter;
  LoadStringResource(res::IDS_DAGINFO_OPEN, strTitle);
  LoadStringResource(res::IDS_DAGINFO_FILTER, strFilter);
  return PromptFile(ToQ(strTitle), ToQ(strFilter), QStringLiteral("csv"), QString());
}

std::optional<std::string> CResultsSide::ChooseResultsFile() {
  std::string strFilter;
  LoadStringResource(res::IDS_RESULTS_FILTER, strFilter);
  return PromptFile(LocalisedText("MY_IDS_OPENFILE"), ToQ(strFilter), QStringLiteral("mwr"),
                    LocalisedText("MY_IDS_OPENFILE"));
}

void CResultsSide::ShowMessage(const std::string& strText) {
  m_parts.pDialogs->ShowMessage(ToQ(strText));
}

// The groups belong to the output text model, not to the pane; null tells the caller that no pane
// is there to show them.
COutputGroups* CResultsSide::OutputPane() {
  return m_parts.pPreviewPane != nullptr ? &OutputGroups() : nullptr;
}

void CResultsSide::RefreshOutput() {
  // Runs at once on the calling thread, so it is for the user-interface thread; PostRefresh of the
  // pane serves other threads.
  if (m_parts.pPreviewPane) m_parts.pPreviewPane->RefreshOutput();
}

}  // namespace mw
