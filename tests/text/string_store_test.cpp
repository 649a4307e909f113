// The string store: language table, lookup rule, line breaks, closed store,
// sources and parse errors, and lookups from several threads.
#include "text/string_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "resources/string_table.h"
#include "user_locale.h"

namespace mw {
namespace {

// A small database that shows the lookup rule: duplicated keys and children,
// a key without German, an element name in capitals, a key with a quote.
constexpr const char* kFixture =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Meshwright>\n"
    "  <Strings><ID>K_SIMPLE</ID><eng>  Hello \t</eng><deu>Hallo</deu></Strings>\n"
    "  <Strings><ID>K_ENG_ONLY</ID><eng>Only English</eng></Strings>\n"
    "  <Strings><ID>K_DUP</ID><eng>first</eng><eng>second</eng></Strings>\n"
    "  <Strings><ID>K_DUP</ID><eng>third</eng><deu>dritte</deu></Strings>\n"
    "  <Strings><ID>K_DUP</ID><deu>vierte</deu></Strings>\n"
    "  <Strings><ID>K_CASE</ID><ENG>upper element</ENG></Strings>\n"
    "  <Strings><ID>K_DOTTED</ID><ITA>capital I</ITA></Strings>\n"
    "  <Strings><ID>K_QUOTE\"]</ID><eng>quoted</eng></Strings>\n"
    "  <Strings><ID>K_UMLAUT</ID><eng>Outside antenna</eng><deu>Au\xC3\x9F"
    "enantenne</deu></Strings>\n"
    "</Meshwright>\n";

// Readable, single-line test names for the case tables.
std::string Printable(std::string_view s) {
  std::string out;
  for (const char c : s) {
    if (c == '\n')
      out += "<LF>";
    else if (c == '\r')
      out += "<CR>";
    else if (static_cast<unsigned char>(c) < 0x20)
      out += '?';
    else
      out += c;
  }
  return out;
}

class CFixtureStore : public ::testing::Test {
 protected:
  void SetUp() override {
    m_store.SetMessageSink([this](const std::string& s) { m_aMessages.push_back(s); });
    ASSERT_TRUE(m_store.OpenBytes(kFixture, "fixture"));
  }
  CXMLDBase m_store;
  std::vector<std::string> m_aMessages;
};

struct SLookupCase {
  const char* pszKey;
  const char* pszLang;
  bool bFound;
  const char* pszText;  // expected text, starting from "(unchanged)"
};

void PrintTo(const SLookupCase& c, std::ostream* os) {
  *os << Printable(c.pszKey) << " in " << c.pszLang;
}

class CLookupRule : public CFixtureStore, public ::testing::WithParamInterface<SLookupCase> {};

TEST_P(CLookupRule, SelectsLastMatchingChildOfLastMatchingElement) {
  const SLookupCase& c = GetParam();
  std::string strText = "(unchanged)";
  EXPECT_EQ(m_store.LookupText(c.pszKey, strText, c.pszLang), c.bFound);
  EXPECT_EQ(strText, c.pszText);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CLookupRule,
    ::testing::Values(
        SLookupCase{"K_SIMPLE", "eng", true, "Hello"},  // trimmed
        SLookupCase{"K_SIMPLE", "deu", true, "Hallo"},
        SLookupCase{"K_SIMPLE", "DEU", true, "Hallo"},        // code without case
        SLookupCase{"K_SIMPLE", "fra", true, "(unchanged)"},  // found, no such language
        SLookupCase{"K_ENG_ONLY", "deu", true, "(unchanged)"},
        SLookupCase{"K_DUP", "eng", true, "third"},  // third element has no eng
        SLookupCase{"K_DUP", "deu", true, "vierte"},
        SLookupCase{"K_CASE", "eng", true, "upper element"},  // element name without case
        SLookupCase{"K_QUOTE\"]", "eng", true, "quoted"},     // quote is part of the key
        SLookupCase{"K_UMLAUT", "deu", true,
                    "Au\xC3\x9F"
                    "enantenne"},
        SLookupCase{"K_MISSING", "eng", false, "(unchanged)"},
        SLookupCase{"k_simple", "eng", false, "(unchanged)"},  // keys are exact
        // A key that would widen a pasted query must match nothing.
        SLookupCase{"x\"] | //Strings[ID=\"K_SIMPLE", "eng", false, "(unchanged)"},
        SLookupCase{"x' or '1'='1", "eng", false, "(unchanged)"},
        SLookupCase{"", "eng", false, "(unchanged)"}));

// Codes and element names fold as ASCII: in the Turkish locale the C library
// folds 'I' to the dotless i and 'i' to the dotted capital, not to each other.
TEST_F(CFixtureStore, CodesFoldAsAsciiInTheTurkishLocale) {
  for (const char* pszLocale : test::kUserLocales) {
    test::CUserLocale locale(pszLocale);
    if (!locale.Ok()) GTEST_SKIP() << pszLocale << " is not installed";
    std::string strText = "(unchanged)";
    EXPECT_TRUE(m_store.LookupText("K_DOTTED", strText, "ita"));
    EXPECT_EQ(strText, "capital I") << pszLocale;
    EXPECT_EQ(LanguageIdentifier("DEU"), kLangIdGerman) << pszLocale;
  }
}

TEST_F(CFixtureStore, ClosedStoreFindsNothingAndCloseReportsWhetherOpen) {
  EXPECT_TRUE(m_store.Close());
  EXPECT_FALSE(m_store.Close());
  std::string strText = "K_SIMPLE";
  EXPECT_FALSE(m_store.LookupText("K_SIMPLE", strText, "eng"));
  EXPECT_EQ(strText, "K_SIMPLE");
}

struct SParseErrorCase {
  const char* pszBytes;
  const char* pszExpectedStart;  // message up to the reason
  const char* pszExpectedLocation;
};

void PrintTo(const SParseErrorCase& c, std::ostream* os) {
  *os << Printable(c.pszBytes).substr(0, 24);
}

class CParseError : public ::testing::TestWithParam<SParseErrorCase> {};

TEST_P(CParseError, ReportsCodeReasonSourceLineAndPositionAndStaysClosed) {
  CXMLDBase store;
  std::vector<std::string> aMessages;
  store.SetMessageSink([&](const std::string& s) { aMessages.push_back(s); });
  EXPECT_FALSE(store.OpenBytes(GetParam().pszBytes, "broken.xml"));
  EXPECT_FALSE(store.IsOpen());
  ASSERT_EQ(aMessages.size(), 1u);
  EXPECT_EQ(aMessages[0].rfind(GetParam().pszExpectedStart, 0), 0u) << aMessages[0];
  EXPECT_NE(aMessages[0].find(GetParam().pszExpectedLocation), std::string::npos) << aMessages[0];
  std::string strText = "K";
  EXPECT_FALSE(store.LookupText("K", strText, "eng"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CParseError,
    ::testing::Values(
        // Unclosed element on line 3: pugixml's status_end_element_mismatch (14).
        SParseErrorCase{"<Meshwright>\n<Strings><ID>A</ID>\n<eng>x</deu></Strings></Meshwright>",
                        "XML-Parserfehler 0xe : ",
                        "\n in der Datei [broken.xml], Zeile [3], Position [9] "
                        "<eng>x</deu></Strings></Meshwright>"},
        // Nothing but a byte order mark and text.
        SParseErrorCase{"\xEF\xBB\xBFno markup at all", "XML-Parserfehler 0x",
                        "in der Datei [broken.xml], Zeile [1], Position [1]"}));

TEST(StringStoreSource, MissingResourceFailsSilently) {
  CXMLDBase store;
  int nMessages = 0;
  store.SetMessageSink([&](const std::string&) { ++nMessages; });
  store.SetSourceResource(999);
  EXPECT_FALSE(store.Open());
  EXPECT_EQ(nMessages, 0);
  EXPECT_EQ(store.SourceName(), "999");
  EXPECT_TRUE(store.IsFromResource());
}

TEST(StringStoreSource, DatabaseFileServesSetLanguageAndMissingFileIsReported) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("mw_strings_" + std::to_string(::getpid()) + ".xml");
  {
    std::ofstream f(path, std::ios::binary);
    f << kFixture;
  }
  CXMLDBase store;
  std::vector<std::string> aMessages;
  store.SetMessageSink([&](const std::string& s) { aMessages.push_back(s); });
  store.SetSourceFile(path.string());
  EXPECT_FALSE(store.IsFromResource());
  store.SetLanguage("deu");
  std::string strText;
  EXPECT_TRUE(store.LookupText("K_SIMPLE", strText));
  EXPECT_EQ(strText, "Hallo");
  std::filesystem::remove(path);
  EXPECT_TRUE(aMessages.empty());

  EXPECT_FALSE(store.Open());
  EXPECT_FALSE(store.IsOpen());
  ASSERT_EQ(aMessages.size(), 1u);
  EXPECT_NE(aMessages[0].find("[" + path.string() + "]"), std::string::npos) << aMessages[0];
}

TEST(StringStoreSource, DeviceOrPipeAsDatabaseFileIsReportedNotRead) {
  const std::filesystem::path fifo = std::filesystem::temp_directory_path() /
                                     ("mw_strings_" + std::to_string(::getpid()) + ".fifo");
  std::filesystem::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // /dev/zero never ends and a pipe without a writer never opens: both are
  // refused at once.
  for (const std::string& strPath : {std::string("/dev/zero"), fifo.string()}) {
    CXMLDBase store;
    std::vector<std::string> aMessages;
    store.SetMessageSink([&](const std::string& s) { aMessages.push_back(s); });
    store.SetSourceFile(strPath);
    EXPECT_FALSE(store.Open());
    ASSERT_EQ(aMessages.size(), 1u) << strPath;
    EXPECT_NE(aMessages[0].find("Not a regular file"), std::string::npos) << aMessages[0];
    EXPECT_NE(aMessages[0].find("[" + strPath + "]"), std::string::npos) << aMessages[0];
  }
  std::filesystem::remove(fifo);
}

// ---------------------------------------------------------------------------

struct SLanguageCase {
  const char* pszCode;
  uint16_t nId;
};

void PrintTo(const SLanguageCase& c, std::ostream* os) {
  *os << '"' << c.pszCode << '"';
}

class CLanguageTable : public ::testing::TestWithParam<SLanguageCase> {};

TEST_P(CLanguageTable, MapsCodeToIdentifier) {
  EXPECT_EQ(LanguageIdentifier(GetParam().pszCode), GetParam().nId);
}

INSTANTIATE_TEST_SUITE_P(Cases, CLanguageTable,
                         ::testing::Values(SLanguageCase{"eng", 1033}, SLanguageCase{"deu", 1031},
                                           SLanguageCase{"DEU", 1031}, SLanguageCase{"dEu", 1031},
                                           SLanguageCase{"ENG", 1033}, SLanguageCase{"fra", 1033},
                                           SLanguageCase{"de", 1033}, SLanguageCase{"", 1033}));

struct SLineBreakCase {
  const char* pszIn;
  const char* pszOut;
};

void PrintTo(const SLineBreakCase& c, std::ostream* os) {
  *os << '"' << Printable(c.pszIn) << '"';
}

class CLineBreaks : public ::testing::TestWithParam<SLineBreakCase> {};

TEST_P(CLineBreaks, ConvertsEscapesAndAddsCarriageReturnsOnlyWithoutOne) {
  EXPECT_EQ(ConvertLineBreaks(GetParam().pszIn), GetParam().pszOut);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CLineBreaks,
    ::testing::Values(SLineBreakCase{"a\\nb", "a\r\nb"}, SLineBreakCase{"a\\nb\\nc", "a\r\nb\r\nc"},
                      SLineBreakCase{"a\\r\\nb", "a\r\nb"},
                      SLineBreakCase{"a\\nb\\rc", "a\nb\rc"},  // a CR keeps bare LFs
                      SLineBreakCase{"a\nb", "a\r\nb"},        // real line feeds count too
                      SLineBreakCase{"a\\tb\\", "a\\tb\\"},    // other escapes stay
                      SLineBreakCase{"plain", "plain"}, SLineBreakCase{"", ""}));

// ---------------------------------------------------------------------------
// The process-wide store with the compiled-in database.

class CEmbeddedStore : public ::testing::Test {
 protected:
  void TearDown() override { StringStore().Close(); }
};

TEST_F(CEmbeddedStore, LanguageSwitchSelectsTheTranslation) {
  StringStore().SetLanguage("eng");
  EXPECT_EQ(LoadLocalisedString(res::IDS_LANGUAGE), "Language");
  EXPECT_EQ(StringStore().LanguageId(), kLangIdEnglish);
  StringStore().SetLanguage("deu");
  EXPECT_EQ(LoadLocalisedString(res::IDS_LANGUAGE), "Sprache");
  EXPECT_EQ(LoadLocalisedString(std::string("IDS_UNTITLED")), "Unbenannt");
  StringStore().SetLanguage("DEU");
  EXPECT_EQ(LoadLocalisedString(res::IDS_LANGUAGE), "Sprache");
  EXPECT_EQ(StringStore().LanguageId(), kLangIdGerman);
  StringStore().SetLanguage("fra");  // not offered: counts as English for the identifier
  EXPECT_EQ(StringStore().LanguageId(), kLangIdEnglish);
}

TEST_F(CEmbeddedStore, SetLanguageReportsAnExactChangeOfCode) {
  StringStore().SetLanguage("eng");
  EXPECT_FALSE(StringStore().SetLanguage("eng"));
  EXPECT_TRUE(StringStore().SetLanguage("deu"));
  EXPECT_FALSE(StringStore().SetLanguage("deu"));
  EXPECT_TRUE(StringStore().SetLanguage("DEU"));
  EXPECT_EQ(StringStore().LanguageCode(), "DEU");
}

TEST_F(CEmbeddedStore, LineBreakEscapesBecomeCarriageReturnLineFeed) {
  StringStore().SetLanguage("eng");
  EXPECT_EQ(LoadLocalisedString(res::IDS_OUTPUTPANE_TEXT),
            "Result %d of %d.\r\nMinimal cut has %d edges.\r\nAggregation node(s)");
}

TEST_F(CEmbeddedStore, PlainResourceTextsAndUnknownNumbers) {
  for (const char* pszLang : {"eng", "deu"}) {
    StringStore().SetLanguage(pszLang);
    std::string strText = "x";
    EXPECT_NE(LoadLocalisedString(strText, res::IDS_CUSTOMIZE), 0);
    EXPECT_EQ(strText, "Customize...");
    EXPECT_EQ(LoadLocalisedString(strText, 7), 0);  // no such string
    EXPECT_EQ(strText, "");
    // A key without a translation shows as itself.
    EXPECT_EQ(LoadLocalisedString(std::string("IDS_NO_SUCH_KEY")), "IDS_NO_SUCH_KEY");
  }
  // The document template keeps its bare line feeds when read raw.
  std::string strTemplate;
  EXPECT_NE(LoadStringResource(res::IDR_MAINFRAME, strTemplate), 0);
  EXPECT_EQ(strTemplate,
            "Meshwright\n\n\nMeshwright(*.mwp)\n.mwp\nMeshwright.Document\nMeshwright Document");
}

TEST_F(CEmbeddedStore, ClosedStoreYieldsKeys) {
  StringStore().Close();
  EXPECT_EQ(LoadLocalisedString(res::IDS_LANGUAGE), "IDS_LANGUAGE");
  EXPECT_EQ(LoadLocalisedString(res::IDS_GRID_COL_NAME), "IDS_GRID_COL_NAME");
  StringStore().SetLanguage("deu");
  StringStore().Close();
  EXPECT_EQ(LoadLocalisedString(res::IDS_UNTITLED), "IDS_UNTITLED");
}

TEST_F(CEmbeddedStore, FormatsTranslatedFormatsWithTheirArguments) {
  StringStore().SetLanguage("eng");
  EXPECT_EQ(FormatLocalised(res::IDS_ERRORMINMAX, 1, 5000000000LL),
            "Please enter a number between 1 and 5000000000");
  EXPECT_EQ(FormatLocalised("MYAFX_IDP_ASK_TO_SAVE", "Plan A"), "Save changes to Plan A?");
  StringStore().SetLanguage("deu");
  EXPECT_EQ(FormatLocalised(res::IDS_ERRORMINMAX, -3, 7),
            "Geben Sie bitte eine Zahl zwischen -3 und 7 ein");
  EXPECT_EQ(FormatLocalised(res::IDS_SPLASH_STEPS, 2, 3), "Schritt 2 von 3");
}

// Lookups from worker threads while the user-interface thread switches the
// language: every answer is one of the two translations, never a torn or
// foreign text (run under the thread sanitizer to see the lock at work).
TEST_F(CEmbeddedStore, LookupsFromSeveralThreadsDuringLanguageSwitches) {
  StringStore().SetLanguage("eng");
  std::atomic<bool> bStop{false};
  std::atomic<int> nBad{0};
  std::atomic<int> nLookups{0};
  std::vector<std::thread> aWorkers;
  for (int t = 0; t < 4; ++t) {
    aWorkers.emplace_back([&] {
      while (!bStop.load()) {
        const std::string s = LoadLocalisedString(res::IDS_LANGUAGE);
        // While the switch reopens the database a lookup sees the key.
        if (s != "Language" && s != "Sprache" && s != "IDS_LANGUAGE") ++nBad;
        ++nLookups;
      }
    });
  }
  for (int i = 0; i < 200; ++i) StringStore().SetLanguage(i % 2 ? "eng" : "deu");
  bStop = true;
  for (std::thread& t : aWorkers) t.join();
  EXPECT_EQ(nBad.load(), 0);
  EXPECT_GT(nLookups.load(), 0);
}

// ---------------------------------------------------------------------------

struct SFormatCase {
  const char* pszFormat;
  std::vector<CFormatArg> aArgs;
  const char* pszOut;
};

void PrintTo(const SFormatCase& c, std::ostream* os) {
  *os << '"' << Printable(c.pszFormat) << '"';
}

class CFormatText : public ::testing::TestWithParam<SFormatCase> {};

TEST_P(CFormatText, FormatsWithoutTrustingTheFormat) {
  EXPECT_EQ(FormatText(GetParam().pszFormat, GetParam().aArgs), GetParam().pszOut);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CFormatText,
    ::testing::Values(
        SFormatCase{"Result %d from %d .", {1, 3}, "Result 1 from 3 ."},
        SFormatCase{"%lld..%lld", {-9000000000LL, 9000000000LL}, "-9000000000..9000000000"},
        SFormatCase{"%s could not be found", {"Hauptstr. 1"}, "Hauptstr. 1 could not be found"},
        SFormatCase{"100%% of %d", {7}, "100% of 7"},
        SFormatCase{"%d.%02d.%d.%d", {1, 1, 0, 36}, "1.01.0.36"},
        SFormatCase{"%1.2f,%1.2f", {1.005, -2.5}, "1.00,-2.50"},
        SFormatCase{"%08lx", {0x80004005LL}, "80004005"},
        SFormatCase{"[%-4s][%4s]", {"ab", "cd"}, "[ab  ][  cd]"},
        SFormatCase{"%d and %d", {5}, "5 and "},      // missing argument: nothing
        SFormatCase{"%d", {5, 6, 7}, "5"},            // extra arguments ignored
        SFormatCase{"%d items", {"12"}, "12 items"},  // text read as a number
        SFormatCase{"%s", {42}, "42"},                // number written as text
        SFormatCase{"%n%p%q", {1}, "%n%p%q"},         // no conversion: copied
        SFormatCase{"Save changes to %1?", {"Plan"}, "Save changes to Plan?"},
        SFormatCase{"%2 then %1", {"a", "b"}, "b then a"}, SFormatCase{"%3", {"a"}, ""},
        SFormatCase{"trailing %", {}, "trailing %"}));

// Every floating conversion writes what printf writes in the "C" locale, also
// while the process runs under a locale with a decimal comma.
TEST(FormatText, FloatingConversionsAreTheCLocalesInEveryLocale) {
  const char* const aFormats[] = {
      "%f",      "%.0f",    "%#.0f",    "%.3f",  "%e",    "%E",     "%.2e",     "%#.0e",  "%g",
      "%G",      "%.3g",    "%.0g",     "%#.3g", "%.10g", "%10.2f", "%-10.2f|", "%+.1f",  "% .1f",
      "%010.3f", "%+08.2e", "%-+9.3g|", "%5.0g", "%F",    "%1.2f",  "%1.0f",    "%05.1f", "%.f"};
  const double aValues[] = {0.0,       -0.0,   1.005,    -2.5,     52.52,     123456789.0,
                            1e-5,      0.0001, 999999.5, 999999.4, 0.5,       1.5,
                            9.9999995, 1e300,  -1e-300,  INFINITY, -INFINITY, NAN};
  for (const char* pszLocale : test::kUserLocales) {
    test::CUserLocale locale(pszLocale);
    if (!locale.Ok()) GTEST_SKIP() << pszLocale << " is not installed";
    for (const char* pszFormat : aFormats) {
      for (const double d : aValues) {
        char szExpected[512];
        {
          test::CUserLocale c("C");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
          std::snprintf(szExpected, sizeof szExpected, pszFormat, d);
#pragma GCC diagnostic pop
        }
        EXPECT_EQ(FormatText(pszFormat, {CFormatArg(d)}), szExpected)
            << pszLocale << " " << pszFormat << " " << d;
      }
    }
    // The alternate %g keeps its trailing zeros; also when rounding carries
    // into the next power of ten, where the C library drops them.
    EXPECT_EQ(FormatText("%#g", {CFormatArg(2.5)}), "2.50000") << pszLocale;
    EXPECT_EQ(FormatText("%#g", {CFormatArg(999999.5)}), "1.00000e+06") << pszLocale;
    // A double given for %s, and a text given for %f.
    EXPECT_EQ(FormatText("%s", {CFormatArg(1234567.0)}), "1.23457e+06") << pszLocale;
    EXPECT_EQ(FormatText("%s", {CFormatArg(0.5)}), "0.5") << pszLocale;
    EXPECT_EQ(FormatText("%.2f", {CFormatArg("2.5e1 m")}), "25.00") << pszLocale;
  }
}

struct SLocalisedNumberCase {
  const char* pszLanguage;
  double d;
  int nDecimals;  // -1: the shortest form
  const char* pszOut;
};

class LocalisedNumberTest : public ::testing::TestWithParam<SLocalisedNumberCase> {};

// The form follows the language of the texts, not the process's locale:
// German texts have the decimal comma also under an English locale, English
// texts the point also under a German one.
TEST_P(LocalisedNumberTest, FollowsTheTextLanguageInEveryLocale) {
  const SLocalisedNumberCase& c = GetParam();
  StringStore().SetLanguage(c.pszLanguage);
  for (const char* pszLocale : test::kUserLocales) {
    test::CUserLocale locale(pszLocale);
    if (!locale.Ok()) GTEST_SKIP() << pszLocale << " is not installed";
    EXPECT_EQ(c.nDecimals < 0 ? LocalisedNumber(c.d) : LocalisedFixed(c.d, c.nDecimals), c.pszOut)
        << pszLocale;
  }
  StringStore().SetLanguage("eng");
}

INSTANTIATE_TEST_SUITE_P(Cases, LocalisedNumberTest,
                         ::testing::Values(SLocalisedNumberCase{"deu", 52.52, -1, "52,52"},
                                           SLocalisedNumberCase{"eng", 52.52, -1, "52.52"},
                                           SLocalisedNumberCase{"DEU", -0.5, -1, "-0,5"},
                                           SLocalisedNumberCase{"deu", 1234567.25, -1,
                                                                "1234567,25"},
                                           SLocalisedNumberCase{"deu", 91.0, -1, "91"},
                                           SLocalisedNumberCase{"deu", 1e300, -1, "1e+300"},
                                           SLocalisedNumberCase{"deu", 2.5e-7, -1, "2,5e-07"},
                                           SLocalisedNumberCase{"deu", std::nan(""), -1, "nan"},
                                           SLocalisedNumberCase{"deu", 8.5, 8, "8,50000000"},
                                           SLocalisedNumberCase{"eng", 8.5, 8, "8.50000000"},
                                           SLocalisedNumberCase{"deu", 13.0, 0, "13"},
                                           SLocalisedNumberCase{"fra", 8.25, 1, "8.2"}));

}  // namespace
}  // namespace mw
