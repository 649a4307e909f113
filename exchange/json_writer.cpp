/*
 * Builds JSON text by appending to one string, so nothing already written is revisited. Each
 * value, key and opening bracket first goes through BeforeValue, which uses the stack of open
 * levels and the after-key flag to decide on a comma and a line break. Callers supply the
 * structure: a Key before each object member's value, and an End call matching each Begin.
 */
#include "exchange/json_writer.h"

#include <cmath>
#include <cstdio>

#include "model/number_text.h"
#include "model/utf8.h"

namespace mw {

std::string JsonQuote(std::string_view str) {
  std::string out;
  out.reserve(str.size() + 2);
  out.push_back('"');
  for (size_t i = 0; i < str.size();) {
    auto c = static_cast<unsigned char>(str[i]);
    switch (c) {
      case '"':
        out += "\\\"";
        ++i;
        continue;
      case '\\':
        out += "\\\\";
        ++i;
        continue;
      case '\b':
        out += "\\b";
        ++i;
        continue;
      case '\f':
        out += "\\f";
        ++i;
        continue;
      case '\n':
        out += "\\n";
        ++i;
        continue;
      case '\r':
        out += "\\r";
        ++i;
        continue;
      case '\t':
        out += "\\t";
        ++i;
        continue;
      default:
        break;
    }
    if (c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
      ++i;
      continue;
    }
    const size_t n = Utf8SequenceLength(str, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";  // U+FFFD for a byte that starts no valid sequence
      ++i;
    } else {
      out.append(str.substr(i, n));
      i += n;
    }
  }
  out.push_back('"');
  return out;
}

std::string JsonNumber(double d) {
  if (!std::isfinite(d)) return "null";
  return FormatNumber(d);
}

// Indents by the current depth, so callers must push or pop the level first: two open levels at
// indent 2 give four spaces.
void CJsonWriter::NewLine() {
  if (m_nIndent <= 0) return;
  m_strOut.push_back('\n');
  m_strOut.append(m_aLevels.size() * static_cast<size_t>(m_nIndent), ' ');
}

// A value after a key gets no separator, because Key already wrote the comma and line break for
// the whole member. A top-level value gets none either.
void CJsonWriter::BeforeValue() {
  if (m_bAfterKey) {
    m_bAfterKey = false;
    return;
  }
  if (m_aLevels.empty()) return;
  SLevel& level = m_aLevels.back();
  if (!level.bFirst) m_strOut.push_back(',');
  level.bFirst = false;
  NewLine();
}

CJsonWriter& CJsonWriter::Key(std::string_view strKey) {
  BeforeValue();
  m_strOut += JsonQuote(strKey);
  m_strOut += m_nIndent > 0 ? ": " : ":";
  m_bAfterKey = true;
  return *this;
}

void CJsonWriter::Open(char c) {
  BeforeValue();
  m_strOut.push_back(c);
  // Pushed only after BeforeValue, so the comma before the bracket is decided by the parent level.
  m_aLevels.push_back(SLevel{c == '{', true});
}

void CJsonWriter::Close(char c) {
  // Read before the pop discards it; an empty container then closes on the same line, as {} or [].
  bool bEmpty = m_aLevels.empty() || m_aLevels.back().bFirst;
  if (!m_aLevels.empty()) m_aLevels.pop_back();
  if (!bEmpty) NewLine();
  m_strOut.push_back(c);
}

CJsonWriter& CJsonWriter::BeginObject() {
  Open('{');
  return *this;
}
CJsonWriter& CJsonWriter::EndObject() {
  Close('}');
  return *this;
}
CJsonWriter& CJsonWriter::BeginArray() {
  Open('[');
  return *this;
}
CJsonWriter& CJsonWriter::EndArray() {
  Close(']');
  return *this;
}

CJsonWriter& CJsonWriter::String(std::string_view str) {
  BeforeValue();
  m_strOut += JsonQuote(str);
  return *this;
}

CJsonWriter& CJsonWriter::Number(double d) {
  BeforeValue();
  m_strOut += JsonNumber(d);
  return *this;
}

CJsonWriter& CJsonWriter::Int(int64_t n) {
  BeforeValue();
  m_strOut += std::to_string(n);
  return *this;
}

CJsonWriter& CJsonWriter::UInt(uint64_t n) {
  BeforeValue();
  m_strOut += std::to_string(n);
  return *this;
}

CJsonWriter& CJsonWriter::Bool(bool b) {
  BeforeValue();
  m_strOut += b ? "true" : "false";
  return *this;
}

CJsonWriter& CJsonWriter::Null() {
  BeforeValue();
  m_strOut += "null";
  return *this;
}

}  // namespace mw
