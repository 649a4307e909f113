#pragma once
// What the network configuration panel reaches outside itself: the planning
// map page and its host (the project document and the main window).
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/network.h"
#include "model/project_edit.h"

namespace mw {

class CNetwork;
class CNetworkNode;
class CNetworksMap;

// The planning map page as the panel calls it. Markers are named by their
// node's id (a node with an impossible position has none and is named to
// the planner). AddMarkers takes one entry per node in list order; the map
// fits itself to them unless bKeepView.
class INetworkMapPage {
 public:
  virtual ~INetworkMapPage() = default;
  virtual void SetRFNodeTitle(NodeId nNode, const std::string& strTitle) = 0;
  virtual void SetAggregationStatus(NodeId nNode, bool bAggregation) = 0;
  virtual void AnimateMarker(NodeId nNode) = 0;
  // The node stays marked as the selected one until another node or none
  // (kNoNodeId) is named.
  virtual void HighlightMarker(NodeId /*nNode*/) {}
  virtual void RemoveMarker(NodeId nNode) = 0;
  virtual void DeleteAllMarkers() = 0;
  virtual void AddMarkers(const std::vector<NodeId>& aIds, const std::vector<double>& aLatitudes,
                          const std::vector<double>& aLongitudes,
                          const std::vector<bool>& aAggregation,
                          const std::vector<std::string>& aTitles, bool bDraggable,
                          bool bKeepView) = 0;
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
  // Every change of the project goes here: the host applies the edit and
  // records it for Undo (which marks the project modified). False when it
  // changed nothing. The panel shows the applied edit itself.
  virtual bool PerformEdit(std::unique_ptr<CProjectEdit> pEdit) = 0;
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
  // A yes/no question before a deletion of nodes that hold metadata; true
  // goes on.
  virtual bool ConfirmDeletion(const QString& /*strQuestion*/) { return true; }
};

}  // namespace mw
