#pragma once
// Numbers as text for files and machines: the same characters in every
// locale. Every writer of a file, a JSON document, a page message or the
// debug channel formats its numbers here, and every reader of a number from a
// file reads it here; nothing of the C library's or the C++ global locale
// takes part (no decimal comma, no digit grouping), so a German, Turkish or
// English system writes the same bytes. It lives in the lowest library
// because the project file reader and the text formatting of the string store
// need it as much as the exchange formats do.
#include <optional>
#include <string>
#include <string_view>

namespace mw {

// The shortest decimal text that reads back as the same double ("52.52",
// "1e+300", "-0"); "inf", "-inf" and "nan" for the values that are not finite.
std::string FormatNumber(double d);

// The double with exactly nDecimals digits after the point, rounded to
// nearest as "%.*f" of the "C" locale rounds ("52.5200000", "-0.50"); no
// point when nDecimals is 0. "inf", "-inf" and "nan" for the values that are
// not finite. A negative nDecimals counts as 0.
std::string FormatFixed(double d, int nDecimals);

// The whole text as a decimal number: an optional sign, digits with an
// optional point, an optional exponent, or "inf"/"nan". Blanks, a decimal
// comma, digit grouping, hexadecimal and trailing characters make it no number.
std::optional<double> ParseNumber(std::string_view s);

// The decimal number at the start of the text, read as far as it goes as the
// C library reads one in the "C" locale: leading blanks skipped, an optional
// sign, "1.01.0.36" gives 1.01; 0 when the text does not start with a number.
double ParseLeadingNumber(std::string_view s);

}  // namespace mw
