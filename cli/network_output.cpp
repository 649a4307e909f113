// Network selection and printing for the subcommands.
#include "cli/network_output.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <stdexcept>

#include "cli/command.h"
#include "exchange/text.h"
#include "model/archive.h"
#include "model/network.h"
#include "model/node_position.h"
#include "model/number_text.h"
#include "model/project_file.h"
#include "runs/build_input.h"
#include "runs/file_messages.h"
#include "runs/results_file.h"

namespace mw::cli {

// Names are matched over the whole map before a key is looked at, so a network whose name equals
// another network's key wins. The result refers to an object reached through the map, so the map
// must outlive its use.
CNetwork& SelectNetwork(const CNetworksMap& map, const std::optional<std::string>& strName) {
  // The list of names is built before the search because both errors below quote it. Two networks
  // A and B give "A", "B", and an empty map gives none.
  std::string strNames;
  for (const auto& [strKey, pNet] : map) {
    strNames += strNames.empty() ? "" : ", ";
    strNames += "\"" + TerminalText(pNet->m_strName) + "\"";
  }
  if (strNames.empty()) strNames = "none";
  if (strName) {
    for (const auto& [strKey, pNet] : map) {
      if (EqualsNoCase(pNet->m_strName, *strName)) return *pNet;
    }
    for (const auto& [strKey, pNet] : map) {
      if (EqualsNoCase(strKey, *strName)) return *pNet;
    }
    throw std::runtime_error("the project has no network \"" + TerminalText(*strName) +
                             "\" (networks: " + strNames + ")");
  }
  // Reached only when no name was given, since a name that matches nothing has already thrown.
  // With several active networks the first in map order is taken.
  for (const auto& [strKey, pNet] : map) {
    if (pNet->m_bActive) return *pNet;
  }
  // A single network is accepted even when it isn't marked active. With two or more inactive ones
  // the choice would be arbitrary, so that ends in the error.
  if (map.GetCount() == 1) return *map.begin()->second;
  throw std::runtime_error(
      "the project has no current network; choose one with --network (networks: " + strNames + ")");
}

// Reads blocks of 64 KiB into a growing vector until a short block arrives. An empty stream gives
// an empty vector, not an error.
std::vector<uint8_t> ReadStandardInput() {
  std::vector<uint8_t> bytes;
  uint8_t buf[65536];
  for (;;) {
    const size_t n = std::fread(buf, 1, sizeof buf, stdin);
    if (n > 0) {
      // Tested before the block is appended, so the vector never grows past the limit. Exactly
      // 1073741824 bytes still pass and one more throws; the shift by 20 turns that limit into the
      // 1024 MiB of the message.
      if (bytes.size() + n > kStandardInputLimitBytes) {
        throw std::runtime_error("standard input holds more than " +
                                 std::to_string(kStandardInputLimitBytes >> 20) + " MiB");
      }
      bytes.insert(bytes.end(), buf, buf + n);
    }
    // fread returns less than asked only at the end of the stream or on an error. Input of exactly
    // 65536 bytes therefore takes a second read, which returns 0 and ends the loop.
    if (n < sizeof buf) break;
  }
  // The short read alone doesn't tell the end from a failure. Without this test a broken stream
  // would pass as a complete but shorter file.
  if (std::ferror(stdin))
    throw std::runtime_error(std::string("cannot read standard input: ") + std::strerror(errno));
  return bytes;
}

// A full disk or a closed pipe may show only when buffers are emptied, so both the C++ stream and
// C's stdout are flushed before success is assumed.
void WriteStandardOutput(std::string_view bytes) {
  std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  std::cout.flush();
  if (!std::cout || std::fflush(stdout) != 0) {
    throw std::runtime_error(std::string("cannot write to standard output: ") +
                             std::strerror(errno));
  }
}

// Only archive errors are turned into the message text here. A failure of ReadStandardInput
// already is a std::runtime_error and passes through unchanged.
double ReadProjectForCommand(const std::string& strCommand, const std::string& strPath,
                             CNetworksMap& rMap) {
  uint64_t nTrailing = 0;
  double dVersion = 0.0;
  try {
    if (IsStdStream(strPath)) {
      const std::vector<uint8_t> bytes = ReadStandardInput();
      dVersion = ReadProjectBytes(bytes, rMap, &nTrailing);
    } else {
      dVersion = ReadProjectFile(strPath, rMap, &nTrailing);
    }
  } catch (const CArchiveException& e) {
    throw std::runtime_error(ProjectFileErrorText(strPath, e));
  }
  // Extra bytes are a warning, not a failure: the networks read so far are kept. It goes to stderr
  // so that it can't mix with a command's output on stdout.
  if (nTrailing > 0) {
    std::cerr << "meshwright-cli " << strCommand << ": " << TrailingBytesText(strPath, nTrailing)
              << "\n";
  }
  return dVersion;
}

// Unlike ReadProjectForCommand, a damaged file is printed here and reported by false. A failed or
// oversized standard input still leaves as an exception. When reading throws, the assignment
// doesn't take place and rFile keeps its former content.
bool ReadResultsForCommand(const std::string& strCommand, const std::string& strPath,
                           SResultsFile& rFile) {
  try {
    rFile = IsStdStream(strPath) ? ReadResultsBytes(ReadStandardInput()) : ReadResultsFile(strPath);
  } catch (const CResultsFileError& e) {
    std::cerr << "meshwright-cli " << strCommand << ": " << ResultsFileErrorText(strPath, e)
              << "\n";
    return false;
  }
  if (rFile.m_nTrailingBytes > 0) {
    std::cerr << "meshwright-cli " << strCommand << ": "
              << TrailingBytesText(strPath, rFile.m_nTrailingBytes) << "\n";
  }
  return true;
}

// Stops at the first such node, so a network with several needs one run per node to find them all.
bool CheckPositions(const std::string& strCommand, const CNetwork& network) {
  const std::optional<size_t> nNode = FirstImpossibleNode(network);
  if (!nNode) return true;
  std::cerr << "meshwright-cli " << strCommand << ": " << ImpossiblePositionText(network, *nNode)
            << "\n";
  return false;
}

// Every string taken from the network passes through TerminalText before it reaches the stream. A
// band other than kBand869 is labelled 169 MHz, with the stored number in front of it.
void PrintNetworkText(std::ostream& os, const CNetwork& net, const std::string* pKey) {
  os << "network\n";
  if (pKey != nullptr) os << "  key: " << TerminalText(*pKey) << "\n";
  os << "  name: " << TerminalText(net.m_strName) << "\n"
     << "  reserved: " << TerminalText(net.m_strReserved) << "\n"
     << "  minAggNodes: " << net.m_nMinAggNodes << "\n"
     << "  maxAggNodes: " << net.m_nMaxAggNodes << "\n"
     << "  dataRate: " << net.m_nDataRate << " bit/s\n"
     << "  band: " << net.m_nBand << " (" << (net.m_nBand == kBand869 ? "869 MHz" : "169 MHz")
     << ")\n"
     << "  active: " << (net.m_bActive ? "yes" : "no") << "\n"
     << "  nodes: " << net.NodeCount() << "\n";
  for (size_t i = 0; i < net.NodeCount(); ++i) {
    const CNetworkNode& node = *net.Node(i);
    // The serial is stored signed and shown both ways: -1 prints as 4294967295 (signed -1). The
    // position line appears only for an impossible position.
    os << "  node " << i << "\n"
       << "    name: " << TerminalText(node.m_strName) << "\n"
       << "    serial: " << static_cast<uint32_t>(node.m_nSerial) << " (signed " << node.m_nSerial
       << ")\n"
       << "    buildingType: " << node.m_nBuildingType << "\n"
       << "    aggregation: " << (node.m_bAggregation ? "yes" : "no") << "\n"
       << "    longitude: " << FormatNumber(node.m_dLongitude) << "\n"
       << "    latitude: " << FormatNumber(node.m_dLatitude) << "\n"
       << (HasPossiblePosition(node) ? "" : "    position: impossible\n")
       << "    worldX: " << FormatNumber(node.m_dWorldX) << "\n"
       << "    worldY: " << FormatNumber(node.m_dWorldY) << "\n"
       << "    reserved: " << TerminalText(node.m_strReserved) << "\n"
       << "    keyOrder:";
    for (const std::string& k : node.m_metaData.m_aKeyOrder) os << " " << TerminalText(k);
    os << "\n    metaData:\n";
    for (const auto& [k, v] : node.m_metaData.m_mapValues) {
      os << "      " << TerminalText(k) << ": " << TerminalText(v) << "\n";
    }
  }
}

// Opens and closes exactly one object, so a caller can place it in an array or after a key.
// Strings go to the writer as stored, without the TerminalText step of the text form.
void WriteNetworkJson(CJsonWriter& w, const CNetwork& net, const std::string* pKey) {
  w.BeginObject();
  if (pKey != nullptr) w.Member("key", *pKey);
  w.Member("name", net.m_strName)
      .Member("reserved", net.m_strReserved)
      .Member("minAggNodes", net.m_nMinAggNodes)
      .Member("maxAggNodes", net.m_nMaxAggNodes)
      .Member("dataRate", net.m_nDataRate)
      .Member("band", net.m_nBand)
      .Member("active", net.m_bActive)
      .Key("nodes")
      .BeginArray();
  for (size_t i = 0; i < net.NodeCount(); ++i) {
    const CNetworkNode& node = *net.Node(i);
    w.BeginObject()
        .Member("index", static_cast<uint64_t>(i))
        .Member("name", node.m_strName)
        .Member("serial", node.m_nSerial)
        .Member("serialUnsigned", static_cast<uint32_t>(node.m_nSerial))
        .Member("buildingType", node.m_nBuildingType)
        .Member("aggregation", node.m_bAggregation)
        .Member("longitude", node.m_dLongitude)
        .Member("latitude", node.m_dLatitude)
        .Member("worldX", node.m_dWorldX)
        .Member("worldY", node.m_dWorldY);
    // Written only when true; a reader of the JSON must take a missing member as a possible
    // position.
    if (!HasPossiblePosition(node)) w.Member("impossiblePosition", true);
    w.Member("reserved", node.m_strReserved).Key("keyOrder").BeginArray();
    for (const std::string& k : node.m_metaData.m_aKeyOrder) w.String(k);
    w.EndArray().Key("metaData").BeginObject();
    // The keys of the metadata become member names of the object, while keyOrder above carries
    // their order as an array.
    for (const auto& [k, v] : node.m_metaData.m_mapValues) w.Member(k, v);
    w.EndObject().EndObject();
  }
  w.EndArray().EndObject();
}

void WriteBoxJson(CJsonWriter& w, const LinkBox& box) {
  w.BeginObject()
      .Member("minLongitude", static_cast<double>(box[kBoxMinLongitude]))
      .Member("minLatitude", static_cast<double>(box[kBoxMinLatitude]))
      .Member("longitudeSpan", static_cast<double>(box[kBoxLongitudeSpan]))
      .Member("latitudeSpan", static_cast<double>(box[kBoxLatitudeSpan]))
      .EndObject();
}

// Armadillo stores matrices by column, so the outer loop over r is what yields rows: a 2 by 3
// matrix becomes two arrays of three numbers. No rows give an empty array.
void WriteMatrixJson(CJsonWriter& w, const arma::mat& m) {
  w.BeginArray();
  for (arma::uword r = 0; r < m.n_rows; ++r) {
    w.BeginArray();
    for (arma::uword c = 0; c < m.n_cols; ++c) w.Number(m(r, c));
    w.EndArray();
  }
  w.EndArray();
}

long long ParseIntegerOption(const std::string& strOption, const std::string& strValue,
                             long long nMin, long long nMax) {
  long long n = 0;
  const char* pEnd = strValue.data() + strValue.size();
  auto r = std::from_chars(strValue.data(), pEnd, n);
  // from_chars skips no blanks and takes no plus sign, and it stops at the first character that
  // doesn't fit, hence the comparison with pEnd. For a range of 1 to 10, "5" passes while "", "
  // 5", "+5", "5x" and "11" are refused. A number too large for long long sets r.ec.
  if (strValue.empty() || r.ec != std::errc() || r.ptr != pEnd || n < nMin || n > nMax) {
    throw UsageError(strOption + " takes a whole number from " + std::to_string(nMin) + " to " +
                     std::to_string(nMax) + ", not \"" + strValue + "\"");
  }
  return n;
}

}  // namespace mw::cli
