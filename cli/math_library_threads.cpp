// meshwright-cli starts no thread of the math library.
//
// OpenBLAS starts its thread pool while it is loaded, before main, with one
// thread per CPU the process may use. The engine evaluates candidate sets on
// its own pool and runs the math library on one thread (see
// engine/math_library.h), and most subcommands do no matrix work at all, so
// that pool is never wanted. Functions of an executable's preinit array run
// before the initialisers of every shared library: the main thread is bound
// to one of its CPUs for the time the libraries initialise, so a library
// that sizes its pool by the usable CPUs starts none, and the first
// initialiser of the program itself gives the thread all its CPUs back (the
// threads started later inherit them). The environment cannot be used for
// this: the C library has not set it up when the preinit array runs.
#include <sched.h>

#include "engine/math_library.h"

namespace {

cpu_set_t g_usableCpus;
bool g_bBound = false;

void BindToOneCpuWhileLibrariesLoad(int, char**, char**) {
  if (sched_getaffinity(0, sizeof g_usableCpus, &g_usableCpus) != 0) return;
  for (int c = 0; c < CPU_SETSIZE; ++c) {
    if (!CPU_ISSET(c, &g_usableCpus)) continue;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(c, &one);
    g_bBound = sched_setaffinity(0, sizeof one, &one) == 0;
    return;
  }
}

__attribute__((section(".preinit_array"),
               used)) void (*const g_bindWhileLoading)(int, char**,
                                                       char**) = &BindToOneCpuWhileLibrariesLoad;

// Priority 101: before every other initialiser of the program.
__attribute__((constructor(101))) void RestoreCpusAfterLibrariesLoad() {
  if (g_bBound) sched_setaffinity(0, sizeof g_usableCpus, &g_usableCpus);
  mw::useSingleThreadedMathLibrary();
}

}  // namespace
