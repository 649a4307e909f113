#pragma once
// CSimulationBar: the "Simulation" category of the navigation bar. Starts
// and cancels a run of the current network, lists the ranked results of the
// last run, steps through them on the planning map and saves them to a
// results file. It keeps the last run's result, the one value the run
// worker built (rows, ranks, the network they were computed on, the
// pre-check's cut), which arrives whole on the user-interface thread; no
// worker writes into the panel.
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "panels/result_list_model.h"
#include "panels/simulation_bar_host.h"
#include "panels/simulation_rows.h"
#include "runs/build_input.h"
#include "runs/run_result.h"

class QLabel;
class QPushButton;
class QTableView;

namespace mw {

class CNetwork;
class IRunOutput;

class CSimulationBar : public QWidget {
  Q_OBJECT
 public:
  // Control numbers of the form, kept as object names ("ctl1070").
  enum EControl : int {
    kStart = 1,
    kCancel = 2,
    kNext = 1070,
    kPrevious = 1129,
    kSave = 1114,
    kResultsLabel = 1073,
    kList = 1072,
  };
  // The score is what the rank orders by (the final longest queue).
  enum EColumn : int {
    kColumnNumber = CResultListModel::kColumnNumber,
    kColumnAggregation = CResultListModel::kColumnAggregation,
    kColumnRank = CResultListModel::kColumnRank,
    kColumnScore = CResultListModel::kColumnScore
  };

  explicit CSimulationBar(ISimulationBarHost* pHost, QWidget* pParent = nullptr);
  ~CSimulationBar() override;

  // Texts of every control in the current language (first show and every
  // language switch).
  void SetLanguage();
  // Enabled states from the run state, the current network and the results.
  void UpdateCommandUI();

  // Commands, as the buttons and the list call them.
  void OnStart();
  void OnCancel();
  void OnNext();
  void OnPrevious();
  void OnSaveResults();
  void OnListDoubleClicked(int nRow);

  // The run's hand-over: the panel keeps the value and refills the list.
  // The current index stays.
  void HandOverResults(std::shared_ptr<const SRunResult> pResult);
  void RefillList();
  // The project's contents were deleted or read: no results, index 0, empty
  // list, the planning report emptied.
  void Reset();
  // Shows the result at the current index on the map and in the output pane.
  void ShowResult();
  // The planner clicked node nNode on the map while a result is shown: its
  // route is highlighted and described (a run in progress shows nothing).
  void ShowNodeRoute(uint32_t nNode);
  // Esc: a highlighted route goes, the result is shown as before.
  void ClearNodeRoute();
  bool IsRouteShown() const { return m_bRouteShown; }

  bool HasResults() const { return m_pResult && m_pResult->m_results.n_rows > 0; }
  // The last run's result; nullptr before the first and after Reset.
  const std::shared_ptr<const SRunResult>& Result() const { return m_pResult; }
  // Its rows and ranks (empty without a result).
  const SimulationResultSet& Results() const;
  const ResultRanks& Ranks() const;
  // The network the results were computed on, as it was then: Save results
  // writes it, whatever the planner changed since.
  const CNetwork* ResultsNetwork() const {
    return m_pResult ? m_pResult->m_pNetwork.get() : nullptr;
  }
  int CurrentIndex() const { return m_nCurrentIndex; }

  QPushButton* StartButton() const { return m_pStart; }
  QPushButton* CancelButton() const { return m_pCancel; }
  QPushButton* NextButton() const { return m_pNext; }
  QPushButton* PreviousButton() const { return m_pPrevious; }
  QPushButton* SaveButton() const { return m_pSave; }
  QLabel* ResultsLabel() const { return m_pLabel; }
  // The ranked list: a table view on the result list model.
  QTableView* List() const { return m_pList; }
  CResultListModel* ListModel() const { return m_pListModel; }

 protected:
  void showEvent(QShowEvent* pEvent) override;

 private:
  void SelectRow(int nRow);

  ISimulationBarHost* m_pHost;
  QPushButton* m_pStart = nullptr;
  QPushButton* m_pCancel = nullptr;
  QPushButton* m_pNext = nullptr;
  QPushButton* m_pPrevious = nullptr;
  QPushButton* m_pSave = nullptr;
  QLabel* m_pLabel = nullptr;
  QTableView* m_pList = nullptr;
  CResultListModel* m_pListModel = nullptr;  // child object

  std::shared_ptr<const SRunResult> m_pResult;
  int m_nCurrentIndex = 0;
  bool m_bInvokedFromList = false;
  bool m_bRouteShown = false;
  bool m_bTextsLoaded = false;
};

}  // namespace mw
