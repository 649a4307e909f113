// meshwright-guide-shots: makes the quick start guide's pictures from the
// running program. It starts Meshwright with the offline map on a town made
// by gen_town, works through the three steps as a planner would (network
// configuration, simulation, network analysis), grabs the main window after
// each and draws callouts with texts from the string database, in English
// and in German. It also draws the guide's logo.
//
//   meshwright-guide-shots --out DIR [--require TITLE_KEY]...
//
// Controls are found by object name or accessible name, never by position.
// A control that a step annotates and cannot be found ends the program with
// a message naming it and exit code 1, and so does a missing navigation
// category named with --require (by the key of its title), so a renamed
// control or a removed panel shows up as a failed test instead of a
// silently outdated picture. A step whose category is not required and not
// there shows the main window with the step's title.
#include <unistd.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QWebEnginePage>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include "controls/nav_bar.h"
#include "map/ui/ie_view.h"
#include "map/ui/map_settings.h"
#include "model/network.h"
#include "panels/networks_bar.h"
#include "panels/ui_text.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/meshwright_app.h"
#include "shell/ui/scripted_dialogs.h"
#include "shell/ui/simulation_side.h"
#include "shell/ui/tab_views.h"

namespace mw {
namespace {

// The pictures have the proportions of the guide's picture area.
constexpr int kShotWidth = 1436;
constexpr int kShotHeight = 888;
const QColor kCalloutRed(153, 0, 0);
constexpr int kBadgeLift = 13;

std::vector<QString> g_aRequired;  // title keys of categories that must exist
int g_nFailures = 0;

void Fail(const QString& strWhat) {
  std::fprintf(stderr, "meshwright-guide-shots: %s\n", FromQ(strWhat).c_str());
  ++g_nFailures;
}

bool WaitFor(const std::function<bool()>& fnDone, int nMs) {
  QElapsedTimer clock;
  clock.start();
  while (!fnDone()) {
    if (clock.elapsed() > nMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  return true;
}

void Settle(int nMs) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < nMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

QString AccessibleName(QWidget* pWidget) {
  if (!pWidget->accessibleName().isEmpty()) return pWidget->accessibleName();
  if (QAccessibleInterface* pIface = QAccessible::queryAccessibleInterface(pWidget)) {
    return pIface->text(QAccessible::Name);
  }
  return {};
}

// A visible child of pRoot with the object name or the accessible name
// (caption, or the text of its label).
QWidget* FindControl(QWidget* pRoot, const QString& strName) {
  if (pRoot == nullptr) return nullptr;
  const QList<QWidget*> aAll = pRoot->findChildren<QWidget*>();
  for (QWidget* p : aAll) {
    if (p->isVisible() && p->objectName() == strName) return p;
  }
  const QString strPlain = QString(strName).remove(QLatin1Char('&'));
  for (QWidget* p : aAll) {
    if (p->isVisible() && AccessibleName(p).remove(QLatin1Char('&')) == strPlain) return p;
  }
  return nullptr;
}

// The category of the navigation bar titled with the key's text; -1 when
// the bar has none.
int FindCategory(CMainFrame* pFrame, const char* pszTitleKey) {
  CMyOutlookBar* pBar = pFrame->NavigationBar();
  const QString strTitle = LocalisedText(pszTitleKey);
  for (int i = 0; i < pBar->CategoryCount(); ++i) {
    if (pBar->CategoryTitle(i) == strTitle) return i;
  }
  return -1;
}

QRect RectIn(CMainFrame* pFrame, QWidget* pWidget) {
  return QRect(pWidget->mapTo(pFrame, QPoint(0, 0)), pWidget->size());
}

// Container pixels of the planning map's markers, in frame coordinates.
std::vector<QPoint> MarkerPoints(CMainFrame* pFrame, CIEView* pView) {
  std::vector<QPoint> aPoints;
  if (pView == nullptr) return aPoints;
  bool bDone = false;
  const QString strScript = QStringLiteral(
      "(function(){var c=map.leaflet().getContainer().getBoundingClientRect();"
      "return JSON.stringify(markers.map(function(m){var p=map.leaflet().latLngToContainerPoint("
      "m.leaflet().getLatLng());return [p.x+c.left,p.y+c.top];}));})()");
  pView->page()->runJavaScript(strScript, [&](const QVariant& result) {
    const QJsonArray aAll = QJsonDocument::fromJson(result.toString().toUtf8()).array();
    for (const auto& value : aAll) {
      const QJsonArray xy = value.toArray();
      // The badge stands above its point; the callout aims at its middle.
      aPoints.push_back(
          pView->mapTo(pFrame, QPoint(xy.at(0).toInt(), xy.at(1).toInt() - kBadgeLift)));
    }
    bDone = true;
  });
  WaitFor([&] { return bDone; }, 10000);
  return aPoints;
}

// Zooms the map so that every marker is in view with a margin, as a
// planner would before looking at the town.
void FitMapToMarkers(CIEView* pView) {
  if (pView == nullptr) return;
  bool bDone = false;
  pView->page()->runJavaScript(
      QStringLiteral(
          "(function(){if(!markers.length)return 0;var b=L.latLngBounds(markers.map(function(m){"
          "return m.leaflet().getLatLng();}));var l=map.leaflet();l.options.zoomSnap=0.25;"
          "l.fitBounds(b,{paddingTopLeft:[60,140],paddingBottomRight:[260,90],animate:false});"
          "return 1;})()"),
      [&](const QVariant&) { bDone = true; });
  WaitFor([&] { return bDone; }, 10000);
  Settle(800);  // the tiles of the new zoom
}

// A point at the right end of a button, where the arrow covers no text.
QPoint ButtonEnd(CMainFrame* pFrame, QWidget* pButton) {
  const QRect r = RectIn(pFrame, pButton);
  return QPoint(r.right() - 14, r.center().y());
}

// The middle of row 0, column nColumn of a list, in frame coordinates.
QPoint FirstRow(CMainFrame* pFrame, QAbstractItemView* pList, int nColumn) {
  const QRect r = pList->visualRect(pList->model()->index(0, nColumn));
  return pList->viewport()->mapTo(pFrame, r.center());
}

// One callout: a text box with an arrow to what it explains.
struct SCallout {
  QString m_strText;
  QPoint m_target;
  QPointF m_box;  // the box's centre as fractions of the picture
};

void DrawCallouts(QImage& image, const QString& strTitle, const std::vector<SCallout>& aCallouts) {
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(19);
  font.setBold(true);
  // The step's title across the top right of the map.
  {
    QFont title = font;
    title.setPixelSize(26);
    painter.setFont(title);
    const QFontMetrics fm(title);
    const QRect box(image.width() - fm.horizontalAdvance(strTitle) - 60, 64,
                    fm.horizontalAdvance(strTitle) + 40, fm.height() + 18);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(153, 0, 0, 235));
    painter.drawRoundedRect(box, 8, 8);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, strTitle);
  }
  painter.setFont(font);
  const QFontMetrics fm(font);
  for (const SCallout& callout : aCallouts) {
    const QRect textRect =
        fm.boundingRect(QRect(0, 0, 330, 400), Qt::TextWordWrap, callout.m_strText);
    QRect box(0, 0, textRect.width() + 28, textRect.height() + 20);
    box.moveCenter(QPoint(static_cast<int>(callout.m_box.x() * image.width()),
                          static_cast<int>(callout.m_box.y() * image.height())));
    // The arrow leaves the box at the edge that faces the target.
    const QPointF from = box.center();
    const QPointF to = callout.m_target;
    QLineF line(from, to);
    const QRectF r = box;
    QPointF start = from;
    for (const QLineF& edge :
         {QLineF(r.topLeft(), r.topRight()), QLineF(r.topRight(), r.bottomRight()),
          QLineF(r.bottomRight(), r.bottomLeft()), QLineF(r.bottomLeft(), r.topLeft())}) {
      QPointF hit;
      if (line.intersects(edge, &hit) == QLineF::BoundedIntersection) start = hit;
    }
    painter.setPen(QPen(kCalloutRed, 4, Qt::SolidLine, Qt::RoundCap));
    const QLineF shaft(start, to);
    if (shaft.length() > 24) {
      QLineF head = shaft;
      head.setLength(shaft.length() - 14);
      painter.drawLine(QLineF(start, head.p2()));
      const double dAngle = std::atan2(to.y() - start.y(), to.x() - start.x());
      const QPointF tip = to - QPointF(std::cos(dAngle) * 6, std::sin(dAngle) * 6);
      QPolygonF arrow;
      arrow << tip << tip - QPointF(std::cos(dAngle - 0.45) * 20, std::sin(dAngle - 0.45) * 20)
            << tip - QPointF(std::cos(dAngle + 0.45) * 20, std::sin(dAngle + 0.45) * 20);
      painter.setBrush(kCalloutRed);
      painter.drawPolygon(arrow);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kCalloutRed, 3));
    painter.drawEllipse(to, 13, 13);
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(QColor(153, 0, 0, 240));
    painter.drawRoundedRect(box, 10, 10);
    painter.setPen(Qt::white);
    painter.drawText(box.adjusted(14, 10, -14, -10), Qt::TextWordWrap | Qt::AlignCenter,
                     callout.m_strText);
  }
}

bool Save(const QImage& image, const QString& strPath) {
  if (!image.save(strPath, "PNG")) {
    Fail(QStringLiteral("cannot write ") + strPath);
    return false;
  }
  std::printf("%s\n", FromQ(strPath).c_str());
  return true;
}

QImage Grab(CMainFrame* pFrame) {
  Settle(400);
  return pFrame->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// ---------------------------------------------------------------------------
// The steps. Each returns the annotated picture, or a null image after Fail.

class CShots {
 public:
  CShots(CMeshwrightApp& app, QString strResults)
      : m_app(app), m_strResults(std::move(strResults)) {}

  QWidget* Need(QWidget* pRoot, const QString& strName, const char* pszWhat) {
    QWidget* p = FindControl(pRoot, strName);
    if (p == nullptr)
      Fail(QStringLiteral("%1: no control named \"%2\"").arg(QLatin1String(pszWhat), strName));
    return p;
  }

  CMainFrame* Frame() const { return m_app.MainFrame(); }

  CNetwork* Network() const { return Frame()->Document()->GetCurrentNetwork(); }

  int FirstAggregationNode() const {
    CNetwork* pNetwork = Network();
    for (size_t i = 0; pNetwork && i < pNetwork->NodeCount(); ++i) {
      if (pNetwork->Node(i)->m_bAggregation) return static_cast<int>(i);
    }
    return -1;
  }

  QImage Step1() {
    CMainFrame* pFrame = Frame();
    pFrame->ShowNavigationTab(0);
    CNetworksBar* pBar = pFrame->NetworksBar();
    const QAbstractItemModel* pModel = pBar->Tree()->model();
    const QModelIndex networkItem = pModel->index(0, 0, pBar->RootIndex());
    const int nAgg = FirstAggregationNode();
    if (!networkItem.isValid() || nAgg < 0 || nAgg >= pModel->rowCount(networkItem)) {
      Fail(QStringLiteral("step 1: the town has no aggregation node in the tree"));
      return {};
    }
    pBar->Tree()->clearSelection();
    pBar->Tree()->setCurrentIndex(pModel->index(nAgg, 0, networkItem));
    Settle(300);
    const std::vector<QPoint> aMarkers = MarkerPoints(pFrame, pFrame->PlanningMapView());
    QWidget* pTree = Need(pBar, ControlName(CNetworksBar::kTree), "step 1");
    QWidget* pNodeName = Need(pBar, ControlName(CNetworksBar::kNodeName), "step 1");
    QWidget* pAggregation = Need(pBar, ControlName(CNetworksBar::kAggregation), "step 1");
    if (static_cast<int>(aMarkers.size()) <= nAgg)
      Fail(QStringLiteral("step 1: the map shows no markers"));
    if (g_nFailures > 0) return {};
    QImage image = Grab(pFrame);
    const QRect mapRect = RectIn(pFrame, pFrame->PlanningMapView());
    std::vector<SCallout> aCallouts{
        {LocalisedText("IDS_GUIDE_TREE"),
         pTree->mapTo(pFrame, qobject_cast<QTreeView*>(pTree)->visualRect(networkItem).center() +
                                  QPoint(0, qobject_cast<QTreeView*>(pTree)->viewport()->y())),
         {0.33, 0.22}},
        {LocalisedText("IDS_GUIDE_NODEDATA"), RectIn(pFrame, pNodeName).center(), {0.36, 0.70}},
        {LocalisedText("IDS_GUIDE_AGGREGATION"), aMarkers[static_cast<size_t>(nAgg)], {0.72, 0.28}},
        {LocalisedText("IDS_GUIDE_PLACE"),
         mapRect.center() + QPoint(mapRect.width() / 4, mapRect.height() / 6),
         {0.64, 0.70}},
    };
    (void)pAggregation;
    // The node's customer data, where the metadata view is there.
    if (QTabBar* pTabs = pFrame->BottomView()->tabBar()) {
      for (int i = 0; i < pTabs->count(); ++i) {
        if (pTabs->tabText(i) == LocalisedText("IDS_METADATAITEM")) {
          aCallouts.push_back({LocalisedText("IDS_GUIDE_METADATA"),
                               RectIn(pFrame, pTabs).topLeft() + pTabs->tabRect(i).center(),
                               {0.52, 0.80}});
        }
      }
    }
    DrawCallouts(image, LocalisedText("IDS_GUIDE_STEP1"), aCallouts);
    return image;
  }

  QImage Step2() {
    CMainFrame* pFrame = Frame();
    const int nCategory = FindCategory(pFrame, "IDS_SIMULATIONBARTITLE");
    if (nCategory < 0)
      return MissingPanel("IDS_SIMULATIONBARTITLE", "IDS_GUIDE_STEP2", "IDS_GUIDE_SIMCATEGORY");
    pFrame->ShowNavigationTab(nCategory);
    QWidget* pPanel = pFrame->NavigationBar()->Page(nCategory);
    Settle(300);
    QWidget* pStart = Need(pPanel, LocalisedText("IDS_START_SIMULATION"), "step 2");
    if (pStart == nullptr) return {};
    if (auto* pButton = qobject_cast<QAbstractButton*>(pStart)) pButton->click();
    // The run starts (its rows are cleared), then gives its ranked rows. A
    // warning about the robustness is answered as a planner in a hurry
    // would: perform the simulation nevertheless.
    WaitFor(
        [&] { return pFrame->SimulationSide()->IsSimulationRunning() || ResultRows(pPanel) == 0; },
        5000);
    const bool bDone = WaitFor(
        [&] {
          if (QWidget* pGo = FindControl(pFrame, LocalisedText("IDS_WARNING_GO"))) {
            if (auto* pButton = qobject_cast<QAbstractButton*>(pGo)) pButton->click();
          }
          return ResultRows(pPanel) > 0 && !pFrame->SimulationSide()->IsSimulationRunning();
        },
        120000);
    if (!bDone) {
      Fail(QStringLiteral("step 2: the simulation gave no results"));
      return {};
    }
    pFrame->ShowNavigationTab(nCategory);
    Settle(1500);  // the best result's links are drawn on the map
    QAbstractItemView* pList = ResultList(pPanel);
    const std::vector<QPoint> aMarkers = MarkerPoints(pFrame, pFrame->PlanningMapView());
    QImage image = Grab(pFrame);
    const QRect mapRect = RectIn(pFrame, pFrame->PlanningMapView());
    // The best result's aggregation node, named in row 0 of the list.
    const int nBest = ResultAggregationNode(pList);
    if (pList == nullptr || nBest < 0 || nBest >= static_cast<int>(aMarkers.size())) {
      Fail(QStringLiteral("step 2: the best result names no node of the map"));
      return {};
    }
    std::vector<SCallout> aCallouts{
        {LocalisedText("IDS_GUIDE_START"), ButtonEnd(pFrame, pStart), {0.36, 0.20}},
        {LocalisedText("IDS_GUIDE_RESULTS"), FirstRow(pFrame, pList, 1), {0.36, 0.50}},
        {LocalisedText("IDS_GUIDE_BESTRESULT"), aMarkers[static_cast<size_t>(nBest)], {0.64, 0.85}},
    };
    (void)mapRect;
    DrawCallouts(image, LocalisedText("IDS_GUIDE_STEP2"), aCallouts);
    return image;
  }

  QImage Step3() {
    CMainFrame* pFrame = Frame();
    const int nCategory = FindCategory(pFrame, "IDS_RESULTSBARTITLE");
    if (nCategory < 0)
      return MissingPanel("IDS_RESULTSBARTITLE", "IDS_GUIDE_STEP3", "IDS_GUIDE_ANALYSISCATEGORY");
    pFrame->ShowNavigationTab(nCategory);
    QWidget* pPanel = pFrame->NavigationBar()->Page(nCategory);
    Settle(300);
    QWidget* pLoad = Need(pPanel, LocalisedText("IDS_LOADRESULTS"), "step 3");
    QWidget* pRoutes = Need(pPanel, LocalisedText("IDS_SHOWDAGS"), "step 3");
    if (pLoad == nullptr || pRoutes == nullptr) return {};
    // The results saved from the town, chosen in the file dialog.
    ScriptedDialogs(*pFrame).m_fnPromptAnalysisFile = [this](const QString&) {
      return std::optional<QString>(m_strResults);
    };
    if (auto* pButton = qobject_cast<QAbstractButton*>(pLoad)) pButton->click();
    CIEView* pMap = nullptr;
    const bool bShown = WaitFor(
        [&] {
          pMap = pFrame->AnalysisMapView();
          return pMap && pMap->IsPageLoaded() && !MarkerPoints(pFrame, pMap).empty() &&
                 ResultRows(pPanel) > 0;
        },
        90000);
    if (!bShown) {
      Fail(QStringLiteral("step 3: the analysis map did not show the saved results"));
      return {};
    }
    FitMapToMarkers(pMap);
    Settle(1200);  // the links of row 0
    QAbstractItemView* pList = ResultList(pPanel);
    const std::vector<QPoint> aMarkers = MarkerPoints(pFrame, pMap);
    const int nBest = ResultAggregationNode(pList);
    QImage image = Grab(pFrame);
    std::vector<SCallout> aCallouts{
        {LocalisedText("IDS_GUIDE_LOADRESULTS"), ButtonEnd(pFrame, pLoad), {0.36, 0.30}},
        {LocalisedText("IDS_GUIDE_ANALYSISMAP"),
         nBest >= 0 && nBest < static_cast<int>(aMarkers.size())
             ? aMarkers[static_cast<size_t>(nBest)]
             : RectIn(pFrame, pMap).center(),
         {0.64, 0.85}},
    };
    (void)pRoutes;
    DrawCallouts(image, LocalisedText("IDS_GUIDE_STEP3"), aCallouts);
    return image;
  }

 private:
  // The node named first in column 1 of row 0 ("Node_#2, Node_#5").
  int ResultAggregationNode(QAbstractItemView* pList) const {
    if (pList == nullptr || pList->model()->rowCount() == 0) return -1;
    const QString strNames = pList->model()->index(0, 1).data().toString();
    const QString strFirst = strNames.split(QLatin1Char(',')).value(0).trimmed();
    CNetwork* pNetwork = Network();
    for (size_t i = 0; pNetwork && i < pNetwork->NodeCount(); ++i) {
      if (ToQ(pNetwork->Node(i)->m_strName) == strFirst) return static_cast<int>(i);
    }
    return -1;
  }

  static QAbstractItemView* ResultList(QWidget* pPanel) {
    for (QAbstractItemView* pView : pPanel->findChildren<QAbstractItemView*>()) {
      if (pView->isVisible() && pView->model() != nullptr) return pView;
    }
    return nullptr;
  }
  static int ResultRows(QWidget* pPanel) {
    QAbstractItemView* pView = ResultList(pPanel);
    return pView ? pView->model()->rowCount() : 0;
  }

  // A step whose panel the program does not have (yet): the picture shows
  // the main window with the step's title and the navigation bar, and the
  // program says so; with --check that is a failure.
  QImage MissingPanel(const char* pszCategory, const char* pszTitle, const char* pszCallout) {
    const QString strWhat =
        QStringLiteral("no navigation category \"%1\"").arg(LocalisedText(pszCategory));
    if (std::find(g_aRequired.begin(), g_aRequired.end(), QLatin1String(pszCategory)) !=
        g_aRequired.end()) {
      Fail(strWhat);
      return {};
    }
    std::fprintf(stderr, "meshwright-guide-shots: %s; the picture shows the main window\n",
                 FromQ(strWhat).c_str());
    CMainFrame* pFrame = Frame();
    pFrame->ShowNavigationTab(0);
    QImage image = Grab(pFrame);
    DrawCallouts(image, LocalisedText(pszTitle),
                 {{LocalisedText(pszCallout),
                   RectIn(pFrame, pFrame->NavigationBar()).center() + QPoint(0, 250),
                   {0.40, 0.80}}});
    return image;
  }

  CMeshwrightApp& m_app;
  QString m_strResults;  // the town's results file
};

// Our logo: a small mesh of nodes and links beside the name, 798 x 402.
QImage DrawLogo() {
  QImage logo(798, 402, QImage::Format_ARGB32);
  logo.fill(Qt::transparent);
  QPainter painter(&logo);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPointF aNodes[] = {{70, 230}, {150, 110}, {200, 300}, {290, 190},
                            {250, 60}, {360, 320}, {380, 90}};
  const int aLinks[][2] = {{0, 1}, {0, 2}, {1, 3}, {2, 3}, {1, 4},
                           {3, 4}, {3, 5}, {2, 5}, {3, 6}, {4, 6}};
  painter.setPen(QPen(QColor(143, 153, 162), 10, Qt::SolidLine, Qt::RoundCap));
  for (const auto& link : aLinks) painter.drawLine(aNodes[link[0]], aNodes[link[1]]);
  painter.setPen(QPen(Qt::white, 6));
  for (size_t i = 0; i < std::size(aNodes); ++i) {
    painter.setBrush(i == 3 ? kCalloutRed : QColor(60, 70, 80));
    painter.drawEllipse(aNodes[i], i == 3 ? 34 : 24, i == 3 ? 34 : 24);
  }
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(92);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(kCalloutRed);
  painter.drawText(QRect(430, 100, 368, 110), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("mesh"));
  painter.setPen(QColor(60, 70, 80));
  painter.drawText(QRect(430, 200, 368, 110), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("wright"));
  return logo;
}

int Run(const QString& strOut) {
  QTemporaryDir work;
  if (!work.isValid() || !QDir().mkpath(strOut)) {
    Fail(QStringLiteral("cannot create the folders"));
    return 1;
  }
  const QString strTown = work.filePath(QStringLiteral("town.mwp"));
  QProcess gen;
  gen.start(QStringLiteral(MW_GEN_TOWN),
            {strTown, QStringLiteral("--nodes"), QStringLiteral("12"),
             QStringLiteral("--candidates"), QStringLiteral("2"), QStringLiteral("--radius"),
             QStringLiteral("180"), QStringLiteral("--seed"), QStringLiteral("7"),
             QStringLiteral("--name"), QStringLiteral("Lindenau")});
  if (!gen.waitForFinished(60000) || gen.exitCode() != 0) {
    Fail(QStringLiteral("gen_town failed"));
    return 1;
  }
  // The results the analysis step loads, saved by the command-line companion.
  const QString strResults = work.filePath(QStringLiteral("town.mwr"));
  QProcess cli;
  cli.start(QStringLiteral(MW_CLI),
            {QStringLiteral("simulate"), strTown, QStringLiteral("--save-results"), strResults});
  if (!cli.waitForFinished(120000) || cli.exitCode() != 0 || !QFileInfo::exists(strResults)) {
    Fail(QStringLiteral("meshwright-cli simulate gave no results file: ") +
         QString::fromLocal8Bit(cli.readAllStandardError()));
    return 1;
  }
  {
    QSettings defaults(work.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat);
    defaults.setValue(QStringLiteral("Settings/InstallPath"), work.path());
    defaults.setValue(QStringLiteral("Settings/Lang"), QStringLiteral("eng"));
  }
  SStartupOptions options;
  options.m_strUserSettingsFile = work.filePath(QStringLiteral("user.ini"));
  options.m_strDefaultsFile = work.filePath(QStringLiteral("defaults.ini"));
  options.m_strDataFolderBase = work.filePath(QStringLiteral("data"));
  options.m_strMapSource = QStringLiteral("offline");
  options.m_strProjectPath = strTown;
  CMeshwrightApp app;
  app.SetMessageSink([](const QString& s) { Fail(QStringLiteral("the program said: ") + s); });
  if (!app.InitInstance(options)) return 1;
  CMainFrame* pFrame = app.MainFrame();
  pFrame->resize(kShotWidth, kShotHeight);
  // Dialogs that would wait for the planner are answered at once.
  ScriptedDialogs(*pFrame).m_fnAskSaveChanges = [](const QString&) {
    return IDocumentHost::EAnswer::kNo;
  };
  auto mapShown = [&] {
    return CIEView::IsMapReady() && !MarkerPoints(pFrame, pFrame->PlanningMapView()).empty();
  };
  if (!WaitFor([&] { return pFrame->Document()->Title() == "town.mwp" && mapShown(); }, 90000)) {
    Fail(QStringLiteral("the planning map did not show the town"));
    return 1;
  }
  FitMapToMarkers(pFrame->PlanningMapView());
  CShots shots(app, strResults);
  for (const QString& strLang : {QStringLiteral("eng"), QStringLiteral("deu")}) {
    if (app.LanguageCode() != strLang) {
      // Back to the planning map, whose page reloads in the new language.
      pFrame->ShowNavigationTab(0);
      pFrame->TopView()->setCurrentIndex(0);
      app.SetLanguage(strLang);
      Settle(500);
      if (!WaitFor(mapShown, 90000)) {
        Fail(QStringLiteral("the map did not come back after the language switch (title %1, ready "
                            "%2, markers %3)")
                 .arg(ToQ(pFrame->Document()->Title()))
                 .arg(CIEView::IsMapReady())
                 .arg(MarkerPoints(pFrame, pFrame->PlanningMapView()).size()));
        return 1;
      }
      FitMapToMarkers(pFrame->PlanningMapView());
    }
    using StepFn = QImage (CShots::*)();
    const StepFn aSteps[] = {&CShots::Step1, &CShots::Step2, &CShots::Step3};
    for (int i = 0; i < 3; ++i) {
      const QImage image = (shots.*aSteps[i])();
      if (image.isNull()) {
        if (g_nFailures == 0) Fail(QStringLiteral("step %1 made no picture").arg(i + 1));
        return 1;
      }
      Save(image, QStringLiteral("%1/step%2_%3.png").arg(strOut).arg(i + 1).arg(strLang));
    }
  }
  Save(DrawLogo(), strOut + QStringLiteral("/logo.png"));
  pFrame->hide();
  app.ExitInstance();
  return g_nFailures == 0 ? 0 : 1;
}

}  // namespace
}  // namespace mw

int main(int argc, char** argv) {
  QTemporaryDir home;
  mw::PrepareUnattendedRun(home.path());
  mw::CMeshwrightQtApp qtApp(argc, argv);
  QString strOut;
  const QStringList aArgs = QCoreApplication::arguments();
  for (int i = 1; i < aArgs.size(); ++i) {
    if (aArgs[i] == QStringLiteral("--out") && i + 1 < aArgs.size()) {
      strOut = aArgs[++i];
    } else if (aArgs[i] == QStringLiteral("--require") && i + 1 < aArgs.size()) {
      mw::g_aRequired.push_back(aArgs[++i]);
    } else {
      strOut.clear();
      break;
    }
  }
  if (strOut.isEmpty()) {
    std::fprintf(stderr, "usage: meshwright-guide-shots --out DIR [--require TITLE_KEY]...\n");
    return 2;
  }
  return mw::Run(strOut);
}
