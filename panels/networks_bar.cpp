/*
 * Runs the networks panel, where the planner finds, selects, edits and deletes networks and nodes.
 * A tree selection passes through OnSelectionChanged and HandleSelectedItem to ShowNode or
 * ShowNetwork, which copy the item's values into the panel's state and from there into the fields.
 * Field handlers check what was typed, put it into that state and call Apply, which turns the
 * state into project edits for the host to perform. m_lastItem names the item last shown, while
 * m_nQuiet, m_bDeleting and m_bSelectingByProgram decide how selection signals are treated. Undone
 * and redone edits come back through the notifier, after the tree model has already changed its
 * rows.
 */
#include "panels/networks_bar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <limits>
#include <stdexcept>

#include "model/network.h"
#include "model/node_position.h"
#include "model/project_edit.h"
#include "panels/balloon_tip.h"
#include "panels/edit_field_menu.h"
#include "panels/network_tree_model.h"
#include "panels/project_notifier.h"
#include "panels/ui_text.h"
#include "text/string_store.h"

namespace mw {

// A three-state Qt check box would step through the partly checked state on clicks. Here a click
// goes just between checked and unchecked, and from partly checked to unchecked, so the partly
// checked state can be set by the program alone.
class CAggregationCheck : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;

 protected:
  void nextCheckState() override {
    setCheckState(checkState() == Qt::Unchecked ? Qt::Checked : Qt::Unchecked);
  }
};

namespace {

// The node's position in its network's list. The tree lists a network's
// nodes in list order, so the node's row names it; the walk over the list
// is only for a row that stands elsewhere. A selection of k nodes thus
// costs k steps, not k walks over the list.
int32_t ListIndexOf(const CNetwork& network, const CNetworkNode* pNode, int nRow) {
  // The row is merely a guess at the list position; it counts when the list holds this very node
  // there.
  if (nRow >= 0 && static_cast<size_t>(nRow) < network.NodeCount() &&
      network.Node(static_cast<size_t>(nRow)) == pNode)
    return nRow;
  return network.IndexOfNode(pNode);
}

// Labels of the building type codes 0..4, in code order.
constexpr const char* kBuildingTypeKeys[kBuildingTypeCount] = {
    "IDS_WALL_LOW", "IDS_WALL_MIDDLE", "IDS_WALL_HIGH", "IDS_WALL_NOATTENUATION", "IDS_WALL_ROOF"};

// Selection changes while it lives are not handled (nests).
class SQuiet {
 public:
  // A counter instead of a flag, so that the end of an inner guard does not lift the quiet of an
  // outer one. The destructor also counts down when an exception leaves the block; a copy would
  // count down twice, hence no copying.
  explicit SQuiet(int& rCount) : m_rCount(rCount) { ++m_rCount; }
  ~SQuiet() { --m_rCount; }
  SQuiet(const SQuiet&) = delete;
  SQuiet& operator=(const SQuiet&) = delete;

 private:
  int& m_rCount;
};

// Accepts ASCII digits alone; a sign, a space, digits of other scripts and the empty text all
// fail.
bool AllDigits(const QString& str) {
  return !str.isEmpty() && std::all_of(str.begin(), str.end(), [](QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
  });
}

QString FormatSerial(uint32_t nSerial) {
  return QString::number(nSerial);
}

}  // namespace

// Builds the widgets first, then the model, then the connections. Both field groups start disabled
// because nothing is selected yet.
CNetworksBar::CNetworksBar(INetworksBarHost* pHost, QWidget* pParent)
    : QWidget(pParent), m_pHost(pHost) {
  setObjectName(QStringLiteral("CNetworksBar"));
  auto* pLayout = new QVBoxLayout(this);
  pLayout->setContentsMargins(6, 6, 6, 6);

  m_pTitle = new QLabel(this);
  m_pTitle->setObjectName(ControlName(kTitleLine));
  QFont bold = m_pTitle->font();
  bold.setBold(true);
  m_pTitle->setFont(bold);
  pLayout->addWidget(m_pTitle);

  auto* pFindRow = new QHBoxLayout;
  m_pFindLabel = new QLabel(this);
  m_pFind = new QLineEdit(this);
  m_pFind->setObjectName(QStringLiteral("findNode"));
  m_pFind->setClearButtonEnabled(true);
  m_pFindLabel->setBuddy(m_pFind);
  pFindRow->addWidget(m_pFindLabel);
  pFindRow->addWidget(m_pFind, 1);
  pLayout->addLayout(pFindRow);
  connect(m_pFind, &QLineEdit::returnPressed, this, [this] { FindNode(m_pFind->text()); });

  m_pTree = new QTreeView(this);
  m_pTree->setObjectName(ControlName(kTree));
  m_pTree->setHeaderHidden(true);
  // Every row is one line of text: the view need not measure 10,000 rows.
  m_pTree->setUniformRowHeights(true);
  m_pTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_pTree->setContextMenuPolicy(Qt::CustomContextMenu);
  // The filter catches the Delete key before the tree sees it.
  m_pTree->installEventFilter(this);
  pLayout->addWidget(m_pTree, 1);

  m_pNetworkGroup = new QGroupBox(this);
  auto* pNetForm = new QFormLayout(m_pNetworkGroup);
  m_pNetworkNameLabel = new QLabel(m_pNetworkGroup);
  m_pNetworkName = new QLineEdit(m_pNetworkGroup);
  m_pNetworkName->setObjectName(ControlName(kNetworkName));
  pNetForm->addRow(m_pNetworkNameLabel, m_pNetworkName);
  // The run settings of the network: band, data rate and the size of the
  // aggregation sets the simulation tries.
  m_pBandLabel = new QLabel(m_pNetworkGroup);
  m_pBand = new QComboBox(m_pNetworkGroup);
  m_pBand->setObjectName(ControlName(kBand));
  pNetForm->addRow(m_pBandLabel, m_pBand);
  m_pDataRateLabel = new QLabel(m_pNetworkGroup);
  m_pDataRate = new QLineEdit(m_pNetworkGroup);
  m_pDataRate->setObjectName(ControlName(kDataRate));
  m_pDataRateUnit = new QLabel(QStringLiteral("Bits/s"), m_pNetworkGroup);
  auto* pRateRow = new QHBoxLayout;
  pRateRow->addWidget(m_pDataRate, 1);
  pRateRow->addWidget(m_pDataRateUnit);
  pNetForm->addRow(m_pDataRateLabel, pRateRow);
  m_pMinAggLabel = new QLabel(m_pNetworkGroup);
  m_pMinAgg = new QLineEdit(m_pNetworkGroup);
  m_pMinAgg->setObjectName(ControlName(kMinAggNodes));
  pNetForm->addRow(m_pMinAggLabel, m_pMinAgg);
  m_pMaxAggLabel = new QLabel(m_pNetworkGroup);
  m_pMaxAgg = new QLineEdit(m_pNetworkGroup);
  m_pMaxAgg->setObjectName(ControlName(kMaxAggNodes));
  pNetForm->addRow(m_pMaxAggLabel, m_pMaxAgg);
  m_pBandLabel->setBuddy(m_pBand);
  m_pDataRateLabel->setBuddy(m_pDataRate);
  m_pMinAggLabel->setBuddy(m_pMinAgg);
  m_pMaxAggLabel->setBuddy(m_pMaxAgg);
  m_pNetworkNameLabel->setBuddy(m_pNetworkName);
  pLayout->addWidget(m_pNetworkGroup);

  m_pNodeGroup = new QGroupBox(this);
  auto* pNodeForm = new QFormLayout(m_pNodeGroup);
  m_pNodeNameLabel = new QLabel(m_pNodeGroup);
  m_pNodeName = new QLineEdit(m_pNodeGroup);
  m_pNodeName->setObjectName(ControlName(kNodeName));
  pNodeForm->addRow(m_pNodeNameLabel, m_pNodeName);
  m_pNodeNameLabel->setBuddy(m_pNodeName);
  m_pSerialLabel = new QLabel(m_pNodeGroup);
  m_pSerial = new QLineEdit(m_pNodeGroup);
  m_pSerial->setObjectName(ControlName(kSerial));
  pNodeForm->addRow(m_pSerialLabel, m_pSerial);
  m_pSerialLabel->setBuddy(m_pSerial);
  m_pTypeLabel = new QLabel(m_pNodeGroup);
  m_pBuildingType = new QComboBox(m_pNodeGroup);
  m_pBuildingType->setObjectName(ControlName(kBuildingType));
  pNodeForm->addRow(m_pTypeLabel, m_pBuildingType);
  m_pTypeLabel->setBuddy(m_pBuildingType);
  m_pAggregation = new CAggregationCheck(m_pNodeGroup);
  m_pAggregation->setObjectName(ControlName(kAggregation));
  m_pAggregation->setTristate(true);
  pNodeForm->addRow(m_pAggregation);
  pLayout->addWidget(m_pNodeGroup);

  // The hidden fields live in a container that is never shown.
  m_pHidden = new QWidget(this);
  m_pHidden->setObjectName(QStringLiteral("hiddenFields"));
  auto* pHiddenForm = new QFormLayout(m_pHidden);
  // These two fields are never shown, yet they belong to EditFields and are filled by ShowValues
  // like the visible ones.
  m_pLongitude = new QLineEdit(m_pHidden);
  m_pLongitude->setObjectName(ControlName(kLongitude));
  m_pLatitude = new QLineEdit(m_pHidden);
  m_pLatitude->setObjectName(ControlName(kLatitude));
  pHiddenForm->addRow(QStringLiteral("Longitude:"), m_pLongitude);
  pHiddenForm->addRow(QStringLiteral("Latitude:"), m_pLatitude);
  m_pApplyButton = new QPushButton(m_pHidden);
  m_pApplyButton->setObjectName(ControlName(kApply));
  m_pAllButton = new QPushButton(m_pHidden);
  m_pAllButton->setObjectName(ControlName(kAll));
  m_pAllButton->setCheckable(true);
  pHiddenForm->addRow(m_pApplyButton, m_pAllButton);
  for (QWidget* pHidden : m_pHidden->findChildren<QWidget*>()) pHidden->setEnabled(false);
  m_pHidden->hide();
  pLayout->addWidget(m_pHidden);
  pLayout->addStretch(0);

  // The filter tells the panel when a field loses the focus; the node name is taken then, and
  // emptied fields get their text back.
  for (QLineEdit* pEdit : EditFields()) {
    InstallEditFieldMenu(pEdit);
    pEdit->installEventFilter(this);
  }
  for (QWidget* pTipped : std::initializer_list<QWidget*>{
           m_pTree, m_pNetworkName, m_pNodeName, m_pSerial, m_pBuildingType, m_pAggregation,
           m_pBand, m_pDataRate, m_pMinAgg, m_pMaxAgg}) {
    pTipped->setToolTipDuration(20000);
  }

  // The model is created after the view, so that it outlives it.
  m_pModel = new CNetworkTreeModel(this);
  // Rows that leave the tree take their selection and the current row with
  // them unhandled; the code that removes them shows the selection that
  // follows. The view and its selection model move both while the rows
  // leave: the quiet time begins before their handlers (connected by
  // setModel) and ends after them.
  connect(m_pModel, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { ++m_nQuiet; });
  m_pTree->setModel(m_pModel);
  connect(m_pModel, &QAbstractItemModel::rowsRemoved, this, [this] { --m_nQuiet; });
  // The selection model comes with setModel, so it can be connected no earlier. Another setModel
  // would bring a new selection model that this connection does not reach.
  connect(m_pTree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this](const QItemSelection& selected) { OnSelectionChanged(selected); });
  connect(m_pTree, &QWidget::customContextMenuRequested, this, &CNetworksBar::OnTreeContextMenu);
  // textEdited, activated and clicked report what the user does, not setText or setCurrentIndex.
  // That lets ShowValues fill the fields without starting Apply through these handlers. The
  // toggled signal of the All button differs: it is also sent when the program changes the button.
  connect(m_pNetworkName, &QLineEdit::textEdited, this, &CNetworksBar::OnNetworkNameChanged);
  connect(m_pSerial, &QLineEdit::textEdited, this, &CNetworksBar::OnSerialChanged);
  connect(m_pBuildingType, &QComboBox::activated, this, &CNetworksBar::OnBuildingTypeChosen);
  connect(m_pAggregation, &QCheckBox::clicked, this, [this] { OnAggregationClicked(); });
  connect(m_pBand, &QComboBox::activated, this, &CNetworksBar::OnBandChosen);
  connect(m_pDataRate, &QLineEdit::textEdited, this, &CNetworksBar::OnDataRateChanged);
  connect(m_pMinAgg, &QLineEdit::textEdited, this, &CNetworksBar::OnMinAggChanged);
  connect(m_pMaxAgg, &QLineEdit::textEdited, this, &CNetworksBar::OnMaxAggChanged);
  connect(m_pAllButton, &QPushButton::toggled, this, &CNetworksBar::OnAllClicked);
  connect(m_pApplyButton, &QPushButton::clicked, this, [this] { Apply(); });
  // Return stores the node name as leaving the field does; the network name and serial number are
  // stored while typing, so Return merely settles their text.
  connect(m_pNodeName, &QLineEdit::returnPressed, this, &CNetworksBar::OnNodeNameReturn);
  connect(m_pNetworkName, &QLineEdit::returnPressed, this, &CNetworksBar::OnNetworkNameLeft);
  connect(m_pSerial, &QLineEdit::returnPressed, this, &CNetworksBar::OnSerialLeft);

  m_pBalloon = new CBalloonTip(this);

  EnableNetworkFields(false);
  EnableNodeFields(false);
}

