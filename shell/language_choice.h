#pragma once
// The language both programs start in when nothing else chooses it: the
// message language of the environment, by the order POSIX systems give the
// variables (no Qt, so the command line uses the same rule).
#include <functional>
#include <string>

namespace mw {

// Looks up an environment variable; nullptr when it is not set.
using EnvironmentLookup = std::function<const char*(const char*)>;

// "deu" or "eng". LANGUAGE comes first: a colon-separated list of
// preferences in which the first German ("de...") or English ("en...")
// entry decides; entries of other languages are passed over. Without one,
// the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty
// decides: German for a value starting with "de", English for any other
// (C, POSIX, en_US.UTF-8, fr_FR). Nothing set: English.
std::string LanguageFromEnvironment(const EnvironmentLookup& lookup);
// The same over the process's environment.
std::string LanguageFromEnvironment();

}  // namespace mw
