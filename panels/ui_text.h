#pragma once
// Texts of the user interface as Qt strings (never written in code): the
// localised lookup and the string bridge of the Qt floors, and what only the
// panels need on top.
#include <QString>

#include "text/qt/localised_text.h"  // LocalisedText, LocalisedFormat, ToQ, FromQ

namespace mw {

// A score in the planner's number format (the system locale: digit
// grouping and decimal mark), two decimals; empty for NaN.
QString ScoreText(double dScore);

// Object name of a control: "ctl" and the control's dialog id, by which
// tests and the guide's picture tool find it.
inline QString ControlName(int nControl) {
  return QStringLiteral("ctl%1").arg(nControl);
}

}  // namespace mw
