/*
 * Presents the project's networks and nodes to Qt views as three levels: one root, its networks,
 * and their nodes. An index tells its level by its internal pointer: null for the root, the
 * address of m_rootTag for a network, and the network's SNetworkRows for a node. Direct calls and
 * notifier signals lead to the same few row changes, which sit between Qt's begin and end calls
 * and keep aNodes, rowOf and nValidRows in step. Lookups go through maps, and row numbers made
 * stale by a change are put right by the next lookup that needs them. A node must still exist when
 * RemoveNodeRows takes its row, because its id is read there.
 */
#include "panels/network_tree_model.h"

#include <algorithm>
#include <unordered_set>

#include "panels/project_notifier.h"
#include "panels/ui_text.h"

namespace mw {

CNetworkTreeModel::CNetworkTreeModel(QObject* pParent) : QAbstractItemModel(pParent) {}

CNetworkTreeModel::~CNetworkTreeModel() = default;

void CNetworkTreeModel::SetRootText(const QString& strText) {
  if (strText == m_strRootText) return;
  m_strRootText = strText;
  const QModelIndex root = RootIndex();
  emit dataChanged(root, root, {Qt::DisplayRole});
}

// The null pointer is the root's mark and IsRoot tests for it, so no other row may be created with
// a null pointer.
QModelIndex CNetworkTreeModel::RootIndex() const {
  return createIndex(0, 0, nullptr);
}

bool CNetworkTreeModel::IsRoot(const QModelIndex& index) {
  return index.isValid() && index.internalPointer() == nullptr;
}

// An unknown network gives null, and so does a null pointer, because AddNetwork refuses to enter
// one. The record stays at its address while m_aNetworks grows, which matters because node indices
// carry that address.
CNetworkTreeModel::SNetworkRows* CNetworkTreeModel::RowsOf(const CNetwork* pNetwork) const {
  const auto it = m_networkRows.find(pNetwork);
  return it == m_networkRows.end() ? nullptr : it->second;
}

// Gives the node's row, or -1 when it has none. A stale number is never below nValidRows, so a
// smaller one can be trusted as it stands. Example: removing rows 2 and 3 of 10 sets nValidRows to
// 2; asking for the node stored as row 5 renumbers rows 2 to 7 and returns 3, while a node stored
// as row 1 is answered at once.
int CNetworkTreeModel::RowOfNode(const SNetworkRows& rows, NodeId nId) const {
  const auto it = rows.rowOf.find(nId);
  if (it == rows.rowOf.end()) return -1;
  if (it->second < rows.nValidRows) return it->second;
  // Rows were inserted or removed in front of this one: the positions from
  // the first changed row on are numbered anew, once for all lookups after.
  const int nCount = static_cast<int>(rows.aNodes.size());
  for (int i = rows.nValidRows; i < nCount; ++i) rows.rowOf[rows.aNodes[i]->m_nId] = i;
  rows.nValidRows = nCount;
  return rows.rowOf.find(nId)->second;
}

// Just the address of m_rootTag counts, not its value; the row number tells which network is
// meant.
QModelIndex CNetworkTreeModel::NetworkIndex(const SNetworkRows& rows) const {
  return createIndex(rows.nRow, 0, &m_rootTag);
}

QModelIndex CNetworkTreeModel::IndexOf(const CNetwork* pNetwork) const {
  const SNetworkRows* pRows = RowsOf(pNetwork);
  return pRows ? NetworkIndex(*pRows) : QModelIndex();
}

// The search goes by the node's id within its network's record. That record becomes the index's
// pointer, so parent() reaches the network row without a search.
QModelIndex CNetworkTreeModel::IndexOf(const CNetworkNode* pNode) const {
  if (pNode == nullptr) return {};
  const SNetworkRows* pRows = RowsOf(pNode->m_pNetwork);
  if (pRows == nullptr) return {};
  const int nRow = RowOfNode(*pRows, pNode->m_nId);
  if (nRow < 0) return {};
  return createIndex(nRow, 0, pRows);
}

CNetwork* CNetworkTreeModel::NetworkAt(const QModelIndex& index) const {
  if (!index.isValid() || index.internalPointer() != &m_rootTag) return nullptr;
  return NetworkOfRow(index.row());
}

CNetworkNode* CNetworkTreeModel::NodeAt(const QModelIndex& index) const {
  if (!index.isValid() || index.internalPointer() == nullptr ||
      index.internalPointer() == &m_rootTag)
    return nullptr;
  // The cast holds because the null pointer and the root tag, which mark the other two levels, are
  // ruled out above.
  const auto* pRows = static_cast<const SNetworkRows*>(index.internalPointer());
  // A plain index kept from before a removal can carry a row past the end, so the row is tested
  // again.
  if (index.row() < 0 || index.row() >= static_cast<int>(pRows->aNodes.size())) return nullptr;
  return pRows->aNodes[static_cast<size_t>(index.row())];
}

CNetwork* CNetworkTreeModel::NetworkOfRow(int nRow) const {
  if (nRow < 0 || nRow >= NetworkCount()) return nullptr;
  return m_aNetworks[static_cast<size_t>(nRow)]->pNetwork;
}

// Starts at 1 for the root. Two networks with 3 nodes and none give 1 + 4 + 1 = 6.
int CNetworkTreeModel::RowTotal() const {
  int nTotal = 1;
  for (const auto& pRows : m_aNetworks) nTotal += 1 + static_cast<int>(pRows->aNodes.size());
  return nTotal;
}

// ---------------------------------------------------------------------------
// Row changes

QModelIndex CNetworkTreeModel::AddNetwork(CNetwork* pNetwork) {
  // A network that already has a row keeps it, so callers may call this just to make sure that the
  // row exists.
  if (pNetwork == nullptr) return {};
  if (const SNetworkRows* pRows = RowsOf(pNetwork)) return NetworkIndex(*pRows);
  const int nRow = NetworkCount();
  // Qt wants the change announced before the data moves and closed after it; the map and the
  // vector must both be filled before endInsertRows, because views ask for the new row then.
  beginInsertRows(RootIndex(), nRow, nRow);
  auto pRows = std::make_unique<SNetworkRows>();
  pRows->pNetwork = pNetwork;
  pRows->nRow = nRow;
  m_networkRows[pNetwork] = pRows.get();
  m_aNetworks.push_back(std::move(pRows));
  endInsertRows();
  return NetworkIndex(*m_aNetworks.back());
}

// Callers pass nodes that have no row yet and an nRow from 0 to the row count. An empty list must
// return here, since the range given to beginInsertRows would end before it starts.
void CNetworkTreeModel::InsertNodeRows(SNetworkRows& rows, int nRow,
                                       const std::vector<CNetworkNode*>& aNodes) {
  if (aNodes.empty()) return;
  const int nCount = static_cast<int>(aNodes.size());
  const bool bAppend = nRow == static_cast<int>(rows.aNodes.size());
  beginInsertRows(NetworkIndex(rows), nRow, nRow + nCount - 1);
  rows.aNodes.insert(rows.aNodes.begin() + nRow, aNodes.begin(), aNodes.end());
  rows.rowOf.reserve(rows.aNodes.size());
  // The new rows get their final numbers now, while the rows behind them keep old ones until a
  // lookup. Inserting 2 nodes at row 3 of 10 stores 3 and 4 and lowers nValidRows to 3; appending
  // 2 nodes to 10 valid rows raises it to 12.
  for (int i = 0; i < nCount; ++i) rows.rowOf[aNodes[static_cast<size_t>(i)]->m_nId] = nRow + i;
  // Appended rows keep every position right; rows in front of others move
  // those behind them.
  if (bAppend && rows.nValidRows == nRow)
    rows.nValidRows = nRow + nCount;
  else
    rows.nValidRows = std::min(rows.nValidRows, nRow);
  endInsertRows();
}

void CNetworkTreeModel::RemoveNodeRows(SNetworkRows& rows, int nFirst, int nLast) {
  beginRemoveRows(NetworkIndex(rows), nFirst, nLast);
  // The ids are erased first, because aNodes is what names them and loses these entries next.
  for (int i = nFirst; i <= nLast; ++i)
    rows.rowOf.erase(rows.aNodes[static_cast<size_t>(i)]->m_nId);
  rows.aNodes.erase(rows.aNodes.begin() + nFirst, rows.aNodes.begin() + nLast + 1);
  // Rows in front of nFirst keep their numbers, so validity drops to nFirst at most.
  rows.nValidRows = std::min(rows.nValidRows, nFirst);
  endRemoveRows();
}

QModelIndex CNetworkTreeModel::AddNode(CNetworkNode* pNode) {
  if (pNode == nullptr || pNode->m_pNetwork == nullptr) return {};
  AddNetwork(pNode->m_pNetwork);
  // AddNetwork has just made sure of the record, so the pointer is not null here.
  SNetworkRows& rows = *RowsOf(pNode->m_pNetwork);
  if (rows.rowOf.count(pNode->m_nId) == 0)
    InsertNodeRows(rows, static_cast<int>(rows.aNodes.size()), {pNode});
  return IndexOf(pNode);
}

// Missing nodes go to the end even when they stand further forward in the network's list;
// SyncNodes is the call that puts rows at their place.
void CNetworkTreeModel::AddMissingNodes(CNetwork* pNetwork) {
  if (pNetwork == nullptr) return;
  AddNetwork(pNetwork);
  SNetworkRows& rows = *RowsOf(pNetwork);
  std::vector<CNetworkNode*> aMissing;
  aMissing.reserve(pNetwork->m_aNodes.size());
  for (const auto& pNode : pNetwork->m_aNodes) {
    if (pNode && rows.rowOf.count(pNode->m_nId) == 0) aMissing.push_back(pNode.get());
  }
  InsertNodeRows(rows, static_cast<int>(rows.aNodes.size()), aMissing);
}

void CNetworkTreeModel::RemoveNode(const CNetworkNode* pNode) {
  if (pNode == nullptr) return;
  RemoveNodes(pNode->m_pNetwork, {pNode});
}

// Rows 7, 2, 3 and 3 become 2, 3, 7 after sorting and dropping duplicates; row 7 is removed first,
// then 2 to 3 in one step. Null nodes and nodes without a row are skipped.
void CNetworkTreeModel::RemoveNodes(const CNetwork* pNetwork,
                                    const std::vector<const CNetworkNode*>& aNodes) {
  SNetworkRows* pRows = RowsOf(pNetwork);
  if (pRows == nullptr) return;
  std::vector<int> aRows;
  aRows.reserve(aNodes.size());
  // The row numbers are looked up before the first removal, so they describe one and the same
  // state of the tree.
  for (const CNetworkNode* pNode : aNodes) {
    const int nRow = pNode ? RowOfNode(*pRows, pNode->m_nId) : -1;
    if (nRow >= 0) aRows.push_back(nRow);
  }
  std::sort(aRows.begin(), aRows.end());
  aRows.erase(std::unique(aRows.begin(), aRows.end()), aRows.end());
  // From the last run of neighbouring rows to the first, so that the rows
  // still to remove keep their numbers.
  size_t nEnd = aRows.size();
  while (nEnd > 0) {
    size_t nBegin = nEnd - 1;
    while (nBegin > 0 && aRows[nBegin - 1] == aRows[nBegin] - 1) --nBegin;
    RemoveNodeRows(*pRows, aRows[nBegin], aRows[nEnd - 1]);
    nEnd = nBegin;
  }
}

void CNetworkTreeModel::RemoveNetwork(const CNetwork* pNetwork) {
  SNetworkRows* pRows = RowsOf(pNetwork);
  if (pRows == nullptr) return;
  const int nRow = pRows->nRow;
  beginRemoveRows(RootIndex(), nRow, nRow);
  // The rows live until the views have let go of their indices.
  const std::unique_ptr<SNetworkRows> pGone = std::move(m_aNetworks[static_cast<size_t>(nRow)]);
  // Both containers lose the network before endRemoveRows, when views read the new state.
  m_networkRows.erase(pNetwork);
  m_aNetworks.erase(m_aNetworks.begin() + nRow);
  // The networks behind move up by one. Their nRow must follow, because NetworkIndex builds
  // indices from it.
  for (size_t i = static_cast<size_t>(nRow); i < m_aNetworks.size(); ++i)
    m_aNetworks[i]->nRow = static_cast<int>(i);
  endRemoveRows();
}

// Works in two passes: rows without a node in the list go first, then the list is walked beside
// the remaining rows. With rows A B C D and the list A X C D Y, B is removed, X enters at row 1
// and Y at row 4, and the rows of A, C and D are never taken out.
void CNetworkTreeModel::SyncNodes(CNetwork* pNetwork) {
  SNetworkRows* pRows = RowsOf(pNetwork);
  if (pRows == nullptr) return;
  SNetworkRows& rows = *pRows;
  // A set of ids keeps the first pass to one lookup per row instead of a walk over the list.
  std::unordered_set<NodeId> inList;
  inList.reserve(pNetwork->m_aNodes.size());
  for (const auto& pNode : pNetwork->m_aNodes) {
    if (pNode) inList.insert(pNode->m_nId);
  }
  // Rows of nodes that left the list, each run of neighbours at once, from
  // the end.
  for (int nEnd = static_cast<int>(rows.aNodes.size()); nEnd > 0;) {
    if (inList.count(rows.aNodes[static_cast<size_t>(nEnd - 1)]->m_nId) != 0) {
      --nEnd;
      continue;
    }
    int nBegin = nEnd - 1;
    while (nBegin > 0 && inList.count(rows.aNodes[static_cast<size_t>(nBegin - 1)]->m_nId) == 0)
      --nBegin;
    RemoveNodeRows(rows, nBegin, nEnd - 1);
    nEnd = nBegin;
  }
  // The rows left are nodes of the list; nodes without a row enter at their
  // place, each run of neighbours at once. Edits insert and remove but never
  // reorder; should the rows' order differ all the same, they are built anew.
  std::vector<CNetworkNode*> aList;
  aList.reserve(pNetwork->m_aNodes.size());
  for (const auto& pNode : pNetwork->m_aNodes) {
    if (pNode) aList.push_back(pNode.get());
  }
  size_t nRow = 0;
  for (size_t i = 0; i < aList.size();) {
    if (nRow < rows.aNodes.size() && rows.aNodes[nRow] == aList[i]) {
      ++nRow;
      ++i;
      continue;
    }
    // This node has a row, but not at this place, so the order differs. Rebuilding takes out every
    // node row of the network, and a selection in those rows goes with them.
    if (rows.rowOf.count(aList[i]->m_nId) != 0) {
      if (!rows.aNodes.empty()) RemoveNodeRows(rows, 0, static_cast<int>(rows.aNodes.size()) - 1);
      InsertNodeRows(rows, 0, aList);
      return;
    }
    std::vector<CNetworkNode*> aRun;
    while (i < aList.size() && rows.rowOf.count(aList[i]->m_nId) == 0) aRun.push_back(aList[i++]);
    // nRow counts the rows already matched to the list, so it is also the place where the run
    // belongs.
    InsertNodeRows(rows, static_cast<int>(nRow), aRun);
    nRow += aRun.size();
  }
}

// The indices are positions in the network's list and are turned into rows through the node ids.
// Nodes at rows 8, 3 and 5 give one signal for rows 3 to 8; the unchanged rows between are merely
// read again.
void CNetworkTreeModel::NodesChanged(CNetwork* pNetwork, const std::vector<int32_t>& aIndices) {
  const SNetworkRows* pRows = RowsOf(pNetwork);
  if (pRows == nullptr) return;
  // One signal over the rows from the first changed to the last.
  int nFirst = -1;
  int nLast = -1;
  for (int32_t n : aIndices) {
    if (n < 0 || static_cast<size_t>(n) >= pNetwork->NodeCount()) continue;
    const int nRow = RowOfNode(*pRows, pNetwork->Node(static_cast<size_t>(n))->m_nId);
    if (nRow < 0) continue;
    nFirst = nFirst < 0 ? nRow : std::min(nFirst, nRow);
    nLast = std::max(nLast, nRow);
  }
  if (nFirst < 0) return;
  emit dataChanged(createIndex(nFirst, 0, pRows), createIndex(nLast, 0, pRows), {Qt::DisplayRole});
}

void CNetworkTreeModel::NodeChanged(const CNetworkNode* pNode) {
  const QModelIndex index = IndexOf(pNode);
  if (index.isValid()) emit dataChanged(index, index, {Qt::DisplayRole});
}

void CNetworkTreeModel::NetworkChanged(const CNetwork* pNetwork) {
  const QModelIndex index = IndexOf(pNetwork);
  if (index.isValid()) emit dataChanged(index, index, {Qt::DisplayRole});
}

// Insertions and removals both go to SyncNodes, which compares with the whole list and so needs no
// positions. Qt calls slots in the order they were connected, so a follower connected later finds
// the rows already changed.
void CNetworkTreeModel::Follow(CProjectNotifier* pNotifier) {
  connect(pNotifier, &CProjectNotifier::nodesChanged, this, &CNetworkTreeModel::NodesChanged);
  connect(pNotifier, &CProjectNotifier::nodesInserted, this,
          [this](CNetwork* pNetwork, const std::vector<int32_t>&) { SyncNodes(pNetwork); });
  connect(pNotifier, &CProjectNotifier::nodesRemoved, this,
          [this](CNetwork* pNetwork, const std::vector<int32_t>&) { SyncNodes(pNetwork); });
  connect(pNotifier, &CProjectNotifier::networkChanged, this, &CNetworkTreeModel::NetworkChanged);
  connect(pNotifier, &CProjectNotifier::networkInserted, this,
          [this](CNetwork* pNetwork) { AddMissingNodes(pNetwork); });
  connect(pNotifier, &CProjectNotifier::networkRemoved, this,
          [this](CNetwork* pNetwork) { RemoveNetwork(pNetwork); });
}

// ---------------------------------------------------------------------------
// QAbstractItemModel

QModelIndex CNetworkTreeModel::index(int nRow, int nColumn, const QModelIndex& parent) const {
  // The tree has a single column. Each level checks its bounds, so a row that does not exist gives
  // an invalid index.
  if (nColumn != 0 || nRow < 0) return {};
  if (!parent.isValid()) return nRow == 0 ? RootIndex() : QModelIndex();
  if (IsRoot(parent))
    return nRow < NetworkCount() ? createIndex(nRow, 0, &m_rootTag) : QModelIndex();
  // Nodes have no children, and a network index may be older than a removal.
  if (parent.internalPointer() != &m_rootTag || parent.row() >= NetworkCount()) return {};
  const SNetworkRows* pRows = m_aNetworks[static_cast<size_t>(parent.row())].get();
  if (nRow >= static_cast<int>(pRows->aNodes.size())) return {};
  return createIndex(nRow, 0, pRows);
}

// Goes one level up by the child's pointer: a network leads to the root, and a node's record leads
// to its network row.
QModelIndex CNetworkTreeModel::parent(const QModelIndex& child) const {
  if (!child.isValid() || IsRoot(child)) return {};
  if (child.internalPointer() == &m_rootTag) return RootIndex();
  return NetworkIndex(*static_cast<const SNetworkRows*>(child.internalPointer()));
}

// The counts must agree with what index() accepts for the same parent, or views would ask for rows
// that do not exist.
int CNetworkTreeModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return 1;
  if (parent.column() != 0) return 0;
  if (IsRoot(parent)) return NetworkCount();
  if (parent.internalPointer() != &m_rootTag || parent.row() >= NetworkCount()) return 0;
  return static_cast<int>(m_aNetworks[static_cast<size_t>(parent.row())]->aNodes.size());
}

