#include "platform/mailslot.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <vector>

#include "named_objects.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/security.h"
#include "platform/state.h"
#include "platform/strings.h"

#define ERROR_WRITE_FAULT_CODE 29L

namespace {

namespace stdfs = std::filesystem;

constexpr std::u16string_view kPrefix = u"\\\\.\\mailslot\\";
constexpr DWORD kLargestMessage = 64 * 1024;

std::atomic<size_t> g_readers{0};

stdfs::path SlotFolder() {
  stdfs::path dir = zv::state::Folder() / "mailslots";
  std::error_code ec;
  if (stdfs::create_directories(dir, ec)) stdfs::permissions(dir, stdfs::perms(0755), ec);
  return dir;
}

// The slot's name after the prefix, case folded; empty when the name is not
// a mailslot name (error set).
std::u16string KeyOf(LPCWSTR name) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return {};
  }
  std::u16string_view n(name);
  if (n.size() < kPrefix.size() || !zv::EqualsI(n.substr(0, kPrefix.size()), kPrefix)) {
    SetLastError(ERROR_BAD_PATHNAME);
    return {};
  }
  if (n.size() == kPrefix.size() || n.size() >= MAX_PATH) {
    SetLastError(ERROR_INVALID_NAME);
    return {};
  }
  return zv::ToUpper(n.substr(kPrefix.size()));
}

std::string FileName(const std::u16string& key) { return zv::named::FileNameOf("ms", key) + ".sock"; }

// A socket address for a file of the slot folder. The folder is reached
// through an open descriptor so that the address stays short whatever the
// length of the state folder's path.
class SlotAddress {
 public:
  explicit SlotAddress(const std::string& file) {
    dirfd_ = ::open(SlotFolder().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    std::memset(&addr_, 0, sizeof addr_);
    addr_.sun_family = AF_UNIX;
    std::snprintf(addr_.sun_path, sizeof addr_.sun_path, "/proc/self/fd/%d/%s", dirfd_, file.c_str());
    file_ = file;
  }
  ~SlotAddress() {
    if (dirfd_ >= 0) ::close(dirfd_);
  }
  SlotAddress(const SlotAddress&) = delete;
  SlotAddress& operator=(const SlotAddress&) = delete;

  bool ok() const { return dirfd_ >= 0; }
  const sockaddr* addr() const { return reinterpret_cast<const sockaddr*>(&addr_); }
  socklen_t len() const { return sizeof addr_; }
  int dirfd() const { return dirfd_; }
  const std::string& file() const { return file_; }

 private:
  int dirfd_ = -1;
  sockaddr_un addr_;
  std::string file_;
};

DWORD ConnectError(int e) {
  if (e == EACCES || e == EPERM) return ERROR_ACCESS_DENIED;
  return ERROR_FILE_NOT_FOUND;  // ENOENT, ECONNREFUSED: no live reader
}

int NewSocket() { return ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0); }

struct Message {
  std::vector<BYTE> bytes;
  zv::mailslot::Sender sender;
};

class MailslotReader final : public zv::fs::StreamObject {
 public:
  MailslotReader(int fd, DWORD maxMessage, DWORD timeout, std::string file)
      : fd_(fd), max_(maxMessage ? maxMessage : kLargestMessage), timeout_(timeout), file_(std::move(file)) {
    g_readers.fetch_add(1);
  }
  ~MailslotReader() override {
    ::close(fd_);
    // The socket file goes with its reader, unless a new reader took the name.
    zv::named::FolderLock lock;
    SlotAddress a(file_);
    struct stat st;
    if (a.ok() && ::fstatat(a.dirfd(), file_.c_str(), &st, 0) == 0 && st.st_ino == inode_)
      ::unlinkat(a.dirfd(), file_.c_str(), 0);
    g_readers.fetch_sub(1);
  }

  void SetInode(ino_t inode) { inode_ = inode; }

  BOOL Info(DWORD* maxSize, DWORD* nextSize, DWORD* count, DWORD* timeout) {
    std::lock_guard<std::mutex> lock(mutex_);
    Drain();
    if (maxSize) *maxSize = max_;
    if (nextSize) *nextSize = queue_.empty() ? MAILSLOT_NO_MESSAGE : static_cast<DWORD>(queue_.front().bytes.size());
    if (count) *count = static_cast<DWORD>(queue_.size());
    if (timeout) *timeout = timeout_;
    return TRUE;
  }

  void SetTimeout(DWORD timeout) {
    std::lock_guard<std::mutex> lock(mutex_);
    timeout_ = timeout;
  }

