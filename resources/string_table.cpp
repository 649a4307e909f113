// The string table and the compiled-in resources.
#include "resources/string_table.h"

#include <algorithm>
#include <array>

// Declared outside the namespace because the symbols are global.
extern const unsigned char g_abStringDatabase[];
extern const unsigned long g_abStringDatabase_size;

namespace mw {
namespace {

// A key entry stores its own name as the text and is flagged as a key; a text entry stores only
// the text and drops the name.
#define MW_KEY_ENTRY(name, number) SStringResource{number, #name, true},
#define MW_TEXT_ENTRY(name, number, text) SStringResource{number, text, false},
constexpr std::array kUnsorted{MW_STRING_KEYS(MW_KEY_ENTRY) MW_STRING_TEXTS(MW_TEXT_ENTRY)};
#undef MW_KEY_ENTRY
#undef MW_TEXT_ENTRY

// Lookup by number returns a single entry, so a duplicate would hide another string; it stops the
// build instead.
constexpr bool NumbersAreUnique() {
  for (size_t i = 0; i < kUnsorted.size(); ++i) {
    for (size_t j = i + 1; j < kUnsorted.size(); ++j) {
      if (kUnsorted[i].nId == kUnsorted[j].nId) return false;
    }
  }
  return true;
}
static_assert(NumbersAreUnique(), "two string resources share a number");

// Sorted during compilation, because the binary search in FindStringResource needs ascending
// numbers.
constexpr auto SortedTable() {
  auto a = kUnsorted;
  std::sort(a.begin(), a.end(),
            [](const SStringResource& l, const SStringResource& r) { return l.nId < r.nId; });
  return a;
}
constexpr auto kTable = SortedTable();

}  // namespace

std::span<const SStringResource> StringTable() {
  return kTable;
}

std::optional<std::string_view> FindStringResource(int nId) {
  auto it = std::lower_bound(kTable.begin(), kTable.end(), nId,
                             [](const SStringResource& e, int n) { return e.nId < n; });
  if (it == kTable.end() || it->nId != nId) return std::nullopt;
  return std::string_view(it->pszText);
}

std::optional<int> FindStringResourceByKey(std::string_view key) {
  // Searched linearly, since the table is ordered by number. The flag keeps a text that happens to
  // read like a key from matching.
  for (const SStringResource& e : kTable) {
    if (e.bKey && key == e.pszText) return e.nId;
  }
  return std::nullopt;
}

std::optional<std::string_view> FindBinaryResource(std::string_view type, int nId) {
  if (type == "XML" && nId == res::IDR_STRINGDATABASE) {
    // The length is passed explicitly, so a zero byte would not cut the data short.
    return std::string_view(reinterpret_cast<const char*>(g_abStringDatabase),
                            g_abStringDatabase_size);
  }
  return std::nullopt;
}

}  // namespace mw
