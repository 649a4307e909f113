/*
 * Keeps the open project's networks together with its path, title and modified flag, and carries
 * out New, Open and Save on them. Dialogs, panels, maps and error messages are reached through the
 * host, so the code here decides only the order of the steps. An open checks the path, reads the
 * file, empties the old project and then installs the new one; saving goes through DoSave, whether
 * or not a name is already known. Raw network pointers are handed to the host and kept as the
 * current network, so they are withdrawn before the networks they point to are destroyed.
 */
#include "shell/ui/meshwright_doc.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "model/archive.h"
#include "model/network.h"
#include "model/project_file.h"
#include "runs/file_messages.h"
#include "text/output_text.h"
#include "text/string_store.h"

namespace mw {

namespace {
// The document constructed last; not owned.
CMeshwrightDoc* g_pDocument = nullptr;
}  // namespace

std::string FileTitleOf(const std::string& strPath) {
  return std::filesystem::path(strPath).filename().string();
}

// SetUntitled already calls the host, so pHost must be ready for calls when the document is made.
CMeshwrightDoc::CMeshwrightDoc(IDocumentHost* pHost) : m_pHost(pHost) {
  g_pDocument = this;
  SetUntitled();
}

CMeshwrightDoc::~CMeshwrightDoc() {
  // The test keeps a document constructed later registered when an earlier one goes.
  if (g_pDocument == this) g_pDocument = nullptr;
}

CMeshwrightDoc* CMeshwrightDoc::Instance() {
  return g_pDocument;
}

// The host hears only real changes; setting the flag to the value it has is silent.
void CMeshwrightDoc::SetModifiedFlag(bool bModified) {
  if (m_bModified == bModified) return;
  m_bModified = bModified;
  m_pHost->ModifiedChanged(bModified);
}

// Looks first at the remembered network, then for the one marked active. Networks without an
// active one give nullptr; only a missing or empty map gets a new network. The count is then 0, so
// its name is "Netzwerk_#1". Creating it does not mark the project as modified.
CNetwork* CMeshwrightDoc::GetCurrentNetwork() {
  if (m_pCurrentNetwork != nullptr) return m_pCurrentNetwork;
  if (m_pNetworks && !m_pNetworks->IsEmpty()) {
    for (const auto& [strKey, pNetwork] : *m_pNetworks) {
      if (pNetwork->m_bActive) return pNetwork.get();
    }
    return nullptr;
  }
  if (!m_pNetworks) m_pNetworks = std::make_unique<CNetworksMap>();
  const std::string strName =
      FormatText("Netzwerk_#%d", {static_cast<long long>(m_pNetworks->GetCount() + 1)});
  auto pNetwork = std::make_unique<CNetwork>();
  pNetwork->m_strName = strName;
  pNetwork->m_bActive = true;
  // The map takes ownership; the raw pointer is good only while the network stays in the map.
  m_pCurrentNetwork = m_pNetworks->SetAt(strName, std::move(pNetwork));
  return m_pCurrentNetwork;
}

// ---------------------------------------------------------------------------
// Title and path

void CMeshwrightDoc::SetUntitled() {
  // The empty path is what makes FileSave ask for a name and lets LanguageChanged translate the
  // title.
  m_strPathName.clear();
  m_bSaveNeedsNewName = false;
  m_strTitle = LoadLocalisedString(res::IDS_UNTITLED);
  m_pHost->TitleChanged();
}

void CMeshwrightDoc::SetPathName(const std::string& strPath) {
  m_strPathName = strPath;
  m_strTitle = FileTitleOf(strPath);
  // A path that fails the project extension check, such as an opened results file, must not be
  // overwritten with a project: FileSave then asks for a name.
  m_bSaveNeedsNewName = !IsReadablePath(strPath, kProjectExtension);
  m_pHost->AddToRecentFiles(strPath);
  m_pHost->TitleChanged();
}

// Only the untitled title is translated; a file name stays as it is.
void CMeshwrightDoc::LanguageChanged() {
  if (m_strPathName.empty()) {
    m_strTitle = LoadLocalisedString(res::IDS_UNTITLED);
    m_pHost->TitleChanged();
  }
}

// ---------------------------------------------------------------------------
// New, open

bool CMeshwrightDoc::OnNewDocument() {
  DeleteContents();
  SetModifiedFlag(false);
  SetUntitled();
  return true;
}

bool CMeshwrightDoc::FileNew() {
  if (!SaveModified()) return false;
  return OnNewDocument();
}

bool CMeshwrightDoc::FileOpen() {
  const std::optional<std::string> strPath = m_pHost->PromptOpenFileName();
  if (!strPath) return false;
  return OpenDocumentFile(*strPath);
}

bool CMeshwrightDoc::IsOpenablePath(const std::string& strPath) {
  return IsReadablePath(strPath, kProjectExtension) || IsReadablePath(strPath, kResultsExtension);
}

bool CMeshwrightDoc::OpenDocumentFile(const std::string& strPath) {
  // Refused before the save-changes question: nothing would be opened.
  if (!IsOpenablePath(strPath)) return OnOpenDocument(strPath);
  if (m_bModified && !SaveModified()) {
    // SaveModified also returns false when the planner answered yes but the save did not happen,
    // so that counts as a cancelled open too.
    m_bOpenCancelled = true;
    return false;
  }
  return OnOpenDocument(strPath);
}

bool CMeshwrightDoc::OnOpenDocument(const std::string& strPath) {
  m_bOpenCancelled = false;
  if (!IsOpenablePath(strPath)) {
    m_pHost->ReportFailedOpen(strPath,
                              LoadLocalisedString(std::string("IDS_ERROR_NOT_A_PROJECT_FILE")));
    return false;
  }
  std::vector<uint8_t> aBytes;
  try {
    // For a results file the bytes are not used further; the read only shows that the file can be
    // read before the host opens it.
    aBytes = ReadWholeFile(strPath);
  } catch (const std::exception& e) {
    // The current project stays as it was.
    m_pHost->ReportFailedOpen(strPath, e.what());
    return false;
  }
  if (IsReadablePath(strPath, kResultsExtension)) {
    // The analysis panel deletes the contents itself before it reads.
    if (!m_pHost->OpenResultsFile(strPath)) return false;
    SetModifiedFlag(false);
    SetPathName(strPath);
    return true;
  }
  // The file is read completely before anything of the open project is
  // touched: a file that is not a project or is damaged leaves the project
  // that was open, its tree and its maps as they were.
  std::unique_ptr<CNetworksMap> pRead;
  double dVersion = m_dFileVersion;
  uint64_t nTrailing = 0;
  if (!aBytes.empty() && IsReadablePath(strPath, kProjectExtension)) {
    // The read owns the bytes and what it fills: a cancelled read runs on
    // to its end unseen and is dropped.
    struct SRead {
      std::vector<uint8_t> aBytes;
      std::unique_ptr<CNetworksMap> pNetworks = std::make_unique<CNetworksMap>();
      double dVersion = 0.0;
      uint64_t nTrailing = 0;
    };
    // The lambda holds its own share, so bytes and networks stay alive for a cancelled read after
    // this function has returned.
    auto pState = std::make_shared<SRead>();
    pState->aBytes = std::move(aBytes);
    bool bRead = false;
    m_pHost->BeginWaitCursor();
    try {
      bRead = m_pHost->ReadInBackground(strPath, [pState] {
        pState->dVersion = ReadProjectBytes(pState->aBytes, *pState->pNetworks, &pState->nTrailing);
      });
    } catch (const std::exception& e) {
      m_pHost->EndWaitCursor();
      m_pHost->ReportUnreadableProject(strPath, e.what());
      return false;
    }
    m_pHost->EndWaitCursor();
    // Cancelled: the project that was open stays exactly as it was.
    if (!bRead) {
      m_bOpenCancelled = true;
      return false;
    }
    // Taken only after a completed read; after a cancel the background read may still be filling
    // these networks.
    pRead = std::move(pState->pNetworks);
    dVersion = pState->dVersion;
    nTrailing = pState->nTrailing;
  }
  DeleteContents();
  // DeleteContents normally leaves the flag false, so the host is told of a change to true here
  // and of the change back in InstallProject, or just below when nothing was read.
  SetModifiedFlag(true);
  // An empty file opens as an empty project; so does a path that is not a
  // project's (reads nothing).
  if (pRead) InstallProject(std::move(pRead), dVersion);
  SetModifiedFlag(false);
  // Reached only when the open succeeded, so a refused, damaged or cancelled file does not enter
  // the recent files here.
  SetPathName(strPath);
  // Bytes after the last network are not part of the project: a save would
  // drop them, so the planner is warned.
  if (nTrailing > 0) {
    AddOutputEntry(kOutputGroupPlanning, false, 0, TrailingBytesText(strPath, nTrailing));
    RefreshOutput();
  }
  return true;
}

// Takes over the networks read and rebuilds the panel's tree from them. Items of networks still in
// the old map are removed first, because replacing the map destroys those networks.
void CMeshwrightDoc::InstallProject(std::unique_ptr<CNetworksMap> pRead, double dFileVersion) {
  m_pHost->UpdateAllViews();
  m_dFileVersion = dFileVersion;
  if (m_pNetworks) {
    for (const auto& [strKey, pNetwork] : *m_pNetworks) {
      if (m_pHost->HasNetworkPanel()) m_pHost->RemoveNetworkItems(pNetwork.get());
      if (m_pCurrentNetwork == pNetwork.get()) m_pCurrentNetwork = nullptr;
    }
  }
  m_pNetworks = std::move(pRead);
  // Left empty on purpose of lookup: GetCurrentNetwork finds the network by its active mark.
  m_pCurrentNetwork = nullptr;
  m_pHost->ClearPlanningLinks();
  m_pHost->ResetSimulationPanel();
  if (m_pHost->HasNetworkPanel()) {
    CNetwork* pActive = nullptr;
    for (const auto& [strKey, pNetwork] : *m_pNetworks) {
      m_pHost->InsertNetworkItem(pNetwork.get());
      // Each node's pointer to its network is set before the panel receives the node items.
      for (const auto& pNode : pNetwork->m_aNodes) pNode->m_pNetwork = pNetwork.get();
      m_pHost->InsertNodeItems(pNetwork.get());
      if (pNetwork->m_bActive) {
        pActive = pNetwork.get();
        m_pHost->SelectNetwork(pActive);
      }
    }
  }
  m_pHost->UpdateAllViews();
  m_pHost->ProjectReplaced();
  SetModifiedFlag(false);
  m_pHost->ShowNetworkPanel();
}

// Replaces the whole project with this one network and makes it current. Path, title and file
// version stay as they are.
CNetwork* CMeshwrightDoc::AdoptNetwork(std::unique_ptr<CNetwork> pNetwork) {
  if (m_pNetworks) {
    for (const auto& [strKey, pOld] : *m_pNetworks) {
      if (m_pHost->HasNetworkPanel()) m_pHost->RemoveNetworkItems(pOld.get());
    }
    m_pNetworks->RemoveAll();
  } else {
    m_pNetworks = std::make_unique<CNetworksMap>();
  }
  pNetwork->m_bActive = true;
  for (const auto& pNode : pNetwork->m_aNodes) pNode->m_pNetwork = pNetwork.get();
  // Copied first, because the next call moves pNetwork away and the order in which its arguments
  // are evaluated is not fixed.
  const std::string strName = pNetwork->m_strName;
  m_pCurrentNetwork = m_pNetworks->SetAt(strName, std::move(pNetwork));
  if (m_pHost->HasNetworkPanel()) {
    m_pHost->InsertNetworkItem(m_pCurrentNetwork);
    m_pHost->InsertNodeItems(m_pCurrentNetwork);
    m_pHost->SelectNetwork(m_pCurrentNetwork);
  }
  m_pHost->UpdateAllViews();
  m_pHost->ProjectReplaced();
  // The network is what the file holds: nothing to save yet.
  SetModifiedFlag(false);
  return m_pCurrentNetwork;
}

// ---------------------------------------------------------------------------
// Save

std::string CMeshwrightDoc::WithDialogExtension(const std::string& strPath,
                                                const std::string& strExt) {
  // strExt comes without its dot: "plan" with "mwp" becomes "plan.mwp", and "plan.mwp" stays.
  if (strPath.find("." + strExt) != std::string::npos) return strPath;
  return strPath + "." + strExt;
}

std::string CMeshwrightDoc::WithProjectExtension(const std::string& strName) {
  // A dot fourth from the end counts as an extension: in "plan.mwp" (8 characters) index 4 is the
  // dot, so the name stays, while "plan" has 'p' at index 0 and gets the extension. The size test
  // keeps the unsigned subtraction from wrapping on shorter names.
  if (strName.size() >= 4 && strName[strName.size() - 4] == '.') return strName;
  return strName + kProjectExtension;
}

bool CMeshwrightDoc::FileSave() {
  std::error_code ec;
  // The file is written in place only if it still exists as a regular file and is writable;
  // otherwise the planner is asked for a name. With ec, a failing file query gives false instead
  // of throwing.
  const bool bUsable = !m_strPathName.empty() && !m_bSaveNeedsNewName &&
                       std::filesystem::is_regular_file(m_strPathName, ec) &&
                       ::access(m_strPathName.c_str(), W_OK) == 0;
  if (bUsable) return DoSave(m_strPathName, true);
  return DoSave(std::nullopt, true);
}

bool CMeshwrightDoc::FileSaveAs() {
  return DoSave(std::nullopt, true);
}

bool CMeshwrightDoc::DoSave(const std::optional<std::string>& strPath, bool bReplace) {
  std::string strName;
  if (strPath) {
    strName = *strPath;
  } else {
    const std::optional<std::string> strChosen = m_pHost->PromptSaveFileName();
    if (!strChosen) return false;
    strName = *strChosen;
  }
  strName = WithProjectExtension(strName);
  // The project is written to a temporary file that replaces the target
  // only when complete, so a failed save leaves no partial file to delete
  // and never destroys the file that was there.
  m_pHost->BeginWaitCursor();
  const bool bSaved = OnSaveDocument(strName);
  m_pHost->EndWaitCursor();
  if (!bSaved) return false;
  // Only a successful save changes the name, so after a failed Save As the document keeps its old
  // path.
  if (bReplace) SetPathName(strName);
  return true;
}

bool CMeshwrightDoc::OnSaveDocument(const std::string& strPath) {
  try {
    WriteProjectFile(strPath, m_pNetworks.get());
  } catch (const std::exception& e) {
    // The modified flag stays set on failure, so the changes are asked about again.
    m_pHost->ReportFailedSave(strPath, ProjectFileErrorText(strPath, e));
    return false;
  }
  m_pHost->ProjectSaved();
  SetModifiedFlag(false);
  return true;
}

std::string CMeshwrightDoc::SaveChangesQuestion() const {
  std::string strName = m_strPathName.empty() ? m_strTitle : FileTitleOf(m_strPathName);
  if (strName.empty()) strName = LoadLocalisedString(res::IDS_UNTITLED);
  return FormatText(LoadLocalisedString(res::MYAFX_IDP_ASK_TO_SAVE), {strName});
}

// True means the caller may discard the contents: nothing was changed, the save succeeded, or the
// planner declined it. Yes followed by a cancelled name prompt or a failed write gives false.
bool CMeshwrightDoc::SaveModified() {
  if (!m_bModified) return true;
  switch (m_pHost->AskSaveChanges(SaveChangesQuestion())) {
    case IDocumentHost::EAnswer::kCancel:
      return false;
    case IDocumentHost::EAnswer::kYes:
      return FileSave();
    case IDocumentHost::EAnswer::kNo:
      return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Contents

void CMeshwrightDoc::DeleteContents() {
  // During shutdown the host's panels and maps are left alone, and the networks stay until the
  // document itself goes.
  if (m_pHost->IsShuttingDown()) return;
  if (m_pNetworks) {
    for (const auto& [strKey, pNetwork] : *m_pNetworks) {
      if (m_pHost->HasNetworkPanel()) m_pHost->RemoveNetworkItems(pNetwork.get());
      if (m_pCurrentNetwork == pNetwork.get()) m_pCurrentNetwork = nullptr;
      // Tree items and the analysis panel's reference must go while the network still exists;
      // RemoveAll below destroys it.
      m_pHost->ForgetAnalysisNetwork(pNetwork.get());
    }
    m_pNetworks->RemoveAll();
  }
  m_pCurrentNetwork = nullptr;
  m_pHost->ResetMaps();
  m_pHost->ProjectReplaced();
  SetModifiedFlag(false);
  m_pHost->ResetSimulationPanel();
  m_pHost->ResetAnalysisPanel();
}

}  // namespace mw
