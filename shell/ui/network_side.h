#pragma once
// CNetworkSide: the network configuration panel's host. The panel's edits
// reach the project document and the metadata views here, and its map
// calls the planning map page. User-interface thread only.
#include <QObject>

#include "panels/networks_bar_host.h"

namespace mw {

struct SFrameParts;

class CNetworkSide : public QObject, public INetworksBarHost {
  Q_OBJECT
 public:
  explicit CNetworkSide(SFrameParts& parts, QObject* pParent = nullptr)
      : QObject(pParent), m_parts(parts) {}

  CNetworksMap* Networks() override;
  CNetwork* CurrentNetwork() override;
  void SetCurrentNetwork(CNetwork* pNetwork) override;
  void SetModifiedFlag(bool bModified) override;
  bool PerformEdit(std::unique_ptr<CProjectEdit> pEdit) override;
  void UpdateAllViews() override;
  bool IsMapReady() const override;
  INetworkMapPage* PlanningMap() override;
  void ShowNodeMetaData(CNetworkNode* pNode) override;
  void ShowNetworkMetaData(CNetwork* pNetwork) override;
  void DisableNodeMetaData() override;
  bool ConfirmDeletion(const QString& strQuestion) override;

 signals:
  // The current network or its nodes changed (what the commands offer follows).
  void NetworkEdited();

 private:
  SFrameParts& m_parts;
};

}  // namespace mw
