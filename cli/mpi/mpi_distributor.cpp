#include "cli/mpi/mpi_distributor.h"

#include <mpi.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <atomic>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "engine/prepared_run.h"

namespace mw::cli {
namespace {

// Messages between rank 0 and the others.
enum : int {
  kTagReady = 1,   // other -> 0: uint32 threads of the process, first request
  kTagWork = 2,    // 0 -> other: uint64 first item, uint64 item count
  kTagDone = 3,    // 0 -> other: no more work (empty)
  kTagResult = 4,  // other -> 0: EncodeChunk bytes; also the next request
  kTagError = 5,   // other -> 0: the text of an evaluation's failure
};

// How long a waiting process sleeps between looks at its messages: a
// blocking receive would spin a core of the machine the whole time.
constexpr auto kPollPause = std::chrono::milliseconds(1);

void Check(int nResult, const char* pszWhat) {
  if (nResult == MPI_SUCCESS) return;
  char szText[MPI_MAX_ERROR_STRING];
  int nLength = 0;
  MPI_Error_string(nResult, szText, &nLength);
  throw std::runtime_error(std::string("MPI ") + pszWhat + " failed: " + std::string(szText, static_cast<size_t>(nLength)));
}

void SendBytes(const std::string& strBytes, int nTo, int nTag) {
  if (strBytes.size() > static_cast<size_t>(INT_MAX)) {
    throw std::length_error("a chunk of outcomes exceeds the size of one message");
  }
  Check(MPI_Send(strBytes.data(), static_cast<int>(strBytes.size()), MPI_BYTE, nTo, nTag, MPI_COMM_WORLD), "send");
}

std::string ReceiveBytes(const MPI_Status& probed) {
  int nCount = 0;
  Check(MPI_Get_count(&probed, MPI_BYTE, &nCount), "message size");
  std::string strBytes(static_cast<size_t>(nCount), '\0');
  Check(MPI_Recv(strBytes.data(), nCount, MPI_BYTE, probed.MPI_SOURCE, probed.MPI_TAG, MPI_COMM_WORLD,
                 MPI_STATUS_IGNORE),
        "receive");
  return strBytes;
}

// Waits for a message (any source with nSource = MPI_ANY_SOURCE), looking
// at the stop flag between looks; whileWaiting runs between looks too.
MPI_Status WaitForMessage(int nSource, const CRunControl& control, const std::function<void()>& whileWaiting = {}) {
  for (;;) {
    int nFlag = 0;
    MPI_Status status;
    Check(MPI_Iprobe(nSource, MPI_ANY_TAG, MPI_COMM_WORLD, &nFlag, &status), "probe");
    if (nFlag != 0) return status;
    if (control.StopRequested()) throw CUserCancel();
    if (whileWaiting) whileWaiting();
    std::this_thread::sleep_for(kPollPause);
  }
}

void EvaluateChunk(CBatchPlan& plan, uint64_t nFirst, uint64_t nCount, unsigned nThreads, CRunControl& control,
                   std::vector<SSetOutcome>* pOutcomes) {
  CNullEngineHost quiet;
  evaluateItems(
      nCount, nThreads,
      [&](uint64_t k, const SlotObserver& onSlot) {
        SSetOutcome outcome = plan.Evaluate(nFirst + k, onSlot);
        if (pOutcomes) {
          (*pOutcomes)[k] = std::move(outcome);
        } else {
          plan.Store(nFirst + k, std::move(outcome));
        }
      },
      quiet, control);
}

}  // namespace

std::string EncodeChunk(uint64_t nFirst, const std::vector<SSetOutcome>& aOutcomes) {
  std::string strBytes;
  const uint64_t aHeader[2] = {nFirst, aOutcomes.size()};
  strBytes.append(reinterpret_cast<const char*>(aHeader), sizeof aHeader);
  for (const SSetOutcome& o : aOutcomes) AppendSetOutcome(strBytes, o);
  return strBytes;
}

std::vector<SSetOutcome> DecodeChunk(const std::string& strBytes, uint64_t& nFirst) {
  uint64_t aHeader[2];
  if (strBytes.size() < sizeof aHeader) throw std::runtime_error("a chunk of outcomes ends early");
  std::memcpy(aHeader, strBytes.data(), sizeof aHeader);
  nFirst = aHeader[0];
  size_t nPos = sizeof aHeader;
  std::vector<SSetOutcome> aOutcomes;
  for (uint64_t k = 0; k < aHeader[1]; ++k) aOutcomes.push_back(ReadSetOutcome(strBytes, nPos));
  if (nPos != strBytes.size()) throw std::runtime_error("a chunk of outcomes has bytes left over");
  return aOutcomes;
}

CMpiDistributor::CMpiDistributor() {
  MPI_Comm_rank(MPI_COMM_WORLD, &m_nRank);
  MPI_Comm_size(MPI_COMM_WORLD, &m_nSize);
}

bool CMpiDistributor::AllLoaded(bool bLoaded) {
  int nMine = bLoaded ? 1 : 0;
  int nAll = 0;
  Check(MPI_Allreduce(&nMine, &nAll, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD), "agreement");
  return nAll == 1;
}

void CMpiDistributor::ShareDecisions(std::vector<uint8_t>& aGoOn) {
  if (aGoOn.empty()) return;
  Check(MPI_Bcast(aGoOn.data(), static_cast<int>(aGoOn.size()), MPI_UINT8_T, 0, MPI_COMM_WORLD), "broadcast");
}

void CMpiDistributor::Evaluate(CBatchPlan& plan, unsigned nThreads, CRunControl& control, IEngineHost&) {
  if (IsLeader()) {
    Lead(plan, nThreads, control);
  } else {
    Follow(plan, nThreads, control);
  }
}

void CMpiDistributor::Lead(CBatchPlan& plan, unsigned nThreads, CRunControl& control) {
  const uint64_t nItems = plan.ItemCount();
  std::mutex mutex;
  uint64_t nNext = 0;
  std::atomic<uint64_t> nDone{0};
  // A chunk keeps a process's threads busy twice over, and is smaller
  // towards the end so that the last items spread over the processes.
  auto take = [&](unsigned nThreadsThere, uint64_t& nFirst) -> uint64_t {
    std::lock_guard lock(mutex);
    const uint64_t nLeft = nItems - nNext;
    const uint64_t nFair = (nLeft + static_cast<uint64_t>(m_nSize) - 1) / static_cast<uint64_t>(m_nSize);
    const uint64_t nCount = std::min<uint64_t>({nLeft, 2ull * std::max(1u, nThreadsThere), std::max<uint64_t>(1, nFair)});
    nFirst = nNext;
    nNext += nCount;
    return nCount;
  };

  // Rank 0's own share, on a thread of its own: this thread stays free for
  // the messages.
  std::exception_ptr pLocalError;
  std::atomic<bool> bLocalEnded{false};
  std::thread local([&] {
    try {
      for (;;) {
        uint64_t nFirst = 0;
        const uint64_t nCount = take(nThreads, nFirst);
        if (nCount == 0) break;
        EvaluateChunk(plan, nFirst, nCount, nThreads, control, nullptr);
        nDone += nCount;
      }
    } catch (...) {
      pLocalError = std::current_exception();
      control.RequestStop();
    }
    bLocalEnded = true;
  });

  int nShown = -1;
  auto showProgress = [&] {
    const uint64_t n = nDone.load();
    const int nPercent = nItems == 0 ? 100 : static_cast<int>(100 * n / nItems);
    if (nPercent == nShown) return;
    nShown = nPercent;
    control.SetProgress(nPercent);
    std::fprintf(stderr, "meshwright-mpi: %llu of %llu candidate sets done (%d%%)\n",
                 static_cast<unsigned long long>(n), static_cast<unsigned long long>(nItems), nPercent);
    std::fflush(stderr);
  };

  std::vector<unsigned> aThreadsOf(static_cast<size_t>(m_nSize), 1);
  int nWorking = m_nSize - 1;
  std::exception_ptr pError;
  try {
    showProgress();
    auto sendWork = [&](int nTo) {
      uint64_t nFirst = 0;
      const uint64_t nCount = take(aThreadsOf[static_cast<size_t>(nTo)], nFirst);
      if (nCount == 0) {
        Check(MPI_Send(nullptr, 0, MPI_BYTE, nTo, kTagDone, MPI_COMM_WORLD), "send");
        --nWorking;
        return;
      }
      const uint64_t aWork[2] = {nFirst, nCount};
      Check(MPI_Send(aWork, 2, MPI_UINT64_T, nTo, kTagWork, MPI_COMM_WORLD), "send");
    };
    while (nWorking > 0) {
      const MPI_Status status = WaitForMessage(MPI_ANY_SOURCE, control, showProgress);
      const int nFrom = status.MPI_SOURCE;
      if (status.MPI_TAG == kTagReady) {
        uint32_t nThere = 1;
        Check(MPI_Recv(&nThere, 1, MPI_UINT32_T, nFrom, kTagReady, MPI_COMM_WORLD, MPI_STATUS_IGNORE), "receive");
        aThreadsOf[static_cast<size_t>(nFrom)] = std::max(1u, nThere);
        sendWork(nFrom);
      } else if (status.MPI_TAG == kTagResult) {
        uint64_t nFirst = 0;
        std::vector<SSetOutcome> aOutcomes = DecodeChunk(ReceiveBytes(status), nFirst);
        if (nFirst + aOutcomes.size() > nItems) throw std::runtime_error("process " + std::to_string(nFrom) + " sent outcomes of items it was not given");
        for (size_t k = 0; k < aOutcomes.size(); ++k) plan.Store(nFirst + k, std::move(aOutcomes[k]));
        nDone += aOutcomes.size();
        sendWork(nFrom);
      } else if (status.MPI_TAG == kTagError) {
        throw std::runtime_error("process " + std::to_string(nFrom) + ": " + ReceiveBytes(status));
      } else {
        throw std::runtime_error("process " + std::to_string(nFrom) + " sent an unknown message");
      }
    }
    while (!bLocalEnded.load()) {
      showProgress();
      std::this_thread::sleep_for(kPollPause);
    }
    local.join();
    showProgress();
  } catch (...) {
    pError = std::current_exception();
    control.RequestStop();
    if (local.joinable()) local.join();
  }
  // A failure stops the other side, which then ends with CUserCancel: the
  // failure is what is reported.
  auto isCancel = [](const std::exception_ptr& p) {
    try {
      std::rethrow_exception(p);
    } catch (const CUserCancel&) {
      return true;
    } catch (...) {
      return false;
    }
  };
  for (const std::exception_ptr& p : {pLocalError, pError}) {
    if (p && !isCancel(p)) std::rethrow_exception(p);
  }
  if (pError) std::rethrow_exception(pError);
  if (pLocalError) std::rethrow_exception(pLocalError);
}

void CMpiDistributor::Follow(CBatchPlan& plan, unsigned nThreads, CRunControl& control) {
  const uint32_t nMine = nThreads;
  Check(MPI_Send(&nMine, 1, MPI_UINT32_T, 0, kTagReady, MPI_COMM_WORLD), "send");
  for (;;) {
    const MPI_Status status = WaitForMessage(0, control);
    if (status.MPI_TAG == kTagDone) {
      Check(MPI_Recv(nullptr, 0, MPI_BYTE, 0, kTagDone, MPI_COMM_WORLD, MPI_STATUS_IGNORE), "receive");
      return;
    }
    uint64_t aWork[2] = {0, 0};
    Check(MPI_Recv(aWork, 2, MPI_UINT64_T, 0, kTagWork, MPI_COMM_WORLD, MPI_STATUS_IGNORE), "receive");
    std::vector<SSetOutcome> aOutcomes(aWork[1]);
    try {
      EvaluateChunk(plan, aWork[0], aWork[1], nThreads, control, &aOutcomes);
    } catch (const CUserCancel&) {
      throw;
    } catch (const std::exception& e) {
      SendBytes(e.what(), 0, kTagError);
      throw;
    }
    SendBytes(EncodeChunk(aWork[0], aOutcomes), 0, kTagResult);
  }
}

}  // namespace mw::cli
