// CTabPrint: the tab of a tab sheet at the end of its page. The sheet's
// entry is chosen by its page number and the caller's print history; each
// text line becomes a flattened glyph outline (or, in the print bridge, comes
// from the outline records of tagged data 4), is laid out on the tab
// rectangle and filled through the PDL module or the render module.
#include <algorithm>
#include <climits>
#include <cstring>
#include <cwctype>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "framework/draw_events.h"
#include "framework/drawing_objects_api.h"
#include "framework/outline_geometry.h"
#include "framework/pdl_module_api.h"
#include "framework/pdmain.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/tab_print.h"
#include "platform/devmode.h"
#include "platform/loader.h"
#include "platform/memory.h"
#include "platform/winddi.h"
#include "platform/wingdi.h"

namespace {

constexpr DWORD kTabSheetFlag = 0x2000;  // of the page information's high half
constexpr DWORD kCatchUpPclXl = 1u << 23;
constexpr DWORD kCatchUpTpdl = 1u << 24;
constexpr DWORD kRasterMode = 0x1;
constexpr WORD kCoverFrontFlags = 0x0C;  // bits 2 and 3 of the cover-mode word
constexpr INT kHistoryIndexZero = 100;

bool IsBlank(WCHAR c) { return c == 0x20 || c == 0x09 || c == 0x3000; }

// The length of a line within its 261 units.
size_t LineLength(const WCHAR* p) {
  size_t n = 0;
  while (n < static_cast<size_t>(kTabTextUnits) && p[n]) ++n;
  return n;
}

INT HistoryValue(INT i) { return i == 0 ? kHistoryIndexZero : i; }

// The caller's history, copied; a count outside 0 to 50 counts 0.
struct History {
  INT slots[kTabHistorySlots] = {};
  INT count = 0;
  INT* pSlots = nullptr;
  INT* pCount = nullptr;

  History(INT* pS, INT* pC) : pSlots(pS), pCount(pC) {
    if (pSlots) std::memcpy(slots, pSlots, sizeof(slots));
    if (pCount) count = *pCount;
    if (count < 0 || count > kTabHistorySlots) count = 0;
  }
  bool Holds(INT i, INT n) const {
    const INT v = HistoryValue(i);
    for (INT k = 0; k < n && k < kTabHistorySlots; ++k)
      if (slots[k] == v) return true;
    return false;
  }
  void Record(INT i, INT nEntries, INT nMarked) {
    if (count < kTabHistorySlots) slots[count++] = HistoryValue(i);
    if (count >= nMarked) {
      for (INT k = 0; k < nEntries && k < kTabHistorySlots; ++k) slots[k] = 0;
      count = 0;
    }
  }
  void WriteBack() const {
    if (!pSlots || !pCount) return;
    std::memcpy(pSlots, slots, sizeof(slots));
    *pCount = count;
  }
};

// One outline record of tagged data 4 at an offset, checked: its size field
// at least 20, equal to 20 + L1 + L2 + L3 and inside the data, each L a
// multiple of 9. Null when it is not sound.
bool RecordAt(const BYTE* pData, DWORD cbData, DWORD at, TabOutlineRecord* r) {
  if (!pData || at > cbData || cbData - at < sizeof(TabOutlineRecord)) return false;
  std::memcpy(r, pData + at, sizeof(*r));
  const ULONGLONG sum = ULONGLONG{r->dwLength[0]} + r->dwLength[1] + r->dwLength[2];
  if (r->dwSize < sizeof(TabOutlineRecord) || r->dwSize != sizeof(TabOutlineRecord) + sum) return false;
  if (r->dwSize > cbData - at) return false;
  for (int k = 0; k < 3; ++k)
    if (r->dwLength[k] % 9 != 0) return false;
  return true;
}

}  // namespace

void CTabPrint::AttachForTest(BYTE* pMain, DEVMODEW* pDevMode, CApiPrinterData* pPrinterData, CApiPrintJob* pJob,
                              CApiPDL* pPdl, INT nPdlClass) {
  m_pMain = pMain;
  m_pDevMode = pDevMode;
  m_pPrinterData = pPrinterData;
  m_pJob = pJob;
  m_pPdl = pPdl;
  m_nPdlClass = nPdlClass;
}

bool CTabPrint::FrontCoverRule() const {
  if (!m_pMain) return false;
  WORD w;
  std::memcpy(&w, m_pMain + offsetof(PDMAIN, Cover.dwPrintSides), sizeof(w));
  return (w & kCoverFrontFlags) == kCoverFrontFlags;
}

