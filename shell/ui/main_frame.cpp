/*
 * Builds and runs the program's main window: it creates the command actions, menus, tool bar,
 * status bar, tab views and navigation bar, and joins them to the objects behind them. The
 * constructor makes the sides, document and maps first, because the widgets built afterwards call
 * them; m_parts carries the raw pointers, while the frame's own members or Qt parents keep the
 * objects alive. A command goes from its QAction to a short handler, which passes it to a side,
 * the document or the dialogs, and then UpdateCommandUI works out anew what may be used. The same
 * refresh follows signals for project, map, run, tab, selection and focus changes. Closing passes
 * through closeEvent, which can refuse and try again later while a page loads or a simulation
 * runs.
 */
#include "shell/ui/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

#include "controls/loading_animation.h"
#include "controls/nav_bar.h"
#include "map/ui/ie_view.h"
#include "model/network.h"
#include "model/project_edit.h"
#include "panels/networks_bar.h"
#include "panels/results_bar.h"
#include "panels/simulation_bar.h"
#include "panels/ui_text.h"
#include "panels/warning_bar.h"
#include "shell/ui/about_dialog.h"
#include "shell/ui/app_look_dialog.h"
#include "shell/ui/app_settings.h"
#include "shell/ui/desktop_dialogs.h"
#include "shell/ui/document_side.h"
#include "shell/ui/edit_side.h"
#include "shell/ui/exchange_side.h"
#include "shell/ui/map_side.h"
#include "shell/ui/map_views.h"
#include "shell/ui/meshwright_app.h"
#include "shell/ui/meshwright_doc.h"
#include "shell/ui/metadata_tabs.h"
#include "shell/ui/network_side.h"
#include "shell/ui/preview_pane.h"
#include "shell/ui/results_side.h"
#include "shell/ui/run_host.h"
#include "shell/ui/simulation_side.h"
#include "shell/ui/tab_views.h"
#include "text/output_text.h"
#include "text/string_store.h"

