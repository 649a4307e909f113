#pragma once
// What a run keeps in memory, and the check that it fits before it starts.
//
// Per pair of nodes a run keeps, from its start to its end:
//   8 bytes  the channel gains (N x N doubles),
//   8 bytes  the link metrics (N x N doubles),
//  12 bytes  the routing passes' snapshots (a distance of 8 and a 32-bit
//            predecessor per pair),
// 28 bytes in all. The minimum cut's graph (4 bytes per end of a good
// link) lives only while the snapshots do not exist yet, so it never adds
// to that peak. Each accepted set adds its result row, 16 bytes per node
// (not per pair): its flows as one predecessor and one flow per node; the
// rows share the run's link metrics. The best rejected set's flows are kept
// the same way. After the run its result keeps 8 bytes per pair (the
// metrics) and the rows. A dense N x N form of a row's flows exists only
// while a reader that needs it holds it (the map, --matrices), one row at a
// time; the results file is written from the hops as a stream.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace mw {

inline constexpr uint64_t kRunBytesPerNodePair = 28;

// kRunBytesPerNodePair * N^2 plus a few megabytes of everything else.
uint64_t runBytesNeeded(uint64_t nNodes);

// MemAvailable of the text of /proc/meminfo, in bytes; nothing when the
// line is missing or unreadable.
std::optional<uint64_t> memAvailableBytes(std::string_view meminfo);
// The same for this machine now (nothing where /proc/meminfo is missing).
std::optional<uint64_t> availableMemoryBytes();

// Thrown before a run starts when it cannot fit.
class CRunTooLargeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws CRunTooLargeError, naming the nodes, the bytes needed and the bytes
// available, when runBytesNeeded(nNodes) exceeds nAvailable.
void requireRunFits(uint64_t nNodes, std::optional<uint64_t> nAvailable);

}  // namespace mw
