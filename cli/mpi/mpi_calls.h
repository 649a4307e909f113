#pragma once
// The two ways meshwright-mpi calls Open MPI: a failed call becomes an
// exception with MPI's own text, and a non-blocking operation is waited for
// with pauses.
#include <mpi.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace mw::cli {

inline void CheckMpi(int nResult, const char* pszWhat) {
  if (nResult == MPI_SUCCESS) return;
  char szText[MPI_MAX_ERROR_STRING];
  int nLength = 0;
  MPI_Error_string(nResult, szText, &nLength);
  throw std::runtime_error(std::string("MPI ") + pszWhat +
                           " failed: " + std::string(szText, static_cast<size_t>(nLength)));
}

// Open MPI's blocking calls poll at full speed, which takes a core from the
// threads of the processes still at work on the same machine; a 1 ms pause
// between tests costs a waiting process nothing it would notice.
inline constexpr auto kMpiPollPause = std::chrono::milliseconds(1);

// Waits for a non-blocking operation without spinning a core. pfnBetween,
// if given, runs between two tests (a cancellation point, say).
inline void WaitSleeping(MPI_Request& request, const char* pszWhat,
                         void (*pfnBetween)() = nullptr) {
  for (;;) {
    int nDone = 0;
    CheckMpi(MPI_Test(&request, &nDone, MPI_STATUS_IGNORE), pszWhat);
    if (nDone != 0) return;
    if (pfnBetween != nullptr) pfnBetween();
    std::this_thread::sleep_for(kMpiPollPause);
  }
}

}  // namespace mw::cli
