#include "shell/ui/coordinates_export.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <span>

#include "model/archive.h"
#include "model/network.h"
#include "model/number_text.h"
#include "model/project_file.h"
#include "model/projection.h"
#include "runs/file_messages.h"

namespace mw {

std::string FormatNodeCoordinates(const CNetwork& network) {
  const size_t nCount = network.NodeCount();
  if (nCount == 0) return {};
  double dMeanLat = 0.0;
  for (size_t i = 0; i < nCount; ++i) dMeanLat += network.Node(i)->m_dLatitude;
  dMeanLat /= static_cast<double>(nCount);
  // Metres per world unit at the mean latitude, as the engine's input has them.
  const double dScale = WorldScaleAtLatitude(dMeanLat);
  const CNetworkNode* pFirst = network.Node(0);
  std::string strText;
  for (size_t i = 0; i < nCount; ++i) {
    const CNetworkNode* pNode = network.Node(i);
    const double dX = i == 0 ? 0.0 : (pNode->m_dWorldX - pFirst->m_dWorldX) * dScale;
    const double dY = i == 0 ? 0.0 : (pNode->m_dWorldY - pFirst->m_dWorldY) * dScale;
    strText += FormatFixed(dX, 2) + "," + FormatFixed(dY, 2) + "\n";
  }
  return strText;
}

SCoordinatesWrite WriteNodeCoordinates(const std::string& strPath, const CNetwork& network) {
  // Through the project's save path: the old file stays whole until the new
  // one is complete, and a device or pipe at the path is never written.
  const std::string strText = FormatNodeCoordinates(network);
  SCoordinatesWrite outcome;
  try {
    WriteTextExportFile(
        strPath, std::span(reinterpret_cast<const uint8_t*>(strText.data()), strText.size()));
  } catch (const CArchiveException& e) {
    if (e.m_eCause == CArchiveException::kCreateFailed ||
        e.m_eCause == CArchiveException::kNotRegularFile) {
      outcome.m_eOutcome = SCoordinatesWrite::kNotCreated;
    } else {
      outcome.m_eOutcome = SCoordinatesWrite::kWriteFailed;
      outcome.m_strReason = ProjectFileErrorText(strPath, e);
    }
  }
  return outcome;
}

}  // namespace mw
