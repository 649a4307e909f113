#pragma once
// Channel and link-quality model: the linear power gain between every pair
// of nodes from a log-distance path-loss law, and from it the link metric,
// the expected number of transmissions per packet.
#include <armadillo>
#include <array>

#include "engine/simulation.h"

namespace mw {

// The bit-error table: 24 points, snr in dB (index x 0.5 dB, passed through
// linear and back) and log10 of the bit error rate at that snr.
struct BerTable {
  static constexpr std::size_t kSize = 24;
  std::array<double, kSize> snr;
  std::array<double, kSize> logBer;
};
const BerTable& berTable();

// Packet length in bits (127 bytes).
inline constexpr double kPacketBits = 1016.0;
// Free-space loss at 1 m for 869 MHz in dB; used for both bands.
double pathLossReferenceDb();

// log10 of the bit error rate at snr x dB: 0.5 below the table (also for
// -inf and NaN), linear inside, extrapolated with the last slope above it.
double interpolateLogBer(const BerTable& table, double x);

// nodePositions N x 2 (m), nodeAttenuations 1 x N (dB), nodeBuildingTypes
// 1 x N -> N x N linear gains, symmetric, diagonal 0. Two roof antennas (code
// 4 at both ends) see exponent 3.0 and no extra loss, every other pair 3.5
// and 8 dB. Nodes at the same spot get gain +inf (a perfect link). On
// nThreads threads (the calling one among them, which is a cancellation
// point between chunks of columns); the same numbers for every count.
arma::mat computeChannelMatrix(const arma::mat& nodePositions, const arma::rowvec& nodeAttenuations,
                               const arma::rowvec& nodeBuildingTypes, unsigned nThreads = 1);
// The same into channelMatrix, resized to N x N; a matrix over memory of the
// caller's (of that size) keeps it, with no N x N temporary.
void computeChannelMatrixInto(arma::mat& channelMatrix, const arma::mat& nodePositions,
                              const arma::rowvec& nodeAttenuations,
                              const arma::rowvec& nodeBuildingTypes, unsigned nThreads = 1);

// The intermediate matrices of computeLinkMetrics, for inspection.
struct LinkQuality {
  arma::mat snrMatrixDb;  // SNR at full power, dB, with the offset
  arma::mat berMatrix;
  arma::mat perMatrix;
  arma::mat linkMetrics;  // 1 / (1 - PER); +inf where no packet gets through
};
LinkQuality computeLinkQuality(const arma::mat& channelMatrix, const RadioParameters& radio);

// channelMatrix N x N -> linkMetrics N x N in [1, +inf], symmetric, diagonal
// +inf. Below 2.0 is a good link. Threads as for computeChannelMatrix.
arma::mat computeLinkMetrics(const arma::mat& channelMatrix, const RadioParameters& radio,
                             unsigned nThreads = 1);
// The same into metrics, as computeChannelMatrixInto.
void computeLinkMetricsInto(arma::mat& metrics, const arma::mat& channelMatrix,
                            const RadioParameters& radio, unsigned nThreads = 1);

}  // namespace mw
