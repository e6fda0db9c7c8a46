/*
 * Serves Win32 named pipes over Unix stream sockets, one socket file per pipe name.
 * CreateNamedPipeW makes or finds the process's PipeServer and adds a ServerInstance; the server's
 * thread accepts clients and hands each to a free instance. A client opens the pipe through the
 * device registered with zv::fs, sends one request byte and reads an Answer before pipe data
 * flows. Both ends then read and write through a Channel, which frames messages. The server's
 * mutex guards the instances and their connection state, and the server lives as long as an
 * instance holds it.
 */
#include "platform/namedpipe.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "named_objects.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/state.h"
#include "platform/strings.h"

namespace {

namespace stdfs = std::filesystem;

constexpr std::u16string_view kPrefix = u"\\\\.\\pipe\\";
constexpr DWORD kDefaultWait = 50;
constexpr DWORD kLargestMessage = 16u * 1024 * 1024;

// The client's request and the server's answer on a new connection.
constexpr char kAskConnect = 'C';
// Asks whether an instance is free without taking it; the server closes the connection after its
// answer.
constexpr char kAskFree = 'W';
constexpr char kAnswerOk = 'O';
constexpr char kAnswerBusy = 'B';
// Goes over the socket as raw bytes, so both processes need the same layout: 1 + 1 + 4 = 6 bytes.
// Unpacked, the DWORD would be aligned and the size would be 8.
struct Answer {
  char status;
  char message;  // 1: a message pipe
  DWORD defaultWait;
} __attribute__((packed));
static_assert(sizeof(Answer) == 6);

stdfs::path PipeFolder() {
  stdfs::path dir = zv::state::Folder() / "pipes";
  std::error_code ec;
  if (stdfs::create_directories(dir, ec)) stdfs::permissions(dir, stdfs::perms(0755), ec);
  return dir;
}

// The pipe's name after the prefix, case folded; empty (error set) when the
// name is not a pipe's.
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
  // The limit counts the prefix too, and a name that is the prefix alone is refused.
  if (n.size() == kPrefix.size() || n.size() >= MAX_PATH) {
    SetLastError(ERROR_INVALID_NAME);
    return {};
  }
  return zv::ToUpper(n.substr(kPrefix.size()));
}

std::string FileName(const std::u16string& key) { return zv::named::FileNameOf("np", key) + ".sock"; }

