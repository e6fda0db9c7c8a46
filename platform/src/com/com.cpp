// COM runtime: apartments, the class registry, GUID strings, task memory.
#include "platform/com.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "com_internal.h"
#include "platform/settings.h"

namespace {

// Orders keys by their raw bytes. The order itself means nothing, but it is consistent, and a
// GUID's 16 bytes hold no padding that could make equal values differ.
struct GuidLess {
  bool operator()(const GUID& a, const GUID& b) const { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }
};

// A class is served by its factory when that is set and by the create function otherwise.
// StoreClass replaces the whole entry, so a new registration never mixes with the old one.
struct ClassEntry {
  zv::com::CreateFunction create;
  IClassFactory* factory = nullptr;  // one reference held
};

struct Registry {
  std::mutex mu;
  std::map<GUID, ClassEntry, GuidLess> classes;
  std::map<std::u16string, CLSID> progIds;  // keys folded to ASCII lower case
};

// Never destroyed: objects may be created from other static destructors.
Registry& Reg() {
  static Registry* r = new Registry;
  return *r;
}

std::once_flag g_builtinsOnce;
thread_local bool t_registeringBuiltins = false;

// The built-in classes register through the public functions, which come
// back here: the registering thread passes, others wait for it.
void EnsureBuiltins() {
  // Without this test the nested call would wait on a once flag that its own thread is still
  // running, and never return.
  if (t_registeringBuiltins) return;
  std::call_once(g_builtinsOnce, [] {
    t_registeringBuiltins = true;
    zv::com::detail::RegisterPlatformClasses();
    t_registeringBuiltins = false;
  });
}

std::u16string FoldAscii(std::u16string_view s) {
  std::u16string out(s);
  for (auto& c : out)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return out;
}

// On success the caller owns one reference to the factory, if there is one, and must release it.
// Working on a copy lets the caller run class code after the lock is gone.
bool FindClass(REFCLSID clsid, ClassEntry* out) {
  EnsureBuiltins();
  Registry& r = Reg();
  std::lock_guard<std::mutex> lock(r.mu);
  auto it = r.classes.find(clsid);
  if (it == r.classes.end()) return false;
  *out = it->second;
  // Taken under the lock, so that UnregisterClass on another thread cannot drop the last reference
  // between the copy and this call.
  if (out->factory) out->factory->AddRef();
  return true;
}

// Takes over the reference that entry.factory carries; the caller must have added it.
void StoreClass(REFCLSID clsid, ClassEntry entry) {
  Registry& r = Reg();
  IClassFactory* old = nullptr;
  {
    std::lock_guard<std::mutex> lock(r.mu);
    auto& slot = r.classes[clsid];
    old = slot.factory;
    slot = std::move(entry);
  }
  // Released outside the lock because a last Release runs the factory's own code, and coming back
  // into the registry from there would deadlock on the non-recursive mutex.
  if (old) old->Release();
}

// Apartment state of a thread; the multithreaded apartment is shared by the
// process, so a thread that never initialised may still use it.
struct ThreadCom {
  // Successful initialisations still to be balanced; sta has meaning only while this is above
  // zero.
  int count = 0;
  bool sta = false;
};
thread_local ThreadCom t_com;
std::atomic<int> g_mtaThreads{0};

bool CanCreate() { return t_com.count > 0 || g_mtaThreads.load() > 0; }

// A class factory over a registered create function.
class FunctionFactory final : public IClassFactory {
 public:
  explicit FunctionFactory(zv::com::CreateFunction fn) : fn_(std::move(fn)) {}
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
      *ppv = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ZV_COM_REFCOUNT_METHODS
  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    return fn_(outer, riid, ppv);
  }
  HRESULT LockServer(BOOL) override { return S_OK; }

