// Undo and Redo as the planner uses them: edits made on the real map page
// (offline tiles) and in the panels' real widgets, taken back with Ctrl+Z and
// given again with Ctrl+Shift+Z; the saved file, the tree, the markers, the
// metadata grid and form and the modified mark follow; the Edit menu names
// the edit in both languages.
#include "shell/ui/edit_side.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <fstream>
#include <functional>
#include <tuple>

#include "desktop_start.h"
#include "map/ui/ie_view.h"
#include "map/ui/page_driver.h"
#include "model/network.h"
#include "model/project_file.h"
#include "model/projection.h"
#include "panels/grid_view.h"
#include "panels/import_nodes_dialog.h"
#include "panels/metadata_view.h"
#include "panels/networks_bar.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/meshwright_app.h"
#include "shell/ui/metadata_tabs.h"
#include "shell/ui/scripted_dialogs.h"
#include "shell/ui/tab_views.h"

namespace mw {
namespace {

using Bytes = std::vector<uint8_t>;

// A town of three nodes (node 0 a candidate with metadata) saved as a
// project file and opened in the program with the planning map.
class EditSideTest : public testing::Test {
 public:
  // The table's actions drive the window through these.
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    {
      CNetworksMap map;
      auto pNetwork = std::make_unique<CNetwork>();
      pNetwork->m_strName = "Town";
      pNetwork->m_bActive = true;
      // World coordinates as the page's projection gives them, so that the
      // page reports the positions it was given.
      const struct {
        double dLat, dLng;
        const char* pszName;
      } aNodes[] = {
          {47.3769, 8.5417, "Pump"}, {47.3780, 8.5430, "School"}, {47.3790, 8.5400, "Depot"}};
      for (const auto& n : aNodes) {
        const SWorldPoint world = LatLngToWorld(n.dLat, n.dLng);
        pNetwork
            ->PlaceNode(static_cast<int32_t>(pNetwork->NodeCount()), n.dLat, n.dLng, world.x,
                        world.y)
            ->m_strName = n.pszName;
      }
      pNetwork->Node(0)->m_bAggregation = true;
      pNetwork->Node(0)->m_metaData.SetValue(kMetaCustomerId, "K-1");
      map.SetAt("Town", std::move(pNetwork));
      WriteProjectFile(FromPath("town.mwp"), &map);
    }
    const SStartupOptions options = test::OfflineStartupOptions(m_dir);
    m_app.SetMessageSink([this](const QString& s) { m_aMessages.push_back(s); });
    ASSERT_TRUE(m_app.InitInstance(options));
    m_pFrame = m_app.MainFrame();
    ASSERT_NE(m_pFrame->PlanningMapView(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([] { return CIEView::IsMapReady(); }, 60000));
    ScriptedDialogs(*m_pFrame).m_fnAskSaveChanges = [](const QString&) {
      return IDocumentHost::EAnswer::kNo;
    };
    ASSERT_TRUE(m_pFrame->Document()->OpenDocumentFile(FromPath("town.mwp")));
    m_pNetwork = m_pFrame->Document()->GetCurrentNetwork();
    ASSERT_NE(m_pNetwork, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return MarkerCount() == 3; }, 15000)) << MarkerCount();
    m_pFrame->UpdateCommandUI();
    m_pFrame->activateWindow();
  }
  void TearDown() override {
    if (m_pFrame) m_pFrame->close();
  }

