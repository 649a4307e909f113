#pragma once
// Result links as the map draws them: the link record, the owning link list,
// the block that carries a new drawing to a map view, the nodes' bounding
// box, the quality colour scale and the rule that turns one simulation
// result (metrics and flows) into links. No Qt; the tile renderer of map/ui
// draws what is built here.
#include <armadillo>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mw {

class CNetwork;

// One straight link between two nodes. Coordinates are degrees;
// strokeColor is "#rrggbb"; strokeWeight is the line width in pixels.
// strokeOpacity is carried for the page (1.0, or 0.1 from the analysis
// panel); the tile renderer draws every link opaque.
class _tagDrawLink {
 public:
  _tagDrawLink() = default;
  _tagDrawLink(double dLat1, double dLng1, double dLat2, double dLng2, std::string strColor,
               double dOpacity, double dWeight)
      : lat1(dLat1),
        lng1(dLng1),
        lat2(dLat2),
        lng2(dLng2),
        strokeColor(std::move(strColor)),
        strokeOpacity(dOpacity),
        strokeWeight(dWeight) {}
  _tagDrawLink(const _tagDrawLink&) = default;
  _tagDrawLink& operator=(const _tagDrawLink&) = default;
  virtual ~_tagDrawLink() = default;

  bool operator==(const _tagDrawLink&) const = default;

  double lat1 = 0.0;
  double lng1 = 0.0;
  double lat2 = 0.0;
  double lng2 = 0.0;
  std::string strokeColor;
  double strokeOpacity = 1.0;
  double strokeWeight = 1.0;
  // Drawn dashed: the links of a set the run rejected, never a result's.
  bool bDashed = false;
};

// The link list. Owns its records; copying copies every record, so a list
// handed to another thread or window is always a copy the receiver owns.
class CQXDrawLinkArray {
 public:
  CQXDrawLinkArray() = default;
  CQXDrawLinkArray(const CQXDrawLinkArray& other) { Copy(other); }
  CQXDrawLinkArray& operator=(const CQXDrawLinkArray& other) {
    if (this != &other) Copy(other);
    return *this;
  }
  CQXDrawLinkArray(CQXDrawLinkArray&&) noexcept = default;
  CQXDrawLinkArray& operator=(CQXDrawLinkArray&&) noexcept = default;
  ~CQXDrawLinkArray() = default;

  // Replaces the contents by new records equal to the other list's.
  void Copy(const CQXDrawLinkArray& other);
  // Deletes every record; the size becomes 0.
  void RemoveAll() { m_aLinks.clear(); }
  // Takes ownership of the record; returns its index.
  size_t Add(std::unique_ptr<_tagDrawLink> pLink);
  size_t Add(const _tagDrawLink& link) { return Add(std::make_unique<_tagDrawLink>(link)); }

  size_t GetSize() const { return m_aLinks.size(); }
  bool IsEmpty() const { return m_aLinks.empty(); }
  const _tagDrawLink& operator[](size_t i) const { return *m_aLinks.at(i); }
  _tagDrawLink& operator[](size_t i) { return *m_aLinks.at(i); }

  bool operator==(const CQXDrawLinkArray& other) const;

  // Iteration over the records (as references).
  class const_iterator {
   public:
    explicit const_iterator(std::vector<std::unique_ptr<_tagDrawLink>>::const_iterator it)
        : m_it(it) {}
    const _tagDrawLink& operator*() const { return **m_it; }
    const _tagDrawLink* operator->() const { return m_it->get(); }
    const_iterator& operator++() {
      ++m_it;
      return *this;
    }
    bool operator==(const const_iterator&) const = default;

   private:
    std::vector<std::unique_ptr<_tagDrawLink>>::const_iterator m_it;
  };
  const_iterator begin() const { return const_iterator(m_aLinks.begin()); }
  const_iterator end() const { return const_iterator(m_aLinks.end()); }

 private:
  std::vector<std::unique_ptr<_tagDrawLink>> m_aLinks;
};

// Link bounding box: minimum longitude, minimum latitude, longitude span,
// latitude span, in degrees, of the nodes whose links are drawn. A missing
// box counts as four zeros.
using LinkBox = std::array<float, 4>;
inline constexpr LinkBox kEmptyLinkBox{0.f, 0.f, 0.f, 0.f};
inline constexpr size_t kBoxMinLongitude = 0;
inline constexpr size_t kBoxMinLatitude = 1;
inline constexpr size_t kBoxLongitudeSpan = 2;
inline constexpr size_t kBoxLatitudeSpan = 3;

