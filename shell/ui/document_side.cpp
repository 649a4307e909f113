/*
 * Carries out what the project document asks of the windows around it by passing the requests on
 * to the panels, maps and dialogs held in the frame's parts. Some parts are optional and tested
 * before use, while others must exist by the time the document calls. The list of recent files is
 * kept here: the constructor reads it from the settings, and AddToRecentFiles reorders it and
 * writes it back. Listeners learn of changes through the signals ProjectChanged and
 * RecentFilesChanged.
 */
#include "shell/ui/document_side.h"

#include <QApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <QSettings>
#include <filesystem>

#include "controls/nav_bar.h"
#include "map/ui/ie_view.h"
#include "model/network.h"
#include "model/project_edit.h"
#include "panels/networks_bar.h"
#include "panels/results_bar.h"
#include "panels/simulation_bar.h"
#include "panels/ui_text.h"
#include "runs/file_messages.h"
#include "shell/ui/app_settings.h"
#include "shell/ui/background_work.h"
#include "shell/ui/desktop_dialogs.h"
#include "shell/ui/edit_side.h"
#include "shell/ui/frame_parts.h"
#include "shell/ui/map_views.h"
#include "shell/ui/meshwright_app.h"
#include "shell/ui/meshwright_doc.h"
#include "shell/ui/metadata_tabs.h"