  BOOL Take(void* buffer, DWORD size, DWORD* done, zv::mailslot::Sender* sender) {
    *done = 0;
    DWORD timeout;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      Drain();
      timeout = timeout_;
    }
    const auto start = std::chrono::steady_clock::now();
    const uint64_t realLimit = zv::clock::RealMilliseconds(timeout);
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        Drain();
        if (!queue_.empty()) {
          Message& m = queue_.front();
          if (m.bytes.size() > size) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
          }
          if (!m.bytes.empty()) std::memcpy(buffer, m.bytes.data(), m.bytes.size());
          *done = static_cast<DWORD>(m.bytes.size());
          last_ = m.sender;
          hasLast_ = true;
          if (sender) *sender = m.sender;
          queue_.pop_front();
          return TRUE;
        }
      }
      int waitMs = -1;
      if (timeout != MAILSLOT_WAIT_FOREVER) {
        auto spent = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                               std::chrono::steady_clock::now() - start)
                                               .count());
        if (spent >= realLimit) {
          SetLastError(ERROR_SEM_TIMEOUT);
          return FALSE;
        }
        waitMs = static_cast<int>(realLimit - spent);
      }
      pollfd p{fd_, POLLIN, 0};
      ::poll(&p, 1, waitMs);
    }
  }

  BOOL Read(void* buffer, DWORD size, DWORD* done, OVERLAPPED*) override { return Take(buffer, size, done, nullptr); }
  BOOL Write(const void*, DWORD, DWORD* done, OVERLAPPED*) override {
    *done = 0;
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }

  bool Last(zv::mailslot::Sender* s) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (hasLast_ && s) *s = last_;
    return hasLast_;
  }

 private:
  // Moves every waiting datagram into the queue; longer ones than the slot
  // allows are dropped. Called with mutex_ held.
  void Drain() {
    std::vector<BYTE> buffer(kLargestMessage + 1);
    for (;;) {
      iovec iov{buffer.data(), buffer.size()};
      alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
      msghdr msg{};
      msg.msg_iov = &iov;
      msg.msg_iovlen = 1;
      msg.msg_control = control;
      msg.msg_controllen = sizeof control;
      ssize_t n = ::recvmsg(fd_, &msg, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
      if (n < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (static_cast<size_t>(n) > max_ || (msg.msg_flags & MSG_TRUNC)) continue;
      Message m;
      m.bytes.assign(buffer.begin(), buffer.begin() + n);
      for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS) {
          ucred cred;
          std::memcpy(&cred, CMSG_DATA(c), sizeof cred);
          m.sender.pid = cred.pid;
          m.sender.uid = cred.uid;
          m.sender.gid = cred.gid;
        } else if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS) {
          // Descriptors sent along are not wanted: close them.
          size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
          for (size_t i = 0; i < count; ++i) {
            int fd;
            std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
            ::close(fd);
          }
        }
      }
      queue_.push_back(std::move(m));
    }
  }

  std::mutex mutex_;
  int fd_;
  DWORD max_;
  DWORD timeout_;
  std::string file_;
  ino_t inode_ = 0;
  std::deque<Message> queue_;
  zv::mailslot::Sender last_;
  bool hasLast_ = false;
};

class MailslotWriter final : public zv::fs::StreamObject {
 public:
  explicit MailslotWriter(int fd) : fd_(fd) {}
  ~MailslotWriter() override { ::close(fd_); }
  BOOL Read(void*, DWORD, DWORD* done, OVERLAPPED*) override {
    *done = 0;
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  BOOL Write(const void* buffer, DWORD size, DWORD* done, OVERLAPPED*) override {
    *done = 0;
    if (size > kLargestMessage) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    for (;;) {
      ssize_t n = ::send(fd_, buffer, size, MSG_NOSIGNAL);
      if (n >= 0) {
        *done = static_cast<DWORD>(n);
        return TRUE;
      }
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        SetLastError(ERROR_SEM_TIMEOUT);  // the reader took nothing for seconds
      } else if (errno == ECONNREFUSED || errno == ENOTCONN || errno == EPIPE || errno == ECONNRESET) {
        SetLastError(ERROR_HANDLE_EOF);
      } else if (errno == EMSGSIZE) {
        SetLastError(ERROR_INVALID_PARAMETER);
      } else {
        SetLastError(ERROR_WRITE_FAULT_CODE);
      }
      return FALSE;
    }
  }

 private:
  int fd_;
};

HANDLE OpenWriter(const std::u16string& name, DWORD access, DWORD, DWORD disposition, DWORD) {
  std::u16string key = KeyOf(name.c_str());
  if (key.empty()) return INVALID_HANDLE_VALUE;
  if (disposition != OPEN_EXISTING && disposition != OPEN_ALWAYS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  if (!(access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA))) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  int fd = NewSocket();
  if (fd < 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_HANDLE_VALUE;
  }
  SlotAddress a(FileName(key));
  if (!a.ok() || ::connect(fd, a.addr(), a.len()) != 0) {
    DWORD e = a.ok() ? ConnectError(errno) : ERROR_FILE_NOT_FOUND;
    ::close(fd);
    SetLastError(e);
    return INVALID_HANDLE_VALUE;
  }
  timeval tv{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  HANDLE h = zv::handles::Register(std::make_unique<MailslotWriter>(fd));
  SetLastError(ERROR_SUCCESS);
  return h;
}

const bool g_registered = [] {
  zv::fs::RegisterDevice(u"mailslot\\", OpenWriter);
  return true;
}();

// True when a live reader holds the socket file.
bool Alive(const SlotAddress& a) {
  int fd = NewSocket();
  if (fd < 0) return false;
  bool alive = ::connect(fd, a.addr(), a.len()) == 0;
  ::close(fd);
  return alive;
}

}  // namespace

