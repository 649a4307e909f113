/*
 * Reads a table of nodes from CSV text and appends it to a network in two separate steps.
 * ReadNodeCsv settles encoding and separator, splits the text into records, maps columns by name
 * and checks every value, collecting problems with their line numbers instead of throwing.
 * AppendNodeCsv then takes only a table without problems and creates the nodes. The network is not
 * changed until all new nodes are built.
 */
#include "exchange/node_csv.h"

#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>
#include <unordered_set>

#include "exchange/text.h"
#include "model/archive.h"
#include "model/network.h"
#include "model/projection.h"
#include "shell/string_store.h"

namespace mw {

namespace {

// Highest latitude the map shows (the Web-Mercator square world).
constexpr double kMaxLatitude = 85.05;

std::string TrimBlanks(std::string_view s) {
  // Text of blanks alone gives an empty string. Only spaces and tabs count; other white space
  // stays.
  const size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  const size_t e = s.find_last_not_of(" \t");
  return std::string(s.substr(b, e - b + 1));
}

// The separator of the table: ";" when the header line (outside quotes)
// holds more semicolons than commas, else ",".
char DetectSeparator(std::string_view s) {
  // Only the first line decides, and a tie goes to the comma, so a header with a single column
  // counts as comma-separated.
  size_t nCommas = 0, nSemicolons = 0;
  bool bQuoted = false;
  for (const char c : s) {
    // A doubled quote flips the state twice and so leaves it unchanged.
    if (c == '"') bQuoted = !bQuoted;
    if (bQuoted) continue;
    if (c == '\n' || c == '\r') break;
    if (c == ',') ++nCommas;
    if (c == ';') ++nSemicolons;
  }
  return nSemicolons > nCommas ? ';' : ',';
}

// Splits the text into records. A quoting error ends the reading with a
// problem at its line.
std::vector<SCsvRecord> SplitRecords(std::string_view s, char cSep, std::vector<SCsvProblem>& rProblems) {
  // The outer loop makes one record per turn, the inner one walks its characters. A record
  // remembers the line it starts on, because quoted fields may hold line breaks and spread it over
  // several lines.
  std::vector<SCsvRecord> aRecords;
  size_t i = 0;
  size_t nLine = 1;
  while (i < s.size()) {
    SCsvRecord rec{nLine, {}};
    std::string field;
    bool bQuotedField = false;
    bool bEnd = false;
    while (!bEnd && i < s.size()) {
      const char c = s[i];
      // A quote opens a quoted field only when nothing but blanks stands before it. Inside
      // unquoted text it is an ordinary character, so 5"x stays as it is.
      if (c == '"' && !bQuotedField && TrimBlanks(field).empty()) {
        // Quoted field: up to the closing quote, "" stands for a quote.
        const size_t nQuoteLine = nLine;
        // Drops the blanks that stood before the opening quote.
        field.clear();
        ++i;
        for (;;) {
          if (i >= s.size()) {
            // The problem names the line where the quote was opened, as the end of the text would
            // tell the reader little.
            rProblems.push_back({nQuoteLine, "IDS_IMPORT_QUOTE_OPEN", {}});
            return aRecords;
          }
          if (s[i] == '"') {
            if (i + 1 < s.size() && s[i + 1] == '"') {
              field.push_back('"');
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          if (s[i] == '\n') ++nLine;
          field.push_back(s[i++]);
        }
        bQuotedField = true;
        continue;
      }
      if (c == cSep) {
        // Quoted fields keep their outer blanks and unquoted ones lose them: "a " in quotes stays
        // two characters long.
        rec.m_aFields.push_back(bQuotedField ? field : TrimBlanks(field));
        field.clear();
        bQuotedField = false;
        ++i;
      } else if (c == '\n' || c == '\r') {
        // CR LF counts as one line end; a lone CR or LF ends the record as well.
        if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
        ++i;
        ++nLine;
        bEnd = true;
      } else {
        if (bQuotedField) {
          // After the closing quote only blanks may follow before the separator or the line end,
          // and they are dropped.
          if (c != ' ' && c != '\t') {
            rProblems.push_back({nLine, "IDS_IMPORT_TEXT_AFTER_QUOTE", {}});
            return aRecords;
          }
        } else {
          field.push_back(c);
        }
        ++i;
      }
    }
    // The last field has no separator behind it, so it is added here, also when the text ends
    // without a line break. A line "a," thus gives two fields, the second empty.
    rec.m_aFields.push_back(bQuotedField ? field : TrimBlanks(field));
    // An empty line is skipped, but a line holding just a pair of quotes is a real record with one
    // empty field.
    const bool bBlank = rec.m_aFields.size() == 1 && rec.m_aFields[0].empty() && !bQuotedField;
    if (!bBlank) aRecords.push_back(std::move(rec));
  }
  return aRecords;
}

// A finite decimal number; one decimal comma stands for the point when the
// text has no point (spreadsheets in German locales write "52,52").
std::optional<double> ParseCoordinate(const std::string& s) {
  // from_chars does not accept a leading plus sign, so it is removed first.
  std::string t = (!s.empty() && s[0] == '+') ? s.substr(1) : s;
  // "52,52" becomes "52.52". "1,234.5" and "1,2,3" keep their commas, and the parse then stops
  // early and is refused.
  if (const size_t nComma = t.find(','); nComma != std::string::npos && t.find('.') == std::string::npos &&
                                         t.find(',', nComma + 1) == std::string::npos) {
    t[nComma] = '.';
  }
  double d = 0.0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), d, std::chars_format::general);
  // The parse must use up the whole text, so "52.5N" is no number. from_chars also reads "inf" and
  // "nan", hence the test for a finite value.
  if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(d)) return std::nullopt;
  return d;
}

// Accepts whole decimal numbers only: "12.0", "12a" and values too large for 64 bits give nullopt.
std::optional<int64_t> ParseInteger(const std::string& s) {
  std::string t = (!s.empty() && s[0] == '+') ? s.substr(1) : s;
  int64_t n = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), n);
  if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
  return n;
}

}  // namespace

