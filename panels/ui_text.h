#pragma once
// Texts of the user interface as Qt strings, fetched through the string
// store in the current language (never written in code).
#include <QString>
#include <string>

#include "text/qt/qstring_utf8.h"  // ToQ, FromQ

namespace mw {

// LoadLocalisedString of a key or a string resource number, as QString.
QString LocalisedText(const char* pszKey);
// A score in the planner's number format (the system locale: digit
// grouping and decimal mark), two decimals; empty for NaN.
QString ScoreText(double dScore);
QString LocalisedText(const std::string& strKey);
QString LocalisedText(int nResourceId);
// The same with the store's printf-style arguments.
template <class... Args>
QString LocalisedFormat(const char* pszKey, Args&&... args);

// Object name of a control: "ctl" and the control's dialog id, by which
// tests and the guide's picture tool find it.
inline QString ControlName(int nControl) {
  return QStringLiteral("ctl%1").arg(nControl);
}

}  // namespace mw

#include "text/string_store.h"

namespace mw {
template <class... Args>
QString LocalisedFormat(const char* pszKey, Args&&... args) {
  return ToQ(FormatLocalised(pszKey, std::forward<Args>(args)...));
}
}  // namespace mw
