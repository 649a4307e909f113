/*
 * Checks how subsets of a row vector are listed, counted and limited. Listings from nchoosekArma
 * are compared with fixed row orders and with general properties, counts with known values, and
 * enumerateApCandidates with whole tables of sets. Such a table keeps a placeholder in element 0,
 * so its sets start at index 1. Diagnostics go through a shared sink that DebugCapture replaces
 * for the length of a test, and a stop request arrives through a CRunControl held in a scope
 * object. Both must be in place before the call under test.
 */
#include "engine/candidates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/cancellation.h"
#include "engine/debug_output.h"
#include "engine/simulation.h"

namespace mw {
namespace {

using Sets = std::vector<std::vector<arma::uword>>;

// Turns the matrix into nested vectors, which compare with a single == and are printed by the test
// framework on a mismatch. Row order is kept, so a comparison covers the sequence as well as the
// content.
Sets RowsOf(const arma::umat& m) {
  Sets s;
  for (arma::uword r = 0; r < m.n_rows; ++r) {
    s.push_back(arma::conv_to<std::vector<arma::uword>>::from(m.row(r)));
  }
  return s;
}

// With the entries 1 ... n each entry equals its own position, so the rows of a listing can be
// read directly as positions.
arma::urowvec Positions(arma::uword n) {
  return arma::regspace<arma::urowvec>(1, n);
}

// Captures the diagnostics channel for one test.
class DebugCapture {
 public:
  DebugCapture() {
    // The sink holds the address of this object, so the object must stay where it is until the
    // destructor has replaced the sink.
    setDebugOutputSink([this](std::string_view s) { m_strText += s; });
  }
  // An empty sink takes the place of the lambda, which would otherwise append later messages to a
  // destroyed string.
  ~DebugCapture() { setDebugOutputSink({}); }
  const std::string& text() const { return m_strText; }

