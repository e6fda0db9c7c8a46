/*
 * Keeps WH_CALLWNDPROC and WH_CBT hooks and runs them as chains, newest first. Hooks for a thread,
 * and all WH_CBT hooks, live in a list in this process under g_mutex; other WH_CALLWNDPROC hooks
 * are files in a folder guarded by FolderLock, which other processes can read. To run hooks,
 * BroadcastPower and CallCbtHooks copy the matching ones into a Chain on the stack, point t_chain
 * at it and call the first procedure. Later procedures run only when the one before calls
 * CallNextHookEx, which finds its place through t_chain. Neither lock is held while a procedure
 * runs, so hooks may set or remove hooks.
 */
#include "platform/hooks.h"

#include <dlfcn.h>
#include <link.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "named_objects.h"
#include "proc_stat.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/state.h"
#include "platform/strings.h"
#include "platform/threads.h"
#include "ui/wm/wm_internal.h"

namespace {

namespace stdfs = std::filesystem;

// A hook as listed: global hooks in a file each under the state folder,
// thread hooks in this process only.
struct Hook {
  // Doubles as the HHOOK value and, for global hooks, as the file name.
  uint64_t id = 0;
  int kind = 0;
  uint64_t order = 0;           // newer hooks are called first
  pid_t pid = 0;                // the process that set it
  uint64_t pidStart = 0;        // its start time, against reused ids
  std::string module;           // host path of the module
  // Stored as an offset because the module may load at a different address in each process;
  // BroadcastPower adds its own load address to it.
  uint64_t offset = 0;          // of the procedure from the module's load address
  HOOKPROC localProc = nullptr; // thread hooks
  DWORD thread = 0;             // thread hooks: the hooked thread (0: all of this process)
  bool unicode = true;          // set by the W form
};

// Guards the list returned by LocalHooks; callers hold it while they use the reference.
std::mutex g_mutex;
std::vector<Hook>& LocalHooks() {
  static auto* hooks = new std::vector<Hook>;
  return *hooks;
}
std::atomic<uint64_t> g_counter{0};

stdfs::path HookFolder() {
  stdfs::path dir = zv::state::Folder() / "hooks";
  std::error_code ec;
  stdfs::create_directories(dir, ec);
  return dir;
}

// Sixteen hex digits with leading zeros, so that SetHook and UnhookWindowsHookEx arrive at the
// same file name and ReadHook can parse the id back.
std::string IdName(uint64_t id) {
  char b[24];
  std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(id));
  return b;
}

// Start time of a process (clock ticks after boot), 0 when it is not running.
uint64_t StartTime(pid_t pid) {
  // Field 22 of the stat file is the start time.
  return zv::procstat::Field(zv::procstat::Fields("/proc/" + std::to_string(pid) + "/stat"), 22);
}

// Returns 0 for a null handle or a failed query, which callers treat as "no usable module".
uint64_t LoadBase(void* dl) {
  link_map* map = nullptr;
  if (!dl || dlinfo(dl, RTLD_DI_LINKMAP, &map) != 0 || !map) return 0;
  return static_cast<uint64_t>(map->l_addr);
}

bool ReadHook(const stdfs::path& file, Hook* h) {
  std::ifstream in(file);
  if (!(in >> h->kind >> h->order >> h->pid >> h->pidStart >> h->offset)) return false;
  // Skips the line break after the offset; without this, getline would return an empty module
  // path. The path has a line of its own, so it may contain spaces.
  in.get();
  std::getline(in, h->module);
  h->id = std::strtoull(file.filename().c_str(), nullptr, 16);
  return !h->module.empty();
}

// The global hooks of a kind, newest first; those of ended processes are
// removed.
std::vector<Hook> GlobalHooks(int kind) {
  std::vector<Hook> out;
  zv::named::FolderLock lock;
  std::error_code ec;
  for (const auto& entry : stdfs::directory_iterator(HookFolder(), ec)) {
    Hook h;
    if (!ReadHook(entry.path(), &h)) continue;
    // An ended process gives 0, and a process that took over the id gives another start time, so
    // both cases drop the file. This happens for hooks of each kind, before the kind is compared.
    if (StartTime(h.pid) != h.pidStart) {
      stdfs::remove(entry.path(), ec);
      continue;
    }
    if (h.kind == kind) out.push_back(h);
  }
  std::sort(out.begin(), out.end(), [](const Hook& a, const Hook& b) { return a.order > b.order; });
  return out;
}

