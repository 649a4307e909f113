#include "exchange/node_csv.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "model/archive.h"
#include "model/network.h"
#include "model/number_text.h"
#include "model/projection.h"
#include "model/utf8.h"
#include "text/string_store.h"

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

// Reads the records of the text one at a time, so that a record is split,
// checked and dropped before the next one is read. A quoting error ends the
// reading with a problem at its line.
class CRecordReader {
 public:
  CRecordReader(std::string_view s, char cSep) : m_s(s), m_cSep(cSep) {}

  // The next record that is not blank; false at the end of the text or at a
  // quoting error (then *pError is set).
  bool Next(SCsvRecord& rec, std::optional<SCsvProblem>& rError) {
    while (m_i < m_s.size()) {
      rec.m_nLine = m_nLine;
      rec.m_aFields.clear();
      rec.m_nFieldCount = 0;
      rec.m_bProblem = false;
      m_nLongField = 0;
      bool bQuotedField = false;
      bool bEnd = false;
      m_field.clear();
      m_nFieldBytes = 0;
      m_nTrailingBlanks = 0;
      while (!bEnd && m_i < m_s.size()) {
        const char c = m_s[m_i];
        if (c == '"' && !bQuotedField && m_field.empty()) {
          // Quoted field: up to the closing quote, "" stands for a quote.
          const size_t nQuoteLine = m_nLine;
          m_field.clear();
          m_nFieldBytes = 0;
          m_nTrailingBlanks = 0;
          ++m_i;
          for (;;) {
            if (m_i >= m_s.size()) {
              rError = SCsvProblem{nQuoteLine, "IDS_IMPORT_QUOTE_OPEN", {}};
              return false;
            }
            if (m_s[m_i] == '"') {
              if (m_i + 1 < m_s.size() && m_s[m_i + 1] == '"') {
                AddQuoted('"');
                m_i += 2;
                continue;
              }
              ++m_i;
              break;
            }
            if (m_s[m_i] == '\n') ++m_nLine;
            AddQuoted(m_s[m_i++]);
          }
          bQuotedField = true;
          continue;
        }
        if (c == m_cSep) {
          EndField(rec, bQuotedField);
          bQuotedField = false;
          ++m_i;
        } else if (c == '\n' || c == '\r') {
          if (c == '\r' && m_i + 1 < m_s.size() && m_s[m_i + 1] == '\n') ++m_i;
          ++m_i;
          ++m_nLine;
          bEnd = true;
        } else {
          if (bQuotedField) {
            if (c != ' ' && c != '\t') {
              rError = SCsvProblem{m_nLine, "IDS_IMPORT_TEXT_AFTER_QUOTE", {}};
              return false;
            }
          } else {
            Add(c);
          }
          ++m_i;
        }
      }
      const bool bBlank = rec.m_nFieldCount == 0 && !bQuotedField && m_field.empty();
      EndField(rec, bQuotedField);
      if (!bBlank) return true;
    }
    return false;
  }

  // The 1-based number of the first field of the last record that was longer
  // than kCsvMaxFieldBytes; 0 when none was.
  size_t LongField() const { return m_nLongField; }

 private:
  // One byte of an unquoted field: blanks before the text are dropped and
  // those after it are counted, so that neither counts towards the limit.
  // Bytes past the limit are counted, not kept.
  void Add(char c) {
    const bool bBlank = c == ' ' || c == '\t';
    if (bBlank && m_field.empty()) return;
    m_nTrailingBlanks = bBlank ? m_nTrailingBlanks + 1 : 0;
    ++m_nFieldBytes;
    if (m_field.size() <= kCsvMaxFieldBytes) m_field.push_back(c);
  }
  // One byte inside quotes: every byte is the field's.
  void AddQuoted(char c) {
    ++m_nFieldBytes;
    if (m_field.size() <= kCsvMaxFieldBytes) m_field.push_back(c);
  }
  void EndField(SCsvRecord& rec, bool bQuoted) {
    ++rec.m_nFieldCount;
    const size_t nBytes = m_nFieldBytes - (bQuoted ? 0 : m_nTrailingBlanks);
    if (m_nLongField == 0 && nBytes > kCsvMaxFieldBytes) m_nLongField = rec.m_nFieldCount;
    if (rec.m_aFields.size() < kCsvMaxColumns) {
      rec.m_aFields.push_back(bQuoted ? std::move(m_field) : TrimBlanks(m_field));
    }
    m_field.clear();
    m_nFieldBytes = 0;
    m_nTrailingBlanks = 0;
  }

