/*
 * Builds the analysis panel and runs its two jobs: drawing a DI file on the planning map, and
 * loading a results file whose rows are stepped through on the analysis map. Load stores the table
 * and hands the network to the host; the first row is drawn later, when the host calls
 * OnAnalysisMarkersLoaded. Next, Previous and a double-click in the list set m_nCurrentIndex and
 * end in ShowCurrentResult, which draws, reports and records m_nShownRow. UpdateControls derives
 * the enabled states from the loading flag, the row count, the project's network and the map
 * flags, so it has to run again when one of them changes.
 */
#include "panels/results_bar.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <initializer_list>
#include <stdexcept>

#include "model/network.h"
#include "model/project_file.h"
#include "panels/result_list_model.h"
#include "panels/results_view.h"
#include "panels/simulation_rows.h"
#include "panels/ui_text.h"
#include "resources/string_table.h"
#include "runs/file_messages.h"
#include "runs/results_file.h"
#include "text/output_text.h"
#include "text/string_store.h"

namespace mw {

namespace {

// The control number becomes the object name, by which the button can be found. The tip duration
// is in milliseconds, so tips stay for 20 seconds.
QPushButton* MakeButton(QWidget* pParent, int nControl) {
  auto* pButton = new QPushButton(pParent);
  pButton->setObjectName(ControlName(nControl));
  pButton->setToolTipDuration(20000);
  return pButton;
}

}  // namespace

CResultsBar::CResultsBar(IResultsBarHost* pHost, QWidget* pParent)
    : QWidget(pParent), m_pHost(pHost) {
  setObjectName(QStringLiteral("CResultsBar"));
  auto* pLayout = new QVBoxLayout(this);

  m_pMeasuredGroup = new QGroupBox(this);
  m_pMeasuredGroup->setObjectName(ControlName(kGroupMeasured));
  auto* pMeasured = new QVBoxLayout(m_pMeasuredGroup);
  m_pShowDags = MakeButton(m_pMeasuredGroup, kShowDags);
  m_pShowAllDags = MakeButton(m_pMeasuredGroup, kShowAllDags);
  pMeasured->addWidget(m_pShowDags);
  pMeasured->addWidget(m_pShowAllDags);
  pLayout->addWidget(m_pMeasuredGroup);

  m_pResultsGroup = new QGroupBox(this);
  m_pResultsGroup->setObjectName(ControlName(kGroupResults));
  auto* pResults = new QVBoxLayout(m_pResultsGroup);
  m_pLoad = MakeButton(m_pResultsGroup, kLoadResults);
  m_pNext = MakeButton(m_pResultsGroup, kNext);
  m_pPrevious = MakeButton(m_pResultsGroup, kPrevious);
  m_pListModel = new CResultListModel(this);
  m_pList = new QTreeView(m_pResultsGroup);
  // The model is set before the column widths, because a header that has no sections yet ignores
  // them.
  m_pList->setModel(m_pListModel);
  m_pList->setObjectName(ControlName(kList));
  m_pList->setToolTipDuration(20000);
  m_pList->setRootIsDecorated(false);
  m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
  m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // With stretching on, the last column would take up the spare width and the 100 pixels set for
  // it below would not hold.
  m_pList->header()->setStretchLastSection(false);
  m_pList->setColumnWidth(0, 30);
  m_pList->setColumnWidth(1, 200);
  m_pList->setColumnWidth(2, 60);
  m_pList->setColumnWidth(3, 100);
  pResults->addWidget(m_pLoad);
  pResults->addWidget(m_pNext);
  pResults->addWidget(m_pPrevious);
  pResults->addWidget(m_pList, 1);
  pLayout->addWidget(m_pResultsGroup, 1);

  connect(m_pShowDags, &QPushButton::clicked, this, [this] { ShowDiFile(EDiMode::kRoutes); });
  connect(m_pShowAllDags, &QPushButton::clicked, this,
          [this] { ShowDiFile(EDiMode::kConnections); });
  connect(m_pLoad, &QPushButton::clicked, this, [this] { LoadResults(); });
  connect(m_pNext, &QPushButton::clicked, this, [this] { Next(); });
  connect(m_pPrevious, &QPushButton::clicked, this, [this] { Previous(); });
  connect(m_pList, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.isValid()) ShowRowFromList(index.data(CResultListModel::kRoleResultRow).toInt());
  });

  // Both calls already query the host (analysis network, map pages, project network), so pHost
  // must be able to answer while the panel is still being constructed. They come last because they
  // touch the widgets and the model made above.
  SetLanguage();
  UpdateControls();
}