// The chain running on this thread.
struct Chain {
  std::vector<HOOKPROC> procs;
  std::vector<bool> ansi;  // procedures set by the A form
  int kind = WH_CALLWNDPROC;
  // HCBT_CREATEWND's record in the Unicode form: each hook gets it in its own
  // form, whatever form the hook before it handed on.
  LPARAM cbtCreate = 0;
  size_t index = 0;
  size_t reached = 0;  // procedures called so far
};

// HCBT_CREATEWND to a hook of the A form: the creation record with ANSI texts.
LRESULT CallAnsiCbt(HOOKPROC proc, int code, WPARAM w, LPARAM l) {
  if (code != HCBT_CREATEWND || !l) return proc(code, w, l);
  auto* cw = reinterpret_cast<CBT_CREATEWNDW*>(l);
  if (!cw->lpcs) return proc(code, w, l);
  CREATESTRUCTW& cs = *cw->lpcs;
  CREATESTRUCTA a{};
  // The two forms differ just in the type of their text pointers, so the bytes can be copied. A
  // null name or a class given as an atom is thereby passed on unchanged.
  std::memcpy(&a, &cs, sizeof a);
  // Declared outside the blocks below because the record points into these strings until the hook
  // returns.
  std::string name, cls;
  if (cs.lpszName && !IS_INTRESOURCE(cs.lpszName)) {
    name = zv::U16ToMultiByte(CP_ACP, cs.lpszName);
    a.lpszName = name.c_str();
  }
  if (cs.lpszClass && !IS_INTRESOURCE(cs.lpszClass)) {
    cls = zv::U16ToMultiByte(CP_ACP, cs.lpszClass);
    a.lpszClass = cls.c_str();
  }
  CBT_CREATEWNDA ca{&a, cw->hwndInsertAfter};
  LRESULT r = proc(code, w, reinterpret_cast<LPARAM>(&ca));
  // The hook may move or resize the window to be.
  cs.x = a.x;
  cs.y = a.y;
  cs.cx = a.cx;
  cs.cy = a.cy;
  cw->hwndInsertAfter = ca.hwndInsertAfter;
  return r;
}
thread_local Chain* t_chain = nullptr;

LRESULT CallAt(Chain& chain, size_t index, int code, WPARAM w, LPARAM l) {
  if (index >= chain.procs.size()) return 0;
  size_t saved = chain.index;
  chain.index = index;
  if (index + 1 > chain.reached) chain.reached = index + 1;
  if (chain.kind == WH_CBT && code == HCBT_CREATEWND && chain.cbtCreate) l = chain.cbtCreate;
  // BroadcastPower leaves ansi empty, hence the size check before the lookup.
  LRESULT r = chain.kind == WH_CBT && index < chain.ansi.size() && chain.ansi[index]
                  ? CallAnsiCbt(chain.procs[index], code, w, l)
                  : chain.procs[index](code, w, l);
  chain.index = saved;
  return r;
}

}  // namespace

