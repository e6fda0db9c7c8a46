// Reg* entry points over the persistent store: open-key handles, access
// rights, hive mapping and the ANSI conversions.
#include "platform/registry.h"


#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <thread>
#include <vector>

#include "platform/threads.h"
#include "store.h"
#include "fork_guard.h"

namespace {

using zv::store::KeyId;
using zv::store::Root;

// Any one of these bits in an open request makes DeniedOpen look at the write denials as well as
// the plain ones.
constexpr REGSAM kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE | WRITE_DAC | WRITE_OWNER;
// These bits choose a path in ApplyView and are not rights, so they are masked out before access
// is stored in a handle.
constexpr REGSAM kViewFlags = KEY_WOW64_32KEY | KEY_WOW64_64KEY;
constexpr size_t kMaxValueName = 16383;

// What a handle stands for. Values are read and written through id, while path is kept for joining
// sub-keys and for matching denials, so both must name the same key.
struct OpenKey {
  Root root = Root::Machine;
  std::u16string path;  // normalised, original case
  KeyId id = 0;
  REGSAM access = 0;
};

// A refusal for a key and everything below it. With forWrite set it stops writes alone; without
// it, it stops reads and writes.
struct Denial {
  Root root;
  std::u16string prefix;  // folded
  bool forWrite;
};

std::mutex g_mu;  // guards the handle table and the denial list
std::unordered_map<uintptr_t, OpenKey> g_handles;
// Next value to hand out. NewHandle moves it on by 4 and keeps it out of the range of the
// predefined handles.
uintptr_t g_nextHandle = 0x1000;
std::vector<Denial> g_denials;
// Lets Denied return without folding the path or taking g_mu while the denial list is empty. It is
// written with g_mu held, after the list has changed.
std::atomic<bool> g_anyDenial{false};

// Holding g_mu across a fork keeps the child from inheriting it locked by a thread that does not
// exist there. Parent and child then each unlock their own copy.
void LockForFork() { g_mu.lock(); }
void UnlockAfterFork() { g_mu.unlock(); }
std::once_flag g_forkOnce;
// Runs before the first handle or denial is stored, and ahead of taking g_mu in both callers.
// Later calls do nothing.
void EnsureForkSafety() {
  std::call_once(g_forkOnce, [] {
    zv::fork_guard::Register(zv::fork_guard::kRegistry, {LockForFork, UnlockAfterFork, UnlockAfterFork});
  });
}

uintptr_t HandleValue(HKEY h) { return reinterpret_cast<uintptr_t>(h); }
// Covers the four values 0x80000000 to 0x80000003 that Resolve maps itself. They have no entry in
// g_handles.
bool IsPredefined(HKEY h) { return HandleValue(h) >= 0x80000000u && HandleValue(h) <= 0x80000003u; }

// A null name becomes an empty one, so for a sub-key both mean the handle's own key.
std::u16string_view View(LPCWSTR s) { return s ? std::u16string_view(s) : std::u16string_view(); }

// The hive of a user under HKEY_USERS, made on first use.
LONG ResolveUserHive(std::u16string hive, OpenKey* out) {
  out->access = KEY_ALL_ACCESS;
  out->root = Root::Users;
  out->path = std::move(hive);
  KeyId software;
  // Making the Software key below the hive brings the hive into being as well. The id wanted is
  // the hive's own, hence the FindKey afterwards; the id in software is not used again.
  LONG rc = zv::store::CreateKey(out->root, zv::store::JoinPath(out->path, u"Software"), &software, nullptr);
  return rc == ERROR_SUCCESS ? zv::store::FindKey(out->root, out->path, &out->id) : rc;
}

// Resolves a handle to the key it stands for. Predefined handles have every right.
LONG Resolve(HKEY h, OpenKey* out) {
  using zv::store::CreateKey;
  using zv::store::FindKey;
  if (IsPredefined(h)) {
    out->access = KEY_ALL_ACCESS;
    switch (HandleValue(h)) {
      case 0x80000000u:
        out->root = Root::Machine;
        out->path = u"SOFTWARE\\Classes";
        // The classes root is an ordinary path below the machine root and may not exist yet, so it
        // is created here, while the machine and users roots are just looked up.
        return CreateKey(out->root, out->path, &out->id, nullptr);
      case 0x80000001u:
        return ResolveUserHive(zv::store::CurrentUserName(), out);
      case 0x80000002u:
        out->root = Root::Machine;
        out->path.clear();
        return FindKey(out->root, out->path, &out->id);
      default:
        out->root = Root::Users;
        out->path.clear();
        return FindKey(out->root, out->path, &out->id);
    }
  }
  // The entry is copied out under the lock, so callers work on their own OpenKey and another
  // thread may close the handle meanwhile.
  std::lock_guard lock(g_mu);
  auto it = g_handles.find(HandleValue(h));
  if (it == g_handles.end()) return ERROR_INVALID_HANDLE;
  *out = it->second;
  return ERROR_SUCCESS;
}

HKEY NewHandle(OpenKey key) {
  // Done before g_mu is taken, since the fork callbacks use the same mutex.
  EnsureForkSafety();
  std::lock_guard lock(g_mu);
  uintptr_t v = g_nextHandle;
  g_nextHandle += 4;
  // Skips the block that holds the predefined values. After 0x7FFFFFFC the sum is 0x80000000,
  // which becomes 0x80001000; without the jump a new handle would be taken for a root.
  if (g_nextHandle >= 0x80000000u && g_nextHandle < 0x80001000u) g_nextHandle = 0x80001000u;
  g_handles.emplace(v, std::move(key));
  return reinterpret_cast<HKEY>(v);
}

// Both arguments must already be case-folded. The character after the prefix has to be a
// backslash, so "software" covers "software\x" but not "softwarex". An empty prefix covers the
// whole root.
bool Under(std::u16string_view path, std::u16string_view prefix) {
  if (prefix.empty()) return true;
  return path.size() >= prefix.size() && path.substr(0, prefix.size()) == prefix &&
         (path.size() == prefix.size() || path[prefix.size()] == u'\\');
}

// True when a test denial covers root\path for the kind of access. With
// withSubKeys, a denial anywhere below the path counts too (deleting a tree).
bool Denied(Root root, std::u16string_view path, bool write, bool withSubKeys = false) {
  if (!g_anyDenial.load(std::memory_order_acquire)) return false;
  std::u16string folded = zv::store::FoldCase(path);
  std::lock_guard lock(g_mu);
  for (const Denial& d : g_denials) {
    // A write denial is passed over for reads, whereas a plain denial goes on to the path test for
    // either kind.
    if (d.root != root || (d.forWrite && !write)) continue;
    // The second test swaps the arguments: with a denial on a\b\c, deleting the tree a\b is
    // refused because the denied key lies inside it.
    if (Under(folded, d.prefix) || (withSubKeys && Under(d.prefix, folded))) return true;
  }
  return false;
}

// The first call finds the plain denials; the second adds the write denials, and is made just when
// the rights asked for include a writing one.
bool DeniedOpen(Root root, std::u16string_view path, REGSAM sam) {
  return Denied(root, path, false) || ((sam & kWriteRights) && Denied(root, path, true));
}

// 32-bit view of HKLM\SOFTWARE: SOFTWARE\X is SOFTWARE\Wow6432Node\X.
void ApplyView(Root root, REGSAM sam, std::u16string* path) {
  if (!(sam & KEY_WOW64_32KEY) || root != Root::Machine) return;
  std::u16string folded = zv::store::FoldCase(*path);
  // "software" is 8 characters long, so that size means the key itself, which both views share.
  // Tests use the folded copy and the insertion uses the original, which keeps the caller's case.
  if (!Under(folded, u"software") || folded.size() == 8) return;
  // Paths already in the 32-bit branch must not get the node twice, and the classes branch is left
  // common to both views.
  if (Under(folded, u"software\\wow6432node") || Under(folded, u"software\\classes")) return;
  // Position 9 is just past "SOFTWARE\", so SOFTWARE\Foo\Bar becomes SOFTWARE\Wow6432Node\Foo\Bar.
  path->insert(9, u"Wow6432Node\\");
}

// The types whose data the ANSI entry points convert; data of other types passes through byte for
// byte.
bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

std::u16string WideFromBytes(const BYTE* data, size_t size) {
  // An odd last byte is dropped: 5 bytes give 2 units. The bytes are copied, not cast, because
  // value data need not be aligned for char16_t.
  std::u16string s(size / 2, u'\0');
  if (!s.empty()) std::memcpy(s.data(), data, s.size() * 2);
  return s;
}

// Null stays distinct from an empty string, because CreateKeyImpl and DeleteKeyImpl reject the
// first and accept the second.
std::optional<std::u16string> WideArg(LPCSTR s) {
  if (!s) return std::nullopt;
  return zv::store::AnsiToWide(s);
}
// The pointer leads into the optional, which therefore has to outlive the call it is passed to.
LPCWSTR Ptr(const std::optional<std::u16string>& s) { return s ? s->c_str() : nullptr; }

// The open key a handle stands for, and the normalised path of a sub-key
// below it.
LONG ResolveSubKey(HKEY hKey, LPCWSTR lpSubKey, OpenKey* parent, std::u16string* sub) {
  // Fills in the parent's rights but does not test them; that is left to each caller.
  LONG rc = Resolve(hKey, parent);
  if (rc != ERROR_SUCCESS) return rc;
  return zv::store::NormalizePath(View(lpSubKey), sub);
}

LONG OpenKeyImpl(HKEY hKey, LPCWSTR lpSubKey, REGSAM samDesired, PHKEY phkResult) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  OpenKey parent;
  std::u16string sub;
  LONG rc = ResolveSubKey(hKey, lpSubKey, &parent, &sub);
  if (rc != ERROR_SUCCESS) return rc;
  // A root opened without a sub-key is its own handle. No table entry is made and samDesired has
  // no effect, as these handles carry full access.
  if (sub.empty() && IsPredefined(hKey)) {
    *phkResult = hKey;
    return ERROR_SUCCESS;
  }
  OpenKey key;
  key.root = parent.root;
  key.path = zv::store::JoinPath(parent.path, sub);
  // Redirection works on the joined path and comes before the denial test and the lookup, so both
  // see the key that is really opened.
  ApplyView(key.root, samDesired, &key.path);
  // The view is not remembered in the handle. A later open below HKLM\SOFTWARE has to pass the
  // 32-bit flag again to be redirected.
  key.access = samDesired & ~kViewFlags;
  if (DeniedOpen(key.root, key.path, key.access)) return ERROR_ACCESS_DENIED;
  rc = zv::store::FindKey(key.root, key.path, &key.id);
  if (rc != ERROR_SUCCESS) return rc;
  *phkResult = NewHandle(std::move(key));
  return ERROR_SUCCESS;
}

