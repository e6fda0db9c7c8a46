// Printers in the store, printer handles and the printer data calls.
#include <pthread.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/spooler.h"
#include "platform/strings.h"
#include "store.h"

namespace {

using zv::store::KeyId;
using zv::store::Root;

constexpr std::u16string_view kDataKey = u"PrinterDriverData";
constexpr size_t kMaxPrinterName = 220;
constexpr size_t kMaxValueName = 16383;

// What an open handle stands for. Calls hold it by shared_ptr, so a ClosePrinter on another thread
// does not free it under them.
struct PrinterHandle {
  std::u16string name;  // as stored
  std::u16string path;  // of the printer key, under HKEY_LOCAL_MACHINE
  // Atomic because threads using the same handle may each look the key up again and store the
  // result.
  std::atomic<KeyId> dataKey{0};  // 0 until known
  ACCESS_MASK access = 0;         // kept for the access checks of the full spooler
};
using PrinterPtr = std::shared_ptr<PrinterHandle>;

// A rule that makes data calls fail with ERROR_ACCESS_DENIED. With forWrite it blocks writes
// alone; without it, reads and writes.
struct Denial {
  std::u16string printer;  // folded
  bool forWrite;
};

std::mutex g_mu;  // guards the handle table and the denial list
std::unordered_map<uintptr_t, PrinterPtr> g_printers;
// Printer handles are never multiples of 4, so they cannot be mistaken for
// kernel object handles.
uintptr_t g_nextHandle = 0x10002;
std::vector<Denial> g_denials;
// Lets Denied return without taking g_mu while no denial is set.
std::atomic<bool> g_anyDenial{false};

// Holding g_mu across fork makes sure that no other thread owns it at that moment. The child has
// just the forking thread, so a lock held by another would never be released there.
void LockForFork() { g_mu.lock(); }
void UnlockAfterFork() { g_mu.unlock(); }
std::once_flag g_forkOnce;
void EnsureForkSafety() {
  // The arguments are the steps before the fork, after it in the parent and after it in the child.
  // Registering twice would run LockForFork twice and deadlock on the second lock, hence
  // call_once.
  std::call_once(g_forkOnce, [] { pthread_atfork(LockForFork, UnlockAfterFork, UnlockAfterFork); });
}

// A null string becomes an empty view, which UsableName then refuses.
std::u16string_view View(LPCWSTR s) { return s ? std::u16string_view(s) : std::u16string_view(); }

std::u16string PrinterPath(std::u16string_view name) {
  return zv::store::JoinPath(zv::spooler::kPrintersKey, name);
}

// A name that can be a single registry key name.
bool UsableName(std::u16string_view name) {
  // A backslash would make PrinterPath point to a key below another one instead of a printer.
  return !name.empty() && name.size() <= kMaxPrinterName && name.find(u'\\') == std::u16string_view::npos;
}

// Returns a counted reference, so g_mu need not be held while the printer is used.
PrinterPtr Lookup(HANDLE h) {
  std::lock_guard lock(g_mu);
  auto it = g_printers.find(reinterpret_cast<uintptr_t>(h));
  return it == g_printers.end() ? nullptr : it->second;
}

bool Denied(const PrinterHandle& p, bool write) {
  if (!g_anyDenial.load(std::memory_order_acquire)) return false;
  // The name is folded before the lock is taken, which keeps that work outside g_mu.
  std::u16string folded = zv::store::FoldCase(p.name);
  std::lock_guard lock(g_mu);
  for (const Denial& d : g_denials)
    if (d.printer == folded && (write || !d.forWrite)) return true;
  return false;
}

// Looks the data key up again after it went away (or was never found). With
// create, a printer whose data key was removed gets an empty one.
// ERROR_INVALID_HANDLE when the printer itself is gone.
LONG Reattach(PrinterHandle& p, bool create, KeyId* id) {
  std::u16string dataPath = zv::store::JoinPath(p.path, kDataKey);
  LONG rc = zv::store::Write([&](zv::store::Writer& w) {
    KeyId printerKey;
    LONG found = w.FindKey(Root::Machine, p.path, &printerKey);
    // Without this check the create case would bring back part of a deleted printer by making its
    // data key again.
    if (found != ERROR_SUCCESS) return found == ERROR_FILE_NOT_FOUND ? static_cast<LONG>(ERROR_INVALID_HANDLE) : found;
    // Without create, a missing data key comes back as ERROR_FILE_NOT_FOUND, the same code the
    // callers handle for a missing value.
    return create ? w.CreateKey(Root::Machine, dataPath, id, nullptr) : w.FindKey(Root::Machine, dataPath, id);
  });
  if (rc == ERROR_SUCCESS) p.dataKey.store(*id);
  return rc;
}

// Runs op on the printer's data key, following the key if it was replaced.
template <class Op>
LONG OnDataKey(PrinterHandle& p, bool create, Op op) {
  // Id 0 is treated like a deleted key, so a first lookup and a replaced key both go through
  // Reattach.
  KeyId id = p.dataKey.load();
  LONG rc = id ? op(id) : ERROR_KEY_DELETED;
  if (rc != ERROR_KEY_DELETED) return rc;
  rc = Reattach(p, create, &id);
  // op can run twice, so it must be repeatable. There is one retry; a key deleted again in between
  // is reported to the caller.
  return rc == ERROR_SUCCESS ? op(id) : rc;
}

bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// Keeps null apart from an empty string, so the shared code can refuse a null name but accept an
// empty one.
std::optional<std::u16string> WideArg(LPCSTR s) {
  if (!s) return std::nullopt;
  return zv::store::AnsiToWide(s);
}
// Points into the optional, so callers keep that in a local variable until the call is over.
LPCWSTR Ptr(const std::optional<std::u16string>& s) { return s ? s->c_str() : nullptr; }

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// Common part of both OpenPrinter calls. The output handle is null on every failure after the
// first check, and a handle enters the table as the last step, when its printer is complete.
BOOL OpenImpl(LPCWSTR pPrinterName, HANDLE* phPrinter, ACCESS_MASK access) {
  if (!phPrinter) return Fail(ERROR_INVALID_PARAMETER);
  *phPrinter = nullptr;
  std::u16string_view name = View(pPrinterName);
  if (!UsableName(name)) return Fail(ERROR_INVALID_PRINTER_NAME);
  auto p = std::make_shared<PrinterHandle>();
  p->path = PrinterPath(name);
  KeyId printerKey;
  LONG rc = zv::store::FindKey(Root::Machine, p->path, &printerKey);
  if (rc != ERROR_SUCCESS) return Fail(rc == ERROR_FILE_NOT_FOUND ? ERROR_INVALID_PRINTER_NAME : rc);
  // The printer's own spelling of its name.
  p->name = std::u16string(name);
  zv::store::ValuePtr stored;
  if (zv::store::GetValue(printerKey, u"Name", &stored) == ERROR_SUCCESS && stored->type == REG_SZ) {
    // The length comes from the stored bytes, which need not end in a NUL. The resize below cuts
    // at the first NUL, so the terminator does not become part of the name.
    std::u16string text(stored->data.size() / 2, u'\0');
    if (!text.empty()) std::memcpy(text.data(), stored->data.data(), text.size() * 2);
    text.resize(std::u16string_view(text.c_str()).size());
    // The stored spelling is used when it differs from the requested name in case alone. Opening
    // "laser" when "Laser" is stored gives "Laser"; an unrelated stored text is ignored.
    if (zv::store::FoldCase(text) == zv::store::FoldCase(name)) p->name = text;
  }
  KeyId dataKey = 0;
  // A printer without a data key still opens. dataKey stays 0 and OnDataKey looks for the key on
  // first use.
  if (zv::store::FindKey(Root::Machine, zv::store::JoinPath(p->path, kDataKey), &dataKey) == ERROR_SUCCESS)
    p->dataKey.store(dataKey);
  p->access = access;
  EnsureForkSafety();
  std::lock_guard lock(g_mu);
  uintptr_t v = g_nextHandle;
  // A step of 4 keeps the remainder at 2: 0x10002, 0x10006, 0x1000A.
  g_nextHandle += 4;
  g_printers.emplace(v, std::move(p));
  *phPrinter = reinterpret_cast<HANDLE>(v);
  return TRUE;
}

// Reads one value for both character sets. The result is the error code itself; the last error is
// not set here.
DWORD GetImpl(HANDLE hPrinter, LPCWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize, LPDWORD pcbNeeded,
              bool ansi) {
  if (!pcbNeeded) return ERROR_INVALID_PARAMETER;
  PrinterPtr p = Lookup(hPrinter);
  if (!p) return ERROR_INVALID_HANDLE;
  if (!pValueName) return ERROR_INVALID_PARAMETER;
  if (Denied(*p, false)) return ERROR_ACCESS_DENIED;
  zv::store::ValuePtr v;
  LONG rc = OnDataKey(*p, false, [&](KeyId id) { return zv::store::GetValue(id, pValueName, &v); });
  // Covers a missing value as well as a missing data key.
  if (rc == ERROR_FILE_NOT_FOUND) *pcbNeeded = 0;
  if (rc != ERROR_SUCCESS) return static_cast<DWORD>(rc);
  const BYTE* src = v->data.data();
  size_t size = v->data.size();
  std::string converted;
  // Sizes are those of the converted text. "Tray 1" with its NUL is 14 bytes in the store, but 7
  // in a single-byte code page.
  if (ansi && IsStringType(v->type)) {
    std::u16string wide(size / 2, u'\0');
    if (!wide.empty()) std::memcpy(wide.data(), src, wide.size() * 2);
    converted = zv::store::WideToAnsi(wide);
    src = reinterpret_cast<const BYTE*>(converted.data());
    size = converted.size();
  }
  if (pType) *pType = v->type;
  *pcbNeeded = static_cast<DWORD>(size);
  // Type and needed size are already set, so a call with no buffer learns both. An empty value
  // succeeds even with a null pData.
  if (size > nSize || (size && !pData)) return ERROR_MORE_DATA;
  if (size) std::memcpy(pData, src, size);
  return ERROR_SUCCESS;
}

DWORD SetImpl(HANDLE hPrinter, LPCWSTR pValueName, DWORD type, const BYTE* pData, DWORD cbData) {
  PrinterPtr p = Lookup(hPrinter);
  if (!p) return ERROR_INVALID_HANDLE;
  if (!pValueName || (!pData && cbData) || View(pValueName).size() > kMaxValueName) return ERROR_INVALID_PARAMETER;
  if (Denied(*p, true)) return ERROR_ACCESS_DENIED;
  // Passing create lets a write restore a data key that was removed while its printer still
  // exists.
  return static_cast<DWORD>(
      OnDataKey(*p, true, [&](KeyId id) { return zv::store::SetValue(id, pValueName, type, pData, cbData); }));
}

DWORD DeleteImpl(HANDLE hPrinter, LPCWSTR pValueName) {
  PrinterPtr p = Lookup(hPrinter);
  if (!p) return ERROR_INVALID_HANDLE;
  if (!pValueName) return ERROR_INVALID_PARAMETER;
  if (Denied(*p, true)) return ERROR_ACCESS_DENIED;
  // Runs without create, so deleting from a printer that has no data key does not make one.
  return static_cast<DWORD>(
      OnDataKey(*p, false, [&](KeyId id) { return zv::store::DeleteValue(id, pValueName); }));
}

}  // namespace

