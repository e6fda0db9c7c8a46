// The stand-in main feature set: it plays the main render-time feature set
// of a job until the driver's own one is built, in one of two modes that the
// printer's setup record chooses (+48 bit 0, read at every settings change).
//
// Vector mode: every phase-1 document, page, drawing and pass-through event
// goes to the job's PDL object, with the page hooks around each page:
//   start of document  PrepareStartDoc, EmitStartDoc(1)
//   start of page      EmitStartPage(1, descriptor), NotifyPlugInDraw(1),
//                      NotifyPlugInDraw3(0)
//   drawing            the matching Emit operation with phase 1
//   end of page        phase 0: EmitEndPage(0, value), unless the job's page
//                      state holds a pending sheet break (bit 3), which is
//                      taken instead (bits 0 and 1 set, bit 3 cleared);
//                      phase 1: NotifyPlugInDraw(2), NotifyPlugInDraw3(1),
//                      EmitEndPage(1, value)
//   end of document    NotifyPlugInDraw3(1) while a page is still open,
//                      then EmitEndDoc(1)
// The hooks get the page rectangle (the printable area from its origin), the
// scale 1 and the 1-based page number; the start of a page also the page
// descriptor, the end of a page no page information. While the job replays
// its document to plan it (a dry replay), the hooks and PrepareStartDoc are
// left out.
//
// Raster mode: the document and page calls to the PDL object are the same;
// the drawing does not go to it. Each page is buffered by the job; at the
// page end it is drawn band by band into the job's page surface (bands of at
// most 4 MB, or fewer rows when the surface falls back to them because even
// that cannot be had), every drawing event going to the job's render
// object, and each band is appended to one PNG file a page. Pass-through data
// and font downloads have no raster form and are dropped.
//
// Exports:
//   GetClass("CStandInMainFS" or "CMainFeatureSet", 14)   the feature set
//   StandInSetPngFolder(folder)      where pages go ("<folder>page%03d.png",
//                                    pages counted from 1 in each job); null
//                                    or empty: the setting "StandInPngFolder"
//                                    (environment ZV_STANDINPNGFOLDER) names
//                                    the folder, and without it pages are
//                                    drawn, not written
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <strings.h>

#include "framework/draw_events.h"
#include "framework/drawing_objects_api.h"
#include "framework/feature_set_api.h"
#include "framework/pdl_module_api.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "platform/loader.h"
#include "platform/settings.h"

