#pragma once
// Slot scheduling for one candidate set: 100 slots in which the links with
// the largest backlog relative to their target rate transmit first, half
// duplex (a node takes part in one link per slot), as long as power control
// can still serve every link of the slot.
#include <armadillo>
#include <functional>
#include <vector>

#include "engine/simulation.h"

namespace mw {

inline constexpr int kSlotCount = 100;

// Shannon-type rate of a signal-to-interference ratio x, bit/s:
// B / (2 (1 + overhead)) log2(1 + x / gap).
double sirToRate(double x, const RadioParameters& radio);
arma::vec sirToRate(const arma::vec& x, const RadioParameters& radio);
// The inverse: the ratio a link needs to carry d bit/s.
double rateToSir(double d, const RadioParameters& radio);

// Takes the first undecided position of slotOrder whose link has both nodes
// free; marks earlier ones whose nodes are busy -1 (rejected), the found one
// 1, and its two nodes busy. Returns the link index, or -1.
arma::sword nextCompatibleLink(arma::ivec& linkStatus, arma::ivec& nodeBusy,
                               const arma::umat& activeLinks, const arma::uvec& slotOrder);

struct SlotSchedule {
  arma::uvec scheduled;  // link indices in admission order
  arma::vec p;           // mW per scheduled link
  arma::mat V;           // normalised cross gains of the scheduled links
  arma::vec z;           // normalised noise of the scheduled links, mW
  arma::vec sirTargets;
};

// One slot: the first link of slotOrder always transmits (alone and at full
// power when its own target is out of reach); further compatible links are
// admitted in order until the first one that power control cannot serve.
// With no active link the schedule is empty.
SlotSchedule scheduleSlot(const RadioParameters& radio, const arma::mat& channelMatrix,
                          const arma::umat& activeLinks, const arma::uvec& slotOrder,
                          const arma::vec& accTargets, const arma::vec& targetLinkRates,
                          PowerSolver powerSolver = PowerSolver::kFast);

// Normalised interference plus noise of every scheduled link, mW: V p + z,
// each row summed in index order and then z added, so that the value does
// not depend on how a matrix library blocks the product.
arma::vec slotInterference(const arma::mat& V, const arma::vec& p, const arma::vec& z);

// Relative distance within which two ratios of the slot order count as
// equal: the ratios of links that power control served alike are equal in
// exact arithmetic but differ in their last bits, and those bits must not
// decide which link goes first.
inline constexpr double kRatioTieTolerance = 1e-9;

// Priority order of one slot from the ratios accTargets / targetLinkRates:
// descending, non-finite ratios counting as the largest double. The sorted
// list falls into runs: a run starts at its first entry h and holds every
// following entry x with |ratio(h) - ratio(x)| <= 1e-9 max(|ratio(h)|,
// |ratio(x)|); within a run the links keep ascending index.
arma::uvec slotOrderOfRatios(std::vector<double> ratio);
// The ratios of a slot: accTargets ./ targetLinkRates, non-finite entries
// replaced by the largest double.
std::vector<double> slotRatios(const arma::vec& accTargets, const arma::vec& targetLinkRates);
arma::uvec slotOrderOf(const arma::vec& accTargets, const arma::vec& targetLinkRates);

// Called after slot t (1 ... 100) of simulateSlots.
using SlotObserver = std::function<void(int t)>;

// How the slots of a run are played; shared read-only by the pool threads.
struct SlotSettings {
  PowerSolver powerSolver = PowerSolver::kFast;
  // Hooks (empty in a normal run). perturbRatios may change every slot's
  // ratios before they are ordered (a test hook); onSchedule sees every
  // slot's schedule and onBacklog the backlogs after it. All are called on
  // the thread that evaluates the set.
  std::function<void(std::vector<double>& ratio)> perturbRatios;
  std::function<void(int t, const SlotSchedule& schedule)> onSchedule;
  // Sees every link's backlog (bits) after slot t.
  std::function<void(int t, const arma::vec& accTargets)> onBacklog;
};

// Plays 100 slots and returns the backlog record: the largest accTargets
// entry (bits) after each slot. With no active link nothing is ever owed and
// every entry is 0.
arma::vec simulateSlots(const arma::umat& activeLinks, const arma::vec& targetLinkRates,
                        const arma::mat& channelMatrix, const RadioParameters& radio,
                        const SlotObserver& onSlot = {}, const SlotSettings& settings = {});

}  // namespace mw
