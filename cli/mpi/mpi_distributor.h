#pragma once
// The simulate command's work items over the processes of an MPI job. Rank
// 0 hands out chunks of (network, candidate set) items on request, before a
// process runs out of work, evaluates items on its own threads as well, and
// gathers every outcome; the threads of each process take the items one at
// a time. Only the main thread of a process calls MPI.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cli/mpi/node_tables.h"
#include "cli/simulate_run.h"

namespace mw::cli {

class CItemPool;

class CMpiDistributor : public ISetDistributor {
 public:
  // The job's communicator is MPI_COMM_WORLD, with MPI initialised.
  CMpiDistributor();

  bool IsLeader() const override { return m_nRank == 0; }
  bool AllLoaded(bool bLoaded) override;
  void ShareDecisions(std::vector<uint8_t>& aGoOn) override;
  void Evaluate(CBatchPlan& plan, unsigned nThreads, CRunControl& control,
                IEngineHost& host) override;
  // The tables once per machine, unless MW_MPI_PREPARE=each asks every
  // process to prepare its own (to compare the two).
  IRunTables* Tables() override { return m_pTables.get(); }
  bool StopsOnTerminate() const override { return true; }
  std::string StopText() const override {
    return "stopped: the job was interrupted or ended (Ctrl+C, SIGTERM from the scheduler, or a "
           "process of the "
           "job died); no results written";
  }

  int Rank() const { return m_nRank; }
  int Size() const { return m_nSize; }

 private:
  using Clock = std::chrono::steady_clock;
  // Rank 0 writes every rank's phases to stderr when MW_MPI_PHASES is set:
  // where a job's time and memory go, per process.
  void ReportPhases();
  void Lead(CBatchPlan& plan, unsigned nThreads, CRunControl& control);
  void Follow(CBatchPlan& plan, unsigned nThreads, CRunControl& control);
  void FollowWith(CItemPool& pool, unsigned nThreads, CRunControl& control);

  int m_nRank = 0;
  int m_nSize = 1;
  // The ends of this process's phases: reading, channel and metrics with the
  // pre-check, routing, the candidate sets.
  Clock::time_point m_tStart;
  Clock::time_point m_tLoaded;
  Clock::time_point m_tMetrics;
  Clock::time_point m_tRouted;
  Clock::time_point m_tEvaluated;
  double m_dBusySeconds = 0.0;  // thread-seconds of this process's sets
  uint64_t m_nEvaluated = 0;    // sets this process evaluated
  std::unique_ptr<CNodeTables> m_pTables;
};

// Outcomes of items (item index, outcome) as the bytes of one message
// (AppendSetOutcome), and back from position nPos of strBytes.
std::string EncodeChunk(const std::vector<std::pair<uint64_t, SSetOutcome>>& aOutcomes);
std::vector<std::pair<uint64_t, SSetOutcome>> DecodeChunk(const std::string& strBytes, size_t nPos);

}  // namespace mw::cli
