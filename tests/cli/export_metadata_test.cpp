// meshwright-cli export-metadata: the metadata export file of a project's
// network, written as the desktop command writes it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "cli_process.h"
#include "model/metadata_export.h"
#include "model/network.h"
#include "model/project_file.h"

namespace mw {
namespace {

namespace fs = std::filesystem;
using test::RunCli;
using test::SlurpFile;

// Runs export-metadata on a small saved project and checks the file it leaves, its exit status and
// its messages. WriteProject saves the project and also computes the bytes expected for "Nord", so
// it has to run before m_expectedNord is compared. The tests pass the path to RunCli, which waits
// for the child to end, and read the result with SlurpFile. Each test has its own temporary
// folder, made in SetUp and deleted in TearDown.
class CliExportMetadata : public testing::Test {
 protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() / ("mw_cli_meta_" + std::to_string(::getpid()) + "_" +
                                         testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  // Two networks: "Nord" (current) with two nodes, "Süd" with one whose
  // address holds Cyrillic letters.
  std::string WriteProject(bool bMarkCurrent = true) {
    CNetworksMap map;
    auto pNord = std::make_unique<CNetwork>();
    pNord->m_strName = "Nord";
    pNord->m_bActive = bMarkCurrent;
    CNetworkNode* pA = pNord->PlaceNode(0, 50.0, 8.0, 1.0, 2.0);
    pA->m_strName = "Zähler 1";
    pA->m_metaData.SetValue(kMetaCustomerId, "K-1");
    pA->m_metaData.SetValue(kMetaAddress, "Hauptstraße 1;12345;Köln");
    pA->m_metaData.SetValue(kMetaContact, "Email:a@b.de;Mobile:0171;");
    // The first node has been renamed by now, and the export is expected to show this one under
    // the default name Node_#0 with its serial as a signed -1.
    pNord->PlaceNode(1, 50.0, 8.0, 1.0, 2.0)->m_nSerial = -1;
    map.SetAt("Nord", std::move(pNord));
    auto pSued = std::make_unique<CNetwork>();
    pSued->m_strName = "Süd";
    CNetworkNode* pB = pSued->PlaceNode(0, 50.0, 8.0, 1.0, 2.0);
    pB->m_strName = "B";
    pB->m_metaData.SetValue(kMetaAddress, "Улица;1;Город");
    // The key differs from the name "Süd" so that --network can be tried with either one.
    map.SetAt("Sued-Key", std::move(pSued));
    std::string strPath = (m_dir / "plan.mwp").string();
    WriteProjectFile(strPath, &map);
    // What the desktop program exports after opening the project.
    CNetworksMap opened;
    // The expected bytes come from the project as read back, so whatever saving and loading change
    // is on both sides of the comparison.
    ReadProjectFile(strPath, opened);
    m_expectedNord = BuildMetaDataExport(opened.Lookup("Nord")).m_aBytes;
    return strPath;
  }
  std::string Out(const char* pszName = "MDNORD.txt") const { return (m_dir / pszName).string(); }

  fs::path m_dir;
  std::vector<uint8_t> m_expectedNord;
};

TEST_F(CliExportMetadata, WritesTheCurrentNetworkAsWindows1252WithLineFeedsOnly) {
  const auto r = RunCli({"export-metadata", WriteProject(), Out()});
  ASSERT_EQ(r.nExit, 0) << r.strErr;
  EXPECT_EQ(r.strErr, "");
  const std::string strFile = SlurpFile(Out());
  EXPECT_EQ(strFile, std::string(m_expectedNord.begin(), m_expectedNord.end()));
  // Spelled out so that an error shared by the command and BuildMetaDataExport still shows. The
  // letters ä, ß and ö are the single bytes E4, DF and F6, semicolons in the address become
  // commas, and Mobile comes before Email although it was stored after it. The literal is split
  // after \xdf because the "e" would otherwise count as a further hex digit.
  EXPECT_EQ(strFile,
            "#NodeName\t#Serial\t#Client\t#Details\t#Contact\n"
            "Z\xe4hler 1\t1\tK-1\tHauptstra\xdf" "e 1,12345,K\xf6ln\tMobile 0171,Email a@b.de,\t\n"
            "Node_#0\t-1\t\t\t\t\n");
}

TEST_F(CliExportMetadata, NetworkChosenByNameOrKeyAndCharactersOutsideTheCodePageReported) {
  const std::string strProject = WriteProject();
  for (const char* pszName : {"Süd", "Sued-Key"}) {
    const auto r = RunCli({"export-metadata", strProject, Out("MDSUED.txt"), "--network", pszName});
    ASSERT_EQ(r.nExit, 0) << r.strErr;
    // Both Cyrillic words have five letters, so each turns into five question marks while the 1
    // between them stays. The export still succeeds and reports the loss on stderr.
    EXPECT_EQ(SlurpFile(Out("MDSUED.txt")),
              "#NodeName\t#Serial\t#Client\t#Details\t#Contact\nB\t1\t\t?????,1,?????\t\t\n");
    EXPECT_NE(r.strErr.find("'?'"), std::string::npos) << r.strErr;
    EXPECT_NE(r.strErr.find(": B\n"), std::string::npos) << "the node is named: " << r.strErr;
  }
  // German messages with --lang deu.
  const auto r = RunCli({"--lang", "deu", "export-metadata", strProject, Out("MDSUED.txt"), "--network", "Süd"});
  EXPECT_NE(r.strErr.find("Codepage Windows-1252"), std::string::npos) << r.strErr;
}

TEST_F(CliExportMetadata, RefusesWhatItCannotExportWithoutWritingAFile) {
  const std::string strProject = WriteProject();
  struct SCase {
    std::vector<std::string> aArgs;
    int nExit;
    const char* pszMessage;
  };
  // Status 1 stands for a network or file that cannot be used, 2 for a wrong command line.
  const std::vector<SCase> aCases{
      {{"export-metadata", strProject, Out(), "--network", "West"}, 1, "no network \"West\""},
      {{"export-metadata", (m_dir / "plan.MWP").string(), Out()}, 1, "is not read"},
      {{"export-metadata", strProject}, 2, "usage:"},
      {{"export-metadata", strProject, Out(), "--network"}, 2, "--network needs"},
      {{"export-metadata", strProject, Out(), "--bogus"}, 2, "unknown option"},
  };
  for (const SCase& c : aCases) {
    const auto r = RunCli(c.aArgs);
    EXPECT_EQ(r.nExit, c.nExit) << c.pszMessage;
    EXPECT_NE(r.strErr.find(c.pszMessage), std::string::npos) << r.strErr;
    EXPECT_FALSE(fs::exists(Out())) << c.pszMessage;
  }
  // Writes plan.mwp again with no network marked active, which leaves the command nothing to
  // choose when --network is absent.
  const auto r = RunCli({"export-metadata", WriteProject(false), Out()});
  EXPECT_EQ(r.nExit, 1);
  EXPECT_NE(r.strErr.find("marks no network as current"), std::string::npos) << r.strErr;
  EXPECT_NE(r.strErr.find("\"Nord\""), std::string::npos) << r.strErr;
}

TEST_F(CliExportMetadata, AFailedWriteIsReportedAndTheOldFileStays) {
  const std::string strProject = WriteProject();
  // A folder already holds the output name, so no file can be created there, and the folder must
  // survive the attempt.
  fs::create_directories(m_dir / "MDDIR.txt");
  auto r = RunCli({"export-metadata", strProject, (m_dir / "MDDIR.txt").string()});
  EXPECT_EQ(r.nExit, 1);
  EXPECT_NE(r.strErr.find("Fehler beim Erstellen einer Text-Datei"), std::string::npos) << r.strErr;
  EXPECT_TRUE(fs::is_directory(m_dir / "MDDIR.txt"));
  r = RunCli({"export-metadata", strProject, (m_dir / "no" / "MD1.txt").string()});
  EXPECT_EQ(r.nExit, 1);
  EXPECT_NE(r.strErr.find("Fehler beim Erstellen einer Text-Datei"), std::string::npos) << r.strErr;
}

}  // namespace
}  // namespace mw
