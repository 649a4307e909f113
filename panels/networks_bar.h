#pragma once
// CNetworksBar: the network configuration panel. The project's networks and
// their nodes as a tree (several items may be selected), and the fields of
// the selected network or node. Every accepted edit goes to the model at once
// and marks the project modified; rejected input is explained by a balloon
// at the field and never reaches the model.
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "panels/networks_bar_host.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QItemSelection;
class QPushButton;
class QTreeView;

namespace mw {

class CNetwork;
class CNetworkNode;
class CNetworkTreeModel;
class CNetworksMap;
class CProjectEdit;
class CProjectNotifier;

// A balloon tip shown at a field (kept for the record: the last one shown).
struct SBalloon {
  QString m_strTitle;
  QString m_strText;
  QPointer<QWidget> m_pField;
};

// The aggregation check box: three states while several nodes are selected.
// A click leads from indeterminate to clear, from clear to ticked and from
// ticked to clear.
class CAggregationCheck;
class CBalloonTip;

class CNetworksBar : public QWidget {
  Q_OBJECT
 public:
  // Control numbers of the form, kept as object names ("ctl1059") so that
  // tests and the edit commands find the fields.
  enum EControl : int {
    kTitleLine = 1110,
    kTree = 1045,
    kNetworkName = 1059,
    kNodeName = 1060,
    kSerial = 1072,
    kBuildingType = 1046,
    kAggregation = 1056,
    kBand = 1067,
    kDataRate = 1065,
    kMinAggNodes = 1063,
    kMaxAggNodes = 1070,
    kLongitude = 1047,
    kLatitude = 1048,
    kApply = 1,
    kAll = 1074,
  };
  static constexpr int kDeleteCommand = 32908;

  explicit CNetworksBar(INetworksBarHost* pHost, QWidget* pParent = nullptr);
  ~CNetworksBar() override;

  // The first initial update: the root item, the band and building type
  // lists, the baseline; captions in the current language. Runs once.
  void InitialUpdate();

  // Tree operations of the document and the map bridge.
  QModelIndex InsertNetworkItem(CNetwork* pNetwork);
  // Appends the node under its network's row (adding that when missing)
  // and updates all views; the edit that placed the node marked the project
  // modified.
  QModelIndex InsertNodeItem(CNetworkNode* pNode);
  // Appends the rows of every node of the network that has none, in list
  // order, as one insertion; the caller updates the views and the modified
  // mark once for all of them.
  void InsertNodeItems(CNetwork* pNetwork);
  // Selects and expands the network's item; its name goes to the title line.
  void SelectNetwork(CNetwork* pNetwork);
  // Deselects every item; the node's item becomes selected and current.
  // bByPlanner: the selection counts as made by mouse or keyboard.
  void SelectNode(CNetworkNode* pNode, bool bByPlanner = false);
  // Takes the rows of the network and its nodes out of the tree, and
  // forgets the network as the selected one.
  void RemoveNetworkItems(CNetwork* pNetwork);
  void RemoveNodeItem(CNetworkNode* pNode);
  // The tree's row of the network or node; invalid while it has none.
  QModelIndex IndexOf(const CNetwork* pNetwork) const;
  QModelIndex IndexOf(const CNetworkNode* pNode) const;
  // The node selected alone in the tree; nullptr for any other selection.
  CNetworkNode* SelectedNode() const;
  // Expands the root item and the network's item.
  void ExpandNetwork(CNetwork* pNetwork);
  // Shows the item that became selected last again (after the map changed
  // a node).
  void RefreshSelection();

  // Default name of a node placed on the map in pNetwork: the first
  // "Node_#%d" that no node of the network carries.
  std::string MakeDefaultNodeName(const CNetwork* pNetwork) const;

  // Reloads every caption and the building type labels.
  void SetLanguage();
  void SetFonts(const QFont& dialogFont, const QFont& titleFont);

  // Delete (command 32908): whether the command is offered for the current
  // selection (not the root when one item is selected; at least three items
  // in the tree), and the command itself.
  bool CanDelete() const;
  void DeleteSelection();
  // The delete command as the planner gives it: when a node to be deleted
  // holds metadata, the host asks first. False when the planner said no.
  bool DeleteSelectionAsked();

  // Applying the fields (command 1). False when validation stopped it.
  bool Apply();

  CNetwork* SelectedNetwork() const { return m_pSelectedNetwork; }
  // The document forgets a network it deletes.
  void ForgetNetwork(const CNetwork* pNetwork);