namespace {

constexpr DWORD kClassVersion = 14;
constexpr LONG kPriority = 1000;
constexpr LONG kEarlyPriority = 5000;
constexpr DWORD kAllRecordKinds = 0x1FF1;
constexpr DWORD kSetupRasterMode = 0x1;
// Bits of the job's page-state word.
constexpr DWORD kPageStateSheetEnds = 0x1;
constexpr DWORD kPageStateSheetStarts = 0x2;
constexpr DWORD kPageStateSheetBreak = 0x8;
constexpr char kPngFolderSetting[] = "StandInPngFolder";
// The most a band of the page surface takes: 4 MB (about 285 rows of a
// 600 dpi A4 page at 24 bits per pixel, 855 at 8); the setting
// "StandInBandBytes" gives another size.
constexpr int64_t kBandBytes = int64_t{4} << 20;
constexpr char kBandBytesSetting[] = "StandInBandBytes";

std::string g_folder;

// The main feature set's priorities: the document and page events in phase
// 1 (and the page and document ends also in phase 0, first), the drawing
// and data events in phase 1.
struct EventTable {
  LONG table[kFsEventCount * kFsPhaseCount] = {};
  EventTable() {
    for (int e = 0; e < kFsEventCount; ++e) table[e * kFsPhaseCount + 1] = kPriority;
    for (int e : {kFsEventStartPage, kFsEventEndPage, kFsEventEndDoc}) table[e * kFsPhaseCount] = kEarlyPriority;
  }
};
const EventTable g_table;

// Where this job's pages go: the folder given through the export, else the
// setting; empty when neither names one.
std::string PngFolder() {
  if (!g_folder.empty()) return g_folder;
  std::optional<std::string> folder = zv::settings::Get(kPngFolderSetting);
  if (!folder || folder->empty()) return {};
  if (folder->back() != '/') folder->push_back('/');
  return *folder;
}

LONG AbsRows(LONG v) { return v < 0 ? -v : v; }

// One PNG file written row by row: 8-bit grey or 24-bit colour (rows of
// blue, green, red as the surface holds them).
class CPngPage {
 public:
  bool Open(const std::string& path, LONG lWidth, LONG lHeight, bool bColor) {
    m_pFile = std::fopen(path.c_str(), "wb");
    if (!m_pFile) return false;
    m_png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (m_png) m_info = png_create_info_struct(m_png);
    if (!m_info) return Fail();
    if (setjmp(png_jmpbuf(m_png))) return Fail();
    png_init_io(m_png, m_pFile);
    png_set_IHDR(m_png, m_info, static_cast<png_uint_32>(lWidth), static_cast<png_uint_32>(lHeight), 8,
                 bColor ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(m_png, 1);
    png_write_info(m_png, m_info);
    if (bColor) png_set_bgr(m_png);
    return true;
  }
  bool WriteRow(const BYTE* pRow) {
    if (!m_png) return false;
    if (setjmp(png_jmpbuf(m_png))) return Fail();
    png_write_row(m_png, pRow);
    return true;
  }
  bool Close() {
    if (!m_png) return false;
    if (setjmp(png_jmpbuf(m_png))) return Fail();
    png_write_end(m_png, nullptr);
    png_destroy_write_struct(&m_png, &m_info);
    const bool bOk = std::fclose(m_pFile) == 0;
    m_pFile = nullptr;
    return bOk;
  }
  ~CPngPage() { Fail(); }

 private:
  bool Fail() {
    if (m_png) png_destroy_write_struct(&m_png, m_info ? &m_info : nullptr);
    m_png = nullptr;
    m_info = nullptr;
    if (m_pFile) std::fclose(m_pFile);
    m_pFile = nullptr;
    return false;
  }
  std::FILE* m_pFile = nullptr;
  png_structp m_png = nullptr;
  png_infop m_info = nullptr;
};

class CStandInMainFS final : public CApiMainFeatureSet {
 public:
  // Every page has a page-sized surface of its own (no sheet imposition).
  void SetPrintJob(CApiPrintJob* pJob) override {
    m_pJob = pJob;
    if (m_pJob) m_pJob->SetSurfaceReset(true);
    ReadSettings();
  }
  void DevModeChanged() override { ReadSettings(); }
  void SetIndex(INT n) override { m_nIndex = n; }
  INT GetIndex() override { return m_nIndex; }
  const LONG* GetEventTable() override { return g_table.table; }
  bool IsKind(DWORD dwKind) override { return dwKind == kFeatureSetKindMain; }

