#include "cli/mpi/node_tables.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "cli/mpi/mpi_calls.h"
#include "engine/cancellation.h"

namespace mw::cli {

CNodeTables::CNodeTables() {
  int nWorldRank = 0;
  MPI_Comm_rank(MPI_COMM_WORLD, &nWorldRank);
  // Ordered by world rank: world rank 0 computes on its machine.
  CheckMpi(
      MPI_Comm_split_type(MPI_COMM_WORLD, MPI_COMM_TYPE_SHARED, nWorldRank, MPI_INFO_NULL, &m_node),
      "split by machine");
  MPI_Comm_set_errhandler(m_node, MPI_ERRORS_RETURN);
  MPI_Comm_rank(m_node, &m_nNodeRank);
  MPI_Comm_size(m_node, &m_nNodeSize);
}

CNodeTables::~CNodeTables() {
  for (MPI_Win& window : m_aWindows) {
    MPI_Win_unlock_all(window);
    MPI_Win_free(&window);
  }
  if (m_node != MPI_COMM_NULL) MPI_Comm_free(&m_node);
}

void* CNodeTables::Allocate(std::size_t nBytes) {
  // The memory belongs to the computing process's part of the window; the
  // others have parts of no bytes and look up its address. The parts are
  // contiguous by default, which is all one part here.
  const auto nMine = static_cast<MPI_Aint>(Computes() ? nBytes : 0);
  void* pBase = nullptr;
  MPI_Win window = MPI_WIN_NULL;
  CheckMpi(MPI_Win_allocate_shared(nMine, static_cast<int>(sizeof(double)), MPI_INFO_NULL, m_node,
                                   &pBase, &window),
           "shared memory window");
  m_aWindows.push_back(window);
  // A passive epoch on every window for the life of the tables, so that
  // MPI_Win_sync in Published makes the computed bytes visible.
  CheckMpi(MPI_Win_lock_all(MPI_MODE_NOCHECK, window), "shared memory epoch");
  if (!Computes()) {
    MPI_Aint nSize = 0;
    int nUnit = 0;
    CheckMpi(MPI_Win_shared_query(window, 0, &nSize, &nUnit, &pBase), "shared memory query");
    if (static_cast<std::size_t>(nSize) < nBytes)
      throw std::runtime_error("the shared tables are smaller than asked for");
  }
  return pBase;
}

unsigned CNodeTables::ComputeThreads(unsigned nMine) {
  unsigned nAll = 0;
  CheckMpi(MPI_Allreduce(&nMine, &nAll, 1, MPI_UNSIGNED, MPI_SUM, m_node), "thread count");
  // Processes that each take all hardware threads (the default) would
  // oversubscribe the machine many times over.
  return std::min(nAll, std::max(nMine, std::thread::hardware_concurrency()));
}

void CNodeTables::Published() {
  // Sync, barrier, sync: the computing process's stores reach the memory
  // before the barrier, and the others read after it. The others poll the
  // barrier with pauses instead of blocking in it, which spins a core.
  for (MPI_Win window : m_aWindows) CheckMpi(MPI_Win_sync(window), "shared memory sync");
  MPI_Request request = MPI_REQUEST_NULL;
  CheckMpi(MPI_Ibarrier(m_node, &request), "barrier");
  WaitSleeping(request, "barrier", [] { checkCancel(); });
  for (MPI_Win window : m_aWindows) CheckMpi(MPI_Win_sync(window), "shared memory sync");
}

}  // namespace mw::cli
