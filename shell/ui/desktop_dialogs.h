#pragma once
// The questions and file dialogs of the desktop program behind one
// interface: the sides of the main window ask through it, the program uses
// CDesktopDialogs (real windows), and unattended runs answer in advance
// (CScriptedDialogs). Every call comes on the user-interface thread; a
// nullopt answer means the planner cancelled.
#include <QString>
#include <optional>

#include "exchange/export.h"
#include "shell/ui/document_host.h"

class QWidget;

namespace mw {

class CMeshwrightApp;

class IDesktopDialogs {
 public:
  virtual ~IDesktopDialogs() = default;

  // A message to read, with an OK button.
  virtual void ShowMessage(const QString& strText) = 0;
  // Yes / No / Cancel before unsaved changes are lost.
  virtual IDocumentHost::EAnswer AskSaveChanges(const QString& strQuestion) = 0;
  // Whether an existing export file may be replaced.
  virtual bool AskReplace(const QString& strQuestion) = 0;
  // Whether nodes with metadata may be deleted.
  virtual bool ConfirmDeletion(const QString& strQuestion) = 0;
  // The project file dialog: open (an existing file) or save.
  virtual std::optional<QString> PromptProjectFile(bool bOpen) = 0;
  // The analysis panel's open dialogs, told apart by their file type
  // ("DAGInfo (*.csv)" or "Meshwright (*.mwr)").
  virtual std::optional<QString> PromptAnalysisFile(const QString& strTitle,
                                                    const QString& strFilter,
                                                    const QString& strSuffix,
                                                    const QString& strAccept) = 0;
  // The CSV file of Import nodes.
  virtual std::optional<QString> PromptImportFile() = 0;
  // The file of an export, proposing strProposed (the network's name).
  virtual std::optional<QString> PromptExportFile(EExportFormat eFormat,
                                                  const QString& strProposed) = 0;
  // Nodes, links or both, asked while a result is on the map.
  virtual std::optional<EExportWhat> PromptExportWhat() = 0;
  // The save dialogs of a results file and of the PDF report.
  virtual std::optional<QString> PromptResultsFile(const QString& strProposed) = 0;
  virtual std::optional<QString> PromptReportFile(const QString& strProposed) = 0;
  // The aggregation-node prompt of a run: 1 first button, 2 otherwise.
  virtual int AskAggregationNode() = 0;
  // A help document shown by the program's own viewer.
  virtual void OpenDocument(const QString& strPath, const QString& strTitle) = 0;
};

// The real dialogs, owned by pOwner's window; messages go through the
// application (its log and its message box) when there is one.
class CDesktopDialogs : public IDesktopDialogs {
 public:
  CDesktopDialogs(QWidget* pOwner, CMeshwrightApp* pApp) : m_pOwner(pOwner), m_pApp(pApp) {}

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
  QWidget* m_pOwner;
  CMeshwrightApp* m_pApp;
};

}  // namespace mw
