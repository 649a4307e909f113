// The drawing worker: what it reports and draws once the run worker ends.
#include <gtest/gtest.h>

#include <thread>

#include "map/draw_links.h"
#include "resources/string_table.h"
#include "run_driver_fixture.h"
#include "text/string_store.h"

namespace mw::test {
namespace {

using ::testing::ElementsAre;

// A run that returns the table as its result after the run's pre-check
// has passed silently on six fully linked nodes (a cut of five links).
SimulateFunction Returning(SimulationResultSet table) {
  return [table](const SimulationInput& input, IEngineHost&, const SimulationOptions& options) {
    EXPECT_TRUE(options.precheck(GoodMetrics(6), input));
    return table;
  };
}

class DrawLinksTest : public RunDriverTest {
 protected:
  void SetUp() override {
    RunDriverTest::SetUp();
    m_pNet = MakeNetwork(4);
    m_pNet->Node(0)->m_bAggregation = true;
    m_host.m_pNetwork = m_pNet.get();
  }
  std::unique_ptr<CNetwork> m_pNet;
};

TEST_F(DrawLinksTest, BestResultIsReportedAndDrawn) {
  SimulationResultSet table(2, kResultColumns);
  arma::mat M = GoodMetrics(4);
  M(3, 2) = M(2, 3) = 4.0;  // no link between C and D
  arma::mat F = OneFlow(4);
  SetRow(table, 0, {0.0, 2.0}, M, F, 4.0);
  SetRow(table, 1, {0.0, 1.0, 3.0}, M, F, 1.0);
  RunToEnd(Returning(table));

  EXPECT_THAT(
      m_output.Entries(),
      ElementsAre(
          SOutputEntry{kOutputGroupPlanning, true, res::IDS_OUTPUTPANE_TEXT, {"1", "2", "5"}},
          SOutputEntry{kOutputGroupPlanning, false, 0, {": A, C"}}));
  ASSERT_EQ(m_host.m_aDrawings.size(), 2u);
  // First the new aggregation marks alone, then the links with the box.
  EXPECT_TRUE(m_host.m_aDrawings[0].m_aLinks.IsEmpty());
  EXPECT_THAT(m_host.m_aDrawings[0].m_aAggregation, ElementsAre(0, 2));
  EXPECT_FALSE(m_host.m_aDrawings[0].m_box.has_value());
  const SDrawing& drawing = m_host.m_aDrawings[1];
  EXPECT_EQ(drawing.m_aLinks, BuildResultLinks(M, F, *m_pNet, 1.0));
  EXPECT_EQ(drawing.m_aLinks.GetSize(), 5u);
  EXPECT_THAT(drawing.m_aAggregation, ElementsAre(0, 2));
  EXPECT_TRUE(drawing.m_aHazards.empty());
  ASSERT_TRUE(drawing.m_box.has_value());
  EXPECT_EQ(*drawing.m_box, NetworkBoundingBox(*m_pNet));
  // The drawing worker's busy notice never outlives it.
  EXPECT_EQ(m_host.Events().back(), "idle");
}

TEST_F(DrawLinksTest, EmptyResultDrawsNothingAndSaysSo) {
  RunToEnd(Returning(SimulationResultSet()));
  ASSERT_EQ(m_host.m_aDrawings.size(), 1u);
  EXPECT_TRUE(m_host.m_aDrawings[0].m_aLinks.IsEmpty());
  EXPECT_TRUE(m_host.m_aDrawings[0].m_aAggregation.empty());
  EXPECT_TRUE(m_host.m_aDrawings[0].m_aHazards.empty());
  EXPECT_EQ(m_host.m_aDrawings[0].m_box, std::optional<LinkBox>(kEmptyLinkBox));
  EXPECT_THAT(
      m_output.Entries(),
      ElementsAre(SOutputEntry{kOutputGroupPlanning, true, res::IDS_NETWORKUNREALISABLE, {}}));
}

TEST_F(DrawLinksTest, NoAcceptedSetExplainsAndDrawsTheBestRejectedSetDashed) {
  // The engine rejects every set and reports the best one: aggregation node
  // A, B relays for C and D, C's hop to B the one with backlog left.
  StringStore().SetLanguage("eng");
  RejectionReport report;
  report.nRejected = 3;
  report.best = {RejectedSet{0, arma::urowvec{0}, 420.0}};
  // Node 1 sends 300 bit/s to node 0, nodes 2 and 3 100 each to node 1;
  // node 0 is the set's (4: no node of the network).
  report.hopPredecessors = arma::uvec{4, 0, 1, 1};
  report.hopFlows = arma::vec{0, 300, 100, 100};
  report.backlogLinks = {BacklogLink{1, 2, 800.0, 100.0, 0}};
  report.busyNodes = {NodeLoad{1, 100, 2, 200.0, false}};
  RunToEnd([report](const SimulationInput&, IEngineHost&, const SimulationOptions& options) {
    *options.pRejected = report;
    return SimulationResultSet();
  });

  const std::vector<SOutputEntry>& entries = m_output.Entries();
  ASSERT_GE(entries.size(), 4u);
  EXPECT_EQ(entries[0],
            (SOutputEntry{kOutputGroupPlanning, true, res::IDS_NETWORKUNREALISABLE, {}}));
  auto plain = [&](size_t k) {
    return entries[k].m_aArgs.empty() ? std::string() : entries[k].m_aArgs[0];
  };
  EXPECT_EQ(plain(1), "\r\nNo set was accepted: 3 of 3 sets left a backlog of 10 bits or more.");
  EXPECT_EQ(plain(2), "\r\nBest rejected set: A, backlog 420 bits (limit: below 10 bits).");
  EXPECT_EQ(
      plain(3),
      "\r\nBusiest node: relay B, busy in 100 of 100 slots, receives from 2 nodes (200 bit/s).");
  EXPECT_NE(plain(entries.size() - 1).find("more aggregation nodes near the busiest relays"),
            std::string::npos);

  // The map: the links dropped, then the rejected set's hops dashed, C -> B
  // marked as the bottleneck, A marked as its aggregation node.
  ASSERT_EQ(m_host.m_aDrawings.size(), 2u);
  EXPECT_TRUE(m_host.m_aDrawings[0].m_aLinks.IsEmpty());
  const SDrawing& drawing = m_host.m_aDrawings[1];
  ASSERT_EQ(drawing.m_aLinks.GetSize(), 3u);
  for (const _tagDrawLink& link : drawing.m_aLinks) EXPECT_TRUE(link.bDashed);
  EXPECT_EQ(drawing.m_aLinks, BuildRejectedLinks(report.LinkFlows(), *m_pNet, {{2, 1}}));
  size_t nBottlenecks = 0;
  for (const _tagDrawLink& link : drawing.m_aLinks) {
    if (link.strokeColor == kBottleneckLinkColour) {
      ++nBottlenecks;
      EXPECT_EQ(link.lat1, m_pNet->Node(2)->m_dLatitude);
      EXPECT_EQ(link.lat2, m_pNet->Node(1)->m_dLatitude);
    }
  }
  EXPECT_EQ(nBottlenecks, 1u);
  EXPECT_THAT(drawing.m_aAggregation, ElementsAre(0));
  ASSERT_TRUE(drawing.m_box.has_value());
}

// Metrics all 10 or worse (or no finite flow): the report says so, the marks
// stay, no links are drawn.
TEST_F(DrawLinksTest, HighPacketCountIsReportedInsteadOfLinks) {
  arma::mat M(4, 4, arma::fill::value(12.0));
  M.diag().fill(kInf);
  SimulationResultSet table(1, kResultColumns);
  SetRow(table, 0, {1.0}, M, OneFlow(4), 2.0);
  RunToEnd(Returning(table));
  EXPECT_THAT(m_output.Entries(),
              ElementsAre(SOutputEntry{kOutputGroupPlanning, true, res::IDS_HIGHPACKETCOUNT, {}}));
  ASSERT_EQ(m_host.m_aDrawings.size(), 1u);
  EXPECT_THAT(m_host.m_aDrawings[0].m_aAggregation, ElementsAre(1));
  EXPECT_TRUE(m_host.m_aDrawings[0].m_aLinks.IsEmpty());
}

// Without an output pane the check has nowhere to report and the links are
// drawn anyway.
TEST_F(DrawLinksTest, WithoutOutputPaneTheLinksAreDrawnAnyway) {
  arma::mat M(4, 4, arma::fill::value(12.0));
  M.diag().fill(kInf);
  SimulationResultSet table(1, kResultColumns);
  SetRow(table, 0, {1.0}, M, OneFlow(4), 2.0);
  auto pRun = std::make_shared<CSimulationThread>(m_host, nullptr, Returning(table));
  CDrawLinksThread draw(pRun, std::chrono::milliseconds(1));
  ASSERT_TRUE(pRun->Resume());
  ASSERT_TRUE(draw.Resume());
  draw.Join();
  ASSERT_EQ(m_host.m_aDrawings.size(), 2u);
  EXPECT_EQ(m_host.m_aDrawings[1].m_aLinks.GetSize(), 1u);  // the pair with flow, yellow
  EXPECT_EQ(m_host.m_aDrawings[1].m_aLinks[0].strokeColor, "#ffff00");
}

// The drawing worker does nothing visible before the run worker has ended.
TEST_F(DrawLinksTest, WaitsForTheRunWorker) {
  auto pGate = std::make_shared<CGate>();
  auto pInEngine = std::make_shared<CGate>();
  SimulationResultSet table(1, kResultColumns);
  SetRow(table, 0, {0.0}, GoodMetrics(4), OneFlow(4), 2.0);
  SimulateFunction fn = [=](const SimulationInput&, IEngineHost&, const SimulationOptions&) {
    pInEngine->Open();
    pGate->Wait();
    return table;
  };
  std::optional<SRunWorkers> workers =
      StartSimulationRun(m_host, &m_output, fn, {}, std::chrono::milliseconds(1));
  ASSERT_TRUE(workers.has_value());
  pInEngine->Wait();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_TRUE(workers->m_pDraw->IsThreadActive());
  EXPECT_EQ(m_host.Count("draw"), 0u);
  EXPECT_TRUE(m_output.Entries().empty());
  pGate->Open();
  workers->m_pDraw->Join();
  EXPECT_EQ(m_host.Count("draw"), 2u);
  // Start: links cleared and the pane shown before anything of the run.
  const auto events = m_host.Events();
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[0], "clear links");
  EXPECT_EQ(events[1], "show output");
}

// A result that no longer fits the network (nodes removed meanwhile) is not
// drawn, and the worker still ends cleanly.
TEST_F(DrawLinksTest, ResultLargerThanNetworkIsNotDrawn) {
  SimulationResultSet table(1, kResultColumns);
  SetRow(table, 0, {0.0}, GoodMetrics(6), OneFlow(6), 2.0);
  RunToEnd(Returning(table));
  ASSERT_EQ(m_host.m_aDrawings.size(), 1u);
  EXPECT_TRUE(m_host.m_aDrawings[0].m_aLinks.IsEmpty());
  EXPECT_EQ(m_host.Events().back(), "idle");
}

}  // namespace
}  // namespace mw::test
