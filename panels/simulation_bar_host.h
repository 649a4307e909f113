#pragma once
// What the simulation panel reaches outside itself.
#include <cstddef>
#include <optional>
#include <string>

#include "panels/simulation_rows.h"

namespace mw {

class CNetwork;
class IRunOutput;

// What the panel needs of the document, the run driver and the main window.
// Every call comes on the user-interface thread.
class ISimulationBarHost : public IResultMap {
 public:
  // The document's current network; nullptr when there is none.
  virtual CNetwork* CurrentNetwork() = 0;
  virtual bool IsSimulationRunning() const = 0;
  // The Start command: a run of the current network, whose result comes
  // back through the panel's HandOverResults.
  virtual void StartSimulation() = 0;
  // The Cancel command: asks the running engine to stop.
  virtual void CancelSimulation() = 0;
  // The output pane's report, or nullptr without an output pane.
  virtual IRunOutput* Output() = 0;
  // The save dialog for a results file, proposing strProposed; nullopt when
  // the planner cancels.
  virtual std::optional<std::string> PromptResultsFileName(const std::string& strProposed) = 0;
  // The folder proposed for results files (with a trailing separator).
  virtual std::string DataFolder() = 0;
  virtual void ShowMessage(const std::string& strText) = 0;
};

}  // namespace mw
