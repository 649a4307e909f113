// Peak memory of meshwright-cli reading large files made to cost memory: the
// CSV node table, the project file and the DI file each stay within a small
// multiple of the file (or refuse it early, naming the limit). Measured on
// the child process (its ru_maxrss) against the same command on a tiny
// file; memory only, never time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cli_process.h"
#include "exchange/node_csv.h"
#include "model/network.h"
#include "model/project_file.h"

namespace mw {
namespace {

namespace fs = std::filesystem;
using test::RunCli;

// Size of every large input.
constexpr size_t kLargeBytes = 16u << 20;

void WriteText(const fs::path& p, const std::string& s) {
  std::ofstream(p, std::ios::binary) << s;
}

// A project with one network of nNodes nodes; fnNode changes each node.
void WriteProject(const fs::path& p, size_t nNodes,
                  const std::function<void(CNetworkNode&)>& fnNode = {}) {
  CNetworksMap map;
  auto pNet = std::make_unique<CNetwork>();
  pNet->m_strName = "Netz";
  pNet->m_bActive = true;
  for (size_t i = 0; i < nNodes; ++i) {
    pNet->m_aNodes.push_back(std::make_unique<CNetworkNode>());
    CNetworkNode& node = *pNet->m_aNodes.back();
    node.m_strName = "N" + std::to_string(i);
    node.m_nSerial = static_cast<int32_t>(i + 1);
    node.m_dLatitude = 50.0 + 1e-4 * static_cast<double>(i);
    node.m_dLongitude = 8.0;
    if (fnNode) fnNode(node);
  }
  map.SetAt("Netz", std::move(pNet));
  WriteProjectFile(p.string(), &map);
}

struct SMemoryCase {
  const char* pszName;
  // Writes the large input (and what it needs) into the folder; returns the
  // command's arguments.
  std::function<std::vector<std::string>(const fs::path& dir, bool bLarge)> fnPrepare;
  int nExit;
  const char* pszMessage;  // in the large run's standard error; empty: none expected
  double dBytesPerByte;    // allowed growth of the peak per byte of the large input
  size_t nMinInputBytes = kLargeBytes * 9 / 10;
};

void PrintTo(const SMemoryCase& c, std::ostream* os) {
  *os << c.pszName;
}

std::string CsvRows(size_t nBytes, size_t nMaxRows) {
  std::string s = "name,serial,latitude,longitude,building_type,aggregation\n";
  for (size_t i = 0; s.size() < nBytes && i < nMaxRows; ++i) {
    s += "N" + std::to_string(i) + "," + std::to_string(i + 1) + ",52." +
         std::to_string(10000 + i % 90000) + ",13." + std::to_string(10000 + i % 89989) + "," +
         std::to_string(i % 5) + "," + (i == 0 ? "1" : "0") + "\n";
  }
  return s;
}

std::vector<SMemoryCase> Cases() {
  auto csv = [](std::function<std::string(size_t)> fnText) {
    return [fnText](const fs::path& dir, bool bLarge) {
      WriteText(dir / "in.csv", fnText(bLarge ? kLargeBytes : 0));
      return std::vector<std::string>{"import-nodes", (dir / "in.csv").string(),
                                      (dir / "out.mwp").string()};
    };
  };
  const std::string strHeader = "latitude,longitude,building_type,aggregation\n";
  return {
      // The most rows a table may have: each becomes a network node.
      {"CsvOfTheMostValidRows",
       csv([](size_t n) { return CsvRows(n == 0 ? 0 : kLargeBytes, n == 0 ? 0 : kCsvMaxRows); }), 0,
       "", 48.0, 2u << 20},
      {"CsvOfTooManyValidRows", csv([](size_t n) { return CsvRows(n, static_cast<size_t>(-1)); }),
       1, "rows, the most a node table may have", 4.0},
      {"CsvOfBadRows", csv([strHeader](size_t n) {
         std::string s = strHeader;
         while (s.size() < n) s += "x,0,0,0\n";
         return s + "1,2,0,0\n";
       }),
       1, "… and ", 4.0},
      {"CsvOfEmptyFields",
       csv([strHeader](size_t n) { return strHeader + std::string(n, ',') + "\n1,2,0,0\n"; }), 1,
       "fields where the header has 4", 4.0},
      {"CsvWithALongName", csv([](size_t n) {
         std::string s = "name,latitude,longitude,building_type,aggregation\n";
         while (s.size() < n) s += "\xc3\xa4";
         return s + ",1,2,0,0\n";
       }),
       1, "longer than 1024 bytes", 4.0},
      {"ProjectOfEmptyMetadataKeys",
       [](const fs::path& dir, bool bLarge) {
         WriteProject(dir / "in.mwp", 1, [bLarge](CNetworkNode& node) {
           node.m_metaData.m_aKeyOrder.assign(bLarge ? kLargeBytes : 6, std::string());
         });
         return std::vector<std::string>{"info", (dir / "in.mwp").string()};
       },
       1, "at most 256", 4.0},
      {"ProjectOfManyNodesWithTheMostKeys",
       [](const fs::path& dir, bool bLarge) {
         // 256 keys of two letters each: about 1 KiB per node.
         WriteProject(dir / "in.mwp", bLarge ? kLargeBytes / 850 : 1, [](CNetworkNode& node) {
           node.m_metaData.m_aKeyOrder.clear();
           for (int k = 0; k < 256; ++k)
             node.m_metaData.m_aKeyOrder.push_back({char('a' + k / 26), char('a' + k % 26)});
         });
         return std::vector<std::string>{"info", (dir / "in.mwp").string()};
       },
       0, "", 24.0},
      {"DiOfBlankLines",
       [](const fs::path& dir, bool bLarge) {
         WriteProject(dir / "p.mwp", 3);
         WriteText(dir / "in.csv", std::string(bLarge ? kLargeBytes : 1, '\n'));
         return std::vector<std::string>{"di", (dir / "p.mwp").string(), (dir / "in.csv").string()};
       },
       1, "lines, the most a DI file may hold", 4.0},
      {"DiOfNeighbourLines",
       [](const fs::path& dir, bool bLarge) {
         WriteProject(dir / "p.mwp", 3);
         std::string s;
         while (s.size() < (bLarge ? kLargeBytes : 1)) s += "2;1;3/128;1/256;\n";
         WriteText(dir / "in.csv", s);
         return std::vector<std::string>{"di", (dir / "p.mwp").string(), (dir / "in.csv").string()};
       },
       0, "", 8.0},
  };
}

class ReaderMemory : public testing::TestWithParam<SMemoryCase> {
 protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() /
            ("mw_reader_memory_" + std::to_string(::getpid()) + "_" + GetParam().pszName);
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }
  fs::path m_dir;
};

TEST_P(ReaderMemory, PeakStaysWithinTheBudgetOfTheFile) {
  const SMemoryCase& c = GetParam();
  const test::SCliResult small = RunCli(c.fnPrepare(m_dir, false));
  ASSERT_GT(small.nPeakKiB, 0);
  const std::vector<std::string> args = c.fnPrepare(m_dir, true);
  const auto nInput = static_cast<double>(fs::file_size(
      args.back() == (m_dir / "out.mwp").string() ? args[args.size() - 2] : args.back()));
  ASSERT_GE(nInput, static_cast<double>(c.nMinInputBytes));
  const test::SCliResult large = RunCli(args);
  EXPECT_EQ(large.nExit, c.nExit) << large.strErr.substr(0, 2000);
  if (*c.pszMessage != '\0') {
    EXPECT_NE(large.strErr.find(c.pszMessage), std::string::npos) << large.strErr.substr(0, 2000);
  }
  // Problems are listed up to a limit, not one per bad row.
  EXPECT_LT(large.strErr.size(), 64u * 1024u);
  const double dGrowth = static_cast<double>(large.nPeakKiB - small.nPeakKiB) * 1024.0;
  EXPECT_LE(dGrowth, c.dBytesPerByte * nInput)
      << "peak " << large.nPeakKiB << " KiB against " << small.nPeakKiB
      << " KiB for a tiny file, input " << static_cast<long long>(nInput) << " bytes";
}

INSTANTIATE_TEST_SUITE_P(Files, ReaderMemory, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<SMemoryCase>& i) {
                           return std::string(i.param.pszName);
                         });

}  // namespace
}  // namespace mw
