#pragma once
// The simulate command's work items over the processes of an MPI job. Rank
// 0 hands out chunks of (network, candidate set) items on request, as the
// processes finish their previous chunk, evaluates chunks itself as well,
// and gathers every outcome; each process evaluates a chunk with its own
// threads. Only the main thread of a process calls MPI.
#include <cstdint>
#include <string>
#include <vector>

#include "cli/simulate_run.h"

namespace mw::cli {

class CMpiDistributor : public ISetDistributor {
 public:
  // The job's communicator is MPI_COMM_WORLD, with MPI initialised.
  CMpiDistributor();

  bool IsLeader() const override { return m_nRank == 0; }
  bool AllLoaded(bool bLoaded) override;
  void ShareDecisions(std::vector<uint8_t>& aGoOn) override;
  void Evaluate(CBatchPlan& plan, unsigned nThreads, CRunControl& control, IEngineHost& host) override;
  bool StopsOnTerminate() const override { return true; }
  std::string StopText() const override {
    return "stopped: the job was interrupted or ended (Ctrl+C, SIGTERM from the scheduler, or a process of the "
           "job died); no results written";
  }

  int Rank() const { return m_nRank; }
  int Size() const { return m_nSize; }

 private:
  void Lead(CBatchPlan& plan, unsigned nThreads, CRunControl& control);
  void Follow(CBatchPlan& plan, unsigned nThreads, CRunControl& control);

  int m_nRank = 0;
  int m_nSize = 1;
};

// The outcomes of items nFirst ... nFirst + aOutcomes.size() - 1 as the
// bytes of one message (AppendSetOutcome), and back.
std::string EncodeChunk(uint64_t nFirst, const std::vector<SSetOutcome>& aOutcomes);
std::vector<SSetOutcome> DecodeChunk(const std::string& strBytes, uint64_t& nFirst);

}  // namespace mw::cli
