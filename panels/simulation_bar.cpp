/*
 * Drives simulation runs from a navigation panel and steps the planner through the ranked results.
 * Run state, the current network, map and output pane are reached through the host, while the
 * panel keeps the last result and the index shown last. A run starts through the host and comes
 * back through HandOverResults, which refills the list without drawing anything. Next, Previous
 * and a double-click all set the index and meet in OnNext, which leads to ShowResult. Commands
 * check the run state again themselves, because they can be called without their button.
 */
#include "panels/simulation_bar.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "model/network.h"
#include "panels/results_view.h"
#include "panels/ui_text.h"
#include "runs/results_file.h"
#include "runs/run_driver.h"
#include "text/output_text.h"

namespace mw {

namespace {

// Tool tips wrap at about 300 pixels and stay 20 s.
QString TipText(const char* pszKey) {
  // The div makes Qt treat the tip as rich text, which it wraps. Escaping comes first, so that a
  // "<" or "&" in a translation is shown as typed and not read as markup.
  return QStringLiteral("<div style='width:300px'>%1</div>")
      .arg(LocalisedText(pszKey).toHtmlEscaped());
}

}  // namespace

// The host must already be able to answer IsSimulationRunning and CurrentNetwork, because the
// constructor ends by setting the enabled states from them.
CSimulationBar::CSimulationBar(ISimulationBarHost* pHost, QWidget* pParent)
    : QWidget(pParent), m_pHost(pHost) {
  setObjectName(QStringLiteral("CSimulationBar"));
  auto* pLayout = new QVBoxLayout(this);
  pLayout->setContentsMargins(10, 10, 10, 10);
  pLayout->setSpacing(8);

  // Creates a button without a caption; SetLanguage fills in the texts, so that a language switch
  // uses the same path as the first display.
  auto addButton = [this, pLayout](int nControl) {
    auto* pButton = new QPushButton(this);
    pButton->setObjectName(ControlName(nControl));
    pButton->setToolTipDuration(20000);
    pLayout->addWidget(pButton);
    return pButton;
  };
  m_pStart = addButton(kStart);
  m_pStart->setDefault(true);
  m_pCancel = addButton(kCancel);
  m_pNext = addButton(kNext);
  m_pPrevious = addButton(kPrevious);
  m_pSave = addButton(kSave);
  pLayout->addSpacing(8);

  m_pLabel = new QLabel(this);
  m_pLabel->setObjectName(ControlName(kResultsLabel));
  pLayout->addWidget(m_pLabel);
  // A view does not take ownership of its model, so the panel is made the model's parent and
  // deletes it.
  m_pListModel = new CResultListModel(this);
  m_pList = new QTableView(this);
  m_pList->setModel(m_pListModel);
  m_pList->setObjectName(ControlName(kList));
  m_pList->setToolTipDuration(20000);
  m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
  m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_pList->setShowGrid(true);
  m_pList->verticalHeader()->hide();
  m_pList->setColumnWidth(kColumnNumber, 30);
  m_pList->setColumnWidth(kColumnAggregation, 200);
  m_pList->setColumnWidth(kColumnRank, 150);
  // In a panel narrower than the three widths the names give way, so the
  // rank stays in sight without scrolling.
  QHeaderView* pHeader = m_pList->horizontalHeader();
  // The spare width goes to the aggregation column alone; a stretched last section would compete
  // with it.
  pHeader->setStretchLastSection(false);
  pHeader->setSectionResizeMode(kColumnAggregation, QHeaderView::Stretch);
  pHeader->setSectionResizeMode(kColumnRank, QHeaderView::ResizeToContents);
  pHeader->setSectionResizeMode(kColumnScore, QHeaderView::ResizeToContents);
  // With the list as buddy, a mnemonic in the label's text moves the focus to the list.
  m_pLabel->setBuddy(m_pList);
  pLayout->addWidget(m_pList, 1);

  connect(m_pStart, &QPushButton::clicked, this, &CSimulationBar::OnStart);
  connect(m_pCancel, &QPushButton::clicked, this, &CSimulationBar::OnCancel);
  connect(m_pNext, &QPushButton::clicked, this, &CSimulationBar::OnNext);
  connect(m_pPrevious, &QPushButton::clicked, this, &CSimulationBar::OnPrevious);
  connect(m_pSave, &QPushButton::clicked, this, &CSimulationBar::OnSaveResults);
  connect(m_pList, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.isValid()) OnListDoubleClicked(index.row());
  });
  // Texts and enabled states are set last, since both calls use every button, the label and the
  // list built above.
  SetLanguage();
  UpdateCommandUI();
}

