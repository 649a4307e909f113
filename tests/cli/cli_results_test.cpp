// meshwright-cli results: a results file as text and as JSON, and its errors.
#include <gtest/gtest.h>
#include <unistd.h>

#include <armadillo>
#include <filesystem>
#include <fstream>
#include <limits>
#include <ostream>

#include "cli_process.h"
#include "model/network.h"
#include "runs/results_file.h"

namespace mw {
namespace {

namespace fs = std::filesystem;
using test::RunCli;

// Runs the `results` command on a small results file built in code and compares its JSON, its
// plain text and its error messages with fixed strings. WriteSample saves a table whose queues,
// ranks and matrices are known in advance, RunCli hands the file to the program, and the
// expectations search the captured output. The error cases share the same fixture through a
// derived class, which adds a damaged copy of the sample and a table of argument lists.
class CliResults : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep parallel runs apart. A parameterised test's name contains
    // a slash, so the folder may be nested and needs create_directories.
    m_dir =
        fs::temp_directory_path() / ("mw_cli_results_" + std::to_string(::getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  // Two rows on a 3-node path 1 - 0 - 2 (cut 1), ranks 2 and 1.
  std::string WriteSample() {
    // Links 0-1 (metric 1) and 0-2 (metric 1.5) are good, while 1-2 (metric 9) is not, which
    // leaves the path. Row 0 has aggregation node 0 and queue 12.5; row 1 has nodes 0 and 2 and
    // queue 3.25, so the better rank stands second in the file.
    CNetwork net;
    net.m_strName = "Ergebnisnetz";
    for (int32_t i = 0; i < 3; ++i) net.PlaceNode(i, 47.0 + i, 8.0, 134.0, 89.0);
    const double inf = std::numeric_limits<double>::infinity();
    const arma::mat metrics = arma::reshape(
        arma::mat(std::vector<double>{inf, 1.0, 1.5, 1.0, inf, 9.0, 1.5, 9.0, inf}), 3, 3);
    SimulationResultSet t(2, kResultColumns);
    t.Cell(0, 0) = arma::mat(1, 1, arma::fill::value(0.0));
    // A vector turns into a column matrix in Armadillo; the transpose makes it one row of two node
    // indices.
    t.Cell(1, 0) = arma::mat(std::vector<double>{0.0, 2.0}).t();
    for (arma::uword r = 0; r < 2; ++r) {
      t.Cell(r, 1) = metrics;
      t.Cell(r, 2) = arma::mat(3, 3, arma::fill::value(50.0 * (r + 1)));
    }
    t.Cell(0, 3) = arma::mat(1, 1, arma::fill::value(12.5));
    t.Cell(1, 3) = arma::mat(1, 1, arma::fill::value(3.25));
    const std::string strPath = (m_dir / "sample.mwr").string();
    WriteResultsFile(strPath, t, arma::vec{2.0, 1.0}, &net);
    return strPath;
  }
  fs::path m_dir;
};

TEST_F(CliResults, JsonHoldsVersionNetworkCutAndRowsInFileOrder) {
  auto r = RunCli({"results", WriteSample(), "--json"});
  ASSERT_EQ(r.nExit, 0) << r.strErr;
  // Searching backwards from position 0 can match only there, so this tests how the output begins.
  EXPECT_EQ(
      r.strOut.rfind(
          "{\n  \"fileVersion\": 1.01,\n  \"network\": {\n    \"name\": \"Ergebnisnetz\",", 0),
      0u)
      << r.strOut;
  EXPECT_NE(r.strOut.find("\"minCutEdges\": 1,"), std::string::npos) << r.strOut;
  const size_t nFirst = r.strOut.find("\"finalLongestQueue\": 12.5,\n      \"rank\": 2");
  const size_t nSecond = r.strOut.find("\"finalLongestQueue\": 3.25,\n      \"rank\": 1");
  EXPECT_NE(nFirst, std::string::npos) << r.strOut;
  EXPECT_NE(nSecond, std::string::npos) << r.strOut;
  // Rank 2 must come before rank 1: the command keeps the order of the file and does not sort by
  // rank.
  EXPECT_LT(nFirst, nSecond);
  EXPECT_EQ(r.strOut.find("linkMetrics"), std::string::npos);
}

TEST_F(CliResults, MatricesAddMetricsWithInfinityAsNullAndFlows) {
  auto r = RunCli({"results", WriteSample(), "--json", "--matrices"});
  ASSERT_EQ(r.nExit, 0) << r.strErr;
  // JSON has no infinity, so the diagonal entry of node 0 appears as null, followed by its metrics
  // 1 and 1.5.
  EXPECT_NE(r.strOut.find("\"linkMetrics\": [\n        [\n          null,\n          1,\n          "
                          "1.5\n        ],"),
            std::string::npos)
      << r.strOut;
  EXPECT_NE(r.strOut.find("\"linkFlows\""), std::string::npos);
  // The flows of row 1 are 50 * (1 + 1) = 100.
  EXPECT_NE(r.strOut.find("100"), std::string::npos);
}

TEST_F(CliResults, TextListsRowsAndTheCut) {
  auto r = RunCli({"results", WriteSample()});
  ASSERT_EQ(r.nExit, 0) << r.strErr;
  EXPECT_NE(r.strOut.find("file version: 1.01\n"), std::string::npos) << r.strOut;
  EXPECT_NE(r.strOut.find("  name: Ergebnisnetz\n"), std::string::npos) << r.strOut;
  EXPECT_NE(r.strOut.find("row 1  rank 1  aggregation: 0 2  finalLongestQueue: 3.25"),
            std::string::npos)
      << r.strOut;
  EXPECT_NE(r.strOut.find("minimum cut (row 0): 1 edges"), std::string::npos) << r.strOut;
}

struct SBadCase {
  const char* pszName;
  std::vector<std::string> args;  // "@" stands for the sample file, "#" for a damaged copy
  int nExit;
  const char* pszErr;
};

// GoogleTest finds this overload through the namespace of SBadCase and prints the case name
// instead of the raw bytes of the struct.
void PrintTo(const SBadCase& c, std::ostream* os) {
  *os << c.pszName;
}

class CliResultsBad : public CliResults, public testing::WithParamInterface<SBadCase> {};

TEST_P(CliResultsBad, ExitStatusAndMessage) {
  const std::string strSample = WriteSample();
  std::string strBytes = test::SlurpFile(strSample);
  // Damage the field header: the block is no matrix stream any more.
  strBytes[strBytes.find("ARMA_FLD_BIN")] = 'X';
  const std::string strDamaged = (m_dir / "damaged.mwr").string();
  // The temporary stream is closed at the end of the statement, so the damaged bytes are in the
  // file before the program starts.
  std::ofstream(strDamaged, std::ios::binary) << strBytes;
  // The parameters are constant and were built before the temporary folder existed, so the
  // placeholders are replaced in a copy.
  std::vector<std::string> args = GetParam().args;
  for (std::string& a : args) {
    if (a == "@") a = strSample;
    if (a == "#") a = strDamaged;
  }
  auto r = RunCli(args);
  EXPECT_EQ(r.nExit, GetParam().nExit) << r.strErr;
  EXPECT_NE(r.strErr.find(GetParam().pszErr), std::string::npos) << r.strErr;
  // A failed command leaves standard output empty, so a caller never takes half a document for a
  // result.
  EXPECT_EQ(r.strOut, "");
}

// Status 2 marks a wrong command line, status 1 a file that is refused or cannot be read. The
// extension check is case-sensitive, as x.MWR shows. The last argument turns pszName into the test
// name, so each name must be unique and consist of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, CliResultsBad,
    testing::Values(
        SBadCase{"Damaged", {"results", "#"}, 1, "field::operator(): index out of bounds"},
        SBadCase{"Missing", {"results", "/nonexistent/x.mwr"}, 1, "x.mwr"},
        SBadCase{"WrongExtension", {"results", "x.MWR"}, 1, "ends in \".mwr\""},
        SBadCase{"NoFile", {"results"}, 2, "no results file"},
        SBadCase{"MatricesWithoutJson", {"results", "@", "--matrices"}, 2, "--json"},
        SBadCase{"UnknownOption", {"results", "@", "--bogus"}, 2, "unknown option"}),
    [](const auto& tpi) { return std::string(tpi.param.pszName); });

}  // namespace
}  // namespace mw
