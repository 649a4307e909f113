// Placeholder until the archive lands.
#include "model/network.h"
namespace mw {
void CMetaDataOb::Serialize(CArchive&) {}
void CNetworkNode::Serialize(CArchive&) {}
void CNetwork::Serialize(CArchive&) {}
void CNetworksMap::Serialize(CArchive&) {}
}  // namespace mw
