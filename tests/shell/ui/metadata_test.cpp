// The metadata tabs and File > Export metadata in the main window, driven as
// a planner drives them on the offscreen platform (without the web map).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>

#include "cli/cli_process.h"
#include "desktop_start.h"
#include "model/network.h"
#include "panels/grid_view.h"
#include "panels/metadata_export_dialog.h"
#include "panels/metadata_view.h"
#include "panels/ui_text.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/map_side.h"
#include "shell/ui/meshwright_app.h"
#include "shell/ui/metadata_tabs.h"
#include "shell/ui/scripted_dialogs.h"
#include "shell/ui/tab_views.h"
#include "text/string_store.h"

namespace mw {
namespace {

using V = CMetaDataView;

// Drives the main window's metadata form, metadata grid and export dialog, and compares what they
// show with the records stored on the nodes. SetUp starts the application with settings from a
// temporary folder and no map views, then gives the current network two nodes, the first with
// metadata. Tests select through the network tree, which decides whether the lower tab shows the
// form or the grid, edit there, and read the node's m_metaData back by its numeric key. Messages
// the application reports collect in m_aMessages, so a test clears that list before counting new
// ones.
class MetaDataFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    SStartupOptions options;
    options.m_strUserSettingsFile = m_dir.filePath(QStringLiteral("user.ini"));
    // English texts are expected: no language from the environment, which may be German.
    options.m_fnEnvironment = [](const char*) -> const char* { return nullptr; };
    options.m_strDefaultsFile = m_dir.filePath(QStringLiteral("defaults.ini"));
    options.m_strDataFolderBase = m_dir.filePath(QStringLiteral("data"));
    options.m_bCreateMapViews = false;
    options.m_bShowWindow = false;
    {
      // The inner scope matters: QSettings writes its values to disk at the latest when it is
      // destroyed, so the defaults file is complete before InitInstance is given its path.
      QSettings s(options.m_strDefaultsFile, QSettings::IniFormat);
      s.setValue(QStringLiteral("Settings/InstallPath"), m_dir.path());
      s.setValue(QStringLiteral("Settings/Lang"), QStringLiteral("enu"));
    }
    // Installed before InitInstance so that messages raised during start-up are collected too.
    m_app.SetMessageSink([this](const QString& s) { m_aMessages.push_back(s); });
    ASSERT_TRUE(m_app.InitInstance(options));
    m_pFrame = m_app.MainFrame();
    // No map view exists here to report that it has loaded, so readiness is set by hand.
    m_pFrame->SetMapReadyWithoutViews(true);
    m_pFrame->show();
    // A network of two nodes placed as the map places them.
    m_pNetwork = m_pFrame->Document()->GetCurrentNetwork();
    // Node 0 lies at 50.00, 8.0 and node 1 at 50.01, 8.0. NodePlaced then tells the frame about
    // each one, as a click on the map would.
    for (int i = 0; i < 2; ++i) {
      CNetworkNode* pNode = m_pNetwork->PlaceNode(i, 50.0 + i * 0.01, 8.0, 133.0, 90.0);
      m_pFrame->MapSide()->NodePlaced(m_pNetwork, pNode);
    }
    m_pNetwork->Node(0)->m_metaData.SetValue("154", "K-1");
    // Three parts separated by semicolons, in UTF-8. The literal is split after \x9f because a hex
    // escape takes in every hex digit that follows, and the "e" would otherwise become part of it.
    m_pNetwork->Node(0)->m_metaData.SetValue("157",
                                             "Hauptstra\xc3\x9f"
                                             "e 1;50667;K\xc3\xb6ln");
    // The trailing semicolon is deliberate input: storing the form writes this record back without
    // it, which the first test checks.
    m_pNetwork->Node(0)->m_metaData.SetValue("156", "Email:a@b.de;");
    m_pFrame->UpdateCommandUI();
  }
  // The flag is cleared first so that closing does not stop at the question about unsaved changes.
  void TearDown() override {
    m_pFrame->Document()->SetModifiedFlag(false);
    m_pFrame->close();
  }

