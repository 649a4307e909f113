/*
 * Turns a report of rejected sets into text lines for display. RejectionSummaryLines first prints
 * the figures of the front entries of best, busyNodes and backlogLinks, so the order in which the
 * report holds them decides what the reader sees. It then calls FindingsOf, whose count and flags
 * choose the remaining lines. Both functions treat an empty best list as nothing to say, and
 * neither keeps state between calls.
 */
#include "runs/rejection_summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/evaluation.h"
#include "engine/scheduling.h"
#include "model/number_text.h"
#include "text/string_store.h"

namespace mw {

namespace {

// At most this many names in one line of the summary.
constexpr std::size_t kNamesPerLine = 5;

std::string NameList(const std::vector<arma::uword>& aNodes,
                     const std::function<std::string(arma::uword)>& nodeName) {
  std::string str;
  for (std::size_t k = 0; k < aNodes.size() && k < kNamesPerLine; ++k) {
    // The separator goes before each name but the first, and nodeName is called only for names
    // that are shown.
    str += (k == 0 ? "" : ", ") + nodeName(aNodes[k]);
  }
  // Five nodes are listed in full; six give five names and the ellipsis.
  if (aNodes.size() > kNamesPerLine) str += ", …";
  return str;
}

// Bits or bit/s as a whole number (the figures are counts of bits), NaN as
// the text "NaN".
std::string Bits(double d) {
  // Infinities become a signed symbol here, so FormatFixed gets finite numbers only.
  if (!std::isfinite(d)) return std::isnan(d) ? "NaN" : (d > 0 ? "∞" : "-∞");
  return FormatFixed(d, 0);
}

}  // namespace

SRejectionFindings FindingsOf(const RejectionReport& report) {
  SRejectionFindings f;
  if (report.best.empty()) return f;
  // Only the front node is tested, and its bAggregation picks the flag, so at most one of the two
  // is set. With the limit at 90, a node busy in 90 slots counts and one busy in 89 does not.
  if (!report.busyNodes.empty() && report.busyNodes.front().nSlotsBusy >= kSaturatedSlots) {
    (report.busyNodes.front().bAggregation ? f.bSaturatedAggregation : f.bSaturatedRelay) = true;
  }
  f.nNeverScheduled = static_cast<std::size_t>(
      std::count_if(report.backlogLinks.begin(), report.backlogLinks.end(),
                    [](const BacklogLink& l) { return l.nSlotsScheduled == 0; }));
  // The backlog of a node without a path is charged to node 0's link, which
  // says nothing about the speed of the links.
  const bool bRoutedBacklog = std::any_of(
      report.backlogLinks.begin(), report.backlogLinks.end(), [&](const BacklogLink& l) {
        // The binary search needs unroutedNodes in ascending order.
        return !std::binary_search(report.unroutedNodes.begin(), report.unroutedNodes.end(),
                                   l.nTransmitter);
      });
  // Slow links are concluded by elimination: backlog at a routed node with the busiest node at 60
  // slots sets the flag, while 95 slots leaves it false. Without backlog links it is false too.
  f.bSlowLinks = !f.bSaturatedAggregation && !f.bSaturatedRelay && bRoutedBacklog;
  f.bUnrouted = !report.unroutedNodes.empty();
  return f;
}

std::vector<std::string> RejectionSummaryLines(
    const RejectionReport& report, uint64_t nSets,
    const std::function<std::string(arma::uword)>& nodeName) {
  std::vector<std::string> aLines;
  if (report.best.empty()) return aLines;
  const RejectedSet& best = report.best.front();
  // Copied because NameList takes arma::uword indices.
  std::vector<arma::uword> aSet(best.apSet.begin(), best.apSet.end());
  aLines.push_back(FormatLocalised("IDS_REJ_COUNT",
                                   static_cast<unsigned long long>(report.nRejected),
                                   static_cast<unsigned long long>(nSets)));
  aLines.push_back(FormatLocalised("IDS_REJ_BEST", NameList(aSet, nodeName), Bits(best.dQueue),
                                   Bits(kMaxAcceptedQueue)));
  if (!report.busyNodes.empty()) {
    const NodeLoad& n = report.busyNodes.front();
    aLines.push_back(FormatLocalised(n.bAggregation ? "IDS_REJ_BUSY_AGG" : "IDS_REJ_BUSY_RELAY",
                                     nodeName(n.nNode), n.nSlotsBusy, kSlotCount, n.nChildren,
                                     Bits(n.dReceived)));
  }
  if (!report.backlogLinks.empty()) {
    const BacklogLink& l = report.backlogLinks.front();
    aLines.push_back(FormatLocalised("IDS_REJ_BACKLOG", nodeName(l.nTransmitter),
                                     nodeName(l.nReceiver), Bits(l.dBacklog), l.nSlotsScheduled,
                                     kSlotCount));
  }
  const SRejectionFindings f = FindingsOf(report);
  if (f.nNeverScheduled > 0) {
    aLines.push_back(FormatLocalised("IDS_REJ_NEVER",
                                     static_cast<unsigned long long>(f.nNeverScheduled),
                                     static_cast<unsigned long long>(report.backlogLinks.size())));
  }
  if (f.bUnrouted) {
    aLines.push_back(FormatLocalised("IDS_REJ_UNROUTED",
                                     static_cast<unsigned long long>(report.unroutedNodes.size()),
                                     NameList(report.unroutedNodes, nodeName)));
  }
  // Remedies come after all the figures. The first three flags exclude one another, while
  // bUnrouted can join any of them, so at most two remedies appear.
  if (f.bSaturatedAggregation) aLines.push_back(LoadLocalisedString("IDS_REJ_REMEDY_AGG"));
  if (f.bSaturatedRelay) aLines.push_back(LoadLocalisedString("IDS_REJ_REMEDY_RELAY"));
  if (f.bSlowLinks) aLines.push_back(LoadLocalisedString("IDS_REJ_REMEDY_RATE"));
  if (f.bUnrouted) aLines.push_back(LoadLocalisedString("IDS_REJ_REMEDY_PATH"));
  return aLines;
}

}  // namespace mw