// ---------------------------------------------------------------------------

BOOL OpenPrinterW(LPCWSTR pPrinterName, HANDLE* phPrinter, LPPRINTER_DEFAULTSW pDefault) {
  // Without defaults the handle gets PRINTER_ACCESS_USE.
  return OpenImpl(pPrinterName, phPrinter, pDefault ? pDefault->DesiredAccess : PRINTER_ACCESS_USE);
}

BOOL OpenPrinterA(LPCSTR pPrinterName, HANDLE* phPrinter, LPPRINTER_DEFAULTSA pDefault) {
  auto name = WideArg(pPrinterName);
  return OpenImpl(Ptr(name), phPrinter, pDefault ? pDefault->DesiredAccess : PRINTER_ACCESS_USE);
}

// Drops the table's reference. A call already running on another thread keeps its own and finishes
// normally.
BOOL ClosePrinter(HANDLE hPrinter) {
  std::lock_guard lock(g_mu);
  if (!g_printers.erase(reinterpret_cast<uintptr_t>(hPrinter))) return Fail(ERROR_INVALID_HANDLE);
  return TRUE;
}

DWORD GetPrinterDataW(HANDLE hPrinter, LPCWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                      LPDWORD pcbNeeded) {
  return GetImpl(hPrinter, pValueName, pType, pData, nSize, pcbNeeded, false);
}