CNetworksBar::~CNetworksBar() {
  // The fields lose the focus while they are destroyed; no handler may run
  // then.
  for (QLineEdit* pEdit : EditFields()) pEdit->removeEventFilter(this);
  m_pTree->removeEventFilter(this);
  // The child widgets are destroyed after this destructor body has run and may still send signals;
  // handlers would then use members that are gone.
  disconnect(m_pTree, nullptr, this, nullptr);
  disconnect(m_pTree->selectionModel(), nullptr, this, nullptr);
  disconnect(m_pModel, nullptr, this, nullptr);
}

QCheckBox* CNetworksBar::AggregationCheck() const {
  return m_pAggregation;
}

std::vector<QLineEdit*> CNetworksBar::EditFields() const {
  return {m_pNetworkName, m_pNodeName, m_pSerial,    m_pDataRate,
          m_pMinAgg,      m_pMaxAgg,   m_pLongitude, m_pLatitude};
}

void CNetworksBar::InitialUpdate() {
  if (m_bInitialised) return;
  // Set before SetLanguage runs below, which gives the root its text only once this is true.
  m_bInitialised = true;
  m_pModel->SetRootText(LocalisedText("IDS_NETWORKS"));
  m_pBand->clear();
  // The order of the entries counts: Apply and ShowValues take entry 0 for kBand169 and entry 1
  // for kBand869.
  m_pBand->addItem(QStringLiteral("169 MHz"));
  m_pBand->addItem(QStringLiteral("869 MHz"));
  m_pBand->setCurrentIndex(kBand869);
  FillBuildingTypes(0);
  RecordBaseline();
  // The flag marks selection changes made by the program: they do not count as the planner's
  // choice, and they do not move the keyboard focus into the tree.
  m_bSelectingByProgram = true;
  m_pTree->setCurrentIndex(RootIndex());
  m_bSelectingByProgram = false;
  SetLanguage();
}

// ---------------------------------------------------------------------------
// Tree operations

CNetwork* CNetworksBar::NetworkOf(const QModelIndex& index) const {
  return m_pModel->NetworkAt(index);
}

CNetworkNode* CNetworksBar::NodeOf(const QModelIndex& index) const {
  return m_pModel->NodeAt(index);
}

QModelIndex CNetworksBar::RootIndex() const {
  return m_pModel->RootIndex();
}

QModelIndex CNetworksBar::IndexOf(const CNetwork* pNetwork) const {
  return m_pModel->IndexOf(pNetwork);
}

QModelIndex CNetworksBar::IndexOf(const CNetworkNode* pNode) const {
  return m_pModel->IndexOf(pNode);
}

// Null when nothing, several rows, or something other than a node is selected.
CNetworkNode* CNetworksBar::SelectedNode() const {
  const std::vector<QModelIndex> aSelected = SelectedItems();
  return aSelected.size() == 1 ? NodeOf(aSelected.front()) : nullptr;
}

QModelIndex CNetworksBar::InsertNetworkItem(CNetwork* pNetwork) {
  if (pNetwork == nullptr) return {};
  // Rows may be added before the panel was first shown, so the set-up is caught up on here;
  // InitialUpdate runs once at most.
  if (!m_bInitialised) InitialUpdate();
  return m_pModel->AddNetwork(pNetwork);
}

QModelIndex CNetworksBar::InsertNodeItem(CNetworkNode* pNode) {
  if (pNode == nullptr || pNode->m_pNetwork == nullptr) return {};
  InsertNetworkItem(pNode->m_pNetwork);
  // AddNode would find an existing row too, but asking first limits the update of all views to
  // nodes that really are new.
  if (const QModelIndex existing = IndexOf(pNode); existing.isValid()) return existing;
  const QModelIndex index = m_pModel->AddNode(pNode);
  m_pHost->UpdateAllViews();
  return index;
}

// Does not update the views itself, unlike InsertNodeItem; the caller does that once after the
// whole network is in.
void CNetworksBar::InsertNodeItems(CNetwork* pNetwork) {
  if (pNetwork == nullptr) return;
  InsertNetworkItem(pNetwork);
  m_pModel->AddMissingNodes(pNetwork);
}

// Matches a part of the name in either case, or the whole serial number. The search goes round:
// with five nodes and the fourth shown last, it tries the fifth, first, second, third and then the
// fourth again, so a single match is found each time.
bool CNetworksBar::FindNode(const QString& strText) {
  const QString strWanted = strText.trimmed();
  if (strWanted.isEmpty()) return false;
  bool bSerial = false;
  // When the text is no number, bSerial stays false and names alone are compared.
  const qulonglong nSerial = strWanted.toULongLong(&bSerial);
  // The shown network first, then the others in tree order; from the node
  // shown last on, so that Return again goes to the next match.
  std::vector<CNetworkNode*> aNodes;
  CNetwork* pShown = m_pHost->CurrentNetwork();
  auto collect = [&aNodes](CNetwork* pNetwork) {
    for (const auto& pNode : pNetwork->m_aNodes) {
      if (pNode) aNodes.push_back(pNode.get());
    }
  };
  if (pShown) collect(pShown);
  for (int i = 0; i < m_pModel->NetworkCount(); ++i) {
    CNetwork* pNetwork = m_pModel->NetworkOfRow(i);
    if (pNetwork && pNetwork != pShown) collect(pNetwork);
  }
  // Without a node shown last, NodeOf gives null, which is not in the list, and the search starts
  // at the first node.
  const auto itLast = std::find(aNodes.begin(), aNodes.end(), NodeOf(m_lastItem));
  const size_t nStart =
      itLast == aNodes.end() ? 0 : static_cast<size_t>(itLast - aNodes.begin()) + 1;
  for (size_t k = 0; k < aNodes.size(); ++k) {
    CNetworkNode* pNode = aNodes[(nStart + k) % aNodes.size()];
    // The serial is compared as unsigned, because large numbers are stored as negative ones: a
    // node holding -1 is found as 4294967295.
    const bool bMatch = ToQ(pNode->m_strName).contains(strWanted, Qt::CaseInsensitive) ||
                        (bSerial && static_cast<uint32_t>(pNode->m_nSerial) == nSerial);
    if (!bMatch) continue;
    // A node of another network: that network is shown first.
    if (pNode->m_pNetwork != pShown) SelectNetwork(pNode->m_pNetwork);
    // Counts as the planner's choice, so ShowNode animates the marker. That needs the node's
    // network to be the current one, which the selection of the network just before brings about.
    SelectNode(pNode, true);
    // Selecting the node put the focus into the tree; it goes back to the search field so that
    // Return can be pressed again.
    m_pFind->setFocus();
    return true;
  }
  ShowBalloon(m_pFind, LocalisedText("IDS_FIND_NODE"),
              LocalisedFormat("IDS_FIND_NONE", FromQ(strWanted)));
  return false;
}

