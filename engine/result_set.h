#pragma once
// The result table of a run: R rows (one per accepted candidate set) of
// C columns, read and written like a field of matrices:
//   column 0: 1 x k   the set's node indices, ascending, as doubles
//   column 1: N x N   linkMetrics (the same matrix in every row of a run)
//   column 2: N x N   linkFlows of the set, bit/s; (r, t) is what t sends to r
//   column 3: 1 x 1   finalLongestQueue of the set, bits
//
// A row comes in one of two forms. A routed row (what the engine returns)
// keeps its flows as the set's hops: every node t sends over one hop, to its
// predecessor p(t) towards the set, so the flows are one predecessor and one
// flow per node (16 bytes per node) instead of N x N doubles; and all routed
// rows of a table share one metrics matrix. A dense row (a table read from a
// results file, which may hold any matrices, or built cell by cell) keeps
// every cell as a matrix. LinkFlows expands either form to the dense matrix,
// for the readers that need it (the map, the file formats), one row at a
// time; the results file streams the hops without the dense matrix at all.
#include <armadillo>
#include <cstdint>
#include <memory>
#include <vector>

namespace mw {

inline constexpr arma::uword kResultApIndices = 0;
inline constexpr arma::uword kResultLinkMetrics = 1;
inline constexpr arma::uword kResultLinkFlows = 2;
inline constexpr arma::uword kResultFinalLongestQueue = 3;
inline constexpr arma::uword kResultColumns = 4;

// One accepted set as the engine hands it over.
struct SRoutedResultRow {
  arma::urowvec apSet;  // node indices, ascending
  // N entries: the node each node sends to, N (or more) where it sends to
  // no node of the network (a node of the set, or one without a route).
  arma::uvec hopPredecessors;
  arma::vec hopFlows;   // N entries, bit/s over the hop of each node
  double dQueue = 0.0;  // finalLongestQueue, bits
};

class SimulationResultSet {
 public:
  // 0 x 0: no set was accepted.
  SimulationResultSet() = default;
  // nRows x nCols empty dense cells, to be filled through Cell.
  SimulationResultSet(arma::uword nRows, arma::uword nCols);
  // The dense table of a field (a table read from a file).
  explicit SimulationResultSet(const arma::field<arma::mat>& cells);
  // Routed rows of one run, 4 columns, all sharing the run's N x N link
  // metrics. Throws std::invalid_argument when a row's hops do not have N
  // entries.
  SimulationResultSet(std::shared_ptr<const arma::mat> pLinkMetrics,
                      std::vector<SRoutedResultRow> aRows);

  // Row and column counts, as a field names them. Read only: they change
  // with the table.
  arma::uword n_rows = 0;
  arma::uword n_cols = 0;
  arma::uword n_elem = 0;

  // Back to 0 x 0, as a field's reset.
  void reset() { *this = SimulationResultSet(); }

  // Cell (r, c) as stored. Throws std::logic_error (the matrix library's
  // text "field::operator(): index out of bounds") for a cell outside the
  // table, and for the flows of a routed row, which exist only when
  // expanded (LinkFlows).
  const arma::mat& operator()(arma::uword r, arma::uword c) const;
  // A dense cell to write. Throws std::logic_error outside the table and for
  // the metrics and flows of a routed row, which are not cells of their own.
  arma::mat& Cell(arma::uword r, arma::uword c);

  // The N x N flows of row r (a copy of a dense row's cell; empty when the
  // table has no flows column).
  arma::mat LinkFlows(arma::uword r) const;
  // Whether row r is routed; its hops then describe its flows.
  bool IsRouted(arma::uword r) const;
  const arma::uvec& HopPredecessors(arma::uword r) const;
  const arma::vec& HopFlows(arma::uword r) const;

  // The rows in the order given (aOrder[k] is the row that becomes row k;
  // each row at most once), sharing what this table shares.
  SimulationResultSet Reordered(const std::vector<arma::uword>& aOrder) const;

 private:
  struct SRow {
    std::vector<arma::mat> aCells;  // n_cols cells; a routed row's 1 and 2 stay empty
    bool bRouted = false;
    arma::uvec hopPredecessors;
    arma::vec hopFlows;
  };
  const SRow& RowAt(arma::uword r, arma::uword c) const;

  std::vector<SRow> m_aRows;
  std::shared_ptr<const arma::mat> m_pLinkMetrics;  // column 1 of the routed rows
};

}  // namespace mw