  CMetaDataView* Form() const { return m_pFrame->MetaDataTabs()->Form(); }
  CGridView* Grid() const { return m_pFrame->MetaDataTabs()->Grid(); }
  QWidget* LowerTab() const { return m_pFrame->BottomView()->currentWidget(); }
  // A click on the item in the network tree, as the planner selects it.
  // Clicks the tree item of the network or node.
  template <class T>
  void ClickItem(const T* pObject) {
    test::ClickTreeRow(m_pFrame->NetworksBar(), pObject);
  }
  // Selecting everything first makes the typed keys replace the old text instead of adding to it.
  void Type(QLineEdit* pEdit, const QString& strText) {
    pEdit->setFocus();
    pEdit->selectAll();
    QTest::keyClicks(pEdit, strText);
  }
  // Runs File > Export metadata; fnDrive works the dialog while it is open
  // and must close it.
  void Export(const std::function<void(CMetaDataExportDialog*)>& fnDrive) {
    bool bDriven = false;
    QTimer::singleShot(0, m_pFrame, [&] {
      auto* pDialog = qobject_cast<CMetaDataExportDialog*>(QApplication::activeModalWidget());
      // A failed ASSERT leaves only this lambda, not the test. bDriven then stays false and is
      // reported after trigger() returns.
      ASSERT_NE(pDialog, nullptr);
      pDialog->setDirectory(m_dir.path());
      fnDrive(pDialog);
      bDriven = true;
      // Closes a dialog that fnDrive left open, for example after a refused name or a failed
      // assertion; otherwise trigger() would never return.
      if (pDialog->isVisible()) pDialog->reject();
    });
    ASSERT_TRUE(m_pFrame->Action(ID_FILE_META_EXPORT)->isEnabled());
    m_pFrame->Action(ID_FILE_META_EXPORT)->trigger();
    EXPECT_TRUE(bDriven);
  }
  // Types the name and presses the dialog's Save button.
  static void TypeAndSave(CMetaDataExportDialog* pDialog, const QString& strName) {
    pDialog->FileNameField()->setText(strName);
    pDialog->accept();
  }

  // Declared before m_app, so it is destroyed after it: the folder with the settings and data
  // outlives the application using it.
  QTemporaryDir m_dir;
  CMeshwrightApp m_app;
  CMainFrame* m_pFrame = nullptr;
  // Fetched once in SetUp. A test that opens another project must ask the document for its current
  // network again.
  CNetwork* m_pNetwork = nullptr;
  std::vector<QString> m_aMessages;
};

TEST_F(MetaDataFrameTest, OneSelectedNodeFillsTheFormAndOkStoresAndMarksTheProjectModified) {
  // Placing nodes may already have marked the project modified; clearing the flag ties the later
  // check to the OK button.
  m_pFrame->Document()->SetModifiedFlag(false);
  ClickItem(m_pNetwork->Node(0));
  EXPECT_EQ(LowerTab(), Form());
  EXPECT_TRUE(Form()->isEnabled());
  EXPECT_EQ(Form()->Node(), m_pNetwork->Node(0));
  EXPECT_EQ(Form()->Field(V::kCustomerId)->text(), QStringLiteral("K-1"));
  // The town is the third part of record "157", split at the semicolons.
  EXPECT_EQ(Form()->Field(V::kTown)->text(), QString::fromUtf8("K\xc3\xb6ln"));
  Type(Form()->Field(V::kCustomerId), QStringLiteral("K-77"));
  QTest::mouseClick(Form()->Button(V::kOk), Qt::LeftButton);
  EXPECT_EQ(m_pNetwork->Node(0)->m_metaData.GetValue("154"), "K-77");
  // This field was not touched, yet its record lost the trailing semicolon: OK writes the whole
  // form back, not just the edited field.
  EXPECT_EQ(m_pNetwork->Node(0)->m_metaData.GetValue("156"), "Email:a@b.de");
  EXPECT_TRUE(m_pFrame->Document()->IsModified());

  // The network shows the grid; the form is no longer for a selection.
  ClickItem(m_pNetwork);
  EXPECT_EQ(LowerTab(), Grid());
  ASSERT_EQ(Grid()->Grid()->model()->rowCount(), 2);
  EXPECT_EQ(Grid()->Grid()->model()->index(0, 0).data().toString(), QStringLiteral("K-77"));
  // Bringing the form to the front by hand does not enable it, because the network is still what
  // is selected.
  m_pFrame->BottomView()->setCurrentWidget(Form());
  EXPECT_FALSE(Form()->isEnabled()) << "no single node is selected";
}

