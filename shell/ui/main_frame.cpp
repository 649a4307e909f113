#include "shell/ui/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "controls/loading_animation.h"
#include "controls/nav_bar.h"
#include "model/network.h"
#include "model/project_file.h"
#include "panels/choose_agg_node.h"
#include "panels/results_view.h"
#include "panels/simulation_bar.h"
#include "panels/ui_text.h"
#include "panels/warning_bar.h"
#include "report/result_report.h"
#include "runs/file_messages.h"
#include "runs/precheck.h"
#include "runs/run_state.h"
#include "shell/ui/about_dialog.h"
#include "shell/ui/app_look_dialog.h"
#include "shell/ui/app_settings.h"
#include "shell/ui/coordinates_export.h"
#include "shell/ui/export_what_dialog.h"
#include "shell/ui/help_document.h"
#include "shell/ui/meshwright_app.h"
#include "shell/ui/metadata_tabs.h"
#include "shell/ui/preview_pane.h"
#include "shell/ui/run_host.h"
#include "shell/ui/tab_views.h"
#include "text/output_text.h"
#include "text/string_store.h"

#ifdef MW_HAVE_IE_VIEW
#include "map/ui/ie_view.h"
#endif

namespace mw {

namespace {
CMainFrame* g_pMainFrame = nullptr;
constexpr int kLoadingFrameMs = 500;
}  // namespace

// The planning map page as the network panel calls it.
class CPlanningMapAdapter : public INetworkMapPage {
 public:
  explicit CPlanningMapAdapter(CMainFrame* pFrame) : m_pFrame(pFrame) {}
#ifdef MW_HAVE_IE_VIEW
  CIEView* View() const {
    return m_pFrame->PlanningMapView();
  }
  void SetRFNodeTitle(NodeId n, const std::string& s) override {
    if (auto* p = View()) p->SetNodeTitle(n, s);
  }
  void SetAggregationStatus(NodeId n, bool b) override {
    if (auto* p = View()) p->SetAggregationStatus(n, b);
  }
  void AnimateMarker(NodeId n) override {
    if (auto* p = View()) p->AnimateMarker(n);
  }
  void HighlightMarker(NodeId n) override {
    if (auto* p = View()) p->HighlightMarker(n);
  }
  void RemoveMarker(NodeId n) override {
    if (auto* p = View()) p->RemoveMarker(n);
  }
  void DeleteAllMarkers() override {
    if (auto* p = View()) p->DeleteAllMarkers();
  }
  void AddMarkers(const std::vector<NodeId>& aIds, const std::vector<double>& aLat,
                  const std::vector<double>& aLng, const std::vector<bool>& aAgg,
                  const std::vector<std::string>& aTitles, bool bDraggable) override {
    if (auto* p = View()) p->AddMarkers(aIds, aLat, aLng, aAgg, aTitles, bDraggable);
  }
  void CentreOn(double dLat, double dLng) override {
    if (auto* p = View()) p->CenterOn(dLat, dLng);
  }
#else
  void SetRFNodeTitle(NodeId, const std::string&) override {}
  void SetAggregationStatus(NodeId, bool) override {}
  void AnimateMarker(NodeId) override {}
  void RemoveMarker(NodeId) override {}
  void DeleteAllMarkers() override {}
  void AddMarkers(const std::vector<NodeId>&, const std::vector<double>&,
                  const std::vector<double>&, const std::vector<bool>&,
                  const std::vector<std::string>&, bool) override {}
  void CentreOn(double, double) override {}
#endif

 private:
  CMainFrame* m_pFrame;
};

// A map view as the analysis panel draws on it: its notifications are
// posted, as workers post them.
class CResultsMapAdapter : public IResultsMapPage {
 public:
#ifdef MW_HAVE_IE_VIEW
  explicit CResultsMapAdapter(std::function<CIEView*()> fnView) : m_fnView(std::move(fnView)) {}
  void PostBusy() override {
    PostMapMessage(m_fnView(), WM_MAP_BUSY);
  }
  void PostIdle() override {
    PostMapMessage(m_fnView(), WM_MAP_IDLE);
  }
  void PostDrawLinks(std::unique_ptr<_tagDrawLinksBlock> pBlock,
                     std::optional<LinkBox> box) override {
    PostMapDrawLinks(m_fnView(), std::move(pBlock), box);
  }
  bool IsPageLoaded() const override {
    CIEView* pView = m_fnView();
    return pView != nullptr && pView->IsPageLoaded();
  }

 private:
  std::function<CIEView*()> m_fnView;
#else
  void PostBusy() override {}
  void PostIdle() override {}
  void PostDrawLinks(std::unique_ptr<_tagDrawLinksBlock>, std::optional<LinkBox>) override {}
  bool IsPageLoaded() const override {
    return false;
  }
#endif
};

// The simulation side of the frame: the simulation panel's host and the
// window the run host reaches. User-interface thread only.
class CSimulationSide : public ISimulationBarHost, public IRunWindow {
 public:
  explicit CSimulationSide(CMainFrame* pFrame) : m_pFrame(pFrame) {}

  // --- planning map (IResultMap of both) ---
  void MapBusy() override {
    // While the warning waits the planner needs the map: its weak nodes
    // and good links are the reason for the question. A busy notice of the
    // drawing worker that arrives meanwhile is not shown.
    if (m_pFrame->CurrentCategory() == kCategoryWarning) return;
#ifdef MW_HAVE_IE_VIEW
    if (CIEView* p = m_pFrame->PlanningMapView()) p->OnMapBusy();
#endif
  }
  void MapIdle() override {
#ifdef MW_HAVE_IE_VIEW
    if (CIEView* p = m_pFrame->PlanningMapView()) p->OnMapIdle();
#endif
    // The drawing worker's last notice: the run has ended by now.
    m_pFrame->UpdateCommandUI();
  }
  void MapDrawLinks(const _tagDrawLinksBlock& block, const std::optional<LinkBox>& box) override {
#ifdef MW_HAVE_IE_VIEW
    if (CIEView* p = m_pFrame->PlanningMapView()) {
      p->OnMapDrawLinks(block.m_aLinks, block.m_aAggregationIndices, block.m_aHazardIndices, box);
    }
#else
    (void)block;
    (void)box;
#endif
  }
  void MapProgress(int nPercent) override {
#ifdef MW_HAVE_IE_VIEW
    if (CIEView* p = m_pFrame->PlanningMapView()) p->OnMapProgress(nPercent);
#else
    (void)nPercent;
#endif
  }

  // --- both ---
  CNetwork* CurrentNetwork() override {
    return m_pFrame->m_pDoc->GetCurrentNetwork();
  }

  // --- ISimulationBarHost ---
  const CNetwork* RunNetwork() override {
    return m_pFrame->m_pRunHost ? m_pFrame->m_pRunHost->RunNetwork() : nullptr;
  }
  bool IsSimulationRunning() const override {
    return m_pFrame->IsSimulationRunning();
  }
  void StartSimulation(SimulationResultSet* pDestination) override {
    m_pFrame->m_pRunHost->Start(pDestination);
    m_pFrame->UpdateCommandUI();
  }
  void CancelSimulation() override {
    m_pFrame->m_pRunHost->Cancel();
  }
  IRunOutput* Output() override {
    return m_pFrame->m_pPreviewPane ? &m_output : nullptr;
  }
  size_t MinCutEdgeCount() const override {
    return MinCutEdges().size();
  }
  std::optional<std::string> PromptResultsFileName(const std::string& strProposed) override {
    return m_pFrame->PromptResultsFileName(strProposed);
  }
  std::string DataFolder() override {
    return m_pFrame->m_pApp ? FromQ(m_pFrame->m_pApp->DataFolder()) : std::string();
  }
  void ShowMessage(const std::string& strText) override {
    m_pFrame->ShowMessageBox(ToQ(strText));
  }

  // --- IRunWindow ---
  bool HasPlanningMapView() override {
    return m_pFrame->PlanningMapView() != nullptr;
  }
  void ClearMapLinks() override {
    m_pFrame->ClearPlanningLinks();
  }
  void ShowOutputPane() override {
    if (m_pFrame->m_pPreviewPane)
      m_pFrame->m_pBottomView->setCurrentWidget(m_pFrame->m_pPreviewPane);
  }
  void ShowWarningCategory() override {
    // A run cancelled before it reached the pre-check asks nothing: it
    // ends as after "Back to planning".
    if (m_pFrame->m_pRunHost && m_pFrame->m_pRunHost->IsCancelRequested()) {
      DecidePrecheck(kDecisionBackToPlanning);
      return;
    }
    m_pFrame->ShowWarningCategory();
  }
  void HideWarningCategory() override {
    m_pFrame->HideWarningCategory();
  }
  void ShowNetworkConfigCategory() override {
    m_pFrame->ShowNavigationTab(0);
  }
  void ShowRunMessage(const std::string& strText) override {
    m_pFrame->ShowMessageBox(ToQ(strText));
  }
  int AskAggregationPrompt() override {
    CChooseAggNode dlg(m_pFrame);
    return dlg.exec();
  }
  void AggregationNodeMarked(CNetwork* /*pNetwork*/, CNetworkNode* pNode) override {
    m_pFrame->m_pDoc->SetModifiedFlag(true);
    m_pFrame->PlanningMap()->SetAggregationStatus(pNode->m_nId, true);
    m_pFrame->m_pNetworksBar->RefreshSelection();
  }
  void HandOverResults(const SimulationResultSet& results, const ResultRanks& ranks) override {
    m_pFrame->m_pSimulationBar->HandOverResults(results, ranks);
  }

