// meshwright-cli info: the content of a project file as text and as JSON.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "cli_process.h"
#include "model/network.h"
#include "model/project_file.h"

namespace mw {
namespace {

namespace fs = std::filesystem;
using test::RunCli;

// Checks what info prints for a project file, as text and as JSON. The tests build a project in
// memory, store it with WriteProjectFile and compare the command's output with the values put in.
// WriteSample supplies the common sample, whose values are chosen so that mixed-up fields, such as
// key and name or signed and unsigned serial, show in the output. One test instead writes names
// with control characters, and the last one runs info on bad files and arguments.
class CliInfo : public testing::Test {
 protected:
  void SetUp() override {
    m_dir =
        fs::temp_directory_path() / ("mw_cli_info_" + std::to_string(::getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  // One network, renamed after it was created, with one node whose fields all
  // differ from their initial values.
  std::string WriteSample() {
    CNetworksMap map;
    auto pNet = std::make_unique<CNetwork>();
    pNet->m_strName = "Netz (neu)";
    pNet->m_nMinAggNodes = 2;
    pNet->m_nMaxAggNodes = 3;
    pNet->m_nDataRate = 99999;  // beyond 65535: read as 100
    pNet->m_bActive = true;
    pNet->m_aNodes.push_back(std::make_unique<CNetworkNode>());
    CNetworkNode& node = *pNet->m_aNodes.back();
    node.m_strName = "Zähler \"1\"";
    // Comes out twice: as -1 and, read as unsigned 32 bits, as 4294967295.
    node.m_nSerial = -1;
    node.m_nBuildingType = kWallRoof;
    node.m_bAggregation = true;
    node.m_dLongitude = 8.5;
    node.m_dLatitude = 50.25;
    // The world coordinates are set by hand and must be printed as stored. 0.1 has no exact binary
    // form, so it also shows that numbers are printed in short form and not with all their digits.
    node.m_dWorldX = 134.0625;
    node.m_dWorldY = 0.1;
    node.m_strReserved = "r";
    // Two of the six meta data keys get a value; the JSON must still list the other four as empty
    // strings.
    node.m_metaData.SetValue(kMetaCustomerId, "K-1");
    node.m_metaData.SetValue(kMetaContact, "Mobile:0171;");
    // The key "Netz" differs from the network's own name, so the output has to show both.
    map.SetAt("Netz", std::move(pNet));
    std::string strPath = (m_dir / "sample.mwp").string();
    WriteProjectFile(strPath, &map);
    return strPath;
  }
  fs::path m_dir;
};

// Names written before control characters were refused come out escaped in
// the text, so that a terminal never acts on them; JSON keeps them as its
// own escapes.
TEST_F(CliInfo, ControlCharactersOfOlderFilesArePrintedEscaped) {
  CNetworksMap map;
  auto pNet = std::make_unique<CNetwork>();
  // The length is given because a string built from the literal alone would end at the zero byte.
  pNet->m_strName = std::string("Netz\0X", 6);
  pNet->m_bActive = true;
  CNetworkNode* pNode = pNet->PlaceNode(0, 50.0, 8.0, 1.0, 2.0);
  // The literal is split because a hex escape takes in as many hex digits as follow: "\x07b" would
  // be read as one character. The same holds for "\x9b" before "31m" below.
  pNode->m_strName =
      "a\x1b]0;title\x07"
      "b\x7f";
  // The bytes C2 9B are the UTF-8 form of the control character U+009B, so looking at single ASCII
  // bytes is not enough to find it.
  pNode->m_metaData.SetValue(kMetaCustomerId,
                             "K\xc2\x9b"
                             "31m\\");
  map.SetAt("Netz", std::move(pNet));
  const std::string strPath = (m_dir / "old.mwp").string();
  WriteProjectFile(strPath, &map);

  const auto r = RunCli({"info", strPath});
  ASSERT_EQ(r.nExit, 0) << r.strErr;
  for (const char* pszRaw : {"\x1b", "\x07", "\x7f", "\xc2\x9b"}) {
    EXPECT_EQ(r.strOut.find(pszRaw), std::string::npos) << "a raw control character is printed";
  }
  // Zero needs its own check: as a C string in the list above it would be empty, and an empty text
  // is found everywhere.
  EXPECT_EQ(r.strOut.find(std::string(1, '\0')), std::string::npos);
  EXPECT_NE(r.strOut.find("  name: Netz\\x00X\n"), std::string::npos) << r.strOut;
  EXPECT_NE(r.strOut.find("    name: a\\x1B]0;title\\x07b\\x7F\n"), std::string::npos) << r.strOut;
  EXPECT_NE(r.strOut.find(": K\\u009B31m\\\n"), std::string::npos) << r.strOut;

  const auto json = RunCli({"info", strPath, "--json"});
  ASSERT_EQ(json.nExit, 0) << json.strErr;
  EXPECT_NE(json.strOut.find("a\\u001b]0;title\\u0007b"), std::string::npos) << json.strOut;
}

TEST_F(CliInfo, JsonHoldsEveryFieldUnderTheModelsNames) {
  auto r = RunCli({"info", WriteSample(), "--json"});
  ASSERT_EQ(r.nExit, 0) << r.strErr;
  // The whole output is compared, so a new field, another order or other indentation needs a
  // change here too. keyOrder keeps the stored order, with 157 before 156, while metaData is
  // sorted by key. The data rate is 100 because the stored 99999 is out of range.
  EXPECT_EQ(r.strOut, R"json({
  "fileVersion": 1.01,
  "networks": [
    {
      "key": "Netz",
      "name": "Netz (neu)",
      "reserved": "",
      "minAggNodes": 2,
      "maxAggNodes": 3,
      "dataRate": 100,
      "band": 1,
      "active": true,
      "nodes": [
        {
          "index": 0,
          "name": "Zähler \"1\"",
          "serial": -1,
          "serialUnsigned": 4294967295,
          "buildingType": 4,
          "aggregation": true,
          "longitude": 8.5,
          "latitude": 50.25,
          "worldX": 134.0625,
          "worldY": 0.1,
          "reserved": "r",
          "keyOrder": [
            "154",
            "155",
            "157",
            "156",
            "158",
            "159"
          ],
          "metaData": {
            "154": "K-1",
            "155": "",
            "156": "Mobile:0171;",
            "157": "",
            "158": "",
            "159": ""
          }
        }
      ]
    }
  ]
}
)json");
}

TEST_F(CliInfo, TextNamesTheSameContent) {
  auto r = RunCli({"info", WriteSample()});
  ASSERT_EQ(r.nExit, 0) << r.strErr;
  // The lines are searched one by one, so their order is not tested, but the line ends and the
  // leading blanks written here are.
  for (const char* pszLine :
       {"file version: 1.01\n", "  key: Netz\n", "  name: Netz (neu)\n", "  minAggNodes: 2\n",
        "  dataRate: 100 bit/s\n", "  band: 1 (869 MHz)\n", "  active: yes\n", "  node 0\n",
        "    name: Zähler \"1\"\n", "    serial: 4294967295 (signed -1)\n", "    buildingType: 4\n",
        "    worldY: 0.1\n", "    keyOrder: 154 155 157 156 158 159\n", "      154: K-1\n"}) {
    EXPECT_NE(r.strOut.find(pszLine), std::string::npos) << pszLine << "\nin:\n" << r.strOut;
  }
}

TEST_F(CliInfo, FailuresAndUsageErrorsHaveTheirExitStatus) {
  std::string strGood = WriteSample();
  fs::path garbled = m_dir / "garbled.mwp";
  {
    std::ofstream out(garbled, std::ios::binary);
    // The four bytes after the run of M make 2147483647 as a little-endian 32-bit number, far more
    // than the 60 bytes that follow; the expected message speaks of the bytes left.
    out << std::string(29, 'M') << "\xFF\xFF\xFF\x7F" << std::string(60, 'z');
  }
  fs::path capitals = m_dir / "SAMPLE.MWP";
  // A copy of the good sample, so that the capital ending is the reason for the refusal.
  fs::copy_file(strGood, capitals);
  struct {
    std::vector<std::string> args;
    int nExit;
    const char* pszErr;
  } const kCases[] = {
      {{"info", (m_dir / "missing.mwp").string()}, 1, "missing.mwp"},
      {{"info", garbled.string()}, 1, "bytes left"},
      {{"info", capitals.string()}, 1, "is not read"},
      {{"info"}, 2, "no project file"},
      {{"info", strGood, "--yaml"}, 2, "unknown option --yaml"},
      {{"info", strGood, strGood}, 2, "more than one"},
  };
  for (const auto& c : kCases) {
    auto r = RunCli(c.args);
    EXPECT_EQ(r.nExit, c.nExit) << c.args.back();
    EXPECT_NE(r.strErr.find(c.pszErr), std::string::npos) << r.strErr;
    // Failures leave stdout empty, so a script that reads it does not mistake an error for project
    // content.
    EXPECT_EQ(r.strOut, "");
  }
}

}  // namespace
}  // namespace mw
