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
#include "runs/build_input.h"
#include "runs/di_file.h"

class QGroupBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace mw {

class CNetwork;
class COutputGroups;

// A map view as the panel draws on it. The calls are posted to the view
// (WM_MAP_BUSY, WM_MAP_IDLE, WM_MAP_DRAWLINKS): they take effect once the
// event loop runs.
class IResultsMapPage {
 public:
  virtual ~IResultsMapPage() = default;
  virtual void PostBusy() = 0;
  virtual void PostIdle() = 0;
  // An empty block without aggregation indices drops links and hazards and
  // keeps the aggregation marks.
  virtual void PostDrawLinks(std::unique_ptr<_tagDrawLinksBlock> pBlock,
                             std::optional<LinkBox> box) = 0;
  // The view's page-loaded flag.
  virtual bool IsPageLoaded() const = 0;
};

// What the panel needs of the project document, the maps and the frame.
class IResultsBarHost {
 public:
  virtual ~IResultsBarHost() = default;

  // --- project ---
  // The document's current network (the DI commands match serials in it);
  // nullptr while the project has no network (it never creates one).
  virtual CNetwork* CurrentProjectNetwork() = 0;
  // The save-changes question; false when the planner cancelled.
  virtual bool SaveModified() = 0;
  // Deletes the project's contents as for a new project (which resets this
  // panel too) and gives it the untitled name.
  virtual void ResetProject() = 0;

  // --- maps ---
  // The planning map; nullptr without map views.
  virtual IResultsMapPage* PlanningResultsPage() = 0;
  // Whether the planning page reports its map service loaded.
  virtual bool IsPlanningMapReady() const = 0;
  virtual void ShowPlanningMapTab() = 0;
  // The analysis map; nullptr until the first results file was loaded.
  virtual IResultsMapPage* AnalysisResultsPage() = 0;
  // The network the analysis map owns; nullptr when it holds none.
  virtual const CNetwork* AnalysisNetwork() = 0;
  // The analysis map gives up its network (for a load that may fail and
  // give it back) / takes one back.
  virtual std::unique_ptr<CNetwork> TakeAnalysisNetwork() = 0;
  virtual void RestoreAnalysisNetwork(std::unique_ptr<CNetwork> pNetwork) = 0;
  // A results file was read: creates the analysis map tab when missing,
  // gives it the network (destroying the one it held), replaces the
  // project's networks by a copy of it, makes the analysis tab active and
  // reloads it. Once its page has placed the markers the host calls
  // OnAnalysisMarkersLoaded.
  virtual void ShowLoadedNetwork(std::unique_ptr<CNetwork> pNetwork) = 0;

  // --- dialogs and the output pane ---
  // The DI file dialog and the results file dialog; nullopt when cancelled.
  virtual std::optional<std::string> ChooseDiFile() = 0;
  virtual std::optional<std::string> ChooseResultsFile() = 0;
  virtual void ShowMessage(const std::string& strText) = 0;
  // The output pane's groups; nullptr when the pane does not exist.
  virtual COutputGroups* OutputPane() = 0;
  virtual void RefreshOutput() = 0;
};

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
  QTreeWidget* List() const { return m_pList; }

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
  QTreeWidget* m_pList = nullptr;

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
