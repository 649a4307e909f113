#include "shell/language_choice.h"

#include <cstdlib>
#include <string_view>

namespace mw {

namespace {

// The two languages the programs offer, by the start of a locale or
// language name ("de", "de_AT.UTF-8", "en_GB"); empty for any other.
std::string_view OfferedLanguage(std::string_view strName) {
  if (strName.substr(0, 2) == "de") return "deu";
  if (strName.substr(0, 2) == "en") return "eng";
  return {};
}

}  // namespace

std::string LanguageFromEnvironment(const EnvironmentLookup& lookup) {
  if (const char* pszList = lookup("LANGUAGE"); pszList != nullptr) {
    std::string_view list(pszList);
    while (!list.empty()) {
      const size_t nColon = list.find(':');
      const std::string_view entry = list.substr(0, nColon);
      if (const std::string_view code = OfferedLanguage(entry); !code.empty())
        return std::string(code);
      list = nColon == std::string_view::npos ? std::string_view() : list.substr(nColon + 1);
    }
  }
  for (const char* pszName : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* pszValue = lookup(pszName);
    if (pszValue == nullptr || *pszValue == '\0') continue;
    return OfferedLanguage(pszValue) == "deu" ? "deu" : "eng";
  }
  return "eng";
}

std::string LanguageFromEnvironment() {
  return LanguageFromEnvironment(
      [](const char* pszName) -> const char* { return std::getenv(pszName); });
}

}  // namespace mw
