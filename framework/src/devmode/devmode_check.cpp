// The bounds check of a DEVMODE that enters the driver from outside.
#include "framework/devmode_check.h"

#include <cstring>

bool IsDevModeWithinBuffer(const void* pDevMode, size_t cbReceived, DevModeCharSet charSet, DWORD* pcbDevMode) {
  if (!pDevMode) return false;
  const bool bWide = charSet == DevModeCharSet::kWide;
  const size_t offSize = bWide ? offsetof(DEVMODEW, dmSize) : offsetof(DEVMODEA, dmSize);
  const size_t offExtra = bWide ? offsetof(DEVMODEW, dmDriverExtra) : offsetof(DEVMODEA, dmDriverExtra);
  const WORD wMinPublic = bWide ? kDevModeWMinPublicSize : kDevModeAMinPublicSize;
  if (cbReceived < wMinPublic) return false;

  const auto* pBytes = static_cast<const BYTE*>(pDevMode);
  WORD wSize = 0;
  WORD wExtra = 0;
  std::memcpy(&wSize, pBytes + offSize, sizeof(wSize));
  std::memcpy(&wExtra, pBytes + offExtra, sizeof(wExtra));
  if (wSize < wMinPublic) return false;

  const ULONGLONG cbDevMode = static_cast<ULONGLONG>(wSize) + static_cast<ULONGLONG>(wExtra);
  if (cbDevMode > static_cast<ULONGLONG>(cbReceived)) return false;
  if (pcbDevMode) *pcbDevMode = static_cast<DWORD>(cbDevMode);
  return true;
}
