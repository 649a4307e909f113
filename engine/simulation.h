#pragma once
// The simulation engine's boundary: its input record, its radio constants,
// its result table, the host interface through which it reaches its caller,
// and the single entry point simulateNetwork.
//
// The engine never touches the network model: the run driver copies one
// network into a SimulationInput, and the engine returns a
// SimulationResultSet that the caller owns from then on. Node i of every
// matrix is node i of the network's node list (N nodes, 0 ... N-1).
#include <armadillo>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/result_set.h"
#include "engine/run_control.h"

namespace mw {

// The engine's input for one network. Built by the run driver.
struct SimulationInput {
  // N x 2, metres: row i is node i's planar position relative to node 0;
  // column 0 east-west, column 1 north-south of the map's world plane.
  arma::mat nodePositions;
  // 1 x N, dB: site attenuation of each node from its building type and band.
  arma::rowvec nodeAttenuations;
  // Hz: 250000 for band index 1 ("869 MHz"), 50000 otherwise ("169 MHz").
  double channelBandwidth = 50000.0;
  // 1 x K node indices with the aggregation flag set, ascending.
  arma::urowvec aggregationIndices;
  // 1 x N: building type code of each node (0 ... 4), stored as double.
  arma::rowvec nodeBuildingTypes;
  // Limits of the candidate set size (number of aggregation nodes per set).
  int32_t minSetSize = 1;
  int32_t maxSetSize = 1;
  // bit/s: the traffic every node offers to the network.
  uint32_t dataRate = 100;
};

// Site attenuation in dB of a building type code in a band index (1 =
// "869 MHz", anything else 169 MHz); unknown codes attenuate 0 dB.
double siteAttenuationDb(int32_t nBuildingType, int32_t nBand);
// Channel bandwidth in Hz of a band index.
double channelBandwidthHz(int32_t nBand);

// The constants of one run. Filled from the input when a run starts.
struct RadioParameters {
  double channelBandwidth = 50000.0;         // Hz
  double snrOffsetDb = 10.0;                 // dB added to every link SNR
  double rateOverhead = 0.0;                 // overhead factor of the rate formula
  double targetRateFactor = 2.0;             // target rate per bit/s carried
  double snrGap = 1.9952623149688795;        // 10^0.3, the 3 dB SNR gap
  double maxTxPowerMw = 501.18723362727224;  // 10^2.7 mW, 27 dBm
  double slotDuration = 1.0;                 // s

