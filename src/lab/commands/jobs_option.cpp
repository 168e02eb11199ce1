#include "lab/commands/jobs_option.hpp"

#include <charconv>

#include "lab/common/lab_error.hpp"

namespace gep::lab {

unsigned ParseJobs(const std::string& text) {
  unsigned jobs = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), jobs);
  if (ec != std::errc{} || end != text.data() + text.size() || text.empty() || text.front() == '+')
    throw LabError("--jobs '" + text + "' is not a whole number");
  if (jobs == 0) throw LabError("--jobs must be at least 1");
  if (jobs > kMaxJobs) throw LabError("--jobs must be at most " + std::to_string(kMaxJobs));
  return jobs;
}

}  // namespace gep::lab
