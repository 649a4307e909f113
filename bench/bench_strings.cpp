// The string store: a single lookup by number, a whole relabel (every key
// of the string table, as after a language switch), opening the compiled-in
// database, and an output report rebuilt in the current language.
#include <benchmark/benchmark.h>

#include "resources/string_table.h"
#include "text/output_text.h"
#include "text/string_store.h"

namespace {

void BM_LoadLocalisedString(benchmark::State& state) {
  mw::StringStore().SetLanguage("deu");
  for (auto _ : state) {
    benchmark::DoNotOptimize(mw::LoadLocalisedString(mw::res::IDS_OUTPUTPANE_TEXT));
  }
}
BENCHMARK(BM_LoadLocalisedString);

void BM_RelabelEveryKey(benchmark::State& state) {
  mw::StringStore().SetLanguage("deu");
  for (auto _ : state) {
    for (const mw::SStringResource& e : mw::StringTable()) {
      benchmark::DoNotOptimize(mw::LoadLocalisedString(e.nId));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(mw::StringTable().size()));
}
BENCHMARK(BM_RelabelEveryKey);

void BM_SetLanguage(benchmark::State& state) {
  int i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(mw::StringStore().SetLanguage(++i % 2 ? "eng" : "deu"));
}
BENCHMARK(BM_SetLanguage);

void BM_BuildOutputReport(benchmark::State& state) {
  mw::StringStore().SetLanguage("eng");
  mw::COutputGroups groups;
  groups.AddLocalised(1, mw::res::IDS_OUTPUTPANE_TEXT, 1, 3, 2);
  groups.AddPlain(1, ": N1, N2, N3");
  groups.AddPlain(1, "\n");
  groups.AddLocalised(1, mw::res::IDS_OUTPUTPANE_TEXT2, "/data/results.mwr", "Nord", 1, 3, 2400);
  for (auto _ : state) benchmark::DoNotOptimize(groups.BuildText(1));
}
BENCHMARK(BM_BuildOutputReport);

}  // namespace

BENCHMARK_MAIN();
