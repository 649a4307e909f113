// The simulation panel's texts, index rules and result display, without
// widgets.
#include "panels/simulation_rows.h"

#include <gtest/gtest.h>

#include "panels/simulation_test_support.h"
#include "text/string_store.h"

namespace mw {
namespace {

using test::CFakeSimulationHost;
using test::ThreeRowResults;

// The fixture's queues of 5, 1 and 3 give the ranks 3, 1 and 2, yet the rows keep their table
// order and are numbered 1 to 3: ranking does not sort the texts.
TEST(ResultRowTexts, NamesOfTheCurrentNetworkOrIndicesWithoutOne) {
  CFakeSimulationHost host;
  const SimulationResultSet results = ThreeRowResults();
  const ResultRanks ranks = ComputeResultRanks(results);
  const auto aNamed = ResultRowTexts(results, ranks, host.m_pNetwork.get());
  ASSERT_EQ(aNamed.size(), 3u);
  EXPECT_EQ(aNamed[0].m_strNumber, "1");
  EXPECT_EQ(aNamed[0].m_strAggregation, "Na");
  EXPECT_EQ(aNamed[0].m_strRank, "3");
  EXPECT_EQ(aNamed[1].m_strAggregation, "Nc");
  EXPECT_EQ(aNamed[1].m_strRank, "1");
  EXPECT_EQ(aNamed[2].m_strNumber, "3");
  EXPECT_EQ(aNamed[2].m_strAggregation, "Na, Nb");
  EXPECT_EQ(aNamed[2].m_strRank, "2");
  // The score each rank comes from: the row's final longest queue.
  EXPECT_EQ(aNamed[0].m_dScore, 5.0);
  EXPECT_EQ(aNamed[1].m_dScore, 1.0);
  EXPECT_EQ(aNamed[2].m_dScore, 3.0);

  // Without a network the node indices stand in for the names, zero-based as stored, whereas the
  // row numbers count from one.
  const auto aIndexed = ResultRowTexts(results, ranks, nullptr);
  EXPECT_EQ(aIndexed[2].m_strAggregation, "0, 1");
  // Ranks are written without decimals, rounded as printf does.
  const auto aRounded = ResultRowTexts(results, ResultRanks{1.0, 2.6, 3.0}, nullptr);
  // 2.6 tells rounding from cutting off, which would give "2".
  EXPECT_EQ(aRounded[1].m_strRank, "3");
  EXPECT_TRUE(ResultRowTexts(SimulationResultSet(), ResultRanks(), nullptr).empty());
}

// One step from nCurrent, where bNext picks which of the two functions is called. The test fixes
// the row count at three, so the valid indices are 0 to 2; nCurrent may lie outside them.
struct SIndexCase {
  int nCurrent;
  bool bNext;
  int nExpected;
};

class ResultIndexRules : public testing::TestWithParam<SIndexCase> {};

TEST_P(ResultIndexRules, WithThreeRows) {
  const SIndexCase c = GetParam();
  EXPECT_EQ(c.bNext ? NextResultIndex(c.nCurrent, 3) : PreviousResultIndex(c.nCurrent, 3),
            c.nExpected);
}

// Next gives 0 when no row follows nCurrent, so 2 and 7 both lead there, and -1 reaches 0 as well.
// Previous stops at 0, so it does not undo a wrap: Next takes 2 to 0, but Previous leaves 0 at 0.
INSTANTIATE_TEST_SUITE_P(NextAndPrevious, ResultIndexRules,
                         testing::Values(SIndexCase{0, true, 1},
                                         SIndexCase{2, true, 0},  // Next wraps
                                         SIndexCase{-1, true, 0},
                                         SIndexCase{7, true, 0},   // beyond the end
                                         SIndexCase{0, false, 0},  // never wraps back
                                         SIndexCase{2, false, 1}, SIndexCase{1, false, 0}));

TEST(ShowSimulationResult, ReportsTheRowMarksItsNodesAndDrawsItsLinks) {
  CFakeSimulationHost host;
  // The row argument is a zero-based index, so 2 is reported as "Result 3 of 3" but returned
  // unchanged. The last argument is the number of cut edges.
  const auto shown = ShowSimulationResult(host.m_map, &host.m_output, ThreeRowResults(), 2,
                                          host.m_pNetwork.get(), 4);
  ASSERT_EQ(shown, std::optional<size_t>(2));
  EXPECT_EQ(host.m_output.Text(),
            "Result 3 of 3.\r\nMinimal cut has 4 edges.\r\nAggregation node(s): Na, Nb");
  // The marks go out first in a draw without links or box; the second draw repeats them with the
  // links and the box. It holds two links because the pairs with metrics 1.5 and 1.0 count as
  // good, while (2,0) with 3.0 is left out.
  EXPECT_EQ(host.m_map.m_aCalls,
            (std::vector<std::string>{"busy", "draw 0 agg [0,1]", "draw 2 agg [0,1] box", "idle"}));
  // Row 2 carries no traffic: both good links grey with weight 1.
  const CQXDrawLinkArray& links = host.m_map.m_aBlocks[1].m_aLinks;
  for (const _tagDrawLink& link : links) {
    EXPECT_EQ(link.strokeColor, kUnusedLinkColour);
    EXPECT_DOUBLE_EQ(link.strokeWeight, 1.0);
  }
}

TEST(ShowSimulationResult, ACutOfOneEdgeIsSaidInTheSingular) {
  for (const char* pszLang : {"eng", "deu"}) {
    StringStore().SetLanguage(pszLang);
    const bool bGerman = std::string(pszLang) == "deu";
    for (const size_t nEdges : {size_t{1}, size_t{2}}) {
      // A fresh host for each turn, so the text searched below can only come from this call.
      CFakeSimulationHost host;
      ShowSimulationResult(host.m_map, &host.m_output, ThreeRowResults(), 0, host.m_pNetwork.get(),
                           nEdges);
      const std::string strExpected =
          bGerman
              ? (nEdges == 1 ? "Minimaler Schnitt hat 1 Kante." : "Minimaler Schnitt hat 2 Kanten.")
              : (nEdges == 1 ? "Minimal cut has 1 edge." : "Minimal cut has 2 edges.");
      // The line break belongs to the search, so the sentence must end its line. The row and
      // aggregation lines of the report are not compared here.
      EXPECT_NE(host.m_output.Text().find(strExpected + "\r\n"), std::string::npos)
          << host.m_output.Text();
    }
  }
  // The chosen language outlives this test, and tests after it compare English texts without
  // setting a language themselves.
  StringStore().SetLanguage("eng");
}

TEST(ShowSimulationResult, ALinkCarryingOneDataRateIsTwoPixelsWideInItsQualityColour) {
  CFakeSimulationHost host;
  ShowSimulationResult(host.m_map, &host.m_output, ThreeRowResults(), 0, host.m_pNetwork.get(), 4);
  // An assertion that ends the test, because the next line indexes the second block.
  ASSERT_EQ(host.m_map.m_aBlocks.size(), 2u);
  const CQXDrawLinkArray& links = host.m_map.m_aBlocks[1].m_aLinks;
  ASSERT_EQ(links.GetSize(), 2u);
  // (1,0) first: loop order puts the larger index outer.
  EXPECT_EQ(links[0].strokeColor, QualityColour(1.5));
  // Row 0 has flows of 150 and 50 in the two directions of this pair. Their mean of 100 equals the
  // network's m_nDataRate, hence one data rate and width 2; either direction alone would be 1.5 or
  // 0.5 data rates.
  EXPECT_DOUBLE_EQ(links[0].strokeWeight, 2.0);
  EXPECT_DOUBLE_EQ(links[0].lat1, host.m_pNetwork->m_aNodes[1]->m_dLatitude);
  EXPECT_EQ(links[1].strokeColor, kUnusedLinkColour);
}

TEST(ShowSimulationResult, EmptyResultsAndHighRepetitionsAreReportedWithoutLinks) {
  CFakeSimulationHost host;
  // An empty table yields no row index and a single message without a cut line. The map still gets
  // one draw with neither links nor marks, and busy is still followed by idle.
  EXPECT_FALSE(ShowSimulationResult(host.m_map, &host.m_output, SimulationResultSet(), 0,
                                    host.m_pNetwork.get(), 0));
  EXPECT_EQ(host.m_output.Text(),
            "No simulation results. The network cannot be realized in its current form!");
  EXPECT_EQ(host.m_map.m_aCalls, (std::vector<std::string>{"busy", "draw 0 agg []", "idle"}));

  // No finite metric below 10: the marks stay, no links.
  SimulationResultSet bad = ThreeRowResults();
  // Overwrites the link metrics of row 1, including the infinite diagonal, so each entry is finite
  // but none is below 10.
  bad.Cell(1, 1).fill(12.0);
  CFakeSimulationHost host2;
  EXPECT_FALSE(
      ShowSimulationResult(host2.m_map, &host2.m_output, bad, 1, host2.m_pNetwork.get(), 0));
  EXPECT_EQ(host2.m_output.Text(), "Network with very high package repetitions....");
  EXPECT_EQ(host2.m_map.m_aCalls, (std::vector<std::string>{"busy", "draw 0 agg [2]", "idle"}));

  // Without an output pane the check is not made and the links are drawn.
  CFakeSimulationHost host3;
  // The same table and row as before; only the null output differs. The four calls are busy, the
  // draw of the marks, the draw of the links, and idle.
  EXPECT_TRUE(ShowSimulationResult(host3.m_map, nullptr, bad, 1, host3.m_pNetwork.get(), 0));
  EXPECT_EQ(host3.m_map.m_aCalls.size(), 4u);
}

TEST(ShowSimulationResult, ANetworkThatLostNodesGetsTheMarksButNoLinks) {
  CFakeSimulationHost host;
  // The results still describe three nodes while the network now has two, so the matrices no
  // longer fit it. Row 0 aggregates at node 0, which is still there to be marked, and the row
  // still counts as shown.
  host.m_pNetwork->RemoveNodeAt(2);
  EXPECT_TRUE(ShowSimulationResult(host.m_map, &host.m_output, ThreeRowResults(), 0,
                                   host.m_pNetwork.get(), 0));
  EXPECT_EQ(host.m_map.m_aCalls, (std::vector<std::string>{"busy", "draw 0 agg [0]", "idle"}));
}

}  // namespace
}  // namespace mw

