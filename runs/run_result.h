#pragma once
// SRunResult: everything one run produced, as one value. The run worker
// builds it once the engine has returned and the rows are ordered, and then
// never changes it; the simulation panel, Save results and the planning
// map's drawing all read the same value. It travels as a shared pointer to
// const, so handing it from the worker to the user-interface thread copies
// nothing and no side can see a table without its ranks or its network.
#include <cstdint>
#include <memory>

#include "engine/simulation.h"
#include "runs/build_input.h"
#include "runs/precheck.h"

namespace mw {

class CNetwork;

// What the engine was asked to do: the run settings of the network at the
// start of the run, as the engine read them, and its thread count (0: the
// hardware threads).
struct SRunSettings {
  double m_dChannelBandwidth = 0.0;  // Hz, from the network's band
  uint32_t m_nDataRate = 0;          // bit/s offered by every node
  int32_t m_nMinSetSize = 0;
  int32_t m_nMaxSetSize = 0;
  unsigned m_nThreads = 0;
};

struct SRunResult {
  // Rows in display order (OrderResultRows) and one rank per row.
  SimulationResultSet m_results;
  ResultRanks m_ranks;
  SRunSettings m_settings;
  // The network the run computed on, as it was then: its copy taken at the
  // start, with the first node marked when the planner accepted the
  // aggregation prompt. Node indices of the rows refer to it.
  std::shared_ptr<const CNetwork> m_pNetwork;
  // The minimum cut of the good links found by this run's pre-check (empty
  // when the engine ran none, or ran a pre-check given in the run's options).
  NodePairList m_aMinCut;
  // Why sets were rejected, for the drawing of a run without results.
  RejectionReport m_rejected;
};

}  // namespace mw
