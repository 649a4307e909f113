// Writing and reading project files of growing size (in memory, so that the
// figures show the archive and not the disk).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "model/network.h"
#include "model/project_file.h"

namespace {

// One network of nNodes nodes with filled metadata; every fifth name has a
// letter outside Windows-1252, so both string forms are measured.
std::unique_ptr<mw::CNetworksMap> MakeProject(int nNodes) {
  auto pMap = std::make_unique<mw::CNetworksMap>();
  auto pNet = std::make_unique<mw::CNetwork>();
  pNet->m_strName = "Netzwerk_#1";
  for (int i = 0; i < nNodes; ++i) {
    auto pNode = std::make_unique<mw::CNetworkNode>();
    pNode->m_strName = (i % 5 == 0 ? "Łódź_" : "Zähler_") + std::to_string(i);
    pNode->m_nSerial = i + 1;
    pNode->m_dLatitude = 50.0 + i * 1e-4;
    pNode->m_dLongitude = 8.0 + i * 1e-4;
    pNode->m_metaData.SetValue(mw::kMetaCustomerId, "K-" + std::to_string(i));
    pNode->m_metaData.SetValue(mw::kMetaAddress, "Hauptstraße 1;60311;Frankfurt");
    pNode->m_metaData.SetValue(mw::kMetaContact, "Mobile:0171 555;Email:a@b.de;");
    pNet->m_aNodes.push_back(std::move(pNode));
  }
  pMap->SetAt("Netzwerk_#1", std::move(pNet));
  return pMap;
}

void BM_WriteProject(benchmark::State& state) {
  auto pMap = MakeProject(static_cast<int>(state.range(0)));
  size_t nBytes = 0;
  for (auto _ : state) {
    auto bytes = mw::WriteProjectBytes(pMap.get());
    nBytes = bytes.size();
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * nBytes));
}

void BM_ReadProject(benchmark::State& state) {
  auto pMap = MakeProject(static_cast<int>(state.range(0)));
  auto bytes = mw::WriteProjectBytes(pMap.get());
  for (auto _ : state) {
    mw::CNetworksMap back;
    benchmark::DoNotOptimize(mw::ReadProjectBytes(bytes, back));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

BENCHMARK(BM_WriteProject)->Arg(100)->Arg(1000)->Arg(65535)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadProject)->Arg(100)->Arg(1000)->Arg(65535)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
