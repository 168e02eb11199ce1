// Executions on several worker threads, their results handed on in order.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace gep::lab {

using ExecuteItem = std::function<std::string(std::uint64_t item)>;
using EmitResult = std::function<void(const std::string& result)>;
using ReportDone = std::function<void(std::uint64_t done)>;

// Runs `execute` once for each item 0..count-1 on `jobs` threads and calls
// `emit` on the calling thread in item order, whatever order the results come
// in. `report` is called on the calling thread after results are emitted and
// now and then while none are. Workers stay a bounded distance ahead of the
// emitter, so memory does not grow with the work.
//
// Once `stop` (when given) is not zero, no new execution starts; those under
// way are finished and emitted, and the call returns how many results were
// emitted, a prefix of the items. The first exception from `execute` or `emit`
// stops the sweep and is rethrown once every worker has ended.
std::uint64_t RunInOrder(std::uint64_t count, unsigned jobs, const ExecuteItem& execute, const EmitResult& emit,
                         const ReportDone& report, const std::atomic<int>* stop = nullptr);

// The cores this process may run on, at least one.
unsigned DefaultJobs();

}  // namespace gep::lab