  DWORD StartDoc(DWORD dwPhase) override {
    if (dwPhase != 1) return 0;
    m_bPageOpen = false;
    if (CApiPDL* pPdl = Pdl()) {
      if (!Planning()) pPdl->PrepareStartDoc();
      pPdl->EmitStartDoc(1);
    }
    return 0;
  }
  DWORD StartPage(DWORD dwPhase, ULONGLONG qwPage) override {
    if (!m_pJob) return 0;
    if (dwPhase == 0) {
      if (m_bRaster) {
        m_pJob->StartPageBuffer();
        m_pJob->SetOverrideSurface(m_pJob->GetPageSurface());
      }
      return 0;
    }
    if (dwPhase != 1) return 0;
    ++m_nPage;
    m_bPageOpen = true;
    m_qwPage = qwPage;
    if (CApiPDL* pPdl = Pdl()) {
      pPdl->EmitStartPage(1, qwPage);
      if (!Planning()) {
        pPdl->NotifyPlugInDraw(1, m_rcPage, 1.0f, m_nPage, &m_qwPage);
        pPdl->NotifyPlugInDraw3(0, m_rcPage, 1.0f, m_nPage, &m_qwPage);
      }
    }
    return 0;
  }
  DWORD EndPage(DWORD dwPhase, BYTE bValue) override {
    if (!m_pJob) return 0;
    if (dwPhase == 0) {
      if (m_bRaster) {
        DrawPage();
        m_pJob->SetOverrideSurface(nullptr);
      }
      DWORD* pState = m_pJob->GetPageState();
      if (pState && (*pState & kPageStateSheetBreak)) {
        // The pending sheet break ends the sheet here, without a PDL page end.
        *pState = (*pState | kPageStateSheetEnds | kPageStateSheetStarts) & ~kPageStateSheetBreak;
      } else if (CApiPDL* pPdl = Pdl()) {
        pPdl->EmitEndPage(0, bValue);
      }
      return 0;
    }
    if (dwPhase != 1) return 0;
    if (CApiPDL* pPdl = Pdl()) {
      if (!Planning()) {
        pPdl->NotifyPlugInDraw(2, m_rcPage, 1.0f, m_nPage, nullptr);
        pPdl->NotifyPlugInDraw3(1, m_rcPage, 1.0f, m_nPage, nullptr);
      }
      pPdl->EmitEndPage(1, bValue);
    }
    m_bPageOpen = false;
    return 0;
  }
  DWORD EndDoc(DWORD dwPhase) override {
    if (dwPhase != 1) return 0;
    if (CApiPDL* pPdl = Pdl()) {
      if (m_bPageOpen && !Planning()) pPdl->NotifyPlugInDraw3(1, m_rcPage, 1.0f, m_nPage, nullptr);
      pPdl->EmitEndDoc(1);
    }
    m_bPageOpen = false;
    return 0;
  }

  // Vector mode: phase 1 goes to the PDL object. Raster mode: drawing
  // reaches the render object only while a band is replayed.
  DWORD TextOut(DWORD dwPhase, TextOutEvent* r) override {
    return Draw(dwPhase, r, &CApiRender::RenderTextOut, &CApiPDL::EmitTextOut);
  }
  DWORD StretchBlt(DWORD dwPhase, StretchBltEvent* r) override {
    return Dispatch(
        dwPhase, r, [r](CApiRender* p) { p->RenderStretchBlt(r, 0); }, [r](CApiPDL* p) { p->EmitStretchBlt(1, r, 0); });
  }
  DWORD BitBlt(DWORD dwPhase, BitBltEvent* r) override {
    return Dispatch(
        dwPhase, r, [r](CApiRender* p) { p->RenderBitBlt(r, 0); }, [r](CApiPDL* p) { p->EmitBitBlt(1, r); });
  }
  DWORD PatBlt(DWORD dwPhase, PatBltEvent* r) override {
    return Draw(dwPhase, r, &CApiRender::RenderPatBlt, &CApiPDL::EmitPatBlt);
  }
  DWORD LineTo(DWORD dwPhase, LineToEvent* r) override {
    return Draw(dwPhase, r, &CApiRender::RenderLineTo, &CApiPDL::EmitLineTo);
  }
  DWORD FillRect(DWORD dwPhase, FillRectEvent* r) override {
    return Draw(dwPhase, r, &CApiRender::RenderFillRect, &CApiPDL::EmitFillRect);
  }
  DWORD FillPath(DWORD dwPhase, FillPathEvent* r) override {
    return Draw(dwPhase, r, &CApiRender::RenderFillPath, &CApiPDL::EmitFillPath);
  }
  DWORD StrokePath(DWORD dwPhase, StrokePathEvent* r) override {
    return Draw(dwPhase, r, &CApiRender::RenderStrokePath, &CApiPDL::EmitStrokePath);
  }
  DWORD StrokeAndFillPath(DWORD dwPhase, StrokeAndFillPathEvent* r) override {
    return Draw(dwPhase, r, &CApiRender::RenderStrokeAndFillPath, &CApiPDL::EmitStrokeAndFillPath);
  }
  DWORD ScanLines(DWORD dwPhase, ScanLinesEvent* r) override {
    return Draw(dwPhase, r, &CApiRender::RenderScanLines, &CApiPDL::EmitScanLines);
  }
  DWORD PassThrough(DWORD dwPhase, LPVOID pRecord) override {
    if (CApiPDL* pPdl = m_bRaster ? nullptr : VectorPdl(dwPhase)) pPdl->EmitPassThrough(1, pRecord);
    return 0;
  }
  DWORD DownloadTpdlFont(DWORD dwPhase, LPVOID pRecord) override {
    if (CApiPDL* pPdl = m_bRaster ? nullptr : VectorPdl(dwPhase)) pPdl->EmitDownloadTpdlFont(1, pRecord);
    return 0;
  }
  INT GetPageNumber() override { return m_pJob ? m_pJob->GetPageNumber() : 0; }
  RECTL* GetPagePlacement() override { return &m_rcPlacement; }
  FLOAT GetPageScale() override { return 1.0f; }
  LPVOID GetTabData(CApiPrinterData*, DWORD*) override { return nullptr; }
  bool FlushSheet(bool) override { return false; }

