/*
 * Presents the metadata records of a network's nodes as a table and writes edited cells back
 * through the host. The model holds node ids, column keys and headings but no cell values; these
 * are read from the node on each request, with NodeAt leading from a row to its node. When the
 * notifier or Refresh reports a change, a differing key order in the first node resets the model,
 * and otherwise SyncRows turns the difference in ids into row removals and insertions. Edits from
 * setData and from direct callers meet in StoreCell, which checks them and passes a changed copy
 * of the record to the host.
 */
#include "panels/metadata_table_model.h"

#include <algorithm>
#include <unordered_set>

#include "model/metadata_rules.h"
#include "panels/metadata_view.h"
#include "panels/project_notifier.h"
#include "panels/ui_text.h"

namespace mw {

CMetaDataTableModel::CMetaDataTableModel(IMetaDataHost* pHost, QObject* pParent)
    : QAbstractTableModel(pParent), m_pHost(pHost) {}

// Also called with the network already shown, as the way to rebuild rows and columns when single
// row changes cannot describe what happened. Keys that only later nodes have get no column.
void CMetaDataTableModel::ShowNetwork(CNetwork* pNetwork) {
  beginResetModel();
  m_pNetwork = pNetwork;
  m_aKeys.clear();
  m_aRowIds.clear();
  if (pNetwork != nullptr) {
    for (const auto& pNode : pNetwork->m_aNodes) {
      // A null entry gets no row, so behind one the row number is smaller than the position in the
      // list.
      if (!pNode) continue;
      // The columns are the keys of the first node's record.
      if (m_aRowIds.empty()) m_aKeys = pNode->m_metaData.m_aKeyOrder;
      m_aRowIds.push_back(pNode->m_nId);
    }
  }
  // The headings exist before the views hear of the reset: the grid sizes
  // its columns by them then.
  FillHeadings();
  endResetModel();
}

// Without columns the last section would be -1, which is no valid range to announce.
void CMetaDataTableModel::SetLanguage() {
  FillHeadings();
  if (!m_aKeys.empty())
    emit headerDataChanged(Qt::Horizontal, 0, static_cast<int>(m_aKeys.size()) - 1);
}

// Must run after every change of m_aKeys, as headerData indexes the headings by the key's
// position. The key "17" is looked up as string resource 17.
void CMetaDataTableModel::FillHeadings() {
  m_aHeadings.assign(m_aKeys.size(), QString());
  for (size_t c = 0; c < m_aKeys.size(); ++c) {
    bool bOk = false;
    const QString strKey = ToQ(m_aKeys[c]);
    const int nResource = strKey.toInt(&bOk);
    // A key that is no string resource (a foreign file) heads its column
    // with the key itself.
    std::string strTitle;
    m_aHeadings[c] = bOk && LoadLocalisedString(strTitle, nResource) != 0 ? ToQ(strTitle) : strKey;
  }
}

// The order of the keys counts, not just the set. When no node is left, the columns are stale only
// if some are still shown. When there are nodes but no rows, the network was empty before and is
// shown anew.
bool CMetaDataTableModel::ColumnsStale() const {
  if (m_pNetwork == nullptr) return false;
  const CNetworkNode* pFirst = nullptr;
  for (const auto& pNode : m_pNetwork->m_aNodes) {
    if (pNode) {
      pFirst = pNode.get();
      break;
    }
  }
  if (pFirst == nullptr) return !m_aKeys.empty();
  return pFirst->m_metaData.m_aKeyOrder != m_aKeys || m_aRowIds.empty();
}

// What changed is unknown here, so every row heading and cell is announced. The counts are taken
// after SyncRows, which may have changed them.
void CMetaDataTableModel::Refresh() {
  if (ColumnsStale()) {
    ShowNetwork(m_pNetwork);
    return;
  }
  SyncRows();
  if (m_aRowIds.empty()) return;
  const int nLast = static_cast<int>(m_aRowIds.size()) - 1;
  emit headerDataChanged(Qt::Vertical, 0, nLast);
  if (!m_aKeys.empty())
    emit dataChanged(index(0, 0), index(nLast, static_cast<int>(m_aKeys.size()) - 1));
}

// Expects columns that are not stale. Shown ids 1 2 3 4 against a list of 1 4 5: rows 1 to 2 are
// removed as one block, leaving 1 4, and then 5 is inserted as row 2. Views keep selection and
// scroll position better this way than through a reset.
void CMetaDataTableModel::SyncRows() {
  if (m_pNetwork == nullptr) return;
  std::vector<NodeId> aNow;
  aNow.reserve(m_pNetwork->NodeCount());
  for (const auto& pNode : m_pNetwork->m_aNodes) {
    if (pNode) aNow.push_back(pNode->m_nId);
  }
  if (aNow == m_aRowIds) return;
  // Rows of nodes that left, from the back, neighbouring rows as one removal.
  const std::unordered_set<NodeId> now(aNow.begin(), aNow.end());
  // Going from the back keeps the numbers of the rows still to be examined valid after a removal.
  for (int r = static_cast<int>(m_aRowIds.size()) - 1; r >= 0;) {
    if (now.count(m_aRowIds[static_cast<size_t>(r)]) > 0) {
      --r;
      continue;
    }
    int nFirst = r;
    while (nFirst > 0 && now.count(m_aRowIds[static_cast<size_t>(nFirst) - 1]) == 0) --nFirst;
    // The ids change only between the begin and end calls; views and proxies rely on the row count
    // changing there and nowhere else.
    beginRemoveRows(QModelIndex(), nFirst, r);
    m_aRowIds.erase(m_aRowIds.begin() + nFirst, m_aRowIds.begin() + r + 1);
    endRemoveRows();
    r = nFirst - 1;
  }
  // Rows of nodes that entered, at their place in the list.
  const std::unordered_set<NodeId> shown(m_aRowIds.begin(), m_aRowIds.end());
  size_t nRow = 0;
  for (size_t i = 0; i < aNow.size();) {
    if (shown.count(aNow[i]) > 0) {
      // Shown 1 2 3 against a list of 2 1 3 ends here at once, as row 0 holds 1 and not 2.
      if (nRow >= m_aRowIds.size() || m_aRowIds[nRow] != aNow[i]) {
        // The nodes that stayed are in another order: no row change
        // describes that.
        ShowNetwork(m_pNetwork);
        return;
      }
      ++nRow;
      ++i;
      continue;
    }
    size_t nEnd = i;
    while (nEnd < aNow.size() && shown.count(aNow[nEnd]) == 0) ++nEnd;
    // The last row is inclusive: with nRow 2, i 2 and nEnd 4 the rows 2 to 3 are announced for two
    // new nodes.
    beginInsertRows(QModelIndex(), static_cast<int>(nRow), static_cast<int>(nRow + nEnd - i) - 1);
    m_aRowIds.insert(m_aRowIds.begin() + static_cast<std::ptrdiff_t>(nRow), aNow.begin() + i,
                     aNow.begin() + nEnd);
    endInsertRows();
    nRow += nEnd - i;
    i = nEnd;
  }
}

// Call it once per notifier, since a second call connects each handler again. The indices sent
// with insertions and removals are not used; SyncRows finds the difference from the ids.
void CMetaDataTableModel::Follow(CProjectNotifier* pNotifier) {
  connect(pNotifier, &CProjectNotifier::nodesChanged, this, &CMetaDataTableModel::OnNodesChanged);
  connect(pNotifier, &CProjectNotifier::nodesInserted, this,
          [this](CNetwork* pNetwork, const std::vector<int32_t>&) { OnNodeListChanged(pNetwork); });
  connect(pNotifier, &CProjectNotifier::nodesRemoved, this,
          [this](CNetwork* pNetwork, const std::vector<int32_t>&) { OnNodeListChanged(pNetwork); });
  // A network that left the project is owned by its edit and may be
  // destroyed with it: the model lets go of it at once.
  connect(pNotifier, &CProjectNotifier::networkRemoved, this, [this](CNetwork* pNetwork) {
    if (pNetwork == m_pNetwork) ShowNetwork(nullptr);
  });
}

// A node entering or leaving at the front can change which record defines the columns, so these
// are checked before the rows.
void CMetaDataTableModel::OnNodeListChanged(CNetwork* pNetwork) {
  if (pNetwork != m_pNetwork) return;
  if (ColumnsStale()) {
    ShowNetwork(m_pNetwork);
  } else {
    SyncRows();
  }
}

void CMetaDataTableModel::OnNodesChanged(CNetwork* pNetwork, const std::vector<int32_t>& aIndices) {
  if (pNetwork != m_pNetwork || aIndices.empty()) return;
  if (ColumnsStale()) {
    ShowNetwork(m_pNetwork);
    return;
  }
  // The rows must match the list before the indices are used as row numbers.
  SyncRows();
  // One range covers all indices: 7, 2 and 5 announce rows 2 to 7, or 2 to 5 if there are only six
  // rows. Unchanged rows in between are merely read again.
  const auto [itMin, itMax] = std::minmax_element(aIndices.begin(), aIndices.end());
  const int nCount = rowCount();
  const int nFirst = std::max(0, *itMin);
  const int nLast = std::min(nCount - 1, *itMax);
  if (nFirst > nLast) return;
  emit headerDataChanged(Qt::Vertical, nFirst, nLast);
  if (!m_aKeys.empty())
    emit dataChanged(index(nFirst, 0), index(nLast, static_cast<int>(m_aKeys.size()) - 1));
}

// The empty result for a column out of range is what StoreCell relies on to refuse it.
std::string CMetaDataTableModel::Key(int nColumn) const {
  if (nColumn < 0 || static_cast<size_t>(nColumn) >= m_aKeys.size()) return {};
  return m_aKeys[static_cast<size_t>(nColumn)];
}

// Ids 10 11 12 are shown and node 10 has just left: position 1 now holds 12, so the id comparison
// fails for row 1 and the search by id finds 11 at position 0. A node that is gone gives nullptr.
CNetworkNode* CMetaDataTableModel::NodeAt(int nRow) const {
  if (m_pNetwork == nullptr || nRow < 0 || static_cast<size_t>(nRow) >= m_aRowIds.size())
    return nullptr;
  const NodeId nId = m_aRowIds[static_cast<size_t>(nRow)];
  // The row's position in the list, unless nodes before it entered or left
  // and the rows have not followed yet.
  const size_t nAt = static_cast<size_t>(nRow);
  if (nAt < m_pNetwork->NodeCount()) {
    CNetworkNode* pNode = m_pNetwork->Node(nAt);
    if (pNode != nullptr && pNode->m_nId == nId) return pNode;
  }
  const int32_t nIndex = m_pNetwork->IndexOfNodeId(nId);
  return nIndex < 0 ? nullptr : m_pNetwork->Node(static_cast<size_t>(nIndex));
}

// The columns come from the first node, so another node's record may lack the key; its cell is
// then empty.
std::string CMetaDataTableModel::CellValue(const CNetworkNode& node, const std::string& strKey) {
  const std::vector<std::string>& aOwn = node.m_metaData.m_aKeyOrder;
  return std::find(aOwn.begin(), aOwn.end(), strKey) != aOwn.end()
             ? node.m_metaData.GetValue(strKey)
             : std::string();
}

// A valid parent is a cell, and cells of a flat table have no children.
int CMetaDataTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_aRowIds.size());
}

int CMetaDataTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_aKeys.size());
}

// The check box column answers only the check state, the others only their text roles.
// CGridView::CopySelection tells the two kinds apart by whether a check state is there.
QVariant CMetaDataTableModel::data(const QModelIndex& index, int nRole) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return {};
  const CNetworkNode* pNode = NodeAt(index.row());
  if (pNode == nullptr) return {};
  const std::string& strKey = m_aKeys[static_cast<size_t>(index.column())];
  if (strKey == kMetaActive) {
    if (nRole != Qt::CheckStateRole) return {};
    return IsMetaActive(CellValue(*pNode, strKey)) ? Qt::Checked : Qt::Unchecked;
  }
  switch (nRole) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole:
      return ToQ(CellValue(*pNode, strKey));
    default:
      return {};
  }
}

QVariant CMetaDataTableModel::headerData(int nSection, Qt::Orientation eOrientation,
                                         int nRole) const {
  if (nSection < 0) return {};
  if (eOrientation == Qt::Horizontal) {
    if (static_cast<size_t>(nSection) >= m_aKeys.size()) return {};
    if (nRole == Qt::DisplayRole) return m_aHeadings[static_cast<size_t>(nSection)];
    if (nRole == kRoleKey) return ToQ(m_aKeys[static_cast<size_t>(nSection)]);
    return {};
  }
  if (static_cast<size_t>(nSection) >= m_aRowIds.size()) return {};
  if (nRole == kRoleNodeId)
    return QVariant::fromValue<qulonglong>(m_aRowIds[static_cast<size_t>(nSection)]);
  if (nRole != Qt::DisplayRole) return {};
  const CNetworkNode* pNode = NodeAt(nSection);
  return pNode ? ToQ(pNode->m_strName) : QVariant();
}

