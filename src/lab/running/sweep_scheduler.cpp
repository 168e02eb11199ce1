#include "lab/running/sweep_scheduler.hpp"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "lab/common/lab_error.hpp"

namespace gep::lab {
namespace {

constexpr std::uint64_t kAheadPerJob = 8;
// How soon a stop request is noticed, and how often progress is reported.
constexpr auto kWakeInterval = std::chrono::milliseconds(100);

struct SharedState {
  std::mutex mutex;
  std::condition_variable changed;
  std::uint64_t nextToTake = 0;
  std::uint64_t nextToEmit = 0;
  std::map<std::uint64_t, std::string> finished;  // results waiting for their turn
  std::exception_ptr failure;
  bool failed = false;    // drop everything and end
  bool draining = false;  // take nothing new, finish what was taken
  unsigned working = 0;   // workers not yet ended
};

void Fail(SharedState& s) {
  std::lock_guard guard(s.mutex);
  if (!s.failure) s.failure = std::current_exception();
  s.failed = true;
}

void Work(SharedState& s, std::uint64_t count, std::uint64_t ahead, const ExecuteItem& execute,
          const std::atomic<int>* stop) {
  // Anything thrown here, running out of memory included, must reach the
  // calling thread: an exception leaving a thread ends the process.
  try {
    for (;;) {
      std::unique_lock lock(s.mutex);
      s.changed.wait(
          lock, [&] { return s.failed || s.draining || s.nextToTake >= count || s.nextToTake < s.nextToEmit + ahead; });
      // A stop is seen here too, before anything new is taken: the calling
      // thread may be busy writing records while this one runs ahead.
      if (stop != nullptr && stop->load() != 0) s.draining = true;
      if (s.failed || s.draining || s.nextToTake >= count) break;
      const std::uint64_t index = s.nextToTake++;
      lock.unlock();
      std::string result = execute(index);
      lock.lock();
      s.finished.emplace(index, std::move(result));
      s.changed.notify_all();
    }
  } catch (...) {
    Fail(s);
  }
  {
    std::lock_guard guard(s.mutex);
    --s.working;
  }
  s.changed.notify_all();
}

}  // namespace

unsigned DefaultJobs() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) return std::max(1, CPU_COUNT(&allowed));
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : cores;
}

std::uint64_t RunInOrder(std::uint64_t count, unsigned jobs, const ExecuteItem& execute, const EmitResult& emit,
                         const ReportDone& report, const std::atomic<int>* stop) {
  const unsigned workers = static_cast<unsigned>(std::min<std::uint64_t>(std::max(jobs, 1u), count));
  SharedState s;
  std::vector<std::thread> threads;
  const auto stopAndJoin = [&] {
    {
      std::lock_guard guard(s.mutex);
      s.failed = true;
    }
    s.changed.notify_all();
    for (std::thread& t : threads) t.join();
  };
  try {
    threads.reserve(workers);
    for (unsigned i = 0; i < workers; ++i) {
      {
        std::lock_guard guard(s.mutex);
        ++s.working;
      }
      try {
        threads.emplace_back(Work, std::ref(s), count, kAheadPerJob * workers, std::cref(execute), stop);
      } catch (...) {
        std::lock_guard guard(s.mutex);
        --s.working;
        throw;
      }
    }
  } catch (const std::system_error& error) {
    stopAndJoin();
    throw LabFailure("cannot start " + std::to_string(workers) +
                     (workers == 1 ? " worker thread: " : " worker threads: ") + error.what());
  } catch (...) {
    stopAndJoin();
    throw;
  }

  std::unique_lock lock(s.mutex);
  for (;;) {
    if (stop != nullptr && stop->load() != 0 && !s.draining) {
      s.draining = true;
      s.changed.notify_all();
    }
    while (!s.failed && !s.finished.empty() && s.finished.begin()->first == s.nextToEmit) {
      std::string result = std::move(s.finished.begin()->second);
      s.finished.erase(s.finished.begin());
      lock.unlock();
      bool emitted = false;
      try {
        emit(result);
        emitted = true;
      } catch (...) {
        Fail(s);
      }
      lock.lock();
      if (!emitted) break;
      ++s.nextToEmit;
      s.changed.notify_all();
    }
    if (s.failed || s.nextToEmit >= count) break;
    // Every taken execution has ended and been emitted: the work was cut short.
    if (s.draining && s.working == 0 && !s.finished.contains(s.nextToEmit)) break;
    const std::uint64_t done = s.nextToEmit;
    lock.unlock();
    if (report) report(done);
    lock.lock();
    s.changed.wait_for(lock, kWakeInterval,
                       [&] { return s.failed || s.finished.contains(s.nextToEmit) || (s.draining && s.working == 0); });
  }
  const std::uint64_t emitted = s.nextToEmit;
  lock.unlock();
  stopAndJoin();
  if (s.failure) std::rethrow_exception(s.failure);
  if (report) report(emitted);
  return emitted;
}

}  // namespace gep::lab