void CSimulationBar::showEvent(QShowEvent* pEvent) {
  // The run or the network may have changed while the panel was hidden, so the buttons are brought
  // up to date on each show.
  QWidget::showEvent(pEvent);
  UpdateCommandUI();
}

// The widgets and the list model are child objects and go with the panel; the host is not deleted
// here.
CSimulationBar::~CSimulationBar() = default;

void CSimulationBar::SetLanguage() {
  m_pStart->setText(LocalisedText("IDS_START_SIMULATION"));
  m_pCancel->setText(LocalisedText("IDS_BTN_CANCEL"));
  m_pNext->setText(LocalisedText("IDS_BUTTON_NEXT"));
  m_pPrevious->setText(LocalisedText("IDS_BUTTON_PREV"));
  m_pSave->setText(LocalisedText("IDS_SAVERESULTS"));
  m_pLabel->setText(LocalisedText("IDS_LABEL_RESULTS"));
  // Screen readers and scripted checks find each control by its caption,
  // the list by its label's text.
  for (QPushButton* pButton : {m_pStart, m_pCancel, m_pNext, m_pPrevious, m_pSave}) {
    pButton->setAccessibleName(pButton->text());
  }
  m_pList->setAccessibleName(m_pLabel->text());
  m_pStart->setToolTip(TipText("IDS_TTIP_START_SIM"));
  m_pCancel->setToolTip(TipText("IDS_TTIP_CANCEL_SIM"));
  m_pNext->setToolTip(TipText("IDS_TTIP_NEXT_SIM"));
  m_pPrevious->setToolTip(TipText("IDS_TTIP_PREV_SIM"));
  m_pSave->setToolTip(TipText("IDS_TTIP_SAVE_SIM"));
  m_pList->setToolTip(TipText("IDS_TTIP_LIST_SIM"));
  // "#" is the same in every language.
  m_pListModel->SetHeaders({QStringLiteral("#"), LocalisedText("IDS_LVC_SIMULATION1"),
                            LocalisedText("IDS_LVC_SIMULATION2"),
                            LocalisedText("IDS_LVC_SIMULATION3")});
  m_bTextsLoaded = true;
}

void CSimulationBar::UpdateCommandUI() {
  const bool bRunning = m_pHost->IsSimulationRunning();
  const CNetwork* pNetwork = m_pHost->CurrentNetwork();
  // A link needs two ends, so a network with 0 or 1 nodes cannot be started.
  m_pStart->setEnabled(!bRunning && pNetwork != nullptr && pNetwork->NodeCount() >= 2);
  m_pCancel->setEnabled(bRunning);
  // During a run the old results are still held, but stepping and saving stay disabled until it
  // ends.
  const bool bResults = HasResults() && !bRunning;
  m_pNext->setEnabled(bResults);
  m_pPrevious->setEnabled(bResults);
  m_pSave->setEnabled(bResults);
}

// ---------------------------------------------------------------------------
// Commands

void CSimulationBar::OnStart() {
  // Also reached by Enter (the default button) while it is disabled.
  UpdateCommandUI();
  if (!m_pStart->isEnabled()) return;
  m_pHost->StartSimulation();
  // The host may now report a running simulation, which turns Start off and Cancel on.
  UpdateCommandUI();
}

void CSimulationBar::OnCancel() {
  if (m_pHost->IsSimulationRunning()) m_pHost->CancelSimulation();
  UpdateCommandUI();
}

void CSimulationBar::OnNext() {
  // Also the guard for OnPrevious and OnListDoubleClicked, which end here.
  if (!HasResults() || m_pHost->IsSimulationRunning()) return;
  m_nCurrentIndex = NextResultIndex(m_nCurrentIndex, Results().n_rows);
  ShowResult();
}

void CSimulationBar::OnPrevious() {
  if (!HasResults() || m_pHost->IsSimulationRunning()) return;
  // Two back and one forward: from row 4 the index becomes 2 and OnNext shows row 3. From row 0 it
  // is held at -1, so OnNext shows row 0 again.
  m_nCurrentIndex = std::max(m_nCurrentIndex - 2, -1);
  OnNext();
}

