#include "map/ui/conn_status.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimerEvent>

#include "map/ui/ie_view.h"
#include "text/qt/qstring_utf8.h"
#include "text/string_store.h"

namespace mw {
namespace {

// Template texts, kept when the string store has no text for the key.
const char* const kTemplateTitle = "Verbindung";
const char* const kTemplateCancel = "Abbrechen";

// The store hands the key back when it has no text for it.
QString TextOr(const char* pszKey, const char* pszFallback) {
  const std::string strText = LoadLocalisedString(std::string(pszKey));
  if (strText.empty() || strText == pszKey) return ToQ(pszFallback);
  return ToQ(strText);
}

}  // namespace

CConnStatus::CConnStatus(CIEView* pView, QWidget* pMainWindow)
    : QDialog(pMainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_pView(pView) {
  setObjectName(QStringLiteral("ConnStatus"));
  setModal(false);
  setAttribute(Qt::WA_DeleteOnClose, false);

  // Dialog units of the 413 x 137 template: a quarter of the average
  // character width horizontally, an eighth of the line height vertically.
  QFont font = QApplication::font();
  font.setPointSizeF(8.0);
  setFont(font);
  const QFontMetrics fm(font);
  const double dx = fm.averageCharWidth() / 4.0;
  const double dy = fm.height() / 8.0;
  auto rect = [&](int x, int y, int w, int h) {
    return QRect(int(x * dx), int(y * dy), int(w * dx), int(h * dy));
  };
  setFixedSize(int(413 * dx), int(137 * dy));

  m_pStatus = new QLabel(this);
  m_pStatus->setObjectName(QStringLiteral("status"));
  m_pStatus->setAlignment(Qt::AlignCenter);
  m_pStatus->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  m_pStatus->setTextFormat(Qt::PlainText);
  m_pStatus->setGeometry(rect(11, 11, 389, 23));

  m_pHint = new QTextEdit(this);
  m_pHint->setObjectName(QStringLiteral("hint"));
  m_pHint->setReadOnly(true);
  m_pHint->setAcceptRichText(false);
  m_pHint->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_pHint->setGeometry(rect(11, 43, 389, 48));
  QPalette pal = m_pHint->palette();
  pal.setColor(QPalette::Base, pal.color(QPalette::Button));
  m_pHint->setPalette(pal);

  m_pProgress = new QProgressBar(this);
  m_pProgress->setObjectName(QStringLiteral("progress"));
  m_pProgress->setTextVisible(false);
  m_pProgress->setGeometry(rect(14, 96, 384, 6));
  m_pProgress->setStyleSheet(QStringLiteral(
      "QProgressBar{border:1px solid gray;} QProgressBar::chunk{background:rgb(128,128,200);}"));
  m_pProgress->setRange(1, 100);

  m_pCancel = new QPushButton(this);
  m_pCancel->setObjectName(QStringLiteral("cancel"));
  m_pCancel->setGeometry(rect(170, 115, 72, 14));
  m_pCancel->setAutoDefault(false);
  connect(m_pCancel, &QPushButton::clicked, this, &CConnStatus::OnCancel);

  // Texts: the key's text, or the template's when the key is missing.
  setWindowTitle(TextOr("IDS_DOWNLOADDLG", kTemplateTitle));
  m_pCancel->setText(TextOr("IDS_BTN_CANCEL", kTemplateCancel));
  m_strStatus = LoadLocalisedString(std::string("IDS_DOWNLOADDLG"));
  m_strHint = LoadLocalisedString(std::string("IDS_DOWNLOADHINT"));
  Refresh();

  StartTimer(1000);
  if (pMainWindow) {
    const QRect frame = pMainWindow->frameGeometry();
    move(frame.center() - QPoint(width() / 2, height() / 2));
  } else if (const QScreen* pScreen = QGuiApplication::primaryScreen()) {
    move(pScreen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
  }
  show();
  raise();
  activateWindow();
}

CConnStatus::~CConnStatus() {
  StopTimer();
}

void CConnStatus::showEvent(QShowEvent* pEvent) {
  QDialog::showEvent(pEvent);
}

void CConnStatus::Refresh() {
  m_pStatus->setText(ToQ(m_strStatus));

  // The hint in dark red, heavy 8.5 pt Tahoma; the first line of each
  // paragraph indented 20 px, following lines 15 px less, 75 twips above.
  m_pHint->clear();
  QTextCharFormat chars;
  chars.setForeground(QColor(128, 5, 23));
  chars.setFontFamilies(
      {QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"), QStringLiteral("sans-serif")});
  chars.setFontPointSize(170 / 20.0);
  chars.setFontWeight(900);
  const int nDpiX = logicalDpiX() > 0 ? logicalDpiX() : 96;
  QTextBlockFormat para;
  para.setAlignment(Qt::AlignLeft);
  para.setLeftMargin(20 - 15);
  para.setTextIndent(15);
  para.setTopMargin(75.0 / (1440 / nDpiX));
  QTextCursor cursor(m_pHint->document());
  cursor.setBlockFormat(para);
  cursor.setBlockCharFormat(chars);
  // Line breaks of the text end paragraphs, as in a rich edit control.
  QString strHint = ToQ(m_strHint);
  strHint.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  const QStringList aLines = strHint.split(QLatin1Char('\n'));
  for (int i = 0; i < aLines.size(); ++i) {
    if (i > 0) cursor.insertBlock(para, chars);
    cursor.insertText(aLines[i], chars);
  }
  m_pHint->moveCursor(QTextCursor::Start);
}

void CConnStatus::SetStatus(const std::string& strText) {
  m_strStatus = strText;
  Refresh();
}

void CConnStatus::SetProgress(int nPos, int nMax) {
  m_pProgress->setRange(nPos == -1 ? -1 : 0, nMax);
  m_pProgress->setValue(nPos == 0 ? 0 : nPos == -1 ? nMax : nPos);
  m_pProgress->repaint();
}

void CConnStatus::Restart() {
  m_nTicks = 0;
  StartTimer(100);
}

void CConnStatus::StartTimer(int nPeriodMs) {
  StopTimer();
  m_nPeriodMs = nPeriodMs;
  m_nTimerId = startTimer(nPeriodMs);
}

void CConnStatus::StopTimer() {
  if (m_nTimerId != 0) killTimer(m_nTimerId);
  m_nTimerId = 0;
}

void CConnStatus::timerEvent(QTimerEvent* pEvent) {
  if (pEvent->timerId() != m_nTimerId) {
    QDialog::timerEvent(pEvent);
    return;
  }
  ++m_nTicks;
  if (m_nTicks >= 5 && isHidden()) {
    show();
    repaint();
  }
}

// Enter and Escape end the dialog in the framework's way: it is only hidden,
// and the running timer brings it back.
void CConnStatus::done(int nResult) {
  setResult(nResult);
  hide();
}

// Enter ends the dialog like Escape does, even though no button is the
// default one (Qt would otherwise ignore the key).
void CConnStatus::keyPressEvent(QKeyEvent* pEvent) {
  if (pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter) {
    done(QDialog::Accepted);
    return;
  }
  QDialog::keyPressEvent(pEvent);
}

void CConnStatus::OnCancel() {
  if (m_pView) PostMapMessage(m_pView, WM_MAP_STOPLOADING);
  hide();
  StopTimer();
}

}  // namespace mw
