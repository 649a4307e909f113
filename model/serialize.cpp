// Serialize of the model classes in the project file's layout.
#include <string_view>

#include "model/archive.h"
#include "model/network.h"

namespace mw {

namespace {

CObject* CreateNetworkNode() {
  return new CNetworkNode;
}
CObject* CreateNetwork() {
  return new CNetwork;
}

// The smallest network entry of a file: key, name and reserved text empty (one
// byte each), four int32, the active flag and an empty node count.
constexpr uint32_t kMinNetworkEntryBytes = 3 + 16 + 1 + 2;
// The smallest node list entry: the null tag.
constexpr uint32_t kMinNodeEntryBytes = 2;
// The smallest metadata map entry: two empty strings.
constexpr uint32_t kMinMetaEntryBytes = 2;

std::string_view Trim(std::string_view s) {
  constexpr std::string_view kBlanks = " \t\r\n";
  size_t b = s.find_first_not_of(kBlanks);
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(kBlanks);
  return s.substr(b, e - b + 1);
}

}  // namespace

const CRuntimeClass CNetworkNode::classCNetworkNode{
    "CNetworkNode", static_cast<int32_t>(sizeof(CNetworkNode)), 0, &CreateNetworkNode};
const CRuntimeClass CNetwork::classCNetwork{"CNetwork", static_cast<int32_t>(sizeof(CNetwork)), 0,
                                            &CreateNetwork};

// Node objects are created by class name when a file is read.
static const CClassRegistrar g_registerNode(&CNetworkNode::classCNetworkNode);
static const CClassRegistrar g_registerNetwork(&CNetwork::classCNetwork);

std::string NormalizeContactList(const std::string& strContacts) {
  std::vector<std::string_view> aPieces;
  std::string_view rest(strContacts);
  for (size_t nSep; (nSep = rest.find(';')) != std::string_view::npos;
       rest.remove_prefix(nSep + 1)) {
    aPieces.push_back(Trim(rest.substr(0, nSep)));
  }
  if (!rest.empty()) aPieces.push_back(rest);
  std::string out;
  for (auto it = aPieces.rbegin(); it != aPieces.rend(); ++it) {
    if (it->find(':') == std::string_view::npos) {
      out += it->find('@') != std::string_view::npos ? "Email:" : "Mobile:";
    }
    out += *it;
    out += ';';
  }
  return out;
}

void CMetaDataOb::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteCount(static_cast<uint32_t>(m_aKeyOrder.size()));
    for (const std::string& k : m_aKeyOrder) ar.WriteString(k);
    ar.WriteCount(static_cast<uint32_t>(m_mapValues.size()));
    for (const auto& [k, v] : m_mapValues) {
      ar.WriteString(k);
      ar.WriteString(v);
    }
    return;
  }
  CMetaDataOb rec;  // the six default keys stay unless the file sets them
  auto checkLimit = [&](uint32_t n, const char* pszWhat) {
    if (n > kMaxMetaDataKeys) {
      throw CArchiveException(CArchiveException::kBadCount,
                              "a node's metadata record of " + std::to_string(n) + " " + pszWhat +
                                  " before byte " + std::to_string(ar.Position()) +
                                  ": a record holds at most " + std::to_string(kMaxMetaDataKeys));
    }
  };
  uint32_t nKeys = ar.ReadCount(1);
  checkLimit(nKeys, "keys");
  std::vector<std::string> aKeys;
  aKeys.reserve(nKeys);
  for (uint32_t i = 0; i < nKeys; ++i) aKeys.push_back(ar.ReadString());
  rec.m_aKeyOrder = std::move(aKeys);
  uint32_t nEntries = ar.ReadCount(kMinMetaEntryBytes);
  checkLimit(nEntries, "entries");
  for (uint32_t i = 0; i < nEntries; ++i) {
    std::string k = ar.ReadString();
    rec.m_mapValues[std::move(k)] = ar.ReadString();
  }
  rec.m_mapValues[kMetaContact] = NormalizeContactList(rec.GetValue(kMetaContact));
  *this = std::move(rec);
}

