#pragma once
// The planner's answer when a run accepts no set: a few localised lines from
// the run's rejection report (how far the best set was from the limit, what
// held it back, and the remedy the figures point to). Shared by the command
// line, the simulation panel's output and the result report.
#include <armadillo>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/simulation.h"

namespace mw {

// A node busy in this many of the 100 slots has no time left for more
// links: a node takes part in one link per slot.
inline constexpr int kSaturatedSlots = 90;

// What the figures of the best rejected set point to.
struct SRejectionFindings {
  // The busiest node took part in a link in (almost) every slot.
  bool bSaturatedAggregation = false;
  bool bSaturatedRelay = false;
  // Links of the best set that never transmitted although they owed bits.
  std::size_t nNeverScheduled = 0;
  // No node was that busy, yet backlog was left: the links are too slow
  // for the traffic they carry.
  bool bSlowLinks = false;
  bool bUnrouted = false;
};
SRejectionFindings FindingsOf(const RejectionReport& report);

// The lines of the summary in the current language. nodeName gives a node's
// name by index. Empty when the report holds no rejected set.
std::vector<std::string> RejectionSummaryLines(
    const RejectionReport& report, uint64_t nSets,
    const std::function<std::string(arma::uword)>& nodeName);

}  // namespace mw
