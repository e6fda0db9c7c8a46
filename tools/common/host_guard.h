// What every host program's entry shares: one guard around the program's
// work, so that no exception ends a host uncaught (an abort with exit 134),
// and the reading of a file named on the command line, which says what went
// wrong with that file by its name.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <ostream>
#include <string>

namespace zvtools {

// Runs the program's work; any exception that leaves it is reported on err
// as "ERROR: <program>: <what>" and ends the program with exit 1.
template <class Body>
int GuardedMain(const char* program, Body&& body, std::ostream& err = std::cerr) noexcept {
  std::string what;
  try {
    return body();
  } catch (const std::bad_alloc&) {
    what = "out of memory";
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
    what = "an unexpected failure";
  }
  try {
    std::cout.flush();
    err << "ERROR: " << program << ": " << what << "\n";
    err.flush();
  } catch (...) {
  }
  return 1;
}

// Reads a whole file; false with the reason (naming the file) when it does
// not exist, is a folder or another kind of file that is not read as one,
// or a read fails. "-" is standard input.
inline bool ReadHostFile(const std::string& path, std::string* bytes, std::string* reason) {
  bytes->clear();
  const bool stdinput = path == "-";
  const std::string name = stdinput ? std::string("standard input") : "\"" + path + "\"";
  auto fail = [&](const char* what, int e) {
    *reason = std::string("cannot ") + what + " " + name + " (" + std::strerror(e) + ")";
    bytes->clear();
    return false;
  };
  const int fd = stdinput ? 0 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail("read", errno);
  struct Closer {
    int fd;
    bool own;
    ~Closer() {
      if (own) ::close(fd);
    }
  } closer{fd, !stdinput};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail("read", errno);
  if (S_ISDIR(st.st_mode)) return fail("read", EISDIR);
  if (S_ISREG(st.st_mode) && st.st_size > 0) bytes->reserve(static_cast<size_t>(st.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail("read", errno);
    if (n == 0) break;
    bytes->append(buffer, static_cast<size_t>(n));
  }
  return true;
}

}  // namespace zvtools
