#include "platform/loader.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "fs_internal.h"
#include "resources_internal.h"
#include "platform/fs.h"
#include "platform/iphlpapi.h"
#include "platform/spooler.h"
#include "platform/settings.h"
#include "platform/strings.h"

namespace zv::loader {
namespace {

namespace stdfs = std::filesystem;

struct Module {
  void* dl = nullptr;       // the dlopen handle; also the HMODULE value
  void* linkMap = nullptr;  // the object's link map (to tell which object a symbol is in)
  stdfs::path host;         // canonical host path
  std::u16string windowsPath;
  int refs = 0;
  bool attached = false;  // DLL_PROCESS_ATTACH answered and no detach yet
  bool threadCalls = true;
  bool pinned = false;
  uint64_t order = 0;
  PFN_DLLMAIN dllMain = nullptr;
};
using ModulePtr = std::shared_ptr<Module>;

// The loader lock. It is held while DllMain runs, as on Windows; it is
// recursive because DllMain may load and free other modules.
struct Loader {
  std::recursive_mutex mutex;
  std::map<void*, ModulePtr> modules;
  uint64_t nextOrder = 1;
  bool exiting = false;
  void* host = nullptr;
  void* hostLinkMap = nullptr;
};

Loader& L() {
  static Loader* loader = new Loader;  // never destroyed: used by the exit handler
  return *loader;
}

thread_local std::string t_lastError;

bool Fail(DWORD error) {
  SetLastError(error);
  return false;
}

void* LinkMapOf(void* handle) {
  link_map* lm = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &lm) != 0) return nullptr;
  return lm;
}

// The link map of the object that holds `address`, or null.
void* LinkMapAt(const void* address) {
  Dl_info info;
  link_map* lm = nullptr;
  if (!dladdr1(address, &info, reinterpret_cast<void**>(&lm), RTLD_DL_LINKMAP)) return nullptr;
  return lm;
}

// Call with the lock held.
void* HostHandle() {
  Loader& l = L();
  if (!l.host) {
    l.host = dlopen(nullptr, RTLD_NOW);
    l.hostLinkMap = l.host ? LinkMapOf(l.host) : nullptr;
  }
  return l.host;
}

// The print spooler's client library "winspool.drv" is part of the platform
// and always loaded: its handle finds the spooler's entry points.
char g_spoolerModule;
HMODULE SpoolerModule() { return reinterpret_cast<HMODULE>(&g_spoolerModule); }

FARPROC SpoolerExport(const char* name) {
  struct Entry {
    const char* name;
    FARPROC proc;
  };
  static const Entry kExports[] = {
      {"XcvDataW", reinterpret_cast<FARPROC>(&XcvDataW)},
      {"OpenPrinterW", reinterpret_cast<FARPROC>(&OpenPrinterW)},
      {"OpenPrinterA", reinterpret_cast<FARPROC>(&OpenPrinterA)},
      {"ClosePrinter", reinterpret_cast<FARPROC>(&ClosePrinter)},
      {"EnumPortsW", reinterpret_cast<FARPROC>(&EnumPortsW)},
      {"EnumPortsA", reinterpret_cast<FARPROC>(&EnumPortsA)},
      {"GetPrinterDataW", reinterpret_cast<FARPROC>(&GetPrinterDataW)},
      {"SetPrinterDataW", reinterpret_cast<FARPROC>(&SetPrinterDataW)},
  };
  for (const Entry& e : kExports)
    if (std::strcmp(e.name, name) == 0) return e.proc;
  return nullptr;
}

// Call with the lock held. Only modules that are loaded (not being unloaded).
ModulePtr Find(HMODULE h) {
  auto it = L().modules.find(static_cast<void*>(h));
  if (it == L().modules.end() || it->second->refs <= 0) return nullptr;
  return it->second;
}

ModulePtr FindByPath(const stdfs::path& host) {
  for (auto& [dl, m] : L().modules)
    if (m->refs > 0 && m->host == host) return m;
  return nullptr;
}

bool IsSep(char16_t c) { return c == u'\\' || c == u'/'; }

bool IsAbsoluteName(std::u16string_view n) {
  if (!n.empty() && n[0] == u'/') return true;
  if (n.size() >= 3 && n[1] == u':' && IsSep(n[2])) return true;
  return n.size() >= 4 && IsSep(n[0]) && IsSep(n[1]) && (n[2] == u'?' || n[2] == u'.') && IsSep(n[3]);
}

