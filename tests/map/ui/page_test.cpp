// The real map page in Qt WebEngine with the offline tile source: start-up,
// planner actions (double-click, drag, context menu), the host's calls, the
// link overlay, the probe time-out and text-only insertion of names.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QPushButton>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <limits>
#include <thread>

#include "fake_host.h"
#include "map/draw_links.h"
#include "map/ui/conn_status.h"
#include "map/ui/ie_view.h"
#include "map/ui/map_messages.h"
#include "map/ui/map_settings.h"
#include "page_driver.h"
#include "text/output_text.h"
#include "text/string_store.h"

namespace mw::test {
namespace {

class PageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMapSourceOverride(QStringLiteral("offline"));
    SetMapMessageHandler([this](QWidget*, const QString& s) { m_aMessages << s; });
    SetMapConnectivityProbe([] { return true; });
  }
  void TearDown() override {
    m_pView.reset();
    SetMapMessageHandler({});
    SetMapConnectivityProbe({});
    SetMapSourceOverride(QString());
  }

  // Shows a view and waits until its page reported itself loaded and ready.
  CIEView& Open(EMapRole eRole = EMapRole::kPlanning) {
    m_pView = std::make_unique<CIEView>(eRole, &m_host);
    m_pView->resize(1000, 700);
    m_pView->show();
    EXPECT_TRUE(WaitFor([&] { return m_pView->IsPageLoaded(); })) << "page did not report loaded";
    EXPECT_TRUE(WaitForScript(*m_pView, "typeof bIsLoaded !== 'undefined' && bIsLoaded"));
    return *m_pView;
  }
  int MarkerCount() { return Eval(*m_pView, "markers.length").toInt(); }
  std::string MarkerTitles() {
    return Js("markers.map(function (m) { return m.getTitle(); }).join('|')");
  }
  // Opens the marker's context menu as a right click does.
  bool RightClick(int nMarker) {
    Eval(*m_pView,
         QStringLiteral(
             "var r = markers[%1].getElement().getBoundingClientRect();"
             "markers[%1].getElement().dispatchEvent(new MouseEvent('contextmenu', {bubbles: true,"
             " clientX: r.left + 10, clientY: r.top + 10}));")
             .arg(nMarker));
    return WaitForScript(*m_pView,
                         "document.querySelector('.context_menu').style.display === 'block'");
  }
  // A network as a damaged project file gives it: B lies at latitude 91, D
  // has no longitude; A, C and E are ordinary.
  void AddNodesWithImpossiblePositions() {
    m_host.AddNode("A", 50.0, 8.0);
    m_host.AddNode("B", 91.0, 8.001);
    m_host.AddNode("C", 50.002, 8.002);
    m_host.AddNode("D", 50.003, std::numeric_limits<double>::quiet_NaN());
    m_host.AddNode("E", 50.004, 8.004);
  }
  std::string Js(const QString& s) { return Eval(*m_pView, s).toString().toStdString(); }
  // A real left click of the mouse at a point of the page's viewport (CSS
  // pixels, which are device pixels on the offscreen platform).
  void ClickAt(const QPoint& pt) {
    QWidget* pTarget = m_pView->focusProxy() ? m_pView->focusProxy() : m_pView.get();
    QTest::mouseClick(pTarget, Qt::LeftButton, {}, pt);
  }
  // The viewport point of a script expression giving {x, y}.
  QPoint PagePoint(const QString& strExpression) {
    const QVariantMap pt = Eval(*m_pView, strExpression).toMap();
    return {qRound(pt.value(QStringLiteral("x")).toDouble()),
            qRound(pt.value(QStringLiteral("y")).toDouble())};
  }
  // Where marker m stands in the viewport (its anchor, the icon's foot).
  QPoint MarkerPoint(int nMarker) {
    return PagePoint(QStringLiteral("(function(){var r = "
                                    "document.getElementById('map-canvas').getBoundingClientRect();"
                                    "var p = map.leaflet().latLngToContainerPoint(markers[%1]."
                                    "leaflet().getLatLng());"
                                    "return {x: r.left + p.x, y: r.top + p.y};})()")
                         .arg(nMarker));
  }
  std::string Labels() {
    return Js(
        "Array.prototype.map.call(document.querySelectorAll('.leaflet-tooltip.mw-label'),"
        " function (e) { return e.textContent; }).sort().join('|')");
  }
  std::string Highlighted() {
    return Js(
        "markers.map(function (m, i) { return m.isHighlighted() ? i : -1; })"
        ".filter(function (i) { return i >= 0; }).join(',')");
  }
  // The id of the node at position i of the host's network.
  NodeId Id(size_t i) const { return m_host.m_network.Node(i)->m_nId; }
  // Clicks the page's marker i as the planner does.
  void ClickMarker(int nMarker) {
    Eval(*m_pView, QStringLiteral("markers[%1].leaflet().fire('click')").arg(nMarker));
  }
  // Drags the page's marker i to the position.
  void DragMarker(int nMarker, double dLat, double dLng) {
    Eval(*m_pView, QStringLiteral("markers[%1].leaflet().fire('dragstart');"
                                  "markers[%1].setPosition(new mapsvc.LatLng(%2, %3));"
                                  "markers[%1].leaflet().fire('dragend');")
                       .arg(nMarker)
                       .arg(dLat, 0, 'g', 17)
                       .arg(dLng, 0, 'g', 17));
  }

  CFakeHost m_host;
  QStringList m_aMessages;
  std::unique_ptr<CIEView> m_pView;
};

TEST_F(PageTest, StartupReportsLoadedAndClosesTheConnectionDialog) {
  CIEView& view = Open();
  EXPECT_TRUE(CIEView::IsMapReady());
  EXPECT_EQ(m_host.m_nPlanningLoaded, 1);
  EXPECT_EQ(view.ConnDialog(), nullptr);
  EXPECT_EQ(view.url().toString(), "qrc:/map/map_en.html");
  // The host's texts arrived: button caption, legend, context menu.
  EXPECT_TRUE(WaitForScript(
      view, "document.getElementById('MarkerButton').textContent === 'Insert node...'"));
  EXPECT_EQ(Js("document.querySelector('#legend h3').textContent"), "Connection quality");
  EXPECT_EQ(Js("document.querySelectorAll('#legend tr').length + ''"), "9");
  EXPECT_EQ(Js("document.getElementById('deleteItem').textContent"), "Delete");
  // The bridge offers exactly its fifteen methods to the page.
  EXPECT_EQ(Js("Object.keys(window.external).filter(function(k){return typeof "
               "window.external[k]==='function' && k.indexOf('(') < 0;})"
               ".sort().join(',')"),
            "allowuserinteraction,deleterfnode,getlocalisedstring,getrfnodename,gettile,"
            "mapclicked,outputdebugstringjs,setglobals,setlabelsshown,setlectrfnode,setloaded,"
            "setmap,setpoints,setprojection,togglenodetype");
  // Console output goes into the log element.
  Eval(view, "console.error('boom', {a: 1})");
  EXPECT_EQ(Js("document.getElementById('log').lastChild.textContent"), "Error: boom {\"a\":1}");
}

TEST_F(PageTest, HostErrorsReachThePageAsExceptions) {
  m_host.AddNode("A", 50.0, 8.0);
  CIEView& view = Open();
  Eval(view,
       "window.__r = [];"
       "host('getrfnodename', markers[0].nodeId + 1).then(function(){ __r.push('resolved'); },"
       " function(e){ __r.push(e.name); });"
       "host('getrfnodename', 'x').then(function(){ __r.push('resolved'); }, function(e){ "
       "__r.push(e.name); });"
       "host('getrfnodename', markers[0].nodeId).then(function(n){ __r.push(n); });");
  ASSERT_TRUE(WaitForScript(view, "window.__r.length === 3"));
  EXPECT_EQ(Js("window.__r.join(',')"), "RangeError,TypeError,A");
}

