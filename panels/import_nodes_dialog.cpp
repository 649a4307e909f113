/*
 * Shows the rows of a CSV node table, lets the user choose a field for each column, and hands the
 * table to the host once nothing blocks it. The shared state is the file's text, the field of each
 * column and the table last read from the two. Recheck reads the text again when the target or a
 * field changes and rebuilds the rows, the problem list and the summary from the result. The
 * constructor has to read once before it can look up remembered fields, since the header is known
 * only then. OnImport reads a last time, stores the fields, calls the host and closes the dialog.
 */
#include "panels/import_nodes_dialog.h"

#include <QBrush>
#include <QButtonGroup>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include "model/network.h"
#include "panels/ui_text.h"

namespace mw {

namespace {
// Background of the rows that have a problem.
const QColor kProblemRowColour(255, 224, 224);

// The settings group of the remembered fields of the columns.
const char* const kFieldsGroup = "ImportColumns";

// The text of each field in the lists, in the order of ENodeCsvField.
const char* const kFieldKeys[kNodeCsvFieldCount] = {
    "IDS_IMPORT_FIELD_IGNORED",       "IDS_IMPORT_FIELD_LATITUDE",
    "IDS_IMPORT_FIELD_LONGITUDE",     "IDS_IMPORT_FIELD_NAME",
    "IDS_IMPORT_FIELD_SERIAL",        "IDS_IMPORT_FIELD_BUILDING_TYPE",
    "IDS_IMPORT_FIELD_AGGREGATION",   "IDS_IMPORT_FIELD_CUSTOMER_ID",
    "IDS_IMPORT_FIELD_CUSTOMER_NAME", "IDS_IMPORT_FIELD_CONTACTS",
    "IDS_IMPORT_FIELD_ADDRESS",       "IDS_IMPORT_FIELD_STATION_ADDRESS",
    "IDS_IMPORT_FIELD_ACTIVE"};

// nField indexes the array unchecked, so it must lie between 0 and kNodeCsvFieldCount - 1. A field
// added to the enumeration needs its key at the same position here; without one the last entry
// would be a null pointer.
QString FieldText(int32_t nField) {
  return LocalisedText(kFieldKeys[nField]);
}
}  // namespace

// The host is used here and at each later recheck, so it must not be null and must outlive the
// dialog. The text is kept because every recheck parses it from the start.
CImportNodesDialog::CImportNodesDialog(IImportNodesHost* pHost, const QString& strFileName,
                                       std::string strText, QWidget* pParent)
    : QDialog(pParent), m_pHost(pHost), m_strText(std::move(strText)) {
  setObjectName(QStringLiteral("CImportNodesDialog"));
  setWindowTitle(LocalisedText("IDS_IMPORT_TITLE"));
  auto* pLayout = new QVBoxLayout(this);
  auto* pFile = new QLabel(LocalisedFormat("IDS_IMPORT_FILE", FromQ(strFileName)), this);
  pFile->setObjectName(QStringLiteral("importFile"));
  pLayout->addWidget(pFile);
  m_pEncoding = new QLabel(LocalisedText("IDS_IMPORT_WINDOWS1252"), this);
  m_pEncoding->setObjectName(QStringLiteral("importEncoding"));
  pLayout->addWidget(m_pEncoding);

  // Without a current network the caption is formatted with an empty name, and the button is
  // disabled further down.
  CNetwork* pCurrent = m_pHost->CurrentNetwork();
  m_pIntoCurrent = new QRadioButton(
      LocalisedFormat("IDS_IMPORT_INTO_CURRENT", pCurrent ? pCurrent->m_strName : std::string()),
      this);
  m_pIntoCurrent->setObjectName(QStringLiteral("intoCurrentNetwork"));
  m_pIntoNew = new QRadioButton(LocalisedText("IDS_IMPORT_INTO_NEW"), this);
  m_pIntoNew->setObjectName(QStringLiteral("intoNewNetwork"));
  m_pNewName = new QLineEdit(ToQ(m_pHost->ProposedNetworkName()), this);
  m_pNewName->setObjectName(QStringLiteral("newNetworkName"));
  auto* pGroup = new QButtonGroup(this);
  pGroup->addButton(m_pIntoCurrent);
  pGroup->addButton(m_pIntoNew);
  pLayout->addWidget(m_pIntoCurrent);
  auto* pNewRow = new QHBoxLayout;
  pNewRow->addWidget(m_pIntoNew);
  pNewRow->addWidget(m_pNewName, 1);
  pLayout->addLayout(pNewRow);
  // Without a current network a new one is the only possible target. The initial choice is made
  // before the toggled signal is connected, so it starts no recheck while the tables do not exist
  // yet.
  m_pIntoCurrent->setEnabled(pCurrent != nullptr);
  (pCurrent != nullptr ? m_pIntoCurrent : m_pIntoNew)->setChecked(true);

  // The columns with their fields beside the rows they read.
  auto* pSplitter = new QSplitter(Qt::Horizontal, this);
  auto* pColumnsPane = new QWidget(pSplitter);
  auto* pColumnsLayout = new QVBoxLayout(pColumnsPane);
  pColumnsLayout->setContentsMargins(0, 0, 0, 0);
  auto* pColumnsLabel = new QLabel(LocalisedText("IDS_IMPORT_COLUMNS"), pColumnsPane);
  pColumnsLayout->addWidget(pColumnsLabel);
  m_pColumns = new QTableWidget(0, 2, pColumnsPane);
  m_pColumns->setObjectName(QStringLiteral("importColumns"));
  m_pColumns->setHorizontalHeaderLabels(
      {LocalisedText("IDS_IMPORT_COL_COLUMN"), LocalisedText("IDS_IMPORT_COL_FIELD")});
  m_pColumns->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_pColumns->verticalHeader()->hide();
  m_pColumns->horizontalHeader()->setStretchLastSection(true);
  pColumnsLabel->setBuddy(m_pColumns);
  m_pColumns->setAccessibleName(pColumnsLabel->text());
  pColumnsLayout->addWidget(m_pColumns);
  auto* pRowsPane = new QWidget(pSplitter);
  auto* pRowsLayout = new QVBoxLayout(pRowsPane);
  pRowsLayout->setContentsMargins(0, 0, 0, 0);
  auto* pRowsLabel = new QLabel(LocalisedText("IDS_IMPORT_ROWS"), pRowsPane);
  pRowsLayout->addWidget(pRowsLabel);
  m_pRows = new QTableWidget(pRowsPane);
  m_pRows->setObjectName(QStringLiteral("importRows"));
  m_pRows->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_pRows->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_pRows->verticalHeader()->hide();
  pRowsLabel->setBuddy(m_pRows);
  pRowsLayout->addWidget(m_pRows);
  pSplitter->setStretchFactor(0, 2);
  pSplitter->setStretchFactor(1, 3);
  pLayout->addWidget(pSplitter, 3);

  m_pProblemsLabel = new QLabel(LocalisedText("IDS_IMPORT_PROBLEMS"), this);
  pLayout->addWidget(m_pProblemsLabel);
  m_pProblems = new QListWidget(this);
  m_pProblems->setObjectName(QStringLiteral("importProblems"));
  m_pProblemsLabel->setBuddy(m_pProblems);
  pLayout->addWidget(m_pProblems, 1);

  m_pSummary = new QLabel(this);
  m_pSummary->setObjectName(QStringLiteral("importSummary"));
  m_pSummary->setWordWrap(true);
  pLayout->addWidget(m_pSummary);

  auto* pButtons = new QDialogButtonBox(this);
  m_pImport = pButtons->addButton(LocalisedText("IDS_IMPORT_BUTTON"), QDialogButtonBox::AcceptRole);
  m_pImport->setObjectName(QStringLiteral("importButton"));
  QPushButton* pCancel =
      pButtons->addButton(LocalisedText("IDS_BTN_CANCEL"), QDialogButtonBox::RejectRole);
  pCancel->setObjectName(QStringLiteral("cancelButton"));
  pLayout->addWidget(pButtons);
  connect(m_pImport, &QPushButton::clicked, this, &CImportNodesDialog::OnImport);
  connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);