DWORD GetPrinterDataA(HANDLE hPrinter, LPCSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                      LPDWORD pcbNeeded) {
  auto name = WideArg(pValueName);
  return GetImpl(hPrinter, Ptr(name), pType, pData, nSize, pcbNeeded, true);
}

DWORD SetPrinterDataW(HANDLE hPrinter, LPCWSTR pValueName, DWORD Type, const BYTE* pData, DWORD cbData) {
  return SetImpl(hPrinter, pValueName, Type, pData, cbData);
}

DWORD SetPrinterDataA(HANDLE hPrinter, LPCSTR pValueName, DWORD Type, const BYTE* pData, DWORD cbData) {
  // Checked here as well as in SetImpl, because the conversion below would read from the null
  // pointer first.
  if (!pData && cbData) return ERROR_INVALID_PARAMETER;
  auto name = WideArg(pValueName);
  // Binary and number values are passed on byte for byte; just the string types are converted.
  if (!IsStringType(Type)) return SetImpl(hPrinter, Ptr(name), Type, pData, cbData);
  std::u16string wide = zv::store::AnsiToWide(std::string_view(reinterpret_cast<const char*>(pData), cbData));
  // The length is that of the wide text in bytes: seven single-byte characters become 14.
  return SetImpl(hPrinter, Ptr(name), Type, reinterpret_cast<const BYTE*>(wide.data()),
                 static_cast<DWORD>(wide.size() * sizeof(char16_t)));
}

