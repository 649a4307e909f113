// mw_cli_docs OUTDIR: writes the manual pages meshwright-cli.1 and
// meshwright.1 and the bash completion completions/meshwright-cli from the
// command table of meshwright-cli (cli/command.h) and the desktop program's
// option table (shell/desktop_options.h), so that neither can fall behind
// the options the programs take.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "mw_version.h"
#include "shell/desktop_options.h"

namespace mw::cli {
namespace {

// Text as roff shows it: backslashes and minus signs escaped, and a line
// that would start with a control character guarded.
std::string Roff(const std::string& str) {
  std::string out;
  for (const char c : str) {
    // "\e" prints a backslash and "\-" a plain minus sign; a bare hyphen may be shown as a
    // typographic one, which can't be copied into a shell. The text --a becomes \-\-a.
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  // "\&" has no width, so ".mwp" at the start of a line prints as it stands instead of being read
  // as a request. It is added after the loop, which would otherwise escape its backslash. Only the
  // start of the whole string is guarded.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
  return out;
}

// Fixed choices replace the placeholder name: eng and deu give eng|deu, while an option without
// choices shows its valueName.
std::string ValueText(const OptionSpec& o) {
  if (o.choices.empty()) return o.valueName;
  std::string str;
  for (const std::string& c : o.choices) str += (str.empty() ? "" : "|") + c;
  return str;
}

// After .TP the next line is the tag and the line after it the indented text, so the line breaks
// here are part of the format. --help also gets its short form -h in front.
void OptionEntry(std::ostream& os, const OptionSpec& o) {
  os << ".TP\n\\fB" << (o.name == "--help" ? "\\-h\\fR, \\fB" : "") << Roff(o.name) << "\\fR";
  // An empty valueName marks an option that takes no value; Completion relies on the same rule.
  if (!o.valueName.empty()) os << " \\fI" << Roff(ValueText(o)) << "\\fR";
  os << "\n" << Roff(o.help) << "\n";
}

// The fixed text is already written in roff and must be escaped by hand. What comes from the
// tables goes through Roff instead, so table entries have to be plain text.
std::string CliManPage() {
  std::ostringstream os;
  os << ".TH MESHWRIGHT\\-CLI 1 \"\" \"meshwright-cli " << kVersionText << "\" \"User Commands\"\n"
     << ".SH NAME\nmeshwright\\-cli \\- the simulation engine and the file formats of Meshwright "
        "from the command "
        "line\n"
     << ".SH SYNOPSIS\n.B meshwright\\-cli\n[\\fB\\-\\-lang\\fR \\fIeng|deu\\fR] \\fICOMMAND\\fR "
        "[\\fIARGS\\fR...]\n"
     << ".br\n.B meshwright\\-cli help\n\\fICOMMAND\\fR\n.br\n.B meshwright\\-cli\n\\fICOMMAND\\fR "
        "\\fB\\-\\-help\\fR\n"
     << ".br\n.B meshwright\\-cli \\-\\-version\n"
     << ".SH DESCRIPTION\nEach command reads a project (.mwp), results (.mwr) or DI file and "
        "prints what the "
        "desktop program shows of it, runs a simulation, or writes an export. An option's value "
        "follows it "
        "(\\fB\\-\\-network\\fR \\fINAME\\fR) or an equals sign "
        "(\\fB\\-\\-network=\\fR\\fINAME\\fR); after "
        "\\fB\\-\\-\\fR every word is an operand; \\fB\\-\\fR as a file is standard input or "
        "output where the "
        "command says so. Standard output is flushed and closed before the program ends; a write "
        "that fails is "
        "an error.\n"
     << ".SH GLOBAL OPTIONS\n";
  for (const OptionSpec& o : GlobalOptionTable()) OptionEntry(os, o);
  os << ".TP\n\\fB\\-\\-version\\fR\nPrint the version and exit.\n.SH COMMANDS\n";
  // Each command becomes a subsection with its usage, its summary, its operands and then its
  // options, in table order. A new table entry needs no change here.
  for (const Command& c : CommandTable()) {
    os << ".SS " << Roff(c.name) << "\n.B meshwright\\-cli " << Roff(c.usage) << "\n.PP\n"
       << Roff(c.summary) << "\n";
    for (const OperandSpec& o : c.operands) {
      os << ".TP\n\\fI" << Roff(o.name) << (o.bRepeated ? "\\fR..." : "\\fR") << "\n"
         << Roff(o.help) << "\n";
    }
    for (const OptionSpec& o : c.options) OptionEntry(os, o);
  }
  os << ".SH EXIT STATUS\n0 on success, 1 on a file or run error, 2 on a usage error; "
        "\\fBsimulate\\fR exits 130 "
        "when Ctrl+C cancels the run.\n"
     << ".SH ENVIRONMENT\n.TP\n.B LANGUAGE\nA colon-separated list of languages; its first German "
        "(de...) or "
        "English (en...) entry chooses the language of the texts unless \\fB\\-\\-lang\\fR does.\n"
     << ".TP\n.BR LC_ALL \", \" LC_MESSAGES \", \" LANG\nWithout such an entry the first of them "
        "that is set "
        "and not empty: German for a value starting with \"de\", English for any other.\n"
     << ".SH SEE ALSO\n.BR meshwright (1)\n";
  return os.str();
}

// Built like CliManPage, but from the desktop program's own synopsis and option table.
std::string DesktopManPage() {
  std::ostringstream os;
  os << ".TH MESHWRIGHT 1 \"\" \"meshwright " << kVersionText << "\" \"User Commands\"\n"
     << ".SH NAME\nmeshwright \\- planning tool for wireless mesh networks of stationary radio "
        "nodes\n"
     << ".SH SYNOPSIS\n.B " << Roff(DesktopSynopsis())
     << "\n.br\n.B meshwright \\-\\-help | \\-\\-version\n"
     << ".SH DESCRIPTION\nThe planner places nodes on a satellite map, types them by site, marks "
        "candidate "
        "aggregation nodes and runs a simulation; results and route exports of real networks are "
        "shown on the "
        "map. \\fIPROJECT.mwp\\fR opens once the map has loaded. \\fB\\-\\-help\\fR and "
        "\\fB\\-\\-version\\fR "
        "answer without starting the window system.\n"
     << ".SH OPTIONS\n";
  // These options are of another type than OptionSpec, so OptionEntry can't print them. A change
  // to the layout of an entry has to be made in both places.
  for (const SDesktopOption& o : DesktopOptionTable()) {
    os << ".TP\n\\fB" << (o.name == "--help" ? "\\-h\\fR, \\fB" : "") << Roff(o.name) << "\\fR";
    if (!o.valueName.empty()) {
      std::string strValues;
      for (const std::string& c : o.choices) strValues += (strValues.empty() ? "" : "|") + c;
      os << " \\fI" << Roff(strValues) << "\\fR";
    }
    os << "\n" << Roff(o.help) << "\n";
  }
  os << ".SH ENVIRONMENT\nThe language of a first start follows \\fBLANGUAGE\\fR, \\fBLC_ALL\\fR, "
        "\\fBLC_MESSAGES\\fR and \\fBLANG\\fR as \\fBmeshwright\\-cli\\fR(1) describes; a language "
        "chosen in the "
        "Language menu is kept for the next starts.\n"
     << ".SH SEE ALSO\n.BR meshwright\\-cli (1)\n";
  return os.str();
}

// A word list for compgen -W.
std::string Words(const std::vector<std::string>& a) {
  // The shell splits the list at blanks, so a word with a blank would become two suggestions. The
  // callers put the list in single quotes, so a word must not hold one either.
  std::string s;
  for (const std::string& w : a) s += (s.empty() ? "" : " ") + w;
  return s;
}

// Writes a script of four shell functions. The main one walks the words before the cursor to find
// the command, the number of operands and whether the last option still waits for its value; then
// it offers option values, option names or operands. For "--lang e" before a command, the previous
// word selects eng and deu.
std::string Completion() {
  std::ostringstream os;
  os << "# bash completion of meshwright-cli, written from its command table.\n"
     << "_meshwright_cli_files() {\n"
     << "  # $1: extensions separated by \"|\" (none: any file)\n"
     << "  local ext\n"
     << "  compopt -o filenames 2>/dev/null\n"
     << "  if [[ -z $1 ]]; then\n"
     << "    COMPREPLY+=($(compgen -f -- \"$cur\"))\n"
     << "    return\n"
     << "  fi\n"
     << "  COMPREPLY+=($(compgen -d -- \"$cur\"))\n"
     << "  for ext in ${1//|/ }; do COMPREPLY+=($(compgen -f -X \"!*.$ext\" -- \"$cur\")); done\n"
     << "}\n\n"
     << "_meshwright_cli() {\n"
     << "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
     << "  local i command='' operands=0 skip=0 dashdash=0\n"
     << "  COMPREPLY=()\n"
     << "  # The command, and how many operands stand before the word completed.\n"
     << "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
     << "    local w=${COMP_WORDS[i]}\n"
     << "    if ((skip)); then skip=0; continue; fi\n"
     << "    if [[ $dashdash == 0 && $w == -- ]]; then dashdash=1; continue; fi\n"
     << "    if [[ $dashdash == 0 && $w == -?* ]]; then\n"
     << "      [[ $w != *=* ]] && _meshwright_cli_takes_value \"$command\" \"$w\" && skip=1\n"
     << "      continue\n"
     << "    fi\n"
     << "    if [[ -z $command ]]; then command=$w; else ((operands++)); fi\n"
     << "  done\n"
     << "  if [[ -z $command ]]; then\n"
     << "    case $prev in\n"
     << "      --lang) COMPREPLY=($(compgen -W 'eng deu' -- \"$cur\")); return ;;\n"
     << "    esac\n"
     << "    if [[ $cur == -* ]]; then\n"
     << "      COMPREPLY=($(compgen -W '--lang --help --version' -- \"$cur\"))\n"
     << "    else\n";
  // help is put first by hand. The later begin() + 1 depends on that place to keep help out of the
  // words offered after help itself.
  std::vector<std::string> aNames = {"help"};
  for (const Command& c : CommandTable()) aNames.push_back(c.name);
  os << "      COMPREPLY=($(compgen -W '" << Words(aNames) << "' -- \"$cur\"))\n"
     << "    fi\n"
     << "    return\n"
     << "  fi\n"
     << "  if ((skip)); then\n"
     << "    _meshwright_cli_value \"$command\" \"$prev\"\n"
     << "    return\n"
     << "  fi\n"
     << "  if [[ $dashdash == 0 && $cur == -* ]]; then\n"
     << "    case $command in\n";
  // One shell branch per command: its own options first, then the global ones, which are accepted
  // after each command too.
  for (const Command& c : CommandTable()) {
    std::vector<std::string> aOptions;
    for (const OptionSpec& o : c.options) aOptions.push_back(o.name);
    for (const OptionSpec& o : GlobalOptionTable()) aOptions.push_back(o.name);
    os << "      " << c.name << ") COMPREPLY=($(compgen -W '" << Words(aOptions)
       << "' -- \"$cur\")) ;;\n";
  }
  os << "    esac\n"
     << "    return\n"
     << "  fi\n"
     << "  case $command in\n"
     << "    help) ((operands == 0)) && COMPREPLY=($(compgen -W '"
     << Words(std::vector<std::string>(aNames.begin() + 1, aNames.end())) << "' -- \"$cur\")) ;;\n";
  // The case label is the number of operands already typed, so the first operand has label 0.
  for (const Command& c : CommandTable()) {
    os << "    " << c.name << ")\n      case $operands in\n";
    for (size_t k = 0; k < c.operands.size(); ++k) {
      const OperandSpec& o = c.operands[k];
      const bool bLast = k + 1 == c.operands.size();
      // A repeated last operand gets the label *, which matches its own position and all later
      // ones. With two operands, the second repeated, the labels are 0 and *, so the third and
      // fourth words complete like the second.
      os << "        " << (bLast && o.bRepeated ? "*" : std::to_string(k)) << ") ";
      // The colon is the shell's command that does nothing. An operand that isn't repeated and has
      // no extensions goes to the other branch, where the empty argument makes the file function
      // offer any file.
      if (o.fileExtensions.empty() && o.bRepeated) {
        os << ":";  // keys and numbers: nothing to offer
      } else {
        os << "_meshwright_cli_files '" << o.fileExtensions << "'";
      }
      os << " ;;\n";
    }
    os << "      esac ;;\n";
  }
  os << "  esac\n"
     << "}\n\n"
     << "# Whether option $2 of command $1 takes a value.\n"
     << "_meshwright_cli_takes_value() {\n"
     << "  case $2 in --lang) return 0 ;; esac\n"
     << "  case $1 in\n";
  // The main function asks this one whether the word after an option is its value. Without the
  // answer that value would be counted as the command or as an operand, and later words would
  // complete for the wrong position.
  for (const Command& c : CommandTable()) {
    std::vector<std::string> aValued;
    for (const OptionSpec& o : c.options) {
      if (!o.valueName.empty()) aValued.push_back(o.name);
    }
    // A command without valued options gets no branch and ends at "return 1". An empty pattern in
    // its place would be a syntax error that breaks the whole script.
    if (aValued.empty()) continue;
    std::string strPattern;
    // The bar separates alternatives in a shell pattern, so --a and --b become the one branch
    // --a|--b.
    for (const std::string& s : aValued) strPattern += (strPattern.empty() ? "" : "|") + s;
    os << "    " << c.name << ") case $2 in " << strPattern << ") return 0 ;; esac ;;\n";
  }
  os << "  esac\n"
     << "  return 1\n"
     << "}\n\n"
     << "# The values of option $2 of command $1.\n"
     << "_meshwright_cli_value() {\n"
     << "  case $2 in --lang) COMPREPLY=($(compgen -W 'eng deu' -- \"$cur\")); return ;; esac\n"
     << "  case $1 in\n";
  // Fixed choices come before file extensions. An option that takes a value but has neither gets
  // no branch, so nothing is suggested for free text or numbers.
  for (const Command& c : CommandTable()) {
    std::ostringstream cases;
    for (const OptionSpec& o : c.options) {
      if (o.valueName.empty()) continue;
      if (!o.choices.empty()) {
        cases << "        " << o.name << ") COMPREPLY=($(compgen -W '" << Words(o.choices)
              << "' -- \"$cur\")) ;;\n";
      } else if (!o.fileExtensions.empty()) {
        cases << "        " << o.name << ") _meshwright_cli_files '" << o.fileExtensions
              << "' ;;\n";
      }
    }
    // The branches are collected in their own stream first so that a command without any can be
    // left out entirely.
    if (cases.str().empty()) continue;
    os << "    " << c.name << ")\n      case $2 in\n" << cases.str() << "      esac ;;\n";
  }
  os << "  esac\n"
     << "}\n\n"
     << "complete -F _meshwright_cli meshwright-cli\n";
  return os.str();
}

bool WriteText(const std::filesystem::path& path, const std::string& strText) {
  // Needed for the completions subdirectory as well as for OUTDIR; directories that already exist
  // are no error.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << strText;
  // Closed before the test because buffered text may reach the disk only now; testing earlier
  // could miss a full disk. Binary mode keeps the line ends as plain newlines on each platform.
  file.close();
  if (!file) {
    std::cerr << "mw_cli_docs: cannot write " << path << "\n";
    return false;
  }
  return true;
}

}  // namespace
}  // namespace mw::cli

int main(int argc, char** argv) {
  using namespace mw::cli;
  if (argc != 2) {
    std::cerr << "usage: mw_cli_docs OUTDIR\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  // The && stops at the first file that can't be written: later texts aren't even built, and files
  // written before it stay in place. The exit status is then 1, against 2 for a wrong call.
  const bool bOk = WriteText(dir / "meshwright-cli.1", CliManPage()) &&
                   WriteText(dir / "meshwright.1", DesktopManPage()) &&
                   WriteText(dir / "completions" / "meshwright-cli", Completion());
  return bOk ? 0 : 1;
}
