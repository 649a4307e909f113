/*
 * Turns a network's node metadata into the bytes of the text export, and checks and adjusts the
 * name it is saved under. Each node's line is built in UTF-8 and then converted on its own, so
 * that replaced characters can be traced to the node they came from. The name check and the path
 * adjustment are separate from writing: WriteMetaDataExport uses its path as given, so callers
 * apply them beforehand.
 */
#include "model/metadata_export.h"

#include <algorithm>
#include <string>

#include "model/archive.h"
#include "model/network.h"
#include "model/project_file.h"
#include "model/utf8.h"

namespace mw {

namespace {

// Replacing single bytes is sound in UTF-8, because tab, CR and LF never occur inside a multi-byte
// sequence.
std::string FieldText(std::string str) {
  std::replace_if(
      str.begin(), str.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
  return str;
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so "MDé" is 4 bytes but 3
// characters.
size_t CharacterCount(std::string_view str) {
  return static_cast<size_t>(std::count_if(str.begin(), str.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

bool StartsWithMD(std::string_view str) {
  return str.size() >= 2 && (str[0] == 'M' || str[0] == 'm') && (str[1] == 'D' || str[1] == 'd');
}

}  // namespace

std::string MetaExportLine(const CNetworkNode& node) {
  std::string strAddress = node.m_metaData.GetValue(kMetaAddress);
  std::replace(strAddress.begin(), strAddress.end(), ';', ',');
  std::string strContacts = node.m_metaData.GetValue(kMetaContact);
  std::replace(strContacts.begin(), strContacts.end(), ';', ',');
  std::replace(strContacts.begin(), strContacts.end(), ':', ' ');
  std::string line;
  line += FieldText(node.m_strName) + '\t';
  line += std::to_string(node.m_nSerial) + '\t';
  line += FieldText(node.m_metaData.GetValue(kMetaCustomerId)) + '\t';
  line += FieldText(strAddress) + '\t';
  line += FieldText(strContacts) + '\t';
  line += '\n';
  return line;
}

std::string EncodeCp1252Replacing(std::string_view strUtf8, bool& rbReplaced) {
  std::string out;
  if (IsValidUtf8(strUtf8) && CArchive::Utf8ToCp1252(strUtf8, out)) return out;
  // Starts again from empty, whatever the failed whole-text attempt left in out, and goes
  // character by character.
  out.clear();
  for (size_t i = 0; i < strUtf8.size();) {
    const size_t n = Utf8SequenceLength(strUtf8, i);
    std::string part;
    if (n > 0 && CArchive::Utf8ToCp1252(strUtf8.substr(i, n), part)) {
      out += part;
    } else {
      out += '?';
      // The flag is only ever set here, never cleared, so the caller must initialise it.
      rbReplaced = true;
    }
    // An invalid byte advances by one, which keeps the loop moving and gives each such byte its
    // own "?".
    i += n > 0 ? n : 1;
  }
  return out;
}

SMetaExport BuildMetaDataExport(const CNetwork* pNetwork) {
  SMetaExport result;
  if (pNetwork == nullptr) return result;
  result.m_aBytes.assign(kMetaExportHeader.begin(), kMetaExportHeader.end());
  for (const auto& pNode : pNetwork->m_aNodes) {
    if (!pNode) continue;
    bool bReplaced = false;
    const std::string strLine = EncodeCp1252Replacing(MetaExportLine(*pNode), bReplaced);
    if (bReplaced) result.m_aReplacedNodes.push_back(pNode->m_strName);
    result.m_aBytes.insert(result.m_aBytes.end(), strLine.begin(), strLine.end());
  }
  return result;
}

SMetaExport WriteMetaDataExport(const std::string& strPath, const CNetwork* pNetwork) {
  // With a null network the result is empty, and the write still takes place with no bytes.
  SMetaExport result = BuildMetaDataExport(pNetwork);
  WriteTextExportFile(strPath, result.m_aBytes);
  return result;
}

EMetaFileNameError CheckMetaDataFileName(std::string_view strTyped) {
  std::string_view name = strTyped;
  if (const size_t nSlash = name.rfind('/'); nSlash != std::string_view::npos)
    name.remove_prefix(nSlash + 1);
  const size_t nDot = name.rfind('.');
  std::string_view base = name;
  if (nDot != std::string_view::npos) {
    std::string strExt(name.substr(nDot + 1));
    std::transform(strExt.begin(), strExt.end(), strExt.begin(), [](char c) {
      return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    if (strExt != "txt") return EMetaFileNameError::kExtMustBeTxt;
    base = name.substr(0, nDot);
  }
  // Length is tested before the prefix, so a long name without "MD" reports kTooLong. For
  // "MD1.old.txt" the base is "MD1.old", 7 characters.
  if (CharacterCount(base) > 11) return EMetaFileNameError::kTooLong;
  if (!StartsWithMD(base)) return EMetaFileNameError::kMustStartWithMD;
  return EMetaFileNameError::kNone;
}

const char* MetaFileNameMessageKey(EMetaFileNameError eError) {
  switch (eError) {
    case EMetaFileNameError::kTooLong:
      return "IDS_MAXMETADATAFILENAME";
    case EMetaFileNameError::kMustStartWithMD:
      return "IDS_MUSTSTARTWITHMD";
    case EMetaFileNameError::kExtMustBeTxt:
      return "IDS_EXTMUSTBETXT";
    case EMetaFileNameError::kNone:
      break;
  }
  return nullptr;
}

std::string AdjustMetaDataExportPath(std::string_view strPath) {
  std::string path(strPath);
  const size_t nSlash = path.rfind('/');
  const size_t nName = nSlash == std::string::npos ? 0 : nSlash + 1;
  // The search starts at the file name, so a folder called "a.txt" does not count as the
  // extension.
  if (path.find(".txt", nName) == std::string::npos) path += ".txt";
  if (StartsWithMD(std::string_view(path).substr(nName))) {
    // Both indexes exist, since StartsWithMD has already required two characters.
    path[nName] = 'M';
    path[nName + 1] = 'D';
  }
  return path;
}

}  // namespace mw
