// The localised string store on pugixml.
#include "text/string_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <pugixml.hpp>

namespace mw {
namespace {

// A database file is read only when it is a regular file, and never beyond its
// size when opened plus a margin (a device such as /dev/zero never ends).
bool ReadRegularFile(const std::string& strPath, std::string& rData, std::string& rReason) {
  const int fd = ::open(strPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    rReason = errno == ENOENT ? "File was not found" : std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    rReason = "Not a regular file";
    return false;
  }
  const size_t nLimit = static_cast<size_t>(st.st_size) + (1u << 20);
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || rData.size() + static_cast<size_t>(n) > nLimit) {
      rReason = n < 0 ? std::strerror(errno) : "The file keeps growing while it is read";
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    rData.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

// Language codes and element names are ASCII: folded without the C
// library, whose Turkish locale keeps 'I' and 'i' apart.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return fold(x) == fold(y); });
}

// Blanks are the characters a text editor or the XML layout puts around a
// text: space, tab, line feed, carriage return, vertical tab, form feed.
std::string Trim(std::string_view s) {
  const char* kBlanks = " \t\n\r\v\f";
  const size_t first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const size_t last = s.find_last_not_of(kBlanks);
  return std::string(s.substr(first, last - first + 1));
}

// The text of a node as a DOM "text" property gives it: the node's own value
// for character data, the concatenated character data of all descendants for
// an element.
void AppendText(const pugi::xml_node& node, std::string& out) {
  switch (node.type()) {
    case pugi::node_pcdata:
    case pugi::node_cdata:
      out += node.value();
      break;
    case pugi::node_element:
      for (pugi::xml_node child : node.children()) AppendText(child, out);
      break;
    default:
      break;
  }
}

// The DOM name of a node: the element name, or "#text" / "#cdata-section",
// which never equal a language code.
std::string NodeName(const pugi::xml_node& node) {
  switch (node.type()) {
    case pugi::node_element:
      return node.name();
    case pugi::node_pcdata:
      return "#text";
    case pugi::node_cdata:
      return "#cdata-section";
    default:
      return "#other";
  }
}

// Line (1-based), position (1-based) and text of the line at a byte offset.
void LocateOffset(std::string_view text, ptrdiff_t nOffset, int& nLine, int& nPos,
                  std::string& strLine) {
  const size_t off =
      std::min<size_t>(static_cast<size_t>(std::max<ptrdiff_t>(nOffset, 0)), text.size());
  nLine = 1 + static_cast<int>(std::count(text.begin(), text.begin() + off, '\n'));
  const size_t lineStart = text.rfind('\n', off == 0 ? 0 : off - 1);
  const size_t begin = (lineStart == std::string_view::npos || off == 0) ? 0 : lineStart + 1;
  nPos = 1 + static_cast<int>(off - begin);
  size_t end = text.find('\n', begin);
  if (end == std::string_view::npos) end = text.size();
  strLine = std::string(text.substr(begin, end - begin));
  if (!strLine.empty() && strLine.back() == '\r') strLine.pop_back();
}

std::string FormatParseError(unsigned nCode, const std::string& strReason,
                             const std::string& strSource, int nLine, int nPos,
                             const std::string& strSourceText) {
  // The fixed wording of the database's parse error (it cannot come from the
  // database that failed to parse).
#define MW_PARSE_ERROR_FORMAT \
  "XML-Parserfehler 0x%x : %s\n in der Datei [%s], Zeile [%d], Position [%d] %s"
  const int n = std::snprintf(nullptr, 0, MW_PARSE_ERROR_FORMAT, nCode, strReason.c_str(),
                              strSource.c_str(), nLine, nPos, strSourceText.c_str());
  std::string out(static_cast<size_t>(std::max(n, 0)), '\0');
  std::snprintf(out.data(), out.size() + 1, MW_PARSE_ERROR_FORMAT, nCode, strReason.c_str(),
                strSource.c_str(), nLine, nPos, strSourceText.c_str());
#undef MW_PARSE_ERROR_FORMAT
  return out;
}

// The report of a failed query: "Error", a line break, then code, its
// meaning, source and description, each line led by a bell and a tab.
std::string FormatQueryError(const std::string& strWhat) {
  constexpr unsigned long kCodeFailed = 0x80004005UL;  // unspecified failure
  char szCode[32];
  std::snprintf(szCode, sizeof szCode, "%08lx", kCodeFailed);
  return std::string("Error\n") + "\a\tCode = " + szCode + "\n" + "\a\tCode meaning = " + strWhat +
         "\a\tSource = pugixml\n" + "\a\tDescription = " + strWhat + "\n";
}

// Parser settings of the database: character data kept exactly, white-space
// text nodes included (a <Strings> element whose children are only layout
// still counts as found), no document type processing beyond the internal
// subset (pugixml never fetches external entities).
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_ws_pcdata;

}  // namespace

uint16_t LanguageIdentifier(std::string_view strCode) {
  if (EqualsNoCase(strCode, "deu")) return kLangIdGerman;
  return kLangIdEnglish;  // "eng" and every code not in the table
}

// ---------------------------------------------------------------------------

struct CXMLDBase::SImpl {
  pugi::xml_document m_doc;
  bool m_bOpen = false;
  std::string m_strSourceName = std::to_string(res::IDR_STRINGDATABASE);
  bool m_bFromResource = true;
  std::string m_strLanguage = "eng";
  uint16_t m_nLanguageId = kLangIdEnglish;
  MessageSink m_sink;
  // The compiled query with its variable: every <Strings> element of the
  // document, at any depth and in document order, whose <ID> is the key.
  // "/descendant::" selects the same elements as "//descendant::" without
  // walking the descendants of every node again.
  pugi::xpath_variable_set m_vars;
  std::unique_ptr<pugi::xpath_query> m_pQuery;

