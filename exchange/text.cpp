/*
 * Makes text fit for output by walking it once, byte by byte, and building a new string; the input
 * is never changed.
 */
#include "exchange/text.h"

#include <cstdio>

#include "model/utf8.h"

namespace mw {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

std::string XmlSafeText(std::string_view s) {
  std::string out;
  for (const char c : ValidUtf8(s)) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes of multi-byte characters are all 0x80 or above, so this test cannot split one.
    if (u < 0x20 && c != '\t' && c != '\n' && c != '\r') {
      out += kReplacement;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string TerminalText(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  char sz[8];
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7F) {
      std::snprintf(sz, sizeof sz, "\\x%02X", c);
      out += sz;
    } else if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(s[i + 1]) <= 0x9F) {
      std::snprintf(sz, sizeof sz, "\\u%04X", static_cast<unsigned char>(s[++i]));
      out += sz;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

}  // namespace mw