TEST_F(PageTest, DoubleClickPlacesANodeWithSerialAndDefaultName) {
  CIEView& view = Open();
  Eval(view,
       "var c = document.getElementById('map-canvas').getBoundingClientRect();"
       "document.getElementById('map-canvas').dispatchEvent(new MouseEvent('dblclick', {bubbles: "
       "true,"
       " clientX: c.left + 300, clientY: c.top + 200}));");
  ASSERT_TRUE(WaitFor([&] { return m_host.m_network.NodeCount() == 1; }));
  const CNetworkNode* p = m_host.m_network.Node(0);
  EXPECT_EQ(p->m_nSerial, 1);
  EXPECT_EQ(p->m_strName, "Node_#0");
  EXPECT_TRUE(m_host.HasEvent("placed 0"));
  // The placement is one edit, which marks the project modified.
  ASSERT_EQ(m_host.m_aEdits.size(), 1u);
  EXPECT_EQ(m_host.m_aEdits[0]->TextKey(), "IDS_EDIT_PLACE_NODE");
  EXPECT_TRUE(m_host.m_bModified);
  // World coordinates from the page's projection agree with the position.
  EXPECT_NEAR(p->m_dWorldX, 128.0 + p->m_dLongitude * 256.0 / 360.0, 1e-9);
  EXPECT_TRUE(WaitForScript(view, "markers[0].getTitle() === 'Node_#0'"));
  EXPECT_EQ(Eval(view, "map.getZoom()").toInt(), 20);  // the first placement zooms in

  // A second placement keeps the zoom and takes the next serial.
  Eval(view,
       "map.setZoom(18); var c = document.getElementById('map-canvas').getBoundingClientRect();"
       "document.getElementById('map-canvas').dispatchEvent(new MouseEvent('dblclick', {bubbles: "
       "true,"
       " clientX: c.left + 500, clientY: c.top + 300}));");
  ASSERT_TRUE(WaitFor([&] { return m_host.m_network.NodeCount() == 2; }));
  EXPECT_EQ(m_host.m_network.Node(1)->m_nSerial, 2);
  EXPECT_EQ(m_host.m_network.Node(1)->m_strName, "Node_#1");
  EXPECT_EQ(Eval(view, "map.getZoom()").toInt(), 18);
}

TEST_F(PageTest, DoubleClickPlacesNothingWhileTheHostRefuses) {
  CIEView& view = Open();
  m_host.m_bRunning = true;
  Eval(view,
       "document.getElementById('map-canvas').dispatchEvent(new MouseEvent('dblclick', {bubbles: "
       "true,"
       " clientX: 300, clientY: 300}));");
  Pump(500);
  EXPECT_EQ(MarkerCount(), 0);
  EXPECT_EQ(m_host.m_network.NodeCount(), 0u);
}

TEST_F(PageTest, DraggingAMarkerMarksTheProjectModified) {
  m_host.AddNode("A", 50.0, 8.0);
  m_host.AddNode("B", 50.001, 8.001);
  CIEView& view = Open();
  ASSERT_TRUE(WaitFor([&] { return MarkerCount() == 2; }));
  EXPECT_FALSE(m_host.m_bModified);  // loading markers leaves the mark alone
  // A drag that ends where it began changes nothing (once the stored world
  // coordinates are the page's own; the host's projection may differ from
  // the page's in the last bit) ...
  Eval(view, "markers[1].leaflet().fire('dragstart'); markers[1].leaflet().fire('dragend');");
  ASSERT_TRUE(WaitForHostCalls(view));
  const double dWorldX = m_host.m_network.Node(1)->m_dWorldX;
  for (int i = 0; i < 2; ++i) {
    m_host.m_bModified = false;
    Eval(view, "markers[1].leaflet().fire('dragstart'); markers[1].leaflet().fire('dragend');");
    ASSERT_TRUE(WaitForHostCalls(view));
    EXPECT_FALSE(m_host.m_bModified);
  }
  EXPECT_NEAR(m_host.m_network.Node(1)->m_dWorldX, dWorldX, 1e-12);
  // ... a real move does.
  Eval(view,
       "markers[1].leaflet().fire('dragstart'); markers[1].setPosition(new mapsvc.LatLng(50.002, "
       "8.003));"
       "markers[1].leaflet().fire('dragend');");
  ASSERT_TRUE(WaitFor([&] { return m_host.m_bModified; }));
  EXPECT_DOUBLE_EQ(m_host.m_network.Node(1)->m_dLatitude, 50.002);
  EXPECT_DOUBLE_EQ(m_host.m_network.Node(1)->m_dLongitude, 8.003);
}

TEST_F(PageTest, ContextMenuDeletesAfterConfirmationAndRetypes) {
  m_host.AddNode("A", 50.0, 8.0);
  m_host.AddNode("B", 50.001, 8.001);
  m_host.AddNode("C", 50.002, 8.002);
  CIEView& view = Open();
  ASSERT_TRUE(WaitFor([&] { return MarkerCount() == 3; }));

  auto rightClick = [&](int i) {
    Eval(view,
         QStringLiteral(
             "var r = markers[%1].getElement().getBoundingClientRect();"
             "markers[%1].getElement().dispatchEvent(new MouseEvent('contextmenu', {bubbles: true,"
             " clientX: r.left + 10, clientY: r.top + 10}));")
             .arg(i));
    return WaitForScript(view, "document.querySelector('.context_menu').style.display === 'block'");
  };
  // Retype node 2.
  ASSERT_TRUE(rightClick(2));
  Eval(view, "document.getElementById('toggleItem').click()");
  ASSERT_TRUE(WaitFor([&] { return m_host.m_network.Node(2)->m_bAggregation; }));
  EXPECT_TRUE(WaitForScript(
      view, "markers[2].aggregation && /aggregation\\.png$/.test(markers[2].getIcon().url)"));
  ASSERT_EQ(m_host.m_aEdits.size(), 1u);
  EXPECT_EQ(m_host.m_aEdits[0]->TextKey(), "IDS_EDIT_AGGREGATION");

  // Delete node 1: the dialog asks first; "No" keeps it.
  ASSERT_TRUE(rightClick(1));
  Eval(view, "document.getElementById('deleteItem').click()");
  ASSERT_TRUE(WaitForScript(view, "$('#dialog').dialog('isOpen')"));
  EXPECT_EQ(Js("$('.ui-dialog-title').text()"), "Delete Node");
  // The dialog lies above the map, not under its panes.
  EXPECT_TRUE(Eval(view,
                   "var r = $('.ui-dialog')[0].getBoundingClientRect();"
                   "$('.ui-dialog')[0].contains(document.elementFromPoint(r.left + r.width / 2, "
                   "r.top + r.height / 2))")
                  .toBool());
  EXPECT_EQ(Js("$('.ui-dialog-buttonpane button').map(function(){return "
               "$(this).text();}).get().join('|')"),
            "Yes!|No");
  Eval(view, "$('.ui-dialog-buttonpane button').eq(1).click()");
  ASSERT_TRUE(WaitForHostCalls(view));
  EXPECT_EQ(m_host.m_network.NodeCount(), 3u);

  ASSERT_TRUE(rightClick(1));
  Eval(view, "document.getElementById('deleteItem').click()");
  ASSERT_TRUE(WaitForScript(view, "$('#dialog').dialog('isOpen')"));
  Eval(view, "$('.ui-dialog-buttonpane button').eq(0).click()");
  ASSERT_TRUE(WaitFor([&] { return m_host.m_network.NodeCount() == 2; }));
  EXPECT_EQ(m_host.m_network.Node(1)->m_strName, "C");
  EXPECT_TRUE(m_host.m_bModified);
  EXPECT_TRUE(WaitFor([&] { return MarkerCount() == 2; }));
  EXPECT_EQ(Js("markers[1].getTitle()"), "C");
}

