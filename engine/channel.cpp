#include "engine/channel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/parallel_for.h"

namespace mw {

namespace {

BerTable MakeBerTable() {
  static constexpr double kBer[BerTable::kSize] = {
      0.5,  0.5,  0.5,  0.5,  0.5,   0.4,   0.3,   0.2,   0.1,   0.06,  0.03,  0.005,
      7e-4, 3e-5, 5e-7, 8e-9, 2e-11, 5e-14, 1e-16, 1e-18, 1e-21, 3e-24, 1e-27, 8e-31};
  BerTable table{};
  for (std::size_t m = 0; m < BerTable::kSize; ++m) {
    const double dDb = static_cast<double>(m) * 0.5;
    table.snr[m] = 10.0 * std::log10(std::pow(10.0, dDb / 10.0));
    table.logBer[m] = std::log10(kBer[m]);
  }
  return table;
}

}  // namespace

const BerTable& berTable() {
  static const BerTable table = MakeBerTable();
  return table;
}

double pathLossReferenceDb() {
  // 23873261.62866574 = 3e8 / (4 * 3.14159): wavelength over 4 pi at 1 Hz.
  static const double dC0 = 20.0 * std::log10(8.69e8) - 20.0 * std::log10(23873261.62866574);
  return dC0;
}

double interpolateLogBer(const BerTable& table, double x) {
  const auto& s = table.snr;
  const auto& lb = table.logBer;
  std::size_t k = 0;
  for (std::size_t m = 0; m < BerTable::kSize; ++m) {
    if (s[m] <= x) ++k;  // false for NaN
  }
  if (k == 0) return lb[0];
  if (k < BerTable::kSize) {
    return lb[k - 1] + (x - s[k - 1]) * (lb[k] - lb[k - 1]) / (s[k] - s[k - 1]);
  }
  const std::size_t n = BerTable::kSize - 1;
  return lb[n] + (x - s[n]) * (lb[n] - lb[n - 1]) / (s[n] - s[n - 1]);
}

namespace {
// Columns per chunk of the threaded loops: large enough that handing out a
// chunk costs nothing against its pairs.
constexpr uint64_t kColumnsPerChunk = 16;
constexpr arma::uword kTileRows = 64;

// Entry (r, c) := entry (c, r) for every r > c: the lower triangle from the
// upper one.
void MirrorUpperToLower(arma::mat& m, unsigned nThreads) {
  const arma::uword n = m.n_rows;
  // In tiles of kTileRows rows: the row pieces read across the columns of a
  // chunk then stay in the first-level cache.
  parallelChunks(nThreads, n, kColumnsPerChunk, [&](uint64_t c0, uint64_t c1) {
    for (arma::uword r0 = c0; r0 < n; r0 += kTileRows) {
      const arma::uword r1 = std::min<arma::uword>(n, r0 + kTileRows);
      for (arma::uword c = c0; c < c1; ++c) {
        double* pCol = m.colptr(c);
        for (arma::uword r = std::max<arma::uword>(r0, c + 1); r < r1; ++r) pCol[r] = m(c, r);
      }
    }
  });
}

// Entry (r, c) := entry (c, r) for every r < c: the upper triangle from the
// lower one, tiled in the same way.
void MirrorLowerToUpper(arma::mat& m, unsigned nThreads) {
  parallelChunks(nThreads, m.n_rows, kColumnsPerChunk, [&](uint64_t c0, uint64_t c1) {
    for (arma::uword r0 = 0; r0 < c1; r0 += kTileRows) {
      const arma::uword r1 = std::min<arma::uword>(c1, r0 + kTileRows);
      for (arma::uword c = c0; c < c1; ++c) {
        double* pCol = m.colptr(c);
        for (arma::uword r = r0; r < std::min<arma::uword>(r1, c); ++r) pCol[r] = m(c, r);
      }
    }
  });
}
}  // namespace

arma::mat computeChannelMatrix(const arma::mat& nodePositions, const arma::rowvec& nodeAttenuations,
                               const arma::rowvec& nodeBuildingTypes, unsigned nThreads) {
  arma::mat channelMatrix;
  computeChannelMatrixInto(channelMatrix, nodePositions, nodeAttenuations, nodeBuildingTypes,
                           nThreads);
  return channelMatrix;
}

void computeChannelMatrixInto(arma::mat& channelMatrix, const arma::mat& nodePositions,
                              const arma::rowvec& nodeAttenuations,
                              const arma::rowvec& nodeBuildingTypes, unsigned nThreads) {
  const arma::uword n = nodePositions.n_rows;
  channelMatrix.zeros(n, n);
  const double dC0 = pathLossReferenceDb();
  // Column j above the diagonal (pairs i < j, contiguous), then the mirror.
  parallelChunks(nThreads, n, kColumnsPerChunk, [&](uint64_t j0, uint64_t j1) {
    for (arma::uword j = j0; j < j1; ++j) {
      double* pCol = channelMatrix.colptr(j);
      for (arma::uword i = 0; i < j; ++i) {
        const double dx = nodePositions(i, 0) - nodePositions(j, 0);
        const double dy = nodePositions(i, 1) - nodePositions(j, 1);
        const double d = std::sqrt(dx * dx + dy * dy);
        const bool bRoofPair = nodeBuildingTypes(i) == 4.0 && nodeBuildingTypes(j) == 4.0;
        const double dExponent = bRoofPair ? 3.0 : 3.5;
        const double dExtraLossDb = bRoofPair ? 0.0 : 8.0;
        const double dPathLossDb = 10.0 * dExponent * std::log10(d) + dC0;
        pCol[i] = std::pow(
            10.0, -(nodeAttenuations(i) + dPathLossDb + nodeAttenuations(j) + dExtraLossDb) / 10.0);
      }
    }
  });
  MirrorUpperToLower(channelMatrix, nThreads);
}

namespace {

// One pair's link quality from its gain: the arithmetic both
// computeLinkQuality and computeLinkMetrics use, so that they agree to the
// bit.
struct PairQuality {
  double dSnrDb;
  double dBer;
  double dPer;
  double dMetric;
};

class CPairQuality {
 public:
  explicit CPairQuality(const RadioParameters& radio)
      : m_radio(radio),
        m_table(berTable()),
        m_dNoiseDb(10.0 * std::log10(radio.channelBandwidth) - 174.0) {}