void CNetworkNode::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteString(m_strName);
    ar.WriteInt32(m_nBuildingType);
    ar.WriteBool(m_bAggregation);
    ar.WriteInt32(m_nSerial);
    ar.WriteString(m_strReserved);
    ar.WriteDouble(m_dLongitude);
    ar.WriteDouble(m_dLatitude);
    ar.WriteDouble(m_dWorldX);
    ar.WriteDouble(m_dWorldY);
    m_metaData.Serialize(ar);
    return;
  }
  m_strName = ar.ReadString();
  m_nBuildingType = ar.ReadInt32();
  m_bAggregation = ar.ReadBool();
  m_nSerial = ar.ReadInt32();
  m_strReserved = ar.ReadString();
  m_dLongitude = ar.ReadDouble();
  m_dLatitude = ar.ReadDouble();
  m_dWorldX = ar.ReadDouble();
  m_dWorldY = ar.ReadDouble();
  // Files of version 1.0 have no metadata records.
  if (ar.m_dFileVersion > 1.0) m_metaData.Serialize(ar);
}

void CNetwork::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteString(m_strName);
    ar.WriteString(m_strReserved);
    ar.WriteInt32(m_nMinAggNodes);
    ar.WriteInt32(m_nMaxAggNodes);
    ar.WriteInt32(m_nDataRate);
    ar.WriteInt32(m_nBand);
    ar.WriteBool(m_bActive);
    ar.WriteCount(static_cast<uint32_t>(m_aNodes.size()));
    for (const auto& pNode : m_aNodes) ar.WriteObject(pNode.get());
    return;
  }
  m_strName = ar.ReadString();
  m_strReserved = ar.ReadString();
  m_nMinAggNodes = ar.ReadInt32();
  m_nMaxAggNodes = ar.ReadInt32();
  m_nDataRate = ar.ReadInt32();
  m_nBand = ar.ReadInt32();
  m_bActive = ar.ReadBool();
  uint32_t nNodes = ar.ReadCount(kMinNodeEntryBytes);
  m_aNodes.clear();
  m_aNodes.reserve(nNodes);
  for (uint32_t i = 0; i < nNodes; ++i) {
    std::unique_ptr<CObject> pObject = ar.ReadObject(&CNetworkNode::classCNetworkNode);
    if (!pObject) continue;  // an empty entry holds no node
    std::unique_ptr<CNetworkNode> pNode(static_cast<CNetworkNode*>(pObject.release()));
    pNode->m_pNetwork = this;
    m_aNodes.push_back(std::move(pNode));
  }
  KeepValidRunSettings();
}

void CNetwork::KeepValidRunSettings() {
  // A file holds the run settings the planner chose; values no run can use
  // (written elsewhere or damaged) fall back to those of a new network. A
  // maximum below the minimum becomes the minimum, the smallest maximum that
  // goes with it.
  if (m_nBand != kBand169 && m_nBand != kBand869) m_nBand = kBand869;
  if (m_nDataRate < kMinDataRate || m_nDataRate > kMaxDataRate) m_nDataRate = kDefaultDataRate;
  if (m_nMinAggNodes < 1) m_nMinAggNodes = 1;
  if (m_nMaxAggNodes < m_nMinAggNodes) m_nMaxAggNodes = m_nMinAggNodes;
}

void CNetworksMap::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    int32_t nCount = 0;
    for (const auto& entry : m_map) nCount += entry.second ? 1 : 0;
    ar.WriteInt32(nCount);
    for (const auto& [strKey, pNetwork] : m_map) {
      if (!pNetwork) continue;  // a key without a network has no record to write
      ar.WriteString(strKey);
      pNetwork->Serialize(ar);
    }
    return;
  }
  int32_t nCount = ar.ReadInt32();
  // Zero is an empty project; no writer ever stores a negative count, so one
  // means the file is damaged (reading on as "no networks" would let a later
  // save overwrite what the file still holds).
  if (nCount < 0) {
    throw CArchiveException(CArchiveException::kBadCount,
                            "network count " + std::to_string(nCount) + " is negative");
  }
  if (nCount == 0) return;
  if (static_cast<uint64_t>(nCount) * kMinNetworkEntryBytes > ar.BytesLeft()) {
    throw CArchiveException(CArchiveException::kBadCount,
                            "network count " + std::to_string(nCount) + " is larger than the " +
                                std::to_string(ar.BytesLeft()) + " bytes left can hold");
  }
  for (int32_t i = 0; i < nCount; ++i) {
    auto pNetwork = std::make_unique<CNetwork>();
    std::string strKey = ar.ReadString();
    pNetwork->Serialize(ar);
    SetAt(strKey, std::move(pNetwork));
  }
}

}  // namespace mw
