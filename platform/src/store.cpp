// The persistent key/value store: one SQLite database in WAL mode shared by
// every process of a state folder. One connection per process, guarded by a
// mutex; a small read cache is dropped whenever another process has committed
// since the last look, which the change counter beside the database tells
// without asking the database (see ChangeCounter).
#include "store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/identity.h"
#include "platform/settings.h"
#include "platform/state.h"
#include "platform/strings.h"
#include "platform/testpoint.h"
#include "platform/transaction.h"
#include "fork_guard.h"
#include "fs_internal.h"

namespace zv::store {

// ---------------------------------------------------------------------------
// Text helpers
// ---------------------------------------------------------------------------

char16_t FoldChar(char16_t c) {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 0x20) : c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 0x20);
  if (c >= 0x100 && c <= 0x17F) {
    // Latin Extended-A: upper/lower pairs, with a few odd runs.
    if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    if (c == 0x178) return 0xFF;
    bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    bool isUpper = oddUpper ? (c & 1) : !(c & 1);
    return isUpper ? static_cast<char16_t>(c + 1) : c;
  }
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return static_cast<char16_t>(c + 0x20);  // Greek
  if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 0x50);                // Cyrillic
  if (c >= 0x410 && c <= 0x42F) return static_cast<char16_t>(c + 0x20);
  if (c >= 0xFF21 && c <= 0xFF3A) return static_cast<char16_t>(c + 0x20);  // full-width Latin
  return c;
}

std::u16string FoldCase(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out) c = FoldChar(c);
  return out;
}

std::string ToUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size() + s.size() / 2);
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t cp = s[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    zv::AppendUtf8(out, cp);
  }
  return out;
}

std::u16string FromUtf8(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    uint32_t cp = 0;
    size_t len = 0;
    uint32_t min = 0;
    if (b < 0x80) {
      cp = b, len = 1;
    } else if ((b & 0xE0) == 0xC0) {
      cp = b & 0x1F, len = 2, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0F, len = 3, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      cp = b & 0x07, len = 4, min = 0x10000;
    } else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    bool ok = i + len <= s.size();
    for (size_t k = 1; ok && k < len; ++k) {
      unsigned char cb = static_cast<unsigned char>(s[i + k]);
      if ((cb & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (cb & 0x3F);
    }
    if (!ok || cp < min || cp > 0x10FFFF) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
  return out;
}

std::string WideToAnsi(std::u16string_view s) { return zv::U16ToMultiByte(CP_ACP, s); }

std::u16string AnsiToWide(std::string_view s) { return zv::MultiByteToU16(CP_ACP, s); }

LONG NormalizePath(std::u16string_view in, std::u16string* out) {
  out->clear();
  size_t i = 0;
  while (i <= in.size()) {
    size_t j = in.find(u'\\', i);
    if (j == std::u16string_view::npos) j = in.size();
    if (j > i) {
      if (j - i > 255) return ERROR_INVALID_PARAMETER;
      if (!out->empty()) out->push_back(u'\\');
      out->append(in.substr(i, j - i));
    }
    i = j + 1;
  }
  return ERROR_SUCCESS;
}

std::u16string JoinPath(std::u16string_view base, std::u16string_view sub) {
  if (base.empty()) return std::u16string(sub);
  if (sub.empty()) return std::u16string(base);
  std::u16string out(base);
  out.push_back(u'\\');
  out.append(sub);
  return out;
}

namespace {
std::u16string HiveName(std::u16string name) {
  for (char16_t& c : name)
    if (c == u'\\') c = u'_';  // a hive name is a single key name
  return name;
}
}  // namespace

std::u16string CurrentUserName() { return HiveName(zv::identity::UserName()); }

std::u16string ImpersonatedUserName() { return HiveName(zv::identity::ImpersonatedUserName()); }

// ---------------------------------------------------------------------------
// The connection
// ---------------------------------------------------------------------------

namespace {

enum Stmt {
  kDataVersion,
  kFindKey,
  kKeyMtime,
  kKeyPath,
  kInsertKey,
  kTouchKey,
  kHasChildren,
  kGetValue,
  kUpsertValue,
  kDeleteValue,
  kEnumValue,
  kEnumSubKey,
  kSubKeyNames,
  kValueSizes,
  kValueNamesLc,
  kDeleteTreeVals,
  kDeleteTreeKeys,
  kDeleteKeyVals,
  kDeleteKeyRow,
  kBegin,
  kCommit,
  kRollback,
  kSavepointWrite,
  kReleaseWrite,
  kRollbackToWrite,
  kStmtCount
};

const char* const kSql[kStmtCount] = {
    "PRAGMA data_version",
    "SELECT id, path FROM keys WHERE root=?1 AND path_lc=?2",
    "SELECT mtime FROM keys WHERE id=?1",
    "SELECT root, path_lc FROM keys WHERE id=?1",
    "INSERT INTO keys(root, path_lc, path, name, parent_id, mtime) VALUES(?1, ?2, ?3, ?4, ?5, ?6)",
    "UPDATE keys SET mtime=?2 WHERE id=?1",
    "SELECT 1 FROM keys WHERE parent_id=?1 LIMIT 1",
    "SELECT name, type, data FROM vals WHERE key_id=?1 AND name_lc=?2",
    ("INSERT INTO vals(key_id, name_lc, name, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
     "ON CONFLICT(key_id, name_lc) DO UPDATE SET type=excluded.type, data=excluded.data"),
    "DELETE FROM vals WHERE key_id=?1 AND name_lc=?2",
    "SELECT name, type, data FROM vals WHERE key_id=?1 ORDER BY rowid LIMIT 1 OFFSET ?2",
    "SELECT name, mtime FROM keys WHERE parent_id=?1 ORDER BY path_lc LIMIT 1 OFFSET ?2",
    "SELECT name FROM keys WHERE parent_id=?1",
    "SELECT name, length(data) FROM vals WHERE key_id=?1",
    "SELECT name_lc FROM vals WHERE key_id=?1 LIMIT ?2",
    "DELETE FROM vals WHERE key_id IN (SELECT id FROM keys WHERE root=?1 AND path_lc>?2 AND path_lc<?3)",
    "DELETE FROM keys WHERE root=?1 AND path_lc>?2 AND path_lc<?3",
    "DELETE FROM vals WHERE key_id=?1",
    "DELETE FROM keys WHERE id=?1",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
    // One write inside a held transaction (Transact).
    "SAVEPOINT zv_write",
    "RELEASE zv_write",
    "ROLLBACK TO zv_write",
};

const char kSchema[] =
    "CREATE TABLE IF NOT EXISTS keys("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"  // ids are never reused: a handle to a deleted key stays dead
    "  root INTEGER NOT NULL,"
    "  path_lc TEXT NOT NULL,"
    "  path TEXT NOT NULL,"
    "  name TEXT NOT NULL,"
    "  parent_id INTEGER,"
    "  mtime INTEGER NOT NULL DEFAULT 0,"
    "  UNIQUE(root, path_lc));"
    "CREATE INDEX IF NOT EXISTS keys_by_parent ON keys(parent_id, path_lc);"
    "CREATE TABLE IF NOT EXISTS vals("
    "  key_id INTEGER NOT NULL,"
    "  name_lc TEXT NOT NULL,"
    "  name TEXT NOT NULL,"
    "  type INTEGER NOT NULL,"
    "  data BLOB NOT NULL,"
    "  UNIQUE(key_id, name_lc));"
    "CREATE INDEX IF NOT EXISTS vals_by_key ON vals(key_id);";

constexpr int kSchemaVersion = 1;
constexpr size_t kCacheBytesLimit = 8u << 20;
constexpr size_t kCacheValueLimit = 1u << 20;
constexpr size_t kCachePathLimit = 4096;
// The value names of a key are listed once it has been asked for two names
// it does not hold, when it holds at most this many of at most this many
// bytes in all; the names of this many keys are kept.
constexpr int kKnownNamesLimit = 256;
constexpr size_t kKnownNamesBytesLimit = 16u << 10;
constexpr size_t kKnownNamesKeysLimit = 256;
// The log is copied into the database file once it holds this many pages.
constexpr int kCheckpointPages = 64;

int64_t NowFileTime() {
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                std::chrono::system_clock::now().time_since_epoch())
                .count();
  return ns / 100 + 116444736000000000LL;
}

FILETIME ToFileTime(int64_t t) {
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(t) & 0xFFFFFFFFu);
  ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(t) >> 32);
  return ft;
}

