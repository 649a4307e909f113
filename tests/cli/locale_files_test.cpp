// The files and the machine output of meshwright-cli are the same bytes under
// every locale the program may run in: the same project, results, DI-derived
// output, metadata export and exports, made under a German (decimal comma), a
// Turkish (dotted and dotless i), an English and the "C" locale. The program
// takes the user's locale at start-up, so each child really runs under it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cli_process.h"
#include "model/network.h"
#include "model/project_file.h"
#include "user_locale.h"

namespace mw {
namespace {

namespace fs = std::filesystem;
using test::CliEnvironment;
using test::RunCli;
using test::SlurpFile;

// Names with the letters that case-fold differently in Turkish; positions
// with decimals in every field; serials that a locale would group.
constexpr const char* kNodes =
    "name,serial,latitude,longitude,building_type,aggregation\n"
    "Insel,1234501,52.520008,13.404954,0,1\n"
    "Işık Durağı,1234502,52.5212,13.4105,4,0\n"
    "İzmir Straße,1234503,52.5189,13.4011,3,0\n"
    "kiosk,1234504,52.5232,13.4077,1,0\n"
    "KIRCHE,1234505,52.5199,13.4122,2,1\n";
// The same name twice but for case: refused in every locale.
constexpr const char* kTwiceIgnoringCase =
    "name,latitude,longitude,building_type,aggregation\n"
    "Insel,52.5,13.4,0,1\n"
    "INSEL,52.6,13.5,0,0\n"
    "Kiosk i,52.7,13.6,0,0\n"
    "KIOSK I,52.8,13.7,0,0\n";
constexpr const char* kDi =
    "1234501;0\n1234502;1234501;1234501/140;1234503/300;\n1234503;1234502;1234502/200;1234501/"
    "700;\n"
    "1234504;1234501;1234501/150;999/9;\n1234505;1234504;1234504/170;\n";

class LocaleFiles : public testing::Test {
 protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() / ("mw_cli_locale_" + std::to_string(::getpid()));
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    Write("nodes.csv", kNodes);
    Write("twice.csv", kTwiceIgnoringCase);
    Write("di.csv", kDi);
    // A project with metadata, for the metadata export: fields with the
    // separators the export replaces and letters of both alphabets.
    CNetworksMap map;
    auto p = std::make_unique<CNetwork>();
    p->m_strName = "Insel i";
    p->m_bActive = true;
    for (int i = 0; i < 3; ++i) {
      CNetworkNode* pNode = p->PlaceNode(i, 50.125 + 0.001 * i, 8.5 - 0.002 * i, 134.0625, 89.75);
      pNode->m_strName = std::string(i == 1 ? "Işıl" : "Knoten ") + std::to_string(i);
      pNode->m_nSerial = -1 - i;
      pNode->m_metaData.SetValue("154", "K-" + std::to_string(i));
      pNode->m_metaData.SetValue("157", "Hauptstraße 1;Izmir");
      pNode->m_metaData.SetValue("156", "Mobil:0171;I. Müller");
    }
    map.SetAt("Insel i", std::move(p));
    WriteProjectFile(Path("meta.mwp"), &map);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  std::string Path(const std::string& strName) const { return (m_dir / strName).string(); }
  void Write(const std::string& strName, const std::string& strText) const {
    std::ofstream(Path(strName), std::ios::binary) << strText;
  }

