// Results file: round trip, length forms, version detection, failure table.
#include "runs/results_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <armadillo>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "model/archive.h"
#include "model/network.h"
#include "model/project_file.h"
#include "runs/file_messages.h"
#include "text/string_store.h"

namespace mw {
namespace {

// Builders make a small network, a result table and ranks; the writer turns them into bytes, and
// the reader must give back the same bits or throw a CResultsFileError of the expected kind. The
// layout under test is version header, block length, matrix block, network record, run settings,
// and the failure tests assemble or cut that sequence at chosen points. Matrix blocks are compared
// with what Armadillo itself writes, for dense rows and for routed ones. Tests of translated
// messages set the language on the shared string store first, because that setting outlives a
// single test.
constexpr double kInf = std::numeric_limits<double>::infinity();
// The run settings after the network record: tag string and three int32.
constexpr size_t kSettingsBytes = 1 + 21 + 12;

// Wraps a scalar as a 1 x 1 matrix, since a cell of the table holds a matrix even for a single
// number.
arma::mat One(double d) {
  return arma::mat(1, 1, arma::fill::value(d));
}

// Builds n nodes with ids 0 to n-1, of which node 0 alone is an aggregation node. Position,
// building type and customer id depend on the index, so nodes that were swapped or dropped would
// show; node 3 carries "K3". With n = 0 the network has a name but no nodes, which the version
// test needs.
std::unique_ptr<CNetwork> MakeNetwork(arma::uword n) {
  auto pNet = std::make_unique<CNetwork>();
  pNet->m_strName = "Netzwerk_#1";
  pNet->m_bActive = true;
  for (arma::uword i = 0; i < n; ++i) {
    CNetworkNode* pNode = pNet->PlaceNode(static_cast<int32_t>(i), 47.1 + 0.001 * i,
                                          8.2 + 0.002 * i, 134.0 + 0.0001 * i, 89.6 - 0.0001 * i);
    pNode->m_nBuildingType = static_cast<int32_t>(i % 5);
    pNode->m_bAggregation = i == 0;
    pNode->m_metaData.SetValue(kMetaCustomerId, "K" + std::to_string(i));
  }
  return pNet;
}

// R rows on n nodes with awkward doubles (negative zero, subnormal, +inf,
// NaN payload) so that a bit-for-bit comparison means something.
SimulationResultSet MakeResults(arma::uword nRows, arma::uword n) {
  SimulationResultSet t(nRows, kResultColumns);
  for (arma::uword r = 0; r < nRows; ++r) {
    // Even rows get one entry in their set and odd rows two, so the cell size varies between rows.
    // With n = 6, row 1 holds 1 and 2.
    t.Cell(r, 0) = arma::mat(1, 1 + r % 2);
    for (arma::uword k = 0; k < t.Cell(r, 0).n_elem; ++k)
      t.Cell(r, 0)(k) = static_cast<double>((r + k) % n);
    // The diagonal stays +inf and the other entries run from 1.0 to 2.2. They are not symmetric,
    // so a transposed read is noticed: in row 0, (0,1) is 1.3 and (1,0) is 1.7.
    arma::mat metrics(n, n, arma::fill::value(kInf));
    for (arma::uword i = 0; i < n; ++i)
      for (arma::uword j = 0; j < n; ++j)
        if (i != j) metrics(i, j) = 1.0 + 0.1 * static_cast<double>((i * 7 + j * 3 + r) % 13);
    t.Cell(r, 1) = metrics;
    arma::mat flows(n, n, arma::fill::zeros);
    // These corner cells need n >= 2. At n = 2 the subnormal would be overwritten by the
    // assignment to (1,0) below, so it takes at least three nodes to have all the special values
    // in one matrix.
    flows(0, n - 1) = -0.0;
    flows(n - 1, 0) = 4.9e-324;
    flows(1, 0) = 1234.5678 + r;
    // A third row is needed for this index. The low bits 0x123 are the NaN payload, which only a
    // byte copy is sure to keep.
    if (n > 2) flows(2, 1) = std::bit_cast<double>(uint64_t{0x7ff8000000000123});
    t.Cell(r, 2) = flows;
    // 1/3 has no exact binary or short decimal form, so passing it through text with too few
    // digits would change its bits.
    t.Cell(r, 3) = arma::mat(1, 1, arma::fill::value(0.5 * static_cast<double>(r) + 1.0 / 3.0));
  }
  return t;
}

// Ranks fall from nRows to 1, for example 3, 2, 1, so they differ from the row order and a
// reversed or renumbered vector is caught.
arma::vec MakeRanks(arma::uword nRows) {
  arma::vec ranks(nRows);
  for (arma::uword r = 0; r < nRows; ++r) ranks(r) = static_cast<double>(nRows - r);
  return ranks;
}

// Compares memory, not values: with == a NaN would differ from itself and -0.0 would equal 0.0.
// The dimensions are tested first, so memcmp runs over buffers of equal length.
bool SameBits(const arma::mat& a, const arma::mat& b) {
  return a.n_rows == b.n_rows && a.n_cols == b.n_cols &&
         std::memcmp(a.memptr(), b.memptr(), a.n_elem * sizeof(double)) == 0;
}

TEST(ResultsFile, RoundTripIsBitForBit) {
  for (arma::uword nRows : {1u, 3u}) {
    const auto pNet = MakeNetwork(6);
    const SimulationResultSet results = MakeResults(nRows, 6);
    const arma::vec ranks = MakeRanks(nRows);
    const std::vector<uint8_t> bytes = WriteResultsBytes(results, ranks, pNet.get());
    const SResultsFile file = ReadResultsBytes(bytes);
    EXPECT_DOUBLE_EQ(file.m_dFileVersion, ProgramFileVersion());
    ASSERT_EQ(file.m_results.n_rows, nRows);
    ASSERT_EQ(file.m_results.n_cols, kResultColumns);
    for (arma::uword r = 0; r < nRows; ++r)
      for (arma::uword c = 0; c < kResultColumns; ++c)
        EXPECT_TRUE(SameBits(file.m_results(r, c), results(r, c))) << r << "," << c;
    EXPECT_TRUE(SameBits(file.m_ranks, ranks));
    ASSERT_NE(file.m_pNetwork, nullptr);
    ASSERT_EQ(file.m_pNetwork->NodeCount(), 6u);
    // The nodes must point back at the network object the reader returned, not at the one that was
    // written.
    EXPECT_EQ(file.m_pNetwork->Node(5)->m_pNetwork, file.m_pNetwork.get());
    EXPECT_EQ(file.m_pNetwork->Node(3)->m_metaData.GetValue(kMetaCustomerId), "K3");
    // Writing what was read gives the same bytes again.
    EXPECT_EQ(WriteResultsBytes(file.m_results, file.m_ranks, file.m_pNetwork.get()), bytes);
  }
}

// Pins the block layout byte by byte: field header, the four cells of the row, then the rank
// matrix. Each matrix has a text header followed by its raw doubles.
TEST(ResultsFile, BlockIsArmadillosBinaryStreamsInTheDocumentedOrder) {
  SimulationResultSet t(1, kResultColumns);
  t.Cell(0, 0) = One(1.0);
  t.Cell(0, 1) = arma::reshape(arma::mat(std::vector<double>{kInf, 1.5, 1.5, kInf}), 2, 2);
  t.Cell(0, 2) = arma::mat(2, 2, arma::fill::zeros);
  t.Cell(0, 3) = One(2.0);
  const std::vector<uint8_t> block = BuildResultsMatrixBlock(t, arma::vec{1.0});
  const std::string strBlock(block.begin(), block.end());
  const std::string strExpectedStart = "ARMA_FLD_BIN\n1\n4\nARMA_MAT_BIN_FN008\n1 1\n";
  ASSERT_GE(strBlock.size(), strExpectedStart.size());
  EXPECT_EQ(strBlock.substr(0, strExpectedStart.size()), strExpectedStart);
  double d = 0;
  // The first double starts right after 17 bytes of field header and 23 bytes of matrix header, at
  // offset 40. memcpy reads it whatever its alignment.
  std::memcpy(&d, block.data() + strExpectedStart.size(), 8);
  EXPECT_EQ(d, 1.0);
  const std::string strMat22 = "ARMA_MAT_BIN_FN008\n2 2\n";
  const std::string strMat11 = "ARMA_MAT_BIN_FN008\n1 1\n";
  // The field header takes 17 bytes, the two 1 x 1 cells 31 each, the two 2 x 2 cells 55 each and
  // the ranks 31, which makes 220.
  EXPECT_EQ(strBlock.size(),
            17u + 2 * (strMat11.size() + 8) + 2 * (strMat22.size() + 32) + strMat11.size() + 8);
  // The rank matrix is last: 1 x 1 holding 1.0.
  std::memcpy(&d, block.data() + block.size() - 8, 8);
  EXPECT_EQ(d, 1.0);
  EXPECT_EQ(strBlock.substr(block.size() - 8 - strMat11.size(), strMat11.size()), strMat11);
}

// Routed rows as the engine hands them over: hops to the set (n: not a node),
// -0.0 and subnormal flows, a node that routes nowhere; on n nodes.
SimulationResultSet RoutedResults(arma::uword n, arma::uword nRows) {
  // One metrics matrix is shared by all rows. It links each node with its neighbours in the
  // numbering at 1.25 and leaves everything else, the diagonal included, at +inf. The loop tests i
  // + 1 < n because n - 1 would wrap for an unsigned n of 0.
  auto pMetrics = std::make_shared<arma::mat>(n, n, arma::fill::value(kInf));
  for (arma::uword i = 0; i + 1 < n; ++i) (*pMetrics)(i, i + 1) = (*pMetrics)(i + 1, i) = 1.25;
  std::vector<SRoutedResultRow> aRows;
  for (arma::uword r = 0; r < nRows; ++r) {
    SRoutedResultRow row;
    row.apSet = arma::urowvec{r % n};
    row.hopPredecessors.set_size(n);
    row.hopFlows.set_size(n);
    for (arma::uword t = 0; t < n; ++t) {
      // Each node's predecessor is the one numbered below it, wrapping at 0, and the set node gets
      // n as the mark for no hop. For n = 5 and r = 0 the predecessors are 5, 0, 1, 2, 3. Adding n
      // before subtracting 1 keeps the unsigned value from wrapping at t = 0.
      row.hopPredecessors(t) = t == r % n ? n : (t + n - 1) % n;
      row.hopFlows(t) = t == r % n ? 0.0 : 100.0 * static_cast<double>(t + r);
    }
    // These overrides must follow the loop, which would otherwise overwrite them. They apply in
    // every row, also in row 1, where node 1 is the set node and had a flow of 0.0.
    row.hopFlows(n - 1) = -0.0;
    row.hopFlows(1) = std::numeric_limits<double>::denorm_min();
    // Any value of n or more is not a node, not just n itself. For n = 5 this gives node 2 the
    // predecessor 12.
    row.hopPredecessors(n / 2) = n + 7;  // no route at all
    row.dQueue = 0.5 + static_cast<double>(r);
    aRows.push_back(std::move(row));
  }
  return SimulationResultSet(pMetrics, std::move(aRows));
}

// The dense field of a table, as a field of matrices is saved.
arma::field<arma::mat> DenseField(const SimulationResultSet& t) {
  // Copies the table into a plain Armadillo field, whose own save() then serves as the reference.
  // The flow column is taken through LinkFlows, which yields a matrix for routed rows too.
  arma::field<arma::mat> f(t.n_rows, t.n_cols);
  for (arma::uword r = 0; r < t.n_rows; ++r) {
    for (arma::uword c = 0; c < t.n_cols; ++c)
      f(r, c) = c == kResultLinkFlows ? t.LinkFlows(r) : t(r, c);
  }
  return f;
}

// The block of routed rows, written from their hops in pieces, is the bytes
// the matrix library writes for the dense table: small tables (one piece)
// and a 400-node one whose flows are larger than a piece.
TEST(ResultsFile, RoutedRowsWriteTheBytesOfTheirDenseTable) {
  // With 400 nodes a flow matrix alone is 400 * 400 * 8 = 1,280,000 bytes. The smaller cases also
  // cover an odd node count with one and with several rows.
  for (const auto& [n, nRows] : {std::pair<arma::uword, arma::uword>{5, 1}, {9, 3}, {400, 2}}) {
    const SimulationResultSet routed = RoutedResults(n, nRows);
    const arma::vec ranks = MakeRanks(nRows);
    // Field first, ranks second: both saves go to the same stream, in the order the block uses.
    std::ostringstream expected(std::ios::binary);
    ASSERT_TRUE(DenseField(routed).save(expected, arma::arma_binary));
    ASSERT_TRUE(ranks.save(expected, arma::arma_binary));
    const std::vector<uint8_t> block = BuildResultsMatrixBlock(routed, ranks);
    // Compared inside EXPECT_TRUE, so a mismatch prints the node count and not megabytes of binary
    // data.
    EXPECT_TRUE(std::string(block.begin(), block.end()) == expected.str()) << n << " nodes";
    // The reported size has to match the real one exactly, as the file stores the block length
    // ahead of the block.
    EXPECT_EQ(ResultsMatrixBlockSize(routed, ranks), block.size());

    // The file holds that block; read back, the table is dense and the same.
    const auto pNet = MakeNetwork(n);
    const SResultsFile file = ReadResultsBytes(WriteResultsBytes(routed, ranks, pNet.get()));
    ASSERT_EQ(file.m_results.n_rows, nRows);
    for (arma::uword r = 0; r < nRows; ++r) {
      // The file holds dense matrices only, so the hop form does not survive a round trip; the
      // values do.
      EXPECT_FALSE(file.m_results.IsRouted(r));
      EXPECT_TRUE(SameBits(file.m_results.LinkFlows(r), routed.LinkFlows(r))) << r;
      EXPECT_TRUE(SameBits(file.m_results(r, kResultLinkMetrics), routed(r, kResultLinkMetrics)));
    }
  }
}

// The file written as a stream holds the bytes of the file made in memory.
TEST(ResultsFile, StreamedFileHoldsTheBytesMadeInMemory) {
  // The process id in the folder name keeps test processes running at the same time from sharing
  // the file.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("mw_results_stream_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string strPath = (dir / "routed.mwr").string();
  const auto pNet = MakeNetwork(400);
  const SimulationResultSet routed = RoutedResults(400, 2);
  WriteResultsFile(strPath, routed, MakeRanks(2), pNet.get());
  EXPECT_EQ(ReadWholeFile(strPath), WriteResultsBytes(routed, MakeRanks(2), pNet.get()));
  std::filesystem::remove_all(dir);
}

// Offset of the block length: after the header string.
size_t HeaderSize() {
  // Measures the header by writing one into an empty buffer, so the offsets in these tests follow
  // the version text if its length changes.
  std::vector<uint8_t> bytes;
  CArchive ar(bytes);
  WriteVersionHeader(ar);
  return bytes.size();
}

// A length below 0xFFFF is stored in two bytes. From 0xFFFF on, those two bytes are the marker FF
// FF and the length follows in four more, so 0xFFFF itself already needs the long form.
TEST(ResultsFile, ShortAndLongBlockLengthForms) {
  const auto pNet = MakeNetwork(3);
  // 1 row on 3 nodes: a few hundred bytes, short form.
  {
    const SimulationResultSet results = MakeResults(1, 3);
    const size_t nBlock = BuildResultsMatrixBlock(results, MakeRanks(1)).size();
    ASSERT_LT(nBlock, 0xFFFFu);
    const std::vector<uint8_t> bytes = WriteResultsBytes(results, MakeRanks(1), pNet.get());
    const size_t h = HeaderSize();
    // The low byte comes first. This block is 17 + 31 + 95 + 95 + 31 + 31 = 300 bytes, stored as
    // 2C 01, and the 'A' of "ARMA_FLD_BIN" follows directly.
    EXPECT_EQ(bytes[h] | (bytes[h + 1] << 8), static_cast<int>(nBlock));
    EXPECT_EQ(bytes[h + 2], 'A');
  }
  // 90 x 90 metrics: over 64 KiB, long form FFFF + dword.
  {
    // Metrics and flows take 90 * 90 * 8 = 64,800 bytes each, so it is the two together that
    // exceed 65,535.
    const SimulationResultSet results = MakeResults(1, 90);
    const size_t nBlock = BuildResultsMatrixBlock(results, MakeRanks(1)).size();
    ASSERT_GE(nBlock, 0xFFFFu);
    const auto pBig = MakeNetwork(90);
    const std::vector<uint8_t> bytes = WriteResultsBytes(results, MakeRanks(1), pBig.get());
    const size_t h = HeaderSize();
    EXPECT_EQ(bytes[h], 0xFF);
    EXPECT_EQ(bytes[h + 1], 0xFF);
    uint32_t nStored = 0;
    std::memcpy(&nStored, bytes.data() + h + 2, 4);
    EXPECT_EQ(nStored, nBlock);
    // Two marker bytes and four length bytes put the block at h + 6, against h + 2 in the short
    // form.
    EXPECT_EQ(bytes[h + 6], 'A');
    EXPECT_EQ(ReadResultsBytes(bytes).m_results(0, 1).n_rows, 90u);
  }
}

// A file as version 1.0 wrote it: no header, straight to the block length.
std::vector<uint8_t> WithoutHeader(const std::vector<uint8_t>& bytes) {
  return std::vector<uint8_t>(bytes.begin() + static_cast<long>(HeaderSize()), bytes.end());
}

TEST(ResultsFile, VersionDetection) {
  // Without nodes the network record is the same in every version (version
  // 1.0 files carry no metadata records).
  const auto pNet = MakeNetwork(0);
  // The table covers 4 nodes while the network has none, so these reads also depend on the reader
  // not demanding that the two agree.
  const SimulationResultSet results = MakeResults(1, 4);
  const std::vector<uint8_t> bytes = WriteResultsBytes(results, MakeRanks(1), pNet.get());
  // No "Version" in the first 70 bytes: version 1.0, block length first.
  {
    const SResultsFile file = ReadResultsBytes(WithoutHeader(bytes));
    EXPECT_EQ(file.m_dFileVersion, 1.0);
    EXPECT_TRUE(SameBits(file.m_results(0, 1), results(0, 1)));
    EXPECT_EQ(file.m_pNetwork->m_strName, "Netzwerk_#1");
  }
  // "Version :2,5" reads as 2.5 and its header is skipped.
  {
    std::vector<uint8_t> header;
    CArchive ar(header);
    ar.WriteString("Meshwright Version :2,5");
    std::vector<uint8_t> file = header;
    // Puts the foreign header in front of the headerless rest; block and network record are the
    // same bytes as in the file just read as 1.0.
    const std::vector<uint8_t> rest = WithoutHeader(bytes);
    file.insert(file.end(), rest.begin(), rest.end());
    const SResultsFile read = ReadResultsBytes(file);
    EXPECT_DOUBLE_EQ(read.m_dFileVersion, 2.5);
    EXPECT_EQ(read.m_pNetwork->m_strName, "Netzwerk_#1");
  }
}

TEST(ResultsFile, FileOfAtMost72BytesIsVersionZero) {
  // An empty table (2 + 18 bytes of block) with no network: under 72 bytes.
  std::vector<uint8_t> bytes;
  CArchive ar(bytes);
  const std::vector<uint8_t> block = BuildResultsMatrixBlock(SimulationResultSet(), arma::vec());
  ar.WriteCount(static_cast<uint32_t>(block.size()));
  ar.Write(block.data(), block.size());
  // Guards the premise: if the block grew past this limit, the test would no longer reach the
  // version 0 path.
  ASSERT_LE(bytes.size(), 72u);
  try {
    ReadResultsBytes(bytes);
    ADD_FAILURE() << "an empty table was accepted";
  } catch (const CResultsFileError& e) {
    // Version 0 reads no header, so the block is found and its emptiness is
    // what fails.
    EXPECT_EQ(e.m_eKind, CResultsFileError::kTable);
    EXPECT_STREQ(e.what(), kFieldBoundsText);
  }
}

// One damaged file and the error it must give. The name becomes part of the test name, so it has
// to be unique and made of letters, digits or underscores.
struct SFailureCase {
  const char* pszName;
  // A function rather than ready bytes, so the file is built while its own test runs and an EXPECT
  // inside it counts for that test.
  std::function<std::vector<uint8_t>()> make;
  CResultsFileError::EKind eKind;
  const char* pszText;  // nullptr: any
};

// GoogleTest finds this overload by argument lookup and prints the case name; otherwise it would
// dump the raw bytes of the struct.
void PrintTo(const SFailureCase& c, std::ostream* os) {
  *os << c.pszName;
}

// Builds a file around any block, valid or not, with a correct length and header, so that the
// block is the only thing wrong. A null network ends the file right after the block. No run
// settings are written. The cast is needed because Serialize is not const, although it only writes
// here.
std::vector<uint8_t> FileWithBlock(const std::vector<uint8_t>& block, const CNetwork* pNet) {
  std::vector<uint8_t> bytes;
  CArchive ar(bytes);
  WriteVersionHeader(ar);
  ar.WriteCount(static_cast<uint32_t>(block.size()));
  ar.Write(block.data(), block.size());
  if (pNet != nullptr) const_cast<CNetwork*>(pNet)->Serialize(ar);
  return bytes;
}

std::vector<uint8_t> Text(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

std::vector<SFailureCase> FailureCases() {
  // Static because the lambdas run after this function has returned; they can name a static local
  // without capturing it.
  static const auto pNet = MakeNetwork(3);
  return {
      {"NoRow",
       [] {
         return FileWithBlock(BuildResultsMatrixBlock(SimulationResultSet(0, 4), arma::vec()),
                              pNet.get());
       },
       CResultsFileError::kTable, kFieldBoundsText},
      {"OneColumn",
       [] {
         // A rank is supplied for the single row, so the missing columns are the only defect.
         SimulationResultSet t(1, 1);
         t.Cell(0, 0) = One(0.0);
         return FileWithBlock(BuildResultsMatrixBlock(t, arma::vec{1.0}), pNet.get());
       },
       CResultsFileError::kTable, kFieldBoundsText},
      {"NoRowAndNoRanks",
       [] {
         const std::string strField = "ARMA_FLD_BIN\n0\n4\n";
         std::vector<uint8_t> block =
             BuildResultsMatrixBlock(SimulationResultSet(0, 4), arma::vec());
         // Checks that the field header has exactly this text, so the cut below removes the ranks
         // and nothing else. The expected kind is kTable, not kMatrix: having no row has to be
         // noticed before the ranks are missed.
         EXPECT_EQ(std::string(block.begin(), block.begin() + strField.size()), strField);
         block.resize(strField.size());
         return FileWithBlock(block, pNet.get());
       },
       CResultsFileError::kTable, kFieldBoundsText},
      {"NotAMatrixStream",
       [] { return FileWithBlock(Text("hello, this is no matrix"), pNet.get()); },
       CResultsFileError::kTable, kFieldBoundsText},
      {"HugeFieldCount",
       [] { return FileWithBlock(Text("ARMA_FLD_BIN\n4000000000\n4000000000\n"), pNet.get()); },
       CResultsFileError::kTable, kFieldBoundsText},
      {"HugeMatrixCount",
       [] {
         // The header announces about 10^16 doubles and the block ends right there. The reader has
         // to answer with the table error and not with a failed allocation of that size.
         return FileWithBlock(Text("ARMA_FLD_BIN\n1\n2\nARMA_MAT_BIN_FN008\n99999999 99999999\n"),
                              pNet.get());
       },
       CResultsFileError::kTable, kFieldBoundsText},
      {"NegativeCount", [] { return FileWithBlock(Text("ARMA_FLD_BIN\n-1\n2\n"), pNet.get()); },
       CResultsFileError::kTable, kFieldBoundsText},
      {"RanksMissing",
       [] {
         std::vector<uint8_t> block = BuildResultsMatrixBlock(MakeResults(1, 3), MakeRanks(1));
         // Takes off the last 31 bytes, the 23-byte header and the one double of the ranks. The
         // table before them stays whole, so the error is about the matrix.
         block.resize(block.size() - 8 - std::strlen("ARMA_MAT_BIN_FN008\n1 1\n"));
         return FileWithBlock(block, pNet.get());
       },
       CResultsFileError::kMatrix, nullptr},
      {"RankCountDiffers",
       [] {
         // Two rows with one rank: both parts are readable, and only comparing their counts
         // reveals the mismatch.
         return FileWithBlock(BuildResultsMatrixBlock(MakeResults(2, 3), MakeRanks(1)), pNet.get());
       },
       CResultsFileError::kMatrix, nullptr},
      {"MinCutOfOneNode",
       [] {
         // Table and ranks are in order here, so reading gets as far as the cut, which is
         // undefined for a graph of one vertex.
         SimulationResultSet t(1, 4);
         t.Cell(0, 0) = One(0.0);
         t.Cell(0, 1) = One(kInf);
         t.Cell(0, 2) = One(0.0);
         t.Cell(0, 3) = One(0.0);
         return FileWithBlock(BuildResultsMatrixBlock(t, arma::vec{1.0}), pNet.get());
       },
       CResultsFileError::kMinCut, "the input graph must have at least two vertices."},
      {"LinkMetricsWithTooFewColumns",
       [] {
         // Three rows but one column: reading the lower triangle runs past
         // the columns; billions of rows must not become a graph first.
         SimulationResultSet t(1, 4);
         t.Cell(0, 0) = One(0.0);
         t.Cell(0, 1) = arma::mat(3, 1, arma::fill::ones);
         t.Cell(0, 2) = arma::mat(3, 1, arma::fill::zeros);
         t.Cell(0, 3) = One(0.0);
         return FileWithBlock(BuildResultsMatrixBlock(t, arma::vec{1.0}), pNet.get());
       },
       CResultsFileError::kMinCut, "Mat::operator(): index out of bounds"},
      {"NoNetworkRecord",
       [] {
         return FileWithBlock(BuildResultsMatrixBlock(MakeResults(1, 3), MakeRanks(1)), nullptr);
       },
       CResultsFileError::kNetworkRecord, nullptr},
      {"BlockLengthPastTheEnd",
       [] {
         std::vector<uint8_t> bytes =
             WriteResultsBytes(MakeResults(1, 3), MakeRanks(1), pNet.get());
         // Stores FE FF, or 65,534, the largest length the short form can express. Only 198 bytes
         // follow it after the resize, so the length points far past the end.
         bytes[HeaderSize()] = 0xFE;
         bytes[HeaderSize() + 1] = 0xFF;
         bytes.resize(HeaderSize() + 200);
         return bytes;
       },
       CResultsFileError::kArchive, nullptr},
  };
}

class ResultsFailureTest : public testing::TestWithParam<SFailureCase> {};

// Catches only CResultsFileError; an exception of another type escapes and fails the test as well.
// The text is compared only where the case gives one.
TEST_P(ResultsFailureTest, FailsWithItsKindAndText) {
  const SFailureCase& c = GetParam();
  try {
    ReadResultsBytes(c.make());
    ADD_FAILURE() << "no error";
  } catch (const CResultsFileError& e) {
    EXPECT_EQ(e.m_eKind, c.eKind) << e.Describe();
    if (c.pszText != nullptr) {
      EXPECT_STREQ(e.what(), c.pszText);
    }
  }
}

// The generator turns the case name into the test name, as in
// Table/ResultsFailureTest.FailsWithItsKindAndText/NoRow.
INSTANTIATE_TEST_SUITE_P(Table, ResultsFailureTest, testing::ValuesIn(FailureCases()),
                         [](const auto& tpi) { return std::string(tpi.param.pszName); });

TEST(ResultsFile, EveryTruncationFailsCleanly) {
  const auto pNet = MakeNetwork(4);
  const std::vector<uint8_t> bytes = WriteResultsBytes(MakeResults(2, 4), MakeRanks(2), pNet.get());
  // A cut right after the network record is a file without run settings; a
  // cut inside them is a damaged file that says where it ends, never bytes
  // after the end of the data.
  StringStore().SetLanguage("eng");
  // The settings are the last 34 bytes, so this is the one proper prefix that must still read
  // without error. It separates the two loops below.
  const size_t nRecordEnd = bytes.size() - kSettingsBytes;
  EXPECT_EQ(ReadResultsBytes(
                std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(nRecordEnd)))
                .m_nTrailingBytes,
            0u);
  for (size_t n = nRecordEnd + 1; n < bytes.size(); ++n) {
    const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
    try {
      ReadResultsBytes(cut);
      ADD_FAILURE() << "a cut inside the run settings at " << n << " was read";
    } catch (const CResultsFileError& e) {
      EXPECT_EQ(e.m_eKind, CResultsFileError::kRunSettings) << "at " << n;
      EXPECT_TRUE(e.ShowsMessage());
      const std::string strText = ResultsFileErrorText("r.mwr", e);
      EXPECT_NE(strText.find("is damaged"), std::string::npos) << strText;
      // The message counts the settings bytes that are present: a cut 5 bytes into them has to say
      // "5 of their 34 bytes".
      EXPECT_NE(strText.find(std::to_string(n - nRecordEnd) + " of their " +
                             std::to_string(kSettingsBytes) + " bytes"),
                std::string::npos)
          << strText;
      EXPECT_EQ(strText.find("after the end of the data"), std::string::npos) << strText;
    }
  }
  // Covers every shorter prefix, starting with the empty file. Which kind is thrown depends on
  // where the cut falls, so only kUnexpected is ruled out.
  for (size_t n = 0; n < nRecordEnd; ++n) {
    const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
    try {
      ReadResultsBytes(cut);
      ADD_FAILURE() << "truncation at " << n << " was accepted";
    } catch (const CResultsFileError& e) {
      EXPECT_NE(e.m_eKind, CResultsFileError::kUnexpected) << "at " << n << ": " << e.Describe();
    }
  }
}

// Damaged bytes anywhere (header, counts, matrix headers, doubles, network
// record): the reader either reads a consistent table or fails with one of
// the table's kinds, never with an unexpected failure.
TEST(ResultsFile, FlippedBytesFailCleanlyOrReadConsistently) {
  const auto pNet = MakeNetwork(4);
  const std::vector<uint8_t> bytes = WriteResultsBytes(MakeResults(2, 4), MakeRanks(2), pNet.get());
  // A fixed seed repeats the same 3000 damaged files on each run, so the trial number in a failure
  // message is enough to find the case again.
  std::mt19937 rng(7);
  for (int nTrial = 0; nTrial < 3000; ++nTrial) {
    std::vector<uint8_t> damaged = bytes;
    const int nFlips = 1 + static_cast<int>(rng() % 3);
    for (int k = 0; k < nFlips; ++k) {
      const size_t nAt = rng() % damaged.size();
      // Either replaces the byte with a random one or flips a single bit. The random byte can
      // equal the old one and two flips can cancel out, so a successful read is a legitimate
      // outcome.
      damaged[nAt] = rng() % 2 ? static_cast<uint8_t>(rng())
                               : static_cast<uint8_t>(damaged[nAt] ^ (1u << (rng() % 8)));
    }
    try {
      const SResultsFile file = ReadResultsBytes(damaged);
      // What a successful read guarantees even for damaged input: at least one row, one rank per
      // row, and a network.
      ASSERT_GE(file.m_results.n_rows, 1u);
      ASSERT_EQ(file.m_ranks.n_elem, file.m_results.n_rows);
      ASSERT_NE(file.m_pNetwork, nullptr);
    } catch (const CResultsFileError& e) {
      ASSERT_NE(e.m_eKind, CResultsFileError::kUnexpected)
          << "trial " << nTrial << ": " << e.Describe();
    }
  }
}

TEST(ResultsFile, WriteGoesThroughATemporaryFileAndReadsBack) {
  StringStore().SetLanguage("eng");
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "mw_results_file_test";
  std::filesystem::create_directories(dir);
  const std::string strPath = (dir / "test.mwr").string();
  const auto pNet = MakeNetwork(3);
  WriteResultsFile(strPath, MakeResults(1, 3), MakeRanks(1), pNet.get());
  const SResultsFile file = ReadResultsFile(strPath);
  EXPECT_EQ(file.m_results.n_rows, 1u);
  // Only the file itself is left in the folder.
  size_t nEntries = 0;
  // A temporary file left behind would make this count 2.
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++nEntries;
  EXPECT_EQ(nEntries, 1u);
  std::filesystem::remove_all(dir);

  try {
    // The parent folder does not exist, and the writer has to report that instead of creating it.
    WriteResultsFile((dir / "missing" / "x.mwr").string(), MakeResults(1, 3), MakeRanks(1),
                     pNet.get());
    ADD_FAILURE() << "writing into a missing folder succeeded";
  } catch (const CResultsFileError& e) {
    EXPECT_EQ(e.m_eKind, CResultsFileError::kCreateFailed);
    EXPECT_STREQ(e.what(), "Error creating a results file (.mwr)");
  }
  try {
    ReadResultsFile((dir / "missing.mwr").string());
    ADD_FAILURE() << "reading a missing file succeeded";
  } catch (const CResultsFileError& e) {
    EXPECT_EQ(e.m_eKind, CResultsFileError::kOpenFailed);
    // A failed open is flagged as not showing a message, unlike damaged run settings in the
    // truncation test.
    EXPECT_FALSE(e.ShowsMessage());
  }
}

// The run settings after the network record give the network what the run
// used; a file without them (or with anything else after the record) keeps
// what the record holds, and readers that stop after the record never see
// them.
struct SSettingsCase {
  const char* pszName;
  size_t nCut;           // bytes removed from the end of the written file
  std::string strExtra;  // bytes appended after that
  // Values expected in the network after reading, not inputs; the test writes the same settings in
  // each case.
  int32_t nMax, nDataRate, nBand;
  // Expected count of bytes the reader left unread after the data it accepted.
  uint64_t nTrailing;
};

class RunSettingsTest : public testing::TestWithParam<SSettingsCase> {};

TEST_P(RunSettingsTest, ReadBackAsStoredOrCountedAsTrailing) {
  const SSettingsCase& c = GetParam();
  auto pNet = MakeNetwork(3);
  pNet->m_nMaxAggNodes = 2;
  pNet->m_nDataRate = 1;
  pNet->m_nBand = kBand169;
  std::vector<uint8_t> bytes = WriteResultsBytes(MakeResults(1, 3), MakeRanks(1), pNet.get());
  // The cut comes before the append, so a case can replace the end of the file: ImpossibleBand
  // drops the last int32 and puts another in its place.
  bytes.resize(bytes.size() - c.nCut);
  bytes.insert(bytes.end(), c.strExtra.begin(), c.strExtra.end());
  const SResultsFile file = ReadResultsBytes(bytes);
  ASSERT_NE(file.m_pNetwork, nullptr);
  EXPECT_EQ(file.m_pNetwork->m_nMaxAggNodes, c.nMax);
  EXPECT_EQ(file.m_pNetwork->m_nDataRate, c.nDataRate);
  EXPECT_EQ(file.m_pNetwork->m_nBand, c.nBand);
  EXPECT_EQ(file.m_pNetwork->m_nMinAggNodes, 1);
  EXPECT_EQ(file.m_nTrailingBytes, c.nTrailing);
}

// All cases expect 2, 1 and kBand169, because the network record holds these values too. "garbage"
// is no start of a settings block and counts as 7 trailing bytes, not as a damaged file. In
// ImpossibleBand the last int32 becomes 7, and the block is refused as a whole: all 34 bytes count
// as trailing. The explicit length 4 keeps the zero bytes in the string.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunSettingsTest,
    testing::Values(SSettingsCase{"AsWritten", 0, "", 2, 1, kBand169, 0},
                    SSettingsCase{"WithoutSettings", kSettingsBytes, "", 2, 1, kBand169, 0},
                    SSettingsCase{"SettingsThenMore", 0, "xy", 2, 1, kBand169, 2},
                    SSettingsCase{"OtherBytes", kSettingsBytes, "garbage", 2, 1, kBand169, 7},
                    SSettingsCase{"ImpossibleBand", 4, std::string("\x07\x00\x00\x00", 4), 2, 1,
                                  kBand169, kSettingsBytes}),
    [](const testing::TestParamInfo<SSettingsCase>& p) { return p.param.pszName; });

TEST(ResultsFile, MessagesNameTheDamagedFileBeforeTheDetail) {
  StringStore().SetLanguage("eng");
  const CResultsFileError table(CResultsFileError::kTable, kFieldBoundsText);
  EXPECT_EQ(ResultsFileErrorText("/p/r.mwr", table),
            "\"/p/r.mwr\" is damaged: it is not a readable results file "
            "(field::operator(): index out of bounds).");
  // The language is looked up when the text is made, so the same error object gives a German
  // sentence now. The detail in parentheses stays as it was thrown.
  StringStore().SetLanguage("deu");
  EXPECT_EQ(ResultsFileErrorText("/p/r.mwr", table),
            "\"/p/r.mwr\" ist beschädigt: es ist keine lesbare Ergebnisdatei "
            "(field::operator(): index out of bounds).");
  EXPECT_EQ(TrailingBytesText("a.mwr", 12),
            "Warnung: 12 Bytes nach dem Ende der Daten in \"a.mwr\" wurden nicht gelesen; beim "
            "Speichern über die Datei gehen sie verloren.");
  StringStore().SetLanguage("eng");
  // A file that cannot be opened is not called damaged.
  const CResultsFileError open(CResultsFileError::kOpenFailed, "cannot open \"x\": No such file");
  // The detail already names the file, so it is passed on without a sentence around it.
  EXPECT_EQ(ResultsFileErrorText("x", open), "cannot open \"x\": No such file");
}

TEST(ResultsFile, MinimumCutOfRowZero) {
  const auto pNet = MakeNetwork(3);
  SimulationResultSet t = MakeResults(2, 3);
  // Node 0 is joined to 1 and 2 at 1.0, and 1 to 2 at 5.0. The matrix is symmetric, so Armadillo's
  // column-by-column filling makes no difference. Row 1 keeps its generated metrics.
  t.Cell(0, 1) =
      arma::reshape(arma::mat(std::vector<double>{kInf, 1.0, 1.0, 1.0, kInf, 5.0, 1.0, 5.0, kInf}),
                    3, 3);  // path 1-0-2
  const SResultsFile file = ReadResultsBytes(WriteResultsBytes(t, MakeRanks(2), pNet.get()));
  EXPECT_EQ(file.m_aMinCut.size(), 1u);
}

}  // namespace
}  // namespace mw
