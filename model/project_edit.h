#pragma once
// Edits of the project: every change the planner makes to networks and nodes
// is one CProjectEdit that applies itself to the project and reverts itself
// again, so that the desktop program can undo and redo it. An edit records
// what it replaced when it is applied, and reverting restores exactly that:
// a project that was saved, edited, reverted and saved again gives the same
// file bytes.
//
// Edits address a network by pointer and nodes by their position in its
// list. That holds because edits are applied and reverted in stack order: an
// edit is only applied or reverted on the project as it stood when it was
// applied last. Nodes and networks an edit removes stay owned by the edit
// until it is applied again or destroyed, so a reverted removal gives back
// the very objects (the same names, serials and metadata).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/network.h"

namespace mw {

// Those who show the project follow an edit through these calls, made after
// the project changed. Positions are those in the network's node list.
class IProjectListener {
 public:
  virtual ~IProjectListener() = default;
  // Fields of these nodes changed (position, name, type, mark, metadata).
  virtual void NodesChanged(CNetwork* pNetwork, const std::vector<int32_t>& aIndices) = 0;
  // Nodes entered the list at these positions (ascending, after the change).
  virtual void NodesInserted(CNetwork* pNetwork, const std::vector<int32_t>& aIndices) = 0;
  // Nodes left the list from these positions (ascending, before the change).
  virtual void NodesRemoved(CNetwork* pNetwork, const std::vector<int32_t>& aIndices) = 0;
  // The network's own fields changed (name, band, data rate, set sizes).
  virtual void NetworkChanged(CNetwork* pNetwork) = 0;
  // The network entered the project (with the nodes it holds).
  virtual void NetworkInserted(CNetwork* pNetwork) = 0;
  // The network left the project; the pointer stays valid (the edit owns it).
  virtual void NetworkRemoved(CNetwork* pNetwork) = 0;
};

class CProjectEdit {
 public:
  virtual ~CProjectEdit() = default;
  CProjectEdit(const CProjectEdit&) = delete;
  CProjectEdit& operator=(const CProjectEdit&) = delete;

  // Throws std::invalid_argument when the edit does not fit the project
  // (a node position outside the list); the project is then unchanged.
  virtual void Apply() = 0;
  // Only after Apply.
  virtual void Revert() = 0;
  // Whether applying now would leave the project as it is (the planner
  // stored the values shown): such an edit is not recorded.
  virtual bool ChangesNothing() const = 0;
  // The calls that show the last Apply (bReverted false) or Revert (true).
  virtual void Announce(IProjectListener& rListener, bool bReverted) const = 0;
  // Takes the edit applied right after this one into it, so that one
  // revert takes both back (the planner typing a number digit by digit):
  // true when it did. Both must be applied.
  virtual bool MergeWith(const CProjectEdit& /*later*/) { return false; }

  // Key of the edit's name in the string database ("IDS_EDIT_MOVE_NODE"),
  // shown after "Undo" and "Redo".
  const std::string& TextKey() const { return m_strTextKey; }

 protected:
  explicit CProjectEdit(std::string strTextKey) : m_strTextKey(std::move(strTextKey)) {}

 private:
  std::string m_strTextKey;
};

// The fields of one node an edit may set.
struct SNodeValues {
  std::string m_strName;
  CMetaDataOb m_metaData;
  double m_dLongitude = 0.0;
  double m_dLatitude = 0.0;
  double m_dWorldX = 0.0;
  double m_dWorldY = 0.0;
  int32_t m_nBuildingType = kWallLow;
  int32_t m_nSerial = -1;
  bool m_bAggregation = false;

  static SNodeValues Of(const CNetworkNode& node);
  void StoreIn(CNetworkNode& rNode) const;
  bool operator==(const SNodeValues&) const = default;
};

// The fields of a network an edit may set.
struct SNetworkSettings {
  std::string m_strName;
  int32_t m_nMinAggNodes = 1;
  int32_t m_nMaxAggNodes = 1;
  int32_t m_nDataRate = kDefaultDataRate;
  int32_t m_nBand = kBand869;