// A socket address for a file of the pipe folder, reached through an open
// descriptor so that the address stays short.
class PipeAddress {
 public:
  explicit PipeAddress(const std::string& file) : file_(file) {
    dirfd_ = ::open(PipeFolder().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    std::memset(&addr_, 0, sizeof addr_);
    addr_.sun_family = AF_UNIX;
    // With descriptor 7 the path is "/proc/self/fd/7/" and the 24 characters of "np-", 16 hex
    // digits and ".sock", 40 in all, however long the state folder's path is. The descriptor must
    // stay open until bind or connect has used the address. A path that does not fit closes it,
    // which makes ok() false.
    const int n = std::snprintf(addr_.sun_path, sizeof addr_.sun_path, "/proc/self/fd/%d/%s", dirfd_, file.c_str());
    if (n < 0 || static_cast<size_t>(n) >= sizeof addr_.sun_path) {
      if (dirfd_ >= 0) ::close(dirfd_);
      dirfd_ = -1;
    }
  }
  ~PipeAddress() {
    if (dirfd_ >= 0) ::close(dirfd_);
  }
  PipeAddress(const PipeAddress&) = delete;
  PipeAddress& operator=(const PipeAddress&) = delete;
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

int NewSocket() { return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0); }

bool SendAll(int fd, const void* p, size_t n) {
  const BYTE* b = static_cast<const BYTE*>(p);
  while (n) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error; without it SIGPIPE could end the
    // process. One send may take fewer bytes than asked, so the loop goes on with the rest.
    const ssize_t k = ::send(fd, b, n, MSG_NOSIGNAL);
    if (k < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    b += k;
    n -= static_cast<size_t>(k);
  }
  return true;
}

// Reads exactly n bytes; false at the end of the stream or on an error.
bool RecvAll(int fd, void* p, size_t n) {
  BYTE* b = static_cast<BYTE*>(p);
  while (n) {
    const ssize_t k = ::recv(fd, b, n, 0);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    b += k;
    n -= static_cast<size_t>(k);
  }
  return true;
}

// Zero seconds takes the limit away again, so that reads wait without end.
void SetReceiveTimeout(int fd, int seconds) {
  timeval tv{seconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

// One connected end: framing of messages, the read mode, whole writes.
class Channel {
 public:
  explicit Channel(bool message) : message_(message) {}
  // Also used with -1 to detach. The count of unread bytes is cleared, or the next client's first
  // length would be taken for the rest of an old message. Waits for a Read in progress, which
  // holds the same mutex.
  void Attach(int fd) {
    std::lock_guard<std::mutex> lock(readMutex_);
    fd_ = fd;
    remaining_ = 0;
  }
  int fd() const { return fd_; }
  bool message() const { return message_; }
  bool SetReadMessage(bool on) {
    if (on && !message_) return false;
    readMessage_ = on;
    return true;
  }
  void SetNoWait(bool on) { noWait_ = on; }
  bool noWait() const { return noWait_; }

  // A byte pipe returns what one recv gives. A message pipe carries a DWORD length before each
  // message, and remaining_ remembers how much of the current one is left between calls. The mutex
  // is held throughout, so two readers cannot split a length or mix up the count.
  BOOL Read(void* buffer, DWORD size, DWORD* done) {
    *done = 0;
    std::lock_guard<std::mutex> lock(readMutex_);
    if (fd_ < 0) {
      SetLastError(ERROR_PIPE_NOT_CONNECTED);
      return FALSE;
    }
    // No-wait mode: a read between messages returns at once when nothing
    // has come (a message being written is then read whole).
    if (noWait_ && !remaining_) {
      pollfd p{fd_, POLLIN, 0};
      int k;
      do k = ::poll(&p, 1, 0);
      while (k < 0 && errno == EINTR);
      // A peer that has closed also makes poll return at once with an event, so this is just the
      // case of a live but silent peer; the end of the stream is found by the recv below.
      if (k == 0) {
        SetLastError(ERROR_NO_DATA);
        return FALSE;
      }
    }
    if (!message_) {
      for (;;) {
        const ssize_t k = ::recv(fd_, buffer, size, 0);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) {
          SetLastError(ERROR_BROKEN_PIPE);
          return FALSE;
        }
        *done = static_cast<DWORD>(k);
        return TRUE;
      }
    }
    if (!remaining_) {
      DWORD length = 0;
      if (!RecvAll(fd_, &length, sizeof length)) {
        SetLastError(ERROR_BROKEN_PIPE);
        return FALSE;
      }
      // An empty message is a successful read of 0 bytes, unlike the end of the stream, which
      // fails with ERROR_BROKEN_PIPE.
      if (length == 0) return TRUE;
      remaining_ = length;
    }
    // A 10-byte message read with a 4-byte buffer comes as 4, 4 and 2 bytes. In message read mode
    // the first two calls return FALSE with ERROR_MORE_DATA, though the data is in the buffer, and
    // the third returns TRUE. In byte read mode all three return TRUE.
    const DWORD n = std::min(size, remaining_);
    if (n && !RecvAll(fd_, buffer, n)) {
      remaining_ = 0;
      SetLastError(ERROR_BROKEN_PIPE);
      return FALSE;
    }
    remaining_ -= n;
    *done = n;
    if (remaining_ && readMessage_) {
      SetLastError(ERROR_MORE_DATA);
      return FALSE;
    }
    return TRUE;
  }

  BOOL Write(const void* buffer, DWORD size, DWORD* done) {
    *done = 0;
    // Writers of several threads: every message goes whole.
    std::lock_guard<std::mutex> lock(writeMutex_);
    if (fd_ < 0) {
      SetLastError(ERROR_PIPE_NOT_CONNECTED);
      return FALSE;
    }
    if (message_ && size > kLargestMessage) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    bool ok = true;
    if (message_) {
      // Length and data go out from one buffer: a 5-byte message is a 9-byte frame. The length is
      // in host byte order, as both ends run on one machine.
      std::vector<BYTE> frame(sizeof(DWORD) + size);
      std::memcpy(frame.data(), &size, sizeof size);
      if (size) std::memcpy(frame.data() + sizeof size, buffer, size);
      ok = SendAll(fd_, frame.data(), frame.size());
    } else {
      ok = SendAll(fd_, buffer, size);
    }
    if (!ok) {
      SetLastError(ERROR_NO_DATA);
      return FALSE;
    }
    *done = size;
    return TRUE;
  }

 private:
  // Two locks, so that a thread waiting in Read does not hold up one that writes.
  std::mutex readMutex_, writeMutex_;
  int fd_ = -1;
  bool message_;
  bool readMessage_ = false;
  bool noWait_ = false;
  DWORD remaining_ = 0;  // bytes of the current message not read yet
};

class ServerInstance;

// A pipe served by this process: its listening socket and the thread that
// hands new clients to free instances.
class PipeServer {
 public:
  // A default wait of 0 becomes kDefaultWait. The thread starts last, in the body, when the
  // members it uses are set; the wake pipe must exist by then, as Accept polls its read end.
  PipeServer(int listenFd, std::string file, ino_t inode, DWORD maxInstances, bool message, DWORD defaultWait)
      : listenFd_(listenFd), file_(std::move(file)), inode_(inode), max_(maxInstances), message_(message),
        defaultWait_(defaultWait ? defaultWait : kDefaultWait) {
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) == 0) {
      wakeRead_ = wake[0];
      wakeWrite_ = wake[1];
    }
    thread_ = std::thread([this] { Accept(); });
  }
  ~PipeServer() {
    // The byte wakes Accept out of its endless poll. The thread is joined before the descriptors
    // are closed, so it cannot poll a number that has been closed and given to another file.
    const char b = 0;
    if (wakeWrite_ >= 0) (void)!::write(wakeWrite_, &b, 1);
    if (thread_.joinable()) thread_.join();
    ::close(listenFd_);
    if (wakeRead_ >= 0) ::close(wakeRead_);
    if (wakeWrite_ >= 0) ::close(wakeWrite_);
    zv::named::FolderLock lock;
    PipeAddress a(file_);
    struct stat st;
    // The socket file may by now belong to a newer server of the same name. The inode tells them
    // apart, and the folder lock keeps a new server from binding between the check and the
    // removal.
    if (a.ok() && ::fstatat(a.dirfd(), file_.c_str(), &st, 0) == 0 && st.st_ino == inode_)
      ::unlinkat(a.dirfd(), file_.c_str(), 0);
  }
  PipeServer(const PipeServer&) = delete;
  PipeServer& operator=(const PipeServer&) = delete;

