#pragma once
// CResultsBar: the network analysis panel. Measured routes: a DI file of the
// real network drawn on the planning map (routes or every reported
// connection). Saved results: a results file loaded into the panel, its
// stored network shown on the analysis map, and its ranked rows stepped
// through there. The panel owns the results it loaded; the analysis map
// owns the network that came with them (the project gets a copy).
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/simulation.h"
#include "map/draw_links.h"
#include "panels/results_bar_host.h"
#include "runs/build_input.h"
#include "runs/di_file.h"

class QGroupBox;
class QPushButton;
class QTreeView;

namespace mw {

class CResultListModel;

class CNetwork;
class COutputGroups;

// The result shown last on the analysis map (for exports of it).
struct SShownAnalysisResult {
  const CNetwork* m_pNetwork = nullptr;  // the analysis map's network
  size_t m_nRow = 0;
  const arma::mat* m_pAggregation = nullptr;  // column 0: node indices as doubles
  const arma::mat* m_pLinkMetrics = nullptr;
  const arma::mat* m_pLinkFlows = nullptr;
};

class CResultsBar : public QWidget {
  Q_OBJECT
 public:
  // Control numbers, kept as object names ("ctl1071").
  enum EControl : int {
    kGroupMeasured = 1122,
    kShowDags = 1071,
    kShowAllDags = 1078,
    kGroupResults = 1121,
    kLoadResults = 1115,
    kNext = 1117,
    kPrevious = 1130,
    kList = 1116,
  };

  explicit CResultsBar(IResultsBarHost* pHost, QWidget* pParent = nullptr);
  ~CResultsBar() override;

  // Captions, list columns and tool tips in the current language.
  void SetLanguage();
  // Enabled states from the model and the maps' loaded flags.
  void UpdateControls();

  // --- commands ---
  void ShowDiFile(EDiMode eMode);
  // Load results (asks for the file and whether the project may go).
  void LoadResults();
  // Loads strPath as the given file of the project's Open command: no file
  // dialog, no save-changes question. False when nothing was loaded.
  bool LoadGivenFile(const std::string& strPath);
  void Next();
  void Previous();
  // A double-click on the list item of row nRow.
  void ShowRowFromList(int nRow);

  // --- operations of the document and the analysis map ---
  // The project's contents were deleted: no results, empty list, an empty
  // analysis report.
  void Reset();
  void RefillList();
  // The analysis map placed its network's markers: refill, then row 0.
  void OnAnalysisMarkersLoaded();

  // --- state ---
  const SimulationResultSet& Results() const { return m_results; }
  const ResultRanks& Ranks() const { return m_ranks; }
  int CurrentIndex() const { return m_nCurrentIndex; }
  size_t MinCutEdges() const { return m_nMinCutEdges; }
  const std::string& ResultsPath() const { return m_strResultsPath; }
  bool IsLoading() const { return m_bLoading; }
  // Whether the map the panel's commands depend on has loaded its page: the
  // analysis map once it exists, else the planning map.
  bool IsMapLoaded() const;
  // The row shown last on the analysis map; nullopt while none is shown.
  std::optional<SShownAnalysisResult> ShownResult() const;

  QPushButton* ShowDagsButton() const { return m_pShowDags; }
  QPushButton* ShowAllDagsButton() const { return m_pShowAllDags; }
  QPushButton* LoadButton() const { return m_pLoad; }
  QPushButton* NextButton() const { return m_pNext; }
  QPushButton* PreviousButton() const { return m_pPrevious; }
  // The result list: a tree view (one level) on the result list model.
  QTreeView* List() const { return m_pList; }
  CResultListModel* ListModel() const { return m_pListModel; }

 private:
  bool Load(const std::optional<std::string>& strGiven);
  void ShowCurrentResult();
  void SelectListItem(int nIndex);

  IResultsBarHost* m_pHost;  // not owned

  QGroupBox* m_pMeasuredGroup = nullptr;
  QPushButton* m_pShowDags = nullptr;
  QPushButton* m_pShowAllDags = nullptr;
  QGroupBox* m_pResultsGroup = nullptr;
  QPushButton* m_pLoad = nullptr;
  QPushButton* m_pNext = nullptr;
  QPushButton* m_pPrevious = nullptr;
  QTreeView* m_pList = nullptr;
  CResultListModel* m_pListModel = nullptr;  // child object

  SimulationResultSet m_results;
  ResultRanks m_ranks;
  int m_nCurrentIndex = 0;
  size_t m_nMinCutEdges = 0;
  std::string m_strResultsPath;
  bool m_bLoading = false;
  bool m_bInvokedFromList = false;
  // The row last drawn on the analysis map (-1: none).
  int m_nShownRow = -1;
};

}  // namespace mw
