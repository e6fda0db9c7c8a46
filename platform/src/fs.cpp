/*
 * Implements Win32 file calls on top of POSIX ones. A name is parsed into a drive and parts, then
 * matched without case against the host tree under Root(), and the resulting host path goes to the
 * system call. Open files sit in a process-wide table keyed by device and inode; opening,
 * deleting, copying and moving check sharing there under one mutex. A file handle leads back to a
 * FileObject, which does the transfers and carries out delete-on-close. Errno values become Win32
 * errors on the way out, and several A variants convert the name and call the W one.
 */
#include "platform/fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "fs_internal.h"
#include "platform/clock.h"
#include "platform/identity.h"
#include "platform/registry.h"
#include "platform/state.h"
#include "platform/strings.h"

#ifndef ERROR_NOT_SAME_DEVICE
#define ERROR_NOT_SAME_DEVICE 17L
#endif

namespace zv::fs {
namespace {

namespace stdfs = std::filesystem;

// Folder under Root() with one subfolder for each drive other than C, as in .drives/D. DriveRoot
// builds such paths and ToWindowsPath takes them apart, so both must agree on this layout.
constexpr char kDrivesFolder[] = ".drives";

bool IsSep(char16_t c) { return c == u'\\' || c == u'/'; }
bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
char16_t UpperAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 0x20) : c; }

std::string Utf8(std::u16string_view s) { return zv::Utf16ToUtf8(s); }
std::u16string Utf16(std::string_view s) { return zv::Utf8ToUtf16(s); }

// Also returned from functions of type BOOL, DWORD and UINT, where false becomes the 0 that means
// failure there.
bool Fail(DWORD error) {
  SetLastError(error);
  return false;
}

// ---------------------------------------------------------------------------
// Path parsing
// ---------------------------------------------------------------------------

struct Parsed {
  // Anchored names are broken into parts and looked up without case. The other three keep their
  // text whole: Resolve hands a Host path on as written and refuses Network and Device.
  enum class Kind { Host, Anchored, Device, Network };
  Kind kind = Kind::Anchored;
  char16_t drive = 0;  // Anchored: drive letter, or 0 for the host root "/"
  std::vector<std::u16string> parts;
  // Needed by FullPathName, since the parts no longer show that the name ended in a separator.
  bool trailingSep = false;
  std::u16string text;  // Host, Device, Network: the path as given
};

// Separators need no test, because AppendParts has split at them already and SplitPattern cuts a
// find pattern after the last one. Wildcards count as invalid, so a pattern must not be parsed
// with validation on.
bool ValidComponent(std::u16string_view part) {
  for (char16_t c : part) {
    if (c < 0x20) return false;
    switch (c) {
      case u'<':
      case u'>':
      case u':':
      case u'"':
      case u'|':
      case u'?':
      case u'*':
        return false;
      default:
        break;
    }
  }
  return true;
}

// Applies the components of `rest` to `parts`: "." is dropped, ".." removes
// the last part but never climbs above the anchor, trailing dots and blanks
// of a name are dropped.
DWORD AppendParts(std::u16string_view rest, bool validate, std::vector<std::u16string>* parts) {
  // Example: with parts {a}, the text ..\..\b. removes a, ignores the second .. because nothing is
  // left to remove, and trims the last name to b, giving {b}.
  size_t i = 0;
  while (i <= rest.size()) {
    size_t j = i;
    while (j < rest.size() && !IsSep(rest[j])) ++j;
    std::u16string part(rest.substr(i, j - i));
    i = j + 1;
    if (part.empty() || part == u".") continue;
    if (part == u"..") {
      if (!parts->empty()) parts->pop_back();
      continue;
    }
    while (!part.empty() && (part.back() == u'.' || part.back() == u' ')) part.pop_back();
    // A name made of dots and blanks alone, such as "...", is empty by now and is dropped like a
    // single dot.
    if (part.empty()) continue;
    // Names from the current directory come with validate off, since a Linux folder may hold
    // characters, such as a colon, that are refused here. On an error the parts added so far stay
    // in the vector, so it must not be used then.
    if (validate && !ValidComponent(part)) return ERROR_INVALID_NAME;
    // Counted in UTF-16 units after trimming: 255 pass, 256 are refused.
    if (part.size() > 255) return ERROR_FILENAME_EXCED_RANGE;
    parts->push_back(std::move(part));
  }
  return ERROR_SUCCESS;
}

struct Anchor {
  char16_t drive = 0;
  std::vector<std::u16string> parts;
};

// Splits the current directory into the base for relative names. Below Root() it has a drive
// letter; elsewhere ToWindowsPath returns the host path, the drive stays 0 and the parts count
// from "/". If the current directory cannot be read, Root() takes its place.
Anchor CurrentDirectoryAnchor() {
  std::error_code ec;
  stdfs::path cwd = stdfs::current_path(ec);
  if (ec) cwd = Root();
  std::u16string win = ToWindowsPath(cwd);
  Anchor a;
  if (win.size() >= 3 && win[1] == u':' && win[2] == u'\\') {
    a.drive = win[0];
    AppendParts(std::u16string_view(win).substr(3), false, &a.parts);
  } else {
    AppendParts(win, false, &a.parts);
  }
  return a;
}

DWORD Parse(std::u16string_view in, bool validate, Parsed* out) {
  *out = Parsed{};
  if (in.empty()) return ERROR_PATH_NOT_FOUND;
  // The system calls take the name through c_str(), so an embedded NUL would cut it short and lead
  // to a different file.
  if (in.find(u'\0') != std::u16string_view::npos) return ERROR_INVALID_NAME;
  // Must come before the slashes are replaced: /tmp/x is a host path, while \tmp\x is rooted on a
  // drive.
  if (in[0] == u'/') {
    out->kind = Parsed::Kind::Host;
    out->text = std::u16string(in);
    return ERROR_SUCCESS;
  }
  std::u16string s(in);
  std::replace(s.begin(), s.end(), u'/', u'\\');
  std::u16string_view v(s);
  if (v.substr(0, 4) == u"\\\\?\\") {
    // The rest is parsed like a plain name, so \\?\C:\a ends up the same as C:\a.
    v.remove_prefix(4);
    if (v.size() >= 4 && zv::EqualsI(v.substr(0, 4), u"UNC\\")) {
      out->kind = Parsed::Kind::Network;
      out->text = s;
      return ERROR_SUCCESS;
    }
  } else if (v.substr(0, 4) == u"\\\\.\\") {
    std::u16string_view rest = v.substr(4);
    // \\.\C: and \\.\C:\x name a drive and go on as drive paths; other text after the prefix, such
    // as COM1, is a device.
    if (rest.size() >= 2 && IsAsciiLetter(rest[0]) && rest[1] == u':' && (rest.size() == 2 || rest[2] == u'\\')) {
      v = rest;
    } else {
      out->kind = Parsed::Kind::Device;
      out->text = std::u16string(in);
      return ERROR_SUCCESS;
    }
  } else if (v.substr(0, 2) == u"\\\\") {
    out->kind = Parsed::Kind::Network;
    out->text = s;
    return ERROR_SUCCESS;
  }
  if (v.empty()) return ERROR_PATH_NOT_FOUND;
  out->kind = Parsed::Kind::Anchored;
  out->trailingSep = IsSep(v.back());
  if (v.size() >= 2 && IsAsciiLetter(v[0]) && v[1] == u':') {
    out->drive = UpperAscii(v[0]);
    std::u16string_view rest = v.substr(2);
    if (rest.empty() || !IsSep(rest[0])) {
      // "C:name" is relative to the current directory when that is on C:.
      Anchor cwd = CurrentDirectoryAnchor();
      // With C:\a as the current directory, C:b becomes C:\a\b, but D:b becomes D:\b, since no
      // separate directory is kept for each drive.
      if (cwd.drive == out->drive) out->parts = std::move(cwd.parts);
    }
    return AppendParts(rest, validate, &out->parts);
  }
  Anchor cwd = CurrentDirectoryAnchor();
  if (IsSep(v[0])) {
    // A rooted name keeps the current drive. Outside the Windows tree there is none, so \x then
    // means C:\x, whereas a plain x stays below the current host directory with drive 0.
    out->drive = cwd.drive ? cwd.drive : u'C';
  } else {
    out->drive = cwd.drive;
    out->parts = std::move(cwd.parts);
  }
  return AppendParts(v, validate, &out->parts);
}

// Expects 0 or an ASCII letter in upper case, as Parse delivers it. The folder of a letter other
// than C is made on first use; if that fails, the error shows up in the later call on the path.
stdfs::path DriveRoot(char16_t drive) {
  if (drive == 0) return stdfs::path("/");
  stdfs::path root = Root();
  if (drive == u'C') return root;
  stdfs::path folder = root / kDrivesFolder / std::string(1, static_cast<char>(drive));
  std::error_code ec;
  stdfs::create_directories(folder, ec);
  return folder;
}

// Uses lstat, so a dangling symbolic link counts as existing and its name as taken.
bool ExistsNoFollow(const stdfs::path& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

// The entry of `dir` whose name equals `name` without case (the first in
// byte order when there are several).
std::optional<std::string> FindNameInFolder(const stdfs::path& dir, std::u16string_view name) {
  // A folder that cannot be opened gives the same answer as no match. The scan goes on after a
  // hit, because readdir has no set order and the lowest name must win for repeated lookups to
  // agree.
  DIR* d = ::opendir(dir.c_str());
  if (!d) return std::nullopt;
  std::optional<std::string> best;
  while (dirent* e = ::readdir(d)) {
    std::string_view entry(e->d_name);
    if (entry == "." || entry == "..") continue;
    if (!zv::EqualsI(Utf16(entry), name)) continue;
    if (!best || entry < *best) best = std::string(entry);
  }
  ::closedir(d);
  return best;
}

stdfs::path ResolveParts(const stdfs::path& anchor, const std::vector<std::u16string>& parts) {
  // A path that exists as written resolves to itself: every folder on the
  // way exists under its own name, which the walk below would take.
  if (!parts.empty()) {
    stdfs::path exact = anchor;
    for (const std::u16string& part : parts) exact /= Utf8(part);
    if (ExistsNoFollow(exact)) return exact;
  }
  stdfs::path cur = anchor;
  bool missing = false;
  // With Docs/Report.txt on disk, the parts {DOCS, report.TXT} have no exact match; the walk takes
  // Docs and then Report.txt from the folder listings. At each level an exact name wins over one
  // that differs in case.
  for (const std::u16string& part : parts) {
    std::string name = Utf8(part);
    if (!missing) {
      stdfs::path exact = cur / name;
      if (ExistsNoFollow(exact)) {
        cur = std::move(exact);
        continue;
      }
      if (std::optional<std::string> found = FindNameInFolder(cur, part)) {
        cur /= *found;
        continue;
      }
      missing = true;  // the rest cannot exist: keep the names as given
    }
    cur /= name;
  }
  return cur;
}

// ---------------------------------------------------------------------------
// Times and attributes
// ---------------------------------------------------------------------------

uint64_t ToFileTimeValue(const timespec& ts) {
  // FILETIME counts steps of 100 ns. One second and 250 ns after the Unix epoch give 10,000,000 +
  // 2 on top of the epoch constant; the remaining 50 ns are lost.
  int64_t v = static_cast<int64_t>(ts.tv_sec) * 10000000 + ts.tv_nsec / 100 +
              static_cast<int64_t>(zv::clock::kUnixEpochAsFileTime);
  // A time before the start of the FILETIME scale has no unsigned form and becomes 0.
  return v < 0 ? 0 : static_cast<uint64_t>(v);
}

FILETIME ToFileTime(uint64_t v) {
  return FILETIME{static_cast<DWORD>(v & 0xFFFFFFFFu), static_cast<DWORD>(v >> 32)};
}

uint64_t FileTimeValue(const FILETIME& ft) {
  return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

timespec ToTimespec(uint64_t value) {
  // Values above INT64_MAX were refused by the caller.
  int64_t v = static_cast<int64_t>(value) - static_cast<int64_t>(zv::clock::kUnixEpochAsFileTime);
  int64_t sec = v / 10000000;
  int64_t rem = v % 10000000;
  // Division truncates towards zero, but tv_nsec must not be negative. One step before the Unix
  // epoch is v = -1: sec 0 and rem -1 become sec -1 and rem 9,999,999, which is 999,999,900 ns.
  if (rem < 0) {
    rem += 10000000;
    --sec;
  }
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(sec);
  ts.tv_nsec = static_cast<long>(rem * 100);
  return ts;
}

// Asks through the descriptor when there is one, otherwise through the path. A file system without
// birth times leaves STATX_BTIME out of the returned mask, and the last write time stands in.
uint64_t CreationTime(int fd, const char* path, const struct stat& st) {
  struct statx stx;
  int rc = -1;
  if (fd >= 0) rc = ::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &stx);
  else if (path) rc = ::statx(AT_FDCWD, path, 0, STATX_BTIME, &stx);
  if (rc == 0 && (stx.stx_mask & STATX_BTIME)) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(stx.stx_btime.tv_sec);
    ts.tv_nsec = static_cast<long>(stx.stx_btime.tv_nsec);
    return ToFileTimeValue(ts);
  }
  return ToFileTimeValue(st.st_mtim);
}