namespace mw {
namespace {

// Row 0 of ThreeRowResults with a chain: Nc sends to Nb, Nb to Na.
SimulationResultSet ChainResult() {
  SimulationResultSet results = test::ThreeRowResults();
  arma::mat F(3, 3, arma::fill::zeros);
  // Flows are indexed by receiver, then sender. Nb's 200 covers its own data rate of 100 plus the
  // 100 it passes on from Nc.
  F(0, 1) = 200.0;
  F(1, 2) = 100.0;
  results.Cell(0, 2) = F;
  return results;
}

TEST(ShowNodeRoute, HighlightsThePathAndSaysHopsMetricAndWeakestLink) {
  StringStore().SetLanguage("eng");
  test::CFakeSimulationHost host;
  const SimulationResultSet results = ChainResult();
  ASSERT_TRUE(ShowNodeRoute(host.m_map, &host.m_output, results, 0, host.m_pNetwork.get(), 2));
  // The path adds the metrics 1.0 for Nc to Nb and 1.5 for Nb to Na. The weakest link is the one
  // with the highest metric.
  EXPECT_EQ(host.m_output.Text(),
            "Route of Nc: Nc → Nb → Na; 2 hops, summed metric 2.500, weakest link Nb → Na (metric "
            "1.500).");
  ASSERT_EQ(host.m_map.m_aBlocks.size(), 1u);
  // The row's own links, then one route link per hop on top.
  const CQXDrawLinkArray& links = host.m_map.m_aBlocks[0].m_aLinks;
  const CQXDrawLinkArray result =
      BuildResultLinks(results(0, 1), results(0, 2), *host.m_pNetwork, 1.0);
  ASSERT_EQ(links.GetSize(), result.GetSize() + 2);
  for (size_t k = 0; k < result.GetSize(); ++k) EXPECT_EQ(links[k], result[k]);
  const CNetwork& net = *host.m_pNetwork;
  // Route links follow the direction of travel, starting at the chosen node: first Nc to Nb, then
  // Nb to Na.
  EXPECT_EQ(links[result.GetSize()].strokeColor, kRouteLinkColour);
  EXPECT_EQ(links[result.GetSize()].lat1, net.Node(2)->m_dLatitude);
  EXPECT_EQ(links[result.GetSize()].lat2, net.Node(1)->m_dLatitude);
  EXPECT_EQ(links[result.GetSize() + 1].lat2, net.Node(0)->m_dLatitude);
  EXPECT_EQ(host.m_map.m_aCalls.back(), "draw " + std::to_string(links.GetSize()) + " agg [0] box");
}

TEST(ShowNodeRoute, AggregationNodeOrNodeWithoutRouteIsSaidAndNothingDrawn) {
  StringStore().SetLanguage("deu");
  test::CFakeSimulationHost host;
  SimulationResultSet results = ChainResult();
  EXPECT_FALSE(ShowNodeRoute(host.m_map, &host.m_output, results, 0, host.m_pNetwork.get(), 0));
  EXPECT_EQ(host.m_output.Text(), "Na ist ein Aggregationsknoten dieses Ergebnisses.");
  // Empties the report between the two calls, so the next comparison sees only the second message.
  host.m_output.m_groups.ClearOutputGroup(kOutputGroupPlanning);
  // Only Nc's outgoing flow goes; Nb still sends to Na, so the missing route is Nc's alone.
  results.Cell(0, 2)(1, 2) = 0.0;  // Nc sends nowhere
  EXPECT_FALSE(ShowNodeRoute(host.m_map, &host.m_output, results, 0, host.m_pNetwork.get(), 2));
  EXPECT_EQ(host.m_output.Text(),
            "Nc hat in diesem Ergebnis keinen Weg zu einem Aggregationsknoten.");
  EXPECT_TRUE(host.m_map.m_aBlocks.empty());
  // Index 3 is one past the last node and must be refused as well.
  EXPECT_FALSE(ShowNodeRoute(host.m_map, &host.m_output, results, 0, host.m_pNetwork.get(), 3));
  StringStore().SetLanguage("eng");
}

}  // namespace
}  // namespace mw
