#include "panels/grid_view.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "model/metadata_rules.h"
#include "model/network.h"
#include "panels/edit_field_menu.h"
#include "panels/metadata_table_model.h"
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
  m_pModel = new CMetaDataTableModel(pHost, this);
  m_pGrid = new QTableView(this);
  m_pGrid->setObjectName(ControlName(kGrid));
  m_pGrid->setModel(m_pModel);
  m_pGrid->setItemDelegate(new CNameFormatDelegate(this));
  m_pGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  m_pGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
  m_pGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  // Every row is one line high (no word wrap): measuring rows by their
  // contents costs a pass over every cell of the grid at each change, which
  // froze the window for minutes with a few hundred nodes.
  m_pGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  m_pGrid->verticalHeader()->setDefaultSectionSize(m_pGrid->fontMetrics().height() + 8);
  m_pGrid->setWordWrap(false);
  // Tab leaves the grid for the next control; the arrow keys walk the cells.
  m_pGrid->setTabKeyNavigation(false);
  pLayout->addWidget(m_pGrid, 1);
  connect(m_pGrid, &QWidget::customContextMenuRequested, this, &CGridView::OnContextMenu);
  connect(m_pModel, &CMetaDataTableModel::nameRefused, this, &CGridView::ReportNameFormat);
  // New columns (another network, a new first record) get their widths.
  connect(m_pModel, &QAbstractItemModel::modelReset, this, &CGridView::FitHeadings);
  SetLanguage();
}

std::string CGridView::ColumnKey(int nColumn) const {
  return m_pModel->Key(nColumn);
}

CNetworkNode* CGridView::RowNode(int nRow) const {
  return m_pModel->NodeAt(nRow);
}

CNetwork* CGridView::Network() const {
  return m_pModel->Network();
}

void CGridView::ShowNetwork(CNetwork* pNetwork) {
  m_pModel->ShowNetwork(pNetwork);
}

void CGridView::Refresh() {
  m_pModel->Refresh();
}

void CGridView::Follow(CProjectNotifier* pNotifier) {
  m_pModel->Follow(pNotifier);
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
  const QModelIndexList aCells = m_pGrid->selectionModel()->selectedIndexes();
  if (aCells.isEmpty()) return;
  std::map<int, std::map<int, QString>> rows;
  for (const QModelIndex& cell : aCells) {
    const QVariant check = cell.data(Qt::CheckStateRole);
    rows[cell.row()][cell.column()] =
        check.isValid() ? ToQ(MetaActiveValue(check.toInt() == static_cast<int>(Qt::Checked)))
                        : cell.data().toString();
  }
  QStringList aLines;
  for (const auto& [nRow, cells] : rows) {
    QStringList aRow;
    for (const auto& [nColumn, strText] : cells) aRow << strText;
    aLines << aRow.join(QLatin1Char('\t'));
  }
  QApplication::clipboard()->setText(aLines.join(QLatin1Char('\n')));
}

void CGridView::CutSelection() {
  CopySelection();
  bool bRefused = false;
  for (const QModelIndex& cell : m_pGrid->selectionModel()->selectedIndexes()) {
    if (m_pModel->flags(cell) & Qt::ItemIsUserCheckable) continue;
    // An empty name has no comma: the Name column keeps its text.
    if (ColumnKey(cell.column()) == kMetaName) {
      bRefused = true;
      continue;
    }
    m_pModel->StoreCell(cell.row(), cell.column(), std::string());
  }
  if (bRefused) ReportNameFormat();
}

void CGridView::OnContextMenu(const QPoint& pos) {
  QMenu menu(this);
  const bool bSelection = m_pGrid->selectionModel()->hasSelection();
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
  m_pModel->SetLanguage();
  FitHeadings();
}

void CGridView::FitHeadings() {
  // Stretched columns share the width equally; none becomes narrower than
  // the widest heading, so every heading reads whole and a narrow window
  // scrolls the grid sideways instead of clipping "Station address".
  QHeaderView* pColumns = m_pGrid->horizontalHeader();
  int nWidest = 0;
  for (int c = 0; c < m_pModel->columnCount(); ++c) {
    nWidest = std::max(nWidest, pColumns->sectionSizeHint(c));
  }
  if (nWidest > 0) pColumns->setMinimumSectionSize(nWidest);
}

}  // namespace mw