  bool message() const { return message_; }
  std::mutex& mutex() { return mutex_; }
  std::condition_variable& changed() { return changed_; }
  // Called with mutex() held.
  bool AddInstance(ServerInstance* p) {
    // The limit is that of the call that made the server; the maximum given by later calls is
    // checked for range but not applied.
    if (instances_.size() >= max_) return false;
    instances_.push_back(p);
    return true;
  }
  void RemoveInstance(ServerInstance* p) {
    // Does nothing for an instance that is not in the list, which happens when AddInstance refused
    // it and it is then destroyed.
    instances_.erase(std::remove(instances_.begin(), instances_.end(), p), instances_.end());
  }
  void Refuse(DWORD count) { refuse_ = count; }

 private:
  void Accept();
  ServerInstance* FreeInstance();

  std::mutex mutex_;
  std::condition_variable changed_;
  int listenFd_;
  int wakeRead_ = -1, wakeWrite_ = -1;
  std::string file_;
  ino_t inode_;
  DWORD max_;
  bool message_;
  DWORD defaultWait_;
  // Connects still to be answered busy although an instance is free.
  DWORD refuse_ = 0;
  // Not owned: each instance takes itself out in its destructor, under the mutex, before its
  // memory goes.
  std::vector<ServerInstance*> instances_;
  std::thread thread_;
};