  std::string_view m_s;
  char m_cSep;
  size_t m_i = 0;
  size_t m_nLine = 1;
  std::string m_field;
  size_t m_nFieldBytes = 0;      // bytes of the field in the file, also those not kept
  size_t m_nTrailingBlanks = 0;  // blanks at the end of an unquoted field so far
  size_t m_nLongField = 0;
};

// A finite decimal number; one decimal comma stands for the point when the
// text has no point (spreadsheets in German locales write "52,52"). The
// number rule is that of every file's numbers: one sign at most ("+-7" is
// none), and a value too small for a double is 0; one too large is refused.
std::optional<double> ParseCoordinate(std::string t) {
  if (const size_t nComma = t.find(','); nComma != std::string::npos &&
                                         t.find('.') == std::string::npos &&
                                         t.find(',', nComma + 1) == std::string::npos) {
    t[nComma] = '.';
  }
  const std::optional<double> d = ParseNumber(t);
  if (!d || !std::isfinite(*d)) return std::nullopt;
  return d;
}

// A whole decimal number with at most one sign.
std::optional<int64_t> ParseInteger(std::string_view t) {
  if (!t.empty() && t[0] == '+') {
    t.remove_prefix(1);
    if (!t.empty() && t[0] == '-') return std::nullopt;
  }
  int64_t n = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), n);
  if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
  return n;
}

// The first control character of a UTF-8 name (C0, DEL or C1), as "U+001B";
// empty when it has none. A terminal acts on them, and no map label shows
// them.
std::string FirstControlCharacter(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    unsigned nCode = 0x100;
    if (c < 0x20 || c == 0x7F) {
      nCode = c;
    } else if (c == 0xC2 && i + 1 < s.size()) {
      const auto d = static_cast<unsigned char>(s[i + 1]);
      if (d >= 0x80 && d <= 0x9F) nCode = d;
    }
    if (nCode < 0x100) {
      char sz[8];
      std::snprintf(sz, sizeof sz, "U+%04X", nCode);
      return sz;
    }
  }
  return {};
}

struct SFieldInfo {
  ENodeCsvField eField;
  const char* pszName;
  const char* pszMetaKey;
};
constexpr SFieldInfo kFields[kNodeCsvFieldCount] = {
    {ENodeCsvField::kIgnored, "ignored", nullptr},
    {ENodeCsvField::kLatitude, "latitude", nullptr},
    {ENodeCsvField::kLongitude, "longitude", nullptr},
    {ENodeCsvField::kName, "name", nullptr},
    {ENodeCsvField::kSerial, "serial", nullptr},
    {ENodeCsvField::kBuildingType, "building_type", nullptr},
    {ENodeCsvField::kAggregation, "aggregation", nullptr},
    {ENodeCsvField::kCustomerId, "customer_id", kMetaCustomerId},
    {ENodeCsvField::kCustomerName, "customer_name", kMetaName},
    {ENodeCsvField::kContacts, "contacts", kMetaContact},
    {ENodeCsvField::kAddress, "address", kMetaAddress},
    {ENodeCsvField::kStationAddress, "station_address", kMetaStation},
    {ENodeCsvField::kActive, "active", kMetaActive},
};

const SFieldInfo& Info(ENodeCsvField eField) {
  const auto n = static_cast<int32_t>(eField);
  return kFields[n >= 0 && n < kNodeCsvFieldCount ? n : 0];
}

