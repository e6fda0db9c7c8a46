// The security page locked with an ID-tracking password, for the tests of
// `zvhost properties ... --dialog unlock`: setup bit 18 set in the printer's
// "Setup" value and "IDTPassword" written in its stored form.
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
inline bool LockSecurityPage(const char* pszPrinter, const char* pszPassword) {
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
    record.sAdminFlags.dwFlags |= 1u << 18;
    std::memcpy(setup.data(), &record, sizeof(record));
    BYTE stored[32] = {};
    bLocked = SetPrinterDataW(h, const_cast<LPWSTR>(u"Setup"), type, setup.data(), static_cast<DWORD>(setup.size())) ==
                  ERROR_SUCCESS &&
              WriteStoredPassword(stored, 32, pszPassword) &&
              SetPrinterDataW(h, const_cast<LPWSTR>(u"IDTPassword"), REG_SZ, stored, 32) == ERROR_SUCCESS;
  }
  ClosePrinter(h);
  return bLocked;
}

}  // namespace hosttest