// The check box column is not editable, so no text editor opens on it. CGridView::CutSelection
// skips cells by the checkable flag.
Qt::ItemFlags CMetaDataTableModel::flags(const QModelIndex& index) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return Qt::NoItemFlags;
  if (m_aKeys[static_cast<size_t>(index.column())] == kMetaActive)
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

// Each kind of column accepts one role. Any check state other than Qt::Checked is stored as not
// active.
bool CMetaDataTableModel::setData(const QModelIndex& index, const QVariant& value, int nRole) {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return false;
  const bool bCheck = m_aKeys[static_cast<size_t>(index.column())] == kMetaActive;
  if (bCheck && nRole == Qt::CheckStateRole) {
    return StoreCell(index.row(), index.column(),
                     MetaActiveValue(value.toInt() == static_cast<int>(Qt::Checked)));
  }
  if (!bCheck && nRole == Qt::EditRole)
    return StoreCell(index.row(), index.column(), FromQ(value.toString()));
  return false;
}

// True means that the record holds the value, even if it did before and no edit was made. False
// means that nothing was stored.
bool CMetaDataTableModel::StoreCell(int nRow, int nColumn, const std::string& strValue) {
  CNetworkNode* pNode = NodeAt(nRow);
  const std::string strKey = Key(nColumn);
  if (pNode == nullptr || strKey.empty() || !m_pHost->IsNodeInProject(pNode)) return false;
  // Direct callers do not pass through the grid's delegate, so the format is checked here too.
  if (strKey == kMetaName && !IsMetaNameFormat(strValue)) {
    emit nameRefused();
    return false;
  }
  const std::vector<std::string>& aOwn = pNode->m_metaData.m_aKeyOrder;
  // An unlisted key shows as an empty cell but is not the same as a stored empty value, so storing
  // empty text there still goes to the host.
  const bool bListed = std::find(aOwn.begin(), aOwn.end(), strKey) != aOwn.end();
  if (bListed && pNode->m_metaData.GetValue(strKey) == strValue) return true;
  // A copy is changed so that the node still has its old record when the host is called.
  CMetaDataOb record = pNode->m_metaData;
  record.SetValue(strKey, strValue);
  m_pHost->EditMetaData(pNode, record);
  // The edit's first application is shown here; undo and redo come
  // through the notifier. A key that the first record gained becomes a
  // column at the next refresh, not while the cell's editor is closing.
  emit dataChanged(index(nRow, 0), index(nRow, static_cast<int>(m_aKeys.size()) - 1));
  return true;
}

}  // namespace mw
