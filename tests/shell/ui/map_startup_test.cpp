// Start-up with the real planning map (Qt WebEngine, offline tiles): a
// project named on the command line opens once the map reports loaded.
#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <functional>
#include <string_view>
#include <utility>

#include "desktop_start.h"
#include "map/ui/ie_view.h"
#include "model/network.h"
#include "model/project_file.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/meshwright_app.h"
#include "shell/ui/scripted_dialogs.h"

namespace mw {
namespace {

TEST(MapStartupTest, TheCommandLineProjectOpensAfterThePlanningMapHasLoaded) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  CNetworksMap map;
  auto pNetwork = std::make_unique<CNetwork>();
  pNetwork->m_strName = "Town";
  pNetwork->m_bActive = true;
  pNetwork->PlaceNode(0, 47.37, 8.54, 134.07, 89.58)->m_strName = "Pump";
  map.SetAt("Town", std::move(pNetwork));
  const QString strProject = dir.filePath(QStringLiteral("town.mwp"));
  WriteProjectFile(strProject.toStdString(), &map);

  // English texts are expected (no language from the environment).
  SStartupOptions options = test::OfflineStartupOptions(dir);
  options.m_strProjectPath = strProject;
  CMeshwrightApp app;
  std::vector<QString> aMessages;
  app.SetMessageSink([&aMessages](const QString& s) { aMessages.push_back(s); });
  ASSERT_TRUE(app.InitInstance(options));
  CMainFrame* pFrame = app.MainFrame();
  ASSERT_NE(pFrame->PlanningMapView(), nullptr);
  // An empty project first; the file waits for the map.
  EXPECT_EQ(pFrame->Document()->Title(), "Untitled");
  EXPECT_FALSE(pFrame->Action(ID_FILE_OPEN)->isEnabled());
  EXPECT_EQ(pFrame->PendingOpen(), strProject);

  EXPECT_TRUE(QTest::qWaitFor([&] { return pFrame->Document()->Title() == "town.mwp"; }, 60000));
  EXPECT_TRUE(pFrame->PendingOpen().isEmpty());
  EXPECT_TRUE(CIEView::IsMapReady() ||
              QTest::qWaitFor([] { return CIEView::IsMapReady(); }, 30000));
  pFrame->UpdateCommandUI();
  EXPECT_TRUE(pFrame->Action(ID_FILE_OPEN)->isEnabled());
  const QAbstractItemModel* pTree = pFrame->NetworksBar()->Tree()->model();
  const QModelIndex networkItem = pTree->index(0, 0, pFrame->NetworksBar()->RootIndex());
  ASSERT_TRUE(networkItem.isValid());
  EXPECT_EQ(networkItem.data().toString(), QStringLiteral("Town"));
  ASSERT_EQ(pTree->rowCount(networkItem), 1);
  EXPECT_EQ(pTree->index(0, 0, networkItem).data().toString(), QStringLiteral("Pump"));
  EXPECT_TRUE(aMessages.empty());

  // Closing while the page loads is deferred until about a second after
  // the page is idle; the planner does nothing more.
  ScriptedDialogs(*pFrame).m_fnAskSaveChanges = [](const QString&) {
    return IDocumentHost::EAnswer::kNo;
  };
  QSignalSpy started(pFrame->PlanningMapView(), &QWebEngineView::loadStarted);
  pFrame->PlanningMapView()->ReloadMap();
  ASSERT_TRUE(started.count() > 0 || started.wait(20000));
  EXPECT_FALSE(pFrame->close());
  EXPECT_TRUE(pFrame->isVisible());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !pFrame->isVisible(); }, 30000));
}

// A project named on the command line that cannot be read is reported
// twice: why the read failed, then that the document was not loaded, in
// the planner's language; the empty project stays.
TEST(MapStartupTest, AnUnreadableCommandLineProjectIsReportedInThePlannersLanguage) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString strProject = dir.filePath(QStringLiteral("damaged.mwp"));
  {
    QFile damaged(strProject);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a project at all");
  }
  SStartupOptions options =
      test::OfflineStartupOptions(dir, [](const char* pszName) -> const char* {
        return std::string_view(pszName) == "LANG" ? "de_DE.UTF-8" : nullptr;
      });
  options.m_strProjectPath = strProject;
  CMeshwrightApp app;
  std::vector<QString> aMessages;
  app.SetMessageSink([&aMessages](const QString& s) { aMessages.push_back(s); });
  ASSERT_TRUE(app.InitInstance(options));
  CMainFrame* pFrame = app.MainFrame();
  ASSERT_TRUE(QTest::qWaitFor([&] { return pFrame->PendingOpen().isEmpty(); }, 60000));
  ASSERT_EQ(aMessages.size(), 2u);
  EXPECT_TRUE(
      aMessages[0].startsWith(QStringLiteral("\"damaged.mwp\" ist kein Meshwright-Projekt")))
      << aMessages[0].toStdString();
  EXPECT_EQ(aMessages[1],
            QStringLiteral("Dokument: %1 konnte nicht geladen werden").arg(strProject));
  EXPECT_EQ(pFrame->Document()->Title(), "Unbenannt");
  ScriptedDialogs(*pFrame).m_fnAskSaveChanges = [](const QString&) {
    return IDocumentHost::EAnswer::kNo;
  };
  pFrame->close();
}

}  // namespace
}  // namespace mw
