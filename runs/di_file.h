#pragma once
// Import of DI ("DAGInfo") files: the route information a real network
// exports, one line per reporting node:
//   client serial ; parent serial ; neighbour / raw metric ; neighbour / raw metric ; ...
// Raw metrics are link metrics in units of 1/128. The nodes of the current
// network, found by serial number, give the matrix indices and positions.
#include <armadillo>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "map/draw_links.h"

namespace mw {

class CNetwork;
class COutputGroups;

struct NodeItemWithMetric {
  int32_t m_nSerial = 0;     // serial number of the neighbour
  int32_t m_nRawMetric = 0;  // 1/128 units: 128 is a metric of 1.0
};

struct ClientDAGInfos {
  int32_t m_nClientSerial = 0;
  int32_t m_nParentSerial = 0;                    // 0: no parent (an aggregation node)
  std::vector<NodeItemWithMetric> m_aNeighbours;  // file order
};

// The C integer conversion of a token: leading white space skipped, an
// optional sign, decimal digits up to the first non-digit; 0 without digits.
// A value outside int32 saturates at INT32_MIN / INT32_MAX, as the platform's
// conversion does, instead of being undefined.
int32_t DiTokenToInt(std::string_view strToken);

// One line (line end already removed), with the token rule: each token is
// the text before the next delimiter; a missing delimiter gives an empty
// token (0) and removes nothing. Neighbour entries are read while more than
// 4 characters remain.
ClientDAGInfos ParseDiLine(std::string_view strLine);
// What a DI file may hold: one line per reporting node of a real network,
// far below these. A text beyond them is refused (std::length_error naming
// the limit), so that reading costs memory in proportion to the file and
// never more than the limits allow.
inline constexpr size_t kDiMaxLines = 1000000;
inline constexpr size_t kDiMaxBlankLines = 10000;  // empty lines (or only "\r")

// Every line of the text, in order. Lines end at "\n"; a "\r" before it is
// removed. A last line without line end counts; an empty text has no lines.
// Throws std::length_error beyond kDiMaxLines lines or kDiMaxBlankLines
// blank lines.
std::vector<ClientDAGInfos> ParseDiText(std::string_view strText);
// The lines of a file; nullopt when the file cannot be opened or read, or is
// not a regular file (a device or pipe is never read), or is beyond a limit,
// with the reason in *pReason when given; for a file beyond a limit the same
// text also goes to *pLimit.
std::optional<std::vector<ClientDAGInfos>> ReadDiFile(const std::string& strPath,
                                                      std::string* pReason = nullptr,
                                                      std::string* pLimit = nullptr);

// Value of the route marker matrix for a pair that is a used route.
inline constexpr double kRouteMarker = 3.0;

struct DiLinkMatrices {
  // n x n: +inf everywhere, (client, neighbour) := raw metric / 128.
  arma::mat linkMetrics;
  // n x n: 0 everywhere, (client, parent) and (parent, client) := 3.
  arma::mat routeMarkers;
  // Nodes whose line has parent 0 and no neighbours, in file order (a node
  // may appear more than once).
  std::vector<uint32_t> aRoots;
  // "ID=%d" of every serial that matched no node, each distinct entry once,
  // in the order of first appearance.
  std::vector<std::string> aMissing;
};

// Index of the first node whose serial equals nSerial; -1 when none.
int32_t MatchSerial(const CNetwork& network, int32_t nSerial);

// The matrices of the lines for the network's nodes.
DiLinkMatrices BuildDiMatrices(const std::vector<ClientDAGInfos>& aLines, const CNetwork& network);

// The missing entries joined by ", " (empty when nothing is missing).
std::string JoinMissingEntries(const DiLinkMatrices& matrices);
// IDS_ERROR_SERIALNUMBERMISMATCH in the current language with the joined
// entries; nullopt when nothing is missing.
std::optional<std::string> SerialMismatchMessage(const DiLinkMatrices& matrices);

// The packet-repetition check: passes when some finite link metric is below
// 10 and the route marker matrix holds a finite value.
bool PacketRepetitionCheck(const DiLinkMatrices& matrices);

enum class EDiMode { kRoutes, kConnections };

// One link of the DI view. Coloured links take QualityColour(m_dMetric) of
// the map; the others are kUnusedLinkColour. Opacity is always 1.0.
struct SDiLink {
  uint32_t m_nFrom = 0;  // m_nFrom < m_nTo
  uint32_t m_nTo = 0;
  double m_dMetric = 0.0;  // the smaller metric of the two directions (+inf: none)
  bool m_bRoute = false;
  bool m_bColoured = false;
  int m_nWeight = 1;
};

// For every pair i < j: a route (marker 3) is drawn coloured, weight 10 in
// routes mode and 3 in connections mode; another pair with a finite metric
// is drawn coloured with weight 3 in connections mode and grey with weight 1
// in routes mode; other pairs are not drawn.
std::vector<SDiLink> BuildDiLinks(const DiLinkMatrices& matrices, EDiMode eMode);

// The DI view as the planning map receives it (one drawing): before it
// the map gets an empty link list with no aggregation and no hazard list.
struct SDiDrawing {
  bool m_bPacketCheckPassed = false;
  // Whether the links are drawn: the check passed, or there is no output
  // pane to report a failure in.
  bool m_bDrawn = false;
  // The links (node j -> node k, j < k, in BuildDiLinks order) with the roots
  // as aggregation list and no hazard list. Empty when not drawn.
  _tagDrawLinksBlock m_block;
  LinkBox m_box = kEmptyLinkBox;  // bounding box of the network's nodes
};

// The links of BuildDiLinks as drawing records: coloured links take
// QualityColour of their metric, the others kUnusedLinkColour; opacity 1.0.
CQXDrawLinkArray DiDrawLinks(const std::vector<SDiLink>& aLinks, const CNetwork& network);

// The whole DI view of one import. With pOutput, the analysis group is
// cleared and given an empty entry, and a failed packet-repetition check
// writes IDS_HIGHPACKETCOUNT there instead of drawing links; without it the
// check is not made and the links are drawn.
SDiDrawing BuildDiDrawing(const DiLinkMatrices& matrices, const CNetwork& network, EDiMode eMode,
                          COutputGroups* pOutput);

}  // namespace mw
