// The project file: its golden layout, round trips, what reading changes,
// the version probe and the extension test, hand-made and damaged files, and
// the safe replacement of the file on disk.
#include "model/project_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "model/archive.h"
#include "model/network.h"

namespace mw {
namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// The Append helpers build expected files byte by byte without the project's own archive code, so
// a mistake in the writer cannot cancel itself out in the golden comparison.
void Append(Bytes& b, std::initializer_list<uint8_t> bytes) {
  b.insert(b.end(), bytes);
}
// Writes a length byte and then the raw bytes. The length counts bytes, not characters, and is cut
// to eight bits, so this form suits only the short strings used here: "Node_#0" becomes 07 and
// seven bytes.
void AppendStr(Bytes& b, const std::string& s) {
  b.push_back(static_cast<uint8_t>(s.size()));
  b.insert(b.end(), s.begin(), s.end());
}
// Least significant byte first: 100 gives 64 00 00 00. The cast to unsigned makes the shift well
// defined for negative numbers, so -1 gives FF FF FF FF.
void AppendInt(Bytes& b, int32_t n) {
  for (int i = 0; i < 4; ++i)
    b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(n) >> (8 * i)));
}
// Copies the bit pattern into an integer and shifts it out, lowest byte first. The stored value is
// exact, which lets the tests compare coordinates without a tolerance.
void AppendDouble(Bytes& b, double d) {
  uint64_t n;
  std::memcpy(&n, &d, 8);
  for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(n >> (8 * i)));
}

// The network owns the node. The returned pointer stays valid while more nodes are added, because
// a growing vector moves only the owning pointers. The node keeps the plain address of net, so the
// network object itself must stay where it is; callers hold it in a unique_ptr and move only that
// pointer into the map.
CNetworkNode* AddNode(CNetwork& net, const std::string& strName, int32_t nSerial) {
  net.m_aNodes.push_back(std::make_unique<CNetworkNode>());
  CNetworkNode* p = net.m_aNodes.back().get();
  p->m_strName = strName;
  p->m_nSerial = nSerial;
  p->m_pNetwork = &net;
  return p;
}

// The example project: one active network "Netzwerk_#1" with node "Node_#0",
// serial 1, building type 0, not an aggregation node.
void MakeExample(CNetworksMap& map) {
  // The run settings, the building type, the aggregation flag and the metadata are left untouched,
  // so the golden test below also pins their default values.
  auto pNet = std::make_unique<CNetwork>();
  pNet->m_strName = "Netzwerk_#1";
  pNet->m_bActive = true;
  CNetworkNode* p = AddNode(*pNet, "Node_#0", 1);
  p->m_dLongitude = 13.4;
  p->m_dLatitude = 52.5;
  p->m_dWorldX = 137.52888888888889;
  p->m_dWorldY = 83.979889037673619;
  map.SetAt("Netzwerk_#1", std::move(pNet));
}

// Pins the complete layout of a small file, 204 bytes in all. The offsets in the margin add up
// from the field sizes: the header takes 1 + 29 bytes, the count 4, and key and name 12 each,
// which puts the reserved string at 58. A change to any default, field order or width shows up
// here.
TEST(ProjectFile, TheExampleProjectHasTheDocumentedBytes) {
  CNetworksMap map;
  MakeExample(map);
  Bytes expected;
  AppendStr(expected, "Meshwright Version :1.01.0.36");  // offset 0, 0x1D + 29 characters
  AppendInt(expected, 1);                                // 30
  AppendStr(expected, "Netzwerk_#1");                    // 34 key
  AppendStr(expected, "Netzwerk_#1");                    // 46 name
  Append(expected, {0x00});                              // 58 reserved
  AppendInt(expected, 1);                                // 59 minimum, maximum, rate, band
  AppendInt(expected, 1);
  AppendInt(expected, 100);
  AppendInt(expected, 1);
  // The four run settings take 16 bytes from offset 59, so the active flag, a single byte, lands
  // on 75.
  Append(expected, {0x01});                                // 75 active
  Append(expected, {0x01, 0x00});                          // 76 node count
  Append(expected, {0xFF, 0xFF, 0x00, 0x00, 0x0C, 0x00});  // 78 new class, schema 0, name length
  expected.insert(expected.end(), {'C', 'N', 'e', 't', 'w', 'o', 'r', 'k', 'N', 'o', 'd', 'e'});
  AppendStr(expected, "Node_#0");  // 96
  AppendInt(expected, 0);          // 104 building type
  Append(expected, {0x00});        // not aggregation
  AppendInt(expected, 1);          // serial
  Append(expected, {0x00});        // reserved
  AppendDouble(expected, 13.4);    // 114
  AppendDouble(expected, 52.5);
  AppendDouble(expected, 137.52888888888889);
  AppendDouble(expected, 83.979889037673619);
  ASSERT_EQ(expected.size(), 146u);
  // The key order is a list of its own and is stored as it stands, with 157 before 156. The
  // entries after it are sorted by key instead, so the two lists must not be merged or derived
  // from each other.
  Append(expected, {0x06, 0x00});  // 146 key order
  for (const char* k : {"154", "155", "157", "156", "158", "159"}) AppendStr(expected, k);
  ASSERT_EQ(expected.size(), 172u);
  Append(expected, {0x06, 0x00});  // 172 entries (the writer's order: by key)
  for (const char* k : {"154", "155", "156", "157", "158", "159"}) {
    AppendStr(expected, k);
    AppendStr(expected, "");
  }
  EXPECT_EQ(WriteProjectBytes(&map), expected);
}