  // Widgets and state for the main window and for tests.
  QTreeView* Tree() const { return m_pTree; }
  CNetworkTreeModel* TreeModel() const { return m_pModel; }
  // The tree's root row ("Networks").
  QModelIndex RootIndex() const;
  // The find line above the tree: Return selects the next node whose name
  // contains the text (letter case aside) or whose serial number it is, in
  // the shown network first, and the map shows it.
  QLineEdit* FindEdit() const { return m_pFind; }
  bool FindNode(const QString& strText);
  QLabel* TitleLine() const { return m_pTitle; }
  QLineEdit* NetworkNameEdit() const { return m_pNetworkName; }
  QLineEdit* NodeNameEdit() const { return m_pNodeName; }
  QLineEdit* SerialEdit() const { return m_pSerial; }
  QComboBox* BuildingTypeList() const { return m_pBuildingType; }
  QCheckBox* AggregationCheck() const;
  QComboBox* BandList() const { return m_pBand; }
  QLineEdit* DataRateEdit() const { return m_pDataRate; }
  QLineEdit* MinAggEdit() const { return m_pMinAgg; }
  QLineEdit* MaxAggEdit() const { return m_pMaxAgg; }
  QPushButton* AllButton() const { return m_pAllButton; }
  QPushButton* ApplyButton() const { return m_pApplyButton; }
  const SBalloon& LastBalloon() const { return m_lastBalloon; }
  // The balloon as the planner sees it (shown or not, where, how long).
  CBalloonTip* Balloon() const { return m_pBalloon; }
  int EmptyTypeIndex() const { return m_nEmptyTypeIndex; }
  int TreeItemCount() const;
  std::vector<QLineEdit*> EditFields() const;

  // The handlers, as the fields call them.
  void OnNetworkNameChanged(const QString& strText);
  void OnNetworkNameLeft();
  void OnNodeNameLeft();
  // Return in a field applies it as leaving the field does.
  void OnNodeNameReturn();
  void OnSerialChanged(const QString& strText);
  void OnSerialLeft();
  void OnBuildingTypeChosen(int nIndex);
  void OnAggregationClicked();
  void OnBandChosen(int nIndex);
  void OnDataRateChanged(const QString& strText);
  void OnMinAggChanged(const QString& strText);
  void OnMaxAggChanged(const QString& strText);
  void OnAllClicked(bool bPressed);

  // Places the network's markers on the planning map anew and centres the
  // map on them (a network without nodes leaves the map where it is).
  void LoadMarkers(CNetwork* pNetwork);

  // Undone and redone edits: the tree, the fields and the planning map
  // follow the notifier's signals.
  void FollowEdits(CProjectNotifier* pNotifier);

 protected:
  bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

 private:
  enum class ESelection { kNone, kNodes, kNetwork };
  ESelection ClassifySelection() const;
  CNetwork* NetworkOf(const QModelIndex& index) const;
  CNetworkNode* NodeOf(const QModelIndex& index) const;

  void OnSelectionChanged(const QItemSelection& selected);
  void OnTreeContextMenu(const QPoint& pos);
  void HandleSelectedItem(const QModelIndex& index, bool bByPlanner);
  void ShowNode(CNetworkNode* pNode, bool bByPlanner);
  void ShowNetwork(CNetwork* pNetwork);
  void EnableNetworkFields(bool bEnable);
  void EnableNodeFields(bool bEnable);
  void ShowValues();
  void RecordBaseline();
  void UpdateApplyButton();
  void SetTitleLine(const QString& strName);
  void FillBuildingTypes(int nSelect);
  void ShowBalloon(QWidget* pField, const QString& strTitle, const QString& strText);
  // Nothing is selected: the node fields show no node's values.
  void ClearNodeFields();
  // The building type list is as wide as its longest label in any language.
  void FitBuildingTypeWidth();
  // Digits-and-range check of a numeric field; shows the balloon itself.
  bool CheckNumber(QLineEdit* pField, const QString& strText, long long nMin, long long nMax,
                   long long& rValue);
  bool IsNameKeyOfOtherNetwork(const std::string& strName, const CNetwork* pOwn) const;
  // Upper bound of the set sizes: the candidates (aggregation nodes) of the
  // edited network, at least 1.
  int32_t CandidateLimit() const;
  CNetwork* EditedNetwork() const;
  // Takes the network's rows and markers away and returns the edit that
  // removes it (or, the last network, its nodes) from the project; null
  // when nothing is removed.
  std::unique_ptr<CProjectEdit> DeleteNetwork(CNetwork* pNetwork);
  // The notifier's changes: items, fields and markers of the network anew.
  // Replaces the planning map's markers by the network's. bShowWhole: the
  // map fits itself to them and centres on their mean (a network shown
  // anew); otherwise it stays where the planner looks.
  void PlaceMarkers(CNetwork* pNetwork, bool bShowWhole);
  void ShowChangedNodes(CNetwork* pNetwork, const std::vector<int32_t>& aIndices);
  // aInserted: positions of the nodes that came into the list (selected
  // when the network is shown); empty when nodes left it.
  void ShowChangedNodeList(CNetwork* pNetwork, const std::vector<int32_t>& aInserted);
  // Selects the rows of the network's nodes at these positions, the first
  // current; false when none has a row.
  bool SelectNodesAt(CNetwork* pNetwork, const std::vector<int32_t>& aIndices);
  void ShowChangedNetwork(CNetwork* pNetwork);
  void ShowInsertedNetwork(CNetwork* pNetwork);
  void ShowRemovedNetwork(CNetwork* pNetwork);
  std::vector<QModelIndex> SelectedItems() const;