 private:
  CMainFrame* m_pFrame;
  CSharedRunOutput m_output;
};

namespace {
// The project file type of the dialogs: the filter name of the document
// template (string resource 128, fourth field), e.g. "Meshwright(*.mwp)".
QString ProjectFileFilter() {
  std::string strTemplate;
  LoadStringResource(res::IDR_MAINFRAME, strTemplate);
  const QStringList aFields = ToQ(strTemplate).split(QLatin1Char('\n'));
  return aFields.size() > 3 && !aFields[3].isEmpty() ? aFields[3]
                                                     : QStringLiteral("Meshwright(*.mwp)");
}
}  // namespace

QString MenuCaption(const std::string& strText) {
  std::string str = strText;
  if (const size_t nTab = str.find("\\t"); nTab != std::string::npos) str.erase(nTab);
  if (const size_t nTab = str.find('\t'); nTab != std::string::npos) str.erase(nTab);
  return ToQ(str);
}

QString CommandPrompt(const std::string& strPromptText) {
  auto cutAtLiteralNewline = [](std::string str) {
    if (const size_t n = str.find("\\n"); n != std::string::npos) str.erase(n);
    return str;
  };
  std::string strText;
  if (StringStore().LookupText(strPromptText, strText)) return ToQ(cutAtLiteralNewline(strText));
  std::string strKey = strPromptText;
  if (const size_t n = strKey.find('\n'); n != std::string::npos) strKey.erase(n);
  strText = strKey;
  StringStore().LookupText(strKey, strText);
  return ToQ(cutAtLiteralNewline(strText));
}

// ---------------------------------------------------------------------------

CMainFrame::CMainFrame(CMeshwrightApp* pApp, bool bCreateMapViews, QWidget* pParent)
    : QMainWindow(pParent), m_pApp(pApp) {
  g_pMainFrame = this;
  setObjectName(QStringLiteral("CMainFrame"));
  setContextMenuPolicy(Qt::NoContextMenu);  // the frame's own context menu is off
  m_pMapAdapter = std::make_unique<CPlanningMapAdapter>(this);
#ifdef MW_HAVE_IE_VIEW
  m_pPlanningResults = std::make_unique<CResultsMapAdapter>([this] { return PlanningMapView(); });
  m_pAnalysisResults = std::make_unique<CResultsMapAdapter>([this] { return AnalysisMapView(); });
#else
  m_pPlanningResults = std::make_unique<CResultsMapAdapter>();
  m_pAnalysisResults = std::make_unique<CResultsMapAdapter>();
#endif
  m_pSimulationSide = std::make_unique<CSimulationSide>(this);
  m_pRunHost = std::make_unique<CDesktopRunHost>(*m_pSimulationSide);
  m_pDoc = std::make_unique<CMeshwrightDoc>(this);
  if (m_pApp) {
    const int nCount = m_pApp->Settings().beginReadArray(QStringLiteral("Recent File List"));
    for (int i = 0; i < nCount && i < kRecentFileCount; ++i) {
      m_pApp->Settings().setArrayIndex(i);
      const QString strFile = m_pApp->Settings().value(QStringLiteral("File")).toString();
      if (!strFile.isEmpty()) m_aRecentFiles.push_back(strFile);
    }
    m_pApp->Settings().endArray();
  }
  CreateActions();
  CreateMenus();
  CreateToolBar();
  CreateStatusBar();
  CreateClientArea(bCreateMapViews);
  CreateNavigationBar();
  if (m_pApp) {
    for (QWidget* pChild : findChildren<QWidget*>()) {
      if (pChild != menuBar()) pChild->setFont(m_pApp->DialogFont());
    }
    m_pNetworksBar->SetFonts(m_pApp->DialogFont(), m_pApp->TitleFont());
  }
  FitNavigationBar();
  resize(1280, 800);
  if (m_pApp) {
    restoreGeometry(
        m_pApp->Settings().value(QStringLiteral("Main Frame Settings/Geometry")).toByteArray());
    restoreState(
        m_pApp->Settings().value(QStringLiteral("Main Frame Settings/WindowState")).toByteArray());
  }
  m_focusConnection =
      connect(qApp, &QApplication::focusChanged, this, [this] { UpdateCommandUI(); });
  // Idle processing: command states follow the model; skipped while the
  // planning page loads.
  auto* pIdle = new QTimer(this);
  connect(pIdle, &QTimer::timeout, this, [this] {
    if (!IsPlanningPageLoading()) UpdateCommandUI();
  });
  pIdle->start(500);
  UpdateCommandUI();
  TitleChanged();
}

CMainFrame::~CMainFrame() {
  // Focus moves while the child windows are destroyed; by then this frame
  // is no longer a CMainFrame.
  QObject::disconnect(m_focusConnection);
  // A run still active ends here (its workers are joined) while the panels
  // it reaches still exist.
  m_pRunHost.reset();
  m_bClosing = true;
  if (g_pMainFrame == this) g_pMainFrame = nullptr;
  SetRefreshOutputHook({});
}

CMainFrame* CMainFrame::Instance() {
  return g_pMainFrame;
}

CIEView* CMainFrame::PlanningMapView() const {
#ifdef MW_HAVE_IE_VIEW
  return qobject_cast<CIEView*>(m_pPlanningView.data());
#else
  return nullptr;
#endif
}

CIEView* CMainFrame::AnalysisMapView() const {
#ifdef MW_HAVE_IE_VIEW
  return qobject_cast<CIEView*>(m_pAnalysisView.data());
#else
  return nullptr;
#endif
}

CIEView* CMainFrame::EnsureAnalysisMapView() {
#ifdef MW_HAVE_IE_VIEW
  if (CIEView* pView = AnalysisMapView()) {
    m_pTopView->setCurrentWidget(pView);
    return pView;
  }
  if (PlanningMapView() == nullptr) return nullptr;
  auto* pView = new CIEView(EMapRole::kAnalysis, this, m_pTopView);
  m_pAnalysisView = pView;
  connect(pView, &QWebEngineView::loadStarted, this, [this] { m_bAnalysisLoading = true; });
  connect(pView, &QWebEngineView::loadFinished, this, [this] { m_bAnalysisLoading = false; });
  m_pTopView->AddKeyedTab(pView, "IDS_RESULTSBARTITLE");
  m_pTopView->setCurrentWidget(pView);
  pView->InitialUpdate();
  return pView;
#else
  return nullptr;
#endif
}

void CMainFrame::ShowNavigationTab(int nTab) {
  m_pNavBar->SetActiveCategory(nTab);
}

QAction* CMainFrame::Action(int nCommand) const {
  auto it = m_mapActions.find(nCommand);
  return it == m_mapActions.end() ? nullptr : it->second;
}

QMenu* CMainFrame::TopMenu(const std::string& strKey) const {
  auto it = m_mapMenus.find(strKey);
  return it == m_mapMenus.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------------------
// Creation

QAction* CMainFrame::AddAction(int nCommand, const std::string& strCaptionKey,
                               const std::string& strPromptKey, const QList<QKeySequence>& aKeys) {
  auto* pAction = new QAction(this);
  pAction->setObjectName(QStringLiteral("cmd%1").arg(nCommand));
  pAction->setData(nCommand);
  if (!aKeys.isEmpty()) pAction->setShortcuts(aKeys);
  m_mapActions[nCommand] = pAction;
  m_mapCaptionKeys[nCommand] = strCaptionKey;
  m_mapPromptKeys[nCommand] = strPromptKey;
  connect(pAction, &QAction::triggered, this, [this, nCommand] { ExecuteCommand(nCommand); });
  addAction(pAction);
  return pAction;
}

namespace {
// The platform's keys for a standard command, or the given ones where the
// platform's scheme has none (the generic scheme has no Save As key).
QList<QKeySequence> StandardKeys(QKeySequence::StandardKey eKey, const QKeySequence& fallback) {
  QList<QKeySequence> aKeys = QKeySequence::keyBindings(eKey);
  if (aKeys.isEmpty()) aKeys.append(fallback);
  return aKeys;
}
}  // namespace

void CMainFrame::CreateActions() {
  QStyle* pStyle = style();
  AddAction(ID_FILE_NEW, "FILE_NEW", "MYID_FILE_NEW", {QKeySequence(Qt::CTRL | Qt::Key_N)})
      ->setIcon(pStyle->standardIcon(QStyle::SP_FileIcon));
  AddAction(ID_FILE_OPEN, "FILE_OPEN", "MYID_FILE_OPEN", {QKeySequence(Qt::CTRL | Qt::Key_O)})
      ->setIcon(pStyle->standardIcon(QStyle::SP_DialogOpenButton));
  AddAction(ID_FILE_SAVE, "FILE_SAVE", "MYID_FILE_SAVE", {QKeySequence(Qt::CTRL | Qt::Key_S)})
      ->setIcon(pStyle->standardIcon(QStyle::SP_DialogSaveButton));
  AddAction(ID_FILE_META_EXPORT, "FILE_META_EXPORT", "MYID_FILE_META_EXPORT");
  AddAction(ID_FILE_SAVE_AS, "FILE_SAVE_AS", "MYID_FILE_SAVE_AS",
            StandardKeys(QKeySequence::SaveAs, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)))
      ->setIcon(pStyle->standardIcon(QStyle::SP_DriveFDIcon));
  AddAction(ID_FILE_EXIT, "FILE_EXIT", "MYID_FILE_EXIT",
            StandardKeys(QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q)));
  AddAction(ID_EDIT_CUT, "EDIT_CUT", "MYID_EDIT_CUT",
            {QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)});
  AddAction(ID_EDIT_COPY, "EDIT_COPY", "MYID_EDIT_COPY",
            {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)});
  AddAction(ID_EDIT_PASTE, "EDIT_PASTE", "MYID_EDIT_PASTE",
            {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)});
  AddAction(ID_VIEW_TOOLBAR, "VIEW_TOOLBAR", "MYID_VIEW_TOOLBAR")->setCheckable(true);
  AddAction(ID_VIEW_STATUS_BAR, "VIEW_STATUS_BAR", "MYID_VIEW_STATUS_BAR")->setCheckable(true);
  AddAction(ID_VIEW_APP_LOOK, "VIEW_APP_LOOK", "MYID_VIEW_APP_LOOK");
  // The categories from the keyboard: the navigation bar has no keys of
  // its own.
  AddAction(ID_VIEW_CATEGORY_NETWORK, "IDS_NETWORKBARTITLE", "IDS_NETWORKBARTIP",
            {QKeySequence(Qt::CTRL | Qt::Key_1)});
  AddAction(ID_VIEW_CATEGORY_SIMULATION, "IDS_SIMULATIONBARTITLE", "IDS_SIMULATIONBARTIP",
            {QKeySequence(Qt::CTRL | Qt::Key_2)});
  AddAction(ID_VIEW_CATEGORY_ANALYSIS, "IDS_RESULTSBARTITLE", "IDS_RESULTSBARTIP",
            {QKeySequence(Qt::CTRL | Qt::Key_3)});
  AddAction(ID_LANG_ENGLISH, "ENGLISH", "")->setCheckable(true);
  AddAction(ID_LANG_DEUTSCH, "DEUTSCH", "")->setCheckable(true);
  AddAction(ID_APP_ABOUT, "APP_ABOUT", "MYID_APP_ABOUT")
      ->setIcon(pStyle->standardIcon(QStyle::SP_MessageBoxInformation));
  AddAction(ID_HELP_DOC, "HELP_DOC", "MYID_HELP_DOC",
            StandardKeys(QKeySequence::HelpContents, QKeySequence(Qt::Key_F1)));
  AddAction(ID_HELP_LICENSE, "HELP_LICENSE", "MYIDHELP_LICENSE");
  AddAction(ID_HELP_SHOW_SPLASH, "HELP_SHOW_SPLASH", "MYIDHELP_SHOW_SPLASH");
  AddAction(ID_WEB_REFRESH, "", "MYID_WEB_REFRESH")
      ->setIcon(pStyle->standardIcon(QStyle::SP_BrowserReload));
  AddAction(ID_RELOAD_MAP_KEY, "", "MYID_WEB_REFRESH", {QKeySequence(Qt::Key_F5)});
  AddAction(ID_FILE_IMPORT_NODES, "FILE_IMPORT_NODES", "MYID_FILE_IMPORT_NODES");
  AddAction(ID_FILE_EXPORT_GEOJSON, "FILE_EXPORT_GEOJSON", "MYID_FILE_EXPORT_GEOJSON");
  AddAction(ID_FILE_EXPORT_KML, "FILE_EXPORT_KML", "MYID_FILE_EXPORT_KML");
  AddAction(ID_FILE_EXPORT_CSV, "FILE_EXPORT_CSV", "MYID_FILE_EXPORT_CSV");
  AddAction(ID_FILE_EXPORT_REPORT, "FILE_EXPORT_REPORT", "MYID_FILE_EXPORT_REPORT");
  // The coordinates export has no menu, tool bar or keyboard entry.
  AddAction(ID_EXPORT_COORDINATES, "", "");
  Action(ID_VIEW_TOOLBAR)->setChecked(true);
  Action(ID_VIEW_STATUS_BAR)->setChecked(true);
}