// A null map is valid input to the writer and gives the 30-byte header plus four zero bytes. At 34
// bytes the file is too short to be probed, so the 1.01 returned is the program's own version.
TEST(ProjectFile, WithoutANetworkMapTheHeaderIsFollowedByCountZero) {
  Bytes b = WriteProjectBytes(nullptr);
  Bytes expected;
  AppendStr(expected, "Meshwright Version :1.01.0.36");
  AppendInt(expected, 0);
  EXPECT_EQ(b, expected);
  CNetworksMap map;
  EXPECT_DOUBLE_EQ(ReadProjectBytes(b, map), 1.01);
  EXPECT_TRUE(map.IsEmpty());
}

// A project that exercises every field: two networks (one renamed after it
// was entered), nodes with texts outside Windows-1252, metadata with a
// changed key order and an extra key.
void MakeRichProject(CNetworksMap& map) {
  // The map key and the network's name are separate fields in the file. They are made to differ
  // here so that a reader that confuses them is caught.
  auto pA = std::make_unique<CNetwork>();
  pA->m_strName = "Stadtwerke Süd (umbenannt)";
  pA->m_strReserved = "r1";
  pA->m_nMinAggNodes = 3;
  pA->m_bActive = true;
  CNetworkNode* p0 = AddNode(*pA, "Zähler Łódź 1", -1);
  p0->m_bAggregation = true;
  p0->m_nBuildingType = kWallRoof;
  p0->m_strReserved = "x";
  p0->m_dLongitude = -0.1275;
  p0->m_dLatitude = 51.507222;
  p0->m_dWorldX = 127.9093333;
  p0->m_dWorldY = 85.1;
  p0->m_metaData.m_aKeyOrder = {"159", "154"};
  p0->m_metaData.SetValue(kMetaCustomerId, "K-4711");
  // Reading turns this list round, so the value read back differs from the one set here. The
  // comparison helper therefore leaves metadata values alone, and the tests check them one by one.
  p0->m_metaData.SetValue(kMetaContact, "Mobile:0171 123;Email:a@b.de;");
  p0->m_metaData.SetValue("999", "extra €");
  CNetworkNode* p1 = AddNode(*pA, "n2", 7);
  p1->m_nBuildingType = kWallHigh;
  map.SetAt("Stadtwerke Süd", std::move(pA));
  auto pB = std::make_unique<CNetwork>();
  pB->m_strName = "B";
  map.SetAt("B", std::move(pB));
}

// The ASSERT macros return only from this helper, so the caller carries on after a failure. The
// maximum number of aggregation nodes is left out on purpose of the data: the rich project has
// minimum 3 and the default maximum 1, and that maximum reads back as 3.
void ExpectSameProject(const CNetworksMap& a, const CNetworksMap& b) {
  ASSERT_EQ(a.GetCount(), b.GetCount());
  for (const auto& [strKey, pNetA] : a) {
    const CNetwork* pNetB = b.Lookup(strKey);
    ASSERT_NE(pNetB, nullptr) << strKey;
    EXPECT_EQ(pNetA->m_strName, pNetB->m_strName);
    EXPECT_EQ(pNetA->m_strReserved, pNetB->m_strReserved);
    EXPECT_EQ(pNetA->m_nMinAggNodes, pNetB->m_nMinAggNodes);
    EXPECT_EQ(pNetA->m_bActive, pNetB->m_bActive);
    // The counts must match before the loop, since it indexes both networks with the same i.
    ASSERT_EQ(pNetA->NodeCount(), pNetB->NodeCount());
    for (size_t i = 0; i < pNetA->NodeCount(); ++i) {
      const CNetworkNode& x = *pNetA->Node(i);
      const CNetworkNode& y = *pNetB->Node(i);
      EXPECT_EQ(x.m_strName, y.m_strName);
      EXPECT_EQ(x.m_bAggregation, y.m_bAggregation);
      EXPECT_EQ(x.m_nBuildingType, y.m_nBuildingType);
      EXPECT_EQ(x.m_nSerial, y.m_nSerial);
      EXPECT_EQ(x.m_strReserved, y.m_strReserved);
      EXPECT_EQ(x.m_dLongitude, y.m_dLongitude);
      EXPECT_EQ(x.m_dLatitude, y.m_dLatitude);
      EXPECT_EQ(x.m_dWorldX, y.m_dWorldX);
      EXPECT_EQ(x.m_dWorldY, y.m_dWorldY);
      EXPECT_EQ(x.m_metaData.m_aKeyOrder, y.m_metaData.m_aKeyOrder);
      // The owner pointer is not stored in the file. It has to be set again on reading and must
      // point to the network in the new map, not to the source.
      EXPECT_EQ(y.m_pNetwork, pNetB);
    }
  }
}

