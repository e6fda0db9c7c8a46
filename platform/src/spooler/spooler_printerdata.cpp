// The printer data calls: values under the printer's PrinterDriverData key
// and, for the Ex forms, under other keys of the printer.

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/strings.h"
#include "spooler_internal.h"
#include "fork_guard.h"

namespace {

using zv::spooler::detail::CanAdminister;
using zv::spooler::detail::kDataKey;
using zv::spooler::detail::LookupPrinter;
using zv::spooler::detail::PrinterHandle;
using zv::spooler::detail::PrinterPtr;
using zv::store::KeyId;
using zv::store::Root;

// Counted in UTF-16 units without the terminator. SetImpl refuses a longer name: 16383 units pass,
// 16384 give ERROR_INVALID_PARAMETER.
constexpr size_t kMaxValueName = 16383;

// With forWrite false the entry blocks reads and writes alike; with forWrite true it blocks writes
// and leaves reads working.
struct Denial {
  std::u16string printer;  // folded
  bool forWrite;
};

std::mutex g_mu;  // guards the denial list
std::vector<Denial> g_denials;
// True while g_denials has entries. It is stored with g_mu held, and lets Denied skip both the
// folding and the lock when nothing is denied.
std::atomic<bool> g_anyDenial{false};

// g_mu is held across the fork, so the child cannot inherit it locked by a thread that does not
// exist there, or a list caught halfway through a change.
void LockForFork() { g_mu.lock(); }
void UnlockAfterFork() { g_mu.unlock(); }
std::once_flag g_forkOnce;
void EnsureForkSafety() {
  std::call_once(g_forkOnce, [] {
    zv::fork_guard::Register(zv::fork_guard::kSpoolerPrinterData, {LockForFork, UnlockAfterFork, UnlockAfterFork});
  });
}

// Building a string_view from a null pointer is undefined, so null becomes an empty view here.
std::u16string_view View(LPCWSTR s) { return s ? std::u16string_view(s) : std::u16string_view(); }

// write tells what the caller wants to do. An entry with forWrite true gives false for a read and
// true for a write; one with forWrite false gives true for both.
bool Denied(const PrinterHandle& p, bool write) {
  if (!g_anyDenial.load(std::memory_order_acquire)) return false;
  // The entries were folded when they were added, so the handle's name needs the same folding
  // before the plain comparison below.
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
  // The printer's key is looked up first, in the same store write that may create the data key.
  // Without that check, a write through an old handle could bring back part of a deleted printer.
  LONG rc = zv::store::Write([&](zv::store::Writer& w) {
    KeyId printerKey;
    LONG found = w.FindKey(Root::Machine, p.path, &printerKey);
    // A missing printer gets its own code here, because ERROR_FILE_NOT_FOUND has to keep meaning
    // that only the data key is missing.
    if (found != ERROR_SUCCESS) return found == ERROR_FILE_NOT_FOUND ? static_cast<LONG>(ERROR_INVALID_HANDLE) : found;
    return create ? w.CreateKey(Root::Machine, dataPath, id, nullptr) : w.FindKey(Root::Machine, dataPath, id);
  });
  // The id is kept in the handle, so later calls reach the new key without another lookup.
  if (rc == ERROR_SUCCESS) p.dataKey.store(*id);
  return rc;
}

// Runs op on the printer's data key, following the key if it was replaced.
template <class Op>
LONG OnDataKey(PrinterHandle& p, bool create, Op op) {
  // An id of 0 means no data key has been found for this handle yet. It is treated like a deleted
  // key, so both cases go through Reattach.
  KeyId id = p.dataKey.load();
  LONG rc = id ? op(id) : ERROR_KEY_DELETED;
  if (rc != ERROR_KEY_DELETED) return rc;
  rc = Reattach(p, create, &id);
  // op may run twice in one call, so it must bear being repeated. There is one retry: if the key
  // vanishes again, ERROR_KEY_DELETED goes back to the caller.
  return rc == ERROR_SUCCESS ? op(id) : rc;
}

// A key of the printer for the Ex calls, as a path below the printer's key;
// empty for the data key (also when keyName is null).
// ERROR_INVALID_PARAMETER for an empty or malformed name.
LONG KeyPath(LPCWSTR keyName, std::u16string* sub) {
  sub->clear();
  if (!keyName) return ERROR_SUCCESS;
  LONG rc = zv::store::NormalizePath(keyName, sub);
  if (rc != ERROR_SUCCESS) return rc;
  // An empty sub stands for the data key, so a name that normalizes to nothing must be refused or
  // it would silently reach that key.
  if (sub->empty()) return ERROR_INVALID_PARAMETER;
  // The data key given by name, in any case, becomes the empty path too. It then takes the
  // OnDataKey route with its cached id and reattachment, the same as a null keyName.
  if (zv::store::FoldCase(*sub) == zv::store::FoldCase(kDataKey)) sub->clear();
  return ERROR_SUCCESS;
}

// Runs op on the key `sub` below the printer's key (created when asked), or
// on the data key when sub is empty.
template <class Op>
LONG OnKey(PrinterHandle& p, const std::u16string& sub, bool create, Op op) {
  // Only the data key's id is cached in the handle; other keys are looked up by path on each call.
  if (sub.empty()) return OnDataKey(p, create, op);
  std::u16string path = zv::store::JoinPath(p.path, sub);
  KeyId id = 0;
  LONG rc;
  if (create) {
    rc = zv::store::Write([&](zv::store::Writer& w) {
      KeyId printerKey;
      // As in Reattach, the printer must still exist before anything is created below it.
      LONG found = w.FindKey(Root::Machine, p.path, &printerKey);
      if (found != ERROR_SUCCESS)
        return found == ERROR_FILE_NOT_FOUND ? static_cast<LONG>(ERROR_INVALID_HANDLE) : found;
      return w.CreateKey(Root::Machine, path, &id, nullptr);
    });
  } else {
    rc = zv::store::FindKey(Root::Machine, path, &id);
  }
  if (rc != ERROR_SUCCESS) return rc;
  rc = op(id);
  // The key was removed between the lookup and op. To the caller that is the same as a key that
  // was never there.
  return rc == ERROR_KEY_DELETED ? static_cast<LONG>(ERROR_FILE_NOT_FOUND) : rc;
}

// Values of these types hold text, which the ANSI calls convert. Other types pass through byte for
// byte.
bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// A null argument stays distinct from an empty string, so the null checks in the wide code also
// work for ANSI callers.
std::optional<std::u16string> WideArg(LPCSTR s) {
  if (!s) return std::nullopt;
  return zv::store::AnsiToWide(s);
}
// The pointer leads into the optional, which must outlive its use; callers keep it in a local
// variable.
LPCWSTR Ptr(const std::optional<std::u16string>& s) { return s ? s->c_str() : nullptr; }

// Shared by all the Get calls: check the arguments and the denials, fetch the value through OnKey,
// convert text for ANSI callers, then report type and size and copy if it fits.
DWORD GetImpl(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
              LPDWORD pcbNeeded, bool ansi) {
  if (!pcbNeeded) return ERROR_INVALID_PARAMETER;
  PrinterPtr p = LookupPrinter(hPrinter);
  if (!p) return ERROR_INVALID_HANDLE;
  std::u16string sub;
  if (!pValueName || KeyPath(pKeyName, &sub) != ERROR_SUCCESS) return ERROR_INVALID_PARAMETER;
  if (Denied(*p, false)) return ERROR_ACCESS_DENIED;
  zv::store::ValuePtr v;
  LONG rc = OnKey(*p, sub, false, [&](KeyId id) { return zv::store::GetValue(id, pValueName, &v); });
  // A missing value or key reports a needed size of 0. On other failures up to here *pcbNeeded is
  // left as it was.
  if (rc == ERROR_FILE_NOT_FOUND) *pcbNeeded = 0;
  if (rc != ERROR_SUCCESS) return static_cast<DWORD>(rc);
  const BYTE* src = v->data.data();
  size_t size = v->data.size();
  std::string converted;
  if (ansi && IsStringType(v->type)) {
    // The size is halved, so an odd last byte is dropped. A stored "AB" with its terminator is 6
    // bytes, becomes 3 units here and 3 ANSI bytes below, and 3 is the size reported.
    std::u16string wide(size / 2, u'\0');
    if (!wide.empty()) std::memcpy(wide.data(), src, wide.size() * 2);
    converted = zv::store::WideToAnsi(wide);
    src = reinterpret_cast<const BYTE*>(converted.data());
    size = converted.size();
  }
  // Type and size are set before the buffer is checked, so a caller that gets ERROR_MORE_DATA
  // knows what to allocate.
  if (pType) *pType = v->type;
  *pcbNeeded = static_cast<DWORD>(size);
  // Nothing is copied unless all of it fits. An empty value succeeds even with a null pData.
  if (size > nSize || (size && !pData)) return ERROR_MORE_DATA;
  if (size) std::memcpy(pData, src, size);
  return ERROR_SUCCESS;
}

// Checks shared by the calls that change printer data; ERROR_SUCCESS when the
// change may go ahead.
DWORD CheckWrite(const PrinterPtr& p) {
  if (!p) return ERROR_INVALID_HANDLE;
  // Both must agree: the handle has to pass CanAdminister, and no denial of either kind may name
  // the printer.
  if (!CanAdminister(*p) || Denied(*p, true)) return ERROR_ACCESS_DENIED;
  return ERROR_SUCCESS;
}

DWORD SetImpl(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, DWORD type, const BYTE* pData, DWORD cbData) {
  PrinterPtr p = LookupPrinter(hPrinter);
  if (!p) return ERROR_INVALID_HANDLE;
  std::u16string sub;
  // Null pData is accepted together with cbData 0, which stores an empty value.
  if (!pValueName || (!pData && cbData) || View(pValueName).size() > kMaxValueName ||
      KeyPath(pKeyName, &sub) != ERROR_SUCCESS)
    return ERROR_INVALID_PARAMETER;
  if (DWORD rc = CheckWrite(p)) return rc;
  // Passing true creates a missing key on the way, including a data key that was deleted after the
  // handle was opened.
  return static_cast<DWORD>(
      OnKey(*p, sub, true, [&](KeyId id) { return zv::store::SetValue(id, pValueName, type, pData, cbData); }));
}

DWORD SetImplA(HANDLE hPrinter, LPCSTR pKeyName, LPCSTR pValueName, DWORD type, const BYTE* pData, DWORD cbData) {
  // This has to come before the conversion, which would read cbData bytes from a null pointer.
  if (!pData && cbData) return ERROR_INVALID_PARAMETER;
  auto key = WideArg(pKeyName);
  auto name = WideArg(pValueName);
  if (!IsStringType(type)) return SetImpl(hPrinter, Ptr(key), Ptr(name), type, pData, cbData);
  // The length decides, not a terminator: the 3 bytes "AB" plus null become 3 units and are stored
  // as 6 bytes.
  std::u16string wide = zv::store::AnsiToWide(std::string_view(reinterpret_cast<const char*>(pData), cbData));
  return SetImpl(hPrinter, Ptr(key), Ptr(name), type, reinterpret_cast<const BYTE*>(wide.data()),
                 static_cast<DWORD>(wide.size() * sizeof(char16_t)));
}

DWORD DeleteImpl(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName) {
  PrinterPtr p = LookupPrinter(hPrinter);
  if (!p) return ERROR_INVALID_HANDLE;
  std::u16string sub;
  if (!pValueName || KeyPath(pKeyName, &sub) != ERROR_SUCCESS) return ERROR_INVALID_PARAMETER;
  if (DWORD rc = CheckWrite(p)) return rc;
  // Passing false means that deleting from a missing key does not create it first; the caller gets
  // ERROR_FILE_NOT_FOUND.
  return static_cast<DWORD>(OnKey(*p, sub, false, [&](KeyId id) { return zv::store::DeleteValue(id, pValueName); }));
}

}  // namespace