// A node whose position is no place on the earth gets no marker and is
// named in the planning map's output group; the host's calls by node index
// reach the marker of that node, and none for a node without one.
TEST_F(PageTest, NodesWithImpossiblePositionsGetNoMarkerAndAreNamed) {
  ClearOutputGroup(kOutputGroupPlanning);
  AddNodesWithImpossiblePositions();
  CIEView& view = Open();
  ASSERT_TRUE(WaitFor([&] { return MarkerCount() == 3; }));
  EXPECT_EQ(MarkerTitles(), "A|C|E");
  EXPECT_EQ(OutputGroups().BuildText(kOutputGroupPlanning).value_or(""),
            "Node \"B\" is not placed on the map: its position is impossible (latitude 91, "
            "longitude 8.001).\n"
            "Node \"D\" is not placed on the map: its position is impossible (latitude 50.003, "
            "longitude nan).\n");
  // The map is centred on the markers shown, not on a NaN mean.
  EXPECT_NEAR(Eval(view, "map.getCenter().lat()").toDouble(), 50.002, 0.01);
  EXPECT_NEAR(Eval(view, "map.getCenter().lng()").toDouble(), 8.002, 0.01);
  EXPECT_FALSE(m_host.m_bModified);

  Eval(view, "window.__mark = 1");
  view.SetNodeTitle(Id(4), "E2");
  view.SetAggregationStatus(Id(2), true);
  view.SetHazard(Id(4));
  // B and D have no marker: these change nothing and reload nothing.
  view.AnimateMarker(Id(1));
  view.SetNodeTitle(Id(3), "D2");
  view.SetAggregationStatus(Id(3), true);
  EXPECT_TRUE(WaitForScript(view, "markers[2].getTitle() === 'E2'"));
  EXPECT_TRUE(WaitForScript(view, "/ordinary_hazard\\.png$/.test(markers[2].getIcon().url)"));
  Pump(300);
  EXPECT_EQ(MarkerTitles(), "A|C|E2");
  EXPECT_EQ(Js("markers.map(function (m) { return (m.aggregation ? 'agg' : 'ord') + "
               "(m.getAnimation() ? '*' : ''); })"
               ".join('|')"),
            "ord|agg|ord");
  EXPECT_EQ(Js("typeof window.__mark"), "number");

  // The network panel deletes B, then C: C's marker goes, E keeps its own.
  view.RemoveMarker(Id(1));
  m_host.m_network.RemoveNodeAt(1);
  view.RemoveMarker(Id(1));
  m_host.m_network.RemoveNodeAt(1);
  ASSERT_TRUE(WaitFor([&] { return MarkerCount() == 2; }));
  view.SetNodeTitle(Id(2), "E3");
  EXPECT_TRUE(WaitForScript(view, "markers[1].getTitle() === 'E3'"));
  EXPECT_EQ(MarkerTitles(), "A|E3");
}

// What the planner does on a marker after a node left off acts on that
// marker's node: select, name lookup, drag, retype, delete, and a new
// placement goes to the end of the list.
TEST_F(PageTest, MarkersAfterALeftOffNodeActOnTheirOwnNode) {
  AddNodesWithImpossiblePositions();
  CIEView& view = Open();
  ASSERT_TRUE(WaitFor([&] { return MarkerCount() == 3; }));
  const CNetwork& net = m_host.m_network;

  // Marker 1 is C (node 2): the click selects it and the info window names it.
  Eval(view, "markers[1].leaflet().fire('click')");
  ASSERT_TRUE(WaitForScript(view, "document.querySelector('.mw-info-text') !== null"));
  EXPECT_EQ(Js("document.querySelector('.mw-info-text').firstChild.textContent"), "Name: C");
  EXPECT_EQ(m_host.m_aEvents, std::vector<std::string>{"selected 2"});

  // Dragging it moves C; B and D keep what the file holds.
  Eval(view,
       "markers[1].leaflet().fire('dragstart'); markers[1].setPosition(new mapsvc.LatLng(50.01, "
       "8.01));"
       "markers[1].leaflet().fire('dragend');");
  ASSERT_TRUE(WaitFor([&] { return m_host.m_bModified; }));
  EXPECT_DOUBLE_EQ(net.Node(2)->m_dLatitude, 50.01);
  EXPECT_DOUBLE_EQ(net.Node(2)->m_dLongitude, 8.01);
  EXPECT_DOUBLE_EQ(net.Node(1)->m_dLatitude, 91.0);
  EXPECT_TRUE(std::isnan(net.Node(3)->m_dLongitude));
  EXPECT_DOUBLE_EQ(net.Node(4)->m_dLatitude, 50.004);
  EXPECT_EQ(net.NodeCount(), 5u);
  EXPECT_EQ(MarkerTitles(), "A|C|E");

  // Marker 2 is E (node 4).
  m_host.m_aEvents.clear();
  ASSERT_TRUE(RightClick(2));
  Eval(view, "document.getElementById('toggleItem').click()");
  ASSERT_TRUE(WaitFor([&] { return net.Node(4)->m_bAggregation; }));
  EXPECT_FALSE(net.Node(3)->m_bAggregation);
  EXPECT_EQ(m_host.m_aEvents, std::vector<std::string>{"changed 4"});

  // Deleting marker 1 deletes C; marker 1 is E from then on.
  ASSERT_TRUE(RightClick(1));
  Eval(view, "document.getElementById('deleteItem').click()");
  ASSERT_TRUE(WaitForScript(view, "$('#dialog').dialog('isOpen')"));
  Eval(view, "$('.ui-dialog-buttonpane button').eq(0).click()");
  ASSERT_TRUE(WaitFor([&] { return net.NodeCount() == 4u; }));
  EXPECT_TRUE(m_host.HasEvent("removed C"));
  EXPECT_EQ(net.Node(1)->m_strName, "B");
  EXPECT_EQ(net.Node(3)->m_strName, "E");
  ASSERT_TRUE(WaitFor([&] { return MarkerCount() == 2; }));
  m_host.m_aEvents.clear();
  Eval(view, "markers[1].leaflet().fire('click')");
  ASSERT_TRUE(WaitFor([&] { return !m_host.m_aEvents.empty(); }));
  EXPECT_EQ(m_host.m_aEvents, std::vector<std::string>{"selected 3"});

  // A new marker is a new node after D and E, with the next serial.
  m_host.m_aEvents.clear();
  Eval(view,
       "var c = document.getElementById('map-canvas').getBoundingClientRect();"
       "document.getElementById('map-canvas').dispatchEvent(new MouseEvent('dblclick', {bubbles: "
       "true,"
       " clientX: c.left + 300, clientY: c.top + 200}));");
  ASSERT_TRUE(WaitFor([&] { return net.NodeCount() == 5u; }));
  EXPECT_EQ(net.Node(4)->m_nSerial, 5);
  EXPECT_EQ(m_host.m_aEvents, std::vector<std::string>{"placed 4"});
  EXPECT_TRUE(WaitForScript(view, "markers.length === 3 && markers[2].getTitle() === " +
                                      QString::fromStdString("'" + net.Node(4)->m_strName + "'")));
  EXPECT_EQ(MarkerTitles(), "A|E|" + net.Node(4)->m_strName);
  EXPECT_EQ(net.Node(3)->m_strName, "E");
  EXPECT_DOUBLE_EQ(net.Node(3)->m_dLatitude, 50.004);
  EXPECT_DOUBLE_EQ(net.Node(1)->m_dLatitude, 91.0);
  EXPECT_TRUE(std::isnan(net.Node(2)->m_dLongitude));
}