struct ValKey {
  KeyId key;
  std::u16string name;  // folded
  bool operator==(const ValKey& o) const { return key == o.key && name == o.name; }
};
struct ValKeyHash {
  size_t operator()(const ValKey& k) const {
    return std::hash<std::u16string>{}(k.name) ^ (static_cast<size_t>(k.key) * 0x9E3779B97F4A7C15ull);
  }
};
struct PathKey {
  Root root;
  std::u16string path;  // folded
  bool operator==(const PathKey& o) const { return root == o.root && path == o.path; }
};
struct PathView {
  Root root;
  std::u16string_view path;
};
struct PathKeyHash {
  using is_transparent = void;
  size_t operator()(const PathKey& k) const { return (*this)(PathView{k.root, k.path}); }
  size_t operator()(const PathView& k) const {
    return std::hash<std::u16string_view>{}(k.path) ^ static_cast<size_t>(k.root);
  }
};
struct PathKeyEq {
  using is_transparent = void;
  static PathView View(const PathKey& k) { return {k.root, k.path}; }
  static PathView View(const PathView& k) { return k; }
  template <typename A, typename B>
  bool operator()(const A& a, const B& b) const {
    PathView x = View(a), y = View(b);
    return x.root == y.root && x.path == y.path;
  }
};
constexpr KeyId kNoKey = 0;  // row ids start at 1

struct KeyRow {
  KeyId id;
  std::u16string path;  // original case
};

// Resets a statement when the scope ends so that no read transaction stays open.
class Use {
 public:
  explicit Use(sqlite3_stmt* s) : s_(s) {}
  ~Use() {
    if (s_) {
      sqlite3_reset(s_);
      sqlite3_clear_bindings(s_);
    }
  }
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;
  sqlite3_stmt* get() const { return s_; }
  explicit operator bool() const { return s_ != nullptr; }

 private:
  sqlite3_stmt* s_;
};

void BindText(sqlite3_stmt* s, int i, const std::string& t) {
  sqlite3_bind_text(s, i, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
}
std::u16string ColumnText(sqlite3_stmt* s, int i) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
  return p ? FromUtf8(std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(s, i)))) : std::u16string();
}

ValuePtr ValueFromRow(sqlite3_stmt* s) {
  auto v = std::make_shared<Value>();
  v->name = ColumnText(s, 0);
  v->type = static_cast<DWORD>(sqlite3_column_int64(s, 1));
  const void* blob = sqlite3_column_blob(s, 2);
  int n = sqlite3_column_bytes(s, 2);
  if (blob && n > 0) v->data.assign(static_cast<const BYTE*>(blob), static_cast<const BYTE*>(blob) + n);
  return v;
}

// ---------------------------------------------------------------------------
// The file layer under the database: the system's own, passed through, so
// that tests can make writes fail as a full disk or a denied folder would.
// ---------------------------------------------------------------------------

std::atomic<DWORD> g_writeFault{0};
thread_local int t_ioErrno = 0;  // errno of the last failed open or write of this thread
thread_local int t_mappedErrno = 0;  // the errno behind the code ErrorOf gave last

// The switch's value for a disk so full that the log's shared index cannot
// grow either: a process that opens the store while no other has it open
// then cannot read it, as on a real full disk.
constexpr char kWholeDiskFull[] = "disk-full-at-open";
bool IndexGrowthFault() {
  std::optional<std::string> e = zv::settings::Get("StoreWriteFault");
  return e && *e == kWholeDiskFull;
}

DWORD WriteFault() {
  if (DWORD f = g_writeFault.load(std::memory_order_relaxed)) return f;
  std::optional<std::string> e = zv::settings::Get("StoreWriteFault");
  if (!e || e->empty()) return 0;
  if (*e == "disk-full" || *e == kWholeDiskFull) return ERROR_DISK_FULL;
  if (*e == "access-denied") return ERROR_ACCESS_DENIED;
  return static_cast<DWORD>(zv::settings::GetInt("StoreWriteFault", 0));
}

struct FaultFile {
  sqlite3_file base;
  sqlite3_file* real;  // the system layer's file, right behind this struct
  std::string* shm;    // a main database's shared-index file, else null
};

sqlite3_vfs* g_osVfs = nullptr;
sqlite3_vfs g_vfs;
sqlite3_io_methods g_methods[3];  // by the system file's methods version

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<FaultFile*>(f)->real; }

int FClose(sqlite3_file* f) {
  sqlite3_file* r = Real(f);
  delete reinterpret_cast<FaultFile*>(f)->shm;
  reinterpret_cast<FaultFile*>(f)->shm = nullptr;
  return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
}
int FRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) {
  return Real(f)->pMethods->xRead(Real(f), buf, n, off);
}
int FWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
  switch (WriteFault()) {
    case 0: {
      int rc = Real(f)->pMethods->xWrite(Real(f), buf, n, off);
      if (rc != SQLITE_OK) t_ioErrno = errno;
      return rc;
    }
    case ERROR_DISK_FULL:
      t_ioErrno = ENOSPC;
      return SQLITE_FULL;
    case ERROR_ACCESS_DENIED:
      t_ioErrno = EACCES;
      return SQLITE_IOERR_WRITE;
    default:
      t_ioErrno = EIO;
      return SQLITE_IOERR_WRITE;
  }
}
// A failed call keeps the system's errno for the Windows code and the words
// of the failure.
int Kept(int rc) {
  if (rc != SQLITE_OK && errno != 0) t_ioErrno = errno;
  return rc;
}
int FTruncate(sqlite3_file* f, sqlite3_int64 size) { return Kept(Real(f)->pMethods->xTruncate(Real(f), size)); }
int FSync(sqlite3_file* f, int flags) {
  if (!zv::fs::SyncsToDisk()) return SQLITE_OK;
  return Kept(Real(f)->pMethods->xSync(Real(f), flags));
}
int FFileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int FLock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int FUnlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int FCheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FFileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int FSectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int FDeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
int FShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  // The shared index of the log grows as it is mapped: on a full disk the
  // store cannot even be read.
  errno = 0;
  if (extend && reinterpret_cast<FaultFile*>(f)->shm && IndexGrowthFault()) {
    struct stat st {};
    const std::string& shm = *reinterpret_cast<FaultFile*>(f)->shm;
    if (::stat(shm.c_str(), &st) != 0 || st.st_size < static_cast<off_t>(region + 1) * size) {
      t_ioErrno = ENOSPC;
      return SQLITE_IOERR_SHMSIZE;
    }
  }
  return Kept(Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out));
}
int FShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void FShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int FShmUnmap(sqlite3_file* f, int deleteFlag) { return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag); }
int FFetch(sqlite3_file* f, sqlite3_int64 off, int n, void** out) {
  return Real(f)->pMethods->xFetch(Real(f), off, n, out);
}
int FUnfetch(sqlite3_file* f, sqlite3_int64 off, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), off, p); }

int VOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  auto* f = reinterpret_cast<FaultFile*>(file);
  f->real = reinterpret_cast<sqlite3_file*>(f + 1);
  f->shm = (flags & SQLITE_OPEN_MAIN_DB) && name ? new (std::nothrow) std::string(std::string(name) + "-shm") : nullptr;
  int rc = g_osVfs->xOpen(g_osVfs, name, f->real, flags, outFlags);
  if (rc != SQLITE_OK) t_ioErrno = errno;
  if (rc != SQLITE_OK || !f->real->pMethods) {
    delete f->shm;
    f->shm = nullptr;
  }
  const sqlite3_io_methods* m = f->real->pMethods;
  f->base.pMethods = m ? &g_methods[std::clamp(m->iVersion, 1, 3) - 1] : nullptr;
  return rc;
}
int VDelete(sqlite3_vfs*, const char* name, int syncDir) { return g_osVfs->xDelete(g_osVfs, name, syncDir); }
int VAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
  return g_osVfs->xAccess(g_osVfs, name, flags, out);
}
int VFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return g_osVfs->xFullPathname(g_osVfs, name, n, out);
}
int VRandomness(sqlite3_vfs*, int n, char* out) { return g_osVfs->xRandomness(g_osVfs, n, out); }
int VSleep(sqlite3_vfs*, int us) { return g_osVfs->xSleep(g_osVfs, us); }
int VCurrentTime(sqlite3_vfs*, double* out) { return g_osVfs->xCurrentTime(g_osVfs, out); }
int VGetLastError(sqlite3_vfs*, int n, char* out) { return g_osVfs->xGetLastError(g_osVfs, n, out); }
int VCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return g_osVfs->xCurrentTimeInt64(g_osVfs, out); }

