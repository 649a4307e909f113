#pragma once
// The About box: title IDS_APP_ABOUT, "Meshwright Version " with the version
// text, the rights notice and an OK button.
#include <QDialog>

class QLabel;

namespace mw {

class CAboutDialog : public QDialog {
  Q_OBJECT
 public:
  explicit CAboutDialog(QWidget* pParent = nullptr);
  QLabel* VersionLine() const { return m_pVersion; }
  QLabel* RightsNotice() const { return m_pRights; }

 private:
  QLabel* m_pVersion;
  QLabel* m_pRights;
};

}  // namespace mw
