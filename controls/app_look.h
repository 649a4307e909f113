#pragma once
// The application looks ("AppLook" 0 Office XP, 1 Office 2003, 2 Office 2007
// with the colour styles of "Style2007") as Qt styles and palettes.
#include <QPalette>

class QApplication;

namespace mw {

enum EAppLook : int { kLookOfficeXP = 0, kLookOffice2003 = 1, kLookOffice2007 = 2 };
// Colour styles of the Office 2007 look, in list order.
enum EStyle2007 : int {
  kStyleLunaBlue = 0,
  kStyleObsidianBlack = 1,
  kStyleAqua = 2,
  kStyleSilver = 3
};
inline constexpr int kStyle2007Count = 4;

// The look actually in force after start-up's rule: 0 and 1 select their
// look, 2 the Office 2007 look; any other value keeps the look in force
// (nCurrentLook). The colour style changes only for look 2 and a value
// 0..3; otherwise nCurrentStyle stays.
struct SAppLookChoice {
  int m_nLook = kLookOffice2007;
  int m_nStyle2007 = kStyleObsidianBlack;
};
SAppLookChoice ResolveAppLook(int nAppLook, int nStyle2007, SAppLookChoice current);

// Whether the navigation bar takes the 2003 look at start-up: AppLook 1, 2
// or 3 together with "OutlookBar2003".
bool NavBar2003AtStartup(int nAppLook, bool bOutlookBar2003);

// The palette of a look (and colour style for the 2007 look).
QPalette LookPalette(int nLook, int nStyle2007);
// Sets the style and palette of the look on the application.
void ApplyAppLook(QApplication& app, const SAppLookChoice& look);

}  // namespace mw