 private:
  ~FunctionFactory() = default;
  // Starts at one for the creator, a reference CoGetClassObject gives up after its QueryInterface.
  std::atomic<ULONG> refs_{1};
  zv::com::CreateFunction fn_;
};

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Reads `digits` hex digits at s[pos].
bool ReadHex(LPCOLESTR s, size_t pos, int digits, uint64_t* out) {
  uint64_t v = 0;
  for (int i = 0; i < digits; ++i) {
    int h = HexValue(s[pos + i]);
    if (h < 0) return false;
    // Reading "1A" gives 1, then 1 * 16 + 10 = 26.
    v = (v << 4) | static_cast<uint64_t>(h);
  }
  *out = v;
  return true;
}

// On failure *g may be half written, so the callers parse into a local and copy it out only on
// success.
bool ParseGuid(LPCOLESTR s, GUID* g) {
  if (!s) return false;
  // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}: 38 characters exactly.
  for (int i = 0; i < 38; ++i)
    if (s[i] == 0) return false;
  // Reading s[38] stays within the string, since the loop above met no terminator in the 38
  // characters before it.
  if (s[38] != 0 || s[0] != u'{' || s[37] != u'}' || s[9] != u'-' || s[14] != u'-' || s[19] != u'-' ||
      s[24] != u'-')
    return false;
  uint64_t v = 0;
  if (!ReadHex(s, 1, 8, &v)) return false;
  g->Data1 = static_cast<DWORD>(v);
  if (!ReadHex(s, 10, 4, &v)) return false;
  g->Data2 = static_cast<WORD>(v);
  if (!ReadHex(s, 15, 4, &v)) return false;
  g->Data3 = static_cast<WORD>(v);
  // Offsets of the last eight bytes: two pairs before the dash at 24, six after it.
  static const size_t kBytePos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (int i = 0; i < 8; ++i) {
    if (!ReadHex(s, kBytePos[i], 2, &v)) return false;
    g->Data4[i] = static_cast<BYTE>(v);
  }
  return true;
}

}  // namespace

HRESULT CoInitialize(LPVOID pvReserved) { return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED); }

HRESULT CoInitializeEx(LPVOID, DWORD dwCoInit) {
  // Test switch: COM cannot be set up in this process.
  if (std::optional<std::string> fault = zv::settings::Get("ComInitFault"); fault && *fault == "1") return E_FAIL;
  // The multithreaded mode has the value zero and cannot be tested for, so a missing apartment bit
  // stands for it.
  bool sta = (dwCoInit & COINIT_APARTMENTTHREADED) != 0;
  if (t_com.count == 0) {
    t_com.count = 1;
    t_com.sta = sta;
    if (!sta) ++g_mtaThreads;
    return S_OK;
  }
  // A refused call is not counted and must not be matched by CoUninitialize; one that returns
  // S_FALSE must be.
  if (t_com.sta != sta) return RPC_E_CHANGED_MODE;
  ++t_com.count;
  return S_FALSE;
}

void CoUninitialize() {
  if (t_com.count == 0) return;
  // After two initialisations the first call takes the count from 2 to 1 and leaves g_mtaThreads
  // alone. The second reaches 0 and, on a multithreaded thread, gives up its share of the
  // process-wide apartment.
  if (--t_com.count == 0 && !t_com.sta) --g_mtaThreads;
}

HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!CanCreate()) return CO_E_NOTINITIALIZED;
  // One in-process bit is enough; a request for other server kinds alone is answered as if the
  // class were not registered.
  if ((dwClsContext & CLSCTX_INPROC) == 0) return REGDB_E_CLASSNOTREG;
  ClassEntry entry;
  if (!FindClass(rclsid, &entry)) return REGDB_E_CLASSNOTREG;
  HRESULT hr;
  if (entry.factory) {
    hr = entry.factory->CreateInstance(pUnkOuter, riid, ppv);
    entry.factory->Release();
  } else {
    hr = entry.create(pUnkOuter, riid, ppv);
  }
  // The create function or factory may have written the pointer before it failed.
  if (FAILED(hr)) *ppv = nullptr;
  return hr;
}

HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID, REFIID riid, LPVOID* ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!CanCreate()) return CO_E_NOTINITIALIZED;
  if ((dwClsContext & CLSCTX_INPROC) == 0) return REGDB_E_CLASSNOTREG;
  ClassEntry entry;
  if (!FindClass(rclsid, &entry)) return REGDB_E_CLASSNOTREG;
  // Both branches leave exactly one reference in hand, the one from FindClass or the new object's
  // own, so the single Release below fits either.
  IClassFactory* factory = entry.factory ? entry.factory : new FunctionFactory(std::move(entry.create));
  HRESULT hr = factory->QueryInterface(riid, ppv);
  factory->Release();
  return hr;
}

HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid) {
  if (!lpszProgID || !lpclsid) return E_INVALIDARG;
  EnsureBuiltins();
  Registry& r = Reg();
  std::lock_guard<std::mutex> lock(r.mu);
  auto it = r.progIds.find(FoldAscii(lpszProgID));
  if (it == r.progIds.end()) {
    *lpclsid = GUID_NULL;
    return CO_E_CLASSSTRING;
  }
  *lpclsid = it->second;
  return S_OK;
}

HRESULT CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid) {
  if (!pclsid) return E_INVALIDARG;
  if (!lpsz || lpsz[0] == 0) {
    *pclsid = GUID_NULL;
    return S_OK;
  }
  GUID g;
  // A malformed string leaves *pclsid untouched, while an empty one sets it to GUID_NULL.
  if (!ParseGuid(lpsz, &g)) return CO_E_CLASSSTRING;
  *pclsid = g;
  return S_OK;
}

HRESULT IIDFromString(LPCOLESTR lpsz, LPIID lpiid) {
  if (!lpiid) return E_INVALIDARG;
  GUID g;
  // A null or empty string fails here, unlike in CLSIDFromString.
  if (!ParseGuid(lpsz, &g)) return E_INVALIDARG;
  *lpiid = g;
  return S_OK;
}

int StringFromGUID2(REFGUID g, LPOLESTR lpsz, int cchMax) {
  // 38 characters and the terminator; the returned length counts the terminator too.
  if (!lpsz || cchMax < 39) return 0;
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  for (int i = 0; i < 39; ++i) lpsz[i] = static_cast<OLECHAR>(buf[i]);
  return 39;
}

// A request for zero bytes still yields a block of its own, so null means failure only.
LPVOID CoTaskMemAlloc(SIZE_T cb) { return std::malloc(cb ? cb : 1); }

LPVOID CoTaskMemRealloc(LPVOID pv, SIZE_T cb) {
  if (!pv) return CoTaskMemAlloc(cb);
  if (cb == 0) {
    std::free(pv);
    return nullptr;
  }
  // If this fails it returns null and the old block stays valid and owned by the caller.
  return std::realloc(pv, cb);
}

void CoTaskMemFree(LPVOID pv) { std::free(pv); }

namespace zv::com {

void RegisterClass(REFCLSID clsid, CreateFunction create) {
  // Built-ins go in first, so that a caller's registration for the same class replaces the
  // built-in one and not the other way round.
  EnsureBuiltins();
  ClassEntry e;
  e.create = std::move(create);
  StoreClass(clsid, std::move(e));
}

void RegisterClass(REFCLSID clsid, IClassFactory* factory) {
  EnsureBuiltins();
  if (!factory) {
    UnregisterClass(clsid);
    return;
  }
  // The registry's own reference; the caller keeps the one it came with.
  factory->AddRef();
  ClassEntry e;
  e.factory = factory;
  StoreClass(clsid, std::move(e));
}

void UnregisterClass(REFCLSID clsid) {
  EnsureBuiltins();
  Registry& r = Reg();
  IClassFactory* old = nullptr;
  {
    std::lock_guard<std::mutex> lock(r.mu);
    auto it = r.classes.find(clsid);
    if (it == r.classes.end()) return;
    old = it->second.factory;
    // A built-in class removed here stays away until someone registers it again, as the once flag
    // is spent.
    r.classes.erase(it);
  }
  if (old) old->Release();
}

void RegisterProgID(std::u16string_view progId, REFCLSID clsid) {
  Registry& r = Reg();
  std::lock_guard<std::mutex> lock(r.mu);
  r.progIds[FoldAscii(progId)] = clsid;
}

}  // namespace zv::com
