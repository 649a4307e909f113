// The manual pages and the bash completion the build writes from the
// command table: they hold every command and option the programs take, and
// the completion offers what a command line can go on with.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "cli_process.h"
#include "shell/desktop_options.h"

namespace mw {
namespace {

namespace fs = std::filesystem;

std::string Roff(std::string s) {
  std::string out;
  for (const char c : s) out += c == '-' ? std::string("\\-") : std::string(1, c);
  return out;
}

std::string Shell(const std::string& strCommand, int* pExit = nullptr) {
  std::string out;
  FILE* p = ::popen(strCommand.c_str(), "r");
  char buf[4096];
  size_t n = 0;
  while (p != nullptr && (n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int nStatus = p != nullptr ? ::pclose(p) : -1;
  if (pExit != nullptr) *pExit = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
  return out;
}

// Every option a command's help lists is in the command's section of the
// manual page, and the page formats without a warning.
TEST(CliDocs, TheManualPageHoldsEveryCommandAndOption) {
  const std::string strPage = test::SlurpFile(fs::path(MW_CLI_DOCS_DIR) / "meshwright-cli.1");
  ASSERT_FALSE(strPage.empty());
  const std::regex option(R"(--[a-z][a-z-]*)");
  for (const std::string& strCommand : test::HelpCommands()) {
    SCOPED_TRACE(strCommand);
    const size_t nSection = strPage.find(".SS " + Roff(strCommand) + "\n");
    ASSERT_NE(nSection, std::string::npos);
    const size_t nEnd = strPage.find("\n.S", nSection + 1);
    const std::string strSection = strPage.substr(nSection, nEnd - nSection);
    const std::string strHelp = test::RunCli({strCommand, "--help"}).strOut;
    const std::string strOptions = strHelp.substr(strHelp.find("\noptions:\n"));
    size_t nOptions = 0;
    for (std::sregex_iterator it(strOptions.begin(), strOptions.end(), option), end; it != end;
         ++it) {
      if (it->str() == "--lang" || it->str() == "--help") continue;  // global options, listed once
      ++nOptions;
      EXPECT_NE(strSection.find("\\fB" + Roff(it->str()) + "\\fR"), std::string::npos) << it->str();
    }
    EXPECT_EQ(nOptions == 0, strCommand == "strings") << "the help lists no options";
  }
  if (fs::exists("/usr/bin/groff")) {
    for (const char* pszPage : {"meshwright-cli.1", "meshwright.1"}) {
      int nExit = -1;
      const std::string strWarnings =
          Shell("groff -man -ww -z '" + (fs::path(MW_CLI_DOCS_DIR) / pszPage).string() + "' 2>&1",
                &nExit);
      EXPECT_EQ(nExit, 0) << pszPage;
      EXPECT_EQ(strWarnings, "") << pszPage;
    }
  }
  // The desktop program's page: its synopsis and every option of its table.
  const std::string strDesktop = test::SlurpFile(fs::path(MW_CLI_DOCS_DIR) / "meshwright.1");
  EXPECT_NE(strDesktop.find(Roff(DesktopSynopsis())), std::string::npos) << strDesktop;
  for (const SDesktopOption& o : DesktopOptionTable()) {
    EXPECT_NE(strDesktop.find("\\fB" + Roff(o.name) + "\\fR"), std::string::npos) << o.name;
  }
}

struct SCompletionCase {
  const char* pszLine;  // the words before the cursor, the last one being completed
  const char* pszOffered;
};

void PrintTo(const SCompletionCase& c, std::ostream* os) {
  *os << c.pszLine;
}

class CliCompletion : public testing::TestWithParam<SCompletionCase> {};

// The completion in bash, in a folder with one file of each kind.
TEST_P(CliCompletion, OffersWhatTheCommandLineCanGoOnWith) {
  const fs::path dir =
      fs::temp_directory_path() / ("mw_cli_completion_" + std::to_string(::getpid()));
  fs::create_directories(dir / "sub");
  for (const char* pszFile : {"a.mwp", "b.mwr", "c.txt", "d.csv", "e.geojson"})
    std::ofstream(dir / pszFile) << "x";
  std::string strLine = GetParam().pszLine;
  // A trailing blank completes an empty word.
  std::string strWords;
  std::istringstream is(strLine);
  for (std::string w; is >> w;) strWords += "'" + w + "' ";
  if (strLine.back() == ' ') strWords += "''";
  const std::string strScript = "cd '" + dir.string() + "' && source '" + MW_CLI_DOCS_DIR +
                                "/completions/meshwright-cli' && COMP_WORDS=(meshwright-cli " +
                                strWords +
                                ") && COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) && _meshwright_cli && "
                                "printf '%s\\n' \"${COMPREPLY[@]}\" | sort | tr '\\n' ' '";
  std::ofstream(dir / "complete.sh") << strScript << "\n";
  int nExit = -1;
  const std::string strOffered = Shell("bash '" + (dir / "complete.sh").string() + "'", &nExit);
  fs::remove_all(dir);
  EXPECT_EQ(nExit, 0);
  EXPECT_EQ(strOffered, GetParam().pszOffered);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliCompletion,
    testing::Values(
        SCompletionCase{"si", "simulate "}, SCompletionCase{"export", "export export-metadata "},
        SCompletionCase{"--l", "--lang "}, SCompletionCase{"--lang ", "deu eng "},
        SCompletionCase{"--lang deu res", "results "}, SCompletionCase{"help li", "links "},
        SCompletionCase{"info ", "a.mwp sub "}, SCompletionCase{"results ", "b.mwr sub "},
        SCompletionCase{"export a.mwp ", "d.csv e.geojson sub "},
        SCompletionCase{"export a.mwp o.csv --what ", "all links nodes "},
        SCompletionCase{"export a.mwp o.csv --f", "--format "},
        SCompletionCase{"simulate --power-solver ", "eigen fast "},
        SCompletionCase{"simulate --network Nord ", "a.mwp sub "},
        SCompletionCase{"simulate a.mwp --save-results ", "b.mwr sub "},
        SCompletionCase{"simulate a.mwp --js", "--json "},
        SCompletionCase{"di a.mwp ", "d.csv sub "}, SCompletionCase{"links --row 1 ", "b.mwr sub "},
        SCompletionCase{"info -- ", "a.mwp sub "}));

}  // namespace
}  // namespace mw
