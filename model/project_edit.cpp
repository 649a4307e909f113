/*
 * Implements the reversible edits of a project: each edit changes the model in Apply, keeps what
 * it needs to go back, and restores the old state in Revert. Edits refer to nodes by list position
 * and to networks by plain pointer, so Revert must find the model as Apply left it, which means
 * that later edits are undone first. Removed nodes and networks are held by the edit itself rather
 * than destroyed, so they return at the same address and with the same id. Announce tells a
 * listener what changed, and swaps insertion and removal when the edit was reverted. A group runs
 * several edits as one.
 */
#include "model/project_edit.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <utility>

namespace mw {

namespace {

void CheckIndex(const CNetwork* pNetwork, int32_t nIndex) {
  if (pNetwork == nullptr) throw std::invalid_argument("edit of no network");
  if (nIndex < 0 || static_cast<size_t>(nIndex) >= pNetwork->NodeCount()) {
    throw std::invalid_argument("node index " + std::to_string(nIndex) +
                                " outside the node list of " +
                                std::to_string(pNetwork->NodeCount()) + " nodes");
  }
}

// The fields of rTo named by nFields, taken from from.
void CopyFields(const SNodeValues& from, SNodeValues& rTo, unsigned nFields) {
  // The geographic and the world coordinates describe one place, so they travel under a single
  // flag and cannot drift apart.
  if (nFields & kFieldPosition) {
    rTo.m_dLatitude = from.m_dLatitude;
    rTo.m_dLongitude = from.m_dLongitude;
    rTo.m_dWorldX = from.m_dWorldX;
    rTo.m_dWorldY = from.m_dWorldY;
  }
  if (nFields & kFieldName) rTo.m_strName = from.m_strName;
  if (nFields & kFieldSerial) rTo.m_nSerial = from.m_nSerial;
  if (nFields & kFieldBuildingType) rTo.m_nBuildingType = from.m_nBuildingType;
  if (nFields & kFieldAggregation) rTo.m_bAggregation = from.m_bAggregation;
  if (nFields & kFieldMetaData) rTo.m_metaData = from.m_metaData;
}

// Consecutive positions for a listener: Range(5, 3) gives 5, 6, 7.
std::vector<int32_t> Range(size_t nFirst, size_t nCount) {
  std::vector<int32_t> a(nCount);
  for (size_t i = 0; i < nCount; ++i) a[i] = static_cast<int32_t>(nFirst + i);
  return a;
}

}  // namespace

// Takes the values an edit may change. The id, the back pointer and the reserved text are left
// out, so StoreIn never disturbs them.
SNodeValues SNodeValues::Of(const CNetworkNode& node) {
  SNodeValues v;
  v.m_strName = node.m_strName;
  v.m_metaData = node.m_metaData;
  v.m_dLongitude = node.m_dLongitude;
  v.m_dLatitude = node.m_dLatitude;
  v.m_dWorldX = node.m_dWorldX;
  v.m_dWorldY = node.m_dWorldY;
  v.m_nBuildingType = node.m_nBuildingType;
  v.m_nSerial = node.m_nSerial;
  v.m_bAggregation = node.m_bAggregation;
  return v;
}

void SNodeValues::StoreIn(CNetworkNode& rNode) const {
  rNode.m_strName = m_strName;
  rNode.m_metaData = m_metaData;
  rNode.m_dLongitude = m_dLongitude;
  rNode.m_dLatitude = m_dLatitude;
  rNode.m_dWorldX = m_dWorldX;
  rNode.m_dWorldY = m_dWorldY;
  rNode.m_nBuildingType = m_nBuildingType;
  rNode.m_nSerial = m_nSerial;
  rNode.m_bAggregation = m_bAggregation;
}

// The values are matched to the members by position. Several have the same type, so a changed
// member order in the struct would mix them up without an error.
SNetworkSettings SNetworkSettings::Of(const CNetwork& network) {
  return {network.m_strName, network.m_nMinAggNodes, network.m_nMaxAggNodes, network.m_nDataRate,
          network.m_nBand};
}

void SNetworkSettings::StoreIn(CNetwork& rNetwork) const {
  rNetwork.m_strName = m_strName;
  rNetwork.m_nMinAggNodes = m_nMinAggNodes;
  rNetwork.m_nMaxAggNodes = m_nMaxAggNodes;
  rNetwork.m_nDataRate = m_nDataRate;
  rNetwork.m_nBand = m_nBand;
}

// ---------------------------------------------------------------------------

CNodeValuesEdit::CNodeValuesEdit(std::string strTextKey, CNetwork* pNetwork,
                                 std::vector<int32_t> aIndices, std::vector<SNodeValues> aValues,
                                 unsigned nFields)
    : CProjectEdit(std::move(strTextKey)),
      m_pNetwork(pNetwork),
      m_aIndices(std::move(aIndices)),
      m_aAfter(std::move(aValues)),
      m_nFields(nFields) {
  // One value for several nodes is spread to all of them, so that m_aAfter[i] always belongs to
  // m_aIndices[i].
  if (m_aAfter.size() == 1 && m_aIndices.size() > 1)
    m_aAfter.resize(m_aIndices.size(), m_aAfter[0]);
  if (m_aAfter.size() != m_aIndices.size())
    throw std::invalid_argument("node edit with a value count unlike its node count");
  // With a node named twice, the second snapshot would already contain the first change, and
  // Revert, running forwards, would end on that instead of the original.
  if (std::set<int32_t>(m_aIndices.begin(), m_aIndices.end()).size() != m_aIndices.size())
    throw std::invalid_argument("node edit naming a node twice");
}

void CNodeValuesEdit::Apply() {
  // All positions are checked before the first write, so a bad one throws with the network
  // untouched.
  for (int32_t n : m_aIndices) CheckIndex(m_pNetwork, n);
  // The snapshots are taken anew on each Apply, which lets the edit be applied again after a
  // Revert.
  m_aBefore.clear();
  m_aBefore.reserve(m_aIndices.size());
  for (size_t i = 0; i < m_aIndices.size(); ++i) {
    CNetworkNode& rNode = *m_pNetwork->Node(static_cast<size_t>(m_aIndices[i]));
    m_aBefore.push_back(SNodeValues::Of(rNode));
    // Starts from the node's present values and overlays only the fields in m_nFields; the rest
    // are written back unchanged.
    SNodeValues after = m_aBefore.back();
    CopyFields(m_aAfter[i], after, m_nFields);
    after.StoreIn(rNode);
  }
}

// Writes back the full snapshot, not just the fields in m_nFields, so a change made to another
// field after Apply would be lost unless it was undone before.
void CNodeValuesEdit::Revert() {
  for (size_t i = 0; i < m_aBefore.size(); ++i)
    m_aBefore[i].StoreIn(*m_pNetwork->Node(static_cast<size_t>(m_aIndices[i])));
}

// Builds the values Apply would write and compares them with the present ones, stopping at the
// first difference. The answer is about the edit only before it is applied; afterwards the node
// already has the new values. Like Apply, it throws on a position outside the list.
bool CNodeValuesEdit::ChangesNothing() const {
  for (size_t i = 0; i < m_aIndices.size(); ++i) {
    CheckIndex(m_pNetwork, m_aIndices[i]);
    const SNodeValues now = SNodeValues::Of(*m_pNetwork->Node(static_cast<size_t>(m_aIndices[i])));
    SNodeValues after = now;
    CopyFields(m_aAfter[i], after, m_nFields);
    if (!(after == now)) return false;
  }
  return true;
}

void CNodeValuesEdit::Announce(IProjectListener& rListener, bool) const {
  // Positions do not move in this edit, so the message is the same in both directions.
  rListener.NodesChanged(m_pNetwork, m_aIndices);
}

namespace {

// Only the field named by nField in value needs to be set; the others keep their defaults and the
// mask stops them from reaching a node.
std::unique_ptr<CProjectEdit> OneField(const char* pszKey, CNetwork* pNetwork,
                                       std::vector<int32_t> aIndices, SNodeValues value,
                                       unsigned nField) {
  return std::make_unique<CNodeValuesEdit>(pszKey, pNetwork, std::move(aIndices),
                                           std::vector<SNodeValues>{std::move(value)}, nField);
}

}  // namespace

std::unique_ptr<CProjectEdit> MakeMoveNode(CNetwork* pNetwork, int32_t nIndex, double dLatitude,
                                           double dLongitude, double dWorldX, double dWorldY) {
  SNodeValues v;
  v.m_dLatitude = dLatitude;
  v.m_dLongitude = dLongitude;
  v.m_dWorldX = dWorldX;
  v.m_dWorldY = dWorldY;
  // Nothing is checked or changed yet: the network and the index are tested when the edit is
  // applied or asked whether it changes anything.
  return OneField("IDS_EDIT_MOVE_NODE", pNetwork, {nIndex}, std::move(v), kFieldPosition);
}

std::unique_ptr<CProjectEdit> MakeRenameNode(CNetwork* pNetwork, int32_t nIndex,
                                             const std::string& strName) {
  SNodeValues v;
  v.m_strName = strName;
  return OneField("IDS_EDIT_RENAME_NODE", pNetwork, {nIndex}, std::move(v), kFieldName);
}

std::unique_ptr<CProjectEdit> MakeSetBuildingType(CNetwork* pNetwork,
                                                  const std::vector<int32_t>& aIndices,
                                                  int32_t nBuildingType) {
  SNodeValues v;
  v.m_nBuildingType = nBuildingType;
  // The constructor spreads the single value over all nodes. An empty index list throws there,
  // since one value then meets no node.
  return OneField("IDS_EDIT_BUILDING_TYPE", pNetwork, aIndices, std::move(v), kFieldBuildingType);
}

// Sets every node to the same state, unlike ToggleAggregation, which would leave a mixed selection
// mixed.
std::unique_ptr<CProjectEdit> MakeSetAggregation(CNetwork* pNetwork,
                                                 const std::vector<int32_t>& aIndices,
                                                 bool bAggregation) {
  SNodeValues v;
  v.m_bAggregation = bAggregation;
  return OneField("IDS_EDIT_AGGREGATION", pNetwork, aIndices, std::move(v), kFieldAggregation);
}

std::unique_ptr<CProjectEdit> MakeSetMetaData(CNetwork* pNetwork, int32_t nIndex,
                                              const CMetaDataOb& record) {
  SNodeValues v;
  // The whole record is replaced, including its key order.
  v.m_metaData = record;
  return OneField("IDS_EDIT_METADATA", pNetwork, {nIndex}, std::move(v), kFieldMetaData);
}

// ---------------------------------------------------------------------------

CPlaceNodeEdit::CPlaceNodeEdit(CNetwork* pNetwork, double dLatitude, double dLongitude,
                               double dWorldX, double dWorldY)
    : CProjectEdit("IDS_EDIT_PLACE_NODE"),
      m_pNetwork(pNetwork),
      m_dLatitude(dLatitude),
      m_dLongitude(dLongitude),
      m_dWorldX(dWorldX),
      m_dWorldY(dWorldY) {
  if (m_pNetwork == nullptr) throw std::invalid_argument("edit of no network");
}

void CPlaceNodeEdit::Apply() {
  // The current count is the append position, so PlaceNode creates a node rather than moving one.
  m_nIndex = static_cast<int32_t>(m_pNetwork->NodeCount());
  // A held node means the edit was reverted before. Putting that same node back keeps its id, name
  // and address, on which later edits or views may depend; a fresh node would get a new id.
  if (m_pHeld) {
    m_pNode = m_pHeld.get();
    m_pNetwork->m_aNodes.push_back(std::move(m_pHeld));
  } else {
    m_pNode = m_pNetwork->PlaceNode(m_nIndex, m_dLatitude, m_dLongitude, m_dWorldX, m_dWorldY);
  }
}

void CPlaceNodeEdit::Revert() {
  // In stack order the placed node is the last of the list again.
  m_pHeld = std::move(m_pNetwork->m_aNodes.at(static_cast<size_t>(m_nIndex)));
  // The slot is empty after the move, so the erase deletes no node.
  m_pNetwork->m_aNodes.erase(m_pNetwork->m_aNodes.begin() + m_nIndex);
}

void CPlaceNodeEdit::Announce(IProjectListener& rListener, bool bReverted) const {
  if (bReverted) {
    rListener.NodesRemoved(m_pNetwork, {m_nIndex});
  } else {
    rListener.NodesInserted(m_pNetwork, {m_nIndex});
  }
}

// ---------------------------------------------------------------------------

CAppendNodesEdit::CAppendNodesEdit(CNetwork* pNetwork,
                                   std::vector<std::unique_ptr<CNetworkNode>> aNodes)
    : CProjectEdit("IDS_EDIT_IMPORT_NODES"), m_pNetwork(pNetwork), m_aHeld(std::move(aNodes)) {
  if (m_pNetwork == nullptr) throw std::invalid_argument("edit of no network");
  // Counted now because Apply empties m_aHeld, while Announce still needs the number.
  m_nCount = m_aHeld.size();
}

// Ownership of the new network alternates between m_pNewNetwork and the project, while m_pNetwork
// points to it throughout. Members are initialised in declaration order, so m_pNewNetwork has to
// be declared before m_pNetwork.
CAppendNodesEdit::CAppendNodesEdit(CNetworksMap* pProject, const std::string& strNewNetwork,
                                   std::vector<std::unique_ptr<CNetworkNode>> aNodes)
    : CProjectEdit("IDS_EDIT_IMPORT_NODES"),
      m_pProject(pProject),
      m_strKey(strNewNetwork),
      m_pNewNetwork(std::make_unique<CNetwork>()),
      m_pNetwork(m_pNewNetwork.get()),
      m_aHeld(std::move(aNodes)) {
  if (m_pProject == nullptr) throw std::invalid_argument("edit of no project");
  m_pNetwork->m_strName = strNewNetwork;
  m_nCount = m_aHeld.size();
}

void CAppendNodesEdit::Apply() {
  // Set only in the variant that creates a network, and only while that network is outside the
  // project.
  if (m_pNewNetwork) {
    // SetAt would replace and delete a network under the same key, so a taken key is refused
    // before anything is moved.
    if (m_pProject->Lookup(m_strKey) != nullptr)
      throw std::invalid_argument("a network \"" + m_strKey + "\" is already in the project");
    m_pProject->SetAt(m_strKey, std::move(m_pNewNetwork));
  }
  // The count before appending marks where the nodes begin: with 5 present and 3 added, they take
  // positions 5 to 7.
  m_nFirst = m_pNetwork->NodeCount();
  for (auto& pNode : m_aHeld) {
    // The nodes were made outside this network, so their back pointer is set as they enter it.
    pNode->m_pNetwork = m_pNetwork;
    m_pNetwork->m_aNodes.push_back(std::move(pNode));
  }
  // The moves leave empty pointers behind; clearing drops them.
  m_aHeld.clear();
}

void CAppendNodesEdit::Revert() {
  auto& aNodes = m_pNetwork->m_aNodes;
  const auto itFirst = aNodes.begin() + static_cast<std::ptrdiff_t>(m_nFirst);
  // Takes everything from m_nFirst to the end, which is exactly the added nodes once later edits
  // have been undone.
  m_aHeld.assign(std::make_move_iterator(itFirst), std::make_move_iterator(aNodes.end()));
  aNodes.erase(itFirst, aNodes.end());
  if (m_pProject != nullptr) {
    // The emptied network returns to m_pNewNetwork, which is what makes the next Apply enter it
    // into the project again.
    m_pNewNetwork = m_pProject->Take(m_strKey);
  }
}

void CAppendNodesEdit::Announce(IProjectListener& rListener, bool bReverted) const {
  // A created network is announced as a whole, with no separate message for its nodes.
  if (m_pProject != nullptr) {
    if (bReverted) {
      rListener.NetworkRemoved(m_pNetwork);
    } else {
      rListener.NetworkInserted(m_pNetwork);
    }
    return;
  }
  if (bReverted) {
    rListener.NodesRemoved(m_pNetwork, Range(m_nFirst, m_nCount));
  } else {
    rListener.NodesInserted(m_pNetwork, Range(m_nFirst, m_nCount));
  }
}

// ---------------------------------------------------------------------------

CDeleteNodesEdit::CDeleteNodesEdit(CNetwork* pNetwork, std::vector<int32_t> aIndices)
    : CProjectEdit("IDS_EDIT_DELETE_NODES"), m_pNetwork(pNetwork), m_aIndices(std::move(aIndices)) {
  // Revert merges by ascending position, and a node can be moved out only once, so the list is
  // sorted and freed of duplicates: 4, 1, 4 becomes 1, 4.
  std::sort(m_aIndices.begin(), m_aIndices.end());
  m_aIndices.erase(std::unique(m_aIndices.begin(), m_aIndices.end()), m_aIndices.end());
}

void CDeleteNodesEdit::Apply() {
  // Checked in full first, so that a bad position cannot leave the list with some nodes already
  // taken out.
  for (int32_t n : m_aIndices) CheckIndex(m_pNetwork, n);
  auto& aNodes = m_pNetwork->m_aNodes;
  m_aHeld.clear();
  m_aHeld.reserve(m_aIndices.size());
  // m_aHeld[i] is the node that stood at m_aIndices[i]; Revert relies on this pairing.
  for (int32_t n : m_aIndices) m_aHeld.push_back(std::move(aNodes[static_cast<size_t>(n)]));
  // The emptied places go in one pass: erasing them one by one cost a
  // network of n nodes n * n moves when most of it was deleted.
  aNodes.erase(std::remove(aNodes.begin(), aNodes.end(), nullptr), aNodes.end());
}

// Rebuilds the old list by merging the kept and the held nodes. With A and C kept, and B and D
// held for positions 1 and 3, the steps append A, B, C, D.
void CDeleteNodesEdit::Revert() {
  auto& aNodes = m_pNetwork->m_aNodes;
  std::vector<std::unique_ptr<CNetworkNode>> aMerged;
  aMerged.reserve(aNodes.size() + m_aHeld.size());
  size_t nKept = 0;
  size_t nHeld = 0;
  // Moving pointers out leaves both vector sizes as they were, so the bound stays fixed during the
  // loop.
  while (aMerged.size() < aNodes.size() + m_aHeld.size()) {
    // The size of aMerged is the next position to fill; a held node goes in when its old position
    // comes up, otherwise the next kept one does.
    if (nHeld < m_aIndices.size() && static_cast<size_t>(m_aIndices[nHeld]) == aMerged.size()) {
      aMerged.push_back(std::move(m_aHeld[nHeld++]));
    } else {
      aMerged.push_back(std::move(aNodes[nKept++]));
    }
  }
  aNodes = std::move(aMerged);
  m_aHeld.clear();
}

void CDeleteNodesEdit::Announce(IProjectListener& rListener, bool bReverted) const {
  if (bReverted) {
    // In both directions the positions are those in the full list, with the deleted nodes present.
    rListener.NodesInserted(m_pNetwork, m_aIndices);
  } else {
    rListener.NodesRemoved(m_pNetwork, m_aIndices);
  }
}

// ---------------------------------------------------------------------------

CDeleteNetworkEdit::CDeleteNetworkEdit(CNetworksMap* pProject, CNetwork* pNetwork)
    : CProjectEdit("IDS_EDIT_DELETE_NETWORK"), m_pProject(pProject), m_pNetwork(pNetwork) {
  if (m_pProject == nullptr || m_pNetwork == nullptr)
    throw std::invalid_argument("edit of no network");
}

void CDeleteNetworkEdit::Apply() {
  // The key is looked up by pointer, since a renamed network is still stored under its earlier
  // key. It is kept so that Revert enters the network under the same one.
  m_strKey = m_pProject->KeyOf(m_pNetwork);
  m_pHeld = m_pProject->Take(m_strKey);
  if (!m_pHeld) throw std::invalid_argument("the network is not in the project");
}

void CDeleteNetworkEdit::Revert() {
  // SetAt would delete a network entered under this key in the meantime; undoing later edits first
  // leaves the key free.
  m_pProject->SetAt(m_strKey, std::move(m_pHeld));
}

void CDeleteNetworkEdit::Announce(IProjectListener& rListener, bool bReverted) const {
  if (bReverted) {
    rListener.NetworkInserted(m_pNetwork);
  } else {
    rListener.NetworkRemoved(m_pNetwork);
  }
}

// ---------------------------------------------------------------------------

CNetworkSettingsEdit::CNetworkSettingsEdit(CNetwork* pNetwork, SNetworkSettings settings)
    : CProjectEdit("IDS_EDIT_NETWORK"), m_pNetwork(pNetwork), m_after(std::move(settings)) {
  if (m_pNetwork == nullptr) throw std::invalid_argument("edit of no network");
}

void CNetworkSettingsEdit::Apply() {
  // Read at each Apply, so Revert returns to the settings in force just before it.
  m_before = SNetworkSettings::Of(*m_pNetwork);
  m_after.StoreIn(*m_pNetwork);
}

void CNetworkSettingsEdit::Revert() {
  m_before.StoreIn(*m_pNetwork);
}

bool CNetworkSettingsEdit::ChangesNothing() const {
  return SNetworkSettings::Of(*m_pNetwork) == m_after;
}

void CNetworkSettingsEdit::Announce(IProjectListener& rListener, bool) const {
  rListener.NetworkChanged(m_pNetwork);
}

namespace {

// Which fields an applied settings edit changed, one bit each.
unsigned ChangedSettings(const SNetworkSettings& before, const SNetworkSettings& after) {
  // A change of name and band gives 1 + 16 = 17; MergeWith compares two such sets.
  return (before.m_strName != after.m_strName ? 1u : 0u) |
         (before.m_nMinAggNodes != after.m_nMinAggNodes ? 2u : 0u) |
         (before.m_nMaxAggNodes != after.m_nMaxAggNodes ? 4u : 0u) |
         (before.m_nDataRate != after.m_nDataRate ? 8u : 0u) |
         (before.m_nBand != after.m_nBand ? 16u : 0u);
}

}  // namespace

// Absorbs a following edit so that both are undone in one step. It must be of the same type and
// network, change the same set of fields and start where this one ended. Data rate 100 to 200
// followed by 200 to 300 becomes 100 to 300. Both edits must have been applied, because m_before
// is filled there.
bool CNetworkSettingsEdit::MergeWith(const CProjectEdit& later) {
  const auto* pLater = dynamic_cast<const CNetworkSettingsEdit*>(&later);
  if (pLater == nullptr || pLater->m_pNetwork != m_pNetwork ||
      ChangedSettings(m_before, m_after) != ChangedSettings(pLater->m_before, pLater->m_after) ||
      !(pLater->m_before == m_after))
    return false;
  // m_before stays, so Revert goes back to the state before the first of the merged edits.
  m_after = pLater->m_after;
  return true;
}

// ---------------------------------------------------------------------------

void CEditGroup::Add(std::unique_ptr<CProjectEdit> pEdit) {
  // A null edit is ignored, so the other methods can call each entry without a test.
  if (pEdit) m_aEdits.push_back(std::move(pEdit));
}

// Hands out the edit of a group of one and leaves the group empty. With none or several it returns
// null and the group is unchanged.
std::unique_ptr<CProjectEdit> CEditGroup::TakeSingle() {
  if (m_aEdits.size() != 1) return nullptr;
  std::unique_ptr<CProjectEdit> p = std::move(m_aEdits.front());
  m_aEdits.clear();
  return p;
}

void CEditGroup::Apply() {
  size_t nApplied = 0;
  try {
    // nApplied counts only edits that finished. If the third throws, it is 2, and the second and
    // then the first are reverted. The throwing edit itself gets no Revert, so it must leave the
    // model as it found it.
    for (; nApplied < m_aEdits.size(); ++nApplied) m_aEdits[nApplied]->Apply();
  } catch (...) {
    // A group is applied whole or not at all.
    while (nApplied > 0) m_aEdits[--nApplied]->Revert();
    throw;
  }
}

void CEditGroup::Revert() {
  // Backwards, because the positions in a later edit refer to the list its predecessors left.
  for (size_t i = m_aEdits.size(); i-- > 0;) m_aEdits[i]->Revert();
}

bool CEditGroup::ChangesNothing() const {
  // Each edit is judged against the present model, not the state its predecessors would produce.
  // An empty group changes nothing.
  return std::all_of(m_aEdits.begin(), m_aEdits.end(),
                     [](const auto& p) { return p->ChangesNothing(); });
}

void CEditGroup::Announce(IProjectListener& rListener, bool bReverted) const {
  if (bReverted) {
    // Messages follow the order in which the reverts ran, so the positions in each one fit the
    // list as the previous message left it.
    for (size_t i = m_aEdits.size(); i-- > 0;) m_aEdits[i]->Announce(rListener, true);
  } else {
    for (const auto& p : m_aEdits) p->Announce(rListener, false);
  }
}

}  // namespace mw
