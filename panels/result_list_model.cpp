/*
 * Holds the result rows and column titles and answers the view's queries from them by position.
 * SetRows swaps the whole table inside one model reset, and Clear is the same step with no rows;
 * SetHeaders replaces the titles on its own. Rows keep the order they were given in, so the list
 * row itself serves as the answer to kRoleResultRow.
 */
#include "panels/result_list_model.h"

#include "panels/ui_text.h"

namespace mw {

CResultListModel::CResultListModel(QObject* pParent) : QAbstractTableModel(pParent) {}

void CResultListModel::SetRows(std::vector<SResultRowText> aRows) {
  beginResetModel();
  m_aRows = std::move(aRows);
  endResetModel();
}

void CResultListModel::Clear() {
  SetRows({});
}

void CResultListModel::SetHeaders(const QStringList& aHeaders) {
  m_aHeaders = aHeaders;
  // The last section is inclusive, so the four columns are announced as 0 to 3.
  emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
}

int CResultListModel::rowCount(const QModelIndex& parent) const {
  // The table is flat: a valid parent is a row, and rows have no children, so a tree view finds no
  // second level.
  return parent.isValid() ? 0 : static_cast<int>(m_aRows.size());
}

int CResultListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant CResultListModel::data(const QModelIndex& index, int nRole) const {
  if (!index.isValid() || index.row() < 0 || static_cast<size_t>(index.row()) >= m_aRows.size())
    return QVariant();
  const SResultRowText& row = m_aRows[static_cast<size_t>(index.row())];
  switch (nRole) {
    case Qt::DisplayRole:
      switch (index.column()) {
        case kColumnNumber:
          return ToQ(row.m_strNumber);
        case kColumnAggregation:
          return ToQ(row.m_strAggregation);
        case kColumnRank:
          return ToQ(row.m_strRank);
        case kColumnScore:
          return ScoreText(row.m_dScore);
        default:
          return QVariant();
      }
    case Qt::TextAlignmentRole:
      // Numbers of one column line up at their last digit.
      if (index.column() == kColumnScore)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
      return QVariant();
    case kRoleResultRow:
      return index.row();
    default:
      return QVariant();
  }
}

QVariant CResultListModel::headerData(int nSection, Qt::Orientation eOrientation, int nRole) const {
  if (eOrientation != Qt::Horizontal || nRole != Qt::DisplayRole) return QVariant();
  // Before SetHeaders has run the title list is empty, and a section without a title gets an empty
  // value.
  if (nSection < 0 || nSection >= m_aHeaders.size()) return QVariant();
  return m_aHeaders[nSection];
}

Qt::ItemFlags CResultListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace mw
