#pragma once
// CMainFrame: the main window. Navigation bar on the left (one category per
// task), the upper tab view with the maps above the lower tab view with the
// output pane (80 % / 20 %), menu bar, tool bar and status bar. It creates
// and lays out these parts, the project document and one side per host role
// (map, network, document, simulation, results, exchange), and gives every
// command its action. The sides do the work; the window only composes.
#include <QMainWindow>
#include <QStringList>
#include <map>
#include <memory>
#include <string>

// What users of the window name through it: the document, the panels and
// the export formats.
#include "exchange/export.h"
#include "map/ui/map_host.h"
#include "panels/import_nodes_dialog.h"
#include "panels/networks_bar.h"
#include "panels/results_bar.h"
#include "shell/ui/frame_parts.h"
#include "shell/ui/meshwright_doc.h"

class QAction;
class QMenu;
class QSplitter;
class QToolBar;

namespace mw {

class CDocumentSide;
class CEditSide;
class CExchangeSide;
class CIEView;
class CMapSide;
class CNetworkSide;
class CResultsSide;
class CSimulationSide;

// Command ids of the menus, tool bar and keyboard: the name of each
// command's action ("cmd<id>") and how tests and tools find it.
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

// The status-bar prompt of a command: the prompt text is a key of the store
// (translated up to a literal "\n"), or a text whose part before its first
// line feed is such a key.
QString CommandPrompt(const std::string& strPromptText);
// A menu text for Qt: the two-character "\t" and what follows it dropped
// (the action shows its own shortcut).
QString MenuCaption(const std::string& strText);

class CMainFrame : public QMainWindow {
  Q_OBJECT
 public:
  CMainFrame(CMeshwrightApp* pApp, bool bCreateMapViews, QWidget* pParent = nullptr);
  ~CMainFrame() override;

  CMeshwrightDoc* Document() const { return m_parts.pDoc; }
  CNetworksBar* NetworksBar() const { return m_parts.pNetworksBar; }
  CResultsBar* ResultsBar() const { return m_parts.pResultsBar; }
  CSimulationBar* SimulationBar() const { return m_parts.pSimulationBar; }
  // nullptr until a run first waits at the robustness pre-check.
  CWarningBar* WarningBar() const { return m_parts.pWarningBar; }
  CDesktopRunHost* RunHost() const { return m_parts.pRunHost; }
  CMyOutlookBar* NavigationBar() const { return m_parts.pNavBar; }
  CTopView* TopView() const { return m_parts.pTopView; }
  CBottomView* BottomView() const { return m_parts.pBottomView; }
  CPreviewPane* PreviewPane() const { return m_parts.pPreviewPane; }
  // The metadata grid and form of the lower view, and the export.
  CMetaDataTabs* MetaDataTabs() const { return m_parts.pMetaDataTabs; }
  CMapViews* Maps() const { return m_parts.pMaps; }
  // The undo stack and the Edit menu's Undo and Redo.
  CEditSide* EditSide() const { return m_parts.pEdits; }
  // nullptr without map views; the analysis map until the first results file.
  CIEView* PlanningMapView() const;
  CIEView* AnalysisMapView() const;
  CLoadingAnimation* LoadingAnimation() const { return m_parts.pLoading; }
  QProgressBar* LoadProgress() const { return m_parts.pProgress; }

  // The sides: each the host of one panel (or of the maps, the document).
  CMapSide* MapSide() const { return m_pMapSide.get(); }
  CNetworkSide* NetworkSide() const { return m_pNetworkSide.get(); }
  CDocumentSide* DocumentSide() const { return m_pDocumentSide.get(); }
  CSimulationSide* SimulationSide() const { return m_pSimulationSide.get(); }
  CResultsSide* ResultsSide() const { return m_pResultsSide.get(); }
  CExchangeSide* ExchangeSide() const { return m_pExchangeSide.get(); }

  // The dialogs every side asks through; unattended runs put answers given
  // in advance in place of the real ones.
  IDesktopDialogs& Dialogs() const { return *m_pDialogs; }
  std::unique_ptr<IDesktopDialogs> TakeDialogs();
  void SetDialogs(std::unique_ptr<IDesktopDialogs> pDialogs);

  // Makes navigation tab nTab active.
  void ShowNavigationTab(int nTab);
  // The action of a command (ECommand), the recent files' included.
  QAction* Action(int nCommand) const;
  QMenu* TopMenu(const std::string& strKey) const;
  int CurrentCategory() const { return m_parts.nCurrentCategory; }
  // The active tab of the upper tab view: the output group to show.
  int OutputGroup() const { return OutputGroupOf(m_parts); }
  bool IsClosing() const { return m_parts.bClosing; }
  const QStringList& RecentFiles() const;