// ---- Selection -------------------------------------------------------------------

TabEntry* CTabPrint::SelectTab(INT n) {
  History h(m_pHistoryA, m_pnCountA);
  const INT N = std::min(m_nCount, kTabMaxEntries);
  const INT M = MarkedCount();
  if (FrontCoverRule() && n == 1 && h.slots[0] == kHistoryIndexZero) n = 2;
  PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
  const DWORD dwCatchUp = m_nPdlClass == 3 ? kCatchUpTpdl : m_nPdlClass == 0 ? kCatchUpPclXl : 0;
  const bool bCatchUp = pSetup && (pSetup->dwOptionFlags & dwCatchUp) != 0;
  INT i = 0;
  for (Node* p = m_pHead ? m_pHead->pNext : nullptr; p && i < N; p = p->pNext, ++i) {
    if (h.Holds(i, N)) continue;
    TabEntry& e = p->entry;
    // With the catch-up bit a later marked entry not yet printed is taken
    // for a lower page number; entries below n and unmarked ones are passed.
    if (e.bPrint == 1 && (e.wPage == n || (bCatchUp && e.wPage > n))) {
      h.Record(i, N, M);
      h.WriteBack();
      return &e;
    }
  }
  if (n == 1 && FrontCoverRule()) {
    TabEntry* pFirst1 = nullptr;
    TabEntry* pLast2 = nullptr;
    for (Node* p = m_pHead ? m_pHead->pNext : nullptr; p; p = p->pNext) {
      if (p->entry.bPrint != 1) continue;
      if (p->entry.wPage == 1 && !pFirst1) pFirst1 = &p->entry;
      if (p->entry.wPage == 2) pLast2 = &p->entry;
    }
    return pFirst1 ? pFirst1 : pLast2;
  }
  h.WriteBack();
  return nullptr;
}

const BYTE* CTabPrint::SelectOutlineRecord(INT n, const BYTE* pRecords, DWORD cbRecords) {
  History h(m_pHistoryB, m_pnCountB);
  const INT N = std::min(m_nCount, kTabMaxEntries);
  const INT M = MarkedCount();
  if (FrontCoverRule() && n == 1 && h.slots[0] == kHistoryIndexZero) n = 2;
  // The record at `at`, checked; `ok` false once none is left.
  DWORD at = 0;
  TabOutlineRecord r{};
  bool ok = RecordAt(pRecords, cbRecords, at, &r);
  const auto next = [&]() {
    at += r.dwSize;
    ok = RecordAt(pRecords, cbRecords, at, &r);
  };
  INT i = 0;
  for (Node* p = m_pHead ? m_pHead->pNext : nullptr; p && ok && i < N; p = p->pNext, ++i) {
    const TabEntry& e = p->entry;
    if (e.bPrint != 1) continue;
    if (e.wPage == n && r.dwPage == static_cast<DWORD>(n)) {
      if (h.Holds(i, N)) {
        next();
        continue;
      }
      h.Record(i, N, M);
      h.WriteBack();
      return pRecords + at;
    }
    next();
  }
  if (n == 1 && FrontCoverRule()) {
    const BYTE* pFirst1 = nullptr;
    const BYTE* pLast2 = nullptr;
    at = 0;
    ok = RecordAt(pRecords, cbRecords, at, &r);
    i = 0;
    for (Node* p = m_pHead ? m_pHead->pNext : nullptr; p && ok && i < N; p = p->pNext, ++i) {
      if (p->entry.bPrint != 1) continue;
      if (p->entry.wPage == 1 && r.dwPage == 1 && !pFirst1) pFirst1 = pRecords + at;
      if (p->entry.wPage == 2 && r.dwPage == 2) pLast2 = pRecords + at;
      next();
    }
    return pFirst1 ? pFirst1 : pLast2;
  }
  h.WriteBack();
  return nullptr;
}

INT CTabPrint::CountLines(const TabEntry* pEntry) {
  if (!pEntry) return 0;
  INT c = 0;
  for (INT k = 0; k < 3; ++k) {
    const WCHAR* p = pEntry->szLine[k];
    const size_t n = LineLength(p);
    size_t i = 0;
    while (i < n && IsBlank(p[i])) ++i;
    if (i < n) c = k + 1;
  }
  return c;
}

bool CTabPrint::IsPrintBridgeProcess() {
  WCHAR path[MAX_PATH + 1] = {};
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::u16string s(path, std::min<DWORD>(n, MAX_PATH));
  for (char16_t& c : s)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return s.find(u"splwow64.exe") != std::u16string::npos;
}

