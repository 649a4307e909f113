// meshwright-mpi under mpirun: the same bytes as meshwright-cli simulate
// whatever the number of processes, and the whole job ends cleanly (non-zero,
// no results file, nothing on standard output) when a process dies or the
// job is interrupted. Every mpirun is bounded by its own --timeout.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/cli/cli_process.h"  // SlurpFile

namespace mw {
namespace {

namespace fs = std::filesystem;

constexpr const char* kMpirunTimeout = "100";  // seconds; the tests' own bound is below CTest's

// A child in its own process group, its output in files, its environment
// fit for mpirun (as root Open MPI needs to be told that this is wanted).
struct SChild {
  pid_t pid = -1;
  fs::path out, err;
};

SChild Start(const std::vector<std::string>& args, const fs::path& dir,
             const std::vector<std::pair<std::string, std::string>>& aEnv = {}) {
  static int s_nRun = 0;
  SChild child;
  child.out = dir / ("out" + std::to_string(s_nRun));
  child.err = dir / ("err" + std::to_string(s_nRun++));
  child.pid = ::fork();
  if (child.pid == 0) {
    ::setpgid(0, 0);
    const int fo = ::open(child.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int fe = ::open(child.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int fi = ::open("/dev/null", O_RDONLY);
    if (fo < 0 || fe < 0 || fi < 0) ::_exit(127);
    ::dup2(fi, 0);
    ::dup2(fo, 1);
    ::dup2(fe, 2);
    if (::geteuid() == 0) {
      ::setenv("OMPI_ALLOW_RUN_AS_ROOT", "1", 1);
      ::setenv("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1", 1);
    }
    for (const auto& [strName, strValue] : aEnv) ::setenv(strName.c_str(), strValue.c_str(), 1);
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  return child;
}

// Exit status, or 128 + signal; -1 when waiting failed.
int Wait(const SChild& child) {
  int nStatus = 0;
  if (::waitpid(child.pid, &nStatus, 0) != child.pid) return -1;
  if (WIFEXITED(nStatus)) return WEXITSTATUS(nStatus);
  return WIFSIGNALED(nStatus) ? 128 + WTERMSIG(nStatus) : -1;
}

std::vector<std::string> Mpirun(int nRanks, const std::vector<std::string>& args) {
  std::vector<std::string> line = {"mpirun",          "-np",       std::to_string(nRanks),
                                   "--oversubscribe", "--timeout", kMpirunTimeout,
                                   MW_MPI_PATH};
  line.insert(line.end(), args.begin(), args.end());
  return line;
}

class MpiRun : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_dir = fs::temp_directory_path() / ("mw_mpi_" + std::to_string(::getpid()));
    fs::remove_all(s_dir);
    fs::create_directories(s_dir);
    // Two dense towns (most sets accepted), a sparse, weak one, and one
    // large enough that the routing runs on threads.
    for (const auto& [strName, strArgs] : std::vector<std::pair<std::string, std::string>>{
             {"dense.mwp", "--nodes 100 --candidates 20 --radius 141 --seed 1"},
             {"other.mwp", "--nodes 60 --candidates 9 --radius 100 --seed 2"},
             {"weak.mwp", "--nodes 60 --candidates 8 --seed 3"},
             {"mid.mwp", "--nodes 500 --candidates 6 --radius 316 --seed 4"}}) {
      const std::string strCommand = std::string(MW_GEN_TOWN_PATH) + " " +
                                     (s_dir / strName).string() + " " + strArgs + " > /dev/null";
      ASSERT_EQ(std::system(strCommand.c_str()), 0) << strCommand;
    }
  }
  static void TearDownTestSuite() { fs::remove_all(s_dir); }
  static std::string Project(const char* pszName) { return (s_dir / pszName).string(); }

  static inline fs::path s_dir;
};

struct SSameCase {
  const char* pszName;
  int nRanks;
  std::vector<std::string> aProjects;
  std::vector<std::string> aOptions;
  bool bSaveFolder;  // --save-results into a folder (a batch)
  // Every process prepares its own tables instead of one per machine.
  bool bEachPrepares = false;
};

class MpiSameBytes : public MpiRun, public testing::WithParamInterface<SSameCase> {};

// Standard output and every results file are the bytes of the one-process
// run, whatever the processes and threads.
TEST_P(MpiSameBytes, AsOneProcess) {
  const SSameCase& c = GetParam();
  std::vector<std::string> aArgs;
  for (const std::string& s : c.aProjects) aArgs.push_back(Project(s.c_str()));
  aArgs.insert(aArgs.end(), c.aOptions.begin(), c.aOptions.end());
  const fs::path one = s_dir / (std::string(c.pszName) + "-one"),
                 many = s_dir / (std::string(c.pszName) + "-mpi");
  fs::create_directories(one);
  fs::create_directories(many);
  auto save = [&](const fs::path& dir) {
    return std::vector<std::string>{"--save-results",
                                    c.bSaveFolder ? dir.string() + "/" : (dir / "r.mwr").string()};
  };

  std::vector<std::string> aOne = {MW_CLI_PATH, "simulate"};
  aOne.insert(aOne.end(), aArgs.begin(), aArgs.end());
  aOne.push_back("--threads");
  aOne.push_back("3");
  for (const std::string& s : save(one)) aOne.push_back(s);
  const SChild oneRun = Start(aOne, s_dir);
  ASSERT_EQ(Wait(oneRun), 0) << test::SlurpFile(oneRun.err);

  std::vector<std::string> aMany = aArgs;
  aMany.push_back("--threads");
  aMany.push_back("1");
  for (const std::string& s : save(many)) aMany.push_back(s);
  const SChild mpiRun = Start(
      Mpirun(c.nRanks, aMany), s_dir,
      c.bEachPrepares ? std::vector<std::pair<std::string, std::string>>{{"MW_MPI_PREPARE", "each"}}
                      : std::vector<std::pair<std::string, std::string>>{});
  ASSERT_EQ(Wait(mpiRun), 0) << test::SlurpFile(mpiRun.err);

  const std::string strOne = test::SlurpFile(oneRun.out);
  ASSERT_FALSE(strOne.empty());
  EXPECT_TRUE(strOne == test::SlurpFile(mpiRun.out)) << "standard output differs";
  size_t nFiles = 0;
  for (const auto& entry : fs::directory_iterator(one)) {
    ++nFiles;
    EXPECT_TRUE(test::SlurpFile(entry.path()) == test::SlurpFile(many / entry.path().filename()))
        << entry.path().filename();
  }
  size_t nMpiFiles = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(many)) ++nMpiFiles;
  EXPECT_EQ(nMpiFiles, nFiles);
  // Rank 0 reports the sets done of all, up to all of them.
  EXPECT_NE(test::SlurpFile(mpiRun.err).find("candidate sets done (100%)"), std::string::npos)
      << test::SlurpFile(mpiRun.err);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MpiSameBytes,
    testing::Values(
        SSameCase{"BatchOfTwoTownsJsonWithMatrices",
                  3,
                  {"dense.mwp", "other.mwp"},
                  {"--max", "2", "--json", "--matrices"},
                  true},
        SSameCase{"OneTownTextTwoProcesses", 2, {"dense.mwp"}, {"--max", "2"}, false},
        SSameCase{"EveryProcessPreparesItsOwn",
                  3,
                  {"dense.mwp", "other.mwp"},
                  {"--max", "2", "--json"},
                  true,
                  true},
        SSameCase{"LargerTownThreeProcesses", 3, {"mid.mwp"}, {"--max", "2", "--json"}, false},
        SSameCase{"WeakTownGoesOn", 3, {"weak.mwp", "dense.mwp"}, {"--json"}, true},
        SSameCase{
            "WeakTownStopsOnEveryProcess", 3, {"weak.mwp", "other.mwp"}, {"--stop-if-weak"}, true},
        SSameCase{"OneProcess", 1, {"dense.mwp"}, {"--max", "2", "--json"}, false}),
    [](const auto& tpi) { return std::string(tpi.param.pszName); });

// Waits until the file holds the text (the run is under way), at most 60 s.
bool WaitForText(const fs::path& file, const std::string& strText) {
  for (int i = 0; i < 600; ++i) {
    if (test::SlurpFile(file).find(strText) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// No process of the job's group is left.
bool GroupGone(pid_t pgid) {
  for (int i = 0; i < 100; ++i) {
    if (::kill(-pgid, 0) != 0 && errno == ESRCH) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// A process killed in the middle of the run ends the job: non-zero, no
// results file, no result on standard output, and mpirun says which one.
TEST_F(MpiRun, ADeadProcessEndsTheRunWithoutResults) {
  const fs::path dir = s_dir / "killed";
  fs::create_directories(dir);
  // Rank 2 runs as itself (exec keeps the shell's process id) and is killed
  // once rank 0 reports work done.
  const std::string strStarted = (dir / "started").string();
  const std::string strScript =
      "if [ \"$OMPI_COMM_WORLD_RANK\" = 2 ]; then "
      "(while [ ! -e " +
      strStarted + " ]; do sleep 0.05; done; kill -9 $$) & fi; exec " MW_MPI_PATH " \"$@\"";
  std::vector<std::string> aLine = {"mpirun",
                                    "-np",
                                    "3",
                                    "--oversubscribe",
                                    "--timeout",
                                    kMpirunTimeout,
                                    "sh",
                                    "-c",
                                    strScript,
                                    "sh",
                                    Project("dense.mwp"),
                                    "--max",
                                    "4",
                                    "--threads",
                                    "1",
                                    "--save-results",
                                    (dir / "r.mwr").string()};
  const SChild job = Start(aLine, dir);
  ASSERT_TRUE(WaitForText(job.err, "candidate sets done (1%)")) << test::SlurpFile(job.err);
  {
    std::FILE* f = std::fopen(strStarted.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  const int nExit = Wait(job);
  const std::string strErr = test::SlurpFile(job.err);
  EXPECT_NE(nExit, 0) << strErr;
  EXPECT_NE(strErr.find("rank 2"), std::string::npos) << strErr;
  EXPECT_EQ(strErr.find("candidate sets done (100%)"), std::string::npos) << strErr;
  EXPECT_FALSE(fs::exists(dir / "r.mwr"));
  EXPECT_EQ(test::SlurpFile(job.out), "");
  EXPECT_TRUE(GroupGone(job.pid));
}

// Ctrl+C (SIGINT to mpirun) and a scheduler's SIGTERM end every process
// within seconds, with no results.
class MpiInterrupt : public MpiRun, public testing::WithParamInterface<int> {};

TEST_P(MpiInterrupt, EndsEveryProcess) {
  const fs::path dir = s_dir / ("signal" + std::to_string(GetParam()));
  fs::create_directories(dir);
  const SChild job = Start(Mpirun(3, {Project("dense.mwp"), "--max", "4", "--threads", "1",
                                      "--save-results", (dir / "r.mwr").string()}),
                           dir);
  ASSERT_TRUE(WaitForText(job.err, "candidate sets done (1%)")) << test::SlurpFile(job.err);
  const auto started = std::chrono::steady_clock::now();
  ::kill(job.pid, GetParam());
  const int nExit = Wait(job);
  EXPECT_NE(nExit, 0);
  EXPECT_TRUE(GroupGone(job.pid));
  // Far from the time the rest of the run would take; a bound, not a speed
  // figure: the job must not run on to its end.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
  EXPECT_EQ(test::SlurpFile(job.err).find("candidate sets done (100%)"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "r.mwr"));
  EXPECT_EQ(test::SlurpFile(job.out), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, MpiInterrupt, testing::Values(SIGINT, SIGTERM),
                         [](const auto& tpi) {
                           return std::string(tpi.param == SIGINT ? "SIGINT" : "SIGTERM");
                         });

}  // namespace
}  // namespace mw