// The selection signals arrive during these calls and lead to ShowNetwork, so the flag has to span
// all of them. A network without a row is ignored.
void CNetworksBar::SelectNetwork(CNetwork* pNetwork) {
  const QModelIndex index = IndexOf(pNetwork);
  if (!index.isValid()) return;
  m_bSelectingByProgram = true;
  m_pTree->clearSelection();
  m_pTree->setCurrentIndex(index);
  m_pTree->selectionModel()->select(index, QItemSelectionModel::Select);
  m_bSelectingByProgram = false;
  m_pTree->expand(RootIndex());
  m_pTree->expand(index);
  SetTitleLine(ToQ(pNetwork->m_strName));
}

void CNetworksBar::SelectNode(CNetworkNode* pNode, bool bByPlanner) {
  const QModelIndex index = IndexOf(pNode);
  if (!index.isValid()) return;
  m_bSelectingByProgram = !bByPlanner;
  {
    // Clearing is kept quiet, or the empty selection in between would clear the fields and take
    // the mark off the map before the node is shown.
    const SQuiet quiet(m_nQuiet);
    m_pTree->clearSelection();
  }
  m_pTree->setCurrentIndex(index);
  m_pTree->selectionModel()->select(index, QItemSelectionModel::Select);
  m_pTree->scrollTo(index);
  m_bSelectingByProgram = false;
}

// Selects the nodes at these list positions as one change, so the handler sees the whole
// selection. Positions out of range and nodes without a row are skipped; false means nothing could
// be selected, and ShowChangedNodeList then selects the network instead.
bool CNetworksBar::SelectNodesAt(CNetwork* pNetwork, const std::vector<int32_t>& aIndices) {
  QItemSelection selection;
  QModelIndex first;
  for (const int32_t nIndex : aIndices) {
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= pNetwork->NodeCount()) continue;
    const QModelIndex index = IndexOf(pNetwork->Node(static_cast<size_t>(nIndex)));
    if (!index.isValid()) continue;
    if (!first.isValid()) first = index;
    selection.select(index, index);
  }
  if (!first.isValid()) return false;
  ExpandNetwork(pNetwork);
  m_bSelectingByProgram = true;
  // The current row is set without touching the selection, and before it: OnSelectionChanged then
  // finds this row among the newly selected ones and shows it.
  m_pTree->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
  m_pTree->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  m_pTree->scrollTo(first);
  m_bSelectingByProgram = false;
  return true;
}

void CNetworksBar::ExpandNetwork(CNetwork* pNetwork) {
  m_pTree->expand(RootIndex());
  if (const QModelIndex index = IndexOf(pNetwork); index.isValid()) m_pTree->expand(index);
}

void CNetworksBar::RemoveNodeItem(CNetworkNode* pNode) {
  // The row that became selected last is forgotten with its row.
  m_pModel->RemoveNode(pNode);
}

void CNetworksBar::RemoveNetworkItems(CNetwork* pNetwork) {
  if (pNetwork == nullptr) return;
  // Harmless when the rows are already gone, as after a notifier signal that the model followed
  // first.
  m_pModel->RemoveNetwork(pNetwork);
  ForgetNetwork(pNetwork);
}

// ShowNetwork writes through m_pSelectedNetwork, so the pointer must not outlive the network's
// place in the tree. The network's own m_bActive is left alone; ShowInsertedNetwork reads it when
// the network comes back.
void CNetworksBar::ForgetNetwork(const CNetwork* pNetwork) {
  if (m_pSelectedNetwork == pNetwork) m_pSelectedNetwork = nullptr;
}

// Loads the current item's values from the project again, replacing what stands in the fields.
// Nothing happens when the current row is not selected.
void CNetworksBar::RefreshSelection() {
  const QModelIndex current = m_pTree->currentIndex();
  if (current.isValid() && m_pTree->selectionModel()->isSelected(current))
    HandleSelectedItem(current, false);
}

std::string CNetworksBar::MakeDefaultNodeName(const CNetwork* pNetwork) const {
  return pNetwork ? pNetwork->MakeDefaultNodeName() : std::string();
}

int CNetworksBar::TreeItemCount() const {
  return m_pModel->RowTotal();
}

std::vector<QModelIndex> CNetworksBar::SelectedItems() const {
  const QModelIndexList list = m_pTree->selectionModel()->selectedIndexes();
  return {list.begin(), list.end()};
}

// ---------------------------------------------------------------------------
// Selection

CNetworksBar::ESelection CNetworksBar::ClassifySelection() const {
  // Several nodes, even of different networks, count as nodes. Two networks, a network together
  // with a node, or the root count as none, and the fields are then cleared and disabled.
  const std::vector<QModelIndex> aSelected = SelectedItems();
  if (aSelected.empty()) return ESelection::kNone;
  if (std::all_of(aSelected.begin(), aSelected.end(),
                  [this](const QModelIndex& index) { return NodeOf(index) != nullptr; })) {
    return ESelection::kNodes;
  }
  if (aSelected.size() == 1 && NetworkOf(aSelected.front()) != nullptr) return ESelection::kNetwork;
  return ESelection::kNone;
}

void CNetworksBar::OnSelectionChanged(const QItemSelection& selected) {
  // While rows leave or a deletion runs, the selection passes through states that nobody should
  // see; the code that caused them shows the final one itself.
  if (m_bDeleting || m_nQuiet > 0) return;
  // The row that became selected: one that is selected now and was not
  // before (the current row among them); otherwise the current row when it
  // is still selected.
  const QModelIndex current = m_pTree->currentIndex();
  QModelIndex newIndex;
  // Ends at the current row when it is among the newly selected ones, otherwise at the last of
  // them.
  for (const QModelIndex& index : selected.indexes()) {
    newIndex = index;
    if (index == current) break;
  }
  if (!newIndex.isValid() && current.isValid() && m_pTree->selectionModel()->isSelected(current))
    newIndex = current;
  // Reached when a row was taken off the selection. With A and B selected and B, the current row,
  // deselected, nothing new was selected and B no longer counts, so A is shown.
  if (!newIndex.isValid()) {
    const std::vector<QModelIndex> aSelected = SelectedItems();
    if (!aSelected.empty()) newIndex = aSelected.front();
  }
  HandleSelectedItem(newIndex, !m_bSelectingByProgram);
}

// Shows what the selection as a whole calls for; the index merely says which of several nodes
// supplies the values. An invalid index with an empty selection clears and disables the fields.
void CNetworksBar::HandleSelectedItem(const QModelIndex& index, bool bByPlanner) {
  switch (ClassifySelection()) {
    case ESelection::kNodes:
      if (CNetworkNode* pNode = NodeOf(index)) ShowNode(pNode, bByPlanner);
      break;
    case ESelection::kNetwork:
      if (CNetwork* pNetwork = NetworkOf(index)) ShowNetwork(pNetwork);
      break;
    case ESelection::kNone:
      EnableNetworkFields(false);
      EnableNodeFields(false);
      ClearNodeFields();
      break;
  }
  // A node selected alone stays marked on the map; any other selection
  // takes the mark off.
  if (INetworkMapPage* pMap = m_pHost->PlanningMap()) {
    // Asked after the switch above, since ShowNetwork may just have changed the current network
    // and reloaded its markers.
    const CNetworkNode* pOnly = SelectedNode();
    const bool bShown = pOnly != nullptr && pOnly->m_pNetwork != nullptr &&
                        pOnly->m_pNetwork == m_pHost->CurrentNetwork();
    pMap->HighlightMarker(bShown ? pOnly->m_nId : kNoNodeId);
  }
  if (!m_bSelectingByProgram) m_pTree->setFocus();
  // FindNode continues from this item, and EditedNetwork and Apply take it as the one the fields
  // belong to.
  m_lastItem = index;
}

// Copies the node and its network into the panel's state, fills the fields from it, and then
// narrows the fields when several nodes are selected.
void CNetworksBar::ShowNode(CNetworkNode* pNode, bool bByPlanner) {
  CNetwork* pNetwork = pNode->m_pNetwork;
  m_strNodeName = pNode->m_strName;
  m_dLongitude = pNode->m_dLongitude;
  m_dLatitude = pNode->m_dLatitude;
  m_dWorldX = pNode->m_dWorldX;
  m_dWorldY = pNode->m_dWorldY;
  m_nAggCheck = pNode->m_bAggregation ? Qt::Checked : Qt::Unchecked;
  m_nBuildingTypeIndex = pNode->m_nBuildingType;
  // Stored signed, shown unsigned: -1 in the node reads 4294967295 here, and Apply casts it back
  // the same way.
  m_nSerial = static_cast<uint32_t>(pNode->m_nSerial);
  if (pNetwork != nullptr) {
    // The node's own network's values, so that applying never carries the
    // values of a network shown earlier into this one.
    m_strNetworkName = pNetwork->m_strName;
    m_nMinAggNodes = pNetwork->m_nMinAggNodes;
    m_nMaxAggNodes = pNetwork->m_nMaxAggNodes;
    m_nDataRate = pNetwork->m_nDataRate;
    m_nBand = pNetwork->m_nBand;
  }
  // Only the shown network's nodes have markers on the map.
  if (bByPlanner && pNetwork != nullptr && pNetwork == m_pHost->CurrentNetwork()) {
    if (INetworkMapPage* pMap = m_pHost->PlanningMap()) pMap->AnimateMarker(pNode->m_nId);
  }
  ShowValues();
  RecordBaseline();
  // The network's fields show its values but cannot be changed from a node. Apply still builds a
  // network edit in that case, and it carries the network's own values loaded above.
  EnableNetworkFields(false);
  m_pNodeGroup->setEnabled(true);
  if (SelectedItems().size() <= 1) {
    EnableNodeFields(true);
    m_pHost->ShowNodeMetaData(pNode);
  } else {
    // With several nodes, the name and serial number belong to one node each and are locked. The
    // partly checked box and the empty type entry stand for values that Apply leaves as they are
    // until the planner chooses one.
    EnableNodeFields(true);
    m_pNodeName->setEnabled(false);
    m_pSerial->setEnabled(false);
    m_pAggregation->setCheckState(Qt::PartiallyChecked);
    m_nAggCheck = Qt::PartiallyChecked;
    m_pBuildingType->setCurrentIndex(m_nEmptyTypeIndex);
    m_nBuildingTypeIndex = m_nEmptyTypeIndex;
    // Recorded a second time, because the box and the type list were changed after the first
    // baseline and would otherwise look like the planner's input.
    RecordBaseline();
    m_pHost->DisableNodeMetaData();
    m_pHost->ShowNetworkMetaData(pNetwork);
  }
}

