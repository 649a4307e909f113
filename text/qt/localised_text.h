#pragma once
// Texts of the user interface as Qt strings, fetched through the string
// store in the current language (never written in code), for every library
// that shows or prints them: the panels, the map view, the report.
#include <QString>
#include <string>
#include <utility>

#include "text/qt/qstring_utf8.h"
#include "text/string_store.h"

namespace mw {

// LoadLocalisedString of a key or a string resource number, as QString.
QString LocalisedText(const char* pszKey);
QString LocalisedText(const std::string& strKey);
QString LocalisedText(int nResourceId);

// The same with the store's printf-style arguments.
template <class... Args>
QString LocalisedFormat(const char* pszKey, Args&&... args) {
  return ToQ(FormatLocalised(pszKey, std::forward<Args>(args)...));
}

}  // namespace mw
