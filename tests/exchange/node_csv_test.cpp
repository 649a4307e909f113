// The CSV node table behind import-nodes and the desktop's Import nodes:
// separators, decimal commas, problems by line, and placement into a network
// that already holds nodes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "exchange/node_csv.h"
#include "model/network.h"
#include "model/projection.h"
#include "shell/string_store.h"

namespace mw {
namespace {

// Feeds CSV text to ReadNodeCsv and checks the table that comes back: its rows, its detected
// separator and encoding, and its problems with their line numbers. A table that is placeable can
// then go to AppendNodeCsv, which turns its rows into nodes of a network; one with problems is
// refused as a whole. Passing the target network while reading lets its existing names count as
// taken. Problem texts depend on the language set in the shared string store, so tests that
// compare them set it first.
struct SLayoutCase {
  const char* pszName;
  std::string strCsv;
  char cSeparator;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const SLayoutCase& c, std::ostream* os) { *os << c.pszName; }

class NodeCsvLayout : public testing::TestWithParam<SLayoutCase> {};

// The same two nodes, however a spreadsheet wrote them.
TEST_P(NodeCsvLayout, ReadsTheSameRows) {
  StringStore().SetLanguage("eng");
  const SNodeCsvTable t = ReadNodeCsv(GetParam().strCsv);
  // Stops here if the table is not placeable, with the first problem as the message, since the row
  // checks below index into m_aRows.
  ASSERT_TRUE(t.IsPlaceable()) << (t.m_aProblems.empty() ? "" : t.m_aProblems[0].Describe());
  EXPECT_EQ(t.m_cSeparator, GetParam().cSeparator);
  ASSERT_EQ(t.m_aRows.size(), 2u);
  // The semicolon inside the quoted name must not split the field, even where the semicolon is the
  // separator.
  EXPECT_EQ(t.m_aRows[0].m_strName, "Müller; Haus 1");
  // Exact comparison is intended: "52,52" has to give the same double as the literal 52.52.
  EXPECT_EQ(t.m_aRows[0].m_dLatitude, 52.52);
  EXPECT_EQ(t.m_aRows[0].m_dLongitude, 13.405);
  EXPECT_EQ(t.m_aRows[0].m_nBuildingType, 4);
  EXPECT_TRUE(t.m_aRows[0].m_bAggregation);
  EXPECT_EQ(t.m_aRows[1].m_strName, "B");
  EXPECT_EQ(t.m_aRows[1].m_dLatitude, -33.5);
  EXPECT_EQ(t.m_aRows[1].m_dLongitude, 151.0);
  // An empty serial field reads as no value, not as 0.
  EXPECT_FALSE(t.m_aRows[1].m_nSerial.has_value());
  EXPECT_EQ(t.m_aRows[1].m_nLine, 3u);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, NodeCsvLayout,
    testing::Values(
        SLayoutCase{"comma", "name,serial,latitude,longitude,building_type,aggregation\n"
                             "\"Müller; Haus 1\",7,52.52,13.405,4,1\nB,,-33.5,151,0,0\n",
                    ','},
        SLayoutCase{"semicolon_decimal_comma",
                    "\xEF\xBB\xBFName;Serial;Latitude;Longitude;Building_Type;Aggregation\r\n"
                    "\"Müller; Haus 1\";7;52,52;13,405;4;1\r\nB;;-33,5;151;0;0\r\n",
                    ';'},
        SLayoutCase{"comma_quoted_decimal_comma",
                    "name,serial,latitude,longitude,building_type,aggregation\r\n"
                    "\"Müller; Haus 1\",7,\"52,52\",\"13,405\",4,1\r\nB,,\"-33,5\",151,0,0\r\n",
                    ','}),
    [](const testing::TestParamInfo<SLayoutCase>& i) { return std::string(i.param.pszName); });

TEST(NodeCsv, ProblemsNameTheirLineInThePlannersLanguage) {
  const std::string strCsv =
      "name;serial;latitude;longitude;building_type;aggregation\n"
      "A;1;52,5;13;0;0\n"
      "B;2;52.5,1;13;0;0\n"  // a point and a comma: not a number
      "a;3;52;13;0;0\n"
      "C;4;91;13;7;2\n";
  StringStore().SetLanguage("eng");
  SNodeCsvTable t = ReadNodeCsv(strCsv);
  std::vector<std::string> aSeen;
  for (const SCsvProblem& p : t.m_aProblems) aSeen.push_back(p.Describe());
  EXPECT_EQ(aSeen, (std::vector<std::string>{
                       "3: latitude \"52.5,1\" is not a number",
                       "4: name \"a\" repeats line 2 (ignoring case)",
                       "5: latitude 91 is outside -85.05 to 85.05 degrees",
                       "5: unknown building type \"7\" (0 to 4)",
                       "5: aggregation \"2\" is neither 0 nor 1",
                   }));
  EXPECT_FALSE(t.IsPlaceable());
  EXPECT_EQ(t.m_aRecords.size(), 4u);  // the preview still shows every row
  StringStore().SetLanguage("deu");
  // Describe() forms its text when called, so the table read under "eng" now answers in German
  // without being read again.
  EXPECT_EQ(t.m_aProblems[3].Describe(), "5: unbekannter Gebäudetyp „7“ (0 bis 4)");
  // The store outlives this test, so the language is put back for whatever runs next.
  StringStore().SetLanguage("eng");
}

// A spreadsheet's Windows-1252 file reads as the same names; with a UTF-8
// byte-order mark the same bytes are broken UTF-8.
TEST(NodeCsv, TextThatIsNotUtf8IsReadAsWindows1252) {
  // The literal is split after \xDF because the following e is a hex digit and would be taken into
  // the escape. In Windows-1252, FC is ü, 80 is the euro sign and DF is ß.
  const std::string strBody = "name;latitude;longitude;building_type;aggregation\r\nM\xFCller \x80 Stra\xDF" "e;47,5;8,5;0;0\r\n";
  const SNodeCsvTable t = ReadNodeCsv(strBody);
  ASSERT_TRUE(t.IsPlaceable());
  EXPECT_TRUE(t.m_bWindows1252);
  EXPECT_EQ(t.m_aRows[0].m_strName, "Müller € Straße");
  const SNodeCsvTable marked = ReadNodeCsv("\xEF\xBB\xBF" + strBody);
  ASSERT_EQ(marked.m_aProblems.size(), 1u);
  EXPECT_EQ(marked.m_aProblems[0].m_strKey, "IDS_IMPORT_NAME_UTF8");
  // Valid UTF-8 with non-ASCII letters must not trigger the Windows-1252 reading.
  EXPECT_FALSE(ReadNodeCsv("name,latitude,longitude,building_type,aggregation\nMüller,1,2,0,0\n").m_bWindows1252);
}

TEST(NodeCsv, NamesAlreadyInTheTargetNetworkAreProblems) {
  CNetwork network;
  network.PlaceNode(0, 50.0, 8.0, 0.0, 0.0)->m_strName = "Pumpe Süd";
  // Ü against ü shows that the comparison ignores case beyond ASCII letters.
  const SNodeCsvTable t = ReadNodeCsv("name,latitude,longitude,building_type,aggregation\nPUMPE SÜD,1,2,0,0\n", &network);
  ASSERT_EQ(t.m_aProblems.size(), 1u);
  EXPECT_EQ(t.m_aProblems[0].m_strKey, "IDS_IMPORT_NAME_TAKEN");
  EXPECT_EQ(t.m_aProblems[0].m_nLine, 2u);
  // Without a target the same table is fine.
  EXPECT_TRUE(ReadNodeCsv("name,latitude,longitude,building_type,aggregation\nPUMPE SÜD,1,2,0,0\n").IsPlaceable());
}

TEST(NodeCsv, AppendingContinuesTheNetworksSerialsAndDefaultNames) {
  CNetwork network;
  network.PlaceNode(0, 50.0, 8.0, 0.0, 0.0);  // "Node_#0", serial 1
  network.PlaceNode(1, 50.1, 8.1, 0.0, 0.0)->m_strName = "node_#1";
  const SNodeCsvTable t = ReadNodeCsv(
      "name,serial,latitude,longitude,building_type,aggregation\n"
      ",,47.5,9.25,1,0\n"
      "Node_#2,,47.6,9.3,2,1\n"
      ",99,47.7,9.35,3,0\n",
      &network);
  ASSERT_TRUE(t.IsPlaceable());
  const std::vector<CNetworkNode*> aAdded = AppendNodeCsv(network, t);
  ASSERT_EQ(aAdded.size(), 3u);
  ASSERT_EQ(network.NodeCount(), 5u);
  // The returned pointers are the network's own nodes in table order, so the first one sits right
  // behind the two existing nodes.
  EXPECT_EQ(network.Node(2), aAdded[0]);
  // The first row cannot have Node_#2, because the second row claims that name further down; it
  // gets Node_#3 and the third row Node_#4.
  const char* kNames[] = {"Node_#3", "Node_#2", "Node_#4"};
  // Rows without a serial continue after the existing nodes with 3 and 4, while the given 99 is
  // kept.
  const int32_t kSerials[] = {3, 4, 99};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(aAdded[i]->m_strName, kNames[i]) << i;
    EXPECT_EQ(aAdded[i]->m_nSerial, kSerials[i]) << i;
    EXPECT_EQ(aAdded[i]->m_pNetwork, &network);
  }
  // Geographic positions are stored as world coordinates; the expected values use the same
  // conversion, so they can match exactly.
  const SWorldPoint w = LatLngToWorld(47.6, 9.3);
  EXPECT_EQ(aAdded[1]->m_dWorldX, w.x);
  EXPECT_EQ(aAdded[1]->m_dWorldY, w.y);
  EXPECT_TRUE(aAdded[1]->m_bAggregation);
  EXPECT_EQ(aAdded[2]->m_nBuildingType, kWallNoAttenuation);
}

TEST(NodeCsv, ATableWithProblemsPlacesNothing) {
  CNetwork network;
  network.PlaceNode(0, 50.0, 8.0, 0.0, 0.0);
  // The name and serial columns may be absent. The only fault here is building type 9 in the
  // second row.
  const SNodeCsvTable t = ReadNodeCsv("latitude,longitude,building_type,aggregation\n1,2,0,0\n1,2,9,0\n");
  ASSERT_EQ(t.m_aRows.size(), 1u);  // the good row is read ...
  EXPECT_THROW(AppendNodeCsv(network, t), std::invalid_argument);
  EXPECT_EQ(network.NodeCount(), 1u);  // ... but not placed
}

TEST(NodeCsv, QuotingErrorsStopTheReadingAtTheirLine) {
  struct {
    std::string strCsv;
    size_t nLine;
    const char* pszKey;
  } const kCases[] = {
      {"latitude,longitude,building_type,aggregation\n1,2,0,0\n\"x,2,0,0\n", 3, "IDS_IMPORT_QUOTE_OPEN"},
      {"latitude,longitude,building_type,aggregation\n\"1\"x,2,0,0\n", 2, "IDS_IMPORT_TEXT_AFTER_QUOTE"},
      {"", 1, "IDS_IMPORT_NO_HEADER"},
      {"\xEF\xBB\xBF\r\n\r\n", 1, "IDS_IMPORT_NO_HEADER"},
  };
  for (const auto& c : kCases) {
    const SNodeCsvTable t = ReadNodeCsv(c.strCsv);
    // Exactly one problem means that reading ended there and no follow-up errors were reported for
    // the damaged rest.
    ASSERT_EQ(t.m_aProblems.size(), 1u) << c.strCsv;
    EXPECT_EQ(t.m_aProblems[0].m_nLine, c.nLine) << c.strCsv;
    EXPECT_EQ(t.m_aProblems[0].m_strKey, c.pszKey) << c.strCsv;
  }
}

}  // namespace
}  // namespace mw