DWORD DeletePrinterDataW(HANDLE hPrinter, LPCWSTR pValueName) { return DeleteImpl(hPrinter, pValueName); }

DWORD DeletePrinterDataA(HANDLE hPrinter, LPCSTR pValueName) {
  auto name = WideArg(pValueName);
  return DeleteImpl(hPrinter, Ptr(name));
}

DWORD EnumPrinterDataW(HANDLE hPrinter, DWORD dwIndex, LPWSTR pValueName, DWORD cbValueName, LPDWORD pcbValueName,
                       LPDWORD pType, LPBYTE pData, DWORD cbData, LPDWORD pcbData) {
  if (!pcbValueName || !pcbData) return ERROR_INVALID_PARAMETER;
  PrinterPtr p = Lookup(hPrinter);
  if (!p) return ERROR_INVALID_HANDLE;
  if (Denied(*p, false)) return ERROR_ACCESS_DENIED;
  zv::store::ValuePtr v;
  zv::store::KeyInfo info;
  // With both sizes zero the caller asks for the longest name and the largest data among all
  // values, enough to allocate once for a whole enumeration.
  bool sizeQuery = cbValueName == 0 && cbData == 0;
  LONG rc = OnDataKey(*p, false, [&](KeyId id) {
    // The value is fetched even for a size query, so an index with no value gives an error instead
    // of sizes.
    LONG r = zv::store::EnumValue(id, dwIndex, &v);
    if (r == ERROR_SUCCESS && sizeQuery) r = zv::store::QueryKeyInfo(id, &info);
    return r;
  });
  if (rc == ERROR_FILE_NOT_FOUND) return ERROR_NO_MORE_ITEMS;  // the data key is gone: no values
  if (rc != ERROR_SUCCESS) return static_cast<DWORD>(rc);
  if (sizeQuery) {
    *pcbValueName = (info.maxValueNameLen + 1) * sizeof(WCHAR);
    *pcbData = info.maxValueLen;
    return ERROR_MORE_DATA;
  }
  // In bytes with the terminator: "Tray" takes (4 + 1) * 2 = 10.
  DWORD nameBytes = static_cast<DWORD>((v->name.size() + 1) * sizeof(WCHAR));
  DWORD dataBytes = static_cast<DWORD>(v->data.size());
  *pcbValueName = nameBytes;
  *pcbData = dataBytes;
  if (pType) *pType = v->type;
  // Both sizes have been reported by now, and nothing is copied unless name and data both fit.
  if (cbValueName < nameBytes || !pValueName || cbData < dataBytes || (dataBytes && !pData)) return ERROR_MORE_DATA;
  std::memcpy(pValueName, v->name.c_str(), nameBytes);
  if (dataBytes) std::memcpy(pData, v->data.data(), dataBytes);
  return ERROR_SUCCESS;
}