CResultsBar::~CResultsBar() = default;

void CResultsBar::SetLanguage() {
  // One helper serves both kinds of widget: the cast that does not match gives nullptr, so a
  // button gets its text and a group box its title.
  auto caption = [](QWidget* pWidget, const char* pszKey) {
    const QString strText = LocalisedText(pszKey);
    if (auto* pButton = qobject_cast<QPushButton*>(pWidget)) pButton->setText(strText);
    if (auto* pGroup = qobject_cast<QGroupBox*>(pWidget)) pGroup->setTitle(strText);
    pWidget->setAccessibleName(strText);
  };
  caption(m_pMeasuredGroup, "IDS_GB_MEASURED");
  caption(m_pShowDags, "IDS_SHOWDAGS");
  caption(m_pShowAllDags, "IDS_SHOWALLDAGS");
  caption(m_pResultsGroup, "IDS_GB_RESULTS");
  caption(m_pLoad, "IDS_LOADRESULTS");
  caption(m_pNext, "IDS_BUTTON_NEXT");
  caption(m_pPrevious, "IDS_BUTTON_PREV1");
  // The list has no label of its own; its group names it.
  m_pList->setAccessibleName(LocalisedText("IDS_GB_RESULTS"));
  // The "#" column is never translated.
  m_pListModel->SetHeaders({QStringLiteral("#"), LocalisedText("IDS_LVC_SIMULATION1"),
                            LocalisedText("IDS_LVC_SIMULATION2"),
                            LocalisedText("IDS_LVC_SIMULATION3")});

  // The text is escaped before it goes into the markup, so an angle bracket in a translation is
  // shown as a character and does not open a tag.
  auto tip = [](const char* pszKey) {
    // Rich text wraps; the width keeps tips at about 300 pixels.
    return QStringLiteral("<div style='width:300px'>%1</div>")
        .arg(LocalisedText(pszKey).toHtmlEscaped());
  };
  m_pShowDags->setToolTip(tip("IDS_TTIP_DAGS_RES"));
  m_pShowAllDags->setToolTip(tip("IDS_TTIP_ALLDAGS_RES"));
  m_pLoad->setToolTip(tip("IDS_TTIP_LOAD_RES"));
  m_pNext->setToolTip(tip("IDS_TTIP_NEXT_RES"));
  m_pPrevious->setToolTip(tip("IDS_TTIP_PREV1_RES"));
  m_pList->setToolTip(tip("IDS_TTIP_LIST_SIM"));
  // Names of the stored network in the rows stay; only numbers are texts.
  RefillList();
}

// An existing analysis page decides alone, even while it is still loading; the planning map counts
// only as long as there is no such page.
bool CResultsBar::IsMapLoaded() const {
  if (IResultsMapPage* pAnalysis = m_pHost->AnalysisResultsPage()) return pAnalysis->IsPageLoaded();
  return m_pHost->IsPlanningMapReady();
}

void CResultsBar::UpdateControls() {
  const bool bMap = IsMapLoaded();
  const CNetwork* pNetwork = m_pHost->CurrentProjectNetwork();
  // A link needs two ends, so a project with a single node leaves both DI buttons disabled.
  const bool bDi = bMap && pNetwork != nullptr && pNetwork->NodeCount() > 1;
  m_pShowDags->setEnabled(bDi);
  m_pShowAllDags->setEnabled(bDi);
  m_pLoad->setEnabled(!m_bLoading && bMap);
  const bool bStep = m_results.n_rows >= 1 && bMap;
  m_pNext->setEnabled(bStep);
  m_pPrevious->setEnabled(bStep);
}

// ---------------------------------------------------------------------------
// Measured routes

