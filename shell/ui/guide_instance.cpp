/*
 * Decodes the guide's pictures on a worker thread and opens the window back on this object's
 * thread. Start and ShowRequest set m_bShowPending; the worker stores its result in m_decoded
 * under m_mutex and queues PicturesDecoded, which creates the dialog if it is still wanted. The
 * worker touches none of the flags, so they need no lock.
 */
#include "shell/ui/guide_instance.h"

namespace mw {

CQuickStartGuide::CQuickStartGuide(SGuideEnvironment env, QString strPictureFolder,
                                   QObject* pParent)
    : QObject(pParent), m_env(std::move(env)), m_strPictureFolder(std::move(strPictureFolder)) {}

CQuickStartGuide::~CQuickStartGuide() {
  End();
  // A decoder still running queues a call on this object; Qt drops the queued
  // call with the object.
  if (m_decoder.joinable()) m_decoder.join();
}

void CQuickStartGuide::Start(bool bShow) {
  if (!bShow) return;
  m_bShowPending = true;
  StartDecoding();
}

void CQuickStartGuide::StartDecoding() {
  if (m_bDecoding) return;
  // Assigning to a joinable std::thread would terminate the program. The old worker has already
  // queued its call by now, so this join hardly waits.
  if (m_decoder.joinable()) m_decoder.join();
  m_bDecoding = true;
  const QString strFolder = m_strPictureFolder;
  m_decoder = std::thread([this, strFolder] {
    std::optional<SGuidePictures> pictures = LoadGuidePictures(strFolder);
    {
      std::lock_guard lock(m_mutex);
      m_decoded = std::move(pictures);
    }
    QMetaObject::invokeMethod(
        this, [this] { PicturesDecoded(); }, Qt::QueuedConnection);
  });
}

void CQuickStartGuide::PicturesDecoded() {
  m_bDecoding = false;
  if (m_bShowPending) CreateDialog();
}

void CQuickStartGuide::CreateDialog() {
  std::optional<SGuidePictures> pictures;
  {
    std::lock_guard lock(m_mutex);
    // The outer optional tells whether a decode has finished, the inner one whether it succeeded;
    // after a failure the window still opens, without pictures.
    if (!m_decoded) return;
    pictures = std::move(*m_decoded);
    m_decoded.reset();
  }
  m_bShowPending = false;
  // A window of its own, without owner, so that it stays when the main
  // window is minimised.
  auto* pDialog = new CSplashScreen(m_env, std::move(pictures));
  m_pDialog = pDialog;
  connect(pDialog, &CSplashScreen::VisibilityChanged, this, &CQuickStartGuide::OpenChanged);
  pDialog->show();
}

void CQuickStartGuide::ShowRequest() {
  if (m_pDialog) {
    m_pDialog->show();
    m_pDialog->raise();
    m_pDialog->activateWindow();
    return;
  }
  m_bShowPending = true;
  // A result is already waiting when End cleared the pending flag during a decode; it is used
  // without decoding again.
  bool bDecoded = false;
  {
    std::lock_guard lock(m_mutex);
    bDecoded = m_decoded.has_value();
  }
  if (bDecoded) {
    CreateDialog();
  } else {
    StartDecoding();
  }
}

bool CQuickStartGuide::IsOpen() const {
  return m_pDialog && m_pDialog->isVisible();
}

void CQuickStartGuide::Relabel() {
  if (m_pDialog) m_pDialog->Relabel();
}

void CQuickStartGuide::End() {
  m_bShowPending = false;
  if (m_pDialog) {
    CSplashScreen* pDialog = m_pDialog.data();
    // Cleared before hide(), so code called back while hiding finds no dialog.
    m_pDialog.clear();
    pDialog->hide();
    delete pDialog;
  }
}

}  // namespace mw
