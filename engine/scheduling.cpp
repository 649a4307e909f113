/*
 * Plays out a fixed number of time slots in which radio links work off their backlogs. In each
 * slot the backlogs grow by the target rates, links are ranked by backlog relative to target rate,
 * and a set is built greedily in that order, skipping links whose nodes are taken and stopping at
 * the first set without feasible powers. The data that set carries comes off the backlogs, which
 * pass on to the next slot. Entry a of V, z, p and sirTargets belongs to link scheduled(a).
 */
#include "engine/scheduling.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "engine/cancellation.h"
#include "engine/power_control.h"

namespace mw {

double sirToRate(double x, const RadioParameters& radio) {
  return radio.channelBandwidth / (2.0 * (1.0 + radio.rateOverhead)) *
         std::log2(1.0 + x / radio.snrGap);
}

arma::vec sirToRate(const arma::vec& x, const RadioParameters& radio) {
  arma::vec rate(x.n_elem);
  for (arma::uword i = 0; i < x.n_elem; ++i) rate(i) = sirToRate(x(i), radio);
  return rate;
}

// Solves sirToRate for x. Rate 0 maps to 0; a negative rate, which a negative backlog can produce,
// maps to a negative target.
double rateToSir(double d, const RadioParameters& radio) {
  return radio.snrGap *
         (std::pow(2.0, 2.0 * (1.0 + radio.rateOverhead) * d / radio.channelBandwidth) - 1.0);
}

// linkStatus is indexed by position in slotOrder, nodeBusy by node; both must start at zero for a
// slot. Status 1 marks a link handed out, -1 one that met a busy node; neither is looked at again,
// since nodes are not released within a slot. Returns the link's row in activeLinks, not its
// position.
arma::sword nextCompatibleLink(arma::ivec& linkStatus, arma::ivec& nodeBusy,
                               const arma::umat& activeLinks, const arma::uvec& slotOrder) {
  const arma::uword nLinks = slotOrder.n_elem;
  arma::uword q = 0;
  while (q < nLinks && linkStatus(q) != 0) ++q;
  for (; q < nLinks; ++q) {
    checkCancel();
    const arma::uword l = slotOrder(q);
    const arma::uword r = activeLinks(l, 0);
    const arma::uword t = activeLinks(l, 1);
    if (nodeBusy(r) != 0 || nodeBusy(t) != 0) {
      linkStatus(q) = -1;
      continue;
    }
    nodeBusy(r) = 1;
    nodeBusy(t) = 1;
    linkStatus(q) = 1;
    return static_cast<arma::sword>(l);
  }
  return -1;
}

SlotSchedule scheduleSlot(const RadioParameters& radio, const arma::mat& channelMatrix,
                          const arma::umat& activeLinks, const arma::uvec& slotOrder,
                          const arma::vec& accTargets, const arma::vec& targetLinkRates,
                          PowerSolver powerSolver) {
  const arma::mat& g = channelMatrix;
  arma::ivec linkStatus(slotOrder.n_elem, arma::fill::zeros);
  arma::ivec nodeBusy(channelMatrix.n_rows, arma::fill::zeros);
  const double dNoise = thermalNoiseMw(radio);
  SlotSchedule s;

  const arma::sword nFirst = nextCompatibleLink(linkStatus, nodeBusy, activeLinks, slotOrder);
  if (nFirst < 0) return s;
  const arma::uword f = static_cast<arma::uword>(nFirst);
  std::vector<arma::uword> aScheduled{f};
  s.V = arma::mat(1, 1, arma::fill::zeros);
  // Noise over the link's own gain is the power that gives SIR 1 without interference, so full
  // power divided by it is the link's best SIR.
  s.z = arma::vec{dNoise / g(activeLinks(f, 0), activeLinks(f, 1))};
  s.p = arma::vec{radio.maxTxPowerMw};
  // The first link's target is its backlog alone; the demanded rates of a
  // tentative set below also take the target rate into account.
  s.sirTargets = arma::vec{rateToSir(accTargets(f) / radio.slotDuration, radio)};

  // Stays false when the first candidate fails, which leaves the first link at full power.
  bool bPowersPending = false;
  // A first link that cannot exceed its target even alone keeps the slot to itself.
  if (radio.maxTxPowerMw / s.z(0) > s.sirTargets(0)) {
    for (;;) {
      yieldAndCheckCancel();
      const arma::sword nNext = nextCompatibleLink(linkStatus, nodeBusy, activeLinks, slotOrder);
      if (nNext < 0) break;
      const arma::uword c = static_cast<arma::uword>(nNext);
      const arma::uword rc = activeLinks(c, 0);
      const arma::uword tc = activeLinks(c, 1);
      const arma::uword n = aScheduled.size();

      // V(a, b) is the gain from transmitter b to receiver a over link a's own gain: 1e-8 against
      // 1e-6 gives 0.01. Existing entries do not depend on the newcomer, so only one row and one
      // column are filled in.
      arma::mat v2(n + 1, n + 1);
      v2.submat(0, 0, n - 1, n - 1) = s.V;
      v2(n, n) = 0.0;
      for (arma::uword a = 0; a < n; ++a) {
        const arma::uword ra = activeLinks(aScheduled[a], 0);
        const arma::uword ta = activeLinks(aScheduled[a], 1);
        v2(a, n) = g(ra, tc) / g(ra, ta);
        v2(n, a) = g(rc, ta) / g(rc, tc);
      }
      arma::vec z2(n + 1);
      z2.head(n) = s.z;
      z2(n) = dNoise / g(rc, tc);
      arma::vec targets2(n + 1);
      for (arma::uword a = 0; a <= n; ++a) {
        const arma::uword k = a < n ? aScheduled[a] : c;
        const double dDemand = std::max(accTargets(k) / radio.slotDuration, targetLinkRates(k));
        targets2(a) = rateToSir(dDemand, radio);
      }

      if (powerSolver == PowerSolver::kFast) {
        // The powers of the last admitted set alone are used; they are
        // computed once the slot is complete.
        if (!isPowerFeasible(targets2, v2, z2, radio)) break;
        bPowersPending = true;
      } else {
        PowerControlResult pc = checkPowerFeasibility(targets2, v2, z2, radio, powerSolver);
        if (pc.rho > 1.0) break;  // the first infeasible candidate ends the slot
        s.p = std::move(pc.p);
      }
      aScheduled.push_back(c);
      s.V = std::move(v2);
      s.z = std::move(z2);
      s.sirTargets = std::move(targets2);
    }
  }
  // Until here p holds the first link's single entry; it must grow to the size of V before
  // slotInterference uses both.
  if (bPowersPending) {
    s.p = checkPowerFeasibility(s.sirTargets, s.V, s.z, radio, PowerSolver::kFast).p;
  }
  s.scheduled = arma::conv_to<arma::uvec>::from(aScheduled);
  return s;
}

// Scaled by the link's own gain like V and z, so p(a) / interf(a) is the SIR.
arma::vec slotInterference(const arma::mat& V, const arma::vec& p, const arma::vec& z) {
  const arma::uword n = p.n_elem;
  arma::vec interf(n);
  for (arma::uword a = 0; a < n; ++a) {
    double dSum = 0.0;
    for (arma::uword b = 0; b < n; ++b) dSum += V(a, b) * p(b);
    interf(a) = dSum + z(a);
  }
  return interf;
}

std::vector<double> slotRatios(const arma::vec& accTargets, const arma::vec& targetLinkRates) {
  std::vector<double> ratio(accTargets.n_elem);
  for (arma::uword l = 0; l < accTargets.n_elem; ++l) {
    const double x = accTargets(l) / targetLinkRates(l);
    // A target rate of 0 gives infinity or NaN; the largest double puts such a link at the front.
    ratio[l] = std::isfinite(x) ? x : std::numeric_limits<double>::max();
  }
  return ratio;
}

arma::uvec slotOrderOfRatios(std::vector<double> ratio) {
  // Ratios can come from a caller's hook; a NaN among them would make the sort's comparison
  // invalid.
  for (double& x : ratio) {
    if (!std::isfinite(x)) x = std::numeric_limits<double>::max();
  }
  std::vector<arma::uword> order(ratio.size());
  std::iota(order.begin(), order.end(), arma::uword{0});
  std::stable_sort(order.begin(), order.end(),
                   [&ratio](arma::uword a, arma::uword b) { return ratio[a] > ratio[b]; });
  // Runs of ratios equal up to rounding, each measured from its first entry.
  for (std::size_t h = 0; h < order.size();) {
    const double dHead = ratio[order[h]];
    std::size_t e = h + 1;
    while (e < order.size()) {
      const double x = ratio[order[e]];
      // Measuring from the head stops small steps from adding up: with a tolerance of 0.01, the
      // ratios 1.000, 0.995, 0.988 split before 0.988, which is 0.012 from the head.
      if (!(std::abs(dHead - x) <= kRatioTieTolerance * std::max(std::abs(dHead), std::abs(x)))) {
        break;
      }
      ++e;
    }
    if (e - h > 1) {
      // Index order within a run keeps rounding differences from deciding who goes first.
      std::sort(order.begin() + static_cast<std::ptrdiff_t>(h),
                order.begin() + static_cast<std::ptrdiff_t>(e));
    }
    h = e;
  }
  return arma::conv_to<arma::uvec>::from(order);
}

arma::uvec slotOrderOf(const arma::vec& accTargets, const arma::vec& targetLinkRates) {
  return slotOrderOfRatios(slotRatios(accTargets, targetLinkRates));
}

arma::vec simulateSlots(const arma::umat& activeLinks, const arma::vec& targetLinkRates,
                        const arma::mat& channelMatrix, const RadioParameters& radio,
                        const SlotObserver& onSlot, const SlotSettings& settings) {
  const arma::uword nLinks = activeLinks.n_rows;
  arma::vec accTargets(nLinks, arma::fill::zeros);
  arma::vec record(kSlotCount, arma::fill::zeros);
  for (int t = 1; t <= kSlotCount; ++t) {
    yieldAndCheckCancel();
    if (nLinks > 0) {
      // Backlogs start at 0, so in slot 1 non-zero targets all give ratio 1 and, unless perturbed,
      // the links go in index order.
      accTargets += targetLinkRates;
      std::vector<double> ratio = slotRatios(accTargets, targetLinkRates);
      if (settings.perturbRatios) settings.perturbRatios(ratio);
      const arma::uvec slotOrder = slotOrderOfRatios(std::move(ratio));
      const SlotSchedule s = scheduleSlot(radio, channelMatrix, activeLinks, slotOrder, accTargets,
                                          targetLinkRates, settings.powerSolver);
      if (settings.onSchedule) settings.onSchedule(t, s);
      const arma::vec interf = slotInterference(s.V, s.p, s.z);
      const arma::vec sir = s.p / interf;
      const arma::vec slotLinkData = sirToRate(sir, radio) * radio.slotDuration;
      for (arma::uword m = 0; m < s.scheduled.n_elem; ++m) {
        // May go below zero: the surplus is credit that lowers the link's rank in later slots.
        accTargets(s.scheduled(m)) -= slotLinkData(m);
      }
      record(static_cast<arma::uword>(t - 1)) = accTargets.max();
      if (settings.onBacklog) settings.onBacklog(t, accTargets);
    }
    if (onSlot) onSlot(t);
  }
  return record;
}

}  // namespace mw