void CMainFrame::CreateMenus() {
  auto addMenu = [this](const std::string& strKey) {
    QMenu* pMenu = menuBar()->addMenu(QString());
    pMenu->setObjectName(ToQ("menu" + strKey));
    m_mapMenus[strKey] = pMenu;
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
  QMenu* pExport = pFile->addMenu(QString());
  pExport->setObjectName(QStringLiteral("menuFILE_EXPORT"));
  m_mapMenus["FILE_EXPORT"] = pExport;
  pExport->addAction(Action(ID_FILE_EXPORT_GEOJSON));
  pExport->addAction(Action(ID_FILE_EXPORT_KML));
  pExport->addAction(Action(ID_FILE_EXPORT_CSV));
  pFile->addAction(Action(ID_FILE_EXPORT_REPORT));
  pFile->addSeparator();
  m_pRecentMenu = pFile;
  pFile->addSeparator()->setObjectName(QStringLiteral("recentStart"));
  pFile->addSeparator()->setObjectName(QStringLiteral("recentEnd"));
  pFile->addAction(Action(ID_FILE_EXIT));
  QMenu* pEdit = addMenu("EDIT");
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
  RelabelMenus();
}

void CMainFrame::RebuildRecentMenu() {
  QMenu* pFile = m_pRecentMenu;
  QAction* pStart = pFile->findChild<QAction*>(QStringLiteral("recentStart"));
  QAction* pEnd = pFile->findChild<QAction*>(QStringLiteral("recentEnd"));
  const QList<QAction*> aAll = pFile->actions();
  const int nStart = aAll.indexOf(pStart);
  const int nEnd = aAll.indexOf(pEnd);
  for (int i = nStart + 1; i < nEnd; ++i) {
    QAction* pOld = aAll[i];
    pFile->removeAction(pOld);
    const int nId = pOld->data().toInt();
    m_mapActions.erase(nId);
    pOld->deleteLater();
  }
  for (int i = 0; i < m_aRecentFiles.size() && i < kRecentFileCount; ++i) {
    const int nId = ID_FILE_MRU_FIRST + i;
    auto* pAction = new QAction(
        QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(m_aRecentFiles[i]).fileName()), this);
    pAction->setData(nId);
    pAction->setToolTip(m_aRecentFiles[i]);
    pAction->setStatusTip(CommandPrompt("MYID_FILE_MRU_FILE1"));
    m_mapActions[nId] = pAction;
    const QString strPath = m_aRecentFiles[i];
    // A project brings the network panel to the front, a results file the
    // analysis panel (the document and the panel do that themselves).
    connect(pAction, &QAction::triggered, this,
            [this, strPath] { m_pDoc->OpenDocumentFile(FromQ(strPath)); });
    pFile->insertAction(pEnd, pAction);
  }
  pEnd->setVisible(!m_aRecentFiles.isEmpty());
}

void CMainFrame::CreateToolBar() {
  // The tool bar's title is the plain resource text 101, not a key.
  std::string strTitle;
  LoadStringResource(res::IDS_TOOLBAR_STANDARD, strTitle);
  m_pToolBar = addToolBar(ToQ(strTitle));
  m_pToolBar->setObjectName(QStringLiteral("Standard"));
  for (int nCommand :
       {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_WEB_REFRESH, ID_APP_ABOUT}) {
    m_pToolBar->addAction(Action(nCommand));
  }
  connect(m_pToolBar, &QToolBar::visibilityChanged, this,
          [this](bool bVisible) { Action(ID_VIEW_TOOLBAR)->setChecked(bVisible); });
}

void CMainFrame::CreateStatusBar() {
  QStatusBar* pBar = statusBar();
  m_pLoading = new CLoadingAnimation(pBar);
  m_pLoading->setObjectName(QStringLiteral("loadingAnimation"));
  m_pProgress = new QProgressBar(pBar);
  m_pProgress->setObjectName(QStringLiteral("loadProgress"));
  m_pProgress->setMaximumWidth(160);
  m_pProgress->setMaximumHeight(14);
  m_pProgress->setTextVisible(false);
  m_pProgress->hide();
  pBar->addPermanentWidget(m_pLoading);
  pBar->addPermanentWidget(m_pProgress);
}

void CMainFrame::CreateClientArea(bool bCreateMapViews) {
  m_pSplitter = new QSplitter(Qt::Vertical, this);
  m_pSplitter->setObjectName(QStringLiteral("CMeshwrightView"));
  m_pTopView = new CTopView(m_pSplitter);
  m_pTopView->setObjectName(QStringLiteral("CTopView"));
  m_pBottomView = new CBottomView(m_pSplitter);
  m_pBottomView->setObjectName(QStringLiteral("CBottomView"));
  m_pSplitter->addWidget(m_pTopView);
  m_pSplitter->addWidget(m_pBottomView);
  m_pSplitter->setChildrenCollapsible(false);
  // A right-click in the view offers Cut, Copy and Paste (menu 130).
  m_pSplitter->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(m_pSplitter, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    UpdateCommandUI();
    QMenu menu(this);
    menu.addAction(Action(ID_EDIT_CUT));
    menu.addAction(Action(ID_EDIT_COPY));
    menu.addAction(Action(ID_EDIT_PASTE));
    menu.exec(m_pSplitter->mapToGlobal(pos));
  });

#ifdef MW_HAVE_IE_VIEW
  if (bCreateMapViews) {
    auto* pView = new CIEView(EMapRole::kPlanning, this, m_pTopView);
    m_pPlanningView = pView;
    connect(pView, &QWebEngineView::loadStarted, this, [this] { m_bPlanningLoading = true; });
    connect(pView, &QWebEngineView::loadFinished, this, [this] { m_bPlanningLoading = false; });
    connect(pView, &CIEView::PageLoadedChanged, this, [this](bool) { UpdateCommandUI(); });
  }
#else
  (void)bCreateMapViews;
#endif
  if (!m_pPlanningView) {
    auto* pPlaceholder = new QLabel(m_pTopView);
    pPlaceholder->setObjectName(QStringLiteral("planningMapPlaceholder"));
    pPlaceholder->setAlignment(Qt::AlignCenter);
    pPlaceholder->setAutoFillBackground(true);
    m_pPlanningView = pPlaceholder;
  }
  m_pTopView->AddKeyedTab(m_pPlanningView, "IDS_NETWORKBARTITLE");
  connect(m_pTopView, &QTabWidget::currentChanged, this, &CMainFrame::OnTopTabChanged);

  m_pPreviewPane = new CPreviewPane([this] { return OutputGroup(); }, m_pBottomView);
  m_pBottomView->AddKeyedTab(m_pPreviewPane, "IDS_PREVIEWPANE", "IDS_OUTPUTTIP");
  CMetaDataTabs::SProject project;
  // While the frame is destroyed its document is gone before its windows.
  project.fnNetworks = [this]() -> CNetworksMap* {
    return m_bClosing ? nullptr : m_pDoc->Networks();
  };
  project.fnCurrentNetwork = [this]() -> CNetwork* {
    // Asking for the current network of a project without networks would
    // create one.
    if (m_bClosing || m_pDoc->Networks() == nullptr || m_pDoc->Networks()->IsEmpty())
      return nullptr;
    return m_pDoc->GetCurrentNetwork();
  };
  project.fnSelectedNode = [this]() -> CNetworkNode* {
    if (m_bClosing || m_pNetworksBar == nullptr || m_pDoc->Networks() == nullptr) return nullptr;
    const QList<QTreeWidgetItem*> aSelected = m_pNetworksBar->Tree()->selectedItems();
    if (aSelected.size() != 1) return nullptr;
    for (const auto& [strKey, pNetwork] : *m_pDoc->Networks()) {
      for (const auto& pNode : pNetwork->m_aNodes) {
        if (pNode && pNode->m_hTreeItem == aSelected.front()) return pNode.get();
      }
    }
    return nullptr;
  };
  project.fnMessage = [this](const QString& strText) { ShowMessageBox(strText); };
  project.fnAskReplace = [this](const QString& strQuestion) {
    if (m_fnAskReplace) return m_fnAskReplace(strQuestion);
    QMessageBox box(QMessageBox::Question, QStringLiteral("Meshwright"), strQuestion,
                    QMessageBox::Yes | QMessageBox::No, QApplication::activeModalWidget());
    box.button(QMessageBox::Yes)->setText(LocalisedText("IDS_BTN_YES"));
    box.button(QMessageBox::No)->setText(LocalisedText("IDS_BTN_NO"));
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
  };
  project.fnModified = [this] {
    if (!m_bClosing) m_pDoc->SetModifiedFlag(true);
  };
  m_pMetaDataTabs = new CMetaDataTabs(m_pBottomView, std::move(project), this);
  setCentralWidget(m_pSplitter);
}

