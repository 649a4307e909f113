/*
 * Shows PDF documents in windows of their own, with a find line that steps through the hits.
 * ShowHelpDocument is the way in: it checks the file, raises the window already open for that path
 * or creates and loads a new one, and reports failures through the caller's message function.
 * Without MW_HAVE_QT_PDF the class still compiles, but Load returns false, so a new window is
 * deleted before it is ever shown.
 */
#include "shell/ui/help_document.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <map>

#ifdef MW_HAVE_QT_PDF
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfSearchModel>
#include <QPdfView>
#endif

#include "panels/ui_text.h"

namespace mw {

namespace {
// One window per document, kept until the planner closes it.
std::map<QString, QPointer<CHelpDocumentWindow>>& OpenWindows() {
  // Entries are not erased when a window closes. WA_DeleteOnClose destroys the window, its
  // QPointer turns null, and the next open of the same path overwrites the entry.
  static std::map<QString, QPointer<CHelpDocumentWindow>> windows;
  return windows;
}
}  // namespace

CHelpDocumentWindow::CHelpDocumentWindow(QWidget* pParent) : QWidget(pParent, Qt::Window) {
  setObjectName(QStringLiteral("CHelpDocumentWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  // Closing the main window ends the program even while a document is open.
  setAttribute(Qt::WA_QuitOnClose, false);
  auto* pLayout = new QVBoxLayout(this);
  pLayout->setContentsMargins(0, 0, 0, 0);
  m_pFind = new QLineEdit(this);
  m_pFind->setObjectName(QStringLiteral("helpFind"));
  m_pFind->setClearButtonEnabled(true);
  m_pFind->setPlaceholderText(LocalisedText("IDS_HELP_FIND"));
  m_pFind->setAccessibleName(LocalisedText("IDS_HELP_FIND"));
  m_pFind->hide();
  pLayout->addWidget(m_pFind);
  connect(m_pFind, &QLineEdit::returnPressed, this, &CHelpDocumentWindow::FindNext);
  // Editing restarts the stepping even if the old text is typed again before Enter: FindNext then
  // sees an unchanged search string and keeps the hits, but begins at the first one.
  connect(m_pFind, &QLineEdit::textEdited, this, [this] { m_nFound = -1; });
  auto* pFindKey = new QShortcut(QKeySequence::Find, this);
  connect(pFindKey, &QShortcut::activated, this, [this] {
    m_pFind->show();
    m_pFind->setFocus();
    m_pFind->selectAll();
  });
  auto* pEscKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(pEscKey, &QShortcut::activated, this, &CHelpDocumentWindow::OnEscape);
  auto* pCloseKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
  connect(pCloseKey, &QShortcut::activated, this, &QWidget::close);
#ifdef MW_HAVE_QT_PDF
  m_pDocument = new QPdfDocument(this);
  m_pView = new QPdfView(this);
  m_pView->setObjectName(QStringLiteral("helpDocumentView"));
  m_pView->setDocument(m_pDocument);
  m_pView->setPageMode(QPdfView::PageMode::MultiPage);
  m_pView->setZoomMode(QPdfView::ZoomMode::FitToWidth);
  pLayout->addWidget(m_pView);
  m_pSearch = new QPdfSearchModel(this);
  m_pSearch->setDocument(m_pDocument);
#endif
  const QScreen* pScreen = QGuiApplication::primaryScreen();
  const QSize avail = pScreen ? pScreen->availableGeometry().size() : QSize(1000, 800);
  // At most nine tenths of the free screen area: 1920 x 1040 gives 900 x 936, because 1040 * 9 /
  // 10 is below the 1100 limit while 1728 is above 900.
  resize(std::min(900, avail.width() * 9 / 10), std::min(1100, avail.height() * 9 / 10));
}

bool CHelpDocumentWindow::Load(const QString& strPath, const QString& strTitle) {
#ifdef MW_HAVE_QT_PDF
  // A document that loads but has no pages counts as a failure too. Members and title are set only
  // after this test.
  if (m_pDocument->load(strPath) != QPdfDocument::Error::None || m_pDocument->pageCount() < 1)
    return false;
  m_strPath = strPath;
  QString strShown = strTitle;
  // The title falls back from the caller's text to the PDF's own title and then to the file name,
  // so the caption is not left blank before the suffix.
  if (strShown.isEmpty())
    strShown = m_pDocument->metaData(QPdfDocument::MetaDataField::Title).toString();
  if (strShown.isEmpty()) strShown = QFileInfo(strPath).fileName();
  setWindowTitle(strShown + QStringLiteral(" - Meshwright"));
  setAccessibleName(windowTitle());
  return true;
#else
  (void)strPath;
  (void)strTitle;
  return false;
#endif
}

int CHelpDocumentWindow::FoundCount() const {
#ifdef MW_HAVE_QT_PDF
  return m_pSearch->rowCount(QModelIndex());
#else
  return 0;
#endif
}

void CHelpDocumentWindow::FindNext() {
#ifdef MW_HAVE_QT_PDF
  // The model gets the text only when it differs, so a repeated Enter keeps its hits and moves on
  // to the next one.
  if (m_pSearch->searchString() != m_pFind->text()) {
    m_pSearch->setSearchString(m_pFind->text());
    m_nFound = -1;
  }
  const int nCount = FoundCount();
  if (nCount == 0) {
    m_nFoundPage = -1;
    return;
  }
  // Starting from -1 the first step gives 0, and the last hit wraps to the first: with 3 hits the
  // order is 0, 1, 2, 0. The zero test above also keeps this from dividing by zero.
  m_nFound = (m_nFound + 1) % nCount;
  const QPdfLink link = m_pSearch->resultAtIndex(m_nFound);
  m_nFoundPage = link.page();
  m_pView->pageNavigator()->jump(link);
#endif
}

void CHelpDocumentWindow::OnEscape() {
  // The find line goes first, the window with the next Esc.
  if (m_pFind->isVisible()) {
    m_pFind->hide();
#ifdef MW_HAVE_QT_PDF
    // Hiding the find line takes the focus from it; the view gets it, so that the keyboard scrolls
    // the document again.
    m_pView->setFocus();
#endif
  } else {
    close();
  }
}

int CHelpDocumentWindow::PageCount() const {
#ifdef MW_HAVE_QT_PDF
  return m_pDocument->pageCount();
#else
  return 0;
#endif
}

CHelpDocumentWindow* ShowHelpDocument(const QString& strPath,
                                      const std::function<void(const QString&)>& fnMessage,
                                      const QString& strTitle) {
  // The absolute path is the key of the window map, so a relative and an absolute spelling of one
  // file lead to the same window.
  const QString strFull = QFileInfo(strPath).absoluteFilePath();
  auto report = [&](const char* pszKey) {
    // The store writes its line breaks as carriage return + line feed; a Qt
    // message needs only the line feed.
    if (fnMessage) fnMessage(LocalisedFormat(pszKey, FromQ(strFull)).remove(QLatin1Char('\r')));
  };
  if (!QFileInfo(strFull).isFile()) {
    report("IDS_HELPDOC_MISSING");
    return nullptr;
  }
  auto& windows = OpenWindows();
  if (auto it = windows.find(strFull); it != windows.end() && it->second) {
    it->second->show();
    it->second->raise();
    it->second->activateWindow();
    return it->second.data();
  }
  auto* pWindow = new CHelpDocumentWindow();
  if (!pWindow->Load(strFull, strTitle)) {
    // The window is not in the map yet and has no parent, so it must be deleted here.
    delete pWindow;
#ifdef MW_HAVE_QT_PDF
    report("IDS_HELPDOC_UNREADABLE");
#else
    report("IDS_HELPDOC_NOVIEWER");
#endif
    return nullptr;
  }
  windows[strFull] = pWindow;
  pWindow->show();
  return pWindow;
}

}  // namespace mw
