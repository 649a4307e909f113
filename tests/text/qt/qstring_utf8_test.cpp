// The std::string <-> QString bridge: UTF-8 of one to four bytes, embedded
// NUL, and what becomes of bytes that are not UTF-8 (file names included).
#include "text/qt/qstring_utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace mw {
namespace {

struct SRoundTrip {
  std::string strUtf8;
  QString strQt;
};

void PrintTo(const SRoundTrip& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.strUtf8);
}

class QStringUtf8RoundTrip : public ::testing::TestWithParam<SRoundTrip> {};

TEST_P(QStringUtf8RoundTrip, ValidUtf8KeepsEveryCharacterBothWays) {
  EXPECT_EQ(ToQ(GetParam().strUtf8), GetParam().strQt);
  EXPECT_EQ(FromQ(GetParam().strQt), GetParam().strUtf8);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QStringUtf8RoundTrip,
    ::testing::Values(SRoundTrip{"", QString()}, SRoundTrip{"Node_#1", QStringLiteral("Node_#1")},
                      SRoundTrip{"M\xC3\xBC"
                                 "nchen Stra\xC3\x9F"
                                 "e",
                                 QString::fromUtf16(u"M\u00FCnchen Stra\u00DFe")},
                      SRoundTrip{"\xE2\x82\xAC 5", QString::fromUtf16(u"\u20AC 5")},
                      // Outside the basic plane: one character, two UTF-16 units.
                      SRoundTrip{"\xF0\x9F\x93\xA1", QString::fromUtf16(u"\U0001F4E1")},
                      SRoundTrip{std::string("a\0b", 3), QString::fromUtf16(u"a\0b", 3)}));

struct SInvalid {
  std::string strBytes;
  QString strQt;
};

void PrintTo(const SInvalid& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.strBytes);
}

class QStringUtf8Invalid : public ::testing::TestWithParam<SInvalid> {};

TEST_P(QStringUtf8Invalid, EachByteOutsideValidUtf8BecomesOneReplacementCharacter) {
  EXPECT_EQ(ToQ(GetParam().strBytes), GetParam().strQt);
}

INSTANTIATE_TEST_SUITE_P(Cases, QStringUtf8Invalid,
                         ::testing::Values(SInvalid{"a\xFF"
                                                    "b",
                                                    QString::fromUtf16(u"a\uFFFDb")},
                                           // A sequence cut short, and one cut off by the end.
                                           SInvalid{"\xE2\x82"
                                                    "A",
                                                    QString::fromUtf16(u"\uFFFD\uFFFDA")},
                                           SInvalid{"x\xC3", QString::fromUtf16(u"x\uFFFD")},
                                           // An overlong form of "/" is no slash.
                                           SInvalid{"\xC0\xAF",
                                                    QString::fromUtf16(u"\uFFFD\uFFFD")}));

TEST(QStringUtf8, AFileNameThatIsNotUtf8ComesBackWithTheReplacementCharacter) {
  // Qt cannot hold such a name: the file opened through Qt is another one.
  EXPECT_EQ(FromQ(ToQ("/tmp/a\xE9.pdf")),
            "/tmp/a\xEF\xBF\xBD"
            ".pdf");
}

TEST(QStringUtf8, ALoneSurrogateIsWrittenAsAQuestionMark) {
  EXPECT_EQ(FromQ(QString(QChar(0xD800)) + QStringLiteral("z")), "?z");
}

}  // namespace
}  // namespace mw