TEST_F(MetaDataFrameTest, AGridEditReachesTheRecordAndTheFormWhenTheNodeIsShown) {
  ClickItem(m_pNetwork);
  m_pFrame->Document()->SetModifiedFlag(false);
  QTableView* pGrid = Grid()->Grid();
  const QModelIndex cell = pGrid->model()->index(1, 0);
  pGrid->setCurrentIndex(cell);
  pGrid->edit(cell);
  // Qt creates a cell's editor as a child of the viewport, and only once editing has begun, so it
  // is looked up after edit().
  auto* pEditor = pGrid->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(pEditor, nullptr);
  QTest::keyClicks(pEditor, QStringLiteral("K-2"));
  // Tab ends the editing and moves on, as Enter does in the panel's grid.
  QTest::keyClick(pEditor, Qt::Key_Tab);
  EXPECT_EQ(m_pNetwork->Node(1)->m_metaData.GetValue("154"), "K-2");
  EXPECT_TRUE(m_pFrame->Document()->IsModified());
  ClickItem(m_pNetwork->Node(1));
  EXPECT_EQ(LowerTab(), Form());
  EXPECT_EQ(Form()->Field(V::kCustomerId)->text(), QStringLiteral("K-2"));
}

TEST_F(MetaDataFrameTest, AfterAMetadataEditNewAsksBeforeTheEditIsDiscarded) {
  ClickItem(m_pNetwork);
  m_pFrame->Document()->SetModifiedFlag(false);
  QTableView* pGrid = Grid()->Grid();
  // The "Active" check box of node 0, toggled from the keyboard.
  int nActive = -1;
  // The column is found by its record key, so the test does not depend on the column order. If no
  // column has the key, nActive stays -1 and the next assertion stops the test.
  for (int c = 0; c < pGrid->model()->columnCount(); ++c) {
    if (Grid()->ColumnKey(c) == "159") nActive = c;
  }
  ASSERT_GE(nActive, 0);
  const QModelIndex cell = pGrid->model()->index(0, nActive);
  const QVariant before = cell.data(Qt::CheckStateRole);
  pGrid->setFocus();
  pGrid->setCurrentIndex(cell);
  // Space toggles the check box of the current cell, which is why focus and current index are set
  // first.
  QTest::keyClick(pGrid, Qt::Key_Space);
  EXPECT_NE(cell.data(Qt::CheckStateRole), before);
  // Fatal on purpose: the question counted below depends on the project being modified.
  ASSERT_TRUE(m_pFrame->Document()->IsModified());
  int nQuestions = 0;
  ScriptedDialogs(*m_pFrame).m_fnAskSaveChanges = [&](const QString&) {
    ++nQuestions;
    return IDocumentHost::EAnswer::kCancel;
  };
  // Refreshes the enabled state of the actions; triggering a disabled QAction does nothing.
  m_pFrame->UpdateCommandUI();
  m_pFrame->Action(ID_FILE_NEW)->trigger();
  EXPECT_EQ(nQuestions, 1);
  // Cancel keeps the edited project.
  EXPECT_EQ(m_pFrame->Document()->GetCurrentNetwork(), m_pNetwork);
  EXPECT_EQ(m_pNetwork->NodeCount(), 2u);
}

