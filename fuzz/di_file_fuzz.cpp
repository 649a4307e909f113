// Fuzz target: the DI file parser and the matrices built from it for a small
// network: any text gives lines, and matrices of the network's size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "model/network.h"
#include "runs/di_file.h"

namespace {

const mw::CNetwork& Network() {
  static mw::CNetwork* s_pNetwork = [] {
    auto* pNet = new mw::CNetwork();
    for (int i = 0; i < 4; ++i) {
      mw::CNetworkNode* pNode = pNet->PlaceNode(i, 48.0 + 0.001 * i, 9.0, 134.4 + 0.0001 * i, 88.0);
      pNode->m_nSerial = i == 3 ? 0 : 1200 + i;  // serial 0 matches "no parent"
    }
    return pNet;
  }();
  return *s_pNetwork;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  using namespace mw;
  const std::string_view strText(reinterpret_cast<const char*>(pData), nSize);
  std::vector<ClientDAGInfos> aLines;
  try {
    aLines = ParseDiText(strText);
  } catch (const std::length_error&) {
    return 0;  // beyond the limits of a DI file: refused
  }
  if (aLines.size() > nSize + 1) std::abort();
  const DiLinkMatrices matrices = BuildDiMatrices(aLines, Network());
  const arma::uword n = Network().NodeCount();
  if (matrices.linkMetrics.n_rows != n || matrices.linkMetrics.n_cols != n ||
      matrices.routeMarkers.n_rows != n || matrices.routeMarkers.n_cols != n)
    std::abort();
  for (const auto nRoot : matrices.aRoots) {
    if (nRoot >= n) std::abort();
  }
  return 0;
}