// Compares the fields through the helper first, then looks at what it leaves out: the metadata
// values, the keys without an entry in the source and the contact list.
TEST(ProjectFile, RoundTripKeepsEveryStoredField) {
  CNetworksMap map;
  MakeRichProject(map);
  Bytes b = WriteProjectBytes(&map);
  CNetworksMap back;
  EXPECT_DOUBLE_EQ(ReadProjectBytes(b, back), 1.01);
  ExpectSameProject(map, back);
  // Key and name differ after a rename, also after reading.
  ASSERT_NE(back.Lookup("Stadtwerke Süd"), nullptr);
  EXPECT_EQ(back.Lookup("Stadtwerke Süd")->m_strName, "Stadtwerke Süd (umbenannt)");
  const CMetaDataOb& md = back.Lookup("Stadtwerke Süd")->Node(0)->m_metaData;
  EXPECT_EQ(md.GetValue(kMetaCustomerId), "K-4711");
  EXPECT_EQ(md.GetValue("999"), "extra €");
  // Keys that the file does not set keep the empty default.
  EXPECT_EQ(md.m_mapValues.count(kMetaStation), 1u);
  // The contact list comes back normalised (reversed).
  EXPECT_EQ(md.GetValue(kMetaContact), "Email:a@b.de;Mobile:0171 123;");
}

// Node ids live only in memory: every node read takes a fresh one, the same
// file read twice gives nodes of different ids, and the bytes written do not
// depend on them.
TEST(ProjectFile, NodesReadTakeFreshIdsThatNeverReachTheFile) {
  CNetworksMap map;
  MakeRichProject(map);
  const Bytes b = WriteProjectBytes(&map);
  CNetworksMap first, second;
  ReadProjectBytes(b, first);
  ReadProjectBytes(b, second);
  // One set collects the ids of all three maps while they are alive together; insert reports false
  // in its second member when an id is already there.
  std::set<NodeId> ids;
  for (const CNetworksMap* pMap : {&map, &first, &second}) {
    for (const auto& [strKey, pNet] : *pMap) {
      for (const auto& pNode : pNet->m_aNodes) {
        EXPECT_NE(pNode->m_nId, kNoNodeId);
        EXPECT_TRUE(ids.insert(pNode->m_nId).second) << "id " << pNode->m_nId << " given twice";
      }
    }
  }
  // Three maps with two nodes each give six ids; network "B" has no nodes.
  EXPECT_EQ(ids.size(), 6u);
  // Reading normalises the contact list, so the two readings are compared
  // with each other: the same nodes of other ids write the same bytes.
  EXPECT_EQ(WriteProjectBytes(&first), WriteProjectBytes(&second));
}

// Run settings as written, and as they read back.
struct SRunSettingsCase {
  // Becomes part of the test's name, so it has to be unique within the suite and hold only
  // letters, digits and underscores.
  const char* m_pszName;
  int32_t m_nMin, m_nMax, m_nRate, m_nBand;
  int32_t m_nMinRead, m_nMaxRead, m_nRateRead, m_nBandRead;
};

class RunSettingsReadTest : public ::testing::TestWithParam<SRunSettingsCase> {};

// Writes one network with the given settings and reads it back, so the expected values show the
// combined effect of writer and reader.
TEST_P(RunSettingsReadTest, ValidValuesAreKeptAndInvalidOnesFallBack) {
  const SRunSettingsCase& c = GetParam();
  CNetworksMap map;
  auto pNet = std::make_unique<CNetwork>();
  pNet->m_nMinAggNodes = c.m_nMin;
  pNet->m_nMaxAggNodes = c.m_nMax;
  pNet->m_nDataRate = c.m_nRate;
  pNet->m_nBand = c.m_nBand;
  map.SetAt("N", std::move(pNet));
  CNetworksMap back;
  ReadProjectBytes(WriteProjectBytes(&map), back);
  const CNetwork* p = back.Lookup("N");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->m_nMinAggNodes, c.m_nMinRead);
  EXPECT_EQ(p->m_nMaxAggNodes, c.m_nMaxRead);
  EXPECT_EQ(p->m_nDataRate, c.m_nRateRead);
  EXPECT_EQ(p->m_nBand, c.m_nBandRead);
}

// A rate of 0, -1 or 65536 becomes 100, while 65535 is still kept. A band that is neither of the
// two known ones becomes kBand869. A minimum below 1 becomes 1, and a maximum below the minimum is
// raised to it. The minimum has to be settled first: -2 and -5 give minimum 1 and then maximum 1,
// whereas the other order would leave the maximum at -2.
INSTANTIATE_TEST_SUITE_P(
    ProjectFile, RunSettingsReadTest,
    ::testing::Values(SRunSettingsCase{"AllValid", 2, 9, 2400, kBand169, 2, 9, 2400, kBand169},
                      SRunSettingsCase{"RateBounds", 1, 1, 65535, kBand869, 1, 1, 65535, kBand869},
                      SRunSettingsCase{"RateZero", 1, 3, 0, kBand869, 1, 3, 100, kBand869},
                      SRunSettingsCase{"RateTooHigh", 1, 3, 65536, kBand169, 1, 3, 100, kBand169},
                      SRunSettingsCase{"UnknownBand", 1, 2, 50, 7, 1, 2, 50, kBand869},
                      SRunSettingsCase{"MinimumZero", 0, 2, 50, kBand869, 1, 2, 50, kBand869},
                      SRunSettingsCase{"MaximumBelowMinimum", 3, 1, 50, kBand869, 3, 3, 50,
                                       kBand869},
                      SRunSettingsCase{"NegativeBoth", -2, -5, -1, -1, 1, 1, 100, kBand869}),
    [](const ::testing::TestParamInfo<SRunSettingsCase>& tpi) {
      return std::string(tpi.param.m_pszName);
    });

struct SContactCase {
  const char* pszIn;
  const char* pszOut;
};

class ContactNormalisation : public testing::TestWithParam<SContactCase> {};

