// What the print-policy step and the directory policies share: the Vqpm
// policy bits of pdMain, the setup changes a forced policy makes, and the
// mail-program test of the Outlook limit.
#pragma once

#include <string>
#include <string_view>

#include "framework/printer_setup.h"
#include "platform/loader.h"
#include "platform/strings.h"
#include "platform/types.h"

namespace zv::ui::policy {

// Vqpm policy bits (pdMain +1816).
constexpr DWORD kRestrictPrint = 0x1;
constexpr DWORD kForceMono = 0x2;
constexpr DWORD kForcePrintSize = 0x4;
constexpr DWORD kForceNup = 0x8;
constexpr DWORD kForceQuickPrint = 0x10;
constexpr DWORD kForceLeanPrint = 0x20;
constexpr DWORD kForceDuplex = 0x40;
constexpr DWORD kOutlook = 0x80;

// Setup record.
constexpr DWORD kAdminLeanPrintLock = 0x40000;  // sAdminFlags.dwFlags
constexpr DWORD kLockWordLeanPrint = 0x40;      // sAdminFlags3.dwFlags
constexpr DWORD kAdminDefaultTabMask = 0x300;   // sAdminFlags.dwFlags: the default tab option
constexpr DWORD kAdminDefaultTabQuickPrint = 0x200;

// A forced lean print lifts the setup's lean-print locks.
inline void UnlockLeanPrint(PRINTER_SETUP* pSetup) {
  pSetup->sAdminFlags.dwFlags &= ~kAdminLeanPrintLock;
  pSetup->sAdminFlags3.dwFlags &= ~kLockWordLeanPrint;
}

// A forced quick print makes it the default tab.
inline void DefaultTabQuickPrint(PRINTER_SETUP* pSetup) {
  pSetup->sAdminFlags.dwFlags = (pSetup->sAdminFlags.dwFlags & ~kAdminDefaultTabMask) | kAdminDefaultTabQuickPrint;
}

// Whether this process is a mail program (the Outlook limit applies).
inline bool InMailProgram() {
  WCHAR szPath[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, szPath, MAX_PATH);
  szPath[MAX_PATH - 1] = 0;
  const std::u16string path = zv::ToLower(std::u16string_view(szPath));
  return path.find(u"outlook.exe") != std::u16string::npos || path.find(u"msimn.exe") != std::u16string::npos;
}

}  // namespace zv::ui::policy
