#include "panels/balloon_tip.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <algorithm>

namespace mw {

CBalloonTip::CBalloonTip(QWidget* pOwner)
    : QFrame(pOwner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                         Qt::WindowTransparentForInput) {
  setObjectName(QStringLiteral("balloonTip"));
  // A balloon never takes the focus from the field it explains, and a click
  // on it reaches the field beneath.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::ToolTipBase);
  setForegroundRole(QPalette::ToolTipText);
  auto* pLayout = new QGridLayout(this);
  pLayout->setContentsMargins(8, 6, 8, 6);
  pLayout->setHorizontalSpacing(6);
  m_pIcon = new QLabel(this);
  const int nIcon = style()->pixelMetric(QStyle::PM_SmallIconSize);
  m_pIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(nIcon, nIcon));
  m_pTitle = new QLabel(this);
  QFont bold = m_pTitle->font();
  bold.setBold(true);
  m_pTitle->setFont(bold);
  m_pTitle->setTextFormat(Qt::PlainText);
  m_pText = new QLabel(this);
  m_pText->setTextFormat(Qt::PlainText);
  m_pText->setWordWrap(true);
  // Wraps at about 300 pixels, as the panel's tips do.
  m_pText->setMaximumWidth(300);
  pLayout->addWidget(m_pIcon, 0, 0, Qt::AlignTop);
  pLayout->addWidget(m_pTitle, 0, 1);
  pLayout->addWidget(m_pText, 1, 1);
  m_timer.setSingleShot(true);
  connect(&m_timer, &QTimer::timeout, this, &CBalloonTip::Dismiss);
}

QString CBalloonTip::Title() const {
  return m_pTitle->text();
}
QString CBalloonTip::Text() const {
  return m_pText->text();
}

void CBalloonTip::ShowAt(QWidget* pField, const QString& strTitle, const QString& strText) {
  if (m_pField && m_pField != pField) m_pField->removeEventFilter(this);
  m_pField = pField;
  // The window's font may have been set on every child since; the title
  // is bold in whatever font the balloon has now.
  QFont bold = font();
  bold.setBold(true);
  m_pTitle->setFont(bold);
  m_pTitle->setText(strTitle);
  m_pText->setFont(font());
  m_pText->setText(strText);
  // A short text stays on one line; a long one wraps at the maximum width.
  m_pText->setMinimumWidth(
      std::min(m_pText->maximumWidth(), m_pText->fontMetrics().horizontalAdvance(strText) + 2));
  setAccessibleName(strTitle);
  setAccessibleDescription(strText);
  pField->installEventFilter(this);
  adjustSize();
  Place();
  show();
  raise();
  const int nLength = static_cast<int>(strTitle.size() + strText.size());
  m_timer.start(
      std::clamp(kMinimumShowMs + kMsPerCharacter * nLength, kMinimumShowMs, kMaximumShowMs));
}

void CBalloonTip::Dismiss() {
  m_timer.stop();
  hide();
  if (m_pField) m_pField->removeEventFilter(this);
}

void CBalloonTip::Place() {
  if (!m_pField) return;
  // Just below the field, a quarter of its width in, kept on the screen.
  QPoint pos = m_pField->mapToGlobal(QPoint(m_pField->width() / 4, m_pField->height()));
  if (const QScreen* pScreen = m_pField->screen()) {
    const QRect rcScreen = pScreen->availableGeometry();
    pos.setX(std::clamp(pos.x(), rcScreen.left(),
                        std::max(rcScreen.left(), rcScreen.right() - width())));
    if (pos.y() + height() > rcScreen.bottom())
      pos.setY(m_pField->mapToGlobal(QPoint(0, 0)).y() - height());
  }
  move(pos);
}

bool CBalloonTip::eventFilter(QObject* pWatched, QEvent* pEvent) {
  if (pWatched == m_pField) {
    switch (pEvent->type()) {
      case QEvent::KeyPress: {
        // The planner answers by typing again; moving on with Tab or
        // Return, or the caret keys, leaves the explanation standing.
        const auto* pKey = static_cast<const QKeyEvent*>(pEvent);
        const int nKey = pKey->key();
        const bool bNavigation = nKey == Qt::Key_Tab || nKey == Qt::Key_Backtab ||
                                 nKey == Qt::Key_Return || nKey == Qt::Key_Enter ||
                                 nKey == Qt::Key_Escape;
        const bool bEdits = nKey == Qt::Key_Backspace || nKey == Qt::Key_Delete ||
                            (!pKey->text().isEmpty() && pKey->text().at(0).isPrint());
        if (bEdits && !bNavigation) Dismiss();
        break;
      }
      case QEvent::Hide:
        // The field went away.
        Dismiss();
        break;
      case QEvent::EnabledChange:
        // A greyed field has nothing to be explained any more.
        if (!m_pField->isEnabled()) Dismiss();
        break;
      case QEvent::Move:
      case QEvent::Resize:
        Place();
        break;
      default:
        break;
    }
  }
  return QFrame::eventFilter(pWatched, pEvent);
}

}  // namespace mw
