#pragma once
// The subcommands' --json output uses the writer of the exchange formats.
#include "exchange/json_writer.h"

namespace mw::cli {
using mw::CJsonWriter;
using mw::JsonNumber;
using mw::JsonQuote;
}  // namespace mw::cli
