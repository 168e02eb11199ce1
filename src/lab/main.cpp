#include <unistd.h>

#include <exception>
#include <iostream>

#include "lab/cli.hpp"

int main(int argc, char** argv) {
  try {
    return gep::lab::RunLab(argc, argv, {&std::cin, &std::cout, &std::cerr, ::isatty(STDERR_FILENO) == 1});
  } catch (const std::exception& e) {
    std::cerr << "gep-lab: internal error: " << e.what() << std::endl;
    return 3;
  }
}
