// The page against a Nominatim-compatible geocoder served locally: placing a
// node at an address, the not-found message, the info window's street
// address, the identifying user agent and the spacing of requests. A page
// may also never navigate away from the program's own pages.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include "fake_host.h"
#include "map/ui/ie_view.h"
#include "map/ui/map_messages.h"
#include "map/ui/map_settings.h"
#include "page_driver.h"

namespace mw::test {
namespace {

// A tiny HTTP/1.1 server: /search and /reverse answer JSON, everything else
// 404. It records each request's path, user agent and arrival time. A
// request can be held up before the server takes it (as one held up on the
// way would be): it then arrives, and is answered, that much later.
class CFakeGeocoder : public QObject {
 public:
  struct SRequest {
    QString strPath;
    QString strQuery;
    QString strUserAgent;
    qint64 nArrivalMs;
  };
  CFakeGeocoder() {
    m_clock.start();
    m_server.listen(QHostAddress::LocalHost);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* p = m_server.nextPendingConnection()) {
        connect(p, &QTcpSocket::readyRead, this, [this, p] { Serve(p); });
        connect(p, &QTcpSocket::disconnected, p, &QObject::deleteLater);
      }
    });
  }
  QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
  QList<SRequest> m_aRequests;
  QList<int> m_aHoldUpMs;  // for the next requests in turn, in ms

 private:
  void Serve(QTcpSocket* p) {
    m_buffers[p] += p->readAll();
    if (!m_buffers[p].contains("\r\n\r\n")) return;
    const QByteArray req = m_buffers.take(p);
    const int nHoldUpMs = m_aHoldUpMs.isEmpty() ? 0 : m_aHoldUpMs.takeFirst();
    if (nHoldUpMs > 0) {
      QTimer::singleShot(nHoldUpMs, p, [this, p, req] { Answer(p, req); });
    } else {
      Answer(p, req);
    }
  }
  void Answer(QTcpSocket* p, const QByteArray& req) {
    const QList<QByteArray> lines = req.split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    const QUrl url(QString::fromLatin1(first.value(1)));
    SRequest r{url.path(), url.query(QUrl::FullyDecoded), QString(), m_clock.elapsed()};
    for (const QByteArray& l : lines)
      if (l.toLower().startsWith("user-agent:"))
        r.strUserAgent = QString::fromLatin1(l.mid(11).trimmed());

    QByteArray body;
    int nStatus = 200;
    const QUrlQuery q(url);
    if (r.strPath == "/search") {
      QJsonArray a;
      if (q.queryItemValue("q", QUrl::FullyDecoded) == "Berlin")
        a.append(QJsonObject{{"lat", "52.52"},
                             {"lon", "13.405"},
                             {"display_name", "Berlin, Deutschland"},
                             {"name", "Berlin"},
                             {"boundingbox", QJsonArray{"52.3", "52.7", "13.0", "13.8"}}});
      body = QJsonDocument(a).toJson(QJsonDocument::Compact);
    } else if (r.strPath == "/reverse") {
      body = QJsonDocument(QJsonObject{{"lat", "52.52"},
                                       {"lon", "13.405"},
                                       {"display_name",
                                        "1, Unter den Linden, Mitte, 10117, Berlin, Deutschland"},
                                       {"address", QJsonObject{{"house_number", "1"},
                                                               {"road", "Unter den Linden"},
                                                               {"suburb", "Mitte"},
                                                               {"postcode", "10117"},
                                                               {"city", "Berlin"},
                                                               {"country", "Deutschland"}}}})
                 .toJson(QJsonDocument::Compact);
    } else {
      nStatus = 404;
    }
    if (r.strPath == "/search" || r.strPath == "/reverse") m_aRequests << r;
    QByteArray resp = "HTTP/1.1 " + QByteArray::number(nStatus) +
                      (nStatus == 200 ? " OK" : " Not Found") +
                      "\r\nContent-Type: application/json\r\nAccess-Control-Allow-Origin: *\r\n"
                      "Connection: close\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\n\r\n" + body;
    p->write(resp);
    p->disconnectFromHost();
  }
  QTcpServer m_server;
  QElapsedTimer m_clock;
  QHash<QTcpSocket*, QByteArray> m_buffers;
};

class GeocoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMapMessageHandler([this](QWidget*, const QString& s) { m_aMessages << s; });
    SetMapConnectivityProbe([] { return true; });
    SetMapSourceOverride(QStringLiteral("online"));
    QSettings settings;
    settings.setValue("Settings/MapImageryUrl", m_geocoder.Base() + "/tiles/{z}/{x}/{y}.png");
    settings.setValue("Settings/MapLabelsUrl", QString());
    settings.setValue("Settings/MapGeocoderUrl", m_geocoder.Base() + "/");
    settings.setValue("Settings/MapMaxZoom", 17);
    m_pView = std::make_unique<CIEView>(EMapRole::kPlanning, &m_host);
    m_pView->resize(1000, 700);
    m_pView->show();
    ASSERT_TRUE(WaitFor([&] { return m_pView->IsPageLoaded(); }));
    ASSERT_TRUE(WaitForScript(*m_pView, "bIsLoaded"));
  }
  void TearDown() override {
    m_pView.reset();
    QSettings().remove("Settings");
    SetMapMessageHandler({});
    SetMapConnectivityProbe({});
    SetMapSourceOverride(QString());
  }
  void Search(const QString& strAddress) {
    Eval(*m_pView,
         QStringLiteral("document.getElementById('address').value = %1;"
                        "document.getElementById('MarkerButton').click();")
             .arg(QString::fromUtf8(
                      QJsonDocument(QJsonArray{strAddress}).toJson(QJsonDocument::Compact))
                      .mid(1)
                      .chopped(1)));
  }

  CFakeGeocoder m_geocoder;
  CFakeHost m_host;
  QStringList m_aMessages;
  std::unique_ptr<CIEView> m_pView;
};

