// meshwright-cli links: the links of one stored result.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <limits>

#include "cli_process.h"
#include "model/network.h"
#include "runs/results_file.h"

namespace mw {
namespace {

namespace fs = std::filesystem;
using test::RunCli;

constexpr double kInf = std::numeric_limits<double>::infinity();

class CliLinks : public testing::Test {
 protected:
  void SetUp() override {
    m_dir =
        fs::temp_directory_path() / ("mw_cli_links_" + std::to_string(::getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  // Three nodes; row 0: A-B good with traffic, B-C good without; row 1: only
  // C-A with traffic over a bad metric.
  std::string WriteSample(double dRow0Aggregation = 0.0) {
    CNetwork net;
    net.m_strName = "Sample";
    // The run used 50 bit/s, so widths scale by 50.
    net.m_nDataRate = 50;
    const double aLat[] = {48.5, 48.25, 48.0};
    const double aLng[] = {9.0, 9.5, 10.0};
    for (int i = 0; i < 3; ++i) {
      CNetworkNode* p = net.PlaceNode(i, aLat[i], aLng[i], 0.0, 0.0);
      p->m_strName = std::string(1, static_cast<char>('A' + i));
    }
    SimulationResultSet table(2, kResultColumns);
    arma::mat M0 = {{kInf, 1.0, 3.0}, {1.0, kInf, 1.5}, {3.0, 1.5, kInf}};
    arma::mat F0 = {{0.0, 100.0, 0.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}};
    table.Cell(0, kResultApIndices) = arma::mat(1, 1, arma::fill::value(dRow0Aggregation));
    table.Cell(0, kResultLinkMetrics) = M0;
    table.Cell(0, kResultLinkFlows) = F0;
    table.Cell(0, kResultFinalLongestQueue) = arma::mat(1, 1, arma::fill::value(2.0));
    arma::mat M1(3, 3, arma::fill::value(4.0));
    M1.diag().fill(kInf);
    arma::mat F1(3, 3, arma::fill::zeros);
    F1(2, 0) = 20.0;
    table.Cell(1, kResultApIndices) = arma::mat(arma::rowvec{0.0, 2.0});
    table.Cell(1, kResultLinkMetrics) = M1;
    table.Cell(1, kResultLinkFlows) = F1;
    table.Cell(1, kResultFinalLongestQueue) = arma::mat(1, 1, arma::fill::value(9.0));
    const std::string strPath = (m_dir / ("sample" + std::to_string(++m_nFiles) + ".mwr")).string();
    WriteResultsFile(strPath, table, arma::vec{1.0, 2.0}, &net);
    return strPath;
  }
  fs::path m_dir;
  int m_nFiles = 0;
};

TEST_F(CliLinks, JsonListsTheLinksOfRowZero) {
  auto r = RunCli({"links", WriteSample(), "--json"});
  ASSERT_EQ(r.nExit, 0) << r.strErr;
  const std::string& s = r.strOut;
  EXPECT_NE(s.find("\"rows\": 2"), std::string::npos) << s;
  EXPECT_NE(s.find("\"packetRepetitionCheck\": true"), std::string::npos) << s;
  // B -> A carries 100 bit/s in one direction: mean 50, weight 50/50 + 1.
  const size_t nFirst = s.find("\"from\": 1");
  ASSERT_NE(nFirst, std::string::npos) << s;
  EXPECT_NE(s.find("\"to\": 0", nFirst), std::string::npos);
  EXPECT_NE(s.find("\"strokeColor\": \"#00ff00\"", nFirst), std::string::npos);
  EXPECT_NE(s.find("\"strokeWeight\": 2", nFirst), std::string::npos) << s;
  // C -> B: good, no traffic, grey.
  const size_t nSecond = s.find("\"from\": 2");
  ASSERT_NE(nSecond, std::string::npos);
  EXPECT_GT(nSecond, nFirst);
  EXPECT_NE(s.find("\"strokeColor\": \"#C0C0C0\"", nSecond), std::string::npos);
  // C - A (metric 3, no flow) has no link: exactly two.
  EXPECT_EQ(s.find("\"from\"", s.find("\"from\"", nSecond + 1)), std::string::npos);
  EXPECT_NE(s.find("\"minLongitude\": 9"), std::string::npos);
  EXPECT_NE(s.find("\"longitudeSpan\": 1"), std::string::npos);
  EXPECT_NE(s.find("\"latitudeSpan\": 0.5"), std::string::npos);
}

TEST_F(CliLinks, RowOptionChoosesTheRow) {
  auto r = RunCli({"links", WriteSample(), "--row", "1"});
  ASSERT_EQ(r.nExit, 0) << r.strErr;
  EXPECT_NE(r.strOut.find("row: 1 of 2"), std::string::npos) << r.strOut;
  EXPECT_NE(r.strOut.find("aggregation nodes: 0 2"), std::string::npos) << r.strOut;
  EXPECT_NE(r.strOut.find("links: 1\n"), std::string::npos) << r.strOut;
  // Mean flow 10 at the stored data rate 50.
  EXPECT_NE(r.strOut.find("2 -> 0  #c0ff00  weight 1.2"), std::string::npos) << r.strOut;
  // Metrics of 4 are below 10 and a flow exists: the check passes.
  EXPECT_NE(r.strOut.find("packet repetition check: passed"), std::string::npos);
}

TEST_F(CliLinks, BadArgumentsAndFiles) {
  const std::string strSample = WriteSample();
  struct SCase {
    std::vector<std::string> args;
    int nExit;
  };
  const SCase aCases[] = {
      {{"links"}, 2},
      {{"links", strSample, "--row"}, 2},
      {{"links", strSample, "--row", "2"}, 2},
      {{"links", strSample, "--row", "-1"}, 2},
      {{"links", strSample, "--row", "1x"}, 2},
      {{"links", strSample, "--colour"}, 2},
      {{"links", (m_dir / "missing.mwr").string()}, 1},
  };
  for (const SCase& c : aCases) {
    auto r = RunCli(c.args);
    EXPECT_EQ(r.nExit, c.nExit) << testing::PrintToString(c.args) << "\n" << r.strErr;
    EXPECT_FALSE(r.strErr.empty());
  }
}

// A damaged file whose stored aggregation index is no node of the stored
// network is refused with a message, never converted.
TEST_F(CliLinks, AggregationIndexOutsideTheStoredNetworkIsAFileError) {
  for (const double d : {-1.0, 3.0, 0.5, 1e300, std::numeric_limits<double>::quiet_NaN()}) {
    auto r = RunCli({"links", WriteSample(d)});
    EXPECT_EQ(r.nExit, 1) << d << "\n" << r.strOut;
    EXPECT_NE(r.strErr.find("does not have"), std::string::npos) << d << "\n" << r.strErr;
  }
  EXPECT_EQ(RunCli({"links", WriteSample(2.0)}).nExit, 0);
}

}  // namespace
}  // namespace mw
