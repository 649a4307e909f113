// The archive's byte layout: primitives, the string and count forms, object
// references, text conversion, and its errors on bad input.
#include "model/archive.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "model/network.h"

namespace mw {
namespace {

using Bytes = std::vector<uint8_t>;

// Joins the pieces in the order given, so an expected stream can mix literal tag bytes with
// records stored separately.
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// Gives the characters alone, without length or terminator; the caller writes the length bytes in
// front, such as 0x0C, 0x00 for the 12 letters of CNetworkNode.
Bytes Text(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

// Runs f on a storing archive over a local buffer. There is no Flush here, so the tests rely on
// the bytes being in the buffer by the time f returns.
template <typename F>
Bytes Store(F f) {
  Bytes out;
  CArchive ar(out);
  f(ar);
  return out;
}

// Reads with f and expects the failure cause.
template <typename F>
void ExpectLoadError(const Bytes& bytes, CArchiveException::ECause eCause, F f) {
  // The braces matter: with round brackets this line would declare a function with a parameter
  // named bytes.
  CArchive ar{std::span<const uint8_t>(bytes)};
  try {
    f(ar);
    // Reached only when f returns without throwing. An exception of another type is not caught
    // here and fails the test through the framework.
    ADD_FAILURE() << "no archive error";
  } catch (const CArchiveException& e) {
    EXPECT_EQ(e.m_eCause, eCause) << e.what();
    EXPECT_NE(std::string(e.what()), "");
  }
}

TEST(Archive, PrimitivesAreLittleEndianAndRoundTrip) {
  Bytes b = Store([](CArchive& ar) {
    ar.WriteBool(true);
    ar.WriteBool(false);
    ar.WriteInt32(-2);
    ar.WriteWord(0x1234);
    ar.WriteDouble(1.0);
  });
  // -2 is FE FF FF FF, 0x1234 is 34 12, and 1.0 has the IEEE bits 0x3FF0000000000000, so its only
  // non-zero bytes, F0 3F, come last.
  EXPECT_EQ(b,
            (Bytes{0x01, 0x00, 0xFE, 0xFF, 0xFF, 0xFF, 0x34, 0x12, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
  CArchive ar{std::span<const uint8_t>(b)};
  EXPECT_TRUE(ar.ReadBool());
  EXPECT_FALSE(ar.ReadBool());
  EXPECT_EQ(ar.ReadInt32(), -2);
  EXPECT_EQ(ar.ReadWord(), 0x1234);
  EXPECT_EQ(ar.ReadDouble(), 1.0);
  EXPECT_EQ(ar.BytesLeft(), 0u);
}

TEST(Archive, EveryNonZeroByteReadsAsTrue) {
  Bytes b{0x02, 0xFF, 0x00};
  CArchive ar{std::span<const uint8_t>(b)};
  EXPECT_TRUE(ar.ReadBool());
  EXPECT_TRUE(ar.ReadBool());
  EXPECT_FALSE(ar.ReadBool());
}

// A text length and the exact length bytes expected in front of the characters.
struct SLengthCase {
  size_t nChars;
  Bytes prefix;
};

class ArchiveStringLength : public testing::TestWithParam<SLengthCase> {};

TEST_P(ArchiveStringLength, UsesTheLengthFormAndReadsBack) {
  const SLengthCase& c = GetParam();
  std::string s(c.nChars, 'x');
  // Every seventh character differs from the filler (a, h, o, v, c and so on), so a shifted block
  // in a long string would show. All stay ASCII, one byte each in the file.
  for (size_t i = 0; i < s.size(); i += 7) s[i] = static_cast<char>('a' + i % 26);
  Bytes b = Store([&](CArchive& ar) { ar.WriteString(s); });
  // Stops the test here on a wrong size, because the next line forms an iterator prefix.size()
  // bytes into b.
  ASSERT_EQ(b.size(), c.prefix.size() + c.nChars);
  EXPECT_EQ(Bytes(b.begin(), b.begin() + static_cast<long>(c.prefix.size())), c.prefix);
  CArchive ar{std::span<const uint8_t>(b)};
  EXPECT_EQ(ar.ReadString(), s);
  EXPECT_EQ(ar.BytesLeft(), 0u);
}

// The cases sit on both sides of each change of form. Up to 254 the length is one byte; from 255
// to 65533 it is FF and a word; from 65534 it is FF, FF FF and a 32-bit value. 65534 cannot use
// the word form, since FF FE FF introduces a wide string. 70000 is 0x00011170, stored as 70 11 01
// 00.
INSTANTIATE_TEST_SUITE_P(
    Forms, ArchiveStringLength,
    testing::Values(SLengthCase{0, {0x00}}, SLengthCase{254, {0xFE}},
                    SLengthCase{255, {0xFF, 0xFF, 0x00}}, SLengthCase{65533, {0xFF, 0xFD, 0xFF}},
                    SLengthCase{65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
                    SLengthCase{70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}}));

TEST(Archive, TextIsWindows1252InTheFile) {
  // é, €, „ and ü are single bytes in Windows-1252.
  Bytes b = Store([](CArchive& ar) { ar.WriteString("é€„ü"); });
  // The length byte counts encoded bytes: 4 here, although the same text takes 10 bytes in UTF-8.
  EXPECT_EQ(b, (Bytes{0x04, 0xE9, 0x80, 0x84, 0xFC}));
  CArchive ar{std::span<const uint8_t>(b)};
  EXPECT_EQ(ar.ReadString(), "é€„ü");
}

TEST(Archive, TextOutsideWindows1252IsWrittenWideAndReadsBackUnchanged) {
  // Ł and ź have no Windows-1252 byte; 8-bit text would lose them.
  Bytes b = Store([](CArchive& ar) { ar.WriteString("Łódź"); });
  // FF FE FF marks wide text, 04 counts its UTF-16 units, and the units follow low byte first:
  // U+0141 is 41 01 and U+017A is 7A 01. The ó is widened too, because the form applies to the
  // whole string.
  EXPECT_EQ(b, (Bytes{0xFF, 0xFE, 0xFF, 0x04, 0x41, 0x01, 0xF3, 0x00, 0x64, 0x00, 0x7A, 0x01}));
  CArchive ar{std::span<const uint8_t>(b)};
  EXPECT_EQ(ar.ReadString(), "Łódź");

  std::string strLong(300, 'a');
  strLong += "日本";  // wide with the three-byte length form: 302 units
  Bytes b2 = Store([&](CArchive& a) { a.WriteString(strLong); });
  // After the wide marker the length uses the same escape as narrow text: FF, then 302 = 0x012E as
  // 2E 01.
  EXPECT_EQ(Bytes(b2.begin(), b2.begin() + 6), (Bytes{0xFF, 0xFE, 0xFF, 0xFF, 0x2E, 0x01}));
  CArchive ar2{std::span<const uint8_t>(b2)};
  EXPECT_EQ(ar2.ReadString(), strLong);
}

TEST(Archive, WideStringsMadeByHandAreRead) {
  // Surrogate pair for U+1F600, and an unpaired surrogate that becomes U+FFFD.
  Bytes b{0xFF, 0xFE, 0xFF, 0x03, 0x41, 0x00, 0x3D, 0xD8, 0x00, 0xDE,  //
          0xFF, 0xFE, 0xFF, 0x02, 0x00, 0xD8, 0x42, 0x00};
  // The length byte counts UTF-16 units, not characters: the first string has 3 units for 2
  // characters. In the second, D800 is followed by 0042, which is no low surrogate, so only the
  // D800 is replaced and the B survives.
  CArchive ar{std::span<const uint8_t>(b)};
  EXPECT_EQ(ar.ReadString(), "A\xF0\x9F\x98\x80");
  EXPECT_EQ(ar.ReadString(),
            "\xEF\xBF\xBD"
            "B");
}

TEST(Archive, UndefinedWindows1252BytesSurviveARoundTrip) {
  // 0x81 and 0x9D have no character in Windows-1252. They are read as the control characters
  // U+0081 and U+009D and must be written back as the same single bytes, not push the string into
  // the wide form.
  Bytes b{0x03, 0x41, 0x81, 0x9D};
  CArchive ar{std::span<const uint8_t>(b)};
  std::string s = ar.ReadString();
  EXPECT_EQ(s, "A\xC2\x81\xC2\x9D");
  EXPECT_EQ(Store([&](CArchive& a) { a.WriteString(s); }), b);
  // Mixed with other Windows-1252 letters.
  EXPECT_EQ(Store([](CArchive& a) { a.WriteString("\xC2\x90\xC3\xA9\xC2\x8F"); }),
            (Bytes{0x03, 0x90, 0xE9, 0x8F}));
}

TEST(Archive, InvalidUtf8IsAWriteError) {
  Bytes out;
  CArchive ar(out);
  try {
    // C3 opens a two-byte UTF-8 sequence, but "(" is not a continuation byte.
    ar.WriteString("a\xC3(");
    ADD_FAILURE() << "no archive error";
  } catch (const CArchiveException& e) {
    EXPECT_EQ(e.m_eCause, CArchiveException::kBadText);
  }
}

TEST(Archive, CountFormsAndTheirGoldenBytes) {
  Bytes b = Store([](CArchive& ar) {
    ar.WriteCount(6);
    ar.WriteCount(65534);
    ar.WriteCount(65535);
    ar.WriteCount(70000);
  });
  // A count is a word up to 65534. FF FF is the escape to a 32-bit value, so 65535 itself already
  // needs the long form. This border differs from that of string lengths, where 65534 is long
  // already.
  EXPECT_EQ(b, (Bytes{0x06, 0x00, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x70,
                      0x11, 0x01, 0x00}));
  CArchive ar{std::span<const uint8_t>(b)};
  // The argument is the least number of bytes per element. With 0 the count is not measured
  // against the input, so 65534 passes here with only a few bytes left.
  EXPECT_EQ(ar.ReadCount(0), 6u);
  EXPECT_EQ(ar.ReadCount(0), 65534u);
  EXPECT_EQ(ar.ReadCount(0), 65535u);
  EXPECT_EQ(ar.ReadCount(0), 70000u);
}

// Classes and objects share one numbering, and null takes no number: the class is 1, a is 2 and b
// is 3. A class tag is the number with the top bit set, so 0x8001 names class 1, while 0x0002
// refers to a.
TEST(Archive, ObjectReferencesNumberClassesAndObjectsFromOne) {
  CNetworkNode a, b;
  a.m_strName = "A";
  b.m_strName = "B";
  Bytes bytes = Store([&](CArchive& ar) {
    ar.WriteObject(nullptr);
    ar.WriteObject(&a);
    ar.WriteObject(&b);
    ar.WriteObject(&a);  // written before: reference back to object 2
  });
  // Null tag, new class + name, record of a; class tag 0x8001, record of b;
  // back reference 0x0002.
  Bytes recA = Store([&](CArchive& ar) { a.Serialize(ar); });
  // The records are stored again in fresh archives, which works only while a node's bytes do not
  // depend on what its archive wrote before.
  Bytes recB = Store([&](CArchive& ar) { b.Serialize(ar); });
  Bytes expected = Concat({{0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x0C, 0x00},
                           Text("CNetworkNode"),
                           recA,
                           {0x01, 0x80},
                           recB,
                           {0x02, 0x00}});
  EXPECT_EQ(bytes, expected);

  CArchive ar{std::span<const uint8_t>(bytes)};
  EXPECT_EQ(ar.ReadObject(&CNetworkNode::classCNetworkNode), nullptr);
  auto pA = ar.ReadObject(&CNetworkNode::classCNetworkNode);
  auto pB = ar.ReadObject(&CNetworkNode::classCNetworkNode);
  ASSERT_TRUE(pA && pB);
  EXPECT_EQ(static_cast<CNetworkNode*>(pA.get())->m_strName, "A");
  EXPECT_EQ(static_cast<CNetworkNode*>(pB.get())->m_strName, "B");
  // Each object read has one owner, so the back reference is refused.
  try {
    (void)ar.ReadObject(&CNetworkNode::classCNetworkNode);
    ADD_FAILURE() << "back reference accepted";
  } catch (const CArchiveException& e) {
    EXPECT_EQ(e.m_eCause, CArchiveException::kBadReference);
  }
}

TEST(Archive, BigClassTagIsRead) {
  CNetworkNode a;
  Bytes rec = Store([&](CArchive& ar) { a.Serialize(ar); });
  // The second object names its class by the wide tag: the word 0x7FFF, then 0x80000001, which is
  // class number 1 with the top bit of 32 set.
  Bytes bytes = Concat({{0xFF, 0xFF, 0x00, 0x00, 0x0C, 0x00},
                        Text("CNetworkNode"),
                        rec,
                        {0xFF, 0x7F, 0x01, 0x00, 0x00, 0x80},
                        rec});
  CArchive ar{std::span<const uint8_t>(bytes)};
  // With nullptr the caller asks for no particular class.
  EXPECT_TRUE(ar.ReadObject(nullptr));
  EXPECT_TRUE(ar.ReadObject(nullptr));
  EXPECT_EQ(ar.BytesLeft(), 0u);
}

struct SBadObjectCase {
  const char* pszName;
  Bytes bytes;
  CArchiveException::ECause eCause;
};

class ArchiveBadObject : public testing::TestWithParam<SBadObjectCase> {};

TEST_P(ArchiveBadObject, IsAnArchiveError) {
  ExpectLoadError(GetParam().bytes, GetParam().eCause,
                  [](CArchive& ar) { (void)ar.ReadObject(&CNetworkNode::classCNetworkNode); });
}

// The 40 zero bytes keep most cases from simply running out of input, so the expected cause must
// come from the tag, name or schema. CNetwork is refused because the caller asked for a
// CNetworkNode. A class name length of 65535 with one byte behind it counts as an unknown class,
// not as a bad count.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArchiveBadObject,
    testing::Values(
        SBadObjectCase{
            "UnknownClass",
            Concat({{0xFF, 0xFF, 0x00, 0x00, 0x07, 0x00}, Text("CWidget"), Bytes(40, 0)}),
            CArchiveException::kUnknownClass},
        SBadObjectCase{
            "WrongSchema",
            Concat({{0xFF, 0xFF, 0x01, 0x00, 0x0C, 0x00}, Text("CNetworkNode"), Bytes(40, 0)}),
            CArchiveException::kBadSchema},
        SBadObjectCase{
            "OtherRegisteredClass",
            Concat({{0xFF, 0xFF, 0x00, 0x00, 0x08, 0x00}, Text("CNetwork"), Bytes(40, 0)}),
            CArchiveException::kUnknownClass},
        SBadObjectCase{"ClassTagBeforeAnyClass", Concat({{0x01, 0x80}, Bytes(40, 0)}),
                       CArchiveException::kBadReference},
        SBadObjectCase{"ObjectNumberNeverRead", Concat({{0x03, 0x00}, Bytes(40, 0)}),
                       CArchiveException::kBadReference},
        SBadObjectCase{"HugeClassNameLength",
                       {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x41},
                       CArchiveException::kUnknownClass},
        SBadObjectCase{"TruncatedTag", {0xFF}, CArchiveException::kEndOfFile}),
    [](const testing::TestParamInfo<SBadObjectCase>& p) { return p.param.pszName; });

TEST(Archive, LengthsAndCountsLargerThanTheInputAreErrorsNotAllocations) {
  // A string of 4 GiB - 2 characters, a wide string of 65534 units and a
  // count of 2^32 - 1 with a few bytes behind them.
  ExpectLoadError({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x41}, CArchiveException::kBadCount,
                  [](CArchive& ar) { (void)ar.ReadString(); });
  ExpectLoadError({0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF, 0x41, 0x00}, CArchiveException::kBadCount,
                  [](CArchive& ar) { (void)ar.ReadString(); });
  ExpectLoadError({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}, CArchiveException::kBadCount,
                  [](CArchive& ar) { (void)ar.ReadCount(1); });
  // Five elements of at least 2 bytes need 10, and only 4 follow.
  ExpectLoadError({0x05, 0x00, 1, 2, 3, 4}, CArchiveException::kBadCount,
                  [](CArchive& ar) { (void)ar.ReadCount(2); });
  // A length passed in by the caller that exceeds the input is kBadCount, while a fixed-size value
  // cut short, as in the next two checks, is kEndOfFile.
  ExpectLoadError({1, 2, 3}, CArchiveException::kBadCount,
                  [](CArchive& ar) { (void)ar.ReadBytes(4); });
  ExpectLoadError({1, 2, 3}, CArchiveException::kEndOfFile,
                  [](CArchive& ar) { (void)ar.ReadInt32(); });
  ExpectLoadError({1, 2, 3}, CArchiveException::kEndOfFile,
                  [](CArchive& ar) { (void)ar.ReadDouble(); });
}

TEST(Archive, ReadingOnAStoringArchiveIsRefused) {
  Bytes out;
  CArchive ar(out);
  EXPECT_THROW((void)ar.ReadInt32(), CArchiveException);
  Bytes in{0};
  CArchive ar2{std::span<const uint8_t>(in)};
  EXPECT_THROW(ar2.WriteInt32(1), CArchiveException);
}

TEST(Archive, FileArchiveWritesAndReadsTheSameBytesAsTheBufferArchive) {
  std::FILE* pFile = std::tmpfile();
  ASSERT_NE(pFile, nullptr);
  auto writeAll = [](CArchive& ar) {
    ar.WriteString("Netzwerk_#1");
    ar.WriteCount(70000);
    ar.WriteDouble(-0.5);
  };
  {
    CArchive ar(pFile, CArchive::kStore);
    writeAll(ar);
    // Flush comes before the rewind, as anything still pending would be missing from what the
    // second archive reads.
    ar.Flush();
  }
  Bytes viaBuffer = Store(writeAll);
  std::rewind(pFile);
  {
    CArchive ar(pFile, CArchive::kLoad);
    // 26 bytes: 1 + 11 for the string, 6 for the count in its long form and 8 for the double.
    EXPECT_EQ(ar.BytesLeft(), viaBuffer.size());
    EXPECT_EQ(ar.ReadString(), "Netzwerk_#1");
    EXPECT_EQ(ar.ReadCount(0), 70000u);
    EXPECT_EQ(ar.ReadDouble(), -0.5);
    EXPECT_THROW((void)ar.ReadByte(), CArchiveException);
  }
  // The archives leave the file open: the first one is gone before pFile is rewound and used
  // again, so the test closes it here.
  std::fclose(pFile);
}

}  // namespace
}  // namespace mw
