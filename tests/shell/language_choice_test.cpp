// The start-up language of both programs from the environment.
#include "shell/language_choice.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace mw {
namespace {

// Each case feeds a made-up set of environment variables through a lookup function to
// LanguageFromEnvironment and compares the language code it returns, so the process's real
// environment plays no part. A variable missing from the map counts as unset, while one mapped to
// "" is set but empty.
struct SEnvCase {
  const char* pszName;
  std::map<std::string, std::string> env;
  const char* pszLanguage;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SEnvCase; a failing case then prints its name.
void PrintTo(const SEnvCase& c, std::ostream* os) {
  *os << c.pszName;
}

class LanguageChoiceTest : public ::testing::TestWithParam<SEnvCase> {};

TEST_P(LanguageChoiceTest, FollowsThePosixOrderOfTheVariables) {
  const auto& env = GetParam().env;
  const std::string strLanguage =
      LanguageFromEnvironment([&env](const char* pszName) -> const char* {
        // The returned pointer refers into the parameter's own map, which outlives the call; a
        // copied string would leave it dangling.
        const auto it = env.find(pszName);
        return it == env.end() ? nullptr : it->second.c_str();
      });
  EXPECT_EQ(strLanguage, GetParam().pszLanguage);
}

// LANGUAGE is tried first, then LC_ALL, LC_MESSAGES and LANG. "fr:it:de_CH" skips two entries and
// gives "deu"; "fr:it" falls through to LANG. LC_ALL=C, however, settles on "eng" despite a German
// LANG.
INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageChoiceTest,
    ::testing::Values(
        SEnvCase{"NothingSet", {}, "eng"}, SEnvCase{"LangGerman", {{"LANG", "de_DE.UTF-8"}}, "deu"},
        SEnvCase{"LangAustrian", {{"LANG", "de_AT"}}, "deu"},
        SEnvCase{"LangOtherLanguage", {{"LANG", "fr_FR.UTF-8"}}, "eng"},
        SEnvCase{"LcAllWinsOverLang", {{"LC_ALL", "de_DE.UTF-8"}, {"LANG", "en_US.UTF-8"}}, "deu"},
        SEnvCase{"LcAllCWinsOverGermanLang", {{"LC_ALL", "C"}, {"LANG", "de_DE.UTF-8"}}, "eng"},
        SEnvCase{
            "LcMessagesWinsOverLang", {{"LC_MESSAGES", "de_DE.UTF-8"}, {"LANG", "C.UTF-8"}}, "deu"},
        SEnvCase{"LcAllWinsOverLcMessages",
                 {{"LC_ALL", "en_GB.UTF-8"}, {"LC_MESSAGES", "de_DE"}},
                 "eng"},
        SEnvCase{"EmptyLcAllIsPassedOver", {{"LC_ALL", ""}, {"LANG", "de_DE.UTF-8"}}, "deu"},
        SEnvCase{"LanguageWinsOverLcAll", {{"LANGUAGE", "de"}, {"LC_ALL", "en_US.UTF-8"}}, "deu"},
        SEnvCase{"LanguageEnglishWinsOverGermanLocale",
                 {{"LANGUAGE", "en_GB:de"}, {"LANG", "de_DE.UTF-8"}},
                 "eng"},
        SEnvCase{"LanguageListSkipsUnofferedEntries",
                 {{"LANGUAGE", "fr:it:de_CH"}, {"LANG", "C"}},
                 "deu"},
        SEnvCase{
            "LanguageWithoutOfferedEntry", {{"LANGUAGE", "fr:it"}, {"LANG", "de_DE.UTF-8"}}, "deu"},
        SEnvCase{"EmptyLanguage", {{"LANGUAGE", ""}, {"LC_MESSAGES", "de_DE"}}, "deu"},
        SEnvCase{"LanguageEmptyEntries", {{"LANGUAGE", "::de"}}, "deu"}));

}  // namespace
}  // namespace mw
