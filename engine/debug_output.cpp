#include "engine/debug_output.h"

#include <cstdlib>
#include <iostream>
#include <locale>
#include <sstream>
#include <string>

namespace mw {
namespace {

DebugOutputSink& Sink() {
  static DebugOutputSink sink;
  return sink;
}

bool DefaultEnabled() {
  // Evaluated once, on the first call; changing the variable later in the process has no effect.
  static const bool bEnabled = std::getenv("MW_DEBUG_OUTPUT") != nullptr;
  return bEnabled;
}

bool Enabled() {
  return static_cast<bool>(Sink()) || DefaultEnabled();
}

}  // namespace

void setDebugOutputSink(DebugOutputSink sink) {
  Sink() = std::move(sink);
}

void debugOutput(std::string_view text) {
  if (Sink()) {
    Sink()(text);
  } else if (DefaultEnabled()) {
    std::clog << text << std::flush;
  }
}

void debugOutputMatrix(std::string_view title, const arma::mat& matrix) {
  if (!Enabled()) return;  // formatting an N x N matrix is not free
  std::ostringstream out;
  // The same digits on every system: no decimal comma or digit grouping of
  // a global locale the program may have taken.
  out.imbue(std::locale::classic());
  out << title << '\n';
  matrix.raw_print(out);
  debugOutput(out.str());
}

}  // namespace mw
