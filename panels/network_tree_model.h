#pragma once
// CNetworkTreeModel: the network panel's tree as an item model. One root
// row ("Networks"), under it one row per network in the order the networks
// were shown, under each network one row per node in list order. The rows
// name the project's networks and nodes and read their texts from them; the
// model holds no widget, and the project holds nothing of the model.
//
// The rows change only through the calls below (the panel makes them for
// the edits it performs, and the model follows the project notifier for
// undone and redone edits), each as the smallest change a view can follow:
// rows inserted or removed, dataChanged for a renamed node or network.
// Nodes are found by their id through a map that the row changes keep, so
// that no lookup walks the rows. User-interface thread only.
#include <QAbstractItemModel>
#include <QString>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "model/network.h"

namespace mw {

class CProjectNotifier;

class CNetworkTreeModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  enum EKind : int { kKindRoot = 0, kKindNetwork = 1, kKindNode = 2 };
  // What a row stands for (EKind), and the node's id on node rows.
  static constexpr int kRoleKind = Qt::UserRole;
  static constexpr int kRoleNodeId = Qt::UserRole + 1;

  explicit CNetworkTreeModel(QObject* pParent = nullptr);
  ~CNetworkTreeModel() override;

  // The root row's text (the caption in the current language).
  void SetRootText(const QString& strText);

  QModelIndex RootIndex() const;
  // The row of the network or node; invalid while it has none.
  QModelIndex IndexOf(const CNetwork* pNetwork) const;
  QModelIndex IndexOf(const CNetworkNode* pNode) const;
  // What a row stands for; nullptr for rows of another kind.
  CNetwork* NetworkAt(const QModelIndex& index) const;
  CNetworkNode* NodeAt(const QModelIndex& index) const;
  static bool IsRoot(const QModelIndex& index);
  // The networks in row order.
  int NetworkCount() const { return static_cast<int>(m_aNetworks.size()); }
  CNetwork* NetworkOfRow(int nRow) const;
  // Every row: the root, the networks and their nodes.
  int RowTotal() const;

  // Appends the network's row (without node rows); its index when it has
  // one already.
  QModelIndex AddNetwork(CNetwork* pNetwork);
  // Appends the node's row under its network's (adding that when missing).
  QModelIndex AddNode(CNetworkNode* pNode);
  // Appends rows for every node of the network that has none, in list
  // order, as one insertion.
  void AddMissingNodes(CNetwork* pNetwork);
  void RemoveNode(const CNetworkNode* pNode);
  // Removes the rows of these nodes of one network, neighbouring rows as
  // one removal each.
  void RemoveNodes(const CNetwork* pNetwork, const std::vector<const CNetworkNode*>& aNodes);
  // Removes the network's row with its node rows.
  void RemoveNetwork(const CNetwork* pNetwork);
  // The node rows follow the network's list again after nodes entered or
  // left it: rows of nodes that left go, rows of nodes that entered come
  // at their place, the others stay (selection and expansion with them).
  void SyncNodes(CNetwork* pNetwork);
  // The texts of these nodes (positions in the network's list) changed.
  void NodesChanged(CNetwork* pNetwork, const std::vector<int32_t>& aIndices);
  void NodeChanged(const CNetworkNode* pNode);
  void NetworkChanged(const CNetwork* pNetwork);

  // Undone and redone edits reach the rows through the notifier's signals.
  // Connect this before any other follower that reads the rows.
  void Follow(CProjectNotifier* pNotifier);

  QModelIndex index(int nRow, int nColumn,
                    const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int nRole = Qt::DisplayRole) const override;
  // Rows are chosen, never edited in place (the fields below the tree edit).
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  // The rows of one network's nodes. rowOf holds every node row's id; its
  // rows are right for positions below nValidRows and renumbered from there
  // when a lookup needs them, so that removing rows costs no pass over the
  // rows behind them.
  struct SNetworkRows {
    CNetwork* pNetwork = nullptr;
    int nRow = 0;  // the network's row under the root
    std::vector<CNetworkNode*> aNodes;
    mutable std::unordered_map<NodeId, int> rowOf;
    mutable int nValidRows = 0;
  };

  SNetworkRows* RowsOf(const CNetwork* pNetwork) const;
  int RowOfNode(const SNetworkRows& rows, NodeId nId) const;
  QModelIndex NetworkIndex(const SNetworkRows& rows) const;
  // Removes node rows [nFirst, nLast] of the network.
  void RemoveNodeRows(SNetworkRows& rows, int nFirst, int nLast);
  // Inserts rows for the nodes at nRow.
  void InsertNodeRows(SNetworkRows& rows, int nRow, const std::vector<CNetworkNode*>& aNodes);

  QString m_strRootText;
  std::vector<std::unique_ptr<SNetworkRows>> m_aNetworks;
  std::unordered_map<const CNetwork*, SNetworkRows*> m_networkRows;
  // Tag of network rows: their parent is the root row.
  char m_rootTag = 0;
};

}  // namespace mw
