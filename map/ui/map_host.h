#pragma once
// What a map view needs from the application around it: the project document,
// the network panel's tree, the main window's status bar and the analysis
// panel. The main window implements it; a map view holds a non-owning pointer
// that outlives it. Every call comes on the user-interface thread.
#include <cstdint>
#include <memory>
#include <string>

class QWidget;

namespace mw {

class CNetwork;
class CNetworkNode;
class CProjectEdit;

class IMapHost {
 public:
  virtual ~IMapHost() = default;

  // --- project document ---
  // The document's current network, or nullptr when there is none.
  virtual CNetwork* CurrentNetwork() = 0;
  virtual bool IsModified() const = 0;
  virtual void SetModified(bool bModified) = 0;
  // Every change the planner makes on the map (place, move, delete, mark)
  // goes here: the host applies the edit and records it for Undo. False
  // when it changed nothing.
  virtual bool PerformEdit(std::unique_ptr<CProjectEdit> pEdit) = 0;

  // --- network panel ---
  // Makes sure the network has an item in the tree (adding one when it has
  // none) and expands the root item and the network's item.
  virtual void EnsureNetworkInTree(CNetwork* pNetwork) = 0;
  // Whether the node has an item in the tree (it is known to the panel).
  virtual bool IsNodeInTree(const CNetworkNode* pNode) const = 0;
  // A node placed on the map that has no tree item yet: the panel adds its
  // item.
  virtual void NodePlaced(CNetwork* pNetwork, CNetworkNode* pNode) = 0;
  // Called after the node was taken out of pNetwork->m_aNodes and before it
  // is destroyed: the panel deletes its tree item and all views of the
  // document update.
  virtual void NodeRemoved(CNetwork* pNetwork, CNetworkNode* pNode) = 0;
  // The node's aggregation flag was flipped on the map: the panel deselects
  // every item, selects the node's item and refreshes its data.
  virtual void NodeChanged(CNetwork* pNetwork, CNetworkNode* pNode) = 0;
  // The planner clicked the node's marker: every selected item is
  // deselected, then the node's item becomes the selected and focused one.
  virtual void NodeSelected(CNetwork* pNetwork, CNetworkNode* pNode) = 0;
  // The planner clicked the planning map's ground, off every marker: what
  // a node click showed there (a node's route) goes.
  virtual void MapGroundClicked() = 0;
  // The panel's default name for a new node of this network.
  virtual std::string DefaultNodeName(const CNetwork* pNetwork) = 0;

  // --- run state ---
  // Whether a simulation runs now (read without a lock; a single flag).
  virtual bool IsSimulationRunning() const = 0;

  // --- life cycle of the planning map ---
  // The planning page reported that its map service is loaded. Opens a
  // project named on the command line if that request is still pending
  // (showing the failure message itself); the view loads the markers after
  // this returns.
  virtual void PlanningMapLoaded() = 0;
  // The analysis view placed its own network's markers: the analysis panel
  // refills its result list and shows its first result.
  virtual void AnalysisMarkersLoaded() = 0;

  // --- main window ---
  // Owner of dialogs and message boxes; may be nullptr.
  virtual QWidget* MainWindow() = 0;
  // Status bar: message text, the loading animation of pane 1 (frame
  // interval in ms; 0 stops it) and the download progress of pane 2
  // (nMax < 0 hides it).
  virtual void ShowStatusText(const std::string& strText) = 0;
  virtual void SetLoadingAnimation(int32_t nFrameIntervalMs) = 0;
  virtual void ShowLoadProgress(int32_t nPos, int32_t nMax) = 0;
  // The document's own title is applied to the window again (the page's
  // title never reaches it).
  virtual void RestoreWindowTitle() = 0;
};

}  // namespace mw
