/*
 * Formats a score for display, leaving a missing one (NaN) blank.
 */
#include "panels/ui_text.h"

#include <QLocale>
#include <cmath>

namespace mw {

QString ScoreText(double dScore) {
  if (std::isnan(dScore)) return QString();
  return QLocale::system().toString(dScore, 'f', 2);
}

}  // namespace mw
