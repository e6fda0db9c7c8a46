// The hooks of the PDEV and surface life cycle.
#define ZV_DEBUG_PREFIX "Jt UMCore: "
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "framework/debug.h"
#include "framework/private_block.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/spooler.h"
#include "render/printer.h"

namespace {

constexpr int kSetupRetries = 10;
constexpr DWORD kSetupRetryDelayMs = 1000;

// The printer name as 8-bit text for the trace: each character's low byte.
std::string NarrowName(LPCWSTR psz) {
  std::string s;
  for (; psz && *psz; ++psz) s.push_back(static_cast<char>(*psz & 0xFF));
  return s;
}

DWORD QuerySetupSize(HANDLE hPrinter) {
  DWORD dwType = 0;
  DWORD cbNeeded = 0;
  GetPrinterDataW(hPrinter, kPrinterSetupValueNameW, &dwType, nullptr, 0, &cbNeeded);
  return cbNeeded;
}

}  // namespace

DHPDEV CNtKernel::DrvEnablePDEV(DEVMODEW* pdm, LPWSTR pwszLogAddress, ULONG cPat, HSURF* phsurfPatterns,
                                ULONG cjCaps, ULONG* pdevcaps, ULONG cjDevInfo, DEVINFO* pdi, HDEV hdev,
                                LPWSTR /*pwszDeviceName*/, HANDLE hDriver) {
  ZV_TRACE_SCOPE("CNtKernel::DrvEnablePDEV()", ": Printer Name = %s", NarrowName(pwszLogAddress).c_str());

  DWORD dwUnload = 0;
  DWORD dwType = 0;
  DWORD cbNeeded = 0;
  GetPrinterDataW(hDriver, u"UnLoad", &dwType, reinterpret_cast<LPBYTE>(&dwUnload), sizeof(dwUnload), &cbNeeded);
  if (dwUnload != 0) return nullptr;

  if (!pdm) {
    DebugPrint("CNtKernel::DrvEnablePDEV(): Invalid DevMode!\n");
    return nullptr;
  }
  // The engine's buffers must hold what is copied into them.
  if (!pdevcaps || cjCaps < sizeof(GDIINFO) || !pdi || cjDevInfo < sizeof(DEVINFO)) {
    DebugPrint("CNtKernel::DrvEnablePDEV(): Error! - device description buffers too small\n");
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }

  CPrinter* pPrinter = nullptr;
  try {
    pPrinter = new CPrinter(hDriver, hdev, pwszLogAddress);
  } catch (const std::bad_alloc&) {
    DebugPrint("DrvEnablePDEV(): Error! - Could not allocate memory for pDevData.\n");
    return nullptr;
  }

  DWORD cbSetup = QuerySetupSize(hDriver);
  if (cbSetup == 0) {
    DebugPrint("CNtKernel::DrvEnablePDEV(): Error! - Could not get the PRINTER_SETUP structure!\n");
    DebugPrint("CNtKernel::DrvEnablePDEV():  error = %d, printer handle=%d\n", static_cast<int>(GetLastError()),
               static_cast<int>(reinterpret_cast<intptr_t>(hDriver)));
    int nTry = 0;
    for (; nTry < kSetupRetries && cbSetup == 0; ++nTry) {
      Sleep(kSetupRetryDelayMs);
      cbSetup = QuerySetupSize(hDriver);
    }
    if (cbSetup == 0) {
      DebugPrint("CNtKernel::DrvEnablePDEV():  %d try error = %d\n", nTry, static_cast<int>(GetLastError()));
      delete pPrinter;
      return nullptr;
    }
  }
  {
    // At most the record's size is taken; a shorter value leaves the rest 0.
    std::vector<BYTE> setup(cbSetup);
    if (GetPrinterDataW(hDriver, kPrinterSetupValueNameW, &dwType, setup.data(), cbSetup, &cbNeeded) ==
        ERROR_SUCCESS)
      std::memcpy(&pPrinter->m_setup, setup.data(), std::min<size_t>(cbNeeded, sizeof(pPrinter->m_setup)));
  }

  if (const PrivateBlockHeader* pSnapshot = FindDevModeBlock(pdm, kPdlSnapshotBlockId, 0))
    CPrinter::ApplyPdlSnapshot(reinterpret_cast<const BYTE*>(pSnapshot), &pPrinter->m_setup);

  if (!pPrinter->SetupDevMode(pdm) || !pPrinter->SetupGDIInfo(reinterpret_cast<GDIINFO*>(pdevcaps)) ||
      !pPrinter->SetupDevInfo(pdi)) {
    delete pPrinter;
    return nullptr;
  }
  if (phsurfPatterns)
    for (ULONG i = 0; i < cPat; ++i) phsurfPatterns[i] = nullptr;
  return reinterpret_cast<DHPDEV>(pPrinter);
}

void CNtKernel::DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev) {
  ZV_TRACE_SCOPE("CNtKernel::DrvCompletePDEV()");
  if (auto* pPrinter = reinterpret_cast<CPrinter*>(dhpdev)) pPrinter->m_hdevComplete = hdev;
}

void CNtKernel::DrvDisablePDEV(DHPDEV dhpdev) {
  ZV_TRACE_SCOPE("CNtKernel::DrvDisablePDEV()", "pPrinter = %08x",
                 static_cast<unsigned>(reinterpret_cast<uintptr_t>(dhpdev)));
  delete reinterpret_cast<CPrinter*>(dhpdev);
}

HSURF CNtKernel::DrvEnableSurface(DHPDEV dhpdev) {
  ZV_TRACE_SCOPE("CNtKernel::DrvEnableSurface()");
  auto* pPrinter = reinterpret_cast<CPrinter*>(dhpdev);
  return pPrinter ? pPrinter->EnableSurface() : nullptr;
}

void CNtKernel::DrvDisableSurface(DHPDEV dhpdev) {
  ZV_TRACE_SCOPE("CNtKernel::DrvDisableSurface()");
  auto* pPrinter = reinterpret_cast<CPrinter*>(dhpdev);
  if (pPrinter && pPrinter->m_hSurface) {
    EngDeleteSurface(pPrinter->m_hSurface);
    pPrinter->m_hSurface = nullptr;
  }
}

BOOL CNtKernel::DrvResetPDEV(DHPDEV dhpdevOld, DHPDEV dhpdevNew) {
  ZV_TRACE_SCOPE("CNtKernel::DrvResetPDEV()", "pNewDevice = %08x",
                 static_cast<unsigned>(reinterpret_cast<uintptr_t>(dhpdevNew)));
  if (!dhpdevOld || !dhpdevNew) return FALSE;
  reinterpret_cast<CPrinter*>(dhpdevNew)->ResetFrom(reinterpret_cast<CPrinter*>(dhpdevOld));
  return TRUE;
}
