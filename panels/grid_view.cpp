#include "panels/grid_view.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "model/metadata_rules.h"
#include "model/network.h"
#include "panels/edit_field_menu.h"
#include "panels/metadata_view.h"
#include "panels/ui_text.h"

namespace mw {

// Takes an edited text into the record, or refuses it (the Name column's
// format check): a refused text never reaches the cell, which keeps its old
// text.
class CNameFormatDelegate : public QStyledItemDelegate {
 public:
  CNameFormatDelegate(CGridView* pView) : QStyledItemDelegate(pView), m_pView(pView) {}
  void setModelData(QWidget* pEditor, QAbstractItemModel* pModel,
                    const QModelIndex& index) const override {
    auto* pEdit = qobject_cast<QLineEdit*>(pEditor);
    if (pEdit == nullptr) {
      QStyledItemDelegate::setModelData(pEditor, pModel, index);
      return;
    }
    if (pEdit->text() == index.data(Qt::EditRole).toString()) return;  // unchanged
    if (m_pView->ColumnKey(index.column()) == kMetaName &&
        !IsMetaNameFormat(FromQ(pEdit->text()))) {
      m_pView->ReportNameFormat();
      return;
    }
    QStyledItemDelegate::setModelData(pEditor, pModel, index);
  }

 private:
  CGridView* m_pView;
};

CGridView::CGridView(IMetaDataHost* pHost, QWidget* pParent) : QWidget(pParent), m_pHost(pHost) {
  setObjectName(QStringLiteral("CGridView"));
  auto* pLayout = new QVBoxLayout(this);
  pLayout->setContentsMargins(6, 4, 6, 4);
  m_pTitle = new QLabel(this);
  m_pTitle->setObjectName(ControlName(kTitleLine));
  pLayout->addWidget(m_pTitle);
  m_pGrid = new QTableWidget(this);
  m_pGrid->setObjectName(ControlName(kGrid));
  m_pGrid->setItemDelegate(new CNameFormatDelegate(this));
  m_pGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  m_pGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
  m_pGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  // Every row is one line high (no word wrap): measuring rows by their
  // contents costs a pass over every cell of the grid at each change, which
  // froze the window for minutes with a few hundred nodes.
  m_pGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  m_pGrid->setWordWrap(false);
  // Tab leaves the grid for the next control; the arrow keys walk the cells.
  m_pGrid->setTabKeyNavigation(false);
  pLayout->addWidget(m_pGrid, 1);
  connect(m_pGrid, &QTableWidget::itemChanged, this, &CGridView::OnItemChanged);
  connect(m_pGrid, &QWidget::customContextMenuRequested, this, &CGridView::OnContextMenu);
  SetLanguage();
}

std::string CGridView::ColumnKey(int nColumn) const {
  const QTableWidgetItem* pHeader = m_pGrid->horizontalHeaderItem(nColumn);
  return pHeader ? FromQ(pHeader->data(kRoleKey).toString()) : std::string();
}

CNetworkNode* CGridView::RowNode(int nRow) const {
  const QTableWidgetItem* pHeader = m_pGrid->verticalHeaderItem(nRow);
  return pHeader ? reinterpret_cast<CNetworkNode*>(pHeader->data(kRoleNode).value<quintptr>())
                 : nullptr;
}

void CGridView::ShowNetwork(CNetwork* pNetwork) {
  m_bFilling = true;
  m_pNetwork = pNetwork;
  m_pGrid->clear();
  m_pGrid->setRowCount(0);
  m_pGrid->setColumnCount(0);
  std::vector<CNetworkNode*> aNodes;
  if (pNetwork != nullptr) {
    for (const auto& pNode : pNetwork->m_aNodes) {
      if (pNode) aNodes.push_back(pNode.get());
    }
  }
  if (aNodes.empty()) {
    m_bFilling = false;
    return;
  }
  // The columns are the keys of the first node's record. Every cell shows
  // the value of its column's key, so that what a cell shows is what an
  // edit of it writes; a key that a node's record does not list stays an
  // empty cell and is written only when the planner edits it.
  const std::vector<std::string> aKeys = aNodes.front()->m_metaData.m_aKeyOrder;
  m_pGrid->setUpdatesEnabled(false);
  m_pGrid->setColumnCount(static_cast<int>(aKeys.size()));
  m_pGrid->setRowCount(static_cast<int>(aNodes.size()));
  for (int c = 0; c < static_cast<int>(aKeys.size()); ++c) {
    auto* pHeader = new QTableWidgetItem;
    pHeader->setData(kRoleKey, ToQ(aKeys[static_cast<size_t>(c)]));
    m_pGrid->setHorizontalHeaderItem(c, pHeader);
  }
  for (int r = 0; r < static_cast<int>(aNodes.size()); ++r) {
    CNetworkNode* pNode = aNodes[static_cast<size_t>(r)];
    const QVariant node = QVariant::fromValue(reinterpret_cast<quintptr>(pNode));
    auto* pRowHeader = new QTableWidgetItem(ToQ(pNode->m_strName));
    pRowHeader->setData(kRoleNode, node);
    m_pGrid->setVerticalHeaderItem(r, pRowHeader);
    const std::vector<std::string>& aOwn = pNode->m_metaData.m_aKeyOrder;
    for (int c = 0; c < static_cast<int>(aKeys.size()); ++c) {
      const std::string& strKey = aKeys[static_cast<size_t>(c)];
      const bool bListed = std::find(aOwn.begin(), aOwn.end(), strKey) != aOwn.end();
      const std::string strValue = bListed ? pNode->m_metaData.GetValue(strKey) : std::string();
      auto* pItem = new QTableWidgetItem;
      pItem->setData(kRoleNode, node);
      if (strKey == kMetaActive) {
        pItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        pItem->setCheckState(IsMetaActive(strValue) ? Qt::Checked : Qt::Unchecked);
      } else {
        pItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        pItem->setText(ToQ(strValue));
        pItem->setToolTip(ToQ(strValue));
      }
      m_pGrid->setItem(r, c, pItem);
    }
  }
  SetLanguage();
  m_pGrid->verticalHeader()->setDefaultSectionSize(m_pGrid->fontMetrics().height() + 8);
  m_pGrid->setUpdatesEnabled(true);
  m_bFilling = false;
}

bool CGridView::StoreCell(int nRow, int nColumn, const QString& strText) {
  CNetworkNode* pNode = RowNode(nRow);
  const std::string strKey = ColumnKey(nColumn);
  if (pNode == nullptr || strKey.empty() || !m_pHost->IsNodeInProject(pNode)) return false;
  if (strKey == kMetaName && !IsMetaNameFormat(FromQ(strText))) {
    ReportNameFormat();
    return false;
  }
  const std::string strValue = FromQ(strText);
  const bool bListed =
      std::find(pNode->m_metaData.m_aKeyOrder.begin(), pNode->m_metaData.m_aKeyOrder.end(),
                strKey) != pNode->m_metaData.m_aKeyOrder.end();
  if (bListed && pNode->m_metaData.GetValue(strKey) == strValue) return true;
  CMetaDataOb record = pNode->m_metaData;
  record.SetValue(strKey, strValue);
  m_pHost->EditMetaData(pNode, record);
  return true;
}

void CGridView::OnItemChanged(QTableWidgetItem* pItem) {
  if (m_bFilling) return;
  if (pItem->flags() & Qt::ItemIsUserCheckable) {
    StoreCell(pItem->row(), pItem->column(),
              ToQ(MetaActiveValue(pItem->checkState() == Qt::Checked)));
    return;
  }
  if (StoreCell(pItem->row(), pItem->column(), pItem->text())) {
    const QSignalBlocker block(m_pGrid);
    pItem->setToolTip(pItem->text());
  }
}

void CGridView::ReportNameFormat() {
  // Shown once the editor has closed, so that the message box does not
  // end the editing a second time.
  QMetaObject::invokeMethod(
      this, [this] { m_pHost->ShowMetaDataMessage(LocalisedText("IDS_ERR_NAMEFORMAT")); },
      Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------
// Context menu

void CGridView::CopySelection() {
  const QList<QTableWidgetItem*> aItems = m_pGrid->selectedItems();
  if (aItems.isEmpty()) return;
  std::map<int, std::map<int, QString>> rows;
  for (const QTableWidgetItem* pItem : aItems) {
    rows[pItem->row()][pItem->column()] =
        (pItem->flags() & Qt::ItemIsUserCheckable)
            ? ToQ(MetaActiveValue(pItem->checkState() == Qt::Checked))
            : pItem->text();
  }
  QStringList aLines;
  for (const auto& [nRow, cells] : rows) {
    QStringList aCells;
    for (const auto& [nColumn, strText] : cells) aCells << strText;
    aLines << aCells.join(QLatin1Char('\t'));
  }
  QApplication::clipboard()->setText(aLines.join(QLatin1Char('\n')));
}

void CGridView::CutSelection() {
  CopySelection();
  bool bRefused = false;
  for (QTableWidgetItem* pItem : m_pGrid->selectedItems()) {
    if (pItem->flags() & Qt::ItemIsUserCheckable) continue;
    // An empty name has no comma: the Name column keeps its text.
    if (ColumnKey(pItem->column()) == kMetaName) {
      bRefused = true;
      continue;
    }
    pItem->setText(QString());  // stored by OnItemChanged
  }
  if (bRefused) ReportNameFormat();
}

void CGridView::OnContextMenu(const QPoint& pos) {
  QMenu menu(this);
  const bool bSelection = !m_pGrid->selectedItems().isEmpty();
  QAction* pCopy = menu.addAction(EditMenuCaption(LoadLocalisedString(std::string("EDIT_COPY"))));
  QAction* pCut = menu.addAction(EditMenuCaption(LoadLocalisedString(std::string("EDIT_CUT"))));
  // Paste has no meaning for the grid's cells; it is offered and does nothing.
  menu.addAction(EditMenuCaption(LoadLocalisedString(std::string("EDIT_PASTE"))));
  pCopy->setEnabled(bSelection);
  pCut->setEnabled(bSelection);
  QAction* pChosen = menu.exec(m_pGrid->viewport()->mapToGlobal(pos));
  if (pChosen == pCopy) {
    CopySelection();
  } else if (pChosen == pCut) {
    CutSelection();
  }
}

// ---------------------------------------------------------------------------
// Language

void CGridView::SetLanguage() {
  m_pTitle->setText(LocalisedText("IDS_STATIC_TITLE"));
  m_pGrid->setAccessibleName(m_pTitle->text());
  for (int c = 0; c < m_pGrid->columnCount(); ++c) {
    QTableWidgetItem* pHeader = m_pGrid->horizontalHeaderItem(c);
    if (pHeader == nullptr) continue;
    bool bOk = false;
    const int nResource = pHeader->data(kRoleKey).toString().toInt(&bOk);
    // A key that is no string resource (a foreign file) heads its column
    // with the key itself.
    std::string strTitle;
    if (bOk && LoadLocalisedString(strTitle, nResource) != 0) {
      pHeader->setText(ToQ(strTitle));
    } else {
      pHeader->setText(pHeader->data(kRoleKey).toString());
    }
  }
  // Stretched columns share the width equally; none becomes narrower than
  // the widest heading, so every heading reads whole and a narrow window
  // scrolls the grid sideways instead of clipping "Station address".
  QHeaderView* pColumns = m_pGrid->horizontalHeader();
  int nWidest = 0;
  for (int c = 0; c < m_pGrid->columnCount(); ++c) {
    nWidest = std::max(nWidest, pColumns->sectionSizeHint(c));
  }
  if (nWidest > 0) pColumns->setMinimumSectionSize(nWidest);
}

}  // namespace mw