// One server end of a pipe, good for several clients in turn. It is free while it listens and has
// no connection; TakeClient fills it, Disconnect empties it, and ConnectNamedPipe makes it listen
// again.
class ServerInstance final : public zv::fs::StreamObject {
 public:
  explicit ServerInstance(std::shared_ptr<PipeServer> server)
      : server_(std::move(server)), channel_(server_->message()) {}
  ~ServerInstance() override {
    {
      // The lock ends with this block, before server_ is released. The last instance destroys the
      // server and its mutex with it, which must not be locked then.
      std::lock_guard<std::mutex> lock(server_->mutex());
      server_->RemoveInstance(this);
    }
    if (conn_ >= 0) ::close(conn_);
    for (int fd : retired_) ::close(fd);
  }

  // With the server's mutex held.
  bool IsFree() const { return conn_ < 0 && listening_; }
  void TakeClient(int fd) {
    conn_ = fd;
    channel_.Attach(fd);
    server_->changed().notify_all();
  }

  BOOL Connect() {
    std::unique_lock<std::mutex> lock(server_->mutex());
    if (conn_ >= 0) {
      // The client came before the call.
      SetLastError(ERROR_PIPE_CONNECTED);
      return FALSE;
    }
    listening_ = true;
    // In no-wait mode the instance is now open to clients, but the call does not wait. Once a
    // client has come, the next call returns FALSE with ERROR_PIPE_CONNECTED.
    if (channel_.noWait()) {
      SetLastError(ERROR_PIPE_LISTENING);
      return FALSE;
    }
    // The wait gives up the server's mutex, which Accept needs to call TakeClient. The condition
    // is checked again after each wake, as changed() is shared by all instances and a client may
    // have gone to another one.
    server_->changed().wait(lock, [this] { return conn_ >= 0; });
    SetLastError(ERROR_SUCCESS);
    return TRUE;
  }
  BOOL Disconnect() {
    std::lock_guard<std::mutex> lock(server_->mutex());
    // The shutdown must come before Attach: a Read blocked in recv holds the channel's read mutex,
    // and Attach would wait for it. The shutdown ends that recv.
    if (conn_ >= 0) {
      ::shutdown(conn_, SHUT_RDWR);
      retired_.push_back(conn_);  // closed when the instance goes: a read may still use it
      conn_ = -1;
      channel_.Attach(-1);
    }
    listening_ = false;
    return TRUE;
  }
  void Refuse(DWORD count) {
    std::lock_guard<std::mutex> lock(server_->mutex());
    server_->Refuse(count);
  }
  Channel& channel() { return channel_; }

  BOOL Read(void* buffer, DWORD size, DWORD* done, OVERLAPPED*) override { return channel_.Read(buffer, size, done); }
  BOOL Write(const void* buffer, DWORD size, DWORD* done, OVERLAPPED*) override {
    return channel_.Write(buffer, size, done);
  }

 private:
  std::shared_ptr<PipeServer> server_;
  Channel channel_;
  int conn_ = -1;
  bool listening_ = true;  // a new instance takes a client before ConnectNamedPipe
  std::vector<int> retired_;
};

ServerInstance* PipeServer::FreeInstance() {
  for (ServerInstance* p : instances_)
    if (p->IsFree()) return p;
  return nullptr;
}

