// A bench for the index-tab renderer: a printer-data object with a DEVMODE,
// pdMain, a printer setup and two media-size records (A4 and Letter), a job
// that makes real drawing objects, and a PDL module and a render module
// that record every fill they are handed.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fake_print_job.h"
#include "framework/drawing/obj_brush.h"
#include "framework/drawing/obj_path.h"
#include "framework/drawing/obj_region.h"
#include "framework/modeldata/record.h"
#include "framework/pdl_module_api.h"
#include "framework/pdmain.h"
#include "framework/tab_print.h"
#include "printer_data_model_test_support.h"

namespace tabtest {

// One fill as a module received it.
struct Fill {
  std::vector<std::vector<POINT>> figures;
  std::vector<DWORD> flags;
  RECT clip{};
  RECT bounds{};
  COLORREF color = 0;
  DWORD foreMix = 0, backMix = 0, options = 0;
  bool target = false;
};

// Copies the event by value, so a test can look at a fill after the path, region and brush behind
// it are gone. A null event, or one without a path, clip or brush, leaves the matching defaults in
// place.
inline Fill Record(FillPathEvent* e) {
  Fill f;
  if (!e) return f;
  if (e->pPath) {
    const BYTE* p = e->pPath->GetPathData();
    const DWORD cb = e->pPath->GetDataSize();
    size_t at = 0;
    // The path data is a run of figures: a DWORD of flags, a DWORD with the point count, then that
    // many pairs of 32-bit coordinates. A triangle takes 8 + 3 * 8 = 32 bytes, so the next figure
    // starts at offset 32. A rest shorter than 8 bytes ends the loop.
    while (p && at + 8 <= cb) {
      DWORD head[2];
      std::memcpy(head, p + at, 8);
      at += 8;
      std::vector<POINT> pts;
      // The length is checked again for each point, so a count larger than the data gives a short
      // figure and no read past the end.
      for (DWORD i = 0; i < head[1] && at + 8 <= cb; ++i, at += 8) {
        int32_t xy[2];
        std::memcpy(xy, p + at, 8);
        pts.push_back(POINT{xy[0], xy[1]});
      }
      f.flags.push_back(head[0]);
      f.figures.push_back(std::move(pts));
    }
  }
  if (e->pClip) e->pClip->GetBounds(&f.clip);
  if (e->pBrush && e->pBrush->GetLogBrush()) f.color = e->pBrush->GetLogBrush()->lbColor;
  f.bounds = e->rcBounds;
  f.foreMix = e->dwForeMix;
  f.backMix = e->dwBackMix;
  f.options = e->dwFillOptions;
  return f;
}

// Of the Emit calls, only EmitFillPath records anything; the others just return 0. The calls list
// holds fills together with the entering and leaving of device space A, so a test can check that a
// fill came between the two.
class RecPdl : public CApiPDL {
 public:
  std::vector<Fill> fills;
  std::vector<std::string> calls;
  bool bEnter = true;
  // Holds the first argument of the latest EmitFillPath; -1 means that no fill has arrived.
  int nPhase = -1;

