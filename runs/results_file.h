#pragma once
// The results file (".mwr"): one run's ranked result table with the network
// it was computed for.
//
// Layout: the version header string (absent in files of version 1.0), the
// matrix block length (word L < 0xFFFF, else word 0xFFFF and dword L), the
// matrix block (the result field and the rank vector in Armadillo's own
// binary streams "ARMA_FLD_BIN" / "ARMA_MAT_BIN_FN008"), then the network
// record exactly as the project file holds it.
#include <armadillo>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/simulation.h"
#include "model/project_file.h"
#include "runs/build_input.h"
#include "runs/precheck.h"

namespace mw {

class CNetwork;

// The matrix library's text for a table without rows or columns; the same in
// every language. A failed save is reported with the localised text of
// IDS_RESULTS_CREATEFAILED.
inline constexpr const char* kFieldBoundsText = "field::operator(): index out of bounds";
// Tag of the run settings written after the network record: the values the
// run used follow the record as this tag and three int32 (maximum set size,
// data rate, band), so that they survive readers that reset the record's
// maximum, data rate and band. Readers that stop after the network record
// never see them.
inline constexpr const char* kRunSettingsTag = "MeshwrightRunSettings";

class CResultsFileError : public std::runtime_error {
 public:
  enum EKind {
    kCreateFailed,   // saving: the file could not be written (IDS_RESULTS_CREATEFAILED)
    kOpenFailed,     // loading: the file could not be opened; nothing is shown
    kArchive,        // loading: archive error in the header or block; nothing is shown
    kMatrix,         // loading: the matrix streams could not be read; what() is shown and
                     // the analysis panel gets back the results it had before
    kTable,          // loading: no row, fewer than two columns, or no matrix stream
                     // (kFieldBoundsText)
    kMinCut,         // loading: the minimum cut failed; what() is shown
    kNetworkRecord,  // loading: archive error in the network record; nothing is shown
    kRunSettings,    // loading: the run settings after the network record are cut off;
                     // what() is shown
    kUnexpected,     // loading: any other failure; what() is shown and the load ends
                     // like the others (the application keeps running)
  };
  CResultsFileError(EKind eKind, const std::string& strText, std::string strDetail = {})
      : std::runtime_error(strText), m_eKind(eKind), m_strDetail(std::move(strDetail)) {}

  // Whether the planner sees what() in a message box.
  bool ShowsMessage() const {
    return m_eKind == kCreateFailed || m_eKind == kMatrix || m_eKind == kTable ||
           m_eKind == kMinCut || m_eKind == kRunSettings || m_eKind == kUnexpected;
  }
  // Whether the analysis panel keeps the results it had before the load.
  bool RestoresPreviousResults() const { return m_eKind == kMatrix || m_eKind == kOpenFailed; }
  // A description for logs and the command line (the cause below what()).
  std::string Describe() const {
    return m_strDetail.empty() ? what() : std::string(what()) + ": " + m_strDetail;
  }

  EKind m_eKind;
  std::string m_strDetail;
};

// What a results file holds.
struct SResultsFile {
  double m_dFileVersion = 0.0;
  SimulationResultSet m_results;  // rows in display order, 4 columns
  ResultRanks m_ranks;
  std::unique_ptr<CNetwork> m_pNetwork;  // the stored network; its nodes point to it
  // Minimum cut (threshold 2.0) of row 0's link metrics, for the analysis
  // panel's output text.
  NodePairList m_aMinCut;
  // Bytes after the network record and the run settings that were not read.
  uint64_t m_nTrailingBytes = 0;

  SResultsFile();
  ~SResultsFile();
  SResultsFile(SResultsFile&&) noexcept;
  SResultsFile& operator=(SResultsFile&&) noexcept;
};

// The matrix block: the result field, then the rank vector, each in
// Armadillo's binary stream format (the bytes its field and matrix save
// write). Written to sink in pieces, a routed row's flows from its hops, so
// that no cell is held in its dense form but the one being written;
// ResultsMatrixBlockSize is its length in bytes.
void WriteResultsMatrixBlock(const SimulationResultSet& results, const ResultRanks& ranks,
                             const ByteSink& sink);
uint64_t ResultsMatrixBlockSize(const SimulationResultSet& results, const ResultRanks& ranks);
// The same block in memory.
std::vector<uint8_t> BuildResultsMatrixBlock(const SimulationResultSet& results,
                                             const ResultRanks& ranks);

// The whole file: header, block length, block, and the network record with
// the run settings after it when pNetwork is given. Throws std::length_error
// for a block of 4 GiB or more.
std::vector<uint8_t> WriteResultsBytes(const SimulationResultSet& results, const ResultRanks& ranks,
                                       const CNetwork* pNetwork);
// Writes through a temporary file beside strPath and a rename, so a failed
// save keeps an earlier file; the block goes to the file as it is made, so
// the file is never whole in memory. Throws CResultsFileError
// (kCreateFailed).
void WriteResultsFile(const std::string& strPath, const SimulationResultSet& results,
                      const ResultRanks& ranks, const CNetwork* pNetwork);

// Reads a whole file's bytes. The version comes from the probe (72 bytes or
// less: version 0, no "Version" in the first 70 bytes: 1.0); a header is
// read only above version 1.0. Run settings after the network record give
// the network back the maximum, data rate and band the run used. Throws
// CResultsFileError of the kinds above.
SResultsFile ReadResultsBytes(std::span<const uint8_t> fileBytes);
SResultsFile ReadResultsFile(const std::string& strPath);

}  // namespace mw