TEST_P(ContactNormalisation, GivesTheReadBackValue) {
  EXPECT_EQ(NormalizeContactList(GetParam().pszIn), GetParam().pszOut);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ContactNormalisation,
    testing::Values(
        SContactCase{"", ""},                                              //
        SContactCase{"a@b.de;0171 555", "Mobile:0171 555;Email:a@b.de;"},  // unlabelled pieces
        SContactCase{"Mobile:0171 555;Email:a@b.de;", "Email:a@b.de;Mobile:0171 555;"},
        SContactCase{"  Fax:123 ; x@y ;", "Email:x@y;Fax:123;"},  // pieces before ";" trimmed
        SContactCase{"a; b ", "Mobile: b ;Mobile:a;"},            // the last piece is not trimmed
        SContactCase{"1;;2;", "Mobile:2;Mobile:;Mobile:1;"},      // empty piece between ";"
        SContactCase{";", "Mobile:;"}, SContactCase{"Tel:+49:30", "Tel:+49:30;"}));

// The labels are added on the first read and then stay, while the order flips each time. A project
// that is loaded and saved without edits can therefore differ in its bytes from the file it came
// from.
TEST(ProjectFile, ContactListIsReversedOnEveryRead) {
  CNetworksMap map;
  MakeExample(map);
  map.Lookup("Netzwerk_#1")->Node(0)->m_metaData.SetValue(kMetaContact, "a@b.de;0171");
  CNetworksMap once, twice;
  ReadProjectBytes(WriteProjectBytes(&map), once);
  EXPECT_EQ(once.Lookup("Netzwerk_#1")->Node(0)->m_metaData.GetValue(kMetaContact),
            "Mobile:0171;Email:a@b.de;");
  ReadProjectBytes(WriteProjectBytes(&once), twice);
  EXPECT_EQ(twice.Lookup("Netzwerk_#1")->Node(0)->m_metaData.GetValue(kMetaContact),
            "Email:a@b.de;Mobile:0171;");
}

// A network record of the version-1.0 layout (no metadata records) with n
// nodes named "V<i>".
Bytes Version10File(int nNodes) {
  Bytes b;
  AppendInt(b, 1);
  AppendStr(b, "Alt");
  AppendStr(b, "Alt");
  Append(b, {0x00});
  AppendInt(b, 2);
  AppendInt(b, 5);
  AppendInt(b, 50);
  AppendInt(b, 0);
  Append(b, {0x01});
  // The count is two bytes, low byte first, and only the low one is filled, so nNodes must stay
  // below 256.
  Append(b, {static_cast<uint8_t>(nNodes), 0x00});
  for (int i = 0; i < nNodes; ++i) {
    // The class is described in full only before the first node and takes number 1; the node
    // itself takes number 2.
    if (i == 0) {
      Append(b, {0xFF, 0xFF, 0x00, 0x00, 0x0C, 0x00});
      b.insert(b.end(), {'C', 'N', 'e', 't', 'w', 'o', 'r', 'k', 'N', 'o', 'd', 'e'});
    } else {
      // Later nodes refer back to the class: 01 80 is 0x8001, the high bit marking a class and the
      // rest giving its number.
      Append(b, {0x01, 0x80});
    }
    AppendStr(b, "V" + std::to_string(i));
    AppendInt(b, 2);
    Append(b, {0x05});  // any non-zero byte is true
    AppendInt(b, 100 + i);
    Append(b, {0x00});
    // Adding i makes the values of each node different, so node 1 has 9, 51, 134 and 87 and a
    // mix-up of nodes or fields is noticed.
    for (double d : {8.0, 50.0, 133.0, 86.0}) AppendDouble(b, d + i);
  }
  return b;
}

// With two nodes the file is long enough to be probed, and as it holds no "Version :" text it
// counts as version 1.0. The checks look at node 1 because it is the one written with the short
// class reference.
TEST(ProjectFile, Version10FileWithoutHeaderIsReadWithoutMetadata) {
  Bytes b = Version10File(2);
  ASSERT_GT(b.size(), 72u);
  CNetworksMap map;
  EXPECT_DOUBLE_EQ(ReadProjectBytes(b, map), 1.0);
  const CNetwork* p = map.Lookup("Alt");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->m_nMinAggNodes, 2);
  EXPECT_EQ(p->m_nMaxAggNodes, 5);
  EXPECT_EQ(p->m_nDataRate, 50);
  EXPECT_EQ(p->m_nBand, kBand169);
  ASSERT_EQ(p->NodeCount(), 2u);
  EXPECT_EQ(p->Node(1)->m_strName, "V1");
  EXPECT_TRUE(p->Node(1)->m_bAggregation);
  EXPECT_EQ(p->Node(1)->m_nSerial, 101);
  EXPECT_EQ(p->Node(1)->m_dWorldY, 87.0);
  // Without metadata records the node keeps what its constructor gave it, so it equals a default
  // object.
  EXPECT_EQ(p->Node(1)->m_metaData, CMetaDataOb());
  EXPECT_EQ(p->Node(1)->m_pNetwork, p);
}

TEST(ProjectFile, ShortFileIsNotProbedAndMustStartWithAHeader) {
  // Only a file longer than 72 bytes is probed. A version-1.0 layout of 27
  // bytes is read as if it had a header, and fails.
  Bytes b = Version10File(0);
  ASSERT_LE(b.size(), 72u);
  CNetworksMap map;
  EXPECT_THROW(ReadProjectBytes(b, map), CArchiveException);
  EXPECT_TRUE(map.IsEmpty());
  // A short file that does start with a header reads, with the program's version.
  Bytes good;
  // The file has 29 bytes: 25 for the header and 4 for the count. The header string is still read,
  // but the result is 1.01, not 9.99.
  AppendStr(good, "Meshwright Version :9.99");  // the version text of a short file is not looked at
  AppendInt(good, 0);
  EXPECT_DOUBLE_EQ(ReadProjectBytes(good, map), 1.01);
}

