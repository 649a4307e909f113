// DI file import: token rule, line reading, serial matching, the missing
// entries, roots, both link modes and the packet-repetition check.
#include "runs/di_file.h"

#include <gtest/gtest.h>

#include <armadillo>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "model/network.h"
#include "text/output_text.h"
#include "text/string_store.h"

namespace mw {
namespace {

// Tests the path of a DI file from text to map drawing. ParseDiText and ParseDiLine turn text into
// serials and raw metrics, BuildDiMatrices matches the serials with the nodes of a network and
// fills the metric and route matrices, and BuildDiDrawing makes links from these. Tables fix the
// token and line rules, a shared four-node fixture serves the matrix and drawing tests, and
// garbage and oversized texts probe the limits. Infinity stands for a direction without a metric.
// The order of sample lines matters, since missing serials are expected in the order they first
// appear.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

struct STokenCase {
  const char* pszText;
  int32_t nExpected;
};

void PrintTo(const STokenCase& c, std::ostream* os) {
  *os << '"' << c.pszText << '"';
}

class DiTokenTest : public testing::TestWithParam<STokenCase> {};

// The rule is that of C's integer conversion: skip white space, take at most one sign, then digits
// up to the first other character. With no digits the result is 0.
TEST_P(DiTokenTest, CIntegerConversion) {
  EXPECT_EQ(DiTokenToInt(GetParam().pszText), GetParam().nExpected)
      << '"' << GetParam().pszText << '"';
}

// Values beyond 32 bits stop at the nearest limit instead of wrapping, so 2147483648 gives
// 2147483647. The 32-digit tokens exceed 64 bits as well, so a wider integer alone would not be
// enough. In "- 5" the blank after the sign ends the number.
INSTANTIATE_TEST_SUITE_P(
    Table, DiTokenTest,
    testing::Values(STokenCase{"", 0}, STokenCase{"1234", 1234}, STokenCase{"  \t\r\n\v\f12", 12},
                    STokenCase{"+7", 7}, STokenCase{"-13", -13}, STokenCase{"12abc", 12},
                    STokenCase{"abc", 0}, STokenCase{"- 5", 0}, STokenCase{"--5", 0},
                    STokenCase{"0042", 42}, STokenCase{"2147483647", kMax},
                    STokenCase{"2147483648", kMax}, STokenCase{"-2147483648", kMin},
                    STokenCase{"-2147483649", kMin},
                    STokenCase{"99999999999999999999999999999999", kMax},
                    STokenCase{"-99999999999999999999999999999999", kMin},
                    STokenCase{"12 34", 12}));

struct SLineCase {
  const char* pszName;
  std::string strLine;
  int32_t nClient;
  int32_t nParent;
  // Pairs of serial and raw metric, in the order of the line.
  std::vector<std::pair<int32_t, int32_t>> aNeighbours;
};

void PrintTo(const SLineCase& c, std::ostream* os) {
  *os << c.pszName;
}

// A field counts only when its semicolon follows, so "12345" gives client 0 and "33333/1" metric
// 0. Neighbours are read only while at least five characters remain: after "1;2;" the tail "3/4;"
// has four and is dropped, "13/4;" has five and is read. In EmptyFieldsGiveZeros six semicolons
// remain and each entry uses up one, so two entries are read before four are left. Without a slash
// the number becomes the metric and the serial is 0.
std::vector<SLineCase> LineCases() {
  return {
      {"Example", "1234;1200;1200/150;1201/310;", 1234, 1200, {{1200, 150}, {1201, 310}}},
      {"LastWithoutSemicolonHasMetricZero", "1;2;33333/1", 1, 2, {{33333, 0}}},
      {"ShortTailIgnored", "1;2;3/4;", 1, 2, {}},
      {"FiveCharTailRead", "1;2;13/4;", 1, 2, {{13, 4}}},
      {"Empty", "", 0, 0, {}},
      {"Heading", "client;parent;neighbours", 0, 0, {}},
      {"NoDelimiterAtAll", "12345", 0, 0, {}},
      {"ParentWithoutDelimiter", "100;0", 100, 0, {}},
      {"EmptyFieldsGiveZeros", "1;2;;;;;;;", 1, 2, {{0, 0}, {0, 0}}},
      {"NeighbourWithoutSlash", "1;2;777;888;", 1, 2, {{0, 777}}},
      {"Overflow", "99999999999;-99999999999;5000000000/7;", kMax, kMin, {{kMax, 7}}},
      {"BlanksAndSigns", " 17 ; +3 ; -4 / 256 ;", 17, 3, {{-4, 256}}},
  };
}

class DiLineTest : public testing::TestWithParam<SLineCase> {};

TEST_P(DiLineTest, TokenRule) {
  const SLineCase& c = GetParam();
  const ClientDAGInfos info = ParseDiLine(c.strLine);
  EXPECT_EQ(info.m_nClientSerial, c.nClient);
  EXPECT_EQ(info.m_nParentSerial, c.nParent);
  std::vector<std::pair<int32_t, int32_t>> aGot;
  // Plain pairs are collected because they can be compared and printed as a whole vector.
  for (const auto& item : info.m_aNeighbours) aGot.emplace_back(item.m_nSerial, item.m_nRawMetric);
  EXPECT_EQ(aGot, c.aNeighbours);
}

INSTANTIATE_TEST_SUITE_P(Table, DiLineTest, testing::ValuesIn(LineCases()),
                         [](const auto& tpi) { return std::string(tpi.param.pszName); });

TEST(DiText, LinesEndAtLineFeedWithOptionalCarriageReturn) {
  // Four lines: the empty one still yields an entry of zeros, and the last counts although no line
  // feed ends it.
  const std::vector<ClientDAGInfos> a = ParseDiText("1;0\r\n2;1;1/128;\n\n3;1");
  ASSERT_EQ(a.size(), 4u);
  EXPECT_EQ(a[0].m_nClientSerial, 1);
  EXPECT_EQ(a[1].m_aNeighbours.size(), 1u);
  EXPECT_EQ(a[2].m_nClientSerial, 0);
  EXPECT_EQ(a[3].m_nClientSerial, 3);
  EXPECT_TRUE(ParseDiText("").empty());
  // A line feed at the very end does not open another line.
  EXPECT_EQ(ParseDiText("5;0\n").size(), 1u);
}

// Nodes with serials 100 ... 103 at indices 0 ... 3.
class DiNetworkTest : public testing::Test {
 protected:
  void SetUp() override {
    StringStore().SetLanguage("eng");
    for (int32_t i = 0; i < 4; ++i) {
      CNetworkNode* pNode = m_net.PlaceNode(i, 47.0 + 0.01 * i, 8.0 + 0.01 * i, 0.0, 0.0);
      // Serials differ from indices, so a mix-up of the two cannot go unnoticed.
      pNode->m_nSerial = 100 + i;
    }
  }
  // Matches against m_net as it is now, so a test that changes serials must do so before calling
  // this.
  DiLinkMatrices Build(const std::string& strText) {
    return BuildDiMatrices(ParseDiText(strText), m_net);
  }
  CNetwork m_net;
};

// A raw metric is 128 times the metric, so 640 becomes 5.0. Parent 0 alone on a line marks a root;
// once neighbours follow, 0 is looked up like any other serial.
constexpr const char* kSample =
    "100;0\n"                             // root
    "101;100;100/128;102/256;103/384;\n"  // route 1-0, metrics 1.0, 2.0, 3.0
    "102;101;101/640;999/300;\n"          // route 2-1, metric 5.0, 999 missing
    "103;100;\n"                          // route 3-0, no metric either way
    "103;555;100/128;\n"                  // parent 555 missing, neighbours unused
    "777;100;\n"                          // client 777 missing
    "104;0\n"                             // a root that is not in the project
    "100;0;101/128;\n"                    // parent 0 with neighbours: entry for 0
    "\n"                                  // empty line: entry for 0 again
    "102;101;999/1;\n"                    // 999 again
    "100;0\n";                            // root again

TEST_F(DiNetworkTest, MatricesRootsAndMissingEntries) {
  const DiLinkMatrices m = Build(kSample);
  ASSERT_EQ(m.linkMetrics.n_rows, 4u);
  EXPECT_EQ(m.linkMetrics(1, 0), 1.0);
  EXPECT_EQ(m.linkMetrics(1, 2), 2.0);
  EXPECT_EQ(m.linkMetrics(1, 3), 3.0);
  EXPECT_EQ(m.linkMetrics(2, 1), 5.0);
  EXPECT_EQ(m.linkMetrics(0, 1), kInf);  // the neighbours of the "parent 0" line are unused
  EXPECT_EQ(m.linkMetrics(3, 0), kInf);
  // The comparison yields ones and zeros, so the sum counts the finite entries: the four checked
  // above and no others.
  EXPECT_EQ(arma::accu(m.linkMetrics < kInf), 4u);
  // A route is marked in both directions although only the child's line names it; three routes
  // therefore make the six markers counted below.
  for (auto [a, b] : {std::pair{0, 1}, std::pair{1, 2}, std::pair{0, 3}}) {
    EXPECT_EQ(m.routeMarkers(a, b), kRouteMarker);
    EXPECT_EQ(m.routeMarkers(b, a), kRouteMarker);
  }
  EXPECT_EQ(arma::accu(m.routeMarkers == kRouteMarker), 6u);
  // Roots are node indices, one for each matching root line, so the repeated line for serial 100
  // gives index 0 twice.
  EXPECT_EQ(m.aRoots, (std::vector<uint32_t>{0, 0}));
  // Unlike the roots, a missing serial is listed once: 999 and 0 each occur twice in the sample.
  EXPECT_EQ(m.aMissing, (std::vector<std::string>{"ID=999", "ID=555", "ID=777", "ID=104", "ID=0"}));
  const std::optional<std::string> message = SerialMismatchMessage(m);
  ASSERT_TRUE(message.has_value());
  EXPECT_NE(message->find("(ID=999, ID=555, ID=777, ID=104, ID=0)"), std::string::npos) << *message;
  EXPECT_NE(message->find("serial numbers"), std::string::npos) << *message;
}

TEST_F(DiNetworkTest, NodeWithSerialZeroTakesTheParentZeroLines) {
  // With a node of serial 0 in the network, the parent of the line below is found, so a route is
  // drawn to node 3 and nothing is missing.
  m_net.Node(3)->m_nSerial = 0;
  const DiLinkMatrices m = Build("100;0;101/128;\n");
  EXPECT_TRUE(m.aMissing.empty());
  EXPECT_TRUE(m.aRoots.empty());
  EXPECT_EQ(m.routeMarkers(0, 3), kRouteMarker);
  EXPECT_EQ(m.linkMetrics(0, 1), 1.0);
  EXPECT_FALSE(SerialMismatchMessage(m).has_value());
}

// Nodes 1 and 2 share serial 101; the lower index takes the line and the other stays without a
// marker.
TEST_F(DiNetworkTest, FirstNodeWithTheSerialWins) {
  m_net.Node(2)->m_nSerial = 101;
  const DiLinkMatrices m = Build("101;100;100/128;\n");
  EXPECT_EQ(MatchSerial(m_net, 101), 1);
  EXPECT_EQ(MatchSerial(m_net, 5), -1);
  EXPECT_EQ(m.routeMarkers(1, 0), kRouteMarker);
  EXPECT_EQ(m.routeMarkers(2, 0), 0.0);
}

struct SExpectLink {
  uint32_t nFrom, nTo;
  const char* pszColour;
  double dWeight;
};

TEST_F(DiNetworkTest, LinksOfBothModes) {
  const DiLinkMatrices m = Build(kSample);
  // (0,1) route metric 1.0; (0,3) route without metric (+inf colour);
  // (1,2) route with min(2.0, 5.0); (1,3) reported, not a route.
  const std::vector<SExpectLink> routes = {
      {0, 1, "#00ff00", 10}, {0, 3, "#ffff00", 10}, {1, 2, "#80ff00", 10}, {1, 3, "#C0C0C0", 1}};
  // Pairs and their order stay the same, but each now has weight 3 and the colour of its metric,
  // so (1,3) is no longer grey.
  const std::vector<SExpectLink> connections = {
      {0, 1, "#00ff00", 3}, {0, 3, "#ffff00", 3}, {1, 2, "#80ff00", 3}, {1, 3, "#a0ff00", 3}};
  for (const auto& [eMode, expected] :
       {std::pair{EDiMode::kRoutes, routes}, std::pair{EDiMode::kConnections, connections}}) {
    const SDiDrawing drawing = BuildDiDrawing(m, m_net, eMode, nullptr);
    EXPECT_TRUE(drawing.m_bDrawn);
    ASSERT_EQ(drawing.m_block.m_aLinks.GetSize(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
      const _tagDrawLink& link = drawing.m_block.m_aLinks[k];
      EXPECT_DOUBLE_EQ(link.lat1, 47.0 + 0.01 * expected[k].nFrom) << k;
      EXPECT_DOUBLE_EQ(link.lat2, 47.0 + 0.01 * expected[k].nTo) << k;
      EXPECT_EQ(link.strokeColor, expected[k].pszColour) << k;
      EXPECT_EQ(link.strokeWeight, expected[k].dWeight) << k;
      EXPECT_EQ(link.strokeOpacity, 1.0);
    }
    // The root indices are passed on as they are, duplicate included.
    EXPECT_EQ(drawing.m_block.m_aAggregationIndices, (std::vector<int32_t>{0, 0}));
    EXPECT_TRUE(drawing.m_block.m_aHazardIndices.empty());
    EXPECT_FLOAT_EQ(drawing.m_box[kBoxLatitudeSpan], 0.03f);
  }
}

struct SPacketCase {
  const char* pszName;
  std::string strText;
  bool bPasses;
};

void PrintTo(const SPacketCase& c, std::ostream* os) {
  *os << c.pszName;
}

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class DiPacketTest : public DiNetworkTest, public testing::WithParamInterface<SPacketCase> {};

TEST_P(DiPacketTest, CheckAndOutputPane) {
  const SPacketCase& c = GetParam();
  const DiLinkMatrices m = Build(c.strText);
  EXPECT_EQ(PacketRepetitionCheck(m), c.bPasses);
  COutputGroups output;
  // An older entry in the group shows whether a new drawing clears it.
  output.AddPlain(kOutputGroupAnalysis, "earlier report");
  const SDiDrawing drawing = BuildDiDrawing(m, m_net, EDiMode::kConnections, &output);
  EXPECT_EQ(drawing.m_bDrawn, c.bPasses);
  const std::vector<COutputEntry> entries = output.Entries(kOutputGroupAnalysis);
  // Both outcomes leave one empty entry in place of the earlier report; a failed check adds its
  // message after it.
  ASSERT_EQ(entries.size(), c.bPasses ? 1u : 2u);
  EXPECT_EQ(entries[0].m_strText, "");
  if (!c.bPasses) {
    // Comparing the resource number keeps this check independent of the language.
    EXPECT_EQ(entries[1].m_nResourceId, res::IDS_HIGHPACKETCOUNT);
    EXPECT_TRUE(drawing.m_block.m_aLinks.IsEmpty());
  }
}

// 1279 / 128 is about 9.99 and passes, 1280 / 128 is exactly 10 and fails. A route without a
// metric fails, and so does a text in which no serial matches.
INSTANTIATE_TEST_SUITE_P(Table, DiPacketTest,
                         testing::Values(SPacketCase{"GoodMetric", "101;100;100/1279;\n", true},
                                         SPacketCase{"MetricTenFails", "101;100;100/1280;\n",
                                                     false},
                                         SPacketCase{"NoMetricFails", "101;100;\n", false},
                                         SPacketCase{"NothingMatched", "5;6;7/128;\n", false}),
                         [](const auto& tpi) { return std::string(tpi.param.pszName); });

TEST(DiFile, UnreadableFilesGiveNothing) {
  EXPECT_FALSE(ReadDiFile("/nonexistent/folder/x.csv").has_value());
  // A folder exists but cannot be read as a file, which must count as unreadable too.
  EXPECT_FALSE(ReadDiFile(std::filesystem::temp_directory_path().string()).has_value());
}

TEST(DiFile, EmptyFileHasNoLines) {
  const auto path = std::filesystem::temp_directory_path() / "mw_di_empty.csv";
  { std::ofstream(path, std::ios::binary).flush(); }
  const auto lines = ReadDiFile(path.string());
  // An empty file is a successful read with no entries, distinct from the missing result of an
  // unreadable one.
  ASSERT_TRUE(lines.has_value());
  EXPECT_TRUE(lines->empty());
  std::filesystem::remove(path);
}

// Long lines and binary garbage read without harm; whatever they hold is
// matched against a network and drawn in both modes.
TEST(DiFile, GarbageAndVeryLongLines) {
  CNetwork net;
  // Serials 0 to 4 are small so that stray digits in the garbage do match nodes.
  for (int32_t i = 0; i < 5; ++i) net.PlaceNode(i, 47.0, 8.0 + i, 0.0, 0.0)->m_nSerial = i;
  // The fixed seed makes the same texts in each run, so a failure can be repeated.
  std::mt19937 rng(12345);
  std::vector<std::string> aTexts;
  for (int k = 0; k < 200; ++k) {
    std::string s(rng() % 400, '\0');
    for (char& ch : s) ch = static_cast<char>(rng() % 256);
    aTexts.push_back(s);
  }
  // Garbage drawn from the characters that matter.
  for (int k = 0; k < 200; ++k) {
    static const char kAlphabet[] = "0123456789;/-+ \n\r\t4";
    std::string s(rng() % 400, ' ');
    // The size less one leaves out the terminating zero of the literal.
    for (char& ch : s) ch = kAlphabet[rng() % (sizeof kAlphabet - 1)];
    aTexts.push_back(s);
  }
  std::string strLong = "1;0;";
  for (int k = 0; k < 200000; ++k)
    strLong += std::to_string(k % 7) + "/" + std::to_string(128 + k) + ";";
  aTexts.push_back(strLong);
  // A single line in which each semicolon can end an empty neighbour, so it tests millions of
  // entries; the line of nines after it has no delimiter at all.
  aTexts.push_back(std::string(5'000'000, ';'));
  aTexts.push_back(std::string(5'000'000, '9'));
  for (const std::string& strText : aTexts) {
    const DiLinkMatrices m = BuildDiMatrices(ParseDiText(strText), net);
    ASSERT_EQ(m.linkMetrics.n_rows, 5u);
    for (EDiMode eMode : {EDiMode::kRoutes, EDiMode::kConnections}) {
      const SDiDrawing d = BuildDiDrawing(m, net, eMode, nullptr);
      // Five nodes form 5 * 4 / 2 = 10 pairs, and a pair is drawn at most once whatever the text
      // holds.
      EXPECT_LE(d.m_block.m_aLinks.GetSize(), 10u);
    }
  }
  const ClientDAGInfos longLine = ParseDiLine(strLong);
  EXPECT_EQ(longLine.m_aNeighbours.size(), 200000u);
  EXPECT_EQ(longLine.m_aNeighbours.back().m_nRawMetric, 128 + 199999);
}

}  // namespace
}  // namespace mw

namespace mw {
namespace {

std::string Repeat(const std::string& s, size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

// Blank lines and lines beyond what a DI file holds: the text is refused
// with the limit named; up to the limits it is read.
TEST(DiText, FilesBeyondTheLineLimitsAreRefusedNamingTheLimit) {
  StringStore().SetLanguage("eng");
  const std::string strLine = "2;1;3/128;\n";
  // The limit itself is still allowed, and blank lines yield entries as well, so the two real
  // lines add 2.
  EXPECT_EQ(ParseDiText(strLine + std::string(kDiMaxBlankLines, '\n') + strLine).size(),
            kDiMaxBlankLines + 2);
  EXPECT_EQ(ParseDiText(Repeat("1\n", kDiMaxLines)).size(), kDiMaxLines);
  struct SCase {
    std::string strText;
    const char* pszMessage;
  };
  // The first text exceeds the blank lines between real ones, the second shows that a lone
  // carriage return still counts as blank, and the third passes the total with lines that are not
  // blank.
  for (const SCase& c :
       {SCase{strLine + std::string(kDiMaxBlankLines + 1, '\n') + strLine,
              "the file has more than 10000 blank lines, the most a DI file may hold"},
        SCase{Repeat("\r\n", kDiMaxBlankLines + 1), "the file has more than 10000 blank lines"},
        SCase{Repeat("1\n", kDiMaxLines + 1),
              "the file has more than 1000000 lines, the most a DI file may hold"}}) {
    try {
      ParseDiText(c.strText);
      ADD_FAILURE() << c.pszMessage << ": the text was read";
    } catch (const std::length_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.pszMessage), std::string::npos) << e.what();
    }
  }
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / "mw_di_blank_lines.csv";
  // The temporary stream closes at the end of this statement, so the text is on disk before it is
  // read.
  std::ofstream(path) << std::string(kDiMaxBlankLines + 1, '\n');
  std::string strReason, strLimit;
  // Here the refusal arrives as an empty result instead of an exception, with the limit in the
  // first text and the path in the second.
  EXPECT_FALSE(ReadDiFile(path.string(), &strReason, &strLimit));
  EXPECT_NE(strReason.find("10000 blank lines"), std::string::npos) << strReason;
  EXPECT_NE(strLimit.find(path.string()), std::string::npos) << strLimit;
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace mw
