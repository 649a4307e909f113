#pragma once
// Node tables in CSV: the one reader behind `meshwright-cli import-nodes` and
// the desktop's File > Import nodes.
//
// The table has a header row naming its columns (any order, letter case
// ignored): latitude, longitude, building_type (0..4) and aggregation (0 or
// 1) are required; name and serial may be absent or empty (then the node gets
// the default name and serial index + 1, as a node placed on the map). Other
// columns are ignored, unless the caller maps columns to fields itself (the
// desktop's import dialog lets the planner give any column any field, the
// metadata fields included). Fields are separated by "," or, as spreadsheets in
// German locales write them, by ";" (the separator the header row uses more
// often); they may be quoted with '"' ("" inside quotes is a quote).
// The text is UTF-8; a file without a byte-order mark that is not valid
// UTF-8 is read as Windows-1252, as spreadsheets save it.
// Coordinates may be written with a decimal comma ("52,52"). A byte-order
// mark at the start is skipped. Every row is checked before anything is
// placed: a table with any problem places no node at all.
//
// What reading may spend: the text itself, its Windows-1252 conversion, and
// per accepted row one SNodeCsvRow and its name's entry in the name check
// (the desktop's preview also keeps every record). A record is split and
// checked on its own and dropped; no more than kCsvMaxColumns fields of it
// are kept, no field beyond kCsvMaxFieldBytes, and no more than
// kCsvMaxListedProblems problems (and as many warnings) are kept: the rest
// are counted. A file beyond a limit gets a problem that names it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mw {

class CNetwork;
class CNetworkNode;

// Limits of a node table that no real one comes near.
inline constexpr size_t kCsvMaxColumns = 256;      // fields of the header row
inline constexpr size_t kCsvMaxFieldBytes = 1024;  // bytes of one field, a name included
inline constexpr size_t kCsvMaxListedProblems =
    100;  // problems (and warnings) kept; the rest counted
// Data records of a table: ten times the largest network the program plans.
// Reading stops at the first record beyond, with a problem there; so an
// accepted table never makes more nodes than this (each costs about 1.3 KiB
// as a network node).
inline constexpr size_t kCsvMaxRows = 100000;

// One problem of a table, at the line where its record starts (the header
// is line 1). The text is a key of the string store with its arguments, so
// that the desktop and the command line show it in the planner's language.
struct SCsvProblem {
  size_t m_nLine = 0;
  std::string m_strKey;
  std::vector<std::string> m_aArgs;

  // The reason in the current language, without the line.
  std::string Reason() const;
  // "LINE: reason".
  std::string Describe() const;
};

// One record as the file holds it (fields unquoted and, outside quotes,
// trimmed of blanks and tabs; no more than kCsvMaxColumns of them, and a
// field longer than kCsvMaxFieldBytes is cut there).
struct SCsvRecord {
  size_t m_nLine = 0;
  std::vector<std::string> m_aFields;
  size_t m_nFieldCount = 0;  // fields in the file, also those not kept
  bool m_bProblem = false;   // the record has a problem
};

// The field a column of the table gives.
enum class ENodeCsvField : int32_t {
  kIgnored = 0,
  kLatitude,
  kLongitude,
  kName,
  kSerial,
  kBuildingType,
  kAggregation,
  // The node's metadata record (keys 154 ... 159).
  kCustomerId,
  kCustomerName,
  kContacts,
  kAddress,
  kStationAddress,
  kActive,
};
inline constexpr int32_t kNodeCsvFieldCount = 13;

// The field a header names: the English column names (name, serial,
// latitude, longitude, building_type, aggregation) or their German names,
// letter case and surrounding blanks aside; kIgnored for any other header.
// No header proposes a metadata field, so a table that was read before keeps
// being read the same way.
ENodeCsvField ProposeNodeCsvField(std::string_view strHeader);
// The field of every column as its header proposes it.
std::vector<ENodeCsvField> ProposeNodeCsvFields(const std::vector<std::string>& aHeader);
// The field's stable name ("latitude", "customer_id", ...): the text the
// problems name and the settings keep. ParseNodeCsvField reads it back.
const char* NodeCsvFieldName(ENodeCsvField eField);
std::optional<ENodeCsvField> ParseNodeCsvField(std::string_view strName);
// The metadata key a metadata field fills ("154" ... "159"), or nullptr.
const char* NodeCsvMetaKey(ENodeCsvField eField);

// One accepted node row.
struct SNodeCsvRow {
  size_t m_nLine = 0;
  std::string m_strName;             // empty: the default name
  std::optional<int32_t> m_nSerial;  // absent: index + 1
  double m_dLatitude = 0.0;
  double m_dLongitude = 0.0;
  int32_t m_nBuildingType = 0;
  bool m_bAggregation = false;
  // Metadata values the table gives: (key, value), in column order.
  std::vector<std::pair<std::string, std::string>> m_aMetaData;
};

struct SNodeCsvTable {
  char m_cSeparator = ',';
  bool m_bWindows1252 = false;           // the file was read as Windows-1252
  std::vector<std::string> m_aHeader;    // as written in the file
  std::vector<ENodeCsvField> m_aFields;  // the field of each header column
  std::vector<SCsvRecord> m_aRecords;    // the data records (without the header), when kept
  std::vector<SNodeCsvRow> m_aRows;      // the records without problems, in file order
  std::vector<SCsvProblem> m_aProblems;  // the first problems, in line order; empty: placeable
  size_t m_nMoreProblems = 0;            // problems after those listed
  // Things that do not stop the import (a serial given twice: DI matching
  // takes the first node), the first ones and a count of the rest.
  std::vector<SCsvProblem> m_aWarnings;
  size_t m_nMoreWarnings = 0;

  bool IsPlaceable() const { return m_aProblems.empty() && !m_aRows.empty(); }
};

// Reads and checks a table. When pTarget is given, names are also checked
// against the nodes that network already holds (names stay unique within a
// network, compared without regard to case) and serials against theirs.
// bKeepRecords keeps every record for a preview. pFields gives the field
// of each column (columns beyond it are ignored); without it every header
// proposes its own. A field given by two columns is a problem, as is a
// required field no column gives. Never throws for bad content.
SNodeCsvTable ReadNodeCsv(std::string_view strText, const CNetwork* pTarget = nullptr,
                          bool bKeepRecords = false,
                          const std::vector<ENodeCsvField>* pFields = nullptr);

// "LINE: reason" of each listed problem, then, when more were counted, the
// line saying how many more; every text of the string store is fetched once.
std::vector<std::string> DescribeProblems(const std::vector<SCsvProblem>& aProblems, size_t nMore);

// Appends the table's nodes to the network (serial default: the node's index
// in the network + 1; default names: the first free "Node_#i", avoiding the
// names the network and the table hold) with their world coordinates and
// back pointers, and returns them in row order. Throws std::invalid_argument
// when the table is not placeable, leaving the network unchanged.
std::vector<CNetworkNode*> AppendNodeCsv(CNetwork& network, const SNodeCsvTable& table);
// The nodes AppendNodeCsv would append to the network, built but not
// entered (their back pointers are left for whoever enters them). Throws
// as AppendNodeCsv does.
std::vector<std::unique_ptr<CNetworkNode>> BuildNodeCsvNodes(const CNetwork& network,
                                                             const SNodeCsvTable& table);

}  // namespace mw
