#pragma once
// The one UTF-8 decoder of the system. Text is UTF-8 in memory; what comes
// from files, the command line or foreign projects may not be, and every
// check or replacement of such text goes through these functions, so that
// all formats agree on what is valid.
#include <string>
#include <string_view>

namespace mw {

// Length of the valid UTF-8 sequence that starts at s[i] (i < s.size()),
// or 0 when none starts there: overlong forms, surrogates, code points above
// U+10FFFF and sequences cut short by the end of the text are invalid.
// Whoever replaces invalid text replaces each such byte on its own.
size_t Utf8SequenceLength(std::string_view s, size_t i);
// Whether the text is valid UTF-8 (no overlong forms, surrogates or code
// points above U+10FFFF).
bool IsValidUtf8(std::string_view s);
// The text with every byte that starts no valid sequence replaced by U+FFFD.
std::string ValidUtf8(std::string_view s);

}  // namespace mw