void CMainFrame::CreateNavigationBar() {
  m_pNavBar = new CMyOutlookBar(this);
  m_pNavBar->setMinimumWidth(260);
  m_pNetworksBar = new CNetworksBar(this, m_pNavBar);
  m_pNetworksBar->InitialUpdate();
  m_pNavBar->AddCategory(m_pNetworksBar, LocalisedText("IDS_NETWORKBARTITLE"),
                         LocalisedText("IDS_NETWORKBARTIP"));
  m_pSimulationBar = new CSimulationBar(m_pSimulationSide.get(), m_pNavBar);
  // Esc takes a highlighted route off the planning map, wherever the focus is.
  auto* pClearRoute = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  pClearRoute->setContext(Qt::WindowShortcut);
  connect(pClearRoute, &QShortcut::activated, this, [this] {
    if (m_pSimulationBar) m_pSimulationBar->ClearNodeRoute();
  });
  m_pNavBar->AddCategory(m_pSimulationBar, LocalisedText("IDS_SIMULATIONBARTITLE"),
                         LocalisedText("IDS_SIMULATIONBARTIP"));
  m_pResultsBar = new CResultsBar(this, m_pNavBar);
  m_pNavBar->AddCategory(m_pResultsBar, LocalisedText("IDS_RESULTSBARTITLE"),
                         LocalisedText("IDS_RESULTSBARTIP"));
  connect(m_pNavBar, &CMyOutlookBar::ActiveCategoryChanged, this, &CMainFrame::OnCategoryChanged);
  // The navigation bar and the views side by side; the bar keeps its width.
  auto* pOuter = new QSplitter(Qt::Horizontal, this);
  pOuter->setObjectName(QStringLiteral("outerSplitter"));
  pOuter->addWidget(m_pNavBar);
  takeCentralWidget();
  pOuter->addWidget(m_pSplitter);
  pOuter->setStretchFactor(0, 0);
  pOuter->setStretchFactor(1, 1);
  pOuter->setSizes({280, 1000});
  setCentralWidget(pOuter);
}

void CMainFrame::showEvent(QShowEvent* pEvent) {
  QMainWindow::showEvent(pEvent);
  if (!m_bSplitDone) {
    // On the first update the rows get 80 % and 20 % of the height.
    m_bSplitDone = true;
    const int nHeight = std::max(100, m_pSplitter->height());
    m_pSplitter->setSizes({nHeight * 8 / 10, nHeight - nHeight * 8 / 10});
  }
}

// ---------------------------------------------------------------------------
// Start-up

void CMainFrame::StartNewProject() {
  m_pDoc->OnNewDocument();
  ShowCurrentNetworkInTree();
}

void CMainFrame::ShowCurrentNetworkInTree() {
  // The first view update of a new project asks for the current network,
  // which creates the project's first network; the panel shows it.
  if (CNetwork* pNetwork = m_pDoc->GetCurrentNetwork()) {
    m_pNetworksBar->InsertNetworkItem(pNetwork);
    m_pNetworksBar->SelectNetwork(pNetwork);
  }
}

void CMainFrame::StartViews() {
  m_bViewsStarted = true;
#ifdef MW_HAVE_IE_VIEW
  if (CIEView* pView = PlanningMapView()) pView->InitialUpdate();
#endif
}

// ---------------------------------------------------------------------------
// Language

void CMainFrame::RelabelMenus() {
  for (const auto& [strKey, pMenu] : m_mapMenus)
    pMenu->setTitle(MenuCaption(LoadLocalisedString(strKey)));
  for (const auto& [nCommand, strKey] : m_mapCaptionKeys) {
    QAction* pAction = Action(nCommand);
    if (pAction == nullptr) continue;
    if (!strKey.empty()) pAction->setText(MenuCaption(LoadLocalisedString(strKey)));
    const std::string& strPrompt = m_mapPromptKeys[nCommand];
    if (!strPrompt.empty()) {
      const QString strTip = CommandPrompt(strPrompt);
      pAction->setStatusTip(strTip);
      if (strKey.empty()) pAction->setText(strTip);
      pAction->setToolTip(strKey.empty() ? strTip : pAction->text().remove(QLatin1Char('&')));
    }
  }
  RebuildRecentMenu();
}

void CMainFrame::LanguageChanged(bool bReloadMaps) {
  m_pNavBar->SetCategoryText(m_pNavBar->IndexOf(m_pNetworksBar),
                             LocalisedText("IDS_NETWORKBARTITLE"),
                             LocalisedText("IDS_NETWORKBARTIP"));
  m_pNavBar->SetCategoryText(m_pNavBar->IndexOf(m_pResultsBar),
                             LocalisedText("IDS_RESULTSBARTITLE"),
                             LocalisedText("IDS_RESULTSBARTIP"));
  m_pNavBar->SetCategoryText(m_pNavBar->IndexOf(m_pSimulationBar),
                             LocalisedText("IDS_SIMULATIONBARTITLE"),
                             LocalisedText("IDS_SIMULATIONBARTIP"));
  m_pSimulationBar->SetLanguage();
  if (m_pWarningBar) {
    m_pWarningBar->RefreshTexts();
    m_pNavBar->SetCategoryText(m_pNavBar->IndexOf(m_pWarningBar),
                               LocalisedText("IDS_WARNINGBARTITLE"), LocalisedText("IDS_WARNING"));
  }
#ifdef MW_HAVE_IE_VIEW
  if (CIEView* pView = PlanningMapView(); pView && bReloadMaps && m_bViewsStarted)
    pView->ReloadMap();
  if (CIEView* pView = AnalysisMapView(); pView && bReloadMaps) pView->ReloadMap();
#endif
  if (auto* pPlaceholder = qobject_cast<QLabel*>(m_pPlanningView.data())) {
    pPlaceholder->setText(LocalisedText("IDS_NETWORKBARTITLE"));
  }
  m_pTopView->Retitle();
  m_pBottomView->Retitle();
  m_pMetaDataTabs->SetLanguage();
  m_pNetworksBar->SetLanguage();
  m_pResultsBar->SetLanguage();
  m_pPreviewPane->RefreshOutput();
  statusBar()->showMessage(LocalisedText("AFX_IDS_IDLEMESSAGE"));
  FitNavigationBar();
}

void CMainFrame::FitNavigationBar() {
  // The bar is at least 260 pixels wide and never narrower than its panels
  // need in the current language and font, so that no label is cut off.
  m_pNavBar->setMinimumWidth(std::max(260, m_pNavBar->minimumSizeHint().width()));
}

void CMainFrame::SetNavBar2003(bool b2003) {
  m_pNavBar->SetLook2003(b2003);
}

// ---------------------------------------------------------------------------
// Commands

bool CMainFrame::IsSimulationRunning() const {
  return (m_fnSimulationRunning && m_fnSimulationRunning()) ||
         (m_pRunHost && m_pRunHost->IsRunActive());
}

bool CMainFrame::IsMapReady() const {
#ifdef MW_HAVE_IE_VIEW
  if (PlanningMapView() != nullptr) return CIEView::IsMapReady();
#endif
  return m_bMapReadyNoViews;
}

bool CMainFrame::IsPlanningPageLoading() const {
  return m_bPlanningLoading;
}

void CMainFrame::UpdateCommandUI() {
  if (m_bClosing) return;
  const bool bFileCommands = IsMapReady() && !IsSimulationRunning();
  for (int nCommand : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS}) {
    Action(nCommand)->setEnabled(bFileCommands);
  }
  Action(ID_FILE_META_EXPORT)->setEnabled(m_pMetaDataTabs->CanExport());
  // Importing adds nodes to the map, as placing them does.
  Action(ID_FILE_IMPORT_NODES)->setEnabled(bFileCommands);
  // While the warning waits, the other categories are hidden.
  for (int nCommand :
       {ID_VIEW_CATEGORY_NETWORK, ID_VIEW_CATEGORY_SIMULATION, ID_VIEW_CATEGORY_ANALYSIS}) {
    Action(nCommand)->setEnabled(m_nCurrentCategory != kCategoryWarning);
  }
  {
    const CNetwork* pNetwork =
        OutputGroup() == kOutputGroupAnalysis && m_pResultsBar && m_pResultsBar->ShownResult()
            ? m_pResultsBar->ShownResult()->m_pNetwork
            : m_pDoc->StoredCurrentNetwork();
    const bool bExport = pNetwork != nullptr && pNetwork->NodeCount() > 0 && !IsSimulationRunning();
    for (int nCommand :
         {ID_FILE_EXPORT_GEOJSON, ID_FILE_EXPORT_KML, ID_FILE_EXPORT_CSV, ID_FILE_EXPORT_REPORT}) {
      Action(nCommand)->setEnabled(bExport);
    }
  }
  for (int nId = ID_FILE_MRU_FIRST; nId <= ID_FILE_MRU_LAST; ++nId) {
    if (QAction* pAction = Action(nId)) pAction->setEnabled(bFileCommands);
  }
  auto* pEdit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  for (int nCommand : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE})
    Action(nCommand)->setEnabled(pEdit != nullptr);
  const QString strLang = m_pApp ? m_pApp->LanguageCode() : QStringLiteral("eng");
  const bool bEnglish = strLang != QStringLiteral("deu");
  Action(ID_LANG_ENGLISH)->setChecked(bEnglish);
  Action(ID_LANG_DEUTSCH)->setChecked(!bEnglish);
  Action(ID_LANG_ENGLISH)->setEnabled(!bEnglish && !IsSimulationRunning());
  Action(ID_LANG_DEUTSCH)->setEnabled(bEnglish && !IsSimulationRunning());
  // The quick start guide of the Help command is offered while it is not visible.
  Action(ID_HELP_SHOW_SPLASH)->setEnabled(!(m_pApp && m_pApp->IsHelpGuideOpen()));
  Action(ID_VIEW_TOOLBAR)->setChecked(m_pToolBar->isVisible() || !isVisible());
  Action(ID_VIEW_STATUS_BAR)->setChecked(statusBar()->isVisible() || !isVisible());
  if (m_pResultsBar) m_pResultsBar->UpdateControls();
  if (m_pSimulationBar) m_pSimulationBar->UpdateCommandUI();
}

