#pragma once
// CMapSide: the host of both map views. A click, a drag or a placement on
// the map reaches the network panel and the simulation panel here; the
// project document answers the map's questions; the status bar shows the
// page's progress. User-interface thread only.
#include <QObject>
#include <QString>

#include "map/ui/map_host.h"

namespace mw {

struct SFrameParts;

class CMapSide : public QObject, public IMapHost {
  Q_OBJECT
 public:
  explicit CMapSide(SFrameParts& parts, QObject* pParent = nullptr)
      : QObject(pParent), m_parts(parts) {}

  // A project to open once the planning map has loaded (command line).
  void SetPendingOpen(const QString& strPath) { m_strPendingOpen = strPath; }
  const QString& PendingOpen() const { return m_strPendingOpen; }

  CNetwork* CurrentNetwork() override;
  bool IsModified() const override;
  void SetModified(bool bModified) override;
  bool PerformEdit(std::unique_ptr<CProjectEdit> pEdit) override;
  void EnsureNetworkInTree(CNetwork* pNetwork) override;
  bool IsNodeInTree(const CNetworkNode* pNode) const override;
  void NodePlaced(CNetwork* pNetwork, CNetworkNode* pNode) override;
  void NodeRemoved(CNetwork* pNetwork, CNetworkNode* pNode) override;
  void NodeChanged(CNetwork* pNetwork, CNetworkNode* pNode) override;
  void NodeSelected(CNetwork* pNetwork, CNetworkNode* pNode) override;
  void MapGroundClicked() override;
  std::string DefaultNodeName(const CNetwork* pNetwork) override;
  bool IsSimulationRunning() const override;
  void PlanningMapLoaded() override;
  void AnalysisMarkersLoaded() override;
  QWidget* MainWindow() override;
  void ShowStatusText(const std::string& strText) override;
  void SetLoadingAnimation(int32_t nFrameIntervalMs) override;
  void ShowLoadProgress(int32_t nPos, int32_t nMax) override;
  void RestoreWindowTitle() override;

 signals:
  // The planning map loaded its service; the network panel changed.
  void MapLoaded();
  void NetworkEdited();
  // The page put its own title on the window: the document's goes back.
  void WindowTitleLost();

 private:
  SFrameParts& m_parts;
  QString m_strPendingOpen;
};

}  // namespace mw
