#pragma once
// CQuickStartGuide: one instance of the quick start guide. The program keeps
// two: the one started at start-up (shown when "ShowSplash" is 1) and the
// one the Help command starts and reuses.
//
// Qt widgets live on the user-interface thread only, so the guide cannot
// have a thread of its own as a window. What would make it slow there is
// done elsewhere: its pictures (seven large PNGs) are decoded on a worker
// thread started with the instance, while the main window is built, and the
// window appears as soon as they are ready; its slide between pictures runs
// on a timer, so it never holds the event loop.
#include <QObject>
#include <QPointer>
#include <QString>
#include <mutex>
#include <optional>
#include <thread>

#include "shell/ui/guide_dialog.h"

namespace mw {

class CQuickStartGuide : public QObject {
  Q_OBJECT
 public:
  explicit CQuickStartGuide(SGuideEnvironment env,
                            QString strPictureFolder = QStringLiteral(":/guide"),
                            QObject* pParent = nullptr);
  ~CQuickStartGuide() override;

  // bShow: decode the pictures and show the guide once they are decoded.
  // Without it the instance shows nothing until ShowRequest.
  void Start(bool bShow);
  // Shows the guide, creating it first when there is none (or its window
  // was destroyed); a hidden guide reappears with its page and step.
  void ShowRequest();
  // The guide exists and is visible.
  bool IsOpen() const;
  // The four labels again in the current language, when the guide exists.
  void Relabel();
  // Closes and releases the guide window.
  void End();

  // nullptr until the window was created.
  CSplashScreen* Dialog() const { return m_pDialog.data(); }

 signals:
  void OpenChanged(bool bOpen);

 private:
  void StartDecoding();
  void PicturesDecoded();
  void CreateDialog();

  SGuideEnvironment m_env;
  QString m_strPictureFolder;
  QPointer<CSplashScreen> m_pDialog;
  bool m_bShowPending = false;
  bool m_bDecoding = false;
  std::thread m_decoder;
  std::mutex m_mutex;  // guards m_decoded between the decoder and this object
  std::optional<std::optional<SGuidePictures>> m_decoded;
};

}  // namespace mw
