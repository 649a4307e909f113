// The metadata form of one node on the offscreen platform: filling it from
// a record, storing it with OK, the contact list's Add, Save and Delete and
// the enabled states of the buttons.
#include "panels/metadata_view.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "fake_meta_host.h"
#include "model/network.h"
#include "panels/balloon_tip.h"
#include "panels/project_notifier.h"
#include "panels/ui_text.h"
#include "text/string_store.h"

namespace mw {
namespace {

using V = CMetaDataView;

// Drives a metadata form with real key and mouse events and compares three things after each step:
// the fields and list on screen, the enabled buttons, and the raw strings in the node's record.
// Each test starts from one node that is known to the host and already shown. Input goes through
// Type, Click and SelectContact, while Value reads the record, so a test can tell a change that is
// only on screen from one that was stored. The host counts the edits, which shows whether a store
// really changed something.
class MetaDataViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_node.m_strName = "Node_#3";
    CMetaDataOb& md = m_node.m_metaData;
    // Several values pack more than one field: 155 is split at the comma, 157 at semicolons into
    // three parts, and 156 into label:value entries. The stray spaces in 155 and the final
    // semicolon in 156 are deliberate input for the parsing and make the first store rewrite both
    // values.
    md.SetValue("154", "K-4711");
    md.SetValue("155", "Muster , Hans");
    md.SetValue("157", "Hauptstr. 1;12345;Berlin");
    md.SetValue("156", "Email:a@b.de;Mobile:0171;");
    md.SetValue("158", "42");
    md.SetValue("159", "1");
    // The form writes only to a node its host still knows, so without this entry no store would
    // reach the record.
    m_host.m_aNodes.insert(&m_node);
    m_view.show();
    m_view.ShowNode(&m_node);
  }
  QString Text(V::EControl e) const { return m_view.Field(e)->text(); }
  bool Enabled(V::EControl e) const { return m_view.Button(e)->isEnabled(); }
  void Click(V::EControl e) { QTest::mouseClick(m_view.Button(e), Qt::LeftButton); }
  // Types as the planner does: the field is marked modified.
  void Type(V::EControl e, const QString& strText) {
    QLineEdit* pEdit = m_view.Field(e);
    pEdit->setFocus();
    pEdit->selectAll();
    // Typing an empty string sends no key event at all and would leave the old text in place, so
    // the selected text is removed with the Delete key instead.
    if (strText.isEmpty()) {
      QTest::keyClick(pEdit, Qt::Key_Delete);
    } else {
      QTest::keyClicks(pEdit, strText);
    }
  }
  void SelectContact(int nRow) {
    QTableWidget* pList = m_view.ContactList();
    // An item view takes its mouse events on the viewport, and visualItemRect is in viewport
    // coordinates. The row must exist.
    QTest::mouseClick(pList->viewport(), Qt::LeftButton, {},
                      pList->visualItemRect(pList->item(nRow, 0)).center());
  }
  std::string Value(const char* pszKey) const { return m_node.m_metaData.GetValue(pszKey); }

  test::CFakeMetaHost m_host;
  CNetworkNode m_node;
  // Declared last, so the form is destroyed before the host and the node it points to.
  CMetaDataView m_view{&m_host};
};

