// The command table, its parser and the help texts written from it.
#include "cli/command.h"

#include <algorithm>
#include <iomanip>

#include "mw_version.h"

namespace mw::cli {

// Holds the command table and the shared options, and turns command-line words into a ParsedArgs.
// ParseGlobalArgs takes the options before the command name and hands back the rest;
// ParseCommandArgs then reads the words after the name against the command's own table plus the
// global one. Both go through ReadOption, which moves the caller's index past a separate value and
// throws UsageError on bad input. The help printers walk the same tables, so an option's help and
// its parsing come from one entry.
GlobalOptions& MutableGlobals() {
  static GlobalOptions globals;
  return globals;
}
const GlobalOptions& Globals() {
  return MutableGlobals();
}

// The table is a function-local static because registrars in other source files call this during
// static initialisation, in no fixed order between files; the first call builds the vector. The
// returned pointers of FindCommand point into it, so a later push_back can invalidate them.
std::vector<Command>& CommandTable() {
  static std::vector<Command> table;
  return table;
}

const Command* FindCommand(std::string_view strName) {
  for (const Command& c : CommandTable()) {
    if (c.name == strName) return &c;
  }
  return nullptr;
}

// The --help entry supplies the help line and makes "--help=x" fail as a flag given a value; plain
// "--help" is caught in ReadOption before any lookup.
const std::vector<OptionSpec>& GlobalOptionTable() {
  static const std::vector<OptionSpec> table = {
      {"--lang",
       "LANG",
       "Language of the texts: eng or deu (default from LANGUAGE, LC_ALL, LC_MESSAGES, LANG: "
       "German "
       "for \"de\").",
       {"eng", "deu"},
       "--lang takes eng or deu"},
      {"--help", "", "Print the help of the command and exit."},
  };
  return table;
}

std::string ChoiceList(const std::vector<std::string>& aChoices) {
  std::string str;
  for (size_t i = 0; i < aChoices.size(); ++i) {
    // The last item gets " or " before it, so two choices have no comma and a single one stands
    // alone; an empty list gives an empty string.
    if (i > 0) str += (i + 1 == aChoices.size()) ? " or " : ", ";
    str += aChoices[i];
  }
  return str;
}

bool ParsedArgs::Has(std::string_view strOption) const {
  return std::any_of(m_aGiven.begin(), m_aGiven.end(),
                     [&](const auto& g) { return g.first == strOption; });
}

// Searching from the back lets the last occurrence win. A flag that was given also yields nullopt,
// so use Has to test for flags.
std::optional<std::string> ParsedArgs::Value(std::string_view strOption) const {
  for (auto it = m_aGiven.rbegin(); it != m_aGiven.rend(); ++it) {
    if (it->first == strOption) return it->second;
  }
  return std::nullopt;
}

namespace {

// Tables are searched in order, so an earlier table wins when two hold the same name. The pointer
// refers into the table itself.
const OptionSpec* FindOption(const std::vector<const std::vector<OptionSpec>*>& tables,
                             std::string_view strName) {
  for (const auto* pTable : tables) {
    for (const OptionSpec& o : *pTable) {
      if (o.name == strName) return &o;
    }
  }
  return nullptr;
}

// Reads one option word at args[i] (i moves past a separate value) into
// rGiven. Returns false when the word is no option of the tables.
bool ReadOption(const std::vector<const std::vector<OptionSpec>*>& tables,
                const std::vector<std::string>& args, size_t& i,
                std::vector<std::pair<std::string, std::optional<std::string>>>& rGiven,
                bool& rHelp) {
  const std::string& a = args[i];
  // Help is recorded in rHelp and not in rGiven, so HelpAsked reports it while Has("--help") stays
  // false.
  if (a == "-h" || a == "--help") {
    rHelp = true;
    return true;
  }
  // An equals sign splits words that start with "--" only; for others nEq is npos and substr keeps
  // the whole word as the name.
  const size_t nEq = a.rfind("--", 0) == 0 ? a.find('=') : std::string::npos;
  const std::string strName = a.substr(0, nEq);
  const OptionSpec* pSpec = FindOption(tables, strName);
  if (pSpec == nullptr) return false;
  if (pSpec->valueName.empty()) {
    if (nEq != std::string::npos) throw UsageError(strName + " takes no value");
    rGiven.emplace_back(strName, std::nullopt);
    return true;
  }
  std::string strValue;
  if (nEq != std::string::npos) {
    // The split is at the first equals sign: "--network=a=b" gives "a=b", and "--network=" gives
    // an empty value, which counts as present.
    strValue = a.substr(nEq + 1);
  } else if (i + 1 < args.size()) {
    // The next word is the value even when it starts with "-" (a negative
    // number, a name).
    strValue = args[++i];
  } else {
    throw UsageError(pSpec->missingText.empty() ? strName + " needs a value" : pSpec->missingText);
  }
  if (!pSpec->choices.empty() &&
      std::find(pSpec->choices.begin(), pSpec->choices.end(), strValue) == pSpec->choices.end()) {
    throw UsageError(strName + " takes " + ChoiceList(pSpec->choices) + ", not \"" + strValue +
                     "\"");
  }
  rGiven.emplace_back(strName, std::move(strValue));
  return true;
}

// A lone "-" and an empty word are operands. "--" passes this test, and so does "-5", which as an
// operand has to follow "--".
bool IsOptionWord(const std::string& a) {
  return a.size() > 1 && a[0] == '-';
}

}  // namespace

ParsedArgs ParseCommandArgs(const Command& command, const std::vector<std::string>& args) {
  ParsedArgs parsed;
  const std::vector<const std::vector<OptionSpec>*> tables = {&command.options,
                                                              &GlobalOptionTable()};
  bool bOperandsOnly = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Once "--" has been seen this test comes first, so even a second "--" is stored as an
    // operand.
    if (bOperandsOnly || !IsOptionWord(a)) {
      parsed.m_aOperands.push_back(a);
    } else if (a == "--") {
      bOperandsOnly = true;
    } else if (!ReadOption(tables, args, i, parsed.m_aGiven, parsed.m_bHelp)) {
      throw UsageError("unknown option " + a.substr(0, a.find('=')));
    }
  }
  return parsed;
}