namespace {

HHOOK SetHook(int idHook, HOOKPROC lpfn, HINSTANCE hmod, DWORD dwThreadId, bool unicode) {
  if (idHook != WH_CALLWNDPROC && idHook != WH_CBT) {
    SetLastError(ERROR_INVALID_HOOK_FILTER);
    return nullptr;
  }
  if (!lpfn) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Hook h;
  h.kind = idHook;
  h.pid = ::getpid();
  h.order = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  // The process id sits above a 24-bit counter: process 0x1234 with counter 1 gives 0x1234000001.
  // This keeps ids of different running processes apart.
  h.id = (static_cast<uint64_t>(h.pid) << 24) | (++g_counter & 0xFFFFFF);
  // A WH_CBT hook stays in this process even with thread 0, and hmod is not looked at on this
  // path.
  if (dwThreadId != 0 || idHook == WH_CBT) {
    h.localProc = lpfn;
    h.thread = dwThreadId;
    h.unicode = unicode;
    // Replaces the clock value with a counter, which orders hooks set in quick succession. Local
    // and global orders use different scales and must not be compared; BroadcastPower sorts them
    // separately.
    h.order = ++g_counter;
    std::lock_guard<std::mutex> lock(g_mutex);
    LocalHooks().push_back(h);
    return reinterpret_cast<HHOOK>(h.id);
  }
  stdfs::path module = hmod ? zv::loader::HostPathOf(hmod) : stdfs::path();
  Dl_info info{};
  uint64_t base = LoadBase(hmod);
  if (module.empty() || base == 0 || !dladdr(reinterpret_cast<void*>(lpfn), &info) ||
      reinterpret_cast<uint64_t>(lpfn) < base) {
    SetLastError(ERROR_HOOK_NEEDS_HMOD);
    return nullptr;
  }
  std::error_code ec;
  // Compares the files themselves, not the path texts, so a symbolic link to the module still
  // matches.
  if (!info.dli_fname || !stdfs::equivalent(stdfs::path(info.dli_fname), module, ec)) {
    SetLastError(ERROR_HOOK_NEEDS_HMOD);  // the procedure is not in that module
    return nullptr;
  }
  // With a load address of 0x7f0000000000 and a procedure at 0x7f0000001230, the offset is 0x1230.
  // The check above for an address below the base keeps this from wrapping around.
  h.offset = reinterpret_cast<uint64_t>(lpfn) - base;
  h.pidStart = StartTime(h.pid);
  h.module = module.string();
  zv::named::FolderLock lock;
  stdfs::path file = HookFolder() / IdName(h.id);
  stdfs::path temp = file;
  temp += ".new";
  {
    std::ofstream out(temp);
    out << h.kind << ' ' << h.order << ' ' << h.pid << ' ' << h.pidStart << ' ' << h.offset << '\n' << h.module << '\n';
    if (!out) {
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
  }
  // The text goes to a temporary name first, and the rename puts it in place in one step under the
  // final name.
  stdfs::rename(temp, file, ec);
  if (ec) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return reinterpret_cast<HHOOK>(h.id);
}

}  // namespace

HHOOK SetWindowsHookExW(int idHook, HOOKPROC lpfn, HINSTANCE hmod, DWORD dwThreadId) {
  return SetHook(idHook, lpfn, hmod, dwThreadId, true);
}

HHOOK SetWindowsHookExA(int idHook, HOOKPROC lpfn, HINSTANCE hmod, DWORD dwThreadId) {
  return SetHook(idHook, lpfn, hmod, dwThreadId, false);
}

// The handle is ignored, since the position comes from the chain running on this thread. Outside a
// hook call there is no chain and the result is 0.
LRESULT CallNextHookEx(HHOOK /*hhk*/, int nCode, WPARAM wParam, LPARAM lParam) {
  Chain* chain = t_chain;
  if (!chain) return 0;
  return CallAt(*chain, chain->index + 1, nCode, wParam, lParam);
}

BOOL UnhookWindowsHookEx(HHOOK hhk) {
  uint64_t id = reinterpret_cast<uint64_t>(hhk);
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto& local = LocalHooks();
    for (auto it = local.begin(); it != local.end(); ++it) {
      if (it->id == id) {
        local.erase(it);
        return TRUE;
      }
    }
  }
  // Not a local hook, so it may be a global one. The scope above has already released g_mutex, so
  // the two locks are not held together.
  if (id != 0) {
    zv::named::FolderLock lock;
    std::error_code ec;
    if (stdfs::remove(HookFolder() / IdName(id), ec)) return TRUE;
  }
  SetLastError(ERROR_INVALID_HOOK_HANDLE);
  return FALSE;
}

