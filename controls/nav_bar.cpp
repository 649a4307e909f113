/*
 * Builds a bar that shows one page at a time, with a bold caption above it and a column of
 * checkable buttons below. The category vector ties each page to its button, and a category's
 * index is its position there, so removing one shifts those behind it. Clicks and program calls
 * both go through SetActiveCategory, which switches the stack, refreshes buttons and caption, and
 * then emits the change signal. The buttons hold the titles, from which the caption is filled.
 */
#include "controls/nav_bar.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace mw {

namespace {
// The lowest the pages may get before the bar stops shrinking (pixels).
constexpr int kMinPageHeight = 160;

// The pages scroll upright when the bar is lower than the tallest page
// needs (a small screen), never sideways: the bar keeps the width of its
// widest page, with room for the scroll bar.
class CPageScroller : public QScrollArea {
 public:
  explicit CPageScroller(QWidget* pParent) : QScrollArea(pParent) {
    setObjectName(QStringLiteral("navPages"));
    setFrameShape(QFrame::NoFrame);
    // Lets the pages follow the width and height of the viewport instead of keeping their own
    // size.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }
  // Adds the scroll bar's width even while it is hidden, so its appearance doesn't cover the
  // pages: pages at least 200 wide and a bar of 16 give 216 x 160.
  QSize minimumSizeHint() const override {
    const QWidget* pPages = widget();
    const int nPages = pPages != nullptr ? pPages->minimumSizeHint().width() : 0;
    return {nPages + verticalScrollBar()->sizeHint().width(), kMinPageHeight};
  }
  // Without pages the size is invalid (-1, -1), so the width falls back to the minimum and the
  // height stays -1.
  QSize sizeHint() const override {
    const QWidget* pPages = widget();
    const QSize pages = pPages != nullptr ? pPages->sizeHint() : QSize();
    return {std::max(pages.width(), minimumSizeHint().width()), pages.height()};
  }
};
}  // namespace

CMyOutlookBar::CMyOutlookBar(QWidget* pParent) : QWidget(pParent) {
  setObjectName(QStringLiteral("Shortcuts"));
  setWindowTitle(QStringLiteral("Shortcuts"));
  auto* pLayout = new QVBoxLayout(this);
  pLayout->setContentsMargins(0, 0, 0, 0);
  pLayout->setSpacing(0);
  m_pCaption = new QLabel(this);
  // The style sheets in ApplyLook select the caption by this name.
  m_pCaption->setObjectName(QStringLiteral("navCaption"));
  m_pCaption->setMargin(4);
  QFont font = m_pCaption->font();
  font.setBold(true);
  m_pCaption->setFont(font);
  auto* pScroller = new CPageScroller(this);
  m_pStack = new QStackedWidget(pScroller);
  pScroller->setWidget(m_pStack);
  pLayout->addWidget(m_pCaption);
  // The stretch of 1 gives spare height to the pages; the buttons keep their fixed height.
  pLayout->addWidget(pScroller, 1);
  m_pButtonLayout = new QVBoxLayout();
  m_pButtonLayout->setSpacing(1);
  pLayout->addLayout(m_pButtonLayout);
  ApplyLook();
}

int CMyOutlookBar::AddCategory(QWidget* pPage, const QString& strTitle, const QString& strToolTip) {
  auto* pButton = new QToolButton(this);
  pButton->setCheckable(true);
  pButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
  pButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  pButton->setMinimumHeight(28);
  m_pStack->addWidget(pPage);
  m_pButtonLayout->addWidget(pButton);
  // Must come before SetCategoryText, which ignores an index outside the vector.
  m_aCategories.push_back({pPage, pButton});
  const int nIndex = CategoryCount() - 1;
  SetCategoryText(nIndex, strTitle, strToolTip);
  // Captures the page, not the index, because RemoveCategory shifts the indices of later
  // categories.
  connect(pButton, &QToolButton::clicked, this,
          [this, pPage] { SetActiveCategory(IndexOf(pPage)); });
  ApplyLook();
  // The first category becomes active at once and emits ActiveCategoryChanged(0, -1).
  if (m_nActive < 0) {
    SetActiveCategory(nIndex);
  } else {
    UpdateButtons();
  }
  return nIndex;
}

QWidget* CMyOutlookBar::RemoveCategory(QWidget* pPage) {
  const int nIndex = IndexOf(pPage);
  if (nIndex < 0) return nullptr;
  // A copy, since the erase below would invalidate a reference.
  const SCategory cat = m_aCategories[static_cast<size_t>(nIndex)];
  m_aCategories.erase(m_aCategories.begin() + nIndex);
  m_pStack->removeWidget(pPage);
  // Taking a page out of the stack leaves it a child of the stack; clearing the parent hands
  // ownership to the caller.
  pPage->setParent(nullptr);
  delete cat.m_pButton;
  const int nPrevious = m_nActive;
  if (m_nActive == nIndex) {
    // Reset first, or SetActiveCategory(0) would see no change when category 0 was the one
    // removed. Listeners therefore get -1 as the previous index.
    m_nActive = -1;
    if (!m_aCategories.empty()) SetActiveCategory(0);
  } else if (m_nActive > nIndex) {
    // The same page stays active under a lower index, so no signal is sent: with 3 active,
    // removing 1 leaves 2.
    --m_nActive;
    UpdateButtons();
  }
  (void)nPrevious;
  return pPage;
}

// Compares pointers; an unknown page gives -1, which the index-taking methods reject.
int CMyOutlookBar::IndexOf(const QWidget* pPage) const {
  for (size_t i = 0; i < m_aCategories.size(); ++i) {
    if (m_aCategories[i].m_pPage == pPage) return static_cast<int>(i);
  }
  return -1;
}

QWidget* CMyOutlookBar::Page(int nIndex) const {
  if (nIndex < 0 || nIndex >= CategoryCount()) return nullptr;
  return m_aCategories[static_cast<size_t>(nIndex)].m_pPage;
}

QString CMyOutlookBar::CategoryTitle(int nIndex) const {
  if (nIndex < 0 || nIndex >= CategoryCount()) return {};
  return m_aCategories[static_cast<size_t>(nIndex)].m_pButton->text();
}

void CMyOutlookBar::SetCategoryText(int nIndex, const QString& strTitle,
                                    const QString& strToolTip) {
  if (nIndex < 0 || nIndex >= CategoryCount()) return;
  QToolButton* pButton = m_aCategories[static_cast<size_t>(nIndex)].m_pButton;
  // A literal '&' in a title is text, not a mnemonic.
  QString strShown = strTitle;
  // "R&D" is stored as "R&&D" on the button; UpdateButtons turns it back for the caption.
  strShown.replace(QLatin1Char('&'), QStringLiteral("&&"));
  pButton->setText(strShown);
  // Screen readers and scripted checks find a category by its title.
  pButton->setAccessibleName(strTitle);
  pButton->setToolTip(strToolTip);
  if (nIndex == m_nActive) m_pCaption->setText(strTitle);
}

void CMyOutlookBar::SetCategoryVisible(int nIndex, bool bVisible) {
  if (nIndex < 0 || nIndex >= CategoryCount()) return;
  m_aCategories[static_cast<size_t>(nIndex)].m_pButton->setVisible(bVisible);
}

bool CMyOutlookBar::IsCategoryVisible(int nIndex) const {
  if (nIndex < 0 || nIndex >= CategoryCount()) return false;
  // Tests the button's own hidden flag; isVisible() would also be false while the window is not
  // shown.
  return !m_aCategories[static_cast<size_t>(nIndex)].m_pButton->isHidden();
}

void CMyOutlookBar::SetActiveCategory(int nIndex) {
  if (nIndex < 0 || nIndex >= CategoryCount() || nIndex == m_nActive) {
    // A click on the active button has already unchecked it, so the check mark is restored here.
    UpdateButtons();
    return;
  }
  const int nPrevious = m_nActive;
  // Set before the signal, so that a slot calling ActiveCategory() reads the new index.
  m_nActive = nIndex;
  m_pStack->setCurrentWidget(m_aCategories[static_cast<size_t>(nIndex)].m_pPage);
  UpdateButtons();
  emit ActiveCategoryChanged(nIndex, nPrevious);
}

void CMyOutlookBar::UpdateButtons() {
  for (size_t i = 0; i < m_aCategories.size(); ++i) {
    m_aCategories[i].m_pButton->setChecked(static_cast<int>(i) == m_nActive);
  }
  if (m_nActive >= 0) {
    QString strTitle = m_aCategories[static_cast<size_t>(m_nActive)].m_pButton->text();
    strTitle.replace(QStringLiteral("&&"), QStringLiteral("&"));
    m_pCaption->setText(strTitle);
  } else {
    m_pCaption->clear();
  }
}

void CMyOutlookBar::SetLook2003(bool b2003) {
  m_bLook2003 = b2003;
  ApplyLook();
}

void CMyOutlookBar::ApplyLook() {
  // Colours come from the palette of the application look; only the shape
  // of the buttons differs between the two looks.
  if (m_bLook2003) {
    setStyleSheet(QStringLiteral(
        "QToolButton { border: 1px solid palette(mid); padding: 4px; text-align: left;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 palette(light), stop:1 "
        "palette(button)); }"
        "QToolButton:checked { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
        " stop:0 palette(highlight), stop:1 palette(button)); font-weight: bold; }"
        "QLabel#navCaption { background: palette(dark); color: palette(bright-text); }"));
  } else {
    setStyleSheet(
        QStringLiteral("QToolButton { padding: 4px; }"
                       "QToolButton:checked { font-weight: bold; }"
                       "QLabel#navCaption { background: palette(mid); }"));
  }
}

}  // namespace mw
