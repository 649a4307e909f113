// Writer and reader of the results file.
#include "runs/results_file.h"

#include <algorithm>
#include <limits>
#include <locale>
#include <new>
#include <sstream>

#include "model/archive.h"
#include "model/network.h"
#include "model/project_file.h"
#include "text/string_store.h"

namespace mw {

SResultsFile::SResultsFile() = default;
SResultsFile::~SResultsFile() = default;
SResultsFile::SResultsFile(SResultsFile&&) noexcept = default;
SResultsFile& SResultsFile::operator=(SResultsFile&&) noexcept = default;

namespace {

constexpr const char* kFieldHeader = "ARMA_FLD_BIN";
constexpr const char* kMatrixHeader = "ARMA_MAT_BIN_FN008";

// Walks a matrix block the way Armadillo's binary stream reader does
// (white-space separated header, row and column counts, one separator byte,
// then the doubles), checking every size against the bytes that are left
// before anything is allocated. Armadillo itself trusts the counts, so a
// garbled count would otherwise become a huge allocation.
class CBlockWalker {
 public:
  explicit CBlockWalker(std::span<const uint8_t> block) : m_block(block) {}

  // A field header; false when it is not one or its cell count cannot fit.
  bool Field(uint64_t& rRows, uint64_t& rCols) {
    if (!Token(kFieldHeader) || !Number(rRows) || !Number(rCols) || !Separator()) return false;
    // Every cell holds at least a matrix header.
    const uint64_t nMinCell = std::char_traits<char>::length(kMatrixHeader) + 4;
    if (rCols != 0 && rRows > Left() / nMinCell / rCols) return false;
    return true;
  }
  // A matrix of doubles; false when it is not one or its data is truncated.
  bool Matrix(uint64_t* pRows = nullptr, uint64_t* pCols = nullptr) {
    uint64_t nRows = 0, nCols = 0;
    if (!Token(kMatrixHeader) || !Number(nRows) || !Number(nCols) || !Separator()) return false;
    if (nCols != 0 && nRows > Left() / sizeof(double) / nCols) return false;
    m_nPos += nRows * nCols * sizeof(double);
    if (pRows != nullptr) *pRows = nRows;
    if (pCols != nullptr) *pCols = nCols;
    return true;
  }
  uint64_t Position() const { return m_nPos; }

