#pragma once
// The help documents (user guide, licence) are PDF files in the install
// folder. The program shows them in a window of its own, so that they open
// on a machine without a PDF program; a document that cannot be shown is
// reported with the place where it was looked for.
#include <QString>
#include <QWidget>
#include <functional>

class QPdfDocument;
class QPdfView;

namespace mw {

class CHelpDocumentWindow : public QWidget {
  Q_OBJECT
 public:
  explicit CHelpDocumentWindow(QWidget* pParent = nullptr);
  // Loads the file; false (and the window unchanged) when it cannot be read
  // as a PDF document.
  bool Load(const QString& strPath);
  const QString& Path() const { return m_strPath; }
  int PageCount() const;

 private:
  QString m_strPath;
#ifdef MW_HAVE_QT_PDF
  QPdfDocument* m_pDocument = nullptr;
  QPdfView* m_pView = nullptr;
#endif
};

// Shows the document at strPath: the window that already shows it is raised,
// otherwise a new one opens. When the file is missing or cannot be shown,
// fnMessage receives a text naming the file's full path. Returns the window,
// or nullptr when none could show the document.
CHelpDocumentWindow* ShowHelpDocument(const QString& strPath, const std::function<void(const QString&)>& fnMessage);

}  // namespace mw
