#pragma once
// A simulation panel's surroundings for tests: a three-node network, a
// small ranked result table, and a host that records the map calls and
// keeps the output pane's report in output groups of its own.
#include <armadillo>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/network.h"
#include "panels/simulation_bar.h"
#include "runs/run_driver.h"
#include "text/output_text.h"

namespace mw::test {

class CGroupOutput : public IRunOutput {
 public:
  void ClearGroup(int nGroup) override { m_groups.ClearOutputGroup(nGroup); }
  void AddEntry(int nGroup, bool bLocalised, int32_t nId,
                const std::vector<CFormatArg>& aArgs) override {
    m_groups.AddOutputEntry(nGroup, bLocalised, nId, aArgs);
  }
  void Refresh() override { ++m_nRefreshes; }
  std::string Text() { return m_groups.BuildText(kOutputGroupPlanning).value_or("<none>"); }
  COutputGroups m_groups;
  int m_nRefreshes = 0;
};

// One map call as text: "busy", "idle", or "draw L links A agg [1,2] box".
class CRecordingResultMap : public IResultMap {
 public:
  void MapBusy() override { m_aCalls.push_back("busy"); }
  void MapIdle() override { m_aCalls.push_back("idle"); }
  void MapDrawLinks(const _tagDrawLinksBlock& block, const std::optional<LinkBox>& box) override {
    std::string s = "draw " + std::to_string(block.m_aLinks.GetSize()) + " agg [";
    for (size_t i = 0; i < block.m_aAggregationIndices.size(); ++i) {
      s += (i ? "," : "") + std::to_string(block.m_aAggregationIndices[i]);
    }
    s += "]";
    if (box) s += " box";
    m_aCalls.push_back(s);
    m_aBlocks.push_back(block);
  }
  std::vector<std::string> m_aCalls;
  std::vector<_tagDrawLinksBlock> m_aBlocks;
};

class CFakeSimulationHost : public ISimulationBarHost {
 public:
  CFakeSimulationHost() {
    m_pNetwork = std::make_unique<CNetwork>();
    m_pNetwork->m_strName = "Town";
    m_pNetwork->m_nDataRate = 100;
    for (int i = 0; i < 3; ++i) {
      m_pNetwork->PlaceNode(i, 47.0 + 0.001 * i, 8.0 + 0.002 * i, 133.0 + i, 90.0 + i)->m_strName =
          std::string("N") + static_cast<char>('a' + i);
    }
  }
  void MapBusy() override { m_map.MapBusy(); }
  void MapIdle() override { m_map.MapIdle(); }
  void MapDrawLinks(const _tagDrawLinksBlock& b, const std::optional<LinkBox>& box) override {
    m_map.MapDrawLinks(b, box);
  }
  CNetwork* CurrentNetwork() override { return m_bNoNetwork ? nullptr : m_pNetwork.get(); }
  bool IsSimulationRunning() const override { return m_bRunning; }
  void StartSimulation() override { ++m_nStarts; }
  void CancelSimulation() override { ++m_nCancels; }
  IRunOutput* Output() override { return m_bNoOutput ? nullptr : &m_output; }
  std::optional<std::string> PromptResultsFileName(const std::string& strProposed) override {
    m_strProposed = strProposed;
    return m_strSavePath;
  }
  std::string DataFolder() override { return "/data/"; }
  void ShowMessage(const std::string& s) override { m_aMessages.push_back(s); }

  std::unique_ptr<CNetwork> m_pNetwork;
  CRecordingResultMap m_map;
  CGroupOutput m_output;
  bool m_bRunning = false;
  bool m_bNoNetwork = false;
  bool m_bNoOutput = false;
  int m_nStarts = 0;
  int m_nCancels = 0;
  std::optional<std::string> m_strSavePath;
  std::string m_strProposed;
  std::vector<std::string> m_aMessages;
};

// Three rows over three nodes, in display order: row 0 aggregates at node 0
// (queue 5), row 1 at node 2 (queue 1), row 2 at nodes 0 and 1 (queue 3).
// Node pairs (1,0) and (2,1) are good links; only (1,0) carries traffic in
// row 0, with a mean flow of 100 (one data rate).
inline SimulationResultSet ThreeRowResults() {
  const double inf = std::numeric_limits<double>::infinity();
  SimulationResultSet results(3, 4);
  const arma::mat M = {{inf, 1.5, 3.0}, {1.5, inf, 1.0}, {3.0, 1.0, inf}};
  const std::vector<std::vector<double>> aAggregation = {{0}, {2}, {0, 1}};
  const double aQueues[3] = {5.0, 1.0, 3.0};
  for (arma::uword r = 0; r < 3; ++r) {
    results.Cell(r, 0) = arma::mat(arma::rowvec(aAggregation[r]));
    results.Cell(r, 1) = M;
    arma::mat F(3, 3, arma::fill::zeros);
    if (r == 0) {
      F(1, 0) = 150.0;
      F(0, 1) = 50.0;
    }
    results.Cell(r, 2) = F;
    results.Cell(r, 3) = arma::mat{aQueues[r]};
  }
  return results;
}

// The value a run of pNetwork hands over: the rows as given (in display
// order), their ranks, a copy of the network and a cut of four links.
inline std::shared_ptr<const SRunResult> RunResultOf(const CNetwork* pNetwork,
                                                     const SimulationResultSet& results) {
  auto pResult = std::make_shared<SRunResult>();
  pResult->m_results = results;
  pResult->m_ranks = ComputeResultRanks(results);
  if (pNetwork != nullptr) pResult->m_pNetwork = CopyNetwork(*pNetwork);
  pResult->m_aMinCut = {{0, 1}, {0, 2}, {1, 2}, {1, 3}};
  return pResult;
}

}  // namespace mw::test
