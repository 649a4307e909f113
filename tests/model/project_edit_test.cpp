// Edits of the project: each applies, reverts to the same file bytes, and
// applies again to the same bytes as the first time; what each announces;
// groups, refused edits and edits that change nothing.
#include "model/project_edit.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/network.h"
#include "model/project_file.h"

namespace mw {
namespace {

// Two networks: "Nord" of four nodes (node 1 with metadata, node 2 a
// candidate) and "Sued" of two.
struct SProject {
  // The map owns the networks; the two pointers below only refer to them and stay usable while an
  // edit holds a network it took out.
  CNetworksMap map;
  CNetwork* pNord = nullptr;
  CNetwork* pSued = nullptr;

  // The values set here make the nodes differ from one another, so an edit that restores the wrong
  // node or one common value shows in the bytes.
  SProject() {
    pNord = AddNetwork("Nord", 4);
    pSued = AddNetwork("Sued", 2);
    pNord->m_nBand = kBand169;
    pNord->Node(1)->m_metaData.SetValue(kMetaCustomerId, "K-17");
    pNord->Node(1)->m_metaData.SetValue(kMetaAddress, "Hauptstr. 3;79098;Freiburg");
    pNord->Node(2)->m_bAggregation = true;
    pNord->Node(3)->m_nBuildingType = kWallRoof;
  }
  CNetwork* AddNetwork(const std::string& strName, int nNodes) {
    auto p = std::make_unique<CNetwork>();
    p->m_strName = strName;
    for (int i = 0; i < nNodes; ++i)
      p->PlaceNode(i, 47.9 + i * 0.01, 7.8 + i * 0.01, 133.5 + i * 0.1, 90.25 + i * 0.1);
    // SetAt takes the ownership and hands back the plain pointer the tests work with.
    return map.SetAt(strName, std::move(p));
  }
  // Tests compare whole projects through these bytes, so a change to any stored field counts,
  // including one the edit had no business touching.
  std::vector<uint8_t> Bytes() const { return WriteProjectBytes(&map); }
};

// The calls of an edit's announcement as text ("removed Nord 1 3").
class CRecordingListener : public IProjectListener {
 public:
  // The node indices are recorded in the order they are handed over, so the expected texts also
  // fix that order.
  void NodesChanged(CNetwork* p, const std::vector<int32_t>& a) override { Add("changed", p, a); }
  void NodesInserted(CNetwork* p, const std::vector<int32_t>& a) override { Add("inserted", p, a); }
  void NodesRemoved(CNetwork* p, const std::vector<int32_t>& a) override { Add("removed", p, a); }
  void NetworkChanged(CNetwork* p) override { Add("network", p, {}); }
  void NetworkInserted(CNetwork* p) override { Add("network+", p, {}); }
  void NetworkRemoved(CNetwork* p) override { Add("network-", p, {}); }

  std::string Text() const { return m_strText; }