namespace mw {

// Cuts a menu text at the first tab, whether stored as the two characters backslash and t or as a
// real tab character. A text such as "&Open", tab, "Ctrl+O" becomes "&Open"; the ampersand stays,
// because Qt uses it for the menu's access key. The keys shown beside an entry come from the
// action's shortcuts instead.
QString MenuCaption(const std::string& strText) {
  std::string str = strText;
  if (const size_t nTab = str.find("\\t"); nTab != std::string::npos) str.erase(nTab);
  if (const size_t nTab = str.find('\t'); nTab != std::string::npos) str.erase(nTab);
  return ToQ(str);
}

// Looks the prompt up twice: first under the whole text, then under the part before a real line
// break. The result is cut at a backslash followed by n, so that only the first part reaches the
// status line.
QString CommandPrompt(const std::string& strPromptText) {
  // Searches for the two characters backslash and n, not for a line break: a stored "Open a
  // project\nOpen" with those two characters yields "Open a project".
  auto cutAtLiteralNewline = [](std::string str) {
    if (const size_t n = str.find("\\n"); n != std::string::npos) str.erase(n);
    return str;
  };
  std::string strText;
  if (StringStore().LookupText(strPromptText, strText)) return ToQ(cutAtLiteralNewline(strText));
  std::string strKey = strPromptText;
  if (const size_t n = strKey.find('\n'); n != std::string::npos) strKey.erase(n);
  // The key is put in first and the lookup's result is not tested, so the key itself is the text
  // when the lookup writes nothing.
  strText = strKey;
  StringStore().LookupText(strKey, strText);
  return ToQ(cutAtLiteralNewline(strText));
}

// ---------------------------------------------------------------------------

CMainFrame::CMainFrame(CMeshwrightApp* pApp, bool bCreateMapViews, QWidget* pParent)
    : QMainWindow(pParent) {
  setObjectName(QStringLiteral("CMainFrame"));
  setContextMenuPolicy(Qt::NoContextMenu);  // the frame's own context menu is off
  // The window, application and dialogs are entered before CreateSides, since the sides are
  // constructed from m_parts.
  m_parts.pWindow = this;
  m_parts.pApp = pApp;
  m_pDialogs = std::make_unique<CDesktopDialogs>(this, pApp);
  m_parts.pDialogs = m_pDialogs.get();
  // The order of the creation calls matters. Menus and tool bar fetch actions by number, the
  // client area fills the splitter made with the sides, and the navigation bar then moves that
  // splitter into an outer one.
  CreateSides(bCreateMapViews);
  CreateActions();
  CreateMenus();
  CreateToolBar();
  CreateStatusBar();
  CreateClientArea();
  CreateNavigationBar();
  if (pApp) {
    // The search is recursive, so widgets deep inside the panels get the font too; of the widgets
    // found, the menu bar itself is left out.
    for (QWidget* pChild : findChildren<QWidget*>()) {
      if (pChild != menuBar()) pChild->setFont(pApp->DialogFont());
    }
    // Comes after the loop, which would otherwise put the dialog font over what is set here.
    m_parts.pNetworksBar->SetFonts(pApp->DialogFont(), pApp->TitleFont());
  }
  // Needs the final fonts, because the panels' minimum width depends on them.
  FitNavigationBar();
  // 1280 x 800, or the screen's free area where that is smaller.
  resize(QSize(1280, 800).boundedTo(screen()->availableGeometry().size()));
  if (pApp) {
    // Placed after the resize so that a stored geometry wins. With nothing stored the byte array
    // is empty, restoreGeometry does nothing, and the default size stays.
    restoreGeometry(
        pApp->Settings().value(QStringLiteral("Main Frame Settings/Geometry")).toByteArray());
    // Qt matches the stored state to tool bars by object name, so the bar has to exist and be
    // named by now.
    restoreState(
        pApp->Settings().value(QStringLiteral("Main Frame Settings/WindowState")).toByteArray());
  }
  // Connected last, because the handler reads nearly everything built above; changes during
  // construction therefore do not reach it through these connections, and the next line sets the
  // first state.
  FollowChanges();
  UpdateCommandUI();
  m_pDocumentSide->TitleChanged();
}

// Takes the frame apart by hand, since the default order does not fit: members are destroyed right
// after this body, but child widgets only later, in the base class. Widgets that call the sides
// would then outlive them.
CMainFrame::~CMainFrame() {
  // Focus moves while the child widgets are destroyed; by then this frame
  // is no longer a CMainFrame.
  QObject::disconnect(m_focusConnection);
  // A run still active ends here (its workers are joined) while the panels
  // it reaches still exist.
  m_pRunHost.reset();
  m_parts.pRunHost = nullptr;
  // Set here as well as in closeEvent, because a frame can be destroyed without having been
  // closed. From here on UpdateCommandUI returns at once and the metadata callbacks no longer
  // touch the document.
  m_parts.bClosing = true;
  // An empty hook replaces the one in force before the panes are deleted.
  SetRefreshOutputHook({});
  // The panels and maps go while the sides they call still exist.
  delete takeCentralWidget();
}

// Creates the objects in the order of their needs: the run host takes the simulation side, the
// document takes the document side, and the maps take both the map side and the upper tab view.
// Each unique_ptr member owns its object, and m_parts gets a plain pointer to some of them.
void CMainFrame::CreateSides(bool bCreateMapViews) {
  m_pMapSide = std::make_unique<CMapSide>(m_parts);
  m_pNetworkSide = std::make_unique<CNetworkSide>(m_parts);
  m_pDocumentSide = std::make_unique<CDocumentSide>(m_parts);
  m_pSimulationSide = std::make_unique<CSimulationSide>(m_parts);
  m_pResultsSide = std::make_unique<CResultsSide>(m_parts);
  m_pExchangeSide = std::make_unique<CExchangeSide>(m_parts);
  m_pRunHost = std::make_unique<CDesktopRunHost>(*m_pSimulationSide);
  m_parts.pRunHost = m_pRunHost.get();
  m_pDoc = std::make_unique<CMeshwrightDoc>(m_pDocumentSide.get());
  m_parts.pDoc = m_pDoc.get();
  // The undo stack's clean state is the document's modified mark.
  m_parts.pEdits = new CEditSide(this);
  // The test of bClosing keeps a late signal from the edit side away from m_pDoc, which may
  // already be gone while the frame is destroyed.
  connect(m_parts.pEdits, &CEditSide::modifiedChanged, this, [this](bool bModified) {
    if (!m_parts.bClosing) m_pDoc->SetModifiedFlag(bModified);
  });
  // The upper tab view exists before the maps that are its pages.
  m_pSplitter = new QSplitter(Qt::Vertical, this);
  m_pSplitter->setObjectName(QStringLiteral("CMeshwrightView"));
  m_parts.pTopView = new CTopView(m_pSplitter);
  m_parts.pTopView->setObjectName(QStringLiteral("CTopView"));
  m_pMaps = std::make_unique<CMapViews>(m_pMapSide.get(), m_parts.pTopView, bCreateMapViews);
  m_parts.pMaps = m_pMaps.get();
}

// May return null, so the callers here test the result before using it.
CIEView* CMainFrame::PlanningMapView() const {
  return m_pMaps->PlanningView();
}

// Null until there is an analysis map, which is the case before the first results file.
CIEView* CMainFrame::AnalysisMapView() const {
  return m_pMaps->AnalysisView();
}

// Hands the ownership to the caller and leaves m_pDialogs empty. The pointer in m_parts is not
// changed and commands go on using it, so the caller has to keep the object alive until SetDialogs
// puts another in its place.
std::unique_ptr<IDesktopDialogs> CMainFrame::TakeDialogs() {
  return std::move(m_pDialogs);
}

// Destroys the dialogs still owned, if any, and redirects m_parts. Code that reads
// m_parts.pDialogs at each call, such as the metadata callbacks, uses the new ones from then on.
void CMainFrame::SetDialogs(std::unique_ptr<IDesktopDialogs> pDialogs) {
  m_pDialogs = std::move(pDialogs);
  m_parts.pDialogs = m_pDialogs.get();
}

void CMainFrame::ShowNavigationTab(int nTab) {
  m_parts.pNavBar->SetActiveCategory(nTab);
}

// Returns null for a number without an action. UpdateCommandUI uses the result untested for the
// fixed commands, so those have to be registered in CreateActions; only the recent-file numbers
// come and go, and they are tested.
QAction* CMainFrame::Action(int nCommand) const {
  auto it = m_mapActions.find(nCommand);
  return it == m_mapActions.end() ? nullptr : it->second;
}

// The key is the resource key given at creation, such as "FILE"; the export submenu is found here
// too, under "FILE_EXPORT". Unknown keys give null.
QMenu* CMainFrame::TopMenu(const std::string& strKey) const {
  auto it = m_mapMenus.find(strKey);
  return it == m_mapMenus.end() ? nullptr : it->second;
}

const QStringList& CMainFrame::RecentFiles() const {
  return m_pDocumentSide->RecentFiles();
}

void CMainFrame::SetPendingOpen(const QString& strPath) {
  m_pMapSide->SetPendingOpen(strPath);
}

const QString& CMainFrame::PendingOpen() const {
  return m_pMapSide->PendingOpen();
}

void CMainFrame::SetMapReadyWithoutViews(bool bReady) {
  m_pMaps->SetReadyWithoutViews(bReady);
}

// ---------------------------------------------------------------------------
// Creation

QAction* CMainFrame::AddAction(int nCommand, const std::string& strCaptionKey,
                               const std::string& strPromptKey, void (CMainFrame::*pHandler)(),
                               const QList<QKeySequence>& aKeys) {
  // The action belongs to the frame and starts without a text. Its keys are stored below, and
  // RelabelMenus turns them into caption, status tip and tool tip, so that the texts can be set
  // again in another language.
  auto* pAction = new QAction(this);
  pAction->setObjectName(QStringLiteral("cmd%1").arg(nCommand));
  pAction->setData(nCommand);
  if (!aKeys.isEmpty()) pAction->setShortcuts(aKeys);
  m_mapActions[nCommand] = pAction;
  m_mapCaptionKeys[nCommand] = strCaptionKey;
  m_mapPromptKeys[nCommand] = strPromptKey;
  // One path for menu, tool bar and keyboard. The refresh after the handler covers effects that no
  // signal in FollowChanges reports; after an accepted close it returns at once because bClosing
  // is set.
  connect(pAction, &QAction::triggered, this, [this, pAction, pHandler] {
    if (!pAction->isEnabled()) return;
    (this->*pHandler)();
    UpdateCommandUI();
  });
  // Adding the action to the window makes its keys work even when it is in no menu, as with the F5
  // command.
  addAction(pAction);
  return pAction;
}

namespace {
// The platform's keys for a standard command, or the given ones where the
// platform's scheme has none (the generic scheme has no Save As key).
QList<QKeySequence> StandardKeys(QKeySequence::StandardKey eKey, const QKeySequence& fallback) {
  QList<QKeySequence> aKeys = QKeySequence::keyBindings(eKey);
  // The given keys are used only when the platform's list is empty: Save As gets Ctrl+Shift+S
  // there, but keeps the platform's keys, and only those, elsewhere.
  if (aKeys.isEmpty()) aKeys.append(fallback);
  return aKeys;
}
}  // namespace

// Registers the fixed commands with number, caption key, prompt key, handler and shortcuts. A new
// command needs its entry here before CreateMenus, CreateToolBar or UpdateCommandUI asks for it by
// number.
void CMainFrame::CreateActions() {
  QStyle* pStyle = style();
  AddAction(ID_FILE_NEW, "FILE_NEW", "MYID_FILE_NEW", &CMainFrame::OnFileNew,
            {QKeySequence(Qt::CTRL | Qt::Key_N)})
      ->setIcon(pStyle->standardIcon(QStyle::SP_FileIcon));
  AddAction(ID_FILE_OPEN, "FILE_OPEN", "MYID_FILE_OPEN", &CMainFrame::OnFileOpen,
            {QKeySequence(Qt::CTRL | Qt::Key_O)})
      ->setIcon(pStyle->standardIcon(QStyle::SP_DialogOpenButton));
  AddAction(ID_FILE_SAVE, "FILE_SAVE", "MYID_FILE_SAVE", &CMainFrame::OnFileSave,
            {QKeySequence(Qt::CTRL | Qt::Key_S)})
      ->setIcon(pStyle->standardIcon(QStyle::SP_DialogSaveButton));
  AddAction(ID_FILE_META_EXPORT, "FILE_META_EXPORT", "MYID_FILE_META_EXPORT",
            &CMainFrame::OnFileMetaExport);
  AddAction(ID_FILE_SAVE_AS, "FILE_SAVE_AS", "MYID_FILE_SAVE_AS", &CMainFrame::OnFileSaveAs,
            StandardKeys(QKeySequence::SaveAs, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)))
      ->setIcon(pStyle->standardIcon(QStyle::SP_DriveFDIcon));
  AddAction(ID_FILE_EXIT, "FILE_EXIT", "MYID_FILE_EXIT", &CMainFrame::OnFileExit,
            StandardKeys(QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q)));
  AddAction(ID_EDIT_CUT, "EDIT_CUT", "MYID_EDIT_CUT", &CMainFrame::OnEditCut,
            {QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)});
  AddAction(ID_EDIT_COPY, "EDIT_COPY", "MYID_EDIT_COPY", &CMainFrame::OnEditCopy,
            {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)});
  AddAction(ID_EDIT_PASTE, "EDIT_PASTE", "MYID_EDIT_PASTE", &CMainFrame::OnEditPaste,
            {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)});
  AddAction(ID_VIEW_TOOLBAR, "VIEW_TOOLBAR", "MYID_VIEW_TOOLBAR", &CMainFrame::OnViewToolBar)
      ->setCheckable(true);
  AddAction(ID_VIEW_STATUS_BAR, "VIEW_STATUS_BAR", "MYID_VIEW_STATUS_BAR",
            &CMainFrame::OnViewStatusBar)
      ->setCheckable(true);
  AddAction(ID_VIEW_APP_LOOK, "VIEW_APP_LOOK", "MYID_VIEW_APP_LOOK", &CMainFrame::OnViewAppLook);
  // The categories from the keyboard: the navigation bar has no keys of
  // its own.
  AddAction(ID_VIEW_CATEGORY_NETWORK, "IDS_NETWORKBARTITLE", "IDS_NETWORKBARTIP",
            &CMainFrame::OnViewNetworkCategory, {QKeySequence(Qt::CTRL | Qt::Key_1)});
  AddAction(ID_VIEW_CATEGORY_SIMULATION, "IDS_SIMULATIONBARTITLE", "IDS_SIMULATIONBARTIP",
            &CMainFrame::OnViewSimulationCategory, {QKeySequence(Qt::CTRL | Qt::Key_2)});
  AddAction(ID_VIEW_CATEGORY_ANALYSIS, "IDS_RESULTSBARTITLE", "IDS_RESULTSBARTIP",
            &CMainFrame::OnViewAnalysisCategory, {QKeySequence(Qt::CTRL | Qt::Key_3)});
  // The empty prompt key means that RelabelMenus sets no status tip or tool tip for the two
  // languages.
  AddAction(ID_LANG_ENGLISH, "ENGLISH", "", &CMainFrame::OnLanguageEnglish)->setCheckable(true);
  AddAction(ID_LANG_DEUTSCH, "DEUTSCH", "", &CMainFrame::OnLanguageGerman)->setCheckable(true);
  AddAction(ID_APP_ABOUT, "APP_ABOUT", "MYID_APP_ABOUT", &CMainFrame::OnHelpAbout)
      ->setIcon(pStyle->standardIcon(QStyle::SP_MessageBoxInformation));
  AddAction(ID_HELP_DOC, "HELP_DOC", "MYID_HELP_DOC", &CMainFrame::OnHelpDocument,
            StandardKeys(QKeySequence::HelpContents, QKeySequence(Qt::Key_F1)));
  AddAction(ID_HELP_LICENSE, "HELP_LICENSE", "MYIDHELP_LICENSE", &CMainFrame::OnHelpLicence);
  AddAction(ID_HELP_SHOW_SPLASH, "HELP_SHOW_SPLASH", "MYIDHELP_SHOW_SPLASH",
            &CMainFrame::OnHelpShowGuide);
  // With an empty caption key, RelabelMenus uses the prompt as the action's text as well.
  AddAction(ID_WEB_REFRESH, "", "MYID_WEB_REFRESH", &CMainFrame::OnWebRefresh)
      ->setIcon(pStyle->standardIcon(QStyle::SP_BrowserReload));
  // Shares the prompt of the refresh command but not its handler: this one calls the planning map
  // directly, the other posts a message to it.
  AddAction(ID_RELOAD_MAP_KEY, "", "MYID_WEB_REFRESH", &CMainFrame::OnReloadMapKey,
            {QKeySequence(Qt::Key_F5)});
  AddAction(ID_FILE_IMPORT_NODES, "FILE_IMPORT_NODES", "MYID_FILE_IMPORT_NODES",
            &CMainFrame::OnFileImportNodes);
  AddAction(ID_FILE_EXPORT_GEOJSON, "FILE_EXPORT_GEOJSON", "MYID_FILE_EXPORT_GEOJSON",
            &CMainFrame::OnFileExportGeoJson);
  AddAction(ID_FILE_EXPORT_KML, "FILE_EXPORT_KML", "MYID_FILE_EXPORT_KML",
            &CMainFrame::OnFileExportKml);
  AddAction(ID_FILE_EXPORT_CSV, "FILE_EXPORT_CSV", "MYID_FILE_EXPORT_CSV",
            &CMainFrame::OnFileExportCsv);
  AddAction(ID_FILE_EXPORT_REPORT, "FILE_EXPORT_REPORT", "MYID_FILE_EXPORT_REPORT",
            &CMainFrame::OnFileExportReport);
  // The coordinates export has no menu, tool bar or keyboard entry.
  AddAction(ID_EXPORT_COORDINATES, "", "", &CMainFrame::OnExportCoordinates);
  // The bars count as shown from the start; UpdateCommandUI keeps the marks in step afterwards.
  Action(ID_VIEW_TOOLBAR)->setChecked(true);
  Action(ID_VIEW_STATUS_BAR)->setChecked(true);
}

