// meshwright-cli: the engine and the file formats from the command line.
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <locale>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/command.h"
#include "model/archive.h"
#include "mw_version.h"
#include "runs/file_messages.h"
#include "shell/language_choice.h"
#include "text/string_store.h"

namespace mw::cli {

// "meshwright-cli COMMAND" once the command is known, for the last message.
static std::string g_strWho = "meshwright-cli";

// Standard output is written to the end: the stream's buffer and the C
// library's are flushed and the descriptor closed, so a full disk or a
// closed pipe is an error (exit 1) rather than a success with lost output.
int FinishStandardOutput(const std::string& strWho, int nStatus) {
  // A write that failed while the command ran left the stream failed; errno
  // still holds its reason, as writing standard output is the command's last
  // work.
  const bool bFailedBefore = !std::cout || std::ferror(stdout) != 0;
  int nErr = bFailedBefore ? errno : 0;
  errno = 0;
  std::cout.flush();
  const bool bStreamFailed = !std::cout;
  const bool bFlushFailed = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
  if (nErr == 0) nErr = errno;
  errno = 0;
  const bool bCloseFailed = std::fclose(stdout) != 0;
  if (nErr == 0) nErr = errno;
  // A command that already failed has said why (a write to standard output
  // among the reasons); its status stands.
  if ((bStreamFailed || bFlushFailed || bCloseFailed) && nStatus == kExitOk) {
    std::cerr << strWho << ": cannot write to standard output"
              << (nErr != 0 ? std::string(": ") + std::strerror(nErr) : std::string()) << "\n";
    return kExitFileError;
  }
  return nStatus;
}

int Run(const std::vector<std::string>& args) {
  GlobalOptions& g_globals = MutableGlobals();
  // The environment's message language unless --lang chooses (the desktop
  // program follows the same rule).
  g_globals.strLang = mw::LanguageFromEnvironment();
  std::vector<std::string> line;
  ParsedArgs globals;
  try {
    globals = ParseGlobalArgs(args, line);
  } catch (const UsageError& e) {
    std::cerr << "meshwright-cli: " << e.what()
              << "\nusage: meshwright-cli [--lang eng|deu] COMMAND [ARGS...]\n";
    return kExitUsage;
  }
  if (globals.Value("--lang")) g_globals.strLang = *globals.Value("--lang");
  if (globals.Has("--version")) {
    std::cout << kVersionText << "\n";
    return kExitOk;
  }
  if (globals.HelpAsked() || (!line.empty() && line[0] == "help" && line.size() == 1)) {
    PrintProgramHelp(std::cout);
    return kExitOk;
  }
  if (line.empty()) {
    PrintProgramHelp(std::cerr);
    return kExitUsage;
  }
  if (line[0] == "help") {
    const Command* pCommand = FindCommand(line[1]);
    if (pCommand == nullptr || line.size() > 2) {
      std::cerr << "meshwright-cli help: "
                << (pCommand == nullptr ? "unknown command '" + line[1] + "'"
                                        : std::string("one command, please"))
                << "\n";
      return kExitUsage;
    }
    PrintCommandHelp(std::cout, *pCommand);
    return kExitOk;
  }
  const Command* pCommand = FindCommand(line[0]);
  if (pCommand == nullptr) {
    std::cerr << "meshwright-cli: unknown command '" << line[0] << "'\n";
    PrintProgramHelp(std::cerr);
    return kExitUsage;
  }
  const Command& c = *pCommand;
  g_strWho = "meshwright-cli " + c.name;
  try {
    const ParsedArgs parsed =
        ParseCommandArgs(c, std::vector<std::string>(line.begin() + 1, line.end()));
    if (parsed.HelpAsked()) {
      PrintCommandHelp(std::cout, c);
      return kExitOk;
    }
    if (parsed.Value("--lang")) g_globals.strLang = *parsed.Value("--lang");
    // Messages of the subcommands that have a text key come from the string
    // store, in the language of --lang.
    mw::StringStore().SetLanguage(g_globals.strLang);
    return c.run(parsed);
  } catch (const UsageError& e) {
    std::cerr << "meshwright-cli " << c.name << ": " << e.what() << "\nusage: meshwright-cli "
              << c.usage << "\n";
    return kExitUsage;
  } catch (const mw::CArchiveException& e) {
    // Opening, reading or writing a file (a device, pipe or folder among
    // them): the planner's text names the file.
    std::cerr << "meshwright-cli " << c.name << ": " << mw::ProjectFileErrorText(e.m_strPath, e)
              << "\n";
    return kExitFileError;
  } catch (const std::exception& e) {
    std::cerr << "meshwright-cli " << c.name << ": " << e.what() << "\n";
    return kExitFileError;
  }
}

}  // namespace mw::cli

int main(int argc, char** argv) {
  using namespace mw::cli;
  // The user's locale, for the C library and as the C++ global locale, as a
  // desktop program runs: what the commands write for files and machines
  // must not depend on it. A locale that is not installed leaves "C".
  std::setlocale(LC_ALL, "");
  try {
    std::locale::global(std::locale(""));
  } catch (const std::runtime_error&) {
  }
  const std::vector<std::string> args(argv + 1, argv + argc);
  const int nStatus = Run(args);
  return FinishStandardOutput(g_strWho, nStatus);
}
