/*
 * Refuses a run whose estimated memory exceeds what the machine reports as available. The estimate
 * grows with the square of the node count; the figure it is held against is parsed from
 * /proc/meminfo, and since reading and parsing are separate, the parser works on a plain string. A
 * missing figure travels through as an empty optional and ends in no check at all.
 */
#include "engine/run_memory.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>

namespace mw {

uint64_t runBytesNeeded(uint64_t nNodes) {
  constexpr uint64_t kBase = uint64_t{16} << 20;
  // Beyond this the product would not fit 64 bits; no machine has that.
  if (nNodes > (uint64_t{1} << 30)) return std::numeric_limits<uint64_t>::max();
  // For 1000 nodes this is 16777216 + 28 * 1000000 = 44777216 bytes.
  return kBase + kRunBytesPerNodePair * nNodes * nNodes;
}

std::optional<uint64_t> memAvailableBytes(std::string_view meminfo) {
  constexpr std::string_view kKey = "MemAvailable:";
  for (std::size_t nLine = 0; nLine < meminfo.size();) {
    // A last line without a newline ends at the text's size; nLine then lands past it and the loop
    // stops.
    const std::size_t nEnd = std::min(meminfo.find('\n', nLine), meminfo.size());
    const std::string_view line = meminfo.substr(nLine, nEnd - nLine);
    nLine = nEnd + 1;
    if (line.substr(0, kKey.size()) != kKey) continue;
    std::size_t k = kKey.size();
    while (k < line.size() && line[k] == ' ') ++k;
    uint64_t nValue = 0;
    std::size_t nDigits = 0;
    for (; k < line.size() && line[k] >= '0' && line[k] <= '9'; ++k, ++nDigits) {
      // Tested before the multiplication, so that neither it nor the added digit can wrap around.
      if (nValue > std::numeric_limits<uint64_t>::max() / 10 - 1) return std::nullopt;
      nValue = nValue * 10 + static_cast<uint64_t>(line[k] - '0');
    }
    if (nDigits == 0 || line.substr(k) != " kB") return std::nullopt;
    if (nValue > std::numeric_limits<uint64_t>::max() / 1024) return std::nullopt;
    return nValue * 1024;
  }
  return std::nullopt;
}

std::optional<uint64_t> availableMemoryBytes() {
  std::FILE* pFile = std::fopen("/proc/meminfo", "r");
  if (pFile == nullptr) return std::nullopt;
  std::string text;
  char aBuffer[4096];
  for (std::size_t nRead; (nRead = std::fread(aBuffer, 1, sizeof aBuffer, pFile)) > 0;) {
    text.append(aBuffer, nRead);
  }
  std::fclose(pFile);
  return memAvailableBytes(text);
}

void requireRunFits(uint64_t nNodes, std::optional<uint64_t> nAvailable) {
  if (!nAvailable) return;
  const uint64_t nNeeded = runBytesNeeded(nNodes);
  if (nNeeded <= *nAvailable) return;
  throw CRunTooLargeError("simulateNetwork: a network of " + std::to_string(nNodes) +
                          " nodes needs " + std::to_string(nNeeded) +
                          " bytes of memory for its run, " + std::to_string(*nAvailable) +
                          " bytes are available");
}

}  // namespace mw
