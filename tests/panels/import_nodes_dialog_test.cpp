// The import preview: every row of the file, the rows with problems as
// "LINE: reason", and Import only for a table without any problem.
#include "panels/import_nodes_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTableWidget>
#include <QTest>
#include <memory>

#include "model/network.h"
#include "text/string_store.h"

namespace mw {
namespace {

// The project as the dialog sees it: one network "Nord" with the node "Pumpe", whose serial is 1,
// as the warnings expected below show. Rows with serial 1 therefore draw a warning when the target
// is this network.
class CFakeImportHost : public IImportNodesHost {
 public:
  CFakeImportHost() {
    m_current.m_strName = "Nord";
    m_current.PlaceNode(0, 50.0, 8.0, 0.0, 0.0)->m_strName = "Pumpe";
  }
  CNetwork* CurrentNetwork() override { return &m_current; }
  bool IsNetworkNameFree(const std::string& strName) override { return strName != "Nord"; }
  std::string ProposedNetworkName() override { return "Netzwerk_#2"; }
  void PlaceNodes(CNetwork* pTarget, const std::string& strNewNetwork,
                  const SNodeCsvTable& table) override {
    // The request is only recorded and no node is added to m_current, so m_nPlaced is what tells
    // whether an import took place.
    ++m_nPlaced;
    m_pTarget = pTarget;
    m_strNewNetwork = strNewNetwork;
    m_nRows = table.m_aRows.size();
    // A copy, because the test reads the table after the call has returned.
    m_table = table;
  }

  CNetwork m_current;
  int m_nPlaced = 0;
  // Null both before any import and after one into a new network, so it means something only
  // together with m_nPlaced.
  CNetwork* m_pTarget = nullptr;
  std::string m_strNewNetwork;
  size_t m_nRows = 0;
  SNodeCsvTable m_table;  // as placed last
};

// Semicolons separate the fields, which leaves the comma free as decimal sign in the rows below,
// as in 52,5.
const std::string kHeader = "name;serial;latitude;longitude;building_type;aggregation\n";

class ImportNodesDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    StringStore().SetLanguage("eng");
    // QSettings outlive a single test. Without this, column fields kept by one test could decide
    // the proposals in the next.
    QSettings().remove(QStringLiteral("ImportColumns"));
  }
  std::unique_ptr<CImportNodesDialog> Open(const std::string& strCsv) {
    auto p = std::make_unique<CImportNodesDialog>(&m_host, QStringLiteral("nodes.csv"), strCsv);
    // The dialog has to be shown, since isVisible() is false for every child of a hidden window
    // and the checks of the encoding note would mean nothing.
    p->show();
    return p;
  }
  // Keeps the order of the list, so the comparisons below check the order of the problems as well
  // as their texts.
  static QStringList ProblemTexts(const CImportNodesDialog& dlg) {
    QStringList a;
    for (int i = 0; i < dlg.Problems()->count(); ++i) a.push_back(dlg.Problems()->item(i)->text());
    return a;
  }
  CFakeImportHost m_host;
};

TEST_F(ImportNodesDialogTest, BadRowsAreListedAndNothingCanBeImported) {
  auto pDlg = Open(kHeader + "A;1;52,5;13,4;0;1\nB;2;52,6;13,5;8;0\nC;x;99;13;0;0\n");
  EXPECT_EQ(ProblemTexts(*pDlg),
            (QStringList{"3: unknown building type \"8\" (0 to 4)",
                         "4: serial \"x\" is not a number from 0 to 4294967295",
                         "4: latitude 99 is outside -85.05 to 85.05 degrees",
                         "2: warning: serial 1 is already that of a node of the network; a "
                         "DI file is matched to the first of them"}));
  // Every row of the file is shown with its line, the bad ones marked.
  ASSERT_EQ(pDlg->Rows()->rowCount(), 3);
  // The line number and the six fields of the header.
  ASSERT_EQ(pDlg->Rows()->columnCount(), 7);
  EXPECT_EQ(pDlg->Rows()->horizontalHeaderItem(0)->text(), QStringLiteral("Line"));
  EXPECT_EQ(pDlg->Rows()->item(1, 0)->text(), QStringLiteral("3"));
  // Column 0 holds the line number, so the building type, fifth in the file, is in column 5.
  EXPECT_EQ(pDlg->Rows()->item(1, 5)->text(), QStringLiteral("8"));
  EXPECT_NE(pDlg->Rows()->item(1, 1)->background(), pDlg->Rows()->item(0, 1)->background());
  EXPECT_FALSE(pDlg->ImportButton()->isEnabled());
  EXPECT_EQ(pDlg->Summary()->text(),
            QString::fromStdString(LoadLocalisedString("IDS_IMPORT_BLOCKED")));
  // Called directly as well, because a disabled button ignores the click below: the dialog must
  // refuse the import itself and not rely on the button's state.
  pDlg->OnImport();
  QTest::mouseClick(pDlg->ImportButton(), Qt::LeftButton);
  EXPECT_EQ(m_host.m_nPlaced, 0);
  EXPECT_EQ(m_host.m_current.NodeCount(), 1u);
}