TEST_F(MetaDataFrameTest, TheCategoriesAnswerTheirKeysAndTabLeavesTheGrid) {
  m_pFrame->Document()->SetModifiedFlag(false);
  m_pFrame->activateWindow();
  // Shortcuts of a window are delivered only while it is active, so it is made active explicitly
  // before the Ctrl keys are sent.
  QApplication::setActiveWindow(m_pFrame);
  m_pFrame->UpdateCommandUI();
  // The View menu lists the three categories with their keys.
  QMenu* pView = m_pFrame->TopMenu("VIEW");
  ASSERT_NE(pView, nullptr);
  QStringList aEntries;
  for (QAction* pAction : pView->actions()) {
    if (!pAction->isSeparator())
      aEntries << pAction->text() + QStringLiteral("|") + pAction->shortcut().toString();
  }
  EXPECT_TRUE(aEntries.contains(QStringLiteral("Simulation|Ctrl+2")))
      << aEntries.join(QLatin1Char(',')).toStdString();
  EXPECT_TRUE(aEntries.contains(QStringLiteral("Network analysis|Ctrl+3")))
      << aEntries.join(QLatin1Char(',')).toStdString();
  struct SKey {
    Qt::Key eKey;
    int nCategory;
  };
  // Neighbouring entries differ, so a dead key shows up: if Ctrl+3 did nothing, the category would
  // still be kCategorySimulation. Ctrl+1 comes last and leaves the network category current for
  // the grid steps below.
  for (const SKey k : {SKey{Qt::Key_2, kCategorySimulation}, SKey{Qt::Key_3, kCategoryAnalysis},
                       SKey{Qt::Key_1, kCategoryNetwork}}) {
    QTest::keyClick(m_pFrame, k.eKey, Qt::ControlModifier);
    EXPECT_EQ(m_pFrame->CurrentCategory(), k.nCategory);
  }
  // The grid's cells are walked with the arrow keys; Tab goes on to the
  // next control.
  ClickItem(m_pNetwork);
  QTableView* pGrid = Grid()->Grid();
  pGrid->setFocus();
  pGrid->setCurrentIndex(pGrid->model()->index(0, 0));
  QTest::keyClick(pGrid, Qt::Key_Right);
  EXPECT_EQ(pGrid->currentIndex().column(), 1);
  QTest::keyClick(pGrid, Qt::Key_Tab);
  EXPECT_FALSE(pGrid->hasFocus());
  // The column is still 1 after Tab, so the key moved the focus and not the current cell.
  EXPECT_EQ(pGrid->currentIndex().column(), 1);
}

TEST_F(MetaDataFrameTest, EditedMetadataIsSavedWithTheProjectAndReadBack) {
  ClickItem(m_pNetwork->Node(1));
  Type(Form()->Field(V::kSurname), QStringLiteral("Muster"));
  Type(Form()->Field(V::kFirstName), QStringLiteral("Hans"));
  Type(Form()->Field(V::kStation), QStringLiteral("4711"));
  QTest::mouseClick(Form()->Button(V::kOk), Qt::LeftButton);
  const std::string strPath = FromQ(m_dir.filePath(QStringLiteral("plan.mwp")));
  ASSERT_TRUE(m_pFrame->Document()->DoSave(strPath));
  ASSERT_TRUE(m_pFrame->Document()->OnOpenDocument(strPath));
  // Opening replaces the document's content, so the network is fetched anew rather than read
  // through m_pNetwork.
  CNetwork* pOpened = m_pFrame->Document()->GetCurrentNetwork();
  ASSERT_NE(pOpened, nullptr);
  ASSERT_EQ(pOpened->NodeCount(), 2u);
  // Surname and first name are two fields on the form but share one record, joined by a comma.
  EXPECT_EQ(pOpened->Node(1)->m_metaData.GetValue("155"), "Muster,Hans");
  EXPECT_EQ(pOpened->Node(1)->m_metaData.GetValue("158"), "4711");
  EXPECT_EQ(pOpened->Node(1)->m_metaData.GetValue("159"), "0");
}

