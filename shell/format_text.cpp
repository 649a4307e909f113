// printf-style formatting of database formats with typed arguments.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "shell/string_store.h"

namespace mw {

// A double is cut toward zero (2.9 gives 2, -2.9 gives -2). A text gives its leading number, so
// "12 km" is 12 and "abc" is 0.
long long CFormatArg::AsInteger() const {
  if (const auto* n = std::get_if<long long>(&m_value)) return *n;
  if (const auto* d = std::get_if<double>(&m_value)) return static_cast<long long>(*d);
  return std::strtoll(std::get<std::string>(m_value).c_str(), nullptr, 10);
}

// Integers beyond 2^53 may be rounded here, as a double cannot hold them all. A text without a
// leading number gives 0.
double CFormatArg::AsDouble() const {
  if (const auto* n = std::get_if<long long>(&m_value)) return static_cast<double>(*n);
  if (const auto* d = std::get_if<double>(&m_value)) return *d;
  return std::strtod(std::get<std::string>(m_value).c_str(), nullptr);
}

std::string CFormatArg::AsText() const {
  if (const auto* n = std::get_if<long long>(&m_value)) return std::to_string(*n);
  if (const auto* d = std::get_if<double>(&m_value)) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", *d);
    return buf;
  }
  return std::get<std::string>(m_value);
}

namespace {

// Formats one value with a printf conversion that this file built
// itself from checked parts, so the argument type always matches.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <class T>
std::string Printf(const std::string& strSpec, T value) {
  // The first pass only measures, so a result of any length fits. An error or an empty result,
  // such as "%s" with "", ends here.
  const int n = std::snprintf(nullptr, 0, strSpec.c_str(), value);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  // The extra byte is for the terminator, which lands on the one the string already keeps past its
  // end.
  std::snprintf(out.data(), out.size() + 1, strSpec.c_str(), value);
  return out;
}
#pragma GCC diagnostic pop

}  // namespace

