// What the profile-store fuzz targets share: a DEVMODE of the driver's layout
// with pdMain and a few module blocks, and the printer the store works on.
#pragma once

#include <cstring>
#include <vector>

#include "framework/private_block.h"
#include "platform/devmode.h"
#include "platform/spooler.h"

namespace zv::fuzz {

// pdMain, a watermark block, two plug-in blocks of one id and size with
// sub-ids 1 and 2, and a poster block.
inline std::vector<BYTE> ProfileFuzzDevMode() {
  struct B {
    WORD id, sub;
    DWORD size;
  };
  const B blocks[] = {{kBlockIdMain, 0, kMainBlockSize},
                      {kBlockIdWatermark, 0, kWatermarkBlockSize},
                      {kBlockIdPlugIn, 1, 64},
                      {kBlockIdPlugIn, 2, 64},
                      {kBlockIdPoster, 0, kPosterBlockSize}};
  DWORD cbExtra = 0;
  for (const auto& b : blocks) cbExtra += b.size;
  std::vector<BYTE> bytes(kDevModeWPublicSize + cbExtra, 0);
  auto* pDm = reinterpret_cast<DEVMODEW*>(bytes.data());
  pDm->dmSpecVersion = 0x401;
  pDm->dmSize = kDevModeWPublicSize;
  pDm->dmDriverExtra = static_cast<WORD>(cbExtra);
  pDm->dmOrientation = 1;
  std::memcpy(pDm->dmFormName, u"Letter", sizeof(u"Letter"));
  BYTE* p = bytes.data() + kDevModeWPublicSize;
  for (const auto& b : blocks) {
    PrivateBlockHeader h{kPrivateBlockSignature, b.id, b.sub, kPrivateBlockVersion, 0, b.size};
    std::memcpy(p, &h, sizeof(h));
    p += b.size;
  }
  return bytes;
}

// A printer on a fresh driver, emptied of the profile store's values: it is
// deleted and added again. True when it is there.
inline bool FreshProfilePrinter(const char16_t* driver, const char16_t* printer) {
  static bool bDriver = false;
  zv::spooler::SetAdministrator(true);
  if (!bDriver) bDriver = zv::spooler::AddPrinterDriver(driver, u"VQUC84RE.DLL", u"ZV.XML", u"VQUU84RE.DLL", {});
  if (!bDriver) return false;
  zv::spooler::DeletePrinter(std::u16string_view(printer));
  if (!zv::spooler::AddPrinter(printer, driver, u"LPT1:")) return false;
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW d{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(printer, &h, &d)) return false;
  const std::vector<BYTE> dm = ProfileFuzzDevMode();
  const bool bOk = SetPrinterDataA(h, "ZVP_0000_Default DevMode", REG_BINARY, dm.data(),
                                   static_cast<DWORD>(dm.size())) == ERROR_SUCCESS;
  ClosePrinter(h);
  return bOk;
}

}  // namespace zv::fuzz
