// The cover rule the page order and the settings share.
#include "framework/byte_fields.h"
#include "framework/printer_data.h"

bool CPrinterData::CoversNeedSecondFace(const PrivateBlockHeader* pMain) {
  if (!pMain || pMain->dwSize < 128) return false;
  if (!(zv::ReadAt<DWORD>(pMain, 116) & 1)) return false;
  const DWORD dwPrinting = zv::ReadAt<DWORD>(pMain, 124);
  constexpr DWORD kFrontOutside = 1u << 2, kFrontInside = 1u << 3, kBackOutside = 1u << 4, kBackInside = 1u << 5;
  if (zv::ReadAt<WORD>(pMain, 68) & 1) return (dwPrinting & (kFrontInside | kBackInside | kFrontOutside)) != 0;
  return (dwPrinting & (kFrontInside | kBackOutside)) != 0;
}