// Handles one connection at a time until the wake pipe has an event. The request byte is read
// without the server's mutex, so a slow client does not block Connect or Disconnect; choice,
// answer and handover then happen under one hold of it, so the instance found free stays free.
void PipeServer::Accept() {
  for (;;) {
    pollfd p[2] = {{listenFd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    if (::poll(p, wakeRead_ >= 0 ? 2 : 1, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (p[1].revents) return;
    if (!(p[0].revents & POLLIN)) continue;
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // This one thread serves all clients of the pipe, so a client that connects and sends nothing
    // may hold it up for five seconds at most. A probe that closes at once fails the read and is
    // dropped.
    SetReceiveTimeout(fd, 5);
    char ask = 0;
    if (!RecvAll(fd, &ask, 1) || (ask != kAskConnect && ask != kAskFree)) {
      ::close(fd);
      continue;
    }
    SetReceiveTimeout(fd, 0);
    std::lock_guard<std::mutex> lock(mutex_);
    ServerInstance* pFree = FreeInstance();
    Answer answer{kAnswerBusy, static_cast<char>(message_ ? 1 : 0), defaultWait_};
    bool bTaken = false;
    if (ask == kAskFree) {
      if (pFree) answer.status = kAnswerOk;
    } else if (pFree && refuse_ == 0) {
      // The answer goes out before the instance gets the socket. The other way round, a server
      // thread could write pipe data ahead of it, and the client would read that data as its
      // Answer.
      answer.status = kAnswerOk;
      bTaken = SendAll(fd, &answer, sizeof answer);
      if (bTaken) pFree->TakeClient(fd);
    } else if (pFree) {
      // A refusal is used up just when an instance was free. With count 2 and a free instance, the
      // first two connects are answered busy and the third gets through.
      --refuse_;
    }
    if (!bTaken) {
      SendAll(fd, &answer, sizeof answer);
      ::close(fd);
    }
  }
}

std::mutex g_serversMutex;
// Weak, so the map does not keep a pipe alive: the instances own the server, and when the last
// goes the entry expires and the next CreateNamedPipeW makes a new one.
std::map<std::u16string, std::weak_ptr<PipeServer>> g_servers;

class ClientEnd final : public zv::fs::StreamObject {
 public:
  ClientEnd(int fd, bool message) : channel_(message) { channel_.Attach(fd); }
  ~ClientEnd() override { ::close(channel_.fd()); }
  Channel& channel() { return channel_; }
  BOOL Read(void* buffer, DWORD size, DWORD* done, OVERLAPPED*) override { return channel_.Read(buffer, size, done); }
  BOOL Write(const void* buffer, DWORD size, DWORD* done, OVERLAPPED*) override {
    return channel_.Write(buffer, size, done);
  }

 private:
  Channel channel_;
};

// Connects to the pipe's socket and asks; the socket (or -1, error set) and
// the answer.
int Ask(const std::u16string& key, char ask, Answer* pAnswer) {
  const int fd = NewSocket();
  if (fd < 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return -1;
  }
  PipeAddress a(FileName(key));
  if (!a.ok() || ::connect(fd, a.addr(), a.len()) != 0) {
    // Worked out before the socket is closed, as close may change errno. A socket file whose
    // server has died refuses the connection, which counts as not found, like a missing file.
    const DWORD e = (a.ok() && (errno == EACCES || errno == EPERM)) ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
    ::close(fd);
    SetLastError(e);
    return -1;
  }
  // Ten seconds for the answer, so a server that accepts nothing cannot hang the caller. The limit
  // is lifted afterwards because the socket goes on to carry pipe data.
  SetReceiveTimeout(fd, 10);
  if (!SendAll(fd, &ask, 1) || !RecvAll(fd, pAnswer, sizeof *pAnswer)) {
    ::close(fd);
    SetLastError(ERROR_FILE_NOT_FOUND);  // the server went away
    return -1;
  }
  SetReceiveTimeout(fd, 0);
  return fd;
}

HANDLE OpenClient(const std::u16string& name, DWORD access, DWORD, DWORD disposition, DWORD) {
  const std::u16string key = KeyOf(name.c_str());
  if (key.empty()) return INVALID_HANDLE_VALUE;
  if (disposition != OPEN_EXISTING) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  if (!(access & (GENERIC_READ | GENERIC_WRITE | GENERIC_ALL))) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  Answer answer{};
  const int fd = Ask(key, kAskConnect, &answer);
  if (fd < 0) return INVALID_HANDLE_VALUE;
  if (answer.status != kAnswerOk) {
    ::close(fd);
    SetLastError(ERROR_PIPE_BUSY);
    return INVALID_HANDLE_VALUE;
  }
  // Whether messages are framed comes from the server's answer, so both ends agree. Reads start in
  // byte mode, even on a message pipe, until SetNamedPipeHandleState changes it.
  HANDLE h = zv::handles::Register(std::make_unique<ClientEnd>(fd, answer.message != 0));
  SetLastError(ERROR_SUCCESS);
  return h;
}

// Runs when the program's static objects are set up, so that opening a pipe name reaches
// OpenClient without a call from the user.
const bool g_registered = [] {
  zv::fs::RegisterDevice(u"pipe\\", OpenClient);
  return true;
}();

// The returned pointer lies inside the object, so the caller must hold pKeep for as long as it
// uses the channel; another thread may close the handle meanwhile.
Channel* ChannelOf(HANDLE h, std::shared_ptr<zv::handles::HandleObject>* pKeep) {
  *pKeep = zv::handles::Lookup(h);
  if (auto* s = dynamic_cast<ServerInstance*>(pKeep->get())) return &s->channel();
  if (auto* c = dynamic_cast<ClientEnd*>(pKeep->get())) return &c->channel();
  return nullptr;
}

}  // namespace

HANDLE CreateNamedPipeW(LPCWSTR lpName, DWORD dwOpenMode, DWORD dwPipeMode, DWORD nMaxInstances, DWORD, DWORD,
                        DWORD nDefaultTimeOut, LPSECURITY_ATTRIBUTES) {
  (void)g_registered;
  const std::u16string key = KeyOf(lpName);
  if (key.empty()) return INVALID_HANDLE_VALUE;
  // One direction bit is enough, inbound or outbound. Message read mode needs a message pipe,
  // since a byte pipe has no boundaries to report.
  if (!(dwOpenMode & PIPE_ACCESS_DUPLEX) || nMaxInstances == 0 || nMaxInstances > PIPE_UNLIMITED_INSTANCES ||
      ((dwPipeMode & PIPE_READMODE_MESSAGE) && !(dwPipeMode & PIPE_TYPE_MESSAGE))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const bool bMessage = (dwPipeMode & PIPE_TYPE_MESSAGE) != 0;
  // Held to the end, so two threads creating the same name cannot both find no server. The folder
  // lock below does the same between processes, from the probe to listen.
  std::lock_guard<std::mutex> lock(g_serversMutex);
  std::shared_ptr<PipeServer> server = g_servers[key].lock();
  if (!server) {
    const std::string file = FileName(key);
    zv::named::FolderLock folderLock;
    PipeAddress a(file);
    if (!a.ok()) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return INVALID_HANDLE_VALUE;
    }
    struct stat st;
    if (::fstatat(a.dirfd(), file.c_str(), &st, 0) == 0) {
      const int probe = NewSocket();
      // A connect that succeeds proves a live listener. One that fails means a leftover file,
      // which must go, as bind fails on a path that exists.
      const bool bAlive = probe >= 0 && ::connect(probe, a.addr(), a.len()) == 0;
      if (probe >= 0) ::close(probe);
      if (bAlive) {
        SetLastError(ERROR_ACCESS_DENIED);  // another process serves the name
        return INVALID_HANDLE_VALUE;
      }
      ::unlinkat(a.dirfd(), file.c_str(), 0);
    }
    const int fd = NewSocket();
    if (fd < 0) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return INVALID_HANDLE_VALUE;
    }
    // bind creates the file, and the mode is narrowed before listen, so no client can connect
    // while wider rights hold. The inode is read here for the server's destructor.
    if (::bind(fd, a.addr(), a.len()) != 0 || ::fchmodat(a.dirfd(), file.c_str(), 0600, 0) != 0 ||
        ::fstatat(a.dirfd(), file.c_str(), &st, 0) != 0 || ::listen(fd, 16) != 0) {
      ::close(fd);
      SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
    server = std::make_shared<PipeServer>(fd, file, st.st_ino, nMaxInstances, bMessage, nDefaultTimeOut);
    g_servers[key] = server;
  } else if (server->message() != bMessage) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  auto instance = std::make_unique<ServerInstance>(server);
  {
    std::lock_guard<std::mutex> serverLock(server->mutex());
    if (!server->AddInstance(instance.get())) {
      SetLastError(ERROR_PIPE_BUSY);
      return INVALID_HANDLE_VALUE;
    }
  }
  if (dwPipeMode & PIPE_READMODE_MESSAGE) instance->channel().SetReadMessage(true);
  if (dwPipeMode & PIPE_NOWAIT) instance->channel().SetNoWait(true);
  HANDLE h = zv::handles::Register(std::move(instance));
  SetLastError(ERROR_SUCCESS);
  return h;
}

BOOL ConnectNamedPipe(HANDLE hNamedPipe, OVERLAPPED* lpOverlapped) {
  auto s = zv::handles::LookupAs<ServerInstance>(hNamedPipe);
  // Overlapped connects are not supported: a valid handle with an OVERLAPPED gives
  // ERROR_INVALID_PARAMETER.
  if (!s || lpOverlapped) {
    SetLastError(s ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return s->Connect();
}

BOOL DisconnectNamedPipe(HANDLE hNamedPipe) {
  auto s = zv::handles::LookupAs<ServerInstance>(hNamedPipe);
  if (!s) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return s->Disconnect();
}

// Asks the server again every 5 milliseconds or so until an instance is free or the time is up.
// Success reserves nothing: another client may take the instance first, so the open that follows
// can still fail with ERROR_PIPE_BUSY. A pipe without a server fails at once, whatever the
// timeout.
BOOL WaitNamedPipeW(LPCWSTR lpNamedPipeName, DWORD nTimeOut) {
  const std::u16string key = KeyOf(lpNamedPipeName);
  if (key.empty()) return FALSE;
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    Answer answer{};
    const int fd = Ask(key, kAskFree, &answer);
    if (fd < 0) return FALSE;
    ::close(fd);
    if (answer.status == kAnswerOk) {
      SetLastError(ERROR_SUCCESS);
      return TRUE;
    }
    if (nTimeOut != NMPWAIT_WAIT_FOREVER) {
      // The default wait is the server's own and comes with each answer, so it is not known before
      // the first one.
      const DWORD wait = nTimeOut == NMPWAIT_USE_DEFAULT_WAIT ? answer.defaultWait : nTimeOut;
      const auto spent = static_cast<uint64_t>(
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
      if (spent >= zv::clock::RealMilliseconds(wait)) {
        SetLastError(ERROR_SEM_TIMEOUT);
        return FALSE;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

BOOL SetNamedPipeHandleState(HANDLE hNamedPipe, LPDWORD lpMode, LPDWORD lpMaxCollectionCount,
                             LPDWORD lpCollectDataTimeout) {
  std::shared_ptr<zv::handles::HandleObject> keep;
  Channel* c = ChannelOf(hNamedPipe, &keep);
  if (!c) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // SetReadMessage runs inside this test, after the two pointers are checked. A refused call thus
  // changes neither the read mode nor the no-wait flag.
  if (lpMaxCollectionCount || lpCollectDataTimeout ||
      (lpMode && !c->SetReadMessage((*lpMode & PIPE_READMODE_MESSAGE) != 0))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (lpMode) c->SetNoWait((*lpMode & PIPE_NOWAIT) != 0);
  return TRUE;
}

namespace zv::pipe {

BOOL RefuseNextConnects(HANDLE hNamedPipe, DWORD count) {
  auto s = zv::handles::LookupAs<ServerInstance>(hNamedPipe);
  if (!s) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Sets the number and does not add to it, so a count of 0 cancels refusals still open.
  s->Refuse(count);
  return TRUE;
}

std::string SocketPath(LPCWSTR name) {
  const std::u16string key = KeyOf(name);
  if (key.empty()) return {};
  return (PipeFolder() / FileName(key)).string();
}

}  // namespace zv::pipe
