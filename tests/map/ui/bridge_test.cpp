// The bridge object's methods called directly, as the page's calls arrive:
// node creation and placement, the modified mark, deletion, retyping, the
// role rules and argument errors. No page is loaded here.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QMetaMethod>

#include "fake_host.h"
#include "map/ui/ie_view.h"
#include "map/ui/map_external.h"
#include "map/ui/map_messages.h"
#include "map/ui/map_settings.h"

namespace mw::test {
namespace {

// A marker as the page sends it: one the planner placed has no node id yet.
QJsonObject Marker(double dLat, double dLng, double dX, double dY) {
  // A default QJsonValue is null, so "id" is present but holds no number. That null is what sets a
  // marker still to be given a node apart from one that names a node.
  return QJsonObject{{"id", QJsonValue()}, {"lat", dLat}, {"lng", dLng}, {"x", dX}, {"y", dY}};
}
QJsonObject Marker(const CNetworkNode* pNode, double dLat, double dLng, double dX, double dY) {
  QJsonObject m = Marker(dLat, dLng, dX, dY);
  // Only the id replaces the null of the plain marker. It travels as a double, the form in which
  // the page's numbers arrive.
  m["id"] = static_cast<double>(pNode->m_nId);
  return m;
}
// A node id as the page passes it.
QJsonValue IdOf(const CNetworkNode* pNode) {
  return static_cast<double>(pNode->m_nId);
}

// Gives each test a fresh host and an empty message list. The views are locals of the tests and
// point at m_host, so they are gone before the host is destroyed.
class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The handler takes the place of a message box and captures this fixture. TearDown() must
    // therefore put an empty one back, or a later message would be written into a destroyed
    // object.
    SetMapMessageHandler([this](QWidget*, const QString& s) { m_aMessages << s; });
  }
  void TearDown() override { SetMapMessageHandler({}); }
  // The bridge is a QObject child of its view, so the reference holds only as long as the view
  // lives.
  CMapExternal& External(CIEView& view) { return *view.findChild<CMapExternal*>(); }

  CFakeHost m_host;
  QStringList m_aMessages;
};

// Alpha has index 0 and serial 1. The two markers without an id become nodes 1 and 2 with serials
// 2 and 3, but their default names count from zero: Node_#0 and Node_#1. The answer runs parallel
// to the array sent, so entry i belongs to marker i.
TEST_F(BridgeTest, SetpointsCreatesMissingNodesWithSerialAndDefaultName) {
  CIEView view(EMapRole::kPlanning, &m_host);
  const CNetworkNode* pAlpha = m_host.AddNode("Alpha", 50.0, 8.0);
  const QVariantList aAnswer =
      External(view)
          .setpoints(QJsonArray{Marker(pAlpha, 50.0, 8.0, 133.7, 85.1),
                                Marker(50.1, 8.1, 133.8, 85.0), Marker(50.2, 8.2, 133.9, 84.9)})
          .toList();
  ASSERT_EQ(m_host.m_network.NodeCount(), 3u);
  ASSERT_EQ(aAnswer.size(), 3);
  EXPECT_FALSE(aAnswer[0].isValid());  // a known marker learns nothing
  for (int i = 1; i < 3; ++i) {
    const CNetworkNode* p = m_host.m_network.Node(i);
    EXPECT_EQ(p->m_nSerial, i + 1);
    EXPECT_EQ(p->m_strName, "Node_#" + std::to_string(i - 1));
    EXPECT_EQ(p->m_pNetwork, &m_host.m_network);
    // The host looks the index up when it is told of the node, so the node must already stand in
    // the network's list at that moment.
    EXPECT_TRUE(m_host.HasEvent("placed " + std::to_string(i)));
    // The new marker learns its node's id and title.
    const QVariantMap a = aAnswer[i].toMap();
    EXPECT_EQ(a.value("id").toDouble(), static_cast<double>(p->m_nId));
    EXPECT_EQ(a.value("title").toString().toStdString(), p->m_strName);
  }
  EXPECT_DOUBLE_EQ(m_host.m_network.Node(2)->m_dLatitude, 50.2);
  EXPECT_DOUBLE_EQ(m_host.m_network.Node(2)->m_dWorldX, 133.9);
  EXPECT_EQ(m_host.m_network.Node(0)->m_strName, "Alpha");
  EXPECT_TRUE(m_host.m_bNetworkInTree);
}

