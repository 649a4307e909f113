// The JSON writer shared by the --json output and the GeoJSON export.
#include "exchange/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace mw {
namespace {

TEST(Json, StringsAreEscaped) {
  // The inputs are std::string because a zero byte may stand inside one: with the explicit length
  // 5, "nul\0x" keeps its x, where a plain literal would end at "nul". Each of the surrogate's
  // three bytes is replaced separately.
  struct {
    std::string in;
    std::string out;
  } const kCases[] = {
      {"plain", "\"plain\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"tab\tnl\ncr\r", "\"tab\\tnl\\ncr\\r\""},
      {std::string("nul\0x", 5), "\"nul\\u0000x\""},
      {"\x01\x1f", "\"\\u0001\\u001f\""},
      {"Zähler €", "\"Zähler €\""},          // UTF-8 passes through
      {"bad\xC3(", "\"bad\xEF\xBF\xBD(\""},  // a broken sequence becomes U+FFFD
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // encoded surrogate
  };
  for (const auto& c : kCases) EXPECT_EQ(JsonQuote(c.in), c.out) << c.in;
}

// The text is the shortest one that reads back as the same double, so 0.1 stays short while 0.1 +
// 0.2 needs 17 digits.
TEST(Json, NumbersKeepFullPrecisionAndNonFiniteIsNull) {
  EXPECT_EQ(JsonNumber(0.1), "0.1");
  EXPECT_EQ(JsonNumber(100.0), "100");
  EXPECT_EQ(JsonNumber(-1.0 / 3), "-0.3333333333333333");
  EXPECT_EQ(JsonNumber(1e300), "1e+300");
  EXPECT_EQ(JsonNumber(0.1 + 0.2),
            "0.30000000000000004");  // the nearest shorter text is another double
  EXPECT_EQ(JsonNumber(std::numeric_limits<double>::infinity()), "null");
  EXPECT_EQ(JsonNumber(-std::numeric_limits<double>::infinity()), "null");
  EXPECT_EQ(JsonNumber(std::nan("")), "null");
}

TEST(Json, WriterNestsObjectsAndArrays) {
  // The argument is the indent per level. With 0 everything stays on one line without blanks. The
  // writer places commas and colons itself; the caller gives only keys and values, in order.
  CJsonWriter w(0);
  w.BeginObject()
      .Member("a", int32_t{1})
      .Key("b")
      .BeginArray()
      .Bool(true)
      .Null()
      .String("x")
      .EndArray()
      .Key("c")
      .BeginObject()
      .EndObject()
      .Member("d", uint32_t{4294967295u})
      .Key("e")
      .BeginArray()
      .EndArray()
      .EndObject();
  EXPECT_EQ(w.Text(), R"({"a":1,"b":[true,null,"x"],"c":{},"d":4294967295,"e":[]})");

  CJsonWriter pretty(2);
  pretty.BeginObject().Member("k", "v").Key("l").BeginArray().Int(-1).EndArray().EndObject();
  EXPECT_EQ(pretty.Text(), "{\n  \"k\": \"v\",\n  \"l\": [\n    -1\n  ]\n}");
}

}  // namespace
}  // namespace mw
