// The CSV node table behind import-nodes and the desktop's Import nodes:
// separators, decimal commas, problems by line, and placement into a network
// that already holds nodes.
#include "exchange/node_csv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "model/network.h"
#include "model/projection.h"
#include "text/string_store.h"

namespace mw {
namespace {

// One spelling of the same table, with the separator the reader should detect. pszName also
// becomes the name of the test.
struct SLayoutCase {
  const char* pszName;
  std::string strCsv;
  char cSeparator;
};

// GoogleTest finds this by argument-dependent lookup and prints the case by its name. Without it,
// a failure would show the bytes of the object.
void PrintTo(const SLayoutCase& c, std::ostream* os) {
  *os << c.pszName;
}

class NodeCsvLayout : public testing::TestWithParam<SLayoutCase> {};

// The same two nodes, however a spreadsheet wrote them.
TEST_P(NodeCsvLayout, ReadsTheSameRows) {
  StringStore().SetLanguage("eng");
  // The separator is not given but found. The comma files hold a semicolon inside a quoted name,
  // and the semicolon files hold commas in their decimals, so the mere presence of either
  // character settles nothing.
  const SNodeCsvTable t = ReadNodeCsv(GetParam().strCsv);
  ASSERT_TRUE(t.IsPlaceable()) << (t.m_aProblems.empty() ? "" : t.m_aProblems[0].Describe());
  EXPECT_EQ(t.m_cSeparator, GetParam().cSeparator);
  ASSERT_EQ(t.m_aRows.size(), 2u);
  EXPECT_EQ(t.m_aRows[0].m_strName, "Müller; Haus 1");
  // Compared exactly: "52,52" and "52.52" have to give the very same double.
  EXPECT_EQ(t.m_aRows[0].m_dLatitude, 52.52);
  EXPECT_EQ(t.m_aRows[0].m_dLongitude, 13.405);
  EXPECT_EQ(t.m_aRows[0].m_nBuildingType, 4);
  EXPECT_TRUE(t.m_aRows[0].m_bAggregation);
  EXPECT_EQ(t.m_aRows[1].m_strName, "B");
  EXPECT_EQ(t.m_aRows[1].m_dLatitude, -33.5);
  EXPECT_EQ(t.m_aRows[1].m_dLongitude, 151.0);
  // An empty serial stays unset instead of becoming 0, which would be a valid serial.
  EXPECT_FALSE(t.m_aRows[1].m_nSerial.has_value());
  EXPECT_EQ(t.m_aRows[1].m_nLine, 3u);
}

// The layouts differ in byte-order mark, line ends, letter case and language of the header,
// including LAENGE for Länge. In the last one a decimal comma has to be quoted, because the comma
// also separates the fields.
INSTANTIATE_TEST_SUITE_P(
    Layouts, NodeCsvLayout,
    testing::Values(
        SLayoutCase{"comma",
                    "name,serial,latitude,longitude,building_type,aggregation\n"
                    "\"Müller; Haus 1\",7,52.52,13.405,4,1\nB,,-33.5,151,0,0\n",
                    ','},
        SLayoutCase{"semicolon_decimal_comma",
                    "\xEF\xBB\xBFName;Serial;Latitude;Longitude;Building_Type;Aggregation\r\n"
                    "\"Müller; Haus 1\";7;52,52;13,405;4;1\r\nB;;-33,5;151;0;0\r\n",
                    ';'},
        SLayoutCase{
            "german_column_names",
            "Name;Seriennummer;Breitengrad;L\xC3\xA4ngengrad;Geb\xC3\xA4udetyp;Aggregation\r\n"
            "\"Müller; Haus 1\";7;52,52;13,405;4;1\r\nB;;-33,5;151;0;0\r\n",
            ';'},
        SLayoutCase{"german_capitals_and_spelled_out_umlauts",
                    "NAME;SERIENNUMMER;BREITE;LAENGE;GEBAEUDETYP;AGGREGATIONSKNOTEN\r\n"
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
  // The third argument keeps the raw records for a preview. Record i belongs to line i + 2 here,
  // so record 0 is the good line and record 3 the one with three problems.
  SNodeCsvTable t = ReadNodeCsv(strCsv, nullptr, true);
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
  ASSERT_EQ(t.m_aRecords.size(), 4u);        // the preview still shows every row ...
  EXPECT_FALSE(t.m_aRecords[0].m_bProblem);  // ... and marks those with problems
  EXPECT_TRUE(t.m_aRecords[1].m_bProblem);
  EXPECT_TRUE(t.m_aRecords[3].m_bProblem);
  EXPECT_TRUE(ReadNodeCsv(strCsv).m_aRecords.empty()) << "records are kept only for a preview";
  StringStore().SetLanguage("deu");
  // A problem keeps its key and values, and Describe puts the sentence together when called. The
  // table that was read in English is therefore described in German without reading it again.
  EXPECT_EQ(t.m_aProblems[3].Describe(), "5: unbekannter Gebäudetyp „7“ (0 bis 4)");
  // The language is a setting shared with the tests that follow, so it is put back.
  StringStore().SetLanguage("eng");
}

// A spreadsheet's Windows-1252 file reads as the same names; with a UTF-8
// byte-order mark the same bytes are broken UTF-8.
TEST(NodeCsv, TextThatIsNotUtf8IsReadAsWindows1252) {
  // In Windows-1252, FC is ü, 80 is the euro sign and DF is ß. The literal is split after \xDF
  // because the e that follows is a hex digit and would otherwise be read as part of the escape.
  const std::string strBody =
      "name;latitude;longitude;building_type;aggregation\r\nM\xFCller \x80 Stra\xDF"
      "e;47,5;8,5;0;0\r\n";
  const SNodeCsvTable t = ReadNodeCsv(strBody);
  ASSERT_TRUE(t.IsPlaceable());
  EXPECT_TRUE(t.m_bWindows1252);
  EXPECT_EQ(t.m_aRows[0].m_strName, "Müller € Straße");
  // The mark declares the file to be UTF-8, so there is no falling back to Windows-1252: the FC
  // byte makes the name a problem instead.
  const SNodeCsvTable marked = ReadNodeCsv("\xEF\xBB\xBF" + strBody);
  ASSERT_EQ(marked.m_aProblems.size(), 1u);
  EXPECT_EQ(marked.m_aProblems[0].m_strKey, "IDS_IMPORT_NAME_UTF8");
  EXPECT_FALSE(ReadNodeCsv("name,latitude,longitude,building_type,aggregation\nMüller,1,2,0,0\n")
                   .m_bWindows1252);
}

TEST(NodeCsv, NamesAlreadyInTheTargetNetworkAreProblems) {
  CNetwork network;
  // Differs from the table's "PUMPE SÜD" in the case of the ü as well, so a comparison that folds
  // ASCII letters alone would miss the clash.
  network.PlaceNode(0, 50.0, 8.0, 0.0, 0.0)->m_strName = "Pumpe Süd";
  const SNodeCsvTable t = ReadNodeCsv(
      "name,latitude,longitude,building_type,aggregation\nPUMPE SÜD,1,2,0,0\n", &network);
  ASSERT_EQ(t.m_aProblems.size(), 1u);
  EXPECT_EQ(t.m_aProblems[0].m_strKey, "IDS_IMPORT_NAME_TAKEN");
  EXPECT_EQ(t.m_aProblems[0].m_nLine, 2u);
  // Without a target the same table is fine.
  EXPECT_TRUE(ReadNodeCsv("name,latitude,longitude,building_type,aggregation\nPUMPE SÜD,1,2,0,0\n")
                  .IsPlaceable());
}

TEST(NodeCsv, AppendingContinuesTheNetworksSerialsAndDefaultNames) {
  CNetwork network;
  network.PlaceNode(0, 50.0, 8.0, 0.0, 0.0);  // "Node_#0", serial 1
  // Takes the default name of number 1 in another letter case.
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
  // The returned pointers are the network's own nodes, in the order of the rows and placed after
  // the two that were there before.
  EXPECT_EQ(network.Node(2), aAdded[0]);
  // The second row claims "Node_#2" for itself, so the unnamed first row is given 3 and the
  // unnamed third row 4. Blank serials continue with 3 and 4 in the same way, while the 99 from
  // the table is kept.
  const char* kNames[] = {"Node_#3", "Node_#2", "Node_#4"};
  const int32_t kSerials[] = {3, 4, 99};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(aAdded[i]->m_strName, kNames[i]) << i;
    EXPECT_EQ(aAdded[i]->m_nSerial, kSerials[i]) << i;
    EXPECT_EQ(aAdded[i]->m_pNetwork, &network);
  }
  // World coordinates are not in the table. They have to come from the same projection to compare
  // equal without a tolerance.
  const SWorldPoint w = LatLngToWorld(47.6, 9.3);
  EXPECT_EQ(aAdded[1]->m_dWorldX, w.x);
  EXPECT_EQ(aAdded[1]->m_dWorldY, w.y);
  EXPECT_TRUE(aAdded[1]->m_bAggregation);
  EXPECT_EQ(aAdded[2]->m_nBuildingType, kWallNoAttenuation);
}

TEST(NodeCsv, ATableWithProblemsPlacesNothing) {
  CNetwork network;
  network.PlaceNode(0, 50.0, 8.0, 0.0, 0.0);
  // The second row has an unknown building type. The missing name column is no problem, since
  // names are optional.
  const SNodeCsvTable t =
      ReadNodeCsv("latitude,longitude,building_type,aggregation\n1,2,0,0\n1,2,9,0\n");
  ASSERT_EQ(t.m_aRows.size(), 1u);  // the good row is read ...
  // Placement is all or nothing: the exception comes before the good row is placed, so the network
  // needs no undoing.
  EXPECT_THROW(AppendNodeCsv(network, t), std::invalid_argument);
  EXPECT_EQ(network.NodeCount(), 1u);  // ... but not placed
}

TEST(NodeCsv, QuotingErrorsStopTheReadingAtTheirLine) {
  struct {
    std::string strCsv;
    size_t nLine;
    const char* pszKey;
  } const kCases[] = {
      {"latitude,longitude,building_type,aggregation\n1,2,0,0\n\"x,2,0,0\n", 3,
       "IDS_IMPORT_QUOTE_OPEN"},
      {"latitude,longitude,building_type,aggregation\n\"1\"x,2,0,0\n", 2,
       "IDS_IMPORT_TEXT_AFTER_QUOTE"},
      {"", 1, "IDS_IMPORT_NO_HEADER"},
      {"\xEF\xBB\xBF\r\n\r\n", 1, "IDS_IMPORT_NO_HEADER"},
  };
  for (const auto& c : kCases) {
    const SNodeCsvTable t = ReadNodeCsv(c.strCsv);
    ASSERT_EQ(t.m_aProblems.size(), 1u) << c.strCsv;
    EXPECT_EQ(t.m_aProblems[0].m_nLine, c.nLine) << c.strCsv;
    EXPECT_EQ(t.m_aProblems[0].m_strKey, c.pszKey) << c.strCsv;
  }
}

// Numbers of the table: one sign at most, serials from 0 to 4294967295,
// and a coordinate too small for a double is 0.
struct SNumberCase {
  const char* pszName;
  const char* pszSerial;
  const char* pszLatitude;
  const char* pszType;
  const char* pszKey;  // the one problem; nullptr: the row is read
  double dLatitude;
  // The serial as the node stores it, in an int32_t: 4294967295 from the table is expected as -1.
  // Like dLatitude, it is compared only when the row is read.
  int32_t nSerial;
};

class NodeCsvNumbers : public testing::TestWithParam<SNumberCase> {};

TEST_P(NodeCsvNumbers, AreReadOrRefused) {
  const SNumberCase& c = GetParam();
  // Longitude and aggregation are always valid here, so the one expected problem can come only
  // from the serial, the latitude or the type.
  const SNodeCsvTable t =
      ReadNodeCsv(std::string("serial,latitude,longitude,building_type,aggregation\n") +
                  c.pszSerial + "," + c.pszLatitude + ",13," + c.pszType + ",0\n");
  if (c.pszKey == nullptr) {
    ASSERT_TRUE(t.IsPlaceable()) << t.m_aProblems[0].Describe();
    EXPECT_EQ(t.m_aRows[0].m_dLatitude, c.dLatitude);
    // -0.0 equals 0.0, so the check above cannot tell whether "-1e-400" kept its sign.
    EXPECT_EQ(std::signbit(t.m_aRows[0].m_dLatitude), std::signbit(c.dLatitude));
    EXPECT_EQ(t.m_aRows[0].m_nSerial, c.nSerial);
  } else {
    ASSERT_EQ(t.m_aProblems.size(), 1u);
    EXPECT_EQ(t.m_aProblems[0].m_strKey, c.pszKey);
    EXPECT_TRUE(t.m_aRows.empty());
  }
}

// A latitude too small for a double counts as zero, but one too large, such as 1e400, is refused.
// 4294967296 is the first serial that no longer fits 32 bits. The cases with two signs guard
// against a parser that strips a plus and then accepts another sign.
INSTANTIATE_TEST_SUITE_P(
    Cases, NodeCsvNumbers,
    testing::Values(
        SNumberCase{"Plain", "7", "52.5", "1", nullptr, 52.5, 7},
        SNumberCase{"PlusSigns", "+7", "+52.5", "+1", nullptr, 52.5, 7},
        SNumberCase{"HighestSerial", "4294967295", "-52.5", "0", nullptr, -52.5, -1},
        SNumberCase{"Underflow", "0", "1e-400", "0", nullptr, 0.0, 0},
        SNumberCase{"NegativeUnderflow", "0", "-1e-400", "0", nullptr, -0.0, 0},
        SNumberCase{"PlusMinusLatitude", "7", "+-52.5", "0", "IDS_IMPORT_LATITUDE_TEXT", 0, 0},
        SNumberCase{"PlusMinusZero", "7", "+-0", "0", "IDS_IMPORT_LATITUDE_TEXT", 0, 0},
        SNumberCase{"DoublePlus", "7", "++5", "0", "IDS_IMPORT_LATITUDE_TEXT", 0, 0},
        SNumberCase{"MinusPlus", "7", "-+5", "0", "IDS_IMPORT_LATITUDE_TEXT", 0, 0},
        SNumberCase{"Overflow", "7", "1e400", "0", "IDS_IMPORT_LATITUDE_TEXT", 0, 0},
        SNumberCase{"NegativeSerial", "-7", "52", "0", "IDS_IMPORT_SERIAL", 0, 0},
        SNumberCase{"PlusMinusSerial", "+-7", "52", "0", "IDS_IMPORT_SERIAL", 0, 0},
        SNumberCase{"SerialTooLarge", "4294967296", "52", "0", "IDS_IMPORT_SERIAL", 0, 0},
        SNumberCase{"PlusMinusType", "7", "52", "+-0", "IDS_IMPORT_BUILDING_TYPE", 0, 0}),
    [](const testing::TestParamInfo<SNumberCase>& i) { return std::string(i.param.pszName); });

TEST(NodeCsv, TheSerialMessageStatesTheRange) {
  StringStore().SetLanguage("eng");
  const SNodeCsvTable t =
      ReadNodeCsv("serial,latitude,longitude,building_type,aggregation\n-7,1,2,0,0\n");
  ASSERT_EQ(t.m_aProblems.size(), 1u);
  EXPECT_EQ(t.m_aProblems[0].Describe(), "2: serial \"-7\" is not a number from 0 to 4294967295");
}

// Names with control characters (a terminal acts on ESC sequences) are
// refused at their line; other text is not.
TEST(NodeCsv, NamesWithControlCharactersAreRefusedAtTheirLine) {
  StringStore().SetLanguage("eng");
  // The row with the zero byte needs its length, 14, because the literal would otherwise end at
  // that byte. The literal is also split after \x9b so that the digit 1 does not become part of
  // the escape.
  const std::string strCsv = std::string("name,latitude,longitude,building_type,aggregation\n") +
                             "ok,1,2,0,0\n"
                             "a\x1b[2Jb,1,2,0,0\n" +
                             std::string("nul\0x,1,2,0,0\n", 14) +
                             "\"tab\there\",1,2,0,0\n"
                             "\"line\nbreak\",1,2,0,0\n"
                             "del\x7f,1,2,0,0\n"
                             "c1\xc2\x9b"
                             "1m,1,2,0,0\n"
                             "Straße ½,1,2,0,0\n";
  const SNodeCsvTable t = ReadNodeCsv(strCsv);
  std::vector<std::string> aSeen;
  for (const SCsvProblem& p : t.m_aProblems) aSeen.push_back(p.Describe());
  EXPECT_EQ(aSeen, (std::vector<std::string>{
                       "3: name holds the control character U+001B",
                       "4: name holds the control character U+0000",
                       "5: name holds the control character U+0009",
                       "6: name holds the control character U+000A",
                       "8: name holds the control character U+007F",
                       "9: name holds the control character U+009B",
                   }));
  ASSERT_EQ(t.m_aRows.size(), 2u);
  // The check goes by characters, not bytes: ß is C3 9F, and its second byte would be a control
  // character if taken alone.
  EXPECT_EQ(t.m_aRows[1].m_strName, "Straße ½");
}

// A serial given twice is allowed (meters are replaced) but warned about:
// a DI file's lines go to the first node of a serial.
TEST(NodeCsv, RepeatedSerialsAreWarnedAboutAndDoNotBlock) {
  StringStore().SetLanguage("eng");
  CNetwork network;
  network.PlaceNode(0, 50.0, 8.0, 0.0, 0.0)->m_nSerial = 40;
  // "+7" repeats "7" because serials are compared as numbers, not as text. The 40 clashes with the
  // node already in the network.
  const std::string strCsv =
      "serial,latitude,longitude,building_type,aggregation\n"
      "7,1,2,0,0\n"
      "8,1,2,0,0\n"
      "+7,1,2,0,0\n"
      "40,1,2,0,0\n";
  // Repeats go into the warnings and not into the problems, which is why the table can still be
  // placed.
  const SNodeCsvTable t = ReadNodeCsv(strCsv, &network);
  EXPECT_TRUE(t.IsPlaceable());
  EXPECT_EQ(DescribeProblems(t.m_aWarnings, t.m_nMoreWarnings),
            (std::vector<std::string>{
                "4: warning: serial 7 repeats line 2; a DI file is matched to the first of them",
                "5: warning: serial 40 is already that of a node of the network; a DI file is "
                "matched to the "
                "first of them"}));
  EXPECT_EQ(ReadNodeCsv(strCsv).m_aWarnings.size(), 1u)
      << "without a target only the file's own repeat";
}

// However many rows are bad, the first problems are listed and the rest
// counted, in the planner's language.
TEST(NodeCsv, TheFirstProblemsAreListedAndTheRestCounted) {
  std::string strCsv = "latitude,longitude,building_type,aggregation\n";
  // Each row has exactly one problem, its latitude, so 250 rows make 250 problems.
  for (int i = 0; i < 250; ++i) strCsv += "x,0,0,0\n";
  const SNodeCsvTable t = ReadNodeCsv(strCsv);
  ASSERT_EQ(t.m_aProblems.size(), kCsvMaxListedProblems);
  EXPECT_EQ(t.m_nMoreProblems, 250 - kCsvMaxListedProblems);
  EXPECT_EQ(t.m_aProblems.back().m_nLine, kCsvMaxListedProblems + 1);
  EXPECT_FALSE(t.IsPlaceable());
  StringStore().SetLanguage("eng");
  std::vector<std::string> aLines = DescribeProblems(t.m_aProblems, t.m_nMoreProblems);
  ASSERT_EQ(aLines.size(), kCsvMaxListedProblems + 1);
  EXPECT_EQ(aLines[0], "2: latitude \"x\" is not a number");
  EXPECT_EQ(aLines.back(), "… and 150 more");
  StringStore().SetLanguage("deu");
  EXPECT_EQ(DescribeProblems(t.m_aProblems, t.m_nMoreProblems).back(), "… und 150 weitere");
  StringStore().SetLanguage("eng");
  // With nothing left over there is no closing line, so the count is that of the problems alone.
  EXPECT_EQ(DescribeProblems(t.m_aProblems, 0).size(), kCsvMaxListedProblems);
}

// The limits of a table: columns of the header, bytes of a field (blanks
// outside quotes do not count), fields of a row beyond the header's.
TEST(NodeCsv, TablesBeyondTheLimitsAreRefusedNamingTheLimit) {
  StringStore().SetLanguage("eng");
  const std::string strHeader = "name,latitude,longitude,building_type,aggregation\n";
  std::string strWide;
  // The fillers and the four required columns make exactly the permitted number, 252 + 4 = 256.
  // The row that follows leaves the fillers empty. One more column in front, as in the next table,
  // makes 257.
  for (size_t i = 0; i < kCsvMaxColumns - 4; ++i) strWide += "c" + std::to_string(i) + ",";
  strWide += "latitude,longitude,building_type,aggregation\n";
  EXPECT_TRUE(
      ReadNodeCsv(strWide + std::string(kCsvMaxColumns - 4, ',') + "1,2,0,0\n").IsPlaceable());
  const SNodeCsvTable wide =
      ReadNodeCsv("x," + strWide + std::string(kCsvMaxColumns - 3, ',') + "1,2,0,0\n");
  ASSERT_EQ(wide.m_aProblems.size(), 1u);
  EXPECT_EQ(wide.m_aProblems[0].Describe(),
            "1: the header has 257 columns; a node table may have at most 256");

  const std::string strLongest(kCsvMaxFieldBytes, 'n');
  // Two blanks before the name and 3000 after it do not count towards its length, since they are
  // outside quotes.
  const SNodeCsvTable longest =
      ReadNodeCsv(strHeader + "  " + strLongest + std::string(3000, ' ') + ",1,2,0,0\n");
  ASSERT_TRUE(longest.IsPlaceable());
  EXPECT_EQ(longest.m_aRows[0].m_strName, strLongest);
  // Both fields are one byte too long: the first by another letter, the second by a blank that
  // counts because it is inside the quotes.
  for (const std::string& strField : {strLongest + "n", "\"" + strLongest + " \""}) {
    const SNodeCsvTable t = ReadNodeCsv(strHeader + "ok,1,2,0,0\n" + strField + ",1,2,0,0\n");
    ASSERT_EQ(t.m_aProblems.size(), 1u);
    EXPECT_EQ(t.m_aProblems[0].Describe(),
              "3: field 1 is longer than 1024 bytes, the limit of a field");
  }

  // 30000 commas separate 30001 fields. The message gives the full number although the record
  // keeps no more than 256 of them, so a broken row cannot fill the memory.
  const SNodeCsvTable many = ReadNodeCsv(strHeader + std::string(30000, ',') + "\n", nullptr, true);
  ASSERT_EQ(many.m_aProblems.size(), 1u);
  EXPECT_EQ(many.m_aProblems[0].Describe(), "2: 30001 fields where the header has 5");
  ASSERT_EQ(many.m_aRecords.size(), 1u);
  EXPECT_EQ(many.m_aRecords[0].m_aFields.size(), kCsvMaxColumns)
      << "fields past the limit are counted, not kept";

  std::string strRows = "latitude,longitude,building_type,aggregation\n";
  for (size_t i = 0; i < kCsvMaxRows; ++i) strRows += "1,2,0,0\n";
  EXPECT_EQ(ReadNodeCsv(strRows).m_aRows.size(), kCsvMaxRows);
  const SNodeCsvTable tooMany = ReadNodeCsv(strRows + "1,2,0,0\nx,2,0,0\n");
  ASSERT_EQ(tooMany.m_aProblems.size(), 1u) << "reading stops at the first row beyond";
  EXPECT_EQ(tooMany.m_aProblems[0].Describe(),
            std::to_string(kCsvMaxRows + 2) +
                ": the table has more than 100000 rows, the most a node table "
                "may have; it is read no further");
  // The rows up to the limit are dropped as well, so a table that is too long is not mistaken for
  // a complete one.
  EXPECT_TRUE(tooMany.m_aRows.empty());
}

using F = ENodeCsvField;

TEST(NodeCsv, ColumnsGiveTheFieldsTheCallerChoosesAndTheMetadataReachesTheNodes) {
  StringStore().SetLanguage("eng");
  const std::string strCsv =
      "Kunde;Ort;Lat;Lon;Typ;Kandidat;Station;Bemerkung;Aktiv\n"
      "K-1;\"Hauptstr. 1;12345;Berlin\";52,5;13,4;2;1;17;x;1\n"
      "K-2;;52,6;13,5;0;0;;y;\n";
  // By their headers nothing is known: the required fields are missing.
  const SNodeCsvTable proposed = ReadNodeCsv(strCsv);
  EXPECT_EQ(proposed.m_aFields, std::vector<F>(9, F::kIgnored));
  // One problem for each required field: latitude, longitude, building type and aggregation. Name
  // and serial may be missing.
  ASSERT_EQ(proposed.m_aProblems.size(), 4u);
  EXPECT_EQ(proposed.m_aProblems[0].Describe(), "1: missing column \"latitude\"");

  // Entry i says what column i means. Given to ReadNodeCsv, the list replaces what the headers
  // would propose.
  const std::vector<F> aFields{F::kCustomerId,     F::kAddress,      F::kLatitude,
                               F::kLongitude,      F::kBuildingType, F::kAggregation,
                               F::kStationAddress, F::kIgnored,      F::kActive};
  const SNodeCsvTable t = ReadNodeCsv(strCsv, nullptr, false, &aFields);
  ASSERT_TRUE(t.IsPlaceable()) << (t.m_aProblems.empty() ? "" : t.m_aProblems[0].Describe());
  EXPECT_EQ(t.m_aFields, aFields);
  ASSERT_EQ(t.m_aRows.size(), 2u);
  EXPECT_DOUBLE_EQ(t.m_aRows[0].m_dLatitude, 52.5);
  EXPECT_EQ(t.m_aRows[0].m_nBuildingType, 2);
  EXPECT_TRUE(t.m_aRows[0].m_bAggregation);

  CNetwork network;
  const std::vector<CNetworkNode*> aNodes = AppendNodeCsv(network, t);
  ASSERT_EQ(aNodes.size(), 2u);
  // The metadata values arrive as text. The quoted address keeps its semicolons, although the
  // semicolon separates the fields of this file.
  const CMetaDataOb& md = aNodes[0]->m_metaData;
  EXPECT_EQ(md.GetValue(kMetaCustomerId), "K-1");
  EXPECT_EQ(md.GetValue(kMetaAddress), "Hauptstr. 1;12345;Berlin");
  EXPECT_EQ(md.GetValue(kMetaStation), "17");
  EXPECT_EQ(md.GetValue(kMetaActive), "1");
  // A field no column gives keeps the new record's empty value; the record
  // keeps its six keys in their order.
  EXPECT_EQ(md.GetValue(kMetaName), "");
  EXPECT_EQ(md.m_aKeyOrder, CMetaDataOb().m_aKeyOrder);
  EXPECT_EQ(aNodes[1]->m_metaData.GetValue(kMetaCustomerId), "K-2");
  EXPECT_EQ(aNodes[1]->m_metaData.GetValue(kMetaStation), "");
  // Without names the nodes get the default ones.
  EXPECT_EQ(aNodes[0]->m_strName, "Node_#0");
}

struct SFieldCase {
  const char* pszName;
  std::vector<F> aFields;  // of the columns of kFieldHeader
  std::string strRow;
  std::vector<std::string> aProblems;
};

void PrintTo(const SFieldCase& c, std::ostream* os) {
  *os << c.pszName;
}

// Neutral names that propose no field, so that the meaning of a column comes from the case's
// aFields alone.
const std::string kFieldHeader = "a;b;c;d;e;f\n";
const std::vector<F> kNodeFields{F::kLatitude,    F::kLongitude,      F::kBuildingType,
                                 F::kAggregation, F::kStationAddress, F::kActive};

class NodeCsvFields : public testing::TestWithParam<SFieldCase> {};

TEST_P(NodeCsvFields, AreCheckedAsTheFormChecksThem) {
  StringStore().SetLanguage("eng");
  const SNodeCsvTable t =
      ReadNodeCsv(kFieldHeader + GetParam().strRow, nullptr, false, &GetParam().aFields);
  std::vector<std::string> aProblems;
  for (const SCsvProblem& p : t.m_aProblems) aProblems.push_back(p.Describe());
  // The whole list is compared, so an additional problem fails the test just as a missing one
  // does.
  EXPECT_EQ(aProblems, GetParam().aProblems);
  EXPECT_EQ(t.IsPlaceable(), GetParam().aProblems.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NodeCsvFields,
    testing::Values(SFieldCase{"all_good", kNodeFields, "50;8;0;1;0042;0\n", {}},
                    SFieldCase{"empty_metadata", kNodeFields, "50;8;0;1;;\n", {}},
                    SFieldCase{"station_with_letters",
                               kNodeFields,
                               "50;8;0;1;12a;1\n",
                               {"2: station address \"12a\" holds more than digits"}},
                    SFieldCase{"active_neither_0_nor_1",
                               kNodeFields,
                               "50;8;0;1;1;ja\n",
                               {"2: active \"ja\" is neither 0 nor 1"}},
                    SFieldCase{"one_field_from_two_columns",
                               {F::kLatitude, F::kLongitude, F::kBuildingType, F::kAggregation,
                                F::kLatitude, F::kIgnored},
                               "50;8;0;1;51;x\n",
                               {"1: column \"latitude\" appears twice"}},
                    SFieldCase{"a_required_field_left_out",
                               {F::kLatitude, F::kLongitude, F::kIgnored, F::kAggregation,
                                F::kIgnored, F::kIgnored},
                               "50;8;0;1;1;1\n",
                               {"1: missing column \"building_type\""}},
                    // Columns beyond the given fields are not imported.
                    SFieldCase{"fewer_fields_than_columns",
                               {F::kLatitude, F::kLongitude, F::kBuildingType, F::kAggregation},
                               "50;8;0;1;x;y\n",
                               {}}),
    [](const testing::TestParamInfo<SFieldCase>& i) { return std::string(i.param.pszName); });

TEST(NodeCsv, HeadersProposeOnlyNodeFieldsAndEveryFieldNameReadsBack) {
  // Headers are matched without regard to blanks around them or to letter case, umlauts included.
  EXPECT_EQ(ProposeNodeCsvField(" Breite "), F::kLatitude);
  EXPECT_EQ(ProposeNodeCsvField("LÄNGE"), F::kLongitude);
  EXPECT_EQ(ProposeNodeCsvField("building_type"), F::kBuildingType);
  // A metadata column is imported only when the planner says so: a table
  // read before keeps being read the same way.
  EXPECT_EQ(ProposeNodeCsvField("customer_id"), F::kIgnored);
  EXPECT_EQ(ProposeNodeCsvField("Station address"), F::kIgnored);
  // Relies on the fields being numbered from 0 without gaps, with the metadata fields from
  // kCustomerId on. A new field that is not metadata has to be inserted before that one.
  for (int32_t n = 0; n < kNodeCsvFieldCount; ++n) {
    const auto eField = static_cast<F>(n);
    EXPECT_EQ(ParseNodeCsvField(NodeCsvFieldName(eField)), eField) << n;
    EXPECT_EQ(NodeCsvMetaKey(eField) != nullptr, n >= static_cast<int32_t>(F::kCustomerId)) << n;
  }
  // Unlike the headers, a field name has to match exactly, letter case included.
  EXPECT_FALSE(ParseNodeCsvField("Latitude").has_value());
}

}  // namespace
}  // namespace mw
