#pragma once
// A run taken apart for callers that hand out candidate sets themselves: a
// batch of networks through one pool, or the processes of a cluster. The
// steps are those of simulateNetwork, which is built on them:
//   CPreparedRun run(input, options);            channel and link metrics
//   pre-check on run.LinkMetrics()
//   run.PrepareSets();                           candidate table and routing
//   run.EvaluateSet(i) for i in 0 ... M-1        any order, any thread
//   run.Assemble(outcomes)                       the result table
// The table depends only on the outcomes, so it is the same whichever thread
// or process evaluated which set.
#include <armadillo>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/routing.h"
#include "engine/run_control.h"
#include "engine/scheduling.h"
#include "engine/simulation.h"

namespace mw {

// What the evaluation of one candidate set gives. Everything the result
// table and the report of the rejected sets take from a set is here, so the outcome is what travels
// between processes (AppendSetOutcome / ReadSetOutcome); a field added to the outcome must be added
// to both.
struct SSetOutcome {
  // finalLongestQueue of the set, bits; may be NaN (never accepted).
  double dQueue = 0.0;
  bool bAccepted = false;
  // Only for an accepted set (empty otherwise): its flows as its hops, N
  // entries each: the node each node sends to (N or more: none of the
  // network) and the bit/s over that hop (SRoutedResultRow).
  arma::uvec hopPredecessors;
  arma::vec hopFlows;
};

// The outcome's bytes appended to strBytes (native byte order: the
// processes of one run share one architecture). The flows go as their hops,
// so an outcome costs 16 bytes per node.
void AppendSetOutcome(std::string& strBytes, const SSetOutcome& outcome);
// Reads one outcome at nPos and moves nPos past it; std::runtime_error when
// the bytes end early or do not describe an outcome.
SSetOutcome ReadSetOutcome(const std::string& strBytes, size_t& nPos);

// Memory for the large tables of prepared runs (channel matrix and link
// metrics, then the routing snapshots: 28 bytes per node pair), when several
// processes of one machine keep one copy: one of them computes the tables,
// with the threads of all, and the others read them once it has.
class IRunTables {
 public:
  virtual ~IRunTables() = default;
  // nBytes of memory aligned for doubles, the same bytes on every process
  // that shares them; they ask for the same sizes in the same order.
  virtual void* Allocate(std::size_t nBytes) = 0;
  // Whether this process computes the tables.
  virtual bool Computes() const = 0;
  // The threads the computing process uses while the others wait; nMine
  // is this process's share.
  virtual unsigned ComputeThreads(unsigned nMine) = 0;
  // Returns on every sharing process once the computing one has written
  // all it was allocated so far. A cancellation point while it waits.
  virtual void Published() = 0;
};

class CPreparedRun {
 public:
  // Validates the input, refuses a run that cannot fit in the available
  // memory (CRunTooLargeError, engine/run_memory.h) and computes the channel
  // matrix and the link metrics on options.nThreads threads, the calling one
  // among them. options must outlive the object (its hooks are kept);
  // options.precheck is not used here. With pTables (not owned, must
  // outlive the object) the tables live there, and only the process that
  // computes them applies options.perturbChannel.
  CPreparedRun(SimulationInput input, const SimulationOptions& options,
               IRunTables* pTables = nullptr);
  ~CPreparedRun();
  CPreparedRun(const CPreparedRun&) = delete;
  CPreparedRun& operator=(const CPreparedRun&) = delete;

  const SimulationInput& Input() const { return m_input; }
  const arma::mat& LinkMetrics() const { return m_linkMetrics; }
  // The same matrix for holders that outlive the run (its result rows share
  // it too); a copy of its own, made once, where the tables live in memory
  // shared between processes. On one thread at a time.
  std::shared_ptr<const arma::mat> SharedLinkMetrics() const;

  // After the pre-check has let the run go on: the candidate table and the
  // routing shared by all sets, the routing on nThreads threads. A long
  // routing shows its own progress 0 ... 99 through host and control. A
  // cancellation point.
  void PrepareSets(IEngineHost& host, CRunControl& control, unsigned nThreads);
  // M, the number of candidate sets; 0 before PrepareSets.
  uint64_t SetCount() const { return m_nSets; }
  // Set i (0 ... M-1) in evaluation order: 1 x k node indices, ascending.
  const arma::urowvec& Set(uint64_t i) const;

  // Evaluates set i; onSlot is called after each of its 100 slots. Safe on
  // several threads at once once PrepareSets has returned.
  SSetOutcome EvaluateSet(uint64_t i, const SlotObserver& onSlot = {}) const;

  // The result table of the outcomes of sets 0 ... M-1 (one per set, in set
  // order); the accepted rows' hops are moved out of them, and the rows
  // share the run's link metrics (which outlive the run with them).
  SimulationResultSet Assemble(std::vector<SSetOutcome>& aOutcomes) const;
  // The report of the rejected sets among those outcomes: the best few and
  // what held the best one back (evaluated again here, on the calling
  // thread; a cancellation point).
  RejectionReport Rejections(const std::vector<SSetOutcome>& aOutcomes) const;

 private:
  SimulationInput m_input;
  const SimulationOptions& m_options;
  IRunTables* m_pTables;
  RadioParameters m_radio;
  arma::mat m_channelMatrix;
  // The link metrics: m_linkMetrics names the matrix m_pLinkMetrics owns.
  std::shared_ptr<arma::mat> m_pLinkMetrics = std::make_shared<arma::mat>();
  arma::mat& m_linkMetrics = *m_pLinkMetrics;
  mutable std::shared_ptr<const arma::mat> m_pOwnedLinkMetrics;
  SlotSettings m_slots;
  arma::field<arma::urowvec> m_apIndicesAll;  // row 0 empty, sets in rows 1 ... M
  uint64_t m_nSets = 0;
  std::unique_ptr<CSinkRouting> m_pRouting;
};

// Evaluates items 0 ... nItems-1 on nThreads pool threads (1 or fewer: one
// after the other on the calling thread). fnEvaluate(i, onSlot) evaluates
// item i, keeps its outcome itself and calls onSlot after each of the
// item's 100 slots. Progress goes to control and host as simulateNetwork
// reports it: 0 first, whole non-decreasing percentages of the slots done
// of all items, 100 last, every report from the calling thread. control is
// installed on every pool thread, so its stop flag ends the work
// (CUserCancel). When items fail, the failure of the lowest-numbered item is
// rethrown, as one thread meeting them in order would.
using ItemEvaluator = std::function<void(uint64_t nItem, const SlotObserver& onSlot)>;
void evaluateItems(uint64_t nItems, unsigned nThreads, const ItemEvaluator& fnEvaluate,
                   IEngineHost& host, CRunControl& control);

// The threads a run uses for nThreads (0: the hardware threads).
unsigned runThreadCount(unsigned nThreads);

}  // namespace mw
