#pragma once
// The network model: the project's networks, their radio nodes and each
// node's customer metadata record. Text is UTF-8 in memory; the project file
// converts at its boundary. Touched only on the user-interface thread (a run
// reads one network while the interface is blocked).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/archive.h"

namespace mw {

class CNetwork;

// Building type codes of CNetworkNode::m_nBuildingType, in list order.
enum EBuildingType : int32_t {
  kWallLow = 0,            // IDS_WALL_LOW "Overground room"
  kWallMiddle = 1,         // IDS_WALL_MIDDLE "Look-out basement"
  kWallHigh = 2,           // IDS_WALL_HIGH "Underground cellar"
  kWallNoAttenuation = 3,  // IDS_WALL_NOATTENUATION "External antenna"
  kWallRoof = 4,           // IDS_WALL_ROOF "Roof antenna"
};
inline constexpr int32_t kBuildingTypeCount = 5;

// Band index of CNetwork::m_nBand: 0 "169 MHz", 1 "869 MHz". Every value other
// than 1 is simulated as 169 MHz.
inline constexpr int32_t kBand169 = 0;
inline constexpr int32_t kBand869 = 1;
// Data rate a node offers, bit/s: the range the network panel accepts and
// the value of a new network.
inline constexpr int32_t kMinDataRate = 1;
inline constexpr int32_t kMaxDataRate = 65535;
inline constexpr int32_t kDefaultDataRate = 100;

// Metadata keys: the decimal string resource numbers of the grid's column titles.
inline constexpr const char* kMetaCustomerId = "154";  // free text
inline constexpr const char* kMetaName = "155";        // surname "," first name
inline constexpr const char* kMetaContact = "156";     // "label:value;" entries
inline constexpr const char* kMetaAddress = "157";     // street ";" postcode ";" town
inline constexpr const char* kMetaStation = "158";     // digits
inline constexpr const char* kMetaActive = "159";      // "1" or "0"

// Customer metadata of one node: key -> value, plus the order in which the
// keys are presented. A new record holds the six keys with empty values.
class CMetaDataOb {
 public:
  CMetaDataOb();

  // Empty text when the key is absent.
  std::string GetValue(const std::string& strKey) const;
  // Adds the key when new.
  void SetValue(const std::string& strKey, const std::string& strValue);

  // Reading starts again from a new record, takes the file's key order and
  // entries, then normalises the contact list (NormalizeContactList). A
  // record of more than kMaxMetaDataKeys keys, or entries, is damaged:
  // CArchiveException (kBadCount) naming the limit.
  void Serialize(CArchive& ar);

  // Keys a node's record may hold. The program writes six; the limit keeps
  // a file of empty keys (one byte each in the file, a string each in
  // memory, a grid column each) from costing memory far beyond its size.
  static constexpr uint32_t kMaxMetaDataKeys = 256;

  std::map<std::string, std::string> m_mapValues;
  std::vector<std::string> m_aKeyOrder;

  bool operator==(const CMetaDataOb&) const = default;
};

// Run-time identity of a node, by which the map page and the views address
// it whatever its position in the list. Every node constructed (placed,
// read, imported) takes the next number of one process-wide counter, so no
// two nodes alive at once share one and a number is never given again; a
// copy is the same node and keeps it. Files never hold it: they keep the
// list order. The counter stays far below 2^53, so the number passes
// through a script's numbers unchanged.
using NodeId = uint64_t;
inline constexpr NodeId kNoNodeId = 0;  // given to no node
// The next number of the counter (thread-safe).
NodeId NewNodeId();

// Written to the project file through its class record (class tag), so that
// an empty list entry can be told from a node.
class CNetworkNode : public CObject {
 public:
  CNetworkNode() : m_nId(NewNodeId()) {}
  CNetworkNode(const CNetworkNode&) = default;
  CNetworkNode& operator=(const CNetworkNode&) = default;

  static const CRuntimeClass classCNetworkNode;  // "CNetworkNode", schema 0
  const CRuntimeClass* GetRuntimeClass() const override { return &classCNetworkNode; }
  // The metadata record is read only when ar.m_dFileVersion is above 1.0.
  void Serialize(CArchive& ar) override;

  NodeId m_nId;
  bool m_bAggregation = false;
  CNetwork* m_pNetwork = nullptr;  // not owned
  CMetaDataOb m_metaData;
  std::string m_strName;
  std::string m_strReserved;
  double m_dLongitude = 0.0;  // degrees east
  double m_dLatitude = 0.0;   // degrees north
  double m_dWorldX = 0.0;     // Web-Mercator world plane, 256 units = 360 degrees
  double m_dWorldY = 0.0;
  int32_t m_nBuildingType = kWallLow;
  int32_t m_nSerial = -1;  // shown and edited as unsigned
};

// Written inline (without a class tag) by the project and results files.
class CNetwork : public CObject {
 public:
  CNetwork() = default;
  CNetwork(const CNetwork&) = delete;
  CNetwork& operator=(const CNetwork&) = delete;

