// meshwright: the desktop program.
//   meshwright [--map-source offline] [PROJECT.mwp]
#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <cstdio>

#include "shell/ui/meshwright_app.h"

int main(int argc, char** argv) {
  // The embedded browser shares its graphics contexts with the widgets;
  // its sandbox cannot run as root, and is switched off only then.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  if (::geteuid() == 0) {
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--no-sandbox")) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + " --no-sandbox");
  }
  mw::CMeshwrightQtApp qtApp(argc, argv);
  mw::SStartupOptions options;
  QString strError;
  if (!mw::ParseCommandLine(QCoreApplication::arguments(), options, strError)) {
    std::fprintf(stderr, "meshwright: %s\nusage: meshwright [--map-source offline] [PROJECT.mwp]\n",
                 strError.toLocal8Bit().constData());
    return 2;
  }
  mw::CMeshwrightApp app;
  if (!app.InitInstance(options)) return 1;
  const int nResult = QCoreApplication::exec();
  app.ExitInstance();
  return nResult;
}
