// Node-list operations and initial values of the network model.
#include "model/network.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <vector>

namespace mw {
namespace {

// A network with nNodes nodes placed as the map places them (index = count).
void PlaceNodes(CNetwork& net, int nNodes) {
  // The index is the node count read anew on each pass, so the nodes are appended even when the
  // network already has some. The coordinates depend on i alone and start again with each call.
  for (int i = 0; i < nNodes; ++i) {
    net.PlaceNode(static_cast<int32_t>(net.NodeCount()), 50.0 + i, 8.0 + i, 100.0 + i, 80.0 + i);
  }
}

TEST(NetworkModel, NewObjectsCarryTheirInitialValues) {
  CNetwork net;
  EXPECT_EQ(net.m_nMinAggNodes, 1);
  EXPECT_EQ(net.m_nMaxAggNodes, 1);
  EXPECT_EQ(net.m_nDataRate, 100);
  EXPECT_EQ(net.m_nBand, kBand869);
  EXPECT_FALSE(net.m_bActive);
  EXPECT_EQ(net.NodeCount(), 0u);

  CNetworkNode node;
  EXPECT_EQ(node.m_nBuildingType, kWallLow);
  // The serial is signed and starts at -1, which is 4294967295 when seen as unsigned.
  EXPECT_EQ(static_cast<uint32_t>(node.m_nSerial), 4294967295u);
  EXPECT_TRUE(node.m_strName.empty());
  EXPECT_FALSE(node.m_bAggregation);
  // The order is not numeric: 157 stands before 156.
  const std::vector<std::string> order{"154", "155", "157", "156", "158", "159"};
  EXPECT_EQ(node.m_metaData.m_aKeyOrder, order);
  for (const std::string& k : order) {
    // GetValue also returns "" for a missing key, so the map is asked directly whether the key is
    // there.
    ASSERT_EQ(node.m_metaData.m_mapValues.count(k), 1u) << k;
    EXPECT_EQ(node.m_metaData.GetValue(k), "") << k;
  }
}

// A node keeps its id wherever it moves in the list; a copy (the snapshot a
// run or the analysis map keeps) is the same node.
TEST(NetworkModel, NodeIdsAreUniqueStableAndFoundWhateverTheListOrder) {
  CNetwork net;
  PlaceNodes(net, 4);
  std::vector<NodeId> ids;
  for (size_t i = 0; i < net.NodeCount(); ++i) ids.push_back(net.Node(i)->m_nId);
  EXPECT_EQ(std::set<NodeId>(ids.begin(), ids.end()).size(), 4u);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), kNoNodeId), 0);

  // After index 1 is removed, the ids are found one place further down: ids[2] at 1 and ids[3] at
  // 2. The removed id and kNoNodeId both give -1.
  net.RemoveNodeAt(1);
  EXPECT_EQ(net.IndexOfNodeId(ids[1]), -1);
  EXPECT_EQ(net.IndexOfNodeId(ids[2]), 1);
  EXPECT_EQ(net.IndexOfNodeId(ids[3]), 2);
  EXPECT_EQ(net.IndexOfNodeId(kNoNodeId), -1);
  // A node placed after the deletion takes a number never given before.
  CNetworkNode* pNew = net.PlaceNode(3, 1.0, 2.0, 3.0, 4.0);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), pNew->m_nId), 0);
  // ids[3] was the highest number given so far, so a larger one proves that the removed node's id
  // is not handed out again.
  EXPECT_GT(pNew->m_nId, ids[3]);

  const CNetworkNode copy(*net.Node(0));
  EXPECT_EQ(copy.m_nId, ids[0]);
}

TEST(NetworkModel, PlaceNodeAppendsWithSerialIndexPlusOneAndUpdatesExisting) {
  CNetwork net;
  PlaceNodes(net, 4);
  CNetworkNode* pFifth = net.PlaceNode(4, 1.5, 2.5, 3.5, 4.5);
  ASSERT_EQ(net.NodeCount(), 5u);
  EXPECT_EQ(pFifth->m_nSerial, 5);
  EXPECT_EQ(pFifth->m_strName, "Node_#4");
  EXPECT_EQ(pFifth->m_pNetwork, &net);
  EXPECT_DOUBLE_EQ(pFifth->m_dLatitude, 1.5);
  EXPECT_DOUBLE_EQ(pFifth->m_dLongitude, 2.5);
  EXPECT_DOUBLE_EQ(pFifth->m_dWorldX, 3.5);
  EXPECT_DOUBLE_EQ(pFifth->m_dWorldY, 4.5);

  // Placing at an existing index moves that node and keeps its identity.
  CNetworkNode* pSecond = net.Node(1);
  // The changed serial shows whether moving the node sets it afresh to index + 1, which would be
  // 2.
  pSecond->m_nSerial = 77;
  EXPECT_EQ(net.PlaceNode(1, -10.0, -20.0, 1.0, 2.0), pSecond);
  EXPECT_EQ(net.NodeCount(), 5u);
  EXPECT_EQ(pSecond->m_nSerial, 77);
  EXPECT_DOUBLE_EQ(pSecond->m_dLatitude, -10.0);
  EXPECT_EQ(net.IndexOfNode(pSecond), 1);
}