// An empty file is not an error. The version 0.0 sets it apart from a version-1.0 file, which
// gives 1.0.
TEST(ProjectFile, EmptyFileIsAnEmptyProject) {
  CNetworksMap map;
  EXPECT_EQ(ReadProjectBytes(Bytes{}, map), 0.0);
  EXPECT_TRUE(map.IsEmpty());
}

struct SProbeCase {
  const char* pszName;
  std::string strStart;  // padded with 'x' to nSize bytes
  size_t nSize;
  // Returned as it is when the file has 72 bytes or fewer, so each kind of file can pass its own
  // value.
  double dShortVersion;
  double dExpected;
};

class VersionProbe : public testing::TestWithParam<SProbeCase> {};

TEST_P(VersionProbe, ReadsTheVersionFromTheFirstBytes) {
  const SProbeCase& c = GetParam();
  Bytes b(c.strStart.begin(), c.strStart.end());
  // The padding letter cannot continue a number, so parsing stops where strStart ends.
  b.resize(c.nSize, 'x');
  EXPECT_DOUBLE_EQ(ProbeFileVersion(b, c.dShortVersion), c.dExpected);
}

// The probe sees bytes 0 to 69 of a file longer than 72 bytes. "Version :" has nine characters:
// after 60 filler bytes the digit sits at byte 69 and is read as 3.0. After 61 it sits at byte 70,
// so the text is found without a number and gives 0.0. After 66 the text itself is cut off, counts
// as absent and gives 1.0. The cases with 72 and 73 bytes mark the two sides of the length limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, VersionProbe,
    testing::Values(
        SProbeCase{"Header", "\x1DMeshwright Version :1.01.0.36", 100, 1.01, 1.01},
        SProbeCase{"CommaIsAPoint", "\x14Meshwright Version :2,5.1", 100, 1.01, 2.5},
        SProbeCase{"NoVersionIsOneZero", "\x01\x00\x00\x00Version", 100, 1.01, 1.0},
        SProbeCase{"VersionBeyondByte70", std::string(66, 'y') + "Version :3.0", 100, 1.01, 1.0},
        SProbeCase{"NumberEndingAtByte69", std::string(60, 'y') + "Version :3", 100, 1.01, 3.0},
        SProbeCase{"BlankBeforeNumber", "\x1EMeshwright Version : 1.01.0.36", 100, 1.01, 1.01},
        SProbeCase{"NumberCutAtByte70", std::string(61, 'y') + "Version :3", 100, 1.01, 0.0},
        SProbeCase{"ShortProjectFile", "\x1DMeshwright Version :2.00.0.1", 72, 1.01, 1.01},
        SProbeCase{"ShortResultsFile", "anything", 72, 0.0, 0.0},
        SProbeCase{"JustLongEnough", "\x1DMeshwright Version :2.00.0.1", 73, 1.01, 2.0}),
    [](const testing::TestParamInfo<SProbeCase>& p) { return p.param.pszName; });

TEST(ProjectFile, VersionNumbersParseWithoutTheLocale) {
  EXPECT_DOUBLE_EQ(ParseVersionNumber("1.01.0.36"), 1.01);
  EXPECT_DOUBLE_EQ(ParseVersionNumber("1,5x"), 1.5);
  EXPECT_DOUBLE_EQ(ParseVersionNumber("12"), 12.0);
  EXPECT_DOUBLE_EQ(ParseVersionNumber("abc"), 0.0);
  // Read as the C library reads a number: leading blanks, a sign, an exponent.
  EXPECT_DOUBLE_EQ(ParseVersionNumber("  1.5"), 1.5);
  EXPECT_DOUBLE_EQ(ParseVersionNumber("+2,5"), 2.5);
  EXPECT_DOUBLE_EQ(ParseVersionNumber("1,5e1"), 15.0);
  // These two values belong together and are repeated in the golden bytes above, so a new program
  // version means changing the tests in several places.
  EXPECT_DOUBLE_EQ(ProgramFileVersion(), 1.01);
  EXPECT_EQ(VersionHeaderText(), "Meshwright Version :1.01.0.36");
}

struct SPathCase {
  const char* pszPath;
  const char* pszExt;
  bool bReadable;
};

class ExtensionTest : public testing::TestWithParam<SPathCase> {};

TEST_P(ExtensionTest, AcceptsOnlyTheExactExtensionAtTheEnd) {
  EXPECT_EQ(IsReadablePath(GetParam().pszPath, GetParam().pszExt), GetParam().bReadable)
      << GetParam().pszPath;
}

