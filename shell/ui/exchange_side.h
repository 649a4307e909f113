#pragma once
// CExchangeSide: nodes in from a CSV file (the import dialog's host) and
// the network out: GeoJSON, KML, CSV, the PDF report and the node
// coordinates. The bytes are built in exchange/ and report/; this side
// chooses what is written (the network of the map in front and the result
// shown on it) and asks for the file. User-interface thread only.
#include <QObject>
#include <optional>

#include "exchange/export.h"
#include "panels/import_nodes_host.h"

namespace mw {

struct SFrameParts;

class CExchangeSide : public QObject, public IImportNodesHost {
  Q_OBJECT
 public:
  explicit CExchangeSide(SFrameParts& parts, QObject* pParent = nullptr)
      : QObject(pParent), m_parts(parts) {}

  // File > Import nodes: a CSV file, its preview, then the nodes.
  void ImportNodes();
  // File > Export: the current network and the result it shows.
  void ExportNetwork(EExportFormat eFormat);
  // File > Export report: the PDF report of the result shown on the map
  // (the analysis panel's, else the simulation panel's current row).
  void ExportReport();
  // The current network's node coordinates into the data folder.
  void ExportNodeCoordinates();

  // What File > Export writes: the network of the map in front and the
  // result shown on it. The analysis map: its network and the analysis
  // panel's shown row; the planning map: the current network and, while the
  // simulation category is shown, the simulation panel's shown row.
  struct SExportSubject {
    const CNetwork* m_pNetwork = nullptr;
    std::optional<SExportResult> m_result;
  };
  SExportSubject ExportSubject();
  // Whether File > Export has something to write: the network of the map
  // in front has nodes.
  bool CanExport() const;

  // --- IImportNodesHost ---
  CNetwork* CurrentNetwork() override;
  bool IsNetworkNameFree(const std::string& strName) override;
  std::string ProposedNetworkName() override;
  void PlaceNodes(CNetwork* pTarget, const std::string& strNewNetwork,
                  const SNodeCsvTable& table) override;

 signals:
  // Nodes were imported into the project.
  void NodesPlaced();

 private:
  SFrameParts& m_parts;
};

}  // namespace mw