// Read-only follows the owner's write bit alone, whoever the caller is, and is not reported for
// folders. A plain file shows ARCHIVE, so its result is not 0.
DWORD AttributesOf(const struct stat& st) {
  DWORD attrs = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  if (!S_ISDIR(st.st_mode) && !(st.st_mode & S_IWUSR)) attrs |= FILE_ATTRIBUTE_READONLY;
  return attrs;
}

bool IsReadOnly(const struct stat& st) { return !S_ISDIR(st.st_mode) && !(st.st_mode & S_IWUSR); }

// The roots of C and of the other drives come back from ToWindowsPath as just three characters,
// such as D:\, while deeper paths are longer.
bool IsDriveRoot(const stdfs::path& host) {
  std::u16string win = ToWindowsPath(host);
  return win.size() == 3 && win[1] == u':' && win[2] == u'\\';
}

// ---------------------------------------------------------------------------
// Open files: sharing and delete-on-close between the handles of the process
// ---------------------------------------------------------------------------

constexpr DWORD kRead = 1;
constexpr DWORD kWrite = 2;
constexpr DWORD kDelete = 4;

// Device and inode name a file whatever path led to it, so hard links and different spellings
// share one table entry. While a handle is open its descriptor keeps the inode in use, so the
// number cannot pass to a new file.
struct FileId {
  dev_t dev;
  ino_t ino;
  bool operator<(const FileId& o) const { return dev != o.dev ? dev < o.dev : ino < o.ino; }
  bool operator==(const FileId& o) const { return dev == o.dev && ino == o.ino; }
};

FileId IdOf(const struct stat& st) { return FileId{st.st_dev, st.st_ino}; }

// The owner pointer is only compared, not followed: it lets a FileObject's destructor pick out its
// own record among several opens of one file.
struct OpenRef {
  const void* owner;
  DWORD access;  // kRead | kWrite | kDelete
  DWORD share;   // FILE_SHARE_*
};

struct OpenEntry {
  // Not empty once CreateFileW has released OpenMutex: the destructor that removes the last record
  // erases the whole entry.
  std::vector<OpenRef> opens;
  // Set when a delete-on-close handle is closed. If others are still open, CreateFileW refuses new
  // opens from then on, and the last handle to close removes the file.
  bool deletePending = false;
  stdfs::path path;  // where the file is now (MoveFileEx keeps it current)
};

// Guards the open-file table and makes check-then-act sequences of CreateFile,
// DeleteFile, CopyFile and MoveFileEx atomic within the process.
std::mutex& OpenMutex() {
  static std::mutex* m = new std::mutex;  // never destroyed: files may close during exit
  return *m;
}

std::map<FileId, OpenEntry>& OpenFiles() {
  static auto* files = new std::map<FileId, OpenEntry>;
  return *files;
}

// Call with OpenMutex held, and use the pointer only until it is released, since a close on
// another thread may erase the entry.
const OpenEntry* FindOpen(const FileId& id) {
  auto it = OpenFiles().find(id);
  return it == OpenFiles().end() ? nullptr : &it->second;
}

// Opens without data access (attributes only) neither check nor constrain
// sharing.
bool ShareConflict(const OpenEntry* entry, DWORD access, DWORD share) {
  // Sharing is checked both ways. If a reader is open that shares only READ, a new writer fails
  // even if it shares everything, because the reader did not allow WRITE; a new reader that shares
  // READ gets in.
  if (!entry || access == 0) return false;
  for (const OpenRef& o : entry->opens) {
    if (o.access == 0) continue;
    if ((access & kRead) && !(o.share & FILE_SHARE_READ)) return true;
    if ((access & kWrite) && !(o.share & FILE_SHARE_WRITE)) return true;
    if ((access & kDelete) && !(o.share & FILE_SHARE_DELETE)) return true;
    if ((o.access & kRead) && !(share & FILE_SHARE_READ)) return true;
    if ((o.access & kWrite) && !(share & FILE_SHARE_WRITE)) return true;
    if ((o.access & kDelete) && !(share & FILE_SHARE_DELETE)) return true;
  }
  return false;
}

// Removes `path` only while it still names the file `id`: the name may have
// been taken by a new file since.
void RemoveIfSame(const stdfs::path& path, const FileId& id) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !(IdOf(st) == id)) return;
  // rmdir takes a folder only when it is empty. The result is ignored, as the caller is a
  // destructor and has nobody to report to.
  if (S_ISDIR(st.st_mode))
    ::rmdir(path.c_str());
  else
    ::unlink(path.c_str());
}

// The object behind a file or folder handle. The rights are fixed at creation and tested here,
// since the descriptor may allow more than was asked: an open without data access usually still
// holds an O_RDONLY descriptor.
class FileObject final : public StreamObject {
 public:
  // Takes over fd, which the destructor closes. The constructor does not touch OpenFiles();
  // CreateFileW adds the matching record under the same lock.
  FileObject(int fd, FileId id, DWORD access, bool attrWrite, bool appendOnly, bool deleteOnClose, bool isDir)
      : fd_(fd),
        id_(id),
        access_(access),
        attrWrite_(attrWrite),
        appendOnly_(appendOnly),
        deleteOnClose_(deleteOnClose),
        isDir_(isDir) {}

  ~FileObject() override {
    {
      // Code that holds OpenMutex must therefore not drop the last reference to a FileObject,
      // because one thread cannot lock a std::mutex twice.
      std::lock_guard<std::mutex> lock(OpenMutex());
      auto it = OpenFiles().find(id_);
      if (it != OpenFiles().end()) {
        OpenEntry& entry = it->second;
        entry.opens.erase(std::remove_if(entry.opens.begin(), entry.opens.end(),
                                         [this](const OpenRef& r) { return r.owner == this; }),
                          entry.opens.end());
        if (deleteOnClose_) entry.deletePending = true;
        if (entry.opens.empty()) {
          // fd_ is still open here, so the inode cannot have been given to another file and the
          // identity test in RemoveIfSame can be relied on.
          if (entry.deletePending) RemoveIfSame(entry.path, id_);
          OpenFiles().erase(it);
        }
      }
    }
    ::close(fd_);
  }

  // Loops because read may return less than asked. A short count with success therefore means the
  // end of the file; on a failure *done still tells how many bytes arrived.
  BOOL Read(void* buffer, DWORD size, DWORD* done, OVERLAPPED* ov) override {
    *done = 0;
    if (isDir_) return Fail(ERROR_INVALID_FUNCTION);
    if (!(access_ & kRead)) return Fail(ERROR_ACCESS_DENIED);
    std::lock_guard<std::mutex> lock(mutex_);
    // The OVERLAPPED supplies the offset, but the call still runs to its end before it returns,
    // and the handle's file position moves with it.
    if (ov && ::lseek(fd_, OverlappedOffset(*ov), SEEK_SET) < 0) return Fail(ERROR_NEGATIVE_SEEK);
    char* p = static_cast<char*>(buffer);
    DWORD total = 0;
    while (total < size) {
      ssize_t n = ::read(fd_, p + total, size - total);
      if (n < 0) {
        if (errno == EINTR) continue;
        *done = total;
        return Fail(ErrnoToWin32(errno));
      }
      if (n == 0) break;
      total += static_cast<DWORD>(n);
    }
    *done = total;
    if (ov) {
      ov->Internal = 0;
      ov->InternalHigh = total;
      // Without an OVERLAPPED, a read at the end succeeds with 0 bytes; with one it fails with
      // ERROR_HANDLE_EOF. A request for 0 bytes is exempt.
      if (total == 0 && size > 0) return Fail(ERROR_HANDLE_EOF);
    }
    return TRUE;
  }

  BOOL Write(const void* buffer, DWORD size, DWORD* done, OVERLAPPED* ov) override {
    *done = 0;
    if (isDir_) return Fail(ERROR_INVALID_FUNCTION);
    if (!(access_ & kWrite)) return Fail(ERROR_ACCESS_DENIED);
    if (const DWORD fault = writeFault_.load(std::memory_order_relaxed)) return Fail(fault);
    std::lock_guard<std::mutex> lock(mutex_);
    // All ones in both offset halves ask for a write at the end. The marker must be recognised
    // before OverlappedOffset sees it, whose mask would turn it into the offset
    // 0x7FFFFFFFFFFFFFFF.
    bool toEnd = appendOnly_ || (ov && ov->Offset == 0xFFFFFFFFu && ov->OffsetHigh == 0xFFFFFFFFu);
    if (toEnd) {
      // Runs under mutex_, so two threads that append through this handle cannot both start at the
      // same end.
      if (::lseek(fd_, 0, SEEK_END) < 0) return Fail(ErrnoToWin32(errno));
    } else if (ov && ::lseek(fd_, OverlappedOffset(*ov), SEEK_SET) < 0) {
      return Fail(ERROR_NEGATIVE_SEEK);
    }
    size_t written = 0;
    const int e = WriteAll(fd_, buffer, size, &written);
    const DWORD total = static_cast<DWORD>(written);
    *done = total;
    if (e != 0) return Fail(ErrnoToWin32(e));
    if (ov) {
      ov->Internal = 0;
      ov->InternalHigh = total;
    }
    return TRUE;
  }

