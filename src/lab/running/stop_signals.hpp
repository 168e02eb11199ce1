// SIGINT, SIGTERM and SIGHUP, caught while a sweep runs so that it can stop
// starting executions and keep what it finished.
#pragma once

#include <atomic>

namespace gep::lab {

class StopSignals {
 public:
  // Installs the handlers. A second signal a second or more after the first
  // gets the usual immediate end, for an impatient user; one sooner is the
  // same request delivered twice (to the process and to its group) and
  // changes nothing. A signal that was ignored stays ignored.
  StopSignals();
  // Puts back the handlers that were there before, unless a stop came: the
  // program is then on its way out, and a repeat must not kill it first.
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The number of the first signal caught, 0 until one comes.
  const std::atomic<int>& Received() const;
};

}  // namespace gep::lab
