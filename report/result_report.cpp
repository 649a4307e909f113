/*
 * Turns the results of a run into a paged PDF. WriteResultReport checks the input, has the chosen
 * row's map painted into an image, and registers it under the URL that the HTML from
 * BuildReportHtml refers to. A text document lays out that HTML, which is then drawn page by page
 * into a memory buffer; the bytes reach the file export once the PDF is complete. Picture and link
 * table both walk ResultLinkPairs for the same row. The language is read from the string store
 * while the text is built, so it should not change during a call.
 */
#include "report/result_report.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QColor>
#include <QDate>
#include <QFont>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <span>

#include "map/draw_links.h"
#include "model/archive.h"
#include "model/network.h"
#include "model/project_file.h"
#include "model/projection.h"
#include "runs/file_messages.h"
#include "runs/result_routes.h"
#include "text/qt/localised_text.h"
#include "text/string_store.h"

namespace mw {

namespace {

// A font that holds umlauts and the sharp s, installed with the program's
// packages; Qt falls back to another family where it is missing.
constexpr const char* kReportFontFamily = "DejaVu Sans";
constexpr int kMapWidthPx = 1600;
constexpr int kMapHeightPx = 1100;
constexpr const char* kMapResource = "mw-report://map.png";

QString Esc(const std::string& str) {
  return ToQ(str).toHtmlEscaped();
}

// Returns escaped text, so callers put it into the HTML as it is; SetNames below returns plain
// text that they must escape. An index outside the network shows as its number instead of being
// looked up.
QString NodeName(const CNetwork& network, uint32_t n) {
  return n < network.NodeCount() ? Esc(network.Node(n)->m_strName) : QString::number(n);
}

// Numbers in the report: at most three decimals, the language's separator.
QString Number(double d, int nDecimals = 3) {
  if (std::isnan(d)) return QStringLiteral("–");
  if (std::isinf(d)) return QStringLiteral("∞");
  const bool bGerman = StringStore().LanguageId() == kLangIdGerman;
  QLocale locale(bGerman ? QLocale::German : QLocale::English);
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  // With three decimals 2.500 becomes "2.5" and 3.000 becomes "3", in German with a comma. With
  // nDecimals 0 there is no decimal point, so the trimming is skipped and 10 keeps its zero.
  QString s = locale.toString(d, 'f', nDecimals);
  // Trailing zeros say nothing here.
  if (s.contains(locale.decimalPoint())) {
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    if (s.endsWith(locale.decimalPoint())) s.chop(locale.decimalPoint().size());
  }
  return s;
}

// The result cell holds the node indices of the set as doubles; they are turned back into integers
// here so that they can index the network and be compared with node numbers.
std::vector<uint32_t> SetOfRow(const SimulationResultSet& results, arma::uword r) {
  std::vector<uint32_t> a;
  for (const double d : results(r, kResultApIndices)) a.push_back(static_cast<uint32_t>(d));
  return a;
}

// Plain text (not escaped).
QString SetNames(const CNetwork& network, const std::vector<uint32_t>& aSet) {
  QStringList names;
  for (const uint32_t n : aSet) {
    names << (n < network.NodeCount() ? ToQ(network.Node(n)->m_strName) : QString::number(n));
  }
  return names.join(QStringLiteral(", "));
}

QString BuildingTypeText(int32_t nType) {
  // The position in this array is the building type, 0 to 4, so the order must not change. Other
  // values are shown as a bare number.
  static const char* const kKeys[] = {"IDS_WALL_LOW", "IDS_WALL_MIDDLE", "IDS_WALL_HIGH",
                                      "IDS_WALL_NOATTENUATION", "IDS_WALL_ROOF"};
  if (nType < 0 || nType >= static_cast<int32_t>(std::size(kKeys))) return QString::number(nType);
  return LocalisedText(kKeys[nType]);
}

// The content goes in as markup, so the caller escapes it. Both arguments are replaced in one
// pass, which keeps a "%1" inside a node name from being taken for a placeholder.
QString Cell(const QString& s, bool bRight = false) {
  return QStringLiteral("<td%1>%2</td>")
      .arg(bRight ? QStringLiteral(" align=\"right\"") : QString(), s);
}

QString HeaderRow(std::initializer_list<const char*> aKeys) {
  QString s = QStringLiteral("<tr>");
  for (const char* k : aKeys)
    s += QStringLiteral("<th align=\"left\">%1</th>").arg(LocalisedText(k).toHtmlEscaped());
  return s + QStringLiteral("</tr>");
}

const QString kTable = QStringLiteral(
    "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\" "
    "style=\"border-color:#999999\">");

// A node on the map page's world plane (zoom 0: 256 units).
QPointF WorldPixel(double dLatitude, double dLongitude) {
  const SWorldPoint w = LatLngToWorld(dLatitude, dLongitude);
  return {w.x, w.y};
}

}  // namespace

void FillPrecheckFromMetrics(SReportInput& input, const arma::mat& linkMetrics) {
  // Cleared first so that figures of an earlier row do not stay behind when the matrix has fewer
  // than two rows and nothing is computed.
  input.minCut.clear();
  input.weakNodes.clear();
  if (linkMetrics.n_rows < 2) return;
  input.minCut = MinimumCut(linkMetrics);
  // Needs the cut from the line above, since its size is passed on as the measure for weak nodes.
  input.weakNodes = WeakNodes(linkMetrics, input.minCut.size());
}

QImage DrawResultMap(const CNetwork& network, const arma::mat& linkMetrics,
                     const arma::mat& linkFlows, const std::vector<uint32_t>& apSet, int nWidth,
                     int nHeight) {
  QImage img(nWidth, nHeight, QImage::Format_RGB32);
  img.fill(QColor(236, 236, 230));
  const size_t n = network.NodeCount();
  std::vector<QPointF> aWorld(n);
  // The extremes start reversed so that the first node sets all four. Without nodes they stay
  // meaningless, which is why the function returns the plain ground before using them.
  double dMinX = 1e300, dMinY = 1e300, dMaxX = -1e300, dMaxY = -1e300;
  for (size_t i = 0; i < n; ++i) {
    aWorld[i] = WorldPixel(network.Node(i)->m_dLatitude, network.Node(i)->m_dLongitude);
    dMinX = std::min(dMinX, aWorld[i].x());
    dMaxX = std::max(dMaxX, aWorld[i].x());
    dMinY = std::min(dMinY, aWorld[i].y());
    dMaxY = std::max(dMaxY, aWorld[i].y());
  }
  if (n == 0) return img;
  // The deepest whole zoom level at which the nodes fit with a margin, as
  // the map fits a result's box; at most 19, the imagery's deepest level.
  const double dMargin = 60.0;
  // For a picture 1600 px wide, 1480 px remain between the margins. Nodes spread over 0.01 world
  // units need about 2621 px at zoom 18 and 1311 px at zoom 17, so 17 is taken if the height fits
  // as well. A single node has no extent and stays at 19.
  int nZoom = 19;
  while (nZoom > 0 && ((dMaxX - dMinX) * std::ldexp(1.0, nZoom) > nWidth - 2 * dMargin ||
                       (dMaxY - dMinY) * std::ldexp(1.0, nZoom) > nHeight - 2 * dMargin)) {
    --nZoom;
  }
  const double dScale = std::ldexp(1.0, nZoom);
  // Moves the centre of the nodes' bounding box to the centre of the picture. It is also where the
  // world's origin lies in picture pixels, which the grid below relies on.
  const QPointF offset(nWidth / 2.0 - (dMinX + dMaxX) / 2.0 * dScale,
                       nHeight / 2.0 - (dMinY + dMaxY) / 2.0 * dScale);
  auto toPicture = [&](const QPointF& w) {
    return QPointF(w.x() * dScale, w.y() * dScale) + offset;
  };

  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // The offline grid: a line every 32 px of the tile grid, tile borders darker.
  for (int nStep : {32, 256}) {
    p.setPen(QPen(nStep == 32 ? QColor(212, 212, 204) : QColor(170, 170, 160), 1.0));
    // The remainder keeps the sign of the offset: -100 with step 32 gives -4, so lines fall at -4,
    // 28, 60 and so on. The grid therefore stays tied to the tile coordinates wherever the nodes
    // lie.
    const double dX0 = std::fmod(offset.x(), nStep);
    const double dY0 = std::fmod(offset.y(), nStep);
    for (double x = dX0; x < nWidth; x += nStep) p.drawLine(QPointF(x, 0), QPointF(x, nHeight));
    for (double y = dY0; y < nHeight; y += nStep) p.drawLine(QPointF(0, y), QPointF(nWidth, y));
  }

  const CQXDrawLinkArray aLinks = BuildResultLinks(linkMetrics, linkFlows, network);
  // Entry i here must describe the same link as aLinks[i]; the drawing loop takes the colour and
  // weight from one and the end nodes from the other. Both are therefore built from the same two
  // matrices.
  const auto aPairs = ResultLinkPairs(linkMetrics, linkFlows);
  // Grey links underneath coloured ones, as the map's tiles draw them.
  std::vector<size_t> aOrder(aLinks.GetSize());
  for (size_t i = 0; i < aOrder.size(); ++i) aOrder[i] = i;
  // Sorts indices rather than the links, so that the two parallel lists stay matched. The key is
  // the green part of the colour, lowest first; links with equal green keep their order.
  std::stable_sort(aOrder.begin(), aOrder.end(), [&](size_t a, size_t b) {
    return QColor(ToQ(aLinks[a].strokeColor)).green() < QColor(ToQ(aLinks[b].strokeColor)).green();
  });
  for (const size_t i : aOrder) {
    const _tagDrawLink& l = aLinks[i];
    // Lines of the map's colours; a dark edge keeps the yellow-green
    // classes visible on the light ground.
    const QPointF a = toPicture(aWorld[aPairs[i].first]);
    const QPointF b = toPicture(aWorld[aPairs[i].second]);
    // The weight is capped at 12 before scaling, so a line is at most 18 px wide. The dark line
    // below it is 2 px wider, which leaves a 1 px edge on each side.
    const double dWidth = std::min(l.strokeWeight, 12.0) * 1.5;
    p.setPen(QPen(QColor(90, 90, 90), dWidth + 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(a, b);
    p.setPen(QPen(QColor(ToQ(l.strokeColor)), dWidth, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(a, b);
  }
  QFont font(QString::fromLatin1(kReportFontFamily));
  font.setPixelSize(16);
  p.setFont(font);
  // Nodes are painted after the links so that line ends disappear under the circles.
  for (size_t i = 0; i < n; ++i) {
    const bool bAggregation = std::find(apSet.begin(), apSet.end(), i) != apSet.end();
    const QPointF c = toPicture(aWorld[i]);
    p.setPen(QPen(QColor(40, 40, 40), 2.0));
    p.setBrush(bAggregation ? QColor(200, 30, 30) : QColor(79, 172, 232));
    const double r = bAggregation ? 10.0 : 6.0;
    p.drawEllipse(c, r, r);
    // Up to 30 nodes all get their name; in larger networks only the aggregation nodes do, since
    // the labels would cover each other.
    if (bAggregation || n <= 30) {
      p.setPen(QColor(20, 20, 20));
      p.drawText(c + QPointF(r + 3.0, -r), ToQ(network.Node(i)->m_strName));
    }
  }
  return img;
}

QString BuildReportHtml(const SReportInput& in) {
  // The network must be set and, if there are rows, nRow must be one of them. WriteResultReport
  // checks both; a direct caller has to see to it, as nothing is checked here.
  const CNetwork& net = *in.pNetwork;
  QString h;
  h += QStringLiteral("<h1>%1</h1>").arg(LocalisedText("IDS_RPT_TITLE").toHtmlEscaped());
  h += QStringLiteral("<p>%1<br/>%2</p>")
           .arg(LocalisedFormat("IDS_RPT_NETWORK", net.m_strName,
                                static_cast<unsigned long long>(net.NodeCount()))
                    .toHtmlEscaped(),
                LocalisedFormat(
                    "IDS_RPT_DATE",
                    FromQ(QLocale(StringStore().LanguageId() == kLangIdGerman ? QLocale::German
                                                                              : QLocale::English)
                              .toString(QDate::currentDate(), QLocale::LongFormat)))
                    .toHtmlEscaped());

  h += QStringLiteral("<h2>%1</h2>").arg(LocalisedText("IDS_RPT_SETTINGS").toHtmlEscaped());
  h += kTable;
  auto settingRow = [&](const char* pszKey, const QString& value) {
    h += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>")
             .arg(LocalisedText(pszKey).toHtmlEscaped(), value);
  };
  settingRow("IDS_RPT_BAND",
             net.m_nBand == kBand869 ? QStringLiteral("869 MHz") : QStringLiteral("169 MHz"));
  settingRow("IDS_RPT_DATARATE", QStringLiteral("%1 bit/s").arg(net.m_nDataRate));
  settingRow("IDS_RPT_SETSIZES",
             QStringLiteral("%1 … %2").arg(net.m_nMinAggNodes).arg(net.m_nMaxAggNodes));
  // Zero means the number is not known, so the row is left out instead of showing 0.
  if (in.nCandidateSets > 0) settingRow("IDS_RPT_CANDSETS", QString::number(in.nCandidateSets));
  h += QStringLiteral("</table>");

  h += QStringLiteral("<h2>%1</h2>").arg(LocalisedText("IDS_RPT_PRECHECK").toHtmlEscaped());
  // The paragraph opened here is closed after the weak nodes below.
  h += QStringLiteral("<p>%1<br/>")
           .arg(LocalisedFormat("IDS_RPT_CUT", static_cast<unsigned long long>(in.minCut.size()),
                                static_cast<unsigned long long>(kRequiredCutSize))
                    .toHtmlEscaped());
  QStringList weak;
  // The names are escaped one by one here, so the joined list goes into the HTML unchanged.
  for (const uint32_t w : in.weakNodes) weak << NodeName(net, w);
  h += QStringLiteral("%1: %2</p>")
           .arg(LocalisedText("IDS_RPT_WEAK").toHtmlEscaped(),
                weak.isEmpty() ? LocalisedText("IDS_RPT_NONE") : weak.join(", "));

  h += QStringLiteral("<h2>%1</h2>").arg(LocalisedText("IDS_RPT_RESULTS").toHtmlEscaped());
  if (in.results.n_rows == 0) {
    h += QStringLiteral("<p>%1</p>").arg(LocalisedText("IDS_RPT_NORESULTS").toHtmlEscaped());
    if (!in.aRejectionSummary.empty()) {
      h += QStringLiteral("<ul>");
      for (const std::string& s : in.aRejectionSummary)
        h += QStringLiteral("<li>%1</li>").arg(Esc(s));
      h += QStringLiteral("</ul>");
    }
    // Everything further down reads row nRow, so an empty result has to end here.
    return h;
  }
  h += kTable +
       HeaderRow({"IDS_RPT_COL_NO", "IDS_RPT_COL_AGG", "IDS_RPT_COL_RANK", "IDS_RPT_COL_QUEUE"});
  // Rows are counted from 0 in the data and from 1 in the text. The chosen row gets a tinted
  // background, and a row beyond the end of the ranks shows a dash instead of reading past them.
  for (arma::uword r = 0; r < in.results.n_rows; ++r) {
    const QString strStyle =
        r == in.nRow ? QStringLiteral(" style=\"background-color:#e8f0ff\"") : QString();
    h += QStringLiteral("<tr%1>").arg(strStyle) + Cell(QString::number(r + 1), true) +
         Cell(SetNames(net, SetOfRow(in.results, r)).toHtmlEscaped()) +
         Cell(r < in.ranks.n_elem ? Number(in.ranks(r), 0) : QStringLiteral("–"), true) +
         Cell(Number(in.results(r, kResultFinalLongestQueue)(0)), true) + QStringLiteral("</tr>");
  }
  h += QStringLiteral("</table>");

  const arma::uword row = in.nRow;
  const std::vector<uint32_t> aSet = SetOfRow(in.results, row);
  const arma::mat& m = in.results(row, kResultLinkMetrics);
  const arma::mat& f = in.results.LinkFlows(row);
  h += QStringLiteral("<h2>%1</h2>")
           .arg(LocalisedFormat("IDS_RPT_ROW", static_cast<unsigned long long>(row + 1),
                                FromQ(SetNames(net, aSet)))
                    .toHtmlEscaped());
  // The picture is only named here. It appears if the document that takes this HTML holds an image
  // under the same URL, as WriteResultReport arranges.
  h += QStringLiteral("<p><img src=\"%1\" width=\"640\"/></p>")
           .arg(QString::fromLatin1(kMapResource));

  h += QStringLiteral("<h3>%1</h3>").arg(LocalisedText("IDS_RPT_LINKS").toHtmlEscaped());
  h += kTable + HeaderRow({"IDS_RPT_COL_FROM", "IDS_RPT_COL_TO", "IDS_RPT_COL_METRIC",
                           "IDS_RPT_COL_FLOW", "IDS_RPT_COL_COLOUR"});
  size_t nUnused = 0;
  for (const auto& [j, i] : ResultLinkPairs(m, f)) {
    // Good links without traffic are drawn grey on the map; the table
    // lists the links that carry the row's traffic and counts the others.
    if (!(f(i, j) > 0.0) && !(f(j, i) > 0.0)) {
      // The test is written as "not greater than zero" so that a NaN flow counts as no traffic
      // too.
      ++nUnused;
      continue;
    }
    // The sending node first: the flow runs from the transmitter t to r.
    const bool bForward = f(i, j) > 0.0;
    const uint32_t nFrom = bForward ? j : i;
    const uint32_t nTo = bForward ? i : j;
    // The flows of both directions are added, while the metric is the smaller of the two: 1.2 and
    // 1.5 give 1.2. Class number and colour follow from that same value, so the row cannot
    // contradict itself.
    const double dFlow = f(i, j) + f(j, i);
    const double dMetric = std::min(m(i, j), m(j, i));
    const QString strClass = QString::number(QualityColourIndex(dMetric) + 1);
    const QString strColour = ToQ(QualityColour(dMetric));
    h += QStringLiteral("<tr>") + Cell(NodeName(net, nFrom)) + Cell(NodeName(net, nTo)) +
         Cell(Number(dMetric), true) + Cell(Number(dFlow, 1), true) +
         Cell(QStringLiteral(
                  "<span style=\"background-color:%1\">&nbsp;&nbsp;&nbsp;&nbsp;</span> %2")
                  .arg(strColour, strClass)) +
         QStringLiteral("</tr>");
  }
  h += QStringLiteral("</table>");
  h += QStringLiteral("<p>%1</p>")
           .arg(LocalisedFormat("IDS_RPT_UNUSED_COUNT", static_cast<unsigned long long>(nUnused))
                    .toHtmlEscaped());

  h += QStringLiteral("<h3>%1</h3>").arg(LocalisedText("IDS_RPT_NODES").toHtmlEscaped());
  h += kTable + HeaderRow({"IDS_RPT_COL_NAME", "IDS_RPT_COL_SERIAL", "IDS_RPT_COL_BUILDING",
                           "IDS_RPT_COL_AGGNODE", "IDS_RPT_COL_HOPS"});
  for (size_t k = 0; k < net.NodeCount(); ++k) {
    const CNetworkNode& node = *net.Node(k);
    const auto nNode = static_cast<uint32_t>(k);
    const bool bInSet = std::find(aSet.begin(), aSet.end(), nNode) != aSet.end();
    QString strHops;
    // A node outside the set also names the last node of its path, as in "3 (Name)". For a member
    // of the set the hop count stands alone, and a node without a route gets the "no path" text.
    if (const auto route = RouteOfNode(nNode, m, f, aSet)) {
      strHops = QString::number(route->Hops());
      if (!bInSet) strHops += QStringLiteral(" (%1)").arg(NodeName(net, route->aPath.back()));
    } else {
      strHops = LocalisedText("IDS_RPT_NOPATH").toHtmlEscaped();
    }
    h += QStringLiteral("<tr>") + Cell(Esc(node.m_strName)) +
         Cell(QString::number(static_cast<uint32_t>(node.m_nSerial)), true) +
         Cell(BuildingTypeText(node.m_nBuildingType).toHtmlEscaped()) +
         Cell(LocalisedText(bInSet ? "IDS_RPT_YES" : "IDS_RPT_NO").toHtmlEscaped()) +
         Cell(strHops) + QStringLiteral("</tr>");
  }
  h += QStringLiteral("</table>");
  return h;
}

void WriteResultReport(const SReportInput& in, const std::string& strPath) {
  if (in.pNetwork == nullptr) throw CReportError("no network to report on");
  // Checked before any row is read. Without rows nRow has no meaning and is not tested, as the
  // report then only says that there are no results. The message counts from 1 like the report.
  if (in.results.n_rows > 0 && in.nRow >= in.results.n_rows) {
    throw CReportError("row " + std::to_string(in.nRow + 1) + " does not exist: the results have " +
                       std::to_string(in.results.n_rows) + " rows");
  }
  QTextDocument doc;
  QFont font(QString::fromLatin1(kReportFontFamily));
  font.setPointSizeF(9.0);
  doc.setDefaultFont(font);
  // Font and style sheet have to be set before setHtml, because a default style sheet does not
  // affect content that is already in the document.
  doc.setDefaultStyleSheet(
      QStringLiteral("h1 { font-size: 18pt; } h2 { font-size: 13pt; } h3 { font-size: 11pt; }"
                     " th { background-color: #eeeeee; }"));
  if (in.results.n_rows > 0) {
    doc.addResource(QTextDocument::ImageResource, QUrl(QString::fromLatin1(kMapResource)),
                    DrawResultMap(*in.pNetwork, in.results(in.nRow, kResultLinkMetrics),
                                  in.results.LinkFlows(in.nRow), SetOfRow(in.results, in.nRow),
                                  kMapWidthPx, kMapHeightPx));
  }
  doc.setHtml(BuildReportHtml(in));

  // The PDF is made in memory and written as the other exports are: under
  // the path's own bytes (a name that is not UTF-8 included), atomically (a
  // failure keeps the earlier file), and never over a project or results
  // file.
  QBuffer pdf;
  pdf.open(QIODevice::WriteOnly);
  // The buffer is declared before the writer and the writer before the painter, so each outlives
  // what uses it, even when an exception leaves the function.
  QPdfWriter writer(&pdf);
  // Page size, margins and resolution are fixed before the painter begins, so that they hold from
  // the first page on and the page rectangle below can be computed from them.
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setPageMargins(QMarginsF(18, 15, 18, 18), QPageLayout::Millimeter);
  writer.setResolution(150);
  writer.setCreator(QStringLiteral("Meshwright"));
  writer.setTitle(LocalisedText("IDS_RPT_TITLE"));
  QPainter painter;
  if (!painter.begin(&writer)) throw CReportError("\"" + strPath + "\" cannot be written");
  // The area inside the margins, about 1027 by 1559 px for A4 at 150 dpi. The painter's origin is
  // its top left corner, so body and footer are placed from 0, 0.
  const QRectF page = writer.pageLayout().paintRectPixels(writer.resolution());
  const double dFooter = writer.resolution() * 0.35;  // room for the page line, ~9 mm
  const QRectF body(0, 0, page.width(), page.height() - dFooter);
  // Lay the text out for the paint device: the document works in its
  // logical pixels, scaled here to the writer's resolution.
  const double dScale = writer.resolution() / 96.0;
  // Splits the text into pages; the page count is valid only after this.
  doc.setPageSize(QSizeF(body.width() / dScale, body.height() / dScale));
  const int nPages = std::max(1, doc.pageCount());
  const QString strDate =
      QLocale(StringStore().LanguageId() == kLangIdGerman ? QLocale::German : QLocale::English)
          .toString(QDate::currentDate(), QLocale::ShortFormat);
  QFont footerFont = font;
  footerFont.setPointSizeF(8.0);
  for (int k = 0; k < nPages; ++k) {
    // Beginning to paint has already opened the first page; a new page there would leave it blank.
    if (k > 0) writer.newPage();
    painter.save();
    painter.scale(dScale, dScale);
    // The document stacks its pages in one tall strip. Page k starts at k times the page height,
    // about 964 logical pixels, so for k = 2 the strip is moved up by about 1928.
    const QRectF clip(0, k * doc.pageSize().height(), doc.pageSize().width(),
                      doc.pageSize().height());
    painter.translate(0, -clip.top());
    QAbstractTextDocumentLayout::PaintContext ctx;
    // Tells the layout which part to draw; the painter's own clip then cuts off what reaches over
    // the page's edge.
    ctx.clip = clip;
    painter.setClipRect(clip);
    doc.documentLayout()->draw(&painter, ctx);
    // Drops scale, shift and clip again. The footer is measured in writer pixels and lies below
    // the body, where the clip would hide it.
    painter.restore();
    painter.setFont(footerFont);
    painter.setPen(QColor(80, 80, 80));
    // Uses the lower 70 percent of the reserved strip; the rest stays as a gap below the text.
    const QRectF footer(0, page.height() - dFooter * 0.7, page.width(), dFooter * 0.7);
    painter.drawText(footer, Qt::AlignLeft | Qt::AlignVCenter,
                     ToQ(in.pNetwork->m_strName) + QStringLiteral(" · ") + strDate);
    painter.drawText(footer, Qt::AlignRight | Qt::AlignVCenter,
                     LocalisedFormat("IDS_RPT_PAGE", k + 1, nPages));
  }
  // Ending the painter completes the PDF in the buffer, so the bytes may be read only after this.
  if (!painter.end()) throw CReportError("\"" + strPath + "\" cannot be written");
  const QByteArray& bytes = pdf.data();
  try {
    // The span only points into the buffer, which lives until the function returns.
    WriteTextExportFile(strPath, std::span(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                           static_cast<size_t>(bytes.size())));
  } catch (const CArchiveException& e) {
    // Translated so that callers get the same exception type as for the other failures, with a
    // text that names the path.
    throw CReportError(ProjectFileErrorText(strPath, e));
  }
}

}  // namespace mw