  INetworksBarHost* m_pHost;

  // Form.
  QLabel* m_pTitle = nullptr;
  QLabel* m_pFindLabel = nullptr;
  QLineEdit* m_pFind = nullptr;
  QTreeView* m_pTree = nullptr;
  CNetworkTreeModel* m_pModel = nullptr;  // owned (child object)
  QGroupBox* m_pNetworkGroup = nullptr;
  QLabel* m_pNetworkNameLabel = nullptr;
  QLineEdit* m_pNetworkName = nullptr;
  QGroupBox* m_pNodeGroup = nullptr;
  QLabel* m_pNodeNameLabel = nullptr;
  QLineEdit* m_pNodeName = nullptr;
  QLabel* m_pSerialLabel = nullptr;
  QLineEdit* m_pSerial = nullptr;
  QLabel* m_pTypeLabel = nullptr;
  QComboBox* m_pBuildingType = nullptr;
  CAggregationCheck* m_pAggregation = nullptr;
  // The network's run settings.
  QLabel* m_pBandLabel = nullptr;
  QComboBox* m_pBand = nullptr;
  QLabel* m_pDataRateLabel = nullptr;
  QLineEdit* m_pDataRate = nullptr;
  QLabel* m_pMinAggLabel = nullptr;
  QLineEdit* m_pMinAgg = nullptr;
  QLabel* m_pMaxAggLabel = nullptr;
  QLineEdit* m_pMaxAgg = nullptr;
  QLabel* m_pDataRateUnit = nullptr;
  // Hidden fields: never shown, but they carry the shown node's values so
  // that applying writes back what was shown.
  QWidget* m_pHidden = nullptr;
  QLineEdit* m_pLongitude = nullptr;
  QLineEdit* m_pLatitude = nullptr;
  QPushButton* m_pApplyButton = nullptr;
  QPushButton* m_pAllButton = nullptr;

  // Panel state.
  std::string m_strNodeName;
  std::string m_strNetworkName;
  uint32_t m_nSerial = 0;
  int32_t m_nDataRate = 100;
  int32_t m_nMinAggNodes = 1;
  int32_t m_nMaxAggNodes = 1;
  int32_t m_nBand = 1;
  double m_dLongitude = 0.0;
  double m_dLatitude = 0.0;
  double m_dWorldX = 0.0;
  double m_dWorldY = 0.0;
  int m_nAggCheck = 0;  // Qt::CheckState
  int m_nBuildingTypeIndex = 0;
  // The row that became selected last.
  QPersistentModelIndex m_lastItem;
  CNetwork* m_pSelectedNetwork = nullptr;
  int m_nEmptyTypeIndex = 5;
  bool m_bAggChangedInMulti = false;
  bool m_bTypeChangedInMulti = false;
  // Change baseline: what was shown or applied last.
  struct SBaseline {
    int m_nBand = 1;
    int m_nType = 0;
    int m_nCheck = 0;
  } m_baseline;

  bool m_bSelectingByProgram = false;
  // Selection changes while rows leave the tree, or while the panel clears
  // the selection before it sets its own, are no choice of the planner's:
  // they are not handled.
  int m_nQuiet = 0;
  bool m_bDeleting = false;
  bool m_bInitialised = false;
  SBalloon m_lastBalloon;
  CBalloonTip* m_pBalloon = nullptr;
};

}  // namespace mw
