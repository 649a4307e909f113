#pragma once
// The About box: title IDS_APP_ABOUT, "Meshwright Version " with the version
// text, the rights notice, the program's licence, the libraries the program
// uses with their versions and licences (the list of shell/third_party.h,
// the same as in the licence document), the map data attribution of the
// map source in use, and an OK button.
#include <QDialog>

class QLabel;
class QTableWidget;

namespace mw {

class CAboutDialog : public QDialog {
  Q_OBJECT
 public:
  explicit CAboutDialog(QWidget* pParent = nullptr);
  QLabel* VersionLine() const { return m_pVersion; }
  QLabel* RightsNotice() const { return m_pRights; }
  QLabel* LicenceLine() const { return m_pLicence; }
  // One row per library: name, version, licence.
  QTableWidget* Libraries() const { return m_pLibraries; }
  QLabel* MapDataLine() const { return m_pMapData; }

 private:
  QLabel* m_pVersion;
  QLabel* m_pRights;
  QLabel* m_pLicence;
  QTableWidget* m_pLibraries;
  QLabel* m_pMapData;
};

}  // namespace mw
