#include "cli/mpi/mpi_distributor.h"

#include <mpi.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

#include "cli/mpi/mpi_calls.h"
#include "engine/math_library.h"
#include "engine/prepared_run.h"

namespace mw::cli {
namespace {

// Messages between rank 0 and the others.
enum : int {
  kTagReady = 1,   // other -> 0: uint32 threads of the process, the first request
  kTagWork = 2,    // 0 -> other: uint64 first item, uint64 item count (0: no more)
  kTagResult = 4,  // other -> 0: uint8 wants more, then EncodeChunk bytes
  kTagError = 5,   // other -> 0: the text of an evaluation's failure
};

void SendBytes(const std::string& strBytes, int nTo, int nTag) {
  if (strBytes.size() > static_cast<size_t>(INT_MAX)) {
    throw std::length_error("a chunk of outcomes exceeds the size of one message");
  }
  CheckMpi(MPI_Send(strBytes.data(), static_cast<int>(strBytes.size()), MPI_BYTE, nTo, nTag,
                    MPI_COMM_WORLD),
           "send");
}

std::string ReceiveBytes(const MPI_Status& probed) {
  int nCount = 0;
  CheckMpi(MPI_Get_count(&probed, MPI_BYTE, &nCount), "message size");
  std::string strBytes(static_cast<size_t>(nCount), '\0');
  CheckMpi(MPI_Recv(strBytes.data(), nCount, MPI_BYTE, probed.MPI_SOURCE, probed.MPI_TAG,
                    MPI_COMM_WORLD, MPI_STATUS_IGNORE),
           "receive");
  return strBytes;
}

// A message from nSource (MPI_ANY_SOURCE: anyone) if one has arrived.
std::optional<MPI_Status> Probe(int nSource) {
  int nFlag = 0;
  MPI_Status status;
  CheckMpi(MPI_Iprobe(nSource, MPI_ANY_TAG, MPI_COMM_WORLD, &nFlag, &status), "probe");
  if (nFlag == 0) return std::nullopt;
  return status;
}

}  // namespace

// A pool of threads of this process that take items one at a time from a
// source, with no barrier between them: a thread that finishes a set takes
// the next at once. Outcomes are kept until the owner collects them.
class CItemPool {
 public:
  // take() gives the next item, or nullopt when there is none for now; it
  // is called under the pool's lock. Without it the items come from Add.
  CItemPool(CBatchPlan& plan, unsigned nThreads, CRunControl& control,
            std::function<std::optional<uint64_t>()> take = {})
      : m_plan(plan), m_control(control), m_take(std::move(take)) {
    if (!m_take) {
      m_take = [this]() -> std::optional<uint64_t> {
        if (m_queue.empty()) return std::nullopt;
        const uint64_t n = m_queue.front();
        m_queue.pop_front();
        return n;
      };
    }
    for (unsigned t = 0; t < std::max(1u, nThreads); ++t)
      m_aThreads.emplace_back([this] { Work(); });
  }
  ~CItemPool() {
    Finish();
    for (auto& thread : m_aThreads) thread.join();
  }
  // Items nFirst ... nFirst + nCount - 1 for the threads (without take()).
  void Add(uint64_t nFirst, uint64_t nCount) {
    {
      std::lock_guard lock(m_mutex);
      for (uint64_t k = 0; k < nCount; ++k) m_queue.push_back(nFirst + k);
    }
    m_cv.notify_all();
  }
  // Items added and not yet taken.
  size_t Queued() const {
    std::lock_guard lock(m_mutex);
    return m_queue.size();
  }
  // No further item will come: the threads end when take() runs dry
  // (until then they wait for one).
  void Finish() {
    {
      std::lock_guard lock(m_mutex);
      m_bFinal = true;
    }
    m_cv.notify_all();
  }
  // The outcomes finished since the last call.
  std::vector<std::pair<uint64_t, SSetOutcome>> Collect() {
    std::lock_guard lock(m_mutex);
    return std::exchange(m_aDone, {});
  }
  // Items taken and not yet finished.
  unsigned Busy() const {
    std::lock_guard lock(m_mutex);
    return m_nBusy;
  }
  bool Ended() const {
    std::lock_guard lock(m_mutex);
    return m_nEnded == m_aThreads.size();
  }
  // Thread-seconds spent evaluating, and the items evaluated.
  double BusySeconds() const {
    std::lock_guard lock(m_mutex);
    return m_dBusySeconds;
  }
  uint64_t Evaluated() const {
    std::lock_guard lock(m_mutex);
    return m_nEvaluated;
  }
  // The first failure of an item, if any.
  std::exception_ptr Error() const {
    std::lock_guard lock(m_mutex);
    return m_pError;
  }