 private:
  // The mode and the page rectangle, from the job's printer data.
  void ReadSettings() {
    CApiPrinterData* pPd = m_pJob ? m_pJob->GetPrinterData() : nullptr;
    const PRINTER_SETUP* pSetup = pPd ? pPd->GetPrinterSetup() : nullptr;
    m_bRaster = pSetup && (pSetup->dwRasterFlags & kSetupRasterMode);
    SIZEL printable{};
    if (pPd && pPd->GetPrintableSizeDevUnits(&printable, 0, m_pJob)) m_rcPage = RECTL{0, 0, printable.cx, printable.cy};
  }
  CApiPDL* Pdl() const { return m_pJob ? m_pJob->GetPdlObject() : nullptr; }
  // The document replay's planning pass, which only collects page settings:
  // the page hooks and the job-start hook are left out.
  bool Planning() const { return m_pJob && m_pJob->IsDryReplay(); }
  CApiPDL* VectorPdl(DWORD dwPhase) const { return dwPhase == 1 && !m_bRaster ? Pdl() : nullptr; }
  CApiRender* Render(const void* pRecord) const {
    return m_bReplaying && pRecord && m_pJob ? m_pJob->GetRenderObject() : nullptr;
  }
  // A drawing event: to the render object in raster mode (while a band is
  // replayed), else in phase 1 to the PDL object.
  template <typename Event, typename RenderCall, typename EmitCall>
  DWORD Dispatch(DWORD dwPhase, Event* r, RenderCall render, EmitCall emit) {
    if (m_bRaster) {
      if (CApiRender* p = Render(r)) render(p);
    } else if (CApiPDL* pPdl = VectorPdl(dwPhase)) {
      emit(pPdl);
    }
    return 0;
  }
  template <typename Event>
  DWORD Draw(DWORD dwPhase, Event* r, bool (CApiRender::*render)(Event*), INT (CApiPDL::*emit)(INT, Event*)) {
    return Dispatch(
        dwPhase, r, [r, render](CApiRender* p) { (p->*render)(r); }, [r, emit](CApiPDL* p) { (p->*emit)(1, r); });
  }