void CResultsBar::ShowDiFile(EDiMode eMode) {
  const std::optional<std::string> strPath = m_pHost->ChooseDiFile();
  if (!strPath) return;
  // Without a project network there is nothing to match the serials against: the chosen file is
  // not even read, and only the tab changes.
  if (CNetwork* pNetwork = m_pHost->CurrentProjectNetwork()) {
    // A file that cannot be opened or read shows nothing; one beyond the
    // limits of a DI file says which.
    std::string strLimit;
    const std::optional<std::vector<ClientDAGInfos>> aLines =
        ReadDiFile(*strPath, nullptr, &strLimit);
    if (!strLimit.empty()) m_pHost->ShowMessage(strLimit);
    if (aLines) {
      const DiLinkMatrices matrices = BuildDiMatrices(*aLines, *pNetwork);
      // A serial mismatch is reported but does not stop the command; the drawing goes on with the
      // matrices as they were built.
      if (const std::optional<std::string> strMissing = SerialMismatchMessage(matrices)) {
        m_pHost->ShowMessage(*strMissing);
      }
      COutputGroups* pOutput = m_pHost->OutputPane();
      SDiDrawing drawing = BuildDiDrawing(matrices, *pNetwork, eMode, pOutput);
      // The report has to wait for the drawing, because the packet check it states is a result of
      // BuildDiDrawing.
      if (pOutput != nullptr) WriteDiPlanningReport(*pOutput, drawing.m_bPacketCheckPassed);
      if (IResultsMapPage* pMap = m_pHost->PlanningResultsPage()) {
        // Links and hazards go at once; the planner's aggregation marks stay
        // until the roots replace them.
        pMap->PostDrawLinks(std::make_unique<_tagDrawLinksBlock>(), std::nullopt);
        // If nothing was drawn, the empty block above is the last one posted, so links of an
        // earlier file do not remain on the map.
        if (drawing.m_bDrawn) {
          pMap->PostDrawLinks(std::make_unique<_tagDrawLinksBlock>(std::move(drawing.m_block)),
                              drawing.m_box);
        }
      }
      m_pHost->RefreshOutput();
    }
  }
  m_pHost->ShowPlanningMapTab();
}

// ---------------------------------------------------------------------------
// Saved results

void CResultsBar::LoadResults() {
  Load(std::nullopt);
}

bool CResultsBar::LoadGivenFile(const std::string& strPath) {
  return Load(strPath);
}

// Works in a fixed order: choose the file, read its bytes, ask about unsaved changes, and only
// then reset the project and parse. The exits before ResetProject therefore leave the project and
// the panel's results as they were. A path passed in skips both the dialog and the question.
bool CResultsBar::Load(const std::optional<std::string>& strGiven) {
  // One load at a time: a second request while the first one still asks or
  // reads is dropped.
  if (m_bLoading) return false;
  m_bLoading = true;
  UpdateControls();
  // Every way out clears the flag, so Load results is enabled again at once.
  struct SDone {
    // Being a destructor, this also runs when an exception leaves Load.
    CResultsBar* m_pBar;
    ~SDone() {
      m_pBar->m_bLoading = false;
      m_pBar->UpdateControls();
    }
  } done{this};

  // What the panel had, for a failure that gives it back.
  SimulationResultSet previousResults = m_results;
  // These are copies and not moves: the early returns below must leave the panel with its results,
  // and ResetProject empties the members through Reset.
  ResultRanks previousRanks = m_ranks;
  const size_t nPreviousMinCut = m_nMinCutEdges;
  const std::string strPreviousPath = m_strResultsPath;

  const std::optional<std::string> strPath = strGiven ? strGiven : m_pHost->ChooseResultsFile();
  if (!strPath) return false;
  std::vector<uint8_t> aBytes;
  try {
    aBytes = ReadWholeFile(*strPath);
  } catch (const std::exception&) {
    return false;  // cannot be opened: project and panel stay as they are
  }
  if (!strGiven && !m_pHost->SaveModified()) {
    m_pHost->ShowMessage(LoadLocalisedString(std::string("IDS_ERROR_NOT_PROCEED")));
    return false;
  }

  // From here on the old network belongs to this function: it goes back to the host after a
  // failure that restores, and is destroyed otherwise.
  std::unique_ptr<CNetwork> pPreviousNetwork = m_pHost->TakeAnalysisNetwork();
  m_pHost->ResetProject();  // resets this panel as well

  SResultsFile file;
  try {
    file = ReadResultsBytes(aBytes);
    // A file that parses but does not fit its own network raises the same exception type, so both
    // failures share one handler. The message counts rows from 1: row index 0 is reported as 1.
    if (const std::optional<size_t> nRow = ResultsNetworkMismatch(file)) {
      throw CResultsFileError(CResultsFileError::kTable,
                              FormatLocalised(std::string("IDS_ERROR_RESULTS_NETWORK"),
                                              static_cast<long long>(*nRow + 1)));
    }
  } catch (const CResultsFileError& e) {
    // The damaged file is named first; the reader's text follows as detail.
    if (e.ShowsMessage()) m_pHost->ShowMessage(ResultsFileErrorText(*strPath, e));
    if (e.RestoresPreviousResults()) {
      // Only the panel's results and the analysis network are put back; nothing here undoes the
      // reset of the project. The network is returned before RefillList, which takes node names
      // from it. m_nCurrentIndex is still 0 from Reset, so the first row gets selected, while
      // m_nShownRow stays -1 until a row is drawn again.
      m_results = std::move(previousResults);
      m_ranks = std::move(previousRanks);
      m_nMinCutEdges = nPreviousMinCut;
      m_strResultsPath = strPreviousPath;
      m_pHost->RestoreAnalysisNetwork(std::move(pPreviousNetwork));
      RefillList();
    }
    return false;
  }

  // The members are filled before ShowLoadedNetwork, because the host follows it with
  // OnAnalysisMarkersLoaded, which reads them.
  m_results = std::move(file.m_results);
  m_ranks = std::move(file.m_ranks);
  m_nMinCutEdges = file.m_aMinCut.size();
  m_nCurrentIndex = -1;
  m_strResultsPath = *strPath;
  pPreviousNetwork.reset();
  m_pHost->ShowLoadedNetwork(std::move(file.m_pNetwork));
  return true;
}

