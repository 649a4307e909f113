#pragma once
// Dialogs answered in advance, for unattended runs of the real window (GUI
// tests, the desktop benchmark, the guide-pictures tool). Each answer that
// is set replaces its dialog; a question without an answer is put to the
// real dialog, as the program would.
#include <functional>
#include <memory>

#include "shell/ui/desktop_dialogs.h"

namespace mw {

class CMainFrame;

class CScriptedDialogs : public IDesktopDialogs {
 public:
  explicit CScriptedDialogs(std::unique_ptr<IDesktopDialogs> pReal);

  std::function<IDocumentHost::EAnswer(const QString& strQuestion)> m_fnAskSaveChanges;
  std::function<bool(const QString& strQuestion)> m_fnAskReplace;
  std::function<bool(const QString& strQuestion)> m_fnConfirmDeletion;
  std::function<std::optional<QString>(bool bOpen)> m_fnPromptFileName;
  // Told apart by their file type ("DAGInfo (*.csv)" or "Meshwright (*.mwr)").
  std::function<std::optional<QString>(const QString& strFilter)> m_fnPromptAnalysisFile;
  std::function<std::optional<QString>()> m_fnPromptImportFile;
  std::function<std::optional<QString>(EExportFormat)> m_fnPromptExportFile;
  std::function<std::optional<EExportWhat>()> m_fnPromptExportWhat;
  std::function<std::optional<QString>(const QString& strProposed)> m_fnPromptResultsFileName;
  std::function<std::optional<QString>(const QString& strProposed)> m_fnPromptReportFile;
  std::function<void(const QString& strPath)> m_fnOpenDocument;
  // 1 accepts node 0 as aggregation node, 2 declines.
  std::function<int()> m_fnAskAggregationNode;

  void ShowMessage(const QString& strText) override;
  IDocumentHost::EAnswer AskSaveChanges(const QString& strQuestion) override;
  bool AskReplace(const QString& strQuestion) override;
  bool ConfirmDeletion(const QString& strQuestion) override;
  std::optional<QString> PromptProjectFile(bool bOpen) override;
  std::optional<QString> PromptAnalysisFile(const QString& strTitle, const QString& strFilter,
                                            const QString& strSuffix,
                                            const QString& strAccept) override;
  std::optional<QString> PromptImportFile() override;
  std::optional<QString> PromptExportFile(EExportFormat eFormat,
                                          const QString& strProposed) override;
  std::optional<EExportWhat> PromptExportWhat() override;
  std::optional<QString> PromptResultsFile(const QString& strProposed) override;
  std::optional<QString> PromptReportFile(const QString& strProposed) override;
  int AskAggregationNode() override;
  void OpenDocument(const QString& strPath, const QString& strTitle) override;

 private:
  std::unique_ptr<IDesktopDialogs> m_pReal;
};

// The frame's scripted dialogs: installed in place of the real ones on the
// first call, the same set afterwards.
CScriptedDialogs& ScriptedDialogs(CMainFrame& frame);

}  // namespace mw
