// What the analysis panel shows, without widgets: the display of damaged
// rows, the fit of results and network, and the network copy the project
// gets.
#include "panels/results_view.h"

#include <gtest/gtest.h>

#include "fake_results_host.h"
#include "text/string_store.h"

namespace mw {
namespace {

using test::MakeRanks;
using test::MakeRows;
using test::MakeTown;

TEST(ResultsView, DisplayLeavesOutIndicesTheNetworkLacksAndDrawsNothingForMismatchedMatrices) {
  StringStore().SetLanguage("eng");
  SimulationResultSet t = MakeRows(1, 3);
  t.Cell(0, kResultApIndices) = arma::mat{{1.0, 5.0, -1.0}};
  const auto pTown = MakeTown(3);
  COutputGroups output;
  SAnalysisDisplay d = BuildAnalysisDisplay(t, 0, *pTown, 2, "x.mwr", &output);
  EXPECT_EQ(d.m_aAggregation, (std::vector<int32_t>{1}));
  EXPECT_TRUE(d.m_bDrawn);
  EXPECT_NE(output.BuildText(kOutputGroupAnalysis)->find("Aggregation node(s): Node_1, 5, -1\n"),
            std::string::npos);

  const auto pSmall = MakeTown(2);
  d = BuildAnalysisDisplay(t, 4, *pSmall, 2, "x.mwr", &output);
  EXPECT_EQ(d.m_nRow, 0u);  // beyond the last row: row 0
  EXPECT_FALSE(d.m_bDrawn);
  EXPECT_TRUE(d.m_aLinks.IsEmpty());
}

TEST(ResultsView, NetworkMismatchNamesTheFirstRowThatDoesNotFit) {
  SResultsFile file;
  file.m_pNetwork = MakeTown(3);
  file.m_results = MakeRows(3, 3);
  file.m_ranks = MakeRanks(3);
  EXPECT_EQ(ResultsNetworkMismatch(file), std::nullopt);
  file.m_results.Cell(2, kResultLinkFlows) = arma::mat(3, 2, arma::fill::zeros);
  EXPECT_EQ(ResultsNetworkMismatch(file), std::optional<size_t>(2));
  file.m_results.Cell(1, kResultApIndices) = arma::mat(1, 1, arma::fill::value(3.0));
  EXPECT_EQ(ResultsNetworkMismatch(file), std::optional<size_t>(1));
}

TEST(ResultsView, TheProjectsCopyIsIndependentOfTheAnalysisMapsNetwork) {
  auto pLoaded = MakeTown(3);
  pLoaded->m_nMinAggNodes = 2;
  pLoaded->m_aNodes[1]->m_metaData.SetValue(kMetaCustomerId, "K1");
  auto pCopy = CopyNetwork(*pLoaded);
  ASSERT_EQ(pCopy->NodeCount(), 3u);
  EXPECT_EQ(pCopy->m_strName, "Town");
  EXPECT_EQ(pCopy->m_nMinAggNodes, 2);
  EXPECT_EQ(pCopy->m_aNodes[1]->m_metaData, pLoaded->m_aNodes[1]->m_metaData);
  EXPECT_EQ(pCopy->m_aNodes[1]->m_pNetwork, pCopy.get());
  // The copy is the same node: the maps name it by the same id.
  EXPECT_EQ(pCopy->m_aNodes[1]->m_nId, pLoaded->m_aNodes[1]->m_nId);
  EXPECT_NE(pCopy->m_aNodes[1].get(), pLoaded->m_aNodes[1].get());
  // Editing or destroying the project's copy leaves the other as it was.
  pCopy->RemoveNodeAt(0);
  pCopy.reset();
  EXPECT_EQ(pLoaded->NodeCount(), 3u);
  EXPECT_EQ(pLoaded->m_aNodes[0]->m_strName, "Pump");
}

}  // namespace
}  // namespace mw