// Adds ".dll" to a file name without an extension; a trailing "." means the
// name has no extension and stays as it is.
std::u16string WithExtension(std::u16string name) {
  size_t sep = name.find_last_of(u"\\/");
  std::u16string_view file = sep == std::u16string::npos ? std::u16string_view(name)
                                                         : std::u16string_view(name).substr(sep + 1);
  if (!file.empty() && file.back() == u'.') {
    name.pop_back();
  } else if (file.find(u'.') == std::u16string_view::npos) {
    name += u".dll";
  }
  return name;
}

bool HasFolder(std::u16string_view name) { return name.find_first_of(u"\\/:") != std::u16string_view::npos; }

// The host file a module name stands for (not checked for existence).
DWORD ModuleHostPath(std::u16string_view given, stdfs::path* out) {
  std::u16string name = WithExtension(std::u16string(given));
  if (HasFolder(name)) {
    // Relative names would be taken from the current directory.
    if (!IsAbsoluteName(name)) return ERROR_MOD_NOT_FOUND;
    DWORD rc = zv::fs::Resolve(name, out);
    return rc == ERROR_SUCCESS ? rc : ERROR_MOD_NOT_FOUND;
  }
  ProvideSystemLibraries();
  DWORD rc = zv::fs::Resolve(zv::fs::SystemDirectory() + u"\\" + name, out);
  return rc == ERROR_SUCCESS ? rc : ERROR_MOD_NOT_FOUND;
}

bool IsElf(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  char magic[4] = {};
  in.read(magic, 4);
  return in.gcount() == 4 && std::memcmp(magic, "\x7F" "ELF", 4) == 0;
}

std::u16string FoldedFileName(std::u16string_view path) {
  size_t sep = path.find_last_of(u"\\/");
  return zv::ToUpper(sep == std::u16string_view::npos ? path : path.substr(sep + 1));
}

void DetachAllAtExit() {
  Loader& l = L();
  std::lock_guard<std::recursive_mutex> lock(l.mutex);
  l.exiting = true;
  for (;;) {
    ModulePtr next;
    for (auto& [dl, m] : l.modules)
      if (m->attached && (!next || m->order > next->order)) next = m;
    if (!next) break;
    next->attached = false;
    if (next->dllMain)
      next->dllMain(static_cast<HMODULE>(next->dl), DLL_PROCESS_DETACH, reinterpret_cast<LPVOID>(1));
  }
}

// Runs DLL_PROCESS_ATTACH. Call with the lock held. False when DllMain
// refused (it has then seen DLL_PROCESS_DETACH too).
bool Attach(const ModulePtr& m) {
  if (!m->dllMain) {
    m->attached = true;
    return true;
  }
  if (m->dllMain(static_cast<HMODULE>(m->dl), DLL_PROCESS_ATTACH, nullptr)) {
    m->attached = true;
    return true;
  }
  m->dllMain(static_cast<HMODULE>(m->dl), DLL_PROCESS_DETACH, nullptr);
  return false;
}

// Drops the module from the table and unloads it. Call with the lock held.
void Unload(const ModulePtr& m) {
  Loader& l = L();
  auto it = l.modules.find(m->dl);
  if (it != l.modules.end() && it->second == m) l.modules.erase(it);
  if (!l.exiting) {
    // The resource tables kept for look-ups may be the module's.
    zv::res::ForgetModuleTables();
    dlclose(m->dl);
  }
}

