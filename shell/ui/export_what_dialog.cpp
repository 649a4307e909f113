/*
 * Asks whether an export writes the nodes, the links or both. The constructor builds three radio
 * buttons above OK and Cancel, and Choice() reads them. It does so whether the dialog was accepted
 * or not, so the caller has to look at the dialog's result first.
 */
#include "shell/ui/export_what_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "panels/ui_text.h"

namespace mw {

namespace {

// A radio button named for assistive technology by its caption.
QRadioButton* ChoiceButton(const char* pszKey, QWidget* pParent) {
  auto* p = new QRadioButton(LocalisedText(pszKey), pParent);
  p->setAccessibleName(p->text());
  return p;
}

}  // namespace

CExportWhatDialog::CExportWhatDialog(QWidget* pParent) : QDialog(pParent) {
  setWindowTitle(LocalisedText("IDS_EXPORT_TITLE"));
  auto* pLayout = new QVBoxLayout(this);
  auto* pLabel = new QLabel(LocalisedText("IDS_EXPORT_WHAT"), this);
  pLayout->addWidget(pLabel);
  m_pNodes = ChoiceButton("IDS_EXPORT_WHAT_NODES", this);
  m_pLinks = ChoiceButton("IDS_EXPORT_WHAT_LINKS", this);
  m_pBoth = ChoiceButton("IDS_EXPORT_WHAT_ALL", this);
  // The three buttons share one parent, so Qt makes them exclusive without a button group.
  m_pBoth->setChecked(true);
  for (QRadioButton* p : {m_pNodes, m_pLinks, m_pBoth}) pLayout->addWidget(p);
  auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  m_pOk = pButtons->button(QDialogButtonBox::Ok);
  m_pCancel = pButtons->button(QDialogButtonBox::Cancel);
  m_pOk->setText(LocalisedText("IDS_BTN_OK"));
  m_pCancel->setText(LocalisedText("IDS_BTN_CANCEL"));
  // Copied after the captions are set, because the accessible names take over the localised text.
  m_pOk->setAccessibleName(m_pOk->text());
  m_pCancel->setAccessibleName(m_pCancel->text());
  pLayout->addWidget(pButtons);
  connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

EExportWhat CExportWhatDialog::Choice() const {
  if (m_pNodes->isChecked()) return EExportWhat::kNodes;
  if (m_pLinks->isChecked()) return EExportWhat::kLinks;
  // Also the answer if no button were checked.
  return EExportWhat::kAll;
}

}  // namespace mw
