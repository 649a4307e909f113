// meshwright-cli and the math library: the same ranking whichever BLAS /
// LAPACK build, CPU kernel or power-control method computes it, and no
// threads of the library's own (none at all for subcommands without matrix
// work, and a simulate run with --threads N uses N threads).
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli_process.h"

namespace mw {
namespace {

namespace fs = std::filesystem;
using Env = std::vector<std::pair<std::string, std::string>>;

// A child meshwright-cli whose standard output goes into a pipe of one page
// that nobody reads until the test says so: once the output exceeds the
// page, the child waits in write() and stays alive to be looked at.
class CChild {
 public:
  CChild(const std::vector<std::string>& args, const Env& env = {}) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    ::fcntl(fds[0], F_SETPIPE_SZ, 4096);
    m_pid = ::fork();
    if (m_pid == 0) {
      ::close(fds[0]);
      ::dup2(fds[1], 1);
      const int fdNull = ::open("/dev/null", O_WRONLY);
      ::dup2(fdNull, 2);
      // Only the program itself may limit the library's threads.
      for (const char* psz : {"OPENBLAS_NUM_THREADS", "GOTO_NUM_THREADS", "OMP_NUM_THREADS"}) {
        ::unsetenv(psz);
      }
      for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
      std::string strProgram = MW_CLI_PATH;
      std::vector<std::string> copy = args;
      std::vector<char*> argv{strProgram.data()};
      for (std::string& a : copy) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(strProgram.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(fds[1]);
    m_fd = fds[0];
  }
  ~CChild() {
    if (m_fd >= 0) ::close(m_fd);
    if (m_pid > 0 && !m_bWaited) ::waitpid(m_pid, nullptr, 0);
  }

  pid_t Pid() const { return m_pid; }
  // Whether output is waiting in the pipe, after up to nMs milliseconds.
  bool OutputReady(int nMs) const {
    pollfd p{m_fd, POLLIN, 0};
    return ::poll(&p, 1, nMs) == 1;
  }
  // The threads of the child, from /proc; 0 when it is gone.
  int Threads() const {
    const std::string strDir = "/proc/" + std::to_string(m_pid) + "/task";
    DIR* pDir = ::opendir(strDir.c_str());
    if (pDir == nullptr) return 0;
    int n = 0;
    while (const dirent* e = ::readdir(pDir)) n += e->d_name[0] != '.';
    ::closedir(pDir);
    return n;
  }
  // The process state letter of /proc/PID/stat ('Z' once it has exited).
  char State() const {
    std::ifstream f("/proc/" + std::to_string(m_pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const size_t n = s.rfind(')');
    return n != std::string::npos && n + 2 < s.size() ? s[n + 2] : '?';
  }
  // Reads the rest of the output and returns the exit status.
  int Finish(std::string* pOut = nullptr) {
    char buf[65536];
    ssize_t n;
    while ((n = ::read(m_fd, buf, sizeof buf)) > 0) {
      if (pOut != nullptr) pOut->append(buf, static_cast<size_t>(n));
    }
    int nStatus = 0;
    ::waitpid(m_pid, &nStatus, 0);
    m_bWaited = true;
    return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
  }

 private:
  pid_t m_pid = -1;
  int m_fd = -1;
  bool m_bWaited = false;
};

test::SCliResult RunChild(const std::vector<std::string>& args, const Env& env = {}) {
  CChild child(args, env);
  test::SCliResult r;
  r.nExit = child.Finish(&r.strOut);
  return r;
}

// A town of gen_town in which sets pass and fail, and whose accepted sets
// depended on rounding before equal slot ratios were ordered by index: 45
// nodes, 6 candidates, 400 bit/s, set sizes 1 ... 2.
class CliMathLibrary : public testing::Test {
 protected:
  static void SetUpTestSuite() {
#ifdef MW_GEN_TOWN_PATH
    s_dir = fs::temp_directory_path() / ("mw_cli_math_" + std::to_string(::getpid()));
    fs::create_directories(s_dir);
    s_strProject = (s_dir / "town.mwp").string();
    const std::string strCommand = std::string(MW_GEN_TOWN_PATH) + " " + s_strProject +
                                   " --nodes 45 --candidates 6 --radius 270 --seed 2 > /dev/null";
    if (std::system(strCommand.c_str()) != 0) s_strProject.clear();
#endif
  }
  static void TearDownTestSuite() {
    if (!s_dir.empty()) fs::remove_all(s_dir);
  }
  void SetUp() override {
    if (s_strProject.empty()) GTEST_SKIP() << "gen_town is built with the benchmarks only";
  }

  static std::vector<std::string> Simulate(std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"simulate",    s_strProject, "--max", "2",
                                  "--data-rate", "400",        "--json"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }

  static inline fs::path s_dir;
  static inline std::string s_strProject;
};

struct SRow {
  std::string strSet;
  std::string strRank;
  double dQueue;
};

// The results of a simulate --json document: set, rank and score of every row.
std::vector<SRow> ResultRows(const std::string& strJson) {
  static const std::regex row(
      "\"rank\": ([0-9]+),\\s*\"aggregation\": \\[([^\\]]*)\\][^}]*\"finalLongestQueue\": "
      "([-0-9.eE+]+)");
  std::vector<SRow> a;
  for (std::sregex_iterator it(strJson.begin(), strJson.end(), row), end; it != end; ++it) {
    a.push_back({std::regex_replace((*it)[2].str(), std::regex("\\s"), ""), (*it)[1].str(),
                 std::stod((*it)[3].str())});
  }
  return a;
}

void ExpectSameRanking(const std::string& strExpected, const std::string& strActual) {
  const std::vector<SRow> a = ResultRows(strExpected);
  const std::vector<SRow> b = ResultRows(strActual);
  ASSERT_EQ(a.size(), b.size()) << strActual;
  for (size_t r = 0; r < a.size(); ++r) {
    EXPECT_EQ(a[r].strSet, b[r].strSet) << "row " << r;
    EXPECT_EQ(a[r].strRank, b[r].strRank) << "row " << r;
    EXPECT_LE(std::abs(a[r].dQueue - b[r].dQueue),
              1e-9 * std::max({1.0, std::abs(a[r].dQueue), std::abs(b[r].dQueue)}))
        << "row " << r << ": " << a[r].dQueue << " vs " << b[r].dQueue;
  }
}

// The folder of a reference BLAS or LAPACK library of the system, or empty.
std::string ReferenceLibraryDir(const std::string& strName) {
  for (const char* pszLib :
       {"/usr/lib/x86_64-linux-gnu", "/usr/lib/aarch64-linux-gnu", "/usr/lib"}) {
    const fs::path dir = fs::path(pszLib) / strName;
    if (fs::exists(dir / ("lib" + strName + ".so.3"))) return dir.string();
  }
  return {};
}

std::string CpuFlags() {
  std::ifstream f("/proc/cpuinfo");
  std::string strLine;
  while (std::getline(f, strLine)) {
    if (strLine.rfind("flags", 0) == 0) return strLine + " ";
  }
  return {};
}

// The OpenBLAS kernel a run used, from OPENBLAS_VERBOSE's report on stderr.
std::string KernelOf(const Env& env) {
  Env verbose = env;
  verbose.emplace_back("OPENBLAS_VERBOSE", "2");
  const std::string strProgram = MW_CLI_PATH;
  std::string strCommand;
  for (const auto& [k, v] : verbose) strCommand.append(k).append("=").append(v).append(" ");
  strCommand += strProgram + " --version 2>&1 >/dev/null";
  std::string strOut;
  if (FILE* p = ::popen(strCommand.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p) != nullptr) strOut += buf;
    ::pclose(p);
  }
  std::smatch m;
  return std::regex_search(strOut, m, std::regex("Core: (\\w+)")) ? m[1].str() : "";
}

TEST_F(CliMathLibrary, SameRankingWithEveryLibraryKernelAndSolver) {
  const test::SCliResult base = RunChild(Simulate({"--threads", "3"}));
  ASSERT_EQ(base.nExit, 0);
  const std::vector<SRow> rows = ResultRows(base.strOut);
  ASSERT_GT(rows.size(), 2u) << base.strOut;
  ASSERT_LT(rows.size(), 21u) << "every set accepted: the town decides nothing";

  // The general eigen-solver instead of the structured test.
  {
    SCOPED_TRACE("--power-solver eigen");
    const test::SCliResult r = RunChild(Simulate({"--threads", "3", "--power-solver", "eigen"}));
    ASSERT_EQ(r.nExit, 0);
    ExpectSameRanking(base.strOut, r.strOut);
  }

  // Two or more other OpenBLAS kernels this CPU can run.
  const std::string strFlags = CpuFlags();
  const std::string strDefault = KernelOf({});
  int nKernels = 0;
  for (const auto& [pszKernel, pszFlag] : std::vector<std::pair<const char*, const char*>>{
           {"Prescott", " pni "}, {"Nehalem", " sse4_2 "}, {"Sandybridge", " avx "}}) {
    if (strFlags.find(pszFlag) == std::string::npos || strDefault == pszKernel) continue;
    const Env env{{"OPENBLAS_CORETYPE", pszKernel}};
    if (KernelOf(env) != pszKernel) continue;  // not an OpenBLAS with run-time kernels
    SCOPED_TRACE(std::string("OPENBLAS_CORETYPE=") + pszKernel);
    const test::SCliResult r = RunChild(Simulate({"--threads", "3"}), env);
    ASSERT_EQ(r.nExit, 0);
    ExpectSameRanking(base.strOut, r.strOut);
    ++nKernels;
  }
  if (!strDefault.empty()) {
    EXPECT_GE(nKernels, 2) << "default kernel " << strDefault;
  }
}

TEST_F(CliMathLibrary, SameRankingWithTheReferenceBlasAndLapack) {
  const std::string strBlas = ReferenceLibraryDir("blas");
  const std::string strLapack = ReferenceLibraryDir("lapack");
  if (strBlas.empty() || strLapack.empty()) {
    GTEST_SKIP() << "the reference BLAS / LAPACK (libblas3, liblapack3) is not installed";
  }
  const Env env{{"LD_LIBRARY_PATH", strBlas + ":" + strLapack}};
  // The loader really takes the reference libraries, and no OpenBLAS.
  Env trace = env;
  trace.emplace_back("LD_TRACE_LOADED_OBJECTS", "1");
  const test::SCliResult loaded = RunChild({}, trace);
  EXPECT_NE(loaded.strOut.find(strBlas + "/libblas.so.3"), std::string::npos) << loaded.strOut;
  EXPECT_NE(loaded.strOut.find(strLapack + "/liblapack.so.3"), std::string::npos) << loaded.strOut;
  EXPECT_EQ(loaded.strOut.find("openblas"), std::string::npos) << loaded.strOut;

  const test::SCliResult base = RunChild(Simulate({"--threads", "3"}));
  const test::SCliResult reference = RunChild(Simulate({"--threads", "3"}), env);
  ASSERT_EQ(base.nExit, 0);
  ASSERT_EQ(reference.nExit, 0);
  ASSERT_FALSE(ResultRows(base.strOut).empty());
  ExpectSameRanking(base.strOut, reference.strOut);
}

TEST_F(CliMathLibrary, CommandsWithoutMatrixWorkStartNoThreads) {
  // info and results only read and print; their output is larger than the
  // pipe, so each waits in write() while its threads are counted.
  const std::string strResults = (s_dir / "town.mwr").string();
  ASSERT_EQ(RunChild(Simulate({"--threads", "1", "--save-results", strResults})).nExit, 0);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"info", s_strProject, "--json"},
        std::vector<std::string>{"results", strResults, "--json", "--matrices"}}) {
    SCOPED_TRACE(args[0]);
    CChild child(args);
    ASSERT_TRUE(child.OutputReady(60000));
    // Give the child time to fill the pipe and block; it cannot exit while
    // output is unread.
    while (child.State() == 'R') ::usleep(1000);
    EXPECT_NE(child.State(), 'Z') << "the output fitted into the pipe";
    EXPECT_EQ(child.Threads(), 1);
    EXPECT_EQ(child.Finish(), 0);
  }
}

TEST_F(CliMathLibrary, SimulateUsesAsManyThreadsAsItIsGiven) {
  // Sampled while the run goes on: never more than the main thread plus
  // --threads workers (one thread in all for --threads 1).
  for (const int nThreads : {1, 3}) {
    SCOPED_TRACE(std::to_string(nThreads) + " threads");
    CChild child(Simulate({"--threads", std::to_string(nThreads), "--matrices"}));
    int nMost = 0;
    int nSamples = 0;
    while (!child.OutputReady(1)) {
      nMost = std::max(nMost, child.Threads());
      ++nSamples;
    }
    EXPECT_GT(nSamples, 0);
    EXPECT_LE(nMost, nThreads == 1 ? 1 : 1 + nThreads);
    EXPECT_EQ(child.Threads(), 1);  // the pool is gone once the output is written
    EXPECT_EQ(child.Finish(), 0);
  }
}

}  // namespace
}  // namespace mw