// Places the registered actions in the menus. The menus are created with empty titles, which
// RelabelMenus fills in at the end through m_mapMenus.
void CMainFrame::CreateMenus() {
  auto addMenu = [this](const std::string& strKey) {
    QMenu* pMenu = menuBar()->addMenu(QString());
    pMenu->setObjectName(ToQ("menu" + strKey));
    m_mapMenus[strKey] = pMenu;
    // The states are worked out once more as the menu opens, so the entries are current when they
    // are seen.
    connect(pMenu, &QMenu::aboutToShow, this, [this] { UpdateCommandUI(); });
    return pMenu;
  };
  QMenu* pFile = addMenu("FILE");
  pFile->addAction(Action(ID_FILE_NEW));
  pFile->addAction(Action(ID_FILE_OPEN));
  pFile->addAction(Action(ID_FILE_SAVE));
  pFile->addAction(Action(ID_FILE_SAVE_AS));
  pFile->addAction(Action(ID_FILE_META_EXPORT));
  pFile->addSeparator();
  pFile->addAction(Action(ID_FILE_IMPORT_NODES));
  // Made without addMenu, so it has to be entered in m_mapMenus by hand to get its title. It needs
  // no refresh of its own, since opening the File menu has already refreshed the export commands.
  QMenu* pExport = pFile->addMenu(QString());
  pExport->setObjectName(QStringLiteral("menuFILE_EXPORT"));
  m_mapMenus["FILE_EXPORT"] = pExport;
  pExport->addAction(Action(ID_FILE_EXPORT_GEOJSON));
  pExport->addAction(Action(ID_FILE_EXPORT_KML));
  pExport->addAction(Action(ID_FILE_EXPORT_CSV));
  pFile->addAction(Action(ID_FILE_EXPORT_REPORT));
  pFile->addSeparator();
  // The recent files have no submenu: they stand in the File menu itself, between the two named
  // separators that follow.
  m_pRecentMenu = pFile;
  pFile->addSeparator()->setObjectName(QStringLiteral("recentStart"));
  pFile->addSeparator()->setObjectName(QStringLiteral("recentEnd"));
  pFile->addAction(Action(ID_FILE_EXIT));
  QMenu* pEdit = addMenu("EDIT");
  // Undo and redo come from the edit side and do not pass through AddAction. They have no entry in
  // m_mapActions, and the edit side updates their texts in SetLanguage.
  pEdit->addAction(m_parts.pEdits->UndoAction());
  pEdit->addAction(m_parts.pEdits->RedoAction());
  addAction(m_parts.pEdits->UndoAction());
  addAction(m_parts.pEdits->RedoAction());
  pEdit->addSeparator();
  pEdit->addAction(Action(ID_EDIT_CUT));
  pEdit->addAction(Action(ID_EDIT_COPY));
  pEdit->addAction(Action(ID_EDIT_PASTE));
  QMenu* pView = addMenu("VIEW");
  pView->addAction(Action(ID_VIEW_TOOLBAR));
  pView->addAction(Action(ID_VIEW_STATUS_BAR));
  pView->addAction(Action(ID_VIEW_APP_LOOK));
  pView->addSeparator();
  pView->addAction(Action(ID_VIEW_CATEGORY_NETWORK));
  pView->addAction(Action(ID_VIEW_CATEGORY_SIMULATION));
  pView->addAction(Action(ID_VIEW_CATEGORY_ANALYSIS));
  QMenu* pLang = addMenu("LANGUAGE");
  pLang->addAction(Action(ID_LANG_ENGLISH));
  pLang->addAction(Action(ID_LANG_DEUTSCH));
  QMenu* pHelp = addMenu("HELP");
  pHelp->addAction(Action(ID_APP_ABOUT));
  pHelp->addAction(Action(ID_HELP_DOC));
  pHelp->addAction(Action(ID_HELP_LICENSE));
  pHelp->addAction(Action(ID_HELP_SHOW_SPLASH));
  RebuildRecentMenu();
  // Runs when all fixed actions are registered, since it walks the stored caption keys.
  RelabelMenus();
}