// Markers carry their node's id: after a node in the middle of the list
// goes (from the network panel or from the page's own menu), a click or a
// drag on a later marker reaches that marker's node, not the one that moved
// up into its old place; a marker the planner places learns its new node's
// id from the answer and acts on that node.
TEST_F(PageTest, AfterADeletionInTheMiddleLaterMarkersActOnTheirOwnNodes) {
  for (const char* pszName : {"A", "B", "C", "D", "E"})
    m_host.AddNode(pszName, 50.0 + (pszName[0] - 'A') * 0.001, 8.0);
  CIEView& view = Open();
  ASSERT_TRUE(WaitFor([&] { return MarkerCount() == 5; }));
  CNetwork& net = m_host.m_network;
  const NodeId nD = Id(3), nE = Id(4);
  EXPECT_EQ(Eval(view, "markers[3].nodeId").toDouble(), static_cast<double>(nD));

  // The network panel deletes B: its marker goes first, then the node.
  view.RemoveMarker(Id(1));
  net.RemoveNodeAt(1);
  ASSERT_TRUE(WaitFor([&] { return MarkerCount() == 4; }));
  EXPECT_EQ(MarkerTitles(), "A|C|D|E");
  ClickMarker(2);  // D's marker, D now at position 2
  ASSERT_TRUE(WaitFor([&] { return !m_host.m_aEvents.empty(); }));
  EXPECT_EQ(m_host.m_aEvents, std::vector<std::string>{"selected 2"});
  EXPECT_EQ(net.Node(2)->m_nId, nD);
  DragMarker(2, 50.01, 8.01);
  ASSERT_TRUE(WaitFor([&] { return net.Node(2)->m_dLatitude == 50.01; }));
  EXPECT_EQ(net.Node(2)->m_strName, "D");
  EXPECT_DOUBLE_EQ(net.Node(3)->m_dLatitude, 50.004);  // E stays

  // The page deletes C through its menu; E's marker still names E.
  ASSERT_TRUE(RightClick(1));
  Eval(view, "document.getElementById('deleteItem').click()");
  ASSERT_TRUE(WaitForScript(view, "$('#dialog').dialog('isOpen')"));
  Eval(view, "$('.ui-dialog-buttonpane button').eq(0).click()");
  ASSERT_TRUE(WaitFor([&] { return net.NodeCount() == 3u && MarkerCount() == 3; }));
  EXPECT_TRUE(m_host.HasEvent("removed C"));
  m_host.m_aEvents.clear();
  ASSERT_TRUE(RightClick(2));
  Eval(view, "document.getElementById('toggleItem').click()");
  ASSERT_TRUE(WaitFor([&] { return net.Node(2)->m_bAggregation; }));
  EXPECT_EQ(net.Node(2)->m_nId, nE);
  EXPECT_FALSE(net.Node(1)->m_bAggregation);
  // The host's calls by id still find the markers the deletions moved.
  view.SetNodeTitle(nE, "E2");
  EXPECT_TRUE(WaitForScript(view, "markers[2].getTitle() === 'E2'"));

  // A marker the planner places is a new node; the page learns its id.
  Eval(view,
       "var c = document.getElementById('map-canvas').getBoundingClientRect();"
       "document.getElementById('map-canvas').dispatchEvent(new MouseEvent('dblclick', {bubbles: "
       "true, clientX: c.left + 300, clientY: c.top + 200}));");
  ASSERT_TRUE(WaitFor([&] { return net.NodeCount() == 4u; }));
  const NodeId nNew = Id(3);
  EXPECT_TRUE(WaitForScript(
      view, QStringLiteral("markers[3].nodeId === %1").arg(static_cast<double>(nNew), 0, 'g', 17)));
  m_host.m_aEvents.clear();
  ClickMarker(3);
  ASSERT_TRUE(WaitFor([&] { return !m_host.m_aEvents.empty(); }));
  EXPECT_EQ(m_host.m_aEvents, std::vector<std::string>{"selected 3"});
  view.SetNodeTitle(nNew, "Pump");
  EXPECT_TRUE(WaitForScript(view, "markers[3].getTitle() === 'Pump'"));
  EXPECT_EQ(MarkerTitles(), "A|D|E2|Pump");
}

TEST_F(PageTest, HostCallsChangeWhatThePageShows) {
  CIEView& view = Open();
  // The page takes the ids as given; these name no node of the host.
  const NodeId nFirst = NewNodeId(), nSecond = NewNodeId();
  ASSERT_TRUE(view.AddMarkers({nFirst, nSecond}, {48.1, 48.2}, {11.5, 11.6}, {false, true},
                              {"First", "Second"}, true));
  ASSERT_TRUE(WaitFor([&] { return MarkerCount() == 2; }));
  EXPECT_EQ(Js("markers[0].getTitle() + '|' + markers[1].getTitle()"), "First|Second");

  view.SetAggregationStatus(nFirst, true);
  EXPECT_TRUE(WaitForScript(view, "/\\/aggregation\\.png$/.test(markers[0].getIcon().url)"));
  view.SetHazard(nSecond);
  EXPECT_TRUE(WaitForScript(view, "/\\/aggregation_hazard\\.png$/.test(markers[1].getIcon().url)"));
  view.SetAggregationStatus(nSecond, false);
  view.SetHazard(nSecond);
  EXPECT_TRUE(WaitForScript(view, "/\\/ordinary_hazard\\.png$/.test(markers[1].getIcon().url)"));
  view.RemoveAllHazards();
  EXPECT_TRUE(WaitForScript(view, "/\\/ordinary\\.png$/.test(markers[1].getIcon().url)"));
  view.SetNodeTitle(nSecond, "Renamed");
  EXPECT_TRUE(WaitForScript(view, "markers[1].getTitle() === 'Renamed'"));

  view.SetBusy();
  EXPECT_TRUE(WaitForScript(view,
                            "document.documentElement.classList.contains('loading') &&"
                            " $('#progressbar').is(':visible')"));
  EXPECT_EQ(Js("document.getElementById('map-canvas').style.opacity"), "0");
  view.ShowProgress(40);
  EXPECT_TRUE(WaitForScript(
      view,
      "$('#progressbar').progressbar('value') === 40 && $('.progress-label').text() === '40%'"));
  view.ShowProgress(100);
  EXPECT_TRUE(WaitForScript(view, "$('.progress-label').text() === 'Complete!'"));
  view.RemoveBusy();
  EXPECT_TRUE(WaitForScript(view,
                            "!document.documentElement.classList.contains('loading') &&"
                            " !$('#progressbar').is(':visible')"));

  view.RemoveMarker(nFirst);
  EXPECT_TRUE(WaitFor([&] { return MarkerCount() == 1; }));
  EXPECT_EQ(Js("markers[0].getTitle()"), "Renamed");
  view.DeleteAllMarkers();
  EXPECT_TRUE(WaitFor([&] { return MarkerCount() == 0; }));
}