 private:
  void Add(const char* pszWhat, const CNetwork* p, const std::vector<int32_t>& a) {
    if (!m_strText.empty()) m_strText += "; ";
    m_strText += pszWhat;
    // The name is read at the time of the call. A settings edit therefore reads "network
    // Nordstadt" once applied and "network Nord" once reverted, and a removed network must still
    // exist while its removal is announced.
    m_strText += " " + p->m_strName;
    for (int32_t n : a) m_strText += " " + std::to_string(n);
  }
  std::string m_strText;
};

// Builds new nodes on each call, since the edit that receives them takes them over. They belong to
// no network yet; the import cases check that the edit sets m_pNetwork.
std::vector<std::unique_ptr<CNetworkNode>> TwoImportedNodes() {
  std::vector<std::unique_ptr<CNetworkNode>> a;
  for (int i = 0; i < 2; ++i) {
    auto p = std::make_unique<CNetworkNode>();
    p->m_strName = "Z" + std::to_string(i);
    p->m_nSerial = 900 + i;
    p->m_dLatitude = 48.0 + i;
    p->m_dLongitude = 8.0;
    a.push_back(std::move(p));
  }
  return a;
}

// One edit with all that is expected of it. The functions take the project as an argument because
// each test builds its own, so a case can hold no pointer into it.
struct SEditCase {
  const char* pszName;
  // Only builds the edit; the test applies it. ChangesNothing must be false for it on a new
  // SProject.
  std::function<std::unique_ptr<CProjectEdit>(SProject&)> make;
  // What the applied edit shows in the project.
  std::function<void(const SProject&)> checkApplied;
  // Key of the edit's text, compared as it is and not looked up.
  const char* pszTextKey;
  const char* pszAnnouncedApplied;
  const char* pszAnnouncedReverted;
};

// GoogleTest finds this by argument lookup; without it a failure would print the raw bytes of the
// case.
void PrintTo(const SEditCase& c, std::ostream* pOut) {
  *pOut << c.pszName;
}

const SEditCase kEditCases[] = {
    {"Move", [](SProject& p) { return MakeMoveNode(p.pNord, 1, 47.5, 7.5, 133.0, 91.0); },
     [](const SProject& p) {
       EXPECT_EQ(p.pNord->Node(1)->m_dLatitude, 47.5);
       EXPECT_EQ(p.pNord->Node(1)->m_dWorldY, 91.0);
       // A move must leave the rest of the node alone, here its metadata.
       EXPECT_EQ(p.pNord->Node(1)->m_metaData.GetValue(kMetaCustomerId), "K-17");
     },
     "IDS_EDIT_MOVE_NODE", "changed Nord 1", "changed Nord 1"},
    {"Rename", [](SProject& p) { return MakeRenameNode(p.pNord, 0, "Pumpwerk"); },
     [](const SProject& p) { EXPECT_EQ(p.pNord->Node(0)->m_strName, "Pumpwerk"); },
     "IDS_EDIT_RENAME_NODE", "changed Nord 0", "changed Nord 0"},
    {"RetypeTwo",
     [](SProject& p) {
       // Node 3 starts as kWallRoof and node 0 with its default, so reverting has to put back a
       // value for each node and not one for both.
       return MakeSetBuildingType(p.pNord, {0, 3}, kWallHigh);
     },
     [](const SProject& p) {
       EXPECT_EQ(p.pNord->Node(0)->m_nBuildingType, kWallHigh);
       EXPECT_EQ(p.pNord->Node(3)->m_nBuildingType, kWallHigh);
     },
     "IDS_EDIT_BUILDING_TYPE", "changed Nord 0 3", "changed Nord 0 3"},
    {"MarkAndUnmark",
     [](SProject& p) {
       // Node 2 is marked already and node 1 is not. Reverting must clear node 1 and leave node 2
       // marked; both are announced although only one changes.
       return MakeSetAggregation(p.pNord, {1, 2}, true);
     },
     [](const SProject& p) {
       EXPECT_TRUE(p.pNord->Node(1)->m_bAggregation);
       EXPECT_TRUE(p.pNord->Node(2)->m_bAggregation);
     },
     "IDS_EDIT_AGGREGATION", "changed Nord 1 2", "changed Nord 1 2"},
    {"MetaData",
     [](SProject& p) {
       // The edit stores a whole record. Starting from a copy of the present one keeps the
       // address, which is checked below.
       CMetaDataOb record = p.pNord->Node(1)->m_metaData;
       record.SetValue(kMetaCustomerId, "K-18");
       record.SetValue(kMetaActive, "1");
       return MakeSetMetaData(p.pNord, 1, record);
     },
     [](const SProject& p) {
       EXPECT_EQ(p.pNord->Node(1)->m_metaData.GetValue(kMetaCustomerId), "K-18");
       EXPECT_EQ(p.pNord->Node(1)->m_metaData.GetValue(kMetaAddress), "Hauptstr. 3;79098;Freiburg");
     },
     "IDS_EDIT_METADATA", "changed Nord 1", "changed Nord 1"},
    {"Place",
     [](SProject& p) { return std::make_unique<CPlaceNodeEdit>(p.pSued, 48.1, 7.9, 134.0, 90.0); },
     [](const SProject& p) {
       // The new node goes to the end: two nodes were there, so its index is 2, its name counts
       // from 0 and its serial from 1.
       ASSERT_EQ(p.pSued->NodeCount(), 3u);
       EXPECT_EQ(p.pSued->Node(2)->m_nSerial, 3);
       EXPECT_EQ(p.pSued->Node(2)->m_strName, "Node_#2");
       EXPECT_EQ(p.pSued->Node(2)->m_pNetwork, p.pSued);
     },
     "IDS_EDIT_PLACE_NODE", "inserted Sued 2", "removed Sued 2"},
    {"DeleteFirstAndThird",
     [](SProject& p) {
       // The indices come unsorted and with 2 given twice. Each node is deleted once and the
       // announcement is in ascending order; nodes 1 and 3 remain, with serials 2 and 4.
       return std::make_unique<CDeleteNodesEdit>(p.pNord, std::vector{2, 0, 2});
     },
     [](const SProject& p) {
       ASSERT_EQ(p.pNord->NodeCount(), 2u);
       EXPECT_EQ(p.pNord->Node(0)->m_nSerial, 2);
       EXPECT_EQ(p.pNord->Node(1)->m_nSerial, 4);
     },
     "IDS_EDIT_DELETE_NODES", "removed Nord 0 2", "inserted Nord 0 2"},
    {"DeleteAll",
     [](SProject& p) {
       // Deleting the last node leaves an empty network in the map; the network itself goes only
       // with CDeleteNetworkEdit.
       return std::make_unique<CDeleteNodesEdit>(p.pNord, std::vector{0, 1, 2, 3});
     },
     [](const SProject& p) { EXPECT_EQ(p.pNord->NodeCount(), 0u); }, "IDS_EDIT_DELETE_NODES",
     "removed Nord 0 1 2 3", "inserted Nord 0 1 2 3"},
    {"DeleteNetwork",
     [](SProject& p) { return std::make_unique<CDeleteNetworkEdit>(&p.map, p.pNord); },
     [](const SProject& p) {
       EXPECT_EQ(p.map.GetCount(), 1u);
       EXPECT_EQ(p.map.Lookup("Nord"), nullptr);
     },
     "IDS_EDIT_DELETE_NETWORK", "network- Nord", "network+ Nord"},
    {"NetworkSettings",
     [](SProject& p) {
       return std::make_unique<CNetworkSettingsEdit>(
           p.pNord, SNetworkSettings{"Nordstadt", 2, 3, 80, kBand869});
     },
     [](const SProject& p) {
       EXPECT_EQ(p.pNord->m_strName, "Nordstadt");
       EXPECT_EQ(p.pNord->m_nMaxAggNodes, 3);
       EXPECT_EQ(p.pNord->m_nBand, kBand869);
       // After a rename the map key and m_strName differ, so the network is still found under
       // "Nord" and not by the name it shows.
       EXPECT_EQ(p.map.Lookup("Nord"), p.pNord);  // the key stays
     },
     "IDS_EDIT_NETWORK", "network Nordstadt", "network Nord"},
    {"ImportIntoNetwork",
     [](SProject& p) { return std::make_unique<CAppendNodesEdit>(p.pSued, TwoImportedNodes()); },
     [](const SProject& p) {
       ASSERT_EQ(p.pSued->NodeCount(), 4u);
       EXPECT_EQ(p.pSued->Node(3)->m_strName, "Z1");
       EXPECT_EQ(p.pSued->Node(3)->m_pNetwork, p.pSued);
     },
     "IDS_EDIT_IMPORT_NODES", "inserted Sued 2 3", "removed Sued 2 3"},
    {"ImportIntoNewNetwork",
     [](SProject& p) {
       // This form also creates the network. Only the network is announced, without a separate
       // call for its nodes.
       return std::make_unique<CAppendNodesEdit>(&p.map, "West", TwoImportedNodes());
     },
     [](const SProject& p) {
       const CNetwork* pWest = p.map.Lookup("West");
       ASSERT_NE(pWest, nullptr);
       EXPECT_EQ(pWest->m_strName, "West");
       ASSERT_EQ(pWest->NodeCount(), 2u);
       EXPECT_EQ(pWest->Node(0)->m_pNetwork, pWest);
     },
     "IDS_EDIT_IMPORT_NODES", "network+ West", "network- West"},
    {"GroupOfTypeAndMarkOnTheSameNodes",
     [](SProject& p) -> std::unique_ptr<CProjectEdit> {
       // Both edits are built before either is applied, when the nodes do not yet carry the new
       // mark. Had the second one kept complete nodes from that time, applying it would wipe out
       // the mark; it may write only the building type.
       auto pGroup = std::make_unique<CEditGroup>("IDS_EDIT_APPLY");
       pGroup->Add(MakeSetAggregation(p.pNord, {0, 1}, true));
       pGroup->Add(MakeSetBuildingType(p.pNord, {0, 1}, kWallMiddle));
       return pGroup;
     },
     [](const SProject& p) {
       // The second edit keeps what the first one set.
       EXPECT_TRUE(p.pNord->Node(0)->m_bAggregation);
       EXPECT_TRUE(p.pNord->Node(1)->m_bAggregation);
       EXPECT_EQ(p.pNord->Node(1)->m_nBuildingType, kWallMiddle);
     },
     "IDS_EDIT_APPLY", "changed Nord 0 1; changed Nord 0 1", "changed Nord 0 1; changed Nord 0 1"},
};

class ProjectEditTest : public ::testing::TestWithParam<SEditCase> {};

// Takes every case through apply, revert, apply and revert. The second round matters for edits
// that hold nodes or networks: they must get the objects back on each revert to be able to apply
// once more.
TEST_P(ProjectEditTest, AppliesRevertsToTheSameBytesAndAppliesAgainAlike) {
  const SEditCase& c = GetParam();
  SProject project;
  // Taken before the edit is built, so building it must not touch the project either.
  const std::vector<uint8_t> before = project.Bytes();
  std::unique_ptr<CProjectEdit> pEdit = c.make(project);
  EXPECT_EQ(pEdit->TextKey(), c.pszTextKey);
  EXPECT_FALSE(pEdit->ChangesNothing());

  pEdit->Apply();
  c.checkApplied(project);
  const std::vector<uint8_t> applied = project.Bytes();
  // Guards the later comparisons: an edit that did not show in the bytes would pass them without
  // doing anything.
  EXPECT_NE(applied, before);
  CRecordingListener appliedCalls;
  // The flag tells the direction: false after Apply, true after Revert. Announcing is a step apart
  // from both, so the caller makes the call once the project has changed.
  pEdit->Announce(appliedCalls, false);
  EXPECT_EQ(appliedCalls.Text(), c.pszAnnouncedApplied);

  pEdit->Revert();
  EXPECT_EQ(project.Bytes(), before);
  CRecordingListener revertedCalls;
  pEdit->Announce(revertedCalls, true);
  EXPECT_EQ(revertedCalls.Text(), c.pszAnnouncedReverted);

  pEdit->Apply();
  EXPECT_EQ(project.Bytes(), applied);
  c.checkApplied(project);
  pEdit->Revert();
  EXPECT_EQ(project.Bytes(), before);
}

INSTANTIATE_TEST_SUITE_P(Edits, ProjectEditTest, ::testing::ValuesIn(kEditCases),
                         [](const ::testing::TestParamInfo<SEditCase>& caseInfo) {
                           // GoogleTest accepts only letters, digits and underscores here and
                           // wants each name once, which pszName must keep to.
                           return std::string(caseInfo.param.pszName);
                         });

TEST(ProjectEdit, ARevertedDeletionGivesBackTheSameNodeObjectsInTheirPlaces) {
  SProject project;
  std::vector<CNetworkNode*> aBefore;
  // Addresses are kept, not values: equal bytes would also come from rebuilt copies, but pointers
  // held elsewhere to a node would then dangle.
  for (size_t i = 0; i < project.pNord->NodeCount(); ++i) aBefore.push_back(project.pNord->Node(i));
  CDeleteNodesEdit edit(project.pNord, {1, 3});
  edit.Apply();
  // With nodes 1 and 3 gone, the former node 2 has moved up to index 1.
  EXPECT_EQ(project.pNord->Node(1), aBefore[2]);
  edit.Revert();
  for (size_t i = 0; i < aBefore.size(); ++i) EXPECT_EQ(project.pNord->Node(i), aBefore[i]) << i;
}

// All five edits are built before the first is applied. "Nord" has nodes 0 to 3 at that time, so
// the edits of node 4 name one that only the first edit will place: building must not refuse the
// index, and old values can be read no earlier than Apply.
TEST(ProjectEdit, StackOfEditsUndoneInReverseOrderGivesEachEarlierStateBack) {
  SProject project;
  std::vector<std::unique_ptr<CProjectEdit>> aStack;
  aStack.push_back(std::make_unique<CPlaceNodeEdit>(project.pNord, 48.0, 8.0, 134.0, 90.0));
  aStack.push_back(MakeRenameNode(project.pNord, 4, "Neu"));
  aStack.push_back(MakeMoveNode(project.pNord, 4, 48.5, 8.5, 134.5, 89.5));
  aStack.push_back(std::make_unique<CDeleteNodesEdit>(project.pNord, std::vector{0, 4}));
  aStack.push_back(std::make_unique<CDeleteNetworkEdit>(&project.map, project.pNord));
  // aStates[i] is the project before edit i and aStates[i + 1] the one after it, so five edits
  // give six states.
  std::vector<std::vector<uint8_t>> aStates{project.Bytes()};
  for (auto& p : aStack) {
    p->Apply();
    aStates.push_back(project.Bytes());
  }
  // The index is unsigned, so it is tested before it is lowered: the body sees 4 down to 0 and the
  // loop ends without wrapping round.
  for (size_t i = aStack.size(); i-- > 0;) {
    aStack[i]->Revert();
    EXPECT_EQ(project.Bytes(), aStates[i]) << "after reverting edit " << i;
  }
  for (size_t i = 0; i < aStack.size(); ++i) {
    aStack[i]->Apply();
    EXPECT_EQ(project.Bytes(), aStates[i + 1]) << "after applying edit " << i << " again";
  }
}

// None of these edits is applied; ChangesNothing has to answer by comparing the values to store
// with those in the project.
TEST(ProjectEdit, StoringTheShownValuesChangesNothing) {
  SProject project;
  const CNetworkNode& node = *project.pNord->Node(2);
  EXPECT_TRUE(MakeRenameNode(project.pNord, 2, node.m_strName)->ChangesNothing());
  EXPECT_TRUE(MakeSetAggregation(project.pNord, {2}, true)->ChangesNothing());
  // Node 2 is marked but node 1 is not, and one differing node is enough.
  EXPECT_FALSE(MakeSetAggregation(project.pNord, {1, 2}, true)->ChangesNothing());
  EXPECT_TRUE(MakeSetMetaData(project.pNord, 2, node.m_metaData)->ChangesNothing());
  EXPECT_TRUE(MakeMoveNode(project.pNord, 2, node.m_dLatitude, node.m_dLongitude, node.m_dWorldX,
                           node.m_dWorldY)
                  ->ChangesNothing());
  EXPECT_TRUE(
      CNetworkSettingsEdit(project.pNord, SNetworkSettings::Of(*project.pNord)).ChangesNothing());
  CEditGroup group("IDS_EDIT_APPLY");
  // An empty group changes nothing, and neither does one made up of such edits; a single member
  // that changes something turns the answer.
  EXPECT_TRUE(group.ChangesNothing());
  group.Add(MakeRenameNode(project.pNord, 0, project.pNord->Node(0)->m_strName));
  EXPECT_TRUE(group.ChangesNothing());
  group.Add(MakeRenameNode(project.pNord, 0, "Anders"));
  EXPECT_FALSE(group.ChangesNothing());
}

TEST(ProjectEdit, SettingsTypedDigitByDigitMergeIntoOneEditAndOtherFieldsDoNot) {
  SProject project;
  const std::vector<uint8_t> before = project.Bytes();
  // Starting from the present settings makes the data rate the only field that differs.
  SNetworkSettings typed = SNetworkSettings::Of(*project.pNord);
  typed.m_nDataRate = 8;
  CNetworkSettingsEdit first(project.pNord, typed);
  first.Apply();
  typed.m_nDataRate = 80;
  CNetworkSettingsEdit second(project.pNord, typed);
  second.Apply();
  // Both edits are applied already, so merging leaves the project alone. The first keeps its own
  // old values and takes over the new ones of the second: one Revert goes back past 8 to the
  // start, and one Apply leads straight to 80.
  EXPECT_TRUE(first.MergeWith(second));
  const std::vector<uint8_t> typedBytes = project.Bytes();
  first.Revert();
  EXPECT_EQ(project.Bytes(), before);
  first.Apply();
  EXPECT_EQ(project.Bytes(), typedBytes);
  EXPECT_EQ(project.pNord->m_nDataRate, 80);

  // The band after the rate is a step of its own, and so is another
  // network's rate.
  typed.m_nBand = kBand869;
  CNetworkSettingsEdit band(project.pNord, typed);
  band.Apply();
  EXPECT_FALSE(first.MergeWith(band));
  SNetworkSettings other = SNetworkSettings::Of(*project.pSued);
  other.m_nDataRate = 81;
  CNetworkSettingsEdit otherRate(project.pSued, other);
  otherRate.Apply();
  EXPECT_FALSE(band.MergeWith(otherRate));
  // Edits of different kinds do not merge either.
  EXPECT_FALSE(MakeRenameNode(project.pNord, 0, "X")->MergeWith(otherRate));
}

TEST(ProjectEdit, AnEditThatDoesNotFitIsRefusedAndAGroupLeavesTheProjectAsItWas) {
  SProject project;
  const std::vector<uint8_t> before = project.Bytes();
  // Node 4 is one past the last. As the stack of edits above shows, building such an edit is
  // allowed; the refusal comes from Apply.
  EXPECT_THROW(MakeRenameNode(project.pNord, 4, "X")->Apply(), std::invalid_argument);
  EXPECT_THROW(CDeleteNodesEdit(project.pSued, {-1}).Apply(), std::invalid_argument);
  // Two indices, and the same one twice, come with a single set of values. This is refused on
  // construction, without any Apply.
  EXPECT_THROW(
      CNodeValuesEdit("IDS_EDIT_APPLY", project.pNord, {1, 1}, {SNodeValues{}}, kFieldName),
      std::invalid_argument);
  // A new network under a key the project holds would replace that network.
  EXPECT_THROW(CAppendNodesEdit(&project.map, "Sued", TwoImportedNodes()).Apply(),
               std::invalid_argument);

  // The first two edits fit. After the deletion only nodes 0 to 2 are left, so the third has no
  // node 3 and throws, and the group must take back the deletion and then the rename before
  // passing the exception on.
  CEditGroup group("IDS_EDIT_APPLY");
  group.Add(MakeRenameNode(project.pNord, 0, "Erster"));
  group.Add(std::make_unique<CDeleteNodesEdit>(project.pNord, std::vector{0}));
  group.Add(MakeRenameNode(project.pNord, 3, "gibt es nicht mehr"));
  EXPECT_THROW(group.Apply(), std::invalid_argument);
  // Compared with the state at the very start, so this also covers the single edits refused above.
  EXPECT_EQ(project.Bytes(), before);
}

}  // namespace
}  // namespace mw
