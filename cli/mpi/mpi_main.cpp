// meshwright-mpi: the simulate command of meshwright-cli over the processes
// of an MPI job, started by mpirun or a cluster's scheduler:
//
//   mpirun -np R meshwright-mpi PROJECT.mwp... [the options of simulate]
//
// Every process reads the projects; the processes of one machine prepare
// each network once, in memory they share (node_tables.h); rank 0 takes
// the pre-check decisions, hands out the candidate sets and alone writes
// standard output, --json and --save-results, which are byte for byte those
// of meshwright-cli simulate with the same projects and options.
#include <mpi.h>

#include <cstdio>
#include <exception>
#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/mpi/mpi_distributor.h"
#include "cli/simulate_run.h"
#include "model/archive.h"
#include "runs/file_messages.h"
#include "shell/language_choice.h"
#include "text/string_store.h"

namespace mw::cli {

// The options every command shares are kept by command.cpp.
static GlobalOptions& g_globals = MutableGlobals();

namespace {

constexpr const char* kWho = "meshwright-mpi";

// Swallows what the other processes would write: only rank 0 speaks.
class CNullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
};

int Run(const std::vector<std::string>& args, CMpiDistributor& distributor) {
  const Command& command = SimulateCommand();
  ParsedArgs parsed;
  try {
    parsed = ParseCommandArgs(command, args);
    if (parsed.HelpAsked()) {
      if (distributor.IsLeader()) {
        std::cout << "usage: mpirun -np R " << kWho << " PROJECT.mwp... [options]\n\n";
        PrintCommandHelp(std::cout, command);
      }
      return kExitOk;
    }
    // The language of the environment, as meshwright-cli chooses it, unless
    // --lang says otherwise.
    g_globals.strLang = LanguageFromEnvironment();
    if (parsed.Value("--lang")) g_globals.strLang = *parsed.Value("--lang");
    StringStore().SetLanguage(g_globals.strLang);
    return RunSimulateWith(parsed, distributor, kWho);
  } catch (const UsageError& e) {
    std::cerr << kWho << ": " << e.what() << "\nusage: mpirun -np R " << kWho << " "
              << command.usage.substr(command.usage.find(' ') + 1) << "\n";
    return kExitUsage;
  } catch (const CArchiveException& e) {
    std::cerr << kWho << ": " << ProjectFileErrorText(e.m_strPath, e) << "\n";
    return kExitFileError;
  } catch (const std::exception& e) {
    std::cerr << kWho << ": " << e.what() << "\n";
    return kExitFileError;
  }
}

}  // namespace
}  // namespace mw::cli

int main(int argc, char** argv) {
  int nProvided = 0;
  if (MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &nProvided) != MPI_SUCCESS) {
    std::fprintf(stderr, "meshwright-mpi: MPI could not be started\n");
    return 1;
  }
  // Errors come back as results, so that rank 0 can say what failed before
  // the job ends.
  MPI_Comm_set_errhandler(MPI_COMM_WORLD, MPI_ERRORS_RETURN);
  int nStatus = mw::cli::kExitOk;
  {
    mw::cli::CMpiDistributor distributor;
    // Lives to the end of the program: the standard streams are flushed at
    // exit, through this buffer on the other processes.
    static mw::cli::CNullBuffer quiet;
    if (!distributor.IsLeader()) {
      std::cout.rdbuf(&quiet);
      std::cerr.rdbuf(&quiet);
    }
    nStatus = mw::cli::Run(std::vector<std::string>(argv + 1, argv + argc), distributor);
    std::cout.flush();
    if (nStatus != mw::cli::kExitOk) {
      // The other processes may still work or wait for rank 0: the run ends
      // for all of them, with this status.
      std::fflush(nullptr);
      MPI_Abort(MPI_COMM_WORLD, nStatus);
    }
  }
  MPI_Finalize();
  return nStatus;
}