// Markers placed anew fit the map to them; the same network's markers sent
// again after an undone edit leave the map where the planner looks.
TEST_F(PageTest, MarkersSentAgainKeepingTheViewLeaveTheMapWhereItIs) {
  CIEView& view = Open();
  const NodeId nFirst = NewNodeId(), nSecond = NewNodeId();
  ASSERT_TRUE(view.AddMarkers({nFirst, nSecond}, {48.1, 48.2}, {11.5, 11.6}, {false, false},
                              {"First", "Second"}, true));
  ASSERT_TRUE(WaitFor([&] { return MarkerCount() == 2; }));
  Eval(view, "map.setCenter(new mapsvc.LatLng(48.19, 11.59)); map.setZoom(17)");
  ASSERT_TRUE(WaitForScript(view, "map.getZoom() === 17"));
  const double dLat = Eval(view, "map.getCenter().lat()").toDouble();
  const double dLng = Eval(view, "map.getCenter().lng()").toDouble();
  ASSERT_NEAR(dLat, 48.19, 0.001);

  view.DeleteAllMarkers();
  ASSERT_TRUE(view.AddMarkers({nFirst, nSecond}, {48.1, 48.2}, {11.5, 11.6}, {false, false},
                              {"First", "Second"}, true, true));
  ASSERT_TRUE(WaitForScript(view, "markers.length === 2"));
  QTest::qWait(300);
  EXPECT_EQ(Eval(view, "map.getZoom()").toInt(), 17);
  EXPECT_DOUBLE_EQ(Eval(view, "map.getCenter().lat()").toDouble(), dLat);
  EXPECT_DOUBLE_EQ(Eval(view, "map.getCenter().lng()").toDouble(), dLng);

  view.DeleteAllMarkers();
  ASSERT_TRUE(view.AddMarkers({nFirst, nSecond}, {48.1, 48.2}, {11.5, 11.6}, {false, false},
                              {"First", "Second"}, true));
  EXPECT_TRUE(WaitForScript(view, "markers.length === 2 && map.getZoom() < 17"));
  EXPECT_NEAR(Eval(view, "map.getCenter().lat()").toDouble(), 48.15, 0.01);
}

TEST_F(PageTest, AnimatingWithoutMarkersReloadsThePage) {
  CIEView& view = Open();
  Eval(view, "window.__mark = 1");
  view.AnimateMarker(3);
  EXPECT_TRUE(WaitForScript(
      view,
      "typeof window.__mark === 'undefined' && typeof bIsLoaded !== 'undefined' && bIsLoaded"));
}

TEST_F(PageTest, DrawLinksMarksNodesAndFillsOverlayTilesFromGettile) {
  m_host.AddNode("A", 50.0, 8.0);
  m_host.AddNode("B", 50.01, 8.02);
  m_host.AddNode("C", 50.02, 8.01);
  CIEView& view = Open();
  ASSERT_TRUE(WaitFor([&] { return MarkerCount() == 3; }));
  EXPECT_TRUE(
      WaitForScript(view, "document.querySelectorAll('.tile-links[data-coordx]').length > 0"));
  EXPECT_EQ(Eval(view, "document.querySelectorAll('.tile-links img').length").toInt(), 0);

  CQXDrawLinkArray aLinks;
  aLinks.Add(_tagDrawLink(50.0, 8.0, 50.01, 8.02, "#00ff00", 1.0, 4.0));
  aLinks.Add(_tagDrawLink(50.01, 8.02, 50.02, 8.01, "#C0C0C0", 1.0, 2.0));
  view.OnMapDrawLinks(aLinks, {1}, {2}, NetworkBoundingBox(m_host.m_network));
  EXPECT_TRUE(WaitForScript(view, "document.querySelectorAll('.tile-links img').length > 0"));
  EXPECT_TRUE(WaitForScript(
      view,
      "/^data:image\\/png;base64,iVBOR/.test(document.querySelector('.tile-links img').src)"));
  EXPECT_TRUE(WaitForScript(view, "markers[1].aggregation && !markers[0].aggregation"));
  EXPECT_TRUE(WaitForScript(view, "/ordinary_hazard\\.png$/.test(markers[2].getIcon().url)"));
  // A tile's picture is what the renderer gives for its coordinates.
  const QString strCoords =
      QString::fromStdString(Js("var t = document.querySelector('.tile-links img').parentNode;"
                                "t.getAttribute('data-coordx')+','+t.getAttribute('data-coordy')+',"
                                "'+t.getAttribute('data-zoom')"));
  const QStringList c = strCoords.split(',');
  ASSERT_EQ(c.size(), 3);
  EXPECT_FALSE(view.LinkTile(c[0].toInt(), c[1].toInt(), c[2].toInt()).empty());

  // Without aggregation indices the marks stay; hazards are cleared; no links.
  view.OnMapDrawLinks(CQXDrawLinkArray(), {}, {}, std::nullopt);
  EXPECT_TRUE(WaitForScript(view, "document.querySelectorAll('.tile-links img').length === 0"));
  EXPECT_TRUE(WaitForScript(
      view, "/\\/ordinary\\.png$/.test(markers[2].getIcon().url) && markers[1].aggregation"));
}

// Where the world shows more than once (low zoom, wide map), every copy of a
// tile is a tile of its own: its own id and registry entry, refreshed too.
TEST_F(PageTest, RepeatedWorldCopiesOfATileAreRegisteredAndRefreshedEach) {
  m_host.AddNode("A", 50.0, 8.0);
  m_host.AddNode("B", 50.5, 9.0);
  CIEView& view = Open();
  ASSERT_TRUE(WaitFor([&] { return MarkerCount() == 2; }));
  Eval(view, "map.setZoom(1); map.setCenter(new mapsvc.LatLng(0, 0));");
  ASSERT_TRUE(
      WaitForScript(view, "document.querySelectorAll('.tile-links[data-zoom=\"1\"]').length > 4"));
  Pump(300);
  EXPECT_EQ(Js("var d = document.querySelectorAll('.tile-links'), ids = {};"
               "for (var i = 0; i < d.length; ++i) ids[d[i].id] = 1;"
               "(Object.keys(ids).length === d.length) + ',' +"
               "(Object.keys(map.overlayMapTypes.getAt(0).tiles).length === d.length)"),
            "true,true");
  CQXDrawLinkArray aLinks;
  aLinks.Add(_tagDrawLink(50.0, 8.0, 50.5, 9.0, "#00ff00", 1.0, 3.0));
  view.ReplaceLinks(aLinks, NetworkBoundingBox(m_host.m_network));
  // Tile (1, 0) at zoom 1 holds the nodes; each of its copies gets the picture.
  EXPECT_TRUE(WaitForScript(
      view,
      "(function(){ var d = document.querySelectorAll("
      "'.tile-links[data-coordx=\"1\"][data-coordy=\"0\"][data-zoom=\"1\"]');"
      " if (d.length < 2) return false;"
      " for (var i = 0; i < d.length; ++i) if (!d[i].querySelector('img')) return false;"
      " return true; })()"));
}

TEST_F(PageTest, NodeNamesAreShownAsText) {
  const std::string strEvil = "<img src=x onerror=\"window.__xss=1\">";
  m_host.AddNode(strEvil, 50.0, 8.0);
  CIEView& view = Open();
  ASSERT_TRUE(WaitFor([&] { return MarkerCount() == 1; }));
  Eval(view, "markers[0].leaflet().fire('click')");
  ASSERT_TRUE(WaitForScript(view, "document.querySelector('.mw-info-text') !== null"));
  EXPECT_EQ(Js("document.querySelector('.mw-info-text').textContent"),
            "Name: " + strEvil + "Address: ...");
  EXPECT_EQ(
      Eval(view,
           "document.querySelectorAll('.leaflet-popup img, #map-canvas img[src=\"x\"]').length")
          .toInt(),
      0);
  EXPECT_EQ(Js("markers[0].getElement().title"), strEvil);
  Pump(300);
  EXPECT_EQ(Js("typeof window.__xss"), "undefined");
  EXPECT_TRUE(m_host.HasEvent("selected 0"));
}

