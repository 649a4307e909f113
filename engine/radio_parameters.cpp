// Radio constants of a run and the per-band site attenuations.
#include <cmath>

#include "engine/simulation.h"

namespace mw {

double siteAttenuationDb(int32_t nBuildingType, int32_t nBand) {
  // dB per building type code 0 ... 4; codes 3 and 4 are antennas outside the
  // building and see no site loss in either band.
  static constexpr double k869[] = {10.0, 20.0, 40.0, 0.0, 0.0};
  static constexpr double k169[] = {14.0, 8.0, 14.0, 0.0, 0.0};
  if (nBuildingType < 0 || nBuildingType > 4) return 0.0;
  return nBand == 1 ? k869[nBuildingType] : k169[nBuildingType];
}

double channelBandwidthHz(int32_t nBand) {
  return nBand == 1 ? 250000.0 : 50000.0;
}

RadioParameters RadioParameters::ForBandwidth(double dChannelBandwidth) {
  RadioParameters radio;
  radio.channelBandwidth = dChannelBandwidth;
  return radio;
}

double thermalNoiseMw(const RadioParameters& radio) {
  return std::pow(10.0, (10.0 * std::log10(radio.channelBandwidth) - 174.0) / 10.0);
}

}  // namespace mw