TEST_F(MetaDataViewTest, ShowingANodeFillsEveryFieldFromItsRecord) {
  EXPECT_EQ(m_view.TitleLine()->text(), QStringLiteral("Node_#3"));
  EXPECT_EQ(Text(V::kCustomerId), QStringLiteral("K-4711"));
  // The spaces around the comma are dropped: "Muster , Hans" gives "Muster" here and "Hans" in the
  // next field.
  EXPECT_EQ(Text(V::kSurname), QStringLiteral("Muster"));
  EXPECT_EQ(Text(V::kFirstName), QStringLiteral("Hans"));
  EXPECT_EQ(Text(V::kStreet), QStringLiteral("Hauptstr. 1"));
  EXPECT_EQ(Text(V::kPostcode), QStringLiteral("12345"));
  EXPECT_EQ(Text(V::kTown), QStringLiteral("Berlin"));
  EXPECT_EQ(Text(V::kStation), QStringLiteral("42"));
  EXPECT_TRUE(m_view.ActiveCheck()->isChecked());
  // The stored entries in reverse order.
  const std::vector<SMetaContact> aShown{{"Mobile", "0171"}, {"Email", "a@b.de"}};
  // The semicolon that ends the stored value yields no empty third row.
  EXPECT_EQ(m_view.Contacts(), aShown);
  EXPECT_EQ(Text(V::kContactLabel), QString());
  // Not stored since shown: OK is enabled; Cancel never is; nothing to
  // add, save or delete yet.
  EXPECT_TRUE(Enabled(V::kOk));
  EXPECT_FALSE(Enabled(V::kCancel));
  EXPECT_FALSE(Enabled(V::kAdd));
  EXPECT_FALSE(Enabled(V::kSave));
  EXPECT_FALSE(Enabled(V::kDelete));

  // Another node replaces everything, also what was typed.
  Type(V::kContactLabel, QStringLiteral("Fax"));
  CNetworkNode other;
  other.m_strName = "Other";
  m_view.ShowNode(&other);
  // The other node has no values set, so text left in a field can only come from the first node or
  // from the typing.
  for (V::EControl e : {V::kCustomerId, V::kSurname, V::kFirstName, V::kStreet, V::kPostcode,
                        V::kTown, V::kStation, V::kContactLabel, V::kContactValue}) {
    EXPECT_EQ(Text(e), QString()) << e;
  }
  EXPECT_FALSE(m_view.ActiveCheck()->isChecked());
  EXPECT_EQ(m_view.ContactList()->rowCount(), 0);
}

TEST_F(MetaDataViewTest, OkStoresTheFieldsJoinedAndDisablesItselfUntilTheNextChange) {
  Click(V::kOk);
  // Unchanged: rewritten as shown, the contacts in the order shown.
  EXPECT_EQ(Value("155"), "Muster,Hans");
  EXPECT_EQ(Value("157"), "Hauptstr. 1;12345;Berlin");
  EXPECT_EQ(Value("156"), "Mobile:0171;Email:a@b.de");
  EXPECT_EQ(Value("159"), "1");
  EXPECT_FALSE(Enabled(V::kOk));
  // The contacts came back in the other order: the record changed.
  EXPECT_EQ(m_host.m_nEdits, 1);
  // Called directly because OK is disabled now and a click on it would do nothing.
  m_view.Store();
  EXPECT_EQ(m_host.m_nEdits, 1) << "storing what the record holds is no edit";

  Type(V::kSurname, QString());
  EXPECT_TRUE(Enabled(V::kOk)) << "a typed change enables OK again";
  Type(V::kFirstName, QString());
  Type(V::kPostcode, QString());
  Type(V::kCustomerId, QStringLiteral("K-1"));
  Click(V::kOk);
  // Four changed fields stored by one click count as one edit, so the count goes from 1 to 2.
  EXPECT_EQ(m_host.m_nEdits, 2);
  // Separators are kept when the parts are empty, so each part keeps its position: both names
  // empty give ",", and an empty postcode leaves the town third in "Hauptstr. 1;;Berlin".
  EXPECT_EQ(Value("155"), ",");
  EXPECT_EQ(Value("157"), "Hauptstr. 1;;Berlin");
  EXPECT_EQ(Value("154"), "K-1");
  EXPECT_EQ(Value("158"), "42");
  EXPECT_FALSE(Enabled(V::kOk));

  // Ticking Active alone is a change that OK must be able to store.
  QTest::mouseClick(m_view.ActiveCheck(), Qt::LeftButton);
  EXPECT_TRUE(Enabled(V::kOk));
  Click(V::kOk);
  // The record started with "1", so the single click cleared the box.
  EXPECT_EQ(Value("159"), "0");
}

