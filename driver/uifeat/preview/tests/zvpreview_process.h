// The preview application's stand-in (zvpreview) as a child process of a
// test: its log lines are read from its standard output as it writes them;
// it is stopped by its pid.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "child_output.h"

namespace preview_test {

class ZvPreview : public zvtest::ChildOutput {
 public:
  explicit ZvPreview(std::vector<std::string> args) : ChildOutput(ZV_ZVPREVIEW_PATH, std::move(args)) {}

  // Reads lines until one starts with any of the beginnings; that line (or
  // empty at the end). The lines passed are kept in `skipped`.
  std::string Until(std::initializer_list<const char*> beginnings, std::vector<std::string>* skipped = nullptr) {
    for (;;) {
      std::string line = Next();
      if (line.empty()) return line;
      for (const char* b : beginnings)
        if (line.rfind(b, 0) == 0) return line;
      if (skipped) skipped->push_back(line);
    }
  }
  // "message command=N ..." lines: their command numbers.
  static std::string Command(const std::string& line) { return Field(line, "command"); }
};

}  // namespace preview_test