// ---------------------------------------------------------------------------

namespace zv::spooler {

bool AddPrinter(std::u16string_view name, std::u16string_view driverName, std::u16string_view portName) {
  // Comma and exclamation mark are refused just for new printers; opening and deleting apply
  // UsableName alone.
  if (!UsableName(name) || name.find_first_of(u",!") != std::u16string_view::npos) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return false;
  }
  std::u16string path = PrinterPath(name);
  // The existence check and the creation share one write, so no other writer can add the same
  // printer between them.
  LONG rc = zv::store::Write([&](zv::store::Writer& w) {
    KeyId key;
    LONG r = w.FindKey(Root::Machine, path, &key);
    if (r == ERROR_SUCCESS) return static_cast<LONG>(ERROR_PRINTER_ALREADY_EXISTS);
    if (r != ERROR_FILE_NOT_FOUND) return r;
    r = w.CreateKey(Root::Machine, path, &key, nullptr);
    for (auto [valueName, text] : {std::pair{u"Name", name}, std::pair{u"Printer Driver", driverName},
                                   std::pair{u"Port", portName}}) {
      std::u16string sz(text);  // stored with its terminating NUL
      // After a failure the remaining values are skipped and the first error is kept.
      if (r == ERROR_SUCCESS) r = w.SetValue(key, valueName, REG_SZ, sz.c_str(), (sz.size() + 1) * sizeof(char16_t));
    }
    KeyId data;
    // A new printer gets an empty data key, so its first handle normally finds one at once.
    if (r == ERROR_SUCCESS) r = w.CreateKey(Root::Machine, zv::store::JoinPath(path, kDataKey), &data, nullptr);
    return r;
  });
  if (rc != ERROR_SUCCESS) {
    SetLastError(static_cast<DWORD>(rc));
    return false;
  }
  return true;
}

bool AddPrinter(std::string_view nameUtf8, std::string_view driverNameUtf8, std::string_view portNameUtf8) {
  return AddPrinter(zv::Utf8ToUtf16(nameUtf8), zv::Utf8ToUtf16(driverNameUtf8), zv::Utf8ToUtf16(portNameUtf8));
}

bool DeletePrinter(std::u16string_view name) {
  if (!UsableName(name)) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return false;
  }
  // Open handles are not touched. Reattach turns their later data calls into ERROR_INVALID_HANDLE
  // once it finds the printer key missing.
  LONG rc = zv::store::DeleteKey(Root::Machine, PrinterPath(name), true);
  if (rc != ERROR_SUCCESS) {
    SetLastError(rc == ERROR_FILE_NOT_FOUND ? ERROR_INVALID_PRINTER_NAME : static_cast<DWORD>(rc));
    return false;
  }
  return true;
}

bool DeletePrinter(std::string_view nameUtf8) { return DeletePrinter(zv::Utf8ToUtf16(nameUtf8)); }

// Returns the names of the printer keys, not their Name values. A missing parent key gives an
// empty list, and the loop ends at the first error.
std::vector<std::u16string> ListPrinters() {
  std::vector<std::u16string> names;
  KeyId printers;
  if (zv::store::FindKey(Root::Machine, kPrintersKey, &printers) != ERROR_SUCCESS) return names;
  std::u16string name;
  for (DWORD i = 0; zv::store::EnumSubKey(printers, i, &name, nullptr) == ERROR_SUCCESS; ++i) names.push_back(name);
  return names;
}

// Works on handles already open too, since Denied is asked on each data call. Rules add up, and
// the printer need not exist yet.
void DenyPrinterData(std::u16string_view printerName, bool forWrite) {
  EnsureForkSafety();
  std::lock_guard lock(g_mu);
  g_denials.push_back({zv::store::FoldCase(printerName), forWrite});
  // Set after the rule is in the list; the release pairs with the acquire in Denied.
  g_anyDenial.store(true, std::memory_order_release);
}

void DenyPrinterData(std::string_view printerNameUtf8, bool forWrite) {
  DenyPrinterData(zv::Utf8ToUtf16(printerNameUtf8), forWrite);
}

// Drops the rules of every printer at once; there is no removal by name.
void ClearDenials() {
  std::lock_guard lock(g_mu);
  g_denials.clear();
  g_anyDenial.store(false, std::memory_order_release);
}

}  // namespace zv::spooler