  QString Path(const char* psz) const { return m_dir.filePath(QString::fromLatin1(psz)); }
  std::string FromPath(const char* psz) const { return Path(psz).toStdString(); }
  Bytes ProjectBytes() const { return WriteProjectBytes(m_pFrame->Document()->Networks()); }
  Bytes FileBytes(const char* psz) const { return ReadWholeFile(FromPath(psz)); }
  bool Modified() const { return m_pFrame->Document()->IsModified(); }
  CIEView& Map() const { return *m_pFrame->PlanningMapView(); }
  CNetworksBar* Bar() const { return m_pFrame->NetworksBar(); }
  QAction* Undo() const { return m_pFrame->EditSide()->UndoAction(); }
  QAction* Redo() const { return m_pFrame->EditSide()->RedoAction(); }
  int MarkerCount() const { return test::Eval(Map(), QStringLiteral("markers.length")).toInt(); }
  // The markers as the page shows them: title, mark and position.
  std::string Markers() const {
    return test::Eval(Map(),
                      QStringLiteral("markers.map(function (m) { var p = m.getPosition(); "
                                     "return [m.getTitle(), m.aggregation, p.lat().toFixed(6), "
                                     "p.lng().toFixed(6)].join(' '); }).join('; ')"))
        .toString()
        .toStdString();
  }
  // The tree's node items of the network, as the planner reads them.
  std::string TreeTexts() const {
    QStringList aTexts;
    const QAbstractItemModel* pTree = Bar()->Tree()->model();
    const QModelIndex networkItem = pTree->index(0, 0, Bar()->RootIndex());
    for (int i = 0; networkItem.isValid() && i < pTree->rowCount(networkItem); ++i)
      aTexts << pTree->index(i, 0, networkItem).data().toString();
    return aTexts.join(QStringLiteral(", ")).toStdString();
  }
  // Runs a script on the page and waits until the host has handled the
  // calls it made.
  void OnPage(const QString& strScript) {
    test::Eval(Map(), strScript);
    ASSERT_TRUE(test::WaitForHostCalls(Map()));
  }
  void ClickItem(const QModelIndex& item) { test::ClickTreeRow(Bar()->Tree(), item); }
  void Type(QLineEdit* pEdit, const QString& strText) {
    pEdit->setFocus();
    pEdit->selectAll();
    QTest::keyClicks(pEdit, strText);
    QTest::keyClick(pEdit, Qt::Key_Return);
  }
  // Ctrl+Z and Ctrl+Shift+Z as the planner presses them in the window; the
  // map then shows what the project holds. A text field takes Ctrl+Z for its
  // own text while it has the focus, so the planner is in the tree, as after
  // a click there (the window active again after a file operation).
  void FocusTree() {
    m_pFrame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_pFrame));
    Bar()->Tree()->setFocus();
  }
  void PressUndo() {
    FocusTree();
    QTest::keyClick(Bar()->Tree(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(test::WaitForHostCalls(Map()));
  }
  void PressRedo() {
    FocusTree();
    QTest::keyClick(Bar()->Tree(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(test::WaitForHostCalls(Map()));
  }
  void Import(const std::string& strCsv) {
    const QString strFile = Path("nodes.csv");
    std::ofstream(strFile.toStdString(), std::ios::binary) << strCsv;
    ScriptedDialogs(*m_pFrame).m_fnPromptImportFile = [strFile] {
      return std::optional<QString>(strFile);
    };
    // The planner presses Import once the preview shows (it may take more
    // than one turn of the event loop on a loaded machine).
    auto* pPoll = new QTimer(m_pFrame);
    QObject::connect(pPoll, &QTimer::timeout, pPoll, [pPoll] {
      auto* pDlg = qobject_cast<CImportNodesDialog*>(QApplication::activeModalWidget());
      if (pDlg == nullptr || !pDlg->isVisible()) return;
      pPoll->stop();
      pPoll->deleteLater();
      if (!pDlg->ImportButton()->isEnabled()) {
        ADD_FAILURE() << "the preview refuses the file";
        pDlg->reject();
        return;
      }
      QTest::mouseClick(pDlg->ImportButton(), Qt::LeftButton);
    });
    pPoll->start(20);
    m_pFrame->UpdateCommandUI();
    ASSERT_TRUE(m_pFrame->Action(ID_FILE_IMPORT_NODES)->isEnabled());
    m_pFrame->Action(ID_FILE_IMPORT_NODES)->trigger();
  }

  QTemporaryDir m_dir;
  CMeshwrightApp m_app;
  CMainFrame* m_pFrame = nullptr;
  CNetwork* m_pNetwork = nullptr;
  std::vector<QString> m_aMessages;
};

struct SPlannerEdit {
  const char* pszName;
  // What the planner does.
  std::function<void(EditSideTest&)> act;
  // The caption of Undo afterwards.
  const char* pszUndoCaption;
};

class PlannerEditTest : public EditSideTest, public testing::WithParamInterface<SPlannerEdit> {};

void PrintTo(const SPlannerEdit& e, std::ostream* pOut) {
  *pOut << e.pszName;
}

const SPlannerEdit kPlannerEdits[] = {
    {"MoveByDraggingTheMarker",
     [](EditSideTest& t) {
       t.OnPage(
           QStringLiteral("markers[1].setPosition(new mapsvc.LatLng(47.3801, 8.5466)); "
                          "markers[1]._lmarker.fire('dragend');"));
     },
     "&Undo move node"},
    {"PlaceByClickingTheMap",
     [](EditSideTest& t) {
       t.OnPage(QStringLiteral(
           "placeMarker(new mapsvc.LatLng(47.3811, 8.5477), true, false, undefined, false);"));
     },
     "&Undo place node"},
    {"MarkByTheMarkersMenu",
     [](EditSideTest& t) { t.OnPage(QStringLiteral("toggleType(markers[2]);")); },
     "&Undo mark aggregation nodes"},
    {"DeleteByTheMarkersMenu",
     [](EditSideTest& t) {
       t.OnPage(
           QStringLiteral("confirmDelete(markers[1]); "
                          "$('.ui-dialog-buttonpane button').first().click();"));
       ASSERT_TRUE(QTest::qWaitFor([&] { return t.MarkerCount() == 2; }, 15000));
     },
     "&Undo delete nodes"},
    {"RenameInTheForm",
     [](EditSideTest& t) {
       t.ClickItem(t.Bar()->IndexOf(t.m_pNetwork->Node(1)));
       t.Type(t.Bar()->NodeNameEdit(), QStringLiteral("Library"));
     },
     "&Undo rename node"},
    {"RetypeInTheForm",
     [](EditSideTest& t) {
       t.ClickItem(t.Bar()->IndexOf(t.m_pNetwork->Node(2)));
       QComboBox* pType = t.Bar()->BuildingTypeList();
       pType->setFocus();
       QTest::keyClick(pType, Qt::Key_Down);
     },
     "&Undo change building type"},
    {"DeleteInTheTree",
     [](EditSideTest& t) {
       t.ClickItem(t.Bar()->IndexOf(t.m_pNetwork->Node(2)));
       QTest::keyClick(t.Bar()->Tree(), Qt::Key_Delete);
     },
     "&Undo delete nodes"},
    {"MarkInTheForm",
     [](EditSideTest& t) {
       t.ClickItem(t.Bar()->IndexOf(t.m_pNetwork->Node(1)));
       QTest::mouseClick(t.Bar()->AggregationCheck(), Qt::LeftButton);
     },
     "&Undo mark aggregation nodes"},
    {"NetworkSettingsInTheForm",
     [](EditSideTest& t) {
       t.ClickItem(t.Bar()->IndexOf(t.m_pNetwork));
       t.Type(t.Bar()->DataRateEdit(), QStringLiteral("80"));
     },
     "&Undo change network settings"},
    {"MetadataInTheForm",
     [](EditSideTest& t) {
       t.ClickItem(t.Bar()->IndexOf(t.m_pNetwork->Node(0)));
       CMetaDataView* pForm = t.m_pFrame->MetaDataTabs()->Form();
       QLineEdit* pId = pForm->Field(CMetaDataView::kCustomerId);
       pId->setFocus();
       pId->selectAll();
       QTest::keyClicks(pId, QStringLiteral("K-77"));
       QTest::mouseClick(pForm->Button(CMetaDataView::kOk), Qt::LeftButton);
     },
     "&Undo edit metadata"},
    {"ImportIntoTheNetwork",
     [](EditSideTest& t) {
       t.Import(
           "name;serial;latitude;longitude;building_type;aggregation\r\n"
           "Well;21;47,3770;8,5440;0;0\r\nMill;22;47,3760;8,5450;4;1\r\n");
       ASSERT_TRUE(QTest::qWaitFor([&] { return t.MarkerCount() == 5; }, 15000));
     },
     "&Undo import nodes"},
};

TEST_P(PlannerEditTest, CtrlZTakesTheEditBackToTheSavedBytesAndCtrlShiftZGivesItAgain) {
  const SPlannerEdit& e = GetParam();
  const Bytes saved = FileBytes("town.mwp");
  ASSERT_EQ(ProjectBytes(), saved);
  const std::string strTree = TreeTexts();
  const std::string strMarkers = Markers();
  EXPECT_FALSE(Undo()->isEnabled());
  EXPECT_FALSE(Modified());

  e.act(*this);
  const Bytes edited = ProjectBytes();
  ASSERT_NE(edited, saved) << "the planner's action changed nothing";
  EXPECT_TRUE(Modified());
  EXPECT_TRUE(Undo()->isEnabled());
  EXPECT_EQ(Undo()->text().toStdString(), e.pszUndoCaption);
  EXPECT_FALSE(Redo()->isEnabled());
  const std::string strEditedTree = TreeTexts();
  const std::string strEditedMarkers = Markers();

  PressUndo();
  EXPECT_EQ(ProjectBytes(), saved);
  EXPECT_FALSE(Modified()) << "back at the saved state";
  EXPECT_EQ(TreeTexts(), strTree);
  EXPECT_EQ(Markers(), strMarkers);
  EXPECT_TRUE(Redo()->isEnabled());
  EXPECT_EQ(Redo()->text().toStdString(),
            QString::fromUtf8(e.pszUndoCaption).replace("Undo", "Redo").toStdString());

  PressRedo();
  EXPECT_EQ(ProjectBytes(), edited);
  EXPECT_TRUE(Modified());
  EXPECT_EQ(TreeTexts(), strEditedTree);
  EXPECT_EQ(Markers(), strEditedMarkers);

  // Saved after the last Undo, the file is the one opened.
  PressUndo();
  ScriptedDialogs(*m_pFrame).m_fnPromptFileName = [this](bool) {
    return std::optional<QString>(Path("again.mwp"));
  };
  m_pFrame->Action(ID_FILE_SAVE_AS)->trigger();
  EXPECT_EQ(FileBytes("again.mwp"), saved);
  EXPECT_TRUE(m_aMessages.empty()) << m_aMessages.front().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Edits, PlannerEditTest, testing::ValuesIn(kPlannerEdits),
                         [](const testing::TestParamInfo<SPlannerEdit>& caseInfo) {
                           return std::string(caseInfo.param.pszName);
                         });

// The metadata views after an undone or redone edit: the grid of the
// network, or the form of a node, as the planner left it after the edit.
// Either shows the project as it now is, and an edit typed into it reaches a
// node of the project (never one that an undo took out of it).
class MetaDataViewsTest : public EditSideTest,
                          public testing::WithParamInterface<std::tuple<SPlannerEdit, bool>> {
 public:
  CMetaDataTabs* Tabs() const { return m_pFrame->MetaDataTabs(); }
  bool GridShown() const { return std::get<1>(GetParam()); }
  // The grid as the planner reads it: per row the heading and every cell.
  std::string GridTexts() const {
    const QAbstractItemModel* pModel = Tabs()->Grid()->Grid()->model();
    QStringList aRows;
    for (int r = 0; r < pModel->rowCount(); ++r) {
      QStringList aCells{pModel->headerData(r, Qt::Vertical).toString()};
      for (int c = 0; c < pModel->columnCount(); ++c) {
        const QModelIndex cell = pModel->index(r, c);
        const QVariant check = cell.data(Qt::CheckStateRole);
        aCells << (check.isValid() ? QString::number(check.toInt()) : cell.data().toString());
      }
      aRows << aCells.join(QLatin1Char('|'));
    }
    return aRows.join(QLatin1Char('\n')).toStdString();
  }
  // What the grid must show for the network as the project holds it.
  std::string ProjectTexts() const {
    QStringList aRows;
    const std::vector<std::string> aKeys = m_pNetwork->NodeCount()
                                               ? m_pNetwork->Node(0)->m_metaData.m_aKeyOrder
                                               : std::vector<std::string>();
    for (size_t i = 0; i < m_pNetwork->NodeCount(); ++i) {
      const CNetworkNode* pNode = m_pNetwork->Node(i);
      QStringList aCells{QString::fromStdString(pNode->m_strName)};
      for (const std::string& strKey : aKeys) {
        const std::string strValue = pNode->m_metaData.GetValue(strKey);
        aCells << (strKey == kMetaActive ? QString::number(IsMetaActive(strValue) ? 2 : 0)
                                         : QString::fromStdString(strValue));
      }
      aRows << aCells.join(QLatin1Char('|'));
    }
    return aRows.join(QLatin1Char('\n')).toStdString();
  }
  // Shows the view of this case: the grid of the network, or the form of
  // the node the edit left in it (else the network's last node).
  void ShowView() {
    if (GridShown()) {
      ClickItem(Bar()->IndexOf(m_pNetwork));
      ASSERT_EQ(m_pFrame->BottomView()->currentWidget(), Tabs()->Grid());
      return;
    }
    if (m_pFrame->BottomView()->currentWidget() != Tabs()->Form() ||
        Tabs()->Form()->Node() == nullptr) {
      ClickItem(Bar()->IndexOf(m_pNetwork->Node(m_pNetwork->NodeCount() - 1)));
    }
    ASSERT_EQ(m_pFrame->BottomView()->currentWidget(), Tabs()->Form());
    ASSERT_NE(Tabs()->Form()->Node(), nullptr);
  }
  // The shown view against the project, then an edit typed into it: it
  // reaches the node the view shows it for, and is taken back at once.
  void CheckView(const char* pszStep) {
    SCOPED_TRACE(pszStep);
    const Bytes before = ProjectBytes();
    if (GridShown()) {
      EXPECT_EQ(GridTexts(), ProjectTexts());
      // The panel may have put the form in front (an undone deletion
      // selects the nodes that came back): the planner clicks the grid's
      // tab again.
      m_pFrame->BottomView()->setCurrentWidget(Tabs()->Grid());
      QAbstractItemView* pGrid = Tabs()->Grid()->Grid();
      const int nLast = pGrid->model()->rowCount() - 1;
      ASSERT_GE(nLast, 0);
      const QModelIndex cell = pGrid->model()->index(nLast, 0);
      const std::string strName =
          pGrid->model()->headerData(nLast, Qt::Vertical).toString().toStdString();
      pGrid->setFocus();
      pGrid->setCurrentIndex(cell);
      pGrid->edit(cell);
      // The open editor (an editor closed earlier may wait for its deletion).
      QLineEdit* pEditor = nullptr;
      for (QLineEdit* p : pGrid->viewport()->findChildren<QLineEdit*>()) {
        if (p->isVisible()) pEditor = p;
      }
      ASSERT_NE(pEditor, nullptr);
      pEditor->selectAll();
      QTest::keyClicks(pEditor, QStringLiteral("K-late"));
      // Tab ends the editing, as in the window's other grid test.
      QTest::keyClick(pEditor, Qt::Key_Tab);
      const CNetworkNode* pLast = m_pNetwork->Node(m_pNetwork->NodeCount() - 1);
      EXPECT_EQ(pLast->m_strName, strName);
      EXPECT_EQ(pLast->m_metaData.GetValue(kMetaCustomerId), "K-late");
    } else {
      CMetaDataView* pForm = Tabs()->Form();
      const CNetworkNode* pNode = pForm->Node();
      if (pNode == nullptr) {
        EXPECT_FALSE(pForm->isEnabled()) << "a form without a node takes no input";
        return;
      }
      const int32_t nIndex = m_pNetwork->IndexOfNode(pNode);
      ASSERT_GE(nIndex, 0) << "the form shows a node the project no longer holds";
      EXPECT_EQ(pForm->TitleLine()->text().toStdString(), pNode->m_strName);
      EXPECT_EQ(pForm->Field(CMetaDataView::kCustomerId)->text().toStdString(),
                pNode->m_metaData.GetValue(kMetaCustomerId));
      ASSERT_TRUE(pForm->isEnabled());
      QLineEdit* pId = pForm->Field(CMetaDataView::kCustomerId);
      pId->setFocus();
      pId->selectAll();
      QTest::keyClicks(pId, QStringLiteral("K-late"));
      QTest::mouseClick(pForm->Button(CMetaDataView::kOk), Qt::LeftButton);
      EXPECT_EQ(m_pNetwork->Node(static_cast<size_t>(nIndex))->m_metaData.GetValue(kMetaCustomerId),
                "K-late");
    }
    if (ProjectBytes() != before) PressUndo();
    EXPECT_EQ(ProjectBytes(), before);
  }
};

TEST_P(MetaDataViewsTest, TheShownViewFollowsUndoAndRedoAndEditsOnlyNodesOfTheProject) {
  const SPlannerEdit& e = std::get<0>(GetParam());
  e.act(*this);
  ShowView();
  CheckView("after the edit");
  PressUndo();
  CheckView("after Undo");
  PressRedo();
  CheckView("after Redo");
  EXPECT_TRUE(m_aMessages.empty()) << m_aMessages.front().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Edits, MetaDataViewsTest, testing::Combine(testing::ValuesIn(kPlannerEdits), testing::Bool()),
    [](const testing::TestParamInfo<std::tuple<SPlannerEdit, bool>>& caseInfo) {
      return std::string(std::get<0>(caseInfo.param).pszName) +
             (std::get<1>(caseInfo.param) ? "_Grid" : "_Form");
    });

TEST_F(EditSideTest, TheModifiedMarkFollowsTheSavedStateAndNewForgetsTheEdits) {
  ClickItem(Bar()->IndexOf(m_pNetwork->Node(1)));
  Type(Bar()->NodeNameEdit(), QStringLiteral("Library"));
  Type(Bar()->NodeNameEdit(), QStringLiteral("Archive"));
  ASSERT_EQ(m_pNetwork->Node(1)->m_strName, "Archive");
  ASSERT_TRUE(Modified());

  // Saved after two edits: undoing one leaves the saved state, redoing it
  // comes back to it.
  m_pFrame->Action(ID_FILE_SAVE)->trigger();
  EXPECT_FALSE(Modified());
  EXPECT_EQ(m_pFrame->windowTitle(), QStringLiteral("town.mwp[*] - Meshwright"));
  EXPECT_FALSE(m_pFrame->isWindowModified());
  PressUndo();
  EXPECT_EQ(m_pNetwork->Node(1)->m_strName, "Library");
  EXPECT_TRUE(Modified());
  EXPECT_TRUE(m_pFrame->isWindowModified());
  EXPECT_EQ(Bar()->NodeNameEdit()->text().toStdString(), "Library") << "the form follows";
  PressRedo();
  EXPECT_FALSE(Modified());
  EXPECT_FALSE(m_pFrame->isWindowModified());

  // New: nothing from the earlier project can be undone.
  m_pFrame->Action(ID_FILE_NEW)->trigger();
  EXPECT_FALSE(Undo()->isEnabled());
  EXPECT_FALSE(Redo()->isEnabled());
  EXPECT_EQ(Undo()->text(), QStringLiteral("&Undo"));
  EXPECT_FALSE(Modified());
}

TEST_F(EditSideTest, TheEditMenuNamesTheEditInEnglishAndGerman) {
  QMenu* pEdit = m_pFrame->TopMenu("EDIT");
  ASSERT_NE(pEdit, nullptr);
  ASSERT_GE(pEdit->actions().size(), 2);
  EXPECT_EQ(pEdit->actions()[0], Undo());
  EXPECT_EQ(pEdit->actions()[1], Redo());
  EXPECT_TRUE(Undo()->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Z)));
  EXPECT_TRUE(Redo()->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)));
  EXPECT_EQ(Undo()->text(), QStringLiteral("&Undo"));
  EXPECT_EQ(Redo()->text(), QStringLiteral("&Redo"));

  OnPage(
      QStringLiteral("markers[1].setPosition(new mapsvc.LatLng(47.3801, 8.5466)); "
                     "markers[1]._lmarker.fire('dragend');"));
  EXPECT_EQ(Undo()->text(), QStringLiteral("&Undo move node"));
  EXPECT_EQ(Undo()->statusTip(), QStringLiteral("Undo move node"));
  m_pFrame->Action(ID_LANG_DEUTSCH)->trigger();
  EXPECT_EQ(Undo()->text(), QString::fromUtf8("&Rückgängig: Knoten verschieben"));
  EXPECT_EQ(Redo()->text(), QStringLiteral("&Wiederholen"));
  EXPECT_FALSE(Redo()->isEnabled());
  PressUndo();
  EXPECT_EQ(Redo()->text(), QStringLiteral("&Wiederholen: Knoten verschieben"));
  EXPECT_EQ(Undo()->text(), QString::fromUtf8("&Rückgängig"));
  EXPECT_FALSE(Undo()->isEnabled());
  m_pFrame->Action(ID_LANG_ENGLISH)->trigger();
  EXPECT_EQ(Redo()->text(), QStringLiteral("&Redo move node"));
}

}  // namespace
}  // namespace mw
