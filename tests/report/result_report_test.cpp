// The result report: the PDF read back by an independent text extractor in
// both languages, and the map picture's colours.
#include "report/result_report.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QColor>
#include <QGuiApplication>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>

#include "engine/simulation.h"
#include "map/draw_links.h"
#include "model/network.h"
#include "model/projection.h"
#include "runs/build_input.h"
#include "runs/result_routes.h"
#include "text/string_store.h"

namespace mw {
namespace {

namespace fs = std::filesystem;

QGuiApplication& App() {
  static int s_nArgc = 1;
  static char s_szName[] = "mw_report_tests";
  static char* s_apArgv[] = {s_szName, nullptr};
  static QGuiApplication s_app(s_nArgc, s_apArgv);
  return s_app;
}

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The text of a PDF by poppler's pdftotext, table rows kept on one line.
std::string PdfText(const fs::path& pdf) {
  const fs::path txt = pdf.string() + ".txt";
  const std::string strCommand = "pdftotext -layout '" + pdf.string() + "' '" + txt.string() + "'";
  if (std::system(strCommand.c_str()) != 0) return {};
  return Slurp(txt);
}

int PdfPages(const fs::path& pdf) {
  const std::string strCommand = "pdfinfo '" + pdf.string() + "'";
  std::FILE* p = ::popen(strCommand.c_str(), "r");
  if (p == nullptr) return -1;
  char sz[256];
  int nPages = -1;
  while (std::fgets(sz, sizeof sz, p) != nullptr) std::sscanf(sz, "Pages: %d", &nPages);
  ::pclose(p);
  return nPages;
}

// Seven nodes in two rows 40 m apart with umlauts in their names; the two
// ends are candidates, so the run has two sets of size one.
std::unique_ptr<CNetwork> Town() {
  auto net = std::make_unique<CNetwork>();
  net->m_strName = "Mühlbach-Süd";
  net->m_nMaxAggNodes = 1;
  const char* const kNames[] = {"Brückenstraße 1", "Brückenstraße 3", "Gärtnerei", "Öhler",
                                "Schäferhof",      "Überweg",         "Zollhaus"};
  for (int i = 0; i < 7; ++i) {
    const double dEast = 40.0 * (i / 2);
    const double dNorth = 30.0 * (i % 2);
    const double dLat = 47.0 + dNorth / 111320.0;
    const double dLng = 8.0 + dEast / (111320.0 * std::cos(47.0 * std::numbers::pi / 180.0));
    const SWorldPoint w = LatLngToWorld(dLat, dLng);
    CNetworkNode* pNode = net->PlaceNode(i, dLat, dLng, w.x, w.y);
    pNode->m_strName = kNames[i];
    pNode->m_nSerial = 1000 + i;
    pNode->m_nBuildingType = i % kBuildingTypeCount;
    pNode->m_bAggregation = (i == 0 || i == 6);
  }
  return net;
}

class ResultReport : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    App();
    m_dir = fs::temp_directory_path() / ("mw_report_" + std::to_string(::getpid()));
    fs::create_directories(m_dir);
    m_pNetwork = Town();
    CNullEngineHost host;
    m_input.pNetwork = m_pNetwork.get();
    m_input.results = OrderResultRows(simulateNetwork(BuildSimulationInput(*m_pNetwork), host));
    m_input.ranks = ComputeResultRanks(m_input.results);
    ASSERT_EQ(m_input.results.n_rows, 2u) << "the fixture expects both sets accepted";
    FillPrecheckFromMetrics(m_input, m_input.results(0, kResultLinkMetrics));
    m_input.nCandidateSets = 2;
  }
  void TearDown() override {
    StringStore().SetLanguage("eng");
    fs::remove_all(m_dir);
  }

  fs::path m_dir;
  std::unique_ptr<CNetwork> m_pNetwork;
  SReportInput m_input;
};

std::string Name(const CNetwork& net, uint32_t n) {
  return net.Node(n)->m_strName;
}