  static SNetworkSettings Of(const CNetwork& network);
  void StoreIn(CNetwork& rNetwork) const;
  bool operator==(const SNetworkSettings&) const = default;
};

// The fields of SNodeValues, as a mask of those an edit sets.
enum ENodeField : unsigned {
  kFieldPosition = 1u << 0,  // latitude, longitude and world coordinates together
  kFieldName = 1u << 1,
  kFieldSerial = 1u << 2,
  kFieldBuildingType = 1u << 3,
  kFieldAggregation = 1u << 4,
  kFieldMetaData = 1u << 5,
};

// Sets some fields of some nodes of one network; the other fields stay as
// the project holds them when the edit is applied, so that edits of
// different fields of the same nodes can follow each other in a group.
class CNodeValuesEdit : public CProjectEdit {
 public:
  // aIndices and aValues pair up (one value for every position is allowed
  // too); a duplicate position or a size mismatch is refused
  // (std::invalid_argument).
  CNodeValuesEdit(std::string strTextKey, CNetwork* pNetwork, std::vector<int32_t> aIndices,
                  std::vector<SNodeValues> aValues, unsigned nFields);
  void Apply() override;
  void Revert() override;
  bool ChangesNothing() const override;
  void Announce(IProjectListener& rListener, bool bReverted) const override;

 private:
  CNetwork* m_pNetwork;
  std::vector<int32_t> m_aIndices;
  std::vector<SNodeValues> m_aAfter;
  std::vector<SNodeValues> m_aBefore;
  unsigned m_nFields;
};

// The common node edits, each a CNodeValuesEdit of one field.
std::unique_ptr<CProjectEdit> MakeMoveNode(CNetwork* pNetwork, int32_t nIndex, double dLatitude,
                                           double dLongitude, double dWorldX, double dWorldY);
std::unique_ptr<CProjectEdit> MakeRenameNode(CNetwork* pNetwork, int32_t nIndex,
                                             const std::string& strName);
std::unique_ptr<CProjectEdit> MakeSetBuildingType(CNetwork* pNetwork,
                                                  const std::vector<int32_t>& aIndices,
                                                  int32_t nBuildingType);
std::unique_ptr<CProjectEdit> MakeSetAggregation(CNetwork* pNetwork,
                                                 const std::vector<int32_t>& aIndices,
                                                 bool bAggregation);
std::unique_ptr<CProjectEdit> MakeSetMetaData(CNetwork* pNetwork, int32_t nIndex,
                                              const CMetaDataOb& record);

// A node placed on the map: appended to the list with serial position + 1
// and the network's default name (CNetwork::PlaceNode). Applying again after
// a revert enters the same node, so its name does not change.
class CPlaceNodeEdit : public CProjectEdit {
 public:
  CPlaceNodeEdit(CNetwork* pNetwork, double dLatitude, double dLongitude, double dWorldX,
                 double dWorldY);
  void Apply() override;
  void Revert() override;
  bool ChangesNothing() const override { return false; }
  void Announce(IProjectListener& rListener, bool bReverted) const override;
  // The placed node (null before the first Apply).
  CNetworkNode* Node() const { return m_pNode; }