// Replaces what stands between the two separators, whenever the list or the language changes. It
// asks the maps and the simulation side for the entries' state, so both must exist before the
// first call.
void CMainFrame::RebuildRecentMenu() {
  QMenu* pFile = m_pRecentMenu;
  QAction* pStart = pFile->findChild<QAction*>(QStringLiteral("recentStart"));
  QAction* pEnd = pFile->findChild<QAction*>(QStringLiteral("recentEnd"));
  // A copy of the list, so the positions stay valid while entries are removed below. With the
  // separators at 10 and 13, the entries at 11 and 12 go.
  const QList<QAction*> aAll = pFile->actions();
  const int nStart = aAll.indexOf(pStart);
  const int nEnd = aAll.indexOf(pEnd);
  for (int i = nStart + 1; i < nEnd; ++i) {
    QAction* pOld = aAll[i];
    pFile->removeAction(pOld);
    const int nId = pOld->data().toInt();
    // Without this, Action would go on returning an object that is about to be deleted, and
    // UpdateCommandUI would use it when the new list is shorter.
    m_mapActions.erase(nId);
    // Deletion waits for the event loop, because opening a recent file can change the list and so
    // bring the control here while that very entry is still sending its signal.
    pOld->deleteLater();
  }
  const QStringList& aRecent = m_pDocumentSide->RecentFiles();
  for (int i = 0; i < aRecent.size() && i < kRecentFileCount; ++i) {
    // Numbers follow the position in the list: the third file has i = 2, the number
    // ID_FILE_MRU_FIRST + 2 and a caption starting with "&3". The file name is filled in last, so
    // a percent sign in it is not taken for a placeholder.
    const int nId = ID_FILE_MRU_FIRST + i;
    auto* pAction = new QAction(
        QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(aRecent[i]).fileName()), this);
    pAction->setData(nId);
    // The caption has only the file name; the full path tells files of the same name apart.
    pAction->setToolTip(aRecent[i]);
    pAction->setStatusTip(CommandPrompt("MYID_FILE_MRU_FILE1"));
    // The same condition as for the file commands in UpdateCommandUI, so a new entry is right
    // before the next refresh.
    pAction->setEnabled(m_pMaps->IsMapReady() && !m_pSimulationSide->IsSimulationRunning());
    m_mapActions[nId] = pAction;
    // The lambda holds its own copy of the path, since opening the file can change the list that
    // aRecent refers to.
    const QString strPath = aRecent[i];
    // A project brings the network panel to the front, a results file the
    // analysis panel (the document and the panel do that themselves).
    connect(pAction, &QAction::triggered, this, [this, pAction, strPath] {
      if (!pAction->isEnabled()) return;
      m_pDoc->OpenDocumentFile(FromQ(strPath));
      UpdateCommandUI();
    });
    pFile->insertAction(pEnd, pAction);
  }
  // The lower separator is hidden when there are no entries for it to close off.
  pEnd->setVisible(!aRecent.isEmpty());
}

void CMainFrame::CreateToolBar() {
  // The tool bar's title is the plain resource text 101, not a key.
  std::string strTitle;
  LoadStringResource(res::IDS_TOOLBAR_STANDARD, strTitle);
  m_pToolBar = addToolBar(ToQ(strTitle));
  // Saving and restoring the window state relies on this name; with another name, a stored
  // position would no longer be found.
  m_pToolBar->setObjectName(QStringLiteral("Standard"));
  for (int nCommand :
       {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_WEB_REFRESH, ID_APP_ABOUT}) {
    // These are the same action objects as in the menus, so icon, text and enabled state need to
    // be set only once.
    m_pToolBar->addAction(Action(nCommand));
  }
  // The mark follows the bar itself, so it is also right when the bar is hidden by something other
  // than the menu command.
  connect(m_pToolBar, &QToolBar::visibilityChanged, this,
          [this](bool bVisible) { Action(ID_VIEW_TOOLBAR)->setChecked(bVisible); });
}

// Both widgets are added as permanent ones, which Qt keeps at the right and does not cover with
// temporary messages such as the idle text.
void CMainFrame::CreateStatusBar() {
  QStatusBar* pBar = statusBar();
  m_parts.pLoading = new CLoadingAnimation(pBar);
  m_parts.pLoading->setObjectName(QStringLiteral("loadingAnimation"));
  m_parts.pProgress = new QProgressBar(pBar);
  m_parts.pProgress->setObjectName(QStringLiteral("loadProgress"));
  m_parts.pProgress->setMaximumWidth(160);
  m_parts.pProgress->setMaximumHeight(14);
  m_parts.pProgress->setTextVisible(false);
  m_parts.pProgress->hide();
  pBar->addPermanentWidget(m_parts.pLoading);
  pBar->addPermanentWidget(m_parts.pProgress);
}

