#pragma once
// The engine's diagnostics channel: titled matrices and check results for a
// developer, never for the planner. Silent unless a sink is installed or the
// environment variable MW_DEBUG_OUTPUT is set (then std::clog).
#include <armadillo>
#include <functional>
#include <string_view>

namespace mw {

using DebugOutputSink = std::function<void(std::string_view)>;

// Replaces the sink; an empty function restores the default. Install it
// before a run starts: the sink is read without a lock.
void setDebugOutputSink(DebugOutputSink sink);

// Writes the text as it is (the caller supplies line breaks).
void debugOutput(std::string_view text);
// Writes the title on a line of its own, then the matrix.
void debugOutputMatrix(std::string_view title, const arma::mat& matrix);

}  // namespace mw
