#pragma once
// Text helpers of the exchange formats: every export is UTF-8.
#include <string>
#include <string_view>

namespace mw {

// Length of the valid UTF-8 sequence that starts at s[i] (i < s.size()),
// or 0 when none starts there: overlong forms, surrogates, code points above
// U+10FFFF and sequences cut short by the end of the text are invalid.
size_t Utf8SequenceLength(std::string_view s, size_t i);
// Whether the text is valid UTF-8 (no overlong forms, surrogates or code
// points above U+10FFFF).
bool IsValidUtf8(std::string_view s);
// The text with every invalid UTF-8 sequence replaced by U+FFFD.
std::string ValidUtf8(std::string_view s);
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
