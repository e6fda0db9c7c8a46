// zvspool: the spooler's printing side (ports, jobs through the port
// service, outside tools of the language monitor).
#include <iostream>
#include <string>
#include <vector>

#include "commands.h"
#include "host_guard.h"

int main(int argc, char** argv) {
  return zvtools::GuardedMain("zvspool", [&] {
    std::vector<std::string> args(argv + 1, argv + argc);
    return zvspool::Run(args, std::cout, std::cerr);
  });
}