bool AllDigits(std::string_view s) {
  for (const char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

ENodeCsvField ProposeNodeCsvField(std::string_view strHeader) {
  // The English names, or the German ones a spreadsheet of a German
  // planner has.
  static const std::map<std::string, ENodeCsvField> kNames = {
      {"name", ENodeCsvField::kName},
      {"serial", ENodeCsvField::kSerial},
      {"latitude", ENodeCsvField::kLatitude},
      {"longitude", ENodeCsvField::kLongitude},
      {"building_type", ENodeCsvField::kBuildingType},
      {"aggregation", ENodeCsvField::kAggregation},
      {"seriennummer", ENodeCsvField::kSerial},
      {"gebäudetyp", ENodeCsvField::kBuildingType},
      {"gebaeudetyp", ENodeCsvField::kBuildingType},
      {"aggregationsknoten", ENodeCsvField::kAggregation},
      {"breitengrad", ENodeCsvField::kLatitude},
      {"breite", ENodeCsvField::kLatitude},
      {"längengrad", ENodeCsvField::kLongitude},
      {"laengengrad", ENodeCsvField::kLongitude},
      {"länge", ENodeCsvField::kLongitude},
      {"laenge", ENodeCsvField::kLongitude}};
  const auto it = kNames.find(FoldCase(TrimBlanks(strHeader)));
  return it == kNames.end() ? ENodeCsvField::kIgnored : it->second;
}

std::vector<ENodeCsvField> ProposeNodeCsvFields(const std::vector<std::string>& aHeader) {
  std::vector<ENodeCsvField> aFields;
  aFields.reserve(aHeader.size());
  for (const std::string& s : aHeader) aFields.push_back(ProposeNodeCsvField(s));
  return aFields;
}

const char* NodeCsvFieldName(ENodeCsvField eField) {
  return Info(eField).pszName;
}

std::optional<ENodeCsvField> ParseNodeCsvField(std::string_view strName) {
  for (const SFieldInfo& info : kFields)
    if (strName == info.pszName) return info.eField;
  return std::nullopt;
}

const char* NodeCsvMetaKey(ENodeCsvField eField) {
  return Info(eField).pszMetaKey;
}

std::string SCsvProblem::Reason() const {
  // A problem stores a string key and its arguments; the message is put together each time it is
  // asked for.
  std::vector<CFormatArg> aArgs(m_aArgs.begin(), m_aArgs.end());
  return FormatText(LoadLocalisedString(m_strKey), aArgs);
}

std::string SCsvProblem::Describe() const {
  return std::to_string(m_nLine) + ": " + Reason();
}

std::vector<std::string> DescribeProblems(const std::vector<SCsvProblem>& aProblems, size_t nMore) {
  // A lookup in the string store is a query over the whole database: each
  // key is fetched once for the whole list.
  std::unordered_map<std::string, std::string> mapTexts;
  std::vector<std::string> aLines;
  aLines.reserve(aProblems.size() + 1);
  for (const SCsvProblem& p : aProblems) {
    auto it = mapTexts.find(p.m_strKey);
    if (it == mapTexts.end())
      it = mapTexts.emplace(p.m_strKey, LoadLocalisedString(p.m_strKey)).first;
    std::vector<CFormatArg> aArgs(p.m_aArgs.begin(), p.m_aArgs.end());
    aLines.push_back(std::to_string(p.m_nLine) + ": " + FormatText(it->second, aArgs));
  }
  if (nMore > 0)
    aLines.push_back(FormatLocalised("IDS_IMPORT_MORE_PROBLEMS", static_cast<long long>(nMore)));
  return aLines;
}

SNodeCsvTable ReadNodeCsv(std::string_view strText, const CNetwork* pTarget, bool bKeepRecords,
                          const std::vector<ENodeCsvField>* pFields) {
  SNodeCsvTable table;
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
  size_t nProblems = 0;  // all problems, also those not listed
  auto problem = [&](size_t nLine, const char* pszKey, std::vector<std::string> aArgs = {}) {
    ++nProblems;
    if (table.m_aProblems.size() < kCsvMaxListedProblems) {
      table.m_aProblems.push_back({nLine, pszKey, std::move(aArgs)});
    } else {
      ++table.m_nMoreProblems;
    }
  };
  auto warning = [&](size_t nLine, const char* pszKey, std::vector<std::string> aArgs) {
    if (table.m_aWarnings.size() < kCsvMaxListedProblems) {
      table.m_aWarnings.push_back({nLine, pszKey, std::move(aArgs)});
    } else {
      ++table.m_nMoreWarnings;
    }
  };
  const std::string strLimit = std::to_string(kCsvMaxFieldBytes);

  CRecordReader reader(strText, table.m_cSeparator);
  std::optional<SCsvProblem> quoteError;
  SCsvRecord header;
  if (!reader.Next(header, quoteError)) {
    if (quoteError) {
      problem(quoteError->m_nLine, quoteError->m_strKey.c_str());
    } else {
      problem(1, "IDS_IMPORT_NO_HEADER");
    }
    return table;
  }
  if (header.m_nFieldCount > kCsvMaxColumns) {
    problem(header.m_nLine, "IDS_IMPORT_TOO_MANY_COLUMNS",
            {std::to_string(header.m_nFieldCount), std::to_string(kCsvMaxColumns)});
    return table;
  }
  if (const size_t nLong = reader.LongField(); nLong != 0) {
    problem(header.m_nLine, "IDS_IMPORT_FIELD_LONG", {std::to_string(nLong), strLimit});
    return table;
  }
  table.m_aHeader = header.m_aFields;

  // The field of each column: the caller's, or the one its header names.
  if (pFields != nullptr) {
    table.m_aFields = *pFields;
    table.m_aFields.resize(header.m_aFields.size(), ENodeCsvField::kIgnored);
  } else {
    table.m_aFields = ProposeNodeCsvFields(header.m_aFields);
  }
  std::map<ENodeCsvField, size_t> mapColumns;
  for (size_t c = 0; c < table.m_aFields.size(); ++c) {
    const ENodeCsvField eField = table.m_aFields[c];
    if (eField == ENodeCsvField::kIgnored) continue;
    if (!mapColumns.emplace(eField, c).second)
      problem(header.m_nLine, "IDS_IMPORT_COLUMN_TWICE", {NodeCsvFieldName(eField)});
  }
  for (const ENodeCsvField eRequired :
       {ENodeCsvField::kLatitude, ENodeCsvField::kLongitude, ENodeCsvField::kBuildingType,
        ENodeCsvField::kAggregation}) {
    if (!mapColumns.count(eRequired))
      problem(header.m_nLine, "IDS_IMPORT_COLUMN_MISSING", {NodeCsvFieldName(eRequired)});
  }
  auto column = [&](ENodeCsvField eField) -> std::optional<size_t> {
    auto it = mapColumns.find(eField);
    return it == mapColumns.end() ? std::nullopt : std::optional<size_t>(it->second);
  };
  const bool bColumnsOk = nProblems == 0;
  const std::optional<size_t> nName = column(ENodeCsvField::kName),
                              nSerial = column(ENodeCsvField::kSerial);
  const size_t nLat = column(ENodeCsvField::kLatitude).value_or(0),
               nLng = column(ENodeCsvField::kLongitude).value_or(0),
               nType = column(ENodeCsvField::kBuildingType).value_or(0),
               nAgg = column(ENodeCsvField::kAggregation).value_or(0);
  // The metadata columns, in column order.
  std::vector<std::pair<size_t, ENodeCsvField>> aMetaColumns;
  for (const auto& [eField, c] : mapColumns)
    if (NodeCsvMetaKey(eField) != nullptr) aMetaColumns.emplace_back(c, eField);
  std::sort(aMetaColumns.begin(), aMetaColumns.end());

  // The serials the target network holds: a serial given again is a warning.
  std::unordered_map<uint32_t, size_t> mapSerialLines;  // serial -> line (0: the target network)
  if (pTarget != nullptr) {
    for (size_t i = 0; i < pTarget->NodeCount(); ++i) {
      mapSerialLines.emplace(static_cast<uint32_t>(pTarget->Node(i)->m_nSerial), 0);
    }
  }
  std::unordered_map<std::string, size_t> mapNameLines;  // folded name -> line
  size_t nRecords = 0;
  SCsvRecord rec;
  while (reader.Next(rec, quoteError)) {
    if (++nRecords > kCsvMaxRows) {
      problem(rec.m_nLine, "IDS_IMPORT_TOO_MANY_ROWS", {std::to_string(kCsvMaxRows)});
      table.m_aRows.clear();
      break;
    }
    if (!bColumnsOk) {
      // Without the columns nothing can be checked; the preview still shows
      // every record.
      if (bKeepRecords) table.m_aRecords.push_back(std::move(rec));
      continue;
    }
    const size_t nLine = rec.m_nLine;
    const size_t nBefore = nProblems;
    if (rec.m_nFieldCount != header.m_aFields.size()) {
      problem(nLine, "IDS_IMPORT_FIELD_COUNT",
              {std::to_string(rec.m_nFieldCount), std::to_string(header.m_aFields.size())});
    } else if (const size_t nLong = reader.LongField(); nLong != 0) {
      problem(nLine, "IDS_IMPORT_FIELD_LONG", {std::to_string(nLong), strLimit});
    } else {
      SNodeCsvRow row;
      row.m_nLine = nLine;
      if (nName) {
        row.m_strName = rec.m_aFields[*nName];
        if (!IsValidUtf8(row.m_strName)) {
          problem(nLine, "IDS_IMPORT_NAME_UTF8");
        } else if (const std::string strControl = FirstControlCharacter(row.m_strName);
                   !strControl.empty()) {
          problem(nLine, "IDS_IMPORT_NAME_CONTROL", {strControl});
        } else if (!row.m_strName.empty()) {
          auto [it, bNew] = mapNameLines.emplace(FoldCase(row.m_strName), nLine);
          if (!bNew) {
            problem(nLine, "IDS_IMPORT_NAME_REPEATS", {row.m_strName, std::to_string(it->second)});
          } else if (pTarget != nullptr && pTarget->FindNodeByName(row.m_strName) != nullptr) {
            problem(nLine, "IDS_IMPORT_NAME_TAKEN", {row.m_strName});
          }
        }
      }
      if (nSerial && !rec.m_aFields[*nSerial].empty()) {
        auto n = ParseInteger(rec.m_aFields[*nSerial]);
        if (!n || *n < 0 || *n > int64_t{UINT32_MAX}) {
          problem(nLine, "IDS_IMPORT_SERIAL", {rec.m_aFields[*nSerial]});
        } else {
          row.m_nSerial = static_cast<int32_t>(static_cast<uint32_t>(*n));
          auto [it, bNew] = mapSerialLines.emplace(static_cast<uint32_t>(*n), nLine);
          if (!bNew) {
            if (it->second == 0) {
              warning(nLine, "IDS_IMPORT_SERIAL_TAKEN", {std::to_string(*n)});
            } else {
              warning(nLine, "IDS_IMPORT_SERIAL_REPEATS",
                      {std::to_string(*n), std::to_string(it->second)});
            }
          }
        }
      }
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
      if (auto type = ParseInteger(rec.m_aFields[nType]);
          !type || *type < 0 || *type >= kBuildingTypeCount) {
        problem(nLine, "IDS_IMPORT_BUILDING_TYPE", {rec.m_aFields[nType]});
      } else {
        row.m_nBuildingType = static_cast<int32_t>(*type);
      }
      const std::string& strAgg = rec.m_aFields[nAgg];
      if (strAgg != "0" && strAgg != "1") {
        problem(nLine, "IDS_IMPORT_AGGREGATION", {strAgg});
      } else {
        row.m_bAggregation = strAgg == "1";
      }
      for (const auto& [c, eField] : aMetaColumns) {
        const std::string& strValue = rec.m_aFields[c];
        const char* pszField = NodeCsvFieldName(eField);
        if (!IsValidUtf8(strValue)) {
          problem(nLine, "IDS_IMPORT_META_UTF8", {pszField});
        } else if (eField == ENodeCsvField::kStationAddress && !AllDigits(strValue)) {
          // The form's station address takes digits only.
          problem(nLine, "IDS_IMPORT_STATION", {strValue});
        } else if (eField == ENodeCsvField::kActive && !strValue.empty() && strValue != "0" &&
                   strValue != "1") {
          problem(nLine, "IDS_IMPORT_ACTIVE", {strValue});
        } else {
          row.m_aMetaData.emplace_back(NodeCsvMetaKey(eField), strValue);
        }
      }
      if (nProblems == nBefore) table.m_aRows.push_back(std::move(row));
    }
    rec.m_bProblem = nProblems != nBefore;
    if (bKeepRecords) table.m_aRecords.push_back(std::move(rec));
  }
  if (quoteError) {
    // A quoting error ends the reading: nothing after it is a record.
    problem(quoteError->m_nLine, quoteError->m_strKey.c_str());
    table.m_aRows.clear();
  }
  if (nProblems == 0 && nRecords == 0) problem(header.m_nLine, "IDS_IMPORT_NO_ROWS");
  return table;
}

std::vector<std::unique_ptr<CNetworkNode>> BuildNodeCsvNodes(const CNetwork& network,
                                                             const SNodeCsvTable& table) {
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
    const size_t nIndex = network.m_aNodes.size() + aNew.size();
    pNode->m_nSerial = row.m_nSerial ? *row.m_nSerial : static_cast<int32_t>(nIndex + 1);
    pNode->m_nBuildingType = row.m_nBuildingType;
    pNode->m_bAggregation = row.m_bAggregation;
    pNode->m_dLatitude = row.m_dLatitude;
    pNode->m_dLongitude = row.m_dLongitude;
    const SWorldPoint world = LatLngToWorld(row.m_dLatitude, row.m_dLongitude);
    pNode->m_dWorldX = world.x;
    pNode->m_dWorldY = world.y;
    for (const auto& [strKey, strValue] : row.m_aMetaData)
      pNode->m_metaData.SetValue(strKey, strValue);
    aNew.push_back(std::move(pNode));
  }
  return aNew;
}

std::vector<CNetworkNode*> AppendNodeCsv(CNetwork& network, const SNodeCsvTable& table) {
  // Every node is built first, so that nothing is appended when one fails.
  std::vector<std::unique_ptr<CNetworkNode>> aNew = BuildNodeCsvNodes(network, table);
  std::vector<CNetworkNode*> aAdded;
  network.m_aNodes.reserve(network.m_aNodes.size() + aNew.size());
  for (auto& pNode : aNew) {
    pNode->m_pNetwork = &network;
    aAdded.push_back(pNode.get());
    network.m_aNodes.push_back(std::move(pNode));
  }
  return aAdded;
}

}  // namespace mw
