#pragma once
// The help documents (user guide, licence) are PDF files in the install
// folder. The program shows them in a window of its own, so that they open
// on a machine without a PDF program; a document that cannot be shown is
// reported with the place where it was looked for.
#include <QString>
#include <QWidget>
#include <functional>

class QLineEdit;
class QPdfDocument;
class QPdfSearchModel;
class QPdfView;

namespace mw {

class CHelpDocumentWindow : public QWidget {
  Q_OBJECT
 public:
  explicit CHelpDocumentWindow(QWidget* pParent = nullptr);
  // Loads the file; false (and the window unchanged) when it cannot be read
  // as a PDF document. The window is titled strTitle (the document's own
  // title, else its file name, when strTitle is empty).
  bool Load(const QString& strPath, const QString& strTitle = QString());
  const QString& Path() const { return m_strPath; }
  int PageCount() const;

  // Ctrl+F opens the find line; Return goes to the next place of its text
  // (from the first again after the last), Esc closes the line, and Esc
  // without it or Ctrl+W closes the window.
  QLineEdit* FindLine() const { return m_pFind; }
  void FindNext();
  // The page and the number of the place shown last (-1 before any).
  int FoundPage() const { return m_nFoundPage; }
  int FoundCount() const;

 private:
  void OnEscape();
  QString m_strPath;
  QLineEdit* m_pFind = nullptr;
  int m_nFound = -1;
  int m_nFoundPage = -1;
#ifdef MW_HAVE_QT_PDF
  QPdfDocument* m_pDocument = nullptr;
  QPdfView* m_pView = nullptr;
  QPdfSearchModel* m_pSearch = nullptr;
#endif
};

// Shows the document at strPath: the window that already shows it is raised,
// otherwise a new one opens. When the file is missing or cannot be shown,
// fnMessage receives a text naming the file's full path. Returns the window,
// or nullptr when none could show the document.
CHelpDocumentWindow* ShowHelpDocument(const QString& strPath,
                                      const std::function<void(const QString&)>& fnMessage,
                                      const QString& strTitle = QString());

}  // namespace mw