void CResultsBar::Reset() {
  m_nCurrentIndex = 0;
  m_results = SimulationResultSet();
  m_ranks = ResultRanks();
  m_nShownRow = -1;
  m_pListModel->Clear();
  // A group the analysis side never wrote stays unknown, so that the pane
  // keeps the planning report where no analysis report was ever made.
  COutputGroups* pOutput = m_pHost->OutputPane();
  if (pOutput != nullptr && pOutput->HasGroup(kOutputGroupAnalysis)) {
    pOutput->ClearOutputGroup(kOutputGroupAnalysis);
    pOutput->AddPlain(kOutputGroupAnalysis, "");
    m_pHost->RefreshOutput();
  }
  // This comes after the results are emptied, so it finds no rows and disables Next and Previous.
  UpdateControls();
}

// Replacing the rows resets the model, which drops the selection, so it is set again from
// m_nCurrentIndex. An index of -1 selects row 0, and an empty list gets no selection.
void CResultsBar::RefillList() {
  m_pListModel->SetRows(ResultRowTexts(m_results, m_ranks, m_pHost->AnalysisNetwork()));
  const size_t nRows = static_cast<size_t>(m_pListModel->rowCount());
  if (nRows > 0) SelectListItem(static_cast<int>(ShownResultRow(m_nCurrentIndex, nRows)));
}

// The index is put before the first row, so that Next lands on row 0 and draws it by the same path
// as the button.
void CResultsBar::OnAnalysisMarkersLoaded() {
  RefillList();
  m_nCurrentIndex = -1;
  Next();
}

void CResultsBar::Next() {
  m_nCurrentIndex = NextResultIndex(m_nCurrentIndex, m_results.n_rows);
  ShowCurrentResult();
}

void CResultsBar::Previous() {
  m_nCurrentIndex = PreviousResultIndex(m_nCurrentIndex, m_results.n_rows);
  ShowCurrentResult();
}

// Steps onto the row from the one before it: for row 3 the index becomes 2 and Next moves it to 3.
// While the flag is set, ShowCurrentResult leaves the list selection alone, since the double-click
// has already chosen the row. The flag can be cleared right away because the selection step runs
// inside Next and is not queued.
void CResultsBar::ShowRowFromList(int nRow) {
  m_nCurrentIndex = nRow - 1;
  m_bInvokedFromList = true;
  Next();
  m_bInvokedFromList = false;
}