HMODULE Load(std::u16string_view name, DWORD flags) {
  const bool dataOnly = (flags & (LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE |
                                  LOAD_LIBRARY_AS_IMAGE_RESOURCE | DONT_RESOLVE_DLL_REFERENCES)) != 0;
  stdfs::path path;
  DWORD rc = ModuleHostPath(name, &path);
  if (rc != ERROR_SUCCESS) {
    SetLastError(rc);
    return nullptr;
  }
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    t_lastError = "no module file " + path.string();
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  std::error_code ec;
  stdfs::path canonical = stdfs::canonical(path, ec);
  if (ec) canonical = path;

  Loader& l = L();
  std::lock_guard<std::recursive_mutex> lock(l.mutex);
  if (ModulePtr m = FindByPath(canonical)) {
    ++m->refs;
    if (!dataOnly && !m->attached && !l.exiting && !Attach(m)) {
      if (--m->refs == 0) Unload(m);
      SetLastError(ERROR_DLL_INIT_FAILED);
      return nullptr;
    }
    return static_cast<HMODULE>(m->dl);
  }
  if (!IsElf(canonical)) {
    t_lastError = "not a loadable module: " + canonical.string();
    SetLastError(ERROR_BAD_EXE_FORMAT);
    return nullptr;
  }
#ifdef ZV_KEEP_MODULES_MAPPED
  void* dl = dlopen(canonical.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
#else
  void* dl = dlopen(canonical.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
  if (!dl) {
    const char* why = dlerror();
    t_lastError = why ? why : "dlopen failed";
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  if (ModulePtr m = Find(static_cast<HMODULE>(dl))) {
    // The same object reached through another name.
    dlclose(dl);
    ++m->refs;
    if (!dataOnly && !m->attached && !l.exiting && !Attach(m)) {
      if (--m->refs == 0) Unload(m);
      SetLastError(ERROR_DLL_INIT_FAILED);
      return nullptr;
    }
    return static_cast<HMODULE>(m->dl);
  }
  auto m = std::make_shared<Module>();
  m->dl = dl;
  m->linkMap = LinkMapOf(dl);
  m->host = canonical;
  m->windowsPath = zv::fs::ToWindowsPath(canonical);
  m->refs = 1;
  m->order = l.nextOrder++;
  // The entry point is DllMain, or DllEntryPoint in modules that name it so.
  for (const char* name : {"DllMain", "DllEntryPoint"}) {
    if (void* entry = dlsym(dl, name); entry && LinkMapAt(entry) == m->linkMap) {
      m->dllMain = reinterpret_cast<PFN_DLLMAIN>(entry);
      break;
    }
  }
  l.modules[dl] = m;
  // Registered after the module's own static objects, so the exit handler
  // runs (and the module sees its detach) before they are destroyed.
  std::atexit(DetachAllAtExit);
  if (!dataOnly && !Attach(m)) {
    m->refs = 0;
    Unload(m);
    t_lastError = "DllMain refused to attach: " + canonical.string();
    SetLastError(ERROR_DLL_INIT_FAILED);
    return nullptr;
  }
  return static_cast<HMODULE>(dl);
}

HMODULE HandleByName(std::u16string_view given) {
  Loader& l = L();
  std::lock_guard<std::recursive_mutex> lock(l.mutex);
  std::u16string name = WithExtension(std::u16string(given));
  if (HasFolder(name)) {
    stdfs::path path;
    if (ModuleHostPath(name, &path) == ERROR_SUCCESS) {
      std::error_code ec;
      stdfs::path canonical = stdfs::canonical(path, ec);
      if (ModulePtr m = FindByPath(ec ? path : canonical)) return static_cast<HMODULE>(m->dl);
    }
    return nullptr;
  }
  std::u16string folded = zv::ToUpper(name);
  ModulePtr found;
  for (auto& [dl, m] : l.modules)
    if (m->refs > 0 && FoldedFileName(m->windowsPath) == folded && (!found || m->order < found->order)) found = m;
  if (found) return static_cast<HMODULE>(found->dl);
  if (FoldedFileName(HostImagePath()) == folded) return static_cast<HMODULE>(HostHandle());
  if (folded == u"WINSPOOL.DRV") return SpoolerModule();
  return nullptr;
}

template <class Ch>
DWORD CopyCut(const std::basic_string<Ch>& s, Ch* buf, DWORD size) {
  if (size == 0) return Fail(ERROR_INSUFFICIENT_BUFFER);
  if (!buf) return Fail(ERROR_INVALID_PARAMETER);
  if (s.size() < size) {
    std::memcpy(buf, s.data(), s.size() * sizeof(Ch));
    buf[s.size()] = 0;
    return static_cast<DWORD>(s.size());
  }
  std::memcpy(buf, s.data(), (size - 1) * sizeof(Ch));
  buf[size - 1] = 0;
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return size;
}

// The Windows path of a module, or nothing for an unknown module.
std::optional<std::u16string> ModuleFileName(HMODULE h) {
  Loader& l = L();
  std::lock_guard<std::recursive_mutex> lock(l.mutex);
  if (!h || static_cast<void*>(h) == HostHandle()) return HostImagePath();
  // A module being unloaded still knows its name (its DllMain may ask).
  auto it = l.modules.find(static_cast<void*>(h));
  if (it == l.modules.end()) return std::nullopt;
  return it->second->windowsPath;
}

void NotifyThread(DWORD reason) {
  Loader& l = L();
  std::lock_guard<std::recursive_mutex> lock(l.mutex);
  std::vector<ModulePtr> targets;
  for (auto& [dl, m] : l.modules)
    if (m->attached && m->threadCalls && m->dllMain) targets.push_back(m);
  std::sort(targets.begin(), targets.end(), [](const ModulePtr& a, const ModulePtr& b) { return a->order < b->order; });
  for (const ModulePtr& m : targets)
    if (m->attached) m->dllMain(static_cast<HMODULE>(m->dl), reason, nullptr);
}

}  // namespace

std::u16string HostImagePath() {
  std::optional<std::string> v = zv::settings::Get(kHostImageSetting);
  if (v && !v->empty()) return zv::Utf8ToUtf16(*v);
  // The running program, as a program of the system folder: "zvgdi" is
  // C:\Windows\System32\zvgdi.exe.
  static const std::u16string running = [] {
    std::error_code ec;
    std::string name = stdfs::read_symlink("/proc/self/exe", ec).filename().string();
    if (ec || name.empty()) return std::u16string(kDefaultHostImage);
    if (name.size() < 4 || zv::ToUpper(zv::Utf8ToUtf16(name.substr(name.size() - 4))) != u".EXE") name += ".exe";
    return std::u16string(kHostImageFolder) + zv::Utf8ToUtf16(name);
  }();
  return running;
}

std::filesystem::path HostPathOf(HMODULE module) {
  Loader& l = L();
  std::lock_guard<std::recursive_mutex> lock(l.mutex);
  auto it = l.modules.find(static_cast<void*>(module));
  return it == l.modules.end() ? std::filesystem::path() : it->second->host;
}

int RefCount(HMODULE module) {
  Loader& l = L();
  std::lock_guard<std::recursive_mutex> lock(l.mutex);
  ModulePtr m = Find(module);
  return m ? m->refs : 0;
}

std::string LastLoadError() { return t_lastError; }

void NotifyThreadAttach() { NotifyThread(DLL_THREAD_ATTACH); }
void NotifyThreadDetach() { NotifyThread(DLL_THREAD_DETACH); }

}  // namespace zv::loader

namespace zv::process {

std::u16string ForegroundImagePath() {
  std::optional<std::string> v = zv::settings::Get(kForegroundImageSetting);
  if (v && !v->empty()) return zv::Utf8ToUtf16(*v);
  return zv::loader::HostImagePath();
}

}  // namespace zv::process

// ===========================================================================
// Win32 entry points
// ===========================================================================

using namespace zv::loader;

namespace {

constexpr DWORD kKnownLoadFlags =
    DONT_RESOLVE_DLL_REFERENCES | LOAD_LIBRARY_AS_DATAFILE | LOAD_WITH_ALTERED_SEARCH_PATH |
    LOAD_IGNORE_CODE_AUTHZ_LEVEL | LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE |
    LOAD_LIBRARY_REQUIRE_SIGNED_TARGET | LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_APPLICATION_DIR |
    LOAD_LIBRARY_SEARCH_USER_DIRS | LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS |
    LOAD_LIBRARY_SAFE_CURRENT_DIRS;

std::u16string FromAnsi(LPCSTR s) { return zv::MultiByteToU16(CP_ACP, s); }

}  // namespace

HMODULE LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE hFile, DWORD dwFlags) {
  if (!lpLibFileName || !*lpLibFileName || hFile || (dwFlags & ~kKnownLoadFlags)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Load(lpLibFileName, dwFlags);
}

HMODULE LoadLibraryExA(LPCSTR lpLibFileName, HANDLE hFile, DWORD dwFlags) {
  if (!lpLibFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return LoadLibraryExW(FromAnsi(lpLibFileName).c_str(), hFile, dwFlags);
}

HMODULE LoadLibraryW(LPCWSTR lpLibFileName) { return LoadLibraryExW(lpLibFileName, nullptr, 0); }

HMODULE LoadLibraryA(LPCSTR lpLibFileName) { return LoadLibraryExA(lpLibFileName, nullptr, 0); }

BOOL FreeLibrary(HMODULE hLibModule) {
  Loader& l = L();
  std::lock_guard<std::recursive_mutex> lock(l.mutex);
  if (hLibModule && (static_cast<void*>(hLibModule) == HostHandle() || hLibModule == SpoolerModule())) return TRUE;
  ModulePtr m = Find(hLibModule);
  if (!m) return Fail(ERROR_MOD_NOT_FOUND);
  if (m->pinned || --m->refs > 0) return TRUE;
  if (m->attached) {
    m->attached = false;
    if (m->dllMain) m->dllMain(hLibModule, DLL_PROCESS_DETACH, nullptr);
  }
  Unload(m);
  return TRUE;
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
  if ((reinterpret_cast<uintptr_t>(lpProcName) >> 16) == 0) {
    SetLastError(ERROR_PROC_NOT_FOUND);  // ordinals are not supported
    return nullptr;
  }
  if (hModule && hModule == SpoolerModule()) {
    FARPROC proc = SpoolerExport(lpProcName);
    if (!proc) SetLastError(ERROR_PROC_NOT_FOUND);
    return proc;
  }
  Loader& l = L();
  std::lock_guard<std::recursive_mutex> lock(l.mutex);
  void* handle = HostHandle();
  void* linkMap = l.hostLinkMap;
  if (hModule && static_cast<void*>(hModule) != handle) {
    auto it = l.modules.find(static_cast<void*>(hModule));
    if (it == l.modules.end()) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return nullptr;
    }
    handle = it->second->dl;
    linkMap = it->second->linkMap;
  }
  void* sym = handle ? dlsym(handle, lpProcName) : nullptr;
  // dlsym also finds what the module's own libraries export; only the
  // module's own exports count.
  if (!sym || !linkMap || LinkMapAt(sym) != linkMap) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(sym);
}

HMODULE GetModuleHandleW(LPCWSTR lpModuleName) {
  if (!lpModuleName) {
    std::lock_guard<std::recursive_mutex> lock(L().mutex);
    return static_cast<HMODULE>(HostHandle());
  }
  HMODULE h = HandleByName(lpModuleName);
  if (!h) SetLastError(ERROR_MOD_NOT_FOUND);
  return h;
}

HMODULE GetModuleHandleA(LPCSTR lpModuleName) {
  if (!lpModuleName) return GetModuleHandleW(nullptr);
  return GetModuleHandleW(FromAnsi(lpModuleName).c_str());
}

BOOL GetModuleHandleExW(DWORD dwFlags, LPCWSTR lpModuleName, HMODULE* phModule) {
  if (!phModule) return Fail(ERROR_INVALID_PARAMETER);
  *phModule = nullptr;
  if ((dwFlags & GET_MODULE_HANDLE_EX_FLAG_PIN) && (dwFlags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT))
    return Fail(ERROR_INVALID_PARAMETER);
  Loader& l = L();
  std::lock_guard<std::recursive_mutex> lock(l.mutex);
  void* host = HostHandle();
  HMODULE h = nullptr;
  if (dwFlags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) {
    void* lm = LinkMapAt(lpModuleName);
    if (lm && lm == l.hostLinkMap) h = static_cast<HMODULE>(host);
    for (auto& [dl, m] : l.modules)
      if (lm && m->refs > 0 && m->linkMap == lm) h = static_cast<HMODULE>(dl);
  } else {
    h = GetModuleHandleW(lpModuleName);
  }
  if (!h) return Fail(ERROR_MOD_NOT_FOUND);
  if (static_cast<void*>(h) != host) {
    if (ModulePtr m = Find(h)) {
      if (dwFlags & GET_MODULE_HANDLE_EX_FLAG_PIN)
        m->pinned = true;
      else if (!(dwFlags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT))
        ++m->refs;
    }
  }
  *phModule = h;
  return TRUE;
}

DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
  std::optional<std::u16string> name = ModuleFileName(hModule);
  if (!name) return Fail(ERROR_MOD_NOT_FOUND);
  return CopyCut(*name, lpFilename, nSize);
}

DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
  std::optional<std::u16string> name = ModuleFileName(hModule);
  if (!name) return Fail(ERROR_MOD_NOT_FOUND);
  return CopyCut(zv::U16ToMultiByte(CP_ACP, *name), lpFilename, nSize);
}

BOOL DisableThreadLibraryCalls(HMODULE hLibModule) {
  Loader& l = L();
  std::lock_guard<std::recursive_mutex> lock(l.mutex);
  ModulePtr m = Find(hLibModule);
  if (!m) return Fail(ERROR_INVALID_HANDLE);
  m->threadCalls = false;
  return TRUE;
}
