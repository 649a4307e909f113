#pragma once
// CMeshwrightDoc: the one project of the application. Owns the networks,
// knows the project file's path and whether there are unsaved changes, and
// carries out New, Open, Save, Save As, the save-changes question and the
// clean-up when the contents are replaced. It reaches the windows (tree,
// maps, dialogs, message boxes) only through IDocumentHost, so that its
// logic runs without any window in tests. Everything runs on the
// user-interface thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/ui/document_host.h"

namespace mw {

class CNetwork;
class CNetworkNode;
class CNetworksMap;

class CMeshwrightDoc {
 public:
  explicit CMeshwrightDoc(IDocumentHost* pHost);
  ~CMeshwrightDoc();
  CMeshwrightDoc(const CMeshwrightDoc&) = delete;
  CMeshwrightDoc& operator=(const CMeshwrightDoc&) = delete;

  // The process-wide document (set while one exists).
  static CMeshwrightDoc* Instance();

  // The current network: the stored one; else the first active network of
  // the map (not stored); else, when the project has no network, a new
  // network "Netzwerk_#<count + 1>", entered, active and stored.
  CNetwork* GetCurrentNetwork();
  void SetCurrentNetwork(CNetwork* pNetwork) { m_pCurrentNetwork = pNetwork; }
  CNetwork* StoredCurrentNetwork() const { return m_pCurrentNetwork; }
  CNetworksMap* Networks() const { return m_pNetworks.get(); }

  // The framework's document operations.
  bool OnNewDocument();
  // Reads the project at strPath (or hands a results file on). False when
  // the file could not be opened or read (reported through the host).
  bool OnOpenDocument(const std::string& strPath);
  bool OnSaveDocument(const std::string& strPath);
  // Save (strPath given, bReplace) and Save As (no path).
  bool DoSave(const std::optional<std::string>& strPath, bool bReplace = true);
  bool SaveModified();
  void DeleteContents();

  // The commands: File > New, Open (asks for the path), Save, Save As, and
  // opening a given file (recent files, command line).
  bool FileNew();
  bool FileOpen();
  bool OpenDocumentFile(const std::string& strPath);
  // Whether the last open ended because the planner cancelled it (the
  // save-changes question or the read); false after a failure or a success.
  bool OpenWasCancelled() const { return m_bOpenCancelled; }
  // Whether Open takes the file: a project (".mwp") or a results file
  // (".mwr"). Any other file is refused with a message and the open project
  // stays as it is.
  static bool IsOpenablePath(const std::string& strPath);

  // The network loaded with a results file replaces every network of the
  // project: it becomes the only, active and current one, under its name,
  // with its items in the network panel's tree. Returns it (owned here).
  CNetwork* AdoptNetwork(std::unique_ptr<CNetwork> pNetwork);
  bool FileSave();
  bool FileSaveAs();

  bool IsModified() const { return m_bModified; }
  void SetModifiedFlag(bool bModified = true);
  const std::string& PathName() const { return m_strPathName; }
  const std::string& Title() const { return m_strTitle; }
  double FileVersion() const { return m_dFileVersion; }
  // True while the path names a file that is not a project (opened through
  // Open): Save then asks for a new name instead of overwriting it.
  bool SaveNeedsNewName() const { return m_bSaveNeedsNewName; }

  // The language changed: a project without a file is retitled.
  void LanguageChanged();

  // The name Save As gives a typed file name: ".mwp" appended unless a dot
  // stands exactly four characters before its end.
  static std::string WithProjectExtension(const std::string& strName);
  // What the save dialog returns for a chosen path: "." and the extension
  // ("mwp") appended unless the path contains them.
  static std::string WithDialogExtension(const std::string& strPath, const std::string& strExt);
  // The save-changes question for this project, in the current language.
  std::string SaveChangesQuestion() const;

 private:
  void SetPathName(const std::string& strPath);
  void SetUntitled();
  // Replaces the project's networks by those read from a file.
  void InstallProject(std::unique_ptr<CNetworksMap> pRead, double dFileVersion);

  IDocumentHost* m_pHost;
  std::unique_ptr<CNetworksMap> m_pNetworks;
  CNetwork* m_pCurrentNetwork = nullptr;  // not owned
  double m_dFileVersion = 0.0;
  std::string m_strPathName;
  std::string m_strTitle;
  bool m_bModified = false;
  bool m_bOpenCancelled = false;
  bool m_bSaveNeedsNewName = false;
};

// The file name part of a path ("a/b/c.mwp" -> "c.mwp").
std::string FileTitleOf(const std::string& strPath);

}  // namespace mw
