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

// Runs the export-metadata command on a small two-network project and checks its exit status, its
// messages and the bytes it writes. Each test works in its own scratch folder, which is made
// before it and deleted after it. WriteProject saves the project there and also stores the bytes
// the model library exports for "Nord", so a test must call it before comparing with
// m_expectedNord. Successful runs are compared with those bytes or with literals, and refused runs
// must leave the target as it was.
class CliExportMetadata : public testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep tests that run at the same time out of each other's
    // folders.
    m_dir =
        fs::temp_directory_path() / ("mw_cli_meta_" + std::to_string(::getpid()) + "_" +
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
    // This node gets no name or metadata, so its row shows the fallbacks: "Node_#0", serial -1 and
    // empty fields.
    pNord->PlaceNode(1, 50.0, 8.0, 1.0, 2.0)->m_nSerial = -1;
    map.SetAt("Nord", std::move(pNord));
    auto pSued = std::make_unique<CNetwork>();
    pSued->m_strName = "Süd";
    CNetworkNode* pB = pSued->PlaceNode(0, 50.0, 8.0, 1.0, 2.0);
    pB->m_strName = "B";
    pB->m_metaData.SetValue(kMetaAddress, "Улица;1;Город");
    // The key differs from the name "Süd", so a lookup by key and one by name can be told apart.
    map.SetAt("Sued-Key", std::move(pSued));
    std::string strPath = (m_dir / "plan.mwp").string();
    WriteProjectFile(strPath, &map);
    // What the desktop program exports after opening the project.
    CNetworksMap opened;
    // The expected bytes come from the project as read back, not from the map in memory, so
    // whatever saving and loading change is included.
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
  EXPECT_EQ(strFile,
            "#NodeName\t#Serial\t#Client\t#Details\t#Contact\n"
            "Z\xe4hler 1\t1\tK-1\tHauptstra\xdf"
            "e 1,12345,K\xf6ln\tMobile 0171,Email a@b.de,\t\n"
            "Node_#0\t-1\t\t\t\t\n");
}

TEST_F(CliExportMetadata, NetworkChosenByNameOrKeyAndCharactersOutsideTheCodePageReported) {
  const std::string strProject = WriteProject();
  for (const char* pszName : {"Süd", "Sued-Key"}) {
    // Characters that do not fit are no failure: the exit status stays 0, each becomes one
    // question mark ("Улица" gives five), and standard error names the node.
    const auto r = RunCli({"export-metadata", strProject, Out("MDSUED.txt"), "--network", pszName});
    ASSERT_EQ(r.nExit, 0) << r.strErr;
    EXPECT_EQ(SlurpFile(Out("MDSUED.txt")),
              "#NodeName\t#Serial\t#Client\t#Details\t#Contact\nB\t1\t\t?????,1,?????\t\t\n");
    EXPECT_NE(r.strErr.find("'?'"), std::string::npos) << r.strErr;
    EXPECT_NE(r.strErr.find(": B\n"), std::string::npos) << "the node is named: " << r.strErr;
  }
  // German messages with --lang deu.
  const auto r = RunCli(
      {"--lang", "deu", "export-metadata", strProject, Out("MDSUED.txt"), "--network", "Süd"});
  EXPECT_NE(r.strErr.find("Codepage Windows-1252"), std::string::npos) << r.strErr;
}

TEST_F(CliExportMetadata, RefusesWhatItCannotExportWithoutWritingAFile) {
  const std::string strProject = WriteProject();
  struct SCase {
    std::vector<std::string> aArgs;
    int nExit;
    const char* pszMessage;
  };
  // Status 1 goes with a well-formed command that cannot be carried out, 2 with a mistake in the
  // command line itself.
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
    // No case in this test exports successfully, so a file at this path could only come from a
    // refused run.
    EXPECT_FALSE(fs::exists(Out())) << c.pszMessage;
  }
  // This overwrites the same plan.mwp with one that has no current network, so it has to come
  // after the cases above. The message must list the networks to choose from.
  const auto r = RunCli({"export-metadata", WriteProject(false), Out()});
  EXPECT_EQ(r.nExit, 1);
  EXPECT_NE(r.strErr.find("marks no network as current"), std::string::npos) << r.strErr;
  EXPECT_NE(r.strErr.find("\"Nord\""), std::string::npos) << r.strErr;
}

