#pragma once
// CMainFrame: the main window. Navigation bar on the left (one category per
// task), the upper tab view with the maps above the lower tab view with the
// output pane (80 % / 20 %), menu bar, tool bar and status bar. It owns the
// project document and is the host through which the document, the network
// panel and the map views reach each other.
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "exchange/export.h"
#include "map/ui/map_host.h"
#include "panels/import_nodes_dialog.h"
#include "panels/networks_bar.h"
#include "panels/results_bar.h"
#include "shell/ui/meshwright_doc.h"

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QSplitter;
class QToolBar;

namespace mw {

class CBottomView;
class CMetaDataTabs;
class CDesktopRunHost;
class CIEView;
class CLoadingAnimation;
class CMeshwrightApp;
class CMyOutlookBar;
class CPreviewPane;
class CTopView;
class CPlanningMapAdapter;
class CResultsMapAdapter;
class CSimulationBar;
class CSimulationSide;
class CWarningBar;

// Command ids of the menus, tool bar and keyboard.
enum ECommand : int {
  ID_FILE_NEW = 57600,
  ID_FILE_OPEN = 57601,
  ID_FILE_SAVE = 57603,
  ID_FILE_SAVE_AS = 57604,
  ID_FILE_META_EXPORT = 32906,
  ID_FILE_MRU_FIRST = 57616,
  ID_FILE_MRU_LAST = 57631,
  ID_FILE_EXIT = 57665,
  ID_EDIT_COPY = 57634,
  ID_EDIT_CUT = 57635,
  ID_EDIT_PASTE = 57637,
  ID_VIEW_TOOLBAR = 59392,
  ID_VIEW_STATUS_BAR = 59393,
  ID_VIEW_APP_LOOK = 32950,
  ID_LANG_ENGLISH = 32902,
  ID_LANG_DEUTSCH = 32903,
  ID_APP_ABOUT = 57664,
  ID_HELP_DOC = 32911,
  ID_HELP_LICENSE = 32913,
  ID_HELP_SHOW_SPLASH = 32919,
  ID_WEB_REFRESH = 32833,
  ID_RELOAD_MAP_KEY = 32914,
  ID_EXPORT_COORDINATES = 32897,
  ID_FILE_IMPORT_NODES = 33101,
  ID_FILE_EXPORT_GEOJSON = 33102,
  ID_FILE_EXPORT_KML = 33103,
  ID_FILE_EXPORT_CSV = 33104,
  ID_FILE_EXPORT_REPORT = 33105,
  // View > the categories of the navigation bar (Ctrl+1, Ctrl+2, Ctrl+3).
  ID_VIEW_CATEGORY_NETWORK = 33111,
  ID_VIEW_CATEGORY_SIMULATION = 33112,
  ID_VIEW_CATEGORY_ANALYSIS = 33113,
};

// Categories of the navigation bar (the current category's values).
enum ECategory : int {
  kCategorySimulation = 0,
  kCategoryAnalysis = 1,
  kCategoryNetwork = 2,
  kCategoryWarning = 3
};

// The status-bar prompt of a command: the prompt text is a key of the store
// (translated up to a literal "\n"), or a text whose part before its first
// line feed is such a key.
QString CommandPrompt(const std::string& strPromptText);
// A menu text for Qt: the two-character "\t" and what follows it dropped
// (the action shows its own shortcut).
QString MenuCaption(const std::string& strText);

class CMainFrame : public QMainWindow,
                   public IMapHost,
                   public INetworksBarHost,
                   public IDocumentHost,
                   public IResultsBarHost,
                   public IImportNodesHost {
  Q_OBJECT
 public:
  CMainFrame(CMeshwrightApp* pApp, bool bCreateMapViews, QWidget* pParent = nullptr);
  ~CMainFrame() override;

  // Process-wide main window (nullptr before creation and after closing).
  static CMainFrame* Instance();

  CMeshwrightDoc* Document() const { return m_pDoc.get(); }
  CNetworksBar* NetworksBar() const { return m_pNetworksBar; }
  CResultsBar* ResultsBar() const { return m_pResultsBar; }
  CSimulationBar* SimulationBar() const { return m_pSimulationBar; }
  // nullptr until a run first waits at the robustness pre-check.
  CWarningBar* WarningBar() const { return m_pWarningBar; }
  CDesktopRunHost* RunHost() const { return m_pRunHost.get(); }
  CMyOutlookBar* NavigationBar() const { return m_pNavBar; }
  CTopView* TopView() const { return m_pTopView; }
  CBottomView* BottomView() const { return m_pBottomView; }
  CPreviewPane* PreviewPane() const { return m_pPreviewPane; }
  // The metadata grid and form of the lower view, and the export.
  CMetaDataTabs* MetaDataTabs() const { return m_pMetaDataTabs; }
  CIEView* PlanningMapView() const;
  CIEView* AnalysisMapView() const;
  // The analysis map, created on first demand as tab 1 of the upper tab
  // view, which it makes active. nullptr without map views.
  CIEView* EnsureAnalysisMapView();
  // WM_SHOW_NETWORK_CONFIG: makes navigation tab nTab active.
  void ShowNavigationTab(int nTab);
  // WM_SHOW_WARNING: the warning category appears (created on first use)
  // and becomes active; the other categories are hidden meanwhile.
  void ShowWarningCategory();
  // WM_HIDE_WARNING: the other categories return; the simulation category
  // becomes active after "Perform nevertheless", the network configuration
  // after "Back to planning"; the warning category goes.
  void HideWarningCategory();
  CLoadingAnimation* LoadingAnimation() const { return m_pLoading; }
  QProgressBar* LoadProgress() const { return m_pProgress; }
  QAction* Action(int nCommand) const;
  QMenu* TopMenu(const std::string& strKey) const;
  int CurrentCategory() const { return m_nCurrentCategory; }
  // The active tab of the upper tab view: the output group to show.
  int OutputGroup() const;
  bool IsClosing() const { return m_bClosing; }

  // Start-up: an empty project, views started, a project to open once the
  // planning map has loaded.
  void StartNewProject();
  void StartViews();
  void SetPendingOpen(const QString& strPath) { m_strPendingOpen = strPath; }
  const QString& PendingOpen() const { return m_strPendingOpen; }

  // Language switch: menus always; the rest when the code changed.
  void RelabelMenus();
  // bReloadMaps false: the map pages keep loading (start-up, where they
  // were started in the right language).
  void LanguageChanged(bool bReloadMaps = true);
  // The navigation bar in the 2003 look or not.
  void SetNavBar2003(bool b2003);
  // Updates enabled and checked states of every command.
  void UpdateCommandUI();
  void ExecuteCommand(int nCommand);

  // Without map views (tests), the map-ready flag is set here.
  void SetMapReadyWithoutViews(bool bReady) { m_bMapReadyNoViews = bReady; }
  // The simulation side tells whether a run is active.
  void SetSimulationRunningQuery(std::function<bool()> fn) {
    m_fnSimulationRunning = std::move(fn);
  }

  // Replaceable dialogs (tests answer them without showing a window).
  std::function<IDocumentHost::EAnswer(const QString&)> m_fnAskSaveChanges;
  // Whether an existing export file may be replaced (default: a question box).
  std::function<bool(const QString& strQuestion)> m_fnAskReplace;
  // Whether nodes with metadata may be deleted (default: a question box).
  std::function<bool(const QString& strQuestion)> m_fnConfirmDeletion;
  std::function<std::optional<QString>(bool bOpen)> m_fnPromptFileName;
  // Replaces the program's own viewer of the help documents.
  std::function<void(const QString& strPath)> m_fnOpenDocument;
  // The analysis panel's file dialogs, told apart by their file type
  // ("DAGInfo (*.csv)" or "Meshwright (*.mwr)").
  std::function<std::optional<QString>(const QString& strFilter)> m_fnPromptAnalysisFile;
  // The file dialogs of Import nodes and of the exports.
  std::function<std::optional<QString>()> m_fnPromptImportFile;
  std::function<std::optional<QString>(EExportFormat)> m_fnPromptExportFile;
  // Answers the export's question of nodes, links or both (asked while a
  // result is on the map) in place of its dialog; nullopt cancels.
  std::function<std::optional<EExportWhat>()> m_fnPromptExportWhat;
  // The save dialog of a results file, given the proposed path.
  std::function<std::optional<QString>(const QString& strProposed)> m_fnPromptResultsFileName;
  // Replaces the save dialog of Export report (tests); nullopt = cancelled.
  std::function<std::optional<QString>(const QString& strProposed)> m_fnPromptReportFile;

  // --- IMapHost ---
  CNetwork* CurrentNetwork() override;
  bool IsModified() const override;
  void SetModified(bool bModified) override;
  void EnsureNetworkInTree(CNetwork* pNetwork) override;
  void NodePlaced(CNetwork* pNetwork, CNetworkNode* pNode) override;
  void NodeRemoved(CNetwork* pNetwork, CNetworkNode* pNode) override;
  void NodeChanged(CNetwork* pNetwork, CNetworkNode* pNode) override;
  void NodeSelected(CNetwork* pNetwork, CNetworkNode* pNode) override;
  void MapGroundClicked() override;
  std::string DefaultNodeName(const CNetwork* pNetwork) override;
  bool IsSimulationRunning() const override;
  void PlanningMapLoaded() override;
  void AnalysisMarkersLoaded() override;
  QWidget* MainWindow() override { return this; }
  void ShowStatusText(const std::string& strText) override;
  void SetLoadingAnimation(int32_t nFrameIntervalMs) override;
  void ShowLoadProgress(int32_t nPos, int32_t nMax) override;
  void RestoreWindowTitle() override;

  // --- INetworksBarHost ---
  CNetworksMap* Networks() override;
  void SetCurrentNetwork(CNetwork* pNetwork) override;
  void SetModifiedFlag(bool bModified) override;
  void UpdateAllViews() override;
  void ShowNodeMetaData(CNetworkNode* pNode) override;
  void ShowNetworkMetaData(CNetwork* pNetwork) override;
  void DisableNodeMetaData() override;
  bool ConfirmDeletion(const QString& strQuestion) override;
  bool IsMapReady() const override;
  INetworkMapPage* PlanningMap() override;

  // --- IDocumentHost ---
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
  bool IsShuttingDown() const override { return m_bClosing; }
  std::optional<std::string> PromptSaveFileName() override;
  std::optional<std::string> PromptOpenFileName() override;
  EAnswer AskSaveChanges(const std::string& strQuestion) override;
  void ReportFailedOpen(const std::string& strPath, const std::string& strReason) override;
  void ReportFailedSave(const std::string& strPath, const std::string& strReason) override;
  void TitleChanged() override;
  void ModifiedChanged(bool bModified) override;
  void ReportUnreadableProject(const std::string& strPath, const std::string& strDetail) override;
  void AddToRecentFiles(const std::string& strPath) override;
  void BeginWaitCursor() override;
  void EndWaitCursor() override;

  // --- IResultsBarHost ---
  CNetwork* CurrentProjectNetwork() override;
  bool SaveModified() override;
  void ResetProject() override;
  IResultsMapPage* PlanningResultsPage() override;
  bool IsPlanningMapReady() const override { return IsMapReady(); }
  void ShowPlanningMapTab() override;
  IResultsMapPage* AnalysisResultsPage() override;
  const CNetwork* AnalysisNetwork() override;
  std::unique_ptr<CNetwork> TakeAnalysisNetwork() override;
  void RestoreAnalysisNetwork(std::unique_ptr<CNetwork> pNetwork) override;
  void ShowLoadedNetwork(std::unique_ptr<CNetwork> pNetwork) override;
  std::optional<std::string> ChooseDiFile() override;
  std::optional<std::string> ChooseResultsFile() override;
  void ShowMessage(const std::string& strText) override;
  COutputGroups* OutputPane() override;
  void RefreshOutput() override;
  // --- IImportNodesHost ---
  bool IsNetworkNameFree(const std::string& strName) override;
  std::string ProposedNetworkName() override;
  void PlaceNodes(CNetwork* pTarget, const std::string& strNewNetwork,
                  const SNodeCsvTable& table) override;

  // File > Import nodes: a CSV file, its preview, then the nodes.
  void ImportNodes();
  // File > Export: the current network and the result it shows.
  void ExportNetwork(EExportFormat eFormat);
  // File > Export report: the PDF report of the result shown on the map
  // (the analysis panel's, else the simulation panel's current row).
  void ExportReport();
  // What File > Export writes: the network of the map in front and the
  // result shown on it. The analysis map: its network and the analysis
  // panel's shown row; the planning map: the current network and, while the
  // simulation category is shown, the simulation panel's shown row.
  struct SExportSubject {
    const CNetwork* m_pNetwork = nullptr;
    std::optional<SExportResult> m_result;
  };
  SExportSubject ExportSubject();

  // Help documents and coordinates export.
  QString UserGuidePath() const;
  QString LicencePath() const;
  void ExportNodeCoordinates();
  const QStringList& RecentFiles() const { return m_aRecentFiles; }

 protected:
  void closeEvent(QCloseEvent* pEvent) override;
  void showEvent(QShowEvent* pEvent) override;

 private:
  void CreateActions();
  void CreateMenus();
  void CreateToolBar();
  void CreateStatusBar();
  void CreateClientArea(bool bCreateMapViews);
  void CreateNavigationBar();
  void FitNavigationBar();
  QAction* AddAction(int nCommand, const std::string& strCaptionKey,
                     const std::string& strPromptKey, const QList<QKeySequence>& aKeys = {});
  void RebuildRecentMenu();
  void OnCategoryChanged(int nNew, int nPrevious);
  void OnTopTabChanged(int nIndex);
  void ShowAbout();
  void ShowAppLookDialog();
  void OpenHelpDocument(const QString& strPath, const QString& strTitle = QString());
  void ShowCurrentNetworkInTree();
  bool IsPlanningPageLoading() const;
  void ShowMessageBox(const QString& strText);
  std::optional<std::string> PromptAnalysisFile(const QString& strTitle, const QString& strFilter,
                                                const QString& strSuffix, const QString& strAccept);
  std::optional<std::string> PromptResultsFileName(const std::string& strProposed);
  // The aggregation marks the planner set, without a result's links.
  void RestorePlannedAggregation();
  friend class CSimulationSide;

  CMeshwrightApp* m_pApp;
  std::unique_ptr<CMeshwrightDoc> m_pDoc;
  CMyOutlookBar* m_pNavBar = nullptr;
  CNetworksBar* m_pNetworksBar = nullptr;
  CSimulationBar* m_pSimulationBar = nullptr;
  CWarningBar* m_pWarningBar = nullptr;
  // The simulation side's host adapter and the run host; the run host ends
  // first (it joins the workers, which reach the adapter).
  std::unique_ptr<CSimulationSide> m_pSimulationSide;
  std::unique_ptr<CDesktopRunHost> m_pRunHost;
  QSplitter* m_pSplitter = nullptr;
  CTopView* m_pTopView = nullptr;
  CBottomView* m_pBottomView = nullptr;
  CPreviewPane* m_pPreviewPane = nullptr;
  CMetaDataTabs* m_pMetaDataTabs = nullptr;  // owned by the lower view
  QPointer<QWidget> m_pPlanningView;         // CIEView, or a placeholder
  QPointer<QWidget> m_pAnalysisView;
  std::unique_ptr<CPlanningMapAdapter> m_pMapAdapter;
  CResultsBar* m_pResultsBar = nullptr;
  std::unique_ptr<CResultsMapAdapter> m_pPlanningResults;
  std::unique_ptr<CResultsMapAdapter> m_pAnalysisResults;
  CLoadingAnimation* m_pLoading = nullptr;
  QProgressBar* m_pProgress = nullptr;
  QToolBar* m_pToolBar = nullptr;
  std::map<int, QAction*> m_mapActions;
  std::map<int, std::string> m_mapCaptionKeys;
  std::map<int, std::string> m_mapPromptKeys;
  std::map<std::string, QMenu*> m_mapMenus;
  QMenu* m_pRecentMenu = nullptr;
  QStringList m_aRecentFiles;
  QString m_strPendingOpen;
  int m_nCurrentCategory = kCategoryNetwork;
  bool m_bClosing = false;
  bool m_bMapReadyNoViews = false;
  bool m_bViewsStarted = false;
  bool m_bSplitDone = false;
  bool m_bPlanningLoading = false;
  bool m_bAnalysisLoading = false;
  bool m_bCloseDeferred = false;
  bool m_bCloseAfterRun = false;
  std::function<bool()> m_fnSimulationRunning;
  QMetaObject::Connection m_focusConnection;
};

}  // namespace mw
