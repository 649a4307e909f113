/*
 * Builds the whole About box in one constructor, from top to bottom: icon and texts, library
 * table, map attribution, OK button. The texts are looked up once while the box is being built, so
 * an open box does not follow later changes of language or map source. The widgets a caller may
 * want to inspect are kept in members, and the header hands them out through plain getters. Two
 * steps depend on everything before them: the accessible names are filled in once all labels
 * exist, and the final size is taken from the finished layout.
 */
#include "shell/ui/about_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "map/ui/map_settings.h"
#include "panels/ui_text.h"
#include "shell/third_party.h"
#include "shell/ui/meshwright_app.h"

namespace mw {

CAboutDialog::CAboutDialog(QWidget* pParent) : QDialog(pParent) {
  setObjectName(QStringLiteral("CAboutDialog"));
  setWindowTitle(LocalisedText("IDS_APP_ABOUT"));
  auto* pLayout = new QVBoxLayout(this);
  // This row and the text column below start without a parent; addLayout hands each to its outer
  // layout, which then owns it.
  auto* pRow = new QHBoxLayout();
  auto* pIcon = new QLabel(this);
  pIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
  // The icon has no text, so it needs a name of its own; the loop at the end would have nothing to
  // give it.
  pIcon->setAccessibleName(LocalisedText("IDS_APP_ABOUT"));
  pRow->addWidget(pIcon, 0, Qt::AlignTop);
  auto* pTexts = new QVBoxLayout();
  m_pVersion =
      new QLabel(QStringLiteral("Meshwright Version ") + CMeshwrightApp::VersionText(), this);
  m_pVersion->setObjectName(QStringLiteral("ctl1112"));
  m_pRights = new QLabel(LocalisedText("IDS_ALL_RIGHTS"), this);
  m_pRights->setObjectName(QStringLiteral("ctl1113"));
  m_pRights->setWordWrap(true);
  // The rights notice stands out as a sunken, lighter panel.
  m_pRights->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  m_pRights->setMargin(6);
  // A label does not paint its own background by default; without this the Base role set next
  // would not show.
  m_pRights->setAutoFillBackground(true);
  m_pRights->setBackgroundRole(QPalette::Base);
  // Fixed in height, so spare height in the box goes elsewhere and the panel stays as tall as its
  // text.
  m_pRights->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  m_pLicence = new QLabel(LocalisedText("IDS_ABOUT_LICENCE"), this);
  m_pLicence->setObjectName(QStringLiteral("aboutLicence"));
  m_pLicence->setWordWrap(true);
  pTexts->addWidget(m_pVersion);
  pTexts->addSpacing(8);
  pTexts->addWidget(m_pRights);
  pTexts->addWidget(m_pLicence);
  pRow->addLayout(pTexts, 1);
  pLayout->addLayout(pRow);

  // The libraries: the same list as the licence document.
  auto* pLibrariesLabel = new QLabel(LocalisedText("IDS_ABOUT_LIBRARIES"), this);
  pLayout->addWidget(pLibrariesLabel);
  m_pLibraries = new QTableWidget(this);
  m_pLibraries->setObjectName(QStringLiteral("aboutLibraries"));
  m_pLibraries->setAccessibleName(pLibrariesLabel->text());
  // The buddy link sends a shortcut in the label's text, if it has one, to the table.
  pLibrariesLabel->setBuddy(m_pLibraries);
  m_pLibraries->setColumnCount(3);
  m_pLibraries->setHorizontalHeaderLabels({LocalisedText("IDS_ABOUT_COL_LIBRARY"),
                                           LocalisedText("IDS_ABOUT_COL_VERSION"),
                                           LocalisedText("IDS_ABOUT_COL_LICENCE")});
  m_pLibraries->verticalHeader()->hide();
  m_pLibraries->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_pLibraries->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Without wrapping, a long licence expression stays on one line and the rows stay low.
  m_pLibraries->setWordWrap(false);
  for (const SThirdPartyComponent& c : ThirdPartyComponents()) {
    if (c.strVersion.empty()) continue;  // not part of this build
    // The row count before the insertion is the index of the new row, so skipped components leave
    // no gaps.
    const int nRow = m_pLibraries->rowCount();
    m_pLibraries->insertRow(nRow);
    auto* pName = new QTableWidgetItem(ToQ(c.strName));
    pName->setToolTip(ToQ(c.strCopyright));
    m_pLibraries->setItem(nRow, 0, pName);
    m_pLibraries->setItem(nRow, 1, new QTableWidgetItem(ToQ(c.strVersion)));
    auto* pLicence = new QTableWidgetItem(ToQ(c.strLicence));
    pLicence->setToolTip(ToQ(c.strLicenceName));
    m_pLibraries->setItem(nRow, 2, pLicence);
  }
  // The first two columns follow their contents and the last one takes the remaining width.
  m_pLibraries->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  m_pLibraries->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  m_pLibraries->horizontalHeader()->setStretchLastSection(true);
  // Rows as high as their text, and room for all of them.
  m_pLibraries->resizeRowsToContents();
  // The frame counts twice, for the top and bottom edges. With a header of 24, a frame of 1 and
  // ten rows of 30, the sum is 24 + 2 + 300 = 326.
  int nHeight =
      m_pLibraries->horizontalHeader()->sizeHint().height() + 2 * m_pLibraries->frameWidth();
  for (int nRow = 0; nRow < m_pLibraries->rowCount(); ++nRow)
    nHeight += m_pLibraries->rowHeight(nRow);
  // Capped at 420 so a long list cannot force a very tall box; a sum of 476 gives 420, and the
  // table scrolls.
  m_pLibraries->setMinimumHeight(std::min(nHeight, 420));
  pLayout->addWidget(m_pLibraries, 1);

  // Whose map the planner looks at: the attribution of the source in use.
  const QString strAttribution =
      MapPageConfig(LoadMapServiceSettings()).value(QStringLiteral("attribution")).toString();
  m_pMapData = new QLabel(LocalisedFormat("IDS_ABOUT_MAPDATA", FromQ(strAttribution)), this);
  m_pMapData->setObjectName(QStringLiteral("aboutMapData"));
  // Plain text, so any markup in the attribution is shown as characters and not interpreted.
  m_pMapData->setTextFormat(Qt::PlainText);
  m_pMapData->setWordWrap(true);
  pLayout->addWidget(m_pMapData);

  auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  pButtons->button(QDialogButtonBox::Ok)->setText(LocalisedText("IDS_BTN_OK"));
  connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  pLayout->addWidget(pButtons);
  // Labels without an accessible name get their visible text; this must come after the last label
  // is created.
  for (QLabel* pLabel : findChildren<QLabel*>()) {
    if (pLabel->accessibleName().isEmpty()) pLabel->setAccessibleName(pLabel->text());
  }
  // The height hint is complete only now that every widget is in the layout.
  resize(600, sizeHint().height());
}

}  // namespace mw
