#pragma once
// CProjectNotifier: the one place that announces changes of the project to
// the windows that show it. The undo stack hands every undone and redone
// edit to it (IProjectListener), and it emits one signal per change; the
// network panel, the metadata views and the planning map follow these
// signals. Positions are those in the network's node list. User-interface
// thread only.
#include <QObject>
#include <cstdint>
#include <vector>

#include "model/project_edit.h"

namespace mw {

class CProjectNotifier : public QObject, public IProjectListener {
  Q_OBJECT
 public:
  explicit CProjectNotifier(QObject* pParent = nullptr) : QObject(pParent) {}

  void NodesChanged(CNetwork* pNetwork, const std::vector<int32_t>& aIndices) override {
    emit nodesChanged(pNetwork, aIndices);
  }
  void NodesInserted(CNetwork* pNetwork, const std::vector<int32_t>& aIndices) override {
    emit nodesInserted(pNetwork, aIndices);
  }
  void NodesRemoved(CNetwork* pNetwork, const std::vector<int32_t>& aIndices) override {
    emit nodesRemoved(pNetwork, aIndices);
  }
  void NetworkChanged(CNetwork* pNetwork) override { emit networkChanged(pNetwork); }
  void NetworkInserted(CNetwork* pNetwork) override { emit networkInserted(pNetwork); }
  void NetworkRemoved(CNetwork* pNetwork) override { emit networkRemoved(pNetwork); }

 signals:
  void nodesChanged(mw::CNetwork* pNetwork, const std::vector<int32_t>& aIndices);
  void nodesInserted(mw::CNetwork* pNetwork, const std::vector<int32_t>& aIndices);
  void nodesRemoved(mw::CNetwork* pNetwork, const std::vector<int32_t>& aIndices);
  void networkChanged(mw::CNetwork* pNetwork);
  void networkInserted(mw::CNetwork* pNetwork);
  void networkRemoved(mw::CNetwork* pNetwork);
};

}  // namespace mw