LONG CreateKeyImpl(HKEY hKey, LPCWSTR lpSubKey, REGSAM samDesired, PHKEY phkResult, LPDWORD lpdwDisposition) {
  if (!phkResult || !lpSubKey) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  OpenKey parent;
  std::u16string sub;
  LONG rc = ResolveSubKey(hKey, lpSubKey, &parent, &sub);
  if (rc != ERROR_SUCCESS) return rc;
  if (sub.empty() && IsPredefined(hKey)) {
    *phkResult = hKey;
    if (lpdwDisposition) *lpdwDisposition = REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
  }
  OpenKey key;
  key.root = parent.root;
  key.path = zv::store::JoinPath(parent.path, sub);
  ApplyView(key.root, samDesired, &key.path);
  key.access = samDesired & ~kViewFlags;
  if (DeniedOpen(key.root, key.path, key.access)) return ERROR_ACCESS_DENIED;
  bool created = false;
  rc = zv::store::FindKey(key.root, key.path, &key.id);
  if (rc == ERROR_FILE_NOT_FOUND) {
    // The right to create sub-keys matters only when the key is absent; opening an existing one
    // does not need it. Creation is a write even if samDesired asks for reading alone, so the
    // write denials are tested here too.
    if (!(parent.access & KEY_CREATE_SUB_KEY) || Denied(key.root, key.path, true)) return ERROR_ACCESS_DENIED;
    // A handle can outlive its key. CreateKey goes by path, so without this check a deleted parent
    // could be brought back by creating a child through the stale handle.
    rc = zv::store::CheckKey(parent.id);
    if (rc == ERROR_SUCCESS) rc = zv::store::CreateKey(key.root, key.path, &key.id, &created);
  }
  if (rc != ERROR_SUCCESS) return rc;
  // The disposition follows the flag that CreateKey sets, not the earlier failed lookup.
  if (lpdwDisposition) *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *phkResult = NewHandle(std::move(key));
  return ERROR_SUCCESS;
}

