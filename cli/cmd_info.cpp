// meshwright-cli info PROJECT.mwp [--json]: the content of a project file.
#include <charconv>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/json.h"
#include "model/network.h"
#include "model/project_file.h"

namespace mw::cli {

namespace {

// Shortest text that reads back as the same double.
std::string Num(double d) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, r.ptr);
}

const char* BandText(int32_t nBand) {
  return nBand == kBand869 ? "869MHz" : "169 MHz";
}

void PrintText(std::ostream& os, double dVersion, const CNetworksMap& map) {
  os << "file version: " << Num(dVersion) << "\n";
  os << "networks: " << map.GetCount() << "\n";
  for (const auto& [strKey, pNet] : map) {
    os << "\nnetwork\n"
       << "  key: " << strKey << "\n"
       << "  name: " << pNet->m_strName << "\n"
       << "  reserved: " << pNet->m_strReserved << "\n"
       << "  minAggNodes: " << pNet->m_nMinAggNodes << "\n"
       << "  maxAggNodes: " << pNet->m_nMaxAggNodes << "\n"
       << "  dataRate: " << pNet->m_nDataRate << " bit/s\n"
       << "  band: " << pNet->m_nBand << " (" << BandText(pNet->m_nBand) << ")\n"
       << "  active: " << (pNet->m_bActive ? "yes" : "no") << "\n"
       << "  nodes: " << pNet->NodeCount() << "\n";
    for (size_t i = 0; i < pNet->NodeCount(); ++i) {
      const CNetworkNode& node = *pNet->Node(i);
      os << "  node " << i << "\n"
         << "    name: " << node.m_strName << "\n"
         << "    serial: " << static_cast<uint32_t>(node.m_nSerial) << " (signed " << node.m_nSerial
         << ")\n"
         << "    buildingType: " << node.m_nBuildingType << "\n"
         << "    aggregation: " << (node.m_bAggregation ? "yes" : "no") << "\n"
         << "    longitude: " << Num(node.m_dLongitude) << "\n"
         << "    latitude: " << Num(node.m_dLatitude) << "\n"
         << "    worldX: " << Num(node.m_dWorldX) << "\n"
         << "    worldY: " << Num(node.m_dWorldY) << "\n"
         << "    reserved: " << node.m_strReserved << "\n"
         << "    keyOrder:";
      for (const std::string& k : node.m_metaData.m_aKeyOrder) os << " " << k;
      os << "\n    metaData:\n";
      for (const auto& [k, v] : node.m_metaData.m_mapValues)
        os << "      " << k << ": " << v << "\n";
    }
  }
}

void PrintJson(std::ostream& os, double dVersion, const CNetworksMap& map) {
  CJsonWriter w;
  w.BeginObject().Member("fileVersion", dVersion).Key("networks").BeginArray();
  for (const auto& [strKey, pNet] : map) {
    w.BeginObject()
        .Member("key", strKey)
        .Member("name", pNet->m_strName)
        .Member("reserved", pNet->m_strReserved)
        .Member("minAggNodes", pNet->m_nMinAggNodes)
        .Member("maxAggNodes", pNet->m_nMaxAggNodes)
        .Member("dataRate", pNet->m_nDataRate)
        .Member("band", pNet->m_nBand)
        .Member("active", pNet->m_bActive)
        .Key("nodes")
        .BeginArray();
    for (size_t i = 0; i < pNet->NodeCount(); ++i) {
      const CNetworkNode& node = *pNet->Node(i);
      w.BeginObject()
          .Member("index", static_cast<uint64_t>(i))
          .Member("name", node.m_strName)
          .Member("serial", node.m_nSerial)
          .Member("serialUnsigned", static_cast<uint32_t>(node.m_nSerial))
          .Member("buildingType", node.m_nBuildingType)
          .Member("aggregation", node.m_bAggregation)
          .Member("longitude", node.m_dLongitude)
          .Member("latitude", node.m_dLatitude)
          .Member("worldX", node.m_dWorldX)
          .Member("worldY", node.m_dWorldY)
          .Member("reserved", node.m_strReserved)
          .Key("keyOrder")
          .BeginArray();
      for (const std::string& k : node.m_metaData.m_aKeyOrder) w.String(k);
      w.EndArray().Key("metaData").BeginObject();
      for (const auto& [k, v] : node.m_metaData.m_mapValues) w.Member(k, v);
      w.EndObject().EndObject();
    }
    w.EndArray().EndObject();
  }
  w.EndArray().EndObject();
  os << w.Text() << "\n";
}

int RunInfo(const std::vector<std::string>& args) {
  std::string strPath;
  bool bJson = false;
  for (const std::string& a : args) {
    if (a == "--json") {
      bJson = true;
    } else if (a.size() > 1 && a[0] == '-') {
      throw UsageError("unknown option " + a);
    } else if (strPath.empty()) {
      strPath = a;
    } else {
      throw UsageError("more than one project file given");
    }
  }
  if (strPath.empty()) throw UsageError("no project file given");
  if (!IsReadablePath(strPath, kProjectExtension)) {
    std::cerr << "meshwright-cli info: \"" << strPath
              << "\" is not read: a project file name ends in \".mwp\" (in small letters)\n";
    return kExitFileError;
  }
  CNetworksMap map;
  double dVersion = ReadProjectFile(strPath, map);  // archive errors: exit 1 from main
  if (bJson) {
    PrintJson(std::cout, dVersion, map);
  } else {
    PrintText(std::cout, dVersion, map);
  }
  return kExitOk;
}

const CCommandRegistrar g_info(Command{
    "info", "info PROJECT.mwp [--json]",
    "Print the file version, networks and nodes of a project file.", &RunInfo});

}  // namespace

}  // namespace mw::cli