int CNetworkTreeModel::columnCount(const QModelIndex& /*parent*/) const {
  return 1;
}

QVariant CNetworkTreeModel::data(const QModelIndex& index, int nRole) const {
  if (!index.isValid()) return {};
  // The test order follows the pointer marks: null is the root, the tag is a network, and what
  // remains is a node.
  const EKind eKind = IsRoot(index)                           ? kKindRoot
                      : index.internalPointer() == &m_rootTag ? kKindNetwork
                                                              : kKindNode;
  if (nRole == kRoleKind) return static_cast<int>(eKind);
  if (nRole == kRoleNodeId) {
    const CNetworkNode* pNode = NodeAt(index);
    return pNode ? QVariant::fromValue(static_cast<qulonglong>(pNode->m_nId)) : QVariant();
  }
  if (nRole != Qt::DisplayRole) return {};
  switch (eKind) {
    case kKindRoot:
      return m_strRootText;
    case kKindNetwork:
      // Names are read from the project at each request, so a rename needs no copy here, just a
      // dataChanged signal.
      if (const CNetwork* pNetwork = NetworkAt(index)) return ToQ(pNetwork->m_strName);
      return {};
    case kKindNode:
      if (const CNetworkNode* pNode = NodeAt(index)) return ToQ(pNode->m_strName);
      return {};
  }
  return {};
}

Qt::ItemFlags CNetworkTreeModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace mw
