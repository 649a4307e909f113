// The candidate sets of several networks as one list of work items: one
// pool over all of them gives each network exactly its own run's table, and
// a set's outcome survives the trip between processes bit for bit.
#include "runs/batch_plan.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/prepared_run.h"
#include "engine/simulation.h"
#include "tests/engine/result_table_compare.h"
#include "tests/engine/synthetic_network.h"

namespace mw {
namespace {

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

  arma::uword nRows = 0;
  for (size_t j = 0; j < aInputs.size(); ++j) {
    SimulationOptions one;
    one.nThreads = 1;
    const SimulationResultSet alone = simulateNetwork(aInputs[j], host, one);
    const SimulationResultSet batch = aRuns[j]->Assemble(aOutcomes[j]);
    EXPECT_TRUE(test::SameResultTables(batch, alone)) << "network " << j;
    nRows += batch.n_rows;
  }
  EXPECT_GT(nRows, 0u);
}

// Two processes in one: the computing run writes the tables into blocks of
// memory, the reading run is given the same blocks in the same order.
class CBlockTables : public IRunTables {
 public:
  CBlockTables(std::vector<std::vector<double>>& aBlocks, bool bCompute)
      : m_aBlocks(aBlocks), m_bCompute(bCompute) {}
  void* Allocate(std::size_t nBytes) override {
    if (m_bCompute) m_aBlocks.emplace_back(nBytes / sizeof(double) + 1);
    std::vector<double>& block = m_aBlocks.at(m_nNext++);
    EXPECT_GE(block.size() * sizeof(double), nBytes);
    return block.data();
  }
  bool Computes() const override { return m_bCompute; }
  unsigned ComputeThreads(unsigned nMine) override { return nMine + 1; }
  void Published() override { ++m_nPublished; }
  size_t m_nPublished = 0;

 private:
  std::vector<std::vector<double>>& m_aBlocks;
  bool m_bCompute;
  size_t m_nNext = 0;
};

// Tables kept once for several processes: the run that reads them evaluates
// every set to the bit as a run with tables of its own, and the channel
// hook runs only where the tables are computed.
TEST(PreparedRun, TablesComputedOnceReadTheSameElsewhere) {
  const SimulationInput input = Network(60, 6, 5);
  CNullEngineHost host;
  CRunControl control;
  int nPerturbed = 0;
  SimulationOptions options;
  options.nThreads = 2;
  // Changes the channel the scheduler sees: a reader that did not get the
  // computing run's channel would schedule differently.
  options.perturbChannel = [&nPerturbed](arma::mat& channel) {
    ++nPerturbed;
    channel *= 0.1;
  };
  CPreparedRun own(input, options);
  own.PrepareSets(host, control, 2);
  ASSERT_EQ(nPerturbed, 1);
  // The hook changes what the sets give.
  const SimulationOptions plain;
  CPreparedRun unchanged(input, plain);
  unchanged.PrepareSets(host, control, 2);
  bool bChanged = false;
  for (uint64_t i = 0; i < own.SetCount(); ++i) {
    bChanged = bChanged || own.EvaluateSet(i).dQueue != unchanged.EvaluateSet(i).dQueue;
  }
  ASSERT_TRUE(bChanged);

  std::vector<std::vector<double>> aBlocks;
  CBlockTables computing(aBlocks, true), reading(aBlocks, false);
  CPreparedRun first(input, options, &computing);
  first.PrepareSets(host, control, 2);
  CPreparedRun second(input, options, &reading);
  second.PrepareSets(host, control, 2);
  EXPECT_EQ(nPerturbed, 2) << "the reading run changed the shared channel again";
  ASSERT_EQ(aBlocks.size(), 2u);
  EXPECT_EQ(computing.m_nPublished, 2u);
  EXPECT_EQ(reading.m_nPublished, 2u);
  EXPECT_EQ(second.LinkMetrics().memptr(), first.LinkMetrics().memptr());
  EXPECT_TRUE(test::SameMatrixBits(second.LinkMetrics(), own.LinkMetrics()));

  ASSERT_EQ(second.SetCount(), own.SetCount());
  std::vector<SSetOutcome> aOwn, aShared;
  size_t nAccepted = 0;
  for (uint64_t i = 0; i < own.SetCount(); ++i) {
    aOwn.push_back(own.EvaluateSet(i));
    aShared.push_back(second.EvaluateSet(i));
    nAccepted += aOwn.back().bAccepted ? 1 : 0;
    EXPECT_EQ(std::bit_cast<uint64_t>(aOwn.back().dQueue),
              std::bit_cast<uint64_t>(aShared.back().dQueue))
        << "set " << i;
    EXPECT_TRUE(arma::all(aOwn.back().hopPredecessors == aShared.back().hopPredecessors))
        << "set " << i;
    EXPECT_TRUE(test::SameMatrixBits(aOwn.back().hopFlows, aShared.back().hopFlows)) << "set " << i;
  }
  EXPECT_GT(nAccepted, 0u);
  // The result rows keep a copy of the shared metrics of their own: the
  // shared memory ends with the processes' tables.
  const SimulationResultSet shared = second.Assemble(aShared);
  const SimulationResultSet alone = own.Assemble(aOwn);
  ASSERT_GT(shared.n_rows, 0u);
  EXPECT_NE(shared(0, kResultLinkMetrics).memptr(), second.LinkMetrics().memptr());
  EXPECT_EQ(alone(0, kResultLinkMetrics).memptr(), own.LinkMetrics().memptr());
  EXPECT_TRUE(test::SameResultTables(shared, alone));
}

TEST(SetOutcome, BytesGiveTheSameOutcomeBack) {
  SSetOutcome accepted;
  accepted.dQueue = 3.25;
  accepted.bAccepted = true;
  // Hops to the set (2: not a node), another node, itself; flows with -0.0
  // and a subnormal, which must come back with their bits.
  accepted.hopPredecessors = arma::uvec{2, 0, 1};
  accepted.hopFlows = arma::vec{-0.0, 1.5, std::numeric_limits<double>::denorm_min()};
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
  EXPECT_TRUE(arma::all(a.hopPredecessors == accepted.hopPredecessors));
  EXPECT_TRUE(test::SameMatrixBits(a.hopFlows, accepted.hopFlows));
  EXPECT_FALSE(b.bAccepted);
  EXPECT_TRUE(std::isnan(b.dQueue));
  EXPECT_EQ(b.hopPredecessors.n_elem + b.hopFlows.n_elem, 0u);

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