  BOOL Flush() override {
    if (!(access_ & kWrite)) return Fail(ERROR_ACCESS_DENIED);
    if (int e = SyncFile(fd_)) return Fail(ErrnoToWin32(e));
    return TRUE;
  }

  // The new position, or -1 with the last error set.
  int64_t Seek(int64_t distance, DWORD method, bool limit32) {
    std::lock_guard<std::mutex> lock(mutex_);
    int64_t base = 0;
    if (method == FILE_CURRENT) {
      base = ::lseek(fd_, 0, SEEK_CUR);
      if (base < 0) return SeekFail(ErrnoToWin32(errno));
    } else if (method == FILE_END) {
      struct stat st;
      if (::fstat(fd_, &st) != 0) return SeekFail(ErrnoToWin32(errno));
      base = st.st_size;
    } else if (method != FILE_BEGIN) {
      return SeekFail(ERROR_INVALID_PARAMETER);
    }
    int64_t target = 0;
    // The sum is checked before the descriptor moves, so a refused seek leaves the position where
    // it was. A base of 10 with a distance of -11 fails here; a target beyond the end is not
    // refused.
    if (__builtin_add_overflow(base, distance, &target) || target < 0) return SeekFail(ERROR_NEGATIVE_SEEK);
    // 0xFFFFFFFF is the failure value of SetFilePointer, so a caller without a high half can be
    // given 0xFFFFFFFE at most.
    if (limit32 && target > 0xFFFFFFFELL) return SeekFail(ERROR_INVALID_PARAMETER);
    if (::lseek(fd_, static_cast<off_t>(target), SEEK_SET) < 0) return SeekFail(ErrnoToWin32(errno));
    return target;
  }

