#pragma once
// A small streaming JSON writer: the --json output of meshwright-cli and the
// GeoJSON export.
// Strings are UTF-8 (invalid sequences become U+FFFD); doubles are written
// in their shortest form that reads back exactly, with a decimal point in
// every locale; non-finite doubles are null.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mw {

// The string as a JSON string literal, quotes included.
std::string JsonQuote(std::string_view str);
// The number as JSON: its shortest exact form, or null when not finite.
std::string JsonNumber(double d);

class CJsonWriter {
 public:
  // nIndent 0 writes everything on one line; otherwise pretty-printed.
  explicit CJsonWriter(int nIndent = 2) : m_nIndent(nIndent) {}

  CJsonWriter& BeginObject();
  CJsonWriter& EndObject();
  CJsonWriter& BeginArray();
  CJsonWriter& EndArray();
  // The name of the next member of the enclosing object.
  CJsonWriter& Key(std::string_view strKey);

  CJsonWriter& String(std::string_view str);
  CJsonWriter& Number(double d);
  CJsonWriter& Int(int64_t n);
  CJsonWriter& UInt(uint64_t n);
  CJsonWriter& Bool(bool b);
  CJsonWriter& Null();

  // Key followed by a value.
  CJsonWriter& Member(std::string_view strKey, std::string_view str) {
    return Key(strKey).String(str);
  }
  CJsonWriter& Member(std::string_view strKey, const char* psz) { return Key(strKey).String(psz); }
  CJsonWriter& Member(std::string_view strKey, double d) { return Key(strKey).Number(d); }
  CJsonWriter& Member(std::string_view strKey, int32_t n) { return Key(strKey).Int(n); }
  CJsonWriter& Member(std::string_view strKey, int64_t n) { return Key(strKey).Int(n); }
  CJsonWriter& Member(std::string_view strKey, uint32_t n) { return Key(strKey).UInt(n); }
  CJsonWriter& Member(std::string_view strKey, uint64_t n) { return Key(strKey).UInt(n); }
  CJsonWriter& Member(std::string_view strKey, bool b) { return Key(strKey).Bool(b); }

  // The text written so far (complete once every object and array is ended).
  const std::string& Text() const { return m_strOut; }

 private:
  void BeforeValue();
  void Open(char c);
  void Close(char c);
  void NewLine();

  struct SLevel {
    bool bObject;
    bool bFirst;
  };
  std::string m_strOut;
  std::vector<SLevel> m_aLevels;
  int m_nIndent;
  bool m_bAfterKey = false;
};

}  // namespace mw