// Fills the vertical splitter with the upper and lower tab views and gives the lower one its
// preview and metadata pages. The metadata tabs reach the project only through the functions set
// up here.
void CMainFrame::CreateClientArea() {
  m_parts.pBottomView = new CBottomView(m_pSplitter);
  m_parts.pBottomView->setObjectName(QStringLiteral("CBottomView"));
  // Both views are already children of the splitter, which takes them in by itself. Adding them
  // again moves each to the end, so the order is certain: upper view first, lower view second.
  m_pSplitter->addWidget(m_parts.pTopView);
  m_pSplitter->addWidget(m_parts.pBottomView);
  m_pSplitter->setChildrenCollapsible(false);
  // A right-click in the view offers Cut, Copy and Paste (menu 130).
  m_pSplitter->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(m_pSplitter, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    // Which of the three entries can be used depends on the widget with the focus at this moment.
    UpdateCommandUI();
    QMenu menu(this);
    menu.addAction(Action(ID_EDIT_CUT));
    menu.addAction(Action(ID_EDIT_COPY));
    menu.addAction(Action(ID_EDIT_PASTE));
    menu.exec(m_pSplitter->mapToGlobal(pos));
  });
  // Connected before the preview pane exists, which is why OnTopTabChanged tests the pointer.
  connect(m_parts.pTopView, &QTabWidget::currentChanged, this, &CMainFrame::OnTopTabChanged);

  // The pane gets a function and not a finished value, so the output group is worked out from
  // m_parts each time it is asked for.
  m_parts.pPreviewPane =
      new CPreviewPane([this] { return OutputGroupOf(m_parts); }, m_parts.pBottomView);
  m_parts.pBottomView->AddKeyedTab(m_parts.pPreviewPane, "IDS_PREVIEWPANE", "IDS_OUTPUTTIP");
  // Collects functions that look up the project at the time of each call. The tabs thus hold no
  // pointer to a network or node that a new document could make stale.
  CMetaDataTabs::SProject project;
  // While the frame is destroyed its document is gone before its windows.
  project.fnNetworks = [this]() -> CNetworksMap* {
    return m_parts.bClosing ? nullptr : m_pDoc->Networks();
  };
  project.fnCurrentNetwork = [this]() -> CNetwork* {
    // Asking for the current network of a project without networks would
    // create one.
    if (m_parts.bClosing || m_pDoc->Networks() == nullptr || m_pDoc->Networks()->IsEmpty())
      return nullptr;
    return m_pDoc->GetCurrentNetwork();
  };
  // The navigation bar is built after these tabs, so the networks panel can still be null when
  // this is called.
  project.fnSelectedNode = [this]() -> CNetworkNode* {
    CNetworksBar* pBar = m_parts.pNetworksBar;
    if (m_parts.bClosing || pBar == nullptr || m_pDoc->Networks() == nullptr) return nullptr;
    return pBar->SelectedNode();
  };
  // Reads the dialogs at each call, so a replacement through SetDialogs takes effect here too.
  project.fnMessage = [this](const QString& strText) { m_parts.pDialogs->ShowMessage(strText); };
  project.fnAskReplace = [this](const QString& strQuestion) {
    return m_parts.pDialogs->AskReplace(strQuestion);
  };
  // Edits go to the edit side rather than straight into the project, so that they can be undone.
  // One that arrives while the frame closes is dropped, and the unique_ptr frees it.
  project.fnPerformEdit = [this](std::unique_ptr<CProjectEdit> pEdit) {
    if (!m_parts.bClosing) m_parts.pEdits->Perform(std::move(pEdit));
  };
  m_parts.pMetaDataTabs = new CMetaDataTabs(m_parts.pBottomView, std::move(project), this);
  m_parts.pMetaDataTabs->FollowEdits(m_parts.pEdits->Notifier());
  // A first placement: CreateNavigationBar takes the splitter out again and puts it beside the
  // bar.
  setCentralWidget(m_pSplitter);
}

// Builds the three panels, each with its side as the partner it calls, and adds them as
// categories. The warning panel is not made here, so code elsewhere in the frame tests its pointer
// first.
void CMainFrame::CreateNavigationBar() {
  CMyOutlookBar* pNavBar = new CMyOutlookBar(this);
  m_parts.pNavBar = pNavBar;
  pNavBar->setMinimumWidth(260);
  m_parts.pNetworksBar = new CNetworksBar(m_pNetworkSide.get(), pNavBar);
  m_parts.pNetworksBar->InitialUpdate();
  m_parts.pNetworksBar->FollowEdits(m_parts.pEdits->Notifier());
  pNavBar->AddCategory(m_parts.pNetworksBar, LocalisedText("IDS_NETWORKBARTITLE"),
                       LocalisedText("IDS_NETWORKBARTIP"));
  m_parts.pSimulationBar = new CSimulationBar(m_pSimulationSide.get(), pNavBar);
  // Esc takes a highlighted route off the planning map, wherever the focus is.
  auto* pClearRoute = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  // Works for any widget with the focus in this window, but not in a separate dialog or help
  // window.
  pClearRoute->setContext(Qt::WindowShortcut);
  connect(pClearRoute, &QShortcut::activated, this, [this] {
    if (m_parts.pSimulationBar) m_parts.pSimulationBar->ClearNodeRoute();
  });
  pNavBar->AddCategory(m_parts.pSimulationBar, LocalisedText("IDS_SIMULATIONBARTITLE"),
                       LocalisedText("IDS_SIMULATIONBARTIP"));
  m_parts.pResultsBar = new CResultsBar(m_pResultsSide.get(), pNavBar);
  pNavBar->AddCategory(m_parts.pResultsBar, LocalisedText("IDS_RESULTSBARTITLE"),
                       LocalisedText("IDS_RESULTSBARTIP"));
  // Connected after the categories are added, so that a change of category while the bar is filled
  // does not run OnCategoryChanged with half-built panels.
  connect(pNavBar, &CMyOutlookBar::ActiveCategoryChanged, this, &CMainFrame::OnCategoryChanged);
  // The navigation bar and the views side by side; the bar keeps its width.
  auto* pOuter = new QSplitter(Qt::Horizontal, this);
  pOuter->setObjectName(QStringLiteral("outerSplitter"));
  pOuter->addWidget(pNavBar);
  // Releases the splitter from the frame without deleting it. Left as the central widget, it would
  // still count as the frame's when the outer splitter takes that place.
  takeCentralWidget();
  pOuter->addWidget(m_pSplitter);
  // When the window grows, the factors 0 and 1 give the added width to the views.
  pOuter->setStretchFactor(0, 0);
  pOuter->setStretchFactor(1, 1);
  // 280 and 1000 add up to the default window width of 1280.
  pOuter->setSizes({280, 1000});
  setCentralWidget(pOuter);
}

// Connects every source of change to one refresh instead of updating single commands. A new
// condition in UpdateCommandUI needs a signal here, or its command shows an old state until
// something else causes a refresh.
void CMainFrame::FollowChanges() {
  // What the commands and the panels' buttons offer follows these changes;
  // nothing polls.
  auto update = [this] { UpdateCommandUI(); };
  connect(m_pDocumentSide.get(), &CDocumentSide::ProjectChanged, this, update);
  connect(m_pDocumentSide.get(), &CDocumentSide::RecentFilesChanged, this,
          &CMainFrame::RebuildRecentMenu);
  connect(m_pMapSide.get(), &CMapSide::MapLoaded, this, update);
  connect(m_pMapSide.get(), &CMapSide::NetworkEdited, this, update);
  // Goes to the document side and not to the refresh, since only the title has to be set again.
  connect(m_pMapSide.get(), &CMapSide::WindowTitleLost, m_pDocumentSide.get(),
          &CDocumentSide::TitleChanged);
  connect(m_pNetworkSide.get(), &CNetworkSide::NetworkEdited, this, update);
  connect(m_pSimulationSide.get(), &CSimulationSide::RunStateChanged, this, update);
  connect(m_pResultsSide.get(), &CResultsSide::NetworkShown, this, update);
  connect(m_pExchangeSide.get(), &CExchangeSide::NodesPlaced, this, update);
  connect(m_pMaps.get(), &CMapViews::ReadyChanged, this, update);
  connect(m_parts.pTopView, &QTabWidget::currentChanged, this, update);
  connect(m_parts.pBottomView, &QTabWidget::currentChanged, this, update);
  // Tied to the selection model the tree has now. Qt creates another one when a view is given a
  // new model, and the connection would not move with it.
  connect(m_parts.pNetworksBar->Tree()->selectionModel(), &QItemSelectionModel::selectionChanged,
          this, update);
  // Kept in a member because the application object outlives the frame; the destructor has to cut
  // it before the child widgets go.
  m_focusConnection = connect(qApp, &QApplication::focusChanged, this, update);
}