void CSimulationBar::OnListDoubleClicked(int nRow) {
  if (m_pHost->IsSimulationRunning()) return;
  // An nRow outside the list gives an invalid index, and the current index is left as it was.
  const QModelIndex index = m_pListModel->index(nRow, kColumnNumber);
  if (!index.isValid()) return;
  // One less than the wanted row, because OnNext adds one: for result row 5 the index is set to 4.
  // The row comes from the model's own role, not from nRow.
  m_nCurrentIndex = index.data(CResultListModel::kRoleResultRow).toInt() - 1;
  // Set only around OnNext, so that ShowResult leaves the selection alone; left set, it would stop
  // Next and Previous from moving the selection.
  m_bInvokedFromList = true;
  OnNext();
  m_bInvokedFromList = false;
}

void CSimulationBar::OnSaveResults() {
  if (!HasResults() || m_pHost->IsSimulationRunning()) return;
  const std::optional<std::string> strPath =
      m_pHost->PromptResultsFileName(m_pHost->DataFolder() + "test.mwr");
  // A cancelled dialog and an empty name both end the command without a message.
  if (!strPath || strPath->empty()) return;
  try {
    WriteResultsFile(*strPath, m_pResult->m_results, m_pResult->m_ranks,
                     m_pResult->m_pNetwork.get());
  } catch (const CResultsFileError& e) {
    // The fixed text of a failed save, then where and why, so the planner
    // can choose another folder; an earlier file of that name is kept.
    m_pHost->ShowMessage(std::string(e.what()) + "\n" + *strPath + "\n" + e.m_strDetail);
  }
}

// ---------------------------------------------------------------------------
// Results

const SimulationResultSet& CSimulationBar::Results() const {
  // Callers get a reference, so the empty table must outlive the call; a local static does.
  static const SimulationResultSet kNone;
  return m_pResult ? m_pResult->m_results : kNone;
}

const ResultRanks& CSimulationBar::Ranks() const {
  static const ResultRanks kNone;
  return m_pResult ? m_pResult->m_ranks : kNone;
}

void CSimulationBar::HandOverResults(std::shared_ptr<const SRunResult> pResult) {
  // The result is replaced before the list and buttons are refreshed, as both read it through
  // Results and HasResults.
  m_pResult = std::move(pResult);
  RefillList();
  UpdateCommandUI();
}

void CSimulationBar::RefillList() {
  // Names come from the current network, not from the one stored with the result.
  m_pListModel->SetRows(ResultRowTexts(Results(), Ranks(), m_pHost->CurrentNetwork()));
  if (m_pListModel->rowCount() > 0) SelectRow(m_nCurrentIndex);
}

void CSimulationBar::SelectRow(int nRow) {
  // The index may be -1, or left over from a longer result list; neither selects anything.
  if (nRow < 0 || nRow >= m_pListModel->rowCount()) return;
  m_pList->selectRow(nRow);
  m_pList->scrollTo(m_pListModel->index(nRow, kColumnNumber));
}

void CSimulationBar::Reset() {
  m_nCurrentIndex = 0;
  // Dropped before UpdateCommandUI, so that HasResults is false there and Next, Previous and Save
  // go grey.
  m_pResult.reset();
  m_pListModel->Clear();
  if (IRunOutput* pOutput = m_pHost->Output()) {
    pOutput->ClearGroup(kOutputGroupPlanning);
    pOutput->AddEntry(kOutputGroupPlanning, false, 0, {CFormatArg(std::string())});
    pOutput->Refresh();
  }
  UpdateCommandUI();
}

void CSimulationBar::ShowNodeRoute(uint32_t nNode) {
  if (!HasResults() || m_pHost->IsSimulationRunning()) return;
  // The result's own report first, so that the route's line follows it.
  if (m_bRouteShown) ShowResult();
  // The qualified name is needed: inside the class, the plain name would find this method and not
  // the free function.
  m_bRouteShown = mw::ShowNodeRoute(*m_pHost, m_pHost->Output(), Results(), m_nCurrentIndex,
                                    m_pHost->CurrentNetwork(), nNode);
}

void CSimulationBar::ClearNodeRoute() {
  // Without a highlighted route there is nothing to undo, and the map is not redrawn.
  if (!m_bRouteShown) return;
  m_bRouteShown = false;
  ShowResult();
}

void CSimulationBar::ShowResult() {
  m_bRouteShown = false;
  const std::optional<size_t> shown =
      ShowSimulationResult(*m_pHost, m_pHost->Output(), Results(), m_nCurrentIndex,
                           m_pHost->CurrentNetwork(), m_pResult ? m_pResult->m_aMinCut.size() : 0);
  // A double-click leaves the selection where the planner clicked.
  if (shown && !m_bInvokedFromList) SelectRow(m_nCurrentIndex);
}

}  // namespace mw
