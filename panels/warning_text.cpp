/*
 * Both functions look for the first marker in the warning: one separates the short text from the
 * link's words, the other drops the marker and all after it and puts the details there. They keep
 * no state.
 */
#include "panels/warning_text.h"

namespace mw {

SWarningText SplitWarningText(const std::string& strText) {
  SWarningText text;
  const size_t nMarker = strText.find(kWarningLinkMarker);
  if (nMarker == std::string::npos) {
    text.m_strBefore = strText;
    return text;
  }
  text.m_strBefore = strText.substr(0, nMarker);
  // The line break before the marker ("\n" or "\r\n").
  while (!text.m_strBefore.empty() &&
         (text.m_strBefore.back() == '\n' || text.m_strBefore.back() == '\r')) {
    text.m_strBefore.pop_back();
  }
  // A single space after the marker is dropped too: "Risk\r\nHYPERLINK more" gives "Risk" and
  // "more". A marker at the very end gives an empty link.
  size_t nLink = nMarker + std::char_traits<char>::length(kWarningLinkMarker);
  if (nLink < strText.size() && strText[nLink] == ' ') ++nLink;
  text.m_strLink = strText.substr(nLink);
  return text;
}

std::string WarningTextWithDetails(const std::string& strText, const std::string& strDetails) {
  const size_t nMarker = strText.find(kWarningLinkMarker);
  std::string strBefore = nMarker == std::string::npos ? strText : strText.substr(0, nMarker);
  if (!strBefore.empty()) strBefore.pop_back();
  // A "\r\n" break loses both characters, not only the line feed.
  if (!strBefore.empty() && strBefore.back() == '\r') strBefore.pop_back();
  return strBefore + "\r\n" + strDetails + "\r\n";
}

}  // namespace mw
