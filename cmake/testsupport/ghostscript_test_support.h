// Ghostscript for the tests: whether it is installed, a test that needs it
// (skipped without it, failed on the build server), a program started with
// an argument vector, and the PNG pages it writes read back as RGB. A test
// program that reads PNG files links libpng.
#pragma once

#include <gtest/gtest.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace gstest {

inline bool HaveGhostscript() { return std::system("gs --version > /dev/null 2>&1") == 0; }

// Runs a program with an argument vector (no shell), its output and errors
// where the test's go; its exit status, -1 when it cannot be started or
// does not exit.
inline int RunProgram(const std::vector<std::string>& args) {
  if (args.empty()) return -1;
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A PNG file's pixels as RGB, top row first; empty (and the size left as it
// was) when the file does not read.
inline std::vector<unsigned char> ReadPngRgb(const std::filesystem::path& file, unsigned* pWidth,
                                             unsigned* pHeight) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.string().c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  *pWidth = image.width;
  *pHeight = image.height;
  return rgb;
}

// The same with its size: 0 x 0 and no pixels when the file does not read.
struct PngRgb {
  unsigned width = 0, height = 0;
  std::vector<unsigned char> pixels;
};
inline PngRgb ReadPngRgb(const std::filesystem::path& file) {
  PngRgb png;
  png.pixels = ReadPngRgb(file, &png.width, &png.height);
  if (png.pixels.empty()) png.width = png.height = 0;
  return png;
}

}  // namespace gstest

// Without Ghostscript a test is skipped, except on the build server (CI
// set), where it fails.
#define ZV_REQUIRE_GHOSTSCRIPT()                                      \
  do {                                                                \
    if (!::gstest::HaveGhostscript()) {                               \
      if (std::getenv("CI")) FAIL() << "Ghostscript (gs) is missing"; \
      GTEST_SKIP() << "Ghostscript (gs) is missing";                  \
    }                                                                 \
  } while (0)
