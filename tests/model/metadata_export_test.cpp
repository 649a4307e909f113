// The metadata export file: its bytes, its encoding, the name rules of its
// save dialog and the path it is written to.
#include "model/metadata_export.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "model/archive.h"
#include "model/network.h"
#include "model/project_file.h"

namespace mw {
namespace {

// Copies byte for byte without any conversion, so expected texts below must be spelled in
// Windows-1252, for example \xe4 for ä.
std::string Text(const std::vector<uint8_t>& a) {
  return std::string(a.begin(), a.end());
}

// The header has no tab after its last column, whereas each node line ends in a tab before the
// line feed.
const std::string kHeader = "#NodeName\t#Serial\t#Client\t#Details\t#Contact\n";

// One node and the line it must give. aValues holds metadata keys with their values, and pszWhat
// becomes the test's name.
struct SLineCase {
  const char* pszWhat;
  const char* pszName;
  int32_t nSerial;
  std::vector<std::pair<std::string, std::string>> aValues;
  const char* pszLine;  // expected line (UTF-8 in, ASCII cases only)
};

class MetaExportLineTest : public ::testing::TestWithParam<SLineCase> {};

TEST_P(MetaExportLineTest, FieldsInOrderEachFollowedByATab) {
  CNetworkNode node;
  node.m_strName = GetParam().pszName;
  node.m_nSerial = GetParam().nSerial;
  // A new node already holds its metadata keys with empty values, so a case lists only the ones it
  // fills.
  for (const auto& [k, v] : GetParam().aValues) node.m_metaData.SetValue(k, v);
  EXPECT_EQ(MetaExportLine(node), GetParam().pszLine);
}

// Key 154 fills the client column, 157 the details and 156 the contact. The replacements differ by
// column: the address has only its semicolons changed, the contacts lose their colons as well, and
// the customer ID keeps both. Line breaks are replaced one character at a time, so "a\r\nb" gets
// two blanks. This keeps a value from adding a column or a line to the file.
INSTANTIATE_TEST_SUITE_P(
    Cases, MetaExportLineTest,
    ::testing::Values(SLineCase{"empty record", "Node_#0", 1, {}, "Node_#0\t1\t\t\t\t\n"},
                      SLineCase{"serial -1 is signed", "N", -1, {}, "N\t-1\t\t\t\t\n"},
                      SLineCase{"largest serial", "N", 2147483647, {}, "N\t2147483647\t\t\t\t\n"},
                      SLineCase{"address semicolons become commas",
                                "N",
                                7,
                                {{"154", "K-77"}, {"157", "Weg 2;0815;Ort"}},
                                "N\t7\tK-77\tWeg 2,0815,Ort\t\t\n"},
                      SLineCase{"contacts: ; to , then : to blank",
                                "N",
                                7,
                                {{"156", "Email:a@b.de;Mobile:0171;"}},
                                "N\t7\t\t\tEmail a@b.de,Mobile 0171,\t\n"},
                      SLineCase{"name, station and active are not exported",
                                "N",
                                3,
                                {{"155", "Muster,Hans"}, {"158", "42"}, {"159", "1"}},
                                "N\t3\t\t\t\t\n"},
                      SLineCase{"the customer ID is taken as it stands",
                                "N",
                                3,
                                {{"154", "a;b:c,d"}},
                                "N\t3\ta;b:c,d\t\t\t\n"},
                      SLineCase{"tabs and line breaks in a field become blanks",
                                "Node\t1",
                                3,
                                {{"154", "a\r\nb"}, {"157", "x\ty;z"}},
                                "Node 1\t3\ta  b\tx y,z\t\t\n"}),
    [](const auto& testInfo) {
      // Test names may hold only letters, digits and underscores, so everything else in the
      // description becomes "_". Two descriptions must not become equal this way, as names have to
      // be unique within the suite.
      std::string s = testInfo.param.pszWhat;
      for (char& c : s) {
        // The cast is needed because isalnum is undefined for negative char values.
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return s;
    });

TEST(MetaExportLine, AKeyMissingFromARecordWritesAnEmptyField) {
  CNetworkNode node;
  node.m_strName = "N";
  node.m_nSerial = 5;
  // Removes the keys themselves, not just their values, from both the map and the order list; the
  // line must come out the same as for empty values.
  node.m_metaData.m_mapValues.clear();
  node.m_metaData.m_aKeyOrder.clear();
  EXPECT_EQ(MetaExportLine(node), "N\t5\t\t\t\t\n");
}

TEST(MetaExport, HeaderThenOneLinePerNodeInListOrderWithLineFeedsOnly) {
  CNetwork net;
  // Each index equals the current node count, so each call appends a node, with serial i + 1 and
  // the name Node_#i.
  for (int i = 0; i < 3; ++i) net.PlaceNode(i, 50.0, 8.0, 1.0, 2.0);
  net.Node(1)->m_metaData.SetValue("154", "K1");
  net.Node(2)->m_nSerial = -1;
  const SMetaExport out = BuildMetaDataExport(&net);
  // The serial -1 set on the last node neither moves nor drops its line: the order is that of the
  // list, not of the serials.
  EXPECT_EQ(Text(out.m_aBytes),
            kHeader + "Node_#0\t1\t\t\t\t\nNode_#1\t2\tK1\t\t\t\nNode_#2\t-1\t\t\t\t\n");
  EXPECT_TRUE(out.m_aReplacedNodes.empty());
}

TEST(MetaExport, NoNetworkGivesAnEmptyFileAndANetworkWithoutNodesTheHeader) {
  // Without a network not even the header is written, which tells this case apart from a network
  // with no nodes.
  EXPECT_TRUE(BuildMetaDataExport(nullptr).m_aBytes.empty());
  CNetwork net;
  EXPECT_EQ(Text(BuildMetaDataExport(&net).m_aBytes), kHeader);
}

TEST(MetaExport, EmptyListEntriesAreSkipped) {
  CNetwork net;
  net.PlaceNode(0, 50.0, 8.0, 1.0, 2.0);
  net.m_aNodes.emplace_back();  // an empty entry, as a foreign file may hold
  // The empty entry counts as a list position, so index 2 appends and the serial is 3. The name
  // takes the lowest free number instead, which is why Node_#1 stands beside serial 3.
  net.PlaceNode(2, 50.0, 8.0, 1.0, 2.0);
  EXPECT_EQ(Text(BuildMetaDataExport(&net).m_aBytes),
            kHeader + "Node_#0\t1\t\t\t\t\nNode_#1\t3\t\t\t\t\n");
}

// Input in UTF-8, the expected Windows-1252 bytes, and whether any character had to be replaced.
struct SEncodingCase {
  const char* pszUtf8;
  const char* pszCp1252;
  bool bReplaced;
};

// Found by gtest through argument lookup. Without it a failure would show the raw bytes of the
// struct, pointers included; PrintToString also escapes bytes that are not printable.
void PrintTo(const SEncodingCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(std::string(c.pszUtf8));
}

class MetaExportEncoding : public ::testing::TestWithParam<SEncodingCase> {};

TEST_P(MetaExportEncoding, Windows1252WithAQuestionMarkForWhatItCannotHold) {
  bool bReplaced = false;
  EXPECT_EQ(EncodeCp1252Replacing(GetParam().pszUtf8, bReplaced), GetParam().pszCp1252);
  EXPECT_EQ(bReplaced, GetParam().bReplaced);
}

INSTANTIATE_TEST_SUITE_P(Cases, MetaExportEncoding,
                         ::testing::Values(SEncodingCase{"plain", "plain", false},
                                           SEncodingCase{"M\xc3\xbcller Stra\xc3\x9f"
                                                         "e",
                                                         "M\xfcller Stra\xdf"
                                                         "e",
                                                         false},
                                           SEncodingCase{"\xe2\x82\xac 5 \xe2\x80\x93 6",
                                                         "\x80 5 \x96 6", false},
                                           // U+0141 and U+017A are not in Windows-1252; U+00F3 is.
                                           SEncodingCase{"\xc5\x81\xc3\xb3"
                                                         "d\xc5\xba",
                                                         "?\xf3"
                                                         "d?",
                                                         true},
                                           SEncodingCase{"\xe4\xb8\xad\xe6\x96\x87", "??", true},
                                           SEncodingCase{"\xf0\x9f\x93\xa1 x", "? x", true},
                                           // Bytes that are no UTF-8 at all.
                                           SEncodingCase{"a\xff"
                                                         "b\xc3",
                                                         "a?b?", true},
                                           // A lone continuation byte is no euro sign.
                                           SEncodingCase{"\x80"
                                                         "5",
                                                         "?5", true},
                                           // A sequence cut short: each of its bytes.
                                           SEncodingCase{"\xe2\x82"
                                                         "A",
                                                         "??A", true},
                                           // Well-formed in shape, invalid in value:
                                           // overlong "/", a surrogate, above U+10FFFF.
                                           SEncodingCase{"\xe0\x80\xaf", "???", true},
                                           SEncodingCase{"a\xed\xa0\x80"
                                                         "z",
                                                         "a???z", true},
                                           SEncodingCase{"\xf4\x90\x80\x80", "????", true}));

TEST(MetaExport, NodesWithReplacedCharactersAreNamedAndTheirLinesKeepTheirPlace) {
  CNetwork net;
  net.PlaceNode(0, 50.0, 8.0, 1.0, 2.0)->m_strName = "M\xc3\xbcnchen";
  CNetworkNode* pSecond = net.PlaceNode(1, 50.0, 8.0, 1.0, 2.0);
  pSecond->m_strName = "Node_B";
  // Six Cyrillic letters in twelve bytes, followed by two semicolons. The export shows six
  // question marks and two commas.
  pSecond->m_metaData.SetValue("157", "\xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0;1;X");
  const SMetaExport out = BuildMetaDataExport(&net);
  EXPECT_EQ(Text(out.m_aBytes), kHeader + "M\xfcnchen\t1\t\t\t\t\nNode_B\t2\t\t??????,1,X\t\t\n");
  // Only Node_B is named. The ü in the first node fits Windows-1252, so a non-ASCII character
  // alone does not put a node on the list.
  EXPECT_EQ(out.m_aReplacedNodes, std::vector<std::string>{"Node_B"});
}

// Gives each test its own empty folder and a network with one node, whose customer ID "Kä" shows
// in the file whether the encoding was applied.
class MetaExportFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process ID keeps test processes running at the same time out of each other's folder.
    // Tests in one process reuse the name one after the other, so TearDown has to remove it.
    m_dir =
        std::filesystem::temp_directory_path() / ("mw_meta_export_" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_dir);
    m_net.PlaceNode(0, 50.0, 8.0, 1.0, 2.0)->m_metaData.SetValue("154", "K\xc3\xa4");
  }
  void TearDown() override { std::filesystem::remove_all(m_dir); }
  std::filesystem::path m_dir;
  CNetwork m_net;
};

TEST_F(MetaExportFile, ReplacesAnExistingFileWithTheExactBytesAndLeavesNoTemporary) {
  const std::string strPath = (m_dir / "MDTEST.txt").string();
  // The temporary stream is closed at the end of this statement, so the old text is on disk before
  // the export starts. It ends in \r\n and is meant to be longer than the new content, so
  // leftovers would show in the comparison.
  std::ofstream(strPath) << "an older and much longer export that must go away entirely\r\n";
  WriteMetaDataExport(strPath, &m_net);
  EXPECT_EQ(Text(ReadWholeFile(strPath)), kHeader + "Node_#0\t1\tK\xe4\t\t\t\n");
  // The empty braces become the end iterator, so this counts the folder's entries: the export and
  // nothing beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir), {}), 1);
}

TEST_F(MetaExportFile, AFailedWriteIsReportedAndLeavesWhatWasThere) {
  // The target is a folder: nothing may be written over it.
  const std::filesystem::path folder = m_dir / "MDFOLDER.txt";
  // The subfolder makes the target a folder with content, and the check below shows that it is
  // still there after the failed write.
  std::filesystem::create_directories(folder / "inside");
  EXPECT_THROW(WriteMetaDataExport(folder.string(), &m_net), CArchiveException);
  EXPECT_TRUE(std::filesystem::is_directory(folder / "inside"));
  // A folder that does not exist.
  EXPECT_THROW(WriteMetaDataExport((m_dir / "missing" / "MD1.txt").string(), &m_net),
               CArchiveException);
  // The export must not create missing folders on the way to its target.
  EXPECT_FALSE(std::filesystem::exists(m_dir / "missing"));
}

struct SNameRuleCase {
  const char* pszTyped;
  EMetaFileNameError eError;
};

void PrintTo(const SNameRuleCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(std::string(c.pszTyped));
}

class MetaFileNameRules : public ::testing::TestWithParam<SNameRuleCase> {};

TEST_P(MetaFileNameRules, TypedNameIsCheckedAsTheControllersNeedIt) {
  EXPECT_EQ(CheckMetaDataFileName(GetParam().pszTyped), GetParam().eError) << GetParam().pszTyped;
}

// The checks run in a fixed order: extension, length, then prefix. "ABCDEFGHIJKL" breaks two rules
// and reports the length; with ".csv" added it reports the extension. Up to 11 characters are
// allowed before ".txt", whether it was typed or not. MD and nine umlauts are 11 characters in 20
// bytes and pass. The extension and the prefix are compared without regard to case, and the dot in
// "exports.v2" belongs to the folder, not to the name.
INSTANTIATE_TEST_SUITE_P(
    Cases, MetaFileNameRules,
    ::testing::Values(
        SNameRuleCase{"MD123456789.txt", EMetaFileNameError::kNone},      // 11 before ".txt"
        SNameRuleCase{"MD1234567890.txt", EMetaFileNameError::kTooLong},  // 12
        SNameRuleCase{"MD123456789", EMetaFileNameError::kNone},
        SNameRuleCase{"MD1234567890", EMetaFileNameError::kTooLong},
        SNameRuleCase{"md1.txt", EMetaFileNameError::kNone},
        SNameRuleCase{"mD1", EMetaFileNameError::kNone},
        SNameRuleCase{"MD1.TXT", EMetaFileNameError::kNone},
        SNameRuleCase{"MD1.csv", EMetaFileNameError::kExtMustBeTxt},
        SNameRuleCase{"MD1.txt.csv", EMetaFileNameError::kExtMustBeTxt},
        SNameRuleCase{"XMD1.txt", EMetaFileNameError::kMustStartWithMD},
        SNameRuleCase{"data", EMetaFileNameError::kMustStartWithMD},
        SNameRuleCase{".txt", EMetaFileNameError::kMustStartWithMD},
        // The length comes first, the extension before both.
        SNameRuleCase{"ABCDEFGHIJKL", EMetaFileNameError::kTooLong},
        SNameRuleCase{"ABCDEFGHIJKL.csv", EMetaFileNameError::kExtMustBeTxt},
        // Characters, not bytes: eleven umlauts are eleven.
        SNameRuleCase{
            "MD\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4.txt",
            EMetaFileNameError::kNone},
        // A folder typed with the name: only the name counts.
        SNameRuleCase{"/home/planer/exports.v2/MD1.txt", EMetaFileNameError::kNone},
        SNameRuleCase{"sub/XY.txt", EMetaFileNameError::kMustStartWithMD}));

TEST(MetaFileNameRules, EveryFailureHasItsMessageKey) {
  EXPECT_STREQ(MetaFileNameMessageKey(EMetaFileNameError::kTooLong), "IDS_MAXMETADATAFILENAME");
  EXPECT_STREQ(MetaFileNameMessageKey(EMetaFileNameError::kMustStartWithMD), "IDS_MUSTSTARTWITHMD");
  EXPECT_STREQ(MetaFileNameMessageKey(EMetaFileNameError::kExtMustBeTxt), "IDS_EXTMUSTBETXT");
  // kNone has no message, so a caller has to test for null before using the key as text.
  EXPECT_EQ(MetaFileNameMessageKey(EMetaFileNameError::kNone), nullptr);
}

// The path chosen in the dialog and the path the file is written to.
struct SPathCase {
  const char* pszChosen;
  const char* pszWritten;
};

void PrintTo(const SPathCase& c, std::ostream* os) {
  *os << c.pszChosen;
}

class MetaExportPath : public ::testing::TestWithParam<SPathCase> {};

TEST_P(MetaExportPath, TxtAppendedAndThePrefixInCapitals) {
  EXPECT_EQ(AdjustMetaDataExportPath(GetParam().pszChosen), GetParam().pszWritten);
}

// Here the extension is compared with its case, unlike in the name check: "MD1.TXT" passes that
// check but is written as "MD1.TXT.txt". Only the file name is changed, so folders keep their
// spelling, and a path without a folder works as well.
INSTANTIATE_TEST_SUITE_P(Cases, MetaExportPath,
                         ::testing::Values(SPathCase{"/tmp/MD1.txt", "/tmp/MD1.txt"},
                                           SPathCase{"/tmp/md1", "/tmp/MD1.txt"},
                                           SPathCase{"/tmp/mD1.txt", "/tmp/MD1.txt"},
                                           SPathCase{"/tmp/MD1.TXT", "/tmp/MD1.TXT.txt"},
                                           // ".txt" in a folder name is no extension of the file.
                                           SPathCase{"/tmp/a.txt/md1", "/tmp/a.txt/MD1.txt"},
                                           SPathCase{"md2", "MD2.txt"}));

}  // namespace
}  // namespace mw