// Resolves hKey for an operation that needs `right` and checks the test denials.
LONG ForOperation(HKEY hKey, REGSAM right, bool write, OpenKey* key) {
  LONG rc = Resolve(hKey, key);
  if (rc != ERROR_SUCCESS) return rc;
  // Every bit of right must be held, not just one of them.
  if ((key->access & right) != right) return ERROR_ACCESS_DENIED;
  // Denials are tested on each operation, so one added after the key was opened still takes effect
  // on the existing handle.
  if (Denied(key->root, key->path, write)) return ERROR_ACCESS_DENIED;
  return ERROR_SUCCESS;
}

LONG QueryValueImpl(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                    LPDWORD lpcbData, bool ansi) {
  if (lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
  OpenKey key;
  LONG rc = ForOperation(hKey, KEY_QUERY_VALUE, false, &key);
  if (rc != ERROR_SUCCESS) return rc;
  zv::store::ValuePtr v;
  rc = zv::store::GetValue(key.id, View(lpValueName), &v);
  if (rc != ERROR_SUCCESS) return rc;
  const BYTE* src = v->data.data();
  size_t size = v->data.size();
  // Declared outside the branch because src points into it until the final copy.
  std::string converted;
  // The whole string is converted before any size is reported, as the ANSI size differs from the
  // stored one: "AB" with its terminator is 6 bytes stored and 3 in ANSI.
  if (ansi && IsStringType(v->type)) {
    converted = zv::store::WideToAnsi(WideFromBytes(src, size));
    src = reinterpret_cast<const BYTE*>(converted.data());
    size = converted.size();
  }
  // Set ahead of the buffer tests, so the caller learns the type even from a size query or
  // ERROR_MORE_DATA.
  if (lpType) *lpType = v->type;
  if (!lpcbData) return ERROR_SUCCESS;
  DWORD needed = static_cast<DWORD>(size);
  if (!lpData) {
    *lpcbData = needed;
    return ERROR_SUCCESS;
  }
  // Nothing is copied in part. With room for 2 bytes and 3 needed, the buffer stays as it was and
  // the caller gets 3 to retry with.
  if (*lpcbData < needed) {
    *lpcbData = needed;
    return ERROR_MORE_DATA;
  }
  if (size) std::memcpy(lpData, src, size);
  *lpcbData = needed;
  return ERROR_SUCCESS;
}

LONG SetValueImpl(HKEY hKey, LPCWSTR lpValueName, DWORD dwType, const BYTE* lpData, DWORD cbData) {
  // Null data is accepted when cbData is zero, which stores an empty value.
  if (!lpData && cbData) return ERROR_INVALID_PARAMETER;
  std::u16string_view name = View(lpValueName);
  // Counted in UTF-16 units without the terminator: 16383 is accepted and 16384 is refused.
  if (name.size() > kMaxValueName) return ERROR_INVALID_PARAMETER;
  OpenKey key;
  LONG rc = ForOperation(hKey, KEY_SET_VALUE, true, &key);
  if (rc != ERROR_SUCCESS) return rc;
  return zv::store::SetValue(key.id, name, dwType, lpData, cbData);
}

LONG DeleteValueImpl(HKEY hKey, LPCWSTR lpValueName) {
  OpenKey key;
  // Removing a value takes the same right as setting one.
  LONG rc = ForOperation(hKey, KEY_SET_VALUE, true, &key);
  if (rc != ERROR_SUCCESS) return rc;
  return zv::store::DeleteValue(key.id, View(lpValueName));
}

LONG DeleteKeyImpl(HKEY hKey, LPCWSTR lpSubKey) {
  if (!lpSubKey) return ERROR_INVALID_PARAMETER;
  OpenKey parent;
  std::u16string sub;
  LONG rc = ResolveSubKey(hKey, lpSubKey, &parent, &sub);
  if (rc != ERROR_SUCCESS) return rc;
  std::u16string path = zv::store::JoinPath(parent.path, sub);
  // An empty joined path is the top of a hive root, which cannot be deleted. The false in the call
  // below asks for the key without its tree; RegDeleteTreeW passes true.
  if (path.empty() || Denied(parent.root, path, true)) return ERROR_ACCESS_DENIED;
  return zv::store::DeleteKey(parent.root, path, false);
}

}  // namespace

