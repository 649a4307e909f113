#pragma once
// Text helpers of the exchange formats: every export is UTF-8 (checked and
// repaired through model/utf8.h).
#include <string>
#include <string_view>

namespace mw {

// The text as XML 1.0 may hold it: valid UTF-8, and the control characters
// that XML cannot carry at all (below U+0020 except tab, line feed and
// carriage return) replaced by U+FFFD.
std::string XmlSafeText(std::string_view s);
// The text as a terminal may print it: every control character (C0, DEL
// and the C1 characters U+0080..U+009F, on which terminals act) written as
// "\xHH" (C0, DEL) or "\u00HH" (C1); other text, also a backslash, as it is.
// For names from files written before control characters were refused.
std::string TerminalText(std::string_view s);

}  // namespace mw