TEST_F(ImportNodesDialogTest, NamesOfTheCurrentNetworkCountOnlyWhenImportingIntoIt) {
  // "PUMPE" meets the host's "Pumpe" by name and by serial: the first is an error that blocks the
  // import, the second only a warning.
  auto pDlg = Open(kHeader + "PUMPE;1;52,5;13,4;0;1\nNeu;2;52,6;13,5;1;0\n");
  ASSERT_TRUE(pDlg->CurrentNetworkChoice()->isChecked());
  EXPECT_EQ(ProblemTexts(*pDlg),
            (QStringList{"2: name \"PUMPE\" is already in the network (ignoring case)",
                         "2: warning: serial 1 is already that of a node of the network; a "
                         "DI file is matched to the first of them"}));
  EXPECT_FALSE(pDlg->ImportButton()->isEnabled());
  EXPECT_FALSE(pDlg->NewNetworkName()->isEnabled());

  // Changing the target checks the rows again. In a new network neither the name nor the serial
  // meets an existing node, so both entries go.
  QTest::mouseClick(pDlg->NewNetworkChoice(), Qt::LeftButton);
  ASSERT_TRUE(pDlg->IntoNewNetwork());
  EXPECT_TRUE(ProblemTexts(*pDlg).isEmpty());
  EXPECT_EQ(pDlg->NewNetworkName()->text(), QStringLiteral("Netzwerk_#2"));
  EXPECT_TRUE(pDlg->ImportButton()->isEnabled());
  EXPECT_EQ(pDlg->Summary()->text(), QStringLiteral("2 nodes will be imported."));

  // A name the project already holds, or none, blocks the import.
  pDlg->NewNetworkName()->setText(QStringLiteral("Nord"));
  EXPECT_FALSE(pDlg->ImportButton()->isEnabled());
  EXPECT_EQ(pDlg->Summary()->text(),
            QString::fromStdString(LoadLocalisedString("IDS_NETWORLUNIQUE")));
  // Blanks alone count as no name.
  pDlg->NewNetworkName()->setText(QStringLiteral("  "));
  EXPECT_FALSE(pDlg->ImportButton()->isEnabled());

  // The name is passed on without the blanks around it, as the check of m_strNewNetwork shows.
  pDlg->NewNetworkName()->setText(QStringLiteral(" Süd "));
  QTest::mouseClick(pDlg->ImportButton(), Qt::LeftButton);
  EXPECT_EQ(m_host.m_nPlaced, 1);
  // A null target together with a name is how the dialog asks the host for a new network.
  EXPECT_EQ(m_host.m_pTarget, nullptr);
  EXPECT_EQ(m_host.m_strNewNetwork, "Süd");
  EXPECT_EQ(m_host.m_nRows, 2u);
  EXPECT_EQ(pDlg->result(), QDialog::Accepted);
}