// The name of the store's file layer, registered on first use.
const char* StoreVfs() {
  static const char* name = [] {
    g_osVfs = sqlite3_vfs_find(nullptr);
    for (int v = 1; v <= 3; ++v) {
      sqlite3_io_methods& m = g_methods[v - 1];
      m = sqlite3_io_methods{};
      m.iVersion = v;
      m.xClose = FClose;
      m.xRead = FRead;
      m.xWrite = FWrite;
      m.xTruncate = FTruncate;
      m.xSync = FSync;
      m.xFileSize = FFileSize;
      m.xLock = FLock;
      m.xUnlock = FUnlock;
      m.xCheckReservedLock = FCheckReservedLock;
      m.xFileControl = FFileControl;
      m.xSectorSize = FSectorSize;
      m.xDeviceCharacteristics = FDeviceCharacteristics;
      if (v >= 2) {
        m.xShmMap = FShmMap;
        m.xShmLock = FShmLock;
        m.xShmBarrier = FShmBarrier;
        m.xShmUnmap = FShmUnmap;
      }
      if (v >= 3) {
        m.xFetch = FFetch;
        m.xUnfetch = FUnfetch;
      }
    }
    g_vfs = sqlite3_vfs{};
    g_vfs.iVersion = 2;
    g_vfs.szOsFile = static_cast<int>(sizeof(FaultFile)) + g_osVfs->szOsFile;
    g_vfs.mxPathname = g_osVfs->mxPathname;
    g_vfs.zName = "zvstore";
    g_vfs.xOpen = VOpen;
    g_vfs.xDelete = VDelete;
    g_vfs.xAccess = VAccess;
    g_vfs.xFullPathname = VFullPathname;
    g_vfs.xRandomness = VRandomness;
    g_vfs.xSleep = VSleep;
    g_vfs.xCurrentTime = VCurrentTime;
    g_vfs.xGetLastError = VGetLastError;
    g_vfs.xCurrentTimeInt64 = VCurrentTimeInt64;
    sqlite3_vfs_register(&g_vfs, 0);
    return g_vfs.zName;
  }();
  return name;
}

// The Windows code for a failed SQLite call.
LONG ErrorOf(int rc, LONG fallback) {
  int ioErrno = t_ioErrno;
  t_ioErrno = 0;
  t_mappedErrno = ioErrno;
  switch (rc & 0xFF) {
    case SQLITE_FULL:
      return ERROR_DISK_FULL;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return ERROR_ACCESS_DENIED;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return ERROR_BUSY;
    case SQLITE_NOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return ERROR_BADDB;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
      switch (ioErrno) {
        case ENOSPC:
        case EDQUOT:
          return ERROR_DISK_FULL;
        case EACCES:
        case EPERM:
        case EROFS:
          return ERROR_ACCESS_DENIED;
        default:
          return fallback;
      }
    default:
      return fallback;
  }
}


// ---------------------------------------------------------------------------
// The change counter: a 64-bit number in a small file beside the database,
// mapped by every process that uses the store. A writer makes it odd once it
// holds the database's write lock and even (and larger) when its transaction
// has ended, so a reader that finds the even number it saw last knows that
// nothing was committed since and may answer from its cache. A writer that
// died in between leaves it odd: readers then go to the database every time
// until the next writer ends.
// ---------------------------------------------------------------------------

class ChangeCounter {
 public:
  ~ChangeCounter() { Unmap(); }

  // Maps the counter file, creating it if allowed; false when it cannot be
  // used (the store then falls back to asking the database).
  bool Map(const std::filesystem::path& file, bool create) {
    Unmap();
    int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0666);
    bool writable = fd >= 0;
    if (fd < 0) fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && st.st_size < static_cast<off_t>(kSize)) ok = writable && ::ftruncate(fd, kSize) == 0;
    void* p = ok ? ::mmap(nullptr, kSize, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd, 0)
                 : MAP_FAILED;
    ::close(fd);
    if (p == MAP_FAILED) return false;
    p_ = static_cast<uint64_t*>(p);
    writable_ = writable;
    return true;
  }

  void Unmap() {
    if (p_) ::munmap(p_, kSize);
    p_ = nullptr;
  }

  bool Mapped() const { return p_ != nullptr; }
  bool Writable() const { return p_ && writable_; }

  uint64_t Load() const { return std::atomic_ref<uint64_t>(*p_).load(std::memory_order_acquire); }

  // Caller holds the database's write lock.
  void BeginWrite() {
    if (!Writable()) return;
    std::atomic_ref<uint64_t> c(*p_);
    uint64_t v = c.load(std::memory_order_acquire);
    if (!(v & 1)) c.store(v + 1, std::memory_order_seq_cst);
  }
  // Returns the new even value.
  uint64_t EndWrite() {
    if (!Writable()) return Load();
    std::atomic_ref<uint64_t> c(*p_);
    uint64_t v = (c.load(std::memory_order_acquire) | 1) + 1;
    c.store(v, std::memory_order_seq_cst);
    return v;
  }

 private:
  static constexpr size_t kSize = 64;
  uint64_t* p_ = nullptr;
  bool writable_ = false;
};

constexpr uint64_t kNoGeneration = 1;  // odd: never taken as "unchanged"

// What lies on disk before SQLite is let near the files.
struct StoreFiles {
  bool dbExists = false;
  int64_t dbSize = 0;
  int64_t walSize = 0;  // 0 when there is none
  bool dbHeaderOk = false;
};

StoreFiles InspectFiles(const std::filesystem::path& db) {
  StoreFiles f;
  struct stat st {};
  if (::stat(db.c_str(), &st) == 0) {
    f.dbExists = true;
    f.dbSize = st.st_size;
  }
  zv::testpoint::Reach(zv::testpoint::kStoreFileSizeRead);
  std::string wal = db.string() + "-wal";
  if (::stat(wal.c_str(), &st) == 0) f.walSize = st.st_size;
  if (f.dbSize > 0) {
    static const char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    char head[16] = {};
    int fd = ::open(db.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      f.dbHeaderOk = ::pread(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head) &&
                     std::memcmp(head, kMagic, sizeof head) == 0;
      ::close(fd);
    } else {
      f.dbHeaderOk = true;  // unreadable: SQLite reports why
    }
  }
  return f;
}

constexpr int64_t kWalHeaderSize = 32;

