// Fuzz target: the project file reader. Every input gives a project or a
// CArchiveException; a project that was read writes out and reads back to the
// same networks and nodes, with nothing left over. (The bytes may differ: the
// contact list is reversed on every read.)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "model/archive.h"
#include "model/network.h"
#include "model/project_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  using namespace mw;
  CNetworksMap map;
  try {
    ReadProjectBytes(std::span<const uint8_t>(pData, nSize), map);
  } catch (const CArchiveException&) {
    if (!map.IsEmpty()) std::abort();  // a failed read leaves nothing behind
    return 0;
  }
  const std::vector<uint8_t> written = WriteProjectBytes(&map);
  CNetworksMap again;
  uint64_t nTrailing = 1;
  ReadProjectBytes(written, again, &nTrailing);  // throws (and so fails) on a writer fault
  if (nTrailing != 0 || again.GetCount() != map.GetCount()) std::abort();
  for (const auto& [strKey, pNetwork] : map) {
    const CNetwork* pAgain = again.Lookup(strKey);
    if (pAgain == nullptr || pAgain->NodeCount() != pNetwork->NodeCount() ||
        pAgain->m_strName != pNetwork->m_strName)
      std::abort();
  }
  return 0;
}