  // Start-up: an empty project, views started, a project to open once the
  // planning map has loaded.
  void StartNewProject();
  void StartViews();
  void SetPendingOpen(const QString& strPath);
  const QString& PendingOpen() const;

  // Language switch: menus always; the rest when the code changed.
  void RelabelMenus();
  // bReloadMaps false: the map pages keep loading (start-up, where they
  // were started in the right language).
  void LanguageChanged(bool bReloadMaps = true);
  // The navigation bar in the 2003 look or not.
  void SetNavBar2003(bool b2003);
  // Recomputes the enabled and checked states of every command and the
  // panels' buttons. Connected to every change they follow (document
  // modified, network edited, selection, run started or ended, map ready,
  // category, focus); callable after a change made from outside.
  void UpdateCommandUI();

  // Without map views (tests), the map-ready flag is set here.
  void SetMapReadyWithoutViews(bool bReady);

 protected:
  void closeEvent(QCloseEvent* pEvent) override;
  void showEvent(QShowEvent* pEvent) override;

 private:
  void CreateSides(bool bCreateMapViews);
  void CreateActions();
  void CreateMenus();
  void CreateToolBar();
  void CreateStatusBar();
  void CreateClientArea();
  void CreateNavigationBar();
  void FollowChanges();
  void FitNavigationBar();
  // A command's action with its handler: disabled, it does nothing (also
  // when reached by a key); done, the command states are recomputed.
  QAction* AddAction(int nCommand, const std::string& strCaptionKey,
                     const std::string& strPromptKey, void (CMainFrame::*pHandler)(),
                     const QList<QKeySequence>& aKeys = {});
  void RebuildRecentMenu();
  void OnCategoryChanged(int nNew, int nPrevious);
  void OnTopTabChanged(int nIndex);
  void ShowCategoryPanel(QWidget* pPanel);
  void OpenHelpDocument(const QString& strPath, const std::string& strTitleKey);
  void ShowCurrentNetworkInTree();
  QString UserGuidePath() const;
  QString LicencePath() const;

  // --- command handlers ---
  void OnFileNew();
  void OnFileOpen();
  void OnFileSave();
  void OnFileSaveAs();
  void OnFileMetaExport();
  void OnFileImportNodes();
  void OnFileExportGeoJson();
  void OnFileExportKml();
  void OnFileExportCsv();
  void OnFileExportReport();
  void OnExportCoordinates();
  void OnFileExit();
  void OnEditCut();
  void OnEditCopy();
  void OnEditPaste();
  void OnViewToolBar();
  void OnViewStatusBar();
  void OnViewAppLook();
  void OnViewNetworkCategory();
  void OnViewSimulationCategory();
  void OnViewAnalysisCategory();
  void OnLanguageEnglish();
  void OnLanguageGerman();
  void OnHelpAbout();
  void OnHelpDocument();
  void OnHelpLicence();
  void OnHelpShowGuide();
  void OnWebRefresh();
  void OnReloadMapKey();

  SFrameParts m_parts;
  std::unique_ptr<IDesktopDialogs> m_pDialogs;
  // The sides outlive the panels they host (the window deletes its client
  // area first); the run host ends before them (it joins the workers,
  // which reach the simulation side).
  std::unique_ptr<CMapSide> m_pMapSide;
  std::unique_ptr<CNetworkSide> m_pNetworkSide;
  std::unique_ptr<CDocumentSide> m_pDocumentSide;
  std::unique_ptr<CSimulationSide> m_pSimulationSide;
  std::unique_ptr<CResultsSide> m_pResultsSide;
  std::unique_ptr<CExchangeSide> m_pExchangeSide;
  std::unique_ptr<CMeshwrightDoc> m_pDoc;
  std::unique_ptr<CDesktopRunHost> m_pRunHost;
  std::unique_ptr<CMapViews> m_pMaps;
  QSplitter* m_pSplitter = nullptr;
  QToolBar* m_pToolBar = nullptr;
  std::map<int, QAction*> m_mapActions;
  std::map<int, std::string> m_mapCaptionKeys;
  std::map<int, std::string> m_mapPromptKeys;
  std::map<std::string, QMenu*> m_mapMenus;
  QMenu* m_pRecentMenu = nullptr;
  bool m_bSplitDone = false;
  bool m_bCloseDeferred = false;
  bool m_bCloseAfterRun = false;
  QMetaObject::Connection m_focusConnection;
};

}  // namespace mw
