// meshwright-cli strings: the texts of string keys (or string resource
// numbers) in the language of --lang.
#include <cctype>
#include <iostream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "text/string_store.h"

namespace mw::cli {
namespace {

bool IsNumber(const std::string& str) {
  if (str.empty() || str.size() > 9) return false;
  for (const char c : str) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// Line breaks come out of the store as carriage return + line feed; a
// terminal wants bare line feeds.
std::string ForTerminal(const std::string& str) {
  std::string out;
  out.reserve(str.size());
  for (size_t i = 0; i < str.size(); ++i) {
    if (str[i] == '\r' && i + 1 < str.size() && str[i + 1] == '\n') continue;
    out += str[i];
  }
  return out;
}

int RunStrings(const ParsedArgs& parsed) {
  const std::vector<std::string>& args = parsed.Operands();
  if (args.empty()) throw UsageError("no key given");
  const std::string strLang = StringStore().LanguageCode();
  int nStatus = kExitOk;
  for (const std::string& strArg : args) {
    std::string strText;
    bool bHasText = false;
    if (IsNumber(strArg)) {
      // A resource number: its text as the program shows it (a plain
      // resource text counts as found).
      const int nId = std::stoi(strArg);
      const auto raw = FindStringResource(nId);
      bHasText = raw.has_value();
      if (bHasText) {
        std::string strTranslated;
        const bool bKey = FindStringResourceByKey(*raw).has_value();
        bHasText = !bKey || (StringStore().LookupText(std::string(*raw), strTranslated) &&
                             !strTranslated.empty());
        LoadLocalisedString(strText, nId);
      }
    } else {
      std::string strTranslated;
      bHasText = StringStore().LookupText(strArg, strTranslated) && !strTranslated.empty();
      strText = LoadLocalisedString(strArg);
    }
    std::cout << ForTerminal(strText) << "\n";
    if (!bHasText) {
      std::cerr << "meshwright-cli strings: '" << strArg << "' has no text in language " << strLang
                << "\n";
      nStatus = kExitFileError;
    }
  }
  return nStatus;
}

const CCommandRegistrar kRegistrar({
    "strings",
    "strings [--lang eng|deu] KEY|NUMBER...",
    "Print the texts of string keys or string resource numbers from the string database, one "
    "per line (a missing text prints the key and exits with status 1).",
    {{"KEY|NUMBER", "A string key (IDS_...) or a string resource number.", "", true}},
    {},
    RunStrings,
});

}  // namespace
}  // namespace mw::cli
