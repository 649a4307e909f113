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
// Creates (replacing) the file and writes the text, as every text export
// (never over a project or results file). The outcome: written; the file
// could not be created (the planner is not told, as the command has always
// done); or the writing failed after that, with the planner's text of why.
struct SCoordinatesWrite {
  enum EOutcome { kWritten, kNotCreated, kWriteFailed };
  EOutcome m_eOutcome = kWritten;
  std::string m_strReason;  // kWriteFailed: the text for the planner
};
SCoordinatesWrite WriteNodeCoordinates(const std::string& strPath, const CNetwork& network);

}  // namespace mw
