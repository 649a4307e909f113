// The string database as shipped: its form, the fixed resource numbers, and
// that every key the program uses has an English and a German text with the
// same conversions in the same order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <pugixml.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "resources/string_table.h"

namespace mw {
namespace {

std::string SourceDir() {
  const char* psz = std::getenv("MW_SOURCE_DIR");
  return psz ? psz : MW_SOURCE_TREE;
}

// The database read independently of the store: key -> language -> text.
struct SDatabase {
  std::map<std::string, std::map<std::string, std::string>> aTexts;
  std::vector<std::string> aDuplicateKeys;
  std::vector<std::string> aOrder;
};

SDatabase ReadDatabase(std::string_view bytes) {
  SDatabase db;
  pugi::xml_document doc;
  const auto r = doc.load_buffer(bytes.data(), bytes.size());
  EXPECT_TRUE(r) << r.description();
  for (pugi::xml_node s : doc.child("Meshwright").children("Strings")) {
    const std::string strKey = s.child_value("ID");
    if (db.aTexts.count(strKey)) db.aDuplicateKeys.push_back(strKey);
    db.aOrder.push_back(strKey);
    for (pugi::xml_node lang : s.children()) {
      if (std::string(lang.name()) != "ID") db.aTexts[strKey][lang.name()] = lang.child_value();
    }
  }
  return db;
}

const SDatabase& Database() {
  static const SDatabase db = ReadDatabase(*FindBinaryResource("XML", res::IDR_STRINGDATABASE));
  return db;
}

// The conversions of a format in order: printf conversions and the "%1"…"%9"
// markers of framework prompts ("%%" is text).
std::vector<std::string> Conversions(const std::string& strFormat) {
  static const std::regex kConversion(
      R"(%%|%[-+ #0]*(\d+|\*)?(\.(\d+|\*))?(hh|h|ll|l|z|j|t|L)?[diuxXocsfFeEgGp]|%[1-9])");
  std::vector<std::string> aOut;
  for (auto it = std::sregex_iterator(strFormat.begin(), strFormat.end(), kConversion);
       it != std::sregex_iterator(); ++it) {
    if (it->str() != "%%") aOut.push_back(it->str());
  }
  return aOut;
}

void ExpectCompleteEntry(const std::string& strKey) {
  const auto it = Database().aTexts.find(strKey);
  ASSERT_NE(it, Database().aTexts.end()) << strKey << " has no <Strings> entry";
  const auto& texts = it->second;
  ASSERT_TRUE(texts.count("eng") && !texts.at("eng").empty()) << strKey << " lacks English";
  ASSERT_TRUE(texts.count("deu") && !texts.at("deu").empty()) << strKey << " lacks German";
  for (const auto& [strLang, strText] : texts) {
    EXPECT_EQ(Conversions(strText), Conversions(texts.at("eng")))
        << strKey << ": the " << strLang << " format has other conversions than the English one";
  }
}

TEST(StringDatabase, HasByteOrderMarkDeclarationRootAndUniqueKeys) {
  const std::string_view bytes = *FindBinaryResource("XML", res::IDR_STRINGDATABASE);
  EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(bytes.substr(3, 5), "<?xml");
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_buffer(bytes.data(), bytes.size()));
  EXPECT_STREQ(doc.document_element().name(), "Meshwright");
  for (pugi::xml_node s : doc.document_element().children()) {
    if (s.type() != pugi::node_element) continue;
    EXPECT_STREQ(s.name(), "Strings");
    EXPECT_EQ(std::distance(s.children("ID").begin(), s.children("ID").end()), 1)
        << s.child_value("ID");
  }
  EXPECT_TRUE(Database().aDuplicateKeys.empty()) << Database().aDuplicateKeys.front();
}

TEST(StringDatabase, EveryKeyOfTheStringTableHasBothLanguagesWithTheSameConversions) {
  for (const SStringResource& e : StringTable()) {
    if (e.bKey) ExpectCompleteEntry(e.pszText);
  }
}

TEST(StringDatabase, EveryEntryHasBothLanguagesWithTheSameConversions) {
  for (const std::string& strKey : Database().aOrder) ExpectCompleteEntry(strKey);
}

// Every key written as a literal in the program's sources (and in the map
// page) must be in the database.
TEST(StringDatabase, EveryKeyUsedInTheSourcesExists) {
  namespace fs = std::filesystem;
  const fs::path root = SourceDir();
  ASSERT_TRUE(fs::exists(root / "resources" / "strings.xml")) << root;
  static const std::regex kKeyLiteral(
      R"KEY(["'`]((?:IDS_|MYID_|MY_IDS_|MYIDHELP_|MYAFX_|AFX_IDS_)[A-Z0-9_]+)["'`])KEY");
  const std::set<std::string> aSkippedFolders = {"tests", "build", "node_modules", ".git"};
  // Keys that stand in the string table on purpose without a database entry.
  const std::set<std::string> aWithoutEntry = {"IDS_ERRORTXT"};
  std::map<std::string, std::string> aMissing;  // key -> file
  size_t nFiles = 0;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const fs::path& p = it->path();
    const std::string strName = p.filename().string();
    if (it->is_directory()) {
      if (aSkippedFolders.count(strName) || strName.rfind("build", 0) == 0)
        it.disable_recursion_pending();
      continue;
    }
    const std::string strExt = p.extension().string();
    if (strExt != ".cpp" && strExt != ".h" && strExt != ".js" && strExt != ".html") continue;
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    const std::string strText = ss.str();
    ++nFiles;
    for (auto m = std::sregex_iterator(strText.begin(), strText.end(), kKeyLiteral);
         m != std::sregex_iterator(); ++m) {
      const std::string strKey = (*m)[1].str();
      if (!Database().aTexts.count(strKey) && !aWithoutEntry.count(strKey)) {
        aMissing.emplace(strKey, fs::relative(p, root).string());
      }
    }
  }
  EXPECT_GT(nFiles, 0u);
  for (const auto& [strKey, strFile] : aMissing) {
    ADD_FAILURE() << strKey << " (used in " << strFile << ") has no entry in resources/strings.xml";
  }
}

// What the planner reads: one blank between words, a blank after the end of
// a sentence and none before its full stop, a blank between a word and a
// number put into it.
TEST(StringDatabase, TextsHaveNoSpacingSlipsInEitherLanguage) {
  struct SRule {
    const char* pszWhat;
    std::regex re;
  };
  const SRule aRules[] = {
      {"two blanks between words", std::regex(R"(\S  +\S)")},
      {"a blank before a full stop", std::regex(R"(\w \.(\s|$|\\))")},
      {"no blank after a sentence", std::regex(R"([a-z]{2}[.!?][A-Z][a-z])")},
      {"a number glued to a word", std::regex(R"([A-Za-z]%(l{0,2})[dus])")},
  };
  for (const std::string& strKey : Database().aOrder) {
    for (const char* pszLang : {"eng", "deu"}) {
      const auto& texts = Database().aTexts.at(strKey);
      if (!texts.count(pszLang)) continue;
      const std::string& strText = texts.at(pszLang);
      for (const SRule& rule : aRules) {
        EXPECT_FALSE(std::regex_search(strText, rule.re))
            << strKey << " (" << pszLang << "): " << rule.pszWhat << " in \"" << strText << "\"";
      }
    }
  }
}

struct STextCase {
  const char* pszKey;
  const char* pszLang;
  const char* pszText;  // as the database holds it ("\n" as backslash + n)
};

class CorrectedTextTest : public ::testing::TestWithParam<STextCase> {};

TEST_P(CorrectedTextTest, ReadsAsWritten) {
  const STextCase& c = GetParam();
  const auto it = Database().aTexts.find(c.pszKey);
  ASSERT_NE(it, Database().aTexts.end()) << c.pszKey;
  ASSERT_TRUE(it->second.count(c.pszLang)) << c.pszKey;
  EXPECT_EQ(it->second.at(c.pszLang), c.pszText) << c.pszKey;
}

// Slips the rules above cannot see: a German word in an English text, a
// misplaced apostrophe, a wrong preposition.
INSTANTIATE_TEST_SUITE_P(
    Database, CorrectedTextTest,
    ::testing::Values(STextCase{"IDS_NUMBERSONLY", "eng", "You can only enter numbers here."},
                      STextCase{"IDS_SPLASH_DONTSHOW", "eng", "Don't show quick start guide again"},
                      STextCase{
                          "IDS_OUTPUTPANE_TEXT", "eng",
                          "Result %d of %d.\\nMinimal cut has %d edges.\\nAggregation node(s)"},
                      STextCase{"IDS_SPLASH_STEPS", "deu", "Schritt %d von %d"}));

// Numbers that leave the program: the metadata keys stored in project files
// and the numbers the map page asks for.
TEST(StringTable, FixedNumbersHoldTheirKeys) {
  const std::vector<std::pair<int, const char*>> aFixed = {
      {104, "Customize..."},         {108, "IDS_UNTITLED"},
      {149, "IDS_BUTTON_DELETE"},    {154, "IDS_GRID_COL_CUSTOMERID"},
      {155, "IDS_GRID_COL_NAME"},    {156, "IDS_GRID_COL_CONTACT"},
      {157, "IDS_GRID_COL_ADDRESS"}, {158, "IDS_GRID_COL_STA"},
      {159, "IDS_GRID_COL_ACTIVE"},  {185, "IDS_ERRORMINMAX"},
      {234, "IDS_PLACENODE"},        {238, "IDS_LEGEND_TITLE"},
      {239, "IDS_LEGEND_GOOD"},      {240, "IDS_LEGEND_BAD"},
      {241, "IDS_LEGEND_UNUSED"},    {248, "IDS_PLACENOTFOUND"},
      {276, "IDS_ADDRESSTIP"},       {277, "IDS_PLACEMARKERTIP"}};
  for (const auto& [nId, pszText] : aFixed) {
    EXPECT_EQ(FindStringResource(nId).value_or("(none)"), pszText) << nId;
  }
  EXPECT_EQ(FindStringResourceByKey("IDS_UNTITLED").value_or(-1), 108);
  EXPECT_FALSE(FindStringResourceByKey("Customize...").has_value());  // a plain text, not a key
  EXPECT_FALSE(FindStringResource(0).has_value());
}

TEST(StringTable, IsSortedAndHoldsEachKeyOnce) {
  std::set<std::string> aKeys;
  int nPrevious = -1;
  for (const SStringResource& e : StringTable()) {
    EXPECT_LT(nPrevious, e.nId);
    nPrevious = e.nId;
    if (e.bKey) {
      EXPECT_TRUE(aKeys.insert(e.pszText).second) << e.pszText;
    }
  }
}

}  // namespace
}  // namespace mw
