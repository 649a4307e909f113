#include "panels/ui_text.h"

#include <QLocale>
#include <cmath>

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

QString ScoreText(double dScore) {
  if (std::isnan(dScore)) return QString();
  return QLocale::system().toString(dScore, 'f', 2);
}

}  // namespace mw
