/*
 * The network scan applies the node check to each entry in turn and stops at the first failure.
 */
#include "model/node_position.h"

#include <cmath>

#include "model/network.h"

namespace mw {

bool IsPossibleLatLng(double dLatitude, double dLongitude) {
  // Written so that NaN fails every comparison and is refused.
  return dLatitude >= -90.0 && dLatitude <= 90.0 && dLongitude >= -180.0 && dLongitude <= 180.0;
}

bool HasPossiblePosition(const CNetworkNode& node) {
  // The degree ranges already exclude infinities; world coordinates have no range, so they need
  // isfinite.
  return IsPossibleLatLng(node.m_dLatitude, node.m_dLongitude) && std::isfinite(node.m_dWorldX) &&
         std::isfinite(node.m_dWorldY);
}

std::optional<size_t> FirstImpossibleNode(const CNetwork& network) {
  for (size_t i = 0; i < network.NodeCount(); ++i) {
    const CNetworkNode* pNode = network.Node(i);
    // A null entry is passed over but still counts in the index.
    if (pNode != nullptr && !HasPossiblePosition(*pNode)) return i;
  }
  return std::nullopt;
}

}  // namespace mw