  SImpl() {
    m_vars.add("key", pugi::xpath_type_string);
    m_pQuery = std::make_unique<pugi::xpath_query>("/descendant::Strings[ID = $key]", &m_vars);
  }

  bool CloseLocked() {
    const bool bWasOpen = m_bOpen;
    m_doc.reset();
    m_bOpen = false;
    return bWasOpen;
  }

  // Returns the parse error message (empty on success or silent failure).
  bool ParseLocked(std::string_view bytes, const std::string& strName, std::string& strMessage) {
    CloseLocked();
    // Everything before the first '<' is dropped: the byte order mark.
    const size_t lt = bytes.find('<');
    const std::string_view body =
        lt == std::string_view::npos ? std::string_view() : bytes.substr(lt);
    const pugi::xml_parse_result r =
        m_doc.load_buffer(body.data(), body.size(), kParseOptions, pugi::encoding_utf8);
    if (!r) {
      int nLine = 0, nPos = 0;
      std::string strLine;
      LocateOffset(body, r.offset, nLine, nPos, strLine);
      strMessage = FormatParseError(static_cast<unsigned>(r.status), r.description(), strName,
                                    nLine, nPos, strLine);
      m_doc.reset();
      return false;
    }
    m_bOpen = true;
    return true;
  }

  bool OpenLocked(std::string& strMessage) {
    CloseLocked();
    if (m_bFromResource) {
      char* pEnd = nullptr;
      const long nId = std::strtol(m_strSourceName.c_str(), &pEnd, 10);
      if (pEnd == m_strSourceName.c_str()) return false;
      const auto bytes = FindBinaryResource("XML", static_cast<int>(nId));
      if (!bytes) return false;  // a missing resource fails silently
      return ParseLocked(*bytes, m_strSourceName, strMessage);
    }
    std::string data;
    std::string strReason;
    if (!ReadRegularFile(m_strSourceName, data, strReason)) {
      strMessage = FormatParseError(static_cast<unsigned>(pugi::status_file_not_found), strReason,
                                    m_strSourceName, 0, 0, "");
      return false;
    }
    return ParseLocked(data, m_strSourceName, strMessage);
  }