TEST_F(MetaDataViewTest, DigitsOnlyFieldsRefuseOtherCharactersAndSayWhyAtTheField) {
  const CBalloonTip* pBalloon = m_view.Balloon();
  // Each character is a key press of its own: "a" and "-" are dropped, and the digits after them
  // still arrive, which leaves 1234.
  Type(V::kPostcode, QStringLiteral("12a3-4"));
  EXPECT_EQ(Text(V::kPostcode), QStringLiteral("1234"));
  Type(V::kStation, QStringLiteral("x9 9"));
  EXPECT_EQ(Text(V::kStation), QStringLiteral("99"));
  Type(V::kStreet, QStringLiteral("Weg 2a"));
  EXPECT_EQ(Text(V::kStreet), QStringLiteral("Weg 2a"));
  EXPECT_FALSE(pBalloon->isVisible()) << "a digit typed after a refused character answers it";

  // The refused character stays out, and the balloon says why at the
  // field until the planner types again.
  for (const V::EControl eField : {V::kPostcode, V::kStation}) {
    // The text ends with the refused character, so no later digit hides the balloon before it is
    // checked.
    Type(eField, QStringLiteral("12a"));
    EXPECT_EQ(Text(eField), QStringLiteral("12"));
    ASSERT_TRUE(pBalloon->isVisible()) << ControlName(eField).toStdString();
    EXPECT_EQ(pBalloon->Field(), m_view.Field(eField));
    EXPECT_EQ(pBalloon->Title(), QStringLiteral("Forbidden character"));
    EXPECT_EQ(pBalloon->Text(), QStringLiteral("You can only enter numbers here."));
    // Sent without Type, which would select the text and replace it; here the 3 is appended to 12.
    QTest::keyClicks(m_view.Field(eField), QStringLiteral("3"));
    EXPECT_FALSE(pBalloon->isVisible());
    EXPECT_EQ(Text(eField), QStringLiteral("123"));
  }
  Type(V::kStreet, QStringLiteral("Weg 2b"));
  EXPECT_FALSE(pBalloon->isVisible());
}

TEST_F(MetaDataViewTest, AddAppendsTheEditedContactSelectsItAndStoresTheForm) {
  Type(V::kContactLabel, QStringLiteral("Fax"));
  EXPECT_TRUE(Enabled(V::kAdd));
  EXPECT_FALSE(Enabled(V::kSave)) << "no row was selected or added yet";
  Type(V::kContactValue, QStringLiteral("030 123"));
  Click(V::kAdd);
  const std::vector<SMetaContact> aAfter{
      {"Mobile", "0171"}, {"Email", "a@b.de"}, {"Fax", "030 123"}};
  EXPECT_EQ(m_view.Contacts(), aAfter);
  EXPECT_EQ(m_view.ContactList()->currentRow(), 2);
  EXPECT_EQ(m_view.ContactRow(), 2);
  // Add stores the whole form, so the new contact is in the record without a click on OK. The
  // first two entries are in the order shown, the reverse of the original value.
  EXPECT_EQ(Value("156"), "Mobile:0171;Email:a@b.de;Fax:030 123");
  EXPECT_FALSE(Enabled(V::kAdd)) << "the fields now equal the selected row";
  EXPECT_FALSE(Enabled(V::kOk));

  // Two empty fields differ from a selected row but add nothing.
  m_view.ContactList()->clearSelection();
  Type(V::kContactLabel, QString());
  Type(V::kContactValue, QString());
  EXPECT_FALSE(Enabled(V::kAdd));
}

TEST_F(MetaDataViewTest, SaveReplacesTheSelectedRowAndStoresTheForm) {
  // Row 1 is Email, although it comes first in the record, because the list shows the entries
  // reversed.
  SelectContact(1);
  EXPECT_EQ(Text(V::kContactLabel), QStringLiteral("Email"));
  EXPECT_EQ(Text(V::kContactValue), QStringLiteral("a@b.de"));
  EXPECT_EQ(m_view.SelectedContact(), 1);
  EXPECT_TRUE(Enabled(V::kDelete));
  EXPECT_FALSE(Enabled(V::kSave));
  Type(V::kContactValue, QStringLiteral("c@d.de"));
  EXPECT_TRUE(m_view.ContactChanged());
  ASSERT_TRUE(Enabled(V::kSave));
  Click(V::kSave);
  const std::vector<SMetaContact> aAfter{{"Mobile", "0171"}, {"Email", "c@d.de"}};
  // The row is replaced in place: there are still two rows, and Email stays second.
  EXPECT_EQ(m_view.Contacts(), aAfter);
  EXPECT_EQ(Value("156"), "Mobile:0171;Email:c@d.de");
  EXPECT_FALSE(Enabled(V::kSave));
}