  // Every control is named by its caption or its label's text.
  m_pIntoCurrent->setAccessibleName(m_pIntoCurrent->text());
  m_pIntoNew->setAccessibleName(m_pIntoNew->text());
  m_pNewName->setAccessibleName(m_pIntoNew->text());
  m_pRows->setAccessibleName(pRowsLabel->text());
  m_pProblems->setAccessibleName(m_pProblemsLabel->text());
  m_pImport->setAccessibleName(m_pImport->text());
  pCancel->setAccessibleName(pCancel->text());

  // The two radio buttons exclude each other, so the signal of this one covers both directions and
  // a change of target leads to one recheck, not two.
  connect(m_pIntoCurrent, &QRadioButton::toggled, this, [this] { Recheck(); });
  connect(m_pNewName, &QLineEdit::textChanged, this, [this] { UpdateSummary(); });
  resize(900, 560);
  // m_aFields is still empty here, so the reader gets no field list and the table comes back with
  // the proposed fields.
  Recheck();
  // The header is known now: the fields kept for it, if any, replace the
  // proposals.
  m_aFields = m_table.m_aFields;
  // Kept fields equal to the proposals need no second read of the file.
  if (std::vector<ENodeCsvField> aKept = RememberedFields(m_table.m_aHeader);
      !aKept.empty() && aKept != m_aFields) {
    m_aFields = std::move(aKept);
    Recheck();
  }
  // Filled last, so that the lists start with the fields finally in force.
  FillColumns();
}

