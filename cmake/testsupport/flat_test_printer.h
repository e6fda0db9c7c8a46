// A printer that a settings object can be opened on, made without the
// driver's install: a wide DEVMODE with an empty main private block as its
// default and, when asked, a zeroed printer setup record ("Setup", 6936
// bytes). For the flat-interface tests and the settings benchmark.
#pragma once

#include <cstring>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/private_block.h"
#include "platform/devmode.h"
#include "platform/spooler.h"

namespace zvtest {

// The record of the flat interface's accounting code list (3115): the
// count, then per entry the code (9 wide characters) and at +18 its name, in
// entries of 96 bytes.
inline std::vector<BYTE> CodeListRecord(std::initializer_list<std::pair<std::u16string_view, std::u16string_view>> codes) {
  constexpr size_t kEntry = 96;
  std::vector<BYTE> record(4 + kEntry * codes.size(), 0);
  const DWORD count = static_cast<DWORD>(codes.size());
  std::memcpy(record.data(), &count, 4);
  size_t at = 4;
  for (const auto& [code, name] : codes) {
    std::memcpy(record.data() + at, code.data(), 2 * code.size());
    std::memcpy(record.data() + at + 18, name.data(), 2 * name.size());
    at += kEntry;
  }
  return record;
}

// A wide DEVMODE of the current layout, portrait on the given paper, whose
// private area holds an empty main private block; no field is marked.
inline std::vector<BYTE> MainDevMode(SHORT paperSize = DMPAPER_A4) {
  std::vector<BYTE> bytes(kDevModeWSize, 0);
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(bytes.data());
  pDevMode->dmSize = kDevModeWPublicSize;
  pDevMode->dmDriverExtra = kPrivateAreaSize;
  pDevMode->dmPaperSize = paperSize;
  pDevMode->dmOrientation = DMORIENT_PORTRAIT;
  PrivateBlockHeader main{kPrivateBlockSignature, kBlockIdMain, 0, kPrivateBlockVersion, 0, kMainBlockSize};
  std::memcpy(bytes.data() + kDevModeWPublicSize, &main, sizeof(main));
  return bytes;
}

// The same on A4 with paper size, orientation and one copy marked.
inline std::vector<BYTE> BareDevMode() {
  std::vector<BYTE> bytes = MainDevMode(DMPAPER_A4);
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(bytes.data());
  pDevMode->dmFields = DM_PAPERSIZE | DM_ORIENTATION | DM_COPIES;
  pDevMode->dmCopies = 1;
  return bytes;
}

// Adds the printer with that driver and port and stores its default DEVMODE
// and, with `withSetup`, its setup record.
inline bool AddBarePrinter(const char16_t* name, const char16_t* driver, const char16_t* port, bool withSetup) {
  if (!zv::spooler::AddPrinter(name, driver, port)) return false;
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(name, &h, &defaults)) return false;
  std::vector<BYTE> devmode = BareDevMode();
  PRINTER_INFO_8W info{reinterpret_cast<DEVMODEW*>(devmode.data())};
  bool ok = SetPrinterW(h, 8, reinterpret_cast<BYTE*>(&info), 0);
  if (withSetup) {
    std::vector<BYTE> setup(6936, 0);
    const DWORD size = 6936;
    std::memcpy(setup.data(), &size, 4);
    ok = ok && SetPrinterDataW(h, u"Setup", REG_BINARY, setup.data(), size) == ERROR_SUCCESS;
  }
  ClosePrinter(h);
  return ok;
}

}  // namespace zvtest
