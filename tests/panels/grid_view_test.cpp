// The metadata grid on the offscreen platform: its layout, editing cells
// and check boxes into the records, the Name column's format check, and
// records from elsewhere with fewer keys.
#include "panels/grid_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include "fake_meta_host.h"
#include "model/network.h"
#include "text/string_store.h"

namespace mw {
namespace {

class GridViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      CNetworkNode* pNode = m_net.PlaceNode(i, 50.0, 8.0, 1.0, 2.0);
      m_host.m_aNodes.insert(pNode);
    }
    CMetaDataOb& md = m_net.Node(1)->m_metaData;
    md.SetValue("154", "K-2");
    md.SetValue("155", "Muster,Hans");
    md.SetValue("157", "Weg 2;0815;Ort");
    md.SetValue("156", "Email:a@b.de;Mobile:0171;");
    md.SetValue("159", "1");
    m_view.resize(900, 300);
    m_view.show();
    m_view.ShowNetwork(&m_net);
  }
  QTableView* Grid() const { return m_view.Grid(); }
  QAbstractItemModel* Model() const { return Grid()->model(); }
  QModelIndex Cell(int nRow, int nColumn) const { return Model()->index(nRow, nColumn); }
  QString Text(int nRow, int nColumn) const { return Cell(nRow, nColumn).data().toString(); }
  Qt::CheckState Check(int nRow, int nColumn) const {
    return Cell(nRow, nColumn).data(Qt::CheckStateRole).value<Qt::CheckState>();
  }
  QString Heading(int nColumn) const {
    return Model()->headerData(nColumn, Qt::Horizontal).toString();
  }
  // Edits a cell as the planner does: the editor opens, the text is typed,
  // Enter ends the editing.
  void EditCell(int nRow, int nColumn, const QString& strText) {
    Grid()->setCurrentIndex(Cell(nRow, nColumn));
    Grid()->edit(Cell(nRow, nColumn));
    auto* pEditor = Grid()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(pEditor, nullptr);
    pEditor->selectAll();
    QTest::keyClicks(pEditor, strText);
    QTest::keyClick(pEditor, Qt::Key_Return);
    // The grid reports a refused name once the editor has closed.
    QTest::qWait(20);
  }
  // Toggles a check-box cell from the keyboard, as a click on it does.
  void ToggleCheck(int nRow, int nColumn) {
    Grid()->setCurrentIndex(Cell(nRow, nColumn));
    QTest::keyClick(Grid(), Qt::Key_Space);
  }

  test::CFakeMetaHost m_host;
  CNetwork m_net;
  CGridView m_view{&m_host};
};