// The list sits in column 1 of the row that stands for the file's column. The result is nullptr
// for a row that does not exist or has no list yet.
QComboBox* CImportNodesDialog::FieldChoice(int nColumn) const {
  return qobject_cast<QComboBox*>(m_pColumns->cellWidget(nColumn, 1));
}

// Runs once, from the constructor. Later rechecks replace the table but leave these lists alone,
// so an open choice is not disturbed. m_aFields must have an entry for every header, as it is
// indexed without a check.
void CImportNodesDialog::FillColumns() {
  m_pColumns->setRowCount(static_cast<int>(m_table.m_aHeader.size()));
  for (int c = 0; c < m_pColumns->rowCount(); ++c) {
    const QString strHeader = ToQ(m_table.m_aHeader[static_cast<size_t>(c)]);
    m_pColumns->setItem(c, 0, new QTableWidgetItem(strHeader));
    auto* pChoice = new QComboBox(m_pColumns);
    pChoice->setObjectName(QStringLiteral("importField%1").arg(c));
    // Each entry carries its field number as data; the selection and OnFieldChosen go by that
    // number and not by the position in the list.
    for (int32_t f = 0; f < kNodeCsvFieldCount; ++f) pChoice->addItem(FieldText(f), f);
    pChoice->setCurrentIndex(
        pChoice->findData(static_cast<int32_t>(m_aFields[static_cast<size_t>(c)])));
    // Named by the column it chooses for.
    pChoice->setAccessibleName(
        QStringLiteral("%1 %2").arg(LocalisedText("IDS_IMPORT_COL_FIELD"), strHeader));
    // Connected after the current index is set, otherwise filling the lists would read the whole
    // file again for each column. The column is captured by value because c changes with the loop.
    connect(pChoice, &QComboBox::currentIndexChanged, this,
            [this, c](int nIndex) { OnFieldChosen(c, nIndex); });
    m_pColumns->setCellWidget(c, 1, pChoice);
  }
  m_pColumns->resizeColumnToContents(0);
}