TEST_F(MetaDataViewTest, DeleteRemovesTheRowSelectsTheLastAndLeavesTheRecordUntilOk) {
  Type(V::kContactLabel, QStringLiteral("Fax"));
  Type(V::kContactValue, QStringLiteral("1"));
  Click(V::kAdd);  // rows: Mobile, Email, Fax; stored
  SelectContact(0);
  Click(V::kDelete);
  const std::vector<SMetaContact> aAfter{{"Email", "a@b.de"}, {"Fax", "1"}};
  EXPECT_EQ(m_view.Contacts(), aAfter);
  // With Mobile gone two rows are left, so the selection moves to index 1, Fax, and not to Email,
  // which took the place of the deleted row.
  EXPECT_EQ(m_view.ContactList()->currentRow(), 1) << "the last row is selected";
  EXPECT_EQ(m_view.SelectedContact(), 1);
  EXPECT_EQ(m_view.ContactRow(), 1);
  EXPECT_EQ(Value("156"), "Mobile:0171;Email:a@b.de;Fax:1") << "the record changes only with OK";
  EXPECT_TRUE(Enabled(V::kOk));
  Click(V::kOk);
  EXPECT_EQ(Value("156"), "Email:a@b.de;Fax:1");

  // Deleting every row leaves no selection; Save then puts the edited
  // contact at the top.
  Click(V::kDelete);
  Click(V::kDelete);
  EXPECT_EQ(m_view.ContactList()->rowCount(), 0);
  EXPECT_FALSE(Enabled(V::kDelete));
  Click(V::kOk);
  EXPECT_EQ(Value("156"), "") << "an empty list stores an empty value";
  Type(V::kContactLabel, QStringLiteral("Mobile"));
  Type(V::kContactValue, QStringLiteral("0160"));
  ASSERT_TRUE(Enabled(V::kSave));
  Click(V::kSave);
  EXPECT_EQ(Value("156"), "Mobile:0160");
  EXPECT_EQ(m_view.ContactList()->currentRow(), 0);
}

TEST_F(MetaDataViewTest, SaveWithoutASelectedRowInsertsBeforeTheLastRow) {
  SelectContact(0);
  Type(V::kContactLabel, QStringLiteral("Fax"));
  Type(V::kContactValue, QStringLiteral("9"));
  m_view.ContactList()->clearSelection();
  // Recomputes the button states for the cleared selection before Save is checked.
  m_view.UpdateControls();
  ASSERT_TRUE(Enabled(V::kSave));
  Click(V::kSave);
  // With two rows the last one has index 1, so Fax goes in there and Email moves to index 2.
  const std::vector<SMetaContact> aAfter{{"Mobile", "0171"}, {"Fax", "9"}, {"Email", "a@b.de"}};
  EXPECT_EQ(m_view.Contacts(), aAfter);
  EXPECT_EQ(m_view.ContactList()->currentRow(), 1);
}

TEST_F(MetaDataViewTest, ANodeDeletedSinceItWasShownIsNeverWritten) {
  // Only the host forgets the node; the object lives on in the fixture, so the test can still read
  // its record and see that nothing was written.
  m_host.m_aNodes.clear();
  Type(V::kCustomerId, QStringLiteral("gone"));
  m_view.Store();
  EXPECT_EQ(Value("154"), "K-4711");
  EXPECT_EQ(m_host.m_nEdits, 0);
  EXPECT_EQ(m_view.Node(), nullptr);
  EXPECT_FALSE(m_view.isEnabled());
}

