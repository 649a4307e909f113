// meshwright: the desktop program.
//   meshwright [--map-source offline|online] [--lang eng|deu] [PROJECT.mwp]
//   meshwright --help | --version
#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QStringList>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "map/ui/map_settings.h"
#include "mw_version.h"
#include "shell/desktop_options.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/meshwright_app.h"
#include "text/qt/qstring_utf8.h"

int main(int argc, char** argv) {
  // The embedded browser shares its graphics contexts with the widgets;
  // its sandbox cannot run as root, and is switched off only then.
  // The command line is read before the application object exists, so
  // --help, --version and usage errors need no display.
  QStringList aArgs;
  for (int i = 0; i < argc; ++i) aArgs << mw::ToQ(argv[i]);
  mw::SStartupOptions options;
  QString strError;
  if (!mw::ParseCommandLine(aArgs, options, strError)) {
    std::fprintf(stderr, "meshwright: %s\nusage: %s\n", mw::FromQ(strError).c_str(),
                 mw::DesktopSynopsis().c_str());
    return 2;
  }
  if (options.m_bHelp || options.m_bVersion) {
    if (options.m_bHelp) {
      mw::PrintDesktopHelp(std::cout);
    } else {
      std::cout << mw::kVersionText << "\n";
    }
    std::cout.flush();
    if (!std::cout || std::fflush(stdout) != 0 || std::fclose(stdout) != 0) {
      std::fprintf(stderr, "meshwright: cannot write to standard output: %s\n",
                   std::strerror(errno));
      return 1;
    }
    return 0;
  }
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  mw::DisableWebEngineSandboxWhenRoot();
  mw::CMeshwrightQtApp qtApp(argc, argv);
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