// ---------------------------------------------------------------------------

DWORD GetPrinterDataW(HANDLE hPrinter, LPCWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                      LPDWORD pcbNeeded) {
  DWORD rc = GetImpl(hPrinter, nullptr, pValueName, pType, pData, nSize, pcbNeeded, false);
  if (rc != ERROR_FILE_NOT_FOUND) return rc;
  // GetImpl has dropped its reference, so the handle is looked up again. If another thread closed
  // it meanwhile, the first result stands.
  PrinterPtr p = LookupPrinter(hPrinter);
  return p ? AskLanguageMonitor(*p, pValueName, pType, pData, nSize, pcbNeeded) : rc;
}

DWORD GetPrinterDataA(HANDLE hPrinter, LPCSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                      LPDWORD pcbNeeded) {
  auto name = WideArg(pValueName);
  return GetImpl(hPrinter, nullptr, Ptr(name), pType, pData, nSize, pcbNeeded, true);
}

DWORD SetPrinterDataW(HANDLE hPrinter, LPCWSTR pValueName, DWORD Type, const BYTE* pData, DWORD cbData) {
  return SetImpl(hPrinter, nullptr, pValueName, Type, pData, cbData);
}

DWORD SetPrinterDataA(HANDLE hPrinter, LPCSTR pValueName, DWORD Type, const BYTE* pData, DWORD cbData) {
  return SetImplA(hPrinter, nullptr, pValueName, Type, pData, cbData);
}

