// Checked file copies: every write, the sync and the close are checked, so
// that a copy the file system could not store (a full disk, a quota, a
// network share that fails on close) is reported and never taken for whole.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <vector>

#include "fs_internal.h"
#include "platform/settings.h"
#include "platform/testpoint.h"

namespace zv::fs {

int WriteAll(int fd, const void* data, size_t size, size_t* done) {
  const char* p = static_cast<const char*>(data);
  size_t total = 0;
  while (total < size) {
    ssize_t n = ::write(fd, p + total, size - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (done) *done = total;
      return errno;
    }
    if (n == 0) {  // nothing taken and no reason: as a full disk
      if (done) *done = total;
      return ENOSPC;
    }
    total += static_cast<size_t>(n);
  }
  if (done) *done = total;
  return 0;
}

namespace {

// The errno of a sync, 0 for a file or file system that cannot be synced
// (a pipe, a special or network file system).
int SyncError(int rc) {
  if (rc == 0) return 0;
  return errno == EINVAL || errno == ENOTSUP ? 0 : errno;  // ENOTSUP: EOPNOTSUPP on Linux
}

}  // namespace

// The setting "SyncToDisk" 0 skips the syncs that make written data outlast
// a power cut; every write and close is still checked, and the test points
// of a failing sync still fail. The test programs set it (through the
// environment, so that the programs they start have it too): their state
// folders are thrown away, and a sync of every copied library and settings
// write cost them a quarter of their time waiting on the disk.
bool SyncsToDisk() { return zv::settings::GetInt("SyncToDisk", 1) != 0; }

int SyncFile(int fd) { return SyncsToDisk() ? SyncError(::fsync(fd)) : 0; }
int SyncFileData(int fd) { return SyncsToDisk() ? SyncError(::fdatasync(fd)) : 0; }

int SyncFolder(const std::filesystem::path& folder) {
  if (!SyncsToDisk()) return 0;
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int e = SyncFile(fd);
  ::close(fd);
  return e;
}

int CopyFileData(int in, int out, uint64_t* copied, bool* readFailed) {
  std::vector<char> chunk(1 << 16);
  uint64_t total = 0;
  int e = 0;
  bool inFailed = false;
  for (;;) {
    ssize_t n = ::read(in, chunk.data(), chunk.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      e = errno;
      inFailed = true;
      break;
    }
    if (n == 0) break;
    if (zv::testpoint::Fails(zv::testpoint::kFileCopyWrite)) {
      e = ENOSPC;
      break;
    }
    if ((e = WriteAll(out, chunk.data(), static_cast<size_t>(n), nullptr)) != 0) break;
    total += static_cast<uint64_t>(n);
  }
  if (copied) *copied = total;
  if (readFailed) *readFailed = inFailed;
  return e;
}

int FinishCopy(int out, int error) {
  if (error == 0) error = zv::testpoint::Fails(zv::testpoint::kFileCopySync) ? ENOSPC : SyncFile(out);
  // Linux releases the descriptor even when close is interrupted.
  if (::close(out) != 0 && error == 0 && errno != EINTR) error = errno;
  return error;
}

int ReplaceWithCopy(const std::filesystem::path& source, const std::filesystem::path& target) {
  int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  struct stat st;
  if (::fstat(in, &st) != 0) {
    int e = errno;
    ::close(in);
    return e;
  }
  // A name of this copy's own beside the target: others may install the same
  // file at once, and a process that has the old file loaded keeps its image.
  static std::atomic<unsigned> serial{0};
  std::filesystem::path temp = target;
  temp += ".installing." + std::to_string(::getpid()) + "." + std::to_string(serial.fetch_add(1));
  int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) {
    int e = errno;
    ::close(in);
    return e;
  }
  int e = CopyFileData(in, out, nullptr, nullptr);
  ::close(in);
  if (e == 0 && ::fchmod(out, st.st_mode & 0777) != 0) e = errno;
  e = FinishCopy(out, e);
  if (e == 0 && ::rename(temp.c_str(), target.c_str()) != 0) e = errno;
  if (e != 0) {
    ::unlink(temp.c_str());
    return e;
  }
  return zv::testpoint::Fails(zv::testpoint::kFileCopyFolderSync) ? ENOSPC : SyncFolder(target.parent_path());
}

}  // namespace zv::fs
