// meshwright-cli strings, run as a child process.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct SRun {
  int nStatus = -1;
  std::string strOut;  // standard output only
};

// Runs meshwright-cli with the arguments (already shell-quoted) and the
// environment prefix; standard error is discarded.
SRun RunCli(const std::string& strArgs, const std::string& strEnv = "LANG=C") {
  // The language variables of the test's own environment do not count.
  const std::string strCommand = "env -u LANGUAGE -u LC_ALL -u LC_MESSAGES " + strEnv +
                                 " '" MW_CLI_PATH "' " + strArgs + " 2>/dev/null";
  SRun run;
  FILE* p = ::popen(strCommand.c_str(), "r");
  if (p == nullptr) return run;
  char buf[4096];
  size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) run.strOut.append(buf, n);
  const int nWait = ::pclose(p);
  run.nStatus = WIFEXITED(nWait) ? WEXITSTATUS(nWait) : -1;
  return run;
}

struct SStringsCase {
  const char* pszArgs;
  const char* pszEnv;
  int nStatus;
  const char* pszOut;
};

void PrintTo(const SStringsCase& c, std::ostream* os) {
  *os << c.pszEnv << " " << c.pszArgs;
}

class CCliStrings : public ::testing::TestWithParam<SStringsCase> {};

TEST_P(CCliStrings, PrintsTextsInTheChosenLanguage) {
  const SRun run = RunCli(GetParam().pszArgs, GetParam().pszEnv);
  EXPECT_EQ(run.nStatus, GetParam().nStatus);
  EXPECT_EQ(run.strOut, GetParam().pszOut);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CCliStrings,
    ::testing::Values(
        SStringsCase{"strings IDS_LANGUAGE", "LANG=C", 0, "Language\n"},
        SStringsCase{"strings --lang deu IDS_LANGUAGE IDS_NONODES", "LANG=C", 0,
                     "Sprache\nNetzwerk hat keine Knoten\n"},
        SStringsCase{"--lang deu strings IDS_SPLASH_STEPS", "LANG=C", 0, "Schritt %d von %d\n"},
        // The default language follows LANG; --lang wins over it.
        SStringsCase{"strings IDS_UNTITLED", "LANG=de_DE.UTF-8", 0, "Unbenannt\n"},
        SStringsCase{"strings --lang eng IDS_UNTITLED", "LANG=de_DE.UTF-8", 0, "Untitled\n"},
        // The POSIX order: LANGUAGE, then LC_ALL, LC_MESSAGES, LANG.
        SStringsCase{"strings IDS_UNTITLED", "LANG=C LC_MESSAGES= LC_ALL=de_DE.UTF-8", 0,
                     "Unbenannt\n"},
        SStringsCase{"strings IDS_UNTITLED", "LANG=de_DE.UTF-8 LC_MESSAGES=C", 0, "Untitled\n"},
        SStringsCase{"strings IDS_UNTITLED", "LANG=C LANGUAGE=fr:de", 0, "Unbenannt\n"},
        SStringsCase{"strings --lang eng IDS_UNTITLED", "LANGUAGE=de LC_ALL=de_DE.UTF-8", 0,
                     "Untitled\n"},
        // Line breaks of the database come out as bare line feeds.
        SStringsCase{"strings IDS_OUTPUTPANE_TEXT", "LANG=C", 0,
                     "Result %d of %d.\nMinimal cut has %d edges.\nAggregation node(s)\n"},
        // Resource numbers: a key's text, and a plain text in every language.
        SStringsCase{"strings --lang deu 155 104", "LANG=C", 0, "Name\nCustomize...\n"},
        // Missing texts print the key and fail.
        SStringsCase{"strings IDS_NO_SUCH_KEY IDS_DONE", "LANG=C", 1, "IDS_NO_SUCH_KEY\nDone\n"},
        SStringsCase{"strings 7", "LANG=C", 1, "\n"}, SStringsCase{"strings", "LANG=C", 2, ""},
        SStringsCase{"strings --bogus IDS_DONE", "LANG=C", 2, ""},
        SStringsCase{"--lang fra strings IDS_DONE", "LANG=C", 2, ""}));

}  // namespace
