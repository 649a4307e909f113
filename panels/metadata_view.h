#pragma once
// CMetaDataView: the metadata form of one node (a tab of the lower view).
// It shows the node's record split into fields, edits the contact list, and
// writes the fields back into the record when the planner presses OK (Add
// and Save of a contact store the whole form too). A store that changes the
// record marks the project modified; the record is saved with the project.
#include <QString>
#include <QWidget>
#include <vector>

#include "model/metadata_rules.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace mw {

class CBalloonTip;
class CMetaDataOb;
class CNetworkNode;
class CProjectNotifier;

// What the metadata views need of the main window.
class IMetaDataHost {
 public:
  virtual ~IMetaDataHost() = default;
  // Whether the node is still one of the project's: a view never writes
  // into a node that was deleted after it was shown.
  virtual bool IsNodeInProject(const CNetworkNode* pNode) = 0;
  // A message box (the grid's name-format error).
  virtual void ShowMetaDataMessage(const QString& strText) = 0;
  // The planner changed a node's record: the host stores it through an
  // edit (Undo takes it back) and the project has unsaved changes. Only
  // called when the record differs from the node's.
  virtual void EditMetaData(CNetworkNode* pNode, const CMetaDataOb& record) = 0;
};

class CMetaDataView : public QWidget {
  Q_OBJECT
 public:
  // Control numbers, kept as object names ("ctl1059").
  enum EControl : int {
    kTitleLine = 1109,
    kControllerGroup = 1118,
    kCustomerId = 1059,
    kSurname = 1060,
    kFirstName = 1088,
    kStreet = 1091,
    kPostcode = 1092,
    kTown = 1093,
    kStation = 1104,
    kActive = 1105,
    kContactGroup = 1100,
    kContactList = 1095,
    kContactLabel = 1098,
    kContactValue = 1099,
    kDelete = 1107,
    kAdd = 1108,
    kSave = 1102,
    kOk = 1,
    kCancel = 2,
  };

  explicit CMetaDataView(IMetaDataHost* pHost, QWidget* pParent = nullptr);

  // Shows the node's record (nullptr: an empty form). The form is enabled
  // by its caller.
  void ShowNode(CNetworkNode* pNode);
  CNetworkNode* Node() const { return m_pNode; }
  // Forgets the node when the project no longer holds it.
  void ForgetDeletedNode();
  // The title line names the node as it is named now (the fields keep
  // what the planner typed).
  void ShowTitle();
  // Undone and redone edits: a change of the shown node is read anew (what
  // was typed and not stored goes), the node leaving the project empties
  // and disables the form.
  void Follow(CProjectNotifier* pNotifier);

  // Writes the fields into the node's record (OK).
  void Store();
  // The contact buttons.
  void AddContact();
  void SaveContact();
  void DeleteContact();
  // The idle update: the contact-changed mark and every button's state.
  void UpdateControls();

  void SetLanguage();

  // Widgets and state for the main window and for tests.
  QLabel* TitleLine() const { return m_pTitle; }
  QLineEdit* Field(EControl eControl) const;
  QCheckBox* ActiveCheck() const { return m_pActive; }
  QTableWidget* ContactList() const { return m_pContacts; }
  // The balloon that explains a refused character at a digits-only field.
  CBalloonTip* Balloon() const { return m_pBalloon; }
  QPushButton* Button(EControl eControl) const;
  std::vector<SMetaContact> Contacts() const;
  int SelectedContact() const { return m_nSelectedContact; }
  int ContactRow() const { return m_nContactRow; }
  bool ContactChanged() const { return m_bContactChanged; }
  bool Saved() const { return m_bSaved; }

 private:
  std::vector<QLineEdit*> TextFields() const;
  void ClearFields();
  void OnContactSelectionChanged();
  int CurrentContactRow() const;
  void InsertContactRow(int nRow, const SMetaContact& contact);
  void SelectContactRow(int nRow);
  bool NodeUsable();

  IMetaDataHost* m_pHost;
  CNetworkNode* m_pNode = nullptr;  // not owned

  QLabel* m_pTitle = nullptr;
  QGroupBox* m_pControllerGroup = nullptr;
  QLabel* m_pCustomerIdLabel = nullptr;
  QLineEdit* m_pCustomerId = nullptr;
  QLabel* m_pSurnameLabel = nullptr;
  QLineEdit* m_pSurname = nullptr;
  QLabel* m_pFirstNameLabel = nullptr;
  QLineEdit* m_pFirstName = nullptr;
  QLabel* m_pStreetLabel = nullptr;
  QLineEdit* m_pStreet = nullptr;
  QLabel* m_pPostcodeLabel = nullptr;
  QLineEdit* m_pPostcode = nullptr;
  QLineEdit* m_pTown = nullptr;
  QLabel* m_pStationLabel = nullptr;
  QLineEdit* m_pStation = nullptr;
  QCheckBox* m_pActive = nullptr;
  QGroupBox* m_pContactGroup = nullptr;
  QTableWidget* m_pContacts = nullptr;
  QLabel* m_pContactLabelLabel = nullptr;
  QLineEdit* m_pContactLabel = nullptr;
  QLabel* m_pContactValueLabel = nullptr;
  QLineEdit* m_pContactValue = nullptr;
  QPushButton* m_pDelete = nullptr;
  QPushButton* m_pAdd = nullptr;
  QPushButton* m_pSave = nullptr;
  QPushButton* m_pOk = nullptr;
  QPushButton* m_pCancel = nullptr;
  CBalloonTip* m_pBalloon = nullptr;  // child

  int m_nSelectedContact = -1;  // the row selected last
  int m_nContactRow = -1;       // the row selected or added last
  bool m_bContactChanged = false;
  bool m_bSaved = false;
  // The active box as stored last: a change of it alone also enables OK.
  bool m_bStoredActive = false;
  bool m_bUpdating = false;
};

}  // namespace mw
