/*
 * Puts answers set beforehand in place of the desktop program's dialogs. A question first looks at
 * its own std::function: if one is set, its result is the answer, otherwise the question goes with
 * all its arguments to the wrapped real dialogs. Since the test is whether a function is set and
 * not what it returns, a preset that returns no file name counts as a cancelled dialog and the
 * real one stays closed. ScriptedDialogs puts the wrapper into a frame, and callers then fill in
 * the functions on the object it returns.
 */
#include "shell/ui/scripted_dialogs.h"

#include "shell/ui/main_frame.h"

namespace mw {

// pReal must not be null: messages and questions without a preset are passed to it unchecked.
CScriptedDialogs::CScriptedDialogs(std::unique_ptr<IDesktopDialogs> pReal)
    : m_pReal(std::move(pReal)) {}

// Messages have no preset, so they reach the real dialogs even when every question is answered in
// advance.
void CScriptedDialogs::ShowMessage(const QString& strText) {
  m_pReal->ShowMessage(strText);
}

IDocumentHost::EAnswer CScriptedDialogs::AskSaveChanges(const QString& strQuestion) {
  return m_fnAskSaveChanges ? m_fnAskSaveChanges(strQuestion)
                            : m_pReal->AskSaveChanges(strQuestion);
}

bool CScriptedDialogs::AskReplace(const QString& strQuestion) {
  return m_fnAskReplace ? m_fnAskReplace(strQuestion) : m_pReal->AskReplace(strQuestion);
}

bool CScriptedDialogs::ConfirmDeletion(const QString& strQuestion) {
  return m_fnConfirmDeletion ? m_fnConfirmDeletion(strQuestion)
                             : m_pReal->ConfirmDeletion(strQuestion);
}

std::optional<QString> CScriptedDialogs::PromptProjectFile(bool bOpen) {
  return m_fnPromptFileName ? m_fnPromptFileName(bOpen) : m_pReal->PromptProjectFile(bOpen);
}

std::optional<QString> CScriptedDialogs::PromptAnalysisFile(const QString& strTitle,
                                                            const QString& strFilter,
                                                            const QString& strSuffix,
                                                            const QString& strAccept) {
  // The preset sees the filter alone, so one function that serves several file types has to choose
  // its answer by that text.
  return m_fnPromptAnalysisFile
             ? m_fnPromptAnalysisFile(strFilter)
             : m_pReal->PromptAnalysisFile(strTitle, strFilter, strSuffix, strAccept);
}

std::optional<QString> CScriptedDialogs::PromptImportFile() {
  return m_fnPromptImportFile ? m_fnPromptImportFile() : m_pReal->PromptImportFile();
}

std::optional<QString> CScriptedDialogs::PromptExportFile(EExportFormat eFormat,
                                                          const QString& strProposed) {
  // The preset gets the format but not the proposed name; a caller that needs the proposal has to
  // work it out itself.
  return m_fnPromptExportFile ? m_fnPromptExportFile(eFormat)
                              : m_pReal->PromptExportFile(eFormat, strProposed);
}

std::optional<EExportWhat> CScriptedDialogs::PromptExportWhat() {
  return m_fnPromptExportWhat ? m_fnPromptExportWhat() : m_pReal->PromptExportWhat();
}

std::optional<QString> CScriptedDialogs::PromptResultsFile(const QString& strProposed) {
  return m_fnPromptResultsFileName ? m_fnPromptResultsFileName(strProposed)
                                   : m_pReal->PromptResultsFile(strProposed);
}

std::optional<QString> CScriptedDialogs::PromptReportFile(const QString& strProposed) {
  return m_fnPromptReportFile ? m_fnPromptReportFile(strProposed)
                              : m_pReal->PromptReportFile(strProposed);
}

int CScriptedDialogs::AskAggregationNode() {
  return m_fnAskAggregationNode ? m_fnAskAggregationNode() : m_pReal->AskAggregationNode();
}

void CScriptedDialogs::OpenDocument(const QString& strPath, const QString& strTitle) {
  // A preset takes the place of opening: the path goes to it and the real dialogs are not called.
  if (m_fnOpenDocument) {
    m_fnOpenDocument(strPath);
  } else {
    m_pReal->OpenDocument(strPath, strTitle);
  }
}

CScriptedDialogs& ScriptedDialogs(CMainFrame& frame) {
  // A frame that already has the wrapper gets the same object back, so answers set earlier stay
  // and wrappers are not nested.
  if (auto* pScripted = dynamic_cast<CScriptedDialogs*>(&frame.Dialogs())) return *pScripted;
  auto pScripted = std::make_unique<CScriptedDialogs>(frame.TakeDialogs());
  // The reference is taken before the move, because pScripted is empty once the frame owns the
  // wrapper. It is valid as long as the frame keeps these dialogs.
  CScriptedDialogs& scripted = *pScripted;
  frame.SetDialogs(std::move(pScripted));
  return scripted;
}

}  // namespace mw
