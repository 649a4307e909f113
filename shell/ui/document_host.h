#pragma once
// What the project document needs of the windows around it.
#include <functional>
#include <optional>
#include <string>

namespace mw {

class CNetwork;

// What the document needs of the windows around it.
class IDocumentHost {
 public:
  virtual ~IDocumentHost() = default;

  enum class EAnswer { kYes, kNo, kCancel };

  // --- network panel ---
  // Whether the main window and its network panel exist.
  virtual bool HasNetworkPanel() const = 0;
  // Deletes the tree items of the network's nodes and of the network; the
  // panel forgets the network as its selected one.
  virtual void RemoveNetworkItems(CNetwork* pNetwork) = 0;
  virtual void InsertNetworkItem(CNetwork* pNetwork) = 0;
  // The items of every node of the network, in list order, in one pass.
  virtual void InsertNodeItems(CNetwork* pNetwork) = 0;
  // Selects and expands the network's item and shows its name in the title.
  virtual void SelectNetwork(CNetwork* pNetwork) = 0;
  // Brings the network panel's page to the front of the navigation bar.
  virtual void ShowNetworkPanel() = 0;

  // --- maps and other panels ---
  // Both map views: clear the drawn links, delete the markers, reload.
  virtual void ResetMaps() = 0;
  virtual void ClearPlanningLinks() = 0;
  virtual void ResetSimulationPanel() = 0;
  virtual void ResetAnalysisPanel() = 0;
  // The analysis map forgets its network if it is this one.
  virtual void ForgetAnalysisNetwork(CNetwork* pNetwork) = 0;
  // A results file opened as a document goes to the network analysis panel,
  // which resets the project itself before reading and reports its own
  // failures. True when it was loaded.
  virtual bool OpenResultsFile(const std::string& strPath) = 0;
  virtual void UpdateAllViews() = 0;
  // True once the main window has been destroyed.
  virtual bool IsShuttingDown() const = 0;

  // --- dialogs and reports ---
  // The project save dialog: a chosen path, or nullopt when cancelled.
  virtual std::optional<std::string> PromptSaveFileName() = 0;
  virtual std::optional<std::string> PromptOpenFileName() = 0;
  // Yes / No / Cancel with localised button texts.
  virtual EAnswer AskSaveChanges(const std::string& strQuestion) = 0;
  virtual void ReportFailedOpen(const std::string& strPath, const std::string& strReason) = 0;
  // A project file that could not be read (not a project, or damaged): the
  // planner is told so in plain words, with the reader's detail below.
  virtual void ReportUnreadableProject(const std::string& strPath, const std::string& strDetail) {
    ReportFailedOpen(strPath, strDetail);
  }
  virtual void ReportFailedSave(const std::string& strPath, const std::string& strReason) = 0;
  // Path or title changed: the window title follows.
  virtual void TitleChanged() = 0;
  // The modified flag changed: the window title's modified mark follows.
  virtual void ModifiedChanged(bool /*bModified*/) {}
  virtual void AddToRecentFiles(const std::string& strPath) = 0;
  // The project's networks were emptied or replaced (New, Open, a results
  // file): edits recorded before name networks and nodes that are gone.
  virtual void ProjectReplaced() {}
  // The project was written to its file: the present state is the saved one.
  virtual void ProjectSaved() {}
  // Wait cursor around file operations.
  virtual void BeginWaitCursor() {}
  virtual void EndWaitCursor() {}
  // Reads the project file strPath by running fnWork, which owns what it
  // fills. True when it ended (its exception is thrown here again); false
  // when the planner cancelled a long read, which leaves the open project
  // as it was. Here: at once, on the calling thread.
  virtual bool ReadInBackground(const std::string& /*strPath*/,
                                const std::function<void()>& fnWork) {
    fnWork();
    return true;
  }
};

}  // namespace mw
