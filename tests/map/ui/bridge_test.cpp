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

QJsonObject Marker(double dLat, double dLng, double dX, double dY) {
  return QJsonObject{{"lat", dLat}, {"lng", dLng}, {"x", dX}, {"y", dY}};
}

class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMapMessageHandler([this](QWidget*, const QString& s) { m_aMessages << s; });
  }
  void TearDown() override { SetMapMessageHandler({}); }
  CMapExternal& External(CIEView& view) { return *view.findChild<CMapExternal*>(); }

  CFakeHost m_host;
  QStringList m_aMessages;
};

TEST_F(BridgeTest, SetpointsCreatesMissingNodesWithSerialAndDefaultName) {
  CIEView view(EMapRole::kPlanning, &m_host);
  m_host.AddNode("Alpha", 50.0, 8.0);
  External(view).setpoints(QJsonArray{Marker(50.0, 8.0, 133.7, 85.1),
                                      Marker(50.1, 8.1, 133.8, 85.0),
                                      Marker(50.2, 8.2, 133.9, 84.9)});
  ASSERT_EQ(m_host.m_network.NodeCount(), 3u);
  for (int i = 1; i < 3; ++i) {
    const CNetworkNode* p = m_host.m_network.Node(i);
    EXPECT_EQ(p->m_nSerial, i + 1);
    EXPECT_EQ(p->m_strName, "Node_#" + std::to_string(i - 1));
    EXPECT_EQ(p->m_pNetwork, &m_host.m_network);
    EXPECT_TRUE(m_host.HasEvent("placed " + std::to_string(i)));
  }
  EXPECT_DOUBLE_EQ(m_host.m_network.Node(2)->m_dLatitude, 50.2);
  EXPECT_DOUBLE_EQ(m_host.m_network.Node(2)->m_dWorldX, 133.9);
  EXPECT_EQ(m_host.m_network.Node(0)->m_strName, "Alpha");
  EXPECT_NE(m_host.m_network.m_hTreeItem, nullptr);
}

TEST_F(BridgeTest, SetpointsMarksModifiedOnlyWhenAPlacedNodeMoves) {
  CIEView view(EMapRole::kPlanning, &m_host);
  CNetworkNode* p = m_host.AddNode("A", 50.0, 8.0);
  p->m_dWorldX = 133.7;
  p->m_dWorldY = 85.1;
  m_host.AddNode("B", 51.0, 9.0);
  m_host.m_network.Node(1)->m_dWorldX = 134.4;
  m_host.m_network.Node(1)->m_dWorldY = 84.0;

  // A shorter array leaves the remaining node as it is; unchanged values
  // leave the mark alone.
  External(view).setpoints(QJsonArray{Marker(50.0, 8.0, 133.7, 85.1)});
  EXPECT_FALSE(m_host.m_bModified);
  EXPECT_DOUBLE_EQ(m_host.m_network.Node(1)->m_dLatitude, 51.0);

  External(view).setpoints(
      QJsonArray{Marker(50.0, 8.0, 133.7, 85.1), Marker(51.0, 9.0000001, 134.4, 84.0)});
  EXPECT_TRUE(m_host.m_bModified);
  EXPECT_DOUBLE_EQ(m_host.m_network.Node(1)->m_dLongitude, 9.0000001);
}

TEST_F(BridgeTest, SetpointsWalkEndsAtFirstNonObjectAndAnalysisIgnoresIt) {
  CIEView planning(EMapRole::kPlanning, &m_host);
  External(planning).setpoints(QJsonArray{Marker(1, 2, 3, 4), 7, Marker(5, 6, 7, 8)});
  EXPECT_EQ(m_host.m_network.NodeCount(), 1u);
  External(planning).setpoints(QJsonValue(QStringLiteral("not an array")));
  EXPECT_EQ(m_host.m_network.NodeCount(), 1u);

  CIEView analysis(EMapRole::kAnalysis, &m_host);
  External(analysis).setpoints(QJsonArray{Marker(1, 2, 3, 4), Marker(5, 6, 7, 8)});
  EXPECT_EQ(m_host.m_network.NodeCount(), 1u);
}

TEST_F(BridgeTest, DeleteRemovesNodeAndMarksModified) {
  CIEView view(EMapRole::kPlanning, &m_host);
  m_host.AddNode("A", 1, 1);
  m_host.AddNode("B", 2, 2);
  m_host.AddNode("C", 3, 3);
  EXPECT_EQ(External(view).deleterfnode(1), QVariant(true));
  ASSERT_EQ(m_host.m_network.NodeCount(), 2u);
  EXPECT_EQ(m_host.m_network.Node(1)->m_strName, "C");
  EXPECT_TRUE(m_host.HasEvent("removed B"));
  EXPECT_TRUE(m_host.m_bModified);
}

TEST_F(BridgeTest, OutOfRangeIndicesFailWithoutChanges) {
  CIEView view(EMapRole::kPlanning, &m_host);
  m_host.AddNode("A", 1, 1);
  CMapExternal& ext = External(view);
  EXPECT_EQ(ext.deleterfnode(-1), QVariant(false));
  EXPECT_EQ(ext.deleterfnode(1), QVariant(false));
  EXPECT_EQ(m_aMessages.size(), 2);  // reported to the planner
  EXPECT_EQ(ext.togglenodetype(5), QVariant(false));
  EXPECT_EQ(m_host.m_network.NodeCount(), 1u);
  EXPECT_FALSE(m_host.m_bModified);
  EXPECT_FALSE(m_host.m_network.Node(0)->m_bAggregation);
  for (const QVariant& r : {ext.getrfnodename(1), ext.getrfnodename(-1), ext.setlectrfnode(3)})
    EXPECT_EQ(r.toMap().value("mwError").toString(), "RangeError");
  EXPECT_TRUE(m_host.m_aEvents.empty());
}

