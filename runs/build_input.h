#pragma once
// From the network model to the engine's input, and from the engine's result
// table to the order and ranks in which the simulation panel lists it.
#include <armadillo>
#include <cstddef>
#include <stdexcept>
#include <string>

#include "engine/simulation.h"

namespace mw {

class CNetwork;

// A network that holds a node with an impossible position (model/
// node_position.h); what() names the node and its network in the current
// language.
class CImpossiblePositionError : public std::runtime_error {
 public:
  CImpossiblePositionError(const std::string& strText, size_t nNode)
      : std::runtime_error(strText), m_nNode(nNode) {}
  size_t m_nNode;
};
// The planner's text for node nNode of the network: its name, the network's
// name, and the latitude and longitude it holds.
std::string ImpossiblePositionText(const CNetwork& network, size_t nNode);
// Throws CImpossiblePositionError for the first node whose position is
// impossible.
void RequirePossiblePositions(const CNetwork& network);

// The engine's input for the network: positions in metres relative to node 0
// (world coordinates times the scale at the nodes' mean latitude), site
// attenuations for the network's band, building types, the bandwidth of the
// band, the set-size limits and data rate, and the indices of the nodes that
// carry the aggregation flag (ascending). A network without nodes gives
// empty matrices. A node with an impossible position throws
// CImpossiblePositionError: its distances would be meaningless.
SimulationInput BuildSimulationInput(const CNetwork& network);

// One rank per result row (a column vector of doubles): 1 for the row with
// the smallest finalLongestQueue.
using ResultRanks = arma::vec;

// The result rows in display order: by the number of aggregation nodes
// (element count of column 0) ascending, then by finalLongestQueue
// ascending; rows equal in both keep their evaluation order, queues within a
// relative 1e-9 of each other counting as equal. Every column of a row moves
// with it.
SimulationResultSet OrderResultRows(const SimulationResultSet& results);
// Ranks of the (ordered) rows by finalLongestQueue alone; equal queues (the
// same relative 1e-9) get consecutive ranks in row order.
ResultRanks ComputeResultRanks(const SimulationResultSet& orderedResults);

}  // namespace mw
