// The command-line conventions every subcommand shares: help, "--opt=value",
// "--", "-" for standard input and output, and output that is written to the
// end or reported as an error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <regex>
#include <set>
#include <sstream>

#include "cli_process.h"
#include "model/network.h"
#include "model/project_file.h"
#include "model/projection.h"
#include "runs/results_file.h"

namespace mw {
namespace {

namespace fs = std::filesystem;
using test::RunCli;

class CliConventions : public testing::Test {
 protected:
  void SetUp() override {
    m_dir =
        fs::temp_directory_path() / ("mw_cli_conv_" + std::to_string(::getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  // Six nodes on a 150 m ring around 47 N 8 E, nodes 0 and 3 marked: a
  // network every run accepts sets of.
  std::string WriteProject() {
    CNetworksMap map;
    auto pNet = std::make_unique<CNetwork>();
    pNet->m_strName = "Ring";
    pNet->m_bActive = true;
    for (int i = 0; i < 6; ++i) {
      const double t = 2.0 * std::numbers::pi * i / 6;
      const double dLat = 47.0 + 150.0 * std::sin(t) / 111320.0;
      const double dLng =
          8.0 + 150.0 * std::cos(t) / (111320.0 * std::cos(47.0 * std::numbers::pi / 180.0));
      const SWorldPoint w = LatLngToWorld(dLat, dLng);
      CNetworkNode* pNode = pNet->PlaceNode(i, dLat, dLng, w.x, w.y);
      pNode->m_strName = "N" + std::to_string(i);
      pNode->m_bAggregation = i % 3 == 0;
    }
    map.SetAt("Ring", std::move(pNet));
    const std::string strPath = (m_dir / "ring.mwp").string();
    WriteProjectFile(strPath, &map);
    return strPath;
  }

  fs::path m_dir;
};

// Every command answers --help, -h and "help COMMAND" with the same text on
// standard output, exit 0; the text starts with the command's synopsis.
TEST_F(CliConventions, EveryCommandHasItsOwnHelp) {
  const std::vector<std::string> aCommands = test::HelpCommands();
  // The list is read from the help: it must have been found.
  ASSERT_NE(std::find(aCommands.begin(), aCommands.end(), "info"), aCommands.end());
  ASSERT_NE(std::find(aCommands.begin(), aCommands.end(), "export-metadata"), aCommands.end());
  for (const std::string& strCommand : test::HelpCommands()) {
    SCOPED_TRACE(strCommand);
    const auto viaOption = RunCli({strCommand, "--help"});
    const auto viaShort = RunCli({strCommand, "-h"});
    const auto viaHelp = RunCli({"help", strCommand});
    EXPECT_EQ(viaOption.nExit, 0) << viaOption.strErr;
    EXPECT_EQ(viaOption.strOut.rfind("usage: meshwright-cli " + strCommand + " ", 0), 0u)
        << viaOption.strOut;
    EXPECT_NE(viaOption.strOut.find("-h, --help"), std::string::npos);
    EXPECT_EQ(viaShort.nExit, 0);
    EXPECT_EQ(viaShort.strOut, viaOption.strOut);
    EXPECT_EQ(viaHelp.nExit, 0);
    EXPECT_EQ(viaHelp.strOut, viaOption.strOut);
  }
  const auto unknown = RunCli({"help", "frobnicate"});
  EXPECT_EQ(unknown.nExit, 2);
  EXPECT_NE(unknown.strErr.find("unknown command 'frobnicate'"), std::string::npos)
      << unknown.strErr;
  EXPECT_EQ(unknown.strOut, "");
  // The program's own help lists every command.
  const auto program = RunCli({"--help"});
  EXPECT_EQ(program.nExit, 0);
  for (const std::string& strCommand : test::HelpCommands()) {
    EXPECT_NE(program.strOut.find("\n  " + strCommand + " "), std::string::npos) << strCommand;
  }
}

// The synopsis and the option list of a command's help come from one table:
// each option the list explains is in the synopsis and the other way round
// (the global --lang and --help aside).
TEST_F(CliConventions, SynopsisAndOptionListAgree) {
  const std::regex option(R"(--[a-z][a-z-]*)");
  for (const std::string& strCommand : test::HelpCommands()) {
    SCOPED_TRACE(strCommand);
    const std::string strHelp = RunCli({strCommand, "--help"}).strOut;
    const std::string strSynopsis = strHelp.substr(0, strHelp.find('\n'));
    const size_t nOptions = strHelp.find("\noptions:\n");
    ASSERT_NE(nOptions, std::string::npos) << strHelp;
    std::set<std::string> inSynopsis, inList;
    for (std::sregex_iterator it(strSynopsis.begin(), strSynopsis.end(), option), end; it != end;
         ++it) {
      inSynopsis.insert(it->str());
    }
    std::istringstream list(strHelp.substr(nOptions + 10));
    for (std::string strLine; std::getline(list, strLine);) {
      std::smatch m;
      // Terms stand at two spaces, their explanations at six.
      if (strLine.rfind("  -", 0) == 0 &&
          std::regex_search(strLine, m, std::regex(R"(--[a-z][a-z-]*)"))) {
        if (m.str() != "--lang" && m.str() != "--help") inList.insert(m.str());
      }
    }
    inSynopsis.erase("--lang");
    EXPECT_EQ(inSynopsis, inList);
  }
}

struct SParseCase {
  const char* pszName;
  std::vector<std::string> args;  // "@" is the project file
  int nExit;
  const char* pszErr;  // expected in standard error; "" for none
};

void PrintTo(const SParseCase& c, std::ostream* os) {
  *os << c.pszName;
}

class CliParseCases : public CliConventions, public testing::WithParamInterface<SParseCase> {};

TEST_P(CliParseCases, ReadTheWordsByTheCommandsTable) {
  const std::string strProject = WriteProject();
  std::vector<std::string> args = GetParam().args;
  for (std::string& a : args) {
    if (a == "@") a = strProject;
  }
  const auto r = RunCli(args);
  EXPECT_EQ(r.nExit, GetParam().nExit) << r.strErr;
  if (*GetParam().pszErr != '\0') {
    EXPECT_NE(r.strErr.find(GetParam().pszErr), std::string::npos) << r.strErr;
  }
  if (GetParam().nExit == 2) {
    EXPECT_NE(r.strErr.find("usage: meshwright-cli"), std::string::npos) << r.strErr;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliParseCases,
    testing::Values(
        SParseCase{"EqualsGivesTheValue",
                   {"simulate", "@", "--network=Ring", "--max=1", "--threads=1"},
                   0,
                   ""},
        SParseCase{"EqualsValueIsChecked",
                   {"simulate", "@", "--band=7"},
                   2,
                   "--band takes a whole number"},
        SParseCase{"EqualsOnAFlag", {"info", "@", "--json=yes"}, 2, "--json takes no value"},
        SParseCase{"EqualsChoiceIsChecked",
                   {"export", "@", "out.kml", "--what=edges"},
                   2,
                   "--what takes nodes, links or all, not \"edges\""},
        SParseCase{"EmptyEqualsValue", {"simulate", "@", "--network="}, 1, "no network \"\""},
        SParseCase{
            "UnknownWithEquals", {"info", "@", "--colour=red"}, 2, "unknown option --colour"},
        SParseCase{
            "MissingValueAtTheEnd", {"links", "x.mwr", "--row"}, 2, "--row needs a row number"},
        // After "--" a word that starts with "-" is a file name.
        SParseCase{"DoubleDashEndsOptions", {"info", "--", "-odd.mwp"}, 1, "-odd.mwp"},
        SParseCase{"OptionsBeforeDoubleDash", {"info", "--json", "--", "@"}, 0, ""},
        SParseCase{"TwoFilesAfterDoubleDash",
                   {"info", "--", "@", "--json"},
                   2,
                   "more than one project file"},
        SParseCase{"LangWithEquals", {"--lang=deu", "info", "@"}, 0, ""},
        SParseCase{"LangChoiceChecked", {"info", "@", "--lang=fra"}, 2, "--lang takes eng or deu"},
        SParseCase{
            "UnknownGlobalOption", {"--verbose", "info", "@"}, 2, "unknown option --verbose"},
        SParseCase{"UnknownOptionBeforeHelp",
                   {"simulate", "--bogus-later", "--help"},
                   2,
                   "unknown option --bogus-later"},
        SParseCase{"StdinWhereNoStreamFits", {"di", "@", "-"}, 2, "not from standard input"},
        SParseCase{
            "StdoutExportNeedsFormat", {"export", "@", "-"}, 2, "standard output needs --format"}));

// "-" reads the project from standard input: the same output as the file.
TEST_F(CliConventions, DashReadsTheProjectFromStandardInput) {
  const std::string strProject = WriteProject();
  const auto fromFile = RunCli({"info", strProject, "--json"});
  ASSERT_EQ(fromFile.nExit, 0) << fromFile.strErr;
  const auto fromStdin = RunCli({"info", "-", "--json"}, strProject);
  EXPECT_EQ(fromStdin.nExit, 0) << fromStdin.strErr;
  EXPECT_EQ(fromStdin.strOut, fromFile.strOut);

  const auto simFile = RunCli({"simulate", strProject, "--json", "--threads", "1"});
  const auto simStdin = RunCli({"simulate", "-", "--json", "--threads", "1"}, strProject);
  ASSERT_EQ(simFile.nExit, 0) << simFile.strErr;
  EXPECT_EQ(simStdin.nExit, 0) << simStdin.strErr;
  EXPECT_EQ(simStdin.strOut, simFile.strOut);

  // A damaged stream is a file error, as a damaged file is.
  const fs::path garbage = m_dir / "garbage";
  { std::ofstream(garbage) << "no project"; }
  const auto bad = RunCli({"info", "-"}, garbage.string());
  EXPECT_EQ(bad.nExit, 1);
  EXPECT_EQ(bad.strOut, "");
}

// "-" as the output writes the export to standard output, with the note
// about what was written on standard error.
TEST_F(CliConventions, DashWritesTheExportToStandardOutput) {
  const std::string strProject = WriteProject();
  const std::string strFile = (m_dir / "nodes.geojson").string();
  ASSERT_EQ(RunCli({"export", strProject, strFile}).nExit, 0);
  const auto r = RunCli({"export", strProject, "-", "--format", "geojson"});
  EXPECT_EQ(r.nExit, 0) << r.strErr;
  EXPECT_EQ(r.strOut, test::SlurpFile(strFile));
  EXPECT_NE(r.strErr.find("to standard output"), std::string::npos) << r.strErr;

  const auto meta = RunCli({"export-metadata", strProject, "-"});
  const std::string strMeta = (m_dir / "meta.txt").string();
  ASSERT_EQ(RunCli({"export-metadata", strProject, strMeta}).nExit, 0);
  EXPECT_EQ(meta.nExit, 0) << meta.strErr;
  EXPECT_EQ(meta.strOut, test::SlurpFile(strMeta));
}

// A full disk behind standard output is an error (exit 1 with the reason),
// never a success with the output lost.
TEST_F(CliConventions, FullStandardOutputIsAnError) {
  const std::string strProject = WriteProject();
  const std::vector<std::vector<std::string>> aRuns = {
      {"info", strProject, "--json"},
      {"info", strProject},
      {"simulate", strProject, "--json", "--threads", "1"},
      {"strings", "IDS_DONE"},
      {"export", strProject, "-", "--format", "csv"},
      {"export", strProject, "-", "--format", "kml"},
      {"export-metadata", strProject, "-"},
      {"info", "--help"},
      {"--version"},
  };
  for (const auto& args : aRuns) {
    SCOPED_TRACE(args[0] + " " + args.back());
    const auto r = RunCli(args, {}, "/dev/full");
    EXPECT_EQ(r.nExit, 1);
    EXPECT_NE(r.strErr.find("standard output"), std::string::npos) << r.strErr;
    EXPECT_NE(r.strErr.find("No space left on device"), std::string::npos) << r.strErr;
    // Said once, by the command or at the end.
    EXPECT_EQ(r.strErr.find("standard output"), r.strErr.rfind("standard output")) << r.strErr;
  }
}

}  // namespace
}  // namespace mw
