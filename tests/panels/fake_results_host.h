/*
 * Lets a test drive a results panel and then read back what the panel asked for. Calls from the
 * panel are recorded or counted, and its questions are answered from public fields that the test
 * sets beforehand. Control also runs the other way: resetting the project or showing a loaded
 * network calls back into the panel through m_pBar, which the test has to set once the panel
 * exists. The free functions build matching input, so the town and the rows need the same node
 * count, and the last two turn a block into a file on disk.
 */
#pragma once
// A network analysis panel's surroundings without windows: a project with a
// current network, two recorded map pages, answered dialogs, the output
// groups, and small results files written for a test.
#include <QTemporaryDir>
#include <armadillo>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/archive.h"
#include "model/network.h"
#include "model/project_file.h"
#include "panels/results_bar.h"
#include "panels/results_view.h"
#include "runs/results_file.h"
#include "text/output_text.h"

namespace mw::test {

// One posted call: "busy", "idle" or "draw" with the block and the box.
struct SPosted {
  std::string m_strKind;
  // Shared rather than unique so that an entry can be copied, which the braced push_back calls
  // below rely on.
  std::shared_ptr<_tagDrawLinksBlock> m_pBlock;
  std::optional<LinkBox> m_box;
};

class CRecordingResultsMap : public IResultsMapPage {
 public:
  void PostBusy() override { m_aPosted.push_back({"busy", nullptr, std::nullopt}); }
  void PostIdle() override { m_aPosted.push_back({"idle", nullptr, std::nullopt}); }
  void PostDrawLinks(std::unique_ptr<_tagDrawLinksBlock> pBlock,
                     std::optional<LinkBox> box) override {
    // Takes over the caller's block, so it stays readable for as long as the entry is recorded.
    m_aPosted.push_back({"draw", std::shared_ptr<_tagDrawLinksBlock>(std::move(pBlock)), box});
  }
  bool IsPageLoaded() const override { return m_bLoaded; }

  // "busy draw draw idle"
  std::string Kinds() const {
    // The blank goes before each kind but the first, so no posted calls give an empty string.
    std::string s;
    for (const SPosted& p : m_aPosted) s += (s.empty() ? "" : " ") + p.m_strKind;
    return s;
  }
  // The last block that carried links or aggregation indices.
  const SPosted* LastDraw() const {
    // Searches from the newest entry back, skipping "busy" and "idle". The pointer returned points
    // into m_aPosted and is only good until the next call is posted.
    for (auto it = m_aPosted.rbegin(); it != m_aPosted.rend(); ++it)
      if (it->m_strKind == "draw") return &*it;
    return nullptr;
  }

  bool m_bLoaded = true;
  std::vector<SPosted> m_aPosted;
};

class CFakeResultsHost : public IResultsBarHost {
 public:
  CNetwork* CurrentProjectNetwork() override { return m_pProject.get(); }
  bool SaveModified() override {
    ++m_nSaveQuestions;
    return m_bAnswerSave;
  }
  void ResetProject() override {
    ++m_nResets;
    // The project goes first, so the panel already finds no current network when its Reset runs.
    m_pProject.reset();
    // The document resets the panel with the project's contents.
    if (m_pBar != nullptr) m_pBar->Reset();
  }
  IResultsMapPage* PlanningResultsPage() override { return &m_planning; }
  bool IsPlanningMapReady() const override { return m_bPlanningReady; }
  void ShowPlanningMapTab() override { ++m_nPlanningTabShown; }
  // There is no analysis page until a network has been loaded or the test sets m_bAnalysisExists.
  IResultsMapPage* AnalysisResultsPage() override {
    return m_bAnalysisExists ? &m_analysis : nullptr;
  }
  const CNetwork* AnalysisNetwork() override { return m_pAnalysisNetwork.get(); }
  // Moves the network out, so AnalysisNetwork returns null until one is restored or loaded.
  std::unique_ptr<CNetwork> TakeAnalysisNetwork() override { return std::move(m_pAnalysisNetwork); }
  void RestoreAnalysisNetwork(std::unique_ptr<CNetwork> p) override {
    m_pAnalysisNetwork = std::move(p);
  }
  void ShowLoadedNetwork(std::unique_ptr<CNetwork> p) override {
    m_bAnalysisExists = true;
    // The copy has to be made before p is moved from on the next line. Project and analysis then
    // own separate networks, and a change to one does not show in the other.
    m_pProject = CopyNetwork(*p);
    m_pAnalysisNetwork = std::move(p);
    ++m_nNetworksShown;
    // The real map places the markers once its page has loaded again.
    if (m_bMarkersLoadAtOnce && m_pBar != nullptr) m_pBar->OnAnalysisMarkersLoaded();
  }
  std::optional<std::string> ChooseDiFile() override { return m_strDiFile; }
  std::optional<std::string> ChooseResultsFile() override { return m_strResultsFile; }
  void ShowMessage(const std::string& s) override { m_aMessages.push_back(s); }
  COutputGroups* OutputPane() override { return m_bHasOutput ? &m_output : nullptr; }
  void RefreshOutput() override { ++m_nRefreshes; }

