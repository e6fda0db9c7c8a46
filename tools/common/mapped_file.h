// A file read through a read-only mapping, for host programs that go
// through a long file once (a spooled job page by page): the bytes are read
// from the file as they are touched, and the part already gone through is
// given back with Release, so the program's memory does not grow with the
// file. Released bytes stay readable (they are read from the file again).
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace zvtools {

class MappedHostFile {
 public:
  MappedHostFile() = default;
  MappedHostFile(const MappedHostFile&) = delete;
  MappedHostFile& operator=(const MappedHostFile&) = delete;
  ~MappedHostFile() { Close(); }

  // Maps a regular file; false with the reason (naming the file) when it
  // cannot be opened or mapped. An empty file maps to no bytes.
  bool Open(const std::string& path, std::string* reason) {
    Close();
    auto fail = [&](const char* what, int e) {
      *reason = std::string("cannot ") + what + " \"" + path + "\" (" + std::strerror(e) + ")";
      return false;
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail("read", errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      const int e = S_ISDIR(st.st_mode) ? EISDIR : errno ? errno : EINVAL;
      ::close(fd);
      return fail("read", e);
    }
    if (st.st_size > 0) {
      void* p = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      if (p == MAP_FAILED) {
        const int e = errno;
        ::close(fd);
        return fail("map", e);
      }
      m_data = static_cast<const uint8_t*>(p);
      m_size = static_cast<size_t>(st.st_size);
      (void)::madvise(p, m_size, MADV_SEQUENTIAL);  // a hint only
    }
    ::close(fd);
    return true;
  }

  const uint8_t* data() const { return m_data ? m_data : &kNone; }
  size_t size() const { return m_size; }
  std::string_view View() const { return {reinterpret_cast<const char*>(data()), m_size}; }

  // Gives back the memory of the whole memory pages before `offset`.
  void Release(size_t offset) {
    if (!m_data) return;
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const size_t end = std::min(offset, m_size) / page * page;
    if (end > m_released) {
      // A failure leaves the bytes in memory, nothing worse.
      (void)::madvise(const_cast<uint8_t*>(m_data) + m_released, end - m_released, MADV_DONTNEED);
      m_released = end;
    }
  }

 private:
  void Close() {
    if (m_data) ::munmap(const_cast<uint8_t*>(m_data), m_size);
    m_data = nullptr;
    m_size = m_released = 0;
  }

  static constexpr uint8_t kNone = 0;
  const uint8_t* m_data = nullptr;
  size_t m_size = 0;
  size_t m_released = 0;
};

}  // namespace zvtools