// Three cases in turn: a node missing from the array, a node sent with its present values, and a
// node that moves.
TEST_F(BridgeTest, SetpointsMarksModifiedOnlyWhenAPlacedNodeMoves) {
  CIEView view(EMapRole::kPlanning, &m_host);
  CNetworkNode* p = m_host.AddNode("A", 50.0, 8.0);
  // AddNode() fills the world point by projection. It is overwritten here with exactly the figures
  // the markers send, because any difference would count as a move and set the mark.
  p->m_dWorldX = 133.7;
  p->m_dWorldY = 85.1;
  m_host.AddNode("B", 51.0, 9.0);
  m_host.m_network.Node(1)->m_dWorldX = 134.4;
  m_host.m_network.Node(1)->m_dWorldY = 84.0;

  // A shorter array leaves the remaining node as it is; unchanged values
  // leave the mark alone.
  External(view).setpoints(QJsonArray{Marker(p, 50.0, 8.0, 133.7, 85.1)});
  EXPECT_FALSE(m_host.m_bModified);
  EXPECT_DOUBLE_EQ(m_host.m_network.Node(1)->m_dLatitude, 51.0);

  // Node B differs only in longitude, by 0.0000001 degrees. That is enough to set the mark and to
  // be stored, so the comparison must not be given a tolerance of that size.
  External(view).setpoints(
      QJsonArray{Marker(p, 50.0, 8.0, 133.7, 85.1),
                 Marker(m_host.m_network.Node(1), 51.0, 9.0000001, 134.4, 84.0)});
  EXPECT_TRUE(m_host.m_bModified);
  EXPECT_DOUBLE_EQ(m_host.m_network.Node(1)->m_dLongitude, 9.0000001);
}

// The array names nodes by id: its order need not be the list's, and a
// marker whose node was deleted while the array was on its way brings no
// node back.
TEST_F(BridgeTest, SetpointsFindsNodesByIdAndLeavesDeletedNodesDeleted) {
  CIEView view(EMapRole::kPlanning, &m_host);
  const CNetworkNode* pA = m_host.AddNode("A", 50.0, 8.0);
  // The marker is built while B still exists and keeps only its number, so it can be sent after B
  // is gone.
  const QJsonObject gone = Marker(m_host.AddNode("B", 51.0, 9.0), 51.5, 9.5, 1, 2);
  const CNetworkNode* pC = m_host.AddNode("C", 52.0, 10.0);
  // Removed straight from the model, not through the bridge, so the host records no event and the
  // modified mark is still clear before setpoints() runs. A and C stay where they are in memory,
  // because the list holds pointers to them.
  m_host.m_network.RemoveNodeAt(1);
  const QVariantList aAnswer =
      External(view)
          .setpoints(QJsonArray{Marker(pC, 52.5, 10.5, 3, 4), gone, Marker(pA, 50.5, 8.5, 5, 6)})
          .toList();
  ASSERT_EQ(m_host.m_network.NodeCount(), 2u);
  EXPECT_DOUBLE_EQ(pA->m_dLatitude, 50.5);
  EXPECT_DOUBLE_EQ(pA->m_dWorldX, 5.0);
  EXPECT_DOUBLE_EQ(pC->m_dLatitude, 52.5);
  EXPECT_DOUBLE_EQ(pC->m_dWorldX, 3.0);
  EXPECT_TRUE(m_host.m_bModified);
  // Moving known nodes sets the modified mark but sends the host no placed or changed event.
  EXPECT_TRUE(m_host.m_aEvents.empty());
  ASSERT_EQ(aAnswer.size(), 3);
  // The deleted node's marker still takes up an entry, which keeps the answer in step with the
  // array. It is as empty as the entries of the two known markers.
  for (const QVariant& a : aAnswer) EXPECT_FALSE(a.isValid());
}

TEST_F(BridgeTest, SetpointsWalkEndsAtFirstNonObjectAndAnalysisIgnoresIt) {
  CIEView planning(EMapRole::kPlanning, &m_host);
  // The first marker becomes a node, the 7 ends the walk, and the marker behind it is never looked
  // at: one node, not two.
  External(planning).setpoints(QJsonArray{Marker(1, 2, 3, 4), 7, Marker(5, 6, 7, 8)});
  EXPECT_EQ(m_host.m_network.NodeCount(), 1u);
  External(planning).setpoints(QJsonValue(QStringLiteral("not an array")));
  EXPECT_EQ(m_host.m_network.NodeCount(), 1u);

  CIEView analysis(EMapRole::kAnalysis, &m_host);
  // Both markers are well formed and would create nodes in a planning view. The count stays at 1
  // because of the role alone.
  External(analysis).setpoints(QJsonArray{Marker(1, 2, 3, 4), Marker(5, 6, 7, 8)});
  EXPECT_EQ(m_host.m_network.NodeCount(), 1u);
}

