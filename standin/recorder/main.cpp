// recorder: appends one line to started-programs.log in the state folder,
// the program's own file name and its arguments separated by blanks (an
// argument with a blank in double quotes), and exits 0.
#include <cstdio>
#include <string>

#include "platform/state.h"

int main(int argc, char** argv) {
  std::string line;
  for (int i = 0; i < argc; ++i) {
    std::string arg = argv[i];
    if (i == 0) {
      const size_t slash = arg.find_last_of("/\\");
      if (slash != std::string::npos) arg = arg.substr(slash + 1);
    }
    if (!line.empty()) line += ' ';
    line += arg.find(' ') != std::string::npos ? "\"" + arg + "\"" : arg;
  }
  line += '\n';
  const std::string path = (zv::state::Folder() / "started-programs.log").string();
  FILE* f = std::fopen(path.c_str(), "a");
  if (!f) return 0;
  std::fwrite(line.data(), 1, line.size(), f);
  std::fclose(f);
  return 0;
}