TEST_F(BridgeTest, ArgumentsThatAreNotNumbersAreTypeErrors) {
  CIEView view(EMapRole::kPlanning, &m_host);
  m_host.AddNode("A", 1, 1);
  CMapExternal& ext = External(view);
  for (const QVariant& r :
       {ext.getrfnodename(QJsonValue()), ext.getrfnodename("0"), ext.deleterfnode(QJsonArray{}),
        ext.gettile(0, QJsonValue(), 0), ext.getlocalisedstring(QJsonObject{})})
    EXPECT_EQ(r.toMap().value("mwError").toString(), "TypeError");
  EXPECT_EQ(m_host.m_network.NodeCount(), 1u);
  EXPECT_EQ(ext.getrfnodename(0.2),
            QVariant("A"));  // numbers are rounded like the automation layer does
}

TEST_F(BridgeTest, ToggleFlipsAggregationWithoutModifiedMark) {
  CIEView view(EMapRole::kPlanning, &m_host);
  m_host.AddNode("A", 1, 1);
  m_host.AddNode("B", 2, 2);
  EXPECT_EQ(External(view).togglenodetype(1), QVariant(true));
  EXPECT_TRUE(m_host.m_network.Node(1)->m_bAggregation);
  EXPECT_TRUE(m_host.HasEvent("changed 1"));
  EXPECT_FALSE(m_host.m_bModified);
  EXPECT_EQ(External(view).togglenodetype(1), QVariant(true));
  EXPECT_FALSE(m_host.m_network.Node(1)->m_bAggregation);
}

TEST_F(BridgeTest, RolesDecideInteractionSelectionAndEditing) {
  CIEView planning(EMapRole::kPlanning, &m_host);
  CIEView analysis(EMapRole::kAnalysis, &m_host);
  m_host.AddNode("A", 1, 1);
  EXPECT_TRUE(External(planning).allowuserinteraction());
  EXPECT_FALSE(External(analysis).allowuserinteraction());
  m_host.m_bRunning = true;
  EXPECT_FALSE(External(planning).allowuserinteraction());
  m_host.m_bRunning = false;
  planning.OnMapBusy();
  EXPECT_FALSE(External(planning).allowuserinteraction());
  planning.OnMapIdle();
  EXPECT_TRUE(External(planning).allowuserinteraction());

  // The analysis view shows its own network and never edits the document's.
  EXPECT_EQ(External(analysis).getrfnodename(0), QVariant(QString()));
  auto pOwn = std::make_unique<CNetwork>();
  pOwn->m_aNodes.push_back(std::make_unique<CNetworkNode>());
  pOwn->m_aNodes[0]->m_strName = "Remote";
  analysis.SetOwnNetwork(std::move(pOwn));
  EXPECT_EQ(External(analysis).getrfnodename(0), QVariant("Remote"));
  EXPECT_FALSE(External(analysis).setlectrfnode(0).isValid());
  EXPECT_EQ(External(analysis).deleterfnode(0), QVariant(false));
  EXPECT_EQ(External(analysis).togglenodetype(0), QVariant(false));
  EXPECT_TRUE(m_host.m_aEvents.empty());
  EXPECT_EQ(m_host.m_network.NodeCount(), 1u);

  EXPECT_FALSE(External(planning).setlectrfnode(0).isValid());
  EXPECT_TRUE(m_host.HasEvent("selected 0"));
}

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
  External(planning).setloaded(0);
  EXPECT_FALSE(CIEView::IsMapReady());
}

TEST_F(BridgeTest, LoadingMarkersKeepsTheModifiedMark) {
  CIEView view(EMapRole::kPlanning, &m_host);
  m_host.AddNode("A", 1, 1);
  for (const bool bModified : {false, true}) {
    m_host.m_bModified = bModified;
    view.LoadMarkers();
    EXPECT_EQ(m_host.m_bModified, bModified);
  }
}

TEST_F(BridgeTest, LocalisedStringsByNumber) {
  CIEView view(EMapRole::kPlanning, &m_host);
  EXPECT_EQ(External(view).getlocalisedstring(238), QVariant("Connection quality"));
  EXPECT_EQ(External(view).getlocalisedstring(999999), QVariant(QString()));
}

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
  External(analysis).mapclicked();
  EXPECT_FALSE(m_host.HasEvent("ground clicked"));
  External(planning).mapclicked();
  EXPECT_TRUE(m_host.HasEvent("ground clicked"));
}

TEST_F(BridgeTest, TheLabelsChoiceIsKeptAndAnythingButABooleanIsATypeError) {
  CIEView view(EMapRole::kPlanning, &m_host);
  StoreMapLabelsShown(false);
  EXPECT_TRUE(External(view).setlabelsshown(QJsonValue(true)).isNull());
  EXPECT_TRUE(LoadMapLabelsShown());
  for (const QJsonValue& bad : {QJsonValue(1), QJsonValue(QStringLiteral("true")), QJsonValue()}) {
    const QVariantMap answer = External(view).setlabelsshown(bad).toMap();
    EXPECT_EQ(answer.value(QStringLiteral("mwError")).toString(), QStringLiteral("TypeError"));
  }
  EXPECT_TRUE(LoadMapLabelsShown());
  External(view).setlabelsshown(QJsonValue(false));
  EXPECT_FALSE(LoadMapLabelsShown());
}

// The page reaches the bridge's methods by name; they are declared in this
// order (the order of the dispatch numbers 1 to 15).
TEST(BridgeMethods, ExactlyTheFifteenInOrder) {
  const QMetaObject& mo = CMapExternal::staticMetaObject;
  QStringList aNames;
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
