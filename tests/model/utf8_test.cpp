// The UTF-8 decoder every check and repair of text goes through: which
// sequences are valid, where a text cut short ends, and what replacement
// keeps.
#include "model/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace mw {
namespace {

struct SSequenceCase {
  std::string strBytes;
  size_t nAt;
  size_t nLength;  // 0: no valid sequence starts there
};

void PrintTo(const SSequenceCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.strBytes) << " at " << c.nAt;
}

class Utf8Sequence : public ::testing::TestWithParam<SSequenceCase> {};

TEST_P(Utf8Sequence, LengthOfTheValidSequenceAtAByte) {
  EXPECT_EQ(Utf8SequenceLength(GetParam().strBytes, GetParam().nAt), GetParam().nLength);
  // Every other byte of these texts is valid: the whole text is valid
  // exactly when the sequence in question is.
  EXPECT_EQ(IsValidUtf8(GetParam().strBytes), GetParam().nLength != 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Sequence,
    ::testing::Values(SSequenceCase{"A", 0, 1}, SSequenceCase{std::string(1, '\0'), 0, 1},
                      SSequenceCase{"\xC3\xBC", 0, 2}, SSequenceCase{"\xE2\x82\xAC", 0, 3},
                      SSequenceCase{"\xF0\x9F\x93\xA1", 0, 4},
                      // The edges of the ranges: U+0080, U+07FF, U+0800, U+FFFF, U+10000, U+10FFFF.
                      SSequenceCase{"\xC2\x80", 0, 2}, SSequenceCase{"\xDF\xBF", 0, 2},
                      SSequenceCase{"\xE0\xA0\x80", 0, 3}, SSequenceCase{"\xEF\xBF\xBF", 0, 3},
                      SSequenceCase{"\xF0\x90\x80\x80", 0, 4},
                      SSequenceCase{"\xF4\x8F\xBF\xBF", 0, 4},
                      // Overlong forms of "/" and of U+07FF / U+FFFF.
                      SSequenceCase{"\xC0\xAF", 0, 0}, SSequenceCase{"\xE0\x9F\xBF", 0, 0},
                      SSequenceCase{"\xF0\x8F\xBF\xBF", 0, 0},
                      // Surrogates, above U+10FFFF, bytes that never start a sequence.
                      SSequenceCase{"\xED\xA0\x80", 0, 0}, SSequenceCase{"\xED\xBF\xBF", 0, 0},
                      SSequenceCase{"\xF4\x90\x80\x80", 0, 0},
                      SSequenceCase{"\xF8\x88\x80\x80\x80", 0, 0}, SSequenceCase{"\xFF", 0, 0},
                      SSequenceCase{"\x80", 0, 0},
                      // Cut short by the next character or by the end of the text.
                      SSequenceCase{"\xE2\x82"
                                    "A",
                                    0, 0},
                      SSequenceCase{"ab\xC3", 2, 0}, SSequenceCase{"x\xF0\x9F\x93", 1, 0},
                      SSequenceCase{"x\xE2\x82\xAC", 1, 3}));

TEST(Utf8, ValidUtf8ReplacesEachByteThatStartsNoSequenceAndKeepsTheRest) {
  EXPECT_EQ(ValidUtf8("M\xC3\xBC"
                      "nchen"),
            "M\xC3\xBC"
            "nchen");
  EXPECT_EQ(ValidUtf8("a\xE2\x82"
                      "b\xED\xA0\x80\xC3"),
            "a\xEF\xBF\xBD\xEF\xBF\xBD"
            "b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_TRUE(IsValidUtf8(ValidUtf8("\xFF\xC0\xAF\xF4\x90\x80\x80")));
  EXPECT_TRUE(IsValidUtf8(""));
}

}  // namespace
}  // namespace mw