void CMainFrame::showEvent(QShowEvent* pEvent) {
  QMainWindow::showEvent(pEvent);
  // A window can be shown many times; the flag keeps later ones from undoing a division the user
  // has dragged.
  if (!m_bSplitDone) {
    // On the first update the rows get 80 % and 20 % of the height.
    m_bSplitDone = true;
    const int nHeight = std::max(100, m_pSplitter->height());
    // The lower height is the difference, so rounding loses no pixel: 657 gives 525 and 132. The
    // minimum of 100 above keeps both parts above zero even when the splitter has no height yet.
    m_pSplitter->setSizes({nHeight * 8 / 10, nHeight - nHeight * 8 / 10});
  }
}

// ---------------------------------------------------------------------------
// Start-up

void CMainFrame::StartNewProject() {
  // The document is reset first; the call after it then asks for the current network of the new
  // project.
  m_pDoc->OnNewDocument();
  ShowCurrentNetworkInTree();
}

void CMainFrame::ShowCurrentNetworkInTree() {
  // The first view update of a new project asks for the current network,
  // which creates the project's first network; the panel shows it.
  if (CNetwork* pNetwork = m_pDoc->GetCurrentNetwork()) {
    // Inserted before it is selected, since only an item in the tree can be selected.
    m_parts.pNetworksBar->InsertNetworkItem(pNetwork);
    m_parts.pNetworksBar->SelectNetwork(pNetwork);
  }
}

void CMainFrame::StartViews() {
  m_pMaps->Start();
}

// ---------------------------------------------------------------------------
// Language

void CMainFrame::RelabelMenus() {
  // Sets all texts again from the stored resource keys, so it can run any number of times and
  // leaves the commands' enabled and checked states alone.
  for (const auto& [strKey, pMenu] : m_mapMenus)
    pMenu->setTitle(MenuCaption(LoadLocalisedString(strKey)));
  for (const auto& [nCommand, strKey] : m_mapCaptionKeys) {
    QAction* pAction = Action(nCommand);
    // An entry without an action is passed over.
    if (pAction == nullptr) continue;
    if (!strKey.empty()) pAction->setText(MenuCaption(LoadLocalisedString(strKey)));
    // AddAction writes both key maps together, so the prompt key is there for each caption key,
    // though it may be empty.
    const std::string& strPrompt = m_mapPromptKeys[nCommand];
    if (!strPrompt.empty()) {
      const QString strTip = CommandPrompt(strPrompt);
      pAction->setStatusTip(strTip);
      if (strKey.empty()) pAction->setText(strTip);
      // A tool tip shows ampersands as they are, so "&Save" has to become "Save". Commands without
      // a caption show their prompt instead.
      pAction->setToolTip(strKey.empty() ? strTip : pAction->text().remove(QLatin1Char('&')));
    }
  }
  m_parts.pEdits->SetLanguage();
  // The recent entries have no stored keys, so they are made anew to get their status tip in the
  // current language.
  RebuildRecentMenu();
}

// Renews the texts of the navigation bar, tab views and panels in the current language. Menu texts
// are left to RelabelMenus. The maps are loaded again only on request.
void CMainFrame::LanguageChanged(bool bReloadMaps) {
  CMyOutlookBar* pNavBar = m_parts.pNavBar;
  // Categories are found by their panel and not by a fixed number, so the order in the bar does
  // not matter here.
  pNavBar->SetCategoryText(pNavBar->IndexOf(m_parts.pNetworksBar),
                           LocalisedText("IDS_NETWORKBARTITLE"),
                           LocalisedText("IDS_NETWORKBARTIP"));
  pNavBar->SetCategoryText(pNavBar->IndexOf(m_parts.pResultsBar),
                           LocalisedText("IDS_RESULTSBARTITLE"),
                           LocalisedText("IDS_RESULTSBARTIP"));
  pNavBar->SetCategoryText(pNavBar->IndexOf(m_parts.pSimulationBar),
                           LocalisedText("IDS_SIMULATIONBARTITLE"),
                           LocalisedText("IDS_SIMULATIONBARTIP"));
  m_parts.pSimulationBar->SetLanguage();
  // The warning panel exists only at times, so its texts are renewed only when it is there.
  if (m_parts.pWarningBar) {
    m_parts.pWarningBar->RefreshTexts();
    pNavBar->SetCategoryText(pNavBar->IndexOf(m_parts.pWarningBar),
                             LocalisedText("IDS_WARNINGBARTITLE"), LocalisedText("IDS_WARNING"));
  }
  if (bReloadMaps) m_pMaps->Reload();
  m_pMaps->Retitle();
  m_parts.pTopView->Retitle();
  m_parts.pBottomView->Retitle();
  m_parts.pMetaDataTabs->SetLanguage();
  m_parts.pNetworksBar->SetLanguage();
  m_parts.pResultsBar->SetLanguage();
  m_parts.pPreviewPane->RefreshOutput();
  statusBar()->showMessage(LocalisedText("AFX_IDS_IDLEMESSAGE"));
  // Has to come after the panels have their new texts, because longer labels can need a wider bar.
  FitNavigationBar();
}

// Called after the fonts are set and after each change of language. The width can shrink again
// too: a hint of 310 gives 310, and a later hint of 240 gives 260.
void CMainFrame::FitNavigationBar() {
  // The bar is at least 260 pixels wide and never narrower than its panels
  // need in the current language and font, so that no label is cut off.
  m_parts.pNavBar->setMinimumWidth(std::max(260, m_parts.pNavBar->minimumSizeHint().width()));
}

void CMainFrame::SetNavBar2003(bool b2003) {
  m_parts.pNavBar->SetLook2003(b2003);
}

// ---------------------------------------------------------------------------
// Command states

void CMainFrame::UpdateCommandUI() {
  // Signals still arrive while the window is taken down, when the objects read below may be gone.
  if (m_parts.bClosing) return;
  const bool bRunning = m_pSimulationSide->IsSimulationRunning();
  // File commands need a ready map and no active run; the recent files below follow the same rule.
  const bool bFileCommands = m_pMaps->IsMapReady() && !bRunning;
  // A run reads the network it was started for until it ends.
  m_parts.pEdits->SetBlocked(bRunning);
  for (int nCommand : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS}) {
    Action(nCommand)->setEnabled(bFileCommands);
  }
  Action(ID_FILE_META_EXPORT)->setEnabled(m_parts.pMetaDataTabs->CanExport());
  // Importing adds nodes to the map, as placing them does.
  Action(ID_FILE_IMPORT_NODES)->setEnabled(bFileCommands);
  // While the warning waits, the other categories are hidden.
  for (int nCommand :
       {ID_VIEW_CATEGORY_NETWORK, ID_VIEW_CATEGORY_SIMULATION, ID_VIEW_CATEGORY_ANALYSIS}) {
    // The numbers of the categories and their panels stay registered; only the commands are
    // switched off, so the warning has to be answered first.
    Action(nCommand)->setEnabled(m_parts.nCurrentCategory != kCategoryWarning);
  }
  // Exporting does not ask for a ready map, only for something to export and no active run.
  const bool bExport = m_pExchangeSide->CanExport() && !bRunning;
  for (int nCommand :
       {ID_FILE_EXPORT_GEOJSON, ID_FILE_EXPORT_KML, ID_FILE_EXPORT_CSV, ID_FILE_EXPORT_REPORT}) {
    Action(nCommand)->setEnabled(bExport);
  }
  for (int nId = ID_FILE_MRU_FIRST; nId <= ID_FILE_MRU_LAST; ++nId) {
    // The loop covers the whole number range, but with three recent files only the first three
    // numbers have an action.
    if (QAction* pAction = Action(nId)) pAction->setEnabled(bFileCommands);
  }
  // Looks at the focus of the whole application. Only a QLineEdit qualifies; with the focus in a
  // tree or map the three commands are off.
  auto* pEdit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  for (int nCommand : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE})
    Action(nCommand)->setEnabled(pEdit != nullptr);
  CMeshwrightApp* pApp = m_parts.pApp;
  const QString strLang = pApp ? pApp->LanguageCode() : QStringLiteral("eng");
  // Any code other than "deu" counts as English, so exactly one of the two entries is marked, also
  // when there is no application object.
  const bool bEnglish = strLang != QStringLiteral("deu");
  Action(ID_LANG_ENGLISH)->setChecked(bEnglish);
  Action(ID_LANG_DEUTSCH)->setChecked(!bEnglish);
  // The marked language cannot be chosen again, and during a run neither can be chosen.
  Action(ID_LANG_ENGLISH)->setEnabled(!bEnglish && !bRunning);
  Action(ID_LANG_DEUTSCH)->setEnabled(bEnglish && !bRunning);
  // The quick start guide of the Help command is offered while it is not visible.
  Action(ID_HELP_SHOW_SPLASH)->setEnabled(!(pApp && pApp->IsHelpGuideOpen()));
  // A child of a window not yet shown reports itself as not visible. The second half keeps the
  // mark set until the frame is on the screen, when the bar's real state decides.
  Action(ID_VIEW_TOOLBAR)->setChecked(m_pToolBar->isVisible() || !isVisible());
  Action(ID_VIEW_STATUS_BAR)->setChecked(statusBar()->isVisible() || !isVisible());
  if (m_parts.pResultsBar) m_parts.pResultsBar->UpdateControls();
  if (m_parts.pSimulationBar) m_parts.pSimulationBar->UpdateCommandUI();
}

