/*
 * Gives a line edit a context menu of copy, cut and paste. Each request builds a new menu, whose
 * entries are enabled from the selection, the read-only state and the clipboard at that moment and
 * then act through the field's own slots.
 */
#include "panels/edit_field_menu.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>

#include "panels/ui_text.h"

namespace mw {

QString EditMenuCaption(const std::string& strMenuText) {
  std::string str = strMenuText;
  if (const size_t nAmp = str.find('&'); nAmp != std::string::npos) str.erase(nAmp, 1);
  // Looks for a backslash followed by the letter t, not a tab character, and drops the shortcut
  // text from there on.
  if (const size_t nTab = str.find("\\t"); nTab != std::string::npos) str.erase(nTab);
  return ToQ(str);
}

QMenu* CreateEditFieldMenu(QLineEdit* pEdit, QWidget* pParent) {
  auto* pMenu = new QMenu(pParent);
  const bool bSelection = pEdit->hasSelectedText();
  const bool bWritable = !pEdit->isReadOnly();
  const QClipboard* pClip = QApplication::clipboard();
  const bool bClipText = pClip != nullptr && !pClip->text().isEmpty();
  pMenu->addSeparator();
  QAction* pCopy = pMenu->addAction(EditMenuCaption(LoadLocalisedString(std::string("EDIT_COPY"))));
  QAction* pCut = pMenu->addAction(EditMenuCaption(LoadLocalisedString(std::string("EDIT_CUT"))));
  QAction* pPaste =
      pMenu->addAction(EditMenuCaption(LoadLocalisedString(std::string("EDIT_PASTE"))));
  pMenu->addSeparator();
  pCopy->setObjectName(QStringLiteral("copy"));
  pCut->setObjectName(QStringLiteral("cut"));
  pPaste->setObjectName(QStringLiteral("paste"));
  pCopy->setEnabled(bSelection);
  // Cutting changes the field, so it needs a writable one; copying works in a read-only field too.
  pCut->setEnabled(bSelection && bWritable);
  pPaste->setEnabled(bClipText && bWritable);
  QObject::connect(pCopy, &QAction::triggered, pEdit, &QLineEdit::copy);
  // Cut and paste count as typing: the field's handlers see textEdited.
  QObject::connect(pCut, &QAction::triggered, pEdit, &QLineEdit::cut);
  QObject::connect(pPaste, &QAction::triggered, pEdit, &QLineEdit::paste);
  return pMenu;
}

void InstallEditFieldMenu(QLineEdit* pEdit) {
  pEdit->setContextMenuPolicy(Qt::CustomContextMenu);
  // With pEdit as context object the connection ends with the field, so the captured pointer is
  // not used afterwards.
  QObject::connect(pEdit, &QWidget::customContextMenuRequested, pEdit, [pEdit](const QPoint& pos) {
    QMenu* pMenu = CreateEditFieldMenu(pEdit, pEdit);
    // popup() returns at once, so the menu must outlive this call; without the attribute, closed
    // menus would pile up as children of the field.
    pMenu->setAttribute(Qt::WA_DeleteOnClose);
    pMenu->popup(pEdit->mapToGlobal(pos));
  });
}

}  // namespace mw
