// Fuzz target: the results file reader. Every input gives a results file or a
// CResultsFileError; what was read has one rank per row and a network.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "model/network.h"
#include "runs/results_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  using namespace mw;
  SResultsFile file;
  try {
    file = ReadResultsBytes(std::span<const uint8_t>(pData, nSize));
  } catch (const CResultsFileError& e) {
    // Only the kinds of the failure table; an unexpected one means some
    // other exception escaped a reading step.
    if (e.m_eKind == CResultsFileError::kUnexpected) std::abort();
    return 0;
  }
  if (file.m_results.n_rows == 0 || file.m_ranks.n_elem != file.m_results.n_rows ||
      !file.m_pNetwork)
    std::abort();
  if (file.m_nTrailingBytes > nSize) std::abort();
  return 0;
}