void CNetworksBar::ShowNetwork(CNetwork* pNetwork) {
  // The old network is switched off before the new one is switched on; in this order the same
  // network shown again ends up active.
  if (m_pSelectedNetwork != nullptr) m_pSelectedNetwork->m_bActive = false;
  pNetwork->m_bActive = true;
  // A network shown again keeps its markers, and the map is not moved.
  if (pNetwork != m_pSelectedNetwork) {
    m_pHost->SetCurrentNetwork(pNetwork);
    m_pSelectedNetwork = pNetwork;
    LoadMarkers(pNetwork);
  }
  // The fields always show this network's values: a node of another
  // network shown since then left that network's values in the fields, and
  // the next edit would have written them into this one.
  m_strNetworkName = pNetwork->m_strName;
  m_nMinAggNodes = pNetwork->m_nMinAggNodes;
  m_nMaxAggNodes = pNetwork->m_nMaxAggNodes;
  m_nDataRate = pNetwork->m_nDataRate;
  m_nBand = pNetwork->m_nBand;
  SetTitleLine(ToQ(pNetwork->m_strName));
  ShowValues();
  RecordBaseline();
  EnableNetworkFields(true);
  // Has to follow ShowValues, which fills the node fields from the state of the node shown before.
  EnableNodeFields(false);
  ClearNodeFields();
  m_pHost->ShowNetworkMetaData(pNetwork);
}

void CNetworksBar::LoadMarkers(CNetwork* pNetwork) {
  PlaceMarkers(pNetwork, true);
}

// Replaces every marker on the map with those of this network. With bShowWhole the map is also
// centred on them; without it the view stays where the planner left it.
void CNetworksBar::PlaceMarkers(CNetwork* pNetwork, bool bShowWhole) {
  INetworkMapPage* pMap = m_pHost->PlanningMap();
  if (pMap == nullptr) return;
  pMap->DeleteAllMarkers();
  // The five lists run in parallel: entry i of each describes the same node.
  std::vector<NodeId> aIds;
  std::vector<double> aLat, aLng;
  std::vector<bool> aAgg;
  std::vector<std::string> aTitles;
  for (const auto& pNode : pNetwork->m_aNodes) {
    aIds.push_back(pNode->m_nId);
    aLat.push_back(pNode->m_dLatitude);
    aLng.push_back(pNode->m_dLongitude);
    aAgg.push_back(pNode->m_bAggregation);
    aTitles.push_back(pNode->m_strName);
  }
  pMap->AddMarkers(aIds, aLat, aLng, aAgg, aTitles, true, !bShowWhole);
  if (!bShowWhole) return;
  // The centre is the mean of the markers shown. A network without them
  // leaves the map where it is: the mean of no positions has no meaning,
  // and one impossible position would make it none.
  double dLat = 0.0, dLng = 0.0;
  size_t nPlaced = 0;
  for (size_t i = 0; i < aLat.size(); ++i) {
    // Positions that cannot exist are left out of both sum and count: latitudes 50 and 52 beside
    // an impossible third give a centre of 51.
    if (!IsPossibleLatLng(aLat[i], aLng[i])) continue;
    dLat += aLat[i];
    dLng += aLng[i];
    ++nPlaced;
  }
  if (nPlaced > 0)
    pMap->CentreOn(dLat / static_cast<double>(nPlaced), dLng / static_cast<double>(nPlaced));
}

// Clears the state along with the widgets, so that no later ShowValues brings the old node's name
// or serial number back.
void CNetworksBar::ClearNodeFields() {
  m_strNodeName.clear();
  m_nSerial = 0;
  m_nAggCheck = Qt::Unchecked;
  m_nBuildingTypeIndex = m_nEmptyTypeIndex;
  m_pNodeName->clear();
  m_pSerial->clear();
  {
    const QSignalBlocker block(m_pBuildingType);
    m_pBuildingType->setCurrentIndex(m_nEmptyTypeIndex);
  }
  m_pAggregation->setCheckState(Qt::Unchecked);
  m_pNodeName->setModified(false);
  m_pSerial->setModified(false);
}

// Both the group and the fields are set: in Qt, a field that was disabled by itself stays disabled
// when its group is enabled.
void CNetworksBar::EnableNetworkFields(bool bEnable) {
  m_pNetworkGroup->setEnabled(bEnable);
  for (QWidget* pField : std::initializer_list<QWidget*>{m_pNetworkName, m_pBand, m_pDataRate,
                                                         m_pMinAgg, m_pMaxAgg}) {
    pField->setEnabled(bEnable);
  }
}

void CNetworksBar::EnableNodeFields(bool bEnable) {
  m_pNodeGroup->setEnabled(bEnable);
  m_pNodeName->setEnabled(bEnable);
  m_pSerial->setEnabled(bEnable);
  m_pBuildingType->setEnabled(bEnable);
  m_pAggregation->setEnabled(bEnable);
}

// Goes one way, from the state to the fields. The modified marks are reset at the end, since the
// text shown is not the planner's input.
void CNetworksBar::ShowValues() {
  m_pNodeName->setText(ToQ(m_strNodeName));
  m_pNetworkName->setText(ToQ(m_strNetworkName));
  m_pSerial->setText(FormatSerial(m_nSerial));
  m_pDataRate->setText(QString::number(m_nDataRate));
  m_pMinAgg->setText(QString::number(m_nMinAggNodes));
  m_pMaxAgg->setText(QString::number(m_nMaxAggNodes));
  m_pLongitude->setText(ToQ(LocalisedFixed(m_dLongitude, 8)));
  m_pLatitude->setText(ToQ(LocalisedFixed(m_dLatitude, 8)));
  // Whatever is not kBand169 is shown as the second entry.
  m_pBand->setCurrentIndex(m_nBand == kBand169 ? 0 : 1);
  // A type code outside the list leaves the entry shown as it was.
  if (m_nBuildingTypeIndex >= 0 && m_nBuildingTypeIndex < m_pBuildingType->count()) {
    m_pBuildingType->setCurrentIndex(m_nBuildingTypeIndex);
  }
  m_pAggregation->setCheckState(static_cast<Qt::CheckState>(m_nAggCheck));
  for (QLineEdit* pEdit : EditFields()) pEdit->setModified(false);
}

// The lists and the box are compared with remembered values, whereas the text fields carry their
// own modified mark. UpdateApplyButton relies on both.
void CNetworksBar::RecordBaseline() {
  m_baseline.m_nBand = m_pBand->currentIndex();
  m_baseline.m_nType = m_pBuildingType->currentIndex();
  m_baseline.m_nCheck = m_pAggregation->checkState();
  for (QLineEdit* pEdit : EditFields()) pEdit->setModified(false);
  UpdateApplyButton();
}

void CNetworksBar::UpdateApplyButton() {
  bool bChanged = m_baseline.m_nBand != m_pBand->currentIndex() ||
                  m_baseline.m_nType != m_pBuildingType->currentIndex() ||
                  m_baseline.m_nCheck != m_pAggregation->checkState();
  for (QLineEdit* pEdit : EditFields()) bChanged = bChanged || pEdit->isModified();
  // The button stays hidden; its state follows the rule all the same.
  m_pApplyButton->setProperty("changed", bChanged && m_pHost->IsMapReady());
}

void CNetworksBar::SetTitleLine(const QString& strName) {
  QString strCaption = LocalisedText("IDS_STATIC_NETWORK");
  // The caption may or may not end in a colon: both \"Network:\" and \"Network\" lead to
  // \"Network: North\" for a network named North.
  if (!strName.isEmpty())
    strCaption +=
        (strCaption.endsWith(QLatin1Char(':')) ? QStringLiteral(" ") : QStringLiteral(": ")) +
        strName;
  m_pTitle->setText(strCaption);
}

// Refills the list in the current language and keeps the choice by its position. The signals are
// blocked, because clearing and filling would report index changes that nobody made.
void CNetworksBar::FillBuildingTypes(int nSelect) {
  const QSignalBlocker block(m_pBuildingType);
  m_pBuildingType->clear();
  for (const char* pszKey : kBuildingTypeKeys) m_pBuildingType->addItem(LocalisedText(pszKey));
  // The empty entry stands behind the real types, at index kBuildingTypeCount. Apply treats it as
  // no choice.
  m_pBuildingType->addItem(QString());
  m_nEmptyTypeIndex = m_pBuildingType->count() - 1;
  // An index of -1, meaning no entry, becomes 0, and one past the end becomes the empty entry.
  m_pBuildingType->setCurrentIndex(std::clamp(nSelect, 0, m_nEmptyTypeIndex));
  FitBuildingTypeWidth();
}

void CNetworksBar::FitBuildingTypeWidth() {
  // Sized once for every language the program offers, so that neither a
  // language switch nor a narrow panel cuts a label off.
  int nText = 0;
  const QFontMetrics fm = m_pBuildingType->fontMetrics();
  for (const char* pszKey : kBuildingTypeKeys) {
    for (const char* pszLang : {"eng", "deu"}) {
      std::string strLabel = pszKey;
      // A label missing in one language is skipped; the current language is measured below in any
      // case.
      if (StringStore().LookupText(pszKey, strLabel, pszLang))
        nText = std::max(nText, fm.horizontalAdvance(ToQ(strLabel)));
    }
    nText = std::max(nText, fm.horizontalAdvance(LocalisedText(pszKey)));
  }
  // The style adds the frame and the arrow to the widest label, so the width fits whatever style
  // the program runs in.
  QStyleOptionComboBox opt;
  opt.initFrom(m_pBuildingType);
  opt.editable = false;
  const QSize size = m_pBuildingType->style()->sizeFromContents(
      QStyle::CT_ComboBox, &opt, QSize(nText, fm.height()), m_pBuildingType);
  m_pBuildingType->setMinimumWidth(size.width());
}

// ---------------------------------------------------------------------------
// Applying

CNetwork* CNetworksBar::EditedNetwork() const {
  // The item shown last decides, not the network on the map, because a selected node can belong to
  // another network.
  if (CNetworkNode* pNode = NodeOf(m_lastItem)) return pNode->m_pNetwork;
  if (CNetwork* pNetwork = NetworkOf(m_lastItem)) return pNetwork;
  return m_pSelectedNetwork;
}

