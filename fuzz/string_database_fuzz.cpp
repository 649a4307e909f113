// Fuzz target: the string database parser and its lookup. Any bytes either
// parse or are reported through the message sink; lookups on what parsed
// never fail.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/string_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  using namespace mw;
  static CXMLDBase* s_pStore = [] {
    auto* pStore = new CXMLDBase();
    pStore->SetMessageSink([](const std::string&) {});
    return pStore;
  }();
  const std::string_view bytes(reinterpret_cast<const char*>(pData), nSize);
  if (!s_pStore->OpenBytes(bytes, "fuzz.xml")) return 0;
  std::string strText;
  for (const char* pszKey : {"IDS_LANGUAGE", "\"]|//*[", "", "K"}) {
    for (const char* pszLanguage : {"eng", "DEU", "fra"})
      s_pStore->LookupText(pszKey, strText, pszLanguage);
  }
  // A key taken from the input itself, so that present keys are looked up too.
  s_pStore->LookupText(std::string(bytes.substr(0, 40)), strText, "eng");
  s_pStore->Close();
  return 0;
}
