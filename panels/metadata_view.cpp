#include "panels/metadata_view.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "model/network.h"
#include "panels/balloon_tip.h"
#include "panels/edit_field_menu.h"
#include "panels/project_notifier.h"
#include "panels/ui_text.h"

namespace mw {

namespace {

// The object name is built from the control number, so a field can be found by that number; the
// parent widget owns the new field.
QLineEdit* NewEdit(QWidget* pParent, int nControl) {
  auto* pEdit = new QLineEdit(pParent);
  pEdit->setObjectName(ControlName(nControl));
  InstallEditFieldMenu(pEdit);
  return pEdit;
}

}  // namespace

CMetaDataView::CMetaDataView(IMetaDataHost* pHost, QWidget* pParent)
    : QWidget(pParent), m_pHost(pHost) {
  setObjectName(QStringLiteral("CMetaDataView"));
  auto* pOuter = new QVBoxLayout(this);
  pOuter->setContentsMargins(0, 0, 0, 0);
  // The lower view is low; the form scrolls rather than squeezing its fields.
  auto* pScroll = new QScrollArea(this);
  pScroll->setWidgetResizable(true);
  pScroll->setFrameShape(QFrame::NoFrame);
  pOuter->addWidget(pScroll);
  auto* pPage = new QWidget(pScroll);
  pScroll->setWidget(pPage);
  auto* pLayout = new QVBoxLayout(pPage);
  pLayout->setContentsMargins(6, 4, 6, 4);

  m_pTitle = new QLabel(pPage);
  m_pTitle->setObjectName(ControlName(kTitleLine));
  QFont bold = m_pTitle->font();
  bold.setBold(true);
  m_pTitle->setFont(bold);
  pLayout->addWidget(m_pTitle);

  auto* pRow = new QHBoxLayout;
  pLayout->addLayout(pRow, 1);

  // Controller: customer, name and address in two columns of fields.
  m_pControllerGroup = new QGroupBox(pPage);
  m_pControllerGroup->setObjectName(ControlName(kControllerGroup));
  auto* pGrid = new QGridLayout(m_pControllerGroup);
  auto addField = [&](QLabel*& rLabel, QLineEdit*& rEdit, int nControl, int nRow, int nColumn) {
    rLabel = new QLabel(m_pControllerGroup);
    rEdit = NewEdit(m_pControllerGroup, nControl);
    rLabel->setBuddy(rEdit);
    pGrid->addWidget(rLabel, nRow, nColumn);
    pGrid->addWidget(rEdit, nRow, nColumn + 1, 1, nColumn == 0 ? 1 : 2);
  };
  addField(m_pCustomerIdLabel, m_pCustomerId, kCustomerId, 0, 0);
  addField(m_pSurnameLabel, m_pSurname, kSurname, 1, 0);
  addField(m_pFirstNameLabel, m_pFirstName, kFirstName, 2, 0);
  addField(m_pStreetLabel, m_pStreet, kStreet, 0, 2);
  m_pPostcodeLabel = new QLabel(m_pControllerGroup);
  m_pPostcode = NewEdit(m_pControllerGroup, kPostcode);
  m_pPostcodeLabel->setBuddy(m_pPostcode);
  m_pTown = NewEdit(m_pControllerGroup, kTown);
  pGrid->addWidget(m_pPostcodeLabel, 1, 2);
  pGrid->addWidget(m_pPostcode, 1, 3);
  pGrid->addWidget(m_pTown, 1, 4);
  addField(m_pStationLabel, m_pStation, kStation, 2, 2);
  m_pActive = new QCheckBox(m_pControllerGroup);
  m_pActive->setObjectName(ControlName(kActive));
  pGrid->addWidget(m_pActive, 3, 1);
  pGrid->setColumnStretch(1, 2);
  pGrid->setColumnStretch(3, 1);
  pGrid->setColumnStretch(4, 2);
  pGrid->setRowStretch(4, 1);
  // Wide enough for a street or a name as typed; the postcode for five digits.
  for (QLineEdit* pEdit :
       {m_pCustomerId, m_pSurname, m_pFirstName, m_pStreet, m_pTown, m_pStation}) {
    pEdit->setMinimumWidth(pEdit->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 6);
  }
  m_pPostcode->setMinimumWidth(m_pPostcode->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 7);
  // Postcode and station address take digits only, as typed or pasted.
  const QRegularExpression digits(QStringLiteral("[0-9]*"));
  m_pPostcode->setValidator(new QRegularExpressionValidator(digits, m_pPostcode));
  m_pStation->setValidator(new QRegularExpressionValidator(digits, m_pStation));
  // A refused character is explained at the field, as the network panel
  // explains its digit fields, instead of vanishing without a word.
  m_pBalloon = new CBalloonTip(this);
  for (QLineEdit* pEdit : {m_pPostcode, m_pStation}) {
    connect(pEdit, &QLineEdit::inputRejected, this, [this, pEdit] {
      m_pBalloon->ShowAt(pEdit, LocalisedText("IDS_INVALIDCHAR"), LocalisedText("IDS_NUMBERSONLY"));
    });
  }
  pRow->addWidget(m_pControllerGroup, 3);

  // Contact possibilities: the list, the row being edited, its buttons.
  m_pContactGroup = new QGroupBox(pPage);
  m_pContactGroup->setObjectName(ControlName(kContactGroup));
  auto* pContactLayout = new QHBoxLayout(m_pContactGroup);
  m_pContacts = new QTableWidget(0, 2, m_pContactGroup);
  m_pContacts->setObjectName(ControlName(kContactList));
  m_pContacts->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_pContacts->setSelectionMode(QAbstractItemView::SingleSelection);
  m_pContacts->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_pContacts->setShowGrid(true);
  m_pContacts->verticalHeader()->hide();
  m_pContacts->setColumnWidth(0, 150);
  m_pContacts->setColumnWidth(1, 250);
  m_pContacts->horizontalHeader()->setStretchLastSection(true);
  m_pContacts->setMinimumHeight(90);
  m_pContacts->setMinimumWidth(200);
  pContactLayout->addWidget(m_pContacts, 3);
  auto* pEditBox = new QGridLayout;
  m_pContactLabelLabel = new QLabel(m_pContactGroup);
  m_pContactLabel = NewEdit(m_pContactGroup, kContactLabel);
  m_pContactLabelLabel->setBuddy(m_pContactLabel);
  m_pContactValueLabel = new QLabel(m_pContactGroup);
  m_pContactValue = NewEdit(m_pContactGroup, kContactValue);
  m_pContactValueLabel->setBuddy(m_pContactValue);
  pEditBox->addWidget(m_pContactLabelLabel, 0, 0);
  pEditBox->addWidget(m_pContactLabel, 0, 1);
  pEditBox->addWidget(m_pContactValueLabel, 1, 0);
  pEditBox->addWidget(m_pContactValue, 1, 1);
  auto* pButtons = new QHBoxLayout;
  auto newButton = [&](int nControl) {
    auto* pButton = new QPushButton(m_pContactGroup);
    pButton->setObjectName(ControlName(nControl));
    pButtons->addWidget(pButton);
    return pButton;
  };
  m_pDelete = newButton(kDelete);
  m_pAdd = newButton(kAdd);
  m_pSave = newButton(kSave);
  pEditBox->addLayout(pButtons, 2, 0, 1, 2);
  pEditBox->setRowStretch(3, 1);
  for (QLineEdit* pEdit : {m_pContactLabel, m_pContactValue}) {
    pEdit->setMinimumWidth(pEdit->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 7);
  }
  pContactLayout->addLayout(pEditBox, 2);
  pRow->addWidget(m_pContactGroup, 4);

  auto* pDialogButtons = new QVBoxLayout;
  m_pOk = new QPushButton(pPage);
  m_pOk->setObjectName(ControlName(kOk));
  m_pCancel = new QPushButton(pPage);
  m_pCancel->setObjectName(ControlName(kCancel));
  m_pCancel->setEnabled(false);
  pDialogButtons->addWidget(m_pOk);
  pDialogButtons->addWidget(m_pCancel);
  pDialogButtons->addStretch(1);
  pRow->addLayout(pDialogButtons);

  connect(m_pContacts, &QTableWidget::itemSelectionChanged, this,
          &CMetaDataView::OnContactSelectionChanged);
  connect(m_pAdd, &QPushButton::clicked, this, [this] { AddContact(); });
  connect(m_pSave, &QPushButton::clicked, this, [this] { SaveContact(); });
  connect(m_pDelete, &QPushButton::clicked, this, [this] { DeleteContact(); });
  connect(m_pOk, &QPushButton::clicked, this, [this] { Store(); });
  // The idle update runs whenever a field or the check box changes.
  for (QLineEdit* pEdit : TextFields())
    connect(pEdit, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
  for (QLineEdit* pEdit : {m_pContactLabel, m_pContactValue}) {
    connect(pEdit, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
  }
  connect(m_pActive, &QCheckBox::toggled, this, [this] { UpdateControls(); });

  SetLanguage();
  UpdateControls();
}

// The seven edits that map to the record directly. Their modified flags decide about OK, and
// ClearFields and Store walk the same list, so a new record field has to be added here as well as
// in ShowNode and Store.
std::vector<QLineEdit*> CMetaDataView::TextFields() const {
  return {m_pCustomerId, m_pSurname, m_pFirstName, m_pStreet, m_pPostcode, m_pTown, m_pStation};
}

QLineEdit* CMetaDataView::Field(EControl eControl) const {
  switch (eControl) {
    case kCustomerId:
      return m_pCustomerId;
    case kSurname:
      return m_pSurname;
    case kFirstName:
      return m_pFirstName;
    case kStreet:
      return m_pStreet;
    case kPostcode:
      return m_pPostcode;
    case kTown:
      return m_pTown;
    case kStation:
      return m_pStation;
    case kContactLabel:
      return m_pContactLabel;
    case kContactValue:
      return m_pContactValue;
    default:
      return nullptr;
  }
}

QPushButton* CMetaDataView::Button(EControl eControl) const {
  switch (eControl) {
    case kDelete:
      return m_pDelete;
    case kAdd:
      return m_pAdd;
    case kSave:
      return m_pSave;
    case kOk:
      return m_pOk;
    case kCancel:
      return m_pCancel;
    default:
      return nullptr;
  }
}

std::vector<SMetaContact> CMetaDataView::Contacts() const {
  std::vector<SMetaContact> aContacts;
  for (int r = 0; r < m_pContacts->rowCount(); ++r) {
    const QTableWidgetItem* pLabel = m_pContacts->item(r, 0);
    const QTableWidgetItem* pValue = m_pContacts->item(r, 1);
    aContacts.push_back({pLabel ? FromQ(pLabel->text()) : std::string(),
                         pValue ? FromQ(pValue->text()) : std::string()});
  }
  return aContacts;
}

// ---------------------------------------------------------------------------
// Showing a node

void CMetaDataView::ClearFields() {
  // Emptying the table would otherwise report a selection change in the middle of the reset. The
  // edits are not blocked here; ShowNode covers them with m_bUpdating.
  const QSignalBlocker block(m_pContacts);
  m_pContacts->setRowCount(0);
  for (QLineEdit* pEdit : TextFields()) pEdit->clear();
  m_pContactLabel->clear();
  m_pContactValue->clear();
}

void CMetaDataView::ShowNode(CNetworkNode* pNode) {
  m_bUpdating = true;
  ClearFields();
  m_pNode = pNode;
  m_nSelectedContact = -1;
  m_nContactRow = -1;
  m_bContactChanged = false;
  m_bSaved = false;
  m_pActive->setChecked(false);
  if (pNode != nullptr) {
    const CMetaDataOb& record = pNode->m_metaData;
    m_pCustomerId->setText(ToQ(record.GetValue(kMetaCustomerId)));
    const SMetaName name = SplitMetaName(record.GetValue(kMetaName));
    m_pSurname->setText(ToQ(name.m_strSurname));
    m_pFirstName->setText(ToQ(name.m_strFirstName));
    const SMetaAddress address = SplitMetaAddress(record.GetValue(kMetaAddress));
    m_pStreet->setText(ToQ(address.m_strStreet));
    m_pPostcode->setText(ToQ(address.m_strPostcode));
    m_pTown->setText(ToQ(address.m_strTown));
    m_pStation->setText(ToQ(record.GetValue(kMetaStation)));
    m_pActive->setChecked(IsMetaActive(record.GetValue(kMetaActive)));
    const QSignalBlocker block(m_pContacts);
    const std::vector<SMetaContact> aContacts = SplitMetaContacts(record.GetValue(kMetaContact));
    for (size_t i = 0; i < aContacts.size(); ++i)
      InsertContactRow(static_cast<int>(i), aContacts[i]);
  }
  m_bStoredActive = m_pActive->isChecked();
  m_pTitle->setText(pNode ? ToQ(pNode->m_strName) : QString());
  m_bUpdating = false;
  UpdateControls();
}

// The pointer is handed to the host before anything reads through it, since the node may already
// be destroyed. When it is gone the form is emptied and disabled; ShowNode does not enable it
// again, that is up to the caller.
void CMetaDataView::ForgetDeletedNode() {
  if (m_pNode != nullptr && !m_pHost->IsNodeInProject(m_pNode)) {
    ShowNode(nullptr);
    setEnabled(false);
  }
}

void CMetaDataView::Follow(CProjectNotifier* pNotifier) {
  connect(pNotifier, &CProjectNotifier::nodesChanged, this,
          [this](CNetwork* pNetwork, const std::vector<int32_t>& aIndices) {
            // The shown node is found by identity in the network's list; the
            // pointer itself is not followed before it is found there.
            for (const int32_t nIndex : aIndices) {
              if (m_pNode == nullptr || nIndex < 0 ||
                  static_cast<size_t>(nIndex) >= pNetwork->NodeCount())
                continue;
              if (pNetwork->Node(static_cast<size_t>(nIndex)) == m_pNode) {
                ShowNode(m_pNode);
                return;
              }
            }
          });
  connect(pNotifier, &CProjectNotifier::nodesRemoved, this, [this] { ForgetDeletedNode(); });
  connect(pNotifier, &CProjectNotifier::networkRemoved, this, [this] { ForgetDeletedNode(); });
}

void CMetaDataView::ShowTitle() {
  m_pTitle->setText(m_pNode ? ToQ(m_pNode->m_strName) : QString());
}

bool CMetaDataView::NodeUsable() {
  ForgetDeletedNode();
  return m_pNode != nullptr;
}

// ---------------------------------------------------------------------------
// Storing

void CMetaDataView::Store() {
  if (!NodeUsable()) return;
  CMetaDataOb record = m_pNode->m_metaData;
  record.SetValue(kMetaActive, MetaActiveValue(m_pActive->isChecked()));
  record.SetValue(kMetaCustomerId, FromQ(m_pCustomerId->text()));
  record.SetValue(kMetaName,
                  JoinMetaName({FromQ(m_pSurname->text()), FromQ(m_pFirstName->text())}));
  record.SetValue(kMetaStation, FromQ(m_pStation->text()));
  record.SetValue(kMetaContact, JoinMetaContacts(Contacts()));
  record.SetValue(kMetaAddress,
                  JoinMetaAddress({FromQ(m_pStreet->text()), FromQ(m_pPostcode->text()),
                                   FromQ(m_pTown->text())}));
  for (QLineEdit* pEdit : TextFields()) pEdit->setModified(false);
  m_bStoredActive = m_pActive->isChecked();
  m_bSaved = true;
  if (!(record == m_pNode->m_metaData)) m_pHost->EditMetaData(m_pNode, record);
  UpdateControls();
}

// ---------------------------------------------------------------------------
// Contact list

int CMetaDataView::CurrentContactRow() const {
  // Goes by the selection and not by the current cell, which can remain after the selection was
  // cleared; -1 means that no row is selected.
  const QList<QTableWidgetSelectionRange> ranges = m_pContacts->selectedRanges();
  return ranges.isEmpty() ? -1 : ranges.front().topRow();
}

// Fills both cells, even with empty text. UpdateControls, SaveContact and the selection handler
// use the items of a row without a null check and depend on this. The table owns the items.
void CMetaDataView::InsertContactRow(int nRow, const SMetaContact& contact) {
  m_pContacts->insertRow(nRow);
  m_pContacts->setItem(nRow, 0, new QTableWidgetItem(ToQ(contact.m_strLabel)));
  m_pContacts->setItem(nRow, 1, new QTableWidgetItem(ToQ(contact.m_strValue)));
}

// Selecting triggers OnContactSelectionChanged, which copies the row into the edit fields.
// Clearing first reports an empty selection, and that leaves the fields alone.
void CMetaDataView::SelectContactRow(int nRow) {
  m_pContacts->clearSelection();
  m_pContacts->setCurrentCell(nRow, 0);
  m_pContacts->selectRow(nRow);
}

void CMetaDataView::OnContactSelectionChanged() {
  const int nRow = CurrentContactRow();
  if (nRow >= 0) {
    // This setText already runs UpdateControls while the value field still holds the previous
    // row's text, which briefly looks like an edit. The mark is therefore reset below and worked
    // out again at the end.
    m_pContactLabel->setText(m_pContacts->item(nRow, 0)->text());
    m_pContactValue->setText(m_pContacts->item(nRow, 1)->text());
    m_bContactChanged = false;
    m_nSelectedContact = nRow;
    m_nContactRow = nRow;
  }
  UpdateControls();
}

void CMetaDataView::AddContact() {
  // The button state doubles as the precondition and is refreshed first, because this method can
  // also be called without a click. Add needs some text, and it has to differ from the selected
  // row.
  UpdateControls();
  if (!m_pAdd->isEnabled()) return;
  const int nRow = m_pContacts->rowCount();
  InsertContactRow(nRow, {FromQ(m_pContactLabel->text()), FromQ(m_pContactValue->text())});
  SelectContactRow(nRow);
  m_nContactRow = nRow;
  m_bContactChanged = false;
  Store();
}

void CMetaDataView::SaveContact() {
  // Same check as in AddContact, except that Save needs a remembered row and accepts empty text.
  UpdateControls();
  if (!m_pSave->isEnabled()) return;
  const SMetaContact contact{FromQ(m_pContactLabel->text()), FromQ(m_pContactValue->text())};
  // With a selected row its two cells are overwritten. Without one a new row is inserted before
  // the last: 3 rows give index 2, while 0 or 1 row gives index 0.
  if (const int nRow = CurrentContactRow(); nRow >= 0) {
    m_pContacts->item(nRow, 0)->setText(ToQ(contact.m_strLabel));
    m_pContacts->item(nRow, 1)->setText(ToQ(contact.m_strValue));
  } else {
    const int nCount = m_pContacts->rowCount();
    const int nInsert = nCount >= 2 ? nCount - 1 : 0;
    InsertContactRow(nInsert, contact);
    SelectContactRow(nInsert);
  }
  m_bContactChanged = false;
  Store();
}

void CMetaDataView::DeleteContact() {
  if (CurrentContactRow() < 0) return;
  // Both numbers follow the selection, and AddContact also sets the second; the larger one is
  // checked against the row count before it is used.
  const int nRow = std::max(m_nSelectedContact, m_nContactRow);
  if (nRow >= 0 && nRow < m_pContacts->rowCount()) {
    // Removing the selected row would otherwise let the handler load a neighbouring row and change
    // the remembered numbers.
    const QSignalBlocker block(m_pContacts);
    m_pContacts->removeRow(nRow);
  }
  m_pContactLabel->clear();
  m_pContactValue->clear();
  const int nCount = m_pContacts->rowCount();
  // The last remaining row is selected: 3 rows left give row 2, 1 row left gives row 0. An empty
  // table also gives 0, so m_nContactRow is not -1 and Save can still insert a first row.
  const int nSelect = nCount >= 2 ? nCount - 1 : 0;
  if (nCount > 0) {
    SelectContactRow(nSelect);
  } else {
    m_pContacts->clearSelection();
  }
  m_nSelectedContact = nSelect;
  m_nContactRow = nSelect;
  // The record still holds the contact; this enables OK so that the planner can store the
  // deletion.
  m_bSaved = false;
  UpdateControls();
}

// ---------------------------------------------------------------------------
// Idle update

void CMetaDataView::UpdateControls() {
  if (m_bUpdating) return;
  const int nRow = CurrentContactRow();
  const QString strRowLabel = nRow >= 0 ? m_pContacts->item(nRow, 0)->text() : QString();
  const QString strRowValue = nRow >= 0 ? m_pContacts->item(nRow, 1)->text() : QString();
  m_bContactChanged =
      m_pContactLabel->text() != strRowLabel || m_pContactValue->text() != strRowValue;
  const bool bFieldText = !m_pContactLabel->text().isEmpty() || !m_pContactValue->text().isEmpty();
  m_pAdd->setEnabled(m_bContactChanged && bFieldText);
  m_pSave->setEnabled(m_bContactChanged && m_nContactRow != -1);
  m_pDelete->setEnabled(nRow >= 0);
  const auto aFields = TextFields();
  const bool bModified =
      std::any_of(aFields.begin(), aFields.end(), [](QLineEdit* p) { return p->isModified(); });
  m_pOk->setEnabled(m_pNode != nullptr &&
                    (!m_bSaved || bModified || m_pActive->isChecked() != m_bStoredActive));
  m_pCancel->setEnabled(false);
}

// ---------------------------------------------------------------------------
// Language

void CMetaDataView::SetLanguage() {
  m_pControllerGroup->setTitle(LocalisedText("IDS_GB_CONTROLLER"));
  m_pCustomerIdLabel->setText(LocalisedText("IDS_STATIC_CUSTOMERNAME"));
  m_pSurnameLabel->setText(LocalisedText("IDS_STATIC_LASTNAME"));
  m_pFirstNameLabel->setText(LocalisedText("IDS_STATIC_FIRSTNAME"));
  m_pStreetLabel->setText(LocalisedText("IDS_STATIC_STREET"));
  m_pPostcodeLabel->setText(LocalisedText("IDS_STATIC_PLZ"));
  m_pStationLabel->setText(LocalisedText("IDS_STATIC_STA"));
  m_pActive->setText(LocalisedText("IDS_CHECK_ACTIVE"));
  m_pContactGroup->setTitle(LocalisedText("IDS_STATIC_GB_CONTACT"));
  m_pContacts->setHorizontalHeaderLabels(
      {LocalisedText("IDS_CONTACT_LV_COL0"), LocalisedText("IDS_CONTACT_LV_COL1")});
  m_pContactLabelLabel->setText(LocalisedText("IDS_STATIC_DESCRIPTION"));
  m_pContactValueLabel->setText(LocalisedText("IDS_STATIC_ADRORNO"));
  m_pDelete->setText(LocalisedText("IDS_BUTTON_DELETE"));
  m_pAdd->setText(LocalisedText("IDS_BUTTON_ADD"));
  m_pSave->setText(LocalisedText("IDS_SAVE"));
  m_pOk->setText(LocalisedText("IDS_BTN_OK"));
  m_pCancel->setText(LocalisedText("IDS_BTN_CANCEL"));
  // Every field is named as its label reads; postcode and town share one.
  const std::pair<QLineEdit*, QLabel*> aNamed[] = {
      {m_pCustomerId, m_pCustomerIdLabel},    {m_pSurname, m_pSurnameLabel},
      {m_pFirstName, m_pFirstNameLabel},      {m_pStreet, m_pStreetLabel},
      {m_pPostcode, m_pPostcodeLabel},        {m_pTown, m_pPostcodeLabel},
      {m_pStation, m_pStationLabel},          {m_pContactLabel, m_pContactLabelLabel},
      {m_pContactValue, m_pContactValueLabel}};
  for (const auto& [pEdit, pLabel] : aNamed) pEdit->setAccessibleName(pLabel->text());
  m_pContacts->setAccessibleName(m_pContactGroup->title());
}

}  // namespace mw