// A network that holds the name itself is no clash, so an unchanged name passes.
bool CNetworksBar::IsNameKeyOfOtherNetwork(const std::string& strName, const CNetwork* pOwn) const {
  CNetworksMap* pMap = m_pHost->Networks();
  if (pMap == nullptr) return false;
  const CNetwork* pHolder = pMap->Lookup(strName);
  return pHolder != nullptr && pHolder != pOwn;
}

// Writes the state and the chosen list entries into the project as one undoable step. Handlers
// call it after each accepted value, so most pieces usually change nothing and are dropped. It
// returns false when a name clash or unusable limits stop it before any edit; with nothing
// suitable selected it edits nothing and still returns true.
bool CNetworksBar::Apply() {
  // 1. Exchange with validation. Names reach the state only through their
  // own handlers, which check them; numbers are taken when they parse.
  CNetwork* pEdited = EditedNetwork();
  if (IsNameKeyOfOtherNetwork(m_strNetworkName, pEdited)) {
    ShowBalloon(m_pNetworkName, LocalisedText("IDS_INPUTERROR"),
                LocalisedText("IDS_NETWORLUNIQUE"));
    return false;
  }
  // A file may hold limits above the candidates marked now (the run takes
  // at most all of them); only an order no run can use stops applying.
  if (m_nMinAggNodes < 1 || m_nMaxAggNodes < m_nMinAggNodes) {
    ShowBalloon(m_nMinAggNodes < 1 ? m_pMinAgg : m_pMaxAgg, LocalisedText("IDS_INPUTERROR"),
                LocalisedFormat("IDS_ERRORMINMAX", 1LL, static_cast<long long>(CandidateLimit())));
    return false;
  }
  // The box and the two lists are read here directly, because their handlers keep no value of
  // their own and just call Apply.
  m_nAggCheck = m_pAggregation->checkState();
  m_nBand = m_pBand->currentIndex() == 0 ? kBand169 : kBand869;
  const int nType = m_pBuildingType->currentIndex();
  INetworkMapPage* pMap = m_pHost->PlanningMap();
  const std::vector<QModelIndex> aSelected = SelectedItems();
  const ESelection kind = ClassifySelection();

  // The fields become one edit (one Undo), of the pieces that change
  // something.
  auto pGroup = std::make_unique<CEditGroup>("IDS_EDIT_APPLY");
  auto add = [&pGroup](std::unique_ptr<CProjectEdit> pEdit) {
    if (pEdit && !pEdit->ChangesNothing()) pGroup->Add(std::move(pEdit));
  };
  // A lone piece is performed without the group around it, so it keeps its own name, such as
  // renaming a node. An empty group is not performed at all and leaves no step to undo.
  auto perform = [this, &pGroup] {
    if (pGroup->IsEmpty()) return;
    std::unique_ptr<CProjectEdit> pSingle = pGroup->TakeSingle();
    m_pHost->PerformEdit(pSingle ? std::move(pSingle) : std::move(pGroup));
  };
  // Carries all five settings each time; if none of them differs, the edit is dropped by the test
  // in add.
  auto networkEdit = [this](CNetwork* pNetwork) {
    return std::make_unique<CNetworkSettingsEdit>(
        pNetwork,
        SNetworkSettings{m_strNetworkName, m_nMinAggNodes, m_nMaxAggNodes, m_nDataRate, m_nBand});
  };
  auto showNetworkName = [this](CNetwork* pNetwork) { m_pModel->NetworkChanged(pNetwork); };

  if (kind == ESelection::kNodes && aSelected.size() == 1) {
    // 2. One node.
    CNetworkNode* pNode = NodeOf(m_lastItem);
    // The item shown last may have lost its row or be no node; the one selected row then takes its
    // place.
    if (pNode == nullptr) pNode = NodeOf(aSelected.front());
    CNetwork* pNetwork = pNode->m_pNetwork;
    const int32_t nIndex = pNetwork ? pNetwork->IndexOfNode(pNode) : -1;
    // A node of a network that is not shown has no marker.
    if (pNetwork == nullptr || pNetwork != m_pHost->CurrentNetwork()) pMap = nullptr;
    // A partly checked box counts as unchecked for a single node, and the widget is set to match.
    const bool bAgg = m_nAggCheck == Qt::Checked;
    m_pAggregation->setCheckState(bAgg ? Qt::Checked : Qt::Unchecked);
    m_nAggCheck = m_pAggregation->checkState();
    // Compared before the edits run, because afterwards the node already holds the new values and
    // no difference would be left.
    const bool bRenamed = pNode->m_strName != m_strNodeName;
    const bool bMarked = bAgg != pNode->m_bAggregation;
    if (nIndex >= 0) {
      // Starts from the node's present values, so a field not replaced below keeps its own;
      // nFields names those the edit is to set.
      SNodeValues values = SNodeValues::Of(*pNode);
      values.m_strName = m_strNodeName;
      values.m_nSerial = static_cast<int32_t>(m_nSerial);
      values.m_bAggregation = bAgg;
      unsigned nFields = kFieldName | kFieldSerial | kFieldAggregation;
      // The empty entry at the end of the list is no building type.
      if (nType >= 0 && nType < kBuildingTypeCount) {
        values.m_nBuildingType = nType;
        nFields |= kFieldBuildingType;
      }
      const SNodeValues before = SNodeValues::Of(*pNode);
      // The name of the edit says what changed when it is one field.
      const char* pszKey = "IDS_EDIT_APPLY";
      // Name alone gives the rename text, the aggregation mark alone or the building type alone
      // give theirs, and a mixture such as name and type keeps the general one. A changed serial
      // number keeps the general one too. When nothing differs the building type key is chosen,
      // but such an edit is dropped.
      if (before.m_strName != values.m_strName && before.m_bAggregation == values.m_bAggregation &&
          before.m_nBuildingType == values.m_nBuildingType &&
          before.m_nSerial == values.m_nSerial) {
        pszKey = "IDS_EDIT_RENAME_NODE";
      } else if (before.m_strName == values.m_strName && before.m_nSerial == values.m_nSerial) {
        if (before.m_bAggregation != values.m_bAggregation &&
            before.m_nBuildingType == values.m_nBuildingType) {
          pszKey = "IDS_EDIT_AGGREGATION";
        } else if (before.m_bAggregation == values.m_bAggregation) {
          pszKey = "IDS_EDIT_BUILDING_TYPE";
        }
      }
      add(std::make_unique<CNodeValuesEdit>(pszKey, pNetwork, std::vector<int32_t>{nIndex},
                                            std::vector<SNodeValues>{values}, nFields));
    }
    if (pNetwork) add(networkEdit(pNetwork));
    perform();
    // The node already carries the new name here, so the marker title is read from it.
    if (bRenamed && pMap) pMap->SetRFNodeTitle(pNode->m_nId, pNode->m_strName);
    m_pModel->NodeChanged(pNode);
    if (bMarked && pMap) pMap->SetAggregationStatus(pNode->m_nId, bAgg);
    if (pNetwork) showNetworkName(pNetwork);
  } else if (kind == ESelection::kNodes) {
    // 3. Several nodes, possibly of several networks: one edit per network
    // and field.
    std::vector<std::pair<CNetwork*, std::vector<int32_t>>> aByNetwork;
    // Collects the list positions per network, since one edit covers nodes of one network.
    for (const QModelIndex& index : aSelected) {
      CNetworkNode* pNode = NodeOf(index);
      CNetwork* pNetwork = pNode->m_pNetwork;
      if (pNetwork == nullptr) continue;
      auto it = std::find_if(aByNetwork.begin(), aByNetwork.end(),
                             [pNetwork](const auto& entry) { return entry.first == pNetwork; });
      if (it == aByNetwork.end()) it = aByNetwork.insert(aByNetwork.end(), {pNetwork, {}});
      it->second.push_back(ListIndexOf(*pNetwork, pNode, index.row()));
    }
    // Filled before the edits run, while the old marks can still be compared; the markers
    // themselves are redrawn afterwards.
    std::vector<std::pair<CNetwork*, int32_t>> aMarked;  // markers to redraw
    // Without this flag the partly checked box would be taken for unchecked, and changing just the
    // building type would remove the mark from all selected nodes. It is cleared after use, so the
    // next Apply does not write the mark again.
    if (m_bAggChangedInMulti) {
      const bool bAgg = m_pAggregation->checkState() == Qt::Checked;
      for (const auto& [pNetwork, aIndices] : aByNetwork) {
        for (int32_t n : aIndices) {
          if (pNetwork->Node(static_cast<size_t>(n))->m_bAggregation != bAgg)
            aMarked.emplace_back(pNetwork, n);
        }
        add(MakeSetAggregation(pNetwork, aIndices, bAgg));
      }
      m_bAggChangedInMulti = false;
    }
    if (m_bTypeChangedInMulti) {
      // Choosing the empty entry for several nodes changes none of them.
      if (nType >= 0 && nType < kBuildingTypeCount) {
        for (const auto& [pNetwork, aIndices] : aByNetwork)
          add(MakeSetBuildingType(pNetwork, aIndices, nType));
      }
      m_bTypeChangedInMulti = false;
    }
    perform();
    // Tells the rows of each network once, whether or not their names changed; the model joins
    // them into one signal.
    for (const auto& [pNetwork, aIndices] : aByNetwork) m_pModel->NodesChanged(pNetwork, aIndices);
    // Only the shown network's nodes have markers on the map.
    for (const auto& [pNetwork, n] : aMarked) {
      if (pMap && pNetwork == m_pHost->CurrentNetwork())
        pMap->SetAggregationStatus(pNetwork->Node(static_cast<size_t>(n))->m_nId,
                                   pNetwork->Node(static_cast<size_t>(n))->m_bAggregation);
    }
  } else if (kind == ESelection::kNetwork) {
    // 4. One network.
    CNetwork* pNetwork = NetworkOf(aSelected.front());
    add(networkEdit(pNetwork));
    perform();
    showNetworkName(pNetwork);
    SetTitleLine(ToQ(pNetwork->m_strName));
  }
  // 5.
  RecordBaseline();
  return true;
}

// ---------------------------------------------------------------------------
// Field handlers

