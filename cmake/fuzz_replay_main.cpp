// Replays a fuzz target's corpus once: every file in the given folders (or
// the given files) goes through LLVMFuzzerTestOneInput, a folder's files in
// the order of their paths (targets that keep state from one input to the
// next, such as the kept settings pages, then see the same sequence on
// every machine). A file that cannot be read fails the replay.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

static bool RunFile(const std::filesystem::path& p) {
  std::error_code error;
  const auto size = std::filesystem::file_size(p, error);
  std::ifstream in(p, std::ios::binary);
  std::vector<char> bytes(error ? 0 : static_cast<size_t>(size));
  if (error || !in.is_open() || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())) ||
      in.gcount() != static_cast<std::streamsize>(bytes.size())) {
    std::fprintf(stderr, "cannot read %s\n", p.string().c_str());
    return false;
  }
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return true;
}

int main(int argc, char** argv) {
  int count = 0;
  LLVMFuzzerTestOneInput(nullptr, 0);
  for (int i = 1; i < argc; ++i) {
    std::filesystem::path p(argv[i]);
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(p)) {
      for (auto& e : std::filesystem::recursive_directory_iterator(p))
        if (e.is_regular_file()) files.push_back(e.path());
      std::sort(files.begin(), files.end());
    } else if (std::filesystem::exists(p)) {
      files.push_back(p);
    }
    for (const auto& f : files) {
      if (!RunFile(f)) return 1;
      ++count;
    }
  }
  std::printf("replayed %d inputs\n", count);
  return 0;
}