  double SnrDb(double dGain) const {
    return 10.0 * std::log10(dGain * m_radio.maxTxPowerMw) - m_dNoiseDb + m_radio.snrOffsetDb;
  }
  // Whether the SNR lies below the table's first entry (or is NaN): the log
  // BER is then the table's first entry, whatever the SNR.
  bool BelowTable(double dSnrDb) const { return !(m_table.snr[0] <= dSnrDb); }

  PairQuality Of(double dSnrDb) const {
    PairQuality q{dSnrDb, 0.0, 0.0, 0.0};
    q.dBer = std::pow(10.0, interpolateLogBer(m_table, dSnrDb));
    q.dPer = 1.0 - std::pow(1.0 - q.dBer, kPacketBits);
    // This exact form fixes where the metric turns +inf: 1 - PER rounds to 0
    // once (1 - BER)^1016 <= 2^-54.
    q.dMetric = 1.0 / (1.0 - q.dPer);
    return q;
  }

 private:
  const RadioParameters& m_radio;
  const BerTable& m_table;
  double m_dNoiseDb;
};

}  // namespace

LinkQuality computeLinkQuality(const arma::mat& channelMatrix, const RadioParameters& radio) {
  const CPairQuality pair(radio);
  LinkQuality q;
  q.snrMatrixDb.set_size(arma::size(channelMatrix));
  q.berMatrix.set_size(arma::size(channelMatrix));
  q.perMatrix.set_size(arma::size(channelMatrix));
  q.linkMetrics.set_size(arma::size(channelMatrix));
  for (arma::uword e = 0; e < channelMatrix.n_elem; ++e) {
    const PairQuality p = pair.Of(pair.SnrDb(channelMatrix(e)));
    q.snrMatrixDb(e) = p.dSnrDb;
    q.berMatrix(e) = p.dBer;
    q.perMatrix(e) = p.dPer;
    q.linkMetrics(e) = p.dMetric;
  }
  return q;
}

arma::mat computeLinkMetrics(const arma::mat& channelMatrix, const RadioParameters& radio,
                             unsigned nThreads) {
  arma::mat metrics;
  computeLinkMetricsInto(metrics, channelMatrix, radio, nThreads);
  return metrics;
}

void computeLinkMetricsInto(arma::mat& metrics, const arma::mat& channelMatrix,
                            const RadioParameters& radio, unsigned nThreads) {
  const CPairQuality pair(radio);
  // Most pairs of a large network lie below the table: their metric is one
  // value, taken once.
  const double dMetricBelowTable = pair.Of(-std::numeric_limits<double>::infinity()).dMetric;
  auto metricOf = [&](double dGain) {
    const double dSnrDb = pair.SnrDb(dGain);
    return pair.BelowTable(dSnrDb) ? dMetricBelowTable : pair.Of(dSnrDb).dMetric;
  };
  const arma::uword n = channelMatrix.n_rows;
  metrics.set_size(arma::size(channelMatrix));
  if (channelMatrix.n_cols != n) {
    for (arma::uword e = 0; e < channelMatrix.n_elem; ++e) metrics(e) = metricOf(channelMatrix(e));
    return;
  }
  // A symmetric channel (bit for bit, as computeChannelMatrix makes it) has
  // a symmetric metric: each pair is computed once.
  std::atomic<bool> bAsymmetric{false};
  parallelChunks(nThreads, n, kColumnsPerChunk, [&](uint64_t j0, uint64_t j1) {
    for (arma::uword i0 = j0; i0 < n && !bAsymmetric.load(std::memory_order_relaxed);
         i0 += kTileRows) {
      const arma::uword i1 = std::min<arma::uword>(n, i0 + kTileRows);
      for (arma::uword j = j0; j < j1; ++j) {
        const double* pCol = channelMatrix.colptr(j);
        for (arma::uword i = std::max<arma::uword>(i0, j + 1); i < i1; ++i) {
          if (!(pCol[i] == channelMatrix(j, i))) bAsymmetric.store(true, std::memory_order_relaxed);
        }
      }
    }
  });
  const bool bSymmetric = !bAsymmetric.load();
  // Column j from the diagonal down (all of it without symmetry).
  parallelChunks(nThreads, n, kColumnsPerChunk, [&](uint64_t j0, uint64_t j1) {
    for (arma::uword j = j0; j < j1; ++j) {
      const double* pGain = channelMatrix.colptr(j);
      double* pCol = metrics.colptr(j);
      for (arma::uword i = bSymmetric ? j : 0; i < n; ++i) pCol[i] = metricOf(pGain[i]);
    }
  });
  if (bSymmetric) MirrorLowerToUpper(metrics, nThreads);
}

}  // namespace mw
