#pragma once
// The texts of the robustness warning without any widget. The warning text
// ends with a line that starts with the marker word "HYPERLINK": the marker
// is never shown, the words after it act as the link to the details.
#include <string>

namespace mw {

inline constexpr const char* kWarningLinkMarker = "HYPERLINK";

struct SWarningText {
  std::string m_strBefore;  // the short warning, without the line break before the marker
  std::string m_strLink;    // the words after "HYPERLINK " (empty without a marker)
};
// Splits the warning text at the marker; without one the whole text is the
// short warning.
SWarningText SplitWarningText(const std::string& strText);

// The text once the details are shown: the text before the marker without
// its last character (the line break), "\r\n", the details, "\r\n".
std::string WarningTextWithDetails(const std::string& strText, const std::string& strDetails);

}  // namespace mw
