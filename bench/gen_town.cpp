// gen_town: writes a project (.mwp) with one active network of town-like
// nodes, for benchmarks and tests of whole runs.
//
//   gen_town OUT.mwp --nodes N [--candidates K] [--radius METRES] [--seed S]
//            [--min K] [--name NAME] [--lat DEG] [--lng DEG]
//
// Nodes lie within the radius around the centre, denser towards it (house
// blocks along a few streets plus scattered houses), with a mix of building
// types like a residential town: mostly overground rooms and basements, some
// cellars, a few external and roof antennas. K nodes are marked as
// aggregation candidates, preferring roof and external antennas. The same
// seed gives the same file.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "model/network.h"
#include "model/project_file.h"
#include "model/projection.h"

namespace {

int Usage() {
  std::cerr << "usage: gen_town OUT.mwp --nodes N [--candidates K] [--radius METRES] [--seed S]"
               " [--min K] [--name NAME] [--lat DEG] [--lng DEG]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string strOut;
  long nNodes = -1, nCandidates = 8, nMin = 1;
  double dRadius = 600.0, dLat = 47.05, dLng = 8.31;
  unsigned long nSeed = 1;
  std::string strName = "Town";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (a == "--nodes" && (v = next()))
      nNodes = std::strtol(v, nullptr, 10);
    else if (a == "--candidates" && (v = next()))
      nCandidates = std::strtol(v, nullptr, 10);
    else if (a == "--radius" && (v = next()))
      dRadius = std::strtod(v, nullptr);
    else if (a == "--seed" && (v = next()))
      nSeed = std::strtoul(v, nullptr, 10);
    else if (a == "--min" && (v = next()))
      nMin = std::strtol(v, nullptr, 10);
    else if (a == "--name" && (v = next()))
      strName = v;
    else if (a == "--lat" && (v = next()))
      dLat = std::strtod(v, nullptr);
    else if (a == "--lng" && (v = next()))
      dLng = std::strtod(v, nullptr);
    else if (a[0] != '-' && strOut.empty())
      strOut = a;
    else
      return Usage();
  }
  if (strOut.empty() || nNodes < 1 || nNodes > 100000 || nCandidates < 0 || !(dRadius > 0.0))
    return Usage();
  if (nCandidates > nNodes) nCandidates = nNodes;

  std::mt19937_64 rng(nSeed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // Metres to degrees near the centre.
  const double dMetresPerDegLat = 111320.0;
  const double dMetresPerDegLng = 111320.0 * std::cos(dLat * std::numbers::pi / 180.0);

  // A few straight streets through the centre; 70 % of the houses stand
  // along one of them, the rest anywhere in the disc.
  const int nStreets = 4;
  std::vector<double> aStreetAngle;
  for (int s = 0; s < nStreets; ++s)
    aStreetAngle.push_back(std::numbers::pi * (s + 0.3 * unit(rng)) / nStreets);

  // Building type shares: overground room, look-out basement, underground
  // cellar, external antenna, roof antenna.
  std::discrete_distribution<int> buildingType({40, 25, 15, 10, 10});

  auto pNet = std::make_unique<mw::CNetwork>();
  pNet->m_strName = strName;
  pNet->m_bActive = true;
  pNet->m_nMinAggNodes = static_cast<int32_t>(nMin);
  for (long i = 0; i < nNodes; ++i) {
    double x = 0.0, y = 0.0;  // metres east, north
    if (unit(rng) < 0.7) {
      const double dAngle = aStreetAngle[static_cast<size_t>(rng() % nStreets)];
      const double dAlong = dRadius * (2.0 * unit(rng) - 1.0) * std::sqrt(unit(rng));
      const double dAcross = 25.0 * (2.0 * unit(rng) - 1.0);
      x = dAlong * std::cos(dAngle) - dAcross * std::sin(dAngle);
      y = dAlong * std::sin(dAngle) + dAcross * std::cos(dAngle);
    } else {
      const double r = dRadius * std::sqrt(unit(rng));
      const double t = 2.0 * std::numbers::pi * unit(rng);
      x = r * std::cos(t);
      y = r * std::sin(t);
    }
    const double dNodeLat = dLat + y / dMetresPerDegLat;
    const double dNodeLng = dLng + x / dMetresPerDegLng;
    const mw::SWorldPoint world = mw::LatLngToWorld(dNodeLat, dNodeLng);
    // The node PlaceNode would append to this network, named "Node_#i" as
    // its first free default name would be, without its search of all names
    // (quadratic per node, hours for 10,000 nodes).
    pNet->m_aNodes.push_back(std::make_unique<mw::CNetworkNode>());
    mw::CNetworkNode* pNode = pNet->m_aNodes.back().get();
    pNode->m_nSerial = static_cast<int32_t>(i) + 1;
    pNode->m_strName = "Node_#" + std::to_string(i);
    pNode->m_dLatitude = dNodeLat;
    pNode->m_dLongitude = dNodeLng;
    pNode->m_dWorldX = world.x;
    pNode->m_dWorldY = world.y;
    pNode->m_pNetwork = pNet.get();
    pNode->m_nBuildingType = buildingType(rng);
  }
  // Candidates: antennas first (in node order), then other nodes spread
  // evenly over the list.
  long nMarked = 0;
  for (size_t i = 0; i < pNet->NodeCount() && nMarked < nCandidates; ++i) {
    mw::CNetworkNode* pNode = pNet->Node(i);
    if (pNode->m_nBuildingType == mw::kWallRoof ||
        pNode->m_nBuildingType == mw::kWallNoAttenuation) {
      pNode->m_bAggregation = true;
      ++nMarked;
    }
  }
  for (size_t i = 0; i < pNet->NodeCount() && nMarked < nCandidates; i += 3) {
    if (!pNet->Node(i)->m_bAggregation) {
      pNet->Node(i)->m_bAggregation = true;
      ++nMarked;
    }
  }

  mw::CNetworksMap map;
  map.SetAt(strName, std::move(pNet));
  try {
    mw::WriteProjectFile(strOut, &map);
  } catch (const std::exception& e) {
    std::cerr << "gen_town: " << e.what() << "\n";
    return 1;
  }
  std::cout << strOut << ": " << nNodes << " nodes, " << nMarked << " candidates\n";
  return 0;
}
