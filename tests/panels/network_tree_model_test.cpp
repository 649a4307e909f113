// The network tree's item model under Qt's model tester: every edit the
// network panel performs, undone and redone through the notifier, and a
// replaced project, each followed by a check of the rows against the
// project. A tree view stays attached, so that its persistent indices and
// selection go through every change too.
#include "panels/network_tree_model.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTreeView>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "edit_cycle.h"
#include "model/network.h"
#include "model/project_edit.h"
#include "panels/project_notifier.h"
#include "panels/ui_text.h"

namespace mw {
namespace {

// Builds a network on the heap and hands it to the caller. The nodes keep the order of the given
// names, so a name's position in the list is the index that Node(i) takes later; an empty list
// gives a network without nodes.
std::unique_ptr<CNetwork> MakeNetwork(const std::string& strName,
                                      const std::vector<std::string>& aNodes) {
  auto pNetwork = std::make_unique<CNetwork>();
  pNetwork->m_strName = strName;
  for (const std::string& strNode : aNodes) {
    auto pNode = std::make_unique<CNetworkNode>();
    pNode->m_strName = strNode;
    // The node goes straight into the list, so its back pointer is set by hand. The address stays
    // good when the unique_ptr is returned and moved into the map, because the network itself does
    // not move.
    pNode->m_pNetwork = pNetwork.get();
    pNetwork->m_aNodes.push_back(std::move(pNode));
  }
  return pNetwork;
}

// A plain class and not a gtest fixture: each test builds one on its stack, so RunEditCycle can
// take it as an object and pass it to the steps of a case. It must stay where it was built, as the
// dataChanged handler keeps a pointer to it.
class NetworkTreeModelFixture {
 public:
  // The order matters: the tester and the view are attached to a model without networks, so the
  // insertions made by ShowProject are watched too. The dataChanged handler is connected last and
  // records nothing of the setup.
  NetworkTreeModelFixture() {
    m_pProject = std::make_unique<CNetworksMap>();
    m_pProject->SetAt("North", MakeNetwork("North", {"Mill", "Barn", "Well", "Gate", "Tower"}));
    m_pProject->SetAt("South", MakeNetwork("South", {"Quay", "Dock", "Pier"}));
    m_model.SetRootText(QStringLiteral("Networks"));
    m_model.Follow(&m_notifier);
    // With Fatal a breach of the model's contract ends the process at the call that caused it,
    // instead of leaving a failed expectation behind.
    m_pTester = std::make_unique<QAbstractItemModelTester>(
        &m_model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    m_view.setModel(&m_model);
    ShowProject();
    m_view.expandAll();
    QObject::connect(&m_model, &QAbstractItemModel::dataChanged,
                     [this](const QModelIndex& first, const QModelIndex& last) {
                       // The signal's plain indices become persistent ones here, so a recorded
                       // range still names its rows if others are inserted or removed before the
                       // check.
                       m_aAnnounced.emplace_back(first, last);
                     });
  }

  // As the document shows a project it read.
  void ShowProject() {
    for (const auto& [strKey, pNetwork] : *m_pProject) {
      m_model.AddNetwork(pNetwork.get());
      m_model.AddMissingNodes(pNetwork.get());
    }
  }

  // Looks up by the map's key, not by the shown name: after RenameNetwork calls the network
  // "Harbour" it is still found as "South".
  CNetwork* Net(const char* pszKey) const { return m_pProject->Lookup(pszKey); }

  // The panel applies an edit itself; undo and redo go through the
  // notifier as the undo stack's commands announce them.
  CProjectEdit& Perform(std::unique_ptr<CProjectEdit> pEdit) {
    // The history takes the edit over, and the returned reference lets a case read what the edit
    // produced, such as the placed node.
    return m_history.Perform(std::move(pEdit));
  }
  void Undo() { m_history.Undo(); }
  void Redo() { m_history.Redo(); }

  // Whether a dataChanged since the last call covered the node's row.
  bool Announced(const CNetworkNode* pNode) {
    // Looks for a recorded range under the same parent that spans the node's row. For node 3, one
    // range from 0 to 3 counts as well as a range of row 3 alone. The record is emptied on return,
    // so a second call without a new signal gives false.
    const QModelIndex index = m_model.IndexOf(pNode);
    bool bFound = false;
    for (const auto& [first, last] : m_aAnnounced) {
      bFound = bFound || (first.parent() == index.parent() && first.row() <= index.row() &&
                          index.row() <= last.row());
    }
    m_aAnnounced.clear();
    return bFound;
  }
  bool Announced(const CNetwork* pNetwork) {
    const QModelIndex index = m_model.IndexOf(pNetwork);
    bool bFound = false;
    // A network counts as announced when a range starts at its row; a range that merely runs
    // across it does not.
    for (const auto& [first, last] : m_aAnnounced) bFound = bFound || first == index;
    m_aAnnounced.clear();
    return bFound;
  }

  // The rows show the project: one network row per network of the project,
  // each once, whose node rows are the network's list in order with the
  // nodes' names, and every row found by its network or node.
  void ExpectRowsShowProject() const {
    // Walks from the project to the rows and back again. An ASSERT that fails leaves this function
    // alone, so the test that called it carries on.
    const QModelIndex root = m_model.RootIndex();
    ASSERT_EQ(m_model.rowCount(), 1);
    EXPECT_EQ(m_model.data(root).toString(), QStringLiteral("Networks"));
    // This must hold before the loop, which looks for one row per network of the project.
    ASSERT_EQ(m_model.rowCount(root), static_cast<int>(m_pProject->GetCount()));
    size_t nNodes = 0;
    for (const auto& [strKey, pNetwork] : *m_pProject) {
      SCOPED_TRACE(strKey);
      const QModelIndex network = m_model.IndexOf(pNetwork.get());
      ASSERT_TRUE(network.isValid());
      EXPECT_EQ(network.parent(), root);
      // The row number comes from the model and not from the position in the map, because a
      // network that is shown later gets the last row whatever its key.
      EXPECT_EQ(m_model.NetworkAt(m_model.index(network.row(), 0, root)), pNetwork.get());
      EXPECT_EQ(m_model.data(network).toString(), ToQ(pNetwork->m_strName));
      ASSERT_EQ(m_model.rowCount(network), static_cast<int>(pNetwork->NodeCount()));
      for (size_t i = 0; i < pNetwork->NodeCount(); ++i) {
        const CNetworkNode* pNode = pNetwork->Node(i);
        const QModelIndex row = m_model.index(static_cast<int>(i), 0, network);
        EXPECT_EQ(m_model.NodeAt(row), pNode) << "row " << i;
        EXPECT_EQ(m_model.data(row).toString(), ToQ(pNode->m_strName)) << "row " << i;
        EXPECT_EQ(m_model.IndexOf(pNode), row) << "row " << i;
        EXPECT_EQ(m_model.data(row, CNetworkTreeModel::kRoleKind).toInt(),
                  CNetworkTreeModel::kKindNode);
      }
      nNodes += pNetwork->NodeCount();
    }
    // Lookups that start from the project cannot notice rows left over from deleted nodes, but the
    // total does. The starting project gives 1 root + 2 networks + 8 nodes = 11 rows.
    EXPECT_EQ(m_model.RowTotal(), 1 + static_cast<int>(m_pProject->GetCount() + nNodes));
  }

  // Returns the texts in row order, so a comparison also checks the order of the networks, which
  // ExpectRowsShowProject leaves open.
  std::vector<QString> NetworkRowTexts() const {
    std::vector<QString> aTexts;
    for (int i = 0; i < m_model.rowCount(m_model.RootIndex()); ++i)
      aTexts.push_back(m_model.index(i, 0, m_model.RootIndex()).data().toString());
    return aTexts;
  }

  // Members are destroyed from the last to the first: view and tester go before the model they
  // watch, the model before its notifier, and the networks last, since the model was given plain
  // pointers to them.
  std::unique_ptr<CNetworksMap> m_pProject;
  CProjectNotifier m_notifier;
  CNetworkTreeModel m_model;
  std::unique_ptr<QAbstractItemModelTester> m_pTester;
  QTreeView m_view;
  // Bound to the notifier that the model follows, which therefore has to be declared earlier.
  test::SEditHistory m_history{m_notifier};
  std::vector<std::pair<QPersistentModelIndex, QPersistentModelIndex>> m_aAnnounced;
};

// One edit as the panel performs it (the model told before or after the
// edit, as the panel does), then undone and redone.
using SEditCase = test::SEditCycleCase<NetworkTreeModelFixture>;

class NetworkTreeModelEditTest : public ::testing::TestWithParam<SEditCase> {};

// The row check is passed in as a callback and runs on the same fixture object as the edit, whose
// state carries over from one step of the cycle to the next.
TEST_P(NetworkTreeModelEditTest, RowsFollowTheEditItsUndoAndItsRedo) {
  NetworkTreeModelFixture f;
  test::RunEditCycle(f, GetParam(), [&f] { f.ExpectRowsShowProject(); });
}

// Each case holds a name, a step that performs the edit and tells the model, and a check of its
// own. The check's bReverted is true after the undo; for PlaceNode that means 3 nodes, against 4
// after the edit and after its redo.
const SEditCase kEditCases[] = {
    {"PlaceNode",
     [](NetworkTreeModelFixture& f) {
       // The cast holds because Perform returns the very edit it was given. The placed node is
       // asked for after that, as performing the edit is what puts it into the network.
       auto& edit = static_cast<CPlaceNodeEdit&>(
           f.Perform(std::make_unique<CPlaceNodeEdit>(f.Net("South"), 48.1, 11.5, 10.0, 20.0)));
       f.m_model.AddNode(edit.Node());
     },
     [](NetworkTreeModelFixture& f, bool bReverted) {
       EXPECT_EQ(f.Net("South")->NodeCount(), bReverted ? 3u : 4u);
     }},
    {"DeleteNodesInTwoRuns",
     [](NetworkTreeModelFixture& f) {
       // The model takes node pointers and the edit takes indices, so the pointers are read while
       // the list still has all five nodes. Indices 1 and 2 form one run and 4 another; the
       // pointers are passed out of order on purpose of no sorted input being needed.
       CNetwork* pNorth = f.Net("North");
       // The panel takes the rows away, then the edit the nodes.
       f.m_model.RemoveNodes(pNorth, {pNorth->Node(4), pNorth->Node(1), pNorth->Node(2)});
       f.Perform(std::make_unique<CDeleteNodesEdit>(pNorth, std::vector<int32_t>{1, 2, 4}));
     },
     [](NetworkTreeModelFixture& f, bool bReverted) {
       EXPECT_EQ(f.Net("North")->NodeCount(), bReverted ? 5u : 2u);
     }},
    {"RenameNode",
     [](NetworkTreeModelFixture& f) {
       // Index 2 is "Well", the name that the check expects back after the undo.
       f.Perform(MakeRenameNode(f.Net("North"), 2, "Cellar"));
       f.m_model.NodeChanged(f.Net("North")->Node(2));
     },
     [](NetworkTreeModelFixture& f, bool bReverted) {
       EXPECT_TRUE(f.Announced(f.Net("North")->Node(2)));
       EXPECT_EQ(f.m_model.IndexOf(f.Net("North")->Node(2)).data().toString(),
                 bReverted ? QStringLiteral("Well") : QStringLiteral("Cellar"));
     }},
    {"RetypeNodes",
     [](NetworkTreeModelFixture& f) {
       // Nodes 0 and 3 are not neighbours, so the announcement has to reach the far end of the
       // list, which the check tests with node 3.
       f.Perform(MakeSetBuildingType(f.Net("North"), {0, 3}, kWallHigh));
       f.m_model.NodesChanged(f.Net("North"), {0, 3});
     },
     [](NetworkTreeModelFixture& f, bool) { EXPECT_TRUE(f.Announced(f.Net("North")->Node(3))); }},
    {"MarkNodes",
     [](NetworkTreeModelFixture& f) {
       f.Perform(MakeSetAggregation(f.Net("South"), {0, 2}, true));
       f.m_model.NodesChanged(f.Net("South"), {0, 2});
     },
     [](NetworkTreeModelFixture& f, bool) { EXPECT_TRUE(f.Announced(f.Net("South")->Node(0))); }},
    {"RenameNetwork",
     [](NetworkTreeModelFixture& f) {
       // Starts from the network's present settings, so the name is the one value the edit
       // changes.
       SNetworkSettings settings = SNetworkSettings::Of(*f.Net("South"));
       settings.m_strName = "Harbour";
       f.Perform(std::make_unique<CNetworkSettingsEdit>(f.Net("South"), settings));
       f.m_model.NetworkChanged(f.Net("South"));
     },
     [](NetworkTreeModelFixture& f, bool bReverted) {
       EXPECT_TRUE(f.Announced(f.Net("South")));
       EXPECT_EQ(f.NetworkRowTexts().back(),
                 bReverted ? QStringLiteral("South") : QStringLiteral("Harbour"));
     }},
    {"ImportIntoNewNetwork",
     [](NetworkTreeModelFixture& f) {
       // These nodes have no network yet: the edit is given the key "East", and its Network() is
       // what the model is told to show afterwards.
       std::vector<std::unique_ptr<CNetworkNode>> aNodes;
       for (const char* pszName : {"Ridge", "Ford"}) {
         aNodes.push_back(std::make_unique<CNetworkNode>());
         aNodes.back()->m_strName = pszName;
       }
       auto& edit = static_cast<CAppendNodesEdit&>(f.Perform(
           std::make_unique<CAppendNodesEdit>(f.m_pProject.get(), "East", std::move(aNodes))));
       f.m_model.AddNetwork(edit.Network());
       f.m_model.AddMissingNodes(edit.Network());
     },
     [](NetworkTreeModelFixture& f, bool bReverted) {
       // A network shown later is the last row.
       const std::vector<QString> aExpected =
           bReverted ? std::vector<QString>{QStringLiteral("North"), QStringLiteral("South")}
                     : std::vector<QString>{QStringLiteral("North"), QStringLiteral("South"),
                                            QStringLiteral("East")};
       EXPECT_EQ(f.NetworkRowTexts(), aExpected);
     }},
    {"ImportIntoShownNetwork",
     [](NetworkTreeModelFixture& f) {
       std::vector<std::unique_ptr<CNetworkNode>> aNodes;
       aNodes.push_back(std::make_unique<CNetworkNode>());
       aNodes.back()->m_strName = "Lock";
       f.Perform(std::make_unique<CAppendNodesEdit>(f.Net("South"), std::move(aNodes)));
       // South already has three rows, so just the new fourth node gets one. The case needs no
       // check of its own, as the comparison of rows with the project covers it.
       f.m_model.AddMissingNodes(f.Net("South"));
     },
     [](NetworkTreeModelFixture&, bool) {}},
    {"DeleteNetwork",
     [](NetworkTreeModelFixture& f) {
       CNetwork* pNorth = f.Net("North");
       // The row goes while the network is still in the project; the edit then takes the network
       // out of the map.
       f.m_model.RemoveNetwork(pNorth);
       f.Perform(std::make_unique<CDeleteNetworkEdit>(f.m_pProject.get(), pNorth));
     },
     [](NetworkTreeModelFixture& f, bool bReverted) {
       EXPECT_EQ(f.NetworkRowTexts().size(), bReverted ? 2u : 1u);
     }},
    {"DeleteSelectionOfNodesAndANetwork",
     [](NetworkTreeModelFixture& f) {
       // One edit for the whole selection, as the panel's delete makes it.
       CNetwork* pNorth = f.Net("North");
       CNetwork* pSouth = f.Net("South");
       // Both removals of rows come before the group is performed, since the node pointers are
       // read from a list that the group is about to shorten.
       f.m_model.RemoveNodes(pNorth, {pNorth->Node(0), pNorth->Node(3)});
       f.m_model.RemoveNetwork(pSouth);
       auto pGroup = std::make_unique<CEditGroup>("IDS_EDIT_DELETE");
       pGroup->Add(std::make_unique<CDeleteNodesEdit>(pNorth, std::vector<int32_t>{0, 3}));
       pGroup->Add(std::make_unique<CDeleteNetworkEdit>(f.m_pProject.get(), pSouth));
       f.Perform(std::move(pGroup));
     },
     [](NetworkTreeModelFixture& f, bool bReverted) {
       EXPECT_EQ(f.m_model.NetworkCount(), bReverted ? 2 : 1);
     }},
};

// gtest builds test names from this text, so pszName has to be unique and made of letters, digits
// or underscores, without spaces.
INSTANTIATE_TEST_SUITE_P(Edits, NetworkTreeModelEditTest, ::testing::ValuesIn(kEditCases),
                         [](const auto& param) { return std::string(param.param.pszName); });

TEST(NetworkTreeModelTest, ReplacedProjectLeavesNoRowOfTheOldOne) {
  NetworkTreeModelFixture f;
  // As the document replaces the project: the old networks' rows go before
  // their networks do, then the new ones are shown.
  for (const auto& [strKey, pNetwork] : *f.m_pProject) f.m_model.RemoveNetwork(pNetwork.get());
  // Assigning the new map destroys the old networks. A row still pointing at one of them would
  // dangle from here on, which is why the rows were removed first.
  f.m_pProject = std::make_unique<CNetworksMap>();
  f.m_pProject->SetAt("West", MakeNetwork("West", {"Moor", "Heath"}));
  f.ShowProject();
  f.ExpectRowsShowProject();
  EXPECT_EQ(f.NetworkRowTexts(), std::vector<QString>{QStringLiteral("West")});
}

// Gate starts at row 3, moves to row 1 when the two nodes before it go, and is back at row 3 after
// the undo. Its pointer stays good throughout, as the node itself is never deleted.
TEST(NetworkTreeModelTest, SelectionKeepsItsNodesWhileRowsBeforeThemComeAndGo) {
  NetworkTreeModelFixture f;
  CNetwork* pNorth = f.Net("North");
  CNetworkNode* pGate = pNorth->Node(3);
  f.m_view.selectionModel()->setCurrentIndex(f.m_model.IndexOf(pGate),
                                             QItemSelectionModel::ClearAndSelect);
  f.m_model.RemoveNodes(pNorth, {pNorth->Node(0), pNorth->Node(1)});
  f.Perform(std::make_unique<CDeleteNodesEdit>(pNorth, std::vector<int32_t>{0, 1}));
  EXPECT_EQ(f.m_model.NodeAt(f.m_view.currentIndex()), pGate);
  f.Undo();
  EXPECT_EQ(f.m_model.NodeAt(f.m_view.currentIndex()), pGate);
  EXPECT_EQ(f.m_view.currentIndex().row(), 3);
  // One index means that the restored rows did not join the selection.
  const QModelIndexList aSelected = f.m_view.selectionModel()->selectedIndexes();
  ASSERT_EQ(aSelected.size(), 1);
  EXPECT_EQ(f.m_model.NodeAt(aSelected.front()), pGate);
}

TEST(NetworkTreeModelTest, AddingTwiceKeepsOneRowAndUnknownThingsHaveNone) {
  NetworkTreeModelFixture f;
  CNetwork* pSouth = f.Net("South");
  // Adding something already shown returns the index of its present row, so callers need not ask
  // first.
  EXPECT_EQ(f.m_model.AddNetwork(pSouth), f.m_model.IndexOf(pSouth));
  EXPECT_EQ(f.m_model.AddNode(pSouth->Node(1)), f.m_model.IndexOf(pSouth->Node(1)));
  f.m_model.AddMissingNodes(pSouth);
  f.ExpectRowsShowProject();

  CNetworkNode stray;
  EXPECT_FALSE(f.m_model.IndexOf(&stray).isValid());
  // The cast picks an overload: a bare nullptr would fit both the node and the network version of
  // IndexOf.
  EXPECT_FALSE(f.m_model.IndexOf(static_cast<const CNetworkNode*>(nullptr)).isValid());
  auto pOther = MakeNetwork("Other", {"A"});
  EXPECT_FALSE(f.m_model.IndexOf(pOther.get()).isValid());
  EXPECT_FALSE(f.m_model.IndexOf(pOther->Node(0)).isValid());
  // Removing what has no row changes nothing.
  f.m_model.RemoveNode(pOther->Node(0));
  f.m_model.RemoveNetwork(pOther.get());
  f.ExpectRowsShowProject();
  // NetworkAt and NodeAt answer nullptr for a row of another kind, so a caller can use them to
  // tell what a row stands for.
  EXPECT_EQ(f.m_model.NetworkAt(f.m_model.RootIndex()), nullptr);
  EXPECT_EQ(f.m_model.NodeAt(f.m_model.IndexOf(pSouth)), nullptr);
  EXPECT_EQ(f.m_model.NetworkAt(f.m_model.IndexOf(pSouth->Node(0))), nullptr);
}

}  // namespace
}  // namespace mw
