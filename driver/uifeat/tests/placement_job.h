// A print job for the sheet-placement tests and fuzz target: a real
// printer-data object over a model image of paper records the caller builds,
// the job's page transform and page-state word, the answers the placement
// asks of the job, and a page bitmap that records its resizes. The printer
// data can answer fixed sheet sizes instead of its own, so that a test picks
// round numbers and the fuzz target any numbers at all.
#pragma once

#include <cstring>
#include <vector>

#include "fake_print_job.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "platform/devmode.h"

namespace placetest {

// Model images built record by record.
class Model {
 public:
  size_t Add(WORD section, WORD index, DWORD length) {
    const size_t at = bytes.size();
    bytes.resize(at + length, 0);
    const ModelDataRecord header{section, index, length, MD_SIGNATURE};
    std::memcpy(&bytes[at], &header, sizeof header);
    return at;
  }
  template <typename T>
  void Put(size_t at, T v) {
    std::memcpy(&bytes[at], &v, sizeof v);
  }
  std::vector<BYTE> bytes;
};

// A paper record: id, size and margins in tenths of a millimetre, printable
// sizes in base dots (portrait, then landscape).
struct Paper {
  WORD id, width, length, left, top, printW, printH, printLW, printLH;
};

inline size_t AddPaper(Model& m, WORD index, const Paper& p) {
  const size_t at = m.Add(MD_SECTION_MEDIA_SIZE, index, MD_MEDIA_SIZE_SIZE);
  m.Put<WORD>(at + 16, p.id);
  m.Put<WORD>(at + 24, p.width);
  m.Put<WORD>(at + 26, p.length);
  m.Put<WORD>(at + 28, p.left);
  m.Put<WORD>(at + 30, p.top);
  m.Put<WORD>(at + 32, p.printW);
  m.Put<WORD>(at + 34, p.printH);
  m.Put<WORD>(at + 36, p.top);
  m.Put<WORD>(at + 38, p.left);
  m.Put<WORD>(at + 40, p.printLW);
  m.Put<WORD>(at + 42, p.printLH);
  return at;
}

class CPlacementPrinterData : public CPrinterData {
 public:
  alignas(8) PRINTER_SETUP setup{};
  bool bFixedSizes = false;
  SIZEL paper{0, 0};
  SIZEL printable{0, 0};
  POINTL offset{0, 0};

  CPlacementPrinterData() {
    setup.dwSize = kPrinterSetupSize;
    setup.dwVersion = kPrinterSetupVersion;
  }
  WORD GetLanguageId() override { return 9; }
  PRINTER_SETUP* GetPrinterSetup() override { return &setup; }
  bool GetPaperSizeDevUnits(SIZEL* p, INT o) override {
    if (!bFixedSizes) return CPrinterData::GetPaperSizeDevUnits(p, o);
    *p = paper;
    return true;
  }
  bool GetPrintableSizeDevUnits(SIZEL* p, INT o, CApiPrintJob* j) override {
    if (!bFixedSizes) return CPrinterData::GetPrintableSizeDevUnits(p, o, j);
    *p = printable;
    return true;
  }
  bool GetPrintableOffsetDevUnits(POINTL* p, INT o) override {
    if (!bFixedSizes) return CPrinterData::GetPrintableOffsetDevUnits(p, o);
    *p = offset;
    return true;
  }
};

// A page bitmap: its header, and what was asked of it.
class CRecordingBitmap : public CApiObjBitmap {
 public:
  BITMAPINFOHEADER info{sizeof(BITMAPINFOHEADER), 0, 0, 1, 8, 0, 0, 0, 0, 0, 0};
  int nResets = 0;
  int nCreates = 0;

