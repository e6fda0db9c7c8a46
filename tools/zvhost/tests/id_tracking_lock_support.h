// Settings locked with an ID-tracking password, for the unlock tests: lock
// bits set in the second flag word (+16) of the printer's "Setup" value,
// "IDTPassword" written in its stored form and, where asked, the setup
// record's copy of it (+1324).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/password_cipher.h"
#include "framework/printer_setup.h"
#include "platform/spooler.h"
#include "platform/strings.h"

namespace hosttest {

// True when a "Setup" value was there to lock (the caller asserts).
inline bool LockWithIdTrackingPassword(const char* pszPrinter, const char* pszPassword, DWORD dwSetupBits,
                                       bool bSetupCopy = false) {
  const std::u16string name = zv::Utf8ToUtf16(pszPrinter);
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &h, &all)) return false;
  std::vector<BYTE> setup(8192);
  DWORD type = 0, cb = 0;
  bool bLocked =
      GetPrinterDataW(h, const_cast<LPWSTR>(u"Setup"), &type, setup.data(), static_cast<DWORD>(setup.size()), &cb) ==
          ERROR_SUCCESS &&
      cb >= sizeof(PRINTER_SETUP);
  if (bLocked) {
    setup.resize(cb);
    PRINTER_SETUP record{};
    std::memcpy(&record, setup.data(), sizeof(record));
    record.sAdminFlags.dwFlags |= dwSetupBits;
    if (bSetupCopy && !WriteStoredPassword(record.abGuiLockPassword, sizeof(record.abGuiLockPassword), pszPassword))
      bLocked = false;
    std::memcpy(setup.data(), &record, sizeof(record));
    BYTE stored[32] = {};
    bLocked = bLocked &&
              SetPrinterDataW(h, const_cast<LPWSTR>(u"Setup"), type, setup.data(), static_cast<DWORD>(setup.size())) ==
                  ERROR_SUCCESS &&
              WriteStoredPassword(stored, 32, pszPassword) &&
              SetPrinterDataW(h, const_cast<LPWSTR>(u"IDTPassword"), REG_SZ, stored, 32) == ERROR_SUCCESS;
  }
  ClosePrinter(h);
  return bLocked;
}

// The security page's lock (setup bit 18).
inline bool LockSecurityPage(const char* pszPrinter, const char* pszPassword) {
  return LockWithIdTrackingPassword(pszPrinter, pszPassword, 1u << 18);
}
}  // namespace hosttest
