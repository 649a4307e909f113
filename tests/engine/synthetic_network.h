/*
 * Turns a shape description into a complete SimulationInput. One generator, seeded with nSeed,
 * feeds the positions, the building types and the shuffle in turn, so equal shapes give equal
 * networks with the same standard library. Adding or moving a draw changes everything drawn after
 * it.
 */
#pragma once
// Town-like engine inputs for tests and benchmarks: N nodes spread evenly
// over a disc, mixed building types, K marked nodes chosen at random.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "engine/simulation.h"

namespace mw::synth {

struct SyntheticNetworkShape {
  unsigned nNodes = 50;
  unsigned nMarked = 8;
  double dRadiusM = 600.0;
  int32_t nBand = 1;
  int32_t nMinSetSize = 1;
  int32_t nMaxSetSize = 2;
  uint32_t nDataRate = 100;
  uint32_t nSeed = 1;
};

inline SimulationInput makeSyntheticInput(const SyntheticNetworkShape& shape) {
  std::mt19937 rng(shape.nSeed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // Mostly rooms and basements, some antennas: weights per building type 0 ... 4.
  std::discrete_distribution<int> type({40, 25, 10, 15, 10});
  SimulationInput in;
  const unsigned n = shape.nNodes;
  in.nodePositions.set_size(n, 2);
  in.nodeAttenuations.set_size(n);
  in.nodeBuildingTypes.set_size(n);
  double dX0 = 0.0;
  double dY0 = 0.0;
  for (unsigned i = 0; i < n; ++i) {
    // The square root spreads nodes evenly by area: a draw of 0.25 gives half the radius, and that
    // inner circle holds a quarter of the disc.
    const double r = shape.dRadiusM * std::sqrt(unit(rng));
    const double phi = 2.0 * 3.141592653589793 * unit(rng);
    const double x = r * std::cos(phi);
    const double y = r * std::sin(phi);
    // Node 0 becomes the origin, and all positions are relative to it.
    if (i == 0) {
      dX0 = x;
      dY0 = y;
    }
    in.nodePositions(i, 0) = x - dX0;
    in.nodePositions(i, 1) = y - dY0;
    const int t = type(rng);
    in.nodeBuildingTypes(i) = t;
    in.nodeAttenuations(i) = siteAttenuationDb(t, shape.nBand);
  }
  std::vector<arma::uword> all(n);
  std::iota(all.begin(), all.end(), arma::uword{0});
  std::shuffle(all.begin(), all.end(), rng);
  // Asking for more marked nodes than exist marks all of them. Sorting afterwards puts the chosen
  // indices in ascending order.
  all.resize(std::min<std::size_t>(shape.nMarked, all.size()));
  std::sort(all.begin(), all.end());
  in.aggregationIndices = arma::conv_to<arma::urowvec>::from(all);
  in.channelBandwidth = channelBandwidthHz(shape.nBand);
  in.minSetSize = shape.nMinSetSize;
  in.maxSetSize = shape.nMaxSetSize;
  in.dataRate = shape.nDataRate;
  return in;
}

}  // namespace mw::synth
