#pragma once
// Whether a node's stored position can be a place on the earth. Project files
// may hold any doubles; a node whose position is not finite or lies outside
// the ranges of latitude and longitude is refused by the runs and not placed
// on the map, and the planner is told which node it is.
#include <cstddef>
#include <optional>

namespace mw {

class CNetwork;
class CNetworkNode;

// Latitude within -90 ... 90 degrees and longitude within -180 ... 180, both
// finite.
bool IsPossibleLatLng(double dLatitude, double dLongitude);
// The node's latitude and longitude as above, and finite world coordinates
// (the runs compute distances from those).
bool HasPossiblePosition(const CNetworkNode& node);
// Index of the first node of the network (in list order) whose position is
// impossible; nullopt when every node's is possible.
std::optional<size_t> FirstImpossibleNode(const CNetwork& network);

}  // namespace mw