void CMainFrame::ExecuteCommand(int nCommand) {
  // Commands that are disabled do nothing, also when reached by a key.
  if (QAction* pAction = Action(nCommand); pAction && !pAction->isEnabled()) return;
  switch (nCommand) {
    case ID_FILE_NEW:
      if (m_pDoc->FileNew()) ShowCurrentNetworkInTree();
      break;
    case ID_FILE_OPEN:
      m_pDoc->FileOpen();
      break;
    case ID_VIEW_CATEGORY_NETWORK:
    case ID_VIEW_CATEGORY_SIMULATION:
    case ID_VIEW_CATEGORY_ANALYSIS: {
      QWidget* pPanel = nCommand == ID_VIEW_CATEGORY_NETWORK ? static_cast<QWidget*>(m_pNetworksBar)
                        : nCommand == ID_VIEW_CATEGORY_SIMULATION
                            ? static_cast<QWidget*>(m_pSimulationBar)
                            : static_cast<QWidget*>(m_pResultsBar);
      const int nTab = m_pNavBar->IndexOf(pPanel);
      if (nTab < 0) break;
      ShowNavigationTab(nTab);
      // The keyboard goes on in the panel.
      pPanel->setFocus(Qt::ShortcutFocusReason);
      if (QWidget* pFirst = pPanel->nextInFocusChain(); pFirst && pPanel->isAncestorOf(pFirst))
        pFirst->setFocus();
      break;
    }
    case ID_FILE_SAVE:
      m_pDoc->FileSave();
      break;
    case ID_FILE_META_EXPORT:
      m_pMetaDataTabs->Export();
      break;
    case ID_FILE_SAVE_AS:
      m_pDoc->FileSaveAs();
      break;
    case ID_FILE_EXIT:
      close();
      break;
    case ID_EDIT_CUT:
      if (auto* pEdit = qobject_cast<QLineEdit*>(QApplication::focusWidget())) pEdit->cut();
      break;
    case ID_EDIT_COPY:
      if (auto* pEdit = qobject_cast<QLineEdit*>(QApplication::focusWidget())) pEdit->copy();
      break;
    case ID_EDIT_PASTE:
      // Paste puts the clipboard's text into the field, as planners expect.
      if (auto* pEdit = qobject_cast<QLineEdit*>(QApplication::focusWidget())) pEdit->paste();
      break;
    case ID_VIEW_TOOLBAR:
      m_pToolBar->setVisible(!m_pToolBar->isVisible());
      break;
    case ID_VIEW_STATUS_BAR:
      statusBar()->setVisible(!statusBar()->isVisible());
      Action(ID_VIEW_STATUS_BAR)->setChecked(statusBar()->isVisible());
      break;
    case ID_VIEW_APP_LOOK:
      ShowAppLookDialog();
      break;
    case ID_LANG_ENGLISH:
      if (m_pApp) m_pApp->SetLanguage(QStringLiteral("eng"));
      break;
    case ID_LANG_DEUTSCH:
      if (m_pApp) m_pApp->SetLanguage(QStringLiteral("deu"));
      break;
    case ID_APP_ABOUT:
      ShowAbout();
      break;
    case ID_HELP_DOC:
      OpenHelpDocument(UserGuidePath(),
                       MenuCaption(LoadLocalisedString("HELP_DOC")).remove(QLatin1Char('&')));
      break;
    case ID_HELP_LICENSE:
      OpenHelpDocument(LicencePath(),
                       MenuCaption(LoadLocalisedString("HELP_LICENSE")).remove(QLatin1Char('&')));
      break;
    case ID_HELP_SHOW_SPLASH:
      if (m_pApp) m_pApp->ShowGuideFromHelp();
      break;
    case ID_WEB_REFRESH:
#ifdef MW_HAVE_IE_VIEW
      if (CIEView* pView = PlanningMapView()) PostMapMessage(pView, WM_MAP_RELOAD);
#endif
      break;
    case ID_RELOAD_MAP_KEY:
#ifdef MW_HAVE_IE_VIEW
      if (CIEView* pView = PlanningMapView()) pView->OnCommandReloadMap();
#endif
      break;
    case ID_EXPORT_COORDINATES:
      ExportNodeCoordinates();
      break;
    case ID_FILE_IMPORT_NODES:
      ImportNodes();
      break;
    case ID_FILE_EXPORT_GEOJSON:
      ExportNetwork(EExportFormat::kGeoJson);
      break;
    case ID_FILE_EXPORT_KML:
      ExportNetwork(EExportFormat::kKml);
      break;
    case ID_FILE_EXPORT_REPORT:
      ExportReport();
      break;
    case ID_FILE_EXPORT_CSV:
      ExportNetwork(EExportFormat::kCsv);
      break;
    default:
      break;
  }
  UpdateCommandUI();
}

QString CMainFrame::UserGuidePath() const {
  const QString strInstall = m_pApp ? m_pApp->InstallPath() : QString();
  const bool bGerman = m_pApp && m_pApp->LanguageCode() == QStringLiteral("deu");
  return QStringLiteral("%1/%2").arg(strInstall, bGerman
                                                     ? QStringLiteral("SB_Meshwright_DE001.pdf")
                                                     : QStringLiteral("SB_Meshwright_EN001.pdf"));
}

QString CMainFrame::LicencePath() const {
  const QString strInstall = m_pApp ? m_pApp->InstallPath() : QString();
  return QStringLiteral("%1/%2").arg(strInstall, QStringLiteral("Licence-de-en-fr.pdf"));
}

void CMainFrame::OpenHelpDocument(const QString& strPath, const QString& strTitle) {
  if (m_fnOpenDocument) {
    m_fnOpenDocument(strPath);
    return;
  }
  // Shown by the program itself: a desktop without a PDF program would
  // otherwise show nothing. A missing file is reported with its path.
  ShowHelpDocument(
      strPath, [this](const QString& strText) { ShowMessageBox(strText); }, strTitle);
}

void CMainFrame::ShowAbout() {
  CAboutDialog dlg(this);
  dlg.exec();
}

void CMainFrame::ShowAppLookDialog() {
  if (m_pApp == nullptr) return;
  CAppLookDialog dlg(m_pApp->Settings(), this);
  connect(&dlg, &CAppLookDialog::NavBar2003Changed, this, &CMainFrame::SetNavBar2003);
  dlg.exec();
}

void CMainFrame::ExportNodeCoordinates() {
  CNetwork* pNetwork = m_pPlanningView.isNull() ? nullptr : m_pDoc->GetCurrentNetwork();
  if (pNetwork == nullptr || pNetwork->NodeCount() == 0) {
    ShowMessageBox(LocalisedText("IDS_NONODES"));
    return;
  }
  const QString strFolder = m_pApp ? m_pApp->DataFolder() : QString();
  if (strFolder.isEmpty()) return;
  const std::string strPath = FromQ(strFolder) + "nodeCoordinates.csv";
  const SCoordinatesWrite outcome = WriteNodeCoordinates(strPath, *pNetwork);
  if (outcome.m_eOutcome == SCoordinatesWrite::kNotCreated) return;  // not created: no message
  if (outcome.m_eOutcome == SCoordinatesWrite::kWriteFailed) {
    ShowMessageBox(LocalisedFormat("IDS_EXPORT_FAILED", strPath, outcome.m_strReason));
    return;
  }
  ShowMessageBox(ToQ(FormatText("Datei: %s wurde gespeichert.", {strPath})));
}

// ---------------------------------------------------------------------------
// Import nodes and export

void CMainFrame::ImportNodes() {
  std::optional<QString> strChosen;
  if (m_fnPromptImportFile) {
    strChosen = m_fnPromptImportFile();
  } else {
    QFileDialog dlg(this, LocalisedText("IDS_IMPORT_TITLE"));
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilter(LocalisedText("IDS_IMPORT_FILTER"));
    dlg.setLabelText(QFileDialog::FileName, LocalisedText("IDS_FILENAME_LABEL"));
    if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
      strChosen = dlg.selectedFiles().front();
  }
  if (!strChosen || strChosen->isEmpty()) return;
  std::vector<uint8_t> aBytes;
  try {
    aBytes = ReadWholeFile(FromQ(*strChosen));
  } catch (const std::exception& e) {
    ShowMessageBox(LocalisedFormat("IDS_IMPORT_READ_FAILED", FromQ(*strChosen), e.what()));
    return;
  }
  CImportNodesDialog dlg(this, QFileInfo(*strChosen).fileName(),
                         std::string(aBytes.begin(), aBytes.end()), this);
  dlg.exec();
}

bool CMainFrame::IsNetworkNameFree(const std::string& strName) {
  const CNetworksMap* pMap = Networks();
  return pMap == nullptr || pMap->Lookup(strName) == nullptr;
}

std::string CMainFrame::ProposedNetworkName() {
  const CNetworksMap* pMap = Networks();
  for (long long n = pMap ? static_cast<long long>(pMap->GetCount()) + 1 : 1;; ++n) {
    std::string strName = FormatText("Netzwerk_#%d", {n});
    if (IsNetworkNameFree(strName)) return strName;
  }
}

void CMainFrame::PlaceNodes(CNetwork* pTarget, const std::string& strNewNetwork,
                            const SNodeCsvTable& table) {
  CNetwork* pNetwork = pTarget;
  if (pNetwork == nullptr) {
    if (Networks() == nullptr) m_pDoc->GetCurrentNetwork();  // the project's network map
    CNetworksMap* pMap = Networks();
    auto pNew = std::make_unique<CNetwork>();
    pNew->m_strName = strNewNetwork;
    pNetwork = pMap->SetAt(strNewNetwork, std::move(pNew));
    m_pNetworksBar->InsertNetworkItem(pNetwork);
  }
  // The table was checked as a whole; appending builds every node before it
  // enters any, so a failure leaves the network as it was.
  AppendNodeCsv(*pNetwork, table);
  m_pNetworksBar->InsertNodeItems(pNetwork);
  UpdateAllViews();
  if (pNetwork != m_pDoc->StoredCurrentNetwork()) {
    // Selecting the new network makes it the current one, as a click in the
    // tree does, and shows its markers.
    m_pNetworksBar->SelectNetwork(pNetwork);
  } else {
    m_pNetworksBar->ExpandNetwork(pNetwork);
    m_pNetworksBar->LoadMarkers(pNetwork);
  }
  m_pDoc->SetModifiedFlag(true);
  UpdateCommandUI();
}

CMainFrame::SExportSubject CMainFrame::ExportSubject() {
  SExportSubject subject;
  if (OutputGroup() == kOutputGroupAnalysis && m_pResultsBar != nullptr) {
    if (const std::optional<SShownAnalysisResult> shown = m_pResultsBar->ShownResult()) {
      subject.m_pNetwork = shown->m_pNetwork;
      try {
        subject.m_result =
            BuildExportResult(shown->m_nRow, *shown->m_pAggregation, *shown->m_pLinkMetrics,
                              *shown->m_pLinkFlows, *shown->m_pNetwork);
      } catch (const std::invalid_argument&) {
        // A row that does not fit its network is not drawn either; the
        // network alone is exported.
      }
      return subject;
    }
  }
  CNetwork* pNetwork =
      m_pDoc->StoredCurrentNetwork() ? m_pDoc->StoredCurrentNetwork() : m_pDoc->GetCurrentNetwork();
  subject.m_pNetwork = pNetwork;
  // The simulation panel's result is on the planning map while its category
  // is shown (leaving it removes the links); it shows its current row, row 0
  // for an index outside the table.
  if (m_nCurrentCategory == kCategorySimulation && m_pSimulationBar != nullptr &&
      m_pSimulationBar->HasResults() && pNetwork != nullptr) {
    const SimulationResultSet& results = m_pSimulationBar->Results();
    const int nIndex = m_pSimulationBar->CurrentIndex();
    const size_t nRow = nIndex < 0 || static_cast<arma::uword>(nIndex) >= results.n_rows
                            ? 0
                            : static_cast<size_t>(nIndex);
    try {
      subject.m_result = BuildExportResult(results, nRow, *pNetwork);
    } catch (const std::invalid_argument&) {
      // The network changed since the run (nodes added or removed): its
      // result no longer fits, and the network alone is exported.
    }
  }
  return subject;
}

