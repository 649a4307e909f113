#pragma once
// CGridView: the metadata of every node of a network as a table (a tab of
// the lower view), a table view on a CMetaDataTableModel. One row per node
// in list order, headed by the node's name; one column per key of the first
// node's record. Cells are edited in place; the "Active" column holds check
// boxes. Every accepted edit goes into the node's record at once through
// the host (as an edit that Undo takes back).
#include <QString>
#include <QWidget>
#include <string>

class QLabel;
class QTableView;

namespace mw {

class CMetaDataTableModel;
class CNetwork;
class CNetworkNode;
class CProjectNotifier;
class IMetaDataHost;

class CGridView : public QWidget {
  Q_OBJECT
 public:
  enum EControl : int { kTitleLine = 1106, kGrid = 1101 };

  explicit CGridView(IMetaDataHost* pHost, QWidget* pParent = nullptr);

  // Shows the network anew (nullptr or no nodes: an empty grid).
  void ShowNetwork(CNetwork* pNetwork);
  CNetwork* Network() const;
  // The shown network changed without the notifier announcing it: the rows
  // follow it again.
  void Refresh();
  // Undone and redone edits reach the rows through the notifier.
  void Follow(CProjectNotifier* pNotifier);
  // The key of column c (0-based in the table, the grid's column c + 1).
  std::string ColumnKey(int nColumn) const;
  CNetworkNode* RowNode(int nRow) const;

  void SetLanguage();

  // Copy and Cut of the selected cells (the context menu's commands).
  void CopySelection();
  void CutSelection();

  QTableView* Grid() const { return m_pGrid; }
  CMetaDataTableModel* Model() const { return m_pModel; }
  QLabel* TitleLine() const { return m_pTitle; }

 private:
  friend class CNameFormatDelegate;
  void OnContextMenu(const QPoint& pos);
  void ReportNameFormat();
  // Every heading reads whole: no stretched column is narrower than the
  // widest heading.
  void FitHeadings();

  IMetaDataHost* m_pHost;
  CMetaDataTableModel* m_pModel = nullptr;  // child
  QLabel* m_pTitle = nullptr;
  QTableView* m_pGrid = nullptr;
};

}  // namespace mw