namespace zv::hooks {

int BroadcastPower(WPARAM event, LPARAM data) {
  std::vector<Hook> hooks = GlobalHooks(WH_CALLWNDPROC);
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::vector<Hook> local;
    for (const Hook& h : LocalHooks())
      if (h.kind == WH_CALLWNDPROC) local.push_back(h);
    std::sort(local.begin(), local.end(), [](const Hook& a, const Hook& b) { return a.order > b.order; });
    // Local hooks go before the global ones, whatever their age.
    hooks.insert(hooks.begin(), local.begin(), local.end());
  }
  Chain chain;
  std::vector<HMODULE> loaded;
  for (const Hook& h : hooks) {
    if (h.localProc) {
      chain.procs.push_back(h.localProc);
      continue;
    }
    // As the system does: the hooking module is loaded into this process.
    HMODULE m = LoadLibraryW(zv::fs::ToWindowsPath(h.module).c_str());
    uint64_t base = LoadBase(m);
    // A module that cannot be loaded is left out, and the rest of the chain still runs.
    if (!m || base == 0) continue;
    loaded.push_back(m);
    chain.procs.push_back(reinterpret_cast<HOOKPROC>(base + h.offset));
  }
  CWPSTRUCT message{};
  message.lParam = data;
  message.wParam = event;
  message.message = WM_POWERBROADCAST;
  // Saved and restored because a hook may itself start another chain on this thread.
  Chain* saved = t_chain;
  t_chain = &chain;
  CallAt(chain, 0, HC_ACTION, 0, reinterpret_cast<LPARAM>(&message));
  t_chain = saved;
  // Must follow CallAt, as the procedures lie in these modules.
  for (HMODULE m : loaded) FreeLibrary(m);
  // The process's own top-level windows hear of it too.
  std::vector<HWND> windows;
  std::vector<bool> own;
  {
    zv::wm::State& st = zv::wm::S();
    // The lock covers just the copying of handles; messages go out after it is released, since
    // window procedures may call back into the window code.
    std::lock_guard<std::mutex> lock(st.mu);
    const DWORD self = GetCurrentThreadId();
    for (HWND w : st.topLevel) {
      zv::wm::Window* win = zv::wm::LiveLocked(w);
      if (!win) continue;
      windows.push_back(w);
      own.push_back(win->thread == self);
    }
  }
  for (size_t i = 0; i < windows.size(); ++i) {
    // Windows of this thread are called directly. For those of other threads the notify form does
    // not wait, so a busy thread cannot hold up the broadcast.
    if (own[i])
      SendMessageW(windows[i], WM_POWERBROADCAST, event, data);
    else
      SendNotifyMessageW(windows[i], WM_POWERBROADCAST, event, data);
  }
  return static_cast<int>(chain.reached);
}

// Counting also removes the files of ended processes, through GlobalHooks.
size_t GlobalHookCount() { return GlobalHooks(WH_CALLWNDPROC).size(); }

}  // namespace zv::hooks

namespace zv::wm {

// Looks at hooks for any thread, so it can be true while CallCbtHooks finds none for the calling
// thread and returns 0.
bool HaveCbtHooks() {
  std::lock_guard<std::mutex> lock(g_mutex);
  for (const Hook& h : LocalHooks())
    if (h.kind == WH_CBT) return true;
  return false;
}

LRESULT CallCbtHooks(int code, WPARAM wParam, LPARAM lParam) {
  Chain chain;
  chain.kind = WH_CBT;
  // Keeps the Unicode record so that CallAt can hand it to each hook, even after an ANSI hook
  // passed its own record on.
  if (code == HCBT_CREATEWND) chain.cbtCreate = lParam;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::vector<Hook> local;
    const DWORD self = GetCurrentThreadId();
    for (const Hook& h : LocalHooks())
      if (h.kind == WH_CBT && (h.thread == 0 || h.thread == self)) local.push_back(h);
    if (local.empty()) return 0;
    std::sort(local.begin(), local.end(), [](const Hook& a, const Hook& b) { return a.order > b.order; });
    for (const Hook& h : local) {
      // Both lists grow together, so an index names the same hook in each.
      chain.procs.push_back(h.localProc);
      chain.ansi.push_back(!h.unicode);
    }
  }
  Chain* saved = t_chain;
  t_chain = &chain;
  LRESULT r = CallAt(chain, 0, code, wParam, lParam);
  t_chain = saved;
  return r;
}

}  // namespace zv::wm