// The comparison is case-sensitive and looks only at the end of the path. An extension in a folder
// name or in the middle of the file name neither helps nor hurts, and a name that consists of the
// extension alone is accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtensionTest,
    testing::Values(SPathCase{"/home/p/plan.mwp", ".mwp", true},
                    SPathCase{"/home/p/PLAN.MWP", ".mwp", false},
                    SPathCase{"/home/p/plan.Mwp", ".mwp", false},
                    SPathCase{"/home/p/plan.mwp.bak", ".mwp", false},
                    SPathCase{"/home/p/x.mwp/plan.mwp", ".mwp", true},
                    SPathCase{"/home/p/plan.mwp.bak.mwp", ".mwp", true},
                    SPathCase{"/home/p/x.mwp/plan", ".mwp", false}, SPathCase{".mwp", ".mwp", true},
                    SPathCase{"mwp", ".mwp", false}, SPathCase{"/home/p/plan.mwr", ".mwp", false},
                    SPathCase{"/home/p/plan.mwr", ".mwr", true}, SPathCase{"plan", ".mwp", false}));

// 65535 is the smallest count that needs the long form, because the two-byte value FF FF is taken
// as the mark for it. The real count follows in four bytes: FF FF 00 00 is 65535.
TEST(ProjectFile, LongNodeListUsesTheLongCountFormAndReadsBack) {
  CNetworksMap map;
  auto pNet = std::make_unique<CNetwork>();
  pNet->m_strName = "N";
  for (int i = 0; i < 65535; ++i) AddNode(*pNet, "Node_#" + std::to_string(i), i + 1);
  map.SetAt("N", std::move(pNet));
  Bytes b = WriteProjectBytes(&map);
  // header 30, count 4, key 2, name 2, reserved 1, 16, active 1: count at 56.
  EXPECT_EQ(Bytes(b.begin() + 56, b.begin() + 62), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}));
  CNetworksMap back;
  ReadProjectBytes(b, back);
  ASSERT_EQ(back.Lookup("N")->NodeCount(), 65535u);
  EXPECT_EQ(back.Lookup("N")->Node(65534)->m_strName, "Node_#65534");
  EXPECT_EQ(back.Lookup("N")->Node(65534)->m_nSerial, 65535);
}

TEST(ProjectFile, EmptyNodeListEntriesAreSkipped) {
  Bytes b = Version10File(1);
  // Put a null entry before the node: count 2, then 00 00.
  size_t nCountAt = 4 + 4 + 4 + 1 + 16 + 1;
  // The count starts at offset 30 and its high byte is already 0, so changing the low byte is
  // enough.
  b[nCountAt] = 2;
  // Offset 30 plus the two count bytes is 32, which makes the null entry the first one in the
  // list. The network then reports one node although the file's count says two.
  b.insert(b.begin() + static_cast<long>(nCountAt) + 2, {0x00, 0x00});
  CNetworksMap map;
  ReadProjectBytes(b, map);
  ASSERT_EQ(map.Lookup("Alt")->NodeCount(), 1u);
  EXPECT_EQ(map.Lookup("Alt")->Node(0)->m_strName, "V0");
}

TEST(ProjectFile, NodeListEntryReferringBackToANodeIsAFailedRead) {
  // Two entries: the node (object number 2), then a reference back to it.
  Bytes b = Version10File(1);
  size_t nCountAt = 4 + 4 + 4 + 1 + 16 + 1;
  b[nCountAt] = 2;
  // Without the high bit the tag names an object, not a class, so 02 00 means the node just read.
  // Each node has a single owning pointer in its network, so the same node cannot stand in the
  // list twice.
  Append(b, {0x02, 0x00});
  CNetworksMap map;
  try {
    ReadProjectBytes(b, map);
    // Reaching this line means nothing was thrown. The try block is used in place of EXPECT_THROW
    // because the cause has to be checked as well.
    ADD_FAILURE() << "file read";
  } catch (const CArchiveException& e) {
    EXPECT_EQ(e.m_eCause, CArchiveException::kBadReference);
  }
  // The first node was read before the error, yet nothing of the unfinished project may reach the
  // caller's map.
  EXPECT_TRUE(map.IsEmpty());
}

TEST(ProjectFile, LaterNetworkWithTheSameKeyReplacesTheEarlier) {
  Bytes b;
  AppendStr(b, "Meshwright Version :1.01.0.36");
  AppendInt(b, 2);
  for (const char* pszName : {"first", "second"}) {
    AppendStr(b, "K");
    AppendStr(b, pszName);
    Append(b, {0x00});
    for (int n : {1, 1, 100, 1}) AppendInt(b, n);
    // The inactive flag and a two-byte node count of 0.
    Append(b, {0x00, 0x00, 0x00});
  }
  CNetworksMap map;
  ReadProjectBytes(b, map);
  ASSERT_EQ(map.GetCount(), 1u);
  EXPECT_EQ(map.Lookup("K")->m_strName, "second");
}

// What a file holds besides its networks: the count's sign decides whether it
// is damaged, and bytes after the last network are counted for a warning.
struct SCountCase {
  const char* pszName;
  Bytes bytes;
  bool bDamaged;
  // This and nTrailing are compared only when bDamaged is false.
  size_t nNetworks;
  uint64_t nTrailing;
};

class NetworkCountAndTrailingBytes : public testing::TestWithParam<SCountCase> {};

TEST_P(NetworkCountAndTrailingBytes, AreReadAsTheFileHoldsThem) {
  const SCountCase& c = GetParam();
  CNetworksMap map;
  // A starting value that no case expects, so a reader that leaves the output unset fails even
  // where 0 is expected.
  uint64_t nTrailing = 99;
  if (c.bDamaged) {
    try {
      ReadProjectBytes(c.bytes, map, &nTrailing);
      ADD_FAILURE() << "read as a project with " << map.GetCount() << " networks";
    } catch (const CArchiveException& e) {
      EXPECT_EQ(e.m_eCause, CArchiveException::kBadCount);
    }
    // A negative count must be refused before the map is touched. Taken as unsigned, -1 would ask
    // for more than four billion networks.
    EXPECT_TRUE(map.IsEmpty());
    return;
  }
  ReadProjectBytes(c.bytes, map, &nTrailing);
  EXPECT_EQ(map.GetCount(), c.nNetworks);
  EXPECT_EQ(nTrailing, c.nTrailing);
}

