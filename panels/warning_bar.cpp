/*
 * Shows a warning with a picture, a text and two buttons, and passes the planner's choice on
 * through the Decided signal. The text has two states, kept in m_bLinkArmed and m_strText: the
 * short warning with a link, and the warning with its details. RefreshTexts goes back to the first
 * state, ShowDetails moves to the second, and both leave the drawing to ShowText. The picture runs
 * its own timer and paints a pulsing border only while that timer is active.
 */
#include "panels/warning_bar.h"

#include <QPainter>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

#include "engine/simulation.h"
#include "panels/ui_text.h"
#include "panels/warning_text.h"

// Resources of a static library are registered by hand, outside any
// namespace.
static void InitPictureResources() {
  Q_INIT_RESOURCE(pictures);
}

namespace mw {

namespace {

QString TipText(const char* pszKey) {
  // Escaped so that a translation containing "<" or "&" cannot break the markup around it.
  return QStringLiteral("<div style='width:300px'>%1</div>")
      .arg(LocalisedText(pszKey).toHtmlEscaped());
}

// Dark red of the warning, dark grey of the details.
constexpr const char* kWarningColour = "#800517";
constexpr const char* kDetailsColour = "#202020";

// Paragraphs of a text whose lines end with "\r\n" or "\n", as HTML.
QString Paragraphs(const std::string& strText, const char* pszColour) {
  QString strHtml;
  // Splitting at "\n" leaves the "\r" of a "\r\n" ending on the line, so it is cut off below.
  // Empty lines are dropped: "a\r\n\r\nb" gives two paragraphs.
  for (const QString& strLine : ToQ(strText).split(QLatin1Char('\n'))) {
    QString strClean = strLine;
    if (strClean.endsWith(QLatin1Char('\r'))) strClean.chop(1);
    if (strClean.isEmpty()) continue;
    strHtml += QStringLiteral("<p style='color:%1'>%2</p>")
                   .arg(QLatin1String(pszColour), strClean.toHtmlEscaped());
  }
  return strHtml;
}

}  // namespace

// ---------------------------------------------------------------------------

CWarningPicture::CWarningPicture(QWidget* pParent) : QFrame(pParent), m_pTimer(new QTimer(this)) {
  // Has to run before the load, because the ":/pictures" path exists only once the resources are
  // registered.
  InitPictureResources();
  m_picture.load(QStringLiteral(":/pictures/warning.png"));
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(1);
  setMinimumHeight(60);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  m_pTimer->setInterval(120);
  connect(m_pTimer, &QTimer::timeout, this, [this] {
    // Sixteen steps of 120 ms make one cycle of 1920 ms.
    m_nPhase = (m_nPhase + 1) % 16;
    update();
  });
}

void CWarningPicture::StartAnimation() {
  m_nPhase = 0;
  // Starting a timer that already runs restarts it, so a second call simply begins the cycle
  // again.
  m_pTimer->start();
}

void CWarningPicture::StopAnimation() {
  m_pTimer->stop();
  m_nPhase = 0;
  // The last border stays on screen until a repaint, which now finds the timer stopped and leaves
  // it out.
  update();
}

bool CWarningPicture::IsAnimating() const {
  return m_pTimer->isActive();
}

void CWarningPicture::paintEvent(QPaintEvent* pEvent) {
  QFrame::paintEvent(pEvent);
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRect area = contentsRect();
  // If the picture could not be loaded, the frame and the border are still drawn.
  if (!m_picture.isNull()) {
    const QPixmap scaled =
        m_picture.scaled(area.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // The difference of the two centres is the top left corner: in a 200 x 60 area at the origin,
    // a 60 x 60 picture lands at x = 99 - 29 = 70, y = 0.
    painter.drawPixmap(area.center() - scaled.rect().center(), scaled);
  }
  if (m_pTimer->isActive()) {
    // A red border that fades in and out over about two seconds.
    const int nStrength = m_nPhase < 8 ? m_nPhase : 16 - m_nPhase;
    QPen pen(QColor(176, 0, 32, 40 + nStrength * 25));
    pen.setWidth(3);
    painter.setPen(pen);
    // The pen is 3 pixels wide and centred on the line, so this inset makes its outer edge meet
    // the edge of the contents.
    painter.drawRect(area.adjusted(1, 1, -2, -2));
  }
}

// ---------------------------------------------------------------------------

CWarningBar::CWarningBar(QWidget* pParent) : QWidget(pParent) {
  setObjectName(QStringLiteral("CWarningBar"));
  auto* pLayout = new QVBoxLayout(this);
  pLayout->setContentsMargins(10, 10, 10, 10);
  pLayout->setSpacing(8);

  m_pPicture = new CWarningPicture(this);
  m_pPicture->setObjectName(ControlName(kPicture));
  pLayout->addWidget(m_pPicture);

  m_pTextBox = new QTextBrowser(this);
  m_pTextBox->setObjectName(ControlName(kText));
  m_pTextBox->setReadOnly(true);
  // Otherwise the browser would try to load "details" as a page and replace the text;
  // anchorClicked is emitted either way.
  m_pTextBox->setOpenLinks(false);
  m_pTextBox->setOpenExternalLinks(false);
  m_pTextBox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  m_pTextBox->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  m_pTextBox->setMinimumHeight(200);
  m_pTextBox->setLineWrapMode(QTextEdit::WidgetWidth);
  m_pTextBox->setWordWrapMode(QTextOption::WordWrap);
  pLayout->addWidget(m_pTextBox, 1);

  m_pBack = new QPushButton(this);
  m_pBack->setObjectName(ControlName(kBack));
  m_pBack->setToolTipDuration(20000);
  pLayout->addWidget(m_pBack);
  m_pGo = new QPushButton(this);
  m_pGo->setObjectName(ControlName(kGo));
  m_pGo->setDefault(true);
  m_pGo->setToolTipDuration(20000);
  pLayout->addWidget(m_pGo);
  pLayout->addStretch(0);

  connect(m_pGo, &QPushButton::clicked, this, &CWarningBar::OnPerformNevertheless);
  connect(m_pBack, &QPushButton::clicked, this, &CWarningBar::OnBackToPlanning);
  // Single and double clicks on the link both show the details.
  connect(m_pTextBox, &QTextBrowser::anchorClicked, this, [this](const QUrl&) { ShowDetails(); });
  // Comes last, since it writes to all the widgets created above.
  RefreshTexts();
}

void CWarningBar::RefreshTexts() {
  m_pBack->setText(LocalisedText("IDS_WARNING_BACK"));
  m_pGo->setText(LocalisedText("IDS_WARNING_GO"));
  m_pBack->setAccessibleName(m_pBack->text());
  m_pGo->setAccessibleName(m_pGo->text());
  m_pGo->setToolTip(TipText("IDS_TTIP_SIMULATEANYHOW_WAR"));
  m_pBack->setToolTip(TipText("IDS_TTIP_BACKTOPLANNING_WAR"));
  // The text box and the picture have no label: they take the panel's title.
  m_pTextBox->setAccessibleName(LocalisedText("IDS_WARNINGBARTITLE"));
  m_pPicture->setAccessibleName(LocalisedText("IDS_WARNINGBARTITLE"));
  // Goes back to the short text with its link, even if the details were open. Flag and text belong
  // together and must both be set before ShowText.
  m_bLinkArmed = true;
  m_strText = LoadLocalisedString("IDS_WARNING_TEXT");
  ShowText();
}

void CWarningBar::ShowText() {
  // Tahoma 10 pt on the button face; paragraphs indented 20 px with the
  // first line 15 px further out, 5 pt (75 twips) above each.
  QPalette palette = m_pTextBox->palette();
  // Taking the button colour as background makes the text look like part of the panel and not like
  // an input field.
  palette.setColor(QPalette::Base, palette.color(QPalette::Button));
  m_pTextBox->setPalette(palette);
  // A default style sheet affects only HTML set after it, so this has to come before setHtml.
  m_pTextBox->document()->setDefaultStyleSheet(QStringLiteral(
      "body { font-family: 'Tahoma'; font-size: 10pt; }"
      "p { margin-left: 20px; text-indent: -15px; margin-top: 5pt; margin-bottom: 0px; }"
      "a { color: #1a4fb0; text-decoration: underline; }"));
  QString strHtml;
  if (m_bLinkArmed) {
    const SWarningText text = SplitWarningText(m_strText);
    strHtml = Paragraphs(text.m_strBefore, kWarningColour);
    if (!text.m_strLink.empty()) {
      // The target only makes the text clickable; the click handler ignores the address.
      strHtml += QStringLiteral("<p><a href='details'>%1</a></p>")
                     .arg(ToQ(text.m_strLink).toHtmlEscaped());
    }
  } else {
    // The warning is loaded again to learn how long its opening part is; what follows that length
    // in m_strText is the details. This relies on m_strText beginning with the same opening, in
    // the same language.
    const SWarningText text = SplitWarningText(LoadLocalisedString("IDS_WARNING_TEXT"));
    const std::string strDetails =
        m_strText.substr(std::min(m_strText.size(), text.m_strBefore.size()));
    strHtml = Paragraphs(text.m_strBefore, kWarningColour) + Paragraphs(strDetails, kDetailsColour);
  }
  m_pTextBox->setHtml(QStringLiteral("<body>%1</body>").arg(strHtml));
}

void CWarningBar::ShowDetails() {
  // The second click of a double-click ends here; otherwise the details would be added twice.
  if (!m_bLinkArmed) return;
  // Cleared before ShowText, which would otherwise draw the link again and not the details.
  m_bLinkArmed = false;
  m_strText = WarningTextWithDetails(m_strText, LoadLocalisedString("IDS_WARNING_EXTRA"));
  ShowText();
}

void CWarningBar::OnPerformNevertheless() {
  // The panel only reports the choice; acting on it is left to whoever is connected to the signal.
  emit Decided(kDecisionPerformNevertheless);
}

void CWarningBar::OnBackToPlanning() {
  emit Decided(kDecisionBackToPlanning);
}

}  // namespace mw