DWORD DeletePrinterDataW(HANDLE hPrinter, LPCWSTR pValueName) { return DeleteImpl(hPrinter, nullptr, pValueName); }

DWORD DeletePrinterDataA(HANDLE hPrinter, LPCSTR pValueName) {
  auto name = WideArg(pValueName);
  return DeleteImpl(hPrinter, nullptr, Ptr(name));
}

DWORD EnumPrinterDataW(HANDLE hPrinter, DWORD dwIndex, LPWSTR pValueName, DWORD cbValueName, LPDWORD pcbValueName,
                       LPDWORD pType, LPBYTE pData, DWORD cbData, LPDWORD pcbData) {
  if (!pcbValueName || !pcbData) return ERROR_INVALID_PARAMETER;
  PrinterPtr p = LookupPrinter(hPrinter);
  if (!p) return ERROR_INVALID_HANDLE;
  if (Denied(*p, false)) return ERROR_ACCESS_DENIED;
  zv::store::ValuePtr v;
  zv::store::KeyInfo info;
  // Two zero buffer sizes ask for the largest name and data in the key, so that one allocation
  // serves a whole enumeration.
  bool sizeQuery = cbValueName == 0 && cbData == 0;
  LONG rc = OnDataKey(*p, false, [&](KeyId id) {
    // The entry is fetched even for a size query, so an index with no entry fails in the same way
    // for both kinds of call.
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
  // Sizes are in bytes and include the terminator: the name "Tray" needs (4 + 1) * 2 = 10.
  DWORD nameBytes = static_cast<DWORD>((v->name.size() + 1) * sizeof(WCHAR));
  DWORD dataBytes = static_cast<DWORD>(v->data.size());
  *pcbValueName = nameBytes;
  *pcbData = dataBytes;
  if (pType) *pType = v->type;
  // Both buffers must be large enough before either is written, so a caller never gets a name
  // without its data.
  if (cbValueName < nameBytes || !pValueName || cbData < dataBytes || (dataBytes && !pData)) return ERROR_MORE_DATA;
  std::memcpy(pValueName, v->name.c_str(), nameBytes);
  if (dataBytes) std::memcpy(pData, v->data.data(), dataBytes);
  return ERROR_SUCCESS;
}

DWORD GetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, LPDWORD pType, LPBYTE pData,
                        DWORD nSize, LPDWORD pcbNeeded) {
  // KeyPath would take a null name for the data key, so the Ex calls refuse null themselves.
  if (!pKeyName) return ERROR_INVALID_PARAMETER;
  return GetImpl(hPrinter, pKeyName, pValueName, pType, pData, nSize, pcbNeeded, false);
}

DWORD GetPrinterDataExA(HANDLE hPrinter, LPCSTR pKeyName, LPCSTR pValueName, LPDWORD pType, LPBYTE pData,
                        DWORD nSize, LPDWORD pcbNeeded) {
  if (!pKeyName) return ERROR_INVALID_PARAMETER;
  auto key = WideArg(pKeyName);
  auto name = WideArg(pValueName);
  return GetImpl(hPrinter, Ptr(key), Ptr(name), pType, pData, nSize, pcbNeeded, true);
}

DWORD SetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, DWORD Type, const BYTE* pData,
                        DWORD cbData) {
  if (!pKeyName) return ERROR_INVALID_PARAMETER;
  return SetImpl(hPrinter, pKeyName, pValueName, Type, pData, cbData);
}

