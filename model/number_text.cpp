#include "model/number_text.h"

#include <locale.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <system_error>
#include <utility>

namespace mw {

namespace {

std::string NonFiniteText(double d) {
  if (std::isnan(d)) return "nan";
  return d > 0 ? "inf" : "-inf";
}

// A number too large or too small for a double, as the C library reads it:
// +-infinity, or zero. strtod_l with the "C" locale tells the two apart; it
// never sees the user's locale.
double OutOfRangeValue(std::string_view strNumber) {
  static const locale_t s_cLocale = ::newlocale(LC_ALL_MASK, "C", locale_t{});
  const std::string str(strNumber);
  return s_cLocale == locale_t{} ? 0.0 : ::strtod_l(str.c_str(), nullptr, s_cLocale);
}

// The number at the start of s (no sign before it but an optional '-'), and
// how many characters it took; nothing when s does not start with one.
std::optional<std::pair<double, size_t>> ReadNumber(std::string_view s) {
  double d = 0.0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), d, std::chars_format::general);
  const auto nUsed = static_cast<size_t>(r.ptr - s.data());
  if (r.ec == std::errc::result_out_of_range)
    return std::pair{OutOfRangeValue(s.substr(0, nUsed)), nUsed};
  if (r.ec != std::errc()) return std::nullopt;
  return std::pair{d, nUsed};
}

}  // namespace

std::string FormatNumber(double d) {
  if (!std::isfinite(d)) return NonFiniteText(d);
  char buf[32];  // the longest shortest form, "-2.2250738585072014e-308", has 24
  const auto r = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, r.ptr);
}

std::string FormatFixed(double d, int nDecimals) {
  if (!std::isfinite(d)) return NonFiniteText(d);
  if (nDecimals < 0) nDecimals = 0;
  // The largest double has 309 digits before the point.
  std::string out(320 + static_cast<size_t>(nDecimals), '\0');
  const auto r =
      std::to_chars(out.data(), out.data() + out.size(), d, std::chars_format::fixed, nDecimals);
  out.resize(r.ec == std::errc() ? static_cast<size_t>(r.ptr - out.data()) : 0);
  return out;
}

std::optional<double> ParseNumber(std::string_view s) {
  const bool bPlus = !s.empty() && s.front() == '+';
  if (bPlus) s.remove_prefix(1);
  if (s.empty() || (bPlus && s.front() == '-')) return std::nullopt;
  const auto number = ReadNumber(s);
  if (!number || number->second != s.size()) return std::nullopt;
  return number->first;
}

double ParseLeadingNumber(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || (s.front() >= '\t' && s.front() <= '\r')))
    s.remove_prefix(1);
  const bool bPlus = !s.empty() && s.front() == '+';
  if (bPlus) s.remove_prefix(1);
  if (s.empty() || (bPlus && s.front() == '-')) return 0.0;
  const auto number = ReadNumber(s);
  return number ? number->first : 0.0;
}

}  // namespace mw