uint32_t BigEndian32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Whether a log beside an empty database file holds anything SQLite would
// throw away: committed frames, or bytes that are no log at all. A log with
// a valid header and no committed frame (a first write that failed) holds
// nothing.
bool LogHoldsData(const std::string& wal, int64_t size) {
  if (size <= 0) return false;
  int fd = ::open(wal.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;  // cannot tell: leave it alone
  unsigned char head[kWalHeaderSize];
  bool holds = true;
  if (::pread(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head)) {
    uint32_t magic = BigEndian32(head);
    uint32_t pageSize = BigEndian32(head + 8);
    if ((magic == 0x377f0682 || magic == 0x377f0683) && pageSize >= 512 && pageSize <= 65536 &&
        (pageSize & (pageSize - 1)) == 0) {
      holds = false;
      for (int64_t at = kWalHeaderSize; !holds && at + 24 <= size; at += 24 + pageSize) {
        unsigned char frame[24];
        if (::pread(fd, frame, sizeof frame, at) != static_cast<ssize_t>(sizeof frame)) break;
        bool sameSalt = std::memcmp(frame + 8, head + 16, 8) == 0;
        if (!sameSalt) break;
        holds = BigEndian32(frame + 4) != 0;  // the database size after a commit
      }
    }
  } else {
    holds = size > 0;
  }
  ::close(fd);
  return holds;
}

std::string Quoted(const std::filesystem::path& p) { return "\"" + p.string() + "\""; }

class Db {
 public:
  std::recursive_mutex mu;  // recursive: a held transaction's thread calls in again

  // Opens the database if needed. Caller holds mu.
  //
  // Nothing is created or changed on disk for a read: a store that does not
  // exist yet is answered from an empty one in memory, and the files of an
  // existing store that is damaged are left as they are. A write creates the
  // store when there is none.
  LONG Open(bool forWrite) {
    if (db_ && !(forWrite && inMemory_)) return ERROR_SUCCESS;
    if (db_) CloseLocked();  // the stand-in in memory makes way for the store on disk
    std::filesystem::path folder = zv::state::Folder();
    file_ = folder / "registry.db";
    std::string wal = file_.string() + "-wal";
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
      SetProblem("the settings store cannot be opened: its folder " + Quoted(folder) +
                 " does not exist and cannot be created");
      return ERROR_PATH_NOT_FOUND;
    }
    StoreFiles files = InspectFiles(file_);
    // The database file is looked at before its log: a process that made the
    // store in between has written both (a new store's file has its first
    // page before the log has data), so the files are looked at again. Only
    // a file that is still empty beside a log with data is a damaged store.
    if (files.dbSize == 0 && LogHoldsData(wal, files.walSize)) files = InspectFiles(file_);
    if (files.dbSize == 0 && LogHoldsData(wal, files.walSize)) {
      // SQLite would take the empty file for a new database and drop the log.
      SetProblem("the settings store is damaged: the database file " + Quoted(file_) +
                 (files.dbExists ? " is empty" : " is missing") + " while its log " + Quoted(wal) +
                 " holds data; nothing was changed");
      return ERROR_BADDB;
    }
    if (files.dbSize > 0 && !files.dbHeaderOk) {
      SetProblem("the settings store is damaged: " + Quoted(file_) +
                 " is not a settings database (its header is destroyed); nothing was changed");
      return ERROR_BADDB;
    }
    if (files.dbSize == 0 && !forWrite) return OpenEmpty();

    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (files.dbExists ? 0 : SQLITE_OPEN_CREATE);
    int rc = sqlite3_open_v2(file_.c_str(), &db, flags, StoreVfs());
    if (rc != SQLITE_OK) {
      LONG err = ErrorOf(rc, ERROR_CANTOPEN);
      sqlite3_close_v2(db);
      SetProblem(OpenProblem(err));
      return err;
    }
    // The store holds passwords and codes in the record layouts its readers
    // expect: the database and its log are the owner's only (SQLite gives
    // the log files the database's mode).
    for (const char* suffix : {"", "-wal", "-shm"})
      ::chmod((file_.string() + suffix).c_str(), S_IRUSR | S_IWUSR);
    db_ = db;
    inMemory_ = false;
    sqlite3_busy_handler(db_, &Db::OnBusy, this);
    sqlite3_wal_autocheckpoint(db_, kCheckpointPages);
    rc = ExecUntilDeadline("PRAGMA journal_mode=WAL");
    if (rc == SQLITE_OK) rc = Exec("PRAGMA synchronous=NORMAL");
    if (rc == SQLITE_OK) counter_.Map(file_.string() + "-changes", true);
    LONG err = rc == SQLITE_OK ? InitSchema() : Error(rc, ERROR_CANTOPEN);
    if (err != ERROR_SUCCESS) {
      if (err == ERROR_BUSY) {
        SetProblem(BusyText());
      } else if (err == ERROR_BADDB) {
        SetProblem("the settings store is damaged: " + Quoted(file_) + " and its log " + Quoted(wal) +
                   " cannot be read as a settings database; nothing was changed");
      } else {
        SetProblem(OpenProblem(err));
      }
      CloseLocked();
      return err;
    }
    dataVersion_ = -1;
    seenGeneration_ = kNoGeneration;
    ClearCaches();
    SetProblem({});
    return ERROR_SUCCESS;
  }

  // Why the store on disk cannot be opened, with the system's cause: on a
  // full disk or in a folder the user may not write it cannot be written,
  // and SQLite cannot open it then even for a read (its log's shared index
  // is written as it is opened).
  std::string OpenProblem(LONG err) const {
    const int e = t_mappedErrno;
    const std::string cause = e ? " (" + std::error_code(e, std::generic_category()).message() + ")" : "";
    if (err == ERROR_DISK_FULL || err == ERROR_ACCESS_DENIED)
      return "the settings store " + Quoted(file_) + " cannot be written" +
             (cause.empty() ? std::string(err == ERROR_DISK_FULL ? " (the disk is full)" : " (access is denied)")
                            : cause);
    return "the settings store " + Quoted(file_) + " cannot be opened" + cause;
  }

  // An empty store in memory answers reads while none exists on disk.
  LONG OpenEmpty() {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
      sqlite3_close_v2(db);
      return ERROR_NOT_ENOUGH_MEMORY;
    }
    db_ = db;
    inMemory_ = true;
    LONG err = InitSchema();
    if (err != ERROR_SUCCESS) {
      CloseLocked();
      return err;
    }
    ClearCaches();
    SetProblem({});
    return ERROR_SUCCESS;
  }

  // Starts the bound on how long this operation may wait for other processes.
  void Arm() {
    started_ = std::chrono::steady_clock::now();
    if (hasProblem_.load(std::memory_order_relaxed)) SetProblem({});
  }
  std::chrono::steady_clock::time_point Deadline() const {
    return started_ + std::chrono::milliseconds(BusyWaitMs());
  }

  static int64_t BusyWaitMs() {
    int64_t ms = zv::settings::GetInt("StoreBusyWait", 10000);
    return ms < 0 ? 0 : ms;
  }

  static int OnBusy(void* self, int count) {
    auto* d = static_cast<Db*>(self);
    auto now = std::chrono::steady_clock::now();
    auto deadline = d->Deadline();
    if (now >= deadline) return 0;
    zv::testpoint::Reach(zv::testpoint::kStoreBusyWaiting);
    auto step = std::chrono::milliseconds(count < 10 ? 1 : count < 50 ? 5 : 20);
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(step, deadline - now));
    return 1;
  }

  void SetProblem(std::string text) {
    std::lock_guard lock(problemMu_);
    hasProblem_.store(!text.empty(), std::memory_order_relaxed);
    problem_ = std::move(text);
  }
  std::string BusyText() const {
    return "the settings store is busy: another process has held " + Quoted(file_) + " for more than " +
           std::to_string(BusyWaitMs()) + " ms";
  }
  // The Windows code for a failed BEGIN; a busy store is explained.
  LONG BeginFailed(int step) {
    LONG rc = Error(step, ERROR_CANTWRITE);
    if (rc == ERROR_BUSY) SetProblem(BusyText());
    return rc;
  }
  std::string Problem() {
    std::lock_guard lock(problemMu_);
    return problem_;
  }

  bool Holding() const { return txDepth_ > 0; }

  // Forgets the connection without touching its files (a forked child's copy).
  void Abandon() {
    if (!db_) return;
    for (auto& st : stmts_) st = nullptr;
    db_ = nullptr;
    txDepth_ = 0;
    txFailed_ = ERROR_SUCCESS;
    touched_.clear();
    touchMarks_.clear();
    ClearCaches();
  }

  void CloseLocked() {
    for (auto& s : stmts_) {
      if (s) sqlite3_finalize(s);
      s = nullptr;
    }
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    inMemory_ = false;
    counter_.Unmap();
    ClearCaches();
  }

  sqlite3_stmt* S(Stmt which) {
    if (!stmts_[which]) {
      if (sqlite3_prepare_v3(db_, kSql[which], -1, SQLITE_PREPARE_PERSISTENT, &stmts_[which], nullptr) != SQLITE_OK)
        stmts_[which] = nullptr;
    }
    return stmts_[which];
  }

  // Drops the caches when another connection has committed since the last look.
  LONG Refresh() {
    if (txDepth_ > 0) return ERROR_SUCCESS;  // nobody else writes while this thread holds the store
    if (inMemory_) {
      // Reads were answered from an empty store: see whether one exists now.
      struct stat st {};
      if (::stat(file_.c_str(), &st) == 0 && st.st_size > 0) {
        CloseLocked();
        return Open(false);
      }
      return ERROR_SUCCESS;
    }
    if (counter_.Mapped()) {
      uint64_t g = counter_.Load();
      if (g == seenGeneration_ && !(g & 1)) return ERROR_SUCCESS;
      ClearCaches();
      seenGeneration_ = g;
      return ERROR_SUCCESS;
    }
    Use q(S(kDataVersion));
    if (!q) return ERROR_CANTREAD;
    if (int step = sqlite3_step(q.get()); step != SQLITE_ROW) return Error(step, ERROR_CANTREAD);
    int64_t v = sqlite3_column_int64(q.get(), 0);
    if (v != dataVersion_) {
      ClearCaches();
      dataVersion_ = v;
    }
    return ERROR_SUCCESS;
  }

  // Open + Refresh, for the read entry points.
  LONG Ready() {
    Arm();
    LONG rc = Open(false);
    return rc != ERROR_SUCCESS ? rc : Refresh();
  }

  // After BEGIN IMMEDIATE: the caches are checked and the counter tells
  // readers that a write is under way.
  LONG StartWrite() {
    LONG rc = Refresh();
    if (rc == ERROR_SUCCESS) counter_.BeginWrite();
    return rc;
  }
  // After COMMIT or ROLLBACK.
  void FinishWrite() {
    if (counter_.Mapped()) seenGeneration_ = counter_.EndWrite();
  }

  void NoteKey(KeyId id) {
    if (liveKeys_.size() >= kCachePathLimit) liveKeys_.clear();
    liveKeys_.insert(id);
  }

  void ClearCaches() {
    values_.clear();
    names_.clear();
    paths_.clear();
    spelled_.clear();
    liveKeys_.clear();
    cacheBytes_ = 0;
  }

  // ---- transactions (caller holds mu) ----

  // The Windows code for a failed SQLite call on this connection.
  LONG Error(int rc, LONG fallback) const { return ErrorOf(rc, fallback); }

  // Steps a statement that returns no rows.
  LONG Done(sqlite3_stmt* q, LONG fallback = ERROR_CANTWRITE) {
    int rc = sqlite3_step(q);
    return rc == SQLITE_DONE ? ERROR_SUCCESS : Error(rc, fallback);
  }

  // Runs body as one committed transaction, or, inside a held transaction,
  // as one savepoint of it that is undone when body fails.
  LONG Transact(const std::function<LONG()>& body) {
    if (txDepth_ > 0) {
      if (txFailed_ != ERROR_SUCCESS) return txFailed_;
      const size_t mark = touched_.size();
      LONG rc = Step(kSavepointWrite) == SQLITE_DONE ? body() : ERROR_CANTWRITE;
      rc = EndWriteSavepoint(rc);
      if (rc != ERROR_SUCCESS) ForgetTouchedSince(mark);
      return rc;
    }
    Arm();
    LONG rc = Open(true);
    if (rc != ERROR_SUCCESS) return rc;
    if (int step = Step(kBegin); step != SQLITE_DONE) return BeginFailed(step);
    rc = StartWrite();
    if (rc == ERROR_SUCCESS) rc = body();
    return EndTransaction(rc);
  }

  // Commits when rc is ERROR_SUCCESS, else rolls back; returns the outcome.
  LONG EndTransaction(LONG rc) {
    if (rc == ERROR_SUCCESS) {
      int step = Step(kCommit);
      if (step == SQLITE_DONE) {
        zv::testpoint::Reach(zv::testpoint::kStoreCommitted);
        FinishWrite();
        return ERROR_SUCCESS;
      }
      rc = Error(step, ERROR_CANTWRITE);
    }
    if (!sqlite3_get_autocommit(db_)) Step(kRollback);
    ClearCaches();  // the caches may hold changes that were rolled back
    FinishWrite();
    return rc;
  }

  // Releases a savepoint when rc is ERROR_SUCCESS, else undoes its changes.
  LONG EndSavepoint(const char* name, LONG rc) {
    std::string n(name);
    if (rc == ERROR_SUCCESS && Exec(("RELEASE " + n).c_str()) == SQLITE_OK) return ERROR_SUCCESS;
    if (rc == ERROR_SUCCESS) rc = ERROR_CANTWRITE;
    if (sqlite3_get_autocommit(db_)) {
      // SQLite gave up the whole transaction (a full disk, an I/O error):
      // nothing of it can be kept any more.
      txFailed_ = rc;
    } else {
      Exec(("ROLLBACK TO " + n).c_str());
      Exec(("RELEASE " + n).c_str());
    }
    ClearCaches();
    return rc;
  }

  // EndSavepoint for the savepoint of one write (Transact), through the
  // statements kept prepared: a held transaction makes one for every write.
  LONG EndWriteSavepoint(LONG rc) {
    if (rc == ERROR_SUCCESS && Step(kReleaseWrite) == SQLITE_DONE) return ERROR_SUCCESS;
    if (rc == ERROR_SUCCESS) rc = ERROR_CANTWRITE;
    if (sqlite3_get_autocommit(db_)) {
      txFailed_ = rc;
    } else {
      Step(kRollbackToWrite);
      Step(kReleaseWrite);
    }
    ClearCaches();
    return rc;
  }

  // A transaction held across calls (StoreTransaction). Caller holds mu
  // for the whole of it.
  LONG BeginHeld() {
    if (txDepth_ > 0) {
      if (txFailed_ != ERROR_SUCCESS) return txFailed_;
      std::string sp = "zv_tx" + std::to_string(txDepth_);
      if (int rc = Exec(("SAVEPOINT " + sp).c_str()); rc != SQLITE_OK) return Error(rc, ERROR_CANTWRITE);
      touchMarks_.push_back(touched_.size());
      ++txDepth_;
      return ERROR_SUCCESS;
    }
    Arm();
    LONG rc = Open(true);
    if (rc != ERROR_SUCCESS) return rc;
    if (int step = Step(kBegin); step != SQLITE_DONE) return BeginFailed(step);
    rc = StartWrite();
    if (rc != ERROR_SUCCESS) {
      EndTransaction(rc);
      return rc;
    }
    txDepth_ = 1;
    txFailed_ = ERROR_SUCCESS;
    touched_.clear();
    touchMarks_.clear();
    return ERROR_SUCCESS;
  }

  LONG EndHeld(bool commit) {
    if (txDepth_ == 0) return ERROR_INVALID_FUNCTION;
    --txDepth_;
    LONG rc = commit ? txFailed_ : ERROR_CANCELLED;
    if (txDepth_ > 0) {
      const size_t mark = touchMarks_.empty() ? 0 : touchMarks_.back();
      if (!touchMarks_.empty()) touchMarks_.pop_back();
      if (txFailed_ != ERROR_SUCCESS) return txFailed_;
      rc = EndSavepoint(("zv_tx" + std::to_string(txDepth_)).c_str(), rc);
      if (rc != ERROR_SUCCESS) ForgetTouchedSince(mark);
      return rc;
    }
    LONG failed = txFailed_;
    txFailed_ = ERROR_SUCCESS;
    if (sqlite3_get_autocommit(db_)) {  // already rolled back by SQLite
      touched_.clear();
      touchMarks_.clear();
      ClearCaches();
      FinishWrite();
      return failed != ERROR_SUCCESS ? failed : ERROR_CANTWRITE;
    }
    if (rc == ERROR_SUCCESS) rc = WriteTouchedKeys();
    touched_.clear();
    touchMarks_.clear();
    return EndTransaction(rc);
  }

  // ---- locked operations ----
  // Keys found and keys known to be missing (id kNoKey) are both cached,
  // also by the spelling callers use, which spares folding the path.
  LONG FindKey(Root root, std::u16string_view path, KeyRow* row) {
    if (auto it = spelled_.find(PathView{root, path}); it != spelled_.end()) {
      if (it->second.id == kNoKey) return ERROR_FILE_NOT_FOUND;
      *row = it->second;
      return ERROR_SUCCESS;
    }
    LONG rc = FindFolded(root, path, row);
    if (rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND) {
      if (spelled_.size() >= kCachePathLimit) spelled_.clear();
      spelled_.insert_or_assign(PathKey{root, std::u16string(path)},
                                rc == ERROR_SUCCESS ? *row : KeyRow{kNoKey, {}});
    }
    return rc;
  }

  LONG FindFolded(Root root, std::u16string_view path, KeyRow* row) {
    PathKey pk{root, FoldCase(path)};
    if (auto it = paths_.find(pk); it != paths_.end()) {
      if (it->second.id == kNoKey) return ERROR_FILE_NOT_FOUND;
      *row = it->second;
      return ERROR_SUCCESS;
    }
    Use q(S(kFindKey));
    if (!q) return ERROR_CANTREAD;
    sqlite3_bind_int(q.get(), 1, static_cast<int>(root));
    BindText(q.get(), 2, ToUtf8(pk.path));
    int rc = sqlite3_step(q.get());
    if (rc == SQLITE_DONE) {
      CachePath(std::move(pk), KeyRow{kNoKey, {}});
      return ERROR_FILE_NOT_FOUND;
    }
    if (rc != SQLITE_ROW) return Error(rc, ERROR_CANTREAD);
    row->id = sqlite3_column_int64(q.get(), 0);
    row->path = ColumnText(q.get(), 1);
    NoteKey(row->id);
    CachePath(std::move(pk), *row);
    return ERROR_SUCCESS;
  }

  void CachePath(PathKey pk, KeyRow row) {
    if (paths_.size() >= kCachePathLimit) paths_.clear();
    paths_.insert_or_assign(std::move(pk), std::move(row));
  }

  LONG KeyAlive(KeyId id, int64_t* mtime = nullptr) {
    if (!mtime && liveKeys_.count(id)) return ERROR_SUCCESS;
    if (mtime && txDepth_ > 0) {
      if (LONG e = WriteTouchedKeys()) return e;
    }
    Use q(S(kKeyMtime));
    if (!q) return ERROR_CANTREAD;
    sqlite3_bind_int64(q.get(), 1, id);
    int rc = sqlite3_step(q.get());
    if (rc == SQLITE_DONE) return ERROR_KEY_DELETED;
    if (rc != SQLITE_ROW) return Error(rc, ERROR_CANTREAD);
    if (mtime) *mtime = sqlite3_column_int64(q.get(), 0);
    NoteKey(id);
    return ERROR_SUCCESS;
  }

  LONG CreateKey(Root root, std::u16string_view path, KeyId* id, bool* created) {
    KeyRow row;
    LONG rc = FindKey(root, path, &row);
    if (rc == ERROR_SUCCESS) {
      *id = row.id;
      if (created) *created = false;
      return ERROR_SUCCESS;
    }
    if (rc != ERROR_FILE_NOT_FOUND) return rc;
    KeyRow parent;
    rc = FindKey(root, u"", &parent);
    if (rc != ERROR_SUCCESS) return rc == ERROR_FILE_NOT_FOUND ? ERROR_REGISTRY_CORRUPT : rc;
    size_t i = 0;
    while (i < path.size()) {
      size_t j = path.find(u'\\', i);
      if (j == std::u16string_view::npos) j = path.size();
      std::u16string_view seg = path.substr(i, j - i);
      std::u16string_view prefix = path.substr(0, j);
      KeyRow row2;
      rc = FindKey(root, prefix, &row2);
      if (rc == ERROR_FILE_NOT_FOUND) {
        row2.path = JoinPath(parent.path, seg);
        std::u16string folded = FoldCase(row2.path);
        Use ins(S(kInsertKey));
        if (!ins) return ERROR_CANTWRITE;
        sqlite3_bind_int(ins.get(), 1, static_cast<int>(root));
        BindText(ins.get(), 2, ToUtf8(folded));
        BindText(ins.get(), 3, ToUtf8(row2.path));
        BindText(ins.get(), 4, ToUtf8(seg));
        sqlite3_bind_int64(ins.get(), 5, parent.id);
        sqlite3_bind_int64(ins.get(), 6, NowFileTime());
        if (LONG e = Done(ins.get())) return e;
        row2.id = sqlite3_last_insert_rowid(db_);
        NoteKey(row2.id);
        spelled_.clear();  // may hold the new key as missing
        CachePath(PathKey{root, std::move(folded)}, row2);
        if (created) *created = true;
      } else if (rc != ERROR_SUCCESS) {
        return rc;
      }
      parent = row2;
      i = j + 1;
    }
    *id = parent.id;
    return ERROR_SUCCESS;
  }

  // Marks a key written now. Inside a held transaction the key is only
  // noted: its last-write time is set once for all its writes, as the
  // transaction commits (or earlier, when it is read before that), rather
  // than by a statement per write.
  LONG Touch(KeyId key) {
    if (txDepth_ > 0) {
      if (touched_.empty() || touched_.back() != key) touched_.push_back(key);
      return ERROR_SUCCESS;
    }
    return SetKeyTime(key, NowFileTime());
  }

  LONG SetKeyTime(KeyId key, int64_t time) {
    Use q(S(kTouchKey));
    if (!q) return ERROR_CANTWRITE;
    sqlite3_bind_int64(q.get(), 1, key);
    sqlite3_bind_int64(q.get(), 2, time);
    return Done(q.get());
  }

  // Gives the keys written in the held transaction their last-write time.
  // The notes stay: a savepoint undone later takes these times with it,
  // and the commit sets them again.
  LONG WriteTouchedKeys() {
    if (touched_.empty()) return ERROR_SUCCESS;
    std::vector<KeyId> keys(touched_);
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    const int64_t now = NowFileTime();
    for (KeyId k : keys)
      if (LONG e = SetKeyTime(k, now)) return e;
    return ERROR_SUCCESS;
  }

  // Forgets the keys noted since mark (their writes were undone).
  void ForgetTouchedSince(size_t mark) {
    if (touched_.size() > mark) touched_.resize(mark);
  }

  LONG GetValue(KeyId key, std::u16string_view name, ValuePtr* out) {
    ValKey vk{key, FoldCase(name)};
    // Inside a transaction the value is read from the database: a read that
    // decides what the transaction writes must see the last committed state.
    if (auto it = values_.find(vk); txDepth_ == 0 && it != values_.end()) {
      if (!it->second) return ERROR_FILE_NOT_FOUND;
      *out = it->second;
      return ERROR_SUCCESS;
    }
    ValuePtr v;
    const std::string nameLc = ToUtf8(vk.name);
    // A key whose value names are all known answers a name it lacks without
    // asking the database (readers that probe numbered names ask many).
    const auto known = txDepth_ == 0 ? names_.find(key) : names_.end();
    if (known == names_.end() || !known->second.complete || known->second.names.count(nameLc)) {
      Use q(S(kGetValue));
      if (!q) return ERROR_CANTREAD;
      sqlite3_bind_int64(q.get(), 1, key);
      BindText(q.get(), 2, nameLc);
      int rc = sqlite3_step(q.get());
      if (rc == SQLITE_ROW) v = ValueFromRow(q.get());
      else if (rc != SQLITE_DONE) return Error(rc, ERROR_CANTREAD);
    }
    if (!v) {
      LONG rc = KeyAlive(key);
      if (rc != ERROR_SUCCESS) return rc;
      if (txDepth_ == 0) NoteMissingName(key);
    }
    size_t size = v ? v->data.size() + v->name.size() * 2 : 0;
    if (size <= kCacheValueLimit) {
      if (cacheBytes_ + size > kCacheBytesLimit) {
        values_.clear();
        cacheBytes_ = 0;
      }
      cacheBytes_ += size;
      values_.emplace(std::move(vk), v);
    }
    if (!v) return ERROR_FILE_NOT_FOUND;
    *out = std::move(v);
    return ERROR_SUCCESS;
  }

  // Counts a name the key did not hold; on the second, lists the key's
  // value names when there are few enough (a list that cannot be read is
  // left for the next time).
  void NoteMissingName(KeyId key) {
    if (names_.size() >= kKnownNamesKeysLimit && !names_.count(key)) names_.clear();
    KnownNames& k = names_[key];
    if (k.complete || k.tooMany || ++k.misses < 2) return;
    Use q(S(kValueNamesLc));
    if (!q) return;
    sqlite3_bind_int64(q.get(), 1, key);
    sqlite3_bind_int(q.get(), 2, kKnownNamesLimit + 1);
    std::unordered_set<std::string> names;
    size_t bytes = 0;
    int step;
    while ((step = sqlite3_step(q.get())) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0));
      const size_t n = static_cast<size_t>(sqlite3_column_bytes(q.get(), 0));
      bytes += n;
      names.emplace(text ? text : "", text ? n : 0);
    }
    if (step != SQLITE_DONE) return;
    if (names.size() > static_cast<size_t>(kKnownNamesLimit) || bytes > kKnownNamesBytesLimit) {
      k.tooMany = true;
    } else {
      k.names = std::move(names);
      k.complete = true;
    }
  }

  LONG SetValue(KeyId key, std::u16string_view name, DWORD type, const void* data, size_t size) {
    LONG rc = KeyAlive(key);
    if (rc != ERROR_SUCCESS) return rc;
    if (size > 0x7FFFFFFF) return ERROR_INVALID_PARAMETER;
    std::u16string folded = FoldCase(name);
    {
      Use q(S(kUpsertValue));
      if (!q) return ERROR_CANTWRITE;
      sqlite3_bind_int64(q.get(), 1, key);
      BindText(q.get(), 2, ToUtf8(folded));
      BindText(q.get(), 3, ToUtf8(name));
      sqlite3_bind_int64(q.get(), 4, type);
      if (size) sqlite3_bind_blob(q.get(), 5, data, static_cast<int>(size), SQLITE_STATIC);
      else sqlite3_bind_zeroblob(q.get(), 5, 0);
      if (LONG e = Done(q.get())) return e;
    }
    values_.erase(ValKey{key, std::move(folded)});
    names_.erase(key);
    return Touch(key);
  }

  LONG DeleteValue(KeyId key, std::u16string_view name) {
    LONG rc = KeyAlive(key);
    if (rc != ERROR_SUCCESS) return rc;
    std::u16string folded = FoldCase(name);
    {
      Use q(S(kDeleteValue));
      if (!q) return ERROR_CANTWRITE;
      sqlite3_bind_int64(q.get(), 1, key);
      BindText(q.get(), 2, ToUtf8(folded));
      if (LONG e = Done(q.get())) return e;
    }
    if (sqlite3_changes(db_) == 0) return ERROR_FILE_NOT_FOUND;
    values_.erase(ValKey{key, std::move(folded)});
    names_.erase(key);
    return Touch(key);
  }

  // Deletes every key strictly below (root, folded path) and their values.
  LONG DeleteBelow(Root root, const std::string& pathLc) {
    std::string lo = pathLc.empty() ? std::string() : pathLc + "\\";
    std::string hi = pathLc.empty() ? std::string("\xFF") : pathLc + "]";
    for (Stmt which : {kDeleteTreeVals, kDeleteTreeKeys}) {
      Use q(S(which));
      if (!q) return ERROR_CANTWRITE;
      sqlite3_bind_int(q.get(), 1, static_cast<int>(root));
      BindText(q.get(), 2, lo);
      BindText(q.get(), 3, hi);
      if (LONG e = Done(q.get())) return e;
    }
    ClearCaches();
    return ERROR_SUCCESS;
  }

  LONG DeleteKeyVals(KeyId key) {
    Use q(S(kDeleteKeyVals));
    if (!q) return ERROR_CANTWRITE;
    sqlite3_bind_int64(q.get(), 1, key);
    if (LONG e = Done(q.get())) return e;
    ClearCaches();
    return ERROR_SUCCESS;
  }

  LONG DeleteKey(Root root, std::u16string_view path, bool withSubKeys) {
    if (path.empty()) return ERROR_ACCESS_DENIED;  // the root of a hive stays
    KeyRow row;
    LONG rc = FindKey(root, path, &row);
    if (rc != ERROR_SUCCESS) return rc;
    if (!withSubKeys) {
      Use q(S(kHasChildren));
      if (!q) return ERROR_CANTREAD;
      sqlite3_bind_int64(q.get(), 1, row.id);
      int step = sqlite3_step(q.get());
      if (step == SQLITE_ROW) return ERROR_ACCESS_DENIED;
      if (step != SQLITE_DONE) return Error(step, ERROR_CANTREAD);
    } else {
      rc = DeleteBelow(root, ToUtf8(FoldCase(row.path)));
      if (rc != ERROR_SUCCESS) return rc;
    }
    rc = DeleteKeyVals(row.id);
    if (rc != ERROR_SUCCESS) return rc;
    Use q(S(kDeleteKeyRow));
    if (!q) return ERROR_CANTWRITE;
    sqlite3_bind_int64(q.get(), 1, row.id);
    if (LONG e = Done(q.get())) return e;
    ClearCaches();
    return ERROR_SUCCESS;
  }

  LONG DeleteKeyContents(KeyId key) {
    int root = 0;
    std::string pathLc;
    {
      Use q(S(kKeyPath));
      if (!q) return ERROR_CANTREAD;
      sqlite3_bind_int64(q.get(), 1, key);
      int rc = sqlite3_step(q.get());
      if (rc == SQLITE_DONE) return ERROR_KEY_DELETED;
      if (rc != SQLITE_ROW) return Error(rc, ERROR_CANTREAD);
      root = sqlite3_column_int(q.get(), 0);
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 1));
      if (p) pathLc.assign(p, static_cast<size_t>(sqlite3_column_bytes(q.get(), 1)));
    }
    if (pathLc.empty()) return ERROR_ACCESS_DENIED;  // a whole hive is never wiped
    LONG rc = DeleteBelow(static_cast<Root>(root), pathLc);
    if (rc == ERROR_SUCCESS) rc = DeleteKeyVals(key);
    if (rc == ERROR_SUCCESS) rc = Touch(key);
    return rc;
  }

  LONG EnumValue(KeyId key, DWORD index, ValuePtr* out) {
    {
      Use q(S(kEnumValue));
      if (!q) return ERROR_CANTREAD;
      sqlite3_bind_int64(q.get(), 1, key);
      sqlite3_bind_int64(q.get(), 2, index);
      int rc = sqlite3_step(q.get());
      if (rc == SQLITE_ROW) {
        *out = ValueFromRow(q.get());
        return ERROR_SUCCESS;
      }
      if (rc != SQLITE_DONE) return Error(rc, ERROR_CANTREAD);
    }
    LONG rc = KeyAlive(key);
    return rc == ERROR_SUCCESS ? ERROR_NO_MORE_ITEMS : rc;
  }

  LONG EnumSubKey(KeyId key, DWORD index, std::u16string* name, FILETIME* lastWrite) {
    if (lastWrite && txDepth_ > 0) {
      if (LONG e = WriteTouchedKeys()) return e;
    }
    {
      Use q(S(kEnumSubKey));
      if (!q) return ERROR_CANTREAD;
      sqlite3_bind_int64(q.get(), 1, key);
      sqlite3_bind_int64(q.get(), 2, index);
      int rc = sqlite3_step(q.get());
      if (rc == SQLITE_ROW) {
        *name = ColumnText(q.get(), 0);
        if (lastWrite) *lastWrite = ToFileTime(sqlite3_column_int64(q.get(), 1));
        return ERROR_SUCCESS;
      }
      if (rc != SQLITE_DONE) return Error(rc, ERROR_CANTREAD);
    }
    LONG rc = KeyAlive(key);
    return rc == ERROR_SUCCESS ? ERROR_NO_MORE_ITEMS : rc;
  }

  LONG QueryKeyInfo(KeyId key, KeyInfo* info) {
    int64_t mtime = 0;
    LONG rc = KeyAlive(key, &mtime);
    if (rc != ERROR_SUCCESS) return rc;
    *info = KeyInfo{};
    info->lastWrite = ToFileTime(mtime);
    {
      Use q(S(kSubKeyNames));
      if (!q) return ERROR_CANTREAD;
      sqlite3_bind_int64(q.get(), 1, key);
      int step;
      while ((step = sqlite3_step(q.get())) == SQLITE_ROW) {
        ++info->subKeys;
        info->maxSubKeyLen = std::max<DWORD>(info->maxSubKeyLen, static_cast<DWORD>(ColumnText(q.get(), 0).size()));
      }
      if (step != SQLITE_DONE) return Error(step, ERROR_CANTREAD);
    }
    Use q(S(kValueSizes));
    if (!q) return ERROR_CANTREAD;
    sqlite3_bind_int64(q.get(), 1, key);
    int step;
    while ((step = sqlite3_step(q.get())) == SQLITE_ROW) {
      ++info->values;
      info->maxValueNameLen =
          std::max<DWORD>(info->maxValueNameLen, static_cast<DWORD>(ColumnText(q.get(), 0).size()));
      info->maxValueLen = std::max<DWORD>(info->maxValueLen, static_cast<DWORD>(sqlite3_column_int64(q.get(), 1)));
    }
    return step == SQLITE_DONE ? ERROR_SUCCESS : Error(step, ERROR_CANTREAD);
  }

 private:
  int Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }
  // Switching a new database to WAL needs a moment alone with it; another
  // process opening it at the same time makes that attempt busy, and not
  // every such case goes through the busy handler.
  int ExecUntilDeadline(const char* sql) {
    for (;;) {
      int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
      if ((rc & 0xFF) != SQLITE_BUSY && (rc & 0xFF) != SQLITE_LOCKED) return rc;
      if (std::chrono::steady_clock::now() >= Deadline()) return rc;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  int Step(Stmt which) {
    Use q(S(which));
    return q ? sqlite3_step(q.get()) : SQLITE_ERROR;
  }

  // The schema version, or a negative SQLite code.
  int SchemaVersion() {
    sqlite3_stmt* q = nullptr;
    int rc = sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &q, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(q);
    int version = rc == SQLITE_ROW ? sqlite3_column_int(q, 0) : -rc;
    sqlite3_finalize(q);
    return version;
  }

  LONG InitSchema() {
    // An existing store is only read.
    int known = SchemaVersion();
    if (known >= kSchemaVersion) return ERROR_SUCCESS;
    if (known < 0) return Error(-known, ERROR_CANTOPEN);
    int rc = Exec("BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) return Error(rc, ERROR_CANTOPEN);
    counter_.BeginWrite();
    if (!inMemory_) zv::testpoint::Reach(zv::testpoint::kStoreOpening);
    rc = Exec(kSchema);
    int version = 0;
    if (rc == SQLITE_OK) {
      sqlite3_stmt* q = nullptr;
      rc = sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &q, nullptr);
      if (rc == SQLITE_OK) rc = sqlite3_step(q);
      if (rc == SQLITE_ROW) {
        version = sqlite3_column_int(q, 0);
        rc = SQLITE_OK;
      }
      sqlite3_finalize(q);
    }
    LONG err = rc == SQLITE_OK ? ERROR_SUCCESS : Error(rc, ERROR_CANTOPEN);
    if (err == ERROR_SUCCESS && version < kSchemaVersion) {
      // The hive roots and the keys every Windows system has.
      std::string roots = "INSERT OR IGNORE INTO keys(root, path_lc, path, name, parent_id, mtime) VALUES(" +
                          std::to_string(static_cast<int>(Root::Machine)) + ", '', '', '', NULL, 0), (" +
                          std::to_string(static_cast<int>(Root::Users)) + ", '', '', '', NULL, 0)";
      rc = Exec(roots.c_str());
      if (rc != SQLITE_OK) err = Error(rc, ERROR_CANTOPEN);
      KeyId id;
      for (auto [root, path] : {std::pair{Root::Machine, u"SOFTWARE\\Classes"},
                                std::pair{Root::Machine, u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers"},
                                std::pair{Root::Users, u".DEFAULT\\Software"}}) {
        if (err == ERROR_SUCCESS) err = CreateKey(root, path, &id, nullptr);
      }
      if (err == ERROR_SUCCESS) {
        rc = Exec(("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str());
        if (rc != SQLITE_OK) err = Error(rc, ERROR_CANTOPEN);
      }
    }
    if (err == ERROR_SUCCESS) {
      rc = Exec("COMMIT");
      if (rc != SQLITE_OK) err = Error(rc, ERROR_CANTOPEN);
    }
    if (err != ERROR_SUCCESS && !sqlite3_get_autocommit(db_)) Exec("ROLLBACK");
    FinishWrite();
    ClearCaches();
    return err;
  }

  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmts_[kStmtCount] = {};
  bool inMemory_ = false;           // the empty stand-in while no store exists on disk
  std::filesystem::path file_;      // the database file
  ChangeCounter counter_;
  uint64_t seenGeneration_ = kNoGeneration;
  std::chrono::steady_clock::time_point started_{};  // of the current operation
  std::mutex problemMu_;
  std::string problem_;             // why the last operation failed, for a user
  std::atomic<bool> hasProblem_{false};
  int txDepth_ = 0;                 // nesting of held transactions
  LONG txFailed_ = ERROR_SUCCESS;  // why SQLite gave up the held transaction
  // The keys written in the held transaction, in the order first written
  // (a key again after another one is noted again), and the length of that
  // list as each of its savepoints began (see Touch).
  std::vector<KeyId> touched_;
  std::vector<size_t> touchMarks_;
  int64_t dataVersion_ = -1;
  std::unordered_map<ValKey, ValuePtr, ValKeyHash> values_;  // null = known missing
  std::unordered_map<PathKey, KeyRow, PathKeyHash, PathKeyEq> paths_;  // by folded path
  std::unordered_map<PathKey, KeyRow, PathKeyHash, PathKeyEq> spelled_;  // by path as callers spell it
  std::unordered_set<KeyId> liveKeys_;
  // The value names of keys (folded, as stored), for keys readers asked for
  // names they do not hold.
  struct KnownNames {
    int misses = 0;
    bool complete = false;  // names holds every value name of the key
    bool tooMany = false;   // more than kKnownNamesLimit: not listed
    std::unordered_set<std::string> names;
  };
  std::unordered_map<KeyId, KnownNames> names_;
  size_t cacheBytes_ = 0;
};

Db* g_db = nullptr;

// A connection must never be carried into a forked child: it is closed before
// the fork and opened again on the next call on either side.
// A thread that holds a transaction keeps it across its own fork; the child
// then drops its copy of the connection unused.
void ForkPrepare() {
  g_db->mu.lock();
  if (!g_db->Holding()) g_db->CloseLocked();
}
void ForkParent() { g_db->mu.unlock(); }
void ForkChild() {
  g_db->Abandon();
  g_db->mu.unlock();
}

// A process that ends normally closes its connection, so that the last one
// to go copies the log into the database file.
void CloseAtExit() {
  if (!g_db->mu.try_lock()) return;  // another thread is still inside the store
  if (!g_db->Holding()) g_db->CloseLocked();
  g_db->mu.unlock();
}

Db& TheDb() {
  static Db* db = [] {
    g_db = new Db;  // lives for the whole process
    zv::fork_guard::Register(zv::fork_guard::kStore, {ForkPrepare, ForkParent, ForkChild});
    std::atexit(CloseAtExit);
    return g_db;
  }();
  return *db;
}

}  // namespace

// ---------------------------------------------------------------------------
// Public entry points
// ---------------------------------------------------------------------------

LONG FindKey(Root root, std::u16string_view path, KeyId* id) {
  Db& d = TheDb();
  std::lock_guard lock(d.mu);
  LONG rc = d.Ready();
  KeyRow row;
  if (rc == ERROR_SUCCESS) rc = d.FindKey(root, path, &row);
  if (rc == ERROR_SUCCESS) *id = row.id;
  return rc;
}

LONG FindKey(Root root, std::u16string_view path, KeyId* id, std::u16string* storedPath) {
  Db& d = TheDb();
  std::lock_guard lock(d.mu);
  LONG rc = d.Ready();
  KeyRow row;
  if (rc == ERROR_SUCCESS) rc = d.FindKey(root, path, &row);
  if (rc == ERROR_SUCCESS) {
    *id = row.id;
    *storedPath = row.path;
  }
  return rc;
}

LONG CheckKey(KeyId id) {
  Db& d = TheDb();
  std::lock_guard lock(d.mu);
  LONG rc = d.Ready();
  return rc == ERROR_SUCCESS ? d.KeyAlive(id) : rc;
}

LONG GetValue(KeyId key, std::u16string_view name, ValuePtr* out) {
  Db& d = TheDb();
  std::lock_guard lock(d.mu);
  LONG rc = d.Ready();
  return rc == ERROR_SUCCESS ? d.GetValue(key, name, out) : rc;
}

LONG EnumValue(KeyId key, DWORD index, ValuePtr* out) {
  Db& d = TheDb();
  std::lock_guard lock(d.mu);
  LONG rc = d.Ready();
  return rc == ERROR_SUCCESS ? d.EnumValue(key, index, out) : rc;
}

LONG EnumSubKey(KeyId key, DWORD index, std::u16string* name, FILETIME* lastWrite) {
  Db& d = TheDb();
  std::lock_guard lock(d.mu);
  LONG rc = d.Ready();
  return rc == ERROR_SUCCESS ? d.EnumSubKey(key, index, name, lastWrite) : rc;
}

LONG QueryKeyInfo(KeyId key, KeyInfo* info) {
  Db& d = TheDb();
  std::lock_guard lock(d.mu);
  LONG rc = d.Ready();
  return rc == ERROR_SUCCESS ? d.QueryKeyInfo(key, info) : rc;
}

LONG CreateKey(Root root, std::u16string_view path, KeyId* id, bool* created) {
  Db& d = TheDb();
  std::lock_guard lock(d.mu);
  // Most opens find the key: answer them without a write transaction.
  LONG rc = d.Ready();
  if (rc != ERROR_SUCCESS) return rc;
  KeyRow row;
  if (d.FindKey(root, path, &row) == ERROR_SUCCESS) {
    *id = row.id;
    if (created) *created = false;
    return ERROR_SUCCESS;
  }
  bool made = false;
  rc = d.Transact([&] { return d.CreateKey(root, path, id, &made); });
  if (created) *created = made;
  return rc;
}

LONG SetValue(KeyId key, std::u16string_view name, DWORD type, const void* data, size_t size) {
  Db& d = TheDb();
  std::lock_guard lock(d.mu);
  return d.Transact([&] { return d.SetValue(key, name, type, data, size); });
}

LONG DeleteValue(KeyId key, std::u16string_view name) {
  Db& d = TheDb();
  std::lock_guard lock(d.mu);
  // Deleting a value that is not there needs no write transaction.
  if (d.Ready() == ERROR_SUCCESS) {
    ValuePtr v;
    LONG rc = d.GetValue(key, name, &v);
    if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_KEY_DELETED) return rc;
  }
  return d.Transact([&] { return d.DeleteValue(key, name); });
}

LONG DeleteKey(Root root, std::u16string_view path, bool withSubKeys) {
  Db& d = TheDb();
  std::lock_guard lock(d.mu);
  return d.Transact([&] { return d.DeleteKey(root, path, withSubKeys); });
}

LONG DeleteKeyContents(KeyId key) {
  Db& d = TheDb();
  std::lock_guard lock(d.mu);
  return d.Transact([&] { return d.DeleteKeyContents(key); });
}

LONG Writer::FindKey(Root root, std::u16string_view path, KeyId* id) {
  KeyRow row;
  LONG rc = g_db->FindKey(root, path, &row);
  if (rc == ERROR_SUCCESS) *id = row.id;
  return rc;
}

LONG Writer::CreateKey(Root root, std::u16string_view path, KeyId* id, bool* created) {
  return g_db->CreateKey(root, path, id, created);
}

LONG Writer::SetValue(KeyId key, std::u16string_view name, DWORD type, const void* data, size_t size) {
  return g_db->SetValue(key, name, type, data, size);
}

LONG Write(const std::function<LONG(Writer&)>& body) {
  Db& d = TheDb();
  std::lock_guard lock(d.mu);
  Writer w;
  return d.Transact([&] { return body(w); });
}

LONG BeginTransaction() {
  Db& d = TheDb();
  d.mu.lock();
  LONG rc = d.BeginHeld();
  if (rc != ERROR_SUCCESS) {
    d.mu.unlock();
    return rc;
  }
  zv::testpoint::Reach(zv::testpoint::kStoreTransactionBegun);
  return ERROR_SUCCESS;
}

LONG EndTransaction(bool commit) {
  Db& d = TheDb();
  LONG rc = d.EndHeld(commit);
  d.mu.unlock();
  return rc;
}

void Close() {
  Db& d = TheDb();
  std::lock_guard lock(d.mu);
  d.CloseLocked();
}

}  // namespace zv::store

namespace zv::state {

std::string StoreProblem() { return zv::store::TheDb().Problem(); }

void SetStoreWriteFaultForTests(DWORD code) { zv::store::g_writeFault.store(code, std::memory_order_relaxed); }

StoreTransaction::StoreTransaction() : status_(zv::store::BeginTransaction()), open_(status_ == ERROR_SUCCESS) {}

StoreTransaction::~StoreTransaction() {
  if (open_) zv::store::EndTransaction(false);
}

LONG StoreTransaction::Commit() {
  if (!open_) return status_ != ERROR_SUCCESS ? status_ : ERROR_INVALID_FUNCTION;
  open_ = false;
  return zv::store::EndTransaction(true);
}

}  // namespace zv::state