Bytes HeaderThenCount(int32_t nCount, const std::string& strAfter) {
  Bytes b;
  AppendStr(b, "Meshwright Version :1.01.0.36");
  AppendInt(b, nCount);
  b.insert(b.end(), strAfter.begin(), strAfter.end());
  return b;
}
Bytes WithTail(Bytes b, const std::string& strTail) {
  b.insert(b.end(), strTail.begin(), strTail.end());
  return b;
}
// Uses the rich project, not the small one from MakeExample, which is why the cases below expect
// two networks.
Bytes ExampleProject() {
  CNetworksMap map;
  MakeRichProject(map);
  return WriteProjectBytes(&map);
}

// Fifty bytes after a zero count are tolerated and reported as 50, but the same bytes after a
// negative count do not matter, since the count alone decides. The version-1.0 case has 4 + 96 =
// 100 bytes, enough to be probed; no header is found, so its first four bytes are the count.
INSTANTIATE_TEST_SUITE_P(
    Cases, NetworkCountAndTrailingBytes,
    testing::Values(
        SCountCase{"EmptyFile", {}, false, 0, 0},
        SCountCase{"ZeroNetworks", HeaderThenCount(0, ""), false, 0, 0},
        SCountCase{"ZeroNetworksThenGarbage", HeaderThenCount(0, std::string(50, 'g')), false, 0,
                   50},
        SCountCase{"MinusOne", HeaderThenCount(-1, std::string(50, 'g')), true, 0, 0},
        SCountCase{"MostNegative", HeaderThenCount(INT32_MIN, std::string(50, 'g')), true, 0, 0},
        SCountCase{"Version10MinusOne", WithTail({0xFF, 0xFF, 0xFF, 0xFF}, std::string(96, 'x')),
                   true, 0, 0},
        SCountCase{"WholeProject", ExampleProject(), false, 2, 0},
        SCountCase{"ProjectThenBytes", WithTail(ExampleProject(), "tail"), false, 2, 4},
        SCountCase{"Version10Project", Version10File(1), false, 1, 0}),
    [](const testing::TestParamInfo<SCountCase>& p) { return p.param.pszName; });

// Every proper prefix of a file, and many randomly garbled copies, must give
// either a project or a CArchiveException: never a crash, a hang, another
// exception or an allocation beyond the input's size (the sanitizer build
// reports those).
TEST(ProjectFile, TruncatedFilesGiveAnArchiveErrorAtEveryLength) {
  CNetworksMap map;
  MakeRichProject(map);
  Bytes b = WriteProjectBytes(&map);
  // Starts at 1 because a length of 0 is a valid empty project, and stops before the full size,
  // which reads without error.
  for (size_t n = 1; n < b.size(); ++n) {
    Bytes cut(b.begin(), b.begin() + static_cast<long>(n));
    CNetworksMap out;
    EXPECT_THROW(ReadProjectBytes(cut, out), CArchiveException) << "length " << n;
    EXPECT_TRUE(out.IsEmpty());
  }
}

TEST(ProjectFile, GarbledFilesGiveAProjectOrAnArchiveError) {
  CNetworksMap map;
  MakeRichProject(map);
  const Bytes good = WriteProjectBytes(&map);
  // The fixed seed gives the same sequence on every run, so a failing round can be repeated.
  std::mt19937 rng(20261218);
  int nErrors = 0;
  for (int nRound = 0; nRound < 3000; ++nRound) {
    Bytes b = good;
    int nFlips = 1 + static_cast<int>(rng() % 8);
    for (int k = 0; k < nFlips; ++k) {
      size_t at = rng() % b.size();
      // Mostly bytes that steer the layout: lengths and tags.
      static const uint8_t kInteresting[] = {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF};
      // The new byte may equal the old one and a position may be hit twice, so a round can leave
      // the file unchanged. That is why a successful read is accepted without looking at the
      // result.
      b[at] = (rng() % 2) ? kInteresting[rng() % 6] : static_cast<uint8_t>(rng());
    }
    CNetworksMap out;
    try {
      // Only CArchiveException is caught; any other exception leaves the loop and fails the test.
      ReadProjectBytes(b, out);
    } catch (const CArchiveException&) {
      ++nErrors;
      EXPECT_TRUE(out.IsEmpty());
    }
  }
  // Guards the test itself: without a single error the garbling would not be reaching the reader's
  // checks.
  EXPECT_GT(nErrors, 0);
}

class ProjectFileOnDisk : public testing::Test {
 protected:
  // The process id and the test name keep tests that run at the same time apart. Clearing the
  // folder first matters because the tests count its entries, and an aborted run could have left
  // some behind.
  void SetUp() override {
    m_dir =
        fs::temp_directory_path() / ("mw_project_" + std::to_string(::getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }
  // Counts the direct entries only, with links and folders included, to show whether a temporary
  // file was left over.
  size_t FilesInDir() const {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()));
  }
  static std::string Content(const fs::path& p) {
    Bytes b = ReadWholeFile(p.string());
    return std::string(b.begin(), b.end());
  }
  fs::path m_dir;
};