  void SetPrintJob(CApiPrintJob*) override {}
  void DevModeChanged() override {}
  void SetPdlIndex(INT) override {}
  INT GetPdlIndex() override { return 0; }
  INT EmitStartDoc(INT) override { return 0; }
  INT EmitStartPage(INT, ULONGLONG) override { return 0; }
  INT EmitEndPage(INT, BYTE) override { return 0; }
  INT EmitEndDoc(INT) override { return 0; }
  INT EmitTextOut(INT, TextOutEvent*) override { return 0; }
  INT EmitStretchBlt(INT, StretchBltEvent*, INT) override { return 0; }
  INT EmitBitBlt(INT, BitBltEvent*) override { return 0; }
  INT EmitPatBlt(INT, PatBltEvent*) override { return 0; }
  INT EmitLineTo(INT, LineToEvent*) override { return 0; }
  INT EmitFillRect(INT, FillRectEvent*) override { return 0; }
  INT EmitFillPath(INT p, FillPathEvent* e) override {
    nPhase = p;
    calls.push_back("EmitFillPath");
    fills.push_back(Record(e));
    return 0;
  }
  INT EmitStrokePath(INT, StrokePathEvent*) override { return 0; }
  INT EmitStrokeAndFillPath(INT, StrokeAndFillPathEvent*) override { return 0; }
  INT EmitPassThrough(INT, LPVOID) override { return 0; }
  INT EmitDownloadTpdlFont(INT, LPVOID) override { return 0; }
  INT EmitScanLines(INT, ScanLinesEvent*) override { return 0; }
  bool NotifyPlugInDraw(INT, RECTL, FLOAT, INT, LPVOID) override { return false; }
  bool NotifyPlugInDraw2(INT, RECTL, FLOAT, INT, LPVOID) override { return false; }
  // The call is recorded even when bEnter is false, so a test can tell a refused entry from one
  // that was not tried.
  bool EnterDeviceSpaceA() override {
    calls.push_back("EnterDeviceSpaceA");
    return bEnter;
  }
  INT LeaveDeviceSpaceA() override {
    calls.push_back("LeaveDeviceSpaceA");
    return 0;
  }
  bool CapabilityA() override { return false; }
  bool CapabilityB() override { return false; }
  bool EnterDeviceSpaceB() override { return false; }
  INT LeaveDeviceSpaceB() override { return 0; }
  bool EnterDeviceSpaceC() override { return false; }
  INT LeaveDeviceSpaceC() override { return 0; }
  void PrepareStartDoc() override {}
  bool NotifyPlugInDraw3(INT, RECTL, FLOAT, INT, LPVOID) override { return false; }
  bool EnterDeviceSpaceD() override { return false; }
  void LeaveDeviceSpaceD() override {}
  bool IsColorPage() override { return false; }
  void SetBrightnessContrast(INT, INT) override {}
};

class RecRender : public CApiRender {
 public:
  std::vector<Fill> fills;
  CApiRender* SetPrintJob(CApiPrintJob*) override { return this; }
  void DevModeChanged() override {}
  CApiRender* SetRenderIndex(INT) override { return this; }
  INT GetRenderIndex() override { return 0; }
  bool RenderFillPath(FillPathEvent* e) override {
    fills.push_back(Record(e));
    return true;
  }
};

// The Create calls return new objects that the job keeps no pointer to, so freeing them is up to
// the caller.
class RecJob : public CFakePrintJob {
 public:
  CApiPrinterData* pData = nullptr;
  std::vector<BYTE> tagged4;
  CApiPrinterData* GetPrinterData() override { return pData; }
  CApiObjBrush* CreateBrushObject(DWORD) override { return new CObjBrush(nullptr); }
  CApiObjPath* CreatePathObject(DWORD) override { return new CObjPath(); }
  CApiObjRegion* CreateRegionObject(DWORD) override { return new CObjRegion(); }
  // Works in two calls: with a null pDest it returns the size, then it fills a buffer that must
  // hold that many bytes, since no length is passed. Another id gives 0, as does an empty tagged4.
  INT GetTaggedData(INT nId, void* pDest) override {
    if (nId != kTaggedDataTabOutlines) return 0;
    if (pDest && !tagged4.empty()) std::memcpy(pDest, tagged4.data(), tagged4.size());
    return static_cast<INT>(tagged4.size());
  }
};

// Media-size records: index 0 A4 (code 9), index 1 Letter (code 1), with
// margins in tenths of a millimetre.
struct Margins {
  WORD portH, portV, landH, landV;
  SHORT width = 0, length = 0;  // the paper, when a test needs its size
};
// The eight margins in the two records are all different, so a value taken from the wrong record,
// edge or orientation shows in the result. 42 is 4.2 mm, and 2100 x 2970 is 210 x 297 mm.
inline constexpr Margins kA4Margins{42, 50, 48, 40, 2100, 2970};
inline constexpr Margins kLetterMargins{64, 44, 46, 62, 2159, 2794};

// job.pData and, after Attach, tab point into this object, so it must not be copied or moved. tab
// is declared after the modules, job and printer data, and so is destroyed before them.
class Bench {
 public:
  mdtest::CTestPrinterData pd;
  RecJob job;
  RecPdl pdl;
  RecRender render;
  CTabPrint tab;
  INT historyA[kTabHistorySlots] = {};
  INT countA = 0;
  INT historyB[kTabHistorySlots] = {};
  INT countB = 0;

  Bench() {
    mdtest::ModelImage image;
    image.AddHeader();
    AddMedia(image, 0, 9, kA4Margins);
    AddMedia(image, 1, 1, kLetterMargins);
    // One resolution, 600 x 600 dpi, so that the DEVMODE keeps it.
    const size_t res = image.Add(MD_SECTION_RESOLUTION, 0, 32);
    image.Put<SHORT>(res + 14, 600);
    image.Put<SHORT>(res + 16, 600);
    pd.UseImage(image);
    std::vector<BYTE> devmode = mdtest::MakeDevMode();
    auto* pDm = reinterpret_cast<DEVMODEW*>(devmode.data());
    pDm->dmPrintQuality = 600;
    pDm->dmYResolution = 600;
    pDm->dmPaperWidth = 2100;
    pDm->dmPaperLength = 2970;
    pd.UseDevMode(devmode);
    pd.UseSetup();
    job.pData = &pd;
    // Main() reaches into the data pd holds, so the settings are written after pd has its DEVMODE.
    Main().TabPrintSettings.bTabInsert = 1;
    Main().TabPrintSettings.sFontSize = 12;
    Main().TabPrintSettings.sDirection = 1;
    Main().TabPrintSettings.sAlignment = 2;
    Main().TabPrintSettings.nPaperKind = 2;
    Main().TabPrintSettings.dwTextColor = 0x112233;
    std::memcpy(Main().TabPrintSettings.szFaceName, "Arial", 6);
  }
  // Add returns where the record starts, and the fields go at fixed offsets from there: paper size
  // at 24, portrait margins at 28, landscape margins at 36. Bytes 32 to 35 keep what Add put
  // there.
  static void AddMedia(mdtest::ModelImage& image, WORD index, WORD code, const Margins& m) {
    const size_t at = image.Add(MD_SECTION_MEDIA_SIZE, index, MD_MEDIA_SIZE_SIZE);
    image.Put<WORD>(at + 16, code);
    image.Put<SHORT>(at + 24, m.width);
    image.Put<SHORT>(at + 26, m.length);
    image.Put<WORD>(at + 28, m.portH);
    image.Put<WORD>(at + 30, m.portV);
    image.Put<WORD>(at + 36, m.landH);
    image.Put<WORD>(at + 38, m.landV);
  }
  PDMAIN& Main() { return *reinterpret_cast<PDMAIN*>(pd.GetMainPrivateData()); }
  DEVMODEW& Dm() { return *pd.GetDevModeW(); }
  // The renderer takes the settings as they are now.
  void Attach(INT nPdlClass = 0) {
    tab.LoadSettings(pd.GetMainPrivateData());
    tab.AttachForTest(reinterpret_cast<BYTE*>(pd.GetMainPrivateData()), pd.GetDevModeW(), &pd, &job, &pdl, nPdlClass);
    tab.SetHistory(historyA, &countA, historyB, &countB);
  }
};

}  // namespace tabtest
