#pragma once
// Text helpers of the exchange formats: every export is UTF-8.
#include <string>
#include <string_view>

namespace mw {

// Whether the text is valid UTF-8 (no overlong forms, surrogates or code
// points above U+10FFFF).
bool IsValidUtf8(std::string_view s);
// The text with every invalid UTF-8 sequence replaced by U+FFFD.
std::string ValidUtf8(std::string_view s);
// The text as XML 1.0 may hold it: valid UTF-8, and the control characters
// that XML cannot carry at all (below U+0020 except tab, line feed and
// carriage return) replaced by U+FFFD.
std::string XmlSafeText(std::string_view s);

}  // namespace mw
