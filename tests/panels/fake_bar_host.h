#pragma once
// A network panel on a project of its own, with the map page calls
// recorded as text lines ("removeMarker 2").
#include <memory>
#include <string>
#include <vector>

#include "model/network.h"
#include "panels/networks_bar.h"

namespace mw::test {

class CRecordingMap : public INetworkMapPage {
 public:
  void SetRFNodeTitle(int32_t n, const std::string& s) override {
    Add("setRFNodeTitle " + std::to_string(n) + " " + s);
  }
  void SetAggregationStatus(int32_t n, bool b) override {
    Add("setAggregationStatus " + std::to_string(n) + (b ? " true" : " false"));
  }
  void AnimateMarker(int32_t n) override { Add("animateMarker " + std::to_string(n)); }
  void RemoveMarker(int32_t n) override { Add("removeMarker " + std::to_string(n)); }
  void DeleteAllMarkers() override { Add("deleteAllMarkers"); }
  void AddMarkers(const std::vector<double>& aLat, const std::vector<double>&,
                  const std::vector<bool>&, const std::vector<std::string>&,
                  bool bDraggable) override {
    Add("addMarkers " + std::to_string(aLat.size()) + (bDraggable ? " draggable" : ""));
  }
  void CentreOn(double, double) override { Add("centreOn"); }
  // The node marked as selected (-1: none), apart from the call lines.
  void HighlightMarker(int32_t n) override { m_nHighlighted = n; }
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
    return m_networks.SetAt(strName, std::move(p));
  }

  CNetworksMap m_networks;
  CNetwork* m_pCurrent = nullptr;
  bool m_bModified = false;
  CRecordingMap m_map;
};

}  // namespace mw::test
