#pragma once
// What the simulation panel shows, without any widget: the texts of its
// result list, the index rules of Next and Previous, and the display of one
// result on the planning map and in the output pane.
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "map/draw_links.h"
#include "runs/build_input.h"

namespace mw {

class CNetwork;
class IRunOutput;

// One line of the result list: "#" (row + 1), the aggregation nodes (names
// of the current network, or indices without one, joined by ", "), the
// rank without decimals and the score the rank comes from (the final
// longest queue; NaN when the row has none), which the list writes in the
// planner's number format.
struct SResultRowText {
  std::string m_strNumber;
  std::string m_strAggregation;
  std::string m_strRank;
  double m_dScore = std::numeric_limits<double>::quiet_NaN();
};
std::vector<SResultRowText> ResultRowTexts(const SimulationResultSet& results,
                                           const ResultRanks& ranks, const CNetwork* pNetwork);

// Index rules. The current index is the row shown last; -1 stands for the
// position before the first row. Next wraps from the last row to row 0;
// Previous steps back two places (not below -1) and then runs Next, so on
// the first row it stays there and never wraps to the last row. A list
// double-click on row r sets r - 1 and runs Next.
int NextResultIndex(int nCurrent, size_t nRows);
int PreviousResultIndex(int nCurrent, size_t nRows);

// The planning map as a result display reaches it.
class IResultMap {
 public:
  virtual ~IResultMap() = default;
  virtual void MapBusy() = 0;
  virtual void MapIdle() = 0;
  virtual void MapDrawLinks(const _tagDrawLinksBlock& block, const std::optional<LinkBox>& box) = 0;
};

// Shows result nIndex (a row beyond the last counts as row 0) on the map and
// in the planning group of the output pane (pOutput may be null: then the
// packet-repetition check is skipped and the links are drawn anyway).
// nMinCutEdges is the length of the last run's minimum cut. Returns the row
// shown with its links, or nullopt when nothing was drawn (no results, or
// the packet-repetition check failed); the caller selects that row in its
// list.
std::optional<size_t> ShowSimulationResult(IResultMap& map, IRunOutput* pOutput,
                                           const SimulationResultSet& results, int nIndex,
                                           const CNetwork* pNetwork, size_t nMinCutEdges);

// One node's route in the shown result nIndex (a row beyond the last counts
// as row 0): the result's links are drawn again with the node's path to its
// aggregation node on top (kRouteLinkColour), and the planning group of the
// output pane says the path, the hops, the summed metric and the weakest
// hop. A node without a route, or an aggregation node of the row, is said
// so and nothing is highlighted. Returns whether a route was drawn.
bool ShowNodeRoute(IResultMap& map, IRunOutput* pOutput, const SimulationResultSet& results,
                   int nIndex, const CNetwork* pNetwork, uint32_t nNode);

}  // namespace mw
