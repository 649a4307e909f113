#pragma once
// Runs meshwright-cli as a child process and collects its exit status and
// output, for the command-line tests.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace mw::test {

struct SCliResult {
  int nExit = -1;     // exit status, or -1 when the process did not exit normally
  long nPeakKiB = 0;  // the child's peak resident memory (ru_maxrss)
  std::string strOut;
  std::string strErr;
};

inline std::string SlurpFile(const std::filesystem::path& p) {
  std::string s;
  if (std::FILE* f = std::fopen(p.c_str(), "rb")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
  }
  return s;
}

// The child's locale variables beyond the test's own environment: a
// variable with an empty value is removed.
using CliEnvironment = std::vector<std::pair<std::string, std::string>>;

// args excludes the program name. Output goes through files in a private
// temporary folder so that large outputs cannot block the child. A non-empty
// strStdin names the file the child reads as standard input (else it gets
// /dev/null); a non-empty strStdout replaces the output file (for instance
// with /dev/full). The child's messages are English unless the arguments or
// aEnvironment choose (its language follows LANGUAGE first); its number
// formats follow the test's own LC_ALL, since the suite also runs under a
// German locale, unless aEnvironment sets it.
inline SCliResult RunCli(const std::vector<std::string>& args, const std::string& strStdin = {},
                         const std::string& strStdout = {},
                         const CliEnvironment& aEnvironment = {}) {
  namespace fs = std::filesystem;
  static int s_nRun = 0;
  fs::path dir = fs::temp_directory_path() /
                 ("mw_cli_run_" + std::to_string(::getpid()) + "_" + std::to_string(s_nRun++));
  fs::create_directories(dir);
  fs::path out = dir / "out", err = dir / "err";
  pid_t pid = ::fork();
  if (pid == 0) {
    int fo = ::open(strStdout.empty() ? out.c_str() : strStdout.c_str(),
                    O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int fe = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int fi = ::open(strStdin.empty() ? "/dev/null" : strStdin.c_str(), O_RDONLY);
    if (fo < 0 || fe < 0 || fi < 0) ::_exit(127);
    ::dup2(fi, 0);
    ::dup2(fo, 1);
    ::dup2(fe, 2);
    ::setenv("LANGUAGE", "en", 1);
    for (const auto& [strName, strValue] : aEnvironment) {
      if (strValue.empty()) {
        ::unsetenv(strName.c_str());
      } else {
        ::setenv(strName.c_str(), strValue.c_str(), 1);
      }
    }
    std::vector<char*> argv;
    std::string strProgram = MW_CLI_PATH;
    argv.push_back(strProgram.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(strProgram.c_str(), argv.data());
    ::_exit(127);
  }
  SCliResult r;
  int nStatus = 0;
  struct rusage usage {};
  if (pid > 0 && ::wait4(pid, &nStatus, 0, &usage) == pid) {
    r.nPeakKiB = usage.ru_maxrss;
    if (WIFEXITED(nStatus)) r.nExit = WEXITSTATUS(nStatus);
  }
  r.strOut = SlurpFile(out);
  r.strErr = SlurpFile(err);
  fs::remove_all(dir);
  return r;
}

// The commands the program's help lists ("  NAME SYNOPSIS" below
// "commands:"), so that a new command is checked as well.
inline std::vector<std::string> HelpCommands() {
  const std::string strHelp = RunCli({"--help"}).strOut;
  std::vector<std::string> aNames;
  std::istringstream is(strHelp.substr(strHelp.find("\ncommands:\n") + 11));
  for (std::string strLine; std::getline(is, strLine);) {
    if (strLine.size() > 2 && strLine.rfind("  ", 0) == 0 && strLine[2] != ' ') {
      aNames.push_back(strLine.substr(2, strLine.find(' ', 2) - 2));
    }
  }
  return aNames;
}

}  // namespace mw::test
