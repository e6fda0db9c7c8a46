/*
 * Keeps named objects as files that processes map and share, with flock telling live files from
 * stale ones. A caller turns a name into a key with KeyOf, then calls ObjectFile::Create or Open,
 * which hold the folder lock while they test, replace, lock and map the file. Each open ObjectFile
 * keeps a shared lock until its destructor, and the last holder to close removes the file. The
 * test for a holder is an attempt at the exclusive lock, so a file found alive must then be locked
 * shared again.
 */
#include "named_objects.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "platform/errors.h"
#include "platform/state.h"
#include "platform/strings.h"

namespace zv::named {
namespace {

namespace stdfs = std::filesystem;

DWORD ErrnoError(int e) {
  switch (e) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_INVALID_FUNCTION;
  }
}

bool TakeShared(int fd) {
  while (::flock(fd, LOCK_SH) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// True when no other process holds the file.
bool Unheld(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; }

}  // namespace

FolderLock::FolderLock() {
  // Each FolderLock opens the file anew, and flock belongs to the open description, so the lock
  // also keeps threads of one process apart.
  fd_ = ::open((ObjectsFolder() / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ >= 0) {
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);  // drops the lock
}

stdfs::path ObjectsFolder() {
  stdfs::path dir = zv::state::Folder() / "objects";
  std::error_code ec;
  // An error is not reported here; a later open in the folder fails and sets the last error.
  stdfs::create_directories(dir, ec);
  return dir;
}

std::u16string KeyOf(std::u16string_view name) {
  // At most one prefix is dropped: "Global\abc" gives "ABC", but "Global\Local\abc" leaves
  // "Local\abc", whose backslash makes it invalid. The length is checked after the prefix is gone.
  for (std::u16string_view prefix : {std::u16string_view(u"Global\\"), std::u16string_view(u"Local\\")}) {
    if (name.size() >= prefix.size() && zv::EqualsI(name.substr(0, prefix.size()), prefix)) {
      name.remove_prefix(prefix.size());
      break;
    }
  }
  if (name.empty() || name.size() > MAX_PATH || name.find(u'\\') != std::u16string_view::npos) {
    SetLastError(ERROR_INVALID_NAME);
    return {};
  }
  return zv::ToUpper(name);
}

std::string FileNameOf(std::string_view kind, std::u16string_view key) {
  uint64_t h = 1469598103934665603ULL;  // FNV-1a over the UTF-16 units
  // Each unit goes in as two bytes, the low one first. All processes must hash alike, or they
  // would look for the same object in different files.
  for (char16_t c : key) {
    h ^= static_cast<uint64_t>(c & 0xFF);
    h *= 1099511628211ULL;
    h ^= static_cast<uint64_t>(c >> 8);
    h *= 1099511628211ULL;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return std::string(kind) + "-" + hex;
}

ObjectFile::~ObjectFile() {
  if (data_) ::munmap(data_, size_);
  if (fd_ >= 0) {
    // Held over test, unlink and close, so no other process can open the file between the test and
    // its removal and be left with a file that has no name.
    FolderLock lock;
    if (Unheld(fd_)) ::unlink(path_.c_str());
    ::close(fd_);
  }
}

std::unique_ptr<ObjectFile> ObjectFile::Create(std::string_view kind, std::u16string_view key, size_t size,
                                               uint32_t mode, bool* existed) {
  *existed = false;
  // An empty mapping is not possible: mmap refuses length 0, and the size check below would too.
  if (size == 0) size = 1;
  stdfs::path path = ObjectsFolder() / FileNameOf(kind, key);
  FolderLock lock;
  std::unique_ptr<ObjectFile> f(new ObjectFile);
  f->path_ = path;
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0 && errno != ENOENT) {
    // Not ours to write: alive means refused, stale means replace it.
    int ro = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (ro >= 0 && Unheld(ro)) {
      ::close(ro);
      ::unlink(path.c_str());
    } else {
      if (ro >= 0) ::close(ro);
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
  } else if (fd >= 0) {
    if (Unheld(fd)) {
      ::close(fd);
      ::unlink(path.c_str());
      fd = -1;
    } else if (!TakeShared(fd)) {
      ::close(fd);
      SetLastError(ERROR_INVALID_FUNCTION);
      return nullptr;
    } else {
      *existed = true;
    }
  }
  if (fd < 0) {
    // The file was absent or has just been unlinked. O_EXCL makes sure this call creates it, and
    // fchmod then sets the mode exactly, as the mode given to open is cut by the umask. ftruncate
    // fills the new object with zero bytes.
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      SetLastError(ErrnoError(errno));
      return nullptr;
    }
    if (::fchmod(fd, mode) != 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0 || !TakeShared(fd)) {
      DWORD e = ErrnoError(errno);
      ::close(fd);
      ::unlink(path.c_str());
      SetLastError(e);
      return nullptr;
    }
  }
  struct stat st;
  // An object that was already alive keeps the size its creator gave it; the `size` argument
  // counts for a new file.
  if (::fstat(fd, &st) != 0 || st.st_size <= 0) {
    ::close(fd);
    SetLastError(ERROR_INVALID_FUNCTION);
    return nullptr;
  }
  f->fd_ = fd;
  f->size_ = static_cast<size_t>(st.st_size);
  f->writable_ = true;
  void* p = ::mmap(nullptr, f->size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) {
    ::close(fd);  // not through the destructor: it would take the folder lock again
    f->fd_ = -1;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  f->data_ = p;
  return f;
}

std::unique_ptr<ObjectFile> ObjectFile::Open(std::string_view kind, std::u16string_view key, bool write) {
  stdfs::path path = ObjectsFolder() / FileNameOf(kind, key);
  FolderLock lock;
  int fd = ::open(path.c_str(), (write ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) {
    SetLastError(ErrnoError(errno));
    return nullptr;
  }
  if (Unheld(fd)) {
    ::close(fd);
    ::unlink(path.c_str());
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  struct stat st;
  if (!TakeShared(fd) || ::fstat(fd, &st) != 0 || st.st_size <= 0) {
    ::close(fd);
    SetLastError(ERROR_INVALID_FUNCTION);
    return nullptr;
  }
  void* p = ::mmap(nullptr, static_cast<size_t>(st.st_size), write ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED,
                   fd, 0);
  if (p == MAP_FAILED) {
    ::close(fd);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // Built after the last step that can fail, so no error path runs the destructor, which would
  // wait for the folder lock this thread holds.
  std::unique_ptr<ObjectFile> f(new ObjectFile);
  f->path_ = path;
  f->fd_ = fd;
  f->data_ = p;
  f->size_ = static_cast<size_t>(st.st_size);
  f->writable_ = write;
  return f;
}

void Purge() {
  stdfs::path dir = ObjectsFolder();
  // A creator has its new file open for a moment before it locks it. Without the folder lock such
  // a file would look unheld here and be removed.
  FolderLock lock;
  std::error_code ec;
  for (const auto& entry : stdfs::directory_iterator(dir, ec)) {
    std::string name = entry.path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    if (Unheld(fd)) ::unlink(entry.path().c_str());
    ::close(fd);
  }
}

}  // namespace zv::named
