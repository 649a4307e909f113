// The About box and the third-party list it shows, on the offscreen platform.
#include "shell/ui/about_dialog.h"

#include <QtWebChannel/qtwebchannelversion.h>
#include <QtWebEngineWidgets/qtwebenginewidgetsversion.h>
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QtGlobal>
#include <utility>

#include "map/ui/map_settings.h"
#include "mw_version.h"
#include "shell/third_party.h"
#include "text/string_store.h"

namespace mw {
namespace {

// Checks the About box against the sources it draws on: the third-party list, the string store and
// the program version. The list's Qt versions are first compared with the Qt headers of this
// build. The dialog is then built once per language, with the language and the map source set
// beforehand, and its table is compared row by row with ThirdPartyLines(). A last pass looks for
// labels, buttons and tables that have no name to announce.
const SThirdPartyComponent* Component(const std::string& strName) {
  for (const SThirdPartyComponent& c : ThirdPartyComponents())
    if (c.strName == strName || c.strName.rfind(strName + " (", 0) == 0) return &c;
  return nullptr;
}

// The list is made without Qt; its Qt versions must be the Qt this program
// is compiled against.
TEST(ThirdPartyQt, QtVersionsAreThoseOfTheCompiledQt) {
  const std::pair<const char*, const char*> aCases[] = {
      {"Qt", QT_VERSION_STR},
      {"Qt WebEngine", QTWEBENGINEWIDGETS_VERSION_STR},
      {"Qt WebChannel", QTWEBCHANNEL_VERSION_STR},
  };
  for (const auto& [szName, szVersion] : aCases) {
    // "Qt" finds "Qt" or "Qt (...)" but not "Qt WebEngine", because the lookup needs the exact
    // name or the name followed by " (".
    const SThirdPartyComponent* p = Component(szName);
    ASSERT_NE(p, nullptr) << szName;
    EXPECT_EQ(p->strVersion, szVersion) << szName;
  }
}

// The About box in either language: version, rights, the program's licence,
// every library of the list with its version and licence, and the
// attribution of the map source in use.
class AboutDialogTest : public ::testing::TestWithParam<const char*> {
 protected:
  // Both settings must be in place before the test body constructs the dialog. They reach beyond
  // this fixture, so TearDown puts them back.
  void SetUp() override {
    StringStore().SetLanguage(GetParam());
    SetMapSourceOverride(QStringLiteral("offline"));
  }
  void TearDown() override {
    SetMapSourceOverride(QString());
    StringStore().SetLanguage("eng");
  }
};

TEST_P(AboutDialogTest, ShowsVersionLicenceLibrariesAndMapData) {
  CAboutDialog dlg;
  dlg.show();
  EXPECT_EQ(dlg.windowTitle().toStdString(), LoadLocalisedString(std::string("IDS_APP_ABOUT")));
  EXPECT_EQ(dlg.VersionLine()->text().toStdString(),
            std::string("Meshwright Version ") + kVersionText);
  EXPECT_EQ(dlg.RightsNotice()->text().toStdString(),
            LoadLocalisedString(std::string("IDS_ALL_RIGHTS")));
  EXPECT_EQ(dlg.LicenceLine()->text().toStdString(),
            LoadLocalisedString(std::string("IDS_ABOUT_LICENCE")));

  QTableWidget* pTable = dlg.Libraries();
  const std::vector<std::string> aLines = ThirdPartyLines();
  // Stops the test on a mismatch, since the loop below uses the table's row number as an index
  // into aLines.
  ASSERT_EQ(static_cast<size_t>(pTable->rowCount()), aLines.size());
  for (int nRow = 0; nRow < pTable->rowCount(); ++nRow) {
    // Joins the three cells in the form of a list line, such as "jQuery UI 1.13.1 — MIT", so a
    // swapped column fails too.
    const std::string strShown = pTable->item(nRow, 0)->text().toStdString() + " " +
                                 pTable->item(nRow, 1)->text().toStdString() + " \u2014 " +
                                 pTable->item(nRow, 2)->text().toStdString();
    EXPECT_EQ(strShown, aLines[static_cast<size_t>(nRow)]);
  }
  EXPECT_EQ(pTable->horizontalHeaderItem(2)->text().toStdString(),
            LoadLocalisedString(std::string("IDS_ABOUT_COL_LICENCE")));

  // The offline grid's attribution is expected because SetUp chose the "offline" source.
  const std::string strAttribution = LoadLocalisedString(std::string("IDS_MAP_OFFLINEGRID"));
  EXPECT_EQ(dlg.MapDataLine()->text().toStdString(),
            FormatLocalised("IDS_ABOUT_MAPDATA", strAttribution));

  for (QWidget* pWidget : dlg.findChildren<QWidget*>()) {
    if (qobject_cast<QLabel*>(pWidget) || qobject_cast<QPushButton*>(pWidget) ||
        qobject_cast<QTableWidget*>(pWidget)) {
      // A button is judged by its visible text, a label or table by its accessible name.
      const QString strName = qobject_cast<QPushButton*>(pWidget)
                                  ? qobject_cast<QPushButton*>(pWidget)->text()
                                  : pWidget->accessibleName();
      EXPECT_FALSE(strName.isEmpty())
          << pWidget->metaObject()->className() << " " << pWidget->objectName().toStdString();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, AboutDialogTest, ::testing::Values("eng", "deu"));

}  // namespace
}  // namespace mw