  static const CRuntimeClass classCNetwork;  // "CNetwork", schema 0
  const CRuntimeClass* GetRuntimeClass() const override { return &classCNetwork; }
  // Reading skips empty list entries, sets m_pNetwork of every node read and
  // then keeps the run settings read where they are valid
  // (KeepValidRunSettings).
  void Serialize(CArchive& ar) override;
  // Band 0 or 1 (else 1), data rate 1..65535 bit/s (else 100), minimum set
  // size at least 1 (else 1), maximum not below the minimum (else the
  // minimum).
  void KeepValidRunSettings();

  // Position of the node in m_aNodes by identity; -1 when absent.
  int32_t IndexOfNode(const CNetworkNode* pNode) const;
  // Position of the node with this id in m_aNodes; -1 when absent.
  int32_t IndexOfNodeId(NodeId nId) const;
  // The existing node at nIndex, or (nIndex == node count) a new node with
  // serial nIndex + 1 and the default name; then stores the coordinates and
  // the back pointer. Throws std::invalid_argument for nIndex above the count
  // or negative.
  CNetworkNode* PlaceNode(int32_t nIndex, double dLatitude, double dLongitude, double dWorldX,
                          double dWorldY);
  // Throws std::invalid_argument for an index outside the list.
  void RemoveNodeAt(int32_t nIndex);
  void ToggleAggregation(int32_t nIndex);
  // The first "Node_#%d" (i = 0, 1, ...) that no node of this network carries,
  // compared without regard to case so that node names stay unique.
  std::string MakeDefaultNodeName() const;
  // The node with this name, compared without regard to case; nullptr if none.
  CNetworkNode* FindNodeByName(const std::string& strName,
                               const CNetworkNode* pExcept = nullptr) const;

  size_t NodeCount() const { return m_aNodes.size(); }
  CNetworkNode* Node(size_t i) const { return m_aNodes.at(i).get(); }

  std::string m_strName;
  std::string m_strReserved;
  int32_t m_nMinAggNodes = 1;
  int32_t m_nMaxAggNodes = 1;
  int32_t m_nDataRate = kDefaultDataRate;  // bit/s offered by every node
  int32_t m_nBand = kBand869;
  std::vector<std::unique_ptr<CNetworkNode>> m_aNodes;  // owned, list order
  bool m_bActive = false;
};

// A copy of a network with its nodes (metadata included); the copy's nodes
// point to the copy and have no tree items yet. Run snapshots and networks
// loaded with results are such copies.
std::unique_ptr<CNetwork> CopyNetwork(const CNetwork& network);

// The project's networks by key. The key is the network's name when it was
// created or read; renaming changes m_strName only. Owns its networks.
// Iteration order (sorted by key) carries no meaning to any reader.
class CNetworksMap {
 public:
  CNetworksMap() = default;
  CNetworksMap(const CNetworksMap&) = delete;
  CNetworksMap& operator=(const CNetworksMap&) = delete;

  // The network count (int32, not the count form), then key and network
  // record of each network. Reading enters the networks in addition to those
  // held; a later network with a key already held replaces it.
  void Serialize(CArchive& ar);

  // Enters the network under the key, replacing (and deleting) an earlier one.
  CNetwork* SetAt(const std::string& strKey, std::unique_ptr<CNetwork> pNetwork);
  CNetwork* Lookup(const std::string& strKey) const;
  bool RemoveKey(const std::string& strKey);
  // Takes the network out of the map and hands it over; null when absent.
  std::unique_ptr<CNetwork> Take(const std::string& strKey);
  void RemoveAll() { m_map.clear(); }
  size_t GetCount() const { return m_map.size(); }
  bool IsEmpty() const { return m_map.empty(); }
  // The key under which pNetwork is held; empty when absent.
  std::string KeyOf(const CNetwork* pNetwork) const;

  auto begin() const { return m_map.begin(); }
  auto end() const { return m_map.end(); }

 private:
  std::map<std::string, std::unique_ptr<CNetwork>> m_map;
};

// The contact list as it reads back from a file: the ";"-separated pieces
// (trimmed; the text after the last ";" untrimmed and only when not empty) in
// reverse order, each followed by ";", a piece without ":" labelled "Email:"
// when it holds "@" and "Mobile:" otherwise.
std::string NormalizeContactList(const std::string& strContacts);

// Case-insensitive comparison of node and network names (ASCII letters and
// the Latin-1 letters of UTF-8 text folded).
bool EqualsNoCase(const std::string& a, const std::string& b);
// The text with those letters folded to small letters: two names are equal
// without regard to case exactly when their folded texts are equal.
std::string FoldCase(const std::string& s);

}  // namespace mw
