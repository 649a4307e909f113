// meshwright-cli import-nodes: bulk placement of nodes from a CSV table.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "cli_process.h"
#include "model/network.h"
#include "model/project_file.h"
#include "model/projection.h"

namespace mw {
namespace {

namespace fs = std::filesystem;
using test::RunCli;

// Runs import-nodes on small CSV texts and checks either the project it writes or the messages it
// gives. Csv stores the text in the test's directory, RunCli turns it into the file named by Out,
// and the success tests read that back with ReadProjectFile to compare the nodes. The failure
// tests look at exit status and stderr instead, and at whether the output file was left alone. Csv
// and Out each use one fixed path per test, so a later table replaces the earlier one and a loop
// must clear old output itself.
class CliImportNodes : public testing::Test {
 protected:
  void SetUp() override {
    m_dir =
        fs::temp_directory_path() / ("mw_cli_import_" + std::to_string(::getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }
  std::string Csv(const std::string& strText) {
    fs::path p = m_dir / "nodes.csv";
    // Binary mode keeps the line ends as the test wrote them, which matters for the table with
    // "\r\n".
    std::ofstream(p, std::ios::binary) << strText;
    return p.string();
  }
  std::string Out() const { return (m_dir / "out.mwp").string(); }
  fs::path m_dir;
};

TEST_F(CliImportNodes, WritesOneActiveNetworkWithTheNodesInRowOrder) {
  // The rows test the CSV rules: a comma inside quotes stays in the name, the blanks around 17 are
  // dropped, the empty line makes no node, and doubled quotes become one. Latitude 85.05 and
  // longitude -180 are still accepted, while 85.06 and 180.5 are refused further down.
  std::string strCsv =
      Csv("name,serial,latitude,longitude,building_type,aggregation\r\n"
          "\"Müller, Haus 1\",4294967295,52.520008,13.404954,4,1\r\n"
          "Schule, 17 ,-33.8688,151.2093,0,0\r\n"
          "\r\n"
          "\"Sagt \"\"Hallo\"\"\",,85.05,-180,2,0\r\n");
  auto r = RunCli({"import-nodes", strCsv, Out()});
  ASSERT_EQ(r.nExit, 0) << r.strErr;
  CNetworksMap map;
  // The return value of ReadProjectFile is the file version.
  EXPECT_DOUBLE_EQ(ReadProjectFile(Out(), map), 1.01);
  ASSERT_EQ(map.GetCount(), 1u);
  // Without --network the network gets this name, both as its key in the map and as its own name.
  const CNetwork* pNet = map.Lookup("Netzwerk_#1");
  ASSERT_NE(pNet, nullptr);
  EXPECT_EQ(pNet->m_strName, "Netzwerk_#1");
  EXPECT_TRUE(pNet->m_bActive);
  ASSERT_EQ(pNet->NodeCount(), 3u);
  const CNetworkNode& a = *pNet->Node(0);
  EXPECT_EQ(a.m_strName, "Müller, Haus 1");
  EXPECT_EQ(a.m_nSerial, -1);  // 4294967295 as stored
  EXPECT_EQ(a.m_nBuildingType, kWallRoof);
  EXPECT_TRUE(a.m_bAggregation);
  // Exact comparison is meant: the decimal text must become the same double as the literal here
  // and survive being stored.
  EXPECT_EQ(a.m_dLatitude, 52.520008);
  EXPECT_EQ(a.m_dLongitude, 13.404954);
  SWorldPoint w = LatLngToWorld(52.520008, 13.404954);
  // The world coordinates are not in the table, so the import must derive them; exact equality
  // requires the same calculation as LatLngToWorld.
  EXPECT_EQ(a.m_dWorldX, w.x);
  EXPECT_EQ(a.m_dWorldY, w.y);
  EXPECT_EQ(pNet->Node(1)->m_strName, "Schule");
  EXPECT_EQ(pNet->Node(1)->m_nSerial, 17);
  EXPECT_FALSE(pNet->Node(1)->m_bAggregation);
  EXPECT_EQ(pNet->Node(2)->m_strName, "Sagt \"Hallo\"");
  EXPECT_EQ(pNet->Node(2)->m_nSerial, 3);  // empty serial: index + 1
  EXPECT_EQ(pNet->Node(2)->m_nBuildingType, kWallHigh);
}

TEST_F(CliImportNodes, AbsentNameAndSerialGetTheMapsDefaults) {
  // Column order is free; the explicit name "NODE_#1" keeps the default
  // names of the other rows clear of it (ignoring case).
  std::string strCsv =
      Csv("aggregation,building_type,longitude,latitude,name\n"
          "0,0,8.0,50.0,\n"
          "0,1,8.1,50.1,\n"
          "1,3,8.2,50.2,NODE_#1\n"
          "0,0,8.3,50.3,\n");
  auto r = RunCli({"import-nodes", strCsv, Out(), "--network", "Süd"});
  ASSERT_EQ(r.nExit, 0) << r.strErr;
  CNetworksMap map;
  ReadProjectFile(Out(), map);
  const CNetwork* pNet = map.Lookup("Süd");
  ASSERT_NE(pNet, nullptr);
  ASSERT_EQ(pNet->NodeCount(), 4u);
  // Row 1 would be "Node_#1", but row 2 claims that name in capitals, so row 1 moves on to
  // "Node_#2" and row 3 gets "Node_#3". The explicit name stands below row 1, so the names given
  // in the table must be known before the defaults are handed out.
  const char* kNames[] = {"Node_#0", "Node_#2", "NODE_#1", "Node_#3"};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(pNet->Node(i)->m_strName, kNames[i]) << i;
    // Serials count by row whether or not the name was given: row 2 is called "NODE_#1" but has
    // serial 3.
    EXPECT_EQ(pNet->Node(i)->m_nSerial, static_cast<int32_t>(i + 1)) << i;
  }
  EXPECT_EQ(pNet->Node(1)->m_nBuildingType, kWallMiddle);
}

TEST_F(CliImportNodes, BadInputIsReportedWithItsLineAndNothingIsWritten) {
  const std::string kHeader = "name,serial,latitude,longitude,building_type,aggregation\n";
  struct {
    const char* pszCase;
    std::string strCsv;
    std::vector<std::string> aExpected;  // every text must appear in stderr
  } const kCases[] = {
      {"missing column",
       "name,latitude,longitude,aggregation\nA,1,2,0\n",
       {":1: missing column \"building_type\""}},
      {"column twice",
       "latitude,longitude,building_type,aggregation,Latitude\n1,2,0,0,3\n",
       {":1: column \"latitude\" appears twice"}},
      {"unparsable latitude",
       kHeader + "A,1,52.5x,13,0,0\n",
       {":2: latitude \"52.5x\" is not a number"}},
      {"unparsable longitude", kHeader + "A,1,52.5,,0,0\n", {":2: longitude \"\" is not a number"}},
      {"not finite", kHeader + "A,1,nan,13,0,0\n", {":2: latitude \"nan\" is not a number"}},
      {"latitude north",
       kHeader + "A,1,52,13,0,0\nB,2,85.06,13,0,0\n",
       {":3: latitude 85.06 is outside"}},
      {"latitude south", kHeader + "A,1,-85.051,13,0,0\n", {":2: latitude -85.051 is outside"}},
      {"longitude", kHeader + "A,1,10,180.5,0,0\n", {":2: longitude 180.5 is outside"}},
      {"unknown building type", kHeader + "A,1,10,10,5,0\n", {":2: unknown building type \"5\""}},
      {"building type not an integer",
       kHeader + "A,1,10,10,1.0,0\n",
       {":2: unknown building type \"1.0\""}},
      {"aggregation",
       kHeader + "A,1,10,10,0,yes\n",
       {":2: aggregation \"yes\" is neither 0 nor 1"}},
      {"serial",
       kHeader + "A,4294967296,10,10,0,0\n",
       {":2: serial \"4294967296\" is not a number"}},
      {"duplicate name",
       kHeader + "Zähler,1,10,10,0,0\nB,2,10,10,0,0\nZÄHLER,3,10,10,0,0\n",
       {":4: name \"ZÄHLER\" repeats line 2"}},
      {"field count", kHeader + "A,1,10,10,0\n", {":2: 5 fields where the header has 6"}},
      {"unclosed quote", kHeader + "\"A,1,10,10,0,0\n", {":2: quoted field is not closed"}},
      {"no rows", kHeader, {":1: no node rows"}},
      {"empty file", "", {"no header row"}},
      {"every bad row",
       kHeader + "A,1,99,10,0,0\nB,1,10,10,9,0\n",
       {":2: latitude 99 is outside", ":3: unknown building type \"9\""}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.pszCase);
    // Without this, a file written by an earlier case would make the check at the end of the loop
    // fail for the wrong case.
    fs::remove(Out());
    auto r = RunCli({"import-nodes", Csv(c.strCsv), Out()});
    EXPECT_EQ(r.nExit, 1);
    for (const std::string& s : c.aExpected)
      EXPECT_NE(r.strErr.find(s), std::string::npos) << r.strErr;
    EXPECT_NE(r.strErr.find("nothing written"), std::string::npos) << r.strErr;
    EXPECT_FALSE(fs::exists(Out()));
  }
}

TEST_F(CliImportNodes, FailedImportLeavesAnExistingProjectAlone) {
  // The old content is plain text, so any rewriting of the file would show. The import must
  // therefore finish checking the table before it touches the output.
  std::ofstream(Out(), std::ios::binary) << "earlier project";
  auto r = RunCli(
      {"import-nodes", Csv("latitude,longitude,building_type,aggregation\n91,0,0,0\n"), Out()});
  EXPECT_EQ(r.nExit, 1);
  std::ifstream in(Out(), std::ios::binary);
  std::string s;
  std::getline(in, s);
  EXPECT_EQ(s, "earlier project");
}

TEST_F(CliImportNodes, UsageAndFileErrors) {
  // A valid table, so that a case fails for its own reason and not because of the input.
  std::string strCsv = Csv("latitude,longitude,building_type,aggregation\n1,1,0,0\n");
  // Exit status 2 stands for a wrong command line and 1 for a file that cannot be read or written.
  // A name of one blank counts as empty, and the ending ".MWP" is refused because case matters
  // there. The last case points into a directory that does not exist.
  struct {
    std::vector<std::string> args;
    int nExit;
    const char* pszErr;
  } const kCases[] = {
      {{"import-nodes", strCsv}, 2, "expected NODES.csv and OUT.mwp"},
      {{"import-nodes", strCsv, Out(), "--network"}, 2, "--network needs a name"},
      {{"import-nodes", strCsv, Out(), "--network", " "}, 2, "network name is empty"},
      {{"import-nodes", strCsv, Out(), "--bogus"}, 2, "unknown option --bogus"},
      {{"import-nodes", strCsv, (m_dir / "out.MWP").string()}, 2, "must end in \".mwp\""},
      {{"import-nodes", (m_dir / "none.csv").string(), Out()}, 1, "none.csv"},
      {{"import-nodes", strCsv, (m_dir / "no" / "out.mwp").string()}, 1, "out.mwp"},
  };
  for (const auto& c : kCases) {
    auto r = RunCli(c.args);
    EXPECT_EQ(r.nExit, c.nExit) << c.pszErr;
    EXPECT_NE(r.strErr.find(c.pszErr), std::string::npos) << r.strErr;
  }
}

}  // namespace
}  // namespace mw
