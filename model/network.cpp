/*
 * Holds the in-memory side of the network model: networks own their nodes through unique pointers
 * in a list, and the map owns the networks by key. Callers address a node by list position, by
 * run-time id, by pointer or by name, and each of these lookups is a linear scan. Positions shift
 * when a node is removed, while a node's address and id stay the same for as long as it lives.
 * Name comparisons go through FoldCase, so default names and searches agree on what counts as the
 * same name.
 */
#include "model/network.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <stdexcept>
#include <unordered_set>

namespace mw {

// The presentation order puts the address before the contact, unlike the sorted order in which the
// map iterates. Indexing the map with each key creates its empty value.
CMetaDataOb::CMetaDataOb()
    : m_aKeyOrder{kMetaCustomerId, kMetaName,    kMetaAddress,
                  kMetaContact,    kMetaStation, kMetaActive} {
  for (const std::string& k : m_aKeyOrder) m_mapValues[k];
}

std::string CMetaDataOb::GetValue(const std::string& strKey) const {
  auto it = m_mapValues.find(strKey);
  return it == m_mapValues.end() ? std::string() : it->second;
}

void CMetaDataOb::SetValue(const std::string& strKey, const std::string& strValue) {
  // A new key enters the map only; m_aKeyOrder is not extended here.
  m_mapValues[strKey] = strValue;
}

NodeId NewNodeId() {
  static std::atomic<NodeId> s_nLast{kNoNodeId};
  // fetch_add returns the value before the addition, so the first id is 1 and kNoNodeId is never
  // handed out. Relaxed order is enough because only the uniqueness of the number matters.
  return s_nLast.fetch_add(1, std::memory_order_relaxed) + 1;
}

int32_t CNetwork::IndexOfNodeId(NodeId nId) const {
  for (size_t i = 0; i < m_aNodes.size(); ++i) {
    if (m_aNodes[i] && m_aNodes[i]->m_nId == nId) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t CNetwork::IndexOfNode(const CNetworkNode* pNode) const {
  for (size_t i = 0; i < m_aNodes.size(); ++i) {
    if (m_aNodes[i].get() == pNode) return static_cast<int32_t>(i);
  }
  return -1;
}

CNetworkNode* CNetwork::PlaceNode(int32_t nIndex, double dLatitude, double dLongitude,
                                  double dWorldX, double dWorldY) {
  // An index equal to the count is allowed here and means append; CheckIndex below refuses it.
  if (nIndex < 0 || static_cast<size_t>(nIndex) > m_aNodes.size()) {
    throw std::invalid_argument("node index " + std::to_string(nIndex) +
                                " outside the node list of " + std::to_string(m_aNodes.size()) +
                                " nodes");
  }
  CNetworkNode* pNode;
  if (static_cast<size_t>(nIndex) < m_aNodes.size()) {
    // An existing node keeps its name, serial and metadata; only the position and back pointer are
    // written.
    pNode = m_aNodes[nIndex].get();
  } else {
    // The new node is in the list with an empty name before the default name
    // is chosen, so that its own (empty) name never blocks a candidate.
    m_aNodes.push_back(std::make_unique<CNetworkNode>());
    pNode = m_aNodes.back().get();
    pNode->m_nSerial = nIndex + 1;
    pNode->m_strName = MakeDefaultNodeName();
  }
  pNode->m_dLatitude = dLatitude;
  pNode->m_dLongitude = dLongitude;
  pNode->m_dWorldX = dWorldX;
  pNode->m_dWorldY = dWorldY;
  pNode->m_pNetwork = this;
  return pNode;
}

static void CheckIndex(const CNetwork& net, int32_t nIndex) {
  if (nIndex < 0 || static_cast<size_t>(nIndex) >= net.m_aNodes.size()) {
    throw std::invalid_argument("node index " + std::to_string(nIndex) +
                                " outside the node list of " + std::to_string(net.m_aNodes.size()) +
                                " nodes");
  }
}

void CNetwork::RemoveNodeAt(int32_t nIndex) {
  CheckIndex(*this, nIndex);
  // Destroys the node and moves every later one down by one position.
  m_aNodes.erase(m_aNodes.begin() + nIndex);
}

void CNetwork::ToggleAggregation(int32_t nIndex) {
  CheckIndex(*this, nIndex);
  m_aNodes[nIndex]->m_bAggregation = !m_aNodes[nIndex]->m_bAggregation;
}

std::string CNetwork::MakeDefaultNodeName() const {
  // The names taken, folded once: asking the list for every candidate made
  // placing the n-th node cost n * n comparisons.
  std::unordered_set<std::string> taken;
  taken.reserve(m_aNodes.size());
  for (const auto& p : m_aNodes) {
    if (p) taken.insert(FoldCase(p->m_strName));
  }
  // The loop ends, because n nodes can block at most n of the first n + 1 candidates. With
  // "node_#0" and "Node_#2" taken, the result is "Node_#1".
  for (size_t i = 0;; ++i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "Node_#%zu", i);
    if (taken.count(FoldCase(buf)) == 0) return buf;
  }
}

CNetworkNode* CNetwork::FindNodeByName(const std::string& strName,
                                       const CNetworkNode* pExcept) const {
  for (const auto& p : m_aNodes) {
    if (p && p.get() != pExcept && EqualsNoCase(p->m_strName, strName)) return p.get();
  }
  return nullptr;
}

CNetwork* CNetworksMap::SetAt(const std::string& strKey, std::unique_ptr<CNetwork> pNetwork) {
  CNetwork* p = pNetwork.get();
  // Assignment destroys a network already held under the key, so pointers to that one become
  // invalid.
  m_map[strKey] = std::move(pNetwork);
  return p;
}

CNetwork* CNetworksMap::Lookup(const std::string& strKey) const {
  auto it = m_map.find(strKey);
  return it == m_map.end() ? nullptr : it->second.get();
}

bool CNetworksMap::RemoveKey(const std::string& strKey) {
  return m_map.erase(strKey) > 0;
}

std::unique_ptr<CNetwork> CNetworksMap::Take(const std::string& strKey) {
  auto it = m_map.find(strKey);
  if (it == m_map.end()) return nullptr;
  // Ownership leaves the entry before the erase, which would otherwise delete the network. Its
  // address does not change.
  std::unique_ptr<CNetwork> p = std::move(it->second);
  m_map.erase(it);
  return p;
}

std::string CNetworksMap::KeyOf(const CNetwork* pNetwork) const {
  // Searches by pointer because the name may no longer match the key after a rename.
  for (const auto& [k, v] : m_map) {
    if (v.get() == pNetwork) return k;
  }
  return {};
}

// Folds ASCII letters, and the two-byte UTF-8 forms of Latin-1 capitals
// (U+00C0..U+00DE except U+00D7) to their small letters.
std::string FoldCase(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 'A' && c <= 'Z') {
      out.push_back(static_cast<char>(c - 'A' + 'a'));
    } else if (c == 0xC3 && i + 1 < s.size()) {
      unsigned char d = static_cast<unsigned char>(s[i + 1]);
      // Capital and small letter lie 0x20 apart in the second byte: C3 84 becomes C3 A4. The
      // multiplication sign at 0x97 has no small form.
      if (d >= 0x80 && d <= 0x9E && d != 0x97) d = static_cast<unsigned char>(d + 0x20);
      out.push_back(static_cast<char>(c));
      out.push_back(static_cast<char>(d));
      ++i;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

bool EqualsNoCase(const std::string& a, const std::string& b) {
  // Folding never changes the byte count, so differing sizes settle the answer without building
  // two strings.
  return a.size() == b.size() && FoldCase(a) == FoldCase(b);
}

std::unique_ptr<CNetwork> CopyNetwork(const CNetwork& network) {
  auto pCopy = std::make_unique<CNetwork>();
  pCopy->m_strName = network.m_strName;
  pCopy->m_strReserved = network.m_strReserved;
  pCopy->m_nMinAggNodes = network.m_nMinAggNodes;
  pCopy->m_nMaxAggNodes = network.m_nMaxAggNodes;
  pCopy->m_nDataRate = network.m_nDataRate;
  pCopy->m_nBand = network.m_nBand;
  pCopy->m_bActive = network.m_bActive;
  for (const auto& pNode : network.m_aNodes) {
    if (!pNode) continue;
    // The copy constructor carries the node's id over, so an id finds the same node in the copy;
    // the back pointer must then be redirected.
    auto pNodeCopy = std::make_unique<CNetworkNode>(*pNode);
    pNodeCopy->m_pNetwork = pCopy.get();
    pCopy->m_aNodes.push_back(std::move(pNodeCopy));
  }
  return pCopy;
}

}  // namespace mw
