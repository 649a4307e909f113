// meshwright-cli import-nodes NODES.csv OUT.mwp [--network NAME]: places the
// nodes of a CSV table in a new project with one active network.
//
// The table has a header row naming its columns: latitude, longitude,
// building_type (0..4) and aggregation (0 or 1) are required; name and serial
// may be absent or empty (then the node gets the default name and serial
// index + 1, as a node placed on the map). Other columns are ignored. Fields
// are separated by "," and may be quoted with '"' ("" inside quotes is a
// quote). All rows are checked first; on any error nothing is written.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "cli/command.h"
#include "model/archive.h"
#include "model/network.h"
#include "model/project_file.h"
#include "model/projection.h"

namespace mw::cli {

namespace {

// Highest latitude the map shows (the Web-Mercator square world).
constexpr double kMaxLatitude = 85.05;

struct SRecord {
  size_t nLine;  // line number of the record's start (the header is line 1)
  std::vector<std::string> aFields;
};

std::string TrimBlanks(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// Splits the text into records. Throws std::runtime_error with the line of an
// unterminated quote.
std::vector<SRecord> ParseCsv(const std::string& strText) {
  std::vector<SRecord> aRecords;
  size_t i = 0;
  size_t nLine = 1;
  if (strText.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;  // byte-order mark
  while (i < strText.size()) {
    SRecord rec{nLine, {}};
    std::string field;
    bool bQuotedField = false;
    bool bEnd = false;
    while (!bEnd) {
      if (i >= strText.size()) break;
      char c = strText[i];
      if (c == '"' && TrimBlanks(field).empty() && !bQuotedField) {
        // Quoted field: up to the closing quote, "" stands for a quote.
        size_t nQuoteLine = nLine;
        field.clear();
        ++i;
        for (;;) {
          if (i >= strText.size()) {
            throw std::runtime_error("line " + std::to_string(nQuoteLine) +
                                     ": quoted field is not closed");
          }
          if (strText[i] == '"') {
            if (i + 1 < strText.size() && strText[i + 1] == '"') {
              field.push_back('"');
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          if (strText[i] == '\n') ++nLine;
          field.push_back(strText[i++]);
        }
        bQuotedField = true;
        continue;
      }
      if (c == ',') {
        rec.aFields.push_back(bQuotedField ? field : TrimBlanks(field));
        field.clear();
        bQuotedField = false;
        ++i;
      } else if (c == '\n' || c == '\r') {
        if (c == '\r' && i + 1 < strText.size() && strText[i + 1] == '\n') ++i;
        ++i;
        ++nLine;
        bEnd = true;
      } else {
        if (bQuotedField) {
          if (c != ' ' && c != '\t') {
            throw std::runtime_error("line " + std::to_string(nLine) +
                                     ": text after a closing quote");
          }
        } else {
          field.push_back(c);
        }
        ++i;
      }
    }
    rec.aFields.push_back(bQuotedField ? field : TrimBlanks(field));
    bool bBlank = rec.aFields.size() == 1 && rec.aFields[0].empty() && !bQuotedField;
    if (!bBlank) aRecords.push_back(std::move(rec));
  }
  return aRecords;
}

bool IsValidUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80                   ? 1
               : (c >= 0xC2 && c <= 0xDF) ? 2
               : (c >= 0xE0 && c <= 0xEF) ? 3
               : (c >= 0xF0 && c <= 0xF4) ? 4
                                          : 0;
    if (n == 0 || i + n > s.size()) return false;
    uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1Fu) : n == 3 ? (c & 0x0Fu) : (c & 0x07u);
    for (size_t k = 1; k < n; ++k) {
      auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3Fu);
    }
    if ((n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += n;
  }
  return true;
}

std::optional<double> ParseDouble(const std::string& s) {
  std::string t = (!s.empty() && s[0] == '+') ? s.substr(1) : s;
  double d = 0.0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), d, std::chars_format::general);
  if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(d))
    return std::nullopt;
  return d;
}

std::optional<int64_t> ParseInteger(const std::string& s) {
  std::string t = (!s.empty() && s[0] == '+') ? s.substr(1) : s;
  int64_t n = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), n);
  if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
  return n;
}

struct SRow {
  size_t nLine;
  std::string strName;  // empty: default name
  std::optional<int32_t> nSerial;
  double dLatitude;
  double dLongitude;
  int32_t nBuildingType;
  bool bAggregation;
};