  // A byte-range lock (bLock) or its release.
  BOOL LockRange(uint64_t offset, uint64_t length, bool bLock) {
    // Keeps offset plus length within INT64_MAX, which off_t and the overlap sums below rely on. A
    // length of 0 is refused because fcntl would read it as "up to the end of the file".
    if (length == 0 || offset > static_cast<uint64_t>(INT64_MAX) || length > static_cast<uint64_t>(INT64_MAX) - offset)
      return Fail(ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> lock(mutex_);
    // An unlock must repeat the offset and length of an earlier lock: after locking 100 bytes at
    // 0, releasing 50 bytes at 0 gives ERROR_NOT_LOCKED.
    const auto held = std::find(locks_.begin(), locks_.end(), std::make_pair(offset, length));
    if (!bLock && held == locks_.end()) return Fail(ERROR_NOT_LOCKED);
    // The kernel would not refuse this, as one open file description may lock its own range again.
    // Ranges that merely touch pass: with 10 bytes held at 0, a lock from offset 10 on is fine.
    if (bLock) {
      // Windows refuses an overlapping lock through the same handle as well.
      for (const auto& [o, n] : locks_)
        if (offset < o + n && o < offset + length) return Fail(ERROR_LOCK_VIOLATION);
    }
    // Zero-filled because F_OFD_SETLK demands an l_pid of 0. Such locks belong to the open file
    // description, so two handles of one process exclude each other, and the kernel drops the
    // locks with its last descriptor.
    struct flock fl{};
    fl.l_type = bLock ? F_WRLCK : F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(length);
    if (::fcntl(fd_, F_OFD_SETLK, &fl) != 0)
      return Fail(errno == EAGAIN || errno == EACCES ? ERROR_LOCK_VIOLATION : ErrnoToWin32(errno));
    // The list changes only after fcntl has succeeded, so it matches what the kernel holds.
    if (bLock)
      locks_.emplace_back(offset, length);
    else
      locks_.erase(held);
    return TRUE;
  }

  bool Size(int64_t* size) {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return Fail(ErrnoToWin32(errno));
    *size = st.st_size;
    return true;
  }

  BOOL Truncate() {
    if (!(access_ & kWrite)) return Fail(ERROR_ACCESS_DENIED);
    std::lock_guard<std::mutex> lock(mutex_);
    // The file is cut or extended to the current position. The lock keeps another call on this
    // handle from moving that position between the two steps.
    off_t pos = ::lseek(fd_, 0, SEEK_CUR);
    if (pos < 0 || ::ftruncate(fd_, pos) != 0) return Fail(ErrnoToWin32(errno));
    return TRUE;
  }

  BOOL GetTimes(FILETIME* creation, FILETIME* access, FILETIME* write) {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return Fail(ErrnoToWin32(errno));
    if (creation) *creation = ToFileTime(CreationTime(fd_, nullptr, st));
    if (access) *access = ToFileTime(ToFileTimeValue(st.st_atim));
    if (write) *write = ToFileTime(ToFileTimeValue(st.st_mtim));
    return TRUE;
  }

  BOOL SetTimes(const FILETIME* access, const FILETIME* write) {
    if (!(access_ & kWrite) && !attrWrite_) return Fail(ERROR_ACCESS_DENIED);
    timespec times[2];
    const FILETIME* given[2] = {access, write};
    for (int i = 0; i < 2; ++i) {
      // UTIME_OMIT makes futimens leave that timestamp as it is, so a null or "no change" argument
      // does not disturb the stored value.
      times[i] = timespec{0, UTIME_OMIT};
      if (!given[i]) continue;
      uint64_t v = FileTimeValue(*given[i]);
      if (v == 0 || v == 0xFFFFFFFFFFFFFFFFull) continue;  // no change
      // ToTimespec computes in signed 64-bit numbers and relies on this bound.
      if (v > static_cast<uint64_t>(INT64_MAX)) return Fail(ERROR_INVALID_PARAMETER);
      times[i] = ToTimespec(v);
    }
    if (::futimens(fd_, times) != 0) return Fail(ErrnoToWin32(errno));
    return TRUE;
  }

 private:
  // Joins the two halves and clears the top bit, so the value does not turn negative when it
  // becomes an off_t.
  static off_t OverlappedOffset(const OVERLAPPED& ov) {
    return static_cast<off_t>(((static_cast<uint64_t>(ov.OffsetHigh) << 32) | ov.Offset) & 0x7FFFFFFFFFFFFFFFull);
  }
  static int64_t SeekFail(DWORD error) {
    SetLastError(error);
    return -1;
  }

  std::mutex mutex_;  // keeps the position and the transfer of one call together
  std::vector<std::pair<uint64_t, uint64_t>> locks_;  // offset and length of the ranges locked here
  int fd_;
  FileId id_;
  DWORD access_;
  // The right to change timestamps without writing data; SetTimes accepts either this or kWrite.
  bool attrWrite_;
  bool appendOnly_;
  bool deleteOnClose_;
  bool isDir_;
  std::atomic<DWORD> writeFault_{0};  // set by tests only: every write fails with it

 public:
  void SetWriteFault(DWORD error) { writeFault_.store(error, std::memory_order_relaxed); }
};

// The shared_ptr keeps the object alive during the call, even if another thread closes the handle
// meanwhile. A handle to another kind of object, such as a search, gives null and
// ERROR_INVALID_HANDLE.
std::shared_ptr<FileObject> FileFromHandle(HANDLE h) {
  std::shared_ptr<FileObject> f = zv::handles::LookupAs<FileObject>(h);
  if (!f) SetLastError(ERROR_INVALID_HANDLE);
  return f;
}

// ---------------------------------------------------------------------------
// Devices
// ---------------------------------------------------------------------------

struct Device {
  std::u16string prefix;
  DeviceOpener opener;
};

std::mutex& DeviceMutex() {
  static std::mutex* m = new std::mutex;
  return *m;
}

std::vector<Device>& Devices() {
  static auto* devices = new std::vector<Device>;
  return *devices;
}

// Returns the opener by value, so CreateFileW runs it after the lock is gone. The first registered
// prefix that fits wins, so a longer prefix must be registered before a shorter one that it starts
// with.
DeviceOpener FindDevice(std::u16string_view rest) {
  std::lock_guard<std::mutex> lock(DeviceMutex());
  for (const Device& d : Devices()) {
    if (rest.size() >= d.prefix.size() && zv::EqualsI(rest.substr(0, d.prefix.size()), d.prefix)) return d.opener;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Find
// ---------------------------------------------------------------------------

// Matches a name against * and ?; both upper-cased already.
bool WildMatch(std::u16string_view pattern, std::u16string_view name) {
  // Remembers only the last star and, on a mismatch, lets it swallow one more character. For A*C
  // and ABCC the star first takes nothing, then B; the first C fits but leaves a C over, so the
  // star takes BC and the last C ends the match.
  size_t p = 0, n = 0, starP = std::u16string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      starP = p++;
      starN = n;
    } else if (starP != std::u16string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  // Stars left over may stand for nothing, so A** fits A. Other characters left over mean that the
  // name was too short.
  return p == pattern.size();
}

// Holds the matches still to be handed out. FindFirstFileW gathers them once, so later changes in
// the folder do not show up while a search goes on.
class FindObject final : public zv::handles::HandleObject {
 public:
  explicit FindObject(std::vector<WIN32_FIND_DATAW> entries) : entries_(std::move(entries)) {}
  bool Next(WIN32_FIND_DATAW* out) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (next_ >= entries_.size()) return false;
    *out = entries_[next_++];
    return true;
  }

 private:
  std::mutex mutex_;
  std::vector<WIN32_FIND_DATAW> entries_;
  size_t next_ = 0;
};

bool MakeFindData(const stdfs::path& host, std::u16string_view name, WIN32_FIND_DATAW* out) {
  // cFileName has MAX_PATH places including the NUL, so 259 units are the longest name that fits.
  // Callers leave out an entry that fails here.
  if (name.size() >= MAX_PATH) return false;
  struct stat st;
  // A symbolic link is shown with the data of its target; if the target is gone, the link itself
  // is described.
  if (::stat(host.c_str(), &st) != 0 && ::lstat(host.c_str(), &st) != 0) return false;
  *out = WIN32_FIND_DATAW{};
  out->dwFileAttributes = AttributesOf(st);
  out->ftCreationTime = ToFileTime(CreationTime(-1, host.c_str(), st));
  out->ftLastAccessTime = ToFileTime(ToFileTimeValue(st.st_atim));
  out->ftLastWriteTime = ToFileTime(ToFileTimeValue(st.st_mtim));
  if (!S_ISDIR(st.st_mode)) {
    uint64_t size = static_cast<uint64_t>(st.st_size);
    out->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    out->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
  }
  // No NUL is written, because the structure was zeroed above and the length check leaves room for
  // one.
  std::copy(name.begin(), name.end(), out->cFileName);
  return true;
}

// Splits a find pattern into its folder (as given, "" for the current
// directory) and its last component.
void SplitPattern(std::u16string_view s, std::u16string* folder, std::u16string* name) {
  // C:\dir\*.txt gives C:\dir and *.txt. C:\*.txt must keep the separator and give C:\, since C:
  // alone means the current directory on that drive, which is what C:*.txt asks for.
  size_t pos = s.find_last_of(u"\\/");
  if (pos == std::u16string_view::npos) {
    if (s.size() >= 2 && s[1] == u':' && IsAsciiLetter(s[0])) {
      *folder = std::u16string(s.substr(0, 2));
      *name = std::u16string(s.substr(2));
    } else {
      folder->clear();
      *name = std::u16string(s);
    }
    return;
  }
  *name = std::u16string(s.substr(pos + 1));
  // Keep the separator of a root ("C:\", "\").
  bool root = pos == 0 || (pos == 2 && s[1] == u':');
  *folder = std::u16string(s.substr(0, root ? pos + 1 : pos));
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared helpers (fs_internal.h)
// ---------------------------------------------------------------------------

DWORD ErrnoToWin32(int e) {
  // ENOENT does not tell a missing file from a missing folder, so callers that must know ask
  // NotFoundError or pick ERROR_PATH_NOT_FOUND before they come here. Values not listed become
  // ERROR_GEN_FAILURE.
  switch (e) {
    case 0:
      return ERROR_SUCCESS;
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ELOOP:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case EBUSY:
      return ERROR_BUSY;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EXDEV:
      return ERROR_NOT_SAME_DEVICE;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    default:
      return ERROR_GEN_FAILURE;
  }
}

DWORD NotFoundError(const std::filesystem::path& path) {
  // For a/b.txt the answer is "file not found" if a is a folder and "path not found" otherwise.
  // The stat may change errno, so callers must be done with errno before they ask.
  struct stat st;
  stdfs::path parent = path.parent_path();
  if (::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return ERROR_FILE_NOT_FOUND;
  return ERROR_PATH_NOT_FOUND;
}

// WildMatch compares exactly, so both sides are upper-cased first. * and *.* fit names without a
// dot too, and READ*. fits README but not README.TXT.
bool MatchFileName(std::u16string_view pattern, std::u16string_view name) {
  std::u16string p = zv::ToUpper(pattern);
  std::u16string n = zv::ToUpper(name);
  if (p == u"*" || p == u"*.*") return true;
  if (p.size() > 1 && p.back() == u'.') {
    // "x." asks for names without an extension.
    if (n.find(u'.') != std::u16string::npos) return false;
    p.pop_back();
    return WildMatch(p, n);
  }
  if (WildMatch(p, n)) return true;
  // "x.*" also matches "x" (an empty extension).
  if (p.size() >= 2 && p.compare(p.size() - 2, 2, u".*") == 0)
    return WildMatch(std::u16string_view(p).substr(0, p.size() - 2), n);
  return false;
}

// The target need not exist: missing parts keep the spelling given, so the result can be used to
// create a file. Devices fail here, since their openers are looked up by CreateFileW.
DWORD Resolve(std::u16string_view path, std::filesystem::path* host) {
  Parsed p;
  DWORD rc = Parse(path, true, &p);
  if (rc != ERROR_SUCCESS) return rc;
  switch (p.kind) {
    // Host paths pass through as written, with no case matching, no check of the names and no tie
    // to Root().
    case Parsed::Kind::Host:
      *host = stdfs::path(Utf8(p.text));
      return ERROR_SUCCESS;
    case Parsed::Kind::Network:
      return ERROR_BAD_NETPATH;
    case Parsed::Kind::Device:
      return ERROR_FILE_NOT_FOUND;
    case Parsed::Kind::Anchored:
      break;
  }
  *host = ResolveParts(DriveRoot(p.drive), p.parts);
  return ERROR_SUCCESS;
}

DWORD FullPathName(std::u16string_view path, std::u16string* full) {
  Parsed p;
  DWORD rc = Parse(path, false, &p);
  if (rc != ERROR_SUCCESS) return rc;
  if (p.kind != Parsed::Kind::Anchored) {
    *full = p.text;
    return ERROR_SUCCESS;
  }
  // Drive 0 means a place outside Root(). The result is then a host path with slashes, which Parse
  // accepts again as Host.
  char16_t sep = p.drive ? u'\\' : u'/';
  std::u16string out;
  if (p.drive) {
    out += p.drive;
    out += u":\\";
  } else {
    out += u'/';
  }
  for (size_t i = 0; i < p.parts.size(); ++i) {
    if (i) out += sep;
    out += p.parts[i];
  }
  // A root already ends in a separator, so one is added only after a name.
  if (p.trailingSep && !p.parts.empty()) out += sep;
  *full = std::move(out);
  return ERROR_SUCCESS;
}

// Makes missing parents too and accepts a folder that already exists. On failure the path is empty
// and the code goes to *error, which may be null.
std::filesystem::path EnsureFolder(std::u16string_view windowsPath, DWORD* error) {
  stdfs::path host;
  DWORD rc = Resolve(windowsPath, &host);
  if (rc == ERROR_SUCCESS) {
    std::error_code ec;
    stdfs::create_directories(host, ec);
    if (ec) rc = ErrnoToWin32(ec.value());
  }
  if (error) *error = rc;
  return rc == ERROR_SUCCESS ? host : stdfs::path();
}

// Makes the user name fit for a single folder name: "a:b." becomes a_b. If nothing is left, _ is
// used, since an empty name would make C:\Users itself the profile folder.
std::u16string UserFolderName() {
  std::u16string name = zv::identity::UserName();
  for (char16_t& c : name) {
    if (c < 0x20 || c == u'\\' || c == u'/' || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' ||
        c == u'>' || c == u'|')
      c = u'_';
  }
  while (!name.empty() && (name.back() == u'.' || name.back() == u' ')) name.pop_back();
  if (name.empty()) name = u"_";
  return name;
}

// ---------------------------------------------------------------------------
// Public helpers (fs.h)
// ---------------------------------------------------------------------------

std::filesystem::path Root() { return zv::state::Folder(); }

std::filesystem::path ToHostPath(LPCWSTR path) { return ToHostPath(zv::U16(path)); }

// An empty path is the sign of failure; the error code from Resolve is dropped and not stored as
// the last error.
std::filesystem::path ToHostPath(const std::u16string& path) {
  stdfs::path host;
  if (Resolve(path, &host) != ERROR_SUCCESS) return {};
  return host;
}

// Compares whole components with Root(), so /data/rootless is not taken for a child of /data/root.
// A path outside the root comes back as a normalised host path.
std::u16string ToWindowsPath(const std::filesystem::path& host) {
  std::error_code ec;
  stdfs::path p = host.is_absolute() ? host : stdfs::current_path(ec) / host;
  p = p.lexically_normal();
  auto split = [](const stdfs::path& x) {
    std::vector<std::string> out;
    for (const stdfs::path& c : x)
      if (!c.empty() && c != "/") out.push_back(c.string());
    return out;
  };
  std::vector<std::string> pp = split(p);
  stdfs::path root = Root().lexically_normal();
  // The kernel reports the current directory with links resolved, so a Root() that runs through a
  // symbolic link would not match it. The resolved form is therefore tried second.
  stdfs::path canonicalRoot = stdfs::weakly_canonical(root, ec);
  for (const stdfs::path& r : {root, canonicalRoot}) {
    if (r.empty()) continue;
    std::vector<std::string> rp = split(r);
    if (rp.size() > pp.size() || !std::equal(rp.begin(), rp.end(), pp.begin())) continue;
    size_t i = rp.size();
    std::u16string out = u"C:\\";
    // With the root /r, /r/.drives/D/x skips two more components and gives D:\x, while /r/.drives
    // alone stays C:\.drives.
    if (pp.size() >= i + 2 && pp[i] == kDrivesFolder && pp[i + 1].size() == 1 &&
        IsAsciiLetter(static_cast<char16_t>(pp[i + 1][0]))) {
      out[0] = UpperAscii(static_cast<char16_t>(pp[i + 1][0]));
      i += 2;
    }
    for (size_t k = i; k < pp.size(); ++k) {
      if (k > i) out += u'\\';
      out += Utf16(pp[k]);
    }
    return out;
  }
  return Utf16(p.string());
}

std::u16string WindowsDirectory() { return u"C:\\Windows"; }
std::u16string SystemDirectory() { return u"C:\\Windows\\System32"; }

// A second registration of a prefix, compared without case, replaces the first; an empty opener
// just removes it. The prefix is given without \\.\, because CreateFileW strips that before the
// lookup.
void RegisterDevice(const std::u16string& prefix, DeviceOpener opener) {
  std::lock_guard<std::mutex> lock(DeviceMutex());
  std::vector<Device>& devices = Devices();
  devices.erase(std::remove_if(devices.begin(), devices.end(),
                               [&](const Device& d) { return zv::EqualsI(d.prefix, prefix); }),
                devices.end());
  if (opener) devices.push_back(Device{prefix, std::move(opener)});
}

// Passing 0 ends the fault again, since Write takes only a non-zero value as an error to report.
BOOL FailWritesForTests(HANDLE hFile, DWORD dwError) {
  std::shared_ptr<FileObject> f = FileFromHandle(hFile);
  if (!f) return FALSE;
  f->SetWriteFault(dwError);
  return TRUE;
}

}  // namespace zv::fs

// ===========================================================================
// Win32 entry points
// ===========================================================================

namespace {

namespace stdfs = std::filesystem;
using namespace zv::fs;

// Null and an empty string look the same afterwards, so a caller for whom null is an error must
// test for it first.
std::u16string FromAnsi(LPCSTR s) { return s ? zv::MultiByteToU16(CP_ACP, s) : std::u16string(); }
std::string ToAnsi(std::u16string_view s) { return zv::U16ToMultiByte(CP_ACP, s); }

// Copies `s` and its NUL into `buf` of `size` characters. Returns the length
// without the NUL, or the size needed with the NUL when it does not fit.
template <class Ch>
DWORD CopyOut(const std::basic_string<Ch>& s, Ch* buf, DWORD size) {
  // C:\Windows has 10 characters: a buffer of 11 is filled and 10 returned, a buffer of 10 is left
  // alone and 11 returned. A result not below the buffer size thus means "too small".
  if (!buf || size < s.size() + 1) return static_cast<DWORD>(s.size() + 1);
  std::memcpy(buf, s.data(), s.size() * sizeof(Ch));
  buf[s.size()] = 0;
  return static_cast<DWORD>(s.size());
}

bool ResolveOrFail(LPCWSTR path, stdfs::path* host) {
  if (!path) return Fail(ERROR_PATH_NOT_FOUND);
  DWORD rc = Resolve(std::u16string_view(path), host);
  if (rc != ERROR_SUCCESS) return Fail(rc);
  return true;
}

// "\\.\" followed by anything but a drive: a device name.
bool IsDeviceName(std::u16string_view s) {
  // Device names must be picked out before Resolve, which answers them with ERROR_FILE_NOT_FOUND.
  if (s.size() < 4 || !IsSep(s[0]) || !IsSep(s[1]) || s[2] != u'.' || !IsSep(s[3])) return false;
  std::u16string_view rest = s.substr(4);
  return !(rest.size() >= 2 && IsAsciiLetter(rest[0]) && rest[1] == u':');
}

HANDLE FailHandle(DWORD error) {
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

// Has no separator at the end; GetTempPathW and GetTempPathA add it.
std::u16string TempFolder() {
  return u"C:\\Users\\" + UserFolderName() + u"\\AppData\\Local\\Temp";
}

}  // namespace

// Works out the rights, checks and opens under OpenMutex, then registers the handle. The sharing
// check and the new table record must fall under one lock, or two threads could both pass the
// check and open against each other's share mode.
HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                   LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/, DWORD dwCreationDisposition,
                   DWORD dwFlagsAndAttributes, HANDLE /*hTemplateFile*/) {
  if (!lpFileName) return FailHandle(ERROR_PATH_NOT_FOUND);
  if (dwCreationDisposition < CREATE_NEW || dwCreationDisposition > TRUNCATE_EXISTING)
    return FailHandle(ERROR_INVALID_PARAMETER);
  std::u16string name(lpFileName);
  if (IsDeviceName(name)) {
    if (DeviceOpener opener = FindDevice(std::u16string_view(name).substr(4)))
      return opener(name, dwDesiredAccess, dwShareMode, dwCreationDisposition, dwFlagsAndAttributes);
    return FailHandle(ERROR_FILE_NOT_FOUND);
  }
  stdfs::path path;
  if (!ResolveOrFail(lpFileName, &path)) return INVALID_HANDLE_VALUE;

  const DWORD a = dwDesiredAccess;
  DWORD access = 0;
  if (a & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA)) access |= kRead;
  if (a & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA)) access |= kWrite;
  // Delete-on-close counts as delete access, so the open fails if a data handle on the file does
  // not share DELETE.
  if ((a & (DELETE | GENERIC_ALL)) || (dwFlagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE)) access |= kDelete;
  // Append rights without rights to write data tie each write to the end of the file. With
  // GENERIC_WRITE added, the file position counts as usual.
  const bool appendOnly = (a & FILE_APPEND_DATA) && !(a & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA));
  const bool attrWrite = (a & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_ATTRIBUTES)) != 0;
  const bool deleteOnClose = (dwFlagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE) != 0;
  if (dwCreationDisposition == TRUNCATE_EXISTING && !(access & kWrite)) return FailHandle(ERROR_INVALID_PARAMETER);
  const int rw = (access & kWrite) ? ((access & kRead) ? O_RDWR : O_WRONLY) : O_RDONLY;

  // Declared outside the locked block: if something in there throws, the mutex is released before
  // this object's destructor asks for it.
  std::unique_ptr<FileObject> object;
  bool existed = false;
  {
    std::lock_guard<std::mutex> lock(OpenMutex());
    struct stat st;
    existed = ::stat(path.c_str(), &st) == 0;
    int fd = -1;
    bool isDir = false;
    if (!existed) {
      if (errno != ENOENT) return FailHandle(errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrnoToWin32(errno));
      if (dwCreationDisposition == OPEN_EXISTING || dwCreationDisposition == TRUNCATE_EXISTING)
        return FailHandle(NotFoundError(path));
      mode_t perms = (dwFlagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
      // The mode binds later opens only, so a file created read-only can still be written through
      // this descriptor. O_EXCL makes the call fail if the name was taken after the stat, instead
      // of opening a file that passed no checks.
      fd = ::open(path.c_str(), rw | O_CREAT | O_EXCL | O_CLOEXEC, perms);
      if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return FailHandle(ERROR_PATH_NOT_FOUND);
        return FailHandle(errno == EEXIST ? ERROR_FILE_EXISTS : ErrnoToWin32(errno));
      }
    } else {
      if (dwCreationDisposition == CREATE_NEW) return FailHandle(ERROR_FILE_EXISTS);
      isDir = S_ISDIR(st.st_mode);
      // A folder opens only with FILE_FLAG_BACKUP_SEMANTICS, and the dispositions that would empty
      // it are refused.
      if (isDir && (!(dwFlagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) ||
                    dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == TRUNCATE_EXISTING))
        return FailHandle(ERROR_ACCESS_DENIED);
      if (const OpenEntry* open = FindOpen(IdOf(st))) {
        if (open->deletePending) return FailHandle(ERROR_ACCESS_DENIED);
        if (ShareConflict(open, access, dwShareMode)) return FailHandle(ERROR_SHARING_VIOLATION);
      }
      bool truncate = dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == TRUNCATE_EXISTING;
      if (truncate && IsReadOnly(st)) return FailHandle(ERROR_ACCESS_DENIED);
      fd = ::open(path.c_str(), (isDir ? O_RDONLY | O_DIRECTORY : rw) | O_CLOEXEC);
      // An open without data access does not need read permission: O_PATH yields a descriptor that
      // fstat accepts even though the contents cannot be read.
      if (fd < 0 && errno == EACCES && !(access & (kRead | kWrite))) fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
      if (fd < 0) return FailHandle(ErrnoToWin32(errno));
      // Comes after the sharing and read-only checks, so a call refused by them leaves the
      // contents alone. Without write access the descriptor is read-only and ftruncate would
      // reject it, so the path is used.
      if (truncate) {
        int rc = (access & kWrite) ? ::ftruncate(fd, 0) : ::truncate(path.c_str(), 0);
        if (rc != 0) {
          // Saved at once, because close may change errno.
          DWORD e = ErrnoToWin32(errno);
          ::close(fd);
          return FailHandle(e);
        }
      }
    }
    struct stat now;
    // The identity is taken from the descriptor, as a new file had no stat result and an existing
    // name may lead to another file by now.
    if (::fstat(fd, &now) != 0) {
      DWORD e = ErrnoToWin32(errno);
      ::close(fd);
      return FailHandle(e);
    }
    FileId id = IdOf(now);
    object = std::make_unique<FileObject>(fd, id, access, attrWrite, appendOnly, deleteOnClose, isDir);
    OpenEntry& entry = OpenFiles()[id];
    // The path of the first open is kept for delete-on-close; later opens through other names do
    // not replace it.
    if (entry.opens.empty()) entry.path = path;
    entry.opens.push_back(OpenRef{object.get(), access, dwShareMode});
  }
  // Runs after OpenMutex is released, because the object's destructor would need that mutex if the
  // object were destroyed here.
  HANDLE h = zv::handles::Register(std::move(object));
  // Both dispositions succeed whether or not the file was there, so the last error is how the
  // caller finds out.
  if (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS)
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                   LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                   DWORD dwFlagsAndAttributes, HANDLE hTemplateFile) {
  if (!lpFileName) return FailHandle(ERROR_PATH_NOT_FOUND);
  std::u16string name = FromAnsi(lpFileName);
  return CreateFileW(name.c_str(), dwDesiredAccess, dwShareMode, lpSecurityAttributes, dwCreationDisposition,
                     dwFlagsAndAttributes, hTemplateFile);
}

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              LPOVERLAPPED lpOverlapped) {
  // Cleared before the checks, so the count is defined even when the call fails early.
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
  // Looked up as StreamObject rather than FileObject, so other kinds of stream can be read through
  // the same call.
  std::shared_ptr<StreamObject> stream = zv::handles::LookupAs<StreamObject>(hFile);
  if (!stream) return Fail(ERROR_INVALID_HANDLE);
  // A null buffer passes only with 0 bytes. The count pointer may be missing only when an
  // OVERLAPPED is given, whose InternalHigh FileObject fills in.
  if ((!lpBuffer && nNumberOfBytesToRead) || (!lpNumberOfBytesRead && !lpOverlapped))
    return Fail(ERROR_INVALID_PARAMETER);
  DWORD done = 0;
  BOOL ok = stream->Read(lpBuffer, nNumberOfBytesToRead, &done, lpOverlapped);
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = done;
  return ok;
}

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               LPOVERLAPPED lpOverlapped) {
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
  std::shared_ptr<StreamObject> stream = zv::handles::LookupAs<StreamObject>(hFile);
  if (!stream) return Fail(ERROR_INVALID_HANDLE);
  if ((!lpBuffer && nNumberOfBytesToWrite) || (!lpNumberOfBytesWritten && !lpOverlapped))
    return Fail(ERROR_INVALID_PARAMETER);
  // A local receives the count, since the caller's pointer may be null. It is passed on after a
  // failure too, so bytes written before the error are reported.
  DWORD done = 0;
  BOOL ok = stream->Write(lpBuffer, nNumberOfBytesToWrite, &done, lpOverlapped);
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = done;
  return ok;
}

DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod) {
  std::shared_ptr<FileObject> f = FileFromHandle(hFile);
  if (!f) return INVALID_SET_FILE_POINTER;
  // The low half goes through uint32_t so that its sign bit does not spread over the high half.
  // High -1 with low -10 (0xFFFFFFF6) gives the distance -10.
  int64_t distance = lpDistanceToMoveHigh ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(
                                                                      *lpDistanceToMoveHigh))
                                                                  << 32) |
                                                                 static_cast<uint32_t>(lDistanceToMove))
                                          : static_cast<int64_t>(lDistanceToMove);
  int64_t pos = f->Seek(distance, dwMoveMethod, lpDistanceToMoveHigh == nullptr);
  if (pos < 0) return INVALID_SET_FILE_POINTER;
  if (lpDistanceToMoveHigh) *lpDistanceToMoveHigh = static_cast<LONG>(static_cast<uint64_t>(pos) >> 32);
  DWORD low = static_cast<DWORD>(static_cast<uint64_t>(pos) & 0xFFFFFFFFu);
  // With a high half in use, 0xFFFFFFFF can be the low half of a valid position. NO_ERROR tells
  // the caller that it is not a failure.
  if (low == INVALID_SET_FILE_POINTER) SetLastError(NO_ERROR);
  return low;
}

BOOL SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, PLARGE_INTEGER lpNewFilePointer,
                      DWORD dwMoveMethod) {
  std::shared_ptr<FileObject> f = FileFromHandle(hFile);
  if (!f) return FALSE;
  int64_t pos = f->Seek(liDistanceToMove.QuadPart, dwMoveMethod, false);
  if (pos < 0) return FALSE;
  if (lpNewFilePointer) lpNewFilePointer->QuadPart = pos;
  return TRUE;
}

// Does not wait: a range that is locked elsewhere fails at once with ERROR_LOCK_VIOLATION.
BOOL LockFile(HANDLE hFile, DWORD dwFileOffsetLow, DWORD dwFileOffsetHigh, DWORD nNumberOfBytesToLockLow,
              DWORD nNumberOfBytesToLockHigh) {
  std::shared_ptr<FileObject> f = FileFromHandle(hFile);
  return f ? f->LockRange((static_cast<uint64_t>(dwFileOffsetHigh) << 32) | dwFileOffsetLow,
                          (static_cast<uint64_t>(nNumberOfBytesToLockHigh) << 32) | nNumberOfBytesToLockLow, true)
           : FALSE;
}

BOOL UnlockFile(HANDLE hFile, DWORD dwFileOffsetLow, DWORD dwFileOffsetHigh, DWORD nNumberOfBytesToUnlockLow,
                DWORD nNumberOfBytesToUnlockHigh) {
  std::shared_ptr<FileObject> f = FileFromHandle(hFile);
  return f ? f->LockRange((static_cast<uint64_t>(dwFileOffsetHigh) << 32) | dwFileOffsetLow,
                          (static_cast<uint64_t>(nNumberOfBytesToUnlockHigh) << 32) | nNumberOfBytesToUnlockLow, false)
           : FALSE;
}

