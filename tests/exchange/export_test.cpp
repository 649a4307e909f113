// GeoJSON, KML and CSV exports of a network and a result, read back by GDAL
// (ogrinfo, ogr2ogr) and, for the node table, by the node importer.
#include "exchange/export.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/node_csv.h"
#include "exchange/text.h"
#include "model/network.h"
#include "model/project_file.h"
#include "ogr_reader.h"
#include "text/string_store.h"

namespace mw {
namespace {

namespace fs = std::filesystem;
using test::ReadFeatures;
using test::SOgrFeature;

// Stands for no metric at all: SetUp fills the metric matrix with it, and kLinks expects it back
// for a link that is drawn for its flow alone.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Names that break markup, CSV fields and narrow encodings.
const std::vector<std::string> kNames = {"</name><script>", "\"a,b\"", "Grüße Ölmühle & Söhne",
                                         "東京タワー", "Москва; 'x'"};

// Gives a test a scratch directory, a network of five awkwardly named nodes and a result set of
// one row. GoogleTest builds a new fixture object for each test, so a test may change nodes or
// result cells without affecting the next one.
class ExportTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time in separate processes
    // out of each other's directories.
    m_dir =
        fs::temp_directory_path() / ("mw_export_" + std::to_string(::getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    // A process id can come round again, so files left by an earlier run are cleared before a test
    // checks that some file does not exist.
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    m_network.m_strName = "Süd <1>";
    for (size_t i = 0; i < kNames.size(); ++i) {
      // The positions differ from node to node and latitude moves by another step than longitude
      // (node 4 stands at 52.504, 13.408), so swapped ends or swapped coordinates show up in the
      // geometry checks.
      CNetworkNode* p =
          m_network.PlaceNode(static_cast<int32_t>(i), 52.5 + 0.001 * static_cast<double>(i),
                              13.4 + 0.002 * static_cast<double>(i), 0.0, 0.0);
      p->m_strName = kNames[i];
      p->m_nBuildingType = static_cast<int32_t>(i % 5);
    }
    // The network marks node 0 while the result below chooses node 1. The two flags are exported
    // separately, and a mix-up would go unnoticed if both named the same node.
    m_network.Node(0)->m_bAggregation = true;
    // Serials are held in an int32_t but written as unsigned numbers, so -1 is the case where the
    // two readings differ: it has to appear as 4294967295.
    m_network.Node(4)->m_nSerial = -1;
    m_network.Node(0)->m_metaData.SetValue(kMetaName, "Müller,Hans");
    m_network.Node(0)->m_metaData.SetValue(kMetaAddress, "Hauptstr. 1;12345;Berlin");

    // Four drawn links: (1,0) metric 1 with flow; (2,0) metrics 1.5 / 3 with
    // flow one way; (3,1) good metric without flow (grey); (4,3) no usable
    // metric but flow. (4,2) has neither and is not drawn.
    arma::mat M(5, 5, arma::fill::value(kInf));
    // F(i, j) is the flow from node i to node j. A link is expected with the higher index as its
    // from end, so F(1, 0) runs from-to and F(0, 1) to-from.
    arma::mat F(5, 5, arma::fill::zeros);
    M(1, 0) = M(0, 1) = 1.0;
    F(0, 1) = 100.0;
    // Unequal metrics for the two directions: the link is expected to carry the smaller one,
    // min(1.5, 3) = 1.5.
    M(2, 0) = 1.5;
    M(0, 2) = 3.0;
    // Flow in one direction is still halved for the mean: (40 + 0) / 2 = 20, which gives the
    // expected width 1.2.
    F(2, 0) = 40.0;
    M(3, 1) = M(1, 3) = 1.5;
    // Without flow, a metric of 3 is too poor to draw the pair, while 1.5 at (3, 1) is enough for
    // a grey link. The two pairs bracket the limit between them.
    M(4, 2) = M(2, 4) = 3.0;
    // The metric of this pair stays infinite in both directions, so flow is the one reason to draw
    // it. The mean is (20 + 0) / 2 = 10.
    F(4, 3) = 20.0;
    m_results = SimulationResultSet(1, kResultColumns);
    // Node indices count from 0 and are stored as doubles in a matrix, so this 1.0 means Node(1).
    // That storage is also why an index that is not whole has to be refused elsewhere.
    m_results.Cell(0, kResultApIndices) = arma::mat(1, 1, arma::fill::value(1.0));
    m_results.Cell(0, kResultLinkMetrics) = M;
    m_results.Cell(0, kResultLinkFlows) = F;
    m_results.Cell(0, kResultFinalLongestQueue) = arma::mat(1, 1, arma::fill::value(0.0));
  }
  // GoogleTest calls this after a failed ASSERT in the test body too, so a failing test leaves no
  // directory behind.
  void TearDown() override { fs::remove_all(m_dir); }

  // Returns the full path so that the call can stand directly inside ReadFeatures. A null pResult
  // exports the network alone.
  std::string Write(const std::string& strName, EExportFormat e, const SExportResult* pResult,
                    EExportWhat eWhat = EExportWhat::kAll) {
    const std::string strPath = (m_dir / strName).string();
    WriteExportFile(strPath, e, m_network, pResult, eWhat);
    return strPath;
  }
  // Keeps the order of the features, so index i of the "Nodes" layer is still node i and index k
  // of "Links" is still kLinks[k].
  static std::vector<SOgrFeature> Layer(const std::vector<SOgrFeature>& a,
                                        const std::string& strLayer) {
    std::vector<SOgrFeature> out;
    for (const SOgrFeature& f : a) {
      if (f.strLayer == strLayer) out.push_back(f);
    }
    return out;
  }
  // Missing tools count as a failure, not as a skipped test. Tests that look at bytes, exceptions
  // or the importer do not call this and run without GDAL.
  void SetUpTools() {
    ASSERT_TRUE(test::HaveOgrTools()) << "GDAL's ogrinfo and ogr2ogr (gdal-bin) are needed";
  }

  fs::path m_dir;
  CNetwork m_network;
  SimulationResultSet m_results;
};

// A WKT geometry of the given type with these coordinates (longitude first);
// ogrinfo prints 15 significant digits.
void ExpectGeometry(const std::string& strWkt, const std::string& strType,
                    const std::vector<double>& aCoords) {
  // rfind with position 0 tests whether the text starts with the type. It is an ASSERT because the
  // substr below throws when the text is shorter than the skipped prefix.
  ASSERT_EQ(strWkt.rfind(strType + " (", 0), 0u) << strWkt;
  std::string strNumbers = strWkt.substr(strType.size() + 2);
  // Turns the separators into blanks so that one stream reads all the numbers: "13.4 52.5,13.402
  // 52.501)" gives 13.4, 52.5, 13.402 and 52.501.
  for (char& c : strNumbers) {
    if (c == ',' || c == ')') c = ' ';
  }
  std::istringstream is(strNumbers);
  std::vector<double> aRead;
  // Reading ends at the end of the text or at the first piece that is no number. Either way the
  // count check below notices a coordinate too few or too many.
  for (double d = 0.0; is >> d;) aRead.push_back(d);
  ASSERT_EQ(aRead.size(), aCoords.size()) << strWkt;
  // The fixture's coordinates have at most three decimals, so an export with seven loses nothing.
  // The tolerance covers the rounding of sums such as 13.4 + 0.002 * 2 and of the printed digits.
  for (size_t i = 0; i < aRead.size(); ++i) EXPECT_NEAR(aRead[i], aCoords[i], 1e-12) << strWkt;
}

// What a link should look like after export. The from end has the higher index, dMetric is the
// better of the two directions, and dMeanFlow is half the sum of both flows.
struct SLinkExpect {
  uint32_t nFrom, nTo;
  double dMetric;
  double dMeanFlow;
  const char* pszColour;
  double dWidth;
};
// Ordered by from and then to. The tests compare by position, so a new link has to stand where the
// export puts it. For these flows the widths equal 1 + mean / 100: a mean of 50 gives 1.5 and a
// mean of 0 gives 1.0. The grey is in capitals because the comparison is exact.
const SLinkExpect kLinks[] = {
    {1, 0, 1.0, 50.0, "#00ff00", 1.5},
    {2, 0, 1.5, 20.0, "#40ff00", 1.2},
    {3, 1, 1.5, 0.0, "#C0C0C0", 1.0},
    {4, 3, kInf, 10.0, "#ffff00", 1.1},
};

TEST_F(ExportTest, TheResultsLinksAreThoseTheMapDraws) {
  const SExportResult r = BuildExportResult(m_results, 0, m_network);
  EXPECT_EQ(r.m_aAggregation, std::vector<uint32_t>{1});
  // The loop uses k for both lists, so a different count has to end the test before kLinks is read
  // past its end.
  ASSERT_EQ(r.m_aLinks.size(), std::size(kLinks));
  for (size_t k = 0; k < r.m_aLinks.size(); ++k) {
    const SExportLink& l = r.m_aLinks[k];
    EXPECT_EQ(l.m_nFrom, kLinks[k].nFrom) << k;
    EXPECT_EQ(l.m_nTo, kLinks[k].nTo) << k;
    // Exact equality also holds for the link without a metric, since infinity equals infinity. A
    // tolerance on the difference would fail there, because infinity minus infinity is NaN.
    EXPECT_EQ(l.m_dMetric, kLinks[k].dMetric) << k;
    EXPECT_EQ(l.m_dMeanFlow, kLinks[k].dMeanFlow) << k;
    EXPECT_EQ(l.m_strColour, kLinks[k].pszColour) << k;
    EXPECT_DOUBLE_EQ(l.m_dWidth, kLinks[k].dWidth) << k;
  }
  EXPECT_EQ(r.m_aLinks[0].m_dFlowFromTo, 0.0);    // F(1, 0)
  EXPECT_EQ(r.m_aLinks[0].m_dFlowToFrom, 100.0);  // F(0, 1)
}

TEST_F(ExportTest, GeoJsonReadsBackWithGdal) {
  SetUpTools();
  const SExportResult r = BuildExportResult(m_results, 0, m_network);
  // Starts at a failing value, so that the check below passes only when the reader has stored an
  // exit code of 0.
  int nExit = -1;
  const auto aAll = ReadFeatures(Write("out.geojson", EExportFormat::kGeoJson, &r), &nExit);
  ASSERT_EQ(nExit, 0);
  ASSERT_EQ(aAll.size(), kNames.size() + std::size(kLinks));
  for (size_t i = 0; i < kNames.size(); ++i) {
    // The single file holds the nodes first, in network order, and the links after them. Feature i
    // is therefore node i, and link k is feature 5 + k.
    const SOgrFeature& f = aAll[i];
    const CNetworkNode& n = *m_network.Node(i);
    EXPECT_EQ(f.mapFields.at("kind"), "node");
    EXPECT_EQ(f.mapFields.at("name"), kNames[i]);
    ExpectGeometry(f.strGeometry, "POINT", {n.m_dLongitude, n.m_dLatitude});
    EXPECT_EQ(f.mapFields.at("building_type"), std::to_string(i % 5));
    EXPECT_EQ(f.mapFields.at("aggregation"), i == 0 ? "1" : "0");
    EXPECT_EQ(f.mapFields.at("result_aggregation"), i == 1 ? "1" : "0");
  }
  // The int32_t -1 of node 4 read as unsigned: 2^32 - 1 = 4294967295.
  EXPECT_EQ(aAll[4].mapFields.at("serial"), "4294967295");
  EXPECT_EQ(aAll[0].mapFields.at("customer_name"), "Müller,Hans");
  EXPECT_EQ(aAll[0].mapFields.at("address"), "Hauptstr. 1;12345;Berlin");
  for (size_t k = 0; k < std::size(kLinks); ++k) {
    const SOgrFeature& f = aAll[kNames.size() + k];
    const CNetworkNode& a = *m_network.Node(kLinks[k].nFrom);
    const CNetworkNode& b = *m_network.Node(kLinks[k].nTo);
    EXPECT_EQ(f.mapFields.at("kind"), "link");
    EXPECT_EQ(f.mapFields.at("from"), kNames[kLinks[k].nFrom]);
    EXPECT_EQ(f.mapFields.at("to"), kNames[kLinks[k].nTo]);
    ExpectGeometry(f.strGeometry, "LINESTRING",
                   {a.m_dLongitude, a.m_dLatitude, b.m_dLongitude, b.m_dLatitude});
    EXPECT_EQ(f.mapFields.at("colour"), kLinks[k].pszColour);
    EXPECT_DOUBLE_EQ(std::stod(f.mapFields.at("width")), kLinks[k].dWidth);
    EXPECT_DOUBLE_EQ(std::stod(f.mapFields.at("mean_flow")), kLinks[k].dMeanFlow);
    // std::stod throws on a text that is no number, so the link (4, 3) with its infinite metric
    // has to be compared as text.
    if (std::isfinite(kLinks[k].dMetric)) {
      EXPECT_DOUBLE_EQ(std::stod(f.mapFields.at("metric")), kLinks[k].dMetric);
    } else {
      EXPECT_EQ(f.mapFields.at("metric"), "(null)");  // JSON has no infinity
    }
  }
}

TEST_F(ExportTest, KmlHasANodesAndALinksFolderWithTheMapsColours) {
  SetUpTools();
  const SExportResult r = BuildExportResult(m_results, 0, m_network);
  int nExit = -1;
  const auto aAll = ReadFeatures(Write("out.kml", EExportFormat::kKml, &r), &nExit);
  ASSERT_EQ(nExit, 0);
  // GDAL reports a KML folder as a layer of the same name, which is how the two folders are told
  // apart here.
  const auto aNodes = Layer(aAll, "Nodes");
  const auto aLinks = Layer(aAll, "Links");
  ASSERT_EQ(aNodes.size(), kNames.size());
  ASSERT_EQ(aLinks.size(), std::size(kLinks));
  for (size_t i = 0; i < kNames.size(); ++i) {
    const CNetworkNode& n = *m_network.Node(i);
    EXPECT_EQ(aNodes[i].mapFields.at("Name"), kNames[i]);
    ExpectGeometry(aNodes[i].strGeometry, "POINT", {n.m_dLongitude, n.m_dLatitude});
    // The result's aggregation node is styled apart.
    EXPECT_EQ(aNodes[i].strStyle, i == 1 ? "@aggregation_node" : "@node") << i;
  }
  EXPECT_EQ(aNodes[0].mapFields.at("customer_name"), "Müller,Hans");
  for (size_t k = 0; k < std::size(kLinks); ++k) {
    EXPECT_EQ(aLinks[k].mapFields.at("from"), kNames[kLinks[k].nFrom]);
    EXPECT_EQ(aLinks[k].mapFields.at("to"), kNames[kLinks[k].nTo]);
    std::string strUpper = kLinks[k].pszColour;
    // The cast to unsigned char is needed because std::toupper is undefined for negative values,
    // which a plain char may hold.
    for (char& c : strUpper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // "PEN(c:" has 6 characters, "#RRGGBB" 7 and the opaque alpha "FF" 2, so 15 are compared, as
    // in "PEN(c:#40FF00FF". The pen's width comes after them and is not checked here.
    EXPECT_EQ(aLinks[k].strStyle.substr(0, 15), "PEN(c:" + strUpper + "FF") << k;
    const CNetworkNode& a = *m_network.Node(kLinks[k].nFrom);
    const CNetworkNode& b = *m_network.Node(kLinks[k].nTo);
    ExpectGeometry(aLinks[k].strGeometry, "LINESTRING",
                   {a.m_dLongitude, a.m_dLatitude, b.m_dLongitude, b.m_dLatitude});
  }
  // ogr2ogr converts the file into another format with every feature.
  const std::string strConverted = (m_dir / "converted.geojson").string();
  // ogr2ogr takes the output before the input, then the layers to convert. Naming "Links" leaves
  // the nodes out, so the count below is that of the links alone.
  test::RunTool({MW_OGR2OGR, "-f", "GeoJSON", strConverted, (m_dir / "out.kml").string(), "Links"},
                &nExit);
  ASSERT_EQ(nExit, 0);
  EXPECT_EQ(ReadFeatures(strConverted).size(), std::size(kLinks));
}

// KML writes a colour as aabbggrr, so the three pairs are reversed behind an opaque "ff".
// "#102030" has three different pairs and would reveal any two being swapped, which the grey
// cannot. Capital digits come out in lower case.
TEST(KmlColour, IsAlphaBlueGreenRed) {
  EXPECT_EQ(KmlColour("#40ff00"), "ff00ff40");
  EXPECT_EQ(KmlColour("#C0C0C0"), "ffc0c0c0");
  EXPECT_EQ(KmlColour("#102030"), "ff302010");
}

TEST_F(ExportTest, ControlCharactersAndBrokenUtf8KeepTheKmlReadable) {
  SetUpTools();
  // The bell character may not appear in XML 1.0, not even as a character reference. \xC3 opens a
  // two-byte UTF-8 sequence that "(" does not continue. Either one would make a strict reader
  // reject the whole file.
  m_network.Node(2)->m_strName = std::string("bell\x07 and \xC3(");
  int nExit = -1;
  const auto aNodes =
      Layer(ReadFeatures(Write("odd.kml", EExportFormat::kKml, nullptr), &nExit), "Nodes");
  ASSERT_EQ(nExit, 0);
  ASSERT_EQ(aNodes.size(), kNames.size());
  // Both offending bytes become U+FFFD (EF BF BD), while the "(" after the broken sequence is kept
  // as a character of its own.
  EXPECT_EQ(aNodes[2].mapFields.at("Name"), "bell\xEF\xBF\xBD and \xEF\xBF\xBD(");
}

TEST_F(ExportTest, TheCsvNodeTableReadsBackWithTheImporter) {
  // Asking for everything is fine without a result: there are no links then, so the nodes are the
  // one table.
  const std::string strBytes = CsvBytes(m_network, nullptr, EExportWhat::kAll);
  const SNodeCsvTable t = ReadNodeCsv(strBytes);
  ASSERT_TRUE(t.IsPlaceable()) << (t.m_aProblems.empty() ? "no rows" : t.m_aProblems[0].Describe());
  ASSERT_EQ(t.m_aRows.size(), kNames.size());
  for (size_t i = 0; i < kNames.size(); ++i) {
    const CNetworkNode& n = *m_network.Node(i);
    EXPECT_EQ(t.m_aRows[i].m_strName, kNames[i]);
    // Node 4's -1 has to be written as 4294967295 to come back equal, because the importer refuses
    // a serial with a minus sign.
    EXPECT_EQ(t.m_aRows[i].m_nSerial, n.m_nSerial);
    // Coordinates keep 7 decimals.
    EXPECT_NEAR(t.m_aRows[i].m_dLatitude, n.m_dLatitude, 5e-8);
    // Rounding to seven decimals moves a value by at most half a unit of the last one: 0.0000001 /
    // 2 = 5e-8.
    EXPECT_NEAR(t.m_aRows[i].m_dLongitude, n.m_dLongitude, 5e-8);
    EXPECT_EQ(t.m_aRows[i].m_nBuildingType, n.m_nBuildingType);
    EXPECT_EQ(t.m_aRows[i].m_bAggregation, n.m_bAggregation);
  }
}

TEST_F(ExportTest, TheCsvLinkTableReadsBackWithGdal) {
  SetUpTools();
  const SExportResult r = BuildExportResult(m_results, 0, m_network);
  int nExit = -1;
  const auto aLinks =
      ReadFeatures(Write("links.csv", EExportFormat::kCsv, &r, EExportWhat::kLinks), &nExit);
  ASSERT_EQ(nExit, 0);
  ASSERT_EQ(aLinks.size(), std::size(kLinks));
  for (size_t k = 0; k < std::size(kLinks); ++k) {
    EXPECT_EQ(aLinks[k].mapFields.at("from"), kNames[kLinks[k].nFrom]);
    EXPECT_EQ(aLinks[k].mapFields.at("to"), kNames[kLinks[k].nTo]);
    EXPECT_EQ(std::stod(aLinks[k].mapFields.at("metric")),
              kLinks[k].dMetric);  // "inf" reads as infinity
    EXPECT_EQ(aLinks[k].mapFields.at("colour"), kLinks[k].pszColour);
  }
  // The flow from node 0 to node 1, F(0, 1) = 100. Seen from the link (1, 0) it runs from the to
  // end to the from end.
  EXPECT_EQ(aLinks[0].mapFields.at("flow_to_from"), "100");
  // Each link is drawn from its WKT column, between its ends' positions,
  // which stand in their own columns too.
  for (size_t k = 0; k < std::size(kLinks); ++k) {
    const CNetworkNode& a = *m_network.Node(kLinks[k].nFrom);
    const CNetworkNode& b = *m_network.Node(kLinks[k].nTo);
    ExpectGeometry(aLinks[k].strGeometry, "LINESTRING",
                   {a.m_dLongitude, a.m_dLatitude, b.m_dLongitude, b.m_dLatitude});
    EXPECT_NEAR(std::stod(aLinks[k].mapFields.at("from_latitude")), a.m_dLatitude, 5e-8);
    EXPECT_NEAR(std::stod(aLinks[k].mapFields.at("to_longitude")), b.m_dLongitude, 5e-8);
    EXPECT_EQ(aLinks[k].mapFields.at("from_index"), std::to_string(kLinks[k].nFrom));
  }
  // A CSV file holds one table: nodes and links of a result together are
  // refused as one file.
  EXPECT_THROW(CsvBytes(m_network, &r, EExportWhat::kAll), std::invalid_argument);
}

// Nodes and links of a result go to two files in CSV and GeoJSON, each one
// layer of one geometry type, which ogr2ogr turns into shapefiles; KML keeps
// them as two folders (layers) of one file.
TEST_F(ExportTest, NodesAndLinksAreLayersThatConvertToShapefiles) {
  SetUpTools();
  const SExportResult r = BuildExportResult(m_results, 0, m_network);
  for (const char* pszName : {"town.geojson", "town.csv"}) {
    SCOPED_TRACE(pszName);
    const std::string strPath = (m_dir / pszName).string();
    // The chosen path supplies the folder, the stem and the extension: town.csv becomes
    // town_nodes.csv and town_links.csv, and no file is made under the chosen name itself.
    const auto aWritten =
        WriteExportFiles(strPath, *ExportFormatOfPath(strPath), m_network, &r, EExportWhat::kAll);
    ASSERT_EQ(aWritten.size(), 2u);
    EXPECT_EQ(aWritten[0], ExportPartPath(strPath, "nodes"));
    EXPECT_EQ(aWritten[1], ExportPartPath(strPath, "links"));
    EXPECT_FALSE(fs::exists(strPath));
    const bool bCsv = std::string(pszName).ends_with(".csv");
    for (size_t nFile = 0; nFile < 2; ++nFile) {
      // The name carries both the part and the source file, so that the GeoJSON round and the CSV
      // round do not write to the same shapefile.
      const std::string strShape =
          (m_dir / (std::string(nFile == 0 ? "nodes" : "links") + pszName + ".shp")).string();
      std::vector<std::string> aArgs = {MW_OGR2OGR, "-f", "ESRI Shapefile", strShape,
                                        aWritten[nFile]};
      // The node table's positions are its latitude and longitude columns.
      if (bCsv && nFile == 0)
        aArgs.insert(aArgs.end(),
                     {"-oo", "X_POSSIBLE_NAMES=longitude", "-oo", "Y_POSSIBLE_NAMES=latitude"});
      int nExit = -1;
      const std::string strOut = test::RunTool(aArgs, &nExit);
      ASSERT_EQ(nExit, 0) << strOut;
      const auto aShape = ReadFeatures(strShape);
      ASSERT_EQ(aShape.size(), nFile == 0 ? kNames.size() : std::size(kLinks));
      for (const SOgrFeature& f : aShape) {
        EXPECT_EQ(f.strGeometry.rfind(nFile == 0 ? "POINT (" : "LINESTRING (", 0), 0u)
            << f.strGeometry;
      }
    }
  }
  // A part that leads to a project file refuses the whole export: neither
  // part is written.
  const fs::path project = m_dir / "keep.mwp";
  { std::ofstream(project) << "project"; }
  // The link stands at the path of the second part. Writing part by part would already have left
  // guard_nodes.csv behind when the links are refused, so its absence shows that both paths are
  // checked before anything is written.
  fs::create_symlink(project, m_dir / "guard_links.csv");
  EXPECT_ANY_THROW(WriteExportFiles((m_dir / "guard.csv").string(), EExportFormat::kCsv, m_network,
                                    &r, EExportWhat::kAll));
  EXPECT_FALSE(fs::exists(m_dir / "guard_nodes.csv"));
  std::string strProject;
  std::getline(std::ifstream(project), strProject);
  EXPECT_EQ(strProject, "project");
  // The path of a part: before the extension, or at the end without one.
  EXPECT_EQ(ExportPartPath("a.b/town", "links"), "a.b/town_links");
  // A dot counts as the start of an extension only inside the file name: the one in the folder
  // "a.b" above does not, and neither does one that begins the name, as in std::filesystem.
  EXPECT_EQ(ExportPartPath("x/.csv", "nodes"), "x/.csv_nodes");
  EXPECT_EQ(ExportPartPath("t.v1.csv", "nodes"), "t.v1_nodes.csv");
  // KML: one file.
  const std::string strKml = (m_dir / "town.kml").string();
  EXPECT_EQ(WriteExportFiles(strKml, EExportFormat::kKml, m_network, &r, EExportWhat::kAll),
            std::vector<std::string>{strKml});
  // The network alone, or one kind of feature: one file by the chosen name.
  EXPECT_EQ(
      BuildExportFiles("n.csv", EExportFormat::kCsv, m_network, nullptr, EExportWhat::kAll).size(),
      1u);
  EXPECT_EQ(BuildExportFiles("n.csv", EExportFormat::kCsv, m_network, &r, EExportWhat::kLinks)[0]
                .m_strPath,
            "n.csv");
}

// Coordinates have 7 decimals (about 1 cm) in every format.
TEST_F(ExportTest, CoordinatesHaveSevenDecimals) {
  // One value rounds up and one down at the seventh decimal: 52.1234567|89 becomes 52.1234568, and
  // 13.9876543|2 stays 13.9876543.
  m_network.Node(0)->m_dLatitude = 52.123456789012;
  m_network.Node(0)->m_dLongitude = -13.98765432109;
  // Node 0 is an end of the links (1, 0) and (2, 0), so its position has to turn up in the links
  // export as well as in the nodes export.
  const SExportResult r = BuildExportResult(m_results, 0, m_network);
  for (const EExportFormat e :
       {EExportFormat::kGeoJson, EExportFormat::kKml, EExportFormat::kCsv}) {
    for (const EExportWhat w : {EExportWhat::kNodes, EExportWhat::kLinks}) {
      const std::string s = ExportBytes(e, m_network, &r, w);
      EXPECT_NE(s.find("52.1234568"), std::string::npos) << static_cast<int>(e) << s;
      EXPECT_NE(s.find("-13.9876543"), std::string::npos) << static_cast<int>(e);
      EXPECT_EQ(s.find("52.12345679"), std::string::npos) << static_cast<int>(e);
      // This is what limits the longitude's decimals. The search for -13.9876543 also succeeds in
      // a longer text such as -13.98765432109, since its last digit is not rounded up.
      EXPECT_EQ(s.find("13.98765432"), std::string::npos) << static_cast<int>(e);
    }
  }
}

// A node whose position is no place (not finite, out of range) stops every
// export with a text that names it; no file is written or replaced.
TEST_F(ExportTest, ANodeWithoutAValidPositionStopsTheExport) {
  StringStore().SetLanguage("eng");
  // Built while the positions are still good, so that the refusals below come from the export
  // itself. Node 3 is an end of two of its links.
  const SExportResult r = BuildExportResult(m_results, 0, m_network);
  const std::string strOld = (m_dir / "old.geojson").string();
  { std::ofstream(strOld) << "earlier"; }
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  // Each row breaks one coordinate and keeps the other good. NaN needs its own case because every
  // ordered comparison with it is false, so a check of the form "greater than 90" lets it through.
  const struct {
    double dLat, dLng;
  } kBad[] = {{kNaN, 13.4}, {52.5, kInf}, {90.5, 13.4}, {52.5, -180.5}};
  for (const auto& b : kBad) {
    m_network.Node(3)->m_dLatitude = b.dLat;
    m_network.Node(3)->m_dLongitude = b.dLng;
    for (const EExportFormat e :
         {EExportFormat::kGeoJson, EExportFormat::kKml, EExportFormat::kCsv}) {
      // Caught by hand instead of with EXPECT_THROW because the message is checked too. An
      // exception of another type is not caught and fails the test.
      try {
        (void)ExportBytes(e, m_network, nullptr, EExportWhat::kNodes);
        ADD_FAILURE() << "exported a node at " << b.dLat << ", " << b.dLng;
      } catch (const std::invalid_argument& ex) {
        EXPECT_NE(std::string(ex.what()).find("Node 3 \"" + kNames[3] + "\" of network \"" +
                                              m_network.m_strName + "\" has no valid position"),
                  std::string::npos)
            << ex.what();
      }
    }
    // Both ways of writing are tried: this one would split the export into two files, the next
    // would replace old.geojson itself.
    EXPECT_THROW(
        WriteExportFiles(strOld, EExportFormat::kGeoJson, m_network, &r, EExportWhat::kAll),
        std::invalid_argument);
    EXPECT_THROW(WriteExportFile(strOld, EExportFormat::kGeoJson, m_network, &r),
                 std::invalid_argument);
  }
  std::string strKept;
  std::getline(std::ifstream(strOld), strKept);
  EXPECT_EQ(strKept, "earlier");
  EXPECT_FALSE(fs::exists(ExportPartPath(strOld, "nodes")));
  EXPECT_FALSE(fs::exists(ExportPartPath(strOld, "links")));
  // The edges of the ranges are places.
  m_network.Node(3)->m_dLatitude = -90.0;
  m_network.Node(3)->m_dLongitude = 180.0;
  EXPECT_NO_THROW((void)ExportBytes(EExportFormat::kCsv, m_network, nullptr, EExportWhat::kNodes));
}

// Text cells that a spreadsheet would run as a formula start with an
// apostrophe; numbers (a negative longitude) and other texts stay as they are.
TEST_F(ExportTest, CsvTextCellsNeverRunAsFormulas) {
  // The raw text and the cell made from it. Only the first character decides, so "a=b" is left
  // alone. CsvText adds no quotes around a field; that happens when the row is written, as the
  // link table below shows.
  const struct {
    const char* pszName;
    const char* pszCell;
  } kCases[] = {{"=HYPERLINK(\"x\")", "'=HYPERLINK(\"x\")"},
                {"+49 30 1", "'+49 30 1"},
                {"-2+3", "'-2+3"},
                {"@SUM(A1)", "'@SUM(A1)"},
                {"\tTab", "'\tTab"},
                {"\rCR", "'\rCR"},
                {"a=b", "a=b"}};
  for (const auto& c : kCases) {
    EXPECT_EQ(CsvText(c.pszName), c.pszCell) << c.pszName;
  }
  CNetwork net;
  net.m_strName = "Formeln";
  for (size_t i = 0; i < std::size(kCases); ++i) {
    // The longitudes -0.5, -0.75 and so on are exact in binary and in seven decimals, so they can
    // be compared with EXPECT_EQ after the round trip. They are negative to show that a number's
    // minus sign is not taken for a formula.
    net.PlaceNode(static_cast<int32_t>(i), 52.5, -0.5 - 0.25 * static_cast<double>(i), 0.0, 0.0)
        ->m_strName = kCases[i].pszName;
  }
  net.Node(0)->m_metaData.SetValue(kMetaName, "=1+1");
  const std::string strCsv = CsvBytes(net, nullptr, EExportWhat::kNodes);
  const SNodeCsvTable t = ReadNodeCsv(strCsv);
  // The import takes no control character in a name: the rows of the tab
  // and carriage-return names are refused, the others read back.
  ASSERT_EQ(t.m_aProblems.size(), 2u) << strCsv;
  for (const SCsvProblem& p : t.m_aProblems) EXPECT_EQ(p.m_strKey, "IDS_IMPORT_NAME_CONTROL");
  // Maps the rows that were read to their cases. Cases 4 and 5 hold the tab and the carriage
  // return, which leaves {0, 1, 2, 3, 6}: row 4 is case 6, at longitude -2.
  std::vector<size_t> aRead;
  for (size_t i = 0; i < std::size(kCases); ++i) {
    if (std::string_view(kCases[i].pszName).find_first_of("\t\r") == std::string_view::npos)
      aRead.push_back(i);
  }
  ASSERT_EQ(t.m_aRows.size(), aRead.size()) << strCsv;
  for (size_t k = 0; k < aRead.size(); ++k) {
    const size_t i = aRead[k];
    // The importer does not strip the apostrophe, so a name that was guarded on export comes back
    // with it.
    EXPECT_EQ(t.m_aRows[k].m_strName, kCases[i].pszCell) << i;
    EXPECT_EQ(t.m_aRows[k].m_dLongitude, -0.5 - 0.25 * static_cast<double>(i));  // still a number
  }
  EXPECT_NE(strCsv.find(",'=1+1,"), std::string::npos) << strCsv;
  EXPECT_NE(strCsv.find(",52.5000000,-0.5000000,"), std::string::npos) << strCsv;
  // The link table's names too.
  CNetwork pair;
  for (int i = 0; i < 2; ++i)
    pair.PlaceNode(i, 52.5, 13.0 + i, 0.0, 0.0)->m_strName = kCases[i].pszName;
  arma::mat M(2, 2, arma::fill::value(kInf)), F(2, 2, arma::fill::zeros);
  M(1, 0) = M(0, 1) = 1.0;
  F(1, 0) = 10.0;
  const SExportResult r = BuildExportResult(0, arma::mat(1, 1, arma::fill::zeros), M, F, pair);
  ASSERT_EQ(r.m_aLinks.size(), 1u);
  const std::string strLinks = CsvBytes(pair, &r, EExportWhat::kLinks);
  // The row starts with node 1, the from end. In the other name the apostrophe is added first;
  // then the field is quoted for its inner quotes, which are doubled, so the apostrophe stands
  // inside the quotes.
  EXPECT_NE(strLinks.find("\r\n'+49 30 1,\"'=HYPERLINK(\"\"x\"\")\","), std::string::npos)
      << strLinks;
}

TEST_F(ExportTest, WithoutAResultOrWithAFailedPacketCheckNoLinksAreExported) {
  SetUpTools();
  // A result whose metrics are all 10 or more fails the packet-repetition
  // check: the map shows no links, and neither does the export.
  m_results.Cell(0, kResultLinkMetrics).fill(12.0);
  // The flows are still those of SetUp, and flow alone is normally enough to draw a link such as
  // (4, 3). A failed check therefore overrides the flows as well.
  const SExportResult r = BuildExportResult(m_results, 0, m_network);
  EXPECT_FALSE(r.m_bPacketCheck);
  // The cast gives both entries the same type; a braced list of nullptr and &r has no common type
  // to deduce.
  for (const SExportResult* p : {static_cast<const SExportResult*>(nullptr), &r}) {
    const auto aJson = ReadFeatures(Write("n.geojson", EExportFormat::kGeoJson, p));
    EXPECT_EQ(aJson.size(), kNames.size());
    const auto aKml = ReadFeatures(Write("n.kml", EExportFormat::kKml, p));
    EXPECT_EQ(Layer(aKml, "Nodes").size(), kNames.size());
    EXPECT_EQ(Layer(aKml, "Links").size(), 0u);
  }
}

TEST_F(ExportTest, ResultsThatDoNotFitTheNetworkAreRefused) {
  SimulationResultSet bad = m_results;
  // The nodes are numbered 0 to 4, so 5 is the first index past the end.
  bad.Cell(0, kResultApIndices) = arma::mat(1, 1, arma::fill::value(5.0));
  SimulationResultSet fractional = m_results;
  // Cut down to an integer, 0.5 would silently name node 0, so it has to be refused and not
  // converted.
  fractional.Cell(0, kResultApIndices) = arma::mat(1, 1, arma::fill::value(0.5));
  SimulationResultSet narrow(1, 2);
  EXPECT_THROW(BuildExportResult(m_results, 1, m_network), std::invalid_argument);
  EXPECT_THROW(BuildExportResult(bad, 0, m_network), std::invalid_argument);
  EXPECT_THROW(BuildExportResult(fractional, 0, m_network), std::invalid_argument);
  EXPECT_THROW(BuildExportResult(narrow, 0, m_network), std::invalid_argument);
  EXPECT_THROW(BuildExportResult(SimulationResultSet(), 0, m_network), std::invalid_argument);
  m_network.RemoveNodeAt(4);  // metrics of five nodes over four
  EXPECT_THROW(BuildExportResult(m_results, 0, m_network), std::invalid_argument);
}

// The letter case of the extension does not matter, and an unknown one gives no format at all. In
// "dir.kml/b" the dot belongs to the folder, so the file has no extension.
TEST(ExportFormat, FollowsTheExtension) {
  EXPECT_EQ(ExportFormatOfPath("a/b.GeoJSON"), EExportFormat::kGeoJson);
  EXPECT_EQ(ExportFormatOfPath("b.json"), EExportFormat::kGeoJson);
  EXPECT_EQ(ExportFormatOfPath("b.kml"), EExportFormat::kKml);
  EXPECT_EQ(ExportFormatOfPath("b.CSV"), EExportFormat::kCsv);
  EXPECT_EQ(ExportFormatOfPath("b.kmz"), std::nullopt);
  EXPECT_EQ(ExportFormatOfPath("dir.kml/b"), std::nullopt);
}

}  // namespace
}  // namespace mw
