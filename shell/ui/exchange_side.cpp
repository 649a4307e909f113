/*
 * Moves network data between the project and files. An import reads a CSV file and passes its text
 * to the import dialog, which works through the host methods: they give the current network, check
 * and propose names, and place the nodes as one undoable edit. The exports first settle which
 * network and result row are meant, from the output tab and the navigation category in front, then
 * ask for a file and turn a failed write into a message. The working state lives in the shared
 * frame parts and is read anew on each call.
 */
#include "shell/ui/exchange_side.h"

#include <QFileInfo>
#include <QMainWindow>

#include "model/network.h"
#include "model/project_edit.h"
#include "model/project_file.h"
#include "panels/import_nodes_dialog.h"
#include "panels/networks_bar.h"
#include "panels/results_bar.h"
#include "panels/simulation_bar.h"
#include "panels/ui_text.h"
#include "report/result_report.h"
#include "runs/file_messages.h"
#include "shell/ui/coordinates_export.h"
#include "shell/ui/desktop_dialogs.h"
#include "shell/ui/edit_side.h"
#include "shell/ui/frame_parts.h"
#include "shell/ui/map_views.h"
#include "shell/ui/meshwright_app.h"
#include "shell/ui/meshwright_doc.h"
#include "shell/ui/metadata_tabs.h"
#include "text/output_text.h"
#include "text/string_store.h"