TEST_F(BridgeTest, DeleteRemovesNodeAndMarksModified) {
  CIEView view(EMapRole::kPlanning, &m_host);
  m_host.AddNode("A", 1, 1);
  const CNetworkNode* pB = m_host.AddNode("B", 2, 2);
  m_host.AddNode("C", 3, 3);
  EXPECT_EQ(External(view).deleterfnode(IdOf(pB)), QVariant(true));
  ASSERT_EQ(m_host.m_network.NodeCount(), 2u);
  EXPECT_EQ(m_host.m_network.Node(1)->m_strName, "C");
  // The fake host reads the name from the node it is handed, so the node must still be alive when
  // the removal is reported.
  EXPECT_TRUE(m_host.HasEvent("removed B"));
  EXPECT_TRUE(m_host.m_bModified);
}

// Numbers that name no node of the shown network: a node of another
// network, an id never given, and numbers no id can be.
TEST_F(BridgeTest, NumbersOfNoNodeFailWithoutChanges) {
  CIEView view(EMapRole::kPlanning, &m_host);
  m_host.AddNode("A", 1, 1);
  CNetwork other;
  other.PlaceNode(0, 1, 1, 1, 1);
  CMapExternal& ext = External(view);
  // NewNodeId() yields an id that no node carries. 1e300 is a valid JSON number but larger than a
  // 64-bit integer can hold.
  const QJsonValue aNoNode[] = {IdOf(other.Node(0)), static_cast<double>(NewNodeId()), 0, -1,
                                1e300};
  for (const QJsonValue& v : aNoNode) {
    SCOPED_TRACE(v.toDouble());
    // Emptied for each value, so the count below covers this one deletion.
    m_aMessages.clear();
    // The methods fail in two ways: deletion and retyping answer plain false, while the two that
    // read or select answer a map whose mwError is "RangeError".
    EXPECT_EQ(ext.deleterfnode(v), QVariant(false));
    EXPECT_EQ(m_aMessages.size(), 1);  // reported to the planner
    EXPECT_EQ(ext.togglenodetype(v), QVariant(false));
    for (const QVariant& r : {ext.getrfnodename(v), ext.setlectrfnode(v)})
      EXPECT_EQ(r.toMap().value("mwError").toString(), "RangeError");
  }
  EXPECT_EQ(m_host.m_network.NodeCount(), 1u);
  EXPECT_FALSE(m_host.m_bModified);
  EXPECT_FALSE(m_host.m_network.Node(0)->m_bAggregation);
  EXPECT_FALSE(other.Node(0)->m_bAggregation);
  EXPECT_TRUE(m_host.m_aEvents.empty());
}

// A wrong type is told apart from a wrong number: even deleterfnode() and togglenodetype() answer
// an mwError map here instead of false. The string "0" and the boolean true are not converted to
// numbers, and one bad argument among gettile()'s three is enough.
TEST_F(BridgeTest, ArgumentsThatAreNotNumbersAreTypeErrors) {
  CIEView view(EMapRole::kPlanning, &m_host);
  const CNetworkNode* pA = m_host.AddNode("A", 1, 1);
  CMapExternal& ext = External(view);
  for (const QVariant& r : {ext.getrfnodename(QJsonValue()), ext.getrfnodename("0"),
                            ext.deleterfnode(QJsonArray{}), ext.togglenodetype(true),
                            ext.gettile(0, QJsonValue(), 0), ext.getlocalisedstring(QJsonObject{})})
    EXPECT_EQ(r.toMap().value("mwError").toString(), "TypeError");
  EXPECT_EQ(m_host.m_network.NodeCount(), 1u);
  // Numbers are rounded like the automation layer does.
  EXPECT_EQ(ext.getrfnodename(static_cast<double>(pA->m_nId) + 0.2), QVariant("A"));
}