  // A failure of the query engine (only running out of memory is possible
  // with the fixed query) is reported in strError and finds nothing.
  bool LookupLocked(const std::string& strKey, std::string& strText, std::string_view strLanguage,
                    std::string* pError = nullptr) {
    if (!m_bOpen) return false;
    pugi::xpath_node_set nodes;
    try {
      m_vars.set("key", strKey.c_str());
      nodes = m_pQuery->evaluate_node_set(m_doc);
    } catch (const std::exception& e) {
      if (pError != nullptr) *pError = FormatQueryError(e.what());
      return false;
    }
    bool bFound = false;
    for (const pugi::xpath_node& hit : nodes) {  // document order
      for (pugi::xml_node child : hit.node().children()) {
        bFound = true;
        if (EqualsNoCase(Trim(NodeName(child)), strLanguage)) {
          std::string t;
          AppendText(child, t);
          strText = Trim(t);
        }
      }
    }
    return bFound;
  }
};

// Shows a message of the store through the sink copied under the lock.
static void Report(const CXMLDBase::MessageSink& sink, const std::string& strMessage) {
  if (strMessage.empty()) return;
  if (sink) {
    sink(strMessage);
  } else {
    std::cerr << strMessage << "\n";
  }
}

CXMLDBase::CXMLDBase() : m_pImpl(std::make_unique<SImpl>()) {}
CXMLDBase::~CXMLDBase() = default;

void CXMLDBase::SetSourceResource(int nResource) {
  std::lock_guard lock(m_mutex);
  m_pImpl->m_strSourceName = std::to_string(nResource);
  m_pImpl->m_bFromResource = true;
}

void CXMLDBase::SetSourceFile(const std::string& strPath) {
  std::lock_guard lock(m_mutex);
  m_pImpl->m_strSourceName = strPath;
  m_pImpl->m_bFromResource = false;
}

std::string CXMLDBase::SourceName() const {
  std::lock_guard lock(m_mutex);
  return m_pImpl->m_strSourceName;
}

bool CXMLDBase::IsFromResource() const {
  std::lock_guard lock(m_mutex);
  return m_pImpl->m_bFromResource;
}

bool CXMLDBase::Open() {
  std::string strMessage;
  bool bOk = false;
  MessageSink sink;
  {
    std::lock_guard lock(m_mutex);
    bOk = m_pImpl->OpenLocked(strMessage);
    sink = m_pImpl->m_sink;
  }
  Report(sink, strMessage);
  return bOk;
}

bool CXMLDBase::OpenBytes(std::string_view bytes, const std::string& strSourceName) {
  std::string strMessage;
  bool bOk = false;
  MessageSink sink;
  {
    std::lock_guard lock(m_mutex);
    bOk = m_pImpl->ParseLocked(bytes, strSourceName, strMessage);
    sink = m_pImpl->m_sink;
  }
  Report(sink, strMessage);
  return bOk;
}

bool CXMLDBase::Close() {
  std::lock_guard lock(m_mutex);
  return m_pImpl->CloseLocked();
}

bool CXMLDBase::IsOpen() const {
  std::lock_guard lock(m_mutex);
  return m_pImpl->m_bOpen;
}

bool CXMLDBase::LookupText(const std::string& strKey, std::string& strText,
                           std::string_view strLanguage) const {
  std::string strError;
  MessageSink sink;
  bool bFound = false;
  {
    std::lock_guard lock(m_mutex);
    bFound = m_pImpl->LookupLocked(strKey, strText, strLanguage, &strError);
    if (!strError.empty()) sink = m_pImpl->m_sink;
  }
  Report(sink, strError);
  return bFound;
}

bool CXMLDBase::LookupText(const std::string& strKey, std::string& strText) const {
  std::string strLanguage;
  {
    std::lock_guard lock(m_mutex);
    strLanguage = m_pImpl->m_strLanguage;
  }
  return LookupText(strKey, strText, strLanguage);
}

bool CXMLDBase::SetLanguage(const std::string& strCode) {
  std::string strMessage;
  bool bChanged = false;
  MessageSink sink;
  {
    std::lock_guard lock(m_mutex);
    SImpl& d = *m_pImpl;
    d.CloseLocked();
    const std::string strPrevious = d.m_strLanguage;
    d.m_strLanguage = strCode;
    d.m_nLanguageId = LanguageIdentifier(strCode);
    if (d.OpenLocked(strMessage)) {
      // Touches the new language once; the text itself is not used.
      std::string strProbe = "IDS_LANGUAGE";
      d.LookupLocked("IDS_LANGUAGE", strProbe, d.m_strLanguage);
    }
    bChanged = strCode != strPrevious;
    sink = d.m_sink;
  }
  Report(sink, strMessage);
  return bChanged;
}

std::string CXMLDBase::LanguageCode() const {
  std::lock_guard lock(m_mutex);
  return m_pImpl->m_strLanguage;
}

uint16_t CXMLDBase::LanguageId() const {
  std::lock_guard lock(m_mutex);
  return m_pImpl->m_nLanguageId;
}

void CXMLDBase::SetMessageSink(MessageSink sink) {
  std::lock_guard lock(m_mutex);
  m_pImpl->m_sink = std::move(sink);
}

CXMLDBase& StringStore() {
  static CXMLDBase store;
  return store;
}

// ---------------------------------------------------------------------------

int LoadStringResource(int nId, std::string& strText) {
  const auto text = FindStringResource(nId);
  if (!text) {
    strText.clear();
    return 0;
  }
  strText.assign(text->data(), text->size());
  return 1;
}

std::string ConvertLineBreaks(std::string strText) {
  auto replaceAll = [&strText](std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(strText.size());
    size_t pos = 0;
    for (size_t hit; (hit = strText.find(from, pos)) != std::string::npos;
         pos = hit + from.size()) {
      out.append(strText, pos, hit - pos);
      out += to;
    }
    out.append(strText, pos, std::string::npos);
    strText = std::move(out);
  };
  replaceAll("\\n", "\n");
  replaceAll("\\r", "\r");
  if (strText.find('\n') != std::string::npos && strText.find('\r') == std::string::npos) {
    replaceAll("\n", "\r\n");
  }
  return strText;
}

int LoadLocalisedString(std::string& strText, int nResourceId) {
  const int nResult = LoadStringResource(nResourceId, strText);
  if (nResult == 0) return 0;
  // The resource text is the key; it stays when it has no translation.
  const std::string strKey = strText;
  StringStore().LookupText(strKey, strText);
  strText = ConvertLineBreaks(std::move(strText));
  return nResult;
}

std::string LoadLocalisedString(int nResourceId) {
  std::string strText;
  LoadLocalisedString(strText, nResourceId);
  return strText;
}

std::string LoadLocalisedString(const std::string& strKey) {
  std::string strText = strKey;
  StringStore().LookupText(strKey, strText);
  return ConvertLineBreaks(std::move(strText));
}

}  // namespace mw