// An index of -1 means that the list has no current entry; it leaves the field as it was.
void CImportNodesDialog::OnFieldChosen(int nColumn, int nIndex) {
  const QComboBox* pChoice = FieldChoice(nColumn);
  if (pChoice == nullptr || nIndex < 0 || static_cast<size_t>(nColumn) >= m_aFields.size()) return;
  m_aFields[static_cast<size_t>(nColumn)] =
      static_cast<ENodeCsvField>(pChoice->itemData(nIndex).toInt());
  Recheck();
}

// Headers " Name " and "LATITUDE" become "name" and "latitude", are joined by the control
// character 0x1F and hashed, giving "ImportColumns/" and 40 hex digits. The separator keeps "ab",
// "c" apart from "a", "bc". The hash keeps slashes in a header out of the key, where QSettings
// would take them for groups. The order of the columns counts. Any change to these steps makes the
// fields already stored unreachable.
QString CImportNodesDialog::RememberedFieldsKey(const std::vector<std::string>& aHeader) {
  QStringList aNames;
  for (const std::string& s : aHeader) aNames.push_back(ToQ(s).trimmed().toCaseFolded());
  const QByteArray hash =
      QCryptographicHash::hash(aNames.join(QChar(0x1F)).toUtf8(), QCryptographicHash::Sha1);
  return QStringLiteral("%1/%2").arg(QLatin1String(kFieldsGroup),
                                     QString::fromLatin1(hash.toHex()));
}

// An empty result means that nothing usable is kept. One unknown field name discards the whole
// list, so kept fields are never mixed with proposals.
std::vector<ENodeCsvField> CImportNodesDialog::RememberedFields(
    const std::vector<std::string>& aHeader) const {
  if (aHeader.empty()) return {};
  // A key that was never stored gives an empty list, which the size check below turns away as
  // well.
  const QStringList aNames = QSettings().value(RememberedFieldsKey(aHeader)).toStringList();
  // Kept for another table that happens to share the key, or damaged: the
  // proposals stand.
  if (static_cast<size_t>(aNames.size()) != aHeader.size()) return {};
  std::vector<ENodeCsvField> aFields;
  for (const QString& s : aNames) {
    const std::optional<ENodeCsvField> eField = ParseNodeCsvField(FromQ(s));
    if (!eField) return {};
    aFields.push_back(*eField);
  }
  return aFields;
}

// Fields are stored by name, not by number, so a change in the order of ENodeCsvField does not
// give old settings another meaning. RememberedFields reads the names back with ParseNodeCsvField.
void CImportNodesDialog::RememberFields() const {
  if (m_table.m_aHeader.empty()) return;
  QStringList aNames;
  for (const ENodeCsvField eField : m_table.m_aFields)
    aNames.push_back(QString::fromLatin1(NodeCsvFieldName(eField)));
  QSettings().setValue(RememberedFieldsKey(m_table.m_aHeader), aNames);
}

bool CImportNodesDialog::IntoNewNetwork() const {
  return m_pIntoNew->isChecked();
}

// The table is replaced first because all the steps after it read it, UpdateSummary included.
void CImportNodesDialog::Recheck() {
  // Names must not repeat those of the target network; a new network has
  // none yet.
  m_table = ReadNodeCsv(m_strText, IntoNewNetwork() ? nullptr : m_pHost->CurrentNetwork(), true,
                        m_aFields.empty() ? nullptr : &m_aFields);
  m_pNewName->setEnabled(IntoNewNetwork());
  m_pEncoding->setVisible(m_table.m_bWindows1252);
  FillRows();
  m_pProblems->clear();
  // Problems come first and warnings follow in the same list; UpdateSummary shows its blocked text
  // for problems, not for warnings.
  for (const std::string& s : DescribeProblems(m_table.m_aProblems, m_table.m_nMoreProblems)) {
    m_pProblems->addItem(ToQ(s));
  }
  for (const std::string& s : DescribeProblems(m_table.m_aWarnings, m_table.m_nMoreWarnings)) {
    m_pProblems->addItem(ToQ(s));
  }
  UpdateSummary();
}