// Scans once from left to right and rebuilds each conversion from its parsed parts before it
// reaches printf. Typed conversions take arguments in order through nNextArg; "%1" to "%9" pick by
// position and leave that counter alone.
std::string FormatText(std::string_view strFormat, const std::vector<CFormatArg>& aArgs) {
  std::string out;
  out.reserve(strFormat.size() + 16);
  size_t nNextArg = 0;
  const size_t n = strFormat.size();
  size_t i = 0;
  while (i < n) {
    const char c = strFormat[i];
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < n && strFormat[i + 1] == '%') {
      out += '%';
      i += 2;
      continue;
    }
    // Parse "%[flags][width][.precision][length]conversion".
    size_t j = i + 1;
    std::string strFlags;
    // A space counts as a flag, so running text needs "%%": the "% o" in "50% of" is read as an
    // octal conversion.
    while (j < n && std::string_view("-+ #0").find(strFormat[j]) != std::string_view::npos) {
      strFlags += strFormat[j++];
    }
    std::string strWidth;
    if (j < n && strFormat[j] == '*') {
      ++j;
    } else {
      // Three digits at most, which keeps padding below 1000 characters. In "%1234d" the fourth
      // digit then stands where the conversion should be, and the sequence is copied as text.
      while (j < n && std::isdigit(static_cast<unsigned char>(strFormat[j])) && strWidth.size() < 3) {
        strWidth += strFormat[j++];
      }
    }
    std::string strPrecision;
    // Kept apart from the digits because a lone "." is also a precision: "%.f" means no decimals,
    // unlike "%f".
    bool bPrecision = false;
    if (j < n && strFormat[j] == '.') {
      bPrecision = true;
      ++j;
      if (j < n && strFormat[j] == '*') {
        ++j;
      } else {
        while (j < n && std::isdigit(static_cast<unsigned char>(strFormat[j])) &&
               strPrecision.size() < 3) {
          strPrecision += strFormat[j++];
        }
      }
    }
    std::string strLength;
    while (j < n && std::string_view("hlzjtL").find(strFormat[j]) != std::string_view::npos &&
           strLength.size() < 2) {
      strLength += strFormat[j++];
    }
    // A format that ends too early gives '\0', which is never a known conversion, so "%5" at the
    // very end still counts as a position.
    const char conv = j < n ? strFormat[j] : '\0';
    const bool bKnown = conv != '\0' && std::string_view("diuxXocsfFeEgG").find(conv) != std::string_view::npos;
    if (!bKnown) {
      // "%1" … "%9" of framework prompts: the argument at that position.
      if (strFlags.empty() && strWidth.size() == 1 && strWidth[0] != '0' && !bPrecision &&
          strLength.empty()) {
        // "%1" maps to index 0. With two arguments "%3" adds nothing, but its two characters are
        // still consumed.
        const size_t nPos = static_cast<size_t>(strWidth[0] - '1');
        if (nPos < aArgs.size()) out += aArgs[nPos].AsText();
        i += 2;
        continue;
      }
      out += '%';  // not a conversion: copied as it stands
      ++i;
      continue;
    }
    const CFormatArg* pArg = nNextArg < aArgs.size() ? &aArgs[nNextArg] : nullptr;
    // Counts even when the argument is missing, so later conversions come out empty too instead of
    // reusing one.
    ++nNextArg;
    i = j + 1;
    if (pArg == nullptr) continue;  // a missing argument gives nothing
    // The length modifier is left out here; each case below adds the one that fits the type it
    // passes.
    std::string strSpec = "%" + strFlags + strWidth + (bPrecision ? "." + strPrecision : "");
    switch (conv) {
      case 'd':
      case 'i': {
        // The value is narrowed to the size the format names, as printf would do: 300 under "%hhd"
        // prints 44. Lengths other than "hh", "h", "l" or none are printed as long long.
        const long long v = pArg->AsInteger();
        if (strLength == "hh") out += Printf(strSpec + "d", static_cast<int>(static_cast<signed char>(v)));
        else if (strLength == "h") out += Printf(strSpec + "d", static_cast<int>(static_cast<short>(v)));
        else if (strLength.empty()) out += Printf(strSpec + "d", static_cast<int>(v));
        else if (strLength == "l") out += Printf(strSpec + "ld", static_cast<long>(v));
        else out += Printf(strSpec + "lld", v);
        break;
      }
      case 'u':
      case 'x':
      case 'X':
      case 'o': {
        // Negative values wrap to the unsigned range before narrowing, so -1 under "%x" prints
        // ffffffff and under "%hhx" ff.
        const auto v = static_cast<unsigned long long>(pArg->AsInteger());
        const std::string strConv(1, conv);
        if (strLength == "hh") out += Printf(strSpec + strConv, static_cast<unsigned>(static_cast<unsigned char>(v)));
        else if (strLength == "h") out += Printf(strSpec + strConv, static_cast<unsigned>(static_cast<unsigned short>(v)));
        else if (strLength.empty()) out += Printf(strSpec + strConv, static_cast<unsigned>(v));
        else if (strLength == "l") out += Printf(strSpec + "l" + strConv, static_cast<unsigned long>(v));
        else out += Printf(strSpec + "ll" + strConv, v);
        break;
      }
      case 'c':
        // The argument is a character code, 65 for "A"; a text argument is first read as a number.
        out += Printf(strSpec + "c", static_cast<int>(static_cast<unsigned char>(pArg->AsInteger())));
        break;
      case 's': {
        const std::string strValue = pArg->AsText();
        out += Printf(strSpec + "s", strValue.c_str());
        break;
      }
      default:  // f F e E g G
        // A length modifier is ignored here: "%Lf" is run as "%f", because the value passed is a
        // double.
        out += Printf(strSpec + conv, pArg->AsDouble());
        break;
    }
  }
  return out;
}

}  // namespace mw