ParsedArgs ParseGlobalArgs(const std::vector<std::string>& args,
                           std::vector<std::string>& rCommandLine) {
  ParsedArgs parsed;
  const std::vector<const std::vector<OptionSpec>*> tables = {&GlobalOptionTable()};
  size_t i = 0;
  // ReadOption may advance i as well: for "--lang deu strings KEY" it moves i to 1, the loop to 2,
  // and the scan stops at "strings".
  for (; i < args.size() && IsOptionWord(args[i]); ++i) {
    // "--version" is in no global table, so it is matched by hand here, before the command name.
    if (args[i] == "--version") {
      parsed.m_aGiven.emplace_back("--version", std::nullopt);
    } else if (!ReadOption(tables, args, i, parsed.m_aGiven, parsed.m_bHelp)) {
      throw UsageError("unknown option " + args[i].substr(0, args[i].find('=')));
    }
  }
  // When every word was an option, i equals args.size() and the command line comes out empty.
  rCommandLine.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  return parsed;
}

namespace {

// A value with choices shows them instead of its placeholder, as in "--lang eng|deu"; without
// choices it reads "--network NAME".
std::string OptionTerm(const OptionSpec& o) {
  std::string str = o.name == "--help" ? "-h, --help" : o.name;
  if (!o.valueName.empty())
    str += " " + (o.choices.empty() ? o.valueName : [&] {
             std::string s;
             for (const std::string& c : o.choices) s += (s.empty() ? "" : "|") + c;
             return s;
           }());
  return str;
}

void PrintTerms(std::ostream& os, const std::vector<std::pair<std::string, std::string>>& aTerms) {
  for (const auto& [strTerm, strHelp] : aTerms) {
    os << "  " << strTerm << "\n      " << strHelp << "\n";
  }
}

}  // namespace

void PrintCommandHelp(std::ostream& os, const Command& command) {
  os << "usage: meshwright-cli " << command.usage << "\n\n" << command.summary << "\n";
  if (!command.operands.empty()) {
    os << "\noperands:\n";
    std::vector<std::pair<std::string, std::string>> aTerms;
    for (const OperandSpec& o : command.operands)
      aTerms.emplace_back(o.name + (o.bRepeated ? "..." : ""), o.help);
    PrintTerms(os, aTerms);
  }
  os << "\noptions:\n";
  std::vector<std::pair<std::string, std::string>> aTerms;
  for (const OptionSpec& o : command.options) aTerms.emplace_back(OptionTerm(o), o.help);
  // The global options follow the command's own, so the options section is never empty.
  for (const OptionSpec& o : GlobalOptionTable()) aTerms.emplace_back(OptionTerm(o), o.help);
  PrintTerms(os, aTerms);
}

void PrintProgramHelp(std::ostream& os) {
  os << "meshwright-cli " << kVersionText << "\n"
     << "usage: meshwright-cli [--lang eng|deu] COMMAND [ARGS...]\n"
     << "       meshwright-cli help COMMAND | COMMAND --help | --version\n\n"
     << "An option's value follows it (--network NAME) or an equals sign (--network=NAME); after "
        "\"--\"\n"
     << "every word is an operand; \"-\" as a file is standard input or output where the command "
        "says so.\n"
     << "Exit status: 0 success, 1 file or run error, 2 usage error.\n\ncommands:\n";
  for (const Command& c : CommandTable()) {
    os << "  " << c.usage << "\n      " << c.summary << "\n";
  }
}

}  // namespace mw::cli