int RunImportNodes(const std::vector<std::string>& args) {
  std::vector<std::string> aPositional;
  std::string strNetwork = "Netzwerk_#1";
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--network") {
      if (i + 1 >= args.size()) throw UsageError("--network needs a name");
      strNetwork = args[++i];
      if (TrimBlanks(strNetwork).empty()) throw UsageError("the network name is empty");
      if (!IsValidUtf8(strNetwork)) throw UsageError("the network name is not valid UTF-8 text");
    } else if (args[i].size() > 1 && args[i][0] == '-') {
      throw UsageError("unknown option " + args[i]);
    } else {
      aPositional.push_back(args[i]);
    }
  }
  if (aPositional.size() != 2) throw UsageError("expected NODES.csv and OUT.mwp");
  const std::string& strCsv = aPositional[0];
  const std::string& strOut = aPositional[1];
  if (!IsReadablePath(strOut, kProjectExtension)) {
    throw UsageError(
        "the output file name must end in \".mwp\" (in small letters) to be opened again");
  }

  std::vector<uint8_t> bytes = ReadWholeFile(strCsv);
  std::vector<std::string> aErrors;
  auto error = [&](size_t nLine, const std::string& strReason) {
    aErrors.push_back(strCsv + ":" + std::to_string(nLine) + ": " + strReason);
  };
  std::vector<SRecord> aRecords;
  try {
    aRecords = ParseCsv(std::string(bytes.begin(), bytes.end()));
  } catch (const std::runtime_error& e) {
    std::cerr << "meshwright-cli import-nodes: " << strCsv << ": " << e.what()
              << "\nnothing written\n";
    return kExitFileError;
  }
  if (aRecords.empty()) {
    std::cerr << "meshwright-cli import-nodes: " << strCsv << ": no header row\nnothing written\n";
    return kExitFileError;
  }

  // Columns by name.
  const SRecord& header = aRecords[0];
  std::map<std::string, size_t> mapColumns;
  for (size_t c = 0; c < header.aFields.size(); ++c) {
    std::string strName = FoldCase(header.aFields[c]);
    if (!mapColumns.emplace(strName, c).second)
      error(header.nLine, "column \"" + strName + "\" appears twice");
  }
  for (const char* pszRequired : {"latitude", "longitude", "building_type", "aggregation"}) {
    if (!mapColumns.count(pszRequired))
      error(header.nLine, std::string("missing column \"") + pszRequired + "\"");
  }
  if (!aErrors.empty()) {
    for (const std::string& s : aErrors) std::cerr << s << "\n";
    std::cerr << "nothing written\n";
    return kExitFileError;
  }
  auto column = [&](const char* pszName) -> std::optional<size_t> {
    auto it = mapColumns.find(pszName);
    return it == mapColumns.end() ? std::nullopt : std::optional<size_t>(it->second);
  };
  std::optional<size_t> nName = column("name"), nSerial = column("serial");
  size_t nLat = *column("latitude"), nLng = *column("longitude"), nType = *column("building_type"),
         nAgg = *column("aggregation");

  std::vector<SRow> aRows;
  std::map<std::string, size_t> mapNameLines;  // folded name -> line
  for (size_t r = 1; r < aRecords.size(); ++r) {
    const SRecord& rec = aRecords[r];
    if (rec.aFields.size() != header.aFields.size()) {
      error(rec.nLine, std::to_string(rec.aFields.size()) + " fields where the header has " +
                           std::to_string(header.aFields.size()));
      continue;
    }
    SRow row{rec.nLine, {}, std::nullopt, 0.0, 0.0, 0, false};
    bool bOk = true;
    auto fail = [&](const std::string& strReason) {
      error(rec.nLine, strReason);
      bOk = false;
    };
    if (nName) {
      row.strName = rec.aFields[*nName];
      if (!IsValidUtf8(row.strName)) {
        fail("name is not valid UTF-8 text");
      } else if (!row.strName.empty()) {
        auto [it, bNew] = mapNameLines.emplace(FoldCase(row.strName), rec.nLine);
        if (!bNew)
          fail("name \"" + row.strName + "\" repeats line " + std::to_string(it->second) +
               " (ignoring case)");
      }
    }
    if (nSerial && !rec.aFields[*nSerial].empty()) {
      auto n = ParseInteger(rec.aFields[*nSerial]);
      if (!n || *n < INT32_MIN || *n > int64_t{UINT32_MAX}) {
        fail("serial \"" + rec.aFields[*nSerial] + "\" is not a number from 0 to 4294967295");
      } else {
        row.nSerial = static_cast<int32_t>(static_cast<uint32_t>(*n));
      }
    }
    auto lat = ParseDouble(rec.aFields[nLat]);
    if (!lat) {
      fail("latitude \"" + rec.aFields[nLat] + "\" is not a number");
    } else if (std::fabs(*lat) > kMaxLatitude) {
      fail("latitude " + rec.aFields[nLat] + " is outside -85.05 to 85.05 degrees");
    } else {
      row.dLatitude = *lat;
    }
    auto lng = ParseDouble(rec.aFields[nLng]);
    if (!lng) {
      fail("longitude \"" + rec.aFields[nLng] + "\" is not a number");
    } else if (std::fabs(*lng) > 180.0) {
      fail("longitude " + rec.aFields[nLng] + " is outside -180 to 180 degrees");
    } else {
      row.dLongitude = *lng;
    }
    auto type = ParseInteger(rec.aFields[nType]);
    if (!type || *type < 0 || *type >= kBuildingTypeCount) {
      fail("unknown building type \"" + rec.aFields[nType] + "\" (0 to 4)");
    } else {
      row.nBuildingType = static_cast<int32_t>(*type);
    }
    const std::string& strAgg = rec.aFields[nAgg];
    if (strAgg != "0" && strAgg != "1") {
      fail("aggregation \"" + strAgg + "\" is neither 0 nor 1");
    } else {
      row.bAggregation = strAgg == "1";
    }
    if (bOk) aRows.push_back(std::move(row));
  }
  if (aErrors.empty() && aRecords.size() == 1) error(header.nLine, "no node rows after the header");
  if (!aErrors.empty()) {
    for (const std::string& s : aErrors) std::cerr << s << "\n";
    std::cerr << "nothing written\n";
    return kExitFileError;
  }

  auto pNetwork = std::make_unique<CNetwork>();
  pNetwork->m_strName = strNetwork;
  pNetwork->m_bActive = true;
  // Default names: the first free "Node_#i", as on the map, also avoiding the
  // names that later rows carry. Names only get taken, so the search for the
  // first free number never has to go back.
  std::unordered_set<std::string> setTaken;
  for (const auto& [strFolded, nLine] : mapNameLines) setTaken.insert(strFolded);
  size_t nNextDefault = 0;
  for (size_t i = 0; i < aRows.size(); ++i) {
    const SRow& row = aRows[i];
    auto pNode = std::make_unique<CNetworkNode>();
    if (row.strName.empty()) {
      std::string strCandidate;
      do {
        strCandidate = "Node_#" + std::to_string(nNextDefault++);
      } while (setTaken.count(FoldCase(strCandidate)));
      setTaken.insert(FoldCase(strCandidate));
      pNode->m_strName = strCandidate;
    } else {
      pNode->m_strName = row.strName;
    }
    pNode->m_nSerial = row.nSerial ? *row.nSerial : static_cast<int32_t>(i + 1);
    pNode->m_nBuildingType = row.nBuildingType;
    pNode->m_bAggregation = row.bAggregation;
    pNode->m_dLatitude = row.dLatitude;
    pNode->m_dLongitude = row.dLongitude;
    SWorldPoint world = LatLngToWorld(row.dLatitude, row.dLongitude);
    pNode->m_dWorldX = world.x;
    pNode->m_dWorldY = world.y;
    pNode->m_pNetwork = pNetwork.get();
    pNetwork->m_aNodes.push_back(std::move(pNode));
  }
  CNetworksMap map;
  map.SetAt(strNetwork, std::move(pNetwork));
  WriteProjectFile(strOut, &map);
  std::cout << "wrote " << aRows.size() << " nodes to network \"" << strNetwork << "\" in "
            << strOut << "\n";
  return kExitOk;
}

const CCommandRegistrar g_importNodes(Command{
    "import-nodes", "import-nodes NODES.csv OUT.mwp [--network NAME]",
    "Place the nodes of a CSV table (name, serial, latitude, longitude, building_type, "
    "aggregation) in a new project.",
    &RunImportNodes});

}  // namespace

}  // namespace mw::cli
