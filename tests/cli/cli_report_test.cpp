// meshwright-cli report: the PDF from a project and from a results file,
// read back with pdftotext, and its errors.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>

#include "cli_process.h"
#include "model/network.h"
#include "model/project_file.h"
#include "model/projection.h"

namespace mw {
namespace {

namespace fs = std::filesystem;
using test::RunCli;
using test::SlurpFile;

class CliReport : public testing::Test {
 protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() / ("mw_cli_report_" + std::to_string(::getpid()));
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  // Eight nodes within 50 m, nodes 0 and 7 candidates: two accepted sets.
  std::string WriteProject() {
    CNetworksMap map;
    auto pNet = std::make_unique<CNetwork>();
    pNet->m_strName = "Königsweg";
    pNet->m_bActive = true;
    for (int i = 0; i < 8; ++i) {
      const double dLat = 47.0 + 12.0 * (i % 2) / 111320.0;
      const double dLng =
          8.0 + 12.0 * (i / 2) / (111320.0 * std::cos(47.0 * std::numbers::pi / 180.0));
      const SWorldPoint w = LatLngToWorld(dLat, dLng);
      CNetworkNode* pNode = pNet->PlaceNode(i, dLat, dLng, w.x, w.y);
      pNode->m_bAggregation = i == 0 || i == 7;
    }
    map.SetAt("Königsweg", std::move(pNet));
    const std::string strPath = (m_dir / "p.mwp").string();
    WriteProjectFile(strPath, &map);
    return strPath;
  }

  std::string Text(const fs::path& pdf) {
    const fs::path txt = pdf.string() + ".txt";
    if (std::system(("pdftotext -layout '" + pdf.string() + "' '" + txt.string() + "'").c_str()) !=
        0)
      return {};
    return SlurpFile(txt);
  }

  fs::path m_dir;
};

TEST_F(CliReport, FromAProjectAndFromItsResultsFile) {
  const std::string strProject = WriteProject();
  const fs::path de = m_dir / "de.pdf";
  auto r = RunCli({"--lang", "deu", "report", strProject, de.string(), "--row", "2"});
  ASSERT_EQ(r.nExit, 0) << r.strErr;
  const std::string strDe = Text(de);
  EXPECT_NE(strDe.find("Netzwerk: Königsweg, 8 Knoten"), std::string::npos) << strDe;
  EXPECT_NE(strDe.find("Kandidatensätze"), std::string::npos);
  EXPECT_NE(strDe.find("Ergebnis 2: Node_#"), std::string::npos) << strDe;

  // The same rows from the results file of the run, in English.
  const fs::path mwr = m_dir / "r.mwr";
  ASSERT_EQ(RunCli({"simulate", strProject, "--save-results", mwr.string()}).nExit, 0);
  const fs::path en = m_dir / "en.pdf";
  r = RunCli({"--lang", "eng", "report", mwr.string(), en.string()});
  ASSERT_EQ(r.nExit, 0) << r.strErr;
  const std::string strEn = Text(en);
  EXPECT_NE(strEn.find("Network: Königsweg, 8 nodes"), std::string::npos) << strEn;
  EXPECT_NE(strEn.find("Result 1: Node_#"), std::string::npos) << strEn;
  EXPECT_NE(strEn.find("Page 1 of"), std::string::npos);
}

TEST_F(CliReport, Errors) {
  const std::string strProject = WriteProject();
  auto row = RunCli({"report", strProject, (m_dir / "x.pdf").string(), "--row", "3"});
  EXPECT_EQ(row.nExit, 1);
  EXPECT_NE(row.strErr.find("--row 3: the results have 2 rows"), std::string::npos) << row.strErr;
  EXPECT_FALSE(fs::exists(m_dir / "x.pdf"));
  EXPECT_EQ(RunCli({"report", strProject, (m_dir / "x.txt").string()}).nExit, 2);
  EXPECT_EQ(RunCli({"report", strProject}).nExit, 2);
  EXPECT_EQ(RunCli({"report", strProject, (m_dir / "x.pdf").string(), "--row", "0"}).nExit, 2);
  EXPECT_EQ(RunCli({"report", (m_dir / "none.mwp").string(), (m_dir / "x.pdf").string()}).nExit, 1);
}

// The report is written under the very bytes it was given, as one
// replacement: a name that is not UTF-8 is not altered, a folder that
// cannot take the file keeps the earlier report, and a project renamed to
// ".pdf" is never overwritten, nor a folder replaced.
TEST_F(CliReport, TheFileIsWrittenUnderItsOwnNameAtomicallyAndNeverOverAProject) {
  const std::string strProject = WriteProject();
  const std::string strLatin1 = (m_dir / "Bericht_M\xfcnchen.pdf").string();
  auto r = RunCli({"report", strProject, strLatin1});
  ASSERT_EQ(r.nExit, 0) << r.strErr;
  EXPECT_TRUE(fs::is_regular_file(strLatin1));
  EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 2)
      << "the project and the report, nothing under another name";
  EXPECT_EQ(SlurpFile(strLatin1).substr(0, 5), "%PDF-");

  const fs::path disguised = m_dir / "project.pdf";
  fs::copy_file(strProject, disguised);
  const std::string strBefore = SlurpFile(disguised);
  r = RunCli({"report", strProject, disguised.string()});
  EXPECT_EQ(r.nExit, 1);
  EXPECT_NE(r.strErr.find(disguised.string()), std::string::npos) << r.strErr;
  EXPECT_EQ(SlurpFile(disguised), strBefore);

  // A folder in the file's place is neither replaced nor written into.
  const fs::path folder = m_dir / "folder.pdf";
  fs::create_directories(folder);
  r = RunCli({"report", strProject, folder.string()});
  EXPECT_EQ(r.nExit, 1);
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(fs::is_empty(folder));
}

}  // namespace
}  // namespace mw