// Typing a network name checks the name only: the rows and the problem list
// are not read and filled again (a mark set on their items survives), yet
// the summary and Import follow every keystroke.
TEST_F(ImportNodesDialogTest, TypingTheNetworkNameDoesNotReadTheTableAgain) {
  auto pDlg = Open(kHeader + "A;7;52,5;13,4;0;1\nB;8;52,6;13,5;8;0\n");
  QTest::mouseClick(pDlg->NewNetworkChoice(), Qt::LeftButton);
  ASSERT_EQ(pDlg->Problems()->count(), 1);
  // The marks are set after the target was changed, because that change fills the lists anew. From
  // here on a lost mark means that the items were made again.
  pDlg->Rows()->item(0, 1)->setData(Qt::UserRole, 42);
  pDlg->Problems()->item(0)->setData(Qt::UserRole, 43);
  pDlg->NewNetworkName()->clear();
  QTest::keyClicks(pDlg->NewNetworkName(), QStringLiteral("Nord"));
  // "Nord" is taken too, but the summary names the blocked table first: a good name would not make
  // this import possible.
  EXPECT_EQ(pDlg->Summary()->text(),
            QString::fromStdString(LoadLocalisedString("IDS_IMPORT_BLOCKED")));
  EXPECT_EQ(pDlg->Rows()->item(0, 1)->data(Qt::UserRole).toInt(), 42);
  EXPECT_EQ(pDlg->Problems()->item(0)->data(Qt::UserRole).toInt(), 43);
  // Choosing the target again does read it again.
  pDlg->CurrentNetworkChoice()->setChecked(true);
  ASSERT_FALSE(pDlg->IntoNewNetwork());
  // New items carry no mark, so the value reads as 0.
  EXPECT_NE(pDlg->Rows()->item(0, 1)->data(Qt::UserRole).toInt(), 42);

  // With a table free of problems the button depends on the name alone: empty is refused, "Nord"
  // is taken, and "Norden" is free once the last two letters are typed.
  auto pGood = Open(kHeader + "A;7;52,5;13,4;0;1\n");
  QTest::mouseClick(pGood->NewNetworkChoice(), Qt::LeftButton);
  pGood->Rows()->item(0, 1)->setData(Qt::UserRole, 42);
  pGood->NewNetworkName()->clear();
  EXPECT_FALSE(pGood->ImportButton()->isEnabled());
  QTest::keyClicks(pGood->NewNetworkName(), QStringLiteral("Nord"));
  EXPECT_FALSE(pGood->ImportButton()->isEnabled());
  QTest::keyClicks(pGood->NewNetworkName(), QStringLiteral("en"));
  EXPECT_TRUE(pGood->ImportButton()->isEnabled());
  EXPECT_EQ(pGood->Summary()->text(), QStringLiteral("1 nodes will be imported."));
  EXPECT_EQ(pGood->Rows()->item(0, 1)->data(Qt::UserRole).toInt(), 42);
}

TEST_F(ImportNodesDialogTest, AGoodTableGoesIntoTheCurrentNetwork) {
  // Name and serial are left out, so neither is a required column. This file also uses commas
  // between fields and points in numbers, the other form the reader takes.
  auto pDlg = Open("latitude,longitude,building_type,aggregation\n52.5,13.4,0,0\n");
  EXPECT_TRUE(pDlg->ImportButton()->isEnabled());
  EXPECT_FALSE(pDlg->EncodingNote()->isVisible());
  QTest::mouseClick(pDlg->ImportButton(), Qt::LeftButton);
  EXPECT_EQ(m_host.m_nPlaced, 1);
  EXPECT_EQ(m_host.m_pTarget, &m_host.m_current);
  EXPECT_EQ(m_host.m_nRows, 1u);
}

TEST_F(ImportNodesDialogTest, AWindows1252FileIsSaidSo) {
  // The byte FC followed by "l" is not valid UTF-8, while in Windows-1252 it is "ü". The note only
  // informs: the table can still be imported.
  auto pDlg = Open(kHeader + "M\xFCller;1;52,5;13,4;0;1\n");
  EXPECT_TRUE(pDlg->EncodingNote()->isVisible());
  EXPECT_EQ(pDlg->Rows()->item(0, 1)->text(), QStringLiteral("Müller"));
  EXPECT_TRUE(pDlg->ImportButton()->isEnabled());
}

