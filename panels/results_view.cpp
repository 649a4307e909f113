// Row texts, stepping, the analysis map's report and links, network copy.
#include "panels/results_view.h"

#include <cmath>
#include <stdexcept>

#include "model/network.h"
#include "resources/string_table.h"
#include "runs/results_file.h"
#include "text/output_text.h"
#include "text/string_store.h"

namespace mw {

// Gives one entry per element in the same order and drops nothing: a cell that cannot be an index
// becomes -1, and the callers deal with it. The fraction is cut off, so 2.7 gives 2. The bound of
// 9.0e18 lies just below the int64 maximum of about 9.22e18, beyond which the cast would be
// undefined.
std::vector<int64_t> AggregationIndices(const arma::mat& apIndices) {
  std::vector<int64_t> aIndices;
  aIndices.reserve(apIndices.n_elem);
  for (const double d : apIndices) {
    // A value outside int64 (or not a number) cannot name a node.
    aIndices.push_back(std::isfinite(d) && std::fabs(d) < 9.0e18 ? static_cast<int64_t>(d) : -1);
  }
  return aIndices;
}

// Falls back to the number where no node matches: with 5 nodes, the indices 1 and 7 give the name
// of node 1 and then 7. An unusable cell shows as -1.
std::string AggregationText(const arma::mat& apIndices, const CNetwork* pNetwork) {
  std::string strText;
  for (const int64_t n : AggregationIndices(apIndices)) {
    if (!strText.empty()) strText += ", ";
    if (pNetwork != nullptr && n >= 0 && static_cast<size_t>(n) < pNetwork->NodeCount()) {
      strText += pNetwork->Node(static_cast<size_t>(n))->m_strName;
    } else {
      strText += FormatText("%d", {n});
    }
  }
  return strText;
}

// Turns any index into a row to show: of 10 rows, 3 stays 3, while -1 and 10 both give 0. With no
// rows the answer is still 0, so callers must check for an empty table themselves.
size_t ShownResultRow(int nIndex, size_t nRows) {
  return nIndex < 0 || static_cast<size_t>(nIndex) >= nRows ? 0 : static_cast<size_t>(nIndex);
}

SAnalysisDisplay BuildAnalysisDisplay(const SimulationResultSet& results, int nIndex,
                                      const CNetwork& network, size_t nMinCutEdges,
                                      const std::string& strPath, COutputGroups* pOutput) {
  SAnalysisDisplay display;
  if (results.n_rows == 0) throw std::invalid_argument("BuildAnalysisDisplay: no results");
  const size_t r = ShownResultRow(nIndex, results.n_rows);
  display.m_nRow = r;
  const arma::mat empty;
  // A table that lacks one of these columns is treated as if the cell held an empty matrix.
  const arma::mat& A = results.n_cols > kResultApIndices ? results(r, kResultApIndices) : empty;
  const arma::mat& M = results.n_cols > kResultLinkMetrics ? results(r, kResultLinkMetrics) : empty;
  const arma::mat& F = results.n_cols > kResultLinkFlows ? results.LinkFlows(r) : empty;
  // Unlike the report text below, the marks leave out indices that name no node.
  for (const int64_t n : AggregationIndices(A)) {
    if (n >= 0 && static_cast<size_t>(n) < network.NodeCount())
      display.m_aAggregation.push_back(static_cast<int32_t>(n));
  }
  display.m_box = NetworkBoundingBox(network);

  if (pOutput != nullptr) {
    pOutput->ClearOutputGroup(kOutputGroupAnalysis);
    pOutput->AddLocalised(
        kOutputGroupAnalysis,
        nMinCutEdges == 1 ? res::IDS_OUTPUTPANE_TEXT_ONE : res::IDS_OUTPUTPANE_TEXT,
        static_cast<long long>(r + 1), static_cast<long long>(results.n_rows),
        static_cast<long long>(nMinCutEdges));
    pOutput->AddPlain(kOutputGroupAnalysis, ": " + AggregationText(A, &network));
    pOutput->AddPlain(kOutputGroupAnalysis, "\n");
    pOutput->AddLocalised(kOutputGroupAnalysis, res::IDS_OUTPUTPANE_TEXT2, strPath,
                          network.m_strName, network.m_nMinAggNodes, network.m_nMaxAggNodes,
                          network.m_nDataRate);
  }
  display.m_bPacketCheckPassed = PassesPacketRepetitionCheck(M, F);
  // The message replaces the report just written. The links stay empty, but the row, the marks and
  // the box are already filled in for the caller.
  if (!display.m_bPacketCheckPassed && pOutput != nullptr) {
    pOutput->ClearOutputGroup(kOutputGroupAnalysis);
    pOutput->AddLocalised(kOutputGroupAnalysis, res::IDS_HIGHPACKETCOUNT);
    return display;
  }
  try {
    display.m_aLinks = BuildResultLinks(M, F, network, kAnalysisLinkOpacity);
    display.m_bDrawn = true;
  } catch (const std::invalid_argument&) {
    // Matrices that do not fit the stored network: nothing to draw.
    display.m_aLinks.RemoveAll();
  }
  return display;
}

// Returns the first row, counted from 0, that does not fit the file's own network. With 4 nodes
// the link matrices must be 4 by 4 and the indices 0 to 3; an index of 4 fails, and so does the -1
// of an unusable cell.
std::optional<size_t> ResultsNetworkMismatch(const SResultsFile& file) {
  const SimulationResultSet& t = file.m_results;
  const size_t n = file.m_pNetwork ? file.m_pNetwork->NodeCount() : 0;
  auto fits = [n](const arma::mat& m) { return m.n_rows == n && m.n_cols == n; };
  for (arma::uword r = 0; r < t.n_rows; ++r) {
    bool bFits = t.n_cols > kResultLinkMetrics && fits(t(r, kResultLinkMetrics));
    if (t.n_cols > kResultLinkFlows) bFits = bFits && fits(t.LinkFlows(r));
    for (const int64_t k : AggregationIndices(t(r, kResultApIndices))) {
      bFits = bFits && k >= 0 && static_cast<size_t>(k) < n;
    }
    if (!bFits) return r;
  }
  return std::nullopt;
}

// After a passed check the group holds only an empty text, so the warning of an earlier file
// disappears.
void WriteDiPlanningReport(COutputGroups& output, bool bPacketCheckPassed) {
  output.ClearOutputGroup(kOutputGroupPlanning);
  output.AddPlain(kOutputGroupPlanning, "");
  if (!bPacketCheckPassed) output.AddLocalised(kOutputGroupPlanning, res::IDS_HIGHPACKETCOUNT);
}

}  // namespace mw
