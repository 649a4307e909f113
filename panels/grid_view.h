#pragma once
// CGridView: the metadata of every node of a network as a table (a tab of
// the lower view). One row per node in list order, headed by the node's
// name; one column per key of the first node's record, headed by the text
// of the string resource whose number is the key. Cells are edited in
// place; the "Active" column holds check boxes. Every accepted edit goes
// into the node's record at once and, when it changes the record, marks the
// project modified.
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

class QLabel;
class QTableWidget;
class QTableWidgetItem;

namespace mw {

class CNetwork;
class CNetworkNode;
class IMetaDataHost;

class CGridView : public QWidget {
  Q_OBJECT
 public:
  enum EControl : int { kTitleLine = 1106, kGrid = 1101 };
  // Item data of the cells: the row's node and, in the header, the key.
  static constexpr int kRoleNode = 0x0100;  // Qt::UserRole
  static constexpr int kRoleKey = 0x0101;

  explicit CGridView(IMetaDataHost* pHost, QWidget* pParent = nullptr);

  // Refills the grid from the network (nullptr or no nodes: an empty grid).
  void ShowNetwork(CNetwork* pNetwork);
  CNetwork* Network() const { return m_pNetwork; }
  // The key of column c (0-based in the table, the grid's column c + 1).
  std::string ColumnKey(int nColumn) const;
  CNetworkNode* RowNode(int nRow) const;

  void SetLanguage();

  // Copy and Cut of the selected cells (the context menu's commands).
  void CopySelection();
  void CutSelection();

  QTableWidget* Grid() const { return m_pGrid; }
  QLabel* TitleLine() const { return m_pTitle; }

 private:
  friend class CNameFormatDelegate;
  void OnItemChanged(QTableWidgetItem* pItem);
  void OnContextMenu(const QPoint& pos);
  // Stores the text (or the check state) of a cell; false when the Name
  // column's check refused the text (the message is shown).
  bool StoreCell(int nRow, int nColumn, const QString& strText);
  void ReportNameFormat();

  IMetaDataHost* m_pHost;
  CNetwork* m_pNetwork = nullptr;  // not owned
  QLabel* m_pTitle = nullptr;
  QTableWidget* m_pGrid = nullptr;
  bool m_bFilling = false;
};

}  // namespace mw