TEST_F(ImportNodesDialogTest, EveryControlIsNamedByItsCaptionOrLabel) {
  StringStore().SetLanguage("deu");
  auto pDlg = Open(kHeader);
  EXPECT_EQ(pDlg->windowTitle(), QStringLiteral("Knoten importieren"));
  EXPECT_EQ(pDlg->CurrentNetworkChoice()->accessibleName(),
            QStringLiteral("In das aktuelle Netzwerk „Nord“"));
  EXPECT_EQ(pDlg->NewNetworkName()->accessibleName(), QStringLiteral("In ein neues Netzwerk:"));
  EXPECT_EQ(pDlg->Rows()->accessibleName(), QStringLiteral("Zeilen der Datei:"));
  EXPECT_EQ(pDlg->Problems()->accessibleName(), QStringLiteral("Zeilen mit Fehlern:"));
  EXPECT_EQ(pDlg->ImportButton()->accessibleName(), QStringLiteral("Importieren"));
  EXPECT_EQ(ProblemTexts(*pDlg), QStringList{"1: keine Knotenzeilen nach der Kopfzeile"});
  EXPECT_EQ(pDlg->Columns()->accessibleName(), QStringLiteral("Felder der Spalten:"));
  // Columns are counted from 0 as in the file. The accessible name carries the header as written
  // there, while the chosen entry shows the translated field name.
  EXPECT_EQ(pDlg->FieldChoice(1)->accessibleName(), QStringLiteral("Feld serial"));
  EXPECT_EQ(pDlg->FieldChoice(1)->currentText(), QStringLiteral("Seriennummer"));
  // The string store is shared by the whole test program, so the language is put back for the
  // tests that follow.
  StringStore().SetLanguage("eng");
}

// A customer's spreadsheet: headers the reader does not know, metadata
// among them.
const std::string kCustomerCsv =
    "Kunde;Ort;Lat;Lon;Typ;Kandidat;Station\n"
    "K-1;\"Hauptstr. 1;12345;Berlin\";52,5;13,4;2;1;17\n"
    "K-2;;52,6;13,5;0;0;18\n";