TEST_F(GeocoderTest, AddressPlacesNodeAndUnknownAddressIsReported) {
  Search("Berlin");
  ASSERT_TRUE(WaitFor([&] { return m_host.m_network.NodeCount() == 1; }));
  EXPECT_DOUBLE_EQ(m_host.m_network.Node(0)->m_dLatitude, 52.52);
  EXPECT_DOUBLE_EQ(m_host.m_network.Node(0)->m_dLongitude, 13.405);

  Search("Nowhere");
  ASSERT_TRUE(WaitFor([&] { return !m_aMessages.isEmpty(); }));
  EXPECT_TRUE(m_aMessages.front().startsWith("Nowhere could not be found"))
      << m_aMessages.front().toStdString();
  EXPECT_EQ(m_host.m_network.NodeCount(), 1u);

  // The info window shows the street-level address of the reverse answer.
  Eval(*m_pView, "markers[0].leaflet().fire('click')");
  ASSERT_TRUE(WaitForScript(*m_pView, "document.querySelector('.mw-info-text') !== null"));
  EXPECT_EQ(Eval(*m_pView, "document.querySelector('.mw-info-text').textContent")
                .toString()
                .toStdString(),
            "Name: Node_#0Address: Unter den Linden, Mitte, 10117 Berlin, Deutschland");

  ASSERT_EQ(m_geocoder.m_aRequests.size(), 3);
  EXPECT_EQ(m_geocoder.m_aRequests[2].strPath.toStdString(), "/reverse");
  for (int i = 0; i < m_geocoder.m_aRequests.size(); ++i) {
    EXPECT_TRUE(m_geocoder.m_aRequests[i].strUserAgent.startsWith("Meshwright/"))
        << m_geocoder.m_aRequests[i].strUserAgent.toStdString();
    // The public service's usage policy: at most one request per second.
    if (i > 0) {
      EXPECT_GE(m_geocoder.m_aRequests[i].nArrivalMs - m_geocoder.m_aRequests[i - 1].nArrivalMs,
                1000);
    }
  }
}

// The first request takes long to reach the service; the next one, asked for
// at once after the first answer, still arrives a second after it.
TEST_F(GeocoderTest, ARequestHeldUpOnTheWayDoesNotBringTheNextCloser) {
  m_geocoder.m_aHoldUpMs = {700};
  Search("Berlin");
  ASSERT_TRUE(WaitFor([&] { return m_host.m_network.NodeCount() == 1; }));
  Search("Nowhere");
  ASSERT_TRUE(WaitFor([&] { return !m_aMessages.isEmpty(); }));
  ASSERT_EQ(m_geocoder.m_aRequests.size(), 2);
  EXPECT_GE(m_geocoder.m_aRequests[1].nArrivalMs - m_geocoder.m_aRequests[0].nArrivalMs, 1000);
}

// Enter in the address field searches near what the map shows: the request
// prefers the map's current bounds, and the map is fitted to the place found.
TEST_F(GeocoderTest, SearchBoxPrefersTheShownAreaAndFitsThePlace) {
  const QString strBefore = Eval(*m_pView,
                                 "var b = map.getBounds()._b;"
                                 "[b.getWest(), b.getNorth(), b.getEast(), b.getSouth()].join(',')")
                                .toString();
  Eval(*m_pView,
       "var i = document.getElementById('address'); i.value = 'Berlin';"
       "i.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', bubbles: true}));");
  ASSERT_TRUE(WaitFor([&] { return m_geocoder.m_aRequests.size() == 1; }));
  const QUrlQuery q(m_geocoder.m_aRequests[0].strQuery);
  EXPECT_EQ(q.queryItemValue("viewbox", QUrl::FullyDecoded).toStdString(), strBefore.toStdString());
  EXPECT_TRUE(WaitForScript(
      *m_pView,
      "map.getBounds().getCenter().lat() > 52 && map.getBounds().getCenter().lat() < 53"));
  EXPECT_EQ(m_host.m_network.NodeCount(), 0u);  // a search places nothing
}

// Markers close together would be fitted beyond the imagery's depth; once the
// map is idle the zoom comes back to the service's maximum.
TEST_F(GeocoderTest, AddedMarkersNeverLeaveTheMapBeyondTheMaximumZoom) {
  ASSERT_TRUE(m_pView->AddMarkers({NewNodeId(), NewNodeId()}, {52.52, 52.52001}, {13.405, 13.40501},
                                  {false, false}, {"A", "B"}, true));
  ASSERT_TRUE(WaitForScript(*m_pView, "markers.length === 2"));
  EXPECT_TRUE(WaitForScript(*m_pView, "map.getZoom() === 17"));
  Pump(300);
  EXPECT_EQ(Eval(*m_pView, "map.getZoom()").toInt(), 17);
}

TEST_F(GeocoderTest, ThePageNeverLeavesTheProgramsOwnPages) {
  Eval(*m_pView, QStringLiteral("location.href = '%1/elsewhere.html'").arg(m_geocoder.Base()));
  Pump(1000);
  EXPECT_EQ(m_pView->url().scheme().toStdString(), "qrc");
  EXPECT_TRUE(Eval(*m_pView, "typeof bIsLoaded !== 'undefined' && bIsLoaded").toBool());
}

}  // namespace
}  // namespace mw::test
