#pragma once
// CDocumentSide: the project document's host. Reaches the network panel,
// the maps and the other panels when the project's contents are replaced,
// asks the file questions through the dialogs, keeps the list of recent
// files (in the settings) and the window title. User-interface thread only.
#include <QObject>
#include <QStringList>

#include "shell/ui/document_host.h"

namespace mw {

struct SFrameParts;

class CDocumentSide : public QObject, public IDocumentHost {
  Q_OBJECT
 public:
  // Reads the recent files from the application's settings (if any).
  explicit CDocumentSide(SFrameParts& parts, QObject* pParent = nullptr);

  const QStringList& RecentFiles() const { return m_aRecentFiles; }

  bool HasNetworkPanel() const override;
  void RemoveNetworkItems(CNetwork* pNetwork) override;
  void InsertNetworkItem(CNetwork* pNetwork) override;
  void InsertNodeItems(CNetwork* pNetwork) override;
  void SelectNetwork(CNetwork* pNetwork) override;
  void ShowNetworkPanel() override;
  void ResetMaps() override;
  void ClearPlanningLinks() override;
  void ResetSimulationPanel() override;
  void ResetAnalysisPanel() override;
  void ForgetAnalysisNetwork(CNetwork* pNetwork) override;
  bool OpenResultsFile(const std::string& strPath) override;
  void UpdateAllViews() override;
  bool IsShuttingDown() const override;
  std::optional<std::string> PromptSaveFileName() override;
  std::optional<std::string> PromptOpenFileName() override;
  EAnswer AskSaveChanges(const std::string& strQuestion) override;
  void ReportFailedOpen(const std::string& strPath, const std::string& strReason) override;
  void ReportUnreadableProject(const std::string& strPath, const std::string& strDetail) override;
  void ReportFailedSave(const std::string& strPath, const std::string& strReason) override;
  void TitleChanged() override;
  void ModifiedChanged(bool bModified) override;
  void ProjectReplaced() override;
  void ProjectSaved() override;
  void AddToRecentFiles(const std::string& strPath) override;
  void BeginWaitCursor() override;
  void EndWaitCursor() override;
  bool ReadInBackground(const std::string& strPath, const std::function<void()>& fnWork) override;

 signals:
  void RecentFilesChanged();
  // The project's contents, path or modified mark changed.
  void ProjectChanged();

 private:
  SFrameParts& m_parts;
  QStringList m_aRecentFiles;
};

}  // namespace mw
