// The base of a bitmap object over bits in memory (no GDI bitmap behind
// it): the operations of a GDI-backed bitmap answer "nothing" (no handle,
// palette, usage or page surface; the setters change nothing and fail).
// The derived object gives its validity, header, colour table, bits and
// stride, its DIB marker and what CopyFormat answers.
#pragma once

#include "framework/drawing_objects_api.h"

class CMemoryBitmapBase : public CApiObjBitmap {
 public:
  HBITMAP GetBitmapHandle() override { return nullptr; }
  HPALETTE GetPalette() override { return nullptr; }
  DWORD GetColorUsage() override { return 0; }
  DWORD GetReserved() override { return 0; }
  void SetColorUsage(DWORD) override {}
  bool SetBits(const void*, DWORD, DWORD) override { return false; }
  bool ResetFormat(LONG, LONG, WORD, WORD) override { return false; }
  bool SelectPaletteInto(HDC) override { return false; }
  HBITMAP SelectInto(HDC) override { return nullptr; }
  bool IsPageSurface() override { return false; }
  bool SetJPEGBits(const void*, DWORD, DWORD) override { return false; }
  bool SetTrueColorFormat() override { return false; }

 protected:
  CMemoryBitmapBase() = default;
};
