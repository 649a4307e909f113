#pragma once
// The subcommand table of meshwright-cli. Each cmd_*.cpp registers its
// subcommand with a static CCommandRegistrar: its name, a one-line synopsis,
// its operands and options. One parser (ParseCommandArgs) reads every
// command's arguments from that table, and the help texts, the manual page
// and the shell completion are written from the same table, so adding an
// option is one entry in the command's table and one lookup in its run
// function.
#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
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

// One option of a command: "--name" alone (a flag) or with a value, given as
// "--name VALUE" or "--name=VALUE". Given twice, the last value counts.
struct OptionSpec {
  std::string name;       // "--network"
  std::string valueName;  // "NAME"; empty for a flag
  std::string help;       // one sentence, for --help and the manual page
  // The only values the option takes (checked by the parser, offered by the
  // completion); empty: any text.
  std::vector<std::string> choices = {};
  // The usage error when the value is missing; empty: "NAME needs a value".
  std::string missingText = {};
  // File name extensions the completion offers for the value ("mwr",
  // "geojson|kml|csv"); empty: no file.
  std::string fileExtensions = {};
};

// One operand (a word that is no option).
struct OperandSpec {
  std::string name;  // "PROJECT.mwp", as the synopsis writes it
  std::string help;
  std::string fileExtensions = {};  // for the completion, as in OptionSpec
  bool bRepeated = false;           // any number of them (the last operand only)
};

struct Command;

// The words of one command line after the parser has read them.
class ParsedArgs {
 public:
  bool Has(std::string_view strOption) const;
  // The option's last value; nullopt when it is not given (or is a flag).
  std::optional<std::string> Value(std::string_view strOption) const;
  const std::vector<std::string>& Operands() const { return m_aOperands; }
  bool HelpAsked() const { return m_bHelp; }

 private:
  friend ParsedArgs ParseCommandArgs(const Command&, const std::vector<std::string>&);
  friend ParsedArgs ParseGlobalArgs(const std::vector<std::string>&, std::vector<std::string>&);
  std::vector<std::pair<std::string, std::optional<std::string>>> m_aGiven;
  std::vector<std::string> m_aOperands;
  bool m_bHelp = false;
};

struct Command {
  std::string name;
  std::string usage;    // the synopsis: "info PROJECT.mwp [--json]"
  std::string summary;  // one sentence for the command list
  std::vector<OperandSpec> operands;
  std::vector<OptionSpec> options;
  std::function<int(const ParsedArgs& args)> run;
};

std::vector<Command>& CommandTable();
// The command of that name; nullptr when there is none.
const Command* FindCommand(std::string_view strName);

struct CCommandRegistrar {
  explicit CCommandRegistrar(Command c) { CommandTable().push_back(std::move(c)); }
};

// Options every command takes, anywhere on the line before "--": --lang,
// and -h/--help (the command's help on standard output, exit 0).
const std::vector<OptionSpec>& GlobalOptionTable();

// Reads args (without the program and command names) by the command's
// table and the global options: "--opt VALUE", "--opt=VALUE", "--" (every
// later word is an operand), "-" (an operand: standard input or output). An
// option the table does not hold, a missing value, a value given to a flag
// and a value outside the option's choices throw UsageError. The number of
// operands is the run function's to check (its messages say what is
// missing).
ParsedArgs ParseCommandArgs(const Command& command, const std::vector<std::string>& args);
// The global options before the command name; rCommandLine gets the command
// name and everything after it.
ParsedArgs ParseGlobalArgs(const std::vector<std::string>& args,
                           std::vector<std::string>& rCommandLine);

// "a or b", "a, b or c".
std::string ChoiceList(const std::vector<std::string>& aChoices);

// The help of one command (synopsis, summary, operands, options) and of the
// program (global options and the command list).
void PrintCommandHelp(std::ostream& os, const Command& command);
void PrintProgramHelp(std::ostream& os);

// Options shared by all subcommands, parsed by main before dispatch.
struct GlobalOptions {
  std::string strLang = "eng";  // "eng" or "deu"
};
const GlobalOptions& Globals();
// The same for main, which sets them.
GlobalOptions& MutableGlobals();

// "-" as a file operand: standard input (for a file read) or standard output
// (for a file written).
inline bool IsStdStream(const std::string& strPath) {
  return strPath == "-";
}

}  // namespace mw::cli
