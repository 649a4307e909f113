#pragma once
// The subcommand table of meshwright-cli. Each cmd_*.cpp registers its
// subcommand with a static CCommandRegistrar; main.cpp looks the name up.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace mw::cli {

// Exit statuses shared by every subcommand.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFileError = 1;
inline constexpr int kExitUsage = 2;

// Thrown for a usage error (unknown option, missing argument); main prints
// the message and the subcommand's usage and exits with kExitUsage.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Command {
  std::string name;
  std::string usage;    // one line: "info PROJECT.mwp [--json]"
  std::string summary;  // one sentence for --help
  // args excludes the program name and the subcommand name.
  std::function<int(const std::vector<std::string>& args)> run;
};

std::vector<Command>& CommandTable();

struct CCommandRegistrar {
  explicit CCommandRegistrar(Command c) { CommandTable().push_back(std::move(c)); }
};

// Options shared by all subcommands, parsed by main before dispatch.
struct GlobalOptions {
  std::string strLang = "eng";  // "eng" or "deu"
};
const GlobalOptions& Globals();

}  // namespace mw::cli