TEST_F(ProjectFileOnDisk, WriteReplacesTheFileAndKeepsItsPermissions) {
  fs::path p = m_dir / "plan.mwp";
  { std::ofstream(p) << "old"; }
  // Mode 0640 differs from the 0644 that a new file gets under the common umask 022, so a
  // replacement that merely takes the defaults is noticed.
  fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  CNetworksMap map;
  MakeRichProject(map);
  WriteProjectFile(p.string(), &map);
  EXPECT_EQ(FilesInDir(), 1u);  // no temporary file left behind
  EXPECT_EQ(fs::status(p).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  CNetworksMap back;
  EXPECT_DOUBLE_EQ(ReadProjectFile(p.string(), back), 1.01);
  ExpectSameProject(map, back);
}

TEST_F(ProjectFileOnDisk, WritingThroughALinkReplacesTheLinkedFile) {
  fs::path real = m_dir / "real.mwp";
  fs::path link = m_dir / "link.mwp";
  { std::ofstream(real) << "old"; }
  fs::create_symlink(real, link);
  CNetworksMap map;
  MakeExample(map);
  WriteProjectFile(link.string(), &map);
  // Renaming a new file onto the link's own path would replace the link and leave the real file
  // old. The link has to be resolved before the replacement.
  EXPECT_TRUE(fs::is_symlink(link));
  CNetworksMap back;
  ReadProjectFile(real.string(), back);
  EXPECT_NE(back.Lookup("Netzwerk_#1"), nullptr);
  // The link and its target, and no temporary file.
  EXPECT_EQ(FilesInDir(), 2u);
}

TEST_F(ProjectFileOnDisk, FailedWriteLeavesTheOldFileAndReportsTheError) {
  fs::path p = m_dir / "plan.mwp";
  { std::ofstream(p) << "old content"; }
  CNetworksMap map;
  auto pNet = std::make_unique<CNetwork>();
  // Four doubles alone take 32 bytes per node, so 200 nodes need at least 6400 bytes, well above
  // the 4096 allowed below.
  for (int i = 0; i < 200; ++i) AddNode(*pNet, "Node_#" + std::to_string(i), i + 1);
  map.SetAt("N", std::move(pNet));
  // A file size limit below the project's size makes the write itself fail.
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  struct rlimit small = old;
  // Only the soft limit is lowered, so the process can raise it again afterwards.
  small.rlim_cur = 4096;
  // By default this signal ends the process. It has to be ignored before the limit applies, so
  // that the write returns an error instead.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is only noted here and checked after the limit and the handler are restored,
  // because both apply to the whole process and would affect later tests and any file output.
  bool bThrown = false;
  std::string strWhat;
  try {
    WriteProjectFile(p.string(), &map);
  } catch (const CArchiveException& e) {
    bThrown = true;
    strWhat = e.what();
  }
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(bThrown);
  EXPECT_NE(strWhat.find("plan.mwp"), std::string::npos) << strWhat;
  // The old content survives only if the new data goes to another file first and takes the old
  // one's place after it is complete.
  EXPECT_EQ(Content(p), "old content");
  EXPECT_EQ(FilesInDir(), 1u);
}

TEST_F(ProjectFileOnDisk, WriteIntoAMissingFolderOrOverAFolderFails) {
  CNetworksMap map;
  EXPECT_THROW(WriteProjectFile((m_dir / "no" / "plan.mwp").string(), &map), CArchiveException);
  // The inner folder makes the target a folder that is not empty, and the last check shows that it
  // was not removed to make room.
  fs::create_directories(m_dir / "dir.mwp" / "inner");
  EXPECT_THROW(WriteProjectFile((m_dir / "dir.mwp").string(), &map), CArchiveException);
  EXPECT_TRUE(fs::is_directory(m_dir / "dir.mwp" / "inner"));
}

TEST_F(ProjectFileOnDisk, MissingFileIsAReadError) {
  CNetworksMap map;
  try {
    ReadProjectFile((m_dir / "none.mwp").string(), map);
    ADD_FAILURE() << "read";
  } catch (const CArchiveException& e) {
    // The cause tells a file that cannot be read from one whose content is damaged, and the
    // message has to name the file for the user.
    EXPECT_EQ(e.m_eCause, CArchiveException::kReadFailed);
    EXPECT_NE(std::string(e.what()).find("none.mwp"), std::string::npos);
  }
}

TEST_F(ProjectFileOnDisk, ProbeOnAnOpenFileRewindsIt) {
  fs::path p = m_dir / "plan.mwp";
  CNetworksMap map;
  MakeRichProject(map);
  WriteProjectFile(p.string(), &map);
  std::FILE* pFile = std::fopen(p.c_str(), "rb");
  ASSERT_NE(pFile, nullptr);
  // The 0.0 is the value for short files and must not come back here, since this project is longer
  // than 72 bytes.
  EXPECT_DOUBLE_EQ(ProbeFileVersion(pFile, 0.0), 1.01);
  EXPECT_EQ(std::ftell(pFile), 0);
  // The file archive reads the same project as the byte reader.
  CArchive ar(pFile, CArchive::kLoad);
  // The header has to be consumed before Serialize, which expects the network count next. This
  // works only because the probe has put the file back to position 0.
  ReadVersionHeader(ar, 1.01);
  CNetworksMap back;
  back.Serialize(ar);
  std::fclose(pFile);
  ExpectSameProject(map, back);
}

}  // namespace
}  // namespace mw
