#pragma once
// The prepared runs' large tables once per machine of an MPI job: the
// processes of one machine share them through MPI shared-memory windows.
// The machine's first process computes them on the threads of all its
// processes, while the others wait without spinning; then all read the
// same memory. A job of R processes on one machine keeps one copy instead
// of R, and prepares as fast as one process with all threads.
#include <mpi.h>

#include <vector>

#include "engine/prepared_run.h"

namespace mw::cli {

class CNodeTables : public IRunTables {
 public:
  // Collective over MPI_COMM_WORLD (every process constructs it).
  CNodeTables();
  // Frees the windows: collective over the machine's processes, after
  // every run that uses the tables has ended.
  ~CNodeTables() override;
  CNodeTables(const CNodeTables&) = delete;
  CNodeTables& operator=(const CNodeTables&) = delete;

  void* Allocate(std::size_t nBytes) override;
  bool Computes() const override { return m_nNodeRank == 0; }
  unsigned ComputeThreads(unsigned nMine) override;
  void Published() override;

  // The processes on this machine.
  int NodeSize() const { return m_nNodeSize; }

 private:
  MPI_Comm m_node = MPI_COMM_NULL;
  int m_nNodeRank = 0;
  int m_nNodeSize = 1;
  std::vector<MPI_Win> m_aWindows;
};

}  // namespace mw::cli
