/*
 * Opens PDF help documents in windows of the program, one window for each absolute path.
 * ShowHelpDocument checks the file, looks for a live window in the map behind OpenWindows and
 * otherwise builds one, which enters the map only after Load has succeeded. Without MW_HAVE_QT_PDF
 * Load returns false, so an existing file ends in the IDS_HELPDOC_NOVIEWER message.
 */
#include "shell/ui/help_document.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <map>

#ifdef MW_HAVE_QT_PDF
#include <QPdfDocument>
#include <QPdfView>
#endif

#include "panels/ui_text.h"

namespace mw {

namespace {
// One window per document, kept until the planner closes it.
std::map<QString, QPointer<CHelpDocumentWindow>>& OpenWindows() {
  // The windows delete themselves on close, which leaves a null QPointer under their path; the
  // next successful opening overwrites it.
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
#ifdef MW_HAVE_QT_PDF
  m_pDocument = new QPdfDocument(this);
  m_pView = new QPdfView(this);
  m_pView->setObjectName(QStringLiteral("helpDocumentView"));
  m_pView->setDocument(m_pDocument);
  m_pView->setPageMode(QPdfView::PageMode::MultiPage);
  m_pView->setZoomMode(QPdfView::ZoomMode::FitToWidth);
  pLayout->addWidget(m_pView);
#endif
  const QScreen* pScreen = QGuiApplication::primaryScreen();
  const QSize avail = pScreen ? pScreen->availableGeometry().size() : QSize(1000, 800);
  // Nine tenths of the available screen, but at most 900 x 1100: 1920 x 1040 available pixels give
  // 900 x 936.
  resize(std::min(900, avail.width() * 9 / 10), std::min(1100, avail.height() * 9 / 10));
}

bool CHelpDocumentWindow::Load(const QString& strPath) {
#ifdef MW_HAVE_QT_PDF
  // A document that loads but has no page counts as unreadable, and path and title are set only
  // after both checks.
  if (m_pDocument->load(strPath) != QPdfDocument::Error::None || m_pDocument->pageCount() < 1) return false;
  m_strPath = strPath;
  setWindowTitle(QFileInfo(strPath).fileName() + QStringLiteral(" - Meshwright"));
  setAccessibleName(windowTitle());
  return true;
#else
  (void)strPath;
  return false;
#endif
}

int CHelpDocumentWindow::PageCount() const {
#ifdef MW_HAVE_QT_PDF
  return m_pDocument->pageCount();
#else
  return 0;
#endif
}

CHelpDocumentWindow* ShowHelpDocument(const QString& strPath, const std::function<void(const QString&)>& fnMessage) {
  // The absolute path is the key of the map, so a relative path finds the window opened under its
  // absolute form.
  const QString strFull = QFileInfo(strPath).absoluteFilePath();
  auto report = [&](const char* pszKey) {
    // The store writes its line breaks as carriage return + line feed; a Qt
    // message needs only the line feed.
    if (fnMessage) fnMessage(LocalisedFormat(pszKey, strFull.toStdString()).remove(QLatin1Char('\r')));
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
  if (!pWindow->Load(strFull)) {
    // The window was neither shown nor entered in the map, so nothing else refers to it.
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
