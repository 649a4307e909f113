/*
 * Carries one run from checked input to result table, keeping the channel matrix, link metrics,
 * candidate table and routing as state that later steps only read. The constructor fills the two
 * matrices, PrepareSets adds the sets and the routing, and EvaluateSet turns one set number into
 * an outcome. Assemble and Rejections then split the complete outcome list into accepted rows and
 * a report on the rest. With shared tables, every process makes the same Allocate and Published
 * calls, but only the computing one writes. Outcomes also have a flat byte form, whose writer and
 * reader must agree field by field.
 */
#include "engine/prepared_run.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/cancellation.h"
#include "engine/candidates.h"
#include "engine/channel.h"
#include "engine/debug_output.h"
#include "engine/evaluation.h"
#include "engine/math_library.h"
#include "engine/run_memory.h"

namespace mw {
namespace {

// Rejects bad input before any matrix is sized from it. A network of zero nodes passes when the
// other node vectors are empty too, but then any aggregation index fails, since none is below 0.
void ValidateInput(const SimulationInput& in) {
  const arma::uword n = in.nodePositions.n_rows;
  if (n > 0 && in.nodePositions.n_cols < 2) {
    throw std::invalid_argument("simulateNetwork: nodePositions needs two columns");
  }
  if (in.nodeAttenuations.n_elem != n || in.nodeBuildingTypes.n_elem != n) {
    throw std::invalid_argument("simulateNetwork: " + std::to_string(n) + " node positions but " +
                                std::to_string(in.nodeAttenuations.n_elem) + " attenuations and " +
                                std::to_string(in.nodeBuildingTypes.n_elem) + " building types");
  }
  if (!in.nodePositions.is_finite() || !in.nodeAttenuations.is_finite() ||
      !in.nodeBuildingTypes.is_finite()) {
    throw std::invalid_argument(
        "simulateNetwork: node positions, attenuations and building types must be finite");
  }
  // The negated comparison also catches NaN, for which every ordering test is false; a plain <= 0
  // test would let it through to this point.
  if (!(in.channelBandwidth > 0.0) || !std::isfinite(in.channelBandwidth)) {
    throw std::invalid_argument(
        "simulateNetwork: the channel bandwidth must be a positive number of hertz");
  }
  for (const arma::uword a : in.aggregationIndices) {
    if (a >= n) {
      throw std::invalid_argument("simulateNetwork: aggregation node " + std::to_string(a) +
                                  " is not one of the " + std::to_string(n) + " nodes");
    }
  }
}

template <typename T>
void AppendPod(std::string& s, const T& value) {
  s.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Copies the next sizeof(T) bytes out and advances nPos, which stays put when the read fails.
template <typename T>
T ReadPod(const std::string& s, size_t& nPos) {
  // The order of the two tests matters: sizes are unsigned, so with nPos past the end the
  // subtraction would wrap to a huge number and the read would be allowed.
  if (nPos > s.size() || s.size() - nPos < sizeof(T)) {
    throw std::runtime_error("a candidate set's outcome ends early");
  }
  T value;
  // Copied rather than read through a cast pointer, because values are packed without padding:
  // after the 8-byte queue and the 1-byte flag, the first count starts at offset 9.
  std::memcpy(&value, s.data() + nPos, sizeof value);
  nPos += sizeof value;
  return value;
}
}  // namespace

// The flows go as their hops: a set's flows fill one entry per node at
// most, so an outcome of a large network costs its routes, not N x N
// doubles, and the hops come back with the same bits.
void AppendSetOutcome(std::string& strBytes, const SSetOutcome& outcome) {
  AppendPod(strBytes, outcome.dQueue);
  // The flag goes as one byte of 0 or 1, and the reader refuses any other value.
  AppendPod(strBytes, static_cast<uint8_t>(outcome.bAccepted ? 1 : 0));
  AppendPod(strBytes, static_cast<uint64_t>(outcome.hopPredecessors.n_elem));
  AppendPod(strBytes, static_cast<uint64_t>(outcome.hopFlows.n_elem));
  for (const arma::uword p : outcome.hopPredecessors) AppendPod(strBytes, static_cast<uint64_t>(p));
  for (const double d : outcome.hopFlows) AppendPod(strBytes, d);
}

// Reads the fields in exactly the order AppendSetOutcome writes them. The counts are checked
// before the vectors are sized, so damaged bytes cannot ask for a huge allocation.
SSetOutcome ReadSetOutcome(const std::string& strBytes, size_t& nPos) {
  SSetOutcome outcome;
  outcome.dQueue = ReadPod<double>(strBytes, nPos);
  const auto nAccepted = ReadPod<uint8_t>(strBytes, nPos);
  if (nAccepted > 1) throw std::runtime_error("a candidate set's outcome is damaged");
  outcome.bAccepted = nAccepted == 1;
  const auto nHops = ReadPod<uint64_t>(strBytes, nPos);
  const auto nFlows = ReadPod<uint64_t>(strBytes, nPos);
  // One hop and one flow per node, at most as many nodes as the largest
  // network the engine takes; the entries must fit in what is left.
  constexpr uint64_t kMaxNodes = 1u << 20;
  constexpr uint64_t kEntryBytes = sizeof(uint64_t) + sizeof(double);
  // Dividing what is left, instead of multiplying the count, cannot overflow. With 3 hops and 47
  // bytes left, 47 / 16 = 2, so the outcome is refused; with 48 bytes it passes.
  if (nHops > kMaxNodes || nFlows != nHops || nHops > (strBytes.size() - nPos) / kEntryBytes) {
    throw std::runtime_error("a candidate set's outcome is damaged or ends early");
  }
  outcome.hopPredecessors.set_size(static_cast<arma::uword>(nHops));
  outcome.hopFlows.set_size(static_cast<arma::uword>(nFlows));
  for (arma::uword& p : outcome.hopPredecessors)
    p = static_cast<arma::uword>(ReadPod<uint64_t>(strBytes, nPos));
  for (double& d : outcome.hopFlows) d = ReadPod<double>(strBytes, nPos);
  return outcome;
}

namespace {

// N x N doubles at p, kept there by every assignment of the same size.
arma::mat MatrixAt(double* p, arma::uword n) {
  return arma::mat(p, n, n, /*copy_aux_mem=*/false, /*strict=*/true);
}

}  // namespace

// The steps depend on their order: the input is moved first, so only m_input may be read
// afterwards, and the memory check comes before the matrices are allocated.
CPreparedRun::CPreparedRun(SimulationInput input, const SimulationOptions& options,
                           IRunTables* pTables)
    : m_input(std::move(input)), m_options(options), m_pTables(pTables) {
  ValidateInput(m_input);
  const arma::uword n = m_input.nodePositions.n_rows;
  requireRunFits(n, availableMemoryBytes());
  useSingleThreadedMathLibrary();
  m_radio = RadioParameters::ForBandwidth(m_input.channelBandwidth);
  unsigned nThreads = runThreadCount(options.nThreads);
  bool bCompute = true;
  if (m_pTables) {
    // Both matrices in one piece of the shared memory, computed in place.
    const std::size_t nPairs = static_cast<std::size_t>(n) * n;
    auto* p = static_cast<double*>(m_pTables->Allocate(2 * nPairs * sizeof(double)));
    m_channelMatrix = MatrixAt(p, n);
    // m_linkMetrics is a reference to the matrix held by m_pLinkMetrics, so this assigns to that
    // matrix. It begins nPairs doubles after the channel matrix: for n = 1000, 8,000,000 bytes
    // into a 16,000,000-byte block.
    m_linkMetrics = MatrixAt(p + nPairs, n);
    bCompute = m_pTables->Computes();
    nThreads = m_pTables->ComputeThreads(nThreads);
  }
  if (bCompute) {
    computeChannelMatrixInto(m_channelMatrix, m_input.nodePositions, m_input.nodeAttenuations,
                             m_input.nodeBuildingTypes, nThreads);
    computeLinkMetricsInto(m_linkMetrics, m_channelMatrix, m_radio, nThreads);
  }
  // Called by computing and waiting processes alike. The matrices must not be read before it
  // returns, which is why the debug output comes after it.
  if (m_pTables) m_pTables->Published();
  debugOutputMatrix("linkMetrics", m_linkMetrics);
}

CPreparedRun::~CPreparedRun() = default;

// Without shared tables this hands out the run's own matrix and copies nothing. The private copy
// is made on first use without a lock.
std::shared_ptr<const arma::mat> CPreparedRun::SharedLinkMetrics() const {
  if (!m_pTables) return m_pLinkMetrics;
  // Tables in memory shared between processes end with them: holders that
  // may outlive the run get one copy of their own.
  if (!m_pOwnedLinkMetrics) m_pOwnedLinkMetrics = std::make_shared<const arma::mat>(m_linkMetrics);
  return m_pOwnedLinkMetrics;
}

void CPreparedRun::PrepareSets(IEngineHost& host, CRunControl& control, unsigned nThreads) {
  const bool bCompute = !m_pTables || m_pTables->Computes();
  // The link metrics were computed in the constructor, so the hook changes the channel that the
  // sets are evaluated with, but neither the metrics nor the routing built from them. With shared
  // tables the change is made before Published below, so the waiting processes see it too.
  if (m_options.perturbChannel && bCompute) m_options.perturbChannel(m_channelMatrix);
  m_slots.powerSolver = m_options.powerSolver;
  m_slots.perturbRatios = m_options.perturbRatios;
  m_apIndicesAll =
      enumerateApCandidates(m_input.aggregationIndices, m_input.minSetSize, m_input.maxSetSize);
  // Row 0 of the table is a placeholder, so 6 rows mean 5 sets. The test keeps an empty table from
  // wrapping the unsigned count.
  m_nSets = m_apIndicesAll.n_elem > 0 ? m_apIndicesAll.n_elem - 1 : 0;
  CStepProgress routingProgress(host, &control);
  if (!m_pTables) {
    m_pRouting = std::make_unique<CSinkRouting>(m_linkMetrics, std::max(1u, nThreads),
                                                std::ref(routingProgress));
    return;
  }
  const arma::uword n = m_linkMetrics.n_rows;
  const std::size_t nPairs = static_cast<std::size_t>(n) * n;
  // The distances first: the predecessors after them stay aligned.
  auto* p = static_cast<std::byte*>(m_pTables->Allocate(nPairs * CSinkRouting::kBytesPerPair));
  // The block holds n x n doubles followed by n x n 32-bit predecessors, 12 bytes per pair.
  const CSinkRouting::SStore store{reinterpret_cast<double*>(p),
                                   reinterpret_cast<uint32_t*>(p + nPairs * sizeof(double))};
  const unsigned nRoutingThreads = m_pTables->ComputeThreads(std::max(1u, nThreads));
  if (bCompute) {
    m_pRouting = std::make_unique<CSinkRouting>(m_linkMetrics, store, nRoutingThreads,
                                                std::ref(routingProgress));
  }
  m_pTables->Published();
  // A waiting process wraps the store only after Published has returned, when the computing
  // process has filled it.
  if (!bCompute) m_pRouting = std::make_unique<CSinkRouting>(CSinkRouting::Computed(n, store));
}

const arma::urowvec& CPreparedRun::Set(uint64_t i) const {
  return m_apIndicesAll(static_cast<arma::uword>(i) + 1);
}

// Reads shared members and writes only locals, which is what lets several threads call it. The
// routing test also catches a PrepareSets that counted the sets but threw before the routing
// existed.
SSetOutcome CPreparedRun::EvaluateSet(uint64_t i, const SlotObserver& onSlot) const {
  if (i >= m_nSets || !m_pRouting) throw std::out_of_range("no candidate set " + std::to_string(i));
  ApSetEvaluation e = evaluateApSet(Set(i), m_input.dataRate, *m_pRouting, m_channelMatrix, m_radio,
                                    onSlot, m_slots, FlowMatrix::kNever);
  SSetOutcome outcome;
  outcome.dQueue = e.finalLongestQueue;
  outcome.bAccepted = isAcceptedQueue(e.finalLongestQueue);
  // A rejected set keeps only its queue and flag, so its byte form is 25 bytes whatever the
  // network size: 8 + 1 + 8 + 8.
  if (outcome.bAccepted) {
    outcome.hopPredecessors = std::move(e.hopPredecessors);
    outcome.hopFlows = std::move(e.hopFlows);
  }
  return outcome;
}

// Uses just the flag and queue of each outcome, which Assemble leaves untouched, so the two may be
// called in either order.
RejectionReport CPreparedRun::Rejections(const std::vector<SSetOutcome>& aOutcomes) const {
  if (aOutcomes.size() != m_nSets) {
    throw std::invalid_argument("a run of " + std::to_string(m_nSets) + " candidate sets got " +
                                std::to_string(aOutcomes.size()) + " outcomes");
  }
  CBestRejectedSets rejected;
  for (uint64_t i = 0; i < m_nSets; ++i) {
    if (!aOutcomes[i].bAccepted) rejected.Offer(i, Set(i), aOutcomes[i].dQueue);
  }
  RejectionReport report;
  report.nRejected = rejected.RejectedCount();
  report.best = rejected.Best();
  // With no rejected set to show, the costly second evaluation is skipped; otherwise the first
  // entry of the best list is diagnosed into the same report.
  if (!report.best.empty()) {
    yieldAndCheckCancel();
    diagnoseApSet(report.best.front().apSet, m_input.dataRate, *m_pRouting, m_linkMetrics,
                  m_channelMatrix, m_radio, m_slots, report);
  }
  return report;
}

// Rows keep set order because outcomes are walked by index. The hops are moved out, so one outcome
// list serves for a single call.
SimulationResultSet CPreparedRun::Assemble(std::vector<SSetOutcome>& aOutcomes) const {
  if (aOutcomes.size() != m_nSets) {
    throw std::invalid_argument("a run of " + std::to_string(m_nSets) + " candidate sets got " +
                                std::to_string(aOutcomes.size()) + " outcomes");
  }
  std::vector<SRoutedResultRow> aRows;
  for (uint64_t i = 0; i < m_nSets; ++i) {
    SSetOutcome& o = aOutcomes[i];
    if (!o.bAccepted) continue;
    aRows.push_back(
        SRoutedResultRow{Set(i), std::move(o.hopPredecessors), std::move(o.hopFlows), o.dQueue});
  }
  // Returning here also avoids SharedLinkMetrics, which could copy a whole N x N matrix for a
  // table without rows.
  if (aRows.empty()) return SimulationResultSet();
  return SimulationResultSet(SharedLinkMetrics(), std::move(aRows));
}

}  // namespace mw