 private:
  void Work() {
    // The sets run side by side on the threads; the math library must not
    // start threads of its own inside each (the setting is per thread in
    // some libraries).
    useSingleThreadedMathLibrary();
    const CScopedRunControl scope(m_control);
    for (;;) {
      std::optional<uint64_t> item;
      {
        std::unique_lock lock(m_mutex);
        for (;;) {
          if (m_pError || m_control.StopRequested()) break;
          item = m_take();
          if (item || m_bFinal) break;
          m_cv.wait_for(lock, std::chrono::milliseconds(50));
        }
        if (!item) {
          ++m_nEnded;
          return;
        }
        ++m_nBusy;
      }
      try {
        const auto tStart = std::chrono::steady_clock::now();
        SSetOutcome outcome = m_plan.Evaluate(*item);
        const std::chrono::duration<double> busy = std::chrono::steady_clock::now() - tStart;
        std::lock_guard lock(m_mutex);
        m_aDone.emplace_back(*item, std::move(outcome));
        --m_nBusy;
        m_dBusySeconds += busy.count();
        ++m_nEvaluated;
      } catch (...) {
        std::lock_guard lock(m_mutex);
        if (!m_pError) m_pError = std::current_exception();
        --m_nBusy;
      }
    }
  }

  CBatchPlan& m_plan;
  CRunControl& m_control;
  std::function<std::optional<uint64_t>()> m_take;  // called under m_mutex
  std::deque<uint64_t> m_queue;
  mutable std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_bFinal = false;
  unsigned m_nBusy = 0;
  size_t m_nEnded = 0;
  double m_dBusySeconds = 0.0;
  uint64_t m_nEvaluated = 0;
  std::exception_ptr m_pError;
  std::vector<std::pair<uint64_t, SSetOutcome>> m_aDone;
  std::vector<std::thread> m_aThreads;
};

namespace {

bool IsCancel(const std::exception_ptr& p) {
  try {
    std::rethrow_exception(p);
  } catch (const CUserCancel&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

std::string EncodeChunk(const std::vector<std::pair<uint64_t, SSetOutcome>>& aOutcomes) {
  std::string strBytes;
  const uint64_t nCount = aOutcomes.size();
  strBytes.append(reinterpret_cast<const char*>(&nCount), sizeof nCount);
  for (const auto& [nItem, outcome] : aOutcomes) {
    strBytes.append(reinterpret_cast<const char*>(&nItem), sizeof nItem);
    AppendSetOutcome(strBytes, outcome);
  }
  return strBytes;
}

std::vector<std::pair<uint64_t, SSetOutcome>> DecodeChunk(const std::string& strBytes,
                                                          size_t nPos) {
  auto readCount = [&]() {
    uint64_t n = 0;
    if (nPos > strBytes.size() || strBytes.size() - nPos < sizeof n) {
      throw std::runtime_error("a chunk of outcomes ends early");
    }
    std::memcpy(&n, strBytes.data() + nPos, sizeof n);
    nPos += sizeof n;
    return n;
  };
  const uint64_t nCount = readCount();
  std::vector<std::pair<uint64_t, SSetOutcome>> aOutcomes;
  for (uint64_t k = 0; k < nCount; ++k) {
    const uint64_t nItem = readCount();
    aOutcomes.emplace_back(nItem, ReadSetOutcome(strBytes, nPos));
  }
  if (nPos != strBytes.size()) throw std::runtime_error("a chunk of outcomes has bytes left over");
  return aOutcomes;
}

CMpiDistributor::CMpiDistributor() : m_tStart(Clock::now()) {
  MPI_Comm_rank(MPI_COMM_WORLD, &m_nRank);
  MPI_Comm_size(MPI_COMM_WORLD, &m_nSize);
  // The same choice on every process: rank 0's environment decides.
  const char* pszPrepare = std::getenv("MW_MPI_PREPARE");
  int nShared = pszPrepare != nullptr && std::string(pszPrepare) == "each" ? 0 : 1;
  CheckMpi(MPI_Bcast(&nShared, 1, MPI_INT, 0, MPI_COMM_WORLD), "broadcast");
  if (nShared != 0) m_pTables = std::make_unique<CNodeTables>();
}

bool CMpiDistributor::AllLoaded(bool bLoaded) {
  m_tLoaded = Clock::now();
  int nMine = bLoaded ? 1 : 0;
  int nAll = 0;
  CheckMpi(MPI_Allreduce(&nMine, &nAll, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD), "agreement");
  return nAll == 1;
}

void CMpiDistributor::ShareDecisions(std::vector<uint8_t>& aGoOn) {
  m_tMetrics = Clock::now();
  if (aGoOn.empty()) return;
  // The others wait here while rank 0 runs the pre-check (seconds for a
  // large network), so without spinning.
  MPI_Request request = MPI_REQUEST_NULL;
  CheckMpi(MPI_Ibcast(aGoOn.data(), static_cast<int>(aGoOn.size()), MPI_UINT8_T, 0, MPI_COMM_WORLD,
                      &request),
           "broadcast");
  WaitSleeping(request, "broadcast");
}

void CMpiDistributor::Evaluate(CBatchPlan& plan, unsigned nThreads, CRunControl& control,
                               IEngineHost&) {
  m_tRouted = Clock::now();
  if (IsLeader()) {
    Lead(plan, nThreads, control);
  } else {
    Follow(plan, nThreads, control);
  }
  m_tEvaluated = Clock::now();
  ReportPhases();
}

void CMpiDistributor::ReportPhases() {
  auto seconds = [](Clock::time_point tFrom, Clock::time_point tTo) {
    return std::chrono::duration<double>(tTo - tFrom).count();
  };
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  enum { kRead, kMetrics, kRouting, kSets, kBusy, kItems, kPeakMb, kFields };
  double aMine[kFields];
  aMine[kRead] = seconds(m_tStart, m_tLoaded);
  aMine[kMetrics] = seconds(m_tLoaded, m_tMetrics);
  aMine[kRouting] = seconds(m_tMetrics, m_tRouted);
  aMine[kSets] = seconds(m_tRouted, m_tEvaluated);
  aMine[kBusy] = m_dBusySeconds;
  aMine[kItems] = static_cast<double>(m_nEvaluated);
  aMine[kPeakMb] = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
  std::vector<double> aAll(IsLeader() ? static_cast<size_t>(kFields * m_nSize) : 0);
  MPI_Request request = MPI_REQUEST_NULL;
  CheckMpi(MPI_Igather(aMine, kFields, MPI_DOUBLE, aAll.data(), kFields, MPI_DOUBLE, 0,
                       MPI_COMM_WORLD, &request),
           "gather");
  WaitSleeping(request, "gather");
  if (!IsLeader() || std::getenv("MW_MPI_PHASES") == nullptr) return;
  for (int r = 0; r < m_nSize; ++r) {
    const double* p = aAll.data() + static_cast<ptrdiff_t>(r) * kFields;
    std::fprintf(stderr,
                 "meshwright-mpi: rank %d: read %.2f s, channel and metrics %.2f s, routing %.2f "
                 "s, sets %.2f s (%.0f sets, %.1f thread-s), peak memory %.0f MB\n",
                 r, p[kRead], p[kMetrics], p[kRouting], p[kSets], p[kItems], p[kBusy], p[kPeakMb]);
  }
  std::fflush(stderr);
}

void CMpiDistributor::Lead(CBatchPlan& plan, unsigned nThreads, CRunControl& control) {
  const uint64_t nItems = plan.ItemCount();
  // The items are handed out in order: to rank 0's own threads one at a
  // time, to the others in chunks of their thread count, so that each has
  // the next chunk before it runs out of work.
  std::mutex mutex;
  uint64_t nNext = 0;
  auto takeChunk = [&](uint64_t nWanted, uint64_t& nFirst) {
    std::lock_guard lock(mutex);
    const uint64_t nCount = std::min<uint64_t>(nWanted, nItems - nNext);
    nFirst = nNext;
    nNext += nCount;
    return nCount;
  };
  uint64_t nDone = 0;
  int nShown = -1;
  auto showProgress = [&] {
    const int nPercent = nItems == 0 ? 100 : static_cast<int>(100 * nDone / nItems);
    if (nPercent == nShown) return;
    nShown = nPercent;
    control.SetProgress(nPercent);
    std::fprintf(stderr, "meshwright-mpi: %llu of %llu candidate sets done (%d%%)\n",
                 static_cast<unsigned long long>(nDone), static_cast<unsigned long long>(nItems),
                 nPercent);
    std::fflush(stderr);
  };

  std::exception_ptr pError;
  {
    CItemPool local(plan, nThreads, control, [&]() -> std::optional<uint64_t> {
      uint64_t nFirst = 0;
      if (takeChunk(1, nFirst) == 0) return std::nullopt;
      return nFirst;
    });
    local.Finish();
    std::vector<unsigned> aThreadsOf(static_cast<size_t>(m_nSize), 1);
    int nWorking = m_nSize - 1;
    try {
      showProgress();
      auto sendWork = [&](int nTo) {
        uint64_t aWork[2] = {0, 0};
        aWork[1] = takeChunk(aThreadsOf[static_cast<size_t>(nTo)], aWork[0]);
        CheckMpi(MPI_Send(aWork, 2, MPI_UINT64_T, nTo, kTagWork, MPI_COMM_WORLD), "send");
      };
      while (nWorking > 0 || !local.Ended()) {
        for (auto& [nItem, outcome] : local.Collect()) {
          plan.Store(nItem, std::move(outcome));
          ++nDone;
        }
        if (const std::exception_ptr p = local.Error()) std::rethrow_exception(p);
        const std::optional<MPI_Status> status =
            nWorking > 0 ? Probe(MPI_ANY_SOURCE) : std::nullopt;
        if (!status) {
          if (control.StopRequested()) throw CUserCancel();
          showProgress();
          std::this_thread::sleep_for(kMpiPollPause);
          continue;
        }
        const int nFrom = status->MPI_SOURCE;
        if (status->MPI_TAG == kTagReady) {
          uint32_t nThere = 1;
          CheckMpi(MPI_Recv(&nThere, 1, MPI_UINT32_T, nFrom, kTagReady, MPI_COMM_WORLD,
                            MPI_STATUS_IGNORE),
                   "receive");
          aThreadsOf[static_cast<size_t>(nFrom)] = std::max(1u, nThere);
          sendWork(nFrom);
        } else if (status->MPI_TAG == kTagResult) {
          const std::string strBytes = ReceiveBytes(*status);
          if (strBytes.empty())
            throw std::runtime_error("process " + std::to_string(nFrom) + " sent an empty message");
          for (auto& [nItem, outcome] : DecodeChunk(strBytes, 1)) {
            if (nItem >= nItems) {
              throw std::runtime_error("process " + std::to_string(nFrom) +
                                       " sent the outcome of an unknown item");
            }
            plan.Store(nItem, std::move(outcome));
            ++nDone;
          }
          if (strBytes[0] != 0) {
            sendWork(nFrom);
          } else {
            --nWorking;  // its last outcomes
          }
        } else if (status->MPI_TAG == kTagError) {
          throw std::runtime_error("process " + std::to_string(nFrom) + ": " +
                                   ReceiveBytes(*status));
        } else {
          throw std::runtime_error("process " + std::to_string(nFrom) + " sent an unknown message");
        }
      }
      for (auto& [nItem, outcome] : local.Collect()) {
        plan.Store(nItem, std::move(outcome));
        ++nDone;
      }
      if (const std::exception_ptr p = local.Error()) std::rethrow_exception(p);
      showProgress();
      m_dBusySeconds = local.BusySeconds();
      m_nEvaluated = local.Evaluated();
    } catch (...) {
      pError = std::current_exception();
      control.RequestStop();
    }
    // The pool's threads end at their next cancellation point.
  }
  if (pError) std::rethrow_exception(pError);
  if (nDone != nItems) throw std::runtime_error("the outcomes of some candidate sets are missing");
}

void CMpiDistributor::Follow(CBatchPlan& plan, unsigned nThreads, CRunControl& control) {
  // Rank 0 sends the next chunk when fewer items than threads wait in the
  // pool, so that the threads never wait for it.
  CItemPool pool(plan, nThreads, control);
  try {
    FollowWith(pool, nThreads, control);
  } catch (...) {
    // The pool's threads end at their next cancellation point rather than
    // after the items they still hold.
    control.RequestStop();
    throw;
  }
}

void CMpiDistributor::FollowWith(CItemPool& pool, unsigned nThreads, CRunControl& control) {
  bool bAsked = true;  // the Ready message asks for the first chunk
  bool bNoMore = false;
  const uint32_t nMine = std::max(1u, nThreads);
  CheckMpi(MPI_Send(&nMine, 1, MPI_UINT32_T, 0, kTagReady, MPI_COMM_WORLD), "send");
  auto sendResults = [&](bool bWantMore) {
    std::string strBytes(1, bWantMore ? '\1' : '\0');
    strBytes += EncodeChunk(pool.Collect());
    SendBytes(strBytes, 0, kTagResult);
  };
  for (;;) {
    if (const std::exception_ptr p = pool.Error()) {
      if (!IsCancel(p)) {
        try {
          std::rethrow_exception(p);
        } catch (const std::exception& e) {
          SendBytes(e.what(), 0, kTagError);
        } catch (...) {
          SendBytes("an evaluation failed", 0, kTagError);
        }
      }
      std::rethrow_exception(p);
    }
    if (control.StopRequested()) throw CUserCancel();
    if (const std::optional<MPI_Status> status = Probe(0)) {
      uint64_t aWork[2] = {0, 0};
      CheckMpi(MPI_Recv(aWork, 2, MPI_UINT64_T, 0, kTagWork, MPI_COMM_WORLD, MPI_STATUS_IGNORE),
               "receive");
      bAsked = false;
      if (aWork[1] == 0) {
        bNoMore = true;
        pool.Finish();
      } else {
        pool.Add(aWork[0], aWork[1]);
      }
      continue;
    }
    if (bNoMore && pool.Ended()) {
      sendResults(false);
      m_dBusySeconds = pool.BusySeconds();
      m_nEvaluated = pool.Evaluated();
      return;
    }
    if (!bAsked && !bNoMore && pool.Queued() < nMine) {
      sendResults(true);
      bAsked = true;
      continue;
    }
    std::this_thread::sleep_for(kMpiPollPause);
  }
}

}  // namespace mw::cli
