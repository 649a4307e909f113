#pragma once
// The metadata tabs of the lower tab view (the grid of a network, the form
// of one node) and File > Export metadata. The main window creates one and
// forwards the network panel's requests, view updates and language
// switches; the tabs reach the project only through the functions given.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "panels/metadata_view.h"

namespace mw {

class CBottomView;
class CGridView;
class CNetwork;
class CNetworkNode;
class CNetworksMap;
class CProjectEdit;
class CProjectNotifier;

class CMetaDataTabs : public QObject, public IMetaDataHost {
  Q_OBJECT
 public:
  struct SProject {
    // The project's networks (nullptr while there are none).
    std::function<CNetworksMap*()> fnNetworks;
    // The current network; never creates one.
    std::function<CNetwork*()> fnCurrentNetwork;
    // The node when exactly one item is selected in the network tree and
    // it is a node; nullptr otherwise.
    std::function<CNetworkNode*()> fnSelectedNode;
    // A message box.
    std::function<void(const QString&)> fnMessage;
    // Whether an existing file may be replaced (true: replace).
    std::function<bool(const QString&)> fnAskReplace;
    // A record was edited: the edit goes to the project's undo stack.
    std::function<void(std::unique_ptr<CProjectEdit>)> fnPerformEdit;
  };

  // Adds the grid and the form as tabs 1 and 2 of the lower view.
  CMetaDataTabs(CBottomView* pBottomView, SProject project, QWidget* pDialogParent);

  CGridView* Grid() const { return m_pGrid; }
  CMetaDataView* Form() const { return m_pForm; }

  // The network panel's requests: the form's tab in front showing the
  // node; the grid's tab in front showing the network; the form disabled.
  void ShowNode(CNetworkNode* pNode);
  void ShowNetwork(CNetwork* pNetwork);
  void DisableForm();
  // Undone and redone edits: the grid's rows and the form follow the
  // notifier's signals.
  void FollowEdits(CProjectNotifier* pNotifier);
  // Every view update: the grid follows the current network (its rows
  // refreshed, or another network shown); the form forgets a node that is
  // gone.
  void ViewsUpdated();
  // The project was replaced (New, Open): the form forgets a node of the
  // old one, the grid shows the current network anew.
  void ProjectReplaced();
  void SetLanguage();

  // File > Export metadata: enabled while the current network has nodes.
  bool CanExport() const;
  void Export();

  // --- IMetaDataHost ---
  bool IsNodeInProject(const CNetworkNode* pNode) override;
  void ShowMetaDataMessage(const QString& strText) override;
  void EditMetaData(CNetworkNode* pNode, const CMetaDataOb& record) override;

 private:
  void OnTabChanged(int nIndex);

  CBottomView* m_pBottomView;
  SProject m_project;
  QWidget* m_pDialogParent;
  CGridView* m_pGrid = nullptr;
  CMetaDataView* m_pForm = nullptr;
  bool m_bSwitching = false;
};

}  // namespace mw
