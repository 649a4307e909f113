// The output pane's text model.
#include "text/output_text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace mw {

// Arguments are turned into text here, so an entry can be built again later in another language
// without the caller's values. One missing from aArgs is kept as "0" or as an empty text, so that
// Build still finds a value for its conversion.
std::vector<COutputSubEntry> CaptureOutputArguments(const std::string& strFormat,
                                                    const std::vector<CFormatArg>& aArgs) {
  std::vector<COutputSubEntry> aOut;
  size_t nNextArg = 0;
  // Gives a null pointer once the arguments are used up.
  auto nextArg = [&]() -> const CFormatArg* {
    return nNextArg < aArgs.size() ? &aArgs[nNextArg++] : nullptr;
  };
  const size_t n = strFormat.size();
  for (size_t i = 0; i < n; ++i) {
    if (strFormat[i] != '%' || i + 1 >= n) continue;
    const char c = strFormat[i + 1];
    if (c == '%') {
      // Without this step the second '%' of "%%d" would start a conversion and take an argument.
      ++i;  // the pair is literal text
    } else if (c == 'd') {
      const CFormatArg* p = nextArg();
      // FormatText narrows the value to int, so 2.9 is kept as "2".
      aOut.push_back({COutputSubEntry::kInt, FormatText("%d", {p ? *p : CFormatArg(0)})});
      ++i;
    } else if (c == 'l' && i + 2 < n && strFormat[i + 2] == 'd') {
      const CFormatArg* p = nextArg();
      aOut.push_back({COutputSubEntry::kLong, FormatText("%ld", {p ? *p : CFormatArg(0)})});
      i += 2;
    } else if (c == 's') {
      const CFormatArg* p = nextArg();
      aOut.push_back({COutputSubEntry::kText, p ? p->AsText() : std::string()});
      ++i;
    }
    // any other character after '%' is passed over
  }
  return aOut;
}

// Gives each argument its own stretch of the format. "%d of %s" with 3 and "x" splits into "%d"
// and " of %s", which are formatted one by one and joined to "3 of x".
std::string COutputEntry::Build() {
  m_aPieces.clear();
  m_strTail.clear();
  if (!m_bLocalised) return m_strText;
  const std::string strFormat = LoadLocalisedString(static_cast<int>(m_nResourceId));
  size_t nPos = 0;
  std::string strOut;
  for (const COutputSubEntry& arg : m_aArguments) {
    const char* pszConv = arg.m_nKind == COutputSubEntry::kInt    ? "%d"
                          : arg.m_nKind == COutputSubEntry::kLong ? "%ld"
                                                                  : "%s";
    // The piece runs to the end of the next conversion of the argument's
    // kind; a format of another language that lacks it takes the rest.
    const size_t hit = strFormat.find(pszConv, std::min(nPos, strFormat.size()));
    const size_t end = hit == std::string::npos ? strFormat.size() : hit + std::strlen(pszConv);
    // Once a conversion was not found, nPos stands at the end of the format. The minimum keeps
    // substr in range, and later arguments get an empty piece.
    std::string strPiece =
        strFormat.substr(std::min(nPos, strFormat.size()), end - std::min(nPos, end));
    nPos = end;
    // Numbers were kept as text and are read back here.
    const CFormatArg value = arg.m_nKind == COutputSubEntry::kText
                                 ? CFormatArg(arg.m_strValue)
                                 : CFormatArg(std::strtoll(arg.m_strValue.c_str(), nullptr, 10));
    strOut += FormatText(strPiece, {value});
    // The piece is moved away, so this must follow its use in FormatText.
    m_aPieces.push_back(std::move(strPiece));
  }
  if (nPos < strFormat.size()) m_strTail = strFormat.substr(nPos);
  return strOut + m_strTail;
}

void COutputGroups::ClearOutputGroup(int nGroup) {
  std::lock_guard lock(m_mutex);
  // The index operator creates an unknown group, so after a clear BuildText gives an empty text,
  // not nullopt. Every method narrows the number to int16_t in the same way, so they agree on the
  // key.
  m_aGroups[static_cast<int16_t>(nGroup)].clear();
}

void COutputGroups::AddOutputEntry(int nGroup, bool bLocalised, int32_t nResourceId,
                                   const std::vector<CFormatArg>& aArgs) {
  COutputEntry entry;
  entry.m_bLocalised = bLocalised;
  entry.m_nResourceId = nResourceId;
  if (bLocalised) {
    // The format is looked up before the groups' lock is taken, so writers hold it only for the
    // append.
    entry.m_aArguments = CaptureOutputArguments(LoadLocalisedString(nResourceId), aArgs);
  } else if (!aArgs.empty()) {
    entry.m_strText = aArgs.front().AsText();
  }
  std::lock_guard lock(m_mutex);
  m_aGroups[static_cast<int16_t>(nGroup)].push_back(std::move(entry));
}

std::optional<std::string> COutputGroups::BuildText(int nGroup) {
  std::lock_guard lock(m_mutex);
  // Uses find, since the index operator would create the group just by asking for it.
  auto it = m_aGroups.find(static_cast<int16_t>(nGroup));
  if (it == m_aGroups.end()) return std::nullopt;
  std::string strText;
  for (COutputEntry& entry : it->second) strText += entry.Build();
  return strText;
}

bool COutputGroups::HasGroup(int nGroup) const {
  std::lock_guard lock(m_mutex);
  return m_aGroups.count(static_cast<int16_t>(nGroup)) != 0;
}

std::vector<COutputEntry> COutputGroups::Entries(int nGroup) const {
  std::lock_guard lock(m_mutex);
  auto it = m_aGroups.find(static_cast<int16_t>(nGroup));
  return it == m_aGroups.end() ? std::vector<COutputEntry>() : it->second;
}

COutputGroups& OutputGroups() {
  // Built on the first call; the language makes that safe when several threads arrive at once.
  static COutputGroups groups;
  return groups;
}

namespace {
std::mutex g_hookMutex;
std::function<void()> g_refreshHook;
}  // namespace

void SetRefreshOutputHook(std::function<void()> hook) {
  std::lock_guard lock(g_hookMutex);
  g_refreshHook = std::move(hook);
}

void RefreshOutput() {
  std::function<void()> hook;
  {
    // The hook is copied under the lock and called after its release, so a hook that sets another
    // hook does not deadlock on this non-recursive mutex.
    std::lock_guard lock(g_hookMutex);
    hook = g_refreshHook;
  }
  if (hook) hook();
}

}  // namespace mw
