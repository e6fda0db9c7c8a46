// zvhost: administers the printers of the embedded spooler.
#include <iostream>
#include <string>
#include <vector>

#include "commands.h"
#include "host_guard.h"

int main(int argc, char** argv) {
  return zvtools::GuardedMain("zvhost", [&] {
    std::vector<std::string> args(argv + 1, argv + argc);
    return zvhost::Run(args, std::cout, std::cerr);
  });
}
