// meshwright-cli di: a DI file against a project's network.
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

// Runs the di command on a small project and checks its exit code, JSON, text report and error
// messages. SetUp builds the project in a folder of its own and saves it, so a test has just to
// write its DI text with WriteDi and pass both paths to RunCli. The DI lines name nodes by serial
// number, while the output names them by index. With serials from 100 in the active network,
// serial 101 comes out as node 1.
class CliDi : public testing::Test {
 protected:
  void SetUp() override {
    m_dir =
        fs::temp_directory_path() / ("mw_cli_di_" + std::to_string(::getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was killed may have left a folder with the same process number and test name, so
    // it is cleared first. A missing folder is no error here.
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    // Two networks; "Feld" (active) has serials 100 ... 103.
    CNetworksMap map;
    for (const char* pszName : {"Anderes", "Feld"}) {
      auto pNet = std::make_unique<CNetwork>();
      pNet->m_strName = pszName;
      pNet->m_bActive = std::string(pszName) == "Feld";
      for (int32_t i = 0; i < 4; ++i) {
        // The serials of the two networks don't overlap (200 ... 203 in "Anderes"), so a DI file
        // written for "Feld" matches nothing in the other one.
        pNet->PlaceNode(i, 47.0 + 0.5 * i, 8.0 + 0.25 * i, 0.0, 0.0)->m_nSerial =
            (pNet->m_bActive ? 100 : 200) + i;
      }
      map.SetAt(pszName, std::move(pNet));
    }
    m_strProject = (m_dir / "p.mwp").string();
    WriteProjectFile(m_strProject, &map);
  }
  // Also runs after a failed ASSERT, so the folder goes away either way.
  void TearDown() override { fs::remove_all(m_dir); }

  std::string WriteDi(const std::string& strText) {
    const std::string strPath = (m_dir / ("d" + std::to_string(m_nFiles++) + ".csv")).string();
    // The stream is a temporary that is closed at the end of this statement, so the text is on
    // disk before the path is returned. Binary mode keeps the line ends as given.
    std::ofstream(strPath, std::ios::binary) << strText;
    return strPath;
  }

  fs::path m_dir;
  std::string m_strProject;
  int m_nFiles = 0;
};

// Serial 100 has parent 0 and becomes the root, 101 hangs below 100 and 102 below 101. Serial 103
// is reported by 101 but has no line of its own, and 999 is in neither network.
constexpr const char* kDi = "100;0\n101;100;100/128;102/256;103/384;\n102;101;101/640;999/1;\n";

TEST_F(CliDi, JsonRoutesMode) {
  auto r = RunCli({"di", m_strProject, WriteDi(kDi), "--json"});
  ASSERT_EQ(r.nExit, 0) << r.strErr;
  EXPECT_EQ(
      r.strOut.rfind("{\n  \"lines\": 3,\n  \"missing\": \"The serial numbers in the DI-file", 0),
      0u)
      << r.strOut;
  EXPECT_NE(r.strOut.find("(ID=999).\""), std::string::npos) << r.strOut;
  // The root is given as index 0, not as serial 100.
  EXPECT_NE(r.strOut.find("\"roots\": [\n    0\n  ],\n  \"packetRepetitionCheck\": true,"),
            std::string::npos)
      << r.strOut;
  // Routes 0-1 and 1-2 heavy and coloured, the reported link 1-3 grey.
  EXPECT_NE(
      r.strOut.find("\"from\": 0,\n      \"to\": 1,\n      \"strokeColor\": \"#00ff00\",\n      "
                    "\"strokeOpacity\": 1,\n      \"strokeWeight\": 10"),
      std::string::npos)
      << r.strOut;
  EXPECT_NE(
      r.strOut.find("\"from\": 1,\n      \"to\": 3,\n      \"strokeColor\": \"#C0C0C0\",\n      "
                    "\"strokeOpacity\": 1,\n      \"strokeWeight\": 1"),
      std::string::npos)
      << r.strOut;
  EXPECT_NE(r.strOut.find("\"boundingBox\": {\n    \"minLongitude\": 8,\n    \"minLatitude\": 47,\n"
                          "    \"longitudeSpan\": 0.75,\n    \"latitudeSpan\": 1.5\n  }"),
            std::string::npos)
      << r.strOut;
}

// The same DI text as in routes mode, but no link is heavy or grey: 1-3, reported with 384 and on
// no route, now has a colour of its own.
TEST_F(CliDi, ConnectionsModeColoursEveryReportedLink) {
  auto r = RunCli({"di", m_strProject, WriteDi(kDi), "--mode", "connections", "--json"});
  ASSERT_EQ(r.nExit, 0) << r.strErr;
  EXPECT_EQ(r.strOut.find("\"strokeWeight\": 10"), std::string::npos) << r.strOut;
  EXPECT_EQ(r.strOut.find("#C0C0C0"), std::string::npos) << r.strOut;
  EXPECT_NE(r.strOut.find("\"to\": 3,\n      \"strokeColor\": \"#a0ff00\""), std::string::npos)
      << r.strOut;
}

TEST_F(CliDi, NetworkByNameAndNothingMatches) {
  auto r = RunCli({"di", m_strProject, WriteDi(kDi), "--network", "Anderes", "--json"});
  ASSERT_EQ(r.nExit, 0) << r.strErr;
  // The closing bracket is part of the match, so the list ends at 102. Serials 103 and 999 stand
  // in the file just as neighbours and are not listed.
  EXPECT_NE(r.strOut.find("(ID=100, ID=101, ID=102)"), std::string::npos) << r.strOut;
  EXPECT_NE(r.strOut.find("\"packetRepetitionCheck\": false,\n  \"links\": [],"), std::string::npos)
      << r.strOut;
}

TEST_F(CliDi, TextReport) {
  // The value 1500 fails the repetition check that kDi passes with values up to 640, and the
  // reported link is then left out.
  auto r = RunCli({"di", m_strProject, WriteDi("100;0\n101;100;100/1500;\n")});
  ASSERT_EQ(r.nExit, 0) << r.strErr;
  EXPECT_NE(r.strOut.find("lines read: 2\n"), std::string::npos) << r.strOut;
  EXPECT_NE(r.strOut.find("roots: 0 (Node_#0)"), std::string::npos) << r.strOut;
  EXPECT_NE(
      r.strOut.find("packet-repetition check: failed (Network with very high package repetitions"),
      std::string::npos)
      << r.strOut;
  EXPECT_NE(r.strOut.find("links: 0\n"), std::string::npos) << r.strOut;
  // The box spans all four nodes of the network, also the two the DI file doesn't mention: 8 + 3 *
  // 0.25 = 8.75 and 47 + 3 * 0.5 = 48.5.
  EXPECT_NE(r.strOut.find("bounding box: longitude 8 + 0.75, latitude 47 + 1.5\n"),
            std::string::npos)
      << r.strOut;
}

// Exit 1 stands for a file or network that can't be used, exit 2 for a wrong command line. A
// folder given as the DI file counts as unreadable, and an unknown network is answered with the
// names there are.
TEST_F(CliDi, Errors) {
  struct SCase {
    std::vector<std::string> args;
    int nExit;
    const char* pszErr;
  };
  const std::string strDi = WriteDi(kDi);
  const std::vector<SCase> cases = {
      {{"di", m_strProject, (m_dir / "none.csv").string()}, 1, "cannot be read"},
      {{"di", m_strProject, m_dir.string()}, 1, "cannot be read"},
      {{"di", m_strProject, strDi, "--network", "Nix"}, 1, "\"Anderes\", \"Feld\""},
      {{"di", m_strProject, strDi, "--mode", "all"}, 2, "routes or connections"},
      {{"di", m_strProject}, 2, "a project file and a DI file"},
      {{"di", m_strProject, strDi, "--mode"}, 2, "needs a value"},
  };
  for (const SCase& c : cases) {
    auto r = RunCli(c.args);
    EXPECT_EQ(r.nExit, c.nExit) << c.args.back() << ": " << r.strErr;
    EXPECT_NE(r.strErr.find(c.pszErr), std::string::npos) << r.strErr;
  }
}

}  // namespace
}  // namespace mw
