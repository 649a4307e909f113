/*
 * Stores result rows in dense or routed form and lets readers address both by row and column. The
 * constructors fix the form of each row, and the accessors go through RowAt for the bounds check
 * before they branch on bRouted. Routed rows take the metrics from one shared matrix and have
 * their flows expanded only on request. The three public counts are kept in step with the rows by
 * hand, so code that changes the rows must update them too.
 */
#include "engine/result_set.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "engine/routing.h"

namespace mw {
namespace {

// The text the matrix library gives for a cell outside a field, kept so that
// a table read from a file fails as it always has.
constexpr const char* kBoundsText = "field::operator(): index out of bounds";

}  // namespace

SimulationResultSet::SimulationResultSet(arma::uword nRows, arma::uword nCols)
    : n_rows(nRows), n_cols(nCols), n_elem(nRows * nCols) {
  m_aRows.resize(n_rows);
  for (SRow& row : m_aRows) row.aCells.resize(n_cols);
}

SimulationResultSet::SimulationResultSet(const arma::field<arma::mat>& cells)
    : SimulationResultSet(cells.n_rows, cells.n_cols) {
  for (arma::uword r = 0; r < n_rows; ++r) {
    for (arma::uword c = 0; c < n_cols; ++c) m_aRows[r].aCells[c] = cells(r, c);
  }
}

SimulationResultSet::SimulationResultSet(std::shared_ptr<const arma::mat> pLinkMetrics,
                                         std::vector<SRoutedResultRow> aRows)
    : m_pLinkMetrics(std::move(pLinkMetrics)) {
  // An empty list leaves a 0 x 0 table and needs no metrics, so a null pointer is accepted in that
  // case alone.
  if (aRows.empty()) return;
  if (!m_pLinkMetrics) throw std::invalid_argument("routed result rows need the link metrics");
  const arma::uword n = m_pLinkMetrics->n_rows;
  m_aRows.reserve(aRows.size());
  for (SRoutedResultRow& in : aRows) {
    if (in.hopPredecessors.n_elem != n || in.hopFlows.n_elem != n) {
      throw std::invalid_argument("a result row of " + std::to_string(n) + " nodes has " +
                                  std::to_string(in.hopPredecessors.n_elem) + " hops and " +
                                  std::to_string(in.hopFlows.n_elem) + " hop flows");
    }
    SRow row;
    // All four cells exist, but those for metrics and flows stay empty; the accessors must catch
    // these columns before indexing them.
    row.aCells.resize(kResultColumns);
    row.aCells[kResultApIndices] = arma::conv_to<arma::rowvec>::from(in.apSet);
    row.aCells[kResultFinalLongestQueue] = arma::mat{in.dQueue};
    row.bRouted = true;
    row.hopPredecessors = std::move(in.hopPredecessors);
    row.hopFlows = std::move(in.hopFlows);
    m_aRows.push_back(std::move(row));
  }
  // The counts are set once every row has passed its check and been moved in.
  n_rows = m_aRows.size();
  n_cols = kResultColumns;
  n_elem = n_rows * n_cols;
}

// Indices are unsigned, so a negative value converted by the caller arrives as a huge one and
// fails here as well.
const SimulationResultSet::SRow& SimulationResultSet::RowAt(arma::uword r, arma::uword c) const {
  if (r >= n_rows || c >= n_cols) throw std::logic_error(kBoundsText);
  return m_aRows[r];
}

const arma::mat& SimulationResultSet::operator()(arma::uword r, arma::uword c) const {
  const SRow& row = RowAt(r, c);
  if (row.bRouted && c == kResultLinkMetrics) return *m_pLinkMetrics;
  if (row.bRouted && c == kResultLinkFlows) {
    throw std::logic_error("the flows of a routed result row are read by LinkFlows");
  }
  return row.aCells[c];
}

arma::mat& SimulationResultSet::Cell(arma::uword r, arma::uword c) {
  const SRow& row = RowAt(r, c);
  if (row.bRouted && (c == kResultLinkMetrics || c == kResultLinkFlows)) {
    throw std::logic_error("the metrics and flows of a routed result row are not cells to write");
  }
  // RowAt returns a const row, so the cell is fetched again from m_aRows for writing, after the
  // checks have passed.
  return m_aRows[r].aCells[c];
}

arma::mat SimulationResultSet::LinkFlows(arma::uword r) const {
  if (n_cols <= kResultLinkFlows) {
    // Called for its bounds check alone: a bad row number must throw even when the table has no
    // flows column.
    RowAt(r, 0);
    return arma::mat();
  }
  const SRow& row = RowAt(r, kResultLinkFlows);
  // The N x N matrix is built anew on each call, so a caller needing it repeatedly should keep the
  // result.
  if (row.bRouted) return sinkHopFlowMatrix(row.hopPredecessors, row.hopFlows);
  return row.aCells[kResultLinkFlows];
}

bool SimulationResultSet::IsRouted(arma::uword r) const {
  return RowAt(r, 0).bRouted;
}

// For a dense row this is an empty vector, not an error, so ask IsRouted first.
const arma::uvec& SimulationResultSet::HopPredecessors(arma::uword r) const {
  return RowAt(r, 0).hopPredecessors;
}

const arma::vec& SimulationResultSet::HopFlows(arma::uword r) const {
  return RowAt(r, 0).hopFlows;
}

// Rows may be left out: from a table of 3, the order {2, 0} gives a table of 2. Rows are copied,
// while the metrics matrix is shared through its pointer.
SimulationResultSet SimulationResultSet::Reordered(const std::vector<arma::uword>& aOrder) const {
  std::vector<char> aTaken(n_rows, 0);
  SimulationResultSet out;
  out.m_pLinkMetrics = m_pLinkMetrics;
  out.m_aRows.reserve(aOrder.size());
  for (const arma::uword r : aOrder) {
    // Must precede the aTaken lookup, which has just n_rows entries and no bounds check of its
    // own.
    RowAt(r, 0);
    if (aTaken[r] != 0) throw std::invalid_argument("a result row is ordered twice");
    aTaken[r] = 1;
    out.m_aRows.push_back(m_aRows[r]);
  }
  out.n_rows = out.m_aRows.size();
  out.n_cols = n_cols;
  out.n_elem = out.n_rows * out.n_cols;
  return out;
}

}  // namespace mw
