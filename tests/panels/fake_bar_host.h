#pragma once
// A network panel on a project of its own, with the map page calls
// recorded as text lines naming the node's place in its network
// ("removeMarker 2"; "removeMarker ?" for an id of no node of the project).
#include <memory>
#include <string>
#include <vector>

#include "model/network.h"
#include "model/project_edit.h"
#include "panels/networks_bar.h"

namespace mw::test {

class CRecordingMap : public INetworkMapPage {
 public:
  explicit CRecordingMap(const CNetworksMap& networks) : m_networks(networks) {}
  void SetRFNodeTitle(NodeId n, const std::string& s) override {
    Add("setRFNodeTitle " + Place(n) + " " + s);
  }
  void SetAggregationStatus(NodeId n, bool b) override {
    Add("setAggregationStatus " + Place(n) + (b ? " true" : " false"));
  }
  void AnimateMarker(NodeId n) override { Add("animateMarker " + Place(n)); }
  void RemoveMarker(NodeId n) override { Add("removeMarker " + Place(n)); }
  void DeleteAllMarkers() override { Add("deleteAllMarkers"); }
  void AddMarkers(const std::vector<NodeId>& aIds, const std::vector<double>& aLat,
                  const std::vector<double>&, const std::vector<bool>&,
                  const std::vector<std::string>&, bool bDraggable, bool bKeepView) override {
    Add("addMarkers " + std::to_string(aLat.size()) + (bDraggable ? " draggable" : "") +
        (bKeepView ? " keeping the view" : ""));
    if (aIds.size() != aLat.size()) Add("addMarkers: ids and positions differ in number");
  }
  // The position of the node with this id in its network, at the time of
  // the call.
  std::string Place(NodeId n) const {
    for (const auto& [strKey, pNetwork] : m_networks) {
      const int32_t nIndex = pNetwork->IndexOfNodeId(n);
      if (nIndex >= 0) return std::to_string(nIndex);
    }
    return "?";
  }
  const CNetworksMap& m_networks;
  void CentreOn(double, double) override { Add("centreOn"); }
  // The place of the node marked as selected (-1: none), apart from the
  // call lines.
  void HighlightMarker(NodeId n) override {
    m_nHighlighted = n == kNoNodeId ? -1 : std::stoi(Place(n));
  }
  int32_t m_nHighlighted = -2;  // never called
  void Add(const std::string& s) { m_aCalls.push_back(s); }
  std::vector<std::string> m_aCalls;
};

class CFakeBarHost : public INetworksBarHost {
 public:
  CNetworksMap* Networks() override { return &m_networks; }
  CNetwork* CurrentNetwork() override { return m_pCurrent; }
  void SetCurrentNetwork(CNetwork* p) override { m_pCurrent = p; }
  void SetModifiedFlag(bool b) override { m_bModified = b; }
  // Applies the edit as the undo stack does and keeps it, so that a test
  // can take it back.
  bool PerformEdit(std::unique_ptr<CProjectEdit> pEdit) override {
    if (pEdit->ChangesNothing()) return false;
    pEdit->Apply();
    m_aEdits.push_back(std::move(pEdit));
    m_bModified = true;
    return true;
  }
  std::vector<std::unique_ptr<CProjectEdit>> m_aEdits;
  void UpdateAllViews() override {}
  bool IsMapReady() const override { return true; }
  INetworkMapPage* PlanningMap() override { return &m_map; }
  bool ConfirmDeletion(const QString& strQuestion) override {
    m_aQuestions.push_back(strQuestion.toStdString());
    return m_bConfirm;
  }
  std::vector<std::string> m_aQuestions;
  bool m_bConfirm = true;

  // A network with nodes "Node_#0" ... at made-up positions.
  CNetwork* AddNetwork(const std::string& strName, int nNodes) {
    auto p = std::make_unique<CNetwork>();
    p->m_strName = strName;
    for (int i = 0; i < nNodes; ++i) {
      CNetworkNode* pNode = p->PlaceNode(i, 47.0 + i * 0.001, 8.0 + i * 0.001, 133.0 + i, 90.0 + i);
      pNode->m_strName = "Node_#" + std::to_string(i);
    }
    // The map takes ownership, so callers must use the returned pointer. The new network does not
    // become the current one; a test sets that itself.
    return m_networks.SetAt(strName, std::move(p));
  }

  CNetworksMap m_networks;
  CNetwork* m_pCurrent = nullptr;
  bool m_bModified = false;
  CRecordingMap m_map{m_networks};
};

}  // namespace mw::test