 private:
  std::string m_strText;
};

struct OrderCase {
  arma::uword n;
  int32_t r;
  Sets expected;
};

// The test framework prints a failing parameter with this operator; without it the struct would
// appear as raw bytes.
std::ostream& operator<<(std::ostream& os, const OrderCase& c) {
  return os << "n " << c.n << " r " << c.r;
}

class RevolvingDoorOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(RevolvingDoorOrder, MatchesReference) {
  const OrderCase& c = GetParam();
  EXPECT_EQ(RowsOf(nchoosekArma(Positions(c.n), c.r)), c.expected);
}

// Rows are grouped by their largest element. For r = 2 the partner runs up and down in turn: up to
// 2 with 3, down from 3 with 4, up from 1 with 5, down from 5 with 6. So a change of group is a
// single exchange too: {2, 3} to {3, 4} swaps 2 for 4, and {1, 4} to {1, 5} swaps 4 for 5.
INSTANTIATE_TEST_SUITE_P(
    Examples, RevolvingDoorOrder,
    ::testing::Values(OrderCase{4, 2, {{1, 2}, {1, 3}, {2, 3}, {3, 4}, {2, 4}, {1, 4}}},
                      OrderCase{5,
                                3,
                                {{1, 2, 3},
                                 {1, 3, 4},
                                 {2, 3, 4},
                                 {1, 2, 4},
                                 {1, 2, 5},
                                 {1, 3, 5},
                                 {2, 3, 5},
                                 {3, 4, 5},
                                 {2, 4, 5},
                                 {1, 4, 5}}},
                      OrderCase{6,
                                2,
                                {{1, 2},
                                 {1, 3},
                                 {2, 3},
                                 {3, 4},
                                 {2, 4},
                                 {1, 4},
                                 {1, 5},
                                 {2, 5},
                                 {3, 5},
                                 {4, 5},
                                 {5, 6},
                                 {4, 6},
                                 {3, 6},
                                 {2, 6},
                                 {1, 6}}},
                      OrderCase{4, 1, {{1}, {2}, {3}, {4}}}, OrderCase{3, 3, {{1, 2, 3}}}));

// Covers sizes without a written reference: the number of rows, no duplicates, ascending entries
// within 1 ... n, and the step from one row to the next.
TEST(RevolvingDoorOrder, PropertiesForAllSmallSizes) {
  for (arma::uword n = 1; n <= 10; ++n) {
    for (int32_t r = 1; r <= static_cast<int32_t>(n); ++r) {
      const Sets rows = RowsOf(nchoosekArma(Positions(n), r));
      ASSERT_EQ(rows.size(), static_cast<std::size_t>(nchoosekCount(static_cast<int32_t>(n), r)));
      // A set drops repeated rows, so equal sizes prove that the rows are distinct.
      const std::set<std::vector<arma::uword>> unique(rows.begin(), rows.end());
      EXPECT_EQ(unique.size(), rows.size()) << "n=" << n << " r=" << r;
      for (std::size_t k = 0; k < rows.size(); ++k) {
        EXPECT_TRUE(std::is_sorted(rows[k].begin(), rows[k].end()));
        EXPECT_GE(rows[k].front(), 1u);
        EXPECT_LE(rows[k].back(), n);
        if (k == 0) continue;
        // One exchange: exactly one element left, one came in.
        std::vector<arma::uword> gone;
        // set_difference needs sorted ranges, which the is_sorted check above covers. Both rows
        // have r entries, so one entry gone means one came in.
        std::set_difference(rows[k - 1].begin(), rows[k - 1].end(), rows[k].begin(), rows[k].end(),
                            std::back_inserter(gone));
        EXPECT_EQ(gone.size(), 1u) << "n=" << n << " r=" << r << " row " << k;
        // The largest element never falls, so the subsets of 1 ... n - 1 come before those that
        // contain n.
        EXPECT_GE(rows[k].back(), rows[k - 1].back());
      }
    }
  }
}

// The rows follow the order for n = 4, r = 2 with positions replaced by entries: the fourth row
// {3, 4} becomes {11, 20}.
TEST(NchoosekArma, MapsPositionsToEntries) {
  const arma::urowvec v{3, 8, 11, 20};
  const Sets expected{{3, 8}, {3, 11}, {8, 11}, {11, 20}, {8, 20}, {3, 20}};
  EXPECT_EQ(RowsOf(nchoosekArma(v, 2)), expected);
}

struct CountCase {
  int32_t n, r, expected;
  const char* diagnostic;
};

std::ostream& operator<<(std::ostream& os, const CountCase& c) {
  return os << "C(" << c.n << "," << c.r << ")";
}

class NchoosekCount : public ::testing::TestWithParam<CountCase> {};

// The text is compared in full, so an empty diagnostic demands silence, and blanks and line ends
// count.
TEST_P(NchoosekCount, ValuesAndDiagnostics) {
  const CountCase& c = GetParam();
  DebugCapture capture;
  EXPECT_EQ(nchoosekCount(c.n, c.r), c.expected);
  EXPECT_EQ(capture.text(), c.diagnostic);
}

// C(33,16) = 1166803110 still fits a signed 32-bit integer, whose largest value is 2147483647.
// Arguments that are refused give 0 and one message; for n = -2, r = -3 it is the sign that is
// reported, as n >= r holds.
INSTANTIATE_TEST_SUITE_P(
    Table, NchoosekCount,
    ::testing::Values(
        CountCase{5, 3, 10, ""}, CountCase{4, 4, 1, ""}, CountCase{7, 1, 7, ""},
        CountCase{30, 15, 155117520, ""}, CountCase{33, 16, 1166803110, ""},
        CountCase{3, 4, 0, "ERROR : nchoosekArma  : n must be >= r\n"},
        CountCase{3, 0, 0, "ERROR : nchoosekArma  : n and r must be positive integers \n"},
        CountCase{0, 0, 0, "ERROR : nchoosekArma  : n and r must be positive integers \n"},
        CountCase{-2, -3, 0, "ERROR : nchoosekArma  : n and r must be positive integers \n"}));

// C(40,20) = 137846528820 does not fit the 32-bit result. This is an exception, unlike bad
// arguments, which return 0.
TEST(NchoosekCount, BeyondThirtyTwoBitsThrows) {
  EXPECT_THROW(nchoosekCount(40, 20), std::overflow_error);
}

// Starts at 1 to skip the placeholder. An empty field gives an empty list, since the loop does not
// run.
Sets TableSets(const arma::field<arma::urowvec>& t) {
  Sets s;
  for (arma::uword i = 1; i < t.n_elem; ++i) {
    s.push_back(arma::conv_to<std::vector<arma::uword>>::from(t(i)));
  }
  return s;
}

// bHasRows tells an empty field from one that holds just the placeholder: "NothingMarked" expects
// the placeholder and no sets.
struct EnumerateCase {
  const char* name;
  arma::uword nMarked;
  int32_t nMin, nMax;
  bool bHasRows;
  Sets expected;  // as indices of v = {10, 20, 30, ...}
  const char* diagnostic;
};

class EnumerateApCandidates : public ::testing::TestWithParam<EnumerateCase> {};

TEST_P(EnumerateApCandidates, Table) {
  const EnumerateCase& c = GetParam();
  arma::urowvec v(c.nMarked);
  // The entries differ from their indices, so a table of indices instead of entries would not
  // match.
  for (arma::uword i = 0; i < c.nMarked; ++i) v(i) = 10 * (i + 1);
  DebugCapture capture;
  const arma::field<arma::urowvec> t = enumerateApCandidates(v, c.nMin, c.nMax);
  // Stops the test on a mismatch, because t(0) below needs an element to exist.
  ASSERT_EQ(t.n_elem > 0, c.bHasRows);
  if (c.bHasRows) {
    EXPECT_EQ(t(0).n_elem, 0u);  // placeholder row
    Sets expected = c.expected;
    for (auto& s : expected) {
      // Index 2 becomes 30, the same rule that filled v.
      for (auto& e : s) e = 10 * (e + 1);
    }
    EXPECT_EQ(TableSets(t), expected);
  }
  EXPECT_EQ(capture.text(), c.diagnostic);
}

// An upper size above the number of marked entries is cut: 2 ... 5 of three entries gives the
// three pairs and the triple. Sizes below 1 add no sets and one message in total, even from -1000.
// An empty size range gives an empty field with a message of its own.
INSTANTIATE_TEST_SUITE_P(
    Table, EnumerateApCandidates,
    ::testing::Values(
        EnumerateCase{"SizesAscending", 3, 1, 2, true, {{0}, {1}, {2}, {0, 1}, {0, 2}, {1, 2}}, ""},
        EnumerateCase{"MaximumCut", 3, 2, 5, true, {{0, 1}, {0, 2}, {1, 2}, {0, 1, 2}}, ""},
        EnumerateCase{"MinAboveMax",
                      3,
                      3,
                      2,
                      false,
                      {},
                      "The list of candidate indices is not consistent!\n"},
        EnumerateCase{"MinAboveMarked",
                      3,
                      4,
                      6,
                      false,
                      {},
                      "The list of candidate indices is not consistent!\n"},
        EnumerateCase{"MinZero",
                      2,
                      0,
                      1,
                      true,
                      {{0}, {1}},
                      "ERROR : nchoosekArma  : n and r must be positive integers \n"},
        EnumerateCase{"MinFarBelowZero",
                      2,
                      -1000,
                      1,
                      true,
                      {{0}, {1}},
                      "ERROR : nchoosekArma  : n and r must be positive integers \n"},
        EnumerateCase{"NothingMarked",
                      0,
                      0,
                      1,
                      true,
                      {},
                      "ERROR : nchoosekArma  : n and r must be positive integers \n"},
        EnumerateCase{"FiveTakeThree",
                      5,
                      3,
                      3,
                      true,
                      {{0, 1, 2},
                       {0, 2, 3},
                       {1, 2, 3},
                       {0, 1, 3},
                       {0, 1, 4},
                       {0, 2, 4},
                       {1, 2, 4},
                       {2, 3, 4},
                       {1, 3, 4},
                       {0, 3, 4}},
                      ""}),
    [](const auto& param) { return std::string(param.param.name); });

struct CountLimitCase {
  arma::uword nMarked;
  int32_t nMin, nMax;
  uint64_t nSets;  // saturates at kMaxCandidateSets + 1
};

std::ostream& operator<<(std::ostream& os, const CountLimitCase& c) {
  return os << c.nMarked << " marked, sizes " << c.nMin << ".." << c.nMax;
}

class CandidateSetCount : public ::testing::TestWithParam<CountLimitCase> {};

// For 20 marked and sizes 1 ... 6 the sum is 20 + 190 + 1140 + 4845 + 15504 + 38760 = 60459. Sizes
// below 1 count nothing, so -4 ... 1 of three entries gives 3.
TEST_P(CandidateSetCount, CountsAsTheTableWouldHold) {
  const CountLimitCase& c = GetParam();
  EXPECT_EQ(candidateSetCount(c.nMarked, c.nMin, c.nMax), c.nSets);
}

// Exactly 1000000 sets are still counted as such, one more saturates. Sizes 1 ... 20 of 20 give
// 2^20 - 1 = 1048575 and saturate as well.
INSTANTIATE_TEST_SUITE_P(
    Table, CandidateSetCount,
    ::testing::Values(CountLimitCase{20, 1, 6, 60459}, CountLimitCase{3, 2, 5, 4},
                      CountLimitCase{3, 3, 2, 0}, CountLimitCase{3, -4, 1, 3},
                      CountLimitCase{1000000, 1, 1, 1000000},
                      CountLimitCase{1000001, 1, 1, kMaxCandidateSets + 1},
                      CountLimitCase{20, 1, 20, kMaxCandidateSets + 1},
                      // C(100000, 50000) overflows every integer type
                      CountLimitCase{100000, 50000, 50000, kMaxCandidateSets + 1}));

struct RefusedCase {
  arma::uword nMarked;
  int32_t nMin, nMax;
};

std::ostream& operator<<(std::ostream& os, const RefusedCase& c) {
  return os << c.nMarked << " marked, sizes " << c.nMin << ".." << c.nMax;
}

class CandidateLimit : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(CandidateLimit, RefusedWithAClearMessage) {
  const RefusedCase& c = GetParam();
  // nMarked is unsigned, so a case needs at least one marked entry; with 0 the subtraction would
  // wrap around.
  const arma::urowvec v = arma::regspace<arma::urowvec>(0, c.nMarked - 1);
  try {
    enumerateApCandidates(v, c.nMin, c.nMax);
    FAIL() << "no exception";
  } catch (const CCandidateLimitError& e) {
    EXPECT_NE(std::string(e.what()).find("more than 1000000 sets"), std::string::npos) << e.what();
  }
}

// The sizes 1 ... 2 of 10000 give 10000 + 49995000 sets, and the last case exceeds the limit by a
// single set.
INSTANTIATE_TEST_SUITE_P(Table, CandidateLimit,
                         ::testing::Values(RefusedCase{20, 1, 20}, RefusedCase{10000, 1, 2},
                                           RefusedCase{100000, 50000, 50000},
                                           RefusedCase{1000001, 1, 1}));

TEST(EnumerateApCandidates, WideLimitsBelowTheBoundAreBuilt) {
  // 20 marked nodes, sizes 1 ... 6: 60459 sets.
  const arma::field<arma::urowvec> t =
      enumerateApCandidates(arma::regspace<arma::urowvec>(0, 19), 1, 6);
  // 60459 sets and the placeholder. Sizes ascend, so the last element is a set of six.
  EXPECT_EQ(t.n_elem, 60460u);
  EXPECT_EQ(t(60459).n_elem, 6u);
}

// The enumeration takes no control argument; the stop reaches it through the scope. It has to
// notice the request although the table would hold just six sets.
TEST(EnumerateApCandidates, CancelledRunEnds) {
  CRunControl control;
  const CScopedRunControl scope(control);
  control.RequestStop();
  EXPECT_THROW(
      {
        try {
          // EXPECT_THROW checks the type alone, so the text is compared in the inner handler,
          // which then passes the exception on.
          enumerateApCandidates(arma::urowvec{1, 2, 3}, 1, 2);
        } catch (const std::exception& e) {
          EXPECT_STREQ(e.what(), "user cancel");
          throw;
        }
      },
      CUserCancel);
}

}  // namespace
}  // namespace mw