TEST_F(ImportNodesDialogTest, ThePlannerGivesEachColumnItsFieldAndTheChoiceIsKeptForTheHeaders) {
  auto pDlg = Open(kCustomerCsv);
  QTest::mouseClick(pDlg->NewNetworkChoice(), Qt::LeftButton);
  // Nothing is proposed for unknown headers: every column is left out and
  // the required fields are missing.
  ASSERT_EQ(pDlg->Columns()->rowCount(), 7);
  EXPECT_EQ(pDlg->Columns()->item(2, 0)->text(), QStringLiteral("Lat"));
  EXPECT_EQ(pDlg->FieldChoice(2)->currentText(), QStringLiteral("(not imported)"));
  EXPECT_EQ(pDlg->FieldChoice(2)->accessibleName(), QStringLiteral("Field Lat"));
  // One problem for each required field: latitude, longitude, building type and aggregation.
  EXPECT_EQ(ProblemTexts(*pDlg).size(), 4);
  EXPECT_FALSE(pDlg->ImportButton()->isEnabled());

  // Chosen in each column's list as the planner does: the keyboard on the
  // focused list, one item at a time until the wanted one shows.
  const auto choose = [&](int nColumn, const QString& strField) {
    // Moves only downwards and at most as many steps as the list has entries, so a field that is
    // missing or lies above the current one ends the loop and returns false instead of hanging the
    // test.
    QComboBox* pChoice = pDlg->FieldChoice(nColumn);
    pChoice->setFocus();
    for (int i = 0; i < pChoice->count() && pChoice->currentText() != strField; ++i)
      QTest::keyClick(pChoice, Qt::Key_Down);
    return pChoice->currentText() == strField;
  };
  ASSERT_TRUE(choose(0, QStringLiteral("Metadata: customer ID")));
  ASSERT_TRUE(choose(1, QStringLiteral("Metadata: address (street;postcode;town)")));
  ASSERT_TRUE(choose(2, QStringLiteral("Latitude")));
  ASSERT_TRUE(choose(3, QStringLiteral("Longitude")));
  ASSERT_TRUE(choose(4, QStringLiteral("Building type (0-4)")));
  // Four of the seven columns could stay unassigned in principle, but aggregation is required and
  // still has no column, so the import remains blocked until the next choice.
  EXPECT_FALSE(pDlg->ImportButton()->isEnabled());
  ASSERT_TRUE(choose(5, QStringLiteral("Aggregation candidate (0/1)")));
  EXPECT_TRUE(ProblemTexts(*pDlg).isEmpty()) << ProblemTexts(*pDlg).join('|').toStdString();
  EXPECT_TRUE(pDlg->ImportButton()->isEnabled());
  // A field taken by a second column blocks the import until one gives way.
  ASSERT_TRUE(choose(6, QStringLiteral("Latitude")));
  EXPECT_EQ(ProblemTexts(*pDlg), QStringList{"1: column \"latitude\" appears twice"});
  EXPECT_FALSE(pDlg->ImportButton()->isEnabled());
  ASSERT_TRUE(choose(6, QStringLiteral("Metadata: station address")));
  EXPECT_EQ(pDlg->Summary()->text(), QStringLiteral("2 nodes will be imported."));

  QTest::mouseClick(pDlg->ImportButton(), Qt::LeftButton);
  ASSERT_EQ(m_host.m_nPlaced, 1);
  CNetwork placed;
  // Builds nodes from the table handed to the host, which shows that the chosen fields travel with
  // it and not only with the dialog's display.
  const std::vector<CNetworkNode*> aNodes = AppendNodeCsv(placed, m_host.m_table);
  ASSERT_EQ(aNodes.size(), 2u);
  EXPECT_DOUBLE_EQ(aNodes[1]->m_dLatitude, 52.6);
  EXPECT_EQ(aNodes[0]->m_nBuildingType, 2);
  EXPECT_TRUE(aNodes[0]->m_bAggregation);
  EXPECT_EQ(aNodes[0]->m_metaData.GetValue(kMetaCustomerId), "K-1");
  // The quotes in the file keep the address in one field, so its semicolons arrive as part of the
  // value.
  EXPECT_EQ(aNodes[0]->m_metaData.GetValue(kMetaAddress), "Hauptstr. 1;12345;Berlin");
  EXPECT_EQ(aNodes[1]->m_metaData.GetValue(kMetaStation), "18");

  // The next file with the same headers (letter case and blanks aside)
  // opens with these fields and can be imported at once.
  auto pNext = Open(
      " KUNDE ;ort;lat;lon;typ;kandidat;station\n"
      "K-3;;52,7;13,6;1;0;19\n");
  // The order of the columns is the same as before, so column 2 is again the latitude although its
  // header is now written "lat".
  EXPECT_EQ(pNext->FieldChoice(2)->currentText(), QStringLiteral("Latitude"));
  EXPECT_EQ(pNext->FieldChoice(6)->currentText(), QStringLiteral("Metadata: station address"));
  EXPECT_TRUE(ProblemTexts(*pNext).isEmpty());
  EXPECT_TRUE(pNext->ImportButton()->isEnabled());
  // Other headers (one column more) start from the proposals again.
  auto pOther = Open(
      "Kunde;Ort;Lat;Lon;Typ;Kandidat;Station;Notiz\n"
      "K-3;;52,7;13,6;1;0;19;n\n");
  EXPECT_EQ(pOther->FieldChoice(2)->currentText(), QStringLiteral("(not imported)"));
  EXPECT_FALSE(pOther->ImportButton()->isEnabled());
}

TEST_F(ImportNodesDialogTest, KeptFieldsThatDoNotFitTheHeadersAreLeftAlone) {
  // Kept for the same headers but damaged (an unknown field name, one field
  // too few): the proposals stand.
  const std::vector<std::string> aHeader{"latitude", "longitude", "building_type", "aggregation"};
  const std::string strCsv = "latitude;longitude;building_type;aggregation\n50;8;0;1\n";
  for (const QStringList& aKept :
       {QStringList{"latitude", "longitude", "building_type", "nonsense"},
        QStringList{"latitude", "longitude", "building_type"}}) {
    QSettings().setValue(CImportNodesDialog::RememberedFieldsKey(aHeader), aKept);
    auto pDlg = Open(strCsv);
    // Column 3 is where both damaged lists part from the proposals: one has an unknown name there,
    // the other has nothing.
    EXPECT_EQ(pDlg->FieldChoice(3)->currentText(), QStringLiteral("Aggregation candidate (0/1)"))
        << aKept.join(',').toStdString();
    EXPECT_TRUE(pDlg->ImportButton()->isEnabled());
  }
}

}  // namespace
}  // namespace mw