TEST_F(CliExportMetadata, AFailedWriteIsReportedInTheChosenLanguageAndTheOldFileStays) {
  const std::string strProject = WriteProject();
  // A folder in the target's place makes the write fail, as does the missing parent folder "no" in
  // the other cases.
  fs::create_directories(m_dir / "MDDIR.txt");
  struct SCase {
    const char* pszLang;
    fs::path out;
    const char* pszMessage;
  };
  for (const SCase& c :
       {SCase{"eng", m_dir / "MDDIR.txt", "Error creating a text file: "},
        SCase{"eng", m_dir / "no" / "MD1.txt", "Error creating a text file: "},
        SCase{"deu", m_dir / "MDDIR.txt", "Fehler beim Erstellen einer Text-Datei: "},
        SCase{"deu", m_dir / "no" / "MD1.txt", "Fehler beim Erstellen einer Text-Datei: "}}) {
    const auto r = RunCli({"--lang", c.pszLang, "export-metadata", strProject, c.out.string()});
    EXPECT_EQ(r.nExit, 1) << c.out;
    EXPECT_NE(r.strErr.find(c.pszMessage), std::string::npos) << r.strErr;
    EXPECT_NE(r.strErr.find(c.out.string()), std::string::npos)
        << "the file is named: " << r.strErr;
  }
  EXPECT_TRUE(fs::is_directory(m_dir / "MDDIR.txt"));
}

// A text export never replaces a project or results file: not by its name,
// not through a link, not when a project was renamed to ".txt".
TEST_F(CliExportMetadata, NeverReplacesAProjectOrResultsFile) {
  const std::string strProject = WriteProject();
  const std::string strProjectBytes = SlurpFile(strProject);
  // The temporary stream closes at the end of the statement, so the bytes are on disk before the
  // command runs. The content is no real results file, so only the name, in upper case, can give
  // it away.
  std::ofstream(m_dir / "run.MWR", std::ios::binary) << "results";
  fs::copy_file(strProject, m_dir / "MDCOPY.txt");
  // The relative link target is resolved from the link's own folder, so it reaches the project.
  fs::create_symlink("plan.mwp", m_dir / "MDLINK.txt");
  struct SCase {
    fs::path out;
    fs::path kept;  // the file that must stay as it was
  };
  for (const SCase& c :
       {SCase{strProject, strProject}, SCase{m_dir / "run.MWR", m_dir / "run.MWR"},
        SCase{m_dir / "MDLINK.txt", strProject}, SCase{m_dir / "MDCOPY.txt", m_dir / "MDCOPY.txt"},
        SCase{m_dir / "new.mwp", m_dir / "new.mwp"}}) {
    // "(none)" stands for a missing file. For new.mwp it must be the value before and after, which
    // proves that the refused run created nothing.
    const std::string strBefore = fs::exists(c.kept) ? SlurpFile(c.kept) : std::string("(none)");
    const auto r = RunCli({"--lang", "eng", "export-metadata", strProject, c.out.string()});
    EXPECT_EQ(r.nExit, 1) << c.out;
    EXPECT_NE(r.strErr.find("is a project or results file: an export never replaces one"),
              std::string::npos)
        << r.strErr;
    EXPECT_EQ(fs::exists(c.kept) ? SlurpFile(c.kept) : std::string("(none)"), strBefore) << c.out;
  }
  EXPECT_EQ(SlurpFile(strProject), strProjectBytes);
  // Reading through the link would not show that the link itself had been swapped for a regular
  // file.
  EXPECT_TRUE(fs::is_symlink(m_dir / "MDLINK.txt"));
  // A plain text file of the same name stem is an ordinary target.
  std::ofstream(m_dir / "MDOLD.txt") << "old export\n";
  // Overwriting as such is allowed, and the comparison below also shows that nothing of the old
  // text remains.
  EXPECT_EQ(RunCli({"export-metadata", strProject, (m_dir / "MDOLD.txt").string()}).nExit, 0);
  EXPECT_EQ(SlurpFile(m_dir / "MDOLD.txt"),
            std::string(m_expectedNord.begin(), m_expectedNord.end()));
}

}  // namespace
}  // namespace mw
