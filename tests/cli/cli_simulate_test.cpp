// meshwright-cli simulate: options, the pre-check on the command line, the
// JSON document, saving the results, and cancelling with Ctrl+C.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <regex>
#include <thread>

#include "cli_process.h"
#include "model/network.h"
#include "model/project_file.h"
#include "model/projection.h"
#include "runs/results_file.h"

namespace mw {
namespace {

namespace fs = std::filesystem;
using test::RunCli;

// Runs the `simulate` command on projects made from simple ring layouts and checks its documents,
// saved files, messages and exit statuses. Ring lays out places in metres, WriteProject turns them
// into coordinates and saves a project, and RunCli starts the program on it and returns what it
// wrote. Layouts are chosen so that the number of candidate sets, the minimum cut or the rejection
// can be worked out by hand. The interrupt test forks the program itself, because it has to send a
// signal while the run is going on, and it first polls /proc until the signal will be caught.
struct SPlace {
  double dEast;  // metres from the centre
  double dNorth;
  int32_t nType;
  bool bAggregation;
};

// Nodes on a circle of the given radius (metres), every third one marked.
std::vector<SPlace> Ring(int n, double dRadius, int32_t nType = kWallNoAttenuation,
                         bool bMark = true) {
  // Marks fall on indices 0, 3, 6 and so on: 9 nodes give the candidates 0, 3 and 6, and a ring of
  // one node still has its node marked.
  std::vector<SPlace> a;
  for (int i = 0; i < n; ++i) {
    const double t = 2.0 * std::numbers::pi * i / n;
    a.push_back({dRadius * std::cos(t), dRadius * std::sin(t), nType, bMark && i % 3 == 0});
  }
  return a;
}

class CliSimulate : public testing::Test {
 protected:
  void SetUp() override {
    // Each test has a folder of its own, named after process and test. Anything left there by an
    // earlier process with the same id is removed first, since some tests check that a file does
    // not exist.
    m_dir =
        fs::temp_directory_path() / ("mw_cli_simulate_" + std::to_string(::getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  // A project with one active network "Ring" (min set size nMin) and a
  // second, inactive one.
  std::string WriteProject(const std::vector<SPlace>& aPlaces, int32_t nMin = 1) {
    CNetworksMap map;
    auto pNet = std::make_unique<CNetwork>();
    pNet->m_strName = "Ring";
    pNet->m_bActive = true;
    // Only the minimum is set here; the maximum keeps the default of the network, so tests that
    // want larger sets pass --max.
    pNet->m_nMinAggNodes = nMin;
    for (size_t i = 0; i < aPlaces.size(); ++i) {
      // Metres become degrees around 47 N, 8 E. A degree of longitude is shorter by the cosine of
      // the latitude: 15 m east is 15 / (111320 * 0.682), about 0.000198 degrees.
      const double dLat = 47.0 + aPlaces[i].dNorth / 111320.0;
      const double dLng =
          8.0 + aPlaces[i].dEast / (111320.0 * std::cos(47.0 * std::numbers::pi / 180.0));
      const SWorldPoint w = LatLngToWorld(dLat, dLng);
      // The node index is the position in aPlaces, so the indices expected in the output follow
      // directly from the layout.
      CNetworkNode* pNode = pNet->PlaceNode(static_cast<int32_t>(i), dLat, dLng, w.x, w.y);
      pNode->m_nBuildingType = aPlaces[i].nType;
      pNode->m_bAggregation = aPlaces[i].bAggregation;
    }
    map.SetAt("Ring", std::move(pNet));
    // This network stays without nodes. The error cases use it to ask for an empty network and to
    // see both names listed.
    auto pOther = std::make_unique<CNetwork>();
    pOther->m_strName = "Leer";
    map.SetAt("Leer", std::move(pOther));
    // The counter gives each project its own file, so a test can write several without replacing
    // the first.
    const std::string strPath = (m_dir / ("p" + std::to_string(m_nFiles++) + ".mwp")).string();
    WriteProjectFile(strPath, &map);
    return strPath;
  }

  fs::path m_dir;
  int m_nFiles = 0;
};

TEST_F(CliSimulate, JsonDocumentAndSavedResultsAgree) {
  const std::string strProject = WriteProject(Ring(9, 15.0));
  const std::string strSaved = (m_dir / "out.mwr").string();
  auto r = RunCli({"simulate", strProject, "--max", "2", "--json", "--save-results", strSaved});
  ASSERT_EQ(r.nExit, 0) << r.strErr;
  // Three candidates (0, 3, 6) with set sizes 1 to 2 give 3 + 3 = 6 candidate sets.
  EXPECT_EQ(
      r.strOut.rfind(
          "{\n  \"network\": \"Ring\",\n  \"nodes\": 9,\n  \"band\": 1,\n  \"dataRate\": 100,\n"
          "  \"minSetSize\": 1,\n  \"maxSetSize\": 2,\n  \"candidateSets\": 6,\n",
          0),
      0u)
      << r.strOut;
  // Saved rows: display order (set size, then queue) and ranks by queue.
  const SResultsFile file = ReadResultsFile(strSaved);
  // The loops below would pass without checking anything if no row had been saved.
  ASSERT_GT(file.m_results.n_rows, 0u) << r.strOut;
  // Starting at 1 keeps k - 1 from wrapping around, as the index is unsigned.
  for (arma::uword k = 1; k < file.m_results.n_rows; ++k) {
    const arma::uword nPrev = file.m_results(k - 1, 0).n_elem, nThis = file.m_results(k, 0).n_elem;
    EXPECT_LE(nPrev, nThis);
    if (nPrev == nThis) {
      EXPECT_LE(file.m_results(k - 1, 3)(0), file.m_results(k, 3)(0));
    }
  }
  for (arma::uword k = 0; k < file.m_results.n_rows; ++k) {
    // Counts the rows with a strictly smaller queue; the rank must be at least one more. For
    // queues 3, 5, 5 the lower bounds are 1, 2, 2, so the check holds whether equal queues share a
    // rank or are numbered on.
    arma::uword nSmaller = 0;
    for (arma::uword j = 0; j < file.m_results.n_rows; ++j) {
      nSmaller += file.m_results(j, 3)(0) < file.m_results(k, 3)(0) ? 1 : 0;
    }
    EXPECT_GE(file.m_ranks(k), static_cast<double>(nSmaller + 1));
    // The JSON lists the same row with the same rank and queue.
    const std::string strRow = "\"row\": " + std::to_string(k) + ",\n      \"rank\": " +
                               std::to_string(static_cast<int>(file.m_ranks(k))) + ",";
    EXPECT_NE(r.strOut.find(strRow), std::string::npos) << strRow << "\n" << r.strOut;
  }
  // Stops the test here when the file carries no network, because the next lines dereference the
  // pointer.
  ASSERT_NE(file.m_pNetwork, nullptr);
  EXPECT_EQ(file.m_pNetwork->m_strName, "Ring");
  EXPECT_EQ(file.m_pNetwork->NodeCount(), 9u);
  EXPECT_EQ(r.strOut.find("linkMetrics"), std::string::npos);
}

TEST_F(CliSimulate, OneThreadAndAllThreadsGiveTheSameDocument) {
  std::vector<SPlace> aPlaces = Ring(12, 20.0);
  // Despite its name this ring lies outside the first one, at 45 m against 20 m, and has low
  // walls. Each ring marks 4 nodes, so the 22 nodes hold 8 candidates and 8 + 28 = 36 sets of size
  // 1 or 2.
  const std::vector<SPlace> aInner = Ring(10, 45.0, kWallLow);
  aPlaces.insert(aPlaces.end(), aInner.begin(), aInner.end());
  const std::string strProject = WriteProject(aPlaces);
  auto one =
      RunCli({"simulate", strProject, "--max", "2", "--threads", "1", "--json", "--matrices"});
  auto all = RunCli({"simulate", strProject, "--max", "2", "--json", "--matrices"});
  ASSERT_EQ(one.nExit, 0) << one.strErr;
  // The whole text is compared, matrices included, so row order and every printed digit must not
  // depend on how the work is split among threads.
  EXPECT_EQ(one.strOut, all.strOut);
  // Rows count from 0, so row 3 proves that at least four sets were accepted and the comparison
  // had an order to check.
  EXPECT_NE(one.strOut.find("\"row\": 3,"), std::string::npos) << "fewer than 4 accepted sets";
  // The first entry is the metric of node 0 to itself, which is infinite and therefore written as
  // null.
  EXPECT_NE(one.strOut.find("\"linkMetrics\": [\n    [\n      null,"), std::string::npos)
      << one.strOut.substr(0, 600);
  EXPECT_NE(one.strOut.find("\"linkFlows\""), std::string::npos);
}

TEST_F(CliSimulate, OverridesApplyToThisRunOnly) {
  const std::string strProject = WriteProject(Ring(9, 15.0));
  auto r = RunCli({"simulate", strProject, "--min", "2", "--max", "3", "--data-rate", "40",
                   "--band", "0", "--json"});
  ASSERT_EQ(r.nExit, 0) << r.strErr;
  // Of three candidates, sizes 2 to 3 allow 3 pairs and 1 triple, hence 4 sets.
  EXPECT_NE(r.strOut.find(
                "\"band\": 0,\n  \"dataRate\": 40,\n  \"minSetSize\": 2,\n  \"maxSetSize\": 3,\n"
                "  \"candidateSets\": 4,"),
            std::string::npos)
      << r.strOut;
  // A minimum above the maximum (given, or the project's maximum of 1) is a
  // usage error, not an empty run.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"simulate", strProject, "--min", "3", "--max", "2", "--json"},
        std::vector<std::string>{"simulate", strProject, "--min", "2"}}) {
    // The second case is refused because the project's maximum is still 1, although the run above
    // was given --max 3: the options did not reach the project file.
    auto refused = RunCli(args);
    EXPECT_EQ(refused.nExit, 2) << refused.strErr;
    EXPECT_NE(refused.strErr.find("is above the largest"), std::string::npos) << refused.strErr;
    EXPECT_EQ(refused.strOut, "");
  }
}

TEST_F(CliSimulate, NoAggregationNodeNeedsTheOption) {
  // No node is marked, so the program has no candidate until the option makes node 0 one.
  const std::string strProject = WriteProject(Ring(7, 15.0, kWallNoAttenuation, false));
  auto refused = RunCli({"simulate", strProject});
  EXPECT_EQ(refused.nExit, 1);
  EXPECT_NE(refused.strErr.find("--first-as-aggregation"), std::string::npos) << refused.strErr;
  auto marked = RunCli({"simulate", strProject, "--first-as-aggregation", "--json"});
  ASSERT_EQ(marked.nExit, 0) << marked.strErr;
  EXPECT_NE(marked.strOut.find("\"candidateSets\": 1,"), std::string::npos) << marked.strOut;
  EXPECT_NE(marked.strOut.find(
                "\"aggregation\": [\n        0\n      ],\n      \"names\": [\n        \"Node_#0\""),
            std::string::npos)
      << marked.strOut;
}

TEST_F(CliSimulate, WeakNetworkWarnsAndGoesOnOrStops) {
  // Five nodes: at best a complete graph of 5, cut 4.
  const std::string strProject = WriteProject(Ring(5, 10.0));
  // Without --stop-if-weak the weak cut is only a warning: the text goes to standard error, the
  // same figures go into the JSON document, and the run still yields results. In a complete graph
  // of 5 nodes each has 4 links, so all five are listed as weak.
  auto goOn = RunCli({"simulate", strProject, "--json"});
  ASSERT_EQ(goOn.nExit, 0) << goOn.strErr;
  EXPECT_NE(goOn.strErr.find("minimum cut of its good links (metric < 2) has 4 edges"),
            std::string::npos)
      << goOn.strErr;
  EXPECT_NE(
      goOn.strErr.find("weak nodes: 0 (Node_#0) 1 (Node_#1) 2 (Node_#2) 3 (Node_#3) 4 (Node_#4)"),
      std::string::npos)
      << goOn.strErr;
  EXPECT_NE(goOn.strOut.find("\"minCutEdges\": 4,"), std::string::npos) << goOn.strOut;
  EXPECT_NE(goOn.strOut.find("\"weakNodes\": [\n    0,\n    1,\n    2,\n    3,\n    4\n  ],"),
            std::string::npos);
  EXPECT_EQ(goOn.strOut.find("\"results\": []"), std::string::npos) << goOn.strOut;

  // Stopped: an empty result, and --save-results writes no file the reader would refuse.
  const fs::path saved = m_dir / "empty.mwr";
  // Stopping counts as a normal end: the exit status is 0 and the document is complete, with an
  // empty result list.
  auto stop = RunCli(
      {"simulate", strProject, "--stop-if-weak", "--json", "--save-results", saved.string()});
  ASSERT_EQ(stop.nExit, 0) << stop.strErr;
  EXPECT_NE(stop.strErr.find("back to planning"), std::string::npos) << stop.strErr;
  EXPECT_NE(stop.strErr.find("nothing saved"), std::string::npos) << stop.strErr;
  EXPECT_FALSE(fs::exists(saved));
  EXPECT_NE(stop.strOut.find("\"results\": []"), std::string::npos) << stop.strOut;

  auto text = RunCli({"simulate", strProject});
  ASSERT_EQ(text.nExit, 0) << text.strErr;
  EXPECT_NE(text.strOut.find("minimum cut: 4 edges"), std::string::npos) << text.strOut;
  // The plain table numbers its rows from 1, unlike the "row" field of the JSON document, which
  // starts at 0.
  EXPECT_NE(text.strOut.find("#\tAggregation nodes\tRank\tfinalLongestQueue\n1\tNode_#"),
            std::string::npos)
      << text.strOut;
}

TEST_F(CliSimulate, RunWithoutAcceptedSetExplainsTheBestRejectedOne) {
  // 110 nodes within 15 m of each other, node 0 the only aggregation node:
  // every node reaches it directly, it takes part in one link per slot, so
  // in 100 slots some nodes never send and the one set is rejected, held
  // back by node 0.
  std::vector<SPlace> aPlaces = Ring(110, 15.0, kWallNoAttenuation, false);
  // Ring is called without marks and node 0 is marked by hand; its usual pattern would mark every
  // third node and give many candidate sets instead of one.
  aPlaces[0].bAggregation = true;
  const std::string strProject = WriteProject(aPlaces);
  auto json = RunCli({"simulate", strProject, "--json"});
  ASSERT_EQ(json.nExit, 0) << json.strErr;
  EXPECT_NE(json.strOut.find(
                "\"results\": [],\n  \"rejected\": {\n    \"count\": 1,\n    \"best\": [\n      {\n"
                "        \"set\": 0,\n        \"aggregation\": [\n          0\n        ],"),
            std::string::npos)
      << json.strOut.substr(0, 1500);
  // The expected figures follow from the layout: node 0 receives from the other 109 nodes, one per
  // slot, so it is busy in all 100 slots and at least 9 nodes never get their turn.
  EXPECT_TRUE(std::regex_search(
      json.strOut, std::regex("\"busyNodes\": \\[\n      \\{\n        \"node\": 0,\n"
                              "        \"name\": \"Node_#0\",\n        \"slotsBusy\": 100,\n"
                              "        \"children\": 109,")))
      << json.strOut;
  EXPECT_NE(json.strOut.find("\"slotsScheduled\": 0\n"),
            std::string::npos);  // links that never sent
  // The list must end after these two remedies, as the closing bracket is part of the searched
  // text.
  EXPECT_NE(
      json.strOut.find(
          "\"remedies\": [\n      \"moreAggregationNodes\",\n      \"smallerNetwork\"\n    ]"),
      std::string::npos);

  // The plain output names the same figures, in the language of --lang.
  auto eng = RunCli({"--lang", "eng", "simulate", strProject});
  ASSERT_EQ(eng.nExit, 0) << eng.strErr;
  EXPECT_NE(eng.strOut.find("results: 0\nNo set was accepted: 1 of 1 sets"), std::string::npos)
      << eng.strOut;
  EXPECT_NE(eng.strOut.find("Busiest node: aggregation node Node_#0, busy in 100 of 100 slots, "
                            "receives from 109 nodes"),
            std::string::npos)
      << eng.strOut;
  EXPECT_NE(eng.strOut.find("more aggregation nodes, or a smaller network"), std::string::npos);
  auto deu = RunCli({"--lang", "deu", "simulate", strProject});
  ASSERT_EQ(deu.nExit, 0) << deu.strErr;
  EXPECT_NE(
      deu.strOut.find(
          "Am stärksten belastet: Aggregationsknoten Node_#0, in 100 von 100 Zeitschlitzen belegt"),
      std::string::npos)
      << deu.strOut;

  // With an accepted set the document and the text stay as they were.
  const std::string strSmall = WriteProject(Ring(9, 15.0));
  // The "rejected" part belongs to runs without an accepted set; a reader of the JSON can rely on
  // its absence here.
  auto accepted = RunCli({"simulate", strSmall, "--max", "2", "--json"});
  ASSERT_EQ(accepted.nExit, 0) << accepted.strErr;
  EXPECT_EQ(accepted.strOut.find("rejected"), std::string::npos);
  EXPECT_EQ(RunCli({"simulate", strSmall}).strOut.find("No set was accepted"), std::string::npos);
}

TEST_F(CliSimulate, UsageAndRunErrors) {
  const std::string strProject = WriteProject(Ring(6, 15.0));
  struct SCase {
    std::vector<std::string> args;
    int nExit;
    const char* pszErr;
  };
  // The table is built inside the test because its paths depend on the temporary folder. Status 2
  // stands for a wrong command line, found from the arguments alone, and status 1 for a run that
  // could not be done. The folder "no" is never created, so saving there must fail, and the
  // message follows --lang.
  const std::vector<SCase> cases = {
      {{"simulate", strProject, "--band", "2"}, 2, "--band takes a whole number from 0 to 1"},
      {{"simulate", strProject, "--threads", "x"}, 2, "--threads"},
      {{"simulate", strProject, "--power-solver", "exact"},
       2,
       "--power-solver takes fast or eigen"},
      {{"simulate", strProject, "--min"}, 2, "needs a value"},
      {{"simulate", strProject, "--matrices"}, 2, "--json"},
      {{"simulate", strProject, "--save-results", "out.txt"}, 2, ".mwr"},
      {{"simulate", strProject, "--bogus"}, 2, "unknown option"},
      {{"simulate"}, 2, "no project file"},
      {{"simulate", strProject, "--network", "Nix"}, 1, "\"Leer\", \"Ring\""},
      {{"simulate", strProject, "--network", "Leer"}, 1, "Network has no nodes"},
      {{"simulate", (m_dir / "none.mwp").string()}, 1, "none.mwp"},
      {{"simulate", strProject, "--save-results", (m_dir / "no" / "x.mwr").string()},
       1,
       "Error creating a results file (.mwr)"},
      {{"--lang", "deu", "simulate", strProject, "--save-results",
        (m_dir / "no" / "x.mwr").string()},
       1,
       "Fehler beim Erstellen einer mwr"},
  };
  for (const SCase& c : cases) {
    auto r = RunCli(c.args);
    // The last argument is printed with a failure, since it usually tells the cases apart.
    EXPECT_EQ(r.nExit, c.nExit) << c.args.back() << ": " << r.strErr;
    EXPECT_NE(r.strErr.find(c.pszErr), std::string::npos) << c.args.back() << ": " << r.strErr;
  }
  // A single node: the engine's own error text, exit 1.
  auto one = RunCli({"simulate", WriteProject(Ring(1, 0.0))});
  // The only node is marked (0 % 3 is 0), so the run passes the check for aggregation nodes and
  // reaches the engine, which needs two nodes for a cut.
  EXPECT_EQ(one.nExit, 1);
  EXPECT_NE(one.strErr.find("the input graph must have at least two vertices."), std::string::npos)
      << one.strErr;
}

TEST_F(CliSimulate, ProgressBarOnlyOnATerminal) {
  const std::string strProject = WriteProject(Ring(9, 15.0));
  auto plain = RunCli({"simulate", strProject, "--json"});
  ASSERT_EQ(plain.nExit, 0) << plain.strErr;
  // RunCli sends standard error to a file, which is no terminal, so no percentage may appear
  // there.
  EXPECT_EQ(plain.strErr.find('%'), std::string::npos) << plain.strErr;
  // script(1) gives the program a terminal; its log holds what the terminal saw.
  if (::access("/usr/bin/script", X_OK) != 0) GTEST_SKIP() << "script(1) is not installed";
  const fs::path log = m_dir / "tty.log";
  // With -e, script returns the exit status of the program, so the check below covers the run
  // itself. The JSON goes to /dev/null inside the quoted command, which leaves only standard error
  // on the terminal and in the log.
  const std::string strCommand = "/usr/bin/script -qec '" + std::string(MW_CLI_PATH) +
                                 " simulate " + strProject + " --json > /dev/null' " +
                                 log.string() + " > /dev/null";
  ASSERT_EQ(std::system(strCommand.c_str()), 0);
  const std::string strSeen = test::SlurpFile(log);
  // The bar is 40 characters wide and starts with a carriage return, so each state is drawn over
  // the one before. The log keeps them all, which lets the test look for both the first and the
  // last.
  EXPECT_NE(strSeen.find("\r[                                        ]   0%"), std::string::npos)
      << strSeen;
  EXPECT_NE(strSeen.find("\r[########################################] 100%"), std::string::npos)
      << strSeen;
}

// True once the process has a handler of its own for SIGINT (bit 2 of the
// caught-signals mask in /proc/PID/status); false when it has ended or 30 s
// have passed.
bool WaitUntilCatchesSigint(pid_t pid) {
  // A steady clock keeps the limit at 30 s even if the system time is changed meanwhile.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    // The file is opened anew in each round, because /proc describes the process as it is when
    // read.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string strLine;
    while (std::getline(status, strLine)) {
      // The mask is hexadecimal and signal n has bit n - 1. SIGINT is 2, so the value to test is 1
      // << 1 = 2: a mask ending in 4002 contains it, one ending in 4000 does not.
      if (strLine.rfind("SigCgt:", 0) == 0 &&
          (std::stoull(strLine.substr(7), nullptr, 16) & (1ull << (SIGINT - 1))) != 0)
        return true;
      // A child that has ended stays in /proc as a zombie until its parent waits for it, so an
      // early exit is seen here and does not use up the 30 s.
      if (strLine.rfind("State:", 0) == 0 && strLine.find('Z') != std::string::npos) return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

TEST_F(CliSimulate, InterruptCancelsTheRun) {
  // Many candidate sets on a dense town, so that the run is still going
  // when the signal comes.
  std::vector<SPlace> aPlaces;
  // Six rings of 16 nodes mark 6 nodes each, which makes 36 candidates. Sizes 1 to 4 then give 36
  // + 630 + 7140 + 58905 = 66711 sets.
  for (int ring = 1; ring <= 6; ++ring) {
    const std::vector<SPlace> a =
        Ring(16, 12.0 * ring, ring % 2 == 0 ? kWallLow : kWallNoAttenuation);
    aPlaces.insert(aPlaces.end(), a.begin(), a.end());
  }
  const std::string strProject = WriteProject(aPlaces);
  const fs::path err = m_dir / "err";
  // RunCli returns only after the child has ended, so this test starts the program itself and
  // keeps the process id for the signal.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Standard error goes to a file, so the message can be read after the program has ended, with
    // no pipe that could fill up and block it.
    const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int nul = ::open("/dev/null", O_WRONLY);
    ::dup2(nul, 1);
    ::dup2(fd, 2);
    std::string strProgram = MW_CLI_PATH;
    std::vector<std::string> args = {strProgram, "simulate",  strProject, "--max",
                                     "4",        "--threads", "2"};
    std::vector<char*> argv;
    // The pointers refer to the strings in args, which must therefore not change before execv; the
    // list has to end with a null pointer.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(strProgram.c_str(), argv.data());
    ::_exit(127);
  }
  ASSERT_GT(pid, 0);
  // The signal is sent once the run has taken over SIGINT (its handler is
  // installed for the run's duration only): a fixed wait would race the
  // program's start on a loaded machine and kill it before the run began.
  ASSERT_TRUE(WaitUntilCatchesSigint(pid)) << "the run never took over Ctrl+C";
  ::kill(pid, SIGINT);
  int nStatus = 0;
  // Waits until the program has really ended, which also completes the error file read below.
  ASSERT_EQ(::waitpid(pid, &nStatus, 0), pid);
  // A program killed by SIGINT would not count as exited. This separates an orderly cancel from
  // the default action of the signal.
  ASSERT_TRUE(WIFEXITED(nStatus)) << "ended by a signal";
  // 130 is 128 + 2, the status a shell reports for a command ended by SIGINT; here the program
  // returns it itself.
  EXPECT_EQ(WEXITSTATUS(nStatus), 130);
  EXPECT_NE(test::SlurpFile(err).find("cancelled"), std::string::npos) << test::SlurpFile(err);
}

}  // namespace
}  // namespace mw
