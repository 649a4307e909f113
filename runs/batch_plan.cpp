#include "runs/batch_plan.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace mw {

void CBatchPlan::Add(const CPreparedRun* pRun, std::vector<SSetOutcome>* pOutcomes) {
  pOutcomes->assign(pRun->SetCount(), SSetOutcome{});
  m_aRuns.push_back(pRun);
  m_aOutcomes.push_back(pOutcomes);
  m_aFirstItem.push_back(m_nItems);
  m_nItems += pRun->SetCount();
}

std::pair<size_t, uint64_t> CBatchPlan::Locate(uint64_t k) const {
  if (k >= m_nItems) throw std::out_of_range("no work item " + std::to_string(k));
  // The last run whose first item is at or before k; runs without sets share
  // their first item with the next run and are passed over.
  const auto it = std::upper_bound(m_aFirstItem.begin(), m_aFirstItem.end(), k);
  const auto j = static_cast<size_t>(it - m_aFirstItem.begin()) - 1;
  return {j, k - m_aFirstItem[j]};
}

SSetOutcome CBatchPlan::Evaluate(uint64_t k, const SlotObserver& onSlot) const {
  const auto [j, i] = Locate(k);
  return m_aRuns[j]->EvaluateSet(i, onSlot);
}

void CBatchPlan::Store(uint64_t k, SSetOutcome outcome) {
  const auto [j, i] = Locate(k);
  (*m_aOutcomes[j])[i] = std::move(outcome);
}

}  // namespace mw
