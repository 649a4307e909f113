#pragma once
// CMetaDataTableModel: the metadata of one network's nodes as a table model.
// One row per node in list order, headed by the node's name; one column per
// key of the first node's record, headed by the text of the string resource
// whose number is the key (the key itself when it is none). A cell shows the
// value of its column's key; a key that the node's record does not list is
// an empty cell, written only when the planner edits it. The "Active" column
// is a check box.
//
// Rows hold node ids, never pointers: a row's node is looked up in the shown
// network, so a row whose node left the network reaches nothing. The rows
// follow the project notifier (rows inserted and removed as nodes enter and
// leave the list, dataChanged for changed nodes), so undone and redone edits
// show at once. User-interface thread only.
#include <QAbstractTableModel>
#include <QString>
#include <string>
#include <vector>

#include "model/network.h"

namespace mw {

class CProjectNotifier;
class IMetaDataHost;

class CMetaDataTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  // The key in the horizontal header, the node's id in the vertical one.
  static constexpr int kRoleKey = Qt::UserRole + 1;
  static constexpr int kRoleNodeId = Qt::UserRole + 2;

  explicit CMetaDataTableModel(IMetaDataHost* pHost, QObject* pParent = nullptr);

  // Shows the network anew (nullptr or no nodes: no rows and no columns).
  void ShowNetwork(CNetwork* pNetwork);
  CNetwork* Network() const { return m_pNetwork; }
  // The network changed in ways the notifier did not announce (an edit's
  // first application, shown by whoever gave it): the rows follow its list
  // again and every cell is read anew; a new first record resets the
  // columns.
  void Refresh();
  // Undone and redone edits reach the rows through the notifier's signals.
  void Follow(CProjectNotifier* pNotifier);

  // The key of a column; empty outside the columns.
  std::string Key(int nColumn) const;
  // The node of a row as the network holds it now; nullptr when it left.
  CNetworkNode* NodeAt(int nRow) const;
  // The headings in the current language.
  void SetLanguage();

  // Stores a cell's text into its node's record through the host; false
  // when the node is gone or the Name column's check refuses the text
  // (nameRefused is emitted). A text equal to the stored value is no edit.
  bool StoreCell(int nRow, int nColumn, const std::string& strValue);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int nRole = Qt::DisplayRole) const override;
  QVariant headerData(int nSection, Qt::Orientation eOrientation,
                      int nRole = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int nRole = Qt::EditRole) override;

 signals:
  // A text for the Name column lacked the comma between surname and given
  // name; nothing was stored.
  void nameRefused();

 private:
  // The columns' headings in the current language, from the keys.
  void FillHeadings();
  // The value a cell shows: empty for a key the record does not list.
  static std::string CellValue(const CNetworkNode& node, const std::string& strKey);
  // Whether the first node's keys are no longer the columns.
  bool ColumnsStale() const;
  // The rows follow the network's list: rows of nodes that left go, rows
  // of nodes that entered come at their place, each run as one change; a
  // list in another order is shown anew.
  void SyncRows();
  void OnNodesChanged(CNetwork* pNetwork, const std::vector<int32_t>& aIndices);
  void OnNodeListChanged(CNetwork* pNetwork);

  IMetaDataHost* m_pHost;
  CNetwork* m_pNetwork = nullptr;  // not owned
  std::vector<std::string> m_aKeys;
  std::vector<QString> m_aHeadings;
  std::vector<NodeId> m_aRowIds;
};

}  // namespace mw
