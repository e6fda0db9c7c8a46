// A driver's configuration file for the spooler's tests: each entry point
// writes one line of what it was handed (read back with ZvTestCfgTakeLog);
// the DEVMODEs it makes are small ones of its own (dmSize 220,
// dmDriverExtra 16, driver version 0x0300) so that the tests can tell them.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/devmode.h"
#include "platform/errors.h"
#include "platform/identity.h"
#include "platform/loader.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/winddiui.h"

namespace {

std::string g_log;
bool g_refuseJobs = false;
bool g_failConvert = false;
constexpr WORD kExtra = 16;
constexpr WORD kVersion = 0x0300;
constexpr LONG kSize = sizeof(DEVMODEW) + kExtra;

std::string Name(LPCWSTR s) { return s ? zv::Utf16ToUtf8(s) : std::string("<null>"); }

void Line(const std::string& s) { g_log += s + "\n"; }

// Whether the spooler answers the printer's level 2 with a DEVMODE while a
// call of this library runs. The printer's queue is read too, as drivers
// do: a spooler that called the library with its job lock held would stop
// here.
std::string DevModeSeenInCall(LPWSTR printer) {
  HANDLE h = nullptr;
  if (!OpenPrinterW(printer, &h, nullptr)) return "no printer";
  DWORD jobsNeeded = 0, jobs = 0;
  EnumJobsW(h, 0, 100, 2, nullptr, 0, &jobsNeeded, &jobs);
  DWORD cb = 0;
  GetPrinterW(h, 2, nullptr, 0, &cb);
  std::string seen = "none";
  if (cb) {
    std::string buf(cb, '\0');
    if (GetPrinterW(h, 2, reinterpret_cast<LPBYTE>(buf.data()), cb, &cb))
      seen = reinterpret_cast<const PRINTER_INFO_2W*>(buf.data())->pDevMode ? "devmode" : "none";
  }
  ClosePrinter(h);
  return seen;
}

}  // namespace

ZV_EXPORT BOOL DrvConvertDevMode(LPWSTR pPrinterName, DEVMODEW* pIn, DEVMODEW* pOut, LONG* pcb, DWORD fMode) {
  if (!pcb) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!pOut || *pcb < kSize) {
    Line("convert " + std::to_string(fMode) + " size " + std::to_string(*pcb));
    *pcb = kSize;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  if (fMode == CDM_DRIVER_DEFAULT) {
    Line("default " + Name(pPrinterName) + " seen " + DevModeSeenInCall(pPrinterName));
    std::memset(pOut, 0, kSize);
    pOut->dmSpecVersion = 0x401;
    pOut->dmDriverVersion = kVersion;
    pOut->dmSize = sizeof(DEVMODEW);
    pOut->dmDriverExtra = kExtra;
    pOut->dmFields = DM_COPIES;
    pOut->dmCopies = 1;
    std::memcpy(reinterpret_cast<BYTE*>(pOut) + sizeof(DEVMODEW), "ZvTestCfg", 9);
    return TRUE;
  }
  if (fMode == CDM_CONVERT) {
    Line("convert in " + std::to_string(pIn ? pIn->dmSize : 0) + "+" + std::to_string(pIn ? pIn->dmDriverExtra : 0) +
         " out " + std::to_string(pOut->dmSize) + "+" + std::to_string(pOut->dmDriverExtra));
    if (g_failConvert) {
      SetLastError(ERROR_INVALID_DATA);
      return FALSE;
    }
    if (pIn) pOut->dmCopies = pIn->dmCopies;
    return TRUE;
  }
  return TRUE;
}

ZV_EXPORT BOOL DevQueryPrintEx(PDEVQUERYPRINT_INFO pInfo) {
  Line("query copies " + std::to_string(pInfo && pInfo->pDevMode ? pInfo->pDevMode->dmCopies : -1));
  if (!g_refuseJobs) return TRUE;
  if (pInfo && pInfo->pszErrorStr && pInfo->cchErrorStr > 5) std::memcpy(pInfo->pszErrorStr, u"held", 10);
  return FALSE;
}

ZV_EXPORT BOOL DrvPrinterEvent(LPWSTR pPrinterName, INT event, DWORD, LPARAM lParam) {
  // A token in lParam: the user it stands for, as the thread sees it while
  // it acts for the token.
  std::string as;
  if (lParam) {
    if (!SetThreadToken(nullptr, reinterpret_cast<HANDLE>(lParam))) {
      as = " as <no token>";
    } else {
      as = " as " + zv::Utf16ToUtf8(zv::identity::ImpersonatedUserName());
      RevertToSelf();
    }
  }
  Line("printer event " + std::to_string(event) + " " + Name(pPrinterName) + as);
  return TRUE;
}

ZV_EXPORT BOOL DrvDriverEvent(DWORD event, DWORD level, LPBYTE pInfo, LPARAM) {
  const auto* info = reinterpret_cast<const DRIVER_INFO_3W*>(pInfo);
  Line("driver event " + std::to_string(event) + " level " + std::to_string(level) + " " +
       (info ? Name(info->pName) : std::string("<none>")));
  return TRUE;
}

ZV_EXPORT BOOL DrvUpgradePrinter(DWORD level, LPBYTE pInfo) {
  const auto* info = reinterpret_cast<const DRIVER_UPGRADE_INFO_1*>(pInfo);
  Line("upgrade level " + std::to_string(level) + " " + (info ? Name(info->pPrinterName) : std::string("<none>")));
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

// The lines written since the last call.
ZV_EXPORT void ZvTestCfgTakeLog(char* out, size_t cb) {
  std::snprintf(out, cb, "%s", g_log.c_str());
  g_log.clear();
}
ZV_EXPORT void ZvTestCfgSet(bool refuseJobs, bool failConvert) {
  g_refuseJobs = refuseJobs;
  g_failConvert = failConvert;
}
