#pragma once
// What the import-nodes dialog needs of the document and the main window.
#include <string>

#include "exchange/node_csv.h"

namespace mw {

class CNetwork;

// What the dialog needs of the document and the main window.
class IImportNodesHost {
 public:
  virtual ~IImportNodesHost() = default;
  // The document's current network; nullptr when there is none.
  virtual CNetwork* CurrentNetwork() = 0;
  // Whether a new network may carry the name: no network of the project is
  // held under it.
  virtual bool IsNetworkNameFree(const std::string& strName) = 0;
  // The name proposed for a new network.
  virtual std::string ProposedNetworkName() = 0;
  // Places the checked table: into pTarget, or (pTarget null) into a new
  // network named strNewNetwork that becomes the current one. The project is
  // marked modified.
  virtual void PlaceNodes(CNetwork* pTarget, const std::string& strNewNetwork,
                          const SNodeCsvTable& table) = 0;
};

}  // namespace mw