TEST_F(MetaDataFrameTest, ExportRefusesNamesTheControllersCannotUseAndWritesTheCliBytes) {
  const QString strLong = QStringLiteral("MD1234567890");  // 12 characters
  Export([&](CMetaDataExportDialog* pDialog) {
    EXPECT_EQ(pDialog->windowTitle(), QStringLiteral("Save project as"));
    struct SCase {
      QString strTyped;
      const char* pszMessage;
    };
    // Each name breaks a single rule. The 12 characters of strLong exceed the limit of 11 with or
    // without ".txt", while "XY1.txt" passes on length and extension and fails only on its prefix.
    const SCase aRefused[] = {
        {strLong + QStringLiteral(".txt"),
         "Maximum allowed filename length (without extension) is 11 characters"},
        {strLong, "Maximum allowed filename length (without extension) is 11 characters"},
        {QStringLiteral("MD1.csv"), "File-extension must be '.txt'."},
        {QStringLiteral("XY1.txt"), "Filename must begin with the characters 'MD'."},
    };
    for (const SCase& c : aRefused) {
      m_aMessages.clear();
      TypeAndSave(pDialog, c.strTyped);
      ASSERT_EQ(m_aMessages.size(), 1u) << FromQ(c.strTyped);
      EXPECT_EQ(m_aMessages[0], QString::fromUtf8(c.pszMessage));
      EXPECT_TRUE(pDialog->isVisible()) << "the dialog stays open";
    }
    m_aMessages.clear();
    // Ten characters pass the limit, and a missing extension is allowed. The name is written with
    // a capital "MD" and ".txt" added, giving MD12345678.txt.
    TypeAndSave(pDialog, QStringLiteral("md12345678"));  // 10 characters, small "md"
    EXPECT_FALSE(pDialog->isVisible());
  });
  EXPECT_TRUE(m_aMessages.empty());
  const QString strWritten = m_dir.filePath(QStringLiteral("MD12345678.txt"));
  ASSERT_TRUE(QFile::exists(strWritten));
  EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("md12345678.txt"))));

  // The same bytes as meshwright-cli writes from the saved project.
  const std::string strProject = FromQ(m_dir.filePath(QStringLiteral("plan.mwp")));
  m_pNetwork->m_bActive = true;
  ASSERT_TRUE(m_pFrame->Document()->DoSave(strProject));
  const std::string strCliOut = FromQ(m_dir.filePath(QStringLiteral("cli.txt")));
  // The command line tool reads the project just saved, so equal bytes show that both ways of
  // exporting agree on the same data.
  const test::SCliResult r = test::RunCli({"export-metadata", strProject, strCliOut});
  ASSERT_EQ(r.nExit, 0) << r.strErr;
  const std::string strDesktop = test::SlurpFile(FromQ(strWritten));
  EXPECT_EQ(strDesktop, test::SlurpFile(strCliOut));
  // The semicolons of record "157" come out as commas, and each accented letter is one byte
  // instead of the two in the UTF-8 record. The literal is split before the "e" for the same
  // reason as in SetUp.
  EXPECT_NE(strDesktop.find("Hauptstra\xdf"
                            "e 1,50667,K\xf6ln\t"),
            std::string::npos)
      << "Windows-1252";
}