std::string SCsvProblem::Reason() const {
  // A problem stores a string key and its arguments; the message is put together each time it is
  // asked for.
  std::vector<CFormatArg> aArgs(m_aArgs.begin(), m_aArgs.end());
  return FormatText(LoadLocalisedString(m_strKey), aArgs);
}

std::string SCsvProblem::Describe() const { return std::to_string(m_nLine) + ": " + Reason(); }

// Quoting and header problems end the reading at once, since later steps depend on them. Problems
// in rows are all collected, so one pass shows every row to correct. pTarget may be null; then
// names are compared within the table only.
SNodeCsvTable ReadNodeCsv(std::string_view strText, const CNetwork* pTarget) {
  SNodeCsvTable table;
  // Declared out here because strText becomes a view of it and is used until the end.
  std::string strConverted;
  if (strText.substr(0, 3) == "\xEF\xBB\xBF") {
    strText.remove_prefix(3);  // byte-order mark: the text is UTF-8
  } else if (!IsValidUtf8(strText)) {
    // Spreadsheets in German locales save "CSV" in Windows-1252 without a
    // mark; a text that is not UTF-8 is read as that.
    strConverted = CArchive::Cp1252ToUtf8(strText);
    strText = strConverted;
    table.m_bWindows1252 = true;
  }
  table.m_cSeparator = DetectSeparator(strText);
  std::vector<SCsvRecord> aRecords = SplitRecords(strText, table.m_cSeparator, table.m_aProblems);
  if (!table.m_aProblems.empty()) return table;
  if (aRecords.empty()) {
    table.m_aProblems.push_back({1, "IDS_IMPORT_NO_HEADER", {}});
    return table;
  }
  auto problem = [&](size_t nLine, const char* pszKey, std::vector<std::string> aArgs = {}) {
    table.m_aProblems.push_back({nLine, pszKey, std::move(aArgs)});
  };
  const SCsvRecord& header = aRecords[0];
  table.m_aHeader = header.m_aFields;
  // Keeps all data records as read, faulty ones too, while m_aRows receives only those that pass
  // every check.
  table.m_aRecords.assign(aRecords.begin() + 1, aRecords.end());

  // Columns by name.
  std::map<std::string, size_t> mapColumns;
  for (size_t c = 0; c < header.m_aFields.size(); ++c) {
    const std::string strName = FoldCase(header.m_aFields[c]);
    // For a repeated name the first column stays in the map and the second is reported. Names that
    // are not looked up below, such as the extra columns of an export, are ignored.
    if (!mapColumns.emplace(strName, c).second) problem(header.m_nLine, "IDS_IMPORT_COLUMN_TWICE", {strName});
  }
  for (const char* pszRequired : {"latitude", "longitude", "building_type", "aggregation"}) {
    if (!mapColumns.count(pszRequired)) problem(header.m_nLine, "IDS_IMPORT_COLUMN_MISSING", {pszRequired});
  }
  if (!table.m_aProblems.empty()) return table;
  auto column = [&](const char* pszName) -> std::optional<size_t> {
    auto it = mapColumns.find(pszName);
    return it == mapColumns.end() ? std::nullopt : std::optional<size_t>(it->second);
  };
  const std::optional<size_t> nName = column("name"), nSerial = column("serial");
  // These can be dereferenced because a missing required column has already ended the reading.
  // Name and serial may be absent.
  const size_t nLat = *column("latitude"), nLng = *column("longitude"), nType = *column("building_type"),
               nAgg = *column("aggregation");

  std::map<std::string, size_t> mapNameLines;  // folded name -> line
  for (const SCsvRecord& rec : table.m_aRecords) {
    const size_t nLine = rec.m_nLine;
    // With a different number of fields the values cannot be matched to columns. Skipping the row
    // also keeps the indexing below within range.
    if (rec.m_aFields.size() != header.m_aFields.size()) {
      problem(nLine, "IDS_IMPORT_FIELD_COUNT",
              {std::to_string(rec.m_aFields.size()), std::to_string(header.m_aFields.size())});
      continue;
    }
    SNodeCsvRow row;
    row.m_nLine = nLine;
    // Compared with the count after all checks of the row: any increase keeps the row out of
    // m_aRows, while a single row may still report several problems.
    const size_t nBefore = table.m_aProblems.size();
    if (nName) {
      row.m_strName = rec.m_aFields[*nName];
      // Text with a byte-order mark was not checked as a whole, so each name is checked here.
      if (!IsValidUtf8(row.m_strName)) {
        problem(nLine, "IDS_IMPORT_NAME_UTF8");
      } else if (!row.m_strName.empty()) {
        // The map keeps the line of the first use, which the message for a later repeat quotes.
        auto [it, bNew] = mapNameLines.emplace(FoldCase(row.m_strName), nLine);
        if (!bNew) {
          problem(nLine, "IDS_IMPORT_NAME_REPEATS", {row.m_strName, std::to_string(it->second)});
        } else if (pTarget != nullptr && pTarget->FindNodeByName(row.m_strName) != nullptr) {
          problem(nLine, "IDS_IMPORT_NAME_TAKEN", {row.m_strName});
        }
      }
    }
    // An empty serial is allowed and stays unset; AppendNodeCsv then assigns one.
    if (nSerial && !rec.m_aFields[*nSerial].empty()) {
      auto n = ParseInteger(rec.m_aFields[*nSerial]);
      // The range covers signed and unsigned spellings of 32 bits: -1 and 4294967295 are both
      // stored as -1.
      if (!n || *n < INT32_MIN || *n > int64_t{UINT32_MAX}) {
        problem(nLine, "IDS_IMPORT_SERIAL", {rec.m_aFields[*nSerial]});
      } else {
        row.m_nSerial = static_cast<int32_t>(static_cast<uint32_t>(*n));
      }
    }
    // Here and for the longitude, unreadable text and a number out of range are reported
    // separately. The limits themselves are accepted.
    if (auto lat = ParseCoordinate(rec.m_aFields[nLat]); !lat) {
      problem(nLine, "IDS_IMPORT_LATITUDE_TEXT", {rec.m_aFields[nLat]});
    } else if (std::fabs(*lat) > kMaxLatitude) {
      problem(nLine, "IDS_IMPORT_LATITUDE_RANGE", {rec.m_aFields[nLat]});
    } else {
      row.m_dLatitude = *lat;
    }
    if (auto lng = ParseCoordinate(rec.m_aFields[nLng]); !lng) {
      problem(nLine, "IDS_IMPORT_LONGITUDE_TEXT", {rec.m_aFields[nLng]});
    } else if (std::fabs(*lng) > 180.0) {
      problem(nLine, "IDS_IMPORT_LONGITUDE_RANGE", {rec.m_aFields[nLng]});
    } else {
      row.m_dLongitude = *lng;
    }
    if (auto type = ParseInteger(rec.m_aFields[nType]); !type || *type < 0 || *type >= kBuildingTypeCount) {
      problem(nLine, "IDS_IMPORT_BUILDING_TYPE", {rec.m_aFields[nType]});
    } else {
      row.m_nBuildingType = static_cast<int32_t>(*type);
    }
    // Only the exact texts 0 and 1 count; "true" or "01" is a problem.
    const std::string& strAgg = rec.m_aFields[nAgg];
    if (strAgg != "0" && strAgg != "1") {
      problem(nLine, "IDS_IMPORT_AGGREGATION", {strAgg});
    } else {
      row.m_bAggregation = strAgg == "1";
    }
    if (table.m_aProblems.size() == nBefore) table.m_aRows.push_back(std::move(row));
  }
  // Catches a table with a header alone, which would otherwise have no problem and nothing to
  // place.
  if (table.m_aProblems.empty() && table.m_aRecords.empty()) problem(header.m_nLine, "IDS_IMPORT_NO_ROWS");
  return table;
}

