// CPlugInUtil: printer names, DEVMODE, paper, private block and feature
// settings of the job, for a plug-in's feature set.
#include "framework/byte_fields.h"
#include "framework/plugin_util.h"

#include <cstring>
#include <memory>
#include <new>

#include "framework/debug.h"
#include "framework/driver_control_api.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/private_block.h"
#include "platform/strings.h"
#include "platform/wingdi_print.h"

namespace {

constexpr SHORT kPortrait = 1;
constexpr SHORT kLandscape = 2;
constexpr INT kServerSideRendering = 2;

// pdMain words that turn the sheet under several pages per sheet.
constexpr DWORD kMainBookletFlags = offsetof(PDMAIN, Booklet.wFlags);
constexpr DWORD kMainPagesPerSheet = offsetof(PDMAIN, Nup.wPagesPerSheet);
constexpr DWORD kMainNupFlags = offsetof(PDMAIN, Nup.dwFlags);
constexpr DWORD kNupSheetTurned = 1u << 3;
constexpr WORD kBookletOn = 1u << 0;
constexpr int kBookletLayoutShift = 14;


std::string ToAnsi(LPCWSTR psz) {
  if (!psz) return {};
  const int cb = WideCharToMultiByte(CP_ACP, 0, psz, -1, nullptr, 0, nullptr, nullptr);
  if (cb <= 0) return {};
  std::string text(static_cast<size_t>(cb), '\0');
  if (WideCharToMultiByte(CP_ACP, 0, psz, -1, text.data(), cb, nullptr, nullptr) <= 0) return {};
  text.resize(static_cast<size_t>(cb) - 1);
  return text;
}

}  // namespace

CPlugInUtil::CPlugInUtil(CApiPrinterData* pPrinterData) : m_pPrinterData(pPrinterData) {}

CPlugInUtil::~CPlugInUtil() {
  if (m_pControl) DestroyDriverControl(m_pControl);
}

const PRINTER_INFO_2W* CPlugInUtil::PrinterInfo() {
  if (!m_bPrinterInfoRead && m_pPrinterData) {
    m_bPrinterInfoRead = true;
    DWORD cbNeeded = 0;
    m_pPrinterData->GetPrinterInfo(2, nullptr, 0, &cbNeeded);
    if (cbNeeded >= sizeof(PRINTER_INFO_2W)) {
      std::vector<BYTE> info(cbNeeded);
      if (m_pPrinterData->GetPrinterInfo(2, info.data(), cbNeeded, &cbNeeded)) m_printerInfo.swap(info);
    }
  }
  return m_printerInfo.empty() ? nullptr : reinterpret_cast<const PRINTER_INFO_2W*>(m_printerInfo.data());
}

LPCSTR CPlugInUtil::GetPrinterNameA() {
  if (!m_bPrinterNameA) {
    LPCWSTR pszName = m_pPrinterData ? m_pPrinterData->GetFullPrinterName() : nullptr;
    if (!pszName) return nullptr;
    m_printerNameA = ToAnsi(pszName);
    m_bPrinterNameA = true;
  }
  return m_printerNameA.c_str();
}

LPCSTR CPlugInUtil::GetDriverNameA() {
  if (!m_bDriverNameA) {
    const PRINTER_INFO_2W* pInfo = PrinterInfo();
    if (!pInfo || !pInfo->pDriverName) return nullptr;
    m_driverNameA = ToAnsi(pInfo->pDriverName);
    m_bDriverNameA = true;
  }
  return m_driverNameA.c_str();
}

LPCWSTR CPlugInUtil::GetPrinterNameW() {
  if (!m_bPrinterNameW) {
    LPCWSTR pszName = m_pPrinterData ? m_pPrinterData->GetFullPrinterName() : nullptr;
    if (!pszName) return nullptr;
    m_printerNameW = pszName;
    m_bPrinterNameW = true;
  }
  return m_printerNameW.c_str();
}

LPCWSTR CPlugInUtil::GetDriverNameW() {
  if (!m_bDriverNameW) {
    const PRINTER_INFO_2W* pInfo = PrinterInfo();
    if (!pInfo || !pInfo->pDriverName) return nullptr;
    m_driverNameW = pInfo->pDriverName;
    m_bDriverNameW = true;
  }
  return m_driverNameW.c_str();
}

DEVMODEW* CPlugInUtil::GetDevMode() { return m_pPrinterData ? m_pPrinterData->GetDevModeW() : nullptr; }

void CPlugInUtil::DevModeChanged() {
  if (m_pPrinterData) m_pPrinterData->DevModeChanged();
}

bool CPlugInUtil::FillPaperInfo(PlugInPaperInfo* pInfo, const ModelDataRecord* pRecord, SHORT sOrientation) {
  if (!pRecord || pRecord->dwLength < offsetof(MDMediaSizeRecord, bStaple)) return false;
  const auto tenths = [&](DWORD offset) { return static_cast<float>(ReadMDField<SHORT>(pRecord, offset)) / 10.0f; };
  const float fWidth = tenths(offsetof(MDMediaSizeRecord, sWidth));
  const float fLength = tenths(offsetof(MDMediaSizeRecord, sLength));
  const bool bPortrait = sOrientation == kPortrait;
  const DWORD offsets = bPortrait ? offsetof(MDMediaSizeRecord, sOffsetPort) : offsetof(MDMediaSizeRecord, sOffsetLand);
  const DWORD printable =
      bPortrait ? offsetof(MDMediaSizeRecord, wPrintablePort) : offsetof(MDMediaSizeRecord, wPrintableLand);
  pInfo->fWidth = bPortrait ? fWidth : fLength;
  pInfo->fLength = bPortrait ? fLength : fWidth;
  pInfo->fOffset1 = tenths(offsets);
  pInfo->fOffset2 = tenths(offsets + sizeof(SHORT));
  pInfo->wPrintable1 = ReadMDField<WORD>(pRecord, printable);
  pInfo->wPrintable2 = ReadMDField<WORD>(pRecord, printable + sizeof(WORD));
  return true;
}