namespace mw {

namespace {
// The constructor reads and AddToRecentFiles writes under this one name; with another text, lists
// already stored would no longer be found.
const QString kRecentFileList = QStringLiteral("Recent File List");
}  // namespace

CDocumentSide::CDocumentSide(SFrameParts& parts, QObject* pParent)
    : QObject(pParent), m_parts(parts) {
  // The application must already be in the parts when this object is built, otherwise the list
  // starts empty.
  if (m_parts.pApp) {
    QSettings& settings = m_parts.pApp->Settings();
    const int nCount = settings.beginReadArray(kRecentFileList);
    // The stored count may exceed the limit: of 15 stored entries only the first 10 are looked at,
    // and empty ones among them are skipped without a replacement.
    for (int i = 0; i < nCount && i < kRecentFileCount; ++i) {
      settings.setArrayIndex(i);
      const QString strFile = settings.value(QStringLiteral("File")).toString();
      if (!strFile.isEmpty()) m_aRecentFiles.push_back(strFile);
    }
    // Closes the array's group; without it, later reads and writes on the shared settings object
    // would land inside it.
    settings.endArray();
  }
}

// The four item methods below use the networks panel without testing it, so this is the question
// to ask before them. It turns false as soon as closing begins, even while the panel still exists.
bool CDocumentSide::HasNetworkPanel() const {
  return m_parts.pNetworksBar != nullptr && !m_parts.bClosing;
}
void CDocumentSide::RemoveNetworkItems(CNetwork* pNetwork) {
  m_parts.pNetworksBar->RemoveNetworkItems(pNetwork);
}
void CDocumentSide::InsertNetworkItem(CNetwork* pNetwork) {
  m_parts.pNetworksBar->InsertNetworkItem(pNetwork);
}
void CDocumentSide::InsertNodeItems(CNetwork* pNetwork) {
  m_parts.pNetworksBar->InsertNodeItems(pNetwork);
}
void CDocumentSide::SelectNetwork(CNetwork* pNetwork) {
  m_parts.pNetworksBar->SelectNetwork(pNetwork);
}

void CDocumentSide::ShowNetworkPanel() {
  // The page is found by its panel rather than by a fixed number, so the order of the pages may
  // change.
  m_parts.pNavBar->SetActiveCategory(m_parts.pNavBar->IndexOf(m_parts.pNetworksBar));
}

void CDocumentSide::ResetMaps() {
  m_parts.pMaps->Reset();
}

void CDocumentSide::ClearPlanningLinks() {
  m_parts.pMaps->ClearPlanningLinks();
}

void CDocumentSide::ResetSimulationPanel() {
  if (m_parts.pSimulationBar) m_parts.pSimulationBar->Reset();
}

void CDocumentSide::ResetAnalysisPanel() {
  if (m_parts.pResultsBar) m_parts.pResultsBar->Reset();
  // The project's contents are gone: the analysis map shows no network
  // until the next results file (its page reloads with the planning map's).
  if (CIEView* pView = m_parts.pMaps->AnalysisView()) pView->SetOwnNetwork(nullptr);
}

void CDocumentSide::ForgetAnalysisNetwork(CNetwork* /*pNetwork*/) {
  // The analysis view owns the network read from the results file; the
  // project holds a copy of its own, so the view never points into the
  // project.
}

bool CDocumentSide::OpenResultsFile(const std::string& strPath) {
  // False stands both for a missing panel and for a failed load.
  return m_parts.pResultsBar != nullptr && m_parts.pResultsBar->LoadGivenFile(strPath);
}

void CDocumentSide::UpdateAllViews() {
  // While the window closes the metadata tabs are left alone, but the signal still goes out.
  if (m_parts.pMetaDataTabs && !m_parts.bClosing) m_parts.pMetaDataTabs->ViewsUpdated();
  emit ProjectChanged();
}

bool CDocumentSide::IsShuttingDown() const {
  return m_parts.bClosing;
}

std::optional<std::string> CDocumentSide::PromptSaveFileName() {
  const std::optional<QString> strChosen = m_parts.pDialogs->PromptProjectFile(false);
  // An accepted but empty name is treated like a cancel, here and in PromptOpenFileName.
  if (!strChosen || strChosen->isEmpty()) return std::nullopt;
  return CMeshwrightDoc::WithDialogExtension(FromQ(*strChosen), "mwp");
}

std::optional<std::string> CDocumentSide::PromptOpenFileName() {
  const std::optional<QString> strChosen = m_parts.pDialogs->PromptProjectFile(true);
  if (!strChosen || strChosen->isEmpty()) return std::nullopt;
  return FromQ(*strChosen);
}

IDocumentHost::EAnswer CDocumentSide::AskSaveChanges(const std::string& strQuestion) {
  return m_parts.pDialogs->AskSaveChanges(ToQ(strQuestion));
}

void CDocumentSide::ReportFailedOpen(const std::string& strPath, const std::string& strReason) {
  m_parts.pDialogs->ShowMessage(LocalisedFormat("IDS_ERROR_OPEN_DOCUMENT", strPath) +
                                QLatin1Char('\n') + ToQ(strReason));
}

void CDocumentSide::ReportFailedSave(const std::string& strPath, const std::string& strReason) {
  m_parts.pDialogs->ShowMessage(LocalisedFormat("IDS_ERROR_SAVE_DOCUMENT", strPath) +
                                QLatin1Char('\n') + ToQ(strReason));
}

// Replaces the interface's default, which would pass the detail to ReportFailedOpen and its
// general message.
void CDocumentSide::ReportUnreadableProject(const std::string& strPath,
                                            const std::string& strDetail) {
  // What the planner understands first, the reader's detail below it.
  m_parts.pDialogs->ShowMessage(
      LocalisedFormat("IDS_ERROR_UNREADABLE_PROJECT", FileTitleOf(strPath)) +
      QStringLiteral("\n\n") + ToQ(strDetail));
}

void CDocumentSide::TitleChanged() {
  if (!m_parts.pDoc) return;
  // "[*]" is where the platform shows the window-modified mark.
  m_parts.pWindow->setWindowTitle(ToQ(m_parts.pDoc->Title()) + QStringLiteral("[*] - Meshwright"));
  // Comes after the title because Qt needs the "[*]" in it to show the mark: a modified "Nord"
  // then reads "Nord* - Meshwright" where the platform uses an asterisk.
  m_parts.pWindow->setWindowModified(m_parts.pDoc->IsModified());
  emit ProjectChanged();
}

void CDocumentSide::ProjectReplaced() {
  // The edits object must exist here and in ProjectSaved, while the metadata tabs may be missing.
  m_parts.pEdits->Clear();
  if (m_parts.pMetaDataTabs) m_parts.pMetaDataTabs->ProjectReplaced();
}

void CDocumentSide::ProjectSaved() {
  m_parts.pEdits->SetClean();
}

void CDocumentSide::ModifiedChanged(bool bModified) {
  // Changes the mark alone and relies on the "[*]" that TitleChanged has put into the title.
  m_parts.pWindow->setWindowModified(bModified);
  emit ProjectChanged();
}

void CDocumentSide::AddToRecentFiles(const std::string& strPath) {
  // Made absolute so that one file opened by a relative and by a full path is a single entry;
  // links are not resolved.
  const QString strFile = QFileInfo(ToQ(strPath)).absoluteFilePath();
  // Removing before prepending moves a known file to the front without growing the list: A, B, C
  // with C opened again becomes C, A, B. A new file on a full list makes 11 entries, and the
  // oldest is dropped.
  m_aRecentFiles.removeAll(strFile);
  m_aRecentFiles.prepend(strFile);
  while (m_aRecentFiles.size() > kRecentFileCount) m_aRecentFiles.removeLast();
  if (m_parts.pApp) {
    QSettings& settings = m_parts.pApp->Settings();
    // The size is stored with the entries and is the count the constructor gets back from
    // beginReadArray.
    settings.beginWriteArray(kRecentFileList, static_cast<int>(m_aRecentFiles.size()));
    for (int i = 0; i < m_aRecentFiles.size(); ++i) {
      settings.setArrayIndex(i);
      settings.setValue(QStringLiteral("File"), m_aRecentFiles[i]);
    }
    settings.endArray();
  }
  emit RecentFilesChanged();
}

void CDocumentSide::BeginWaitCursor() {
  // Qt keeps override cursors on a stack, so each call needs its own EndWaitCursor, also when the
  // file operation fails.
  QApplication::setOverrideCursor(Qt::WaitCursor);
}
void CDocumentSide::EndWaitCursor() {
  QApplication::restoreOverrideCursor();
}

bool CDocumentSide::ReadInBackground(const std::string& strPath,
                                     const std::function<void()>& fnWork) {
  // The path serves only for the label, where "/data/nord.mwp" shows as "nord.mwp"; the reading
  // itself is up to fnWork. RunInBackground takes its own copy of fnWork, but anything captured by
  // reference must outlive a cancelled read, as the worker runs on.
  return RunInBackground(
      m_parts.pWindow,
      LocalisedFormat("IDS_OPEN_READING", std::filesystem::path(strPath).filename().string()),
      fnWork);
}

}  // namespace mw