  static RadioParameters ForBandwidth(double dChannelBandwidth);
};

// Thermal noise power of one receiver in mW: -174 dBm/Hz over the channel
// bandwidth, no noise figure.
double thermalNoiseMw(const RadioParameters& radio);

// The result table (engine/result_set.h): one row per accepted candidate
// set, in evaluation order; 0 x 0 when no set was accepted, when the
// pre-check sent the planner back to planning, or when the candidate table
// was empty.

// What a run tells about the sets it rejected: the few with the lowest
// score and, for the best of them, what held it back. Kept next to the
// result table so that a run without an accepted set still has an answer;
// its size does not grow with the number of sets.
inline constexpr std::size_t kKeptRejectedSets = 10;
// Links and nodes listed for the best rejected set.
inline constexpr std::size_t kKeptBottlenecks = 10;

struct RejectedSet {
  uint64_t nSetIndex = 0;  // position in evaluation order, 0-based
  arma::urowvec apSet;     // node indices, ascending
  double dQueue = 0.0;     // finalLongestQueue, bits; may be NaN
};

// A link of the best rejected set with backlog left after the last slot.
struct BacklogLink {
  arma::uword nReceiver = 0;
  arma::uword nTransmitter = 0;
  double dBacklog = 0.0;    // bits owed after slot 100
  double dFlow = 0.0;       // bit/s routed over the link
  int nSlotsScheduled = 0;  // slots in which it transmitted, of 100
};

// A node of the best rejected set by the slots it spent on its links. A
// node takes part in one link per slot, so a node busy in (almost) every
// slot cannot carry more.
struct NodeLoad {
  arma::uword nNode = 0;
  int nSlotsBusy = 0;      // slots in which it sent or received, of 100
  int nChildren = 0;       // active links on which it receives
  double dReceived = 0.0;  // bit/s arriving over those links
  bool bAggregation = false;
};

struct RejectionReport {
  uint64_t nRejected = 0;  // sets the score rejected
  // Lowest score first, NaN last, equal scores by set index: the same list
  // whatever the number of threads.
  std::vector<RejectedSet> best;
  // Of best[0]; empty when no set was rejected.
  std::vector<BacklogLink> backlogLinks;   // largest backlog first, backlog > 0 only
  std::vector<NodeLoad> busyNodes;         // most busy slots first, busy > 0 only
  std::vector<arma::uword> unroutedNodes;  // no finite path to the set, ascending
  // The flows of best[0] as its hops, as a routed result row keeps them.
  arma::uvec hopPredecessors;
  arma::vec hopFlows;
  // Those flows as the N x N matrix, bit/s, as a result's column 2; made on
  // each call.
  arma::mat LinkFlows() const;
};

// Decisions of the robustness warning (IEngineHost::WaitForDecision).
inline constexpr int kDecisionBackToPlanning = 0;
inline constexpr int kDecisionPerformNevertheless = 1;

// What the engine (and the pre-check it calls) needs from its caller. Every
// call comes from the thread that called simulateNetwork, never from a pool
// thread, and never two at a time. All but WaitForDecision are
// fire-and-forget.
class IEngineHost {
 public:
  virtual ~IEngineHost() = default;
  // Show the map's busy indicator.
  virtual void BusyOn() = 0;
  // A whole percentage 0 ... 100, non-decreasing within a step of a run: a
  // long step before the candidate sets (minimum cut, routing passes) shows
  // its own 0 ... 99, then the sets count from 0 again. The run's
  // CRunControl already holds the value when this is called.
  virtual void ReportProgress(int nPercent) = 0;
  // Show / hide the robustness warning panel.
  virtual void ShowWarning() = 0;
  virtual void HideWarning() = 0;
  // Block until the planner has decided; returns kDecisionBackToPlanning or
  // kDecisionPerformNevertheless.
  virtual int WaitForDecision() = 0;
};

// A host that ignores every notification and always proceeds. For tests,
// benchmarks and callers without a user interface.
class CNullEngineHost : public IEngineHost {
 public:
  void BusyOn() override {}
  void ReportProgress(int) override {}
  void ShowWarning() override {}
  void HideWarning() override {}
  int WaitForDecision() override { return kDecisionPerformNevertheless; }
};

// The robustness pre-check, supplied by the caller: called once per run with
// the run's linkMetrics (N x N) and its input, right after the metrics are
// computed. Returns true to go on, false for "Back to planning" (the engine
// then returns an empty table at once). It may talk to the planner through
// the host it captured; it runs on the calling thread.
using PrecheckFunction =
    std::function<bool(const arma::mat& linkMetrics, const SimulationInput& input)>;

// How the power-control test finds the dominant eigenvalues of its
// matrices: kFast with real linear solves that use their structure, kEigen
// with the general complex eigen-solver. Both give the same admissions and
// powers up to rounding; kEigen is kept to compare against.
enum class PowerSolver { kFast, kEigen };

struct SimulationOptions {
  // The run's stop flag and progress; not owned, must outlive the call.
  // Null: the run has a control of its own that nobody can stop.
  CRunControl* pControl = nullptr;
  // Threads that evaluate candidate sets: 0 = the hardware threads. With 1
  // every set is evaluated on the calling thread. The result does not depend
  // on this number. The matrix library itself runs single-threaded inside
  // the engine, so a run uses this many cores.
  unsigned nThreads = 0;
  // Empty: no pre-check, the run always goes on.
  PrecheckFunction precheck;
  PowerSolver powerSolver = PowerSolver::kFast;
  // Test hooks, empty in a normal run. perturbChannel may change the channel
  // matrix the slot scheduler uses (the link metrics, and so the routes, are
  // computed before it); it is called once, on the calling thread.
  // perturbRatios may change every slot's priority ratios before they are
  // ordered; it is called on the threads that evaluate the sets, at the same
  // time from several pool threads.
  std::function<void(arma::mat& channelMatrix)> perturbChannel;
  std::function<void(std::vector<double>& ratio)> perturbRatios;
  // When set, the engine fills it with the run's rejected sets (cleared
  // first). The caller owns it; it must outlive the call.
  RejectionReport* pRejected = nullptr;
};

// Hard bound on the number of candidate sets of one run. A larger table is
// refused before anything is allocated (CCandidateLimitError), so a planner
// who sets too wide limits gets a message instead of a run that exhausts
// memory.
inline constexpr uint64_t kMaxCandidateSets = 1000000;
class CCandidateLimitError : public std::length_error {
 public:
  explicit CCandidateLimitError(const std::string& strWhat) : std::length_error(strWhat) {}
};

// Runs the whole pipeline for one network: channel and link metrics, the
// pre-check, the candidate sets, and the evaluation of every set. Returns
// only when done, after "Back to planning" (empty table), or by exception
// (CUserCancel when the stop flag of options.pControl is set; std::exception subclasses for
// every other failure). No partial result is ever returned.
SimulationResultSet simulateNetwork(const SimulationInput& input, IEngineHost& host,
                                    const SimulationOptions& options = {});

}  // namespace mw