 private:
  CNetwork* m_pNetwork;
  double m_dLatitude, m_dLongitude, m_dWorldX, m_dWorldY;
  std::unique_ptr<CNetworkNode> m_pHeld;  // while reverted
  CNetworkNode* m_pNode = nullptr;
  int32_t m_nIndex = -1;
};

// Nodes appended to a network, or to a new network entered under its name
// (an import of a node table).
class CAppendNodesEdit : public CProjectEdit {
 public:
  // Into an existing network.
  CAppendNodesEdit(CNetwork* pNetwork, std::vector<std::unique_ptr<CNetworkNode>> aNodes);
  // Into a new network of this name, entered into pProject under it.
  CAppendNodesEdit(CNetworksMap* pProject, const std::string& strNewNetwork,
                   std::vector<std::unique_ptr<CNetworkNode>> aNodes);
  void Apply() override;
  void Revert() override;
  bool ChangesNothing() const override { return m_aHeld.empty() && m_pNewNetwork == nullptr; }
  void Announce(IProjectListener& rListener, bool bReverted) const override;
  // The network the nodes go to (for a new one: owned by the edit while it
  // is not applied).
  CNetwork* Network() const { return m_pNetwork; }

 private:
  CNetworksMap* m_pProject = nullptr;  // only for a new network
  std::string m_strKey;
  std::unique_ptr<CNetwork> m_pNewNetwork;  // while not applied
  CNetwork* m_pNetwork;
  std::vector<std::unique_ptr<CNetworkNode>> m_aHeld;  // while not applied
  size_t m_nFirst = 0;
  size_t m_nCount = 0;
};

// Nodes deleted from one network.
class CDeleteNodesEdit : public CProjectEdit {
 public:
  // Duplicates are dropped.
  CDeleteNodesEdit(CNetwork* pNetwork, std::vector<int32_t> aIndices);
  void Apply() override;
  void Revert() override;
  bool ChangesNothing() const override { return m_aIndices.empty(); }
  void Announce(IProjectListener& rListener, bool bReverted) const override;

 private:
  CNetwork* m_pNetwork;
  std::vector<int32_t> m_aIndices;                     // ascending
  std::vector<std::unique_ptr<CNetworkNode>> m_aHeld;  // while applied, in m_aIndices order
};

// A network deleted from the project, with its nodes.
class CDeleteNetworkEdit : public CProjectEdit {
 public:
  CDeleteNetworkEdit(CNetworksMap* pProject, CNetwork* pNetwork);
  void Apply() override;
  void Revert() override;
  bool ChangesNothing() const override { return false; }
  void Announce(IProjectListener& rListener, bool bReverted) const override;

 private:
  CNetworksMap* m_pProject;
  CNetwork* m_pNetwork;
  std::string m_strKey;
  std::unique_ptr<CNetwork> m_pHeld;  // while applied
};

// A network's name and run settings.
class CNetworkSettingsEdit : public CProjectEdit {
 public:
  CNetworkSettingsEdit(CNetwork* pNetwork, SNetworkSettings settings);
  void Apply() override;
  void Revert() override;
  bool ChangesNothing() const override;
  void Announce(IProjectListener& rListener, bool bReverted) const override;
  // A later edit of the same fields of the same network.
  bool MergeWith(const CProjectEdit& later) override;

 private:
  CNetwork* m_pNetwork;
  SNetworkSettings m_after;
  SNetworkSettings m_before;
};

// Several edits taken back and redone as one (an Apply of the form that sets
// a node and its network, a delete of a selection, a drag of the map).
// Applied in order, reverted in reverse order. It changes nothing when none
// of its edits does (each judged on the project as it stands).
class CEditGroup : public CProjectEdit {
 public:
  explicit CEditGroup(std::string strTextKey) : CProjectEdit(std::move(strTextKey)) {}
  // Adds an edit to be applied after the ones added before; null is ignored.
  void Add(std::unique_ptr<CProjectEdit> pEdit);
  bool IsEmpty() const { return m_aEdits.empty(); }
  // The only edit of a group of one (its text names the edit better).
  std::unique_ptr<CProjectEdit> TakeSingle();

  void Apply() override;
  void Revert() override;
  bool ChangesNothing() const override;
  void Announce(IProjectListener& rListener, bool bReverted) const override;

 private:
  std::vector<std::unique_ptr<CProjectEdit>> m_aEdits;
};

}  // namespace mw
