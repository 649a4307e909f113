#pragma once
// The metadata export file that the controllers of a real network read: one
// header line, then one line per node of a network in list order, every
// field followed by a tab, lines ended by a line feed alone, Windows-1252
// without a byte order mark. The desktop command and meshwright-cli write
// the same bytes through this file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mw {

class CNetwork;
class CNetworkNode;

inline constexpr std::string_view kMetaExportHeader =
    "#NodeName\t#Serial\t#Client\t#Details\t#Contact\n";

// One node's line, in UTF-8: name, serial ("%d", so -1 stays -1), customer
// ID ("154"), address ("157") with every ";" as ",", contacts ("156") with
// every ";" as "," and every ":" as a blank; a tab after each field. A tab,
// carriage return or line feed inside a field becomes a blank, so that a
// field can never split the line or shift the columns after it.
std::string MetaExportLine(const CNetworkNode& node);

// UTF-8 to Windows-1252. A character that Windows-1252 cannot hold is
// written as "?", and so is each byte that starts no valid UTF-8 sequence
// (model/utf8.h: overlong forms and surrogates are invalid); either sets
// rbReplaced. Other text is not changed.
std::string EncodeCp1252Replacing(std::string_view strUtf8, bool& rbReplaced);

struct SMetaExport {
  std::vector<uint8_t> m_aBytes;  // the file, Windows-1252
  // Names (UTF-8) of the nodes whose line had characters written as "?".
  std::vector<std::string> m_aReplacedNodes;
};
// The file for a network: header and one line per node (empty list entries
// skipped). No network gives an empty file.
SMetaExport BuildMetaDataExport(const CNetwork* pNetwork);

// Writes the export beside the target and renames it over the target, so a
// failed write leaves an earlier file untouched. Throws CArchiveException
// (kWriteFailed) with the path and the reason.
SMetaExport WriteMetaDataExport(const std::string& strPath, const CNetwork* pNetwork);

// The check of the name the planner typed into the export's save dialog
// (its file-name part when a folder is typed with it): a name without "."
// may be at most 11 characters and must begin with "MD" in any letter case;
// a name with "." is split at its last "." and needs the extension "txt"
// (any case), a base of at most 11 characters, beginning with "MD".
enum class EMetaFileNameError { kNone, kTooLong, kMustStartWithMD, kExtMustBeTxt };
EMetaFileNameError CheckMetaDataFileName(std::string_view strTyped);
// The string key of the message for a failed check; nullptr for kNone.
const char* MetaFileNameMessageKey(EMetaFileNameError eError);

// The path the export is written to: ".txt" appended unless the file name
// already contains ".txt" (exact letter case, so "MD1.TXT" becomes
// "MD1.TXT.txt"), and the file name's "md" prefix in capitals.
std::string AdjustMetaDataExportPath(std::string_view strPath);

}  // namespace mw