namespace mw {

void CExchangeSide::ImportNodes() {
  const std::optional<QString> strChosen = m_parts.pDialogs->PromptImportFile();
  if (!strChosen || strChosen->isEmpty()) return;
  std::vector<uint8_t> aBytes;
  try {
    aBytes = ReadWholeFile(FromQ(*strChosen));
  } catch (const std::exception& e) {
    m_parts.pDialogs->ShowMessage(
        LocalisedFormat("IDS_IMPORT_READ_FAILED", FromQ(*strChosen), e.what()));
    return;
  }
  // The dialog gets this object as its host and reaches PlaceNodes through it while exec() runs,
  // so the result of exec() is not needed here.
  CImportNodesDialog dlg(this, QFileInfo(*strChosen).fileName(),
                         std::string(aBytes.begin(), aBytes.end()), m_parts.pWindow);
  dlg.exec();
}

CNetwork* CExchangeSide::CurrentNetwork() {
  return m_parts.pDoc->GetCurrentNetwork();
}

bool CExchangeSide::IsNetworkNameFree(const std::string& strName) {
  const CNetworksMap* pMap = m_parts.pDoc->Networks();
  // A project without a network map has no names in use, so any name is free.
  return pMap == nullptr || pMap->Lookup(strName) == nullptr;
}

std::string CExchangeSide::ProposedNetworkName() {
  const CNetworksMap* pMap = m_parts.pDoc->Networks();
  // Starts one past the number of networks and counts up until a name is free: with three networks
  // the first try is Netzwerk_#4, and if that is taken, Netzwerk_#5. Without a map it starts at 1.
  for (long long n = pMap ? static_cast<long long>(pMap->GetCount()) + 1 : 1;; ++n) {
    std::string strName = FormatText("Netzwerk_#%d", {n});
    if (IsNetworkNameFree(strName)) return strName;
  }
}

// A null pTarget asks for a new network called strNewNetwork; with a target given, that name is
// not used.
void CExchangeSide::PlaceNodes(CNetwork* pTarget, const std::string& strNewNetwork,
                               const SNodeCsvTable& table) {
  CMeshwrightDoc& doc = *m_parts.pDoc;
  CNetworksBar& bar = *m_parts.pNetworksBar;
  // The table was checked as a whole; every node is built before any
  // enters the project, so a failure leaves the project as it was. The
  // import is one edit: one Undo takes all its nodes (and a new network).
  std::unique_ptr<CAppendNodesEdit> pEdit;
  if (pTarget == nullptr) {
    if (doc.Networks() == nullptr) doc.GetCurrentNetwork();  // the project's network map
    // The nodes are built against the network they are meant for. A new network does not exist
    // yet, so an empty one takes its place.
    const CNetwork empty;
    pEdit = std::make_unique<CAppendNodesEdit>(doc.Networks(), strNewNetwork,
                                               BuildNodeCsvNodes(empty, table));
  } else {
    pEdit = std::make_unique<CAppendNodesEdit>(pTarget, BuildNodeCsvNodes(*pTarget, table));
  }
  // Taken before the edit is moved into Perform; after the move pEdit is null.
  CNetwork* pNetwork = pEdit->Network();
  m_parts.pEdits->Perform(std::move(pEdit));
  // The undo stack does not announce the first application of an edit, so the tree is filled here,
  // the network's item before those of its nodes.
  bar.InsertNetworkItem(pNetwork);
  bar.InsertNodeItems(pNetwork);
  if (m_parts.pMetaDataTabs && !m_parts.bClosing) m_parts.pMetaDataTabs->ViewsUpdated();
  if (pNetwork != doc.StoredCurrentNetwork()) {
    // Selecting the new network makes it the current one, as a click in the
    // tree does, and shows its markers.
    bar.SelectNetwork(pNetwork);
  } else {
    // The target is already the current network and no selection takes place, so its branch and
    // its markers are brought up to date directly.
    bar.ExpandNetwork(pNetwork);
    bar.LoadMarkers(pNetwork);
  }
  emit NodesPlaced();
}

// The analysis tab's shown row is tried first. If that tab is in front but shows no row, control
// falls through to the current network, with the simulation panel's row where that category is
// selected. The result stays empty when none is shown or it does not fit the network.
CExchangeSide::SExportSubject CExchangeSide::ExportSubject() {
  SExportSubject subject;
  if (OutputGroupOf(m_parts) == kOutputGroupAnalysis && m_parts.pResultsBar != nullptr) {
    if (const std::optional<SShownAnalysisResult> shown = m_parts.pResultsBar->ShownResult()) {
      subject.m_pNetwork = shown->m_pNetwork;
      try {
        subject.m_result =
            BuildExportResult(shown->m_nRow, *shown->m_pAggregation, *shown->m_pLinkMetrics,
                              *shown->m_pLinkFlows, *shown->m_pNetwork);
      } catch (const std::invalid_argument&) {
        // A row that does not fit its network is not drawn either; the
        // network alone is exported.
      }
      return subject;
    }
  }
  CMeshwrightDoc& doc = *m_parts.pDoc;
  CNetwork* pNetwork =
      doc.StoredCurrentNetwork() ? doc.StoredCurrentNetwork() : doc.GetCurrentNetwork();
  subject.m_pNetwork = pNetwork;
  // The simulation panel's result is on the planning map while its category
  // is shown (leaving it removes the links); it shows its current row, row 0
  // for an index outside the table.
  CSimulationBar* pBar = m_parts.pSimulationBar;
  if (m_parts.nCurrentCategory == kCategorySimulation && pBar != nullptr && pBar->HasResults() &&
      pNetwork != nullptr) {
    const SimulationResultSet& results = pBar->Results();
    const int nIndex = pBar->CurrentIndex();
    // With five rows, index 3 gives row 3, while -1 or 7 gives row 0.
    const size_t nRow = nIndex < 0 || static_cast<arma::uword>(nIndex) >= results.n_rows
                            ? 0
                            : static_cast<size_t>(nIndex);
    try {
      subject.m_result = BuildExportResult(results, nRow, *pNetwork);
    } catch (const std::invalid_argument&) {
      // The network changed since the run (nodes added or removed): its
      // result no longer fits, and the network alone is exported.
    }
  }
  return subject;
}

// Makes the same choice between analysis and planning as ExportSubject, but without building a
// result. On the planning side it looks at the stored current network alone, so the answer is
// false while none is stored.
bool CExchangeSide::CanExport() const {
  const CNetwork* pNetwork = OutputGroupOf(m_parts) == kOutputGroupAnalysis &&
                                     m_parts.pResultsBar && m_parts.pResultsBar->ShownResult()
                                 ? m_parts.pResultsBar->ShownResult()->m_pNetwork
                                 : m_parts.pDoc->StoredCurrentNetwork();
  return pNetwork != nullptr && pNetwork->NodeCount() > 0;
}

void CExchangeSide::ExportNetwork(EExportFormat eFormat) {
  const SExportSubject subject = ExportSubject();
  const CNetwork* pNetwork = subject.m_pNetwork;
  // Tested before the questions, so the planner is not asked for a file when there is nothing to
  // write. Cancelling either question below ends the export without writing.
  if (pNetwork == nullptr || pNetwork->NodeCount() == 0) {
    m_parts.pDialogs->ShowMessage(LocalisedText("IDS_NONODES"));
    return;
  }
  // With a result on the map the planner chooses nodes, links or both;
  // the network alone is exported as the command line exports a project.
  EExportWhat eWhat = EExportWhat::kAll;
  if (subject.m_result) {
    const std::optional<EExportWhat> chosen = m_parts.pDialogs->PromptExportWhat();
    if (!chosen) return;
    eWhat = *chosen;
  }
  const std::optional<QString> strChosen =
      m_parts.pDialogs->PromptExportFile(eFormat, ToQ(pNetwork->m_strName));
  if (!strChosen || strChosen->isEmpty()) return;
  try {
    // The result is passed by address from the local subject, which outlives the call; a null
    // pointer means that the network is written alone.
    WriteExportFiles(FromQ(*strChosen), eFormat, *pNetwork,
                     subject.m_result ? &*subject.m_result : nullptr, eWhat);
  } catch (const std::exception& e) {
    m_parts.pDialogs->ShowMessage(LocalisedFormat("IDS_EXPORT_FAILED", FromQ(*strChosen),
                                                  ProjectFileErrorText(FromQ(*strChosen), e)));
  }
}

void CExchangeSide::ExportReport() {
  SReportInput report;
  CResultsBar* pResults = m_parts.pResultsBar;
  CSimulationBar* pSimulation = m_parts.pSimulationBar;
  // Unlike the network export, the report needs a result: the row shown on the analysis tab, or
  // else the simulation panel's row while its category is selected.
  const std::optional<SShownAnalysisResult> shown =
      OutputGroupOf(m_parts) == kOutputGroupAnalysis && pResults != nullptr
          ? pResults->ShownResult()
          : std::nullopt;
  if (shown) {
    report.pNetwork = shown->m_pNetwork;
    report.results = pResults->Results();
    report.ranks = pResults->Ranks();
    report.nRow = shown->m_nRow;
  } else if (m_parts.nCurrentCategory == kCategorySimulation && pSimulation != nullptr &&
             pSimulation->HasResults()) {
    report.pNetwork = m_parts.pDoc->GetCurrentNetwork();
    report.results = pSimulation->Results();
    report.ranks = pSimulation->Ranks();
    const int nIndex = pSimulation->CurrentIndex();
    report.nRow = nIndex < 0 || static_cast<arma::uword>(nIndex) >= report.results.n_rows
                      ? 0
                      : static_cast<arma::uword>(nIndex);
  }
  // Catches both the case that neither branch above applied and a result table without rows. It
  // has to come before the next step, which reads row 0 of the table.
  if (report.pNetwork == nullptr || report.results.n_rows == 0) {
    m_parts.pDialogs->ShowMessage(LocalisedText("IDS_RPT_NOTHING"));
    return;
  }
  // The pre-check is filled from the link metrics in row 0, whichever row the report shows.
  FillPrecheckFromMetrics(report, report.results(0, kResultLinkMetrics));
  const QString strProposed = ToQ(report.pNetwork->m_strName) + QStringLiteral(".pdf");
  const std::optional<QString> strChosen = m_parts.pDialogs->PromptReportFile(strProposed);
  if (!strChosen || strChosen->isEmpty()) return;
  try {
    WriteResultReport(report, FromQ(*strChosen));
  } catch (const std::exception& e) {
    m_parts.pDialogs->ShowMessage(
        LocalisedFormat("IDS_EXPORT_FAILED", FromQ(*strChosen), std::string(e.what())));
  }
}

// Writes to a fixed file name in the data folder without asking. Without a planning page the
// network counts as missing and the no-nodes message appears.
void CExchangeSide::ExportNodeCoordinates() {
  CNetwork* pNetwork =
      m_parts.pMaps->PlanningPage() == nullptr ? nullptr : m_parts.pDoc->GetCurrentNetwork();
  if (pNetwork == nullptr || pNetwork->NodeCount() == 0) {
    m_parts.pDialogs->ShowMessage(LocalisedText("IDS_NONODES"));
    return;
  }
  const QString strFolder = m_parts.pApp ? m_parts.pApp->DataFolder() : QString();
  // A window made without the application has no data folder; the command then ends silently.
  if (strFolder.isEmpty()) return;
  // Joined without a separator, so the folder's path has to end with one.
  const std::string strPath = FromQ(strFolder) + "nodeCoordinates.csv";
  const SCoordinatesWrite outcome = WriteNodeCoordinates(strPath, *pNetwork);
  if (outcome.m_eOutcome == SCoordinatesWrite::kNotCreated) return;  // not created: no message
  if (outcome.m_eOutcome == SCoordinatesWrite::kWriteFailed) {
    m_parts.pDialogs->ShowMessage(
        LocalisedFormat("IDS_EXPORT_FAILED", strPath, outcome.m_strReason));
    return;
  }
  m_parts.pDialogs->ShowMessage(ToQ(FormatText("Datei: %s wurde gespeichert.", {strPath})));
}

}  // namespace mw