// The info window belongs to its marker: removing the marker (by the host,
// all at once, or by the planner's delete) closes it; removing another
// marker leaves it open.
TEST_F(PageTest, InfoWindowGoesAwayWithItsMarker) {
  m_host.AddNode("A", 50.0, 8.0);
  m_host.AddNode("B", 50.001, 8.001);
  m_host.AddNode("C", 50.002, 8.002);
  CIEView& view = Open();
  ASSERT_TRUE(WaitFor([&] { return MarkerCount() == 3; }));
  const char* kPopupOpen = "document.querySelector('.leaflet-popup .mw-info-text') !== null";
  const char* kPopupGone = "document.querySelector('.leaflet-popup') === null";
  Eval(view, "markers[1].leaflet().fire('click')");
  ASSERT_TRUE(WaitForScript(view, kPopupOpen));
  view.RemoveMarker(Id(2));
  ASSERT_TRUE(WaitFor([&] { return MarkerCount() == 2; }));
  Pump(200);
  EXPECT_TRUE(Eval(view, kPopupOpen).toBool()) << "another marker's removal closed the window";
  view.RemoveMarker(Id(1));
  ASSERT_TRUE(WaitFor([&] { return MarkerCount() == 1; }));
  EXPECT_TRUE(WaitForScript(view, kPopupGone));

  Eval(view, "markers[0].leaflet().fire('click')");
  ASSERT_TRUE(WaitForScript(view, kPopupOpen));
  view.DeleteAllMarkers();
  EXPECT_TRUE(WaitForScript(view, kPopupGone));
}

TEST_F(PageTest, AnalysisViewIsReadOnly) {
  auto pOwn = std::make_unique<CNetwork>();
  for (int i = 0; i < 2; ++i) {
    pOwn->m_aNodes.push_back(std::make_unique<CNetworkNode>());
    pOwn->m_aNodes[i]->m_dLatitude = 50.0 + i * 0.01;
    pOwn->m_aNodes[i]->m_dLongitude = 8.0;
  }
  m_pView = std::make_unique<CIEView>(EMapRole::kAnalysis, &m_host);
  m_pView->SetOwnNetwork(std::move(pOwn));
  m_pView->resize(1000, 700);
  m_pView->show();
  ASSERT_TRUE(WaitFor([&] { return m_pView->IsPageLoaded(); }));
  CIEView& view = *m_pView;
  ASSERT_TRUE(WaitFor([&] { return MarkerCount() == 2; }));
  EXPECT_EQ(m_host.m_nAnalysisLoaded, 1);
  EXPECT_FALSE(Eval(view, "markers[0].getDraggable()").toBool());
  EXPECT_TRUE(WaitForScript(view, "document.getElementById('panel').classList.contains('hidden')"));
  EXPECT_EQ(Eval(view, "contextMenu === null").toBool(), true);
  Eval(view, "markers[0].leaflet().fire('click')");
  Pump(500);
  EXPECT_EQ(Eval(view, "document.querySelector('.mw-info-text') === null").toBool(), true);
}

TEST_F(PageTest, EveryOtherLanguageGetsTheEnglishPage) {
  StringStore().SetLanguage("fra");
  CIEView& view = Open();
  StringStore().SetLanguage("eng");
  EXPECT_EQ(view.url().toString().toStdString(), "qrc:/map/map_en.html");
  EXPECT_EQ(Js("document.getElementById('toggleItem').textContent"), "Toggle node type");
  EXPECT_EQ(Js("document.getElementById('addresslabel').textContent"), "Address: ");
}

TEST_F(PageTest, GermanPageFollowsTheLanguage) {
  StringStore().SetLanguage("deu");
  CIEView& view = Open();
  StringStore().SetLanguage("eng");
  EXPECT_EQ(view.url().toString(), "qrc:/map/map_de.html");
  EXPECT_EQ(Js("document.getElementById('toggleItem').textContent"), "Knotentyp umschalten");
  EXPECT_EQ(Js("document.getElementById('dialog').title"), "Knoten L\u00f6schen");
  EXPECT_EQ(Js("document.getElementById('addresslabel').textContent"), "Adresse: ");
  // The offline grid's attribution is a text of the program, in German too.
  EXPECT_TRUE(WaitForScript(
      view,
      "/Offline-Raster/.test(document.querySelector('.leaflet-control-attribution').textContent)"));
  const NodeId nPump = m_host.AddNode("Pumpe", 50.0, 8.0)->m_nId;
  view.AddMarkers({nPump}, {50.0}, {8.0}, {false}, {"Pumpe"}, true);
  ASSERT_TRUE(WaitFor([&] { return MarkerCount() == 1; }));
  Eval(view, "markers[0].leaflet().fire('click')");
  ASSERT_TRUE(WaitForScript(view, "document.querySelector('.mw-info-text') !== null"));
  EXPECT_EQ(Js("document.querySelector('.mw-info-text').textContent"), "Name: PumpeAdresse: ...");
}

// Notifications posted from a worker thread reach the page on the
// user-interface thread; a reload sends the markers again and keeps the
// modified mark.
TEST_F(PageTest, PostedNotificationsBusyAndReload) {
  m_host.AddNode("A", 50.0, 8.0);
  m_host.AddNode("B", 50.01, 8.01);
  CIEView& view = Open();
  ASSERT_TRUE(WaitFor([&] { return MarkerCount() == 2; }));
  std::thread worker([&] {
    PostMapMessage(&view, WM_MAP_BUSY);
    PostMapMessage(&view, WM_MAP_PROGRESS, 55);
  });
  worker.join();
  EXPECT_TRUE(WaitForScript(view,
                            "document.documentElement.classList.contains('loading') && "
                            "$('#progressbar').progressbar('value') === 55"));
  EXPECT_TRUE(view.IsBusy());
  std::thread([&] { PostMapMessage(&view, WM_MAP_IDLE); }).join();
  EXPECT_TRUE(WaitForScript(view, "!document.documentElement.classList.contains('loading')"));

  m_host.m_bModified = true;
  Eval(view, "window.__mark = 1");
  std::thread([&] { PostMapMessage(&view, WM_MAP_RELOAD); }).join();
  ASSERT_TRUE(WaitFor([&] { return m_host.m_nPlanningLoaded == 2; }));
  EXPECT_TRUE(WaitFor([&] { return MarkerCount() == 2; }));
  EXPECT_EQ(Js("typeof window.__mark"), "undefined");
  EXPECT_TRUE(m_host.m_bModified);
}

TEST_F(PageTest, F5InTheViewReloadsTheMap) {
  m_host.AddNode("A", 50.0, 8.0);
  CIEView& view = Open();
  Eval(view, "window.__mark = 1");
  view.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  QWidget* pTarget = view.focusProxy() ? view.focusProxy() : &view;
  pTarget->setFocus();
  QTest::keyClick(pTarget, Qt::Key_F5);
  ASSERT_TRUE(WaitFor([&] { return m_host.m_nPlanningLoaded == 2; }));
  EXPECT_EQ(Js("typeof window.__mark"), "undefined");
  EXPECT_TRUE(WaitFor([&] { return MarkerCount() == 1; }));
}

