// The per-thread printer-data objects of the document events.
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "framework/debug.h"
#include "framework/printer_data.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "ui/document_events.h"
#include "ui/process_state.h"

namespace zv::ui {
namespace {

// Both ways of getting a name cut it to this length, so the lookup and Setup work with the same
// text.
constexpr size_t kMostNameChars = 259;

// The printer's name from printer information level 4; empty without one.
std::u16string NameOfHandle(HANDLE hPrinter) {
  if (!hPrinter) return {};
  DWORD cb = 0;
  // The call without a buffer is expected to fail; it is made for the needed size it leaves in cb.
  GetPrinterW(hPrinter, 4, nullptr, 0, &cb);
  if (cb < sizeof(PRINTER_INFO_4W)) return {};
  std::vector<BYTE> info(cb, 0);
  if (!GetPrinterW(hPrinter, 4, info.data(), cb, &cb)) return {};
  // The name pointer leads into info, so the text is copied out before the buffer goes.
  const LPWSTR pszName = reinterpret_cast<const PRINTER_INFO_4W*>(info.data())->pPrinterName;
  if (!pszName) return {};
  std::u16string name(pszName);
  if (name.size() > kMostNameChars) name.resize(kMostNameChars);
  return name;
}

bool SameName(LPCWSTR pszA, const std::u16string& b) {
  return pszA && zv::ToUpper(std::u16string(pszA)) == zv::ToUpper(b);
}

}  // namespace

// Returns the object for this handle and name from the calling thread's cache, or a new one. The
// cache owns it: the pointer ends when the entry is pushed out or the cache is emptied. Null means
// no cache or no memory.
CPrinterData* GetPrinterClass(HANDLE hPrinter, LPCWSTR pszPrinterName, bool bAccess, bool bPermission) {
  std::u16string name;
  if (pszPrinterName) {
    name = pszPrinterName;
    if (name.size() > kMostNameChars) name.resize(kMostNameChars);
  } else {
    name = NameOfHandle(hPrinter);
  }
  PrinterCache* pCache = GetThreadPrinterCache();
  if (!pCache) return nullptr;
  DebugPrint("VQUU84RE.dll: DrvDocumentEvent(): GetPrinterClass(): pMultiPDArray Size: %d\n",
             static_cast<int>(pCache->size()));
  // Without a handle or a name nothing can be matched, so such a call gets a new object.
  if (hPrinter && !name.empty()) {
    for (size_t i = pCache->size(); i-- > 0;) {
      CPrinterData* pd = (*pCache)[i].get();
      if (pd->GetPrinterHandle() != hPrinter || !SameName(pd->GetPrinterName(), name)) continue;
      // The entry is moved out before the erase, which would otherwise destroy the object; pd
      // stays valid because only its owner moves.
      std::unique_ptr<CPrinterData> entry = std::move((*pCache)[i]);
      pCache->erase(pCache->begin() + static_cast<std::ptrdiff_t>(i));
      pCache->insert(pCache->begin(), std::move(entry));
      // A hit takes over the new permission but not bAccess, which reaches Setup alone.
      pd->SetWritePermissionState(bPermission);
      DebugPrint("GetPrinterClass(): Using a cached printer\n");
      return pd;
    }
  }
  std::unique_ptr<CPrinterData> fresh(new (std::nothrow) CPrinterData);
  if (!fresh) return nullptr;
  CPrinterData* pd = fresh.get();
  // The front is the most recently used place, and the trimming below takes from the back.
  pCache->insert(pCache->begin(), std::move(fresh));
  // The binding's answer is not looked at: an object that could not be
  // bound answers the events' lookups with nothing.
  pd->Setup(hPrinter, name.empty() ? pszPrinterName : name.c_str(), CPrinterData::kPlatformX64, bAccess, bPermission,
            nullptr, false);
  while (pCache->size() > kMostCachedPrinters) pCache->pop_back();
  DebugPrint("GetPrinterClass(): Cached printer not found, creating a new cached printer\n");
  return pd;
}

}  // namespace zv::ui