// The bounding box of a network's nodes (list order, single precision as the
// map views keep it). A single node gives spans 0; a network without nodes
// gives the empty box.
LinkBox NetworkBoundingBox(const CNetwork& network);

// A new drawing for a map view, posted to it as a queued call
// (PostMapDrawLinks). The sender builds it and gives it up; the receiving
// view owns it. The optional bounding box travels
// beside it (absent: the view uses zeros).
struct _tagDrawLinksBlock {
  // The new link list; may be empty (the view then drops its links).
  CQXDrawLinkArray m_aLinks;
  // Nodes to mark as aggregation nodes. Empty: the marks stay as they are.
  std::vector<int32_t> m_aAggregationIndices;
  // Nodes to mark with the hazard ring; every other hazard mark goes away.
  std::vector<int32_t> m_aHazardIndices;
};

// Colour of links without traffic (the legend's grey row).
inline constexpr const char* kUnusedLinkColour = "#C0C0C0";
// The quality colours from best (index 0) to worst (index 7), as the page's
// legend shows them.
inline constexpr std::array<const char*, 8> kQualityColours{
    "#00ff00", "#40ff00", "#80ff00", "#a0ff00", "#c0ff00", "#e0ff00", "#f0ff00", "#ffff00"};

// Index into kQualityColours of a link metric (expected transmissions per
// packet, 1 ... +inf): 0 for exactly 1, 7 from 5 upward (also +inf), else
// trunc((m - 1) * 1.25 + 1 + 0.005). Metrics of DI files may lie below 1:
// the scale continues to index 0 for them (a link cannot be better than the
// best colour), and a metric that is not a number counts as the worst.
int QualityColourIndex(double dMetric);
std::string QualityColour(double dMetric);

// The links of one simulation result. M is the N x N link metric matrix, F
// the N x N link flow matrix (bit/s) and the network supplies the node
// positions (node i = row/column i) and the data rate D. Every unordered pair
// (j > i, the larger index outer) gets a link from node j to node i when one
// direction has a good metric (< 2) or carries traffic (> 0); colour grey
// without traffic, else QualityColour of the smaller metric of both
// directions; width (mean flow of both directions) / D + 1.
// Throws std::invalid_argument when M is not square, F is smaller than M or
// the network has fewer nodes than M has columns.
CQXDrawLinkArray BuildResultLinks(const arma::mat& linkMetrics, const arma::mat& linkFlows,
                                  const CNetwork& network, double dStrokeOpacity = 1.0);
// The node pairs (from j, to i) of those links, in the same order; throws
// like BuildResultLinks for mismatched matrices.
std::vector<std::pair<uint32_t, uint32_t>> ResultLinkPairs(const arma::mat& linkMetrics,
                                                           const arma::mat& linkFlows);

// The links of the best set a run rejected, in a style of their own: every
// hop that carries traffic (linkFlows(r, t) > 0, N x N) as a dashed link
// from t to r, width flow / D + 1 as a result's; the hops named in
// aBottlenecks as (transmitter, receiver) in kBottleneckLinkColour and two
// pixels wider, the others in kRejectedLinkColour. The bottleneck colour has
// the larger green value, so the tiles draw those links on top. Throws
// std::invalid_argument when the network has fewer nodes than the matrix.
inline constexpr const char* kRejectedLinkColour = "#a000c0";
inline constexpr const char* kBottleneckLinkColour = "#ff2020";
CQXDrawLinkArray BuildRejectedLinks(const arma::mat& linkFlows, const CNetwork& network,
                                    const std::vector<std::pair<uint32_t, uint32_t>>& aBottlenecks);

// The highlighted route of one node: a link per hop of aPath (node indices,
// the node first) in kRouteLinkColour, solid, 7 pixels wide. Its colour's
// green value is the highest, and links of equal green keep their list
// order on the tiles, so appended after a result's links it lies on top.
inline constexpr const char* kRouteLinkColour = "#00ffff";
CQXDrawLinkArray BuildRouteLinks(const std::vector<uint32_t>& aPath, const CNetwork& network);

// The packet-repetition check of a shown result: passes when the finite
// metrics include one below 10 and the flows hold at least one finite value.
// A result that fails is reported instead of drawn.
bool PassesPacketRepetitionCheck(const arma::mat& linkMetrics, const arma::mat& linkFlows);

}  // namespace mw