BOOL SetEndOfFile(HANDLE hFile) {
  std::shared_ptr<FileObject> f = FileFromHandle(hFile);
  return f ? f->Truncate() : FALSE;
}

DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
  std::shared_ptr<FileObject> f = FileFromHandle(hFile);
  int64_t size = 0;
  if (!f || !f->Size(&size)) return INVALID_FILE_SIZE;
  if (lpFileSizeHigh) *lpFileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(size) >> 32);
  DWORD low = static_cast<DWORD>(static_cast<uint64_t>(size) & 0xFFFFFFFFu);
  // A file of 4,294,967,295 bytes has this low half. NO_ERROR sets it apart from a failure, which
  // leaves its own code.
  if (low == INVALID_FILE_SIZE) SetLastError(NO_ERROR);
  return low;
}

BOOL GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize) {
  if (!lpFileSize) return Fail(ERROR_INVALID_PARAMETER);
  std::shared_ptr<FileObject> f = FileFromHandle(hFile);
  int64_t size = 0;
  if (!f || !f->Size(&size)) return FALSE;
  lpFileSize->QuadPart = size;
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE hFile) {
  std::shared_ptr<StreamObject> stream = zv::handles::LookupAs<StreamObject>(hFile);
  if (!stream) return Fail(ERROR_INVALID_HANDLE);
  return stream->Flush();
}

BOOL GetFileTime(HANDLE hFile, FILETIME* lpCreationTime, FILETIME* lpLastAccessTime, FILETIME* lpLastWriteTime) {
  std::shared_ptr<FileObject> f = FileFromHandle(hFile);
  return f ? f->GetTimes(lpCreationTime, lpLastAccessTime, lpLastWriteTime) : FALSE;
}

// Linux has no call that sets a file's birth time, so the creation time is accepted and ignored.
BOOL SetFileTime(HANDLE hFile, const FILETIME* /*lpCreationTime*/, const FILETIME* lpLastAccessTime,
                 const FILETIME* lpLastWriteTime) {
  std::shared_ptr<FileObject> f = FileFromHandle(hFile);
  return f ? f->SetTimes(lpLastAccessTime, lpLastWriteTime) : FALSE;
}

// ---------------------------------------------------------------------------
// Names

namespace {

// The full form of a name, as the restart needs it (the name itself when
// it cannot be made full).
std::u16string FullPath(LPCWSTR name) {
  // Room for the longest Win32 path and its NUL. If more is needed, n exceeds the buffer size and
  // the name is used as given.
  std::vector<WCHAR> full(32768);
  const DWORD n = GetFullPathNameW(name, static_cast<DWORD>(full.size()), full.data(), nullptr);
  return n > 0 && n < full.size() ? std::u16string(full.data(), n) : std::u16string(name);
}

// Appends a move (or delete) to the ones the next restart carries out.
BOOL AddPendingFileOperation(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName) {
  if (!lpExistingFileName || !*lpExistingFileName) return Fail(ERROR_INVALID_PARAMETER);
  static constexpr char16_t kKey[] = u"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
  static constexpr char16_t kValue[] = u"PendingFileRenameOperations";
  static std::mutex s_mutex;  // one append at a time within the process
  std::lock_guard<std::mutex> lock(s_mutex);
  HKEY h = nullptr;
  LONG rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr);
  if (rc != ERROR_SUCCESS) return Fail(static_cast<DWORD>(rc));
  std::u16string list;
  DWORD type = 0, cb = 0;
  // The first query asks only for type and size. A missing value or one of another type starts a
  // new list.
  if (RegQueryValueExW(h, kValue, nullptr, &type, nullptr, &cb) == ERROR_SUCCESS && type == REG_MULTI_SZ && cb >= 2) {
    list.resize(cb / 2);
    if (RegQueryValueExW(h, kValue, nullptr, &type, reinterpret_cast<BYTE*>(list.data()), &cb) != ERROR_SUCCESS)
      list.clear();
    list.resize(cb / 2);
    // Each string ends with its NUL, the list with one more; a name pair
    // may hold an empty string (a delete), so only that last NUL goes.
    if (!list.empty() && list.back() == u'\0') list.pop_back();
    if (!list.empty() && list.back() != u'\0') list.push_back(u'\0');
  }
  list += u"\\??\\";
  list += FullPath(lpExistingFileName);
  list.push_back(u'\0');
  if (lpNewFileName) list += FullPath(lpNewFileName);
  list.push_back(u'\0');
  list.push_back(u'\0');
  rc = RegSetValueExW(h, kValue, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(list.data()),
                      static_cast<DWORD>(list.size() * 2));
  RegCloseKey(h);
  return rc == ERROR_SUCCESS ? TRUE : Fail(static_cast<DWORD>(rc));
}

}  // namespace

BOOL DeleteFileW(LPCWSTR lpFileName) {
  stdfs::path path;
  if (!ResolveOrFail(lpFileName, &path)) return FALSE;
  std::lock_guard<std::mutex> lock(OpenMutex());
  struct stat st;
  // Uses lstat, so a symbolic link is judged and deleted itself, not its target.
  if (::lstat(path.c_str(), &st) != 0) return Fail(errno == ENOENT ? NotFoundError(path) : ErrnoToWin32(errno));
  // unlink asks for write permission on the folder, not on the file, so the rule that a read-only
  // file cannot be deleted has to be enforced here.
  if (S_ISDIR(st.st_mode) || IsReadOnly(st)) return Fail(ERROR_ACCESS_DENIED);
  if (ShareConflict(FindOpen(IdOf(st)), kDelete, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE))
    return Fail(ERROR_SHARING_VIOLATION);
  // The name goes at once; handles that shared DELETE keep working on the file until they are
  // closed.
  if (::unlink(path.c_str()) != 0) return Fail(ErrnoToWin32(errno));
  return TRUE;
}

BOOL DeleteFileA(LPCSTR lpFileName) {
  if (!lpFileName) return Fail(ERROR_PATH_NOT_FOUND);
  return DeleteFileW(FromAnsi(lpFileName).c_str());
}

BOOL CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists) {
  stdfs::path from, to;
  if (!ResolveOrFail(lpExistingFileName, &from) || !ResolveOrFail(lpNewFileName, &to)) return FALSE;
  std::lock_guard<std::mutex> lock(OpenMutex());
  struct stat src;
  if (::stat(from.c_str(), &src) != 0) return Fail(errno == ENOENT ? NotFoundError(from) : ErrnoToWin32(errno));
  if (S_ISDIR(src.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  // The source is read while others may go on writing it (log files).
  if (ShareConflict(FindOpen(IdOf(src)), kRead, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE))
    return Fail(ERROR_SHARING_VIOLATION);
  struct stat dst;
  if (::stat(to.c_str(), &dst) == 0) {
    if (bFailIfExists) return Fail(ERROR_FILE_EXISTS);
    if (S_ISDIR(dst.st_mode) || IsReadOnly(dst)) return Fail(ERROR_ACCESS_DENIED);
    // Copying a file onto itself would empty it before reading it.
    if (IdOf(dst) == IdOf(src)) return Fail(ERROR_SHARING_VIOLATION);
    // Sharing nothing means that a handle open for data on the target blocks the copy, even one
    // that shares WRITE itself.
    if (ShareConflict(FindOpen(IdOf(dst)), kWrite, 0)) return Fail(ERROR_SHARING_VIOLATION);
  } else if (errno != ENOENT) {
    return Fail(errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrnoToWin32(errno));
  }
  // The source is opened first: if that fails, the target has not been truncated yet.
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return Fail(ErrnoToWin32(errno));
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) {
    DWORD e = errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrnoToWin32(errno);
    ::close(in);
    return Fail(e);
  }
  int e = CopyFileData(in, out, nullptr, nullptr);
  ::close(in);
  if (e == 0) {
    // The times and mode follow the source where the file system lets them
    // (a file of another owner that is written over keeps its own).
    timespec times[2] = {src.st_atim, src.st_mtim};
    ::futimens(out, times);
    ::fchmod(out, src.st_mode & 0777);
  }
  // A copy the file system could not store (full disk, failing close) is no
  // copy: nothing half written is left behind.
  if ((e = FinishCopy(out, e)) != 0) {
    ::unlink(to.c_str());
    return Fail(ErrnoToWin32(e));
  }
  return TRUE;
}

BOOL CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists) {
  if (!lpExistingFileName || !lpNewFileName) return Fail(ERROR_PATH_NOT_FOUND);
  return CopyFileW(FromAnsi(lpExistingFileName).c_str(), FromAnsi(lpNewFileName).c_str(), bFailIfExists);
}

BOOL MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags) {
  // Comes before the null check below, because a delayed operation may have no new name, which
  // stands for a delete. Nothing is moved now.
  if (dwFlags & MOVEFILE_DELAY_UNTIL_REBOOT) return AddPendingFileOperation(lpExistingFileName, lpNewFileName);
  if (!lpNewFileName) return Fail(ERROR_INVALID_PARAMETER);
  stdfs::path from, to;
  if (!ResolveOrFail(lpExistingFileName, &from) || !ResolveOrFail(lpNewFileName, &to)) return FALSE;
  std::lock_guard<std::mutex> lock(OpenMutex());
  struct stat src;
  if (::lstat(from.c_str(), &src) != 0) return Fail(errno == ENOENT ? NotFoundError(from) : ErrnoToWin32(errno));
  // Moving needs what deleting needs: the handles open for data on the file must share DELETE.
  if (ShareConflict(FindOpen(IdOf(src)), kDelete, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE))
    return Fail(ERROR_SHARING_VIOLATION);
  struct stat dst;
  bool replace = false;
  if (::lstat(to.c_str(), &dst) == 0) {
    if (IdOf(dst) == IdOf(src)) {
      // The same file under another case: rename to the case given.
      Parsed p;
      Parse(std::u16string_view(lpNewFileName), true, &p);
      // Resolve returned the spelling on disk, so the last part is taken from the name as given:
      // for a.txt moved to A.txt, the target becomes A.txt in the same folder.
      if (p.kind == Parsed::Kind::Anchored && !p.parts.empty()) to = to.parent_path() / Utf8(p.parts.back());
      if (to == from) return TRUE;
      replace = true;
    } else {
      if (!(dwFlags & MOVEFILE_REPLACE_EXISTING)) return Fail(ERROR_ALREADY_EXISTS);
      if (S_ISDIR(dst.st_mode) || S_ISDIR(src.st_mode) || IsReadOnly(dst)) return Fail(ERROR_ACCESS_DENIED);
      if (ShareConflict(FindOpen(IdOf(dst)), kDelete, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE))
        return Fail(ERROR_SHARING_VIOLATION);
      replace = true;
    }
  } else if (errno != ENOENT) {
    return Fail(errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrnoToWin32(errno));
  }
  // A plain rename overwrites silently. Where replacing was not decided on, RENAME_NOREPLACE
  // catches a target that appeared after the lstat.
  int rc = replace ? ::rename(from.c_str(), to.c_str())
                   : ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
  // EINVAL can mean that the file system does not support the flag, so the rename is tried once
  // more without it.
  if (rc != 0 && !replace && errno == EINVAL) rc = ::rename(from.c_str(), to.c_str());
  if (rc != 0) {
    // rename cannot cross file systems. A file is copied and then removed if the caller allows it;
    // a folder fails with ERROR_NOT_SAME_DEVICE.
    if (errno == EXDEV && (dwFlags & MOVEFILE_COPY_ALLOWED) && !S_ISDIR(src.st_mode)) {
      if (int e = ReplaceWithCopy(from, to)) return Fail(ErrnoToWin32(e));
      ::unlink(from.c_str());
      return TRUE;
    }
    if (errno == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
    if (errno == ENOENT) return Fail(ERROR_PATH_NOT_FOUND);
    return Fail(ErrnoToWin32(errno));
  }
  // Delete-on-close must find the file under its new name. The key still fits, as a rename keeps
  // the inode.
  auto it = OpenFiles().find(IdOf(src));
  if (it != OpenFiles().end()) it->second.path = to;
  return TRUE;
}

BOOL MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName) {
  return MoveFileExW(lpExistingFileName, lpNewFileName, MOVEFILE_COPY_ALLOWED);
}

