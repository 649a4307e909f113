/*
 * Checks that numbers are written and read in one pointed form, whatever decimal sign the locale
 * in force would use. Two tables of cases run under the locales in kUserLocales: one compares the
 * text of FormatNumber and FormatFixed, the other what ParseNumber and ParseLeadingNumber make of
 * a text. A further test joins the two directions by writing random doubles, parsing them back and
 * comparing bits.
 */
#include "model/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "user_locale.h"

namespace mw {
namespace {

using test::CUserLocale;
using test::kUserLocales;

constexpr double kInf = std::numeric_limits<double>::infinity();

struct SFormatCase {
  double d;
  std::string strShortest;
  int nDecimals;
  std::string strFixed;
};

class FormatNumberTest : public ::testing::TestWithParam<SFormatCase> {};

TEST_P(FormatNumberTest, WritesThePointedFormInEveryLocale) {
  const SFormatCase& c = GetParam();
  for (const char* pszLocale : kUserLocales) {
    CUserLocale locale(pszLocale);
    // GTEST_SKIP returns from the test body, so locales after a missing one are not tried in that
    // run.
    if (!locale.Ok()) GTEST_SKIP() << pszLocale << " is not installed";
    EXPECT_EQ(FormatNumber(c.d), c.strShortest) << pszLocale;
    EXPECT_EQ(FormatFixed(c.d, c.nDecimals), c.strFixed) << pszLocale;
  }
}

// The double nearest 0.1 is about 0.1000000000000000055, hence the final 1 at 17 decimals.
// Negative zero keeps its sign but NaN loses it, and a negative count of decimals works like 0:
// 7.25 with -2 gives "7".
INSTANTIATE_TEST_SUITE_P(
    Values, FormatNumberTest,
    ::testing::Values(SFormatCase{52.52, "52.52", 7, "52.5200000"},
                      SFormatCase{-13.4049, "-13.4049", 2, "-13.40"},
                      SFormatCase{0.1, "0.1", 17, "0.10000000000000001"},
                      SFormatCase{100.0, "100", 0, "100"},
                      SFormatCase{1234567.5, "1234567.5", 1, "1234567.5"},  // no digit grouping
                      SFormatCase{1e22, "1e+22", 0, "1" + std::string(22, '0')},
                      SFormatCase{1e-7, "1e-07", 3, "0.000"}, SFormatCase{-0.0, "-0", 2, "-0.00"},
                      SFormatCase{0.125, "0.125", 2, "0.12"},  // to nearest, ties to even as printf
                      SFormatCase{2.5, "2.5", 0, "2"},
                      SFormatCase{-1.0 / 3, "-0.3333333333333333", 5, "-0.33333"},
                      SFormatCase{kInf, "inf", 3, "inf"}, SFormatCase{-kInf, "-inf", 3, "-inf"},
                      SFormatCase{std::nan(""), "nan", 3, "nan"},
                      SFormatCase{-std::nan(""), "nan", 1, "nan"},
                      SFormatCase{7.25, "7.25", -2, "7"}));

// Fixed decimals agree with "%.*f" of the C locale and the shortest text reads
// back as the same double, over doubles of every magnitude.
TEST(FormatNumber, AgreesWithTheCLocalesPrintfAndReadsBackExactly) {
  // The fixed seed repeats the same sequence, so a failing value can be met again.
  std::mt19937_64 random(20261230);
  std::uniform_int_distribution<int> decimals(0, 12);
  for (int k = 0; k < 20000; ++k) {
    uint64_t nBits = random();
    double d = 0.0;
    // Random bits spread the exponents evenly, which a uniform range of values would not;
    // infinities and NaNs are skipped below.
    std::memcpy(&d, &nBits, sizeof d);
    if (!std::isfinite(d)) continue;
    const std::optional<double> back = ParseNumber(FormatNumber(d));
    ASSERT_TRUE(back.has_value()) << FormatNumber(d);
    // Comparing bytes tells -0.0 from 0.0, which == does not.
    EXPECT_EQ(std::memcmp(&*back, &d, sizeof d), 0) << FormatNumber(d);
    const int n = decimals(random);
    // The largest double has 309 digits before the point; sign, point, 12 decimals and the end
    // mark bring that to 324.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", n, d);
    EXPECT_EQ(FormatFixed(d, n), buf);
  }
}

struct SParseCase {
  std::string strText;
  std::optional<double> whole;  // ParseNumber
  double dLeading;              // ParseLeadingNumber
};

class ParseNumberTest : public ::testing::TestWithParam<SParseCase> {};

TEST_P(ParseNumberTest, ReadsThePointedFormInEveryLocale) {
  const SParseCase& c = GetParam();
  for (const char* pszLocale : kUserLocales) {
    CUserLocale locale(pszLocale);
    if (!locale.Ok()) GTEST_SKIP() << pszLocale << " is not installed";
    const std::optional<double> d = ParseNumber(c.strText);
    // This must stop the test on a mismatch, because *d is read below.
    ASSERT_EQ(d.has_value(), c.whole.has_value()) << pszLocale;
    if (c.whole) {
      EXPECT_EQ(*d, *c.whole) << pszLocale;
      EXPECT_EQ(std::signbit(*d), std::signbit(*c.whole)) << pszLocale;
    }
    EXPECT_EQ(ParseLeadingNumber(c.strText), c.dLeading) << pszLocale;
  }
}

// Overflow and underflow are results, not refusals: "1e400" is infinity and "1e-400" zero. Only
// the leading reader skips blanks, and it stops at the first character that does not fit, so
// "0x10" gives the 0 before the x.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseNumberTest,
    ::testing::Values(
        SParseCase{"52.52", 52.52, 52.52}, SParseCase{"+8.5", 8.5, 8.5},
        SParseCase{"-0", -0.0, -0.0}, SParseCase{"1e3", 1000.0, 1000.0}, SParseCase{".5", 0.5, 0.5},
        SParseCase{"5.", 5.0, 5.0}, SParseCase{"inf", kInf, kInf}, SParseCase{"-inf", -kInf, -kInf},
        SParseCase{"1e400", kInf, kInf}, SParseCase{"-1e400", -kInf, -kInf},
        SParseCase{"1e-400", 0.0, 0.0},
        // A decimal comma is no point: the reader of a field decides whether to allow it.
        SParseCase{"52,52", std::nullopt, 52.0}, SParseCase{"1.01.0.36", std::nullopt, 1.01},
        SParseCase{" 7", std::nullopt, 7.0}, SParseCase{"\t-2.5x", std::nullopt, -2.5},
        SParseCase{"7 ", std::nullopt, 7.0}, SParseCase{"", std::nullopt, 0.0},
        SParseCase{"+", std::nullopt, 0.0}, SParseCase{"+-1", std::nullopt, 0.0},
        SParseCase{"--1", std::nullopt, 0.0}, SParseCase{"0x10", std::nullopt, 0.0},
        SParseCase{"1.234.567", std::nullopt, 1.234}, SParseCase{"abc", std::nullopt, 0.0}));

// NaN is unequal to itself, so it could not pass the EXPECT_EQ of the table above.
TEST(ParseNumber, NotANumberIsANumberThatIsNotFinite) {
  const std::optional<double> d = ParseNumber("nan");
  ASSERT_TRUE(d.has_value());
  EXPECT_TRUE(std::isnan(*d));
}

}  // namespace
}  // namespace mw
