/*
 * Looks texts up in the string store by key or resource number and converts them to QString.
 */
#include "text/qt/localised_text.h"

namespace mw {

QString LocalisedText(const char* pszKey) {
  return ToQ(LoadLocalisedString(std::string(pszKey)));
}
QString LocalisedText(const std::string& strKey) {
  return ToQ(LoadLocalisedString(strKey));
}
QString LocalisedText(int nResourceId) {
  return ToQ(LoadLocalisedString(nResourceId));
}

}  // namespace mw
