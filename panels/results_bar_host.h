#pragma once
// What the network analysis panel reaches outside itself: the map views it
// draws on and its host (the project document, the maps and the frame).
#include <memory>
#include <optional>
#include <string>

#include "map/draw_links.h"

namespace mw {

class CNetwork;
class COutputGroups;

// A map view as the panel draws on it. The calls (busy, idle, a drawing)
// reach the view as queued calls on its thread: they take effect once the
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

}  // namespace mw
