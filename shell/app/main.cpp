// meshwright: the desktop program.
//   meshwright [--map-source offline] [PROJECT.mwp]
#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

#include "map/ui/map_settings.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/meshwright_app.h"

int main(int argc, char** argv) {
  // The embedded browser shares its graphics contexts with the widgets;
  // its sandbox cannot run as root, and is switched off only then.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  mw::DisableWebEngineSandboxWhenRoot();
  mw::CMeshwrightQtApp qtApp(argc, argv);
  mw::SStartupOptions options;
  QString strError;
  if (!mw::ParseCommandLine(QCoreApplication::arguments(), options, strError)) {
    std::fprintf(stderr, "meshwright: %s\nusage: meshwright [--map-source offline] [PROJECT.mwp]\n",
                 strError.toLocal8Bit().constData());
    return 2;
  }
  options.m_bStartupGuide = true;
  mw::CMeshwrightApp app;
  if (!app.InitInstance(options)) return 1;
  // Looking at the window without a desktop: MW_GRAB_WINDOW=picture.png
  // saves the main window after MW_GRAB_DELAY_MS (default 8000) and ends.
  if (const QByteArray grab = qgetenv("MW_GRAB_WINDOW"); !grab.isEmpty()) {
    bool bOk = false;
    int nDelay = qEnvironmentVariableIntValue("MW_GRAB_DELAY_MS", &bOk);
    if (!bOk) nDelay = 8000;
    QTimer::singleShot(nDelay, [&app, grab] {
      if (auto* pFrame = app.MainFrame()) pFrame->grab().save(QString::fromLocal8Bit(grab));
      QCoreApplication::exit(0);
    });
  }
  const int nResult = QCoreApplication::exec();
  app.ExitInstance();
  return nResult;
}