TEST_P(ResultReport, PdfReadsBackInTheLanguage) {
  const bool bGerman = std::string(GetParam()) == "deu";
  StringStore().SetLanguage(GetParam());
  m_input.nRow = 1;
  const fs::path pdf = m_dir / (std::string(GetParam()) + ".pdf");
  WriteResultReport(m_input, pdf.string());
  const std::string text = PdfText(pdf);
  ASSERT_FALSE(text.empty()) << "pdftotext gave nothing";
  const int nPages = PdfPages(pdf);
  ASSERT_GE(nPages, 1);

  const auto has = [&](const std::string& s) { return text.find(s) != std::string::npos; };
  EXPECT_TRUE(has(bGerman ? "Ergebnisbericht" : "Result report")) << text;
  EXPECT_TRUE(has(bGerman ? "Netzwerk: Mühlbach-Süd, 7 Knoten" : "Network: Mühlbach-Süd, 7 nodes"))
      << text;
  EXPECT_TRUE(has(bGerman ? "Datenrate je Knoten" : "Data rate per node"));
  EXPECT_TRUE(has(bGerman ? "Vorprüfung" : "Pre-check"));
  EXPECT_TRUE(has(
      (bGerman ? "Minimaler Schnitt der guten Verbindungen: " : "Minimum cut of the good links: ") +
      std::to_string(m_input.minCut.size())))
      << text;
  EXPECT_TRUE(has(bGerman ? "Seite " + std::to_string(nPages) + " von " + std::to_string(nPages)
                          : "Page " + std::to_string(nPages) + " of " + std::to_string(nPages)))
      << text;

  // The ranked table: each row with its aggregation node's name.
  for (arma::uword r = 0; r < 2; ++r) {
    const uint32_t a = static_cast<uint32_t>(m_input.results(r, kResultApIndices)(0));
    EXPECT_TRUE(std::regex_search(
        text, std::regex("\\n\\s*" + std::to_string(r + 1) + "\\s+" + Name(*m_pNetwork, a))))
        << "row " << r + 1 << "\n"
        << text;
  }
  // The chosen row: a heading, a table line per hop that carries traffic
  // (sender, receiver, ..., flow) and a line per node with its hops.
  const arma::mat& f = m_input.results.LinkFlows(1);
  const arma::mat& m = m_input.results(1, kResultLinkMetrics);
  const uint32_t nAgg = static_cast<uint32_t>(m_input.results(1, kResultApIndices)(0));
  EXPECT_TRUE(has((bGerman ? "Ergebnis 2: " : "Result 2: ") + Name(*m_pNetwork, nAgg))) << text;
  const std::vector<int64_t> aParents = ResultParents(f);
  int nHops = 0;
  for (uint32_t t = 0; t < aParents.size(); ++t) {
    if (aParents[t] < 0) continue;
    ++nHops;
    const auto r = static_cast<uint32_t>(aParents[t]);
    char szFlow[32];
    std::snprintf(szFlow, sizeof szFlow, "%.0f", f(r, t));
    EXPECT_TRUE(
        std::regex_search(text, std::regex(Name(*m_pNetwork, t) + "\\s+" + Name(*m_pNetwork, r) +
                                           "\\s+\\S+\\s+" + szFlow + "\\s")))
        << Name(*m_pNetwork, t) << " -> " << Name(*m_pNetwork, r) << "\n"
        << text;
  }
  EXPECT_EQ(nHops, 6);  // every node but the aggregation node sends
  const char* const kTypes[2][5] = {
      {"Overground room", "Look-out basement", "Underground cellar", "External antenna",
       "Roof antenna"},
      {"Überbodenräume", "Tageslichtkeller", "Unterbodenkeller", "Außenantenne", "Dachantenne"}};
  for (uint32_t k = 0; k < 7; ++k) {
    const auto route = RouteOfNode(k, m, f, {nAgg});
    ASSERT_TRUE(route);
    const std::string strYes = k == nAgg ? (bGerman ? "ja" : "yes") : (bGerman ? "nein" : "no");
    EXPECT_TRUE(std::regex_search(
        text, std::regex(Name(*m_pNetwork, k) + "\\s+" + std::to_string(1000 + k) + "\\s+" +
                         kTypes[bGerman][k % 5] + "\\s+" + strYes + "\\s+" +
                         std::to_string(route->Hops()))))
        << Name(*m_pNetwork, k) << "\n"
        << text;
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, ResultReport, ::testing::Values("eng", "deu"));

TEST_F(ResultReport, RowOutOfRangeAndUnwritableFileAreErrors) {
  m_input.nRow = 2;
  EXPECT_THROW(WriteResultReport(m_input, (m_dir / "x.pdf").string()), CReportError);
  m_input.nRow = 0;
  EXPECT_THROW(WriteResultReport(m_input, (m_dir / "missing" / "x.pdf").string()), CReportError);
}

TEST_F(ResultReport, MapPictureDrawsLinksInTheirColoursAndMarksAggregationNodes) {
  // Two nodes of the town, one link between them in the worst colour: its
  // middle pixel has that colour, the aggregation node's centre is red, and
  // a row without traffic draws its good link grey.
  const arma::mat metrics = {{arma::datum::inf, 9.0}, {9.0, arma::datum::inf}};
  arma::mat flows(2, 2, arma::fill::zeros);
  flows(0, 1) = 100;
  auto net = std::make_unique<CNetwork>();
  for (int i = 0; i < 2; ++i) {
    const double dLat = 47.0, dLng = 8.0 + 0.001 * i;
    const SWorldPoint w = LatLngToWorld(dLat, dLng);
    net->PlaceNode(i, dLat, dLng, w.x, w.y)->m_strName = "N" + std::to_string(i);
  }
  const QImage img = DrawResultMap(*net, metrics, flows, {0}, 400, 301);
  // The two nodes lie on the horizontal line y = 150.5, so the thinnest
  // line covers the whole pixel row 150.
  const QColor mid = img.pixelColor(200, 150);
  EXPECT_EQ(mid.name().toStdString(), QualityColour(9.0)) << mid.name().toStdString();
  int nRed = 0;
  for (int x = 0; x < 200; ++x) nRed += img.pixelColor(x, 150) == QColor(200, 30, 30) ? 1 : 0;
  EXPECT_GT(nRed, 5);  // the aggregation node on the left half

  const arma::mat good = {{arma::datum::inf, 1.2}, {1.2, arma::datum::inf}};
  const QImage grey = DrawResultMap(*net, good, arma::mat(2, 2, arma::fill::zeros), {0}, 400, 301);
  EXPECT_EQ(grey.pixelColor(200, 150).name().toStdString(), std::string("#c0c0c0"));
}

}  // namespace
}  // namespace mw