size_t CTabPrint::FilterText(const WCHAR* pText, size_t n, const WORD* pGlyphs, WCHAR* pOut) {
  size_t k = 0;
  for (size_t i = 0; i < n; ++i) {
    const wint_t c = static_cast<wint_t>(pText[i]);
    if (pGlyphs[i] == 0xFFFF && !std::iswprint(c) && std::iswcntrl(c)) continue;
    pOut[k++] = pText[i];
  }
  return k;
}

// ---- The page hook ----------------------------------------------------------------

bool CTabPrint::OnPdlEvent(INT nPdlClass, CApiPDL* pPdl, CApiPrintJob* pJob, INT nEvent, const RECT* prcPage,
                           INT /*nScale*/, const ULONGLONG* pPageInfo, INT nPage) {
  m_nPdlClass = nPdlClass;
  if (nEvent == kTabEventStartPage && pPageInfo) m_qwPageInfo = *pPageInfo;
  if (nPdlClass != 0 && nPdlClass != 3) return true;
  CApiPrinterData* pData = pJob ? pJob->GetPrinterData() : nullptr;
  BYTE* pMain = pData ? reinterpret_cast<BYTE*>(pData->GetMainPrivateData()) : nullptr;
  if (!pMain) return true;
  m_pPrinterData = pData;
  m_pJob = pJob;
  m_pMain = pMain;
  m_pDevMode = pData->GetDevModeW();
  if (prcPage) m_rcTab = *prcPage;
  m_pPdl = pPdl;
  m_wLangId = pData->GetLanguageId();

  if (!Tab() || !Tab()->bTabInsert || !((m_qwPageInfo >> 32) & kTabSheetFlag)) return true;
  if (nEvent != kTabEventEndPage) return true;
  if (pPdl && !pPdl->EnterDeviceSpaceA()) return true;
  struct Leave {
    CApiPDL* p;
    ~Leave() {
      if (p) p->LeaveDeviceSpaceA();
    }
  } leave{pPdl};

  const DWORD dwLow = static_cast<DWORD>(m_qwPageInfo);
  const INT n = dwLow ? static_cast<INT>(dwLow) : (nPage < INT_MAX ? nPage + 1 : nPage);
  TabEntry* e = SelectTab(n);
  if (!e) return false;

  std::unique_ptr<BYTE[]> inflated;
  const BYTE* pRecord = nullptr;
  TabOutlineRecord R{};
  const bool bBridge = IsPrintBridgeProcess();
  if (bBridge) {
    const INT cb = pJob->GetTaggedData(kTaggedDataTabOutlines, nullptr);
    if (cb < 1) return true;
    std::unique_ptr<BYTE[]> data(new (std::nothrow) BYTE[cb]);
    if (!data) return false;
    pJob->GetTaggedData(kTaggedDataTabOutlines, data.get());
    BYTE* pInflated = nullptr;
    DWORD cbInflated = 0;
    if (DecompressData(data.get(), static_cast<DWORD>(cb), &pInflated, &cbInflated) != 0) return false;
    inflated.reset(pInflated);
    pRecord = SelectOutlineRecord(n, inflated.get(), cbInflated);
    if (!pRecord) return false;
    std::memcpy(&R, pRecord, sizeof(R));
  }

  const INT c = CountLines(e);
  if (c == 0) return false;
  const SHORT dir = Tab()->sDirection;
  const bool bReverse = (dir == 2 && (m_wLangId & 0xFF) == 0x11 && !Rotated()) ||
                        ((dir == 1 || dir == 4) && m_pDevMode && m_pDevMode->dmOrientation == 1 && Rotated());
  for (INT i = 1; i <= c; ++i) {
    const INT line = bReverse ? c - i + 1 : i;
    if (bBridge) {
      const INT m = dir == 2 ? c - i + 1 : i;
      DWORD at = sizeof(TabOutlineRecord);
      for (INT k = 0; k < m - 1; ++k) at += R.dwLength[k];
      const DWORD cbLine = R.dwLength[m - 1];
      PlaceLine(static_cast<INT>(cbLine / 9), pRecord + at, i, e->sPosition, c, false);
    } else {
      BuildTextOutline(e->szLine[line - 1], i, e->sPosition, c);
    }
  }
  return true;
}

// ---- Text outlines ----------------------------------------------------------------

