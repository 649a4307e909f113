#pragma once
// Thread use of the BLAS / LAPACK library the engine is linked against.

namespace mw {

// Makes the math library do its work on the calling thread: the engine
// evaluates candidate sets on its own pool, and a library pool on top of it
// would put several threads on every core it was given. Works for OpenBLAS
// and BLIS (found at run time, whichever the system's libblas.so.3 is); a
// library without threads of its own needs nothing. Cheap; safe to call
// from any thread at any time.
void useSingleThreadedMathLibrary();

// The number of threads the math library would use for one call, or 0 when
// the library does not say (a reference BLAS, for instance).
int mathLibraryThreads();

}  // namespace mw