TEST_F(BridgeTest, ToggleFlipsAggregationThroughAnEditForUndo) {
  CIEView view(EMapRole::kPlanning, &m_host);
  m_host.AddNode("A", 1, 1);
  const CNetworkNode* pB = m_host.AddNode("B", 2, 2);
  EXPECT_EQ(External(view).togglenodetype(IdOf(pB)), QVariant(true));
  EXPECT_TRUE(m_host.m_network.Node(1)->m_bAggregation);
  EXPECT_TRUE(m_host.HasEvent("changed 1"));
  ASSERT_EQ(m_host.m_aEdits.size(), 1u);
  EXPECT_EQ(m_host.m_aEdits[0]->TextKey(), "IDS_EDIT_AGGREGATION");
  EXPECT_EQ(External(view).togglenodetype(IdOf(pB)), QVariant(true));
  EXPECT_FALSE(m_host.m_network.Node(1)->m_bAggregation);
  // Only the second edit is taken back. The first set the flag and the second cleared it, so
  // reverting the second leaves it set.
  m_host.m_aEdits[1]->Revert();
  EXPECT_TRUE(m_host.m_network.Node(1)->m_bAggregation);
}

TEST_F(BridgeTest, RolesDecideInteractionSelectionAndEditing) {
  CIEView planning(EMapRole::kPlanning, &m_host);
  CIEView analysis(EMapRole::kAnalysis, &m_host);
  const QJsonValue nA = IdOf(m_host.AddNode("A", 1, 1));
  EXPECT_TRUE(External(planning).allowuserinteraction());
  EXPECT_FALSE(External(analysis).allowuserinteraction());
  // Each obstacle is raised alone and lifted again before the next, which shows that a running
  // simulation and a busy map each block interaction by themselves.
  m_host.m_bRunning = true;
  EXPECT_FALSE(External(planning).allowuserinteraction());
  m_host.m_bRunning = false;
  planning.OnMapBusy();
  EXPECT_FALSE(External(planning).allowuserinteraction());
  planning.OnMapIdle();
  EXPECT_TRUE(External(planning).allowuserinteraction());

  // The analysis view shows its own network and never edits the document's.
  EXPECT_EQ(External(analysis).getrfnodename(nA), QVariant(QString()));
  auto pOwn = std::make_unique<CNetwork>();
  pOwn->m_aNodes.push_back(std::make_unique<CNetworkNode>());
  pOwn->m_aNodes[0]->m_strName = "Remote";
  // The id has to be read before the network is handed over, since pOwn is null after the move.
  const QJsonValue nRemote = IdOf(pOwn->Node(0));
  analysis.SetOwnNetwork(std::move(pOwn));
  EXPECT_EQ(External(analysis).getrfnodename(nRemote), QVariant("Remote"));
  // With its own network set, the analysis view looks ids up there, so the document's node A is
  // now out of range. Before that, with no network to search, the same call gave an empty name and
  // no error.
  EXPECT_EQ(External(analysis).getrfnodename(nA).toMap().value("mwError"), "RangeError");
  EXPECT_FALSE(External(analysis).setlectrfnode(nRemote).isValid());
  EXPECT_EQ(External(analysis).deleterfnode(nRemote), QVariant(false));
  EXPECT_EQ(External(analysis).togglenodetype(nRemote), QVariant(false));
  // The fixture's AddNode() records no event, so an empty list proves that none of the analysis
  // calls got through to the host.
  EXPECT_TRUE(m_host.m_aEvents.empty());
  EXPECT_EQ(m_host.m_network.NodeCount(), 1u);

  EXPECT_FALSE(External(planning).setlectrfnode(nA).isValid());
  EXPECT_TRUE(m_host.HasEvent("selected 0"));
}

// IsMapReady() is static and shared by both views, while IsPageLoaded() belongs to each. The
// analysis view's false must therefore leave the shared flag set.
TEST_F(BridgeTest, SetloadedSetsMapReadyOnlyForThePlanningView) {
  CIEView planning(EMapRole::kPlanning, &m_host);
  CIEView analysis(EMapRole::kAnalysis, &m_host);
  External(planning).setloaded(true);
  EXPECT_TRUE(CIEView::IsMapReady());
  EXPECT_TRUE(planning.IsPageLoaded());
  EXPECT_EQ(m_host.m_nPlanningLoaded, 1);
  External(analysis).setloaded(false);
  EXPECT_TRUE(CIEView::IsMapReady());
  EXPECT_FALSE(analysis.IsPageLoaded());
  External(analysis).setloaded(true);
  EXPECT_EQ(m_host.m_nPlanningLoaded, 1);
  EXPECT_EQ(m_host.m_nAnalysisLoaded, 1);
  // The number 0 is accepted as false here, whereas setlabelsshown() insists on a real boolean.
  External(planning).setloaded(0);
  EXPECT_FALSE(CIEView::IsMapReady());
}