HANDLE CreateMailslotW(LPCWSTR lpName, DWORD nMaxMessageSize, DWORD lReadTimeout,
                       LPSECURITY_ATTRIBUTES lpSecurityAttributes) {
  (void)g_registered;
  std::u16string key = KeyOf(lpName);
  if (key.empty()) return INVALID_HANDLE_VALUE;
  std::optional<zv::security::Mapping> mapping =
      zv::security::MapDescriptor(lpSecurityAttributes ? lpSecurityAttributes->lpSecurityDescriptor : nullptr);
  if (!mapping) return INVALID_HANDLE_VALUE;
  if (nMaxMessageSize > kLargestMessage) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string file = FileName(key);
  zv::named::FolderLock lock;
  SlotAddress a(file);
  if (!a.ok()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  struct stat st;
  if (::fstatat(a.dirfd(), file.c_str(), &st, 0) == 0) {
    if (Alive(a)) {
      SetLastError(ERROR_ALREADY_EXISTS);
      return INVALID_HANDLE_VALUE;
    }
    ::unlinkat(a.dirfd(), file.c_str(), 0);  // its reader has gone
  }
  int fd = NewSocket();
  if (fd < 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_HANDLE_VALUE;
  }
  int on = 1;
  int rcv = 1 << 20;
  ::setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on);
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &rcv, sizeof rcv);
  // Until the mode is set the socket has the umask's mode, which lets no
  // other user write.
  if (::bind(fd, a.addr(), a.len()) != 0 ||
      ::fchmodat(a.dirfd(), file.c_str(), zv::security::FileMode(*mapping), 0) != 0 ||
      ::fstatat(a.dirfd(), file.c_str(), &st, 0) != 0) {
    DWORD e = errno == EADDRINUSE ? ERROR_ALREADY_EXISTS : ERROR_ACCESS_DENIED;
    ::close(fd);
    SetLastError(e);
    return INVALID_HANDLE_VALUE;
  }
  auto reader = std::make_unique<MailslotReader>(fd, nMaxMessageSize, lReadTimeout, file);
  reader->SetInode(st.st_ino);
  HANDLE h = zv::handles::Register(std::move(reader));
  SetLastError(ERROR_SUCCESS);
  return h;
}

HANDLE CreateMailslotA(LPCSTR lpName, DWORD nMaxMessageSize, DWORD lReadTimeout,
                       LPSECURITY_ATTRIBUTES lpSecurityAttributes) {
  if (!lpName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::u16string name = zv::MultiByteToU16(CP_ACP, lpName);
  return CreateMailslotW(name.c_str(), nMaxMessageSize, lReadTimeout, lpSecurityAttributes);
}

BOOL GetMailslotInfo(HANDLE hMailslot, LPDWORD lpMaxMessageSize, LPDWORD lpNextSize, LPDWORD lpMessageCount,
                     LPDWORD lpReadTimeout) {
  auto r = zv::handles::LookupAs<MailslotReader>(hMailslot);
  if (!r) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return r->Info(lpMaxMessageSize, lpNextSize, lpMessageCount, lpReadTimeout);
}

BOOL SetMailslotInfo(HANDLE hMailslot, DWORD lReadTimeout) {
  auto r = zv::handles::LookupAs<MailslotReader>(hMailslot);
  if (!r) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  r->SetTimeout(lReadTimeout);
  return TRUE;
}

namespace zv::mailslot {

BOOL ReadMessage(HANDLE hMailslot, void* buffer, DWORD size, DWORD* read, Sender* sender) {
  DWORD done = 0;
  if (read) *read = 0;
  auto r = zv::handles::LookupAs<MailslotReader>(hMailslot);
  if (!r) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!buffer && size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  BOOL ok = r->Take(buffer, size, &done, sender);
  if (read) *read = done;
  return ok;
}

bool LastSender(HANDLE hMailslot, Sender* sender) {
  auto r = zv::handles::LookupAs<MailslotReader>(hMailslot);
  return r && r->Last(sender);
}

std::string SocketPath(LPCWSTR name) {
  std::u16string key = KeyOf(name);
  if (key.empty()) return {};
  return (SlotFolder() / FileName(key)).string();
}

size_t OpenReaders() { return g_readers.load(); }

}  // namespace zv::mailslot
