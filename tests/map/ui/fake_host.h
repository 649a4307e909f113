/*
 * Answers the map's questions from plain public fields and writes down what it is told, so a test
 * can set the state, call the map and compare. Nodes enter either through AddNode(), which is
 * silent, or through the code under test, which reports them by NodePlaced(). Both ways note the
 * node's id as having a tree item. Edits are applied at once and kept in order, so a test can
 * revert them later. Window-related calls do nothing.
 */
#pragma once
// A map host standing in for the main window: one document with one
// network, a tree that records what the panel was asked to do.
#include <set>
#include <string>
#include <vector>

#include "map/ui/map_host.h"
#include "model/network.h"
#include "model/project_edit.h"
#include "model/projection.h"

namespace mw::test {

class CFakeHost : public IMapHost {
 public:
  CNetwork m_network;
  // When false, CurrentNetwork() returns null, as with no network open.
  bool m_bHasNetwork = true;
  bool m_bModified = false;
  bool m_bRunning = false;
  int m_nPlanningLoaded = 0;
  int m_nAnalysisLoaded = 0;
  bool m_bNetworkInTree = false;
  std::set<NodeId> m_treeNodes;        // the nodes that have a tree item
  std::vector<std::string> m_aEvents;  // "placed 0", "removed Node_#0", ...

  CNetwork* CurrentNetwork() override { return m_bHasNetwork ? &m_network : nullptr; }
  bool IsModified() const override { return m_bModified; }
  void SetModified(bool b) override { m_bModified = b; }
  // Applies the edit as the undo stack does and keeps it.
  bool PerformEdit(std::unique_ptr<CProjectEdit> pEdit) override {
    // Has to be asked before Apply(). An edit without effect is dropped, is not kept for undo and
    // leaves the modified mark alone.
    if (pEdit->ChangesNothing()) return false;
    pEdit->Apply();
    m_aEdits.push_back(std::move(pEdit));
    m_bModified = true;
    return true;
  }
  std::vector<std::unique_ptr<CProjectEdit>> m_aEdits;
  void EnsureNetworkInTree(CNetwork* p) override {
    if (p == &m_network) m_bNetworkInTree = true;
  }
  bool IsNodeInTree(const CNetworkNode* n) const override { return m_treeNodes.contains(n->m_nId); }
  void NodePlaced(CNetwork* p, CNetworkNode* n) override {
    m_treeNodes.insert(n->m_nId);
    m_aEvents.push_back("placed " + std::to_string(p->IndexOfNode(n)));
  }
  void NodeRemoved(CNetwork*, CNetworkNode* n) override {
    m_aEvents.push_back("removed " + n->m_strName);
  }
  void NodeChanged(CNetwork* p, CNetworkNode* n) override {
    m_aEvents.push_back("changed " + std::to_string(p->IndexOfNode(n)));
  }
  void NodeSelected(CNetwork* p, CNetworkNode* n) override {
    m_aEvents.push_back("selected " + std::to_string(p->IndexOfNode(n)));
  }
  void MapGroundClicked() override { m_aEvents.emplace_back("ground clicked"); }
  std::string DefaultNodeName(const CNetwork* p) override { return p->MakeDefaultNodeName(); }
  bool IsSimulationRunning() const override { return m_bRunning; }
  void PlanningMapLoaded() override { ++m_nPlanningLoaded; }
  void AnalysisMarkersLoaded() override { ++m_nAnalysisLoaded; }
  QWidget* MainWindow() override { return nullptr; }
  void ShowStatusText(const std::string&) override {}
  void SetLoadingAnimation(int32_t) override {}
  void ShowLoadProgress(int32_t, int32_t) override {}
  void RestoreWindowTitle() override {}

  // Looks for an exact match anywhere in the record; neither order nor repetition is checked.
  bool HasEvent(const std::string& s) const {
    for (const auto& e : m_aEvents)
      if (e == s) return true;
    return false;
  }
  // Adds a node as if it had been read from a project file.
  CNetworkNode* AddNode(const std::string& strName, double dLat, double dLng,
                        bool bAggregation = false) {
    auto p = std::make_unique<CNetworkNode>();
    p->m_strName = strName;
    p->m_dLatitude = dLat;
    p->m_dLongitude = dLng;
    p->m_bAggregation = bAggregation;
    const SWorldPoint w = LatLngToWorld(dLat, dLng);
    p->m_dWorldX = w.x;
    p->m_dWorldY = w.y;
    p->m_pNetwork = &m_network;
    // The count is taken before the node is added, so the first node gets serial 1 and the third
    // gets 3.
    p->m_nSerial = static_cast<int32_t>(m_network.NodeCount()) + 1;
    // The id must be read before the next line moves p away.
    m_treeNodes.insert(p->m_nId);
    m_network.m_aNodes.push_back(std::move(p));
    // The pointer outlasts later additions, because a growing list moves the owning pointers and
    // not the nodes.
    return m_network.m_aNodes.back().get();
  }
};

}  // namespace mw::test
