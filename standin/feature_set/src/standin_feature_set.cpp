// The stand-in main feature set: it plays the main render-time feature set
// of a job in raster mode. Each page is buffered by the job; at the page end
// it is drawn band by band into the job's page surface (the whole page when
// the surface's bits can be had for it, else bands of the rows the surface
// fell back to), every drawing event going to the job's render object, and
// each band is appended to one PNG file a page.
//
// Exports:
//   GetClass("CStandInMainFS", 14)   the feature set
//   StandInSetPngFolder(folder)      where pages go ("<folder>page%03d.png",
//                                    pages counted from 1 in each job); null
//                                    or empty: pages are drawn, not written
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/draw_events.h"
#include "framework/drawing_objects_api.h"
#include "framework/feature_set_api.h"
#include "framework/pdl_module_api.h"
#include "framework/print_job_api.h"
#include "platform/loader.h"

namespace {

constexpr DWORD kClassVersion = 14;
constexpr LONG kPriority = 1000;
constexpr DWORD kAllRecordKinds = 0x1FF1;

std::string g_folder;

struct EventTable {
  LONG table[kFsEventCount * kFsPhaseCount] = {};
  EventTable() {
    table[kFsEventStartPage * kFsPhaseCount] = kPriority;
    table[kFsEventEndPage * kFsPhaseCount] = kPriority;
    for (int e = kFsEventTextOut; e <= kFsEventStrokeAndFillPath; ++e) table[e * kFsPhaseCount + 1] = kPriority;
  }
};
const EventTable g_table;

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
  }
  void SetIndex(INT n) override { m_nIndex = n; }
  INT GetIndex() override { return m_nIndex; }
  const LONG* GetEventTable() override { return g_table.table; }
  bool IsKind(DWORD dwKind) override { return dwKind == kFeatureSetKindMain; }

  DWORD StartDoc(DWORD) override { return 0; }
  DWORD EndDoc(DWORD) override { return 0; }
  DWORD StartPage(DWORD dwPhase, ULONGLONG) override {
    if (dwPhase != 0 || !m_pJob) return 0;
    m_pJob->StartPageBuffer();
    m_pJob->SetOverrideSurface(m_pJob->GetPageSurface());
    return 0;
  }
  DWORD EndPage(DWORD dwPhase, BYTE) override {
    if (dwPhase != 0 || !m_pJob) return 0;
    ++m_nPage;
    DrawPage();
    m_pJob->SetOverrideSurface(nullptr);
    return 0;
  }

  // Drawing reaches the render object only while a band is replayed.
  DWORD TextOut(DWORD, TextOutEvent* r) override { return Draw(r, &CApiRender::RenderTextOut); }
  DWORD StretchBlt(DWORD, StretchBltEvent* r) override {
    if (CApiRender* p = Render(r)) p->RenderStretchBlt(r, 0);
    return 0;
  }
  DWORD BitBlt(DWORD, BitBltEvent* r) override {
    if (CApiRender* p = Render(r)) p->RenderBitBlt(r, 0);
    return 0;
  }
  DWORD PatBlt(DWORD, PatBltEvent* r) override { return Draw(r, &CApiRender::RenderPatBlt); }
  DWORD LineTo(DWORD, LineToEvent* r) override { return Draw(r, &CApiRender::RenderLineTo); }
  DWORD FillRect(DWORD, FillRectEvent* r) override { return Draw(r, &CApiRender::RenderFillRect); }
  DWORD FillPath(DWORD, FillPathEvent* r) override { return Draw(r, &CApiRender::RenderFillPath); }
  DWORD StrokePath(DWORD, StrokePathEvent* r) override { return Draw(r, &CApiRender::RenderStrokePath); }
  DWORD StrokeAndFillPath(DWORD, StrokeAndFillPathEvent* r) override {
    return Draw(r, &CApiRender::RenderStrokeAndFillPath);
  }
  bool FinishPendingSheet(bool) override { return false; }

 private:
  CApiRender* Render(const void* pRecord) const {
    return m_bReplaying && pRecord && m_pJob ? m_pJob->GetRenderObject() : nullptr;
  }
  template <typename Event>
  DWORD Draw(Event* r, bool (CApiRender::*op)(Event*)) {
    if (CApiRender* p = Render(r)) (p->*op)(r);
    return 0;
  }

  void DrawPage() {
    CApiObjBitmap* pSurface = m_pJob->GetPageSurface();
    BITMAPINFOHEADER* pHeader = pSurface ? pSurface->GetBitmapInfo() : nullptr;
    if (!pHeader || (pHeader->biBitCount != 8 && pHeader->biBitCount != 24) || pHeader->biWidth < 1) return;
    // The page's own size, before the surface may fall back to a band.
    const LONG lWidth = pHeader->biWidth, lPageHeight = pHeader->biHeight, lPageRows = AbsRows(lPageHeight);
    if (lPageRows < 1) return;
    if (!pSurface->GetBits()) pSurface->CreateDIB(nullptr);
    BYTE* pBits = static_cast<BYTE*>(pSurface->GetBits());
    const LONG lBandRows = AbsRows(pHeader->biHeight);
    const bool bTopDown = pHeader->biHeight < 0;
    const size_t stride = ((static_cast<size_t>(lWidth) * pHeader->biBitCount + 31) / 32) * 4;
    if (pBits && lBandRows >= 1) {
      CPngPage png;
      bool bWrite = false;
      if (!g_folder.empty()) {
        char szName[32];
        std::snprintf(szName, sizeof szName, "page%03d.png", m_nPage);
        bWrite = png.Open(g_folder + szName, lWidth, lPageRows, pHeader->biBitCount == 24);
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
  INT m_nIndex = 0;
  int m_nPage = 0;
  bool m_bReplaying = false;
};

}  // namespace

ZV_EXPORT void StandInSetPngFolder(const char* pszFolder) { g_folder = pszFolder ? pszFolder : ""; }

ZV_EXPORT void* GetClass(LPCSTR pszClassName, DWORD dwVersion) {
  if (!pszClassName || dwVersion != kClassVersion || std::strcmp(pszClassName, "CStandInMainFS") != 0)
    return nullptr;
  return static_cast<CApiCommonFeatureSet*>(new CStandInMainFS());
}