 private:
  uint64_t Left() const { return m_block.size() - m_nPos; }
  static bool IsSpace(uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
  void SkipSpace() {
    while (m_nPos < m_block.size() && IsSpace(m_block[m_nPos])) ++m_nPos;
  }
  // The next white-space separated word must be strWord.
  bool Token(std::string_view strWord) {
    SkipSpace();
    const uint64_t nStart = m_nPos;
    while (m_nPos < m_block.size() && !IsSpace(m_block[m_nPos])) ++m_nPos;
    return std::string_view(reinterpret_cast<const char*>(m_block.data()) + nStart,
                            m_nPos - nStart) == strWord;
  }
  // An unsigned decimal count that must end at white space.
  bool Number(uint64_t& rValue) {
    SkipSpace();
    rValue = 0;
    const uint64_t nStart = m_nPos;
    while (m_nPos < m_block.size() && m_block[m_nPos] >= '0' && m_block[m_nPos] <= '9') {
      if (rValue > (std::numeric_limits<uint32_t>::max)()) return false;
      rValue = rValue * 10 + (m_block[m_nPos] - '0');
      ++m_nPos;
    }
    return m_nPos > nStart && m_nPos < m_block.size() && IsSpace(m_block[m_nPos]);
  }
  // The one byte after the counts.
  bool Separator() {
    if (m_nPos >= m_block.size()) return false;
    ++m_nPos;
    return true;
  }

  std::span<const uint8_t> m_block;
  uint64_t m_nPos = 0;
};

// The run settings at the start of what follows the network record; returns
// the bytes they take, or 0 (and nothing changed) when the rest does not start
// with valid settings. What is not taken counts as trailing bytes. A rest
// that is the start of a settings record but shorter than one is a file cut
// inside the record: CResultsFileError (kRunSettings), never trailing bytes.
size_t ReadRunSettings(std::span<const uint8_t> rest, CNetwork& rNetwork) {
  const std::string_view strTag = kRunSettingsTag;
  const size_t nSize = 1 + strTag.size() + 3 * 4;
  if (!rest.empty() && rest.size() < nSize && rest[0] == strTag.size()) {
    const size_t nTagBytes = std::min(rest.size() - 1, strTag.size());
    if (std::string_view(reinterpret_cast<const char*>(rest.data()) + 1, nTagBytes) ==
        strTag.substr(0, nTagBytes)) {
      throw CResultsFileError(
          CResultsFileError::kRunSettings,
          FormatLocalised("IDS_RESULTS_SETTINGS_CUT", static_cast<long long>(rest.size()),
                          static_cast<long long>(nSize)));
    }
  }
  if (rest.size() < nSize || rest[0] != strTag.size() ||
      std::string_view(reinterpret_cast<const char*>(rest.data()) + 1, strTag.size()) != strTag) {
    return 0;
  }
  CArchive ar(rest.subspan(1 + strTag.size(), 3 * 4));
  const int32_t nMax = ar.ReadInt32();
  const int32_t nDataRate = ar.ReadInt32();
  const int32_t nBand = ar.ReadInt32();
  // Values no run can have are not taken over.
  if (nMax < 0 || nDataRate < 0 || (nBand != 0 && nBand != 1)) return 0;
  rNetwork.m_nMaxAggNodes = nMax;
  rNetwork.m_nDataRate = nDataRate;
  rNetwork.m_nBand = nBand;
  return nSize;
}

std::string ToString(std::span<const uint8_t> bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The matrix block as Armadillo's binary streams write it, cell by cell
// (a field's cells go column by column: every row's cell 0, then every
// row's cell 1, ...), without holding more than one cell's dense form: a
// routed row's flows are written column by column from its hops, so a large
// network's result never exists as N x N flows in memory.
class CMatrixBlockWriter {
 public:
  explicit CMatrixBlockWriter(const ByteSink& sink) : m_sink(sink) {}
  ~CMatrixBlockWriter() = default;
  CMatrixBlockWriter(const CMatrixBlockWriter&) = delete;
  CMatrixBlockWriter& operator=(const CMatrixBlockWriter&) = delete;

  // Bytes of a cell's header; a header holds its counts as text.
  static std::string MatrixHeader(uint64_t nRows, uint64_t nCols) {
    return std::string(kMatrixHeader) + "\n" + std::to_string(nRows) + " " + std::to_string(nCols) +
           "\n";
  }
  static std::string FieldHeader(uint64_t nRows, uint64_t nCols) {
    return std::string(kFieldHeader) + "\n" + std::to_string(nRows) + "\n" + std::to_string(nCols) +
           "\n";
  }

  static uint64_t Size(const SimulationResultSet& results, const ResultRanks& ranks) {
    uint64_t nSize = FieldHeader(results.n_rows, results.n_cols).size();
    for (arma::uword c = 0; c < results.n_cols; ++c) {
      for (arma::uword r = 0; r < results.n_rows; ++r) {
        uint64_t nRows = 0, nCols = 0;
        CellSize(results, r, c, nRows, nCols);
        nSize += MatrixHeader(nRows, nCols).size() + nRows * nCols * sizeof(double);
      }
    }
    return nSize + MatrixHeader(ranks.n_rows, ranks.n_cols).size() + ranks.n_elem * sizeof(double);
  }

  void Write(const SimulationResultSet& results, const ResultRanks& ranks) {
    Text(FieldHeader(results.n_rows, results.n_cols));
    for (arma::uword c = 0; c < results.n_cols; ++c) {
      for (arma::uword r = 0; r < results.n_rows; ++r) {
        if (c == kResultLinkFlows && results.IsRouted(r)) {
          HopFlows(results.HopPredecessors(r), results.HopFlows(r));
        } else {
          Matrix(results(r, c));
        }
      }
    }
    Matrix(ranks);
    Flush();
  }

 private:
  static void CellSize(const SimulationResultSet& results, arma::uword r, arma::uword c,
                       uint64_t& rRows, uint64_t& rCols) {
    if (c == kResultLinkFlows && results.IsRouted(r)) {
      rRows = rCols = results.HopPredecessors(r).n_elem;
      return;
    }
    rRows = results(r, c).n_rows;
    rCols = results(r, c).n_cols;
  }

  void Matrix(const arma::mat& m) {
    Text(MatrixHeader(m.n_rows, m.n_cols));
    Bytes(m.memptr(), m.n_elem * sizeof(double));
  }

  // Column t of the flows holds t's hop flow in the row of its predecessor
  // and +0.0 elsewhere, as the dense matrix of the hops does.
  void HopFlows(const arma::uvec& pred, const arma::vec& hopFlows) {
    const arma::uword n = pred.n_elem;
    Text(MatrixHeader(n, n));
    std::vector<double> aColumn(n, 0.0);
    for (arma::uword t = 0; t < n; ++t) {
      if (pred(t) < n) aColumn[pred(t)] = hopFlows(t);
      Bytes(aColumn.data(), n * sizeof(double));
      if (pred(t) < n) aColumn[pred(t)] = 0.0;
    }
  }

  void Text(const std::string& s) { Bytes(s.data(), s.size()); }
  void Bytes(const void* p, size_t nBytes) {
    const auto* pBytes = static_cast<const uint8_t*>(p);
    if (m_aBuffer.size() + nBytes > kBufferBytes) Flush();
    if (nBytes >= kBufferBytes) {
      m_sink(std::span<const uint8_t>(pBytes, nBytes));
      return;
    }
    m_aBuffer.insert(m_aBuffer.end(), pBytes, pBytes + nBytes);
  }
  void Flush() {
    if (!m_aBuffer.empty()) m_sink(std::span<const uint8_t>(m_aBuffer));
    m_aBuffer.clear();
  }

  static constexpr size_t kBufferBytes = 1 << 20;
  const ByteSink& m_sink;
  std::vector<uint8_t> m_aBuffer;
};

// The whole file to sink: header, block length, block, network record.
void WriteResults(const SimulationResultSet& results, const ResultRanks& ranks,
                  const CNetwork* pNetwork, const ByteSink& sink) {
  const uint64_t nBlockSize = CMatrixBlockWriter::Size(results, ranks);
  if (nBlockSize > (std::numeric_limits<uint32_t>::max)()) {
    throw std::length_error("the result matrices exceed the 4 GiB a results file can hold");
  }
  std::vector<uint8_t> head;
  CArchive headArchive(head);
  WriteVersionHeader(headArchive);
  // The count form: word L below 0xFFFF, else 0xFFFF and a dword L.
  headArchive.WriteCount(static_cast<uint32_t>(nBlockSize));
  sink(std::span<const uint8_t>(head));
  CMatrixBlockWriter(sink).Write(results, ranks);
  if (pNetwork != nullptr) {
    std::vector<uint8_t> tail;
    CArchive ar(tail);
    // Serialize is one function for both directions; storing leaves the
    // network unchanged.
    const_cast<CNetwork*>(pNetwork)->Serialize(ar);
    ar.WriteString(kRunSettingsTag);
    ar.WriteInt32(pNetwork->m_nMaxAggNodes);
    ar.WriteInt32(pNetwork->m_nDataRate);
    ar.WriteInt32(pNetwork->m_nBand);
    sink(std::span<const uint8_t>(tail));
  }
}

ByteSink AppendTo(std::vector<uint8_t>& bytes) {
  return [&bytes](std::span<const uint8_t> chunk) {
    bytes.insert(bytes.end(), chunk.begin(), chunk.end());
  };
}

}  // namespace

uint64_t ResultsMatrixBlockSize(const SimulationResultSet& results, const ResultRanks& ranks) {
  return CMatrixBlockWriter::Size(results, ranks);
}

void WriteResultsMatrixBlock(const SimulationResultSet& results, const ResultRanks& ranks,
                             const ByteSink& sink) {
  CMatrixBlockWriter(sink).Write(results, ranks);
}

std::vector<uint8_t> BuildResultsMatrixBlock(const SimulationResultSet& results,
                                             const ResultRanks& ranks) {
  std::vector<uint8_t> block;
  WriteResultsMatrixBlock(results, ranks, AppendTo(block));
  return block;
}

std::vector<uint8_t> WriteResultsBytes(const SimulationResultSet& results, const ResultRanks& ranks,
                                       const CNetwork* pNetwork) {
  std::vector<uint8_t> bytes;
  WriteResults(results, ranks, pNetwork, AppendTo(bytes));
  return bytes;
}

void WriteResultsFile(const std::string& strPath, const SimulationResultSet& results,
                      const ResultRanks& ranks, const CNetwork* pNetwork) {
  try {
    WriteFileAtomically(
        strPath, [&](const ByteSink& sink) { WriteResults(results, ranks, pNetwork, sink); });
  } catch (const CArchiveException& e) {
    throw CResultsFileError(CResultsFileError::kCreateFailed,
                            LoadLocalisedString("IDS_RESULTS_CREATEFAILED"),
                            e.m_eCause == CArchiveException::kNotRegularFile
                                ? FormatLocalised("IDS_FILE_NOTREGULAR", strPath)
                                : std::string(e.what()));
  } catch (const std::exception& e) {
    throw CResultsFileError(CResultsFileError::kCreateFailed,
                            LoadLocalisedString("IDS_RESULTS_CREATEFAILED"), e.what());
  }
}

SResultsFile ReadResultsBytes(std::span<const uint8_t> fileBytes) {
  SResultsFile file;
  try {
    // Header and block.
    std::vector<uint8_t> block;
    std::unique_ptr<CArchive> pArchive;
    try {
      file.m_dFileVersion = ProbeFileVersion(fileBytes, 0.0);
      pArchive = std::make_unique<CArchive>(fileBytes);
      pArchive->m_dFileVersion = file.m_dFileVersion;
      if (file.m_dFileVersion > 1.0) ReadVersionHeader(*pArchive, file.m_dFileVersion);
      const uint32_t nBlockLength = pArchive->ReadCount(1);
      block = pArchive->ReadBytes(nBlockLength);
    } catch (const CArchiveException& e) {
      throw CResultsFileError(CResultsFileError::kArchive, e.what());
    }

    // The matrices. The walker accepts exactly what Armadillo's reader will
    // read back, so Armadillo never meets a count it cannot honour.
    CBlockWalker walker(block);
    uint64_t nRows = 0, nCols = 0;
    bool bFieldOk = walker.Field(nRows, nCols);
    for (uint64_t i = 0; bFieldOk && i < nRows * nCols; ++i) bFieldOk = walker.Matrix();
    if (!bFieldOk) throw CResultsFileError(CResultsFileError::kTable, kFieldBoundsText);
    const uint64_t nFieldEnd = walker.Position();
    uint64_t nRankRows = 0, nRankCols = 0;
    const bool bRanksOk = walker.Matrix(&nRankRows, &nRankCols);

    std::istringstream stream(ToString(block), std::ios::binary);
    stream.imbue(std::locale::classic());
    {
      arma::field<arma::mat> cells;
      if (!cells.load(stream, arma::auto_detect)) {
        throw CResultsFileError(CResultsFileError::kTable, kFieldBoundsText);
      }
      file.m_results = SimulationResultSet(cells);
    }
    // The table's size decides before anything about the ranks does: an
    // empty table is the bounds message whatever follows it.
    if (file.m_results.n_rows == 0 || file.m_results.n_cols < 2) {
      throw CResultsFileError(CResultsFileError::kTable, kFieldBoundsText);
    }
    if (static_cast<uint64_t>(stream.tellg()) != nFieldEnd) {
      throw CResultsFileError(CResultsFileError::kMatrix,
                              "field::load(): inconsistent matrix stream");
    }
    if (!bRanksOk || !file.m_ranks.load(stream, arma::auto_detect)) {
      throw CResultsFileError(CResultsFileError::kMatrix,
                              "Mat::load(): incorrect header or truncated data");
    }
    // One rank per row, or the panels would look ranks up past the end.
    if (file.m_ranks.n_elem != file.m_results.n_rows || nRankCols > 1) {
      throw CResultsFileError(CResultsFileError::kMatrix,
                              "Mat::load(): the rank vector does not match the result table");
    }

    try {
      file.m_aMinCut = MinimumCut(file.m_results(0, kResultLinkMetrics), kGoodLinkThreshold);
    } catch (const std::exception& e) {
      throw CResultsFileError(CResultsFileError::kMinCut, e.what());
    }

    try {
      auto pNetwork = std::make_unique<CNetwork>();
      pNetwork->Serialize(*pArchive);
      for (auto& pNode : pNetwork->m_aNodes) pNode->m_pNetwork = pNetwork.get();
      const std::span<const uint8_t> rest = fileBytes.subspan(pArchive->Position());
      file.m_nTrailingBytes = rest.size() - ReadRunSettings(rest, *pNetwork);
      file.m_pNetwork = std::move(pNetwork);
    } catch (const CArchiveException& e) {
      throw CResultsFileError(CResultsFileError::kNetworkRecord, e.what());
    }
  } catch (const CResultsFileError&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw CResultsFileError(CResultsFileError::kUnexpected,
                            "not enough memory to read the results file");
  } catch (const std::exception& e) {
    throw CResultsFileError(CResultsFileError::kUnexpected, e.what());
  }
  return file;
}

SResultsFile ReadResultsFile(const std::string& strPath) {
  std::vector<uint8_t> bytes;
  try {
    bytes = ReadWholeFile(strPath);
  } catch (const CArchiveException& e) {
    throw CResultsFileError(CResultsFileError::kOpenFailed,
                            e.m_eCause == CArchiveException::kNotRegularFile
                                ? FormatLocalised("IDS_FILE_NOTREGULAR", strPath)
                                : std::string(e.what()));
  } catch (const std::exception& e) {
    throw CResultsFileError(CResultsFileError::kOpenFailed, e.what());
  }
  return ReadResultsBytes(bytes);
}

}  // namespace mw