// ---------------------------------------------------------------------------

LONG RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult) {
  return OpenKeyImpl(hKey, lpSubKey, samDesired, phkResult);
}

LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult) {
  auto sub = WideArg(lpSubKey);
  return OpenKeyImpl(hKey, Ptr(sub), samDesired, phkResult);
}

// The class, options and security attributes are accepted and ignored.
LONG RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR, DWORD, REGSAM samDesired,
                     const LPSECURITY_ATTRIBUTES, PHKEY phkResult, LPDWORD lpdwDisposition) {
  return CreateKeyImpl(hKey, lpSubKey, samDesired, phkResult, lpdwDisposition);
}

LONG RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD, REGSAM samDesired, const LPSECURITY_ATTRIBUTES,
                     PHKEY phkResult, LPDWORD lpdwDisposition) {
  auto sub = WideArg(lpSubKey);
  return CreateKeyImpl(hKey, Ptr(sub), samDesired, phkResult, lpdwDisposition);
}

namespace {

// Notifications of value changes (RegNotifyChangeKeyValue). Writes of other
// processes reach the store without telling this one, so one thread
// compares the watched keys' values with what they were when the watch was
// asked for, every few milliseconds while there are watches; a change, a
// deleted key or the closing of the watching handle sets the event once.
using ValueList = std::vector<std::pair<std::u16string, std::pair<DWORD, std::vector<BYTE>>>>;

// One request for notification. The event belongs to the caller for asynchronous requests and to
// the waiting call for synchronous ones; the watch itself does not close it.
struct Watch {
  uintptr_t handle;
  KeyId id;
  ValueList values;
  HANDLE event;
};

struct Watches {
  std::mutex mu;
  std::condition_variable changed;
  std::vector<Watch> list;
  // True while a WatchLoop thread exists. It changes only under mu, which keeps the number of such
  // threads to one at most.
  bool running = false;
};

// Never destroyed: the thread may still wait on it while the process ends.
Watches& TheWatches() {
  static Watches* w = new Watches();
  return *w;
}

// The key's values, or nothing when the key is gone.
std::optional<ValueList> ValuesOf(KeyId id) {
  if (zv::store::CheckKey(id) != ERROR_SUCCESS) return std::nullopt;
  ValueList values;
  for (DWORD i = 0;; ++i) {
    zv::store::ValuePtr v;
    if (zv::store::EnumValue(id, i, &v) != ERROR_SUCCESS || !v) break;
    // Names are folded, so a change of case alone is not a change. Lists are compared by position,
    // which makes the store's enumeration order part of the comparison.
    values.push_back({zv::store::FoldCase(v->name), {v->type, v->data}});
  }
  return values;
}

void WatchLoop() {
  Watches& w = TheWatches();
  std::unique_lock lock(w.mu);
  while (!w.list.empty()) {
    // The store is read from a copy with the mutex released, so registering a watch or closing a
    // key need not wait for it.
    std::vector<Watch> pending = w.list;
    lock.unlock();
    std::vector<uintptr_t> fired;
    for (const Watch& watch : pending) {
      const std::optional<ValueList> now = ValuesOf(watch.id);
      if (!now || *now != watch.values) fired.push_back(watch.handle);
    }
    lock.lock();
    for (uintptr_t h : fired) {
      // The list may have changed while unlocked, so finished watches are looked up again by
      // handle. One already ended by EndWatches is simply not found, and its event is not set
      // twice.
      for (auto it = w.list.begin(); it != w.list.end();) {
        if (it->handle == h) {
          SetEvent(it->event);
          it = w.list.erase(it);
        } else {
          ++it;
        }
      }
    }
    // Gives up the mutex for the pause of about 5 milliseconds, which is when new watches can be
    // added.
    w.changed.wait_for(lock, std::chrono::milliseconds(5));
  }
  // Still under the mutex that covered the empty-list test. A new request therefore either is seen
  // by this loop or finds running false and starts another thread.
  w.running = false;
}

// Ends the watches of a handle that is being closed, setting their events.
void EndWatches(uintptr_t handle) {
  Watches& w = TheWatches();
  std::lock_guard lock(w.mu);
  for (auto it = w.list.begin(); it != w.list.end();) {
    if (it->handle == handle) {
      SetEvent(it->event);
      it = w.list.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace

LONG RegNotifyChangeKeyValue(HKEY hKey, BOOL bWatchSubtree, DWORD dwNotifyFilter, HANDLE hEvent,
                             BOOL fAsynchronous) {
  // Only changes to values of the key itself can be watched. Other filter bits are tolerated as
  // long as the last-set bit is present.
  if (bWatchSubtree || !(dwNotifyFilter & REG_NOTIFY_CHANGE_LAST_SET) || (fAsynchronous && !hEvent))
    return ERROR_INVALID_PARAMETER;
  OpenKey key;
  const LONG rc = Resolve(hKey, &key);
  if (rc != ERROR_SUCCESS) return rc;
  if (!(key.access & KEY_NOTIFY)) return ERROR_ACCESS_DENIED;
  // The snapshot is taken before the watch is listed, so a change falling between the two steps
  // still shows up as a difference.
  std::optional<ValueList> values = ValuesOf(key.id);
  if (!values) return ERROR_KEY_DELETED;
  // A synchronous request waits on a private manual-reset event, which stays set even if it fires
  // before the wait starts.
  HANDLE hWait = fAsynchronous ? hEvent : CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!hWait) return ERROR_NOT_ENOUGH_MEMORY;
  {
    Watches& w = TheWatches();
    std::lock_guard lock(w.mu);
    w.list.push_back(Watch{HandleValue(hKey), key.id, std::move(*values), hWait});
    if (!w.running) {
      w.running = true;
      std::thread(WatchLoop).detach();
    }
  }
  if (!fAsynchronous) {
    // Waits outside the block above, since WatchLoop and EndWatches need the list's mutex to set
    // the event.
    WaitForSingleObject(hWait, INFINITE);
    CloseHandle(hWait);
  }
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY hKey) {
  if (IsPredefined(hKey)) return ERROR_SUCCESS;
  // Comes before the handle is erased and before g_mu is taken, so the two mutexes are not nested.
  // It also releases a thread waiting synchronously on this handle.
  EndWatches(HandleValue(hKey));
  std::lock_guard lock(g_mu);
  return g_handles.erase(HandleValue(hKey)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegOpenCurrentUser(REGSAM samDesired, PHKEY phkResult) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  // The hive of the user the thread acts for, which differs from
  // HKEY_CURRENT_USER only while it impersonates another user.
  OpenKey key;
  LONG rc = ResolveUserHive(zv::store::ImpersonatedUserName(), &key);
  if (rc != ERROR_SUCCESS) return rc;
  // ResolveUserHive grants full access; the handle gets just the rights asked for.
  key.access = samDesired & ~kViewFlags;
  if (DeniedOpen(key.root, key.path, key.access)) return ERROR_ACCESS_DENIED;
  *phkResult = NewHandle(std::move(key));
  return ERROR_SUCCESS;
}

LONG RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                      LPDWORD lpcbData) {
  return QueryValueImpl(hKey, lpValueName, lpReserved, lpType, lpData, lpcbData, false);
}

LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                      LPDWORD lpcbData) {
  auto name = WideArg(lpValueName);
  return QueryValueImpl(hKey, Ptr(name), lpReserved, lpType, lpData, lpcbData, true);
}

LONG RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData) {
  return SetValueImpl(hKey, lpValueName, dwType, lpData, cbData);
}

LONG RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData) {
  // Checked here as well as in SetValueImpl, because the string branch reads cbData bytes from
  // lpData before getting there.
  if (!lpData && cbData) return ERROR_INVALID_PARAMETER;
  auto name = WideArg(lpValueName);
  if (!IsStringType(dwType)) return SetValueImpl(hKey, Ptr(name), dwType, lpData, cbData);
  // Converts exactly cbData bytes rather than stopping at a terminator, as a REG_MULTI_SZ contains
  // several. The size passed on is in bytes: 3 ASCII characters become 6.
  std::u16string wide = zv::store::AnsiToWide(std::string_view(reinterpret_cast<const char*>(lpData), cbData));
  return SetValueImpl(hKey, Ptr(name), dwType, reinterpret_cast<const BYTE*>(wide.data()),
                      static_cast<DWORD>(wide.size() * sizeof(char16_t)));
}