TEST_F(GridViewTest, OneRowPerNodeAndOneColumnPerKeyOfTheFirstRecord) {
  ASSERT_EQ(Model()->rowCount(), 3);
  ASSERT_EQ(Model()->columnCount(), 6);
  QStringList aHeaders;
  for (int c = 0; c < 6; ++c) aHeaders << Heading(c);
  EXPECT_EQ(aHeaders, (QStringList{"Customer ID", "Name", "Address", "Contacts", "Station address",
                                   "Active"}));
  EXPECT_EQ(m_view.ColumnKey(2), "157");
  EXPECT_EQ(Model()->headerData(1, Qt::Vertical).toString(), QStringLiteral("Node_#1"));
  EXPECT_EQ(m_view.RowNode(1), m_net.Node(1));
  // Values as stored: the address with its ";", the contacts as their list.
  EXPECT_EQ(Text(1, 0), QStringLiteral("K-2"));
  EXPECT_EQ(Text(1, 2), QStringLiteral("Weg 2;0815;Ort"));
  EXPECT_EQ(Text(1, 3), QStringLiteral("Email:a@b.de;Mobile:0171;"));
  EXPECT_EQ(Check(1, 5), Qt::Checked);
  EXPECT_EQ(Check(0, 5), Qt::Unchecked);
  EXPECT_TRUE(Model()->flags(Cell(0, 5)) & Qt::ItemIsUserCheckable);
  EXPECT_FALSE(Model()->flags(Cell(0, 0)) & Qt::ItemIsUserCheckable);
  EXPECT_TRUE(Model()->flags(Cell(0, 0)) & Qt::ItemIsEditable);
  EXPECT_FALSE(Cell(0, 5).data().isValid()) << "a check box shows no text";
  EXPECT_EQ(Cell(1, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("K-2"));
  EXPECT_EQ(m_view.TitleLine()->text(), QStringLiteral("Network metadata"));
}

// In a window too narrow for six equal columns every heading still reads
// whole (the grid scrolls sideways), in both languages.
TEST_F(GridViewTest, EveryHeadingReadsWholeInANarrowGrid) {
  m_view.resize(560, 300);
  // As a network is shown (without a language change since), and after a
  // change to each language.
  for (const char* pszLang : {"", "eng", "deu"}) {
    if (*pszLang != '\0') {
      StringStore().SetLanguage(pszLang);
      m_view.SetLanguage();
    } else {
      m_view.ShowNetwork(nullptr);
      m_view.ShowNetwork(&m_net);
    }
    QApplication::processEvents();
    const QHeaderView* pColumns = Grid()->horizontalHeader();
    const QFontMetrics metrics(pColumns->font());
    for (int c = 0; c < Model()->columnCount(); ++c) {
      const QString strHeading = Heading(c);
      EXPECT_GT(pColumns->sectionSize(c), metrics.horizontalAdvance(strHeading))
          << pszLang << " " << strHeading.toStdString();
    }
    EXPECT_GT(pColumns->length(), Grid()->viewport()->width()) << pszLang;
  }
  StringStore().SetLanguage("eng");
}

TEST_F(GridViewTest, ANetworkWithoutNodesOrNoNetworkShowsAnEmptyGrid) {
  CNetwork empty;
  m_view.ShowNetwork(&empty);
  EXPECT_EQ(Model()->rowCount(), 0);
  EXPECT_EQ(Model()->columnCount(), 0);
  m_view.ShowNetwork(&m_net);
  m_view.ShowNetwork(nullptr);
  EXPECT_EQ(Model()->rowCount(), 0);
  EXPECT_EQ(Model()->columnCount(), 0);
}

TEST_F(GridViewTest, EditedCellsAndCheckBoxesGoIntoTheirRowsRecord) {
  EditCell(2, 0, QStringLiteral("K-3"));
  EXPECT_EQ(m_net.Node(2)->m_metaData.GetValue("154"), "K-3");
  EditCell(2, 2, QStringLiteral("A;1;B"));
  EXPECT_EQ(m_net.Node(2)->m_metaData.GetValue("157"), "A;1;B");
  EXPECT_EQ(m_net.Node(1)->m_metaData.GetValue("154"), "K-2") << "other rows stay";
  ToggleCheck(2, 5);
  EXPECT_EQ(m_net.Node(2)->m_metaData.GetValue("159"), "1");
  ToggleCheck(1, 5);
  EXPECT_EQ(m_net.Node(1)->m_metaData.GetValue("159"), "0");
  EXPECT_TRUE(m_host.m_aMessages.empty());
  // Every change of a record reaches the host, which marks the project
  // modified; a cell left as it was is no change.
  EXPECT_EQ(m_host.m_nEdits, 4);
  EditCell(2, 0, QStringLiteral("K-3"));
  EXPECT_EQ(m_host.m_nEdits, 4);
}

TEST_F(GridViewTest, ANameWithoutACommaIsRefusedWithTheMessageAndTheOldTextStays) {
  EditCell(1, 1, QStringLiteral("Hans Muster"));
  // The message comes through the event queue; a loaded machine may need
  // more than the editor's own wait for it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !m_host.m_aMessages.empty(); }, 5000));
  ASSERT_EQ(m_host.m_aMessages.size(), 1u);
  EXPECT_EQ(m_host.m_aMessages[0],
            QStringLiteral("The element 'name' has the wrong format: (surname, given name)"));
  EXPECT_EQ(Text(1, 1), QStringLiteral("Muster,Hans"));
  EXPECT_EQ(m_net.Node(1)->m_metaData.GetValue("155"), "Muster,Hans");
  EXPECT_EQ(m_host.m_nEdits, 0) << "a refused text changes nothing";
  EditCell(1, 1, QStringLiteral("Beispiel,  Erika"));
  EXPECT_EQ(m_net.Node(1)->m_metaData.GetValue("155"), "Beispiel,  Erika");
  EXPECT_EQ(m_host.m_aMessages.size(), 1u);
}

TEST_F(GridViewTest, ARecordWithFewerKeysShowsEmptyCellsAndKeepsItsRecordUntilEdited) {
  // As a project file written elsewhere may hold it: two keys listed, a
  // value stored under a key it does not list.
  CMetaDataOb& md = m_net.Node(2)->m_metaData;
  md.m_aKeyOrder = {"155", "154"};
  md.SetValue("154", "K-9");
  md.SetValue("157", "hidden;1;x");
  const CMetaDataOb before = md;
  m_view.ShowNetwork(&m_net);
  ASSERT_EQ(Model()->columnCount(), 6);
  EXPECT_EQ(Text(2, 0), QStringLiteral("K-9")) << "a listed key is shown in its own column";
  EXPECT_EQ(Text(2, 2), QString());
  EXPECT_EQ(Check(2, 5), Qt::Unchecked);
  EXPECT_EQ(md, before);
  EditCell(2, 4, QStringLiteral("17"));
  EXPECT_EQ(md.GetValue("158"), "17");
  EXPECT_EQ(md.GetValue("157"), "hidden;1;x");
}

TEST_F(GridViewTest, NothingIsWrittenIntoANodeThatWasDeleted) {
  m_host.m_aNodes.erase(m_net.Node(0));
  EditCell(0, 0, QStringLiteral("late"));
  EXPECT_EQ(m_net.Node(0)->m_metaData.GetValue("154"), "");
  EXPECT_EQ(m_host.m_nEdits, 0);
}

TEST_F(GridViewTest, CopyPutsTheSelectedCellsOnTheClipboardByRowAndColumn) {
  Grid()->selectionModel()->select(QItemSelection(Cell(1, 0), Cell(2, 1)),
                                   QItemSelectionModel::Select);
  m_view.CopySelection();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("K-2\tMuster,Hans\n\t"));
}

TEST_F(GridViewTest, SetLanguageRetitlesTheHeaderFromTheKeyNumbers) {
  StringStore().SetLanguage("deu");
  m_view.SetLanguage();
  const QString strFirst = Heading(0);
  const QString strTitle = m_view.TitleLine()->text();
  StringStore().SetLanguage("eng");
  m_view.SetLanguage();
  EXPECT_EQ(strFirst, QStringLiteral("Kundennummer"));
  EXPECT_EQ(strTitle, QStringLiteral("Netzwerk-Metadaten"));
  EXPECT_EQ(Heading(0), QStringLiteral("Customer ID"));
}

}  // namespace
}  // namespace mw