namespace {

bool TextPath(HDC hdc, const WCHAR* p, int n, std::vector<POINT>* pPoints, std::vector<BYTE>* pTypes) {
  return FlattenedPathOf(hdc, [&] { TextOutW(hdc, 0, 0, p, n); }, pPoints, pTypes);
}

// Points and types in the outline form PlaceLine takes.
std::vector<BYTE> Pack(const std::vector<POINT>& points, const std::vector<BYTE>& types) {
  std::vector<BYTE> out(points.size() * 9);
  for (size_t i = 0; i < points.size(); ++i) {
    const int32_t xy[2] = {points[i].x, points[i].y};
    std::memcpy(out.data() + 8 * i, xy, sizeof(xy));
    out[8 * points.size() + i] = types[i];
  }
  return out;
}

}  // namespace

BYTE CTabPrint::GetFontCharSet(const CHAR* pszFace) {
  // The lines of one tab share the face: it is looked up once.
  if (m_nCharSet >= 0 && std::strncmp(m_szCharSetFace, pszFace, sizeof(m_szCharSetFace)) == 0)
    return static_cast<BYTE>(m_nCharSet);
  std::strncpy(m_szCharSetFace, pszFace, sizeof(m_szCharSetFace) - 1);
  m_nCharSet = LookUpFontCharSet(pszFace);
  return static_cast<BYTE>(m_nCharSet);
}

BYTE CTabPrint::LookUpFontCharSet(const CHAR* pszFace) { return LookUpFaceCharSet(pszFace, false); }

void CTabPrint::BuildTextOutline(const WCHAR* pText, INT nSlot, INT nPosition, INT nLines) {
  const TabSettings* s = Tab();
  if (!m_pMain || !s || !s->bTabInsert || s->bNoTabText) return;
  HDC hdc = CreateCompatibleDC(nullptr);
  if (!hdc) return;
  const int oldGraphicsMode = GetGraphicsMode(hdc);
  // The face name is read within its 32 bytes.
  CHAR face[33] = {};
  std::memcpy(face, s->szFaceName, sizeof(s->szFaceName));
  const LONG style = s->lFontStyle;
  const int yRes = m_pDevMode ? m_pDevMode->dmYResolution : 0;
  HFONT hFont = CreateFontA(-MulDiv(s->sFontSize, yRes, 72), 0, 0, 0, (style == 4 || style == 6) ? 700 : 400,
                            (style == 2 || style == 6) ? 1 : 0, 0, 0, GetFontCharSet(face), OUT_TT_ONLY_PRECIS, 0, 0,
                            0, face);
  if (!hFont) {
    DeleteDC(hdc);
    return;
  }
  HGDIOBJ hOld = SelectObject(hdc, hFont);

  const size_t n = LineLength(pText);
  std::vector<WORD> glyphs(n + 1);
  std::vector<WCHAR> text(n + 1);
  size_t k = 0;
  if (n && GetGlyphIndicesW(hdc, pText, static_cast<int>(n), glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS) != GDI_ERROR)
    k = FilterText(pText, n, glyphs.data(), text.data());
  SIZE extent{0, 0};
  if (k) GetTextExtentPoint32W(hdc, text.data(), static_cast<int>(k), &extent);

  std::vector<POINT> points;
  std::vector<BYTE> types;
  if (k && s->sDirection != 2) {
    if (TextPath(hdc, text.data(), static_cast<int>(k), &points, &types) && !points.empty()) {
      for (POINT& p : points) {
        p.x -= extent.cx / 2;
        p.y -= extent.cy / 2;
      }
      const std::vector<BYTE> outline = Pack(points, types);
      PlaceLine(static_cast<INT>(points.size()), outline.data(), nSlot, nPosition, nLines, false);
    }
  } else if (k) {
    TEXTMETRICW tm{};
    GetTextMetricsW(hdc, &tm);
    const LONG step = tm.tmHeight * 16 / 100;
    LONG y = 0;
    std::vector<POINT> allPoints;
    std::vector<BYTE> allTypes;
    const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    for (size_t i = 0; i < k; ++i) {
      if (!TextPath(hdc, &text[i], 1, &points, &types) || points.empty()) {
        if (IsBlank(text[i])) y += step;
        continue;
      }
      LONG minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
      for (const POINT& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
      }
      const LONG dx = -(std::abs(maxX - minX) / 2) - minX;
      const LONG dy = y - minY;
      GLYPHMETRICS gm{};
      GetGlyphOutlineW(hdc, text[i], GGO_METRICS, &gm, 0, nullptr, &identity);
      y += std::max<LONG>(gm.gmptGlyphOrigin.y, std::abs(maxY - minY)) + step;
      for (size_t j = 0; j < points.size(); ++j) {
        allPoints.push_back(POINT{points[j].x + dx, points[j].y + dy});
        allTypes.push_back(types[j]);
      }
    }
    if (!allPoints.empty()) {
      const std::vector<BYTE> outline = Pack(allPoints, allTypes);
      PlaceLine(static_cast<INT>(allPoints.size()), outline.data(), nSlot, nPosition, nLines, true);
    }
  }
  SelectObject(hdc, hOld);
  DeleteObject(hFont);
  SetGraphicsMode(hdc, oldGraphicsMode);
  DeleteDC(hdc);
}