TEST(NetworkModel, IndicesOutsideTheListAreRejected) {
  CNetwork net;
  PlaceNodes(net, 2);
  // An index equal to the count is valid for PlaceNode, where it appends, but not for
  // RemoveNodeAt. With two nodes, 3 is thus the first bad index for placing and 2 the first for
  // removing.
  EXPECT_THROW(net.PlaceNode(3, 0, 0, 0, 0), std::invalid_argument);
  EXPECT_THROW(net.PlaceNode(-1, 0, 0, 0, 0), std::invalid_argument);
  EXPECT_THROW(net.RemoveNodeAt(2), std::invalid_argument);
  EXPECT_THROW(net.ToggleAggregation(-1), std::invalid_argument);
  // The refused calls must leave the list as it was.
  EXPECT_EQ(net.NodeCount(), 2u);
  CNetworkNode stranger;
  EXPECT_EQ(net.IndexOfNode(&stranger), -1);
}

TEST(NetworkModel, RemoveMovesLaterNodesDownAndKeepsSerials) {
  CNetwork net;
  PlaceNodes(net, 3);
  CNetworkNode* pThird = net.Node(2);
  net.RemoveNodeAt(1);
  ASSERT_EQ(net.NodeCount(), 2u);
  // The node object itself stays where it is and only its index changes, so pointers to the
  // remaining nodes stay valid. From here on a serial is no longer index + 1.
  EXPECT_EQ(net.Node(1), pThird);
  EXPECT_EQ(pThird->m_nSerial, 3);
  EXPECT_EQ(net.IndexOfNode(pThird), 1);
}

TEST(NetworkModel, ToggleAggregationInverts) {
  CNetwork net;
  PlaceNodes(net, 2);
  net.ToggleAggregation(1);
  EXPECT_TRUE(net.Node(1)->m_bAggregation);
  EXPECT_FALSE(net.Node(0)->m_bAggregation);
  net.ToggleAggregation(1);
  EXPECT_FALSE(net.Node(1)->m_bAggregation);
}

TEST(NetworkModel, DefaultNamesFillGapsAndNeverCollideIgnoringCase) {
  CNetwork net;
  PlaceNodes(net, 3);
  EXPECT_EQ(net.Node(0)->m_strName, "Node_#0");
  EXPECT_EQ(net.Node(1)->m_strName, "Node_#1");
  EXPECT_EQ(net.Node(2)->m_strName, "Node_#2");
  net.Node(1)->m_strName = "Pump house";
  PlaceNodes(net, 1);
  // Renaming the second node freed the number 1, and the lowest free number is taken, not the new
  // node's index 3.
  EXPECT_EQ(net.Node(3)->m_strName, "Node_#1");
  // A planner's name that equals a default name but for letter case blocks it.
  net.Node(0)->m_strName = "NODE_#3";
  PlaceNodes(net, 1);
  // "NODE_#3" blocks 3 but frees 0, which this node takes at index 4. For the next one 0, 1, 2 and
  // 3 are all in use, so it becomes Node_#4.
  EXPECT_EQ(net.Node(4)->m_strName, "Node_#0");
  PlaceNodes(net, 1);
  EXPECT_EQ(net.Node(5)->m_strName, "Node_#4");
}

TEST(NetworkModel, NameLookupIgnoresCaseIncludingUmlauts) {
  CNetwork net;
  PlaceNodes(net, 2);
  net.Node(0)->m_strName = "Straße Über";
  EXPECT_EQ(net.FindNodeByName("STRAßE ÜBER"), net.Node(0));
  EXPECT_EQ(net.FindNodeByName("straße über"), net.Node(0));
  // The second argument is left out of the search, so a node does not collide with its own name.
  EXPECT_EQ(net.FindNodeByName("straße über", net.Node(0)), nullptr);
  // Only letter case is ignored: ß does not match ss, and Ü does not match U.
  EXPECT_EQ(net.FindNodeByName("Strasse Uber"), nullptr);
}

TEST(NetworkModel, MapKeepsKeyOnRenameAndOwnsNetworks) {
  CNetworksMap map;
  auto p = std::make_unique<CNetwork>();
  p->m_strName = "Netzwerk_#1";
  CNetwork* pNet = map.SetAt("Netzwerk_#1", std::move(p));
  // Changes the network's own name only. The map still finds it under the key it was stored with,
  // so after a rename KeyOf is the way from a network to its key.
  pNet->m_strName = "North";
  EXPECT_EQ(map.Lookup("Netzwerk_#1"), pNet);
  EXPECT_EQ(map.Lookup("North"), nullptr);
  EXPECT_EQ(map.KeyOf(pNet), "Netzwerk_#1");
  // A later network under the same key replaces the entry.
  CNetwork* pOther = map.SetAt("Netzwerk_#1", std::make_unique<CNetwork>());
  // The second SetAt took over the entry instead of adding one, so pNet is not used any more from
  // here on.
  EXPECT_EQ(map.GetCount(), 1u);
  EXPECT_EQ(map.Lookup("Netzwerk_#1"), pOther);
  EXPECT_TRUE(map.RemoveKey("Netzwerk_#1"));
  EXPECT_TRUE(map.IsEmpty());
}

TEST(MetaData, GetAndSetValue) {
  CMetaDataOb md;
  EXPECT_EQ(md.GetValue("999"), "");
  md.SetValue("999", "x");
  md.SetValue("155", "Muster,Erika");
  EXPECT_EQ(md.GetValue("999"), "x");
  EXPECT_EQ(md.GetValue("155"), "Muster,Erika");
  // Still the six keys of a new record: setting the unknown key 999 stores its value without
  // listing it in the order, and setting 155 again adds no second entry.
  EXPECT_EQ(md.m_aKeyOrder.size(), 6u);
}

}  // namespace
}  // namespace mw
