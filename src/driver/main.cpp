#include <ctime>
#include <iostream>

#include "driver/program.hpp"

int main() {
  return gep::RunProgram(gep::Shape{}, std::cin, std::cout, std::cerr, static_cast<std::uint32_t>(std::time(nullptr)));
}
