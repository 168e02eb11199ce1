// gep-lab's command line run in-process, with the given standard input (empty
// unless told) and captured output.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "lab/commands/cli.hpp"

namespace gep::lab {

struct LabResult {
  int status;
  std::string out;
  std::string err;
};

inline LabResult RunLabWith(std::vector<std::string> args, const std::string& standardInput = "") {
  args.insert(args.begin(), "gep-lab");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::istringstream in(standardInput);
  std::ostringstream out, err;
  const int status = RunLab(static_cast<int>(argv.size()), argv.data(), {&in, &out, &err, false});
  return {status, out.str(), err.str()};
}

}  // namespace gep::lab