// Returns the added nodes in row order. The pointers do not own anything: the nodes belong to the
// network and live as long as it keeps them.
std::vector<CNetworkNode*> AppendNodeCsv(CNetwork& network, const SNodeCsvTable& table) {
  if (!table.IsPlaceable()) throw std::invalid_argument("the node table has problems or no rows");
  // Default names: the first free "Node_#i", as on the map, also avoiding the
  // names that later rows carry. Names only get taken, so the search for the
  // first free number never has to go back.
  std::unordered_set<std::string> setTaken;
  for (const auto& pNode : network.m_aNodes) {
    if (pNode) setTaken.insert(FoldCase(pNode->m_strName));
  }
  for (const SNodeCsvRow& row : table.m_aRows) {
    if (!row.m_strName.empty()) setTaken.insert(FoldCase(row.m_strName));
  }
  // Build every node first, so that nothing is appended when one fails.
  std::vector<std::unique_ptr<CNetworkNode>> aNew;
  // Runs on across rows. With Node_#0 and Node_#2 taken, two unnamed rows become Node_#1 and
  // Node_#3.
  size_t nNextDefault = 0;
  for (const SNodeCsvRow& row : table.m_aRows) {
    auto pNode = std::make_unique<CNetworkNode>();
    if (row.m_strName.empty()) {
      std::string strCandidate;
      do {
        strCandidate = "Node_#" + std::to_string(nNextDefault++);
      } while (setTaken.count(FoldCase(strCandidate)));
      setTaken.insert(FoldCase(strCandidate));
      pNode->m_strName = strCandidate;
    } else {
      pNode->m_strName = row.m_strName;
    }
    // The position the node will have once appended. With three nodes present, the second new row
    // lands at index 4 and gets the serial 5 unless it brings its own.
    const size_t nIndex = network.m_aNodes.size() + aNew.size();
    pNode->m_nSerial = row.m_nSerial ? *row.m_nSerial : static_cast<int32_t>(nIndex + 1);
    pNode->m_nBuildingType = row.m_nBuildingType;
    pNode->m_bAggregation = row.m_bAggregation;
    pNode->m_dLatitude = row.m_dLatitude;
    pNode->m_dLongitude = row.m_dLongitude;
    // The world coordinates are derived from latitude and longitude, so both pairs must be set
    // together.
    const SWorldPoint world = LatLngToWorld(row.m_dLatitude, row.m_dLongitude);
    pNode->m_dWorldX = world.x;
    pNode->m_dWorldY = world.y;
    pNode->m_pNetwork = &network;
    aNew.push_back(std::move(pNode));
  }
  std::vector<CNetworkNode*> aAdded;
  // Makes room for all new nodes at once, so the moves below cause no further reallocation of the
  // list.
  network.m_aNodes.reserve(network.m_aNodes.size() + aNew.size());
  for (auto& pNode : aNew) {
    aAdded.push_back(pNode.get());
    network.m_aNodes.push_back(std::move(pNode));
  }
  return aAdded;
}

}  // namespace mw
