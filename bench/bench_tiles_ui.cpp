// Link tiles for a network of 1,000 nodes and 10,000 links (each node linked
// to its ten nearest neighbours, about a third of the links grey), over a box
// of 0.3 x 0.2 degrees. Figures are per tile; each benchmark walks all tiles
// that meet the box at its zoom level in turn.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "map/draw_links.h"
#include "map/ui/tile_renderer.h"
#include "model/network.h"

namespace mw {
namespace {

constexpr int kNodes = 1000;
constexpr int kNeighbours = 10;

struct SFixture {
  CNetwork network;
  CQXDrawLinkArray links;
  LinkBox box{};
};

const SFixture& Fixture() {
  static const SFixture* s_pFixture = [] {
    auto* p = new SFixture;
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> lat(48.0, 48.2);
    std::uniform_real_distribution<double> lng(9.0, 9.3);
    for (int i = 0; i < kNodes; ++i) p->network.PlaceNode(i, lat(rng), lng(rng), 0.0, 0.0);
    const char* aColours[] = {"#C0C0C0", "#00ff00", "#40ff00", "#80ff00",
                              "#a0ff00", "#c0ff00", "#e0ff00", "#ffff00"};
    std::uniform_real_distribution<double> weight(1.0, 4.0);
    for (int i = 0; i < kNodes; ++i) {
      const CNetworkNode& a = *p->network.Node(i);
      std::vector<std::pair<double, int>> aDistances;
      for (int k = 0; k < kNodes; ++k) {
        if (k == i) continue;
        const CNetworkNode& b = *p->network.Node(k);
        aDistances.emplace_back(
            std::hypot(a.m_dLatitude - b.m_dLatitude, a.m_dLongitude - b.m_dLongitude), k);
      }
      std::partial_sort(aDistances.begin(), aDistances.begin() + kNeighbours, aDistances.end());
      for (int n = 0; n < kNeighbours; ++n) {
        const CNetworkNode& b = *p->network.Node(aDistances[n].second);
        const char* pszColour = (i + n) % 3 == 0 ? aColours[0] : aColours[1 + (i + n) % 7];
        p->links.Add(_tagDrawLink(a.m_dLatitude, a.m_dLongitude, b.m_dLatitude, b.m_dLongitude,
                                  pszColour, 1.0, pszColour == aColours[0] ? 1.0 : weight(rng)));
      }
    }
    p->box = NetworkBoundingBox(p->network);
    return p;
  }();
  return *s_pFixture;
}

struct STile {
  int32_t x, y;
};

// Every tile that meets the box at the zoom level.
std::vector<STile> TilesOfBox(const LinkBox& box, int32_t nZoom) {
  const STilePixel topLeft = TilePixelPosition(box[1] + box[3], box[0], nZoom);
  const STilePixel bottomRight = TilePixelPosition(box[1], box[0] + box[2], nZoom);
  std::vector<STile> aTiles;
  for (auto y = static_cast<int32_t>(topLeft.y / kTileSize);
       y <= static_cast<int32_t>(bottomRight.y / kTileSize); ++y) {
    for (auto x = static_cast<int32_t>(topLeft.x / kTileSize);
         x <= static_cast<int32_t>(bottomRight.x / kTileSize); ++x) {
      if (TileMeetsBox(box, x, y, nZoom)) aTiles.push_back({x, y});
    }
  }
  return aTiles;
}

// What gettile costs when the view hands its list over for every tile:
// preparation (projection, colour parsing, sorting) + drawing + PNG + base64.
void BM_GetTileOneShot(benchmark::State& state) {
  const SFixture& f = Fixture();
  const auto nZoom = static_cast<int32_t>(state.range(0));
  const std::vector<STile> aTiles = TilesOfBox(f.box, nZoom);
  size_t k = 0;
  size_t nBytes = 0;
  for (auto _ : state) {
    const STile& t = aTiles[k++ % aTiles.size()];
    const std::string strText = RenderLinkTile(f.links, f.box, t.x, t.y, nZoom);
    nBytes += strText.size();
    benchmark::DoNotOptimize(strText.data());
  }
  state.counters["tiles_in_box"] = static_cast<double>(aTiles.size());
  state.counters["text_bytes_per_tile"] =
      static_cast<double>(nBytes) / static_cast<double>(state.iterations());
}

// With the list prepared once (CLinkTileRenderer kept per link list).
void BM_GetTilePrepared(benchmark::State& state) {
  const SFixture& f = Fixture();
  const auto nZoom = static_cast<int32_t>(state.range(0));
  const bool bSkip = state.range(1) != 0;
  const CLinkTileRenderer renderer(f.links, f.box);
  const std::vector<STile> aTiles = TilesOfBox(f.box, nZoom);
  size_t k = 0;
  for (auto _ : state) {
    const STile& t = aTiles[k++ % aTiles.size()];
    const std::string strText = renderer.Render(t.x, t.y, nZoom, bSkip);
    benchmark::DoNotOptimize(strText.data());
  }
  state.counters["tiles_in_box"] = static_cast<double>(aTiles.size());
}

// Drawing alone (no PNG, no base64), with and without leaving out the links
// that miss the tile.
void BM_DrawOnly(benchmark::State& state) {
  const SFixture& f = Fixture();
  const auto nZoom = static_cast<int32_t>(state.range(0));
  const bool bSkip = state.range(1) != 0;
  const CLinkTileRenderer renderer(f.links, f.box);
  const std::vector<STile> aTiles = TilesOfBox(f.box, nZoom);
  size_t k = 0;
  for (auto _ : state) {
    const STile& t = aTiles[k++ % aTiles.size()];
    auto image = renderer.Draw(t.x, t.y, nZoom, bSkip);
    benchmark::DoNotOptimize(image);
  }
}

// A tile away from the nodes: answered "" without a bitmap.
void BM_GetTileOutsideBox(benchmark::State& state) {
  const SFixture& f = Fixture();
  for (auto _ : state) {
    const std::string strText = RenderLinkTile(f.links, f.box, 0, 0, 14);
    benchmark::DoNotOptimize(strText.data());
  }
}

// Preparing the list once (what a view does per new link list).
void BM_PrepareRenderer(benchmark::State& state) {
  const SFixture& f = Fixture();
  for (auto _ : state) {
    const CLinkTileRenderer renderer(f.links, f.box);
    benchmark::DoNotOptimize(renderer.LinkCount());
  }
}

// BuildResultLinks for one result of the 1,000-node network (all pairs
// within 0.02 degrees good, a flow on every tenth good pair).
void BM_BuildResultLinks(benchmark::State& state) {
  const SFixture& f = Fixture();
  arma::mat M(kNodes, kNodes, arma::fill::value(arma::datum::inf));
  arma::mat F(kNodes, kNodes, arma::fill::zeros);
  size_t nGood = 0;
  for (int j = 0; j < kNodes; ++j) {
    for (int i = 0; i < j; ++i) {
      const CNetworkNode& a = *f.network.Node(j);
      const CNetworkNode& b = *f.network.Node(i);
      if (std::hypot(a.m_dLatitude - b.m_dLatitude, a.m_dLongitude - b.m_dLongitude) < 0.02) {
        M(j, i) = M(i, j) = 1.2;
        if (++nGood % 10 == 0) F(j, i) = 80.0;
      }
    }
  }
  size_t nLinks = 0;
  for (auto _ : state) {
    const CQXDrawLinkArray links = BuildResultLinks(M, F, f.network);
    nLinks = links.GetSize();
    benchmark::DoNotOptimize(nLinks);
  }
  state.counters["links"] = static_cast<double>(nLinks);
}

BENCHMARK(BM_GetTileOneShot)->Arg(12)->Arg(14)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetTilePrepared)
    ->ArgsProduct({{12, 14, 16}, {0, 1}})
    ->ArgNames({"zoom", "skip"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawOnly)
    ->ArgsProduct({{12, 14, 16}, {0, 1}})
    ->ArgNames({"zoom", "skip"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetTileOutsideBox)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrepareRenderer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildResultLinks)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mw

BENCHMARK_MAIN();
