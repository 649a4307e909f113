#pragma once
// CMapViews: the two map views of the upper tab view. The planning map is
// tab 0 from the start (a placeholder label where the window was made
// without map views, as some tests make it); the analysis map joins as
// tab 1 with the first results file. It also gives the panels their view
// of the maps: the planning page as the network panel calls it and each
// map as the analysis panel draws on it. User-interface thread only.
#include <QObject>
#include <QPointer>
#include <memory>

class QWidget;

namespace mw {

class CIEView;
class CNetwork;
class CTopView;
class IMapHost;
class INetworkMapPage;
class IResultsMapPage;

class CMapViews : public QObject {
  Q_OBJECT
 public:
  // pHost serves both views and outlives them; the views become pages of
  // pTopView.
  CMapViews(IMapHost* pHost, CTopView* pTopView, bool bCreateMapViews, QObject* pParent = nullptr);
  ~CMapViews() override;

  // nullptr without map views; the analysis map until it is first needed.
  CIEView* PlanningView() const;
  CIEView* AnalysisView() const;
  // The planning map's tab page: its view or the placeholder.
  QWidget* PlanningPage() const { return m_pPlanning.data(); }
  // The analysis map, created on first demand as tab 1 of the upper tab
  // view, which it makes active. nullptr without map views.
  CIEView* EnsureAnalysisView();

  // Whether the planning page reports its map service loaded. Without map
  // views the flag set here stands for it.
  bool IsMapReady() const;
  void SetReadyWithoutViews(bool bReady);
  bool IsPlanningLoading() const { return m_bPlanningLoading; }
  bool IsAnalysisLoading() const { return m_bAnalysisLoading; }

  // Start-up: the planning page loads.
  void Start();
  bool IsStarted() const { return m_bStarted; }

  // Both maps without links and markers, reloaded once started.
  void Reset();
  void ClearPlanningLinks();
  // The language changed: started pages reload in it.
  void Reload();
  void Retitle();
  // Only the aggregation marks the planner set on pNetwork's nodes, without
  // a result's links.
  void ShowPlannedAggregation(const CNetwork& network);

  INetworkMapPage* NetworkPage();
  // nullptr while the map does not exist.
  IResultsMapPage* PlanningResults();
  IResultsMapPage* AnalysisResults();

 signals:
  // The planning page's loaded state or the map-ready flag changed.
  void ReadyChanged();

 private:
  class CNetworkPage;
  class CResultsPage;

  IMapHost* m_pHost;
  CTopView* m_pTopView;
  QPointer<QWidget> m_pPlanning;  // CIEView, or a placeholder
  QPointer<QWidget> m_pAnalysis;
  std::unique_ptr<CNetworkPage> m_pNetworkPage;
  std::unique_ptr<CResultsPage> m_pPlanningResults;
  std::unique_ptr<CResultsPage> m_pAnalysisResults;
  bool m_bReadyWithoutViews = false;
  bool m_bPlanningLoading = false;
  bool m_bAnalysisLoading = false;
  bool m_bStarted = false;
};

}  // namespace mw
