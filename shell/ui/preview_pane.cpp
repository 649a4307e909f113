#include "shell/ui/preview_pane.h"

#include <QFontDatabase>
#include <QMetaObject>
#include <QPainter>
#include <QPointer>
#include <QTextLayout>

#include "text/output_text.h"
#include "text/qt/qstring_utf8.h"

namespace mw {

CPreviewPane::CPreviewPane(std::function<int()> fnActiveGroup, QWidget* pParent)
    : QWidget(pParent), m_fnActiveGroup(std::move(fnActiveGroup)) {
  setObjectName(QStringLiteral("CPreviewPane"));
  // The pane paints every pixel itself; no separate background erase.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The report is drawn in the desktop's user-interface font, whatever
  // font the lower tab view gives its child widgets.
  m_uiFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  QPointer<CPreviewPane> pSelf(this);
  SetRefreshOutputHook([pSelf] {
    if (pSelf) pSelf->PostRefresh();
  });
}

CPreviewPane::~CPreviewPane() {
  SetRefreshOutputHook({});
}

void CPreviewPane::PostRefresh() {
  QMetaObject::invokeMethod(
      this, [this] { RefreshOutput(); }, Qt::QueuedConnection);
}

void CPreviewPane::RefreshOutput() {
  const int nGroup = m_fnActiveGroup ? m_fnActiveGroup() : kOutputGroupPlanning;
  const std::optional<std::string> strText = OutputGroups().BuildText(nGroup);
  if (!strText) return;  // never used: keep what is shown
  m_strText = ToQ(*strText);
  update();
}

void CPreviewPane::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect rcClient = rect();
  p.fillRect(rcClient, palette().color(QPalette::Base));
  p.setFont(m_uiFont);
  const QFontMetrics fm(m_uiFont);
  p.fillRect(QRect(0, 0, rcClient.width(), fm.height() + 4), palette().color(QPalette::Button));
  p.setPen(palette().color(QPalette::Text));

  // Word-wrapped text; the last line that fits ends in an ellipsis when
  // text remains.
  const QRect rcText = rcClient.adjusted(2, 2, -2, -2);
  QString strText = m_strText;
  strText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  strText.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  strText.replace(QLatin1Char('\n'), QChar::LineSeparator);
  QTextLayout layout(strText, m_uiFont);
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  qreal dY = 0;
  struct SLine {
    int m_nStart;
    int m_nLength;
    qreal m_dY;
  };
  std::vector<SLine> aLines;
  bool bTruncated = false;
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(rcText.width());
    if (dY + line.height() > rcText.height() && !aLines.empty()) {
      bTruncated = true;
      break;
    }
    aLines.push_back({line.textStart(), line.textLength(), dY});
    dY += line.height();
  }
  layout.endLayout();
  for (size_t i = 0; i < aLines.size(); ++i) {
    QString strLine = strText.mid(aLines[i].m_nStart, aLines[i].m_nLength);
    strLine.remove(QChar::LineSeparator);
    if (bTruncated && i + 1 == aLines.size()) {
      // The rest of the text on one line, cut with an ellipsis.
      QString strRest = strText.mid(aLines[i].m_nStart);
      strRest.replace(QChar::LineSeparator, QLatin1Char(' '));
      strLine = fm.elidedText(strRest, Qt::ElideRight, rcText.width());
    }
    p.drawText(QPointF(rcText.left(), rcText.top() + aLines[i].m_dY + fm.ascent()), strLine);
  }
}

}  // namespace mw
