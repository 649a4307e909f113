#pragma once
// The candidate sets of several prepared runs as one list of work items, so
// that one pool (or the processes of a cluster) takes them in turn: item k
// is set i of run j, runs in the order they were added, sets in evaluation
// order. Each outcome goes to its own place, so the tables assembled
// afterwards do not depend on who evaluated which item, or when.
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/prepared_run.h"

namespace mw {

class CBatchPlan {
 public:
  // pRun has passed PrepareSets; both pointers stay valid while the plan
  // is used. pOutcomes is resized to the run's set count.
  void Add(const CPreparedRun* pRun, std::vector<SSetOutcome>* pOutcomes);
  uint64_t ItemCount() const { return m_nItems; }
  // (run index in the plan, set index in that run) of item k.
  std::pair<size_t, uint64_t> Locate(uint64_t k) const;
  // Evaluates item k (onSlot after each slot). Thread-safe.
  SSetOutcome Evaluate(uint64_t k, const SlotObserver& onSlot = {}) const;
  // Stores item k's outcome; different items may be stored from different
  // threads at once.
  void Store(uint64_t k, SSetOutcome outcome);

 private:
  std::vector<const CPreparedRun*> m_aRuns;
  std::vector<std::vector<SSetOutcome>*> m_aOutcomes;
  std::vector<uint64_t> m_aFirstItem;  // item index of set 0 of each run
  uint64_t m_nItems = 0;
};

}  // namespace mw
