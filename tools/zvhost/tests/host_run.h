// Runs one zvhost command in this process, as the program's main would, with
// the given standard input, and keeps what it wrote.
#pragma once

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"

namespace hosttest {

struct Result {
  int code;
  std::string out;
  std::string err;
};

inline Result Host(const std::vector<std::string>& args, const std::string& input = "") {
  std::istringstream in(input);
  std::streambuf* old = std::cin.rdbuf(in.rdbuf());
  std::ostringstream out, err;
  const int code = zvhost::Run(args, out, err);
  std::cin.rdbuf(old);
  std::cin.clear();
  return {code, out.str(), err.str()};
}

}  // namespace hosttest