BOOL CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/) {
  stdfs::path path;
  if (!ResolveOrFail(lpPathName, &path)) return FALSE;
  // Makes one level only: a missing parent gives ERROR_PATH_NOT_FOUND, a name already in use
  // ERROR_ALREADY_EXISTS.
  if (::mkdir(path.c_str(), 0777) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return Fail(ERROR_PATH_NOT_FOUND);
    return Fail(ErrnoToWin32(errno));
  }
  return TRUE;
}

BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes) {
  if (!lpPathName) return Fail(ERROR_PATH_NOT_FOUND);
  return CreateDirectoryW(FromAnsi(lpPathName).c_str(), lpSecurityAttributes);
}

BOOL RemoveDirectoryW(LPCWSTR lpPathName) {
  stdfs::path path;
  if (!ResolveOrFail(lpPathName, &path)) return FALSE;
  std::lock_guard<std::mutex> lock(OpenMutex());
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return Fail(errno == ENOENT ? NotFoundError(path) : ErrnoToWin32(errno));
  if (!S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY);
  // Without this test, rmdir could remove the folder that stands for a drive when it is empty.
  if (IsDriveRoot(path)) return Fail(ERROR_ACCESS_DENIED);
  if (ShareConflict(FindOpen(IdOf(st)), kDelete, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE))
    return Fail(ERROR_SHARING_VIOLATION);
  if (::rmdir(path.c_str()) != 0) return Fail(ErrnoToWin32(errno));
  return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR lpPathName) {
  if (!lpPathName) return Fail(ERROR_PATH_NOT_FOUND);
  return RemoveDirectoryW(FromAnsi(lpPathName).c_str());
}

DWORD GetFileAttributesW(LPCWSTR lpFileName) {
  stdfs::path path;
  if (!ResolveOrFail(lpFileName, &path)) return INVALID_FILE_ATTRIBUTES;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    SetLastError(errno == ENOENT ? NotFoundError(path) : ErrnoToWin32(errno));
    return INVALID_FILE_ATTRIBUTES;
  }
  return AttributesOf(st);
}

DWORD GetFileAttributesA(LPCSTR lpFileName) {
  if (!lpFileName) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  return GetFileAttributesW(FromAnsi(lpFileName).c_str());
}

BOOL SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes) {
  stdfs::path path;
  if (!ResolveOrFail(lpFileName, &path)) return FALSE;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return Fail(errno == ENOENT ? NotFoundError(path) : ErrnoToWin32(errno));
  // AttributesOf does not report READONLY for folders, so there is nothing to store and the call
  // just succeeds.
  if (S_ISDIR(st.st_mode)) return TRUE;
  // Setting READONLY clears the write bits of all classes, clearing it gives back only the
  // owner's: 0664 becomes 0444 and then 0644. Other attributes are not stored.
  mode_t mode = st.st_mode & 07777;
  if (dwFileAttributes & FILE_ATTRIBUTE_READONLY)
    mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
  else
    mode |= S_IWUSR;
  if (::chmod(path.c_str(), mode) != 0) return Fail(ErrnoToWin32(errno));
  return TRUE;
}

// ---------------------------------------------------------------------------
// Find

HANDLE FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData) {
  if (!lpFileName || !lpFindFileData) return FailHandle(ERROR_INVALID_PARAMETER);
  std::u16string folder, pattern;
  SplitPattern(std::u16string_view(lpFileName), &folder, &pattern);
  // A name that ends in a separator, such as C:\dir\, leaves no pattern and finds nothing.
  if (pattern.empty()) return FailHandle(ERROR_FILE_NOT_FOUND);
  stdfs::path dir;
  if (folder.empty()) {
    std::error_code ec;
    dir = stdfs::current_path(ec);
  } else if (!ResolveOrFail(folder.c_str(), &dir)) {
    return INVALID_HANDLE_VALUE;
  }
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return FailHandle(ERROR_PATH_NOT_FOUND);

  std::vector<WIN32_FIND_DATAW> entries;
  bool wild = pattern.find_first_of(u"*?") != std::u16string::npos;
  if (!wild) {
    if (!ValidComponent(pattern)) return FailHandle(ERROR_INVALID_NAME);
    // An exact spelling wins and saves reading the folder. The entry carries the name as it is on
    // disk, not as it was asked for.
    std::optional<std::string> actual;
    if (ExistsNoFollow(dir / Utf8(pattern)))
      actual = Utf8(pattern);
    else
      actual = FindNameInFolder(dir, pattern);
    WIN32_FIND_DATAW data;
    if (actual && MakeFindData(dir / *actual, Utf16(*actual), &data)) entries.push_back(data);
  } else {
    // Sorted by the upper-case form and then by the real name, because readdir promises no order.
    std::vector<std::pair<std::u16string, std::string>> names;  // (sort key, name)
    DIR* d = ::opendir(dir.c_str());
    if (!d) return FailHandle(ErrnoToWin32(errno));
    while (dirent* e = ::readdir(d)) {
      std::string name(e->d_name);
      if (name == "." || name == "..") continue;
      std::u16string wide = Utf16(name);
      if (MatchFileName(pattern, wide)) names.emplace_back(zv::ToUpper(wide), std::move(name));
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    if (!IsDriveRoot(dir)) {
      // The second insert goes in front of the first, so "." comes out before ".." and both
      // precede the sorted names. Drive roots have neither.
      for (const char* dot : {"..", "."}) {
        std::u16string wide = Utf16(dot);
        if (MatchFileName(pattern, wide)) names.insert(names.begin(), {wide, dot});
      }
    }
    for (const auto& [key, name] : names) {
      WIN32_FIND_DATAW data;
      // An entry that vanished since the listing or whose name is too long is left out; the search
      // goes on.
      if (MakeFindData(dir / name, Utf16(name), &data)) entries.push_back(data);
    }
  }
  if (entries.empty()) return FailHandle(ERROR_FILE_NOT_FOUND);
  *lpFindFileData = entries.front();
  // The first match is already with the caller and the object keeps the rest. If none is left, the
  // first FindNextFileW reports ERROR_NO_MORE_FILES.
  entries.erase(entries.begin());
  return zv::handles::Register(std::make_unique<FindObject>(std::move(entries)));
}

BOOL FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData) {
  std::shared_ptr<FindObject> find = zv::handles::LookupAs<FindObject>(hFindFile);
  if (!find) return Fail(ERROR_INVALID_HANDLE);
  if (!lpFindFileData) return Fail(ERROR_INVALID_PARAMETER);
  if (!find->Next(lpFindFileData)) return Fail(ERROR_NO_MORE_FILES);
  return TRUE;
}

BOOL FindClose(HANDLE hFindFile) {
  // The type check keeps a file handle passed by mistake from being closed here.
  if (!zv::handles::LookupAs<FindObject>(hFindFile)) return Fail(ERROR_INVALID_HANDLE);
  return CloseHandle(hFindFile);
}

namespace {

bool NarrowFindData(const WIN32_FIND_DATAW& w, WIN32_FIND_DATAA* a) {
  std::string name = ToAnsi(zv::U16(w.cFileName));
  // Measured again after the conversion, since one UTF-16 unit can take several bytes.
  if (name.size() >= MAX_PATH) return false;
  *a = WIN32_FIND_DATAA{};
  a->dwFileAttributes = w.dwFileAttributes;
  a->ftCreationTime = w.ftCreationTime;
  a->ftLastAccessTime = w.ftLastAccessTime;
  a->ftLastWriteTime = w.ftLastWriteTime;
  a->nFileSizeHigh = w.nFileSizeHigh;
  a->nFileSizeLow = w.nFileSizeLow;
  std::memcpy(a->cFileName, name.data(), name.size());
  return true;
}

}  // namespace

HANDLE FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData) {
  if (!lpFileName || !lpFindFileData) return FailHandle(ERROR_INVALID_PARAMETER);
  WIN32_FIND_DATAW w;
  HANDLE h = FindFirstFileW(FromAnsi(lpFileName).c_str(), &w);
  if (h == INVALID_HANDLE_VALUE) return h;
  // Names too long for the ANSI structure are passed over. If no other is left, the search is
  // closed here, as the caller gets no handle to close.
  while (!NarrowFindData(w, lpFindFileData)) {
    if (!FindNextFileW(h, &w)) {
      FindClose(h);
      return FailHandle(ERROR_FILE_NOT_FOUND);
    }
  }
  return h;
}

BOOL FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData) {
  if (!lpFindFileData) return Fail(ERROR_INVALID_PARAMETER);
  WIN32_FIND_DATAW w;
  do {
    if (!FindNextFileW(hFindFile, &w)) return FALSE;
  } while (!NarrowFindData(w, lpFindFileData));
  return TRUE;
}

// ---------------------------------------------------------------------------
// Folders and path names

namespace {

// The folder's Windows path, after making sure it exists.
bool EnsureWindowsFolder(const std::u16string& folder) {
  DWORD error = ERROR_SUCCESS;
  EnsureFolder(folder, &error);
  if (error != ERROR_SUCCESS) return Fail(error);
  return true;
}

}  // namespace

UINT GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize) {
  std::u16string dir = SystemDirectory();
  // The folder is made on demand, so the caller can use the path at once; a result of 0 means that
  // this failed.
  if (!EnsureWindowsFolder(dir)) return 0;
  return CopyOut(dir, lpBuffer, uSize);
}

UINT GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize) {
  std::u16string dir = SystemDirectory();
  if (!EnsureWindowsFolder(dir)) return 0;
  // Converted before CopyOut measures it, so the size returned counts bytes of ANSI text.
  return CopyOut(ToAnsi(dir), lpBuffer, uSize);
}

UINT GetWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize) {
  std::u16string dir = WindowsDirectory();
  if (!EnsureWindowsFolder(dir)) return 0;
  return CopyOut(dir, lpBuffer, uSize);
}

