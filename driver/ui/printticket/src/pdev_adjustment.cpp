// MxdcGetPDEVAdjustment: the printable area and the resolution of a DEVMODE
// as the XPS document converter receives them.
#define ZV_DEBUG_PREFIX "Unknown: "
#include "pdev_adjustment.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "framework/byte_fields.h"
#include "framework/debug.h"
#include "framework/devmode_check.h"
#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "platform/memory.h"
#include "platform/spooler.h"
#include "platform/strings.h"

using zv::BlockField;

namespace {

constexpr size_t kPrinterNameChars = 260;
constexpr SHORT kUserPaper = 256;      // DMPAPER_USER
constexpr LONG kCustomMargin = 4200;   // micrometres on every side of a custom size
constexpr DWORD kUnitTenthMm = 2;      // pdMain custom-size unit code
constexpr BYTE kPdlWithoutSetup = 11;  // the PDL class looked up when there is no setup record
constexpr BYTE kPdlSharedWithZero = 13;

constexpr size_t kMainCustomWidth = offsetof(PDMAIN, CustomPaper.dwWidth);         // +272
constexpr size_t kMainCustomLength = offsetof(PDMAIN, CustomPaper.dwLength);       // +276
constexpr size_t kMainCustomUnit = offsetof(PDMAIN, CustomPaper.dwUnit);           // +284
constexpr size_t kMainDestWidth = offsetof(PDMAIN, DestCustomPaper.dwWidth);       // +320
constexpr size_t kMainDestLength = offsetof(PDMAIN, DestCustomPaper.dwLength);     // +324
constexpr size_t kMainPaperSizeIdx = offsetof(PDMAIN, Paper.wPaperSizeIdx);        // +372
constexpr size_t kMainResolution = offsetof(PDMAIN, dwResolution);                 // +532

// The integer part of a product, held to the range of a LONG (a stored
// custom size times the multiplier can exceed it).
LONG IntegerPart(double value) {
  if (!(value > static_cast<double>(INT32_MIN))) return INT32_MIN;
  if (!(value < static_cast<double>(INT32_MAX))) return INT32_MAX;
  return static_cast<LONG>(value);
}

bool SameName(const WCHAR* pszName, const char16_t* pszWanted) {
  for (;; ++pszName, ++pszWanted) {
    if (*pszName != *pszWanted) return false;
    if (*pszName == 0) return true;
  }
}

// The section-21 record of the PDL class and paper code, or null.
const ModelDataRecord* FindPrintableArea(CApiPrinterData* pData, WORD wPdl, WORD wPaper) {
  for (WORD i = 0;; ++i) {
    const ModelDataRecord* pRecord = pData->GetMDRecord(MD_SECTION_MEDIA_SIZE_PDL, i);
    if (!pRecord) return nullptr;
    if (ReadMDField<WORD>(pRecord, 12) == wPdl && ReadMDField<WORD>(pRecord, 14) == wPaper) return pRecord;
    if (i == 0xFFFF) return nullptr;
  }
}

// The printable area of the DEVMODE's page in micrometres; all zero when
// its model size has no record.
RECT ImageableArea(CApiPrinterData* pData, const DEVMODEW* pDevMode, const PrivateBlockHeader* pMain) {
  RECT rect{};
  const INT nSizes = pData->GetMDRecordCount(MD_SECTION_MEDIA_SIZE);
  const WORD wIndex = BlockField<WORD>(pMain, kMainPaperSizeIdx);
  if (pDevMode->dmPaperSize == kUserPaper || static_cast<INT>(wIndex) >= nSizes) {
    const double mult = (BlockField<DWORD>(pMain, kMainCustomUnit) & 0xF) == kUnitTenthMm ? 100.0 : 25.4;
    DebugPrint("MxdcGetPDEVAdjustment() - nMult:  %f\n", mult);
    rect.left = rect.top = kCustomMargin;
    if (pDevMode->dmPaperSize == kUserPaper && pDevMode->dmPaperWidth != 0 && pDevMode->dmPaperLength != 0) {
      const LONG width = pDevMode->dmPaperWidth * 100, length = pDevMode->dmPaperLength * 100;
      DebugPrint("MxdcGetPDEVAdjustment() - DMPAPER_USER Paper Width:  %d\n", static_cast<int>(width));
      DebugPrint("MxdcGetPDEVAdjustment() - DMPAPER_USER Paper Height: %d\n", static_cast<int>(length));
      rect.right = width - kCustomMargin;
      rect.bottom = length - kCustomMargin;
    } else {
      DebugPrint("MxdcGetPDEVAdjustment() - Paper Width:  %d\n",
                 static_cast<int>(IntegerPart(BlockField<LONG>(pMain, kMainDestWidth) * mult)));
      DebugPrint("MxdcGetPDEVAdjustment() - Paper Height: %d\n",
                 static_cast<int>(IntegerPart(BlockField<LONG>(pMain, kMainDestLength) * mult)));
      // Held to the range first, so that taking the margin cannot overflow.
      rect.right = IntegerPart(BlockField<DWORD>(pMain, kMainCustomWidth) * mult) - kCustomMargin;
      rect.bottom = IntegerPart(BlockField<DWORD>(pMain, kMainCustomLength) * mult) - kCustomMargin;
    }
    return rect;
  }

  const ModelDataRecord* pSize = pData->GetMDRecord(MD_SECTION_MEDIA_SIZE, wIndex);
  if (!pSize) return rect;
  const LONG width = ReadMDField<WORD>(pSize, 24), length = ReadMDField<WORD>(pSize, 26);
  const LONG marginX = ReadMDField<WORD>(pSize, 28), marginY = ReadMDField<WORD>(pSize, 30);
  DebugPrint("MxdcGetPDEVAdjustment() - Paper Width:  %d\n", static_cast<int>(width * 100));
  DebugPrint("MxdcGetPDEVAdjustment() - Paper Height: %d\n", static_cast<int>(length * 100));
  rect.left = marginX * 100;
  rect.top = marginY * 100;
  rect.right = (width - marginX) * 100;
  rect.bottom = (length - marginY) * 100;

  const PRINTER_SETUP* pSetup = pData->GetPrinterSetup();
  BYTE pdl = pSetup ? pSetup->bPdlId : kPdlWithoutSetup;
  if (pdl == kPdlSharedWithZero) pdl = 0;
  const ModelDataRecord* pArea = FindPrintableArea(pData, pdl, static_cast<WORD>(pDevMode->dmPaperSize));
  if (!pArea) return rect;
  DebugPrint("MxdcGetPDEVAdjustment(): printable area found\n");
  rect.left = ReadMDField<WORD>(pArea, 16) * 100;
  rect.top = ReadMDField<WORD>(pArea, 18) * 100;
  if (const ModelDataRecord* pHeader = pData->GetModelHeader()) {
    // The printable size is held in dots of the model's base resolution.
    rect.right = rect.left + MulDiv(ReadMDField<WORD>(pArea, 20) * 100, 254, ModelHeader(pHeader).MediaUnitX());
    rect.bottom = rect.top + MulDiv(ReadMDField<WORD>(pArea, 22) * 100, 254, ModelHeader(pHeader).MediaUnitY());
  } else {
    rect.right = width * 100 - rect.left;
    rect.bottom = length * 100 - rect.top;
  }
  return rect;
}

}  // namespace