LONG RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) { return DeleteValueImpl(hKey, lpValueName); }

LONG RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
  auto name = WideArg(lpValueName);
  return DeleteValueImpl(hKey, Ptr(name));
}

LONG RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) { return DeleteKeyImpl(hKey, lpSubKey); }

LONG RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) {
  auto sub = WideArg(lpSubKey);
  return DeleteKeyImpl(hKey, Ptr(sub));
}

LONG RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey) {
  OpenKey parent;
  std::u16string sub;
  LONG rc = ResolveSubKey(hKey, lpSubKey, &parent, &sub);
  if (rc != ERROR_SUCCESS) return rc;
  std::u16string path = zv::store::JoinPath(parent.path, sub);
  // The extra true also refuses the deletion when a denial lies somewhere below the path, before
  // anything is removed.
  if (Denied(parent.root, path, true, true)) return ERROR_ACCESS_DENIED;
  // Without a sub-key the handle's own key stays and its contents go, which is a separate store
  // call.
  if (sub.empty()) {
    if (!(parent.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    return zv::store::DeleteKeyContents(parent.id);
  }
  return zv::store::DeleteKey(parent.root, path, true);
}

LONG RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved, LPWSTR lpClass,
                   LPDWORD lpcchClass, FILETIME* lpftLastWriteTime) {
  if (!lpName || !lpcchName || lpReserved) return ERROR_INVALID_PARAMETER;
  OpenKey key;
  LONG rc = ForOperation(hKey, KEY_ENUMERATE_SUB_KEYS, false, &key);
  if (rc != ERROR_SUCCESS) return rc;
  std::u16string name;
  FILETIME ft{};
  rc = zv::store::EnumSubKey(key.id, dwIndex, &name, &ft);
  if (rc != ERROR_SUCCESS) return rc;
  // The terminator needs room too: a name of 5 characters fails with a count of 5 and fits with 6.
  // On failure the count is left unchanged.
  if (*lpcchName <= name.size()) return ERROR_MORE_DATA;
  std::memcpy(lpName, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
  *lpcchName = static_cast<DWORD>(name.size());
  // Keys have no class here, so callers get an empty string and a zero length.
  if (lpClass && lpcchClass && *lpcchClass) lpClass[0] = 0;
  if (lpcchClass) *lpcchClass = 0;
  if (lpftLastWriteTime) *lpftLastWriteTime = ft;
  return ERROR_SUCCESS;
}

LONG RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                   LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  if (!lpValueName || !lpcchValueName || lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
  OpenKey key;
  LONG rc = ForOperation(hKey, KEY_QUERY_VALUE, false, &key);
  if (rc != ERROR_SUCCESS) return rc;
  zv::store::ValuePtr v;
  rc = zv::store::EnumValue(key.id, dwIndex, &v);
  if (rc != ERROR_SUCCESS) return rc;
  if (*lpcchValueName <= v->name.size()) return ERROR_MORE_DATA;
  std::memcpy(lpValueName, v->name.c_str(), (v->name.size() + 1) * sizeof(WCHAR));
  *lpcchValueName = static_cast<DWORD>(v->name.size());
  if (lpType) *lpType = v->type;
  if (!lpcbData) return ERROR_SUCCESS;
  DWORD needed = static_cast<DWORD>(v->data.size());
  // The name and type have been written by now, so a data buffer that is too small costs the
  // caller only the data.
  if (lpData && *lpcbData < needed) {
    *lpcbData = needed;
    return ERROR_MORE_DATA;
  }
  if (lpData && needed) std::memcpy(lpData, v->data.data(), needed);
  *lpcbData = needed;
  return ERROR_SUCCESS;
}

LONG RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                      LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                      LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                      FILETIME* lpftLastWriteTime) {
  if (lpReserved) return ERROR_INVALID_PARAMETER;
  OpenKey key;
  LONG rc = ForOperation(hKey, KEY_QUERY_VALUE, false, &key);
  if (rc != ERROR_SUCCESS) return rc;
  zv::store::KeyInfo info;
  rc = zv::store::QueryKeyInfo(key.id, &info);
  if (rc != ERROR_SUCCESS) return rc;
  if (lpClass && lpcchClass && *lpcchClass) lpClass[0] = 0;
  if (lpcchClass) *lpcchClass = 0;
  if (lpcSubKeys) *lpcSubKeys = info.subKeys;
  if (lpcbMaxSubKeyLen) *lpcbMaxSubKeyLen = info.maxSubKeyLen;
  // Class and security descriptor lengths are reported as zero, since neither is kept.
  if (lpcbMaxClassLen) *lpcbMaxClassLen = 0;
  if (lpcValues) *lpcValues = info.values;
  if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = info.maxValueNameLen;
  if (lpcbMaxValueLen) *lpcbMaxValueLen = info.maxValueLen;
  if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;
  if (lpftLastWriteTime) *lpftLastWriteTime = info.lastWrite;
  return ERROR_SUCCESS;
}

// ---------------------------------------------------------------------------

namespace zv::registry {

void DenyAccess(HKEY root, std::u16string_view pathPrefix, bool forWrite) {
  OpenKey base;
  // Going through Resolve turns a predefined handle into its real place: "X" under the classes
  // root is stored as software\classes\x below the machine root, and matches however the key is
  // reached.
  if (Resolve(root, &base) != ERROR_SUCCESS) return;
  std::u16string sub;
  if (zv::store::NormalizePath(pathPrefix, &sub) != ERROR_SUCCESS) return;
  EnsureForkSafety();
  std::lock_guard lock(g_mu);
  g_denials.push_back({base.root, zv::store::FoldCase(zv::store::JoinPath(base.path, sub)), forWrite});
  // Published after the entry is in the list, so a thread that sees the flag goes on to find the
  // denial once it has g_mu.
  g_anyDenial.store(true, std::memory_order_release);
}

void DenyAccess(HKEY root, std::string_view pathPrefixUtf8, bool forWrite) {
  DenyAccess(root, zv::store::FromUtf8(pathPrefixUtf8), forWrite);
}

// Handles that were refused work again at their next operation, because denials are not stored in
// them.
void ClearDenials() {
  std::lock_guard lock(g_mu);
  g_denials.clear();
  g_anyDenial.store(false, std::memory_order_release);
}

}  // namespace zv::registry
