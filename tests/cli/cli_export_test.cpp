// meshwright-cli export: a project's network or a results file's network and
// row as GeoJSON, KML or CSV.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <limits>
#include <memory>

#include "cli_process.h"
#include "exchange/export.h"
#include "model/network.h"
#include "model/project_file.h"
#include "runs/results_file.h"

namespace mw {
namespace {

namespace fs = std::filesystem;
using test::RunCli;
using test::SlurpFile;

// Runs the export command on a project and on a results file and compares what it writes with the
// bytes the shared export functions give in this process. SetUp keeps the networks and result rows
// in members and saves them to p.mwp and r.mwr, so the members are the reference for what the
// command reads back from disk. The byte comparison shows that the command picks the right
// network, row, format and part; it doesn't judge the formats themselves. Other tests cover the
// import of an exported table, refused command lines, links that lead to an input file, and nodes
// without a position.
class CliExport : public testing::Test {
 protected:
  void SetUp() override {
    m_dir =
        fs::temp_directory_path() / ("mw_cli_export_" + std::to_string(::getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    // Two networks; "Nord" is the current one.
    for (const char* pszName : {"Nord", "Süd"}) {
      auto p = std::make_unique<CNetwork>();
      p->m_strName = pszName;
      p->m_bActive = std::string(pszName) == "Nord";
      // Names that need care in one format or another: markup characters for KML, a comma and
      // quotes for CSV, and text beyond ASCII.
      const char* kNodes[] = {"</name><script>", "\"a,b\"", "東京"};
      for (int i = 0; i < 3; ++i) {
        // The suffix makes the node names of the two networks differ, so an export of the wrong
        // network can't give the same bytes.
        p->PlaceNode(i, 47.0 + 0.01 * i, 8.0 + 0.02 * i, 0.0, 0.0)->m_strName =
            std::string(kNodes[i]) + (p->m_bActive ? "" : " S");
      }
      m_map.SetAt(pszName, std::move(p));
    }
    WriteProjectFile(Project(), &m_map);
    // Two result rows over "Nord": row 1 links 0-1 and 1-2, row 0 only 0-1.
    const double kInf = std::numeric_limits<double>::infinity();
    m_results = SimulationResultSet(2, kResultColumns);
    for (arma::uword r = 0; r < 2; ++r) {
      // An infinite metric means no link, so a row has just the links set below.
      arma::mat M(3, 3, arma::fill::value(kInf)), F(3, 3, arma::fill::zeros);
      // The metric is set in both directions, the flow in one; the pair still counts as one link
      // in the export.
      M(1, 0) = M(0, 1) = 1.2;
      F(1, 0) = 100.0;
      if (r == 1) {
        M(2, 1) = M(1, 2) = 2.5;
        F(2, 1) = 30.0;
      }
      m_results.Cell(r, kResultApIndices) =
          arma::mat(1, 1, arma::fill::value(static_cast<double>(r)));
      m_results.Cell(r, kResultLinkMetrics) = M;
      m_results.Cell(r, kResultLinkFlows) = F;
      m_results.Cell(r, kResultFinalLongestQueue) = arma::mat(1, 1, arma::fill::value(-1.0 * r));
    }
    m_ranks = ResultRanks{1.0, 2.0};
    // The results file carries the network "Nord" along with the rows, which is why an export from
    // it needs no project.
    WriteResultsFile(Results(), m_results, m_ranks, m_map.Lookup("Nord"));
  }
  void TearDown() override { fs::remove_all(m_dir); }
  std::string Project() const { return (m_dir / "p.mwp").string(); }
  std::string Results() const { return (m_dir / "r.mwr").string(); }
  // Gives a path in the test's folder without creating anything; the tests also use it for inputs
  // that must be missing.
  std::string Out(const std::string& s) const { return (m_dir / s).string(); }

  fs::path m_dir;
  CNetworksMap m_map;
  SimulationResultSet m_results;
  ResultRanks m_ranks;
};

// The command writes exactly what the shared export gives for the same
// network and row, in every format.
TEST_F(CliExport, WritesTheSharedExportsBytes) {
  // The ending of the output name alone selects the format, as no --format is passed in this test.
  struct {
    const char* pszOut;
    EExportFormat eFormat;
  } const kFormats[] = {{"o.geojson", EExportFormat::kGeoJson},
                        {"o.kml", EExportFormat::kKml},
                        {"o.csv", EExportFormat::kCsv}};
  const CNetwork& nord = *m_map.Lookup("Nord");
  const CNetwork& sued = *m_map.Lookup("Süd");
  for (const auto& f : kFormats) {
    // Nodes and links of a result: two files in CSV and GeoJSON
    // (o_nodes.csv, o_links.csv), one with two folders in KML.
    auto r = RunCli({"export", Results(), Out(f.pszOut), "--row", "1"});
    // Stops here on failure, because the checks below would compare files that were not written.
    ASSERT_EQ(r.nExit, 0) << r.strErr;
    EXPECT_NE(r.strOut.find("3 nodes and 2 links of row 1"), std::string::npos) << r.strOut;
    const SExportResult result = BuildExportResult(m_results, 1, nord);
    const auto aFiles =
        BuildExportFiles(Out(f.pszOut), f.eFormat, nord, &result, EExportWhat::kAll);
    // Must hold before aFiles[1] is read in the branch for CSV and GeoJSON.
    ASSERT_EQ(aFiles.size(), f.eFormat == EExportFormat::kKml ? 1u : 2u) << f.pszOut;
    for (const SExportFile& file : aFiles) {
      EXPECT_EQ(SlurpFile(file.m_strPath), file.m_strBytes) << file.m_strPath;
      EXPECT_NE(r.strOut.find(file.m_strPath), std::string::npos) << r.strOut;
    }
    if (f.eFormat == EExportFormat::kKml) {
      EXPECT_EQ(aFiles[0].m_strBytes, ExportBytes(f.eFormat, nord, &result));
    } else {
      EXPECT_EQ(aFiles[0].m_strPath, Out(std::string("o_nodes.") +
                                         (f.eFormat == EExportFormat::kCsv ? "csv" : "geojson")));
      EXPECT_EQ(aFiles[0].m_strBytes, ExportBytes(f.eFormat, nord, &result, EExportWhat::kNodes));
      EXPECT_EQ(aFiles[1].m_strBytes, ExportBytes(f.eFormat, nord, &result, EExportWhat::kLinks));
      // With two files the given name is just the pattern: o.csv leads to o_nodes.csv and
      // o_links.csv, and o.csv itself must not appear. This has to be checked before the next run,
      // which does write to that name.
      EXPECT_FALSE(fs::exists(Out(f.pszOut)));
    }

    // One kind of content fits in one file, so the given name is used as it is. For KML this
    // replaces the o.kml of the run before.
    r = RunCli({"export", Results(), Out(f.pszOut), "--what", "links"});  // row 0
    ASSERT_EQ(r.nExit, 0) << r.strErr;
    const SExportResult row0 = BuildExportResult(m_results, 0, nord);
    // Row 0 has one link and row 1 has two, so taking the wrong default row would show in the
    // bytes.
    ASSERT_EQ(row0.m_aLinks.size(), 1u);
    EXPECT_EQ(SlurpFile(Out(f.pszOut)), ExportBytes(f.eFormat, nord, &row0, EExportWhat::kLinks))
        << f.pszOut;

    r = RunCli({"export", Project(), Out(f.pszOut)});  // the current network
    ASSERT_EQ(r.nExit, 0) << r.strErr;
    // Without a result (nullptr) there are no links to export, which matches what a project holds.
    EXPECT_EQ(SlurpFile(Out(f.pszOut)), ExportBytes(f.eFormat, nord, nullptr)) << f.pszOut;

    // The network is stored as "Süd"; the lower-case name must find it too.
    r = RunCli({"export", Project(), Out(f.pszOut), "--network", "süd", "--what", "nodes"});
    ASSERT_EQ(r.nExit, 0) << r.strErr;
    EXPECT_EQ(SlurpFile(Out(f.pszOut)), ExportBytes(f.eFormat, sued, nullptr, EExportWhat::kNodes))
        << f.pszOut;
  }
}

// A node table exported to CSV places the same nodes again with import-nodes.
TEST_F(CliExport, TheCsvNodeTableImportsAgain) {
  auto r = RunCli({"export", Project(), Out("nodes.csv"), "--what", "nodes"});
  ASSERT_EQ(r.nExit, 0) << r.strErr;
  r = RunCli({"import-nodes", Out("nodes.csv"), Out("again.mwp")});
  ASSERT_EQ(r.nExit, 0) << r.strErr;
  CNetworksMap again;
  ReadProjectFile(Out("again.mwp"), again);
  // The imported project is expected to hold one network, whatever its name, so the first entry is
  // taken.
  const CNetwork& a = *again.begin()->second;
  const CNetwork& b = *m_map.Lookup("Nord");
  ASSERT_EQ(a.NodeCount(), b.NodeCount());
  for (size_t i = 0; i < a.NodeCount(); ++i) {
    // The second node's name contains a comma and quotes, so this holds just if the export quotes
    // the field and the import undoes it.
    EXPECT_EQ(a.Node(i)->m_strName, b.Node(i)->m_strName);
    EXPECT_EQ(a.Node(i)->m_nSerial, b.Node(i)->m_nSerial);
    // An exact comparison on purpose: values such as 47.01 must be written with enough digits to
    // read back as the same double.
    EXPECT_EQ(a.Node(i)->m_dLatitude, b.Node(i)->m_dLatitude);
    EXPECT_EQ(a.Node(i)->m_dLongitude, b.Node(i)->m_dLongitude);
  }
}

// Exit 2 is for a command line that makes no sense, exit 1 for names and files that turn out not
// to be usable. A row past the end counts as the former: with two rows the last valid one is 1, so
// --row 2 gives 2.
TEST_F(CliExport, RefusesWhatItCannotDo) {
  struct {
    std::vector<std::string> args;
    int nExit;
    const char* pszErr;
  } const kCases[] = {
      {{"export", Project()}, 2, "expected PROJECT.mwp or RESULTS.mwr, and OUT"},
      {{"export", Project(), Out("o.kmz")}, 2, "must end in .geojson, .json, .kml or .csv"},
      {{"export", Out("p.txt"), Out("o.kml")}, 2, "project (.mwp) or a results file (.mwr)"},
      {{"export", Project(), Out("o.kml"), "--row", "0"}, 2, "a project holds none"},
      {{"export", Project(), Out("o.kml"), "--what", "links"},
       2,
       "--what links needs a results file"},
      {{"export", Project(), Out("o.kml"), "--what", "edges"},
       2,
       "--what takes nodes, links or all"},
      {{"export", Results(), Out("o.kml"), "--network", "Nord"}, 2, "a results file holds one"},
      {{"export", Results(), Out("o.kml"), "--row", "2"}, 2, "--row 2 is beyond the last row (1)"},
      {{"export", Results(), Out("o.kml"), "--row", "-1"}, 2, "--row"},
      {{"export", Project(), Out("o.kml"), "--network", "West"}, 1, "no network \"West\""},
      {{"export", Out("none.mwp"), Out("o.kml")}, 1, "none.mwp"},
      {{"export", Out("none.mwr"), Out("o.kml")}, 1, "none.mwr"},
      {{"export", Project(), Out("missing/o.kml")}, 1, "o.kml"},
  };
  for (const auto& c : kCases) {
    auto r = RunCli(c.args);
    EXPECT_EQ(r.nExit, c.nExit) << c.pszErr << "\n" << r.strErr;
    EXPECT_NE(r.strErr.find(c.pszErr), std::string::npos) << r.strErr;
  }
  // One check after the loop is enough, as the cases that could have written a file in this folder
  // share the name o.kml.
  EXPECT_FALSE(fs::exists(Out("o.kml")));
}

// An export file name that leads to the project or the results file (a
// link named like an export) is refused and both stay as they were.
TEST_F(CliExport, NeverReplacesAProjectOrResultsFileThroughALink) {
  // The targets are relative and resolve against the folder of the link, so both lead to the files
  // written by SetUp.
  fs::create_symlink("p.mwp", m_dir / "p.kml");
  fs::create_symlink("r.mwr", m_dir / "r.csv");
  // Read before the runs, as the bytes to compare with afterwards.
  const std::string strProject = test::SlurpFile(Project()),
                    strResults = test::SlurpFile(Results());
  // (--what links: a result's nodes and links would go to r_nodes.csv and
  // r_links.csv.)
  for (const auto& [in, out] :
       {std::pair{Project(), Out("p.kml")}, std::pair{Results(), Out("r.csv")}}) {
    const auto r =
        RunCli({"--lang", "eng", "export", in, out, "--what", in == Project() ? "all" : "links"});
    EXPECT_EQ(r.nExit, 1) << out;
    EXPECT_NE(r.strErr.find("is a project or results file"), std::string::npos) << r.strErr;
  }
  EXPECT_EQ(test::SlurpFile(Project()), strProject);
  EXPECT_EQ(test::SlurpFile(Results()), strResults);
  // The link must still be a link: putting a new file in its place would leave the project
  // unchanged and pass the comparison above.
  EXPECT_TRUE(fs::is_symlink(m_dir / "p.kml"));
}

// A node without a valid position stops the export before anything is
// written, and the message names it.
TEST_F(CliExport, ANodeWithoutAPositionIsNamedAndNothingIsWritten) {
  CNetworksMap map;
  auto p = std::make_unique<CNetwork>();
  p->m_strName = "Nord";
  p->m_bActive = true;
  p->PlaceNode(0, 47.0, 8.0, 0.0, 0.0)->m_strName = "good";
  // Two kinds of bad position: a latitude that is not a number here, and a longitude beyond 180
  // degrees in the next node. The message is expected to name the first of them, node 1.
  p->PlaceNode(1, std::numeric_limits<double>::quiet_NaN(), 8.1, 0.0, 0.0)->m_strName = "lost";
  p->PlaceNode(2, 47.0, 181.0, 0.0, 0.0)->m_strName = "far";
  map.SetAt("Nord", std::move(p));
  const std::string strProject = Out("bad.mwp");
  WriteProjectFile(strProject, &map);
  for (const char* pszOut : {"b.geojson", "b.kml", "b.csv"}) {
    const auto r = RunCli({"export", strProject, Out(pszOut)});
    EXPECT_EQ(r.nExit, 1) << pszOut;
    EXPECT_NE(r.strErr.find("Node 1 \"lost\" of network \"Nord\" has no valid position"),
              std::string::npos)
        << r.strErr;
    // Node 0 is good and comes first, so a file begun before all positions were checked would be
    // found here.
    EXPECT_FALSE(fs::exists(Out(pszOut))) << pszOut;
  }
  // In the language of --lang.
  const auto german = RunCli({"--lang", "deu", "export", strProject, Out("b.csv")});
  EXPECT_EQ(german.nExit, 1);
  EXPECT_NE(german.strErr.find("Knoten 1 \"lost\" im Netzwerk \"Nord\" hat keine gültige Position"),
            std::string::npos)
      << german.strErr;
  // Standard output gets nothing either.
  const auto r = RunCli({"export", strProject, "-", "--format", "geojson"});
  EXPECT_EQ(r.nExit, 1);
  // Bytes sent to standard output can't be taken back, so the positions have to be checked before
  // the first one is written.
  EXPECT_EQ(r.strOut, "");
}

// Standard output takes one file: nodes and links of a result in CSV or
// GeoJSON need --what.
TEST_F(CliExport, StandardOutputTakesOneTable) {
  // A result has both nodes and links, which would be two CSV tables, and the choice is left to
  // the caller: exit 2.
  auto r = RunCli({"export", Results(), "-", "--format", "csv"});
  EXPECT_EQ(r.nExit, 2);
  EXPECT_NE(r.strErr.find("standard output takes one"), std::string::npos) << r.strErr;
  r = RunCli({"export", Results(), "-", "--format=csv", "--what=links", "--row=1"});
  ASSERT_EQ(r.nExit, 0) << r.strErr;
  const CNetwork& nord = *m_map.Lookup("Nord");
  const SExportResult result = BuildExportResult(m_results, 1, nord);
  EXPECT_EQ(r.strOut, ExportBytes(EExportFormat::kCsv, nord, &result, EExportWhat::kLinks));
  // KML needs no --what, since one file holds nodes and links in two folders. Without --row it is
  // row 0 again.
  r = RunCli({"export", Results(), "-", "--format", "kml"});
  ASSERT_EQ(r.nExit, 0) << r.strErr;
  const SExportResult row0 = BuildExportResult(m_results, 0, nord);
  EXPECT_EQ(r.strOut, ExportBytes(EExportFormat::kKml, nord, &row0));
}

}  // namespace
}  // namespace mw
