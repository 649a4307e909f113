// meshwright-cli simulate of a batch: every network of a project
// (--all-networks) or several project files through one pool, one result
// per network in network order, one results file per network.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "cli_process.h"
#include "model/network.h"
#include "model/project_file.h"
#include "model/projection.h"
#include "runs/results_file.h"

namespace mw {
namespace {

namespace fs = std::filesystem;
using test::RunCli;

struct SNetworkShape {
  std::string strName;
  int nNodes;
  double dRadius;  // metres; nodes on a circle, every third one marked
};

// Each line without its leading blanks: a document nested one level deeper
// in an array compares equal to the same document alone.
std::string Unindented(const std::string& s) {
  std::istringstream in(s);
  std::string strLine, strOut;
  while (std::getline(in, strLine))
    strOut += strLine.substr(std::min(strLine.find_first_not_of(' '), strLine.size())) + "\n";
  return strOut;
}

// The elements of the batch's top-level JSON array (each as its text).
std::vector<std::string> ArrayElements(const std::string& strJson) {
  std::vector<std::string> a;
  int nDepth = 0;
  size_t nStart = 0;
  bool bInString = false;
  for (size_t i = 0; i < strJson.size(); ++i) {
    const char c = strJson[i];
    if (bInString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        bInString = false;
      continue;
    }
    if (c == '"') bInString = true;
    if (c == '{' || c == '[') {
      if (nDepth == 1 && c == '{') nStart = i;
      ++nDepth;
    } else if (c == '}' || c == ']') {
      --nDepth;
      if (nDepth == 1 && c == '}') a.push_back(strJson.substr(nStart, i + 1 - nStart));
    }
  }
  return a;
}

class CliSimulateBatch : public testing::Test {
 protected:
  void SetUp() override {
    m_dir =
        fs::temp_directory_path() / ("mw_cli_batch_" + std::to_string(::getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  // A project with these networks (the first one active), each keyed by its name.
  std::string WriteProject(const std::vector<SNetworkShape>& aShapes) {
    CNetworksMap map;
    for (size_t k = 0; k < aShapes.size(); ++k) {
      auto pNet = std::make_unique<CNetwork>();
      pNet->m_strName = aShapes[k].strName;
      pNet->m_bActive = k == 0;
      for (int i = 0; i < aShapes[k].nNodes; ++i) {
        const double t = 2.0 * std::numbers::pi * i / aShapes[k].nNodes;
        const double dLat = 47.0 + aShapes[k].dRadius * std::sin(t) / 111320.0;
        const double dLng = 8.0 + aShapes[k].dRadius * std::cos(t) /
                                      (111320.0 * std::cos(47.0 * std::numbers::pi / 180.0));
        const SWorldPoint w = LatLngToWorld(dLat, dLng);
        CNetworkNode* pNode = pNet->PlaceNode(i, dLat, dLng, w.x, w.y);
        pNode->m_nBuildingType = kWallNoAttenuation;
        pNode->m_bAggregation = i % 3 == 0;
      }
      map.SetAt(aShapes[k].strName, std::move(pNet));
    }
    const std::string strPath = (m_dir / ("p" + std::to_string(m_nFiles++) + ".mwp")).string();
    WriteProjectFile(strPath, &map);
    return strPath;
  }

  fs::path m_dir;
  int m_nFiles = 0;
};

// Networks in key order ("Alpha" < "Mitte" < "Zentrum"), whatever order
// they were entered in; the weak one (5 nodes: cut 4) in the middle.
const std::vector<SNetworkShape> kDistricts = {
    {"Zentrum", 12, 18.0}, {"Alpha", 9, 15.0}, {"Mitte", 5, 10.0}};

// Each network of the batch gives, with any number of threads, exactly the
// document (and text) of its own one-network run.
TEST_F(CliSimulateBatch, EveryNetworkInNetworkOrderAsItsOwnRunGivesIt) {
  const std::string strProject = WriteProject(kDistricts);
  auto batch =
      RunCli({"simulate", strProject, "--all-networks", "--max", "2", "--threads", "3", "--json"});
  ASSERT_EQ(batch.nExit, 0) << batch.strErr;
  ASSERT_EQ(batch.strOut.rfind("[\n", 0), 0u) << batch.strOut.substr(0, 200);
  const std::vector<std::string> aElements = ArrayElements(batch.strOut);
  ASSERT_EQ(aElements.size(), 3u) << batch.strOut;
  const std::vector<std::string> aOrder = {"Alpha", "Mitte", "Zentrum"};
  std::string strTextExpected;
  for (size_t k = 0; k < aOrder.size(); ++k) {
    auto single = RunCli(
        {"simulate", strProject, "--network", aOrder[k], "--max", "2", "--threads", "1", "--json"});
    ASSERT_EQ(single.nExit, 0) << single.strErr;
    const std::string strProjectMember = "\"project\": \"" + strProject + "\",\n";
    std::string strElement = Unindented(aElements[k] + "\n");
    ASSERT_EQ(strElement.find(strProjectMember), 2u) << strElement;
    strElement.erase(2, strProjectMember.size());
    EXPECT_EQ(strElement, Unindented(single.strOut)) << aOrder[k];

    auto text = RunCli({"simulate", strProject, "--network", aOrder[k], "--max", "2"});
    ASSERT_EQ(text.nExit, 0) << text.strErr;
    strTextExpected += (k > 0 ? "\n" : "") + ("project: " + strProject + "\n") + text.strOut;
  }
  // The weak network is warned about once, and goes on like a run of its own.
  EXPECT_NE(batch.strErr.find("has 4 edges"), std::string::npos) << batch.strErr;
  EXPECT_EQ(batch.strErr.find("has 4 edges"), batch.strErr.rfind("has 4 edges")) << batch.strErr;

  auto textBatch = RunCli({"simulate", strProject, "--all-networks", "--max", "2"});
  ASSERT_EQ(textBatch.nExit, 0) << textBatch.strErr;
  EXPECT_EQ(textBatch.strOut, strTextExpected);
}

// Several project files: the current network of each, in the order given;
// --stop-if-weak stops only the weak network.
TEST_F(CliSimulateBatch, SeveralProjectsAndThePrecheckPerNetwork) {
  const std::string strWeak = WriteProject({{"Mitte", 5, 10.0}});
  const std::string strRobust = WriteProject({{"Zentrum", 12, 18.0}, {"Alpha", 9, 15.0}});
  auto r = RunCli({"simulate", strWeak, strRobust, "--stop-if-weak", "--json"});
  ASSERT_EQ(r.nExit, 0) << r.strErr;
  const std::vector<std::string> aElements = ArrayElements(r.strOut);
  ASSERT_EQ(aElements.size(), 2u) << r.strOut;
  EXPECT_NE(aElements[0].find("\"network\": \"Mitte\""), std::string::npos);
  EXPECT_NE(aElements[0].find("\"results\": []"), std::string::npos) << aElements[0];
  EXPECT_NE(aElements[1].find("\"project\": \"" + strRobust + "\""), std::string::npos);
  EXPECT_NE(aElements[1].find("\"network\": \"Zentrum\""), std::string::npos)
      << "the active network";
  EXPECT_EQ(aElements[1].find("\"results\": []"), std::string::npos) << aElements[1];
  EXPECT_NE(r.strErr.find("stopped (--stop-if-weak)"), std::string::npos) << r.strErr;
}

// One results file per network in the folder, named after the network with
// every character that could leave the folder or hide the file replaced;
// names that come out the same are told apart, so none is overwritten.
TEST_F(CliSimulateBatch, ResultsFilesAreNamedSafelyAndNeverShared) {
  const std::string strProject = WriteProject(
      {{"../x", 9, 15.0}, {"Nord_1", 12, 18.0}, {"nord?1", 9, 16.0}, {"Nord/1", 9, 17.0}});
  const fs::path dir = m_dir / "results";
  auto r = RunCli(
      {"simulate", strProject, "--all-networks", "--json", "--save-results", dir.string() + "/"});
  ASSERT_EQ(r.nExit, 0) << r.strErr;
  // Key order: "../x", "Nord/1", "Nord_1", "nord?1"; the last three come out
  // the same (without regard to case).
  const std::vector<std::pair<std::string, std::string>> aExpected = {{"___x.mwr", "../x"},
                                                                      {"Nord_1.mwr", "Nord/1"},
                                                                      {"Nord_1-2.mwr", "Nord_1"},
                                                                      {"nord_1-3.mwr", "nord?1"}};
  std::vector<std::string> aFiles;
  for (const auto& entry : fs::directory_iterator(dir))
    aFiles.push_back(entry.path().filename().string());
  std::sort(aFiles.begin(), aFiles.end());
  std::vector<std::string> aNames;
  for (const auto& [strFile, strNetwork] : aExpected) aNames.push_back(strFile);
  std::sort(aNames.begin(), aNames.end());
  EXPECT_EQ(aFiles, aNames);
  EXPECT_FALSE(fs::exists(m_dir / "x.mwr"));
  for (const auto& [strFile, strNetwork] : aExpected) {
    const SResultsFile file = ReadResultsFile((dir / strFile).string());
    ASSERT_NE(file.m_pNetwork, nullptr) << strFile;
    EXPECT_EQ(file.m_pNetwork->m_strName, strNetwork) << strFile;
    EXPECT_GT(file.m_results.n_rows, 0u) << strFile;
  }
}

struct SRefusal {
  const char* pszName;
  std::vector<std::string> aArgs;  // after "simulate PROJECT"
  int nExit;
  const char* pszMessage;
};

class CliSimulateBatchRefusal : public CliSimulateBatch,
                                public testing::WithParamInterface<SRefusal> {};

// A batch is refused as a whole before any work when one of its networks
// could not be run alone, and for options that make no sense in it.
TEST_P(CliSimulateBatchRefusal, RefusesBeforeAnyWork) {
  const std::string strProject = WriteProject({{"Alpha", 9, 15.0}, {"Leer", 0, 0.0}});
  std::vector<std::string> args = {"simulate", strProject};
  args.insert(args.end(), GetParam().aArgs.begin(), GetParam().aArgs.end());
  auto r = RunCli(args);
  EXPECT_EQ(r.nExit, GetParam().nExit) << r.strErr;
  EXPECT_NE(r.strErr.find(GetParam().pszMessage), std::string::npos) << r.strErr;
  EXPECT_EQ(r.strOut, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliSimulateBatchRefusal,
    testing::Values(SRefusal{"NetworkWithoutNodes",
                             {"--all-networks"},
                             1,
                             "network \"Leer\": Network has no nodes"},
                    SRefusal{"NetworkAndAllNetworks",
                             {"--all-networks", "--network", "Alpha"},
                             2,
                             "exclude each other"},
                    SRefusal{"StandardInputInABatch", {"-", "--network", "Alpha"}, 2, "by name"},
                    SRefusal{"MinimumAboveMaximum",
                             {"--all-networks", "--min", "2"},
                             2,
                             "network \"Alpha\": the smallest set size 2"}),
    [](const auto& tpi) { return std::string(tpi.param.pszName); });

}  // namespace
}  // namespace mw
