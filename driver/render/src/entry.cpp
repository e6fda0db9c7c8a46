// The driver's entry: the query and enable exports, the hook table and the
// document state shared by every PDEV of the process.
#define ZV_DEBUG_PREFIX "Jt UMCore: "
#include <cstring>
#include <new>

#include "framework/debug.h"
#include "platform/errors.h"
#include "render/printer.h"

DriverDocumentState g_DocState;

bool DriverDocumentState::QueueInjection(DWORD dwPoint, const void* pData, DWORD cb) {
  auto* pNode = new (std::nothrow) PendingInjection{dwPoint, cb, nullptr, nullptr};
  if (!pNode) return false;
  if (cb && pData) {
    pNode->pData = new (std::nothrow) BYTE[cb];
    if (!pNode->pData) {
      delete pNode;
      return false;
    }
    std::memcpy(pNode->pData, pData, cb);
  } else {
    pNode->cbData = 0;
  }
  if (pInjectTail)
    pInjectTail->pNext = pNode;
  else
    pInjectHead = pNode;
  pInjectTail = pNode;
  return true;
}

void DriverDocumentState::ClearInjections() {
  while (PendingInjection* pNode = pInjectHead) {
    pInjectHead = pNode->pNext;
    delete[] pNode->pData;
    delete pNode;
  }
  pInjectTail = nullptr;
}

namespace {

template <class F>
PFN Hook(F f) {
  // void (*)() is the generic function pointer type: casts through it are
  // checked by nobody and lose nothing.
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(f));
}

}  // namespace

const DRVFN g_DrvFunctions[kHookCount] = {
    {INDEX_DrvEnablePDEV, Hook(&CNtKernel::DrvEnablePDEV)},
    {INDEX_DrvCompletePDEV, Hook(&CNtKernel::DrvCompletePDEV)},
    {INDEX_DrvDisablePDEV, Hook(&CNtKernel::DrvDisablePDEV)},
    {INDEX_DrvEnableSurface, Hook(&CNtKernel::DrvEnableSurface)},
    {INDEX_DrvDisableSurface, Hook(&CNtKernel::DrvDisableSurface)},
    {INDEX_DrvResetPDEV, Hook(&CNtKernel::DrvResetPDEV)},
    {INDEX_DrvTextOut, Hook(&CNtKernel::DrvTextOut)},
    {INDEX_DrvStartDoc, Hook(&CNtKernel::DrvStartDoc)},
    {INDEX_DrvStartPage, Hook(&CNtKernel::DrvStartPage)},
    {INDEX_DrvSendPage, Hook(&CNtKernel::DrvSendPage)},
    {INDEX_DrvEndDoc, Hook(&CNtKernel::DrvEndDoc)},
    {INDEX_DrvEscape, Hook(&CNtKernel::DrvEscape)},
    {INDEX_DrvDrawEscape, Hook(&CNtKernel::DrvDrawEscape)},
    {INDEX_DrvBitBlt, Hook(&CNtKernel::DrvBitBlt)},
    {INDEX_DrvStretchBlt, Hook(&CNtKernel::DrvStretchBlt)},
    {INDEX_DrvStretchBltROP, Hook(&CNtKernel::DrvStretchBltROP)},
    {INDEX_DrvCopyBits, Hook(&CNtKernel::DrvCopyBits)},
    {INDEX_DrvPaint, Hook(&CNtKernel::DrvPaint)},
    {INDEX_DrvStrokePath, Hook(&CNtKernel::DrvStrokePath)},
    {INDEX_DrvFillPath, Hook(&CNtKernel::DrvFillPath)},
    {INDEX_DrvStrokeAndFillPath, Hook(&CNtKernel::DrvStrokeAndFillPath)},
    {INDEX_DrvLineTo, Hook(&CNtKernel::DrvLineTo)},
    {INDEX_DrvQueryDeviceSupport, Hook(&CNtKernel::DrvQueryDeviceSupport)},
    {INDEX_DrvQueryFontTree, Hook(&CNtKernel::DrvQueryFontTree)},
    {INDEX_DrvQueryFontData, Hook(&CNtKernel::DrvQueryFontData)},
    {INDEX_DrvRealizeBrush, Hook(&CNtKernel::DrvRealizeBrush)},
    {INDEX_DrvGetGlyphMode, Hook(&CNtKernel::DrvGetGlyphMode)},
    {INDEX_DrvFontManagement, Hook(&CNtKernel::DrvFontManagement)},
    {INDEX_DrvQueryFont, Hook(&CNtKernel::DrvQueryFont)},
    {INDEX_DrvQueryAdvanceWidths, Hook(&CNtKernel::DrvQueryAdvanceWidths)},
};

BOOL CNtKernel::DrvQueryDriverInfo(DWORD dwMode, PVOID pBuffer, DWORD cbBuf, PDWORD pcbNeeded) {
  ZV_TRACE_SCOPE("CNtKernel::DrvQueryDriverInfo()");
  if (!pcbNeeded) return FALSE;
  if (dwMode != DRVQUERY_USERMODE) {
    DebugPrint("Unknown dwMode in DrvQueryDriverInfo: %d\n", static_cast<int>(dwMode));
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *pcbNeeded = sizeof(DWORD);
  if (pBuffer && cbBuf >= sizeof(DWORD)) {
    const DWORD dwUserMode = 1;
    std::memcpy(pBuffer, &dwUserMode, sizeof(dwUserMode));
    return TRUE;
  }
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return FALSE;
}

BOOL CNtKernel::DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded) {
  ZV_TRACE_SCOPE("CNtKernel::DrvEnableDriver()");
  DebugPrint("CNtKernel::DrvEnableDriver(): ulEngineVersion = %d\n", static_cast<int>(iEngineVersion));
  DebugPrint("CNtKernel::DrvEnableDriver(): ulLength = %d\n", static_cast<int>(cj));
  // The table goes out whatever version and length the engine names; a
  // missing or too small structure cannot take it.
  if (!pded || cj < sizeof(DRVENABLEDATA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  pded->iDriverVersion = DDI_DRIVER_VERSION_NT5_01_SP1;
  pded->c = kHookCount;
  pded->pdrvfn = const_cast<DRVFN*>(g_DrvFunctions);
  return TRUE;
}

void CNtKernel::DrvDisableDriver() {
  // The driver holds no driver-wide resources.
  ZV_TRACE_SCOPE("CNtKernel::DrvDisableDriver()");
}
