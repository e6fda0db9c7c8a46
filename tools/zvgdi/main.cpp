// zvgdi: prints documents through the rendering core as the graphics engine
// would.
#include <iostream>
#include <string>
#include <vector>

#include "gdi_host.h"
#include "host_guard.h"

int main(int argc, char** argv) {
  return zvtools::GuardedMain("zvgdi", [&] {
    std::vector<std::string> args(argv + 1, argv + argc);
    return zvgdi::Run(args, std::cout, std::cerr);
  });
}