// strBlock holds the reason against importing. Problems in the table are tested last and so
// replace a complaint about the name: with an empty name and two bad rows the blocked text is
// shown. A table that is not placeable but has no listed problem leaves the summary empty and the
// button disabled.
void CImportNodesDialog::UpdateSummary() {
  QString strBlock;
  if (IntoNewNetwork()) {
    // Trimmed as in OnImport, so the name checked here is the name handed to the host.
    const std::string strName = FromQ(m_pNewName->text().trimmed());
    if (strName.empty()) {
      strBlock = LocalisedText("IDS_IMPORT_NETWORK_EMPTY");
    } else if (!m_pHost->IsNetworkNameFree(strName)) {
      strBlock = LocalisedText("IDS_NETWORLUNIQUE");
    }
  }
  if (!m_table.m_aProblems.empty()) strBlock = LocalisedText("IDS_IMPORT_BLOCKED");
  m_pSummary->setText(
      strBlock.isEmpty() && m_table.IsPlaceable()
          ? LocalisedFormat("IDS_IMPORT_READY", static_cast<long long>(m_table.m_aRows.size()))
          : strBlock);
  m_pImport->setEnabled(strBlock.isEmpty() && m_table.IsPlaceable());
}

// Column 0 holds the line number, so field c of a record goes into column c + 1, and three headers
// make four columns.
void CImportNodesDialog::FillRows() {
  // Clearing drops the header labels too but keeps the row and column counts, so labels and both
  // counts are set again below.
  m_pRows->clear();
  QStringList aHeader{LocalisedText("IDS_IMPORT_COL_LINE")};
  for (const std::string& s : m_table.m_aHeader) aHeader.push_back(ToQ(s));
  m_pRows->setColumnCount(static_cast<int>(aHeader.size()));
  m_pRows->setHorizontalHeaderLabels(aHeader);
  m_pRows->setRowCount(static_cast<int>(m_table.m_aRecords.size()));
  for (int r = 0; r < m_pRows->rowCount(); ++r) {
    const SCsvRecord& rec = m_table.m_aRecords[static_cast<size_t>(r)];
    const bool bBad = rec.m_bProblem;
    // The table owns the items. A record shorter than the header leaves its last cells without an
    // item, and those stay uncoloured even in a problem row.
    auto cell = [&](int c, const QString& s) {
      auto* pItem = new QTableWidgetItem(s);
      if (bBad) pItem->setBackground(QBrush(kProblemRowColour));
      m_pRows->setItem(r, c, pItem);
    };
    cell(0, QString::number(rec.m_nLine));
    // Fields beyond the header are not shown. With three headers aHeader has four entries, so c
    // stops after 2 and the fourth field of a record has no cell.
    for (size_t c = 0; c < rec.m_aFields.size() && c + 1 < static_cast<size_t>(aHeader.size());
         ++c) {
      cell(static_cast<int>(c + 1), ToQ(rec.m_aFields[c]));
    }
  }
  m_pRows->resizeColumnsToContents();
}

// This method is public and can be called while the button is disabled, so the state of the button
// after a fresh check decides. The fields are remembered only for a table that passed. The new
// network's name is passed in either case, but the host needs it only when the target is null.
void CImportNodesDialog::OnImport() {
  Recheck();
  if (!m_pImport->isEnabled()) return;
  RememberFields();
  m_pHost->PlaceNodes(IntoNewNetwork() ? nullptr : m_pHost->CurrentNetwork(),
                      FromQ(m_pNewName->text().trimmed()), m_table);
  accept();
}

}  // namespace mw
