// meshwright-cli: the engine and the file formats from the command line.
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "model/archive.h"
#include "runs/file_messages.h"
#include "mw_version.h"
#include "shell/string_store.h"

namespace mw::cli {

std::vector<Command>& CommandTable() {
  static std::vector<Command> table;
  return table;
}

static GlobalOptions g_globals;
const GlobalOptions& Globals() { return g_globals; }

// German for a LANG of "de*", else English.
static std::string LanguageFromEnvironment() {
  const char* lang = std::getenv("LANG");
  return (lang != nullptr && std::strncmp(lang, "de", 2) == 0) ? "deu" : "eng";
}

static void PrintHelp(std::ostream& os) {
  os << "meshwright-cli " << kVersionText << "\n"
     << "usage: meshwright-cli [--lang eng|deu] COMMAND [ARGS...]\n\ncommands:\n";
  for (const Command& c : CommandTable()) {
    os << "  " << c.usage << "\n      " << c.summary << "\n";
  }
}

}  // namespace mw::cli

int main(int argc, char** argv) {
  using namespace mw::cli;
  std::vector<std::string> args(argv + 1, argv + argc);
  g_globals.strLang = LanguageFromEnvironment();
  // Global options stand before the subcommand or anywhere after it.
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--lang") {
      if (i + 1 >= args.size() || (args[i + 1] != "eng" && args[i + 1] != "deu")) {
        std::cerr << "meshwright-cli: --lang takes eng or deu\n";
        return kExitUsage;
      }
      g_globals.strLang = args[++i];
    } else {
      rest.push_back(args[i]);
    }
  }
  if (rest.empty() || rest[0] == "--help" || rest[0] == "-h" || rest[0] == "help") {
    PrintHelp(rest.empty() ? std::cerr : std::cout);
    return rest.empty() ? kExitUsage : kExitOk;
  }
  if (rest[0] == "--version") {
    std::cout << mw::kVersionText << "\n";
    return kExitOk;
  }
  // Messages of the subcommands that have a text key come from the string
  // store, in the language of --lang.
  mw::StringStore().SetLanguage(g_globals.strLang);
  for (const Command& c : CommandTable()) {
    if (c.name != rest[0]) continue;
    try {
      return c.run(std::vector<std::string>(rest.begin() + 1, rest.end()));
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
  std::cerr << "meshwright-cli: unknown command '" << rest[0] << "'\n";
  PrintHelp(std::cerr);
  return kExitUsage;
}
