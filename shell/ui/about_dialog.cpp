#include "shell/ui/about_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "panels/ui_text.h"
#include "shell/ui/meshwright_app.h"

namespace mw {

CAboutDialog::CAboutDialog(QWidget* pParent) : QDialog(pParent) {
  setObjectName(QStringLiteral("CAboutDialog"));
  setWindowTitle(LocalisedText("IDS_APP_ABOUT"));
  auto* pLayout = new QVBoxLayout(this);
  auto* pRow = new QHBoxLayout();
  auto* pIcon = new QLabel(this);
  pIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
  pRow->addWidget(pIcon, 0, Qt::AlignTop);
  auto* pTexts = new QVBoxLayout();
  m_pVersion = new QLabel(QStringLiteral("Meshwright Version ") + CMeshwrightApp::VersionText(), this);
  m_pVersion->setObjectName(QStringLiteral("ctl1112"));
  m_pRights = new QLabel(LocalisedText("IDS_ALL_RIGHTS"), this);
  m_pRights->setObjectName(QStringLiteral("ctl1113"));
  m_pRights->setWordWrap(true);
  // The rights notice stands out as a sunken, lighter panel.
  m_pRights->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  m_pRights->setMargin(6);
  m_pRights->setAutoFillBackground(true);
  m_pRights->setBackgroundRole(QPalette::Base);
  m_pRights->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  pTexts->addWidget(m_pVersion);
  pTexts->addSpacing(8);
  pTexts->addWidget(m_pRights);
  pTexts->addStretch(1);
  pRow->addLayout(pTexts, 1);
  pLayout->addLayout(pRow);
  auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  pButtons->button(QDialogButtonBox::Ok)->setText(LocalisedText("IDS_BTN_OK"));
  connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  pLayout->addWidget(pButtons);
  // 351 x 154 dialog units at the dialog font is about this size.
  resize(530, 230);
}

}  // namespace mw