  HBITMAP GetBitmapHandle() override { return nullptr; }
  bool IsValid() override { return info.biWidth != 0 && info.biHeight != 0; }
  DWORD GetStride() override { return 0; }
  HPALETTE GetPalette() override { return nullptr; }
  HANDLE CreateDIB(HDC) override {
    ++nCreates;
    return nullptr;
  }
  BITMAPINFOHEADER* GetBitmapInfo() override { return &info; }
  RGBQUAD* GetColorTable() override { return nullptr; }
  void* GetBits() override { return nullptr; }
  DWORD GetColorUsage() override { return 0; }
  DWORD GetReserved() override { return 0; }
  void SetColorUsage(DWORD) override {}
  bool SetBits(const void*, DWORD, DWORD) override { return false; }
  bool ResetFormat(LONG w, LONG h, WORD wBits, WORD wPlanes) override {
    ++nResets;
    if (w) info.biWidth = w;
    if (h) info.biHeight = h;
    if (wBits) info.biBitCount = wBits;
    if (wPlanes) info.biPlanes = wPlanes;
    return true;
  }
  bool SelectPaletteInto(HDC) override { return false; }
  HBITMAP SelectInto(HDC) override { return nullptr; }
  CApiObjBitmap* CopyFormat(CApiObjBitmap*) override { return this; }
  bool IsPageSurface() override { return false; }
  bool SetJPEGBits(const void*, DWORD, DWORD) override { return false; }
  bool SetTrueColorFormat() override { return false; }
};

class CPlacementJob : public CFakePrintJob {
 public:
  CPlacementPrinterData printerData;
  PageTransform transform{0, 1.0f, 0, 0, 0, 0, 0, 0};
  // Bits 0 and 1 as the job sets them at a start of page, orientation 1.
  DWORD state = 0x13;
  bool bLongEdgeFeed = false;
  DWORD dwFirstPassPages = 0;
  INT nStartedPages = 0;
  CApiObjBitmap* pSurface = nullptr;
  int nDevModeChanged = 0;

  CApiPrinterData* GetPrinterData() override { return &printerData; }
  PageTransform* GetPageTransform() override { return &transform; }
  DWORD* GetPageState() override { return &state; }
  bool IsModelListedPaper() override { return bLongEdgeFeed; }
  DWORD GetDocumentValue() override { return dwFirstPassPages; }
  INT GetPageNumber() override { return nStartedPages; }
  CApiObjBitmap* GetPageSurface() override { return pSurface; }
  void DevModeChanged() override { ++nDevModeChanged; }
  SHORT ForcePortrait() override {
    DEVMODEW* pDm = printerData.GetDevModeW();
    if (!pDm) return 0;
    const SHORT s = pDm->dmOrientation;
    if (s == 2) pDm->dmOrientation = 1;
    return s;
  }
  DEVMODEW* RestoreOrientation(SHORT s) override {
    DEVMODEW* pDm = printerData.GetDevModeW();
    if (pDm && s) pDm->dmOrientation = s;
    return pDm;
  }

  // The model image and a DEVMODE at 600 dpi holding an empty pdMain.
  bool Load(const Model& model, SHORT sPaper = 9) {
    if (!printerData.SetModelDataForTest(model.bytes.data(), static_cast<DWORD>(model.bytes.size()))) return false;
    std::vector<BYTE> devmode(kDevModeWSize, 0);
    auto* pDm = reinterpret_cast<DEVMODEW*>(devmode.data());
    pDm->dmSize = kDevModeWPublicSize;
    pDm->dmDriverExtra = kPrivateAreaSize;
    pDm->dmPaperSize = sPaper;
    pDm->dmOrientation = 1;
    pDm->dmPrintQuality = 600;
    pDm->dmYResolution = 600;
    const PrivateBlockHeader main{kPrivateBlockSignature, kBlockIdMain, 0, kPrivateBlockVersion, 0, kMainBlockSize};
    std::memcpy(devmode.data() + kDevModeWPublicSize, &main, sizeof main);
    return printerData.SetCurrentDevModeWForTest(devmode.data(), devmode.size());
  }
  DEVMODEW* DevMode() { return printerData.GetDevModeW(); }
  PDMAIN* Main() {
    PrivateBlockHeader* p = printerData.GetMainPrivateData();
    return p ? reinterpret_cast<PDMAIN*>(p) : nullptr;
  }
};

}  // namespace placetest