// ---------------------------------------------------------------------------
// Command handlers

void CMainFrame::OnFileNew() {
  // The tree is filled only when FileNew reports success; otherwise it is left as it stands.
  if (m_pDoc->FileNew()) ShowCurrentNetworkInTree();
}
void CMainFrame::OnFileOpen() {
  m_pDoc->FileOpen();
}
void CMainFrame::OnFileSave() {
  m_pDoc->FileSave();
}
void CMainFrame::OnFileSaveAs() {
  m_pDoc->FileSaveAs();
}
void CMainFrame::OnFileMetaExport() {
  m_parts.pMetaDataTabs->Export();
}
void CMainFrame::OnFileImportNodes() {
  m_pExchangeSide->ImportNodes();
}
void CMainFrame::OnFileExportGeoJson() {
  m_pExchangeSide->ExportNetwork(EExportFormat::kGeoJson);
}
void CMainFrame::OnFileExportKml() {
  m_pExchangeSide->ExportNetwork(EExportFormat::kKml);
}
void CMainFrame::OnFileExportCsv() {
  m_pExchangeSide->ExportNetwork(EExportFormat::kCsv);
}
void CMainFrame::OnFileExportReport() {
  m_pExchangeSide->ExportReport();
}
void CMainFrame::OnExportCoordinates() {
  m_pExchangeSide->ExportNodeCoordinates();
}
void CMainFrame::OnFileExit() {
  // Goes the same way as the window's close button, so the waits and the question about unsaved
  // changes in closeEvent apply here as well.
  close();
}

void CMainFrame::OnEditCut() {
  // The focus is asked for again instead of trusting the last refresh; with no line edit in focus
  // the command does nothing.
  if (auto* pEdit = qobject_cast<QLineEdit*>(QApplication::focusWidget())) pEdit->cut();
}
void CMainFrame::OnEditCopy() {
  if (auto* pEdit = qobject_cast<QLineEdit*>(QApplication::focusWidget())) pEdit->copy();
}
void CMainFrame::OnEditPaste() {
  // Paste puts the clipboard's text into the field, as planners expect.
  if (auto* pEdit = qobject_cast<QLineEdit*>(QApplication::focusWidget())) pEdit->paste();
}

void CMainFrame::OnViewToolBar() {
  // Switches by what is on the screen and not by the action's mark; the mark follows through the
  // bar's visibilityChanged signal.
  m_pToolBar->setVisible(!m_pToolBar->isVisible());
}
void CMainFrame::OnViewStatusBar() {
  statusBar()->setVisible(!statusBar()->isVisible());
  // Set by hand, because no signal is connected for the status bar as there is for the tool bar.
  Action(ID_VIEW_STATUS_BAR)->setChecked(statusBar()->isVisible());
}
void CMainFrame::OnViewAppLook() {
  if (m_parts.pApp == nullptr) return;
  CAppLookDialog dlg(m_parts.pApp->Settings(), this);
  // Connected before the dialog runs, so a change of look reaches the bar while the dialog is
  // still open.
  connect(&dlg, &CAppLookDialog::NavBar2003Changed, this, &CMainFrame::SetNavBar2003);
  dlg.exec();
}

// Serves the three category commands: brings the panel to the front and moves the keyboard into
// it.
void CMainFrame::ShowCategoryPanel(QWidget* pPanel) {
  const int nTab = m_parts.pNavBar->IndexOf(pPanel);
  // A negative index means that the panel is not a category of the bar, so there is nothing to
  // show.
  if (nTab < 0) return;
  ShowNavigationTab(nTab);
  // The keyboard goes on in the panel.
  pPanel->setFocus(Qt::ShortcutFocusReason);
  // The next widget in the focus chain is normally the panel's first control. The ancestor test
  // keeps the focus on the panel when it has no control of its own and the chain leads elsewhere.
  if (QWidget* pFirst = pPanel->nextInFocusChain(); pFirst && pPanel->isAncestorOf(pFirst))
    pFirst->setFocus();
}
void CMainFrame::OnViewNetworkCategory() {
  ShowCategoryPanel(m_parts.pNetworksBar);
}
void CMainFrame::OnViewSimulationCategory() {
  ShowCategoryPanel(m_parts.pSimulationBar);
}
void CMainFrame::OnViewAnalysisCategory() {
  ShowCategoryPanel(m_parts.pResultsBar);
}

void CMainFrame::OnLanguageEnglish() {
  if (m_parts.pApp) m_parts.pApp->SetLanguage(QStringLiteral("eng"));
}
void CMainFrame::OnLanguageGerman() {
  if (m_parts.pApp) m_parts.pApp->SetLanguage(QStringLiteral("deu"));
}

void CMainFrame::OnHelpAbout() {
  CAboutDialog dlg(this);
  dlg.exec();
}
void CMainFrame::OnHelpDocument() {
  OpenHelpDocument(UserGuidePath(), "HELP_DOC");
}
void CMainFrame::OnHelpLicence() {
  OpenHelpDocument(LicencePath(), "HELP_LICENSE");
}
void CMainFrame::OnHelpShowGuide() {
  if (m_parts.pApp) m_parts.pApp->ShowGuideFromHelp();
}

// The window title is the menu caption without its shortcut text and ampersand, so it follows the
// language. Showing the file is left to the dialogs object, which SetDialogs can replace.
void CMainFrame::OpenHelpDocument(const QString& strPath, const std::string& strTitleKey) {
  m_parts.pDialogs->OpenDocument(
      strPath, MenuCaption(LoadLocalisedString(strTitleKey)).remove(QLatin1Char('&')));
}

// The guide depends on the language: "deu" gets the German file, all else the English one, also
// without an application object.
QString CMainFrame::UserGuidePath() const {
  const QString strInstall = m_parts.pApp ? m_parts.pApp->InstallPath() : QString();
  const bool bGerman = m_parts.pApp && m_parts.pApp->LanguageCode() == QStringLiteral("deu");
  // Both values go into one arg call, which fills them in together; a "%2" within the install path
  // is therefore not replaced.
  return QStringLiteral("%1/%2").arg(strInstall, bGerman
                                                     ? QStringLiteral("SB_Meshwright_DE001.pdf")
                                                     : QStringLiteral("SB_Meshwright_EN001.pdf"));
}