UINT GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize) {
  std::u16string dir = WindowsDirectory();
  if (!EnsureWindowsFolder(dir)) return 0;
  return CopyOut(ToAnsi(dir), lpBuffer, uSize);
}

DWORD GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer) {
  std::u16string dir = TempFolder();
  if (!EnsureWindowsFolder(dir)) return 0;
  // The separator is part of the result, so it is added before CopyOut compares the length with
  // the buffer.
  return CopyOut(dir + u"\\", lpBuffer, nBufferLength);
}

DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer) {
  std::u16string dir = TempFolder();
  if (!EnsureWindowsFolder(dir)) return 0;
  return CopyOut(ToAnsi(dir + u"\\"), lpBuffer, nBufferLength);
}

UINT GetTempFileNameW(LPCWSTR lpPathName, LPCWSTR lpPrefixString, UINT uUnique, LPWSTR lpTempFileName) {
  if (!lpPathName || !lpTempFileName) return Fail(ERROR_INVALID_PARAMETER);
  std::u16string base(lpPathName);
  // A folder of 246 units, a separator, 3 prefix characters, 4 hex digits and .TMP make 258, which
  // fits in MAX_PATH with the NUL.
  if (base.size() > MAX_PATH - 14) return Fail(ERROR_BUFFER_OVERFLOW);
  if (!base.empty() && !IsSep(base.back())) base += u'\\';
  std::u16string prefix = zv::U16(lpPrefixString).substr(0, 3);
  // Prefix abcd is cut to abc, and the number has no leading zeros: 0x2A gives abc2A.TMP.
  auto nameFor = [&](UINT number) {
    char hex[8];
    std::snprintf(hex, sizeof(hex), "%X", number & 0xFFFFu);
    return base + prefix + Utf16(hex) + u".TMP";
  };
  // A number chosen by the caller only forms the name; no file is made and an existing one is not
  // noticed.
  if (uUnique != 0) {
    std::u16string name = nameFor(uUnique);
    if (name.size() >= MAX_PATH) return Fail(ERROR_BUFFER_OVERFLOW);
    CopyOut(name, lpTempFileName, MAX_PATH);
    return uUnique & 0xFFFFu;
  }
  stdfs::path dir;
  if (!ResolveOrFail(base.empty() ? u"." : base.c_str(), &dir)) return 0;
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY);
  // The start varies with time and process, so separate runs seldom try the same names first. The
  // loop then goes through the numbers in turn and wraps after 0xFFFF.
  UINT start = static_cast<UINT>((zv::clock::NowTicks() ^ static_cast<uint64_t>(::getpid())) & 0xFFFFu);
  for (UINT i = 0; i < 0x10000u; ++i) {
    UINT number = (start + i) & 0xFFFFu;
    // 0 is the failure result, so it cannot serve as a number.
    if (number == 0) continue;
    std::u16string name = nameFor(number);
    if (name.size() >= MAX_PATH) return Fail(ERROR_BUFFER_OVERFLOW);
    stdfs::path host;
    if (!ResolveOrFail(name.c_str(), &host)) return 0;
    // O_EXCL tests and claims the name in one step, so two processes cannot be given the same
    // file.
    int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return Fail(ErrnoToWin32(errno));
    }
    ::close(fd);
    CopyOut(name, lpTempFileName, MAX_PATH);
    return number;
  }
  return Fail(ERROR_FILE_EXISTS);
}

DWORD GetFullPathNameW(LPCWSTR lpFileName, DWORD nBufferLength, LPWSTR lpBuffer, LPWSTR* lpFilePart) {
  if (lpFilePart) *lpFilePart = nullptr;
  if (!lpFileName) return Fail(ERROR_INVALID_PARAMETER);
  std::u16string full;
  DWORD rc = FullPathName(std::u16string_view(lpFileName), &full);
  if (rc != ERROR_SUCCESS) return Fail(rc);
  DWORD n = CopyOut(full, lpBuffer, nBufferLength);
  // n equals the length only if the text fitted. For C:\a\b.txt the file part starts at index 5; a
  // path that ends in a separator has none, and the pointer stays null.
  if (n == full.size() && lpFilePart && !full.empty() && !IsSep(full.back())) {
    size_t pos = full.find_last_of(u"\\/");
    if (pos != std::u16string::npos) *lpFilePart = lpBuffer + pos + 1;
  }
  return n;
}

DWORD GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer) {
  std::error_code ec;
  stdfs::path cwd = stdfs::current_path(ec);
  if (ec) return Fail(ErrnoToWin32(ec.value()));
  // A directory outside Root() comes back as a host path such as /tmp, which Parse accepts again.
  return CopyOut(ToWindowsPath(cwd), lpBuffer, nBufferLength);
}

BOOL SetCurrentDirectoryW(LPCWSTR lpPathName) {
  stdfs::path path;
  if (!ResolveOrFail(lpPathName, &path)) return FALSE;
  // The directory belongs to the whole process, so relative names in all threads follow it.
  // CurrentDirectoryAnchor reads it afresh for each name that needs it.
  if (::chdir(path.c_str()) != 0) return Fail(errno == ENOENT ? NotFoundError(path) : ErrnoToWin32(errno));
  return TRUE;
}

int SHCreateDirectory(HWND /*hwnd*/, LPCWSTR pszPath) {
  // Errors are the return value here. Relative names are refused.
  if (!pszPath || !pszPath[0]) return ERROR_BAD_PATHNAME;
  const std::u16string path(pszPath);
  const bool unc = path.size() > 2 && IsSep(path[0]) && IsSep(path[1]);
  const bool drive = path.size() > 2 && path[1] == u':' && IsSep(path[2]);
  if (!unc && !drive) return ERROR_BAD_PATHNAME;
  const DWORD attributes = GetFileAttributesW(pszPath);
  if (attributes != INVALID_FILE_ATTRIBUTES)
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? ERROR_ALREADY_EXISTS : ERROR_FILE_EXISTS;
  // Every prefix after the root (drive, or server and share) that is missing.
  size_t from = drive ? 3 : path.find_first_of(u"\\/", path.find_first_of(u"\\/", 2) + 1);
  if (from == std::u16string::npos) return ERROR_BAD_PATHNAME;
  // For C:\a\b the scan starts at 3 and tries C:\a at 4 and C:\a\b at the end. Prefixes that end
  // in a separator are skipped, which covers doubled and trailing ones.
  for (size_t at = from; at <= path.size(); ++at) {
    if (at < path.size() && !IsSep(path[at])) continue;
    const std::u16string prefix = path.substr(0, at);
    if (prefix.empty() || IsSep(prefix.back())) continue;
    if (GetFileAttributesW(prefix.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
    if (!CreateDirectoryW(prefix.c_str(), nullptr)) {
      const DWORD error = GetLastError();
      // The folder may have been made by somebody else since the check; that counts as done.
      if (error != ERROR_ALREADY_EXISTS) return static_cast<int>(error);
    }
  }
  return ERROR_SUCCESS;
}

HRESULT SHGetFolderPathW(HWND /*hwnd*/, int csidl, HANDLE hToken, DWORD /*dwFlags*/, LPWSTR pszPath) {
  if (!pszPath) return E_INVALIDARG;
  // Leaves an empty string with the caller if a later step fails.
  pszPath[0] = 0;
  // INVALID_HANDLE_VALUE asks for the default profile; other tokens, null included, give the
  // profile of UserFolderName().
  const bool defaultUser = hToken == INVALID_HANDLE_VALUE;
  const std::u16string profile = u"C:\\Users\\" + (defaultUser ? std::u16string(u"Default") : UserFolderName());
  std::u16string folder;
  // Flags such as CSIDL_FLAG_CREATE share the integer with the folder number and must be masked
  // off before the comparison.
  switch (csidl & ~CSIDL_FLAG_MASK) {
    case CSIDL_PROFILE: folder = profile; break;
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: folder = profile + u"\\Desktop"; break;
    case CSIDL_PERSONAL: folder = profile + u"\\Documents"; break;
    case CSIDL_MYPICTURES: folder = profile + u"\\Pictures"; break;
    case CSIDL_APPDATA: folder = profile + u"\\AppData\\Roaming"; break;
    case CSIDL_LOCAL_APPDATA: folder = profile + u"\\AppData\\Local"; break;
    case CSIDL_COMMON_APPDATA: folder = u"C:\\ProgramData"; break;
    case CSIDL_COMMON_DOCUMENTS: folder = u"C:\\Users\\Public\\Documents"; break;
    case CSIDL_WINDOWS: folder = WindowsDirectory(); break;
    case CSIDL_SYSTEM: folder = SystemDirectory(); break;
    case CSIDL_SYSTEMX86: folder = u"C:\\Windows\\SysWOW64"; break;
    case CSIDL_FONTS: folder = u"C:\\Windows\\Fonts"; break;
    case CSIDL_PROGRAM_FILES: folder = u"C:\\Program Files"; break;
    case CSIDL_PROGRAM_FILESX86: folder = u"C:\\Program Files (x86)"; break;
    default: return E_INVALIDARG;
  }
  // No buffer size is passed, so pszPath must have room for MAX_PATH characters, and longer
  // results are refused.
  if (folder.size() >= MAX_PATH) return E_FAIL;
  // The standard folders always exist on a real system: make them on demand.
  DWORD error = ERROR_SUCCESS;
  EnsureFolder(folder, &error);
  if (error != ERROR_SUCCESS) return HRESULT_FROM_WIN32(error);
  CopyOut(folder, pszPath, MAX_PATH);
  return S_OK;
}

HRESULT SHGetFolderPathA(HWND hwnd, int csidl, HANDLE hToken, DWORD dwFlags, LPSTR pszPath) {
  if (!pszPath) return E_INVALIDARG;
  pszPath[0] = 0;
  WCHAR wide[MAX_PATH];
  HRESULT hr = SHGetFolderPathW(hwnd, csidl, hToken, dwFlags, wide);
  if (FAILED(hr)) return hr;
  std::string narrow = ToAnsi(zv::U16(wide));
  // The ANSI form can be longer than the wide one that passed the check in SHGetFolderPathW.
  if (narrow.size() >= MAX_PATH) return E_FAIL;
  CopyOut(narrow, pszPath, MAX_PATH);
  return S_OK;
}

BOOL SHGetSpecialFolderPathW(HWND hwndOwner, LPWSTR lpszPath, int csidl, BOOL fCreate) {
  int flags = fCreate ? CSIDL_FLAG_CREATE : 0;
  // The null token selects the current user's folders, and a failing HRESULT is reduced to FALSE.
  return SUCCEEDED(SHGetFolderPathW(hwndOwner, csidl | flags, nullptr, SHGFP_TYPE_CURRENT, lpszPath)) ? TRUE : FALSE;
}

BOOL SHGetSpecialFolderPathA(HWND hwndOwner, LPSTR lpszPath, int csidl, BOOL fCreate) {
  int flags = fCreate ? CSIDL_FLAG_CREATE : 0;
  return SUCCEEDED(SHGetFolderPathA(hwndOwner, csidl | flags, nullptr, SHGFP_TYPE_CURRENT, lpszPath)) ? TRUE : FALSE;
}
