#include "lab/running/stop_signals.hpp"

#include <signal.h>

#include <array>

namespace gep::lab {
namespace {

constexpr std::array kStopSignals{SIGINT, SIGTERM, SIGHUP};

// A signal handler can reach nothing but a static; this is the only one.
std::atomic<int> received{0};
std::array<struct sigaction, kStopSignals.size()> previous{};

void Note(int signal) {
  int none = 0;
  received.compare_exchange_strong(none, signal);
}

}  // namespace

StopSignals::StopSignals() {
  received = 0;
  struct sigaction action {};
  action.sa_handler = Note;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
    // A signal ignored when the sweep started (nohup, a shell's background
    // job) stays ignored; putting back the old disposition then changes nothing.
    sigaction(kStopSignals[i], nullptr, &previous[i]);
    if (previous[i].sa_handler != SIG_IGN) sigaction(kStopSignals[i], &action, nullptr);
  }
}

StopSignals::~StopSignals() {
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) sigaction(kStopSignals[i], &previous[i], nullptr);
}

const std::atomic<int>& StopSignals::Received() const { return received; }

}  // namespace gep::lab