QString CMainFrame::LicencePath() const {
  const QString strInstall = m_parts.pApp ? m_parts.pApp->InstallPath() : QString();
  return QStringLiteral("%1/%2").arg(strInstall, QStringLiteral("Licence-de-en-fr.pdf"));
}

void CMainFrame::OnWebRefresh() {
  // Sent as a map message, whereas the F5 handler below calls the view's own command.
  if (CIEView* pView = PlanningMapView()) PostMapMessage(pView, WM_MAP_RELOAD);
}
void CMainFrame::OnReloadMapKey() {
  if (CIEView* pView = PlanningMapView()) pView->OnCommandReloadMap();
}

// ---------------------------------------------------------------------------
// Categories and tabs

void CMainFrame::OnCategoryChanged(int nNew, int /*nPrevious*/) {
  // The branches compare the page and not the index. Each one sets the tabs first and
  // nCurrentCategory last, so the old category can still be read until then.
  QWidget* pPage = m_parts.pNavBar->Page(nNew);
  CTopView* pTop = m_parts.pTopView;
  CBottomView* pBottom = m_parts.pBottomView;
  if (pPage == m_parts.pSimulationBar) {
    // Saving is not possible during a run, so the question waits for a
    // switch without one (the warning hands back to this category).
    if (!m_pSimulationSide->IsSimulationRunning()) m_pDoc->SaveModified();
    pBottom->setCurrentWidget(m_parts.pPreviewPane);
    pTop->setCurrentIndex(0);
    m_parts.nCurrentCategory = kCategorySimulation;
  } else if (pPage == m_parts.pNetworksBar) {
    // Reads the category being left, so it has to stand before the assignment at the end of this
    // branch.
    const bool bFromRun = m_parts.nCurrentCategory == kCategorySimulation ||
                          m_parts.nCurrentCategory == kCategoryWarning;
    if (bFromRun && m_parts.pSimulationBar->HasResults()) {
      // The aggregation marks the planner set, without a result's links.
      if (CNetwork* pNetwork = m_pDoc->GetCurrentNetwork())
        m_pMaps->ShowPlannedAggregation(*pNetwork);
    }
    // The selected item's metadata: a node's form, a network's grid.
    CNetworksBar* pBar = m_parts.pNetworksBar;
    const QModelIndexList aSelected = pBar->Tree()->selectionModel()->selectedIndexes();
    // Exactly one selected index is needed, and the root does not count, as it has no metadata to
    // show.
    if (aSelected.size() == 1 && aSelected.front() != pBar->RootIndex()) pBar->RefreshSelection();
    pTop->setCurrentIndex(0);
    m_parts.nCurrentCategory = kCategoryNetwork;
  } else if (pPage == m_parts.pResultsBar) {
    // Before the first results file there is no analysis map: the upper
    // tab view stays as it is.
    pBottom->setCurrentWidget(m_parts.pPreviewPane);
    // Chosen by widget and not by number, since the analysis map is not there from the start.
    if (CIEView* pAnalysis = AnalysisMapView()) pTop->setCurrentWidget(pAnalysis);
    m_parts.nCurrentCategory = kCategoryAnalysis;
  } else if (pPage != nullptr && pPage == m_parts.pWarningBar) {
    // The null test in the condition is needed because both the page and the warning panel can be
    // null, and two null pointers would compare equal.
    pBottom->setCurrentWidget(m_parts.pPreviewPane);
    pTop->setCurrentIndex(0);
    m_parts.nCurrentCategory = kCategoryWarning;
  }
  // Needs the new category, since the category commands are off while the warning is in front.
  UpdateCommandUI();
}

void CMainFrame::OnTopTabChanged(int /*nIndex*/) {
  if (m_parts.pPreviewPane) m_parts.pPreviewPane->RefreshOutput();
}

// ---------------------------------------------------------------------------
// Closing

void CMainFrame::closeEvent(QCloseEvent* pEvent) {
  // Written at every attempt to close, even one that is put off or refused below. The constructor
  // reads geometry and window state back under the same names.
  if (m_parts.pApp) {
    QSettings& settings = m_parts.pApp->Settings();
    settings.setValue(QStringLiteral("Main Frame Settings/OutlookAnimation"),
                      m_parts.pNavBar->Animation() ? 1 : 0);
    // The window layout is kept under the same base.
    settings.setValue(QStringLiteral("Main Frame Settings/Geometry"), saveGeometry());
    settings.setValue(QStringLiteral("Main Frame Settings/WindowState"), saveState());
  }
  // Three hurdles follow in order: a loading map, an active run, unsaved changes. The first two
  // refuse the event and start a timer that calls close again, which passes through all the
  // hurdles from the top.
  CMapViews& maps = *m_pMaps;
  if ((PlanningMapView() != nullptr && maps.IsPlanningLoading()) ||
      (AnalysisMapView() != nullptr && maps.IsAnalysisLoading())) {
    // Never close under a loading page (of either map): stop it and close
    // about a second after both are idle.
    if (maps.IsPlanningLoading() && PlanningMapView() != nullptr) PlanningMapView()->stop();
    if (maps.IsAnalysisLoading() && AnalysisMapView() != nullptr) AnalysisMapView()->stop();
    pEvent->ignore();
    // Further attempts while the wait is on still stop the pages but start no second timer.
    if (!m_bCloseDeferred) {
      m_bCloseDeferred = true;
      auto* pWait = new QTimer(this);
      connect(pWait, &QTimer::timeout, this, [this, pWait] {
        if (m_pMaps->IsPlanningLoading() ||
            (AnalysisMapView() != nullptr && m_pMaps->IsAnalysisLoading()))
          return;
        pWait->stop();
        pWait->deleteLater();
        // Gives the stopped pages another second. The flag is cleared before close, so a page that
        // has begun to load in the meantime starts a new wait.
        QTimer::singleShot(1000, this, [this] {
          m_bCloseDeferred = false;
          close();
        });
      });
      // Looks every 50 milliseconds, so the window stays responsive while it waits.
      pWait->start(50);
    }
    return;
  }
  if (m_pRunHost->IsRunActive()) {
    // Never close under a running simulation. At the robustness warning the
    // close answers "Back to planning"; otherwise the run is cancelled. The
    // window closes once the run worker has ended (within one engine step).
    pEvent->ignore();
    // The warning counts only when its page is the active one; the panel's mere existence is not
    // enough.
    if (m_parts.pWarningBar &&
        m_parts.pNavBar->Page(m_parts.pNavBar->ActiveCategory()) == m_parts.pWarningBar) {
      m_parts.pWarningBar->OnBackToPlanning();
    } else {
      m_pRunHost->Cancel();
    }
    // As with the maps, one timer is enough however many times the user tries to close.
    if (!m_bCloseAfterRun) {
      m_bCloseAfterRun = true;
      auto* pWait = new QTimer(this);
      connect(pWait, &QTimer::timeout, this, [this, pWait] {
        if (m_pRunHost->IsRunActive()) return;
        pWait->stop();
        pWait->deleteLater();
        // Cleared before the new attempt, because the user can still refuse at the question about
        // saving; a later close during another run then waits again.
        m_bCloseAfterRun = false;
        close();
      });
      pWait->start(20);
    }
    return;
  }
  // Asked last, so the user sees the question only when nothing else holds up the close. False
  // means the window stays open.
  if (!m_pDoc->SaveModified()) {
    pEvent->ignore();
    return;
  }
  // Set only once the close is certain; set earlier, a refused close would leave a window whose
  // commands are no longer refreshed.
  m_parts.bClosing = true;
  pEvent->accept();
}

}  // namespace mw
