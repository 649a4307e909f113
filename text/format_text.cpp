// printf-style formatting of database formats with typed arguments.
// Numbers come out as the "C" locale writes them whatever locale the process
// runs in: the same formats make file lines and machine output, and the
// texts say themselves where a number follows the planner's language.
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "model/number_text.h"
#include "text/string_store.h"

namespace mw {

namespace {

// The largest double has 309 digits before the point in fixed form, so 330 plus the precision
// leaves room for the point and an exponent. The precision must not be negative, since it is cast
// to size_t. A failed conversion gives an empty text.
std::string ToChars(double d, std::chars_format format, int nPrecision) {
  std::string out(330 + static_cast<size_t>(nPrecision), '\0');
  const auto r = std::to_chars(out.data(), out.data() + out.size(), d, format, nPrecision);
  out.resize(r.ec == std::errc() ? static_cast<size_t>(r.ptr - out.data()) : 0);
  return out;
}

// Drops the zeros at the end of the fraction, and the point when no fraction
// is left ("1.500" -> "1.5", "2.000e+05" -> "2e+05").
void StripTrailingZeros(std::string& s) {
  const size_t nPoint = s.find('.');
  // Without a point the zeros are part of the whole number: "100" must stay "100".
  if (nPoint == std::string::npos) return;
  // When there is no exponent, find gives npos and the minimum turns it into the end of the text.
  const size_t nExp = std::min(s.find('e'), s.size());
  size_t nEnd = nExp;
  while (nEnd > nPoint + 1 && s[nEnd - 1] == '0') --nEnd;
  if (nEnd == nPoint + 1) nEnd = nPoint;
  // Only the part between nEnd and the exponent goes. In "2.000e+05" nEnd falls from 5 to 2, then
  // to 1 to take the point along, which leaves "2e+05".
  s.erase(nEnd, nExp - nEnd);
}

// Changes a to z only and asks no locale, so the result is the same under a Turkish one.
char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// One floating-point conversion of printf ("f F e E g G", flags "-+ #0", a
// width and a precision, -1 for none) as the "C" locale writes it.
std::string FormatFloating(double d, char conv, std::string_view strFlags, int nWidth,
                           int nPrecision) {
  const bool bUpper = conv == 'F' || conv == 'E' || conv == 'G';
  const char lower = bUpper ? static_cast<char>(conv - 'A' + 'a') : conv;
  const bool bAlternate = strFlags.find('#') != std::string_view::npos;
  const int nDigits = nPrecision < 0 ? 6 : nPrecision;
  // The digits are made from the absolute value and the sign is added at the end, so that zero
  // padding can go between the two.
  const double a = std::fabs(d);
  std::string body;
  if (!std::isfinite(d)) {
    body = std::isnan(d) ? "nan" : "inf";
  } else if (lower == 'f') {
    body = ToChars(a, std::chars_format::fixed, nDigits);
    if (bAlternate && nDigits == 0) body += '.';
  } else if (lower == 'e') {
    body = ToChars(a, std::chars_format::scientific, nDigits);
    // The scientific form has one digit before the point, so the point belongs at index 1: "3e+00"
    // becomes "3.e+00".
    if (bAlternate && nDigits == 0) body.insert(1, ".");
  } else {
    // %g: P significant digits, in the fixed form when the exponent X of
    // the scientific form satisfies P > X >= -4.
    const int nSignificant = nDigits == 0 ? 1 : nDigits;
    // The exponent is taken from the rounded text, not from the value, because rounding can raise
    // it: 999999.5 at six digits becomes "1.00000e+06", so X is 6 and the result "1e+06".
    const std::string strScientific = ToChars(a, std::chars_format::scientific, nSignificant - 1);
    const int nExp = std::atoi(strScientific.c_str() + strScientific.find('e') + 1);
    // The fixed form needs P - 1 - X decimals to show P significant digits. 1234.5 with P = 6 has
    // X = 3, so two decimals give "1234.50", which is then stripped to "1234.5". The condition X <
    // P keeps this count from going negative.
    body = (nExp < nSignificant && nExp >= -4)
               ? ToChars(a, std::chars_format::fixed, nSignificant - 1 - nExp)
               : strScientific;
    if (!bAlternate) {
      StripTrailingZeros(body);
    } else if (body.find('.') == std::string::npos) {
      body.insert(std::min(body.find('e'), body.size()), ".");
    }
  }
  if (bUpper) {
    for (char& c : body) c = AsciiUpper(c);
  }
  // signbit also sees the sign of negative zero, which a comparison with 0 would miss. '+' wins
  // over the blank when both flags are given.
  const std::string strSign = std::signbit(d)                                ? "-"
                              : strFlags.find('+') != std::string_view::npos ? "+"
                              : strFlags.find(' ') != std::string_view::npos ? " "
                                                                             : "";
  const size_t nLength = strSign.size() + body.size();
  // The comparison comes before the subtraction, which would wrap around in size_t for a text
  // longer than the width. Such a text is never cut.
  const size_t nPad = nWidth > 0 && static_cast<size_t>(nWidth) > nLength
                          ? static_cast<size_t>(nWidth) - nLength
                          : 0;
  // Tested before '0', so '-' wins when both flags are given.
  if (strFlags.find('-') != std::string_view::npos) return strSign + body + std::string(nPad, ' ');
  // Zeros go after the sign: "%08.2f" of -3.14159 gives "-0003.14". Infinities and NaN are padded
  // with blanks instead.
  if (strFlags.find('0') != std::string_view::npos && std::isfinite(d)) {
    return strSign + std::string(nPad, '0') + body;
  }
  return std::string(nPad, ' ') + strSign + body;
}

}  // namespace

// A floating-point value loses its fraction towards zero (2.9 gives 2). A text gives its leading
// integer, or 0 when it does not start with one.
long long CFormatArg::AsInteger() const {
  if (const auto* n = std::get_if<long long>(&m_value)) return *n;
  if (const auto* d = std::get_if<double>(&m_value)) return static_cast<long long>(*d);
  return std::strtoll(std::get<std::string>(m_value).c_str(), nullptr, 10);
}

double CFormatArg::AsDouble() const {
  if (const auto* n = std::get_if<long long>(&m_value)) return static_cast<double>(*n);
  if (const auto* d = std::get_if<double>(&m_value)) return *d;
  return ParseLeadingNumber(std::get<std::string>(m_value));
}

// Floating-point values take the "%g" form with six significant digits, so 1234567.0 reads
// "1.23457e+06".
std::string CFormatArg::AsText() const {
  if (const auto* n = std::get_if<long long>(&m_value)) return std::to_string(*n);
  if (const auto* d = std::get_if<double>(&m_value)) return FormatFloating(*d, 'g', {}, 0, -1);
  return std::get<std::string>(m_value);
}

namespace {

// Formats one value with a printf conversion that this file built
// itself from checked parts, so the argument type always matches.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <class T>
std::string Printf(const std::string& strSpec, T value) {
  // The first call only measures; the second writes into a string of that size. The extra byte in
  // its limit is the string's own terminator.
  const int n = std::snprintf(nullptr, 0, strSpec.c_str(), value);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  std::snprintf(out.data(), out.size() + 1, strSpec.c_str(), value);
  return out;
}
#pragma GCC diagnostic pop

}  // namespace

std::string FormatText(std::string_view strFormat, const std::vector<CFormatArg>& aArgs) {
  std::string out;
  out.reserve(strFormat.size() + 16);
  // Counts the arguments taken in order. The positional "%1" form below does not move it.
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
    while (j < n && std::string_view("-+ #0").find(strFormat[j]) != std::string_view::npos) {
      strFlags += strFormat[j++];
    }
    std::string strWidth;
    if (j < n && strFormat[j] == '*') {
      ++j;
    } else {
      // At most three digits are taken, which keeps std::stoi below in range. With a fourth digit
      // the sequence is no known conversion and is copied as text.
      while (j < n && std::isdigit(static_cast<unsigned char>(strFormat[j])) &&
             strWidth.size() < 3) {
        strWidth += strFormat[j++];
      }
    }
    std::string strPrecision;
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
    const char conv = j < n ? strFormat[j] : '\0';
    const bool bKnown =
        conv != '\0' && std::string_view("diuxXocsfFeEgG").find(conv) != std::string_view::npos;
    if (!bKnown) {
      // "%1" … "%9" of framework prompts: the argument at that position.
      if (strFlags.empty() && strWidth.size() == 1 && strWidth[0] != '0' && !bPrecision &&
          strLength.empty()) {
        // "%1" is index 0. A conversion letter right after the digit makes it a width instead, as
        // in "%1d". A position without an argument adds nothing.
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
    // Moves on even when the arguments have run out, so later conversions find none either.
    ++nNextArg;
    i = j + 1;
    if (pArg == nullptr) continue;  // a missing argument gives nothing
    // The length modifier is left out here; each case appends the one that fits the type it casts
    // to, so the type snprintf reads matches the value passed.
    std::string strSpec = "%" + strFlags + strWidth + (bPrecision ? "." + strPrecision : "");
    switch (conv) {
      case 'd':
      case 'i': {
        const long long v = pArg->AsInteger();
        // The value is narrowed as printf does it: 300 with "%hhd" gives 44. Lengths other than
        // "hh", "h", "l" and none are written as long long.
        if (strLength == "hh")
          out += Printf(strSpec + "d", static_cast<int>(static_cast<signed char>(v)));
        else if (strLength == "h")
          out += Printf(strSpec + "d", static_cast<int>(static_cast<short>(v)));
        else if (strLength.empty())
          out += Printf(strSpec + "d", static_cast<int>(v));
        else if (strLength == "l")
          out += Printf(strSpec + "ld", static_cast<long>(v));
        else
          out += Printf(strSpec + "lld", v);
        break;
      }
      case 'u':
      case 'x':
      case 'X':
      case 'o': {
        // A negative value wraps to its unsigned counterpart before it is narrowed: -1 with "%x"
        // gives "ffffffff".
        const auto v = static_cast<unsigned long long>(pArg->AsInteger());
        const std::string strConv(1, conv);
        if (strLength == "hh")
          out += Printf(strSpec + strConv, static_cast<unsigned>(static_cast<unsigned char>(v)));
        else if (strLength == "h")
          out += Printf(strSpec + strConv, static_cast<unsigned>(static_cast<unsigned short>(v)));
        else if (strLength.empty())
          out += Printf(strSpec + strConv, static_cast<unsigned>(v));
        else if (strLength == "l")
          out += Printf(strSpec + "l" + strConv, static_cast<unsigned long>(v));
        else
          out += Printf(strSpec + "ll" + strConv, v);
        break;
      }
      // The argument counts as a character code: 65 gives "A".
      case 'c':
        out +=
            Printf(strSpec + "c", static_cast<int>(static_cast<unsigned char>(pArg->AsInteger())));
        break;
      case 's': {
        // The local string keeps the characters alive while Printf reads them. A precision counts
        // bytes, not characters.
        const std::string strValue = pArg->AsText();
        out += Printf(strSpec + "s", strValue.c_str());
        break;
      }
      // These do not go through snprintf, whose decimal point follows the C locale. "%.f" means
      // precision 0, while no point at all passes -1 and gives the default of six.
      default:  // f F e E g G
        out += FormatFloating(
            pArg->AsDouble(), conv, strFlags, strWidth.empty() ? 0 : std::stoi(strWidth),
            bPrecision ? (strPrecision.empty() ? 0 : std::stoi(strPrecision)) : -1);
        break;
    }
  }
  return out;
}

namespace {

// Replaces the first point only, so the text must hold a bare number: "1.5" becomes "1,5" in
// German and stays as it is in any other language.
std::string InLanguage(std::string strNeutral) {
  if (LanguageIdentifier(StringStore().LanguageCode()) == kLangIdGerman) {
    if (const size_t nPoint = strNeutral.find('.'); nPoint != std::string::npos)
      strNeutral[nPoint] = ',';
  }
  return strNeutral;
}

}  // namespace

// The store's language is asked on each call, so a text made before a language switch keeps its
// old separator.
std::string LocalisedNumber(double d) {
  return InLanguage(FormatNumber(d));
}

std::string LocalisedFixed(double d, int nDecimals) {
  return InLanguage(FormatFixed(d, nDecimals));
}

}  // namespace mw
