#pragma once
// The node coordinates export (command 32897): one line "x,y" per node of a
// network, in metres relative to node 0 on the plane of the map's world
// coordinates, scaled at the network's mean latitude.
#include <string>

namespace mw {

class CNetwork;

// The file text: "%1.2f,%1.2f\n" per node in list order (y grows towards
// the south).
std::string FormatNodeCoordinates(const CNetwork& network);
// Creates (replacing) the file and writes the text; false when the file
// could not be created or written (nothing is reported).
bool WriteNodeCoordinates(const std::string& strPath, const CNetwork& network);

}  // namespace mw
