/*
 * Finds the math library's thread controls by symbol name at run time, so no particular library is
 * needed at link time.
 */
#include "engine/math_library.h"

#include <dlfcn.h>

namespace mw {
namespace {

template <typename F>
F Lookup(const char* szName) {
  // dlsym yields null for an absent symbol; callers test the pointer before calling through it.
  return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, szName));
}

}  // namespace

void useSingleThreadedMathLibrary() {
  using SetThreads = void (*)(int);
  // OpenBLAS (every threading variant) and BLIS.
  if (const auto pSet = Lookup<SetThreads>("openblas_set_num_threads")) pSet(1);
  if (const auto pSet = Lookup<SetThreads>("bli_thread_set_num_threads")) pSet(1);
}

int mathLibraryThreads() {
  using GetThreads = int (*)();
  if (const auto pGet = Lookup<GetThreads>("openblas_get_num_threads")) return pGet();
  if (const auto pGet = Lookup<GetThreads>("bli_thread_get_num_threads")) return pGet();
  return 0;
}

}  // namespace mw
