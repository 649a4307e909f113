#pragma once
// The result report a planner hands to a customer or an installer: one PDF
// in the current language of the string store with the network, the run's
// settings, the pre-check, the ranked accepted sets and, for one chosen
// row, a map picture of its links in the map's colours, its links and its
// nodes. Pages carry their number and the date.
//
// Needs a QGuiApplication (the offscreen platform is enough) for fonts.
#include <QImage>
#include <QString>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/simulation.h"
#include "runs/build_input.h"
#include "runs/precheck.h"

namespace mw {

class CNetwork;

struct SReportInput {
  const CNetwork* pNetwork = nullptr;  // the network the rows were computed for
  SimulationResultSet results;         // rows in display order (may be 0 x 0)
  ResultRanks ranks;
  NodePairList minCut;  // of the good links of the run
  std::vector<uint32_t> weakNodes;
  // Candidate sets of the run; 0 when not known (a results file).
  uint64_t nCandidateSets = 0;
  // The planner's answer when no set was accepted (RejectionSummaryLines).
  std::vector<std::string> aRejectionSummary;
  arma::uword nRow = 0;  // the row shown in detail
};

class CReportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The pre-check figures of a row's link metrics, as a run computes them.
void FillPrecheckFromMetrics(SReportInput& input, const arma::mat& linkMetrics);

// The map picture of row nRow: the offline grid ground, the row's links in
// the map's quality colours and widths, the nodes, aggregation nodes marked.
QImage DrawResultMap(const CNetwork& network, const arma::mat& linkMetrics,
                     const arma::mat& linkFlows, const std::vector<uint32_t>& apSet, int nWidth,
                     int nHeight);

// The report as rich text (what the PDF shows, without page furniture).
QString BuildReportHtml(const SReportInput& input);

// Writes the PDF to strPath (bytes of the file system's name) as one
// atomic replacement. Throws CReportError for a row out of range, a file
// that cannot be written (the earlier file stays) and a path that names a
// project or results file (nothing is written).
void WriteResultReport(const SReportInput& input, const std::string& strPath);

}  // namespace mw