// A map service that accepts the connection and never answers.
TEST_F(PageTest, ProbeThatTimesOutReportsNotLoaded) {
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
  QList<QTcpSocket*> aHeld;
  QObject::connect(&server, &QTcpServer::newConnection, [&] {
    while (QTcpSocket* p = server.nextPendingConnection()) aHeld << p;
  });
  SetMapSourceOverride(QStringLiteral("online"));
  QSettings settings;
  settings.setValue("Settings/MapImageryUrl",
                    QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(server.serverPort()));
  m_pView = std::make_unique<CIEView>(EMapRole::kPlanning, &m_host);
  bool bReported = false, bLoaded = true;
  QObject::connect(m_pView.get(), &CIEView::PageLoadedChanged, [&](bool b) {
    bReported = true;
    bLoaded = b;
  });
  m_pView->show();
  EXPECT_TRUE(WaitFor([&] { return m_pView->ConnDialog() != nullptr || bReported; }, 5000));
  ASSERT_TRUE(WaitFor([&] { return bReported; }, 20000));
  EXPECT_FALSE(bLoaded);
  EXPECT_FALSE(CIEView::IsMapReady());
  EXPECT_FALSE(m_pView->IsPageLoaded());
  EXPECT_TRUE(WaitFor([&] { return m_pView->url().toString() == "about:blank"; }));
  // The dialog stays with its hint; Cancel once the browser is idle makes
  // the view destroy it.
  ASSERT_NE(m_pView->ConnDialog(), nullptr);
  EXPECT_TRUE(m_pView->ConnDialog()->isVisible());
  Pump(300);
  m_pView->ConnDialog()->CancelButton()->click();
  EXPECT_TRUE(WaitFor([&] { return m_pView->ConnDialog() == nullptr; }, 3000));
  settings.remove("Settings/MapImageryUrl");
}

TEST_F(PageTest, NoConnectionShowsTheMessageAndABlankPage) {
  SetMapSourceOverride(QStringLiteral("online"));
  SetMapConnectivityProbe([] { return false; });
  m_pView = std::make_unique<CIEView>(EMapRole::kPlanning, &m_host);
  m_pView->show();
  ASSERT_TRUE(WaitFor([&] { return !m_aMessages.isEmpty(); }, 5000));
  EXPECT_EQ(m_aMessages.front().toStdString(), LoadLocalisedString(std::string("IDS_NOINTERNET")));
  Pump(300);
  EXPECT_EQ(m_pView->url().toString(), "about:blank");
  EXPECT_FALSE(m_pView->IsPageLoaded());
  EXPECT_EQ(m_pView->ConnDialog(), nullptr);
}

TEST_F(PageTest, TheMapFollowsASmallWindowWithoutScrollBarsAndKeepsTheLegendInSight) {
  // The planning map of a 1024 x 700 main window.
  CIEView& view = Open();
  for (const QSize size : {QSize(760, 420), QSize(1000, 700), QSize(600, 330)}) {
    view.resize(size);
    EXPECT_TRUE(
        WaitForScript(view, QStringLiteral("window.innerWidth === %1 && window.innerHeight === %2")
                                .arg(size.width())
                                .arg(size.height())));
    Eval(view, "sizeMap()");
    // The page keeps its own scroll bars off and the map ends inside it.
    EXPECT_TRUE(WaitForScript(
        view,
        "document.body.style.overflowY === 'hidden' && document.body.style.overflowX === 'hidden' "
        "&& "
        "document.getElementById('map-canvas').getBoundingClientRect().bottom <= "
        "window.innerHeight && "
        "document.getElementById('map-canvas').getBoundingClientRect().right <= window.innerWidth"))
        << size.width() << " x " << size.height() << ": "
        << Js("document.body.style.overflowY + ' ' + "
              "JSON.stringify(document.getElementById('map-canvas').getBoundingClientRect())");
    EXPECT_TRUE(WaitForScript(
        view,
        "document.getElementById('legend').getBoundingClientRect().bottom <= window.innerHeight"))
        << size.width() << " x " << size.height();
  }
}

TEST_F(PageTest, ALargeNetworkPlacesOnlyTheMarkersInViewAndDotsWhenZoomedOut) {
  // 3,000 nodes on a grid of 0.3 x 0.3 degrees, every 100th a candidate.
  std::vector<double> aLat, aLng;
  std::vector<bool> aAgg;
  std::vector<std::string> aTitles;
  for (int i = 0; i < 3000; ++i) {
    aLat.push_back(50.0 + (i / 60) * 0.006);
    aLng.push_back(8.0 + (i % 60) * 0.005);
    aAgg.push_back(i % 100 == 0);
    aTitles.push_back("N" + std::to_string(i));
    m_host.AddNode(aTitles.back(), aLat.back(), aLng.back(), aAgg.back());
  }
  // The page places the network's markers once it has loaded.
  CIEView& view = Open();
  ASSERT_TRUE(WaitFor([&] { return MarkerCount() == 3000; }));
  // Fitted to all of them: far more than can be placed one by one.
  ASSERT_TRUE(WaitForScript(view, "map.showsMarkerDots()"));
  EXPECT_EQ(Js("document.querySelectorAll('.leaflet-marker-icon').length + ''"), "0");
  EXPECT_TRUE(WaitForScript(
      view, "document.querySelector('canvas.mw-marker-dots').style.display !== 'none'"));
  // Every marker keeps its title, position and flag while it is a dot.
  EXPECT_EQ(Js("markers[2999].getTitle()"), "N2999");
  EXPECT_EQ(Js("markers[100].aggregation + ''"), "true");

  // Selected in the tree: the map comes to the marker, close enough to
  // place the markers around it, and it bounces.
  view.AnimateMarker(Id(1234));
  ASSERT_TRUE(WaitForScript(view, "!map.showsMarkerDots() && markers[1234].getElement() !== null"));
  EXPECT_TRUE(
      WaitForScript(view, "map.getBounds()._b.contains(markers[1234].leaflet().getLatLng())"));
  EXPECT_TRUE(WaitForScript(view, "markers[1234].getElement().classList.contains('mw-bounce')"));
  const int nPlaced =
      Eval(view, "document.querySelectorAll('.leaflet-marker-icon').length").toInt();
  EXPECT_GT(nPlaced, 0);
  EXPECT_LE(nPlaced, 400);
  EXPECT_EQ(Js("markers[1234].getElement().title"), "N1234");

  // A placed marker drags as any other: the host gets its new position.
  Eval(view,
       "var p = markers[1234].getPosition(); markers[1234].setPosition(new mapsvc.LatLng(p.lat() + "
       "0.001, p.lng()));"
       "markers[1234].leaflet().fire('dragstart'); markers[1234].leaflet().fire('dragend');");
  EXPECT_TRUE(WaitFor([&] {
    return std::abs(m_host.m_network.Node(1234)->m_dLatitude - (aLat[1234] + 0.001)) < 1e-9;
  }));
  EXPECT_DOUBLE_EQ(m_host.m_network.Node(1233)->m_dLatitude, aLat[1233]);

  // Deleting them all leaves no dots and no markers.
  view.DeleteAllMarkers();
  EXPECT_TRUE(WaitForScript(view, "markers.length === 0 && !map.showsMarkerDots()"));
  EXPECT_EQ(Js("document.querySelectorAll('.leaflet-marker-icon').length + ''"), "0");
}

