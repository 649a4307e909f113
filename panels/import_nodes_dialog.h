#pragma once
// CImportNodesDialog: File > Import nodes. Shows every row of a CSV node
// table and lists each row with a problem as "LINE: reason" before anything
// changes; Import stays disabled while there is any problem, so a table is
// imported whole or not at all. The rows go into the current network or into
// a new network; the host places them. Each column of the file gives the
// field the planner chooses for it (proposed from its header); the choice
// is kept in the settings for the next file with the same headers.
#include <QDialog>
#include <QString>
#include <string>
#include <vector>

#include "exchange/node_csv.h"
#include "panels/import_nodes_host.h"

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace mw {

class CNetwork;

class CImportNodesDialog : public QDialog {
  Q_OBJECT
 public:
  // strText is the whole file; strFileName is shown as its title.
  CImportNodesDialog(IImportNodesHost* pHost, const QString& strFileName, std::string strText,
                     QWidget* pParent = nullptr);

  // The table as checked for the chosen target.
  const SNodeCsvTable& Table() const { return m_table; }
  bool IntoNewNetwork() const;

  QTableWidget* Rows() const { return m_pRows; }
  // One row per column of the file: its header and the field it gives.
  QTableWidget* Columns() const { return m_pColumns; }
  QComboBox* FieldChoice(int nColumn) const;
  const std::vector<ENodeCsvField>& Fields() const { return m_aFields; }

  // The settings key under which the fields of a file with this header row
  // are kept (the headers trimmed, letter case aside).
  static QString RememberedFieldsKey(const std::vector<std::string>& aHeader);
  QListWidget* Problems() const { return m_pProblems; }
  QLabel* Summary() const { return m_pSummary; }
  QLabel* EncodingNote() const { return m_pEncoding; }
  QRadioButton* CurrentNetworkChoice() const { return m_pIntoCurrent; }
  QRadioButton* NewNetworkChoice() const { return m_pIntoNew; }
  QLineEdit* NewNetworkName() const { return m_pNewName; }
  QPushButton* ImportButton() const { return m_pImport; }

  // The Import button: places the table through the host and closes.
  void OnImport();

 private:
  // Reads the table again for the chosen target (the names and serials it
  // must not repeat) and refreshes every part.
  void Recheck();
  // The summary and the Import button only: what the new network's name
  // decides. A keystroke in the name field changes nothing else.
  void UpdateSummary();
  void FillRows();
  // The column rows with their field lists, once the header is known.
  void FillColumns();
  void OnFieldChosen(int nColumn, int nIndex);
  void RememberFields() const;
  std::vector<ENodeCsvField> RememberedFields(const std::vector<std::string>& aHeader) const;

  IImportNodesHost* m_pHost;
  std::string m_strText;
  SNodeCsvTable m_table;
  std::vector<ENodeCsvField> m_aFields;  // the field of each column; empty: not yet known
  QTableWidget* m_pColumns = nullptr;
  QRadioButton* m_pIntoCurrent = nullptr;
  QRadioButton* m_pIntoNew = nullptr;
  QLineEdit* m_pNewName = nullptr;
  QTableWidget* m_pRows = nullptr;
  QListWidget* m_pProblems = nullptr;
  QLabel* m_pProblemsLabel = nullptr;
  QLabel* m_pSummary = nullptr;
  QLabel* m_pEncoding = nullptr;  // shown when the file was read as Windows-1252
  QPushButton* m_pImport = nullptr;
};

}  // namespace mw