void CNetworksBar::ShowBalloon(QWidget* pField, const QString& strTitle, const QString& strText) {
  m_lastBalloon = {strTitle, strText, pField};
  m_pBalloon->ShowAt(pField, strTitle, strText);
  // The offending field keeps the keyboard focus (also when it was about to
  // lose it).
  QPointer<QWidget> pGuard(pField);
  // With a delay of 0 the focus is set once the present event is done; set at once, it would be
  // lost again to the field the focus is moving to. The guard covers a field destroyed in the
  // meantime.
  QTimer::singleShot(0, pField, [pGuard] {
    if (pGuard) pGuard->setFocus(Qt::OtherFocusReason);
  });
}

// Tells two errors apart: text with anything but digits, and a number outside the range. For 1 to
// 5, \"-2\" gets the first balloon and \"7\" the second. rValue is written on success alone, so
// callers keep their old value otherwise.
bool CNetworksBar::CheckNumber(QLineEdit* pField, const QString& strText, long long nMin,
                               long long nMax, long long& rValue) {
  if (!AllDigits(strText)) {
    ShowBalloon(pField, LocalisedText("IDS_INVALIDCHAR"), LocalisedText("IDS_NUMBERSONLY"));
    return false;
  }
  bool bOk = false;
  const qulonglong nValue = strText.toULongLong(&bOk);
  // A number too long for 64 bits fails through bOk and is reported as out of range. A negative
  // lower limit is raised to 0 first, because as an unsigned number it would be huge and refuse
  // everything.
  if (!bOk || nValue < static_cast<qulonglong>(std::max(0LL, nMin)) ||
      nValue > static_cast<qulonglong>(nMax)) {
    ShowBalloon(pField, LocalisedText("IDS_INPUTERROR"),
                LocalisedFormat("IDS_ERRORMINMAX", nMin, nMax));
    return false;
  }
  rValue = static_cast<long long>(nValue);
  return true;
}

// Runs at each change the planner types, so a name is stored letter by letter. The empty text is
// let through unstored, since a field is often emptied before a new name is typed;
// OnNetworkNameLeft deals with it if it stays empty.
void CNetworksBar::OnNetworkNameChanged(const QString& strText) {
  if (strText.isEmpty()) return;
  const std::string strName = FromQ(strText);
  if (IsNameKeyOfOtherNetwork(strName, EditedNetwork())) {
    ShowBalloon(m_pNetworkName, LocalisedText("IDS_INPUTERROR"),
                LocalisedText("IDS_NETWORLUNIQUE"));
    // Goes back to the name accepted last. setText does not send textEdited, so this handler is
    // not called again.
    m_pNetworkName->setText(ToQ(m_strNetworkName));
    return;
  }
  m_strNetworkName = strName;
  Apply();
}

void CNetworksBar::OnNetworkNameLeft() {
  // A network cannot go without a name; the field gets back the stored one.
  if (m_pNetworkName->isEnabled() && m_pNetworkName->text().isEmpty()) {
    ShowBalloon(m_pNetworkName, LocalisedText("IDS_INPUTERROR"),
                LocalisedText("IDS_NETWORKNAMEEMPTY"));
  }
  m_pNetworkName->setText(ToQ(m_strNetworkName));
}

void CNetworksBar::OnNodeNameReturn() {
  if (m_pNodeName->isEnabled()) OnNodeNameLeft();
}

// Unlike the network name, a node name is taken when the field is left or Return is pressed, not
// while typing. It has to be unique within its own network; the same name in another network is
// allowed.
void CNetworksBar::OnNodeNameLeft() {
  const QString strText = m_pNodeName->text();
  if (strText.isEmpty()) {
    // Nor can a node.
    if (NodeOf(m_lastItem) != nullptr && SelectedItems().size() == 1) {
      ShowBalloon(m_pNodeName, LocalisedText("IDS_INPUTERROR"), LocalisedText("IDS_NODENAMEEMPTY"));
    }
    m_pNodeName->setText(ToQ(m_strNodeName));
    return;
  }
  CNetworkNode* pNode = NodeOf(m_lastItem);
  // The name goes to one node; with several selected it is ignored.
  if (pNode == nullptr || SelectedItems().size() != 1) return;
  const std::string strName = FromQ(strText);
  if (pNode->m_pNetwork != nullptr &&
      pNode->m_pNetwork->FindNodeByName(strName, pNode) != nullptr) {
    // These two texts are the same in every language.
    ShowBalloon(m_pNodeName, QStringLiteral("Data Error"),
                QStringLiteral("Node name must be unique"));
    m_pNodeName->setText(ToQ(m_strNodeName));
    return;
  }
  m_strNodeName = strName;
  Apply();
  m_pNodeName->setText(ToQ(m_strNodeName));
}

void CNetworksBar::OnSerialChanged(const QString& strText) {
  if (strText.isEmpty()) return;
  long long nValue = 0;
  // The range is that of an unsigned 32-bit number, 0 to 4294967295. A refused text is replaced by
  // the number accepted last.
  if (!CheckNumber(m_pSerial, strText, 0, std::numeric_limits<uint32_t>::max(), nValue)) {
    m_pSerial->setText(FormatSerial(m_nSerial));
    return;
  }
  m_nSerial = static_cast<uint32_t>(nValue);
  Apply();
}

// Typing 007 stores 7, and the field reads 7 once it is left. An emptied field gets the stored
// number back.
void CNetworksBar::OnSerialLeft() {
  if (m_pSerial->isEnabled()) m_pSerial->setText(FormatSerial(m_nSerial));
}

void CNetworksBar::OnBuildingTypeChosen(int /*nIndex*/) {
  // Tells Apply that the planner chose a type for all selected nodes; the entry shown cannot say
  // so by itself.
  if (SelectedItems().size() > 1) m_bTypeChangedInMulti = true;
  Apply();
}

void CNetworksBar::OnAggregationClicked() {
  // As with the type, the flag separates a real click from the partly checked state that the
  // program set.
  if (SelectedItems().size() > 1) m_bAggChangedInMulti = true;
  Apply();
}

// Counts the nodes of the edited network marked for aggregation. The result is at least 1, so the
// range from 1 to the limit always holds a number, even when no node is marked.
int32_t CNetworksBar::CandidateLimit() const {
  int32_t nCandidates = 0;
  if (const CNetwork* pNetwork = EditedNetwork()) {
    for (const auto& pNode : pNetwork->m_aNodes) nCandidates += pNode->m_bAggregation ? 1 : 0;
  }
  return std::max(nCandidates, 1);
}

void CNetworksBar::OnBandChosen(int /*nIndex*/) {
  Apply();
}

void CNetworksBar::OnDataRateChanged(const QString& strText) {
  if (strText.isEmpty()) return;
  long long nValue = 0;
  // A text outside the limits is reported and replaced by the rate accepted last; the state
  // changes after the check has passed.
  if (!CheckNumber(m_pDataRate, strText, kMinDataRate, kMaxDataRate, nValue)) {
    m_pDataRate->setText(QString::number(m_nDataRate));
    return;
  }
  m_nDataRate = static_cast<int32_t>(nValue);
  Apply();
}

void CNetworksBar::OnMinAggChanged(const QString& strText) {
  if (strText.isEmpty()) return;
  long long nValue = 0;
  if (!CheckNumber(m_pMinAgg, strText, 1, CandidateLimit(), nValue)) {
    m_pMinAgg->setText(QString::number(m_nMinAggNodes));
    return;
  }
  // Two checks in turn: with 6 candidates and a maximum of 4, the number 7 fails the range above,
  // while 5 passes it and is refused here.
  if (nValue > m_nMaxAggNodes) {
    ShowBalloon(m_pMinAgg, LocalisedText("IDS_INPUTERROR"),
                LocalisedFormat("IDS_LESSOREQUAL", m_nMaxAggNodes));
    m_pMinAgg->setText(QString::number(m_nMinAggNodes));
    return;
  }
  m_nMinAggNodes = static_cast<int32_t>(nValue);
  Apply();
}

// Mirrors OnMinAggChanged: with 6 candidates and a minimum of 3, the number 7 fails the range and
// 2 fails the comparison with the minimum.
void CNetworksBar::OnMaxAggChanged(const QString& strText) {
  if (strText.isEmpty()) return;
  long long nValue = 0;
  if (!CheckNumber(m_pMaxAgg, strText, 1, CandidateLimit(), nValue)) {
    m_pMaxAgg->setText(QString::number(m_nMaxAggNodes));
    return;
  }
  if (nValue < m_nMinAggNodes) {
    ShowBalloon(m_pMaxAgg, LocalisedText("IDS_INPUTERROR"),
                LocalisedFormat("IDS_GREATEROREQUAL", m_nMinAggNodes));
    m_pMaxAgg->setText(QString::number(m_nMaxAggNodes));
    return;
  }
  m_nMaxAggNodes = static_cast<int32_t>(nValue);
  Apply();
}

void CNetworksBar::OnAllClicked(bool bPressed) {
  if (CNetwork* pNetwork = m_pHost->CurrentNetwork()) {
    // Takes in just the nodes whose mark differs, so pressing the button with nothing to change
    // makes no edit.
    std::vector<int32_t> aChanged;
    for (size_t i = 0; i < pNetwork->NodeCount(); ++i) {
      if (pNetwork->Node(i)->m_bAggregation != bPressed)
        aChanged.push_back(static_cast<int32_t>(i));
    }
    // Rows and markers follow when the host has performed the edit. The positions stay usable
    // afterwards, since setting a mark moves no node in the list.
    if (!aChanged.empty() &&
        m_pHost->PerformEdit(MakeSetAggregation(pNetwork, aChanged, bPressed))) {
      m_pModel->NodesChanged(pNetwork, aChanged);
      if (INetworkMapPage* pMap = m_pHost->PlanningMap()) {
        for (int32_t n : aChanged)
          pMap->SetAggregationStatus(pNetwork->Node(static_cast<size_t>(n))->m_nId, bPressed);
      }
    }
  }
  // The button names what its next press does: once all are marked, it offers none.
  m_pAllButton->setText(LocalisedText(bPressed ? "IDS_BUTTON_NONE" : "IDS_BUTTON_ALL"));
}

