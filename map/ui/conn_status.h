#pragma once
// CConnStatus: the small modeless dialog a map view shows while its page
// loads: the browser's status text, the load progress, a fixed hint on what
// to check when the map does not appear, and Cancel, which asks the view to
// stop loading. One per map view at most; the view owns it.
#include <QDialog>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;
class QTextEdit;

namespace mw {

class CIEView;

class CConnStatus : public QDialog {
  Q_OBJECT
 public:
  // Modeless, owned (as a window) by pMainWindow; serves pView, which
  // receives the stop request. Visible and centred at once.
  CConnStatus(CIEView* pView, QWidget* pMainWindow);
  ~CConnStatus() override;

  // Tick counter to 0, timer period 100 ms (before every later navigation).
  void Restart();
  // Sets the status text and transfers both texts to the controls.
  void SetStatus(const std::string& strText);
  // Range 0..nMax (-1..nMax when nPos is -1) and position nPos (nMax when
  // nPos is -1); the dialog is updated at once.
  void SetProgress(int nPos, int nMax);
  // Transfers the texts to the controls again.
  void Refresh();

  std::string StatusText() const { return m_strStatus; }
  std::string HintText() const { return m_strHint; }
  unsigned TickCount() const { return m_nTicks; }
  int TimerPeriodMs() const { return m_nPeriodMs; }
  bool IsTimerRunning() const { return m_nTimerId != 0; }
  QProgressBar* ProgressBar() const { return m_pProgress; }
  QTextEdit* HintControl() const { return m_pHint; }
  QLabel* StatusControl() const { return m_pStatus; }
  QPushButton* CancelButton() const { return m_pCancel; }

 protected:
  void timerEvent(QTimerEvent* pEvent) override;
  void done(int nResult) override;
  void keyPressEvent(QKeyEvent* pEvent) override;
  void showEvent(QShowEvent* pEvent) override;

 private:
  void OnCancel();
  void StartTimer(int nPeriodMs);
  void StopTimer();

  std::string m_strStatus;
  std::string m_strHint;
  QLabel* m_pStatus = nullptr;          // control 1014
  QTextEdit* m_pHint = nullptr;         // control 1059
  QProgressBar* m_pProgress = nullptr;  // control 2017
  QPushButton* m_pCancel = nullptr;     // control 1024
  CIEView* m_pView;                     // served view, not owned
  int m_nTimerId = 0;                   // QObject::startTimer id; 0 while none runs
  int m_nPeriodMs = 0;
  unsigned m_nTicks = 0;
};

}  // namespace mw