// The model gives an invalid index for a row it does not have, so such a request changes nothing.
// Setting the current index does not raise doubleClicked, so no new drawing starts from here.
void CResultsBar::SelectListItem(int nIndex) {
  const QModelIndex index = m_pListModel->index(nIndex, 0);
  if (!index.isValid()) return;
  m_pList->setCurrentIndex(index);
  m_pList->scrollTo(index);
}

// Every return after PostBusy posts PostIdle first; a new branch must keep this pairing, or the
// map is left busy.
void CResultsBar::ShowCurrentResult() {
  IResultsMapPage* pMap = m_pHost->AnalysisResultsPage();
  if (pMap == nullptr) return;
  pMap->PostBusy();
  COutputGroups* pOutput = m_pHost->OutputPane();
  const CNetwork* pNetwork = m_pHost->AnalysisNetwork();
  if (m_results.n_rows == 0 || pNetwork == nullptr) {
    pMap->PostDrawLinks(std::make_unique<_tagDrawLinksBlock>(), std::nullopt);
    if (pOutput != nullptr) {
      pOutput->ClearOutputGroup(kOutputGroupAnalysis);
      // A results file holds at least one row: without rows nothing is
      // loaded, which says nothing about whether a network can be realised.
      pOutput->AddLocalised(kOutputGroupAnalysis, m_results.n_rows == 0
                                                      ? res::IDS_NORESULTSLOADED
                                                      : res::IDS_NETWORKUNREALISABLE);
    }
    m_nShownRow = -1;
    m_pHost->RefreshOutput();
    pMap->PostIdle();
    UpdateControls();
    return;
  }

  SAnalysisDisplay display = BuildAnalysisDisplay(m_results, m_nCurrentIndex, *pNetwork,
                                                  m_nMinCutEdges, m_strResultsPath, pOutput);
  // This is the row really used, which can differ from m_nCurrentIndex: an index outside the table
  // becomes row 0. It is recorded even when the links are not drawn afterwards.
  m_nShownRow = static_cast<int>(display.m_nRow);
  // This block carries the aggregation marks but no links. It clears the links of the previous row
  // and remains the final state when the current row cannot be drawn.
  auto pMarks = std::make_unique<_tagDrawLinksBlock>();
  pMarks->m_aAggregationIndices = display.m_aAggregation;
  pMap->PostDrawLinks(std::move(pMarks), std::nullopt);
  m_pHost->RefreshOutput();
  // A failed check holds back the links only where a pane can show the reason. Without a pane
  // BuildAnalysisDisplay has gone on to build them, and they are drawn below.
  if (!display.m_bPacketCheckPassed && pOutput != nullptr) {
    pMap->PostIdle();
    UpdateControls();
    return;
  }
  if (display.m_bDrawn) {
    auto pBlock = std::make_unique<_tagDrawLinksBlock>();
    pBlock->m_aLinks = std::move(display.m_aLinks);
    pBlock->m_aAggregationIndices = display.m_aAggregation;
    pMap->PostDrawLinks(std::move(pBlock), display.m_box);
  }
  pMap->PostIdle();
  if (!m_bInvokedFromList) SelectListItem(static_cast<int>(display.m_nRow));
  UpdateControls();
}

// The returned pointers lead into m_results and to the host's network, with no copies made, so
// they must not be kept across a load, a Reset or a change of the analysis network. The checks
// keep the row inside the table and require the flows column to exist.
std::optional<SShownAnalysisResult> CResultsBar::ShownResult() const {
  const CNetwork* pNetwork = m_pHost->AnalysisNetwork();
  if (m_nShownRow < 0 || pNetwork == nullptr ||
      static_cast<arma::uword>(m_nShownRow) >= m_results.n_rows ||
      m_results.n_cols <= kResultLinkFlows) {
    return std::nullopt;
  }
  const arma::uword r = static_cast<arma::uword>(m_nShownRow);
  SShownAnalysisResult shown;
  shown.m_pNetwork = pNetwork;
  shown.m_nRow = r;
  shown.m_pAggregation = &m_results(r, kResultApIndices);
  shown.m_pLinkMetrics = &m_results(r, kResultLinkMetrics);
  // A table read from a file keeps its flows as cells of their own.
  shown.m_pLinkFlows = &m_results(r, kResultLinkFlows);
  return shown;
}

}  // namespace mw