// Focus events are handled on the side and still passed on, so the fields behave as usual. An
// opening popup is the one exception among the reasons; switching to another window counts as
// leaving the field.
bool CNetworksBar::eventFilter(QObject* pWatched, QEvent* pEvent) {
  if (pEvent->type() == QEvent::FocusOut) {
    // Opening a context menu is no leaving of the field.
    if (static_cast<QFocusEvent*>(pEvent)->reason() != Qt::PopupFocusReason) {
      if (pWatched == m_pNodeName && m_pNodeName->isEnabled()) {
        OnNodeNameLeft();
      } else if (pWatched == m_pNetworkName) {
        OnNetworkNameLeft();
      } else if (pWatched == m_pSerial) {
        OnSerialLeft();
      }
    }
  } else if (pWatched == m_pTree && pEvent->type() == QEvent::KeyPress) {
    // The key is used up even when nothing can be deleted, so the tree does not act on it.
    if (static_cast<QKeyEvent*>(pEvent)->key() == Qt::Key_Delete) {
      if (CanDelete()) DeleteSelectionAsked();
      return true;
    }
  }
  return QWidget::eventFilter(pWatched, pEvent);
}

// ---------------------------------------------------------------------------
// Delete

bool CNetworksBar::CanDelete() const {
  const std::vector<QModelIndex> aSelected = SelectedItems();
  // Fewer than three rows means the root and at most one network without nodes, so there is
  // nothing to delete.
  if (aSelected.empty() || TreeItemCount() < 3) return false;
  if (aSelected.size() == 1 && CNetworkTreeModel::IsRoot(aSelected.front())) return false;
  return true;
}

void CNetworksBar::OnTreeContextMenu(const QPoint& pos) {
  const QModelIndex index = m_pTree->indexAt(pos);
  if (!index.isValid()) return;
  // The right click selects the row first.
  m_pTree->clearSelection();
  m_pTree->setCurrentIndex(index);
  m_pTree->selectionModel()->select(index, QItemSelectionModel::Select);
  // The same rule as in CanDelete, applied after the click has selected the row, so the selection
  // changes even when no menu opens.
  if (CNetworkTreeModel::IsRoot(index) || TreeItemCount() < 3) return;
  QMenu menu(this);
  QAction* pDelete = menu.addAction(LocalisedText("IDS_NODE_DELETE"));
  pDelete->setData(kDeleteCommand);
  // exec waits for the choice and returns null when the menu is closed without one, so pDelete is
  // matched by a real choice alone.
  if (menu.exec(m_pTree->viewport()->mapToGlobal(pos)) == pDelete) DeleteSelectionAsked();
}

// Takes the network's rows out of the tree and returns the edit for the project without performing
// it; the caller puts it into its group. Null means that the project needs no edit.
std::unique_ptr<CProjectEdit> CNetworksBar::DeleteNetwork(CNetwork* pNetwork) {
  CNetwork* pCurrent = m_pHost->CurrentNetwork();
  const bool bCurrent = pNetwork == pCurrent;
  // Only the shown network's markers go; another network's deletion leaves
  // the map (and the nodes it shows) as they are.
  INetworkMapPage* pMap = m_pHost->PlanningMap();
  if (bCurrent && pMap) pMap->DeleteAllMarkers();
  const QModelIndex index = IndexOf(pNetwork);
  // Judged by the row: of three networks, the one in row 2 is the last. If it is the current one
  // its nodes are deleted, otherwise it stays as it is, while those in rows 0 and 1 are removed
  // whole.
  const bool bLast = !index.isValid() || index.row() == m_pModel->NetworkCount() - 1;
  if (bLast) {
    // The last network of the tree stays; when it is the current one it is
    // emptied.
    if (!bCurrent || pNetwork->m_aNodes.empty()) return nullptr;
    std::vector<int32_t> aAll;
    std::vector<const CNetworkNode*> aNodes;
    for (size_t i = 0; i < pNetwork->NodeCount(); ++i) {
      aNodes.push_back(pNetwork->Node(i));
      aAll.push_back(static_cast<int32_t>(i));
    }
    // The rows go now and the edit follows later; it names every position from 0 to the node count
    // less one.
    m_pModel->RemoveNodes(pNetwork, aNodes);
    return std::make_unique<CDeleteNodesEdit>(pNetwork, std::move(aAll));
  }
  CNetworksMap* pNetworks = m_pHost->Networks();
  RemoveNetworkItems(pNetwork);
  // The host must let go of the network before the edit takes it out of the project.
  if (bCurrent) m_pHost->SetCurrentNetwork(nullptr);
  if (pNetworks == nullptr) return nullptr;
  return std::make_unique<CDeleteNetworkEdit>(pNetworks, pNetwork);
}

bool CNetworksBar::DeleteSelectionAsked() {
  // Metadata typed in by hand is what a slip of the Del key would lose.
  long long nWithData = 0;
  // An entry with an empty value is no data; one filled value is enough for the node to count.
  auto hasData = [](const CNetworkNode* pNode) {
    return std::any_of(pNode->m_metaData.m_mapValues.begin(), pNode->m_metaData.m_mapValues.end(),
                       [](const auto& entry) { return !entry.second.empty(); });
  };
  for (const QModelIndex& index : SelectedItems()) {
    if (CNetworkNode* pNode = NodeOf(index)) {
      nWithData += hasData(pNode) ? 1 : 0;
    } else if (CNetwork* pNetwork = NetworkOf(index)) {
      for (const auto& pMember : pNetwork->m_aNodes)
        nWithData += pMember && hasData(pMember.get()) ? 1 : 0;
    }
  }
  if (nWithData > 0 &&
      !m_pHost->ConfirmDeletion(LocalisedFormat("IDS_ASK_DELETE_METADATA", nWithData)))
    return false;
  // Reached without a question when no selected node holds data. False is returned just when the
  // planner declined, and nothing has been changed then.
  DeleteSelection();
  return true;
}

// Goes in a fixed order: collect nodes with their positions, take away markers and rows, perform
// one edit, then show what is left. The collecting has to come first, because indices go stale as
// rows leave.
void CNetworksBar::DeleteSelection() {
  const std::vector<QModelIndex> aSelected = SelectedItems();
  std::vector<CNetwork*> aNetworks;
  std::vector<std::pair<CNetworkNode*, int>> aNodes;  // with their rows
  for (const QModelIndex& index : aSelected) {
    if (CNetwork* pNetwork = NetworkOf(index)) aNetworks.push_back(pNetwork);
  }
  for (const QModelIndex& index : aSelected) {
    CNetworkNode* pNode = NodeOf(index);
    // A node whose network is selected as well is left out here, since DeleteNetwork takes care of
    // it.
    if (pNode &&
        std::find(aNetworks.begin(), aNetworks.end(), pNode->m_pNetwork) == aNetworks.end()) {
      aNodes.emplace_back(pNode, index.row());
    }
  }
  // The nodes by network, each network's in list order.
  struct SDoomed {
    CNetworkNode* pNode;
    CNetwork* pNetwork;
    int32_t nIndex;
  };
  std::vector<SDoomed> aDoomed;
  for (const auto& [pNode, nRow] : aNodes) {
    CNetwork* pNetwork = pNode->m_pNetwork;
    const int32_t nIndex = pNetwork ? ListIndexOf(*pNetwork, pNode, nRow) : -1;
    // Thrown before a row, marker or edit is touched, so tree and project still agree.
    if (nIndex < 0) throw std::invalid_argument("node is not in its network's list");
    aDoomed.push_back({pNode, pNetwork, nIndex});
  }
  // std::less orders pointers to unrelated objects reliably, which the plain operator does not
  // promise. The positions of each network end up ascending.
  std::sort(aDoomed.begin(), aDoomed.end(), [](const SDoomed& a, const SDoomed& b) {
    if (a.pNetwork != b.pNetwork) return std::less<>()(a.pNetwork, b.pNetwork);
    return a.nIndex < b.nIndex;
  });
  // The whole selection is one edit, taken back by one Undo.
  auto pGroup = std::make_unique<CEditGroup>("IDS_EDIT_DELETE");
  // Reaches further than the quiet block below: selection signals that arise while the host
  // performs the edit are ignored too.
  m_bDeleting = true;
  {
    const SQuiet quiet(m_nQuiet);
    m_pTree->clearSelection();
    m_lastItem = QPersistentModelIndex();
    // A node edit per network, with every position of that network, so
    // that the positions name the nodes as the list stands before; the
    // rows of each network's nodes leave the tree at once.
    std::vector<std::pair<CNetwork*, std::vector<int32_t>>> aByNetwork;
    // Runs in parallel to aByNetwork: the same place in both holds one network's positions and its
    // nodes.
    std::vector<std::vector<const CNetworkNode*>> aRowsByNetwork;
    INetworkMapPage* pMap = m_pHost->PlanningMap();
    for (const SDoomed& doomed : aDoomed) {
      CNetwork* pNetwork = doomed.pNetwork;
      // Markers on the map belong to the shown network.
      if (pMap && pNetwork == m_pHost->CurrentNetwork()) pMap->RemoveMarker(doomed.pNode->m_nId);
      auto it = std::find_if(aByNetwork.begin(), aByNetwork.end(),
                             [pNetwork](const auto& entry) { return entry.first == pNetwork; });
      if (it == aByNetwork.end()) {
        it = aByNetwork.insert(aByNetwork.end(), {pNetwork, {}});
        aRowsByNetwork.emplace_back();
      }
      it->second.push_back(doomed.nIndex);
      aRowsByNetwork[static_cast<size_t>(it - aByNetwork.begin())].push_back(doomed.pNode);
    }
    for (size_t i = 0; i < aByNetwork.size(); ++i)
      m_pModel->RemoveNodes(aByNetwork[i].first, aRowsByNetwork[i]);
    // The edits are made after the rows have gone, but their positions were taken before, when
    // each list was still complete.
    for (auto& [pNetwork, aIndices] : aByNetwork)
      pGroup->Add(std::make_unique<CDeleteNodesEdit>(pNetwork, std::move(aIndices)));
    for (CNetwork* pNetwork : aNetworks) pGroup->Add(DeleteNetwork(pNetwork));
  }
  if (!pGroup->IsEmpty()) {
    // A single piece is performed as it is; otherwise the group makes the whole deletion one step.
    std::unique_ptr<CProjectEdit> pSingle = pGroup->TakeSingle();
    m_pHost->PerformEdit(pSingle ? std::move(pSingle) : std::move(pGroup));
  }
  m_bDeleting = false;
  m_pHost->UpdateAllViews();
  // When the shown network went away, the first remaining network is shown,
  // so that the map never shows markers of a network that is gone.
  if (m_pSelectedNetwork == nullptr && m_pModel->NetworkCount() > 0 && !aNetworks.empty()) {
    // ForgetNetwork left m_pSelectedNetwork null, so selecting the first network also loads its
    // markers and makes it the current one.
    if (CNetwork* pFirst = m_pModel->NetworkOfRow(0)) {
      SelectNetwork(pFirst);
      return;
    }
  }
  // The selection was cleared quietly, so the fields and the mark on the map are brought up to
  // date by hand.
  HandleSelectedItem(QModelIndex(), false);
}

