#pragma once
// The main window as the metadata views see it: the nodes it counts as the
// project's, and the messages shown.
#include <QString>
#include <set>
#include <vector>

#include "model/network.h"
#include "panels/metadata_view.h"

namespace mw::test {

class CFakeMetaHost : public IMetaDataHost {
 public:
  bool IsNodeInProject(const CNetworkNode* pNode) override { return m_aNodes.count(pNode) > 0; }
  void ShowMetaDataMessage(const QString& strText) override { m_aMessages.push_back(strText); }
  void EditMetaData(CNetworkNode* pNode, const CMetaDataOb& record) override {
    pNode->m_metaData = record;
    ++m_nEdits;
  }
  int m_nEdits = 0;
  std::set<const CNetworkNode*> m_aNodes;
  std::vector<QString> m_aMessages;
};

}  // namespace mw::test