TEST_F(MetaDataViewTest, SetLanguageRelabelsEveryControl) {
  // The string store is shared by the whole program, and other tests compare English texts, so the
  // language must be set back before this test ends.
  StringStore().SetLanguage("deu");
  m_view.SetLanguage();
  // The German texts are copied now because the second SetLanguage below overwrites them on the
  // controls.
  const QString strDelete = m_view.Button(V::kDelete)->text();
  const QString strSurname = m_view.Field(V::kSurname)->accessibleName();
  const QString strColumn = m_view.ContactList()->horizontalHeaderItem(1)->text();
  StringStore().SetLanguage("eng");
  m_view.SetLanguage();
  EXPECT_EQ(strDelete, QString::fromUtf8("Löschen"));
  EXPECT_EQ(strSurname, QStringLiteral("Nachname:"));
  EXPECT_EQ(strColumn, QStringLiteral("Adresse / Nummer"));
  EXPECT_EQ(m_view.Button(V::kSave)->text(), QStringLiteral("Save"));
  EXPECT_EQ(m_view.Field(V::kPostcode)->accessibleName(), QStringLiteral("Zip code / city:"));
}

}  // namespace
}  // namespace mw

namespace mw {
namespace {

// The form follows undone and redone edits through the notifier: a change
// of its node is read anew, a change of another node leaves what was typed,
// and its node leaving the project empties and disables the form.
TEST(MetaDataViewFollowTest, TheFormRereadsItsNodeAndForgetsItWhenItLeavesTheProject) {
  CNetwork network;
  for (int i = 0; i < 3; ++i) network.PlaceNode(i, 50.0, 8.0, 1.0, 2.0);
  test::CFakeMetaHost host;
  // The host holds plain pointers; the network keeps ownership of the nodes.
  for (const auto& pNode : network.m_aNodes) host.m_aNodes.insert(pNode.get());
  CProjectNotifier notifier;
  CMetaDataView form(&host);
  form.Follow(&notifier);
  form.show();
  CNetworkNode* pShown = network.Node(1);
  form.ShowNode(pShown);
  // Gives a known starting state, so that the disabled form at the end is the result of the node
  // leaving.
  form.setEnabled(true);

  QLineEdit* pStation = form.Field(V::kStation);
  // Stands for input not stored yet: the 77 is in the field only, never in the record.
  pStation->setText(QStringLiteral("77"));
  network.Node(2)->m_metaData.SetValue(kMetaStation, "5");
  notifier.NodesChanged(&network, {2});
  EXPECT_EQ(pStation->text(), QStringLiteral("77")) << "another node's change keeps the typing";

  pShown->m_metaData.SetValue(kMetaCustomerId, "K-9");
  // The list includes index 1, the shown node, so the whole form is read anew. The record has no
  // station, which is why the unsaved 77 gives way to an empty field.
  notifier.NodesChanged(&network, {0, 1});
  EXPECT_EQ(form.Field(V::kCustomerId)->text(), QStringLiteral("K-9"));
  EXPECT_EQ(pStation->text(), QString());

  // Another node leaving changes nothing; the shown one leaving empties it.
  host.m_aNodes.erase(network.Node(0));
  // The host's set is changed before the announcement, so the node is already unknown when the
  // form reacts. The network itself keeps all three nodes, so pShown stays valid and its index
  // stays 1.
  notifier.NodesRemoved(&network, {0});
  EXPECT_EQ(form.Node(), pShown);
  EXPECT_TRUE(form.isEnabled());
  host.m_aNodes.erase(pShown);
  notifier.NodesRemoved(&network, {1});
  EXPECT_EQ(form.Node(), nullptr);
  EXPECT_FALSE(form.isEnabled());
  EXPECT_EQ(form.Field(V::kCustomerId)->text(), QString());
  // Neither rereading nor emptying the form counts as an edit.
  EXPECT_EQ(host.m_nEdits, 0);
}

}  // namespace
}  // namespace mw
