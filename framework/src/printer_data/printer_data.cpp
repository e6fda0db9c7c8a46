// CPrinterData: construction, the current DEVMODEs and test support.
#include "framework/printer_data.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "framework/debug.h"
#include "framework/devmode_check.h"

CPrinterData::CPrinterData() { ZV_TRACE_SCOPE("CPrinterData::CPrinterData()"); }

CPrinterData::~CPrinterData() {
  ZV_TRACE_SCOPE("CPrinterData::~CPrinterData()", "m_hPrinter = %08x",
                 static_cast<unsigned>(reinterpret_cast<uintptr_t>(m_hPrinter)));
  ReleaseMemoryDC();
  ReleaseControlSets();
  FreeDevModeW();
  FreeDevModeA();
}

BYTE* CPrinterData::AllocDevModeBytes(DWORD cb) { return new (std::nothrow) BYTE[cb ? cb : 1](); }

void CPrinterData::FreeDevModeBytes(void* p) { delete[] static_cast<BYTE*>(p); }

void CPrinterData::ReplaceDevModeW(BYTE* pNew, DWORD cbNew) {
  FreeDevModeBytes(m_pDevmode);
  m_pDevmode = reinterpret_cast<DEVMODEW*>(pNew);
  m_cbDevmode = pNew ? cbNew : 0;
  ForgetMainPrivateData();
}

DWORD CPrinterData::GetDevModeSizeW() {
  return m_pDevmode ? static_cast<DWORD>(m_pDevmode->dmSize) + m_pDevmode->dmDriverExtra : 0;
}

DWORD CPrinterData::GetDevModeSizeA() {
  return m_pDevmodeA ? static_cast<DWORD>(m_pDevmodeA->dmSize) + m_pDevmodeA->dmDriverExtra : 0;
}

bool CPrinterData::IsDevModeModified() { return (m_dwState & kStateDevModeModified) != 0; }

void CPrinterData::FreeDevModeW() { ReplaceDevModeW(nullptr, 0); }

void CPrinterData::FreeDevModeA() {
  FreeDevModeBytes(m_pDevmodeA);
  m_pDevmodeA = nullptr;
}

bool CPrinterData::SetCurrentDevModeWForTest(const void* pDevMode, size_t cbReceived) {
  return ReplaceCurrentDevModeW(pDevMode, cbReceived);
}

bool CPrinterData::ReplaceCurrentDevModeW(const void* pDevMode, size_t cbReceived) {
  DWORD cb = 0;
  if (!IsDevModeWithinBuffer(pDevMode, cbReceived, DevModeCharSet::kWide, &cb)) return false;
  BYTE* pCopy = AllocDevModeBytes(cb);
  if (!pCopy) return false;
  std::memcpy(pCopy, pDevMode, cb);
  ReplaceDevModeW(pCopy, cb);
  return true;
}

bool CPrinterData::SetCurrentDevModeAForTest(const void* pDevMode, size_t cbReceived) {
  DWORD cb = 0;
  if (!IsDevModeWithinBuffer(pDevMode, cbReceived, DevModeCharSet::kAnsi, &cb)) return false;
  BYTE* pCopy = AllocDevModeBytes(cb);
  if (!pCopy) return false;
  std::memcpy(pCopy, pDevMode, cb);
  FreeDevModeA();
  m_pDevmodeA = reinterpret_cast<DEVMODEA*>(pCopy);
  return true;
}

bool CPrinterData::SetModelDataForTest(const void* pImage, DWORD cbImage) {
  m_modelData.Assign(pImage, cbImage);
  m_mdLookup.SetImage(&m_modelData);
  return m_modelData.IsLoaded();
}

void CPrinterData::SetVerifyingForTest(bool bVerifying) {
  if (bVerifying)
    m_dwState |= kStateVerifying;
  else
    m_dwState &= ~kStateVerifying;
}