const PlugInPaperInfo* CPlugInUtil::GetSourcePaperInfo() {
  DEVMODEW* pDevMode = GetDevMode();
  if (!pDevMode) return nullptr;
  const SHORT sOrientation = pDevMode->dmOrientation;
  if (!FillPaperInfo(&m_sourcePaper, m_pPrinterData->GetSourceMediaSize(), sOrientation)) return nullptr;
  return &m_sourcePaper;
}

const PlugInPaperInfo* CPlugInUtil::GetDestPaperInfo() {
  DEVMODEW* pDevMode = GetDevMode();
  if (!pDevMode) return nullptr;
  SHORT sOrientation = pDevMode->dmOrientation;
  const PrivateBlockHeader* pMain = m_pPrinterData->GetMainPrivateData();
  const WORD wBooklet = zv::BlockField<WORD>(pMain, kMainBookletFlags);
  const bool bBookletLayout1 = (wBooklet & kBookletOn) && (wBooklet >> kBookletLayoutShift) == 1;
  if (zv::BlockField<WORD>(pMain, kMainPagesPerSheet) > 1 && (zv::BlockField<DWORD>(pMain, kMainNupFlags) & kNupSheetTurned) &&
      !bBookletLayout1)
    sOrientation = sOrientation == kPortrait ? kLandscape : kPortrait;
  if (!FillPaperInfo(&m_destPaper, m_pPrinterData->GetDestMediaSize(), sOrientation)) return nullptr;
  return &m_destPaper;
}

bool CPlugInUtil::GetPlugInPrivateData(DWORD dwId, LPVOID* ppData, WORD* pcbData) {
  if (!m_pPrinterData || !GetDevMode()) return false;
  PrivateBlockHeader* pBlock = m_pPrinterData->FindPrivateBlock(kBlockIdPlugIn, LOWORD(dwId));
  if (!pBlock || pBlock->dwSize < kPrivateBlockHeaderSize ||
      pBlock->dwSize - kPrivateBlockHeaderSize > 0xFFFFu)
    return false;
  if (ppData) *ppData = reinterpret_cast<BYTE*>(pBlock) + kPrivateBlockHeaderSize;
  if (pcbData) *pcbData = static_cast<WORD>(pBlock->dwSize - kPrivateBlockHeaderSize);
  return true;
}

bool CPlugInUtil::SetPlugInPrivateData(WORD wId, LPCVOID pData, WORD cbData) {
  DEVMODEW* pDevMode = GetDevMode();
  if (!pDevMode || (!pData && cbData)) return false;
  const DWORD cbBlock = kPrivateBlockHeaderSize + cbData;
  PrivateBlockHeader* pOld = m_pPrinterData->FindPrivateBlock(kBlockIdPlugIn, wId);
  if (pOld && pOld->dwSize == cbBlock) {
    if (cbData) std::memcpy(reinterpret_cast<BYTE*>(pOld) + kPrivateBlockHeaderSize, pData, cbData);
    return true;
  }
  std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[cbBlock]);
  if (!block) return false;
  auto* pHeader = reinterpret_cast<PrivateBlockHeader*>(block.get());
  *pHeader = PrivateBlockHeader{kPrivateBlockSignature, kBlockIdPlugIn, wId, 0, 0, cbBlock};
  if (cbData) std::memcpy(block.get() + kPrivateBlockHeaderSize, pData, cbData);
  // The put replaces a block of another size itself, and only once the new
  // one is known to fit: a refused block leaves the old one in place.
  return m_pPrinterData->PutPrivateBlock(pHeader, pDevMode);
}

CDriverControl* CPlugInUtil::Control() {
  if (!m_pControl && m_pPrinterData)
    m_pControl = CreateDriverControl(m_pPrinterData->GetPrinterHandle(), GetDevMode(), m_pPrinterData);
  return m_pControl;
}

BOOL CPlugInUtil::GetData(DWORD dwFeatureType, LPVOID pRecord) {
  CDriverControl* pControl = Control();
  return pControl ? DriverControl_GetData(pControl, dwFeatureType, pRecord) : 0;
}

BOOL CPlugInUtil::SetData(DWORD dwFeatureType, LPVOID pRecord) {
  CDriverControl* pControl = Control();
  return pControl ? DriverControl_SetData(pControl, dwFeatureType, pRecord) : 0;
}

DWORD CPlugInUtil::GetLastError() {
  CDriverControl* pControl = Control();
  return pControl ? DriverControl_GetLastError(pControl) : 0;
}

HDC CPlugInUtil::CreatePrinterDC() {
  DEVMODEW* pDevMode = GetDevMode();
  LPCWSTR pszPrinter = GetPrinterNameW();
  if (!pDevMode || !pszPrinter) return nullptr;
  return CreateDCW(u"WINSPOOL", pszPrinter, nullptr, pDevMode);
}

HDC CPlugInUtil::ResetPrinterDC(HDC hdc) {
  DEVMODEW* pDevMode = GetDevMode();
  if (!hdc || !pDevMode) return nullptr;
  return ResetDCW(hdc, pDevMode);
}

bool CPlugInUtil::IsServerSideRendering() {
  return m_pPrinterData && m_pPrinterData->GetRenderingSide() == kServerSideRendering;
}
