#pragma once
// What the network analysis panel shows, without any widget (its list texts
// and stepping rules are the simulation panel's): the output text and links
// of one loaded result on the analysis map, the DI view's report
// for the planning map.
#include <armadillo>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/simulation.h"
#include "map/draw_links.h"
#include "runs/build_input.h"

namespace mw {

class CNetwork;
class COutputGroups;
struct SResultsFile;

// Node indices of an aggregation row (column 0, stored as doubles). Values
// that are no whole number are truncated as the list does.
std::vector<int64_t> AggregationIndices(const arma::mat& apIndices);
// The aggregation column: names from pNetwork ("%s") when it is given, else
// the indices ("%d"); an index the network does not have is written as the
// index, so a damaged file never reads outside the node list.
std::string AggregationText(const arma::mat& apIndices, const CNetwork* pNetwork);

// The row a shown index stands for: the index, or 0 beyond the last row.
size_t ShownResultRow(int nIndex, size_t nRows);

// One loaded result as the analysis map receives it.
struct SAnalysisDisplay {
  size_t m_nRow = 0;
  // The aggregation nodes (column 0) as indices of the network; indices the
  // network does not have are left out.
  std::vector<int32_t> m_aAggregation;
  bool m_bPacketCheckPassed = false;
  // Whether links are sent: the check passed (or there is no output pane to
  // report a failure in) and the matrices fit the network.
  bool m_bDrawn = false;
  CQXDrawLinkArray m_aLinks;  // opacity kAnalysisLinkOpacity
  LinkBox m_box = kEmptyLinkBox;
};

// Links on the analysis map are drawn faint so that the stored network's
// markers stay readable over them.
inline constexpr double kAnalysisLinkOpacity = 0.1;

// The report and links of row ShownResultRow(nIndex) of non-empty results
// over the network shown on the analysis map. With pOutput the analysis
// group is rewritten: IDS_OUTPUTPANE_TEXT (row + 1, row count, nMinCutEdges),
// ": " and the aggregation names, "\n", IDS_OUTPUTPANE_TEXT2 (file path,
// network name, minimum and maximum aggregation count, data rate); a failed
// packet-repetition check then replaces the group by IDS_HIGHPACKETCOUNT
// and no links are drawn. Matrices that do not fit the network (a damaged
// file) draw no links either.
SAnalysisDisplay BuildAnalysisDisplay(const SimulationResultSet& results, int nIndex,
                                      const CNetwork& network, size_t nMinCutEdges,
                                      const std::string& strPath, COutputGroups* pOutput);

// Whether every row of a results file fits its stored network: a link
// metric matrix (and a flow matrix, where the table has one) of n x n for
// the network's n nodes, and aggregation indices that name nodes of it.
// nullopt when all fit, else the first row (0-based) that does not.
std::optional<size_t> ResultsNetworkMismatch(const SResultsFile& file);

// The DI view draws on the planning map, whose report is the planning
// group: it is rewritten with an empty entry and, when the packet-repetition
// check failed, IDS_HIGHPACKETCOUNT, so the planner sees why nothing is drawn.
void WriteDiPlanningReport(COutputGroups& output, bool bPacketCheckPassed);

}  // namespace mw
