/*
 * Lets the user pick an application look and carries the choice both to the running application
 * and to the settings. The constructor creates the widgets, connects them, loads the stored values
 * into them and then calls Apply, so opening the dialog already sets the look and writes the
 * settings. After that the widgets hold the pending choice: Look reads it from the radio buttons,
 * UpdateEnabled greys out what does not fit it, and Apply passes it on. Cancel closes without
 * calling Apply and restores nothing. The settings object is held by reference and must outlive
 * the dialog.
 */
#include "shell/ui/app_look_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QVBoxLayout>

#include "controls/app_look.h"
#include "panels/ui_text.h"

namespace mw {

namespace {
// Puts a value name into the group the dialog's settings share: "AppLook" becomes "Main Frame
// Settings/AppLook".
QString Key(const char* pszValue) {
  return QStringLiteral("Main Frame Settings/") + QLatin1String(pszValue);
}
}  // namespace

CAppLookDialog::CAppLookDialog(QSettings& settings, QWidget* pParent)
    : QDialog(pParent), m_settings(settings) {
  setObjectName(QStringLiteral("CAppLookDialog"));
  setWindowTitle(LocalisedText("IDS_APP_LOOK"));
  auto* pLayout = new QVBoxLayout(this);
  auto* pHint = new QLabel(LocalisedText("IDS_APPLOOKTIP"), this);
  pHint->setWordWrap(true);
  pLayout->addWidget(pHint);
  // The three radio buttons share this dialog as parent, which makes them mutually exclusive
  // without a button group.
  m_pXP = new QRadioButton(QStringLiteral("Office XP"), this);
  m_pXP->setObjectName(QStringLiteral("ctl1012"));
  m_p2003 = new QRadioButton(QStringLiteral("Office 2003"), this);
  m_p2003->setObjectName(QStringLiteral("ctl1013"));
  m_p2007 = new QRadioButton(QStringLiteral("Office 2007"), this);
  m_p2007->setObjectName(QStringLiteral("ctl1014"));
  m_pStyle = new QComboBox(this);
  m_pStyle->setObjectName(QStringLiteral("ctl1033"));
  m_pStyle->addItems({QStringLiteral("Luna - blue"), QStringLiteral("Obsidian - black"),
                      QStringLiteral("Aqua"), QStringLiteral("Silver")});
  m_pNavBar2003 = new QCheckBox(QStringLiteral("OutlookBar Office 2003-style"), this);
  m_pNavBar2003->setObjectName(QStringLiteral("ctl1044"));
  for (QWidget* p :
       std::initializer_list<QWidget*>{m_pXP, m_p2003, m_p2007, m_pStyle, m_pNavBar2003}) {
    pLayout->addWidget(p);
  }
  auto* pButtons = new QDialogButtonBox(this);
  QPushButton* pOk = pButtons->addButton(QDialogButtonBox::Ok);
  m_pCancel = pButtons->addButton(QDialogButtonBox::Cancel);
  m_pApply = pButtons->addButton(QDialogButtonBox::Apply);
  pOk->setText(LocalisedText("IDS_BTN_OK"));
  m_pCancel->setText(LocalisedText("IDS_BTN_CANCEL"));
  m_pApply->setText(LocalisedText("IDS_BTN_APPLY"));
  pLayout->addWidget(pButtons);
  connect(pOk, &QPushButton::clicked, this, [this] {
    Apply();
    accept();
  });
  connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(m_pApply, &QPushButton::clicked, this, [this] {
    Apply();
    // Applied changes are not undone by closing.
    m_pCancel->setText(QStringLiteral("Close"));
  });
  // Connected after all widgets exist, because UpdateEnabled uses the style list and the check
  // box. One change of look can toggle two buttons and run it twice, which is harmless as it just
  // derives the state again.
  for (QRadioButton* p : {m_pXP, m_p2003, m_p2007})
    connect(p, &QRadioButton::toggled, this, [this] { UpdateEnabled(); });

  const int nLook = m_settings.value(Key("AppLook"), kLookOffice2007).toInt();
  SetLook(nLook);
  // Clamping keeps a damaged setting from leaving the list without a selection; a stored -2
  // becomes 0. The list above must have kStyle2007Count entries in the order of the style numbers.
  m_pStyle->setCurrentIndex(
      std::clamp(m_settings.value(Key("Style2007"), 0).toInt(), 0, kStyle2007Count - 1));
  // With nothing stored, the box starts ticked for the 2007 look and clear for the other two.
  m_pNavBar2003->setChecked(
      m_settings.value(Key("OutlookBar2003"), nLook == kLookOffice2007).toBool());
  // No widget shows this value; it is kept so that Apply can write it back unchanged.
  m_bShowAtStartup = m_settings.value(Key("ShowAppLookAtStartup"), 1).toBool();
  UpdateEnabled();
  Apply();
}

// Anything but a checked XP or 2003 button counts as 2007, including the state before a button has
// been checked.
int CAppLookDialog::Look() const {
  if (m_pXP->isChecked()) return kLookOfficeXP;
  if (m_p2003->isChecked()) return kLookOffice2003;
  return kLookOffice2007;
}

// An unknown number selects 2007. This changes just the widgets; the look takes effect with Apply.
void CAppLookDialog::SetLook(int nLook) {
  (nLook == kLookOfficeXP ? m_pXP : nLook == kLookOffice2003 ? m_p2003 : m_p2007)->setChecked(true);
  // Checking a button that is already checked emits no toggled signal, so the update is called
  // directly as well.
  UpdateEnabled();
}

// XP disables both controls, 2003 leaves the check box usable, and 2007 enables both. Disabled
// controls keep their values, and Apply still stores them.
void CAppLookDialog::UpdateEnabled() {
  const int nLook = Look();
  m_pStyle->setEnabled(nLook == kLookOffice2007);
  m_pNavBar2003->setEnabled(nLook == kLookOffice2003 || nLook == kLookOffice2007);
}

void CAppLookDialog::Apply() {
  const int nLook = Look();
  SAppLookChoice choice;
  choice.m_nLook = nLook;
  choice.m_nStyle2007 = m_pStyle->currentIndex();
  // Without a QApplication the look is not applied, but the choice is still saved.
  if (auto* pApp = qobject_cast<QApplication*>(QCoreApplication::instance()))
    ApplyAppLook(*pApp, choice);
  m_settings.setValue(Key("AppLook"), nLook);
  m_settings.setValue(Key("Style2007"), m_pStyle->currentIndex());
  m_settings.setValue(Key("ShowAppLookAtStartup"), m_bShowAtStartup ? 1 : 0);
  m_settings.setValue(Key("OutlookBar2003"), m_pNavBar2003->isChecked() ? 1 : 0);
  // Emitted after the settings are written, so a slot that reads them finds the new values. It is
  // sent on each Apply, even if nothing changed.
  emit NavBar2003Changed(nLook == kLookOffice2007 && m_pNavBar2003->isChecked());
}

}  // namespace mw
