// The metadata grid's table model under Qt's model tester: edits made in the
// grid and elsewhere, undone and redone through the notifier, each followed
// by a check of every cell against the shown network. A table view stays
// attached, so that its persistent indices and selection go through every
// change too.
#include "panels/metadata_table_model.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QTableView>
#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "edit_cycle.h"
#include "model/metadata_rules.h"
#include "model/network.h"
#include "model/project_edit.h"
#include "panels/metadata_view.h"
#include "panels/project_notifier.h"
#include "panels/ui_text.h"

namespace mw {
namespace {

std::unique_ptr<CNetwork> MakeNetwork(const std::string& strName,
                                      const std::vector<std::string>& aNodes) {
  auto pNetwork = std::make_unique<CNetwork>();
  pNetwork->m_strName = strName;
  int nCustomer = 1;
  for (const std::string& strNode : aNodes) {
    auto pNode = std::make_unique<CNetworkNode>();
    pNode->m_strName = strNode;
    pNode->m_pNetwork = pNetwork.get();
    pNode->m_metaData.SetValue(kMetaCustomerId, "K-" + std::to_string(nCustomer++));
    pNetwork->m_aNodes.push_back(std::move(pNode));
  }
  return pNetwork;
}

// The project with its undo history, and the host as the metadata tabs
// are: a record edit becomes an edit of the project.
class MetaDataTableFixture : public IMetaDataHost {
 public:
  MetaDataTableFixture() {
    m_pProject = std::make_unique<CNetworksMap>();
    m_pProject->SetAt("North", MakeNetwork("North", {"Mill", "Barn", "Well", "Gate", "Tower"}));
    m_pProject->SetAt("South", MakeNetwork("South", {"Quay", "Dock", "Pier"}));
    m_model.Follow(&m_notifier);
    m_pTester = std::make_unique<QAbstractItemModelTester>(
        &m_model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    m_view.setModel(&m_model);
    m_model.ShowNetwork(Net("North"));
    QObject::connect(&m_model, &QAbstractItemModel::dataChanged,
                     [this](const QModelIndex& first, const QModelIndex& last) {
                       m_aAnnounced.emplace_back(first.row(), last.row());
                     });
  }

  bool IsNodeInProject(const CNetworkNode* pNode) override {
    for (const auto& [strKey, pNetwork] : *m_pProject) {
      if (pNetwork->IndexOfNode(pNode) >= 0) return true;
    }
    return false;
  }
  void ShowMetaDataMessage(const QString& strText) override { m_aMessages.push_back(strText); }
  void EditMetaData(CNetworkNode* pNode, const CMetaDataOb& record) override {
    Perform(MakeSetMetaData(pNode->m_pNetwork, pNode->m_pNetwork->IndexOfNode(pNode), record));
  }

  CNetwork* Net(const char* pszKey) const { return m_pProject->Lookup(pszKey); }

  // An edit's first application is shown by whoever gave it; undo and redo
  // go through the notifier as the undo stack's commands announce them.
  CProjectEdit& Perform(std::unique_ptr<CProjectEdit> pEdit) {
    return m_history.Perform(std::move(pEdit));
  }
  void Undo() { m_history.Undo(); }
  void Redo() { m_history.Redo(); }

  // Whether a dataChanged since the last call covered the row.
  bool Announced(int nRow) {
    const bool bFound = std::any_of(m_aAnnounced.begin(), m_aAnnounced.end(), [&](const auto& r) {
      return r.first <= nRow && nRow <= r.second;
    });
    m_aAnnounced.clear();
    return bFound;
  }

  // Every row, heading and cell shows the shown network as it is: the
  // nodes in list order by name and id, the columns the first record's keys.
  void ExpectCellsShowNetwork() const {
    const CNetwork* pNetwork = m_model.Network();
    const int nNodes = pNetwork ? static_cast<int>(pNetwork->NodeCount()) : 0;
    ASSERT_EQ(m_model.rowCount(), nNodes);
    const std::vector<std::string> aKeys =
        nNodes > 0 ? pNetwork->Node(0)->m_metaData.m_aKeyOrder : std::vector<std::string>();
    ASSERT_EQ(m_model.columnCount(), static_cast<int>(aKeys.size()));
    for (int c = 0; c < m_model.columnCount(); ++c) {
      EXPECT_EQ(m_model.Key(c), aKeys[static_cast<size_t>(c)]);
      EXPECT_EQ(m_model.headerData(c, Qt::Horizontal, CMetaDataTableModel::kRoleKey).toString(),
                ToQ(aKeys[static_cast<size_t>(c)]));
    }
    for (int r = 0; r < nNodes; ++r) {
      SCOPED_TRACE("row " + std::to_string(r));
      const CNetworkNode* pNode = pNetwork->Node(static_cast<size_t>(r));
      EXPECT_EQ(m_model.NodeAt(r), pNode);
      EXPECT_EQ(m_model.headerData(r, Qt::Vertical).toString(), ToQ(pNode->m_strName));
      EXPECT_EQ(m_model.headerData(r, Qt::Vertical, CMetaDataTableModel::kRoleNodeId).toULongLong(),
                pNode->m_nId);
      for (int c = 0; c < m_model.columnCount(); ++c) {
        const std::string& strKey = aKeys[static_cast<size_t>(c)];
        const QModelIndex cell = m_model.index(r, c);
        if (strKey == kMetaActive) {
          EXPECT_EQ(cell.data(Qt::CheckStateRole).value<Qt::CheckState>(),
                    IsMetaActive(pNode->m_metaData.GetValue(strKey)) ? Qt::Checked : Qt::Unchecked);
        } else {
          EXPECT_EQ(cell.data().toString(), ToQ(pNode->m_metaData.GetValue(strKey))) << strKey;
        }
      }
    }
  }

  QString Text(int nRow, int nColumn) const {
    return m_model.index(nRow, nColumn).data().toString();
  }

  std::unique_ptr<CNetworksMap> m_pProject;
  CProjectNotifier m_notifier;
  CMetaDataTableModel m_model{this};
  std::unique_ptr<QAbstractItemModelTester> m_pTester;
  QTableView m_view;
  test::SEditHistory m_history{m_notifier};
  std::vector<std::pair<int, int>> m_aAnnounced;
  std::vector<QString> m_aMessages;
};

// One edit as the planner makes it (in the grid, or elsewhere followed by a
// view update), then undone and redone.
using SEditCase = test::SEditCycleCase<MetaDataTableFixture>;

class MetaDataTableEditTest : public ::testing::TestWithParam<SEditCase> {};

TEST_P(MetaDataTableEditTest, CellsFollowTheEditItsUndoAndItsRedo) {
  MetaDataTableFixture f;
  test::RunEditCycle(f, GetParam(), [&f] { f.ExpectCellsShowNetwork(); });
  EXPECT_TRUE(f.m_aMessages.empty());
}

int Column(const MetaDataTableFixture& f, const char* pszKey) {
  for (int c = 0; c < f.m_model.columnCount(); ++c) {
    if (f.m_model.Key(c) == pszKey) return c;
  }
  return -1;
}

const SEditCase kEditCases[] = {
    {"CellEditInTheGrid",
     [](MetaDataTableFixture& f) {
       ASSERT_TRUE(f.m_model.setData(f.m_model.index(2, 0), QStringLiteral("K-30")));
     },
     [](MetaDataTableFixture& f, bool bReverted) {
       EXPECT_TRUE(f.Announced(2));
       EXPECT_EQ(f.Text(2, 0), bReverted ? QStringLiteral("K-3") : QStringLiteral("K-30"));
     }},
    {"CheckBoxInTheGrid",
     [](MetaDataTableFixture& f) {
       ASSERT_TRUE(f.m_model.setData(f.m_model.index(4, Column(f, kMetaActive)), Qt::Checked,
                                     Qt::CheckStateRole));
     },
     [](MetaDataTableFixture& f, bool bReverted) {
       EXPECT_TRUE(f.Announced(4));
       EXPECT_EQ(IsMetaActive(f.Net("North")->Node(4)->m_metaData.GetValue(kMetaActive)),
                 !bReverted);
     }},
    {"MetadataOfTwoNodesInOneGroup",
     [](MetaDataTableFixture& f) {
       CNetwork* pNorth = f.Net("North");
       auto pGroup = std::make_unique<CEditGroup>("IDS_EDIT_METADATA");
       for (int32_t i : {0, 3}) {
         CMetaDataOb record = pNorth->Node(static_cast<size_t>(i))->m_metaData;
         record.SetValue(kMetaStation, "7" + std::to_string(i));
         pGroup->Add(MakeSetMetaData(pNorth, i, record));
       }
       f.Perform(std::move(pGroup));
       f.m_model.Refresh();
     },
     [](MetaDataTableFixture& f, bool) { EXPECT_TRUE(f.Announced(3)); }},
    {"PlaceNode",
     [](MetaDataTableFixture& f) {
       f.Perform(std::make_unique<CPlaceNodeEdit>(f.Net("North"), 48.1, 11.5, 10.0, 20.0));
       f.m_model.Refresh();
     },
     [](MetaDataTableFixture& f, bool bReverted) {
       EXPECT_EQ(f.m_model.rowCount(), bReverted ? 5 : 6);
     }},
    {"DeleteNodesInTwoRuns",
     [](MetaDataTableFixture& f) {
       f.Perform(std::make_unique<CDeleteNodesEdit>(f.Net("North"), std::vector<int32_t>{1, 2, 4}));
       f.m_model.Refresh();
     },
     [](MetaDataTableFixture& f, bool bReverted) {
       EXPECT_EQ(f.m_model.rowCount(), bReverted ? 5 : 2);
     }},
    {"DeleteTheFirstNodeWhoseKeysHeadTheColumns",
     [](MetaDataTableFixture& f) {
       // The next record lists fewer keys: the columns follow the record
       // that is first now.
       f.Net("North")->Node(1)->m_metaData.m_aKeyOrder = {kMetaName, kMetaCustomerId};
       f.m_model.ShowNetwork(f.Net("North"));
       f.Perform(std::make_unique<CDeleteNodesEdit>(f.Net("North"), std::vector<int32_t>{0}));
       f.m_model.Refresh();
     },
     [](MetaDataTableFixture& f, bool bReverted) {
       EXPECT_EQ(f.m_model.columnCount(), bReverted ? 6 : 2);
     }},
    {"RenameNode",
     [](MetaDataTableFixture& f) {
       f.Perform(MakeRenameNode(f.Net("North"), 3, "Cellar"));
       f.m_model.Refresh();
     },
     [](MetaDataTableFixture& f, bool bReverted) {
       EXPECT_EQ(f.m_model.headerData(3, Qt::Vertical).toString(),
                 bReverted ? QStringLiteral("Gate") : QStringLiteral("Cellar"));
     }},
    {"ImportIntoTheShownNetwork",
     [](MetaDataTableFixture& f) {
       std::vector<std::unique_ptr<CNetworkNode>> aNodes;
       for (const char* pszName : {"Lock", "Weir"}) {
         aNodes.push_back(std::make_unique<CNetworkNode>());
         aNodes.back()->m_strName = pszName;
       }
       f.Perform(std::make_unique<CAppendNodesEdit>(f.Net("North"), std::move(aNodes)));
       f.m_model.Refresh();
     },
     [](MetaDataTableFixture& f, bool bReverted) {
       EXPECT_EQ(f.m_model.rowCount(), bReverted ? 5 : 7);
     }},
    {"EditOfAnotherNetwork",
     [](MetaDataTableFixture& f) {
       f.Perform(std::make_unique<CDeleteNodesEdit>(f.Net("South"), std::vector<int32_t>{0}));
     },
     [](MetaDataTableFixture& f, bool) {
       EXPECT_EQ(f.m_model.Network(), f.Net("North"));
       EXPECT_EQ(f.m_model.rowCount(), 5);
     }},
};

INSTANTIATE_TEST_SUITE_P(Edits, MetaDataTableEditTest, ::testing::ValuesIn(kEditCases),
                         [](const auto& param) { return std::string(param.param.pszName); });

// Nodes taken out before the rows follow (the moment between an edit and
// its announcement): a row reaches its own node by id or nothing, never the
// node that took its place in the list.
TEST(MetaDataTableModelTest, ARowWhoseNodeLeftReachesNothingAndTheOthersKeepTheirNodes) {
  MetaDataTableFixture f;
  CNetwork* pNorth = f.Net("North");
  CNetworkNode* pWell = pNorth->Node(2);
  CNetworkNode* pGate = pNorth->Node(3);
  f.Perform(std::make_unique<CDeleteNodesEdit>(pNorth, std::vector<int32_t>{2}));
  ASSERT_EQ(pNorth->Node(2), pGate);
  EXPECT_EQ(f.m_model.NodeAt(2), nullptr);
  EXPECT_EQ(f.m_model.NodeAt(3), pGate);
  EXPECT_FALSE(f.m_model.setData(f.m_model.index(2, 0), QStringLiteral("late")));
  EXPECT_EQ(pWell->m_metaData.GetValue(kMetaCustomerId), "K-3") << "the removed node is untouched";
  EXPECT_EQ(pGate->m_metaData.GetValue(kMetaCustomerId), "K-4");
  EXPECT_EQ(f.m_history.m_aDone.size(), 1u) << "no edit was made";
  f.m_model.Refresh();
  f.ExpectCellsShowNetwork();
}

// The view's selection and current cell stay on their node while rows
// before it come and go; a removed network empties the grid.
TEST(MetaDataTableModelTest, SelectionStaysOnItsNodeAndARemovedNetworkEmptiesTheGrid) {
  MetaDataTableFixture f;
  CNetwork* pNorth = f.Net("North");
  const QModelIndex gate = f.m_model.index(3, 1);
  f.m_view.setCurrentIndex(gate);
  f.m_view.selectionModel()->select(gate, QItemSelectionModel::Select);
  f.Perform(std::make_unique<CDeleteNodesEdit>(pNorth, std::vector<int32_t>{0, 1}));
  f.m_model.Refresh();
  ASSERT_EQ(f.m_view.currentIndex().row(), 1);
  EXPECT_EQ(f.m_model.NodeAt(f.m_view.currentIndex().row())->m_strName, "Gate");
  f.Undo();
  EXPECT_EQ(f.m_view.currentIndex().row(), 3);
  EXPECT_EQ(f.m_view.selectionModel()->selectedIndexes().size(), 1);

  f.Perform(std::make_unique<CDeleteNetworkEdit>(f.m_pProject.get(), pNorth));
  f.Undo();
  f.Redo();  // announced: the network left the project
  EXPECT_EQ(f.m_model.Network(), nullptr);
  EXPECT_EQ(f.m_model.rowCount(), 0);
  EXPECT_EQ(f.m_model.columnCount(), 0);
}

// The Name column takes "surname, given name" only; a refusal stores
// nothing and is signalled for the message.
TEST(MetaDataTableModelTest, TheNameColumnRefusesATextWithoutACommaAndEqualTextIsNoEdit) {
  MetaDataTableFixture f;
  int nRefused = 0;
  QObject::connect(&f.m_model, &CMetaDataTableModel::nameRefused, [&] { ++nRefused; });
  const int nName = Column(f, kMetaName);
  ASSERT_GE(nName, 0);
  EXPECT_FALSE(f.m_model.setData(f.m_model.index(1, nName), QStringLiteral("Hans Muster")));
  EXPECT_EQ(nRefused, 1);
  EXPECT_TRUE(f.m_history.m_aDone.empty());
  EXPECT_TRUE(f.m_model.setData(f.m_model.index(1, nName), QStringLiteral("Muster,Hans")));
  EXPECT_EQ(f.m_history.m_aDone.size(), 1u);
  EXPECT_TRUE(f.m_model.setData(f.m_model.index(1, nName), QStringLiteral("Muster,Hans")));
  EXPECT_EQ(f.m_history.m_aDone.size(), 1u) << "the stored text again is no edit";
  EXPECT_EQ(nRefused, 1);
}

}  // namespace
}  // namespace mw
