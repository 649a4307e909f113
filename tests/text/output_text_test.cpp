// The output pane's text model: argument capture, building in the current
// language, groups, and use from several threads.
#include "text/output_text.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "resources/string_table.h"

namespace mw {
namespace {

// Each test gets a fresh m_groups, because gtest constructs a new fixture object per test. The
// string store is reached through StringStore() and outlives the fixture, so SetUp picks English
// again and TearDown closes it; a test may therefore switch language without affecting the next
// one.
class COutputText : public ::testing::Test {
 protected:
  void SetUp() override { StringStore().SetLanguage("eng"); }
  void TearDown() override { StringStore().Close(); }
  COutputGroups m_groups;
};

TEST_F(COutputText, LanguageSwitchRewordsTheReportAndKeepsItsNumbers) {
  m_groups.ClearOutputGroup(kOutputGroupPlanning);
  m_groups.AddLocalised(kOutputGroupPlanning, res::IDS_OUTPUTPANE_TEXT, 1, 3, 2);
  // Entries are joined with no separator, so the colon and space have to be part of the plain
  // piece.
  m_groups.AddPlain(kOutputGroupPlanning, ": N1, N4");
  EXPECT_EQ(m_groups.BuildText(kOutputGroupPlanning).value(),
            "Result 1 of 3.\r\nMinimal cut has 2 edges.\r\nAggregation node(s): N1, N4");
  // Nothing is added again after the switch. The entry keeps its resource id and the captured 1, 3
  // and 2, and BuildText looks up the wording at each call, so only the words change.
  StringStore().SetLanguage("deu");
  EXPECT_EQ(m_groups.BuildText(kOutputGroupPlanning).value(),
            "Ergebnis 1 von 3.\r\nMinimaler Schnitt hat 2 Kanten.\r\nAggregationsknoten: N1, N4");
}

TEST_F(COutputText, AnalysisReportWithTextAndNumberArguments) {
  m_groups.ClearOutputGroup(kOutputGroupAnalysis);
  m_groups.AddLocalised(kOutputGroupAnalysis, res::IDS_OUTPUTPANE_TEXT, 2, 5, 4);
  m_groups.AddPlain(kOutputGroupAnalysis, ": A");
  m_groups.AddPlain(kOutputGroupAnalysis, "\n");
  // The preceding "\n" entry and the "\r\n" that opens this resource's text both stay in the
  // result, which gives the "A\n\r\n" expected below.
  m_groups.AddLocalised(kOutputGroupAnalysis, res::IDS_OUTPUTPANE_TEXT2, "/tmp/r.mwr", "Nord", 1, 3,
                        2400);
  StringStore().SetLanguage("deu");
  EXPECT_EQ(m_groups.BuildText(kOutputGroupAnalysis).value(),
            "Ergebnis 2 von 5.\r\nMinimaler Schnitt hat 4 Kanten.\r\nAggregationsknoten: A\n"
            "\r\nDateiname: /tmp/r.mwr\r\nNetzwerk: Nord\r\nAnzahl der Aggregationsknoten: 1-3"
            "\r\nDatenrate: 2400 Bits/s");
  const std::vector<COutputEntry> aEntries = m_groups.Entries(kOutputGroupAnalysis);
  // These two size checks are fatal assertions because the lines after them index into the
  // vectors.
  ASSERT_EQ(aEntries.size(), 4u);
  ASSERT_EQ(aEntries[3].m_aArguments.size(), 5u);
  EXPECT_EQ(aEntries[3].m_aArguments[0].m_nKind, COutputSubEntry::kText);
  EXPECT_EQ(aEntries[3].m_aArguments[4].m_nKind, COutputSubEntry::kInt);
  // Numbers are stored as text next to their kind, so the comparison is with a string.
  EXPECT_EQ(aEntries[3].m_aArguments[4].m_strValue, "2400");
}

TEST_F(COutputText, PlainLineBreakEntryMakesAnEmptyLine) {
  // No ClearOutputGroup is needed first: adding to an unused group creates it.
  m_groups.AddPlain(kOutputGroupPlanning, "first");
  m_groups.AddPlain(kOutputGroupPlanning, "\n");
  m_groups.AddPlain(kOutputGroupPlanning, "\n");
  m_groups.AddPlain(kOutputGroupPlanning, "second");
  EXPECT_EQ(m_groups.BuildText(kOutputGroupPlanning).value(), "first\n\nsecond");
}

TEST_F(COutputText, UnusedGroupKeepsTheShownTextAndClearedGroupShowsEmpty) {
  // No value and an empty string mean different things. A group never cleared or filled yields no
  // value, even when another group has entries; once cleared it exists and yields "".
  EXPECT_FALSE(m_groups.BuildText(kOutputGroupAnalysis).has_value());
  EXPECT_FALSE(m_groups.HasGroup(kOutputGroupAnalysis));
  m_groups.AddPlain(kOutputGroupPlanning, "planning report");
  EXPECT_FALSE(m_groups.BuildText(kOutputGroupAnalysis).has_value());
  m_groups.ClearOutputGroup(kOutputGroupAnalysis);
  EXPECT_TRUE(m_groups.HasGroup(kOutputGroupAnalysis));
  EXPECT_EQ(m_groups.BuildText(kOutputGroupAnalysis).value(), "");
  m_groups.ClearOutputGroup(kOutputGroupPlanning);
  EXPECT_EQ(m_groups.BuildText(kOutputGroupPlanning).value(), "");
}

TEST_F(COutputText, ResourceWithoutTextGivesAnEmptyPiece) {
  m_groups.AddPlain(kOutputGroupPlanning, "a");
  // Id 7 has no text, so the entry adds nothing between "a" and "b" and its argument does not show
  // up either.
  m_groups.AddOutputEntry(kOutputGroupPlanning, true, 7, {CFormatArg(1)});
  m_groups.AddPlain(kOutputGroupPlanning, "b");
  EXPECT_EQ(m_groups.BuildText(kOutputGroupPlanning).value(), "ab");
}

TEST_F(COutputText, MessagesWithoutConversionsAndClosedStore) {
  m_groups.AddLocalised(kOutputGroupPlanning, res::IDS_NETWORKUNREALISABLE);
  EXPECT_EQ(m_groups.BuildText(kOutputGroupPlanning).value(),
            "No simulation results. The network cannot be realized in its current form!");
  StringStore().Close();
  // With the store closed, BuildText falls back to the name of the resource instead of failing.
  EXPECT_EQ(m_groups.BuildText(kOutputGroupPlanning).value(), "IDS_NETWORKUNREALISABLE");
}

struct SCaptureCase {
  const char* pszFormat;
  std::vector<CFormatArg> aArgs;
  // The kinds are compared as raw integers: 0 comes from %d, 1 from %ld and 2 from %s. Renumbering
  // the enumerators of COutputSubEntry breaks these cases.
  std::vector<std::pair<int, std::string>> aExpected;  // kind, value
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of SCaptureCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const SCaptureCase& c, std::ostream* os) {
  *os << '"' << c.pszFormat << '"';
}

class CCapture : public ::testing::TestWithParam<SCaptureCase> {};

// The length of the result follows the conversions recognised, not the arguments passed: "%d %d"
// with only 8 gives two entries, while a format without conversions gives none for its one
// argument.
TEST_P(CCapture, KeepsTheArgumentsOfDLdAndSConversions) {
  const auto aOut = CaptureOutputArguments(GetParam().pszFormat, GetParam().aArgs);
  std::vector<std::pair<int, std::string>> aGot;
  for (const COutputSubEntry& s : aOut) aGot.emplace_back(s.m_nKind, s.m_strValue);
  EXPECT_EQ(aGot, GetParam().aExpected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CCapture,
    ::testing::Values(
        SCaptureCase{"%d from %d, %d", {1, 3, 2}, {{0, "1"}, {0, "3"}, {0, "2"}}},
        SCaptureCase{"%s: %ld", {"x", 70000}, {{2, "x"}, {1, "70000"}}},
        SCaptureCase{"100%%d %d", {9}, {{0, "9"}}},        // "%%" drops the pair
        SCaptureCase{"%02d %d", {4, 5}, {{0, "4"}}},       // "%0" passed over: takes nothing
        SCaptureCase{"%d %d", {8}, {{0, "8"}, {0, "0"}}},  // a missing number counts as 0
        SCaptureCase{"no conversions", {1}, {}}, SCaptureCase{"%", {1}, {}}));

// Writers on both groups and a reader at the same time; each build sees a
// whole number of entries of its group.
TEST_F(COutputText, GroupsAreSafeFromSeveralThreads) {
  constexpr int kRounds = 300;
  std::thread planning([&] {
    for (int i = 0; i < kRounds; ++i) {
      m_groups.ClearOutputGroup(kOutputGroupPlanning);
      m_groups.AddLocalised(kOutputGroupPlanning, res::IDS_SPLASH_STEPS, i, kRounds);
    }
  });
  std::thread analysis([&] {
    for (int i = 0; i < kRounds; ++i) {
      // Between this call and the AddPlain after it the group is empty, so the reader may rightly
      // see "". Before the first round it may see no value at all.
      m_groups.ClearOutputGroup(kOutputGroupAnalysis);
      m_groups.AddPlain(kOutputGroupAnalysis, "x");
    }
  });
  // Bad reads are counted rather than asserted fatally, since leaving the test before the joins
  // would destroy running std::thread objects and call std::terminate.
  int nBad = 0;
  for (int i = 0; i < kRounds; ++i) {
    const auto text = m_groups.BuildText(kOutputGroupAnalysis);
    if (text && *text != "" && *text != "x") ++nBad;
  }
  // Both writers must finish before the final checks. The last round has i = 299, hence "Step 299
  // of 300".
  planning.join();
  analysis.join();
  EXPECT_EQ(nBad, 0);
  EXPECT_EQ(m_groups.BuildText(kOutputGroupPlanning).value(), "Step 299 of 300");
  EXPECT_EQ(m_groups.BuildText(kOutputGroupAnalysis).value(), "x");
}

TEST(OutputRefresh, HookRunsWhenSetAndNothingHappensOtherwise) {
  int nCalls = 0;
  RefreshOutput();
  SetRefreshOutputHook([&] { ++nCalls; });
  RefreshOutput();
  // The hook holds a reference to the local nCalls, so it has to be removed before the test
  // returns. The refresh after it must leave the count at 1.
  SetRefreshOutputHook(nullptr);
  RefreshOutput();
  EXPECT_EQ(nCalls, 1);
}

}  // namespace
}  // namespace mw
