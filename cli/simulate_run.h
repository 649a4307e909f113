#pragma once
// The simulate command apart from who evaluates its candidate sets, so that
// meshwright-cli (one process, one pool) and meshwright-mpi (the processes
// of a cluster) run the same command with the same output.
#include <cstdint>
#include <string>
#include <vector>

#include "cli/command.h"
#include "engine/prepared_run.h"
#include "engine/run_control.h"
#include "engine/simulation.h"
#include "runs/batch_plan.h"

namespace mw::cli {

// Who evaluates the work items of a simulate command, and how its processes
// agree. Every process of a run makes the same calls in the same order.
class ISetDistributor {
 public:
  virtual ~ISetDistributor() = default;
  // Whether this process talks to the planner and writes the output (the
  // only process, or rank 0 of a cluster).
  virtual bool IsLeader() const = 0;
  // Whether every process has read the projects; bLoaded is this one's.
  virtual bool AllLoaded(bool bLoaded) = 0;
  // The pre-check decisions (1: go on) of the leader, one per network, made
  // the same on every process; filled on the leader when called.
  virtual void ShareDecisions(std::vector<uint8_t>& aGoOn) = 0;
  // Evaluates every item of the plan with nThreads threads per process. On
  // the leader every outcome of the plan is stored when it returns. Throws
  // CUserCancel when control is stopped and the evaluation's error when an
  // item fails. host gets the leader's progress.
  virtual void Evaluate(CBatchPlan& plan, unsigned nThreads, CRunControl& control,
                        IEngineHost& host) = 0;
  // Where the prepared runs keep their large tables (nullptr: each process
  // its own); every process of the run gets the same kind.
  virtual IRunTables* Tables() { return nullptr; }
  // Whether SIGTERM stops the run like Ctrl+C (a cluster's scheduler ends
  // a job by it); else it keeps its default action.
  virtual bool StopsOnTerminate() const { return false; }
  // What the leader says when the run was stopped by a signal.
  virtual std::string StopText() const { return "cancelled"; }
};

// The simulate command's table entry (options and operands).
const Command& SimulateCommand();
// Runs the simulate command. strWho names the program in messages.
int RunSimulateWith(const ParsedArgs& args, ISetDistributor& distributor,
                    const std::string& strWho);

// Exit status of a run stopped by Ctrl+C or SIGTERM: 128 + SIGINT, as
// shells report it.
inline constexpr int kExitInterrupted = 130;

}  // namespace mw::cli