namespace pt {

HRESULT FillPdevAdjustment(CApiPrinterData* pPrinterData, DEVMODEW* pDevMode,
                           PrintPropertiesCollection* pProperties) {
  if (!pPrinterData || !pDevMode || !pProperties) return E_FAIL;
  const PrivateBlockHeader* pMain = pPrinterData->FindPrivateBlockById(pDevMode, kBlockIdMain);
  if (!pMain) return E_FAIL;
  DebugPrint("MxdcGetPDEVAdjustment() - idx: %d\n", BlockField<WORD>(pMain, kMainPaperSizeIdx));
  DebugPrint("MxdcGetPDEVAdjustment() - dmPaperSize: %d\n", pDevMode->dmPaperSize);
  if (pProperties->cProperties != 0 && !pProperties->pProperties) return E_FAIL;

  for (DWORD i = 0; i < pProperties->cProperties; ++i) {
    PrintNamedProperty& property = pProperties->pProperties[i];
    if (!property.pszName || property.pszName[0] == 0) continue;
    PrintPropertyValue& value = property.value;
    if (SameName(property.pszName, kMxdcDotsPerInch)) {
      DebugPrint("MxdcGetPDEVAdjustment() - MxdcDotsPerInch\n");
      value.dwType = kPropertyTypeInt32;
      value.value.nInt32 = static_cast<LONG>(BlockField<DWORD>(pMain, kMainResolution));
    } else if (SameName(property.pszName, kMxdcImageableArea)) {
      DebugPrint("MxdcGetPDEVAdjustment() - MxdcImageableArea\n");
      const DWORD cbGiven = value.value.buffer.cbBuffer;
      void* pBuffer = value.value.buffer.pBuffer;
      value.dwType = kPropertyTypeBuffer;
      value.value.buffer.cbBuffer = sizeof(RECT);
      if (!pBuffer) continue;
      // A buffer too small for the rectangle is not written: the size
      // tells the caller what it needs.
      if (cbGiven < sizeof(RECT)) return E_FAIL;
      const RECT rect = ImageableArea(pPrinterData, pDevMode, pMain);
      std::memcpy(pBuffer, &rect, sizeof(RECT));
      DebugPrint("MxdcGetPDEVAdjustment() - MxdcImageableArea - pRect->left: %d\n", static_cast<int>(rect.left));
      DebugPrint("MxdcGetPDEVAdjustment() - MxdcImageableArea - pRect->top: %d\n", static_cast<int>(rect.top));
      DebugPrint("MxdcGetPDEVAdjustment() - MxdcImageableArea - pRect->right: %d\n", static_cast<int>(rect.right));
      DebugPrint("MxdcGetPDEVAdjustment() - MxdcImageableArea - pRect->bottom: %d\n", static_cast<int>(rect.bottom));
    }
  }
  return S_OK;
}

HRESULT GetPdevAdjustment(HANDLE hPrinter, DWORD cbDevMode, DEVMODEW* pDevMode, DWORD /*dwUnused*/,
                          PVOID /*pUnused*/, DWORD dwNonZero, PrintPropertiesCollection* pProperties) {
  ZV_TRACE_SCOPE("MxdcGetPDEVAdjustment()");
  if (dwNonZero == 0 || !pProperties || !hPrinter || cbDevMode == 0 || !pDevMode) return E_FAIL;
  // Nothing is read from a DEVMODE that claims more bytes than it was given.
  if (!IsDevModeWithinBuffer(pDevMode, cbDevMode, DevModeCharSet::kWide)) return E_FAIL;

  std::unique_ptr<WCHAR[]> name(new (std::nothrow) WCHAR[kPrinterNameChars]());
  if (!name) return E_FAIL;
  std::unique_ptr<CPrinterData> data(new (std::nothrow) CPrinterData());
  if (!data) return E_FAIL;

  DWORD cb = 0;
  GetPrinterW(hPrinter, 4, nullptr, 0, &cb);
  if (cb != 0) {
    std::unique_ptr<BYTE[]> info(new (std::nothrow) BYTE[cb]);
    if (!info) return E_FAIL;
    if (cb >= sizeof(PRINTER_INFO_4W) && GetPrinterW(hPrinter, 4, info.get(), cb, &cb)) {
      const auto* pInfo = reinterpret_cast<const PRINTER_INFO_4W*>(info.get());
      zv::StrCopy(name.get(), kPrinterNameChars, pInfo->pPrinterName);
      data->Setup(hPrinter, name.get(), CPrinterData::kPlatformX64, true, true, nullptr, false);
    }
  }
  return FillPdevAdjustment(data.get(), pDevMode, pProperties);
}

}  // namespace pt
