#pragma once
// Slot scheduling for one candidate set: 100 slots in which the links with
// the largest backlog relative to their target rate transmit first, half
// duplex (a node takes part in one link per slot), as long as power control
// can still serve every link of the slot.
#include <armadillo>
#include <functional>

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
  arma::cx_mat V;        // normalised cross gains of the scheduled links
  arma::cx_vec z;        // normalised noise of the scheduled links
  arma::vec sirTargets;
};

// One slot: the first link of slotOrder always transmits (alone and at full
// power when its own target is out of reach); further compatible links are
// admitted in order until the first one that power control cannot serve.
// With no active link the schedule is empty.
SlotSchedule scheduleSlot(const RadioParameters& radio, const arma::mat& channelMatrix,
                          const arma::umat& activeLinks, const arma::uvec& slotOrder,
                          const arma::vec& accTargets, const arma::vec& targetLinkRates);

// Normalised interference plus noise of every scheduled link, mW: the real
// parts of V p + z, each row summed in index order and then z added. A BLAS
// product may sum in blocks and differ in the last bit, and such a bit can
// tip a later admission at rho = 1, so the order is fixed here.
arma::vec slotInterference(const arma::cx_mat& V, const arma::vec& p, const arma::cx_vec& z);

// Priority order of one slot: links by accTargets / targetLinkRates
// descending (non-finite ratios count as the largest double); equal ratios
// keep ascending link index.
arma::uvec slotOrderOf(const arma::vec& accTargets, const arma::vec& targetLinkRates);

// Called after slot t (1 ... 100) of simulateSlots.
using SlotObserver = std::function<void(int t)>;

// Plays 100 slots and returns the backlog record: the largest accTargets
// entry (bits) after each slot. With no active link nothing is ever owed and
// every entry is 0.
arma::vec simulateSlots(const arma::umat& activeLinks, const arma::vec& targetLinkRates,
                        const arma::mat& channelMatrix, const RadioParameters& radio,
                        const SlotObserver& onSlot = {});

}  // namespace mw