  // Every file and every output of one locale, by a name that says which.
  std::map<std::string, std::string> Produce(const std::string& strLocale) {
    // The same paths for every locale (the output names them): a fresh
    // folder each time.
    const fs::path folder = m_dir / "run";
    fs::remove_all(folder);
    fs::create_directories(folder);
    auto Out = [&](const std::string& strName) { return (folder / strName).string(); };
    const CliEnvironment env{{"LC_ALL", strLocale}, {"LANG", strLocale}, {"LANGUAGE", "en"}};
    std::map<std::string, std::string> out;
    auto run = [&](const std::string& strName, std::vector<std::string> args) {
      const test::SCliResult r = RunCli(args, {}, {}, env);
      out[strName + " exit"] = std::to_string(r.nExit);
      out[strName + " stdout"] = r.strOut;
      out[strName + " stderr"] = r.strErr;
      return r;
    };
    auto file = [&](const std::string& strPath) {
      const std::string strBytes = SlurpFile(strPath);
      out["file " + fs::path(strPath).filename().string()] = strBytes;
      return strBytes;
    };
    const std::string strProject = Out("project.mwp");
    const std::string strResults = Out("results.mwr");
    run("import-nodes", {"import-nodes", Path("nodes.csv"), strProject, "--network", "Insel I"});
    file(strProject);
    run("import-nodes twice", {"import-nodes", Path("twice.csv"), Out("twice.mwp")});
    run("info", {"info", strProject});
    run("info --json", {"info", strProject, "--json"});
    run("simulate", {"simulate", strProject, "--max", "2", "--threads", "1", "--json", "--matrices",
                     "--save-results", strResults});
    file(strResults);
    run("results", {"results", strResults});
    run("results --json", {"results", strResults, "--json", "--matrices"});
    run("links --json", {"links", strResults, "--json"});
    run("di text", {"di", strProject, Path("di.csv"), "--network", "INSEL I"});
    run("di --json", {"di", strProject, Path("di.csv"), "--mode", "connections", "--json"});
    for (const char* pszExt : {"geojson", "kml", "csv"}) {
      const std::string strOut = Out(std::string("project.") + pszExt);
      run(std::string("export project ") + pszExt, {"export", strProject, strOut});
      file(strOut);
      const std::string strRows = Out(std::string("results.") + pszExt);
      run(std::string("export results ") + pszExt,
          {"export", strResults, strRows, "--what", "all"});
      file(strRows);
    }
    const std::string strMeta = Out("MDINSEL.txt");
    run("export-metadata", {"export-metadata", Path("meta.mwp"), strMeta, "--network", "Insel i"});
    file(strMeta);
    return out;
  }

  fs::path m_dir;
};

TEST_F(LocaleFiles, AreTheSameBytesInEveryLocale) {
  const std::map<std::string, std::string> reference = Produce("C");
  // The reference itself is sound: every command but the refused import ran,
  // numbers carry the decimal point, and the names that differ only in case
  // were found.
  for (const auto& [strName, strValue] : reference) {
    if (strName.ends_with(" exit")) {
      EXPECT_EQ(strValue, strName == "import-nodes twice exit" ? "1" : "0")
          << strName << ": " << reference.at(strName.substr(0, strName.size() - 5) + " stderr");
    }
  }
  EXPECT_NE(reference.at("file project.geojson").find("13.404954"), std::string::npos);
  EXPECT_NE(reference.at("info --json stdout").find("52.520008"), std::string::npos);
  EXPECT_NE(reference.at("info stdout").find("serial: 1234503"), std::string::npos);
  EXPECT_NE(reference.at("file MDINSEL.txt")
                .find("Hauptstra\xDF"
                      "e 1,Izmir"),
            std::string::npos);
  EXPECT_NE(reference.at("import-nodes twice stderr").find("INSEL"), std::string::npos);
  EXPECT_NE(reference.at("import-nodes twice stderr").find("KIOSK I"), std::string::npos);
  EXPECT_FALSE(reference.at("file results.mwr").empty());
  EXPECT_NE(reference.at("di text stdout").find("ID=999"), std::string::npos);

  for (const char* pszLocale : {"de_DE.UTF-8", "tr_TR.UTF-8", "en_US.UTF-8"}) {
    test::CUserLocale installed(pszLocale);
    if (!installed.Ok())
      GTEST_SKIP() << pszLocale << " is not installed (scripts/install-deps.sh makes it)";
    const std::map<std::string, std::string> produced = Produce(pszLocale);
    ASSERT_EQ(produced.size(), reference.size()) << pszLocale;
    for (const auto& [strName, strValue] : reference) {
      EXPECT_EQ(produced.at(strName), strValue) << pszLocale << ": " << strName;
    }
  }
}

}  // namespace
}  // namespace mw
