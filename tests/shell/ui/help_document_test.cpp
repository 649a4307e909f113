// The help documents: made at build time from their sources, shown by the
// program itself from the Help menu, and a clear message with the path when
// a document is missing.
#include "shell/ui/help_document.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "shell/ui/main_frame.h"
#include "shell/ui/meshwright_app.h"
#include "text/string_store.h"

namespace mw {
namespace {

// Checks the help documents as files of the build and as windows of the application. The two
// parameterized suites load the PDF files of their case lists with QPdfDocument and look at
// phrases, page counts and pixels, without an application object. HelpCommandTest starts the
// application with that folder as install path, triggers the Help commands and finds the viewers
// among the top-level widgets. The last test calls ShowHelpDocument directly and collects its
// messages. AllText gives an empty string and leaves the page count alone when a file does not
// load.
QString AllText(const QString& strPath, int* pPages = nullptr) {
  QPdfDocument doc;
  if (doc.load(strPath) != QPdfDocument::Error::None) return {};
  QString strText;
  for (int i = 0; i < doc.pageCount(); ++i) strText += doc.getAllText(i).text() + QLatin1Char('\n');
  if (pPages) *pPages = doc.pageCount();
  // Lines of the page layout are joined: phrases are looked for as read.
  return strText.simplified();
}

// The phrases are UTF-8 and are looked up in text whose white space has been collapsed, so a
// phrase must use single spaces. The page count is a lower limit, which lets a document grow.
struct SDocCase {
  const char* pszFile;
  int nMinPages;
  std::vector<const char*> aPhrases;
};

class BuiltHelpDocumentTest : public ::testing::TestWithParam<SDocCase> {};

// The documents the build wrote are real documents of this program, with
// its own texts and pictures, not placeholders.
TEST_P(BuiltHelpDocumentTest, HoldsTheProgramsOwnContent) {
  int nPages = 0;
  const QString strText =
      AllText(QStringLiteral(MW_HELP_DOCS_DIR "/") + QLatin1String(GetParam().pszFile), &nPages);
  // Ends the test here when the file did not load, instead of one failure for each phrase.
  ASSERT_FALSE(strText.isEmpty()) << GetParam().pszFile;
  EXPECT_GE(nPages, GetParam().nMinPages);
  for (const char* pszPhrase : GetParam().aPhrases) {
    EXPECT_TRUE(strText.contains(QString::fromUtf8(pszPhrase))) << pszPhrase;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Documents, BuiltHelpDocumentTest,
    ::testing::Values(SDocCase{"SB_Meshwright_EN001.pdf",
                               3,
                               {"Aggregation nodes", "robustness check", "meshwright-cli simulate",
                                "offline"}},
                      SDocCase{"SB_Meshwright_DE001.pdf",
                               3,
                               {"Aggregationsknoten", "Robustheitsprüfung",
                                "meshwright-cli simulate", "Metadaten"}},
                      SDocCase{"Licence-de-en-fr.pdf",
                               10,
                               {"Velmora AG", "Tous droits réservés", "Alle Rechte vorbehalten",
                                "Qt WebEngine", "Leaflet", "jQuery UI", "Armadillo", "OpenBLAS",
                                "Boost", "pugixml", "GNU LESSER GENERAL PUBLIC LICENSE",
                                "Boost Software License - Version 1.0", "Apache License"}}),
    [](const ::testing::TestParamInfo<SDocCase>& caseInfo) {
      // A test name may hold ASCII letters and digits but no dot or hyphen, and must be unique in
      // its suite: "SB_Meshwright_EN001.pdf" becomes "SBMeshwrightEN001pdf".
      std::string str = caseInfo.param.pszFile;
      // The cast is needed because isalnum is undefined for negative char values.
      std::erase_if(str, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
      return str;
    });

class BuiltUserGuideTest : public ::testing::TestWithParam<const char*> {};

// The step pictures are in the guide: its first page shows the callouts'
// dark red, which no text of the document has.
TEST_P(BuiltUserGuideTest, ShowsTheAnnotatedPicturesOfTheProgram) {
  QPdfDocument doc;
  ASSERT_EQ(doc.load(QStringLiteral(MW_HELP_DOCS_DIR "/") + QLatin1String(GetParam())),
            QPdfDocument::Error::None);
  // The fixed size, 595 by 842 or about 501,000 pixels, keeps the threshold below independent of
  // screen and zoom.
  const QImage page = doc.render(0, QSize(595, 842));
  ASSERT_FALSE(page.isNull());
  int nCallout = 0;
  for (int y = 0; y < page.height(); ++y) {
    for (int x = 0; x < page.width(); ++x) {
      const QColor c = page.pixelColor(x, y);
      // The comparison adds 0 or 1. A pixel of (150, 20, 20) counts; black text fails on red, and
      // white paper fails on all three channels.
      nCallout += c.red() > 120 && c.red() < 190 && c.green() < 40 && c.blue() < 40;
    }
  }
  EXPECT_GT(nCallout, 200) << "no callout of a step picture on the first page";
}

INSTANTIATE_TEST_SUITE_P(Guides, BuiltUserGuideTest,
                         ::testing::Values("SB_Meshwright_EN001.pdf", "SB_Meshwright_DE001.pdf"));

class HelpCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    {
      // The inner block ends the life of this object, and so writes the file, before InitInstance
      // reads it.
      QSettings defaults(m_dir.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat);
      defaults.setValue(QStringLiteral("Settings/InstallPath"), QStringLiteral(MW_HELP_DOCS_DIR));
    }
    SStartupOptions options;
    options.m_strUserSettingsFile = m_dir.filePath(QStringLiteral("user.ini"));
    // English texts are expected: no language from the environment, which may be German.
    options.m_fnEnvironment = [](const char*) -> const char* { return nullptr; };
    options.m_strDefaultsFile = m_dir.filePath(QStringLiteral("defaults.ini"));
    options.m_strDataFolderBase = m_dir.filePath(QStringLiteral("data"));
    options.m_bCreateMapViews = false;
    options.m_bShowWindow = false;
    // Set before InitInstance so that messages from the start are collected as well.
    m_app.SetMessageSink([this](const QString& s) { m_aMessages.push_back(s); });
    ASSERT_TRUE(m_app.InitInstance(options));
  }
  void TearDown() override {
    // The viewers are top-level windows of their own; one left open would be counted by the next
    // test.
    for (QWidget* p : QApplication::topLevelWidgets()) {
      if (qobject_cast<CHelpDocumentWindow*>(p)) p->close();
    }
    // Deletions put off with deleteLater wait for an event loop, and none runs between tests, so
    // they are carried out here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_app.SetLanguage(QStringLiteral("eng"));
  }
  // Hidden viewers are skipped, so a closed window that still waits for its deletion does not
  // count. The order is that of topLevelWidgets(), which promises none.
  static std::vector<CHelpDocumentWindow*> Viewers() {
    std::vector<CHelpDocumentWindow*> aViewers;
    for (QWidget* p : QApplication::topLevelWidgets()) {
      if (auto* pViewer = qobject_cast<CHelpDocumentWindow*>(p); pViewer && pViewer->isVisible()) {
        aViewers.push_back(pViewer);
      }
    }
    return aViewers;
  }

  QTemporaryDir m_dir;
  // Declared after m_dir and therefore destroyed before it, while the folder with its settings and
  // data still exists.
  CMeshwrightApp m_app;
  std::vector<QString> m_aMessages;
};

TEST_F(HelpCommandTest, TheUserGuideAndTheLicenceOpenInTheProgramsOwnViewer) {
  m_app.MainFrame()->Action(ID_HELP_DOC)->trigger();
  ASSERT_EQ(Viewers().size(), 1u);
  EXPECT_TRUE(Viewers()[0]->Path().endsWith(QStringLiteral("/SB_Meshwright_EN001.pdf")));
  EXPECT_GE(Viewers()[0]->PageCount(), 3);
  // Asking again raises the same window.
  m_app.MainFrame()->Action(ID_HELP_DOC)->trigger();
  EXPECT_EQ(Viewers().size(), 1u);
  // The switch decides which user guide the next command opens. The English viewer stays open, so
  // three windows are expected at the end.
  m_app.SetLanguage(QStringLiteral("deu"));
  m_app.MainFrame()->Action(ID_HELP_DOC)->trigger();
  m_app.MainFrame()->Action(ID_HELP_LICENSE)->trigger();
  QStringList aPaths;
  for (CHelpDocumentWindow* p : Viewers()) aPaths << QFileInfo(p->Path()).fileName();
  // Sorted because Viewers() returns the windows in no fixed order.
  aPaths.sort();
  EXPECT_EQ(aPaths, (QStringList{QStringLiteral("Licence-de-en-fr.pdf"),
                                 QStringLiteral("SB_Meshwright_DE001.pdf"),
                                 QStringLiteral("SB_Meshwright_EN001.pdf")}));
  EXPECT_TRUE(m_aMessages.empty());
}

TEST_F(HelpCommandTest, TheViewerIsTitledByItsCommandFindsTextAndClosesFromTheKeyboard) {
  m_app.MainFrame()->Action(ID_HELP_DOC)->trigger();
  ASSERT_EQ(Viewers().size(), 1u);
  CHelpDocumentWindow* pViewer = Viewers()[0];
  EXPECT_EQ(pViewer->windowTitle(), QStringLiteral("User guide - Meshwright"));
  pViewer->activateWindow();
  // Shortcuts reach a window while it is the active one, and no window manager activates it on the
  // offscreen platform.
  QApplication::setActiveWindow(pViewer);
  // Ctrl+F opens the find line; Return goes from place to place and wraps.
  QTest::keyClick(pViewer, Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(pViewer->FindLine()->isVisible());
  QTest::keyClicks(pViewer->FindLine(), QStringLiteral("aggregation"));
  QTest::keyClick(pViewer->FindLine(), Qt::Key_Return);
  // The search delivers its places while events run, so the count is polled. More than one is
  // needed for Return to have a next place.
  ASSERT_TRUE(QTest::qWaitFor([&] { return pViewer->FoundCount() > 1; }, 10000));
  QTest::keyClick(pViewer->FindLine(), Qt::Key_Return);
  EXPECT_GE(pViewer->FoundPage(), 0);
  // Whether this replaces the earlier word or is added to it, the line now holds letters that the
  // document lacks.
  QTest::keyClicks(pViewer->FindLine(), QStringLiteral("qqqxxq"));
  QTest::keyClick(pViewer->FindLine(), Qt::Key_Return);
  // The wait lets the search finish; a result that stays away gives no signal.
  QTest::qWait(200);
  EXPECT_EQ(pViewer->FoundPage(), -1) << "a text that is not in the document shows no place";
  // Esc closes the find line first, then the window; Ctrl+W closes too.
  QTest::keyClick(pViewer->FindLine(), Qt::Key_Escape);
  EXPECT_FALSE(pViewer->FindLine()->isVisible());
  // With the find line already closed, the same key now reaches the window.
  QTest::keyClick(pViewer, Qt::Key_Escape);
  EXPECT_TRUE(Viewers().empty());
  m_app.MainFrame()->Action(ID_HELP_LICENSE)->trigger();
  ASSERT_EQ(Viewers().size(), 1u);
  EXPECT_EQ(Viewers()[0]->windowTitle(), QStringLiteral("Licence - Meshwright"));
  // The licence opens in a new window, which has to be made active again before Ctrl+W.
  QApplication::setActiveWindow(Viewers()[0]);
  QTest::keyClick(Viewers()[0], Qt::Key_W, Qt::ControlModifier);
  EXPECT_TRUE(Viewers().empty());
}

TEST(HelpDocumentTest, AMissingOrBrokenDocumentIsReportedWithItsPath) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  std::vector<QString> aMessages;
  auto sink = [&aMessages](const QString& s) { aMessages.push_back(s); };
  const QString strMissing = dir.filePath(QStringLiteral("SB_Meshwright_EN001.pdf"));
  EXPECT_EQ(ShowHelpDocument(strMissing, sink), nullptr);
  const QString strBroken = dir.filePath(QStringLiteral("Licence-de-en-fr.pdf"));
  {
    // The block closes the file, so its text is on disk when the viewer tries to load it.
    QFile f(strBroken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a PDF document");
  }
  EXPECT_EQ(ShowHelpDocument(strBroken, sink), nullptr);
  // Checked with ASSERT because the two lines below index the vector.
  ASSERT_EQ(aMessages.size(), 2u);
  EXPECT_EQ(aMessages[0], QStringLiteral("The help document was not found: ") + strMissing);
  EXPECT_EQ(aMessages[1], QStringLiteral("The help document cannot be shown: ") + strBroken);
}

}  // namespace
}  // namespace mw
