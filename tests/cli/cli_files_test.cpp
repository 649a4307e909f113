// meshwright-cli and the files it is given: devices and pipes as input or
// as save target, damaged and over-long files, impossible node positions.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "cli_process.h"
#include "model/archive.h"
#include "model/network.h"
#include "model/project_file.h"
#include "runs/results_file.h"

namespace mw {
namespace {

namespace fs = std::filesystem;
using test::RunCli;
using test::SCliResult;

// Feeds meshwright-cli awkward files through RunCli and checks the exit status, the messages and
// what is left on disk. The fixture gives a test its own directory and builds inputs there:
// SmallNetwork makes a three-node network, which WriteProject and WriteResults store as a project
// or a results file, while WriteBytes and MakeFifo supply what those writers would not produce. A
// test prepares its files first and then runs the commands on the paths the helpers return.
// Reusing a helper's default file name replaces the earlier file.
constexpr double kInf = std::numeric_limits<double>::infinity();

class CliFiles : public testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep test processes that run at the same time out of each
    // other's directories.
    m_dir =
        fs::temp_directory_path() / ("mw_cli_files_" + std::to_string(::getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so what a crashed run left behind is cleared before a test counts or
    // looks for files.
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  // Three nodes about 20 m apart, the first an aggregation node; node 1 gets
  // the latitude given.
  static std::unique_ptr<CNetwork> SmallNetwork(double dLatitude1 = 48.0002) {
    auto pNet = std::make_unique<CNetwork>();
    pNet->m_strName = "Hof";
    pNet->m_bActive = true;
    for (int i = 0; i < 3; ++i) {
      CNetworkNode* p = pNet->PlaceNode(i, 48.0 + 0.0002 * i, 9.0, 134.4 + 0.00002 * i, 88.0);
      p->m_strName = std::string("Haus ") + static_cast<char>('A' + i);
      p->m_bAggregation = i == 0;
    }
    // Set after PlaceNode, so that just the stored latitude changes and the world coordinates
    // passed above stay ordinary. The default equals what the loop already gave node 1: 48.0 +
    // 0.0002 * 1.
    pNet->Node(1)->m_dLatitude = dLatitude1;
    return pNet;
  }
  // Takes over the network and stores it under the key "Hof", the same text as the name
  // SmallNetwork sets, which the expected messages quote.
  std::string WriteProject(std::unique_ptr<CNetwork> pNet, const std::string& strName = "p.mwp") {
    CNetworksMap map;
    map.SetAt("Hof", std::move(pNet));
    const std::string strPath = (m_dir / strName).string();
    WriteProjectFile(strPath, &map);
    return strPath;
  }
  std::string WriteBytes(const std::string& strName, const std::vector<uint8_t>& bytes) {
    const fs::path p = m_dir / strName;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a command opens the file. An empty vector still creates a file of length 0.
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return p.string();
  }
  // Writes one result row for a three-node network. The 3 x 3 matrices must match the node count
  // of the network stored with them, and aggregation index 0 fits the node SmallNetwork marks.
  std::string WriteResults(const CNetwork& net, const std::string& strName = "r.mwr") {
    SimulationResultSet table(1, kResultColumns);
    table.Cell(0, kResultApIndices) = arma::mat(1, 1, arma::fill::zeros);
    // The matrix is symmetric, and the infinite diagonal means that no node has a link to itself.
    arma::mat M = {{kInf, 1.0, 1.5}, {1.0, kInf, 1.5}, {1.5, 1.5, kInf}};
    table.Cell(0, kResultLinkMetrics) = M;
    table.Cell(0, kResultLinkFlows) = arma::mat(3, 3, arma::fill::zeros);
    table.LinkFlows(0)(1, 0) = 10.0;
    table.Cell(0, kResultFinalLongestQueue) = arma::mat(1, 1, arma::fill::value(1.0));
    const std::string strPath = (m_dir / strName).string();
    WriteResultsFile(strPath, table, arma::vec{1.0}, &net);
    return strPath;
  }
  fs::path MakeFifo(const std::string& strName) {
    const fs::path p = m_dir / strName;
    // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns a path.
    EXPECT_EQ(::mkfifo(p.c_str(), 0600), 0);
    return p;
  }
  fs::path m_dir;
};

// Uses lstat, which does not follow links: a symbolic link to a pipe gives false, and so does a
// path that no longer exists.
bool IsFifo(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// A pipe, or a link to one, as the file a command saves to: refused with the
// file named, the pipe left as it is, nothing written beside it.
TEST_F(CliFiles, SaveTargetThatIsAPipeIsRefused) {
  // Nobody reads from these pipes, so a command that simply opened one for writing would block
  // instead of failing.
  const fs::path fifo = MakeFifo("pipe.mwp");
  fs::create_symlink(fifo, m_dir / "link.mwp");
  const fs::path resultsFifo = MakeFifo("pipe.mwr");
  {
    // The table is valid, so the refusal must come from the save target. The block closes the
    // stream before the commands run.
    std::ofstream(m_dir / "nodes.csv")
        << "name,serial,latitude,longitude,building_type,aggregation\n"
        << "A,1,48.0,9.0,0,1\nB,2,48.0002,9.0,0,0\n";
  }
  const std::string strProject = WriteProject(SmallNetwork());
  // The save target is the last argument of each run; the loop looks for args.back() in the
  // message, so a new run must keep that order.
  const std::vector<std::vector<std::string>> aRuns = {
      {"import-nodes", (m_dir / "nodes.csv").string(), fifo.string()},
      {"import-nodes", (m_dir / "nodes.csv").string(), (m_dir / "link.mwp").string()},
      {"simulate", strProject, "--save-results", resultsFifo.string()},
  };
  for (const auto& args : aRuns) {
    const SCliResult r = RunCli(args);
    EXPECT_EQ(r.nExit, 1) << args.back() << "\n" << r.strErr;
    EXPECT_NE(r.strErr.find("is not a regular file"), std::string::npos) << r.strErr;
    // For the link this expects the path as given on the command line, not the pipe it leads to.
    EXPECT_NE(r.strErr.find(args.back()), std::string::npos) << r.strErr;
  }
  EXPECT_TRUE(IsFifo(fifo));
  EXPECT_TRUE(IsFifo(resultsFifo));
  EXPECT_TRUE(fs::is_symlink(m_dir / "link.mwp"));
  // Counting the entries also catches a temporary file left under an unforeseen name.
  size_t nEntries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(m_dir)) ++nEntries;
  EXPECT_EQ(nEntries, 5u);  // the two pipes, the link, the table, the project
}

// /dev/zero never ends: every reader refuses it at once with the file named
// and the process ends (no memory growth, no hang at exit).
TEST_F(CliFiles, EndlessDeviceAsInputIsRefused) {
  // The links give the endless device the file endings the commands expect, so that the refusal
  // concerns the device and not the name.
  fs::create_symlink("/dev/zero", m_dir / "zero.mwp");
  fs::create_symlink("/dev/zero", m_dir / "zero.mwr");
  fs::create_symlink("/dev/zero", m_dir / "zero.csv");
  const std::string strProject = WriteProject(SmallNetwork());
  const std::vector<std::vector<std::string>> aRuns = {
      {"info", (m_dir / "zero.mwp").string()},
      {"simulate", (m_dir / "zero.mwp").string()},
      {"results", (m_dir / "zero.mwr").string()},
      {"links", (m_dir / "zero.mwr").string()},
      {"di", strProject, (m_dir / "zero.csv").string()},
      {"import-nodes", (m_dir / "zero.csv").string(), (m_dir / "out.mwp").string()},
  };
  for (const auto& args : aRuns) {
    const SCliResult r = RunCli(args);
    EXPECT_EQ(r.nExit, 1) << args[0] << "\n" << r.strErr;
    // The dot ties the match to the link names zero.mwp, zero.mwr and zero.csv.
    EXPECT_NE(r.strErr.find("zero."), std::string::npos) << r.strErr;
    // Two wordings are accepted, as the readers need not share one message.
    EXPECT_TRUE(r.strErr.find("is not a regular file") != std::string::npos ||
                r.strErr.find("device") != std::string::npos)
        << r.strErr;
  }
  EXPECT_FALSE(fs::exists(m_dir / "out.mwp"));
}

// A negative network count is damage (exit 1, the file named); a count of 0
// is an empty project; bytes after the data are read past with a warning.
TEST_F(CliFiles, DamagedAndOverlongProjectFiles) {
  std::vector<uint8_t> negative;
  {
    CArchive ar(negative);
    WriteVersionHeader(ar);
    ar.WriteInt32(-3);
    // Adds 60 * 4 = 240 bytes of filler, so that the file does not simply end after the count of
    // -3.
    for (int i = 0; i < 60; ++i) ar.WriteInt32(0x41414141);
  }
  const std::string strNegative = WriteBytes("negative.mwp", negative);
  SCliResult r = RunCli({"info", strNegative});
  EXPECT_EQ(r.nExit, 1);
  // Nothing may be printed before the damage is found, or a caller would take partial output for a
  // result.
  EXPECT_EQ(r.strOut, "");
  EXPECT_NE(r.strErr.find("\"" + strNegative + "\" is damaged: it is not a readable project file"),
            std::string::npos)
      << r.strErr;
  // The same failure once more, to see that the damage message follows the language option placed
  // before the command.
  r = RunCli({"--lang", "deu", "info", strNegative});
  EXPECT_NE(r.strErr.find("ist beschädigt"), std::string::npos) << r.strErr;

  // A null map gives a project without networks, which info reports as "networks: 0" below.
  std::vector<uint8_t> project = WriteProjectBytes(nullptr);
  // The 17 extra bytes are the number the warning must state.
  project.insert(project.end(), 17, 0xEE);
  const std::string strTail = WriteBytes("tail.mwp", project);
  r = RunCli({"info", strTail});
  EXPECT_EQ(r.nExit, 0) << r.strErr;
  EXPECT_NE(r.strOut.find("networks: 0"), std::string::npos);
  EXPECT_NE(r.strErr.find("Warning: 17 bytes after the end of the data in \"" + strTail + "\""),
            std::string::npos)
      << r.strErr;

  // A file of length 0 passes as a project without any warning, unlike the negative count above.
  const std::string strEmpty = WriteBytes("empty.mwp", {});
  r = RunCli({"info", strEmpty});
  EXPECT_EQ(r.nExit, 0) << r.strErr;
  EXPECT_EQ(r.strErr, "");
}

// Builds a results file whose framing is intact but whose matrix block is plain text. The message
// must first name the file and then give the library's detail in brackets.
TEST_F(CliFiles, DamagedResultsFileIsNamedBeforeTheDetail) {
  std::vector<uint8_t> bytes;
  {
    CArchive ar(bytes);
    WriteVersionHeader(ar);
    const std::string strBlock = "this is no matrix stream";
    // The count written is the true length of the text, so the reader gets the block whole and
    // fails on its content.
    ar.WriteCount(static_cast<uint32_t>(strBlock.size()));
    ar.Write(strBlock.data(), strBlock.size());
    SmallNetwork()->Serialize(ar);
  }
  const std::string strPath = WriteBytes("bad.mwr", bytes);
  for (const char* pszCommand : {"results", "links"}) {
    const SCliResult r = RunCli({pszCommand, strPath});
    EXPECT_EQ(r.nExit, 1);
    // The bracketed words are those of Armadillo's bounds check on a field, so this expectation
    // depends on that check being compiled in.
    EXPECT_NE(r.strErr.find("\"" + strPath +
                            "\" is damaged: it is not a readable results file (field::operator(): "
                            "index out of bounds"),
              std::string::npos)
        << r.strErr;
  }
  // Bytes after the stored run settings: read, with a warning.
  const std::string strGood = WriteResults(*SmallNetwork());
  // Append mode keeps the valid results in place, and the three added bytes are the number
  // expected in the warning.
  std::ofstream(strGood, std::ios::app | std::ios::binary) << "xyz";
  const SCliResult r = RunCli({"results", strGood});
  EXPECT_EQ(r.nExit, 0) << r.strErr;
  EXPECT_NE(r.strErr.find("Warning: 3 bytes after the end"), std::string::npos) << r.strErr;
}

// links and results follow one rule for the name of a results file.
TEST_F(CliFiles, LinksReadsOnlyResultsFileNames) {
  // The copy has the same bytes under another ending, so its refusal can come from the name alone.
  const std::string strPath = WriteResults(*SmallNetwork());
  const fs::path other = m_dir / "r.dat";
  fs::copy_file(strPath, other);
  for (const char* pszCommand : {"results", "links"}) {
    EXPECT_EQ(RunCli({pszCommand, strPath}).nExit, 0) << pszCommand;
    const SCliResult r = RunCli({pszCommand, other.string()});
    EXPECT_EQ(r.nExit, 1) << pszCommand;
    EXPECT_NE(r.strErr.find("\".mwr\""), std::string::npos) << r.strErr;
  }
}

// A latitude of 91 (or any impossible position) is flagged by info, and
// refused naming the node by simulate, links and di.
TEST_F(CliFiles, ImpossiblePositionsAreFlaggedOrRefused) {
  // The three values cover just past the pole, finite but absurd, and NaN. NaN compares false with
  // everything, so a check written as "above 90 or below -90" would let it through.
  for (const double dLatitude : {91.0, 1e300, std::nan("")}) {
    const std::string strProject = WriteProject(SmallNetwork(dLatitude));
    SCliResult r = RunCli({"info", strProject});
    // info still succeeds, so that a user can inspect the project and find the node at fault; the
    // warning goes to stderr beside the normal output.
    EXPECT_EQ(r.nExit, 0) << r.strErr;
    EXPECT_NE(r.strOut.find("    position: impossible\n"), std::string::npos) << r.strOut;
    EXPECT_NE(r.strErr.find("Node \"Haus B\" of network \"Hof\" has an impossible position"),
              std::string::npos)
        << r.strErr;
    r = RunCli({"info", strProject, "--json"});
    EXPECT_NE(r.strOut.find("\"impossiblePosition\": true"), std::string::npos) << r.strOut;

    const std::string strResults = WriteResults(*SmallNetwork(dLatitude));
    { std::ofstream(m_dir / "di.csv") << "1;0;\n2;1;1/128;\n"; }
    // Both project and results file hold the bad node, because links takes its positions from the
    // network stored with the results.
    const std::vector<std::vector<std::string>> aRefused = {
        {"simulate", strProject},
        {"links", strResults},
        {"di", strProject, (m_dir / "di.csv").string()}};
    for (const auto& args : aRefused) {
      r = RunCli(args);
      EXPECT_EQ(r.nExit, 1) << args[0] << " " << dLatitude << "\n" << r.strOut;
      EXPECT_NE(r.strErr.find("Node \"Haus B\" of network \"Hof\" has an impossible position"),
                std::string::npos)
          << args[0] << ": " << r.strErr;
    }
  }
  // The same network with a possible latitude runs.
  const std::string strProject = WriteProject(SmallNetwork());
  // The counterpart to the loop: it shows that the refusals come from the latitude and not from
  // something else in the sample.
  const SCliResult r = RunCli({"simulate", strProject});
  EXPECT_EQ(r.nExit, 0) << r.strErr;
  EXPECT_EQ(RunCli({"info", strProject}).strOut.find("impossible"), std::string::npos);
}

}  // namespace
}  // namespace mw