  std::string AnalysisText() { return m_output.BuildText(kOutputGroupAnalysis).value_or("<none>"); }
  std::string PlanningText() { return m_output.BuildText(kOutputGroupPlanning).value_or("<none>"); }

  // Not owned; while it is null, the callbacks into the panel are left out.
  CResultsBar* m_pBar = nullptr;
  std::unique_ptr<CNetwork> m_pProject;
  std::unique_ptr<CNetwork> m_pAnalysisNetwork;
  bool m_bAnswerSave = true;
  bool m_bPlanningReady = true;
  bool m_bAnalysisExists = false;
  // Set to false, it leaves the call to OnAnalysisMarkersLoaded to the test, which can then look
  // at the state in between.
  bool m_bMarkersLoadAtOnce = true;
  bool m_bHasOutput = true;
  int m_nSaveQuestions = 0;
  int m_nResets = 0;
  int m_nNetworksShown = 0;
  int m_nPlanningTabShown = 0;
  int m_nRefreshes = 0;
  std::optional<std::string> m_strDiFile;
  std::optional<std::string> m_strResultsFile;
  std::vector<std::string> m_aMessages;
  CRecordingResultsMap m_planning;
  CRecordingResultsMap m_analysis;
  COutputGroups m_output;
};

inline constexpr double kNoLink = std::numeric_limits<double>::infinity();

// A town of n nodes named "Pump", "Node_1", ... with serials 101, 102, ...
inline std::unique_ptr<CNetwork> MakeTown(size_t n, const std::string& strName = "Town") {
  // Longitudes repeat after three nodes while latitudes keep rising, so the nodes do not lie on
  // one line: node 4 is at 47.378, 8.543 with serial 105.
  auto p = std::make_unique<CNetwork>();
  p->m_strName = strName;
  p->m_bActive = true;
  for (size_t i = 0; i < n; ++i) {
    CNetworkNode* pNode =
        p->PlaceNode(static_cast<int32_t>(i), 47.37 + 0.002 * static_cast<double>(i),
                     8.54 + 0.003 * static_cast<double>(i % 3), 134.0, 89.6);
    pNode->m_strName = i == 0 ? "Pump" : "Node_" + std::to_string(i);
    pNode->m_nSerial = static_cast<int32_t>(101 + i);
  }
  return p;
}

// Row r aggregates at node r % n; every pair has metric 1.5 and row r + 1
// sends flow 50 (r + 1) from node 1 to node 0.
inline SimulationResultSet MakeRows(size_t nRows, size_t n) {
  // Needs n of at least 2, because each row writes flows(1, 0). With n = 3, row 1 aggregates at
  // node 1, sends flow 100 and has a longest queue of 1.
  SimulationResultSet t(nRows, kResultColumns);
  for (size_t r = 0; r < nRows; ++r) {
    t.Cell(r, kResultApIndices) = arma::mat(1, 1, arma::fill::value(static_cast<double>(r % n)));
    arma::mat metrics(n, n, arma::fill::value(1.5));
    // A node has no link to itself, so the diagonal is infinite instead of 1.5.
    metrics.diag().fill(kNoLink);
    t.Cell(r, kResultLinkMetrics) = metrics;
    arma::mat flows(n, n, arma::fill::zeros);
    flows(1, 0) = 50.0 * static_cast<double>(r + 1);
    t.Cell(r, kResultLinkFlows) = flows;
    t.Cell(r, kResultFinalLongestQueue) =
        arma::mat(1, 1, arma::fill::value(static_cast<double>(r)));
  }
  return t;
}

// Ranks count from 1 in row order: three rows get 1, 2, 3.
inline arma::vec MakeRanks(size_t nRows) {
  arma::vec ranks(nRows);
  for (size_t r = 0; r < nRows; ++r) ranks(r) = static_cast<double>(r + 1);
  return ranks;
}

// A results file with the given block and network record.
inline std::vector<uint8_t> FileWithBlock(const std::vector<uint8_t>& block,
                                          const CNetwork* pNetwork) {
  // The order is version header, block length, block bytes, then the network if there is one. The
  // block is written as given, so a test can also pass bytes that are no proper block.
  std::vector<uint8_t> bytes;
  CArchive ar(bytes);
  WriteVersionHeader(ar);
  ar.WriteCount(static_cast<uint32_t>(block.size()));
  ar.Write(block.data(), block.size());
  if (pNetwork != nullptr) const_cast<CNetwork*>(pNetwork)->Serialize(ar);
  return bytes;
}

// The directory is normally removed together with its QTemporaryDir object, so dir must outlive
// every use of the returned path.
inline std::string WriteBytes(const QTemporaryDir& dir, const std::string& strName,
                              const std::vector<uint8_t>& bytes) {
  const std::string strPath = dir.filePath(QString::fromStdString(strName)).toStdString();
  WriteFileAtomically(strPath, bytes);
  return strPath;
}

}  // namespace mw::test
