/*
 * Turns a result table into list texts, and shows one of its rows on the map and in the output
 * pane. Columns are addressed by fixed constants, so each function checks the table's width before
 * reading a cell. Results hold node indices from the time of the run, while the network passed in
 * may have changed since; indices are therefore checked before a name is looked up, and a misfit
 * found while building links is caught. ShowNodeRoute appends its line to the report that
 * ShowSimulationResult wrote, so the result has to be shown first.
 */
#include "panels/simulation_rows.h"

#include <algorithm>
#include <stdexcept>

#include "model/network.h"
#include "model/number_text.h"
#include "resources/string_table.h"
#include "runs/result_routes.h"
#include "runs/run_driver.h"
#include "text/output_text.h"
#include "text/string_store.h"

namespace mw {

namespace {

// The table stores indices as doubles; the cast drops any fraction, so 3.7 becomes 3.
std::vector<int32_t> AggregationIndices(const arma::mat& apIndices) {
  std::vector<int32_t> a;
  a.reserve(apIndices.n_elem);
  for (const double d : apIndices) a.push_back(static_cast<int32_t>(d));
  return a;
}

// Without a network the numbers themselves are joined, so indices 4 and 7 give "4, 7". With one,
// an index is checked against the node count before the node is read.
std::string JoinNames(const std::vector<int32_t>& aIndices, const CNetwork* pNetwork) {
  std::string str;
  for (size_t k = 0; k < aIndices.size(); ++k) {
    if (k > 0) str += ", ";
    const int32_t n = aIndices[k];
    if (pNetwork == nullptr) {
      str += FormatText("%d", {CFormatArg(n)});
    } else if (n >= 0 && static_cast<size_t>(n) < pNetwork->NodeCount()) {
      str += FormatText("%s", {CFormatArg(pNetwork->m_aNodes[static_cast<size_t>(n)]->m_strName)});
    }
  }
  return str;
}

}  // namespace

std::vector<SResultRowText> ResultRowTexts(const SimulationResultSet& results,
                                           const ResultRanks& ranks, const CNetwork* pNetwork) {
  std::vector<SResultRowText> aRows;
  // A table too narrow to have the aggregation column yields no rows.
  if (results.n_cols <= kResultApIndices) return aRows;
  for (arma::uword r = 0; r < results.n_rows; ++r) {
    SResultRowText row;
    row.m_strNumber = FormatText("%d", {CFormatArg(static_cast<int64_t>(r + 1))});
    row.m_strAggregation = JoinNames(AggregationIndices(results(r, kResultApIndices)), pNetwork);
    // A rank vector shorter than the table (never written by a run) leaves
    // the column empty rather than reading past it.
    if (r < ranks.n_elem) row.m_strRank = FormatText("%1.0f", {CFormatArg(ranks(r))});
    // A missing column or an empty cell leaves the score at NaN, which the list can tell from a
    // real score of 0.
    if (results.n_cols > kResultFinalLongestQueue &&
        results(r, kResultFinalLongestQueue).n_elem > 0) {
      row.m_dScore = results(r, kResultFinalLongestQueue)(0);
    }
    aRows.push_back(std::move(row));
  }
  return aRows;
}

int NextResultIndex(int nCurrent, size_t nRows) {
  const int n = nCurrent + 1;
  // With 5 rows, 3 leads to 4 and 4 wraps to 0. With no rows the limit is -1, so the answer is 0
  // and not an error.
  return n > static_cast<int>(nRows) - 1 ? 0 : n;
}

int PreviousResultIndex(int nCurrent, size_t nRows) {
  // From 3 this goes to 1 and then on to 2; from 0 it is held at -1 and comes back to 0.
  return NextResultIndex(std::max(nCurrent - 2, -1), nRows);
}

std::optional<size_t> ShowSimulationResult(IResultMap& map, IRunOutput* pOutput,
                                           const SimulationResultSet& results, int nIndex,
                                           const CNetwork* pNetwork, size_t nMinCutEdges) {
  // Each return below is preceded by MapIdle; a new early return needs it too.
  map.MapBusy();
  if (results.n_rows == 0 || results.n_cols < kResultColumns) {
    // An empty block and no box are sent, so nothing of this result is put on the map.
    map.MapDrawLinks(_tagDrawLinksBlock{}, std::nullopt);
    if (pOutput) {
      pOutput->ClearGroup(kOutputGroupPlanning);
      pOutput->AddEntry(kOutputGroupPlanning, true, res::IDS_NETWORKUNREALISABLE, {});
      pOutput->Refresh();
    }
    map.MapIdle();
    return std::nullopt;
  }

  // For a table of 3 rows, -1 and 3 both select row 0.
  const size_t r = nIndex < 0 || static_cast<arma::uword>(nIndex) >= results.n_rows
                       ? 0
                       : static_cast<size_t>(nIndex);
  const std::vector<int32_t> aAggregation = AggregationIndices(results(r, kResultApIndices));
  const arma::mat& M = results(r, kResultLinkMetrics);
  const arma::mat& F = results.LinkFlows(r);

  if (pOutput) {
    pOutput->ClearGroup(kOutputGroupPlanning);
    // A cut of one edge is said in the singular.
    pOutput->AddEntry(
        kOutputGroupPlanning, true,
        nMinCutEdges == 1 ? res::IDS_OUTPUTPANE_TEXT_ONE : res::IDS_OUTPUTPANE_TEXT,
        {CFormatArg(static_cast<int64_t>(r + 1)), CFormatArg(static_cast<int64_t>(results.n_rows)),
         CFormatArg(static_cast<int64_t>(nMinCutEdges))});
    pOutput->AddEntry(kOutputGroupPlanning, false, 0,
                      {CFormatArg(": " + JoinNames(aAggregation, pNetwork))});
    pOutput->Refresh();
  }

  _tagDrawLinksBlock marks;
  marks.m_aAggregationIndices = aAggregation;
  // The marks are sent before the check and before the links are built, so they are on the map
  // even if either of those fails.
  map.MapDrawLinks(marks, std::nullopt);

  // The message replaces the report written above, and nullopt tells the panel not to move its
  // selection.
  if (pOutput && !PassesPacketRepetitionCheck(M, F)) {
    pOutput->ClearGroup(kOutputGroupPlanning);
    pOutput->AddEntry(kOutputGroupPlanning, true, res::IDS_HIGHPACKETCOUNT, {});
    pOutput->Refresh();
    map.MapIdle();
    return std::nullopt;
  }

  if (pNetwork != nullptr) {
    try {
      _tagDrawLinksBlock block;
      // Links are built completely before the block is sent, so an exception leaves the earlier
      // marks as they are.
      block.m_aLinks = BuildResultLinks(M, F, *pNetwork, 1.0);
      block.m_aAggregationIndices = aAggregation;
      map.MapDrawLinks(block, NetworkBoundingBox(*pNetwork));
    } catch (const std::invalid_argument&) {
      // The network lost nodes since the run: its positions no longer fit
      // the result, so only the marks are shown.
    }
  }
  map.MapIdle();
  return r;
}

bool ShowNodeRoute(IResultMap& map, IRunOutput* pOutput, const SimulationResultSet& results,
                   int nIndex, const CNetwork* pNetwork, uint32_t nNode) {
  // The node must exist in the network as it is now, since its name is looked up for every
  // outcome.
  if (results.n_rows == 0 || results.n_cols < kResultColumns || pNetwork == nullptr ||
      nNode >= pNetwork->NodeCount()) {
    return false;
  }
  const size_t r = nIndex < 0 || static_cast<arma::uword>(nIndex) >= results.n_rows
                       ? 0
                       : static_cast<size_t>(nIndex);
  const arma::mat& M = results(r, kResultLinkMetrics);
  const arma::mat& F = results.LinkFlows(r);
  std::vector<uint32_t> aSet;
  for (const double d : results(r, kResultApIndices)) aSet.push_back(static_cast<uint32_t>(d));
  // Nodes on the path come from the stored result, so one the network no longer has is written as
  // its number.
  const auto name = [pNetwork](uint32_t n) {
    return n < pNetwork->NodeCount() ? pNetwork->m_aNodes[n]->m_strName : std::to_string(n);
  };
  const std::optional<SNodeRoute> route = RouteOfNode(nNode, M, F, aSet);
  std::string strText;
  if (!route) {
    strText = FormatLocalised("IDS_ROUTE_NONE", name(nNode));
  } else if (route->Hops() == 0) {
    // No hops means that the route starts and ends at the node itself.
    strText = FormatLocalised("IDS_ROUTE_SELF", name(nNode));
  } else {
    // The weakest hop is read only in this branch, where the route has at least one. A path over
    // A, B and C is written "A → B → C".
    std::string strPath;
    for (const uint32_t n : route->aPath) strPath += (strPath.empty() ? "" : " → ") + name(n);
    strText = FormatLocalised(
        "IDS_ROUTE_TEXT", name(nNode), strPath, static_cast<unsigned long long>(route->Hops()),
        FormatFixed(route->dMetricSum, 3), name(route->weakestHop->first),
        name(route->weakestHop->second), FormatFixed(route->dWeakestMetric, 3));
  }
  if (pOutput) {
    // The group is not cleared, so the line follows the result's own report.
    pOutput->AddEntry(kOutputGroupPlanning, false, 0, {CFormatArg(strText)});
    pOutput->Refresh();
  }
  // The text is already written, but false tells the panel that no highlight needs removing later.
  if (!route || route->Hops() == 0) return false;
  try {
    _tagDrawLinksBlock block;
    block.m_aLinks = BuildResultLinks(M, F, *pNetwork, 1.0);
    // Added after the result's own links, so that the route is not hidden under them.
    for (const _tagDrawLink& link : BuildRouteLinks(route->aPath, *pNetwork))
      block.m_aLinks.Add(link);
    block.m_aAggregationIndices = AggregationIndices(results(r, kResultApIndices));
    map.MapDrawLinks(block, NetworkBoundingBox(*pNetwork));
  } catch (const std::invalid_argument&) {
    return false;  // a result that no longer fits the network is not drawn
  }
  return true;
}

}  // namespace mw