TEST_F(MetaDataFrameTest, CapitalTxtGetsTheExtensionAndReplacingIsAskedForTheWrittenPath) {
  // The extension check is case-sensitive: "MD2.TXT" does not count as ending in ".txt", so it is
  // taken as a 7-character name and gets the extension added.
  Export([&](CMetaDataExportDialog* pDialog) { TypeAndSave(pDialog, QStringLiteral("MD2.TXT")); });
  EXPECT_TRUE(QFile::exists(m_dir.filePath(QStringLiteral("MD2.TXT.txt"))));

  QFile old(m_dir.filePath(QStringLiteral("MD3.txt")));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("older export");
  old.close();
  std::vector<QString> aQuestions;
  // Captured by reference, so changing it later switches the answer from no to yes without
  // installing the dialog handler again.
  bool bReplace = false;
  ScriptedDialogs(*m_pFrame).m_fnAskReplace = [&](const QString& s) {
    aQuestions.push_back(s);
    return bReplace;
  };
  Export([&](CMetaDataExportDialog* pDialog) {
    TypeAndSave(pDialog, QStringLiteral("md3"));
    EXPECT_TRUE(pDialog->isVisible()) << "not replaced: the planner chooses again";
  });
  ASSERT_EQ(aQuestions.size(), 1u);
  // The question names MD3.txt although "md3" was typed, so the existing file is looked up under
  // the corrected name.
  EXPECT_TRUE(aQuestions[0].startsWith(QStringLiteral("MD3.txt already exists.")))
      << FromQ(aQuestions[0]);
  QFile kept(m_dir.filePath(QStringLiteral("MD3.txt")));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  // Answering no must leave the old content untouched.
  EXPECT_EQ(kept.readAll(), QByteArray("older export"));
  kept.close();
  bReplace = true;
  Export([&](CMetaDataExportDialog* pDialog) { TypeAndSave(pDialog, QStringLiteral("md3")); });
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  // The file is opened again after the second export, and its start is now the export's header
  // line instead of the old text.
  EXPECT_TRUE(kept.readAll().startsWith("#NodeName\t#Serial"));
}

TEST_F(MetaDataFrameTest, ExportIsOfferedOnlyWhileTheCurrentNetworkHasNodes) {
  EXPECT_TRUE(m_pFrame->Action(ID_FILE_META_EXPORT)->isEnabled());
  ClickItem(m_pNetwork);
  // The network object itself remains, so m_pNetwork can still be read below.
  m_pFrame->NetworksBar()->DeleteSelection();  // the last network is emptied
  m_pFrame->UpdateCommandUI();
  EXPECT_EQ(m_pNetwork->NodeCount(), 0u);
  EXPECT_FALSE(m_pFrame->Action(ID_FILE_META_EXPORT)->isEnabled());
  EXPECT_EQ(Grid()->Grid()->model()->rowCount(), 0) << "the view update emptied the grid";
}

TEST_F(MetaDataFrameTest, AFailedWriteIsReportedAndCharactersOutsideTheCodePageAreNamed) {
  // Four characters of two UTF-8 bytes each, none of which exists in Windows-1252.
  m_pNetwork->Node(1)->m_strName = "\xd0\xa3\xd0\xb7\xd0\xb5\xd0\xbb";
  Export([&](CMetaDataExportDialog* pDialog) { TypeAndSave(pDialog, QStringLiteral("MD4")); });
  ASSERT_EQ(m_aMessages.size(), 1u);
  EXPECT_TRUE(m_aMessages[0].contains(QStringLiteral("written as '?'"))) << FromQ(m_aMessages[0]);
  // The message ends with the node's name, so the planner can tell which text was affected.
  EXPECT_TRUE(m_aMessages[0].endsWith(QString::fromUtf8("\xd0\xa3\xd0\xb7\xd0\xb5\xd0\xbb")));

  m_aMessages.clear();
  // "md5" is written to "MD5.txt", which is a folder: it cannot be replaced.
  ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("MD5.txt")));
  // Answering yes lets the export go past the question and on to the write, which then fails.
  ScriptedDialogs(*m_pFrame).m_fnAskReplace = [](const QString&) { return true; };
  Export([&](CMetaDataExportDialog* pDialog) { TypeAndSave(pDialog, QStringLiteral("md5")); });
  // Guards the back() call below, which must not be used on an empty vector. Only the last message
  // is compared, so others may come before it.
  ASSERT_FALSE(m_aMessages.empty());
  EXPECT_TRUE(
      m_aMessages.back().startsWith(QStringLiteral("Fehler beim Erstellen einer Text-Datei")))
      << FromQ(m_aMessages.back());
}

}  // namespace
}  // namespace mw
