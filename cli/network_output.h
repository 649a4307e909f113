#pragma once
// Helpers shared by the subcommands that work on one network: choosing the
// network of a project, and printing a network (text as `info` prints it,
// or as a JSON object) and matrices.
#include <armadillo>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/json.h"
#include "map/draw_links.h"

namespace mw {
class CNetwork;
class CNetworksMap;
struct SResultsFile;
}  // namespace mw

namespace mw::cli {

// The network named strName (by m_strName, else by key; names compared
// without regard to case) when given; otherwise the project's current one:
// the first active network, else the only one. Throws std::runtime_error
// naming the project's networks when there is no such network.
CNetwork& SelectNetwork(const CNetworksMap& map, const std::optional<std::string>& strName);

// Everything on standard input, for a file operand "-". More than
// kStandardInputLimitBytes is refused (std::runtime_error): a stream has no
// size to check beforehand.
inline constexpr size_t kStandardInputLimitBytes = size_t{1} << 30;
std::vector<uint8_t> ReadStandardInput();
// Writes bytes to standard output ("-" as an output file); a failed write
// throws std::runtime_error.
void WriteStandardOutput(std::string_view bytes);

// Reads a project file ("-": standard input) for the subcommand strCommand: a damaged file, or one
// that is no regular file, throws std::runtime_error with the planner's text
// (exit 1 from main); bytes after the last network are reported on stderr.
// Returns the file version.
double ReadProjectForCommand(const std::string& strCommand, const std::string& strPath,
                             CNetworksMap& rMap);
// The same for a results file ("-": standard input). Returns false after printing the reason
// (the caller exits with 1).
bool ReadResultsForCommand(const std::string& strCommand, const std::string& strPath,
                           SResultsFile& rFile);
// false after printing which node of the network has an impossible position
// (the caller exits with 1).
bool CheckPositions(const std::string& strCommand, const CNetwork& network);

// The network's fields and nodes, indented as `info` prints a network; the
// key line is printed when pKey is given.
void PrintNetworkText(std::ostream& os, const CNetwork& network, const std::string* pKey = nullptr);
// The same as a JSON object (the members of `info --json`; "key" first when
// pKey is given).
void WriteNetworkJson(CJsonWriter& w, const CNetwork& network, const std::string* pKey = nullptr);
// A link bounding box as the object {minLongitude, minLatitude,
// longitudeSpan, latitudeSpan}.
void WriteBoxJson(CJsonWriter& w, const LinkBox& box);
// A matrix as an array of rows; non-finite values as null.
void WriteMatrixJson(CJsonWriter& w, const arma::mat& m);

// Parses a whole decimal integer option value; throws UsageError naming the
// option otherwise.
long long ParseIntegerOption(const std::string& strOption, const std::string& strValue,
                             long long nMin, long long nMax);

}  // namespace mw::cli