TEST_F(PageTest, TheLabelsBoxShowsEveryNodeNameAsTextAndTheChoiceIsKept) {
  StoreMapLabelsShown(false);
  const std::string strEvil = "<b>Haus</b> \"7\"";
  m_host.AddNode("Pumpe Süd", 50.0, 8.0);
  m_host.AddNode(strEvil, 50.001, 8.001);
  CIEView& view = Open();
  ASSERT_TRUE(WaitFor([&] { return MarkerCount() == 2; }));
  // The box is named by its label, in the page's language.
  ASSERT_TRUE(WaitForScript(
      view, "document.getElementById('labelsToggle').labels[0].textContent === 'Node names'"));
  EXPECT_EQ(Js("document.getElementById('labelsToggle').checked + ''"), "false");
  EXPECT_EQ(Labels(), "");

  // The planner ticks it with the mouse: every name stands beside its
  // marker, as text.
  ClickAt(PagePoint(
      "(function(){var r = document.getElementById('labelsToggle').getBoundingClientRect();"
      "return {x: r.left + r.width / 2, y: r.top + r.height / 2};})()"));
  ASSERT_TRUE(WaitForScript(view, "document.querySelectorAll('.mw-label').length === 2"));
  EXPECT_EQ(Labels(), strEvil + "|Pumpe Süd");
  EXPECT_EQ(Eval(view, "document.querySelectorAll('.mw-label b').length").toInt(), 0);
  ASSERT_TRUE(WaitFor([] { return LoadMapLabelsShown(); }));
  // A renamed node's label follows its name.
  view.SetNodeTitle(Id(0), "Pumpe Nord");
  EXPECT_TRUE(WaitFor([&] { return Labels() == strEvil + "|Pumpe Nord"; }));

  // The next load of the map (here: a reload) starts with the labels shown.
  view.ReloadMap();
  ASSERT_TRUE(WaitFor([&] { return m_host.m_nPlanningLoaded == 2; }));
  ASSERT_TRUE(WaitFor([&] { return MarkerCount() == 2; }));
  EXPECT_TRUE(WaitForScript(view,
                            "document.getElementById('labelsToggle').checked &&"
                            " document.querySelectorAll('.mw-label').length === 2"));

  // Unticked: the labels go, and so does the choice.
  Eval(view, "document.getElementById('labelsToggle').click()");
  EXPECT_TRUE(WaitForScript(view, "document.querySelectorAll('.mw-label').length === 0"));
  EXPECT_TRUE(WaitFor([] { return !LoadMapLabelsShown(); }));
}

TEST_F(PageTest, TheSelectedNodeStaysMarkedUntilTheHostNamesAnotherOrNone) {
  // Markers 0, 1, 2 are the nodes A, C and E (B and D have no place).
  AddNodesWithImpossiblePositions();
  CIEView& view = Open();
  ASSERT_TRUE(WaitFor([&] { return MarkerCount() == 3; }));
  view.HighlightMarker(Id(2));
  ASSERT_TRUE(WaitFor([&] { return Highlighted() == "1"; }));
  EXPECT_TRUE(WaitForScript(view, "markers[1].getElement().classList.contains('mw-selected')"));
  // Longer than a bounce lasts.
  Pump(2000);
  EXPECT_EQ(Highlighted(), "1");
  view.HighlightMarker(Id(4));
  ASSERT_TRUE(WaitFor([&] { return Highlighted() == "2"; }));
  EXPECT_EQ(Eval(view, "document.querySelectorAll('.mw-selected').length").toInt(), 1);
  // A reload places the markers anew with the mark where it was.
  view.ReloadMap();
  ASSERT_TRUE(WaitFor([&] { return m_host.m_nPlanningLoaded == 2; }));
  ASSERT_TRUE(WaitFor([&] { return MarkerCount() == 3 && Highlighted() == "2"; }));
  // Removing a node before it keeps the mark on the same node.
  view.RemoveMarker(Id(0));
  m_host.m_network.RemoveNodeAt(0);
  ASSERT_TRUE(WaitFor([&] { return MarkerCount() == 2; }));
  EXPECT_EQ(Highlighted(), "1");
  view.HighlightMarker(Id(3));
  EXPECT_TRUE(WaitFor([&] { return Highlighted() == "1"; }));
  view.HighlightMarker(kNoNodeId);
  EXPECT_TRUE(WaitFor([&] { return Highlighted().empty(); }));
  EXPECT_EQ(Eval(view, "document.querySelectorAll('.mw-selected').length").toInt(), 0);
}

TEST_F(PageTest, AClickOnOpenGroundIsToldToTheHostAndAClickOnAMarkerIsNot) {
  m_host.AddNode("A", 50.0, 8.0);
  m_host.AddNode("B", 50.0005, 8.0005);
  CIEView& view = Open();
  ASSERT_TRUE(WaitFor([&] { return MarkerCount() == 2; }));
  ASSERT_TRUE(WaitForScript(view, "markers[0].getElement() !== null"));
  // Just above the icon's foot, on the picture.
  ClickAt(MarkerPoint(0) - QPoint(0, 10));
  ASSERT_TRUE(WaitFor([&] { return m_host.HasEvent("selected 0"); }));
  EXPECT_TRUE(WaitForHostCalls(view));
  EXPECT_FALSE(m_host.HasEvent("ground clicked"));
  // Beside the line between the two markers, far from both.
  ClickAt((MarkerPoint(0) + MarkerPoint(1)) / 2 + QPoint(-150, -100));
  EXPECT_TRUE(WaitFor([&] { return m_host.HasEvent("ground clicked"); }));
}

TEST_F(PageTest, ADotClickedSelectsItsNodeAndBringsItsMarkerClose) {
  // 3,000 nodes on a grid of 0.3 x 0.3 degrees: fitted to all of them the
  // map draws dots.
  for (int i = 0; i < 3000; ++i)
    m_host.AddNode("N" + std::to_string(i), 50.0 + static_cast<double>(i / 60) * 0.006,
                   8.0 + static_cast<double>(i % 60) * 0.005);
  CIEView& view = Open();
  ASSERT_TRUE(WaitFor([&] { return MarkerCount() == 3000; }));
  ASSERT_TRUE(WaitForScript(view, "map.showsMarkerDots()"));
  // The selected node is ringed among the dots.
  view.HighlightMarker(Id(1234));
  ASSERT_TRUE(WaitFor([&] { return Highlighted() == "1234"; }));
  EXPECT_TRUE(WaitForScript(
      view,
      "(function(){var c = document.querySelector('canvas.mw-marker-dots');"
      "var p = map.leaflet().latLngToContainerPoint(markers[1234].leaflet().getLatLng());"
      "var d = c.getContext('2d').getImageData(Math.round(p.x) + 9, Math.round(p.y), 1, 1).data;"
      "return d[0] < 60 && d[1] > 180 && d[2] > 200;})()"));

  // A real click on a dot two columns away: its node is selected and the map
  // comes close enough to show it as a marker (which drags as any other).
  const QPoint dot = MarkerPoint(1236);
  ClickAt(dot);
  ASSERT_TRUE(WaitFor([&] { return m_host.HasEvent("selected 1236"); }));
  EXPECT_TRUE(WaitForScript(view, "!map.showsMarkerDots() && markers[1236].getElement() !== null"));
  EXPECT_TRUE(
      WaitForScript(view, "map.getBounds()._b.contains(markers[1236].leaflet().getLatLng())"));
  EXPECT_TRUE(WaitForScript(view, "markers[1236].getDraggable()"));
  EXPECT_FALSE(m_host.HasEvent("ground clicked"));

  // Zoomed out again, a click beside the grid's south-west corner is a
  // click on the ground.
  Eval(view, "map.leaflet().setView(markers[0].leaflet().getLatLng(), 11, {animate: false})");
  ASSERT_TRUE(WaitForScript(view, "map.showsMarkerDots()"));
  ClickAt(MarkerPoint(0) + QPoint(-30, 30));
  ASSERT_TRUE(WaitFor([&] { return m_host.HasEvent("ground clicked"); }));
}

}  // namespace
}  // namespace mw::test
