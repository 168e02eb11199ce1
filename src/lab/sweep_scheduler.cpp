/*
 * Runs execute on every seed of a range on worker threads while emitting results strictly in index
 * order on the calling thread. Workers claim indices from nextToTake under one mutex, but never
 * more than ahead past nextToEmit, which bounds the finished map. The caller waits for the next
 * index, emits it unlocked and reports progress about every interval. The first exception from
 * either side is kept and sets stopping. All threads are joined before it is rethrown.
 */
#include "lab/sweep_scheduler.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "lab/lab_error.hpp"

namespace gep::lab {
namespace {

// Multiplied by the worker count: with 4 workers, at most 32 indices run ahead of the next one
// emitted.
constexpr std::uint64_t kAheadPerJob = 8;
constexpr auto kReportInterval = std::chrono::milliseconds(500);

struct SharedState {
  std::mutex mutex;
  std::condition_variable changed;
  std::uint64_t nextToTake = 0;
  std::uint64_t nextToEmit = 0;
  std::map<std::uint64_t, std::string> finished;  // results waiting for their turn
  std::exception_ptr failure;
  bool stopping = false;
};

void Work(SharedState& s, SeedRange range, std::uint64_t ahead, const ExecuteSeed& execute) {
  const std::uint64_t count = range.Count();
  for (;;) {
    std::unique_lock lock(s.mutex);
    s.changed.wait(lock, [&] { return s.stopping || s.nextToTake >= count || s.nextToTake < s.nextToEmit + ahead; });
    if (s.stopping || s.nextToTake >= count) return;
    const std::uint64_t index = s.nextToTake++;
    // Unlocked while executing, so other workers can claim indices and the caller can emit.
    lock.unlock();
    std::string result;
    try {
      result = execute(range.At(index));
    } catch (...) {
      lock.lock();
      if (!s.failure) s.failure = std::current_exception();
      s.stopping = true;
      s.changed.notify_all();
      return;
    }
    lock.lock();
    s.finished.emplace(index, std::move(result));
    s.changed.notify_all();
  }
}

}  // namespace

unsigned DefaultJobs() {
  const unsigned cores = std::thread::hardware_concurrency();
  // hardware_concurrency may report 0 when it cannot tell.
  return cores == 0 ? 1 : cores;
}

void RunInSeedOrder(SeedRange range, unsigned jobs, const ExecuteSeed& execute, const EmitResult& emit,
                    const ReportDone& report) {
  const std::uint64_t count = range.Count();
  // Clamped to at least one worker and at most one per seed: jobs 16 with count 3 gives 3 workers.
  // Count 0 gives none, and the emit loop never runs.
  const unsigned workers = static_cast<unsigned>(std::min<std::uint64_t>(std::max(jobs, 1u), count));
  SharedState s;
  std::vector<std::thread> threads;
  threads.reserve(workers);
  const auto stopAndJoin = [&] {
    {
      std::lock_guard guard(s.mutex);
      s.stopping = true;
    }
    s.changed.notify_all();
    for (std::thread& t : threads) t.join();
  };
  try {
    for (unsigned i = 0; i < workers; ++i)
      threads.emplace_back(Work, std::ref(s), range, kAheadPerJob * workers, std::cref(execute));
  } catch (const std::system_error& error) {
    // Joins the threads already started; destroying a joinable std::thread would terminate the
    // process.
    stopAndJoin();
    throw LabError("cannot start " + std::to_string(workers) + " worker threads: " + error.what());
  }

  std::unique_lock lock(s.mutex);
  while (s.nextToEmit < count && !s.stopping) {
    // The timeout lets report run on schedule even when nothing new has finished.
    s.changed.wait_for(lock, kReportInterval,
                       [&] { return s.stopping || s.finished.contains(s.nextToEmit); });
    while (!s.stopping && !s.finished.empty() && s.finished.begin()->first == s.nextToEmit) {
      std::string result = std::move(s.finished.begin()->second);
      s.finished.erase(s.finished.begin());
      lock.unlock();
      try {
        emit(result);
      } catch (...) {
        lock.lock();
        if (!s.failure) s.failure = std::current_exception();
        s.stopping = true;
        break;
      }
      lock.lock();
      // Advancing nextToEmit widens the window for workers blocked in the wait.
      ++s.nextToEmit;
      s.changed.notify_all();
    }
    if (s.stopping) break;
    const std::uint64_t done = s.nextToEmit;
    lock.unlock();
    if (report) report(done);
    lock.lock();
  }
  lock.unlock();
  // Sets stopping so any worker still waiting exits; after a full run the workers have already
  // left.
  stopAndJoin();
  if (s.failure) std::rethrow_exception(s.failure);
}

}  // namespace gep::lab
