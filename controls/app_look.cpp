/*
 * Turns look and style numbers into a usable choice and a choice into the colours of the whole
 * application. ResolveAppLook drops numbers it doesn't know in favour of the choice in force.
 * ApplyAppLook takes such a choice, gets its colours from LookPalette, which has MakePalette
 * derive a full palette from five of them, and sets the result on the application. No state is
 * kept here between calls, so the caller holds the current choice.
 */
#include "controls/app_look.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace mw {

// Works on its own copy of the current choice. An Office 2007 look with a style out of range still
// changes the look but keeps the former style; the other two looks leave the style untouched, so
// it is there again on return.
SAppLookChoice ResolveAppLook(int nAppLook, int nStyle2007, SAppLookChoice current) {
  switch (nAppLook) {
    case kLookOfficeXP:
    case kLookOffice2003:
      current.m_nLook = nAppLook;
      break;
    case kLookOffice2007:
      current.m_nLook = kLookOffice2007;
      if (nStyle2007 >= 0 && nStyle2007 < kStyle2007Count) current.m_nStyle2007 = nStyle2007;
      break;
    default:
      break;  // an unknown look keeps the one in force
  }
  return current;
}

bool NavBar2003AtStartup(int nAppLook, bool bOutlookBar2003) {
  return nAppLook >= 1 && nAppLook <= 3 && bOutlookBar2003;
}

namespace {

// The shades for edges follow from the button colour, so a new look needs only five colours.
QPalette MakePalette(QColor window, QColor base, QColor button, QColor highlight, QColor text) {
  QPalette pal;
  pal.setColor(QPalette::Window, window);
  pal.setColor(QPalette::Base, base);
  pal.setColor(QPalette::AlternateBase, window.lighter(105));
  pal.setColor(QPalette::Button, button);
  pal.setColor(QPalette::Highlight, highlight);
  pal.setColor(QPalette::HighlightedText, Qt::white);
  pal.setColor(QPalette::WindowText, text);
  pal.setColor(QPalette::Text, text);
  pal.setColor(QPalette::ButtonText, text);
  pal.setColor(QPalette::ToolTipBase, QColor(0xff, 0xff, 0xe1));
  pal.setColor(QPalette::ToolTipText, Qt::black);
  pal.setColor(QPalette::Light, button.lighter(130));
  pal.setColor(QPalette::Midlight, button.lighter(115));
  pal.setColor(QPalette::Mid, button.darker(130));
  pal.setColor(QPalette::Dark, button.darker(160));
  pal.setColor(QPalette::Shadow, button.darker(250));
  pal.setColor(QPalette::BrightText, Qt::white);
  // Disabled fields look greyed on every look: a base between window and
  // base, and text half-way to it.
  const QColor disabledBase =
      QColor((window.red() + base.red()) / 2, (window.green() + base.green()) / 2,
             (window.blue() + base.blue()) / 2);
  // Setting a role without a group, as above, writes the disabled group too, so these lines must
  // come after. With window 0x53 (83) and base 0xf4 (244) the disabled base is 163 and its text
  // about 95.
  pal.setColor(QPalette::Disabled, QPalette::Base, disabledBase);
  pal.setColor(QPalette::Disabled, QPalette::Button, button.darker(105));
  const QColor disabledText = disabledBase.darker(170);
  pal.setColor(QPalette::Disabled, QPalette::Text, disabledText);
  pal.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
  pal.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
  return pal;
}

}  // namespace

QPalette LookPalette(int nLook, int nStyle2007) {
  const QColor black(0x1e, 0x1e, 0x1e);
  switch (nLook) {
    case kLookOfficeXP:
      return MakePalette(QColor(0xec, 0xe9, 0xd8), Qt::white, QColor(0xe6, 0xe3, 0xd3),
                         QColor(0x31, 0x6a, 0xc5), black);
    case kLookOffice2003:
      return MakePalette(QColor(0xd6, 0xe5, 0xf7), Qt::white, QColor(0xc3, 0xda, 0xf9),
                         QColor(0x31, 0x6a, 0xc5), black);
    default:
      break;
  }
  // Reached for any look but the two above; an unknown style ends in the default, so a palette
  // always results.
  switch (nStyle2007) {
    case kStyleObsidianBlack:
      return MakePalette(QColor(0x53, 0x53, 0x53), QColor(0xf4, 0xf4, 0xf4),
                         QColor(0x6e, 0x6e, 0x6e), QColor(0xf0, 0x9a, 0x2a),
                         QColor(0xf0, 0xf0, 0xf0));
    case kStyleAqua:
      return MakePalette(QColor(0xd4, 0xe6, 0xe8), Qt::white, QColor(0xc0, 0xdd, 0xe0),
                         QColor(0x2c, 0x8c, 0x9a), black);
    case kStyleSilver:
      return MakePalette(QColor(0xe3, 0xe6, 0xeb), Qt::white, QColor(0xd5, 0xd9, 0xe0),
                         QColor(0x6b, 0x7d, 0x97), black);
    default:  // Luna blue
      return MakePalette(QColor(0xc4, 0xd8, 0xf0), Qt::white, QColor(0xd9, 0xe7, 0xf9),
                         QColor(0x3d, 0x79, 0xc8), black);
  }
}

void ApplyAppLook(QApplication& app, const SAppLookChoice& look) {
  // Fusion honours palettes fully; the looks differ in their colours.
  if (QStyle* pStyle = QStyleFactory::create(QStringLiteral("Fusion"))) {
    // The application takes ownership of the style. If Fusion can't be created, the present style
    // stays and only the colours change.
    app.setStyle(pStyle);
  }
  QPalette pal = LookPalette(look.m_nLook, look.m_nStyle2007);
  // This style's light text (0xf0) would vanish on its light base (0xf4). Only the Text role is
  // darkened, since labels and buttons sit on dark grey; the disabled group keeps its derived
  // text. A direct caller of LookPalette doesn't get this step.
  if (look.m_nLook == kLookOffice2007 && look.m_nStyle2007 == kStyleObsidianBlack) {
    // Dark frame, light working areas: keep texts in edit fields readable.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
      pal.setColor(group, QPalette::Text, QColor(0x1e, 0x1e, 0x1e));
    }
  }
  app.setPalette(pal);
}

}  // namespace mw