  void DrawPage() {
    CApiObjBitmap* pSurface = m_pJob->GetPageSurface();
    BITMAPINFOHEADER* pHeader = pSurface ? pSurface->GetBitmapInfo() : nullptr;
    if (!pHeader || (pHeader->biBitCount != 8 && pHeader->biBitCount != 24) || pHeader->biWidth < 1) return;
    // The page's own size, before the surface may fall back to a band.
    const LONG lWidth = pHeader->biWidth, lPageHeight = pHeader->biHeight, lPageRows = AbsRows(lPageHeight);
    if (lPageRows < 1) return;
    // Bands of at most kBandBytes: a page is never held whole where bands
    // suffice (the surface may still fall back to fewer rows when even a
    // band cannot be had).
    const size_t pageStride = ((static_cast<size_t>(lWidth) * pHeader->biBitCount + 31) / 32) * 4;
    const int64_t bandBytes = std::max<int64_t>(1, zv::settings::GetInt(kBandBytesSetting, kBandBytes));
    const LONG lWantRows = static_cast<LONG>(
        std::clamp<int64_t>(bandBytes / static_cast<int64_t>(pageStride), 1, static_cast<int64_t>(lPageRows)));
    if (lWantRows < lPageRows) {
      pSurface->ResetFormat(lWidth, lPageHeight < 0 ? -lWantRows : lWantRows, 0, 0);
      pHeader = pSurface->GetBitmapInfo();
      if (!pHeader) return;
    }
    if (!pSurface->GetBits()) pSurface->CreateDIB(nullptr);
    BYTE* pBits = static_cast<BYTE*>(pSurface->GetBits());
    const LONG lBandRows = AbsRows(pHeader->biHeight);
    const bool bTopDown = pHeader->biHeight < 0;
    const size_t stride = ((static_cast<size_t>(lWidth) * pHeader->biBitCount + 31) / 32) * 4;
    if (pBits && lBandRows >= 1) {
      CPngPage png;
      bool bWrite = false;
      const std::string folder = PngFolder();
      if (!folder.empty()) {
        char szName[32];
        std::snprintf(szName, sizeof szName, "page%03d.png", m_nPage);
        bWrite = png.Open(folder + szName, lWidth, lPageRows, pHeader->biBitCount == 24);
      }
      for (LONG lTop = 0; lTop < lPageRows; lTop += lBandRows) {
        std::memset(pBits, 0xFF, stride * static_cast<size_t>(lBandRows));
        m_bReplaying = true;
        m_pJob->ReplayPageBuffer(lTop, lTop + lBandRows - 1, lTop, kAllRecordKinds);
        m_bReplaying = false;
        const LONG lRows = lPageRows - lTop < lBandRows ? lPageRows - lTop : lBandRows;
        for (LONG y = 0; bWrite && y < lRows; ++y)
          bWrite = png.WriteRow(pBits + stride * static_cast<size_t>(bTopDown ? y : lBandRows - 1 - y));
      }
      if (bWrite) png.Close();
    }
    // The next page starts from the page's size again, without bits held
    // between pages.
    pSurface->ResetFormat(lWidth, lPageHeight, 0, 0);
  }

  CApiPrintJob* m_pJob = nullptr;
  RECTL m_rcPlacement{};
  INT m_nIndex = 0;
  int m_nPage = 0;  // the current page, counted from 1 through the job
  ULONGLONG m_qwPage = 0;  // its descriptor, the page information of the hooks
  RECTL m_rcPage{};
  bool m_bRaster = false;
  bool m_bPageOpen = false;
  bool m_bReplaying = false;
};

}  // namespace

ZV_EXPORT void StandInSetPngFolder(const char* pszFolder) { g_folder = pszFolder ? pszFolder : ""; }

// The driver's user-interface feature library hands its requests for the
// main feature set here, under the main feature set's own name.
ZV_EXPORT void* GetClass(LPCSTR pszClassName, DWORD dwVersion) {
  if (!pszClassName || dwVersion != kClassVersion) return nullptr;
  if (std::strcmp(pszClassName, "CStandInMainFS") != 0 && strcasecmp(pszClassName, "CMainFeatureSet") != 0)
    return nullptr;
  return static_cast<CApiCommonFeatureSet*>(new CStandInMainFS());
}
