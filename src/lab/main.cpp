#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <new>

#include "lab/commands/cli.hpp"
#include "lab/common/memory_reserve.hpp"

int main(int argc, char** argv) {
  // A reader that went away is a failed write, reported, not a silent death.
  ::signal(SIGPIPE, SIG_IGN);
  gep::lab::KeepMemoryReserve(std::size_t{1} << 20);
  try {
    return gep::lab::RunLab(argc, argv, {&std::cin, &std::cout, &std::cerr, ::isatty(STDERR_FILENO) == 1});
  } catch (const std::bad_alloc&) {
    std::fputs("gep-lab: error: out of memory\n", stderr);  // allocates nothing
    return 3;
  }
}
