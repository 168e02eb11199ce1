#include "lab/running/stop_signals.hpp"

#include <signal.h>
#include <time.h>

#include <array>
#include <cstdint>

namespace gep::lab {
namespace {

constexpr std::array kStopSignals{SIGINT, SIGTERM, SIGHUP};
// A second signal this soon after the first is the same request delivered
// twice: `timeout` signals the sweep and then its whole process group.
constexpr std::int64_t kSameRequestNanoseconds = 1'000'000'000;

// A signal handler can reach nothing but statics; these are the only ones.
std::atomic<int> received{0};
std::atomic<std::int64_t> receivedAt{0};
std::array<struct sigaction, kStopSignals.size()> previous{};

std::int64_t Now() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);  // safe in a signal handler
  return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

void Note(int signal) {
  int none = 0;
  if (received.compare_exchange_strong(none, signal)) {
    receivedAt = Now();
    return;
  }
  // A later one is the impatient user's: the usual immediate end.
  if (Now() - receivedAt.load() < kSameRequestNanoseconds) return;
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

}  // namespace

StopSignals::StopSignals() {
  received = 0;
  struct sigaction action {};
  action.sa_handler = Note;
  sigemptyset(&action.sa_mask);
  for (const int signal : kStopSignals) sigaddset(&action.sa_mask, signal);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
    // A signal ignored when the sweep started (nohup, a shell's background
    // job) stays ignored; putting back the old disposition then changes nothing.
    sigaction(kStopSignals[i], nullptr, &previous[i]);
    if (previous[i].sa_handler != SIG_IGN) sigaction(kStopSignals[i], &action, nullptr);
  }
}

StopSignals::~StopSignals() {
  // A stopped sweep still has to end, which takes a while when it freed much:
  // the same request delivered again meanwhile must not cut that short with a
  // death by signal, so the handler stays until the program exits.
  if (received.load() != 0) return;
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) sigaction(kStopSignals[i], &previous[i], nullptr);
}

const std::atomic<int>& StopSignals::Received() const { return received; }

}  // namespace gep::lab
