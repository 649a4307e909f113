/*
 * Turns simulation matrices and node positions into lists of coloured, weighted lines for the map.
 * ResultLinkPairs decides which node pairs are drawn and BuildResultLinks styles each of them, so
 * both keep the same order; rejected sets and routes have builders of their own. Matrix indices
 * are used directly as positions in the network's node list, so each builder checks them against
 * NodeCount before reading a node. The finished list owns its records and is returned by value.
 */
#include "map/draw_links.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "model/network.h"

namespace mw {

void CQXDrawLinkArray::Copy(const CQXDrawLinkArray& other) {
  // The copy is built aside and moved in last, so an allocation that throws leaves the old records
  // intact, and copying a list onto itself works.
  std::vector<std::unique_ptr<_tagDrawLink>> aCopy;
  aCopy.reserve(other.m_aLinks.size());
  for (const auto& pLink : other.m_aLinks) aCopy.push_back(std::make_unique<_tagDrawLink>(*pLink));
  m_aLinks = std::move(aCopy);
}

size_t CQXDrawLinkArray::Add(std::unique_ptr<_tagDrawLink> pLink) {
  if (!pLink) throw std::invalid_argument("CQXDrawLinkArray::Add: null link");
  m_aLinks.push_back(std::move(pLink));
  return m_aLinks.size() - 1;
}

bool CQXDrawLinkArray::operator==(const CQXDrawLinkArray& other) const {
  // The four-iterator form also compares the lengths; the lambda compares records, since equal
  // lists hold different pointers.
  return std::equal(m_aLinks.begin(), m_aLinks.end(), other.m_aLinks.begin(), other.m_aLinks.end(),
                    [](const auto& a, const auto& b) { return *a == *b; });
}

LinkBox NetworkBoundingBox(const CNetwork& network) {
  if (network.m_aNodes.empty()) return kEmptyLinkBox;
  double dMinLng = network.m_aNodes.front()->m_dLongitude;
  double dMaxLng = dMinLng;
  double dMinLat = network.m_aNodes.front()->m_dLatitude;
  double dMaxLat = dMinLat;
  for (const auto& pNode : network.m_aNodes) {
    dMinLng = std::min(dMinLng, pNode->m_dLongitude);
    dMaxLng = std::max(dMaxLng, pNode->m_dLongitude);
    dMinLat = std::min(dMinLat, pNode->m_dLatitude);
    dMaxLat = std::max(dMaxLat, pNode->m_dLatitude);
  }
  // Spans are subtracted in double and narrowed afterwards: floats near 134 lie about 0.000015
  // apart, which would blur the span of a small network.
  return {static_cast<float>(dMinLng), static_cast<float>(dMinLat),
          static_cast<float>(dMaxLng - dMinLng), static_cast<float>(dMaxLat - dMinLat)};
}

int QualityColourIndex(double dMetric) {
  // Must come first: NaN fails every comparison below, and converting it to int is undefined.
  if (std::isnan(dMetric)) return 7;
  if (dMetric == 1.0) return 0;
  if (dMetric >= 5.0) return 7;
  // Each step is 0.8 wide: 1.8 gives 2.005 and so index 2, where the 0.005 keeps rounding from
  // dropping it to 1. Exactly 1 would give 1.005, index 1, hence its own test above.
  const double dIndex = (dMetric - 1.0) * 1.25 + 1.0 + 0.005;
  if (dIndex < 0.0) return 0;
  return static_cast<int>(dIndex);  // truncation toward zero; at most 6 below 5
}

std::string QualityColour(double dMetric) {
  return kQualityColours[QualityColourIndex(dMetric)];
}

namespace {

void CheckResultShapes(const arma::mat& M, const arma::mat& F) {
  const arma::uword n = M.n_cols;
  if (M.n_rows != n)
    throw std::invalid_argument("BuildResultLinks: the link metric matrix is not square");
  if (F.n_rows < n || F.n_cols < n)
    throw std::invalid_argument(
        "BuildResultLinks: the link flow matrix is smaller than the metric matrix");
}

}  // namespace

std::vector<std::pair<uint32_t, uint32_t>> ResultLinkPairs(const arma::mat& M, const arma::mat& F) {
  CheckResultShapes(M, F);
  const arma::uword n = M.n_cols;
  std::vector<std::pair<uint32_t, uint32_t>> aPairs;
  for (arma::uword j = 0; j < n; ++j) {
    for (arma::uword i = 0; i < j; ++i) {
      // One good or used direction is enough. NaN makes its own comparison false, so it never
      // selects a pair by itself.
      if (M(j, i) < 2.0 || M(i, j) < 2.0 || F(j, i) > 0.0 || F(i, j) > 0.0)
        aPairs.emplace_back(static_cast<uint32_t>(j), static_cast<uint32_t>(i));
    }
  }
  return aPairs;
}

CQXDrawLinkArray BuildResultLinks(const arma::mat& M, const arma::mat& F, const CNetwork& network,
                                  double dStrokeOpacity) {
  CheckResultShapes(M, F);
  if (network.NodeCount() < M.n_cols)
    throw std::invalid_argument("BuildResultLinks: the network has fewer nodes than the result");

  // A data rate of 0 (or below) cannot scale widths; such links keep the
  // base width instead of an infinite or undefined one.
  const double dDataRate = static_cast<double>(network.m_nDataRate);
  CQXDrawLinkArray aLinks;
  for (const auto& [j, i] : ResultLinkPairs(M, F)) {
    const double mji = M(j, i);
    const double mij = M(i, j);
    const double m = (mij > mji) ? mji : mij;    // the better direction
    const double g = (F(j, i) + F(i, j)) * 0.5;  // mean flow of both directions
    const CNetworkNode& from = *network.m_aNodes[j];
    const CNetworkNode& to = *network.m_aNodes[i];
    // With a data rate of 250000 and flows of 100000 and 0, g is 50000 and the width 1.2.
    const double dWeight = dDataRate > 0.0 ? g / dDataRate + 1.0 : 1.0;
    aLinks.Add(_tagDrawLink(from.m_dLatitude, from.m_dLongitude, to.m_dLatitude, to.m_dLongitude,
                            g == 0.0 ? std::string(kUnusedLinkColour) : QualityColour(m),
                            dStrokeOpacity, dWeight));
  }
  return aLinks;
}

CQXDrawLinkArray BuildRejectedLinks(
    const arma::mat& F, const CNetwork& network,
    const std::vector<std::pair<uint32_t, uint32_t>>& aBottlenecks) {
  const arma::uword n = std::min(F.n_rows, F.n_cols);
  if (network.NodeCount() < n)
    throw std::invalid_argument("BuildRejectedLinks: the network has fewer nodes than the set");
  const double dDataRate = static_cast<double>(network.m_nDataRate);
  CQXDrawLinkArray aLinks;
  for (arma::uword t = 0; t < n; ++t) {
    for (arma::uword r = 0; r < n; ++r) {
      // Rows are receivers and columns transmitters. The negated test also skips NaN flows, which
      // a test for F <= 0 would let through.
      if (r == t || !(F(r, t) > 0.0)) continue;
      // The pair is directed: a bottleneck from t to r does not mark the hop from r to t, which
      // gets its own link.
      const bool bBottleneck =
          std::find(aBottlenecks.begin(), aBottlenecks.end(),
                    std::make_pair(static_cast<uint32_t>(t), static_cast<uint32_t>(r))) !=
          aBottlenecks.end();
      const CNetworkNode& from = *network.m_aNodes[t];
      const CNetworkNode& to = *network.m_aNodes[r];
      const double dWeight =
          (dDataRate > 0.0 ? F(r, t) / dDataRate + 1.0 : 1.0) + (bBottleneck ? 2.0 : 0.0);
      _tagDrawLink link(from.m_dLatitude, from.m_dLongitude, to.m_dLatitude, to.m_dLongitude,
                        bBottleneck ? kBottleneckLinkColour : kRejectedLinkColour, 1.0, dWeight);
      link.bDashed = true;
      aLinks.Add(link);
    }
  }
  return aLinks;
}

CQXDrawLinkArray BuildRouteLinks(const std::vector<uint32_t>& aPath, const CNetwork& network) {
  CQXDrawLinkArray aLinks;
  // Written as k + 1 < size because size() - 1 would wrap around for an empty path; paths of fewer
  // than two nodes give no links.
  for (size_t k = 0; k + 1 < aPath.size(); ++k) {
    if (aPath[k] >= network.NodeCount() || aPath[k + 1] >= network.NodeCount()) {
      throw std::invalid_argument("BuildRouteLinks: the route leaves the network");
    }
    const CNetworkNode& from = *network.m_aNodes[aPath[k]];
    const CNetworkNode& to = *network.m_aNodes[aPath[k + 1]];
    aLinks.Add(_tagDrawLink(from.m_dLatitude, from.m_dLongitude, to.m_dLatitude, to.m_dLongitude,
                            kRouteLinkColour, 1.0, 7.0));
  }
  return aLinks;
}

bool PassesPacketRepetitionCheck(const arma::mat& M, const arma::mat& F) {
  bool bGoodMetric = false;
  for (const double d : M) {
    if (std::isfinite(d) && d < 10.0) {
      bGoodMetric = true;
      break;
    }
  }
  // Both matrices must pass, so an empty one fails the check.
  if (!bGoodMetric) return false;
  for (const double d : F) {
    if (std::isfinite(d)) return true;
  }
  return false;
}

}  // namespace mw