// ---------------------------------------------------------------------------
// Language and fonts

void CNetworksBar::SetLanguage() {
  m_pFindLabel->setText(LocalisedText("IDS_FIND_NODE"));
  // The accessible name is the caption without its colon, as a screen reader would read it out.
  m_pFind->setAccessibleName(LocalisedText("IDS_FIND_NODE").remove(QLatin1Char(':')).trimmed());
  m_pFind->setToolTip(LocalisedText("IDS_TTIP_FIND_NODE"));
  m_pNetworkGroup->setTitle(LocalisedText("IDS_STATIC_NETWORK"));
  m_pNetworkNameLabel->setText(LocalisedText("IDS_TEXTNETORK"));
  m_pNodeGroup->setTitle(LocalisedText("IDS_STATIC_NODE"));
  m_pNodeNameLabel->setText(LocalisedText("IDS_TEXTNODENAME"));
  m_pSerialLabel->setText(LocalisedText("IDS_TEXTSERIENNUMMER"));
  m_pTypeLabel->setText(LocalisedText("IDS_TEXTTYPE"));
  m_pAggregation->setText(LocalisedText("IDS_CHECKAGG"));
  m_pBandLabel->setText(LocalisedText("IDS_STATIC_FREQ"));
  m_pDataRateLabel->setText(LocalisedText("IDS_TEXTDATARATE"));
  m_pMinAggLabel->setText(LocalisedText("IDS_TEXTCOUNTAGGNODEMIN"));
  m_pMaxAggLabel->setText(LocalisedText("IDS_TEXTCOUNTAGGNODEMAX"));
  m_pDataRateUnit->setText(LocalisedText("IDS_UNIT_BITS"));
  m_pApplyButton->setText(LocalisedText("IDS_BTN_OK"));
  m_pAllButton->setText(
      LocalisedText(m_pAllButton->isChecked() ? "IDS_BUTTON_NONE" : "IDS_BUTTON_ALL"));
  SetTitleLine(m_pSelectedNetwork ? ToQ(m_pSelectedNetwork->m_strName) : QString());
  // Before InitialUpdate the root has no text yet; that call sets it and then comes here.
  if (m_bInitialised) m_pModel->SetRootText(LocalisedText("IDS_NETWORKS"));
  // The refill keeps the position, so the chosen type stays the same under its new label.
  FillBuildingTypes(m_pBuildingType->currentIndex());
  // The text is escaped because the tip is rich text, where a character such as < would otherwise
  // start a tag.
  auto tip = [](const char* pszKey) {
    // Rich text wraps; the width keeps tips at about 300 pixels.
    return QStringLiteral("<div style='width:300px'>%1</div>")
        .arg(LocalisedText(pszKey).toHtmlEscaped());
  };
  m_pTree->setToolTip(tip("IDS_TTIP_TREE_NET"));
  m_pNetworkName->setToolTip(tip("IDS_TTIP_NETWORKNAME_NET"));
  m_pNodeName->setToolTip(tip("IDS_TTIP_NODENAME_NET"));
  m_pSerial->setToolTip(tip("IDS_TTIP_SERIAL_NET"));
  m_pBuildingType->setToolTip(tip("IDS_TTIP_COMBOTYPE_NET"));
  m_pAggregation->setToolTip(tip("IDS_TTIP_AGG_NET"));
  m_pBand->setToolTip(tip("IDS_TTIP_BAND_NET"));
  m_pDataRate->setToolTip(tip("IDS_TTIP_DATARATE_NET"));
  m_pMinAgg->setToolTip(tip("IDS_TTIP_MINAGG_NET"));
  m_pMaxAgg->setToolTip(tip("IDS_TTIP_MAXAGG_NET"));
  // Every control is named as its caption or its label reads.
  const std::pair<QWidget*, QLabel*> aLabelled[] = {
      {m_pNetworkName, m_pNetworkNameLabel}, {m_pBand, m_pBandLabel},
      {m_pDataRate, m_pDataRateLabel},       {m_pMinAgg, m_pMinAggLabel},
      {m_pMaxAgg, m_pMaxAggLabel},           {m_pNodeName, m_pNodeNameLabel},
      {m_pSerial, m_pSerialLabel},           {m_pBuildingType, m_pTypeLabel}};
  // Has to come after the labels got their new texts, since it reads them back.
  for (const auto& [pField, pLabel] : aLabelled)
    pField->setAccessibleName(pLabel->text().remove(QLatin1Char(':')).trimmed());
  m_pAggregation->setAccessibleName(m_pAggregation->text());
  m_pTree->setAccessibleName(LocalisedText("IDS_NETWORKS"));
}

void CNetworksBar::SetFonts(const QFont& dialogFont, const QFont& titleFont) {
  // This reaches every widget below the panel, the title among them, so the title's bold font has
  // to be set afterwards.
  for (QWidget* pChild : findChildren<QWidget*>()) pChild->setFont(dialogFont);
  // The title line is a line of the form, in the form's font, bold; the
  // large title font belongs to page captions.
  (void)titleFont;
  QFont title = dialogFont;
  title.setBold(true);
  m_pTitle->setFont(title);
  // The labels' widths depend on the font.
  FitBuildingTypeWidth();
}

// ---------------------------------------------------------------------------
// Undone and redone edits

void CNetworksBar::FollowEdits(CProjectNotifier* pNotifier) {
  // The rows first, so that the panel's own followers below find them
  // changed.
  m_pModel->Follow(pNotifier);
  connect(pNotifier, &CProjectNotifier::nodesChanged, this, &CNetworksBar::ShowChangedNodes);
  // An insertion passes its positions on so that the nodes can be selected; a removal below passes
  // an empty list, which leads to the network instead.
  connect(pNotifier, &CProjectNotifier::nodesInserted, this,
          [this](CNetwork* pNetwork, const std::vector<int32_t>& aIndices) {
            ShowChangedNodeList(pNetwork, aIndices);
          });
  connect(pNotifier, &CProjectNotifier::nodesRemoved, this,
          [this](CNetwork* pNetwork, const std::vector<int32_t>&) {
            ShowChangedNodeList(pNetwork, {});
          });
  connect(pNotifier, &CProjectNotifier::networkChanged, this, &CNetworksBar::ShowChangedNetwork);
  connect(pNotifier, &CProjectNotifier::networkInserted, this, &CNetworksBar::ShowInsertedNetwork);
  connect(pNotifier, &CProjectNotifier::networkRemoved, this, &CNetworksBar::ShowRemovedNetwork);
}

void CNetworksBar::ShowChangedNodes(CNetwork* pNetwork, const std::vector<int32_t>& /*aIndices*/) {
  // The rows' texts followed the notifier already (FollowEdits).
  // Positions, titles and marks of the markers at once; the map stays
  // where the planner looks.
  if (pNetwork == m_pHost->CurrentNetwork()) PlaceMarkers(pNetwork, false);
  // The fields are filled anew, so they show the values after the undo or redo.
  RefreshSelection();
  m_pHost->UpdateAllViews();
}

void CNetworksBar::ShowChangedNodeList(CNetwork* pNetwork, const std::vector<int32_t>& aInserted) {
  // A network without a row has nothing to show here.
  if (!IndexOf(pNetwork).isValid()) return;
  const bool bShown = pNetwork == m_pHost->CurrentNetwork();
  {
    // The rows followed the list already (FollowEdits); the selection starts
    // anew: from the nodes that came back (a deletion undone, a placement
    // redone), else from the network.
    const SQuiet quiet(m_nQuiet);
    m_pTree->clearSelection();
    m_lastItem = QPersistentModelIndex();
  }
  if (bShown) {
    PlaceMarkers(pNetwork, false);
    // With no inserted node to select, as after a removal, the network itself is selected.
    if (!SelectNodesAt(pNetwork, aInserted)) SelectNetwork(pNetwork);
  } else {
    // The nodes of another network came or went: its row is opened, but neither the map nor the
    // current network changes. The selection was cleared quietly, so the fields are cleared by
    // this call.
    ExpandNetwork(pNetwork);
    HandleSelectedItem(QModelIndex(), false);
  }
  m_pHost->UpdateAllViews();
}

void CNetworksBar::ShowChangedNetwork(CNetwork* pNetwork) {
  // The title names the selected network alone; a change of another one leaves it as it is.
  if (pNetwork == m_pSelectedNetwork) SetTitleLine(ToQ(pNetwork->m_strName));
  RefreshSelection();
}

void CNetworksBar::ShowInsertedNetwork(CNetwork* pNetwork) {
  // The model, connected first, has normally added these rows already; both calls then find them
  // and add nothing, and so they do no harm.
  InsertNetworkItem(pNetwork);
  InsertNodeItems(pNetwork);
  // A network that was shown when it was deleted is shown again (and the
  // one shown meanwhile is no longer the active one).
  if (pNetwork->m_bActive) {
    SelectNetwork(pNetwork);
  } else {
    // A network that was not active when it left just gets its row opened; the one shown now
    // stays.
    ExpandNetwork(pNetwork);
  }
  m_pHost->UpdateAllViews();
}

void CNetworksBar::ShowRemovedNetwork(CNetwork* pNetwork) {
  // Asked before anything is taken away, because the current network is reset further down.
  const bool bShown = pNetwork == m_pHost->CurrentNetwork();
  if (bShown) {
    if (INetworkMapPage* pMap = m_pHost->PlanningMap()) pMap->DeleteAllMarkers();
  }
  RemoveNetworkItems(pNetwork);
  if (bShown) {
    // Set to null first, so the host holds no removed network even when none is left. If one
    // remains, SelectNetwork then makes the first of them current and loads its markers.
    m_pHost->SetCurrentNetwork(nullptr);
    if (CNetwork* pFirst = m_pModel->NetworkOfRow(0)) SelectNetwork(pFirst);
  }
  m_pHost->UpdateAllViews();
}

}  // namespace mw