void CMainFrame::ExportNetwork(EExportFormat eFormat) {
  const SExportSubject subject = ExportSubject();
  const CNetwork* pNetwork = subject.m_pNetwork;
  if (pNetwork == nullptr || pNetwork->NodeCount() == 0) {
    ShowMessageBox(LocalisedText("IDS_NONODES"));
    return;
  }
  // With a result on the map the planner chooses nodes, links or both;
  // the network alone is exported as the command line exports a project.
  EExportWhat eWhat = EExportWhat::kAll;
  if (subject.m_result) {
    std::optional<EExportWhat> chosen;
    if (m_fnPromptExportWhat) {
      chosen = m_fnPromptExportWhat();
    } else {
      CExportWhatDialog dlg(this);
      if (dlg.exec() == QDialog::Accepted) chosen = dlg.Choice();
    }
    if (!chosen) return;
    eWhat = *chosen;
  }
  const char* pszFilter = eFormat == EExportFormat::kGeoJson ? "IDS_EXPORT_FILTER_GEOJSON"
                          : eFormat == EExportFormat::kKml   ? "IDS_EXPORT_FILTER_KML"
                                                             : "IDS_EXPORT_FILTER_CSV";
  const char* pszSuffix = eFormat == EExportFormat::kGeoJson ? "geojson"
                          : eFormat == EExportFormat::kKml   ? "kml"
                                                             : "csv";
  std::optional<QString> strChosen;
  if (m_fnPromptExportFile) {
    strChosen = m_fnPromptExportFile(eFormat);
  } else {
    QFileDialog dlg(this, LocalisedText("IDS_EXPORT_TITLE"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setNameFilter(LocalisedText(pszFilter));
    dlg.setDefaultSuffix(QString::fromLatin1(pszSuffix));
    dlg.setLabelText(QFileDialog::Accept, LocalisedText("IDS_SAVE"));
    dlg.setLabelText(QFileDialog::FileName, LocalisedText("IDS_FILENAME_LABEL"));
    dlg.selectFile(ToQ(pNetwork->m_strName) + QLatin1Char('.') + QString::fromLatin1(pszSuffix));
    if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
      strChosen = dlg.selectedFiles().front();
  }
  if (!strChosen || strChosen->isEmpty()) return;
  try {
    WriteExportFiles(FromQ(*strChosen), eFormat, *pNetwork,
                     subject.m_result ? &*subject.m_result : nullptr, eWhat);
  } catch (const std::exception& e) {
    ShowMessageBox(LocalisedFormat("IDS_EXPORT_FAILED", FromQ(*strChosen),
                                   ProjectFileErrorText(FromQ(*strChosen), e)));
  }
}

void CMainFrame::ExportReport() {
  SReportInput report;
  const std::optional<SShownAnalysisResult> shown =
      OutputGroup() == kOutputGroupAnalysis && m_pResultsBar != nullptr
          ? m_pResultsBar->ShownResult()
          : std::nullopt;
  if (shown) {
    report.pNetwork = shown->m_pNetwork;
    report.results = m_pResultsBar->Results();
    report.ranks = m_pResultsBar->Ranks();
    report.nRow = shown->m_nRow;
  } else if (m_nCurrentCategory == kCategorySimulation && m_pSimulationBar != nullptr &&
             m_pSimulationBar->HasResults()) {
    report.pNetwork = m_pDoc->GetCurrentNetwork();
    report.results = m_pSimulationBar->Results();
    report.ranks = m_pSimulationBar->Ranks();
    const int nIndex = m_pSimulationBar->CurrentIndex();
    report.nRow = nIndex < 0 || static_cast<arma::uword>(nIndex) >= report.results.n_rows
                      ? 0
                      : static_cast<arma::uword>(nIndex);
  }
  if (report.pNetwork == nullptr || report.results.n_rows == 0) {
    ShowMessageBox(LocalisedText("IDS_RPT_NOTHING"));
    return;
  }
  FillPrecheckFromMetrics(report, report.results(0, kResultLinkMetrics));
  const QString strProposed = ToQ(report.pNetwork->m_strName) + QStringLiteral(".pdf");
  std::optional<QString> strChosen;
  if (m_fnPromptReportFile) {
    strChosen = m_fnPromptReportFile(strProposed);
  } else {
    QFileDialog dlg(this, LocalisedText("IDS_RPT_TITLE"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setNameFilter(LocalisedText("IDS_RPT_FILTER"));
    dlg.setDefaultSuffix(QStringLiteral("pdf"));
    dlg.setLabelText(QFileDialog::Accept, LocalisedText("IDS_SAVE"));
    dlg.setLabelText(QFileDialog::FileName, LocalisedText("IDS_FILENAME_LABEL"));
    dlg.selectFile(strProposed);
    if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
      strChosen = dlg.selectedFiles().front();
  }
  if (!strChosen || strChosen->isEmpty()) return;
  try {
    WriteResultReport(report, *strChosen);
  } catch (const std::exception& e) {
    ShowMessageBox(LocalisedFormat("IDS_EXPORT_FAILED", FromQ(*strChosen), std::string(e.what())));
  }
}

void CMainFrame::ShowMessageBox(const QString& strText) {
  if (m_pApp) {
    m_pApp->ShowMessage(strText);
  } else {
    QMessageBox::information(this, QStringLiteral("Meshwright"), strText);
  }
}

// ---------------------------------------------------------------------------
// Categories and tabs

void CMainFrame::OnCategoryChanged(int nNew, int /*nPrevious*/) {
  QWidget* pPage = m_pNavBar->Page(nNew);
  if (pPage == m_pSimulationBar) {
    // Saving is not possible during a run, so the question waits for a
    // switch without one (the warning hands back to this category).
    if (!IsSimulationRunning()) m_pDoc->SaveModified();
    m_pBottomView->setCurrentWidget(m_pPreviewPane);
    m_pTopView->setCurrentIndex(0);
    m_nCurrentCategory = kCategorySimulation;
  } else if (pPage == m_pNetworksBar) {
    const bool bFromRun =
        m_nCurrentCategory == kCategorySimulation || m_nCurrentCategory == kCategoryWarning;
    if (bFromRun && m_pSimulationBar->HasResults()) RestorePlannedAggregation();
    // The selected item's metadata: a node's form, a network's grid.
    const QList<QTreeWidgetItem*> aSelected = m_pNetworksBar->Tree()->selectedItems();
    if (aSelected.size() == 1 && aSelected.front() != m_pNetworksBar->RootItem()) {
      m_pNetworksBar->RefreshSelection();
    }
    m_pTopView->setCurrentIndex(0);
    m_nCurrentCategory = kCategoryNetwork;
  } else if (pPage == m_pResultsBar) {
    // Before the first results file there is no analysis map: the upper
    // tab view stays as it is.
    m_pBottomView->setCurrentWidget(m_pPreviewPane);
    if (m_pAnalysisView) m_pTopView->setCurrentWidget(m_pAnalysisView);
    m_nCurrentCategory = kCategoryAnalysis;
  } else if (pPage != nullptr && pPage == m_pWarningBar) {
    m_pBottomView->setCurrentWidget(m_pPreviewPane);
    m_pTopView->setCurrentIndex(0);
    m_nCurrentCategory = kCategoryWarning;
  }
}

void CMainFrame::RestorePlannedAggregation() {
#ifdef MW_HAVE_IE_VIEW
  CIEView* pView = PlanningMapView();
  CNetwork* pNetwork = m_pDoc->GetCurrentNetwork();
  if (pView == nullptr || pNetwork == nullptr) return;
  _tagDrawLinksBlock block;
  for (size_t i = 0; i < pNetwork->NodeCount(); ++i) {
    if (pNetwork->m_aNodes[i]->m_bAggregation)
      block.m_aAggregationIndices.push_back(static_cast<int32_t>(i));
  }
  pView->OnMapDrawLinks(block.m_aLinks, block.m_aAggregationIndices, block.m_aHazardIndices,
                        std::nullopt);
  // An empty list leaves the marks as they are: without planned
  // aggregation nodes the result's marks are taken away one by one.
  if (block.m_aAggregationIndices.empty()) {
    for (size_t i = 0; i < pNetwork->NodeCount(); ++i)
      pView->SetAggregationStatus(pNetwork->Node(i)->m_nId, false);
  }
#endif
}

void CMainFrame::ShowWarningCategory() {
  if (m_pWarningBar == nullptr) {
    m_pWarningBar = new CWarningBar(m_pNavBar);
    if (m_pApp) {
      for (QWidget* pChild : m_pWarningBar->findChildren<QWidget*>())
        pChild->setFont(m_pApp->DialogFont());
    }
  }
  int nWarning = m_pNavBar->IndexOf(m_pWarningBar);
  if (nWarning < 0) {
    nWarning = m_pNavBar->AddCategory(m_pWarningBar, LocalisedText("IDS_WARNINGBARTITLE"),
                                      LocalisedText("IDS_WARNING"));
  }
  for (int i = 0; i < m_pNavBar->CategoryCount(); ++i)
    m_pNavBar->SetCategoryVisible(i, i == nWarning);
  m_pWarningBar->RefreshTexts();
  m_pWarningBar->Picture()->StartAnimation();
  m_pNavBar->SetActiveCategory(nWarning);
#ifdef MW_HAVE_IE_VIEW
  // The run's busy indicator would hide the map the planner decides on.
  if (CIEView* pView = PlanningMapView()) pView->OnMapIdle();
#endif
}

void CMainFrame::HideWarningCategory() {
  if (m_pWarningBar == nullptr || m_pNavBar->IndexOf(m_pWarningBar) < 0) return;
  m_pWarningBar->Picture()->StopAnimation();
  for (int i = 0; i < m_pNavBar->CategoryCount(); ++i) m_pNavBar->SetCategoryVisible(i, true);
  QWidget* pNext = ProceedAnyway.load() == kDecisionPerformNevertheless
                       ? static_cast<QWidget*>(m_pSimulationBar)
                       : static_cast<QWidget*>(m_pNetworksBar);
  m_pNavBar->SetActiveCategory(m_pNavBar->IndexOf(pNext));
  m_pNavBar->RemoveCategory(m_pWarningBar);
  // The panel stays for the next warning, out of sight.
  m_pWarningBar->setParent(m_pNavBar);
  m_pWarningBar->hide();
}

void CMainFrame::ResetSimulationPanel() {
  if (m_pSimulationBar) m_pSimulationBar->Reset();
}

std::optional<std::string> CMainFrame::PromptResultsFileName(const std::string& strProposed) {
  std::optional<QString> strChosen;
  if (m_fnPromptResultsFileName) {
    strChosen = m_fnPromptResultsFileName(ToQ(strProposed));
  } else {
    QFileDialog dlg(this, LocalisedText("IDS_SAVERESULTS"), ToQ(strProposed),
                    LocalisedText("IDS_RESULTSFILE_FILTER"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix(QStringLiteral("mwr"));
    dlg.selectFile(ToQ(strProposed));
    dlg.setLabelText(QFileDialog::Accept, LocalisedText("IDS_SAVE"));
    dlg.setLabelText(QFileDialog::FileName, LocalisedText("IDS_FILENAME_LABEL"));
    if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
      strChosen = dlg.selectedFiles().front();
  }
  if (!strChosen || strChosen->isEmpty()) return std::nullopt;
  return CMeshwrightDoc::WithDialogExtension(FromQ(*strChosen), "mwr");
}

void CMainFrame::OnTopTabChanged(int /*nIndex*/) {
  if (m_pPreviewPane) m_pPreviewPane->RefreshOutput();
}

int CMainFrame::OutputGroup() const {
  return m_pTopView && m_pTopView->currentIndex() == 1 ? kOutputGroupAnalysis
                                                       : kOutputGroupPlanning;
}

// ---------------------------------------------------------------------------
// Closing

void CMainFrame::closeEvent(QCloseEvent* pEvent) {
  if (m_pApp) {
    QSettings& settings = m_pApp->Settings();
    settings.setValue(QStringLiteral("Main Frame Settings/OutlookAnimation"),
                      m_pNavBar->Animation() ? 1 : 0);
    // The window layout is kept under the same base.
    settings.setValue(QStringLiteral("Main Frame Settings/Geometry"), saveGeometry());
    settings.setValue(QStringLiteral("Main Frame Settings/WindowState"), saveState());
  }
#ifdef MW_HAVE_IE_VIEW
  if ((PlanningMapView() != nullptr && m_bPlanningLoading) ||
      (AnalysisMapView() != nullptr && m_bAnalysisLoading)) {
    // Never close under a loading page (of either map): stop it and close
    // about a second after both are idle.
    if (m_bPlanningLoading && PlanningMapView() != nullptr) PlanningMapView()->stop();
    if (m_bAnalysisLoading && AnalysisMapView() != nullptr) AnalysisMapView()->stop();
    pEvent->ignore();
    if (!m_bCloseDeferred) {
      m_bCloseDeferred = true;
      auto* pWait = new QTimer(this);
      connect(pWait, &QTimer::timeout, this, [this, pWait] {
        if (m_bPlanningLoading || (AnalysisMapView() != nullptr && m_bAnalysisLoading)) return;
        pWait->stop();
        pWait->deleteLater();
        QTimer::singleShot(1000, this, [this] {
          m_bCloseDeferred = false;
          close();
        });
      });
      pWait->start(50);
    }
    return;
  }
#endif
  if (m_pRunHost->IsRunActive()) {
    // Never close under a running simulation. At the robustness warning the
    // close answers "Back to planning"; otherwise the run is cancelled. The
    // window closes once the run worker has ended (within one engine step).
    pEvent->ignore();
    if (m_pWarningBar && m_pNavBar->Page(m_pNavBar->ActiveCategory()) == m_pWarningBar) {
      m_pWarningBar->OnBackToPlanning();
    } else {
      m_pRunHost->Cancel();
    }
    if (!m_bCloseAfterRun) {
      m_bCloseAfterRun = true;
      auto* pWait = new QTimer(this);
      connect(pWait, &QTimer::timeout, this, [this, pWait] {
        if (m_pRunHost->IsRunActive()) return;
        pWait->stop();
        pWait->deleteLater();
        m_bCloseAfterRun = false;
        close();
      });
      pWait->start(20);
    }
    return;
  }
  if (!m_pDoc->SaveModified()) {
    pEvent->ignore();
    return;
  }
  m_bClosing = true;
  pEvent->accept();
}

// ---------------------------------------------------------------------------
// IMapHost

CNetwork* CMainFrame::CurrentNetwork() {
  return m_pDoc->GetCurrentNetwork();
}
bool CMainFrame::IsModified() const {
  return m_pDoc->IsModified();
}
void CMainFrame::SetModified(bool bModified) {
  m_pDoc->SetModifiedFlag(bModified);
}

void CMainFrame::EnsureNetworkInTree(CNetwork* pNetwork) {
  m_pNetworksBar->InsertNetworkItem(pNetwork);
  m_pNetworksBar->ExpandNetwork(pNetwork);
}

void CMainFrame::NodePlaced(CNetwork* /*pNetwork*/, CNetworkNode* pNode) {
  m_pNetworksBar->InsertNodeItem(pNode);
}

void CMainFrame::NodeRemoved(CNetwork* /*pNetwork*/, CNetworkNode* pNode) {
  m_pNetworksBar->RemoveNodeItem(pNode);
  UpdateAllViews();
}

void CMainFrame::NodeChanged(CNetwork* /*pNetwork*/, CNetworkNode* pNode) {
  m_pNetworksBar->SelectNode(pNode);
  m_pNetworksBar->RefreshSelection();
}

void CMainFrame::NodeSelected(CNetwork* pNetwork, CNetworkNode* pNode) {
  m_pNetworksBar->SelectNode(pNode);
  // With a result on the planning map a click on a node shows its route.
  if (m_nCurrentCategory == kCategorySimulation && m_pSimulationBar != nullptr &&
      pNetwork != nullptr) {
    const int32_t nIndex = pNetwork->IndexOfNode(pNode);
    if (nIndex >= 0) m_pSimulationBar->ShowNodeRoute(static_cast<uint32_t>(nIndex));
  }
}

void CMainFrame::MapGroundClicked() {
  if (m_pSimulationBar != nullptr) m_pSimulationBar->ClearNodeRoute();
}

std::string CMainFrame::DefaultNodeName(const CNetwork* pNetwork) {
  return m_pNetworksBar->MakeDefaultNodeName(pNetwork);
}

void CMainFrame::PlanningMapLoaded() {
  UpdateCommandUI();
  if (m_strPendingOpen.isEmpty()) return;
  const QString strPath = m_strPendingOpen;
  // The request is cleared before the attempt: a failed open resets the
  // maps, and their reload would otherwise try (and fail) again and again.
  m_strPendingOpen.clear();
  if (!m_pDoc->OpenDocumentFile(FromQ(strPath))) {
    ShowMessageBox(QStringLiteral("Document: %1 konnte nicht geladen werden").arg(strPath));
  }
}

void CMainFrame::AnalysisMarkersLoaded() {
  if (m_pResultsBar) m_pResultsBar->OnAnalysisMarkersLoaded();
}

void CMainFrame::ShowStatusText(const std::string& strText) {
  statusBar()->showMessage(ToQ(strText));
}

void CMainFrame::SetLoadingAnimation(int32_t nFrameIntervalMs) {
  if (nFrameIntervalMs > 0) {
    m_pLoading->Start(kLoadingFrameMs);
  } else {
    m_pLoading->Stop();
  }
}

void CMainFrame::ShowLoadProgress(int32_t nPos, int32_t nMax) {
  if (nMax < 0) {
    m_pProgress->hide();
    return;
  }
  m_pProgress->setRange(0, nMax);
  m_pProgress->setValue(nPos < 1 ? 0 : std::min(nPos, nMax));
  m_pProgress->show();
}

void CMainFrame::RestoreWindowTitle() {
  TitleChanged();
}

// ---------------------------------------------------------------------------
// INetworksBarHost

CNetworksMap* CMainFrame::Networks() {
  return m_pDoc->Networks();
}
void CMainFrame::SetCurrentNetwork(CNetwork* pNetwork) {
  m_pDoc->SetCurrentNetwork(pNetwork);
}
void CMainFrame::SetModifiedFlag(bool bModified) {
  m_pDoc->SetModifiedFlag(bModified);
}
void CMainFrame::UpdateAllViews() {
  if (m_pMetaDataTabs && !m_bClosing) m_pMetaDataTabs->ViewsUpdated();
}
void CMainFrame::ShowNodeMetaData(CNetworkNode* pNode) {
  m_pMetaDataTabs->ShowNode(pNode);
}
void CMainFrame::ShowNetworkMetaData(CNetwork* pNetwork) {
  m_pMetaDataTabs->ShowNetwork(pNetwork);
}
void CMainFrame::DisableNodeMetaData() {
  m_pMetaDataTabs->DisableForm();
}

bool CMainFrame::ConfirmDeletion(const QString& strQuestion) {
  if (m_fnConfirmDeletion) return m_fnConfirmDeletion(strQuestion);
  QMessageBox box(QMessageBox::Question, QStringLiteral("Meshwright"), strQuestion,
                  QMessageBox::Yes | QMessageBox::No, this);
  box.button(QMessageBox::Yes)->setText(LocalisedText("IDS_BTN_YES"));
  box.button(QMessageBox::No)->setText(LocalisedText("IDS_BTN_NO"));
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}
INetworkMapPage* CMainFrame::PlanningMap() {
  return m_pMapAdapter.get();
}

// ---------------------------------------------------------------------------
// IDocumentHost

bool CMainFrame::HasNetworkPanel() const {
  return m_pNetworksBar != nullptr && !m_bClosing;
}
void CMainFrame::RemoveNetworkItems(CNetwork* pNetwork) {
  m_pNetworksBar->RemoveNetworkItems(pNetwork);
}
void CMainFrame::InsertNetworkItem(CNetwork* pNetwork) {
  m_pNetworksBar->InsertNetworkItem(pNetwork);
}
void CMainFrame::InsertNodeItems(CNetwork* pNetwork) {
  m_pNetworksBar->InsertNodeItems(pNetwork);
}
void CMainFrame::SelectNetwork(CNetwork* pNetwork) {
  m_pNetworksBar->SelectNetwork(pNetwork);
}

void CMainFrame::ShowNetworkPanel() {
  m_pNavBar->SetActiveCategory(m_pNavBar->IndexOf(m_pNetworksBar));
}

void CMainFrame::ResetMaps() {
#ifdef MW_HAVE_IE_VIEW
  for (CIEView* pView : {PlanningMapView(), AnalysisMapView()}) {
    if (pView == nullptr) continue;
    pView->ClearLinks();
    pView->DeleteAllMarkers();
    if (m_bViewsStarted) pView->ReloadMap();
  }
#endif
}

void CMainFrame::ClearPlanningLinks() {
#ifdef MW_HAVE_IE_VIEW
  if (CIEView* pView = PlanningMapView()) pView->ClearLinks();
#endif
}

void CMainFrame::ForgetAnalysisNetwork(CNetwork* /*pNetwork*/) {
  // The analysis view owns the network read from the results file; the
  // project holds a copy of its own, so the view never points into the
  // project.
}

void CMainFrame::ResetAnalysisPanel() {
  if (m_pResultsBar) m_pResultsBar->Reset();
    // The project's contents are gone: the analysis map shows no network
    // until the next results file (its page reloads with the planning map's).
#ifdef MW_HAVE_IE_VIEW
  if (CIEView* pView = AnalysisMapView()) pView->SetOwnNetwork(nullptr);
#endif
}

bool CMainFrame::OpenResultsFile(const std::string& strPath) {
  return m_pResultsBar != nullptr && m_pResultsBar->LoadGivenFile(strPath);
}

// ---------------------------------------------------------------------------
// IResultsBarHost

CNetwork* CMainFrame::CurrentProjectNetwork() {
  // Never the network GetCurrentNetwork would create for an empty project.
  CNetworksMap* pNetworks = m_pDoc->Networks();
  return pNetworks != nullptr && !pNetworks->IsEmpty() ? m_pDoc->GetCurrentNetwork() : nullptr;
}

bool CMainFrame::SaveModified() {
  return m_pDoc->SaveModified();
}

void CMainFrame::ResetProject() {
  m_pDoc->OnNewDocument();
}

IResultsMapPage* CMainFrame::PlanningResultsPage() {
  return PlanningMapView() != nullptr ? m_pPlanningResults.get() : nullptr;
}

void CMainFrame::ShowPlanningMapTab() {
  m_pTopView->setCurrentIndex(0);
}

IResultsMapPage* CMainFrame::AnalysisResultsPage() {
  return AnalysisMapView() != nullptr ? m_pAnalysisResults.get() : nullptr;
}

const CNetwork* CMainFrame::AnalysisNetwork() {
#ifdef MW_HAVE_IE_VIEW
  if (CIEView* pView = AnalysisMapView()) return pView->ShownNetwork();
#endif
  return nullptr;
}

std::unique_ptr<CNetwork> CMainFrame::TakeAnalysisNetwork() {
#ifdef MW_HAVE_IE_VIEW
  if (CIEView* pView = AnalysisMapView()) return pView->TakeOwnNetwork();
#endif
  return nullptr;
}

void CMainFrame::RestoreAnalysisNetwork(std::unique_ptr<CNetwork> pNetwork) {
#ifdef MW_HAVE_IE_VIEW
  if (CIEView* pView = AnalysisMapView()) pView->SetOwnNetwork(std::move(pNetwork));
#else
  (void)pNetwork;
#endif
}

void CMainFrame::ShowLoadedNetwork(std::unique_ptr<CNetwork> pNetwork) {
  // The analysis map owns the network read from the file; the project gets
  // a copy, so that editing or replacing the project never leaves the map
  // with a dangling network (and the other way round).
  std::unique_ptr<CNetwork> pProjectCopy = CopyNetwork(*pNetwork);
#ifdef MW_HAVE_IE_VIEW
  const bool bExisted = AnalysisMapView() != nullptr;
  CIEView* pView = EnsureAnalysisMapView();
  if (pView != nullptr) pView->SetOwnNetwork(std::move(pNetwork));
#endif
  m_pDoc->AdoptNetwork(std::move(pProjectCopy));
  ShowNavigationTab(m_pNavBar->IndexOf(m_pResultsBar));
#ifdef MW_HAVE_IE_VIEW
  if (pView != nullptr) {
    m_pTopView->setCurrentWidget(pView);
    // A new view loads its page on its own; an existing one starts again.
    // Once loaded it places the markers and the panel shows row 0.
    if (bExisted) {
      pView->DeleteAllMarkers();
      pView->ReloadMap();
    }
  }
#endif
  UpdateCommandUI();
}

std::optional<std::string> CMainFrame::PromptAnalysisFile(const QString& strTitle,
                                                          const QString& strFilter,
                                                          const QString& strSuffix,
                                                          const QString& strAccept) {
  std::optional<QString> strChosen;
  if (m_fnPromptAnalysisFile) {
    strChosen = m_fnPromptAnalysisFile(strFilter);
  } else {
    QFileDialog dlg(this, strTitle);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilter(strFilter);
    dlg.setDefaultSuffix(strSuffix);
    if (!strAccept.isEmpty()) dlg.setLabelText(QFileDialog::Accept, strAccept);
    dlg.setLabelText(QFileDialog::FileName, LocalisedText("IDS_FILENAME_LABEL"));
    if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
      strChosen = dlg.selectedFiles().front();
  }
  if (!strChosen || strChosen->isEmpty()) return std::nullopt;
  return FromQ(*strChosen);
}

std::optional<std::string> CMainFrame::ChooseDiFile() {
  std::string strTitle, strFilter;
  LoadStringResource(res::IDS_DAGINFO_OPEN, strTitle);
  LoadStringResource(res::IDS_DAGINFO_FILTER, strFilter);
  return PromptAnalysisFile(ToQ(strTitle), ToQ(strFilter), QStringLiteral("csv"), QString());
}

std::optional<std::string> CMainFrame::ChooseResultsFile() {
  std::string strFilter;
  LoadStringResource(res::IDS_RESULTS_FILTER, strFilter);
  return PromptAnalysisFile(LocalisedText("MY_IDS_OPENFILE"), ToQ(strFilter), QStringLiteral("mwr"),
                            LocalisedText("MY_IDS_OPENFILE"));
}

void CMainFrame::ShowMessage(const std::string& strText) {
  ShowMessageBox(ToQ(strText));
}

COutputGroups* CMainFrame::OutputPane() {
  return m_pPreviewPane != nullptr ? &OutputGroups() : nullptr;
}

void CMainFrame::RefreshOutput() {
  if (m_pPreviewPane) m_pPreviewPane->RefreshOutput();
}

std::optional<std::string> CMainFrame::PromptSaveFileName() {
  std::optional<QString> strChosen;
  if (m_fnPromptFileName) {
    strChosen = m_fnPromptFileName(false);
  } else {
    QFileDialog dlg(this, LocalisedText("MY_IDS_SAVEFILECOPY"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setNameFilter(ProjectFileFilter());
    dlg.setLabelText(QFileDialog::Accept, LocalisedText("IDS_SAVE"));
    dlg.setLabelText(QFileDialog::FileName, LocalisedText("IDS_FILENAME_LABEL"));
    dlg.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
      strChosen = dlg.selectedFiles().front();
  }
  if (!strChosen || strChosen->isEmpty()) return std::nullopt;
  return CMeshwrightDoc::WithDialogExtension(FromQ(*strChosen), "mwp");
}

std::optional<std::string> CMainFrame::PromptOpenFileName() {
  std::optional<QString> strChosen;
  if (m_fnPromptFileName) {
    strChosen = m_fnPromptFileName(true);
  } else {
    QFileDialog dlg(this, LocalisedText("MY_IDS_OPENFILE"));
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilter(ProjectFileFilter());
    dlg.setLabelText(QFileDialog::Accept, LocalisedText("MY_IDS_OPENFILE"));
    dlg.setLabelText(QFileDialog::FileName, LocalisedText("IDS_FILENAME_LABEL"));
    if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
      strChosen = dlg.selectedFiles().front();
  }
  if (!strChosen || strChosen->isEmpty()) return std::nullopt;
  return FromQ(*strChosen);
}

IDocumentHost::EAnswer CMainFrame::AskSaveChanges(const std::string& strQuestion) {
  if (m_fnAskSaveChanges) return m_fnAskSaveChanges(ToQ(strQuestion));
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Meshwright"), ToQ(strQuestion),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
  box.button(QMessageBox::Yes)->setText(LocalisedText("IDS_BTN_YES"));
  box.button(QMessageBox::No)->setText(LocalisedText("IDS_BTN_NO"));
  box.button(QMessageBox::Cancel)->setText(LocalisedText("IDS_BTN_CANCEL"));
  switch (box.exec()) {
    case QMessageBox::Yes:
      return EAnswer::kYes;
    case QMessageBox::No:
      return EAnswer::kNo;
    default:
      return EAnswer::kCancel;
  }
}

void CMainFrame::ReportFailedOpen(const std::string& strPath, const std::string& strReason) {
  ShowMessageBox(ToQ("Failed to open document \"" + strPath + "\".\n" + strReason));
}

void CMainFrame::ReportFailedSave(const std::string& strPath, const std::string& strReason) {
  ShowMessageBox(ToQ("Failed to save document \"" + strPath + "\".\n" + strReason));
}

void CMainFrame::ReportUnreadableProject(const std::string& strPath, const std::string& strDetail) {
  // What the planner understands first, the reader's detail below it.
  ShowMessageBox(LocalisedFormat("IDS_ERROR_UNREADABLE_PROJECT", FileTitleOf(strPath)) +
                 QStringLiteral("\n\n") + ToQ(strDetail));
}

void CMainFrame::TitleChanged() {
  if (!m_pDoc) return;
  // "[*]" is where the platform shows the window-modified mark.
  setWindowTitle(ToQ(m_pDoc->Title()) + QStringLiteral("[*] - Meshwright"));
  setWindowModified(m_pDoc->IsModified());
}

void CMainFrame::ModifiedChanged(bool bModified) {
  setWindowModified(bModified);
}

void CMainFrame::AddToRecentFiles(const std::string& strPath) {
  const QString strFile = QFileInfo(ToQ(strPath)).absoluteFilePath();
  m_aRecentFiles.removeAll(strFile);
  m_aRecentFiles.prepend(strFile);
  while (m_aRecentFiles.size() > kRecentFileCount) m_aRecentFiles.removeLast();
  if (m_pApp) {
    QSettings& settings = m_pApp->Settings();
    settings.beginWriteArray(QStringLiteral("Recent File List"),
                             static_cast<int>(m_aRecentFiles.size()));
    for (int i = 0; i < m_aRecentFiles.size(); ++i) {
      settings.setArrayIndex(i);
      settings.setValue(QStringLiteral("File"), m_aRecentFiles[i]);
    }
    settings.endArray();
  }
  if (m_pRecentMenu) RebuildRecentMenu();
}

void CMainFrame::BeginWaitCursor() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
}
void CMainFrame::EndWaitCursor() {
  QApplication::restoreOverrideCursor();
}

}  // namespace mw
