// Reading and writing the 32-bit slots of a caller's record (no alignment is
// assumed), and the refusals the printer-wide list setters share.
#pragma once

#include <cstdlib>
#include <cstring>

#include "framework/settings/driver_control.h"

namespace zv::settings {

inline DWORD RecordDword(const void* pRecord, size_t offset) {
  DWORD v;
  std::memcpy(&v, static_cast<const BYTE*>(pRecord) + offset, sizeof(v));
  return v;
}

inline void PutRecordDword(void* pRecord, size_t offset, DWORD v) {
  std::memcpy(static_cast<BYTE*>(pRecord) + offset, &v, sizeof(v));
}

// A change to a printer-wide list: no printer handle 5, no record 4, a caller
// who may not change the printer's shared data 17, administrator lock 101.
inline bool MayChangePrinterList(CDriverControl& dc, LPCSTR pszCall, const void* pRecord) {
  if (!dc.GetPrinterHandle()) return dc.SetLastError(pszCall, DCERR_NOT_READY), false;
  if (!pRecord) return dc.SetLastError(pszCall, DCERR_ARGUMENT), false;
  if (dc.UseUserRegistry()) return dc.SetLastError(pszCall, DCERR_USER_ONLY), false;
  if (dc.IsAdminSettingsLocked()) return dc.SetLastError(pszCall, DCERR_ADMIN_LOCKED), false;
  return true;
}

// A printer-data DWORD as the object sees it (queued changes first). False
// when the value is absent or, with bWhole, not exactly four bytes (a shorter
// value otherwise reads as its bytes, zero-extended).
inline bool ReadCachedDword(CDriverControl& dc, LPCSTR pszName, DWORD* pdwValue, DWORD* pdwType = nullptr,
                            bool bWhole = false) {
  DWORD dwType = 0, cb = 0;
  BYTE* p = dc.LoadRegDataMemCached(dc.GetPrinterHandle(), pszName, &dwType, &cb);
  if (pdwValue) *pdwValue = 0;
  if (!p) return false;
  const bool bOk = !bWhole || cb == sizeof(DWORD);
  DWORD v = 0;
  if (bOk) std::memcpy(&v, p, cb < sizeof(v) ? cb : sizeof(v));
  std::free(p);
  if (pdwValue) *pdwValue = v;
  if (pdwType) *pdwType = dwType;
  return bOk;
}

}  // namespace zv::settings
