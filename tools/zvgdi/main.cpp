// zvgdi: prints documents through the rendering core as the graphics engine
// would.
#include <iostream>
#include <string>
#include <vector>

#include "gdi_host.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return zvgdi::Run(args, std::cout, std::cerr);
}