DWORD SetPrinterDataExA(HANDLE hPrinter, LPCSTR pKeyName, LPCSTR pValueName, DWORD Type, const BYTE* pData,
                        DWORD cbData) {
  if (!pKeyName) return ERROR_INVALID_PARAMETER;
  return SetImplA(hPrinter, pKeyName, pValueName, Type, pData, cbData);
}

DWORD DeletePrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName) {
  if (!pKeyName) return ERROR_INVALID_PARAMETER;
  return DeleteImpl(hPrinter, pKeyName, pValueName);
}

DWORD DeletePrinterKeyW(HANDLE hPrinter, LPCWSTR pKeyName) {
  PrinterPtr p = LookupPrinter(hPrinter);
  if (!p) return ERROR_INVALID_HANDLE;
  std::u16string sub;
  // Null is refused before KeyPath, where it would select the data key and get that deleted.
  if (!pKeyName || KeyPath(pKeyName, &sub) != ERROR_SUCCESS) return ERROR_INVALID_PARAMETER;
  if (DWORD rc = CheckWrite(p)) return rc;
  // Here sub is empty only if the caller named the data key. Open handles get over its loss: their
  // cached id fails, and the next Set call makes an empty key through Reattach.
  std::u16string path = zv::store::JoinPath(p->path, sub.empty() ? kDataKey : std::u16string_view(sub));
  return static_cast<DWORD>(zv::store::DeleteKey(Root::Machine, path, true));
}

// ---------------------------------------------------------------------------

namespace zv::spooler {

void DenyPrinterData(std::u16string_view printerName, bool forWrite) {
  EnsureForkSafety();
  std::lock_guard lock(g_mu);
  // Adding the same denial twice merely adds a second entry; ClearDenials removes them all
  // together.
  g_denials.push_back({zv::store::FoldCase(printerName), forWrite});
  // Set after the entry is in the list, so a thread that sees true also finds the entry once it
  // has the lock.
  g_anyDenial.store(true, std::memory_order_release);
}

void DenyPrinterData(std::string_view printerNameUtf8, bool forWrite) {
  DenyPrinterData(zv::Utf8ToUtf16(printerNameUtf8), forWrite);
}

void ClearDenials() {
  std::lock_guard lock(g_mu);
  g_denials.clear();
  g_anyDenial.store(false, std::memory_order_release);
}

}  // namespace zv::spooler