TEST_F(BridgeTest, LoadingMarkersKeepsTheModifiedMark) {
  CIEView view(EMapRole::kPlanning, &m_host);
  m_host.AddNode("A", 1, 1);
  // Both starting values are needed: code that always cleared the mark would pass with false
  // alone, and code that always set it would pass with true.
  for (const bool bModified : {false, true}) {
    m_host.m_bModified = bModified;
    view.LoadMarkers();
    EXPECT_EQ(m_host.m_bModified, bModified);
  }
}

TEST_F(BridgeTest, LocalisedStringsByNumber) {
  CIEView view(EMapRole::kPlanning, &m_host);
  EXPECT_EQ(External(view).getlocalisedstring(238), QVariant("Connection quality"));
  // An unknown number gives an empty string, not an error map.
  EXPECT_EQ(External(view).getlocalisedstring(999999), QVariant(QString()));
}

// Known texts and addresses are replaced, and a text without a translation comes back unchanged.
TEST(BrowserStatus, TranslatedTexts) {
  EXPECT_EQ(TranslateBrowserStatus("Fertig"), "Done");
  EXPECT_EQ(TranslateBrowserStatus("res://meshwright/199"), "Loading map...");
  EXPECT_EQ(TranslateBrowserStatus("qrc:/map/map_en.html"), "Loading map...");
  EXPECT_EQ(TranslateBrowserStatus("Connecting"), "Connecting");
}

}  // namespace
}  // namespace mw::test

namespace mw::test {
namespace {

TEST_F(BridgeTest, GroundClicksReachTheHostFromThePlanningMapOnly) {
  CIEView planning(EMapRole::kPlanning, &m_host);
  CIEView analysis(EMapRole::kAnalysis, &m_host);
  // The analysis map is clicked first because the host's event list is never emptied: after the
  // planning click the event would be found either way.
  External(analysis).mapclicked();
  EXPECT_FALSE(m_host.HasEvent("ground clicked"));
  External(planning).mapclicked();
  EXPECT_TRUE(m_host.HasEvent("ground clicked"));
}

TEST_F(BridgeTest, TheLabelsChoiceIsKeptAndAnythingButABooleanIsATypeError) {
  CIEView view(EMapRole::kPlanning, &m_host);
  // Starts from the opposite value, so that reading true afterwards proves the call stored it.
  StoreMapLabelsShown(false);
  EXPECT_TRUE(External(view).setlabelsshown(QJsonValue(true)).isNull());
  EXPECT_TRUE(LoadMapLabelsShown());
  for (const QJsonValue& bad : {QJsonValue(1), QJsonValue(QStringLiteral("true")), QJsonValue()}) {
    const QVariantMap answer = External(view).setlabelsshown(bad).toMap();
    EXPECT_EQ(answer.value(QStringLiteral("mwError")).toString(), QStringLiteral("TypeError"));
  }
  // The last accepted value was true, and none of the three refused ones has overwritten it.
  EXPECT_TRUE(LoadMapLabelsShown());
  External(view).setlabelsshown(QJsonValue(false));
  EXPECT_FALSE(LoadMapLabelsShown());
}

// The page reaches the bridge's methods by name; they are declared in this
// order (the order of the dispatch numbers 1 to 15).
TEST(BridgeMethods, ExactlyTheFifteenInOrder) {
  const QMetaObject& mo = CMapExternal::staticMetaObject;
  QStringList aNames;
  // methodOffset() skips what QObject brings along, so index 0 of the names is dispatch number 1
  // and gettile, at index 7, is number 8. An overload or a default argument adds a further entry
  // to the meta-object and would fail this test too.
  for (int i = mo.methodOffset(); i < mo.methodCount(); ++i)
    aNames << QString::fromLatin1(mo.method(i).name());
  EXPECT_EQ(
      aNames.join(',').toStdString(),
      "setglobals,setmap,setpoints,setprojection,getrfnodename,setlectrfnode,deleterfnode,gettile,"
      "outputdebugstringjs,setloaded,getlocalisedstring,allowuserinteraction,togglenodetype,"
      "mapclicked,setlabelsshown");
}

}  // namespace
}  // namespace mw::test