// ---- Drawing ------------------------------------------------------------------------

// The box of a line's placed points, right and bottom edges excluded.
RECT CTabPrint::Extent(const LineBuffer& b) {
  if (b.n <= 0 || !b.pPlaced) return RECT{0, 0, 0, 0};
  RECT r{b.pPlaced[0].x, b.pPlaced[0].y, b.pPlaced[0].x, b.pPlaced[0].y};
  for (INT i = 1; i < b.n; ++i) {
    r.left = std::min(r.left, b.pPlaced[i].x);
    r.top = std::min(r.top, b.pPlaced[i].y);
    r.right = std::max(r.right, b.pPlaced[i].x);
    r.bottom = std::max(r.bottom, b.pPlaced[i].y);
  }
  if (r.right < INT_MAX) ++r.right;
  if (r.bottom < INT_MAX) ++r.bottom;
  return r;
}

void CTabPrint::DrawLines(INT nLines, SIZEL paper) {
  if (!m_pJob || !Tab()) return;
  PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
  const bool bRaster = pSetup && (pSetup->dwRasterFlags & kRasterMode);
  const TabSettings* s = Tab();
  const COLORREF color = s->sColorChoice == 8 ? s->dwTextColor2 : s->dwTextColor;
  for (INT k = 0; k < nLines && k < 3; ++k) {
    const LineBuffer& b = m_lines[k];
    if (!b.n) continue;
    CChunkList chunks;
    const bool ok = AppendFigureRecords(b.pPlaced, b.pTypes, static_cast<size_t>(b.n), &chunks);
    if (!ok || chunks.TotalSize() == 0 || chunks.TotalSize() > 0xFFFFFFFFu) continue;
    std::unique_ptr<BYTE[]> data(new (std::nothrow) BYTE[chunks.TotalSize()]);
    if (!data) continue;
    chunks.CopyTo(data.get(), chunks.TotalSize());

    CApiObjPath* pPath = m_pJob->CreatePathObject(0);
    CApiObjBrush* pBrush = m_pJob->CreateBrushObject(0);
    CApiObjRegion* pRegion = m_pJob->CreateRegionObject(0);
    if (pPath && pBrush && pRegion &&
        pPath->SetData(static_cast<DWORD>(chunks.TotalSize()), 0, 0, data.get(), false)) {
      FillPathEvent e{};
      e.pTarget = m_pJob->GetTargetSurface();
      pBrush->SetExactColor(false);
      pBrush->SetTarget(e.pTarget);
      if (LOGBRUSH* pLog = pBrush->GetLogBrush()) {
        *pLog = LOGBRUSH{BS_SOLID, color, 0};
        e.dwForeMix = R2_MASKPEN;
        e.dwBackMix = R2_MASKPEN;
      }
      pRegion->SetRects(&m_rcTab, 0, nullptr);
      e.pBrush = pBrush;
      e.pClip = pRegion;
      e.pPath = pPath;
      e.rcBounds = bRaster ? RECT{0, 0, m_rcTab.right, m_rcTab.bottom} : RECT{0, 0, paper.cx, paper.cy};
      e.dwFillOptions = 1;
      if (bRaster && m_pfnRasterSink) {
        TabRasterFill fill{&e, data.get(), static_cast<DWORD>(chunks.TotalSize()), m_rcTab, Extent(b), color};
        m_pfnRasterSink(m_pRasterSinkContext, fill);
      } else if (bRaster) {
        if (CApiRender* pRender = m_pJob->GetRenderObject()) pRender->RenderFillPath(&e);
      } else if (m_pPdl) {
        m_pPdl->EmitFillPath(1, &e);
      }
    }
    delete pPath;
    delete pRegion;
    delete pBrush;
  }
}
