#pragma once
// The context menu of the edit fields of the panels and the metadata form:
// separator, Copy, Cut, Paste, separator, captioned from the Edit menu's
// texts.
#include <QString>
#include <string>

class QLineEdit;
class QMenu;
class QWidget;

namespace mw {

// A menu text made fit for a context menu: the first "&" removed and
// everything from the two-character sequence "\t" (backslash, t) on cut off.
QString EditMenuCaption(const std::string& strMenuText);

// The menu for the field, with the enabled states of the moment: Copy needs
// a selection; Cut a selection and a writable field; Paste text on the
// clipboard and a writable field. The caller owns the menu.
QMenu* CreateEditFieldMenu(QLineEdit* pEdit, QWidget* pParent);

// Replaces the field's own context menu with that menu.
void InstallEditFieldMenu(QLineEdit* pEdit);

}  // namespace mw
