#pragma once
// What the network configuration panel reaches outside itself: the planning
// map page and its host (the project document and the main window).
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

namespace mw {

class CNetwork;
class CNetworkNode;
class CNetworksMap;

// The planning map page as the panel calls it. Node indices are positions
// in the shown network's node list; the map view finds the marker of each
// (a node with an impossible position has none and is named to the planner).
// AddMarkers takes one entry per node in list order.
class INetworkMapPage {
 public:
  virtual ~INetworkMapPage() = default;
  virtual void SetRFNodeTitle(int32_t nIndex, const std::string& strTitle) = 0;
  virtual void SetAggregationStatus(int32_t nIndex, bool bAggregation) = 0;
  virtual void AnimateMarker(int32_t nIndex) = 0;
  // The node stays marked as the selected one until another node or none
  // (-1) is named.
  virtual void HighlightMarker(int32_t /*nIndex*/) {}
  virtual void RemoveMarker(int32_t nIndex) = 0;
  virtual void DeleteAllMarkers() = 0;
  virtual void AddMarkers(const std::vector<double>& aLatitudes,
                          const std::vector<double>& aLongitudes,
                          const std::vector<bool>& aAggregation,
                          const std::vector<std::string>& aTitles, bool bDraggable) = 0;
  virtual void CentreOn(double dLatitude, double dLongitude) = 0;
};

// What the panel needs of the project document and the main window.
class INetworksBarHost {
 public:
  virtual ~INetworksBarHost() = default;
  // The project's networks; nullptr while the project has none.
  virtual CNetworksMap* Networks() = 0;
  // The document's current network (may create the first one).
  virtual CNetwork* CurrentNetwork() = 0;
  virtual void SetCurrentNetwork(CNetwork* pNetwork) = 0;
  virtual void SetModifiedFlag(bool bModified) = 0;
  virtual void UpdateAllViews() = 0;
  // Whether the planning map page reports its map service as loaded.
  virtual bool IsMapReady() const = 0;
  // The planning map, or nullptr while it does not exist.
  virtual INetworkMapPage* PlanningMap() = 0;
  // The metadata views of the lower tab view: show one node's record,
  // the grid of a network, or disable the node form.
  virtual void ShowNodeMetaData(CNetworkNode* /*pNode*/) {}
  virtual void ShowNetworkMetaData(CNetwork* /*pNetwork*/) {}
  virtual void DisableNodeMetaData() {}
  // A yes/no question before a deletion that cannot be taken back; true
  // goes on.
  virtual bool ConfirmDeletion(const QString& /*strQuestion*/) { return true; }
};

}  // namespace mw
