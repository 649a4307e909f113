#pragma once
// Node tables in CSV: the one reader behind `meshwright-cli import-nodes` and
// the desktop's File > Import nodes.
//
// The table has a header row naming its columns (any order, letter case
// ignored): latitude, longitude, building_type (0..4) and aggregation (0 or
// 1) are required; name and serial may be absent or empty (then the node gets
// the default name and serial index + 1, as a node placed on the map). Other
// columns are ignored. Fields are separated by "," or, as spreadsheets in
// German locales write them, by ";" (the separator the header row uses more
// often); they may be quoted with '"' ("" inside quotes is a quote).
// The text is UTF-8; a file without a byte-order mark that is not valid
// UTF-8 is read as Windows-1252, as spreadsheets save it.
// Coordinates may be written with a decimal comma ("52,52"). A byte-order
// mark at the start is skipped. Every row is checked before anything is
// placed: a table with any problem places no node at all.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mw {

class CNetwork;
class CNetworkNode;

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
// trimmed of blanks and tabs).
struct SCsvRecord {
  size_t m_nLine = 0;
  std::vector<std::string> m_aFields;
};

// One accepted node row.
struct SNodeCsvRow {
  size_t m_nLine = 0;
  std::string m_strName;            // empty: the default name
  std::optional<int32_t> m_nSerial;  // absent: index + 1
  double m_dLatitude = 0.0;
  double m_dLongitude = 0.0;
  int32_t m_nBuildingType = 0;
  bool m_bAggregation = false;
};

struct SNodeCsvTable {
  char m_cSeparator = ',';
  bool m_bWindows1252 = false;          // the file was read as Windows-1252
  std::vector<std::string> m_aHeader;   // as written in the file
  std::vector<SCsvRecord> m_aRecords;   // the data records (without the header)
  std::vector<SNodeCsvRow> m_aRows;     // the records without problems, in file order
  std::vector<SCsvProblem> m_aProblems;  // in line order; empty: the table can be placed

  bool IsPlaceable() const { return m_aProblems.empty() && !m_aRows.empty(); }
};

// Reads and checks a table. When pTarget is given, names are also checked
// against the nodes that network already holds (names stay unique within a
// network, compared without regard to case). Never throws for bad content.
SNodeCsvTable ReadNodeCsv(std::string_view strText, const CNetwork* pTarget = nullptr);

// Appends the table's nodes to the network (serial default: the node's index
// in the network + 1; default names: the first free "Node_#i", avoiding the
// names the network and the table hold) with their world coordinates and
// back pointers, and returns them in row order. Throws std::invalid_argument
// when the table is not placeable, leaving the network unchanged.
std::vector<CNetworkNode*> AppendNodeCsv(CNetwork& network, const SNodeCsvTable& table);

}  // namespace mw
