#pragma once
// The application look dialog (command 32950): Office XP, 2003 or 2007,
// the colour style of the 2007 look and the 2003 navigation bar. Applies on
// opening, on OK and on Apply, and writes the values back to the settings.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class QSettings;

namespace mw {

class CAppLookDialog : public QDialog {
  Q_OBJECT
 public:
  CAppLookDialog(QSettings& settings, QWidget* pParent = nullptr);

  int Look() const;
  void SetLook(int nLook);
  QComboBox* StyleList() const { return m_pStyle; }
  QCheckBox* NavBar2003Check() const { return m_pNavBar2003; }
  QPushButton* ApplyButton() const { return m_pApply; }
  QPushButton* CancelButton() const { return m_pCancel; }
  void Apply();

 signals:
  void NavBar2003Changed(bool b2003);

 private:
  void UpdateEnabled();

  QSettings& m_settings;
  QRadioButton* m_pXP;
  QRadioButton* m_p2003;
  QRadioButton* m_p2007;
  QComboBox* m_pStyle;
  QCheckBox* m_pNavBar2003;
  QPushButton* m_pApply;
  QPushButton* m_pCancel;
  bool m_bShowAtStartup = true;
};

}  // namespace mw
