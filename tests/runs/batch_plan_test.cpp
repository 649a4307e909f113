// The candidate sets of several networks as one list of work items: one
// pool over all of them gives each network exactly its own run's table, and
// a set's outcome survives the trip between processes bit for bit.
#include "runs/batch_plan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/prepared_run.h"
#include "engine/simulation.h"
#include "tests/engine/synthetic_network.h"

namespace mw {
namespace {

bool SameBits(const arma::mat& a, const arma::mat& b) {
  return a.n_rows == b.n_rows && a.n_cols == b.n_cols &&
         std::memcmp(a.memptr(), b.memptr(), a.n_elem * sizeof(double)) == 0;
}

SimulationInput Network(unsigned nNodes, unsigned nMarked, uint32_t nSeed) {
  synth::SyntheticNetworkShape shape;
  shape.nNodes = nNodes;
  shape.nMarked = nMarked;
  shape.dRadiusM = 200;
  shape.nSeed = nSeed;
  return synth::makeSyntheticInput(shape);
}

// Three networks of different sizes and a network without candidates in
// between, on one pool of 3 threads, items handed out across networks.
TEST(BatchPlan, OnePoolGivesEveryNetworkItsOwnRunsTable) {
  std::vector<SimulationInput> aInputs = {Network(40, 5, 1), Network(25, 4, 2), Network(60, 6, 3)};
  SimulationInput none = Network(20, 3, 4);
  none.aggregationIndices.reset();
  aInputs.insert(aInputs.begin() + 1, none);

  const SimulationOptions options;
  CNullEngineHost host;
  CRunControl control;
  std::vector<std::unique_ptr<CPreparedRun>> aRuns;
  std::vector<std::vector<SSetOutcome>> aOutcomes(aInputs.size());
  CBatchPlan plan;
  uint64_t nSets = 0;
  for (size_t j = 0; j < aInputs.size(); ++j) {
    aRuns.push_back(std::make_unique<CPreparedRun>(aInputs[j], options));
    aRuns.back()->PrepareSets(host, control, 2);
    plan.Add(aRuns.back().get(), &aOutcomes[j]);
    nSets += aRuns.back()->SetCount();
  }
  ASSERT_EQ(plan.ItemCount(), nSets);
  EXPECT_EQ(aRuns[1]->SetCount(), 0u);
  // The first item of the network after the empty one belongs to it.
  EXPECT_EQ(plan.Locate(aRuns[0]->SetCount()), (std::pair<size_t, uint64_t>{2, 0}));
  EXPECT_THROW(plan.Locate(nSets), std::out_of_range);

  evaluateItems(
      plan.ItemCount(), 3,
      [&](uint64_t k, const SlotObserver& onSlot) { plan.Store(k, plan.Evaluate(k, onSlot)); },
      host, control);
  EXPECT_EQ(control.Progress(), 100);

  for (size_t j = 0; j < aInputs.size(); ++j) {
    SimulationOptions one;
    one.nThreads = 1;
    const SimulationResultSet alone = simulateNetwork(aInputs[j], host, one);
    const SimulationResultSet batch = aRuns[j]->Assemble(aOutcomes[j]);
    ASSERT_EQ(batch.n_rows, alone.n_rows) << "network " << j;
    ASSERT_EQ(batch.n_cols, alone.n_cols) << "network " << j;
    for (arma::uword i = 0; i < alone.n_elem; ++i)
      EXPECT_TRUE(SameBits(batch(i), alone(i))) << "network " << j;
  }
  EXPECT_GT(aRuns[0]->Assemble(aOutcomes[0]).n_rows + aRuns[2]->Assemble(aOutcomes[2]).n_rows, 0u);
}

TEST(SetOutcome, BytesGiveTheSameOutcomeBack) {
  SSetOutcome accepted;
  accepted.dQueue = 3.25;
  accepted.bAccepted = true;
  accepted.linkFlows = arma::mat{{0.0, 1.5}, {-0.0, std::numeric_limits<double>::denorm_min()}};
  SSetOutcome rejected;
  rejected.dQueue = std::numeric_limits<double>::quiet_NaN();

  std::string strBytes;
  AppendSetOutcome(strBytes, accepted);
  AppendSetOutcome(strBytes, rejected);
  size_t nPos = 0;
  const SSetOutcome a = ReadSetOutcome(strBytes, nPos);
  const SSetOutcome b = ReadSetOutcome(strBytes, nPos);
  EXPECT_EQ(nPos, strBytes.size());
  EXPECT_TRUE(a.bAccepted);
  EXPECT_EQ(a.dQueue, 3.25);
  EXPECT_TRUE(SameBits(a.linkFlows, accepted.linkFlows));
  EXPECT_FALSE(b.bAccepted);
  EXPECT_TRUE(std::isnan(b.dQueue));
  EXPECT_EQ(b.linkFlows.n_elem, 0u);

  // Cut anywhere, the bytes are refused rather than read past their end.
  for (size_t nCut = 0; nCut < strBytes.size(); nCut += 5) {
    std::string strShort = strBytes.substr(0, nCut);
    size_t n = 0;
    EXPECT_THROW(
        {
          ReadSetOutcome(strShort, n);
          ReadSetOutcome(strShort, n);
        },
        std::runtime_error)
        << "cut at " << nCut;
  }
}

}  // namespace
}  // namespace mw
