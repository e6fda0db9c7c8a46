// Render-time feature sets for the rendering core's tests. GetClass makes one
// by class name; each name has its own event table:
//   "CTestMainFS"   the main feature set's table; in phase 1 it writes known
//                   bytes through the job for each document and page event
//                   and sends the job's queued data at the start of document
//   "CTestPlugFS"   the plug-in wrapper's table
//   "CTestLowFS"    only StartDoc, in phase 0, with priority 100
//   "CTestNegFS"    only StartDoc, in phase 0, with priority -5
//   "CTestPosterFS" the poster (kind 6, no event table) with the tiling the
//                   test scripts through ZvTestSetPoster; it logs
//                   "Poster.Init2", "Poster.SetTileIndex(<n>)" and
//                   "Poster.SetProofSheet(<on>)"
//   "CTestSecurityFS" the security package (kind 9, no event table); it
//                   logs each of its operations as "Security.<operation>(...)"
//                   and its cancel latch (IsActive) answers what the test
//                   scripts through ZvTestSetSecurityCancel
//   "CTestDrawFS"   only the drawing events, in phases 0, 1 and 2 (priority
//                   500)
//   "CTestBandFS"   buffers each page and draws it in bands, as a raster
//                   language does: at the start of a page (phase 0) it starts
//                   the job's page buffer and makes the page surface the
//                   override surface; at its end (phase 0) it logs
//                   "Band.Band(<n>)" and replays the buffer for each of 14
//                   bands of 512 lines, then clears the override; the drawing
//                   events in phase 1
// Every call is logged as "<name>.<operation>(<argument>)"; the library logs
// "FS.unload" when it is unloaded. A drawing event's argument is what its
// block and the objects it points to hold (see Describe below), or "(nil)";
// an image event adds a line "<name>Data.<operation>(<phase>,<contents>)"
// with the first bytes and colours of its source (see Contents).
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/drawing_objects_api.h"

#include "framework/feature_set_api.h"
#include "framework/poster_api.h"
#include "framework/poster_rect.h"
#include "framework/user_driver_api.h"
#include "framework/font_manager_api.h"
#include "platform/loader.h"
#include "platform/wingdi.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "test_module_log.h"

namespace {

// Borrowed pointer to the test's log, which must outlive its use here. While it is null, Log drops
// its lines, so objects made before ZvTestSetLog leave no trace of their making. The globals below
// hold the test's scripts; they belong to the loaded library, not to one object, so a script stays
// in force for later jobs until a test sets it again.
ZvTestLog* g_pLog = nullptr;
bool g_bPreviewAnswer = true;
bool g_bLogPageSettings = false;
std::vector<std::string> g_ticketValues;
std::vector<unsigned char> g_tabData;  // the scripted tab list

void Log(const std::string& line) {
  if (g_pLog) g_pLog->push_back(line);
}

// One priority table for each feature set name, indexed event * 3 + phase, with 16 events of three
// phases. A zero entry means the feature set is not called for that event and phase. Everything
// starts zeroed, so the constructor writes just the calls a table asks for.
struct Tables {
  LONG main[48];
  LONG plug[48];
  LONG low[48];
  LONG neg[48];
  LONG draw[48];
  LONG band[48];
  Tables() : main{}, plug{}, low{}, neg{}, draw{}, band{} {
    // Rows are the document and page events 0 to 3, columns the phases 0 to 2. The main table has
    // StartDoc in phase 1 alone, while its page events also run in phase 0, ahead of the plug-in's
    // or behind it as the priorities decide.
    const LONG mainRows[4][3] = {{0, 1000, 0}, {5000, 1000, 0}, {5000, 1000, 0}, {5000, 1000, 0}};
    const LONG plugRows[4][3] = {{5000, 1000, 5000}, {5000, 1000, 5000}, {5000, 1000, 5000}, {9999, 1000, 1}};
    for (int e = 0; e < 16; ++e)
      for (int p = 0; p < 3; ++p) {
        // For example event 1, phase 0 is index 3 and gets 5000 from mainRows, while event 4,
        // phase 1 is index 13 and gets the flat 1000. The plug-in table stays zero from event 4
        // on, so it sees no drawing.
        main[e * 3 + p] = e < 4 ? mainRows[e][p] : (p == 1 ? 1000 : 0);
        plug[e * 3 + p] = e < 4 ? plugRows[e][p] : 0;
      }
    low[0] = 100;
    neg[0] = -5;
    // Events 4 to 12 are the nine drawing events. The three data events after them, 13 to 15, stay
    // zero in both tables, so neither of these feature sets receives them.
    for (int e = 4; e <= 12; ++e) {
      for (int p = 0; p < 3; ++p) draw[e * 3 + p] = 500;
      band[e * 3 + 1] = 500;
    }
    // The start and end of a page must be entered in phase 0, because Bands() acts in that phase
    // alone. Without these two entries the page would be neither buffered nor replayed.
    band[1 * 3] = 500;
    band[2 * 3] = 500;
  }
};
// Feature sets keep pointers into this object, and Writes() and Bands() compare those pointers to
// tell the main and the band feature set from the others. A copied table with the same numbers
// would lose that behaviour.
const Tables g_tables;


// The attribute makes the compiler check the arguments against the format, which is why callers
// cast the Windows integer types to int or unsigned first.
std::string Fmt(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
std::string Fmt(const char* pszFormat, ...) {
  // Output beyond 255 characters is cut off without notice. Text of open length, such as point
  // lists or document text, is therefore joined as std::string and not passed through here.
  char sz[256];
  va_list args;
  va_start(args, pszFormat);
  std::vsnprintf(sz, sizeof sz, pszFormat, args);
  va_end(args);
  return sz;
}

// Bytes as lower-case hexadecimal digits.
std::string Hex(const std::vector<BYTE>& bytes) {
  std::string out;
  for (BYTE b : bytes) out += Fmt("%02x", static_cast<unsigned>(b));
  return out;
}
std::string Rect(const RECT& r) { return Fmt("(%d,%d,%d,%d)", static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right), static_cast<int>(r.bottom)); }
std::string Point(const POINT& p) { return Fmt("(%d,%d)", static_cast<int>(p.x), static_cast<int>(p.y)); }

// A brush: "-", "#rrggbb" (its colour), "hatch<n>:<fore>/<back>" or
// "pat<w>x<h>" with the first two colour-table entries of a pattern.
std::string Brush(CApiObjBrush* b) {
  if (!b) return "-";
  const LOGBRUSH* lb = b->GetLogBrush();
  // The pattern is tested before the LOGBRUSH, so a brush that has a pattern bitmap is described
  // by its size and colours whatever its style says. The colour table must hold at least two
  // entries when there is one.
  if (b->GetPatternDIB()) {
    const BITMAPINFOHEADER* h = b->GetPatternDIB();
    std::string out = Fmt("pat%dx%d", static_cast<int>(h->biWidth), static_cast<int>(h->biHeight));
    if (const auto* t = static_cast<const DWORD*>(b->GetPatternColorTable()))
      out += Fmt(":%06X/%06X", static_cast<unsigned>(t[0]), static_cast<unsigned>(t[1]));
    return out;
  }
  if (lb && lb->lbStyle == BS_HATCHED)
    return Fmt("hatch%u:%06X/%06X", static_cast<unsigned>(lb->lbHatch), static_cast<unsigned>(b->GetForeColor()),
               static_cast<unsigned>(b->GetBackColor()));
  // The colour is printed as the number stored, without reordering its bytes. A brush without a
  // LOGBRUSH prints as #000000 and so looks the same as a black one in the log.
  return Fmt("#%06X", static_cast<unsigned>(lb ? lb->lbColor : 0));
}

std::string Clip(CApiObjRegion* r) {
  // Only the bounding box is logged, so a region of several rectangles cannot be told from a
  // single rectangle of the same extent. No region and a region without bounds both give "-".
  RECT bounds{};
  if (!r || !r->GetBounds(&bounds)) return "-";
  return Rect(bounds);
}

std::string Bitmap(CApiObjBitmap* b) {
  const BITMAPINFOHEADER* h = b ? b->GetBitmapInfo() : nullptr;
  if (!h) return "-";
  // The height keeps its sign: a top-down DIB of 8 rows, whose header holds -8, shows as for
  // example 16x-8@24.
  return Fmt("%dx%d@%u", static_cast<int>(h->biWidth), static_cast<int>(h->biHeight), static_cast<unsigned>(h->biBitCount));
}

// The points of a path (28.4 fixed point shown as whole pixels).
std::string Path(CApiObjPath* p) {
  const BYTE* d = p ? p->GetPathData() : nullptr;
  if (!d) return "-";
  std::string out;
  // The data is a run of records: a flags DWORD, a point count DWORD, then 8 bytes for each point.
  // At most 8 records of 8 points are read, which keeps the log line short.
  for (int rec = 0; rec < 8; ++rec) {
    DWORD flags, n;
    std::memcpy(&flags, d, 4);
    std::memcpy(&n, d + 4, 4);
    for (DWORD i = 0; i < n && i < 8; ++i) {
      LONG xy[2];
      std::memcpy(xy, d + 8 + i * 8, 8);
      // The division truncates toward zero, so 40 (2.5 pixels) shows as 2 and -8 (half a pixel) as
      // 0. Tests cannot see sub-pixel differences here.
      out += Fmt("(%d,%d)", static_cast<int>(xy[0] / 16), static_cast<int>(xy[1] / 16));
    }
    // Bit 0x100 marks the last record. A record of more than 8 points also ends the walk, after
    // its first 8 have been printed.
    if ((flags & 0x100) || n > 8) break;
    // The next record follows the header and points directly: a record of 3 points takes 8 + 24 =
    // 32 bytes.
    d += 8 + n * 8;
  }
  return out;
}

std::string Pen(CApiObjPen* p) {
  if (!p) return "-";
  // A solid pen of width 3 reads like "w3:#0000FF". The brush and the dash count are added only
  // when the pen has them, so a missing part in the log means the pen has none.
  std::string out = Fmt("w%u:#%06X", static_cast<unsigned>(p->GetWidth()), static_cast<unsigned>(p->GetColor()));
  if (CApiObjBrush* b = p->FindPenBrush()) out += ":" + Brush(b);
  if (DWORD n = p->GetStyleCount()) out += Fmt(":dashes%u", static_cast<unsigned>(n));
  return out;
}

// What an image event's source holds: its first bytes of bits, its first two
// colours, and the contrast of its colour adjustment; empty without either.
std::string Contents(CApiObjBitmap* pSource, const void* pAdjustment) {
  std::string out;
  if (const BITMAPINFOHEADER* h = pSource ? pSource->GetBitmapInfo() : nullptr) {
    const auto* bits = static_cast<const BYTE*>(pSource->GetBits());
    out += "bits=";
    // The count is bounded by biSizeImage as well as by 8. A header that leaves this field 0, as
    // uncompressed DIBs may, gives a bare "bits=".
    for (DWORD i = 0; bits && i < 8 && i < h->biSizeImage; ++i) out += Fmt("%02X", bits[i]);
    // Above 8 bits per pixel the pixels carry their own colours, so the table is read for palette
    // images alone; it must have at least two entries.
    if (h->biBitCount <= 8 && pSource->GetColorTable()) {
      const auto* t = reinterpret_cast<const DWORD*>(pSource->GetColorTable());
      out += Fmt(" pal=%06X/%06X", static_cast<unsigned>(t[0]), static_cast<unsigned>(t[1]));
    }
  }
  if (pAdjustment) {
    SHORT contrast;
    // Offset 16 is caContrast in a COLORADJUSTMENT, after eight 2-byte fields. The bytes are
    // copied because the pointer is untyped.
    std::memcpy(&contrast, static_cast<const BYTE*>(pAdjustment) + 16, sizeof contrast);
    out += Fmt("%scontrast=%d", out.empty() ? "" : " ", static_cast<int>(contrast));
  }
  return out;
}

std::string Describe(const char* pszOp, LPVOID pArg) {
  // The operation name selects the record type that pArg is cast to, so the names passed by the
  // overrides in CTestFeatureSet must match these strings exactly. Drawing() handles a null record
  // itself; the decoding branches rely on pArg being valid.
  const std::string op = pszOp;
  if (op == "TextOut") {
    auto* e = static_cast<TextOutEvent*>(pArg);
    std::string text;
    for (DWORD i = 0; e->pText && i < e->dwTextLength; ++i) text += static_cast<char>(e->pText[i]);
    std::string out = "text=" + text + " pos=";
    // Positions go by the glyph count and the text by its own length, as the two may differ. Each
    // loop also checks its pointer, so an absent array prints as nothing.
    for (DWORD i = 0; e->pPositions && i < e->dwGlyphCount; ++i) out += Point(e->pPositions[i]);
    out += " bounds=" + Rect(e->rcBounds) + " fg=" + Brush(e->pForeBrush) + " bg=" + Brush(e->pBackBrush) +
           " clip=" + Clip(e->pClip) + Fmt(" mix=%u/%u align=%u", static_cast<unsigned>(e->dwForeMix), static_cast<unsigned>(e->dwBackMix), static_cast<unsigned>(e->dwTextAlign));
    if (e->prcOpaque) out += " opaque=" + Rect(*e->prcOpaque);
    if (e->pGlyphIndexes) out += Fmt(" tt=%u", static_cast<unsigned>(e->pGlyphIndexes[0]));
    if (CApiObjTtf* ttf = e->pFont ? e->pFont->GetTtfObject() : nullptr) {
      // The downloaded font as the records carried it: version, tables, the
      // first glyph's bytes.
      DWORD tables = 0, cb = 0, tag = 0, sum = 0;
      while (ttf->GetTableAt(tables, &tag, &cb, &sum)) ++tables;
      DWORD cbGlyph = 0;
      const bool bGlyph = e->pGlyphIndexes && ttf->FindGlyph(e->pGlyphIndexes[0], &cbGlyph);
      out += Fmt(" ttf=%08X/%u/%u", static_cast<unsigned>(ttf->GetVersion()), static_cast<unsigned>(tables),
                 static_cast<unsigned>(bGlyph ? cbGlyph : 0));
      if (CApiFontManager* fm = e->pFont->GetFontManager()) {
        // The font as its manager answers: face, the 'head' table and the
        // first glyph's stored bytes, whether the first character has an
        // outline.
        fm->SetFont(e->pFont);
        // The font has to be selected first, since the manager's queries below take no font
        // argument and answer for the one set.
        WCHAR face[64] = {};
        fm->GetTextFaceW(64, face);
        std::string name;
        // Narrowing keeps the low byte of each character, so ASCII names read normally while
        // U+0141 would show as "A" (0x41).
        for (const WCHAR* c = face; *c; ++c) name += static_cast<char>(*c);
        // The tag is the four letters with the first in the low byte: 0x68 'h', 0x65 'e', 0x61
        // 'a', 0x64 'd'. The null buffer with length 0 asks for the table's size, as GetFontData
        // does in GDI.
        const DWORD head = fm->GetFontData(0x64616568, 0, nullptr, 0);  // 'head'
        const DWORD stored = e->pGlyphIndexes ? fm->GetStoredGlyphData(e->pGlyphIndexes[0], nullptr) : 0;
        GLYPHMETRICS gm{};
        const DWORD outline =
            e->pText && e->dwTextLength ? fm->GetGlyphOutline(e->pText[0], nullptr, 0, &gm, GGO_NATIVE) : 0;
        // Both 0 and GDI_ERROR count as no outline and print "-". The outline is asked by
        // character and the stored data by glyph index, so a line with both shows that the two
        // ways into the font work.
        out += Fmt(" fm=%s/%u/%u/%s", name.c_str(), static_cast<unsigned>(head), static_cast<unsigned>(stored),
                   outline && outline != GDI_ERROR ? "outline" : "-");
      }
    }
    if (e->pFont) {
      const FontDescription* d = e->pFont->GetFontInfo();
      out += Fmt(" font=%u:w%d:", static_cast<unsigned>(d->dwFontId), static_cast<int>(d->lWeight));
      for (const WCHAR* c = d->pszFaceName; c && *c; ++c) out += static_cast<char>(*c);
    }
    return out;
  }
  if (op == "FillRect") {
    auto* e = static_cast<FillRectEvent*>(pArg);
    std::string out = "rects=";
    for (DWORD i = 0; e->pRects && i < e->dwRectCount; ++i) out += Rect(e->pRects[i]);
    return out + " bounds=" + Rect(e->rcBounds) + " brush=" + Brush(e->pBrush) + " clip=" + Clip(e->pClip);
  }
  if (op == "StretchBlt") {
    auto* e = static_cast<StretchBltEvent*>(pArg);
    // The colour adjustment appears here as " adj" only; its contrast and the source's bytes go on
    // the separate Data line that Drawing() writes from Contents().
    return "src=" + Bitmap(e->pSource) +
           Fmt(" srcrect=%d,%d,%d,%d dst=%d,%d,%d,%d ht=%d,%d rop=%06X/%06X mode=%u flags=%u", static_cast<int>(e->lSrcLeft), static_cast<int>(e->lSrcTop), static_cast<int>(e->lSrcWidth), static_cast<int>(e->lSrcHeight), static_cast<int>(e->lDstLeft), static_cast<int>(e->lDstTop), static_cast<int>(e->lDstWidth), static_cast<int>(e->lDstHeight), static_cast<int>(e->ptHalftoneOrigin.x), static_cast<int>(e->ptHalftoneOrigin.y), static_cast<unsigned>(e->dwForeRop), static_cast<unsigned>(e->dwBackRop), static_cast<unsigned>(e->dwStretchMode), static_cast<unsigned>(e->dwFlags)) +
           " mask=" + Bitmap(e->pMask) + " brush=" + Brush(e->pBrush) + " clip=" + Clip(e->pClip) +
           (e->pColorAdjustment ? " adj" : "");
  }
  if (op == "BitBlt") {
    auto* e = static_cast<BitBltEvent*>(pArg);
    return Fmt("dst=%d,%d,%d,%d srcpt=%d,%d rop=%06X/%06X flags=%u", static_cast<int>(e->lDstLeft), static_cast<int>(e->lDstTop), static_cast<int>(e->lDstWidth), static_cast<int>(e->lDstHeight), static_cast<int>(e->ptSource.x), static_cast<int>(e->ptSource.y), static_cast<unsigned>(e->dwForeRop), static_cast<unsigned>(e->dwBackRop), static_cast<unsigned>(e->dwFlags)) +
           " src=" + Bitmap(e->pSource) + " brush=" + Brush(e->pBrush) + " clip=" + Clip(e->pClip);
  }
  if (op == "PatBlt") {
    auto* e = static_cast<PatBltEvent*>(pArg);
    return "bounds=" + Rect(e->rcBounds) + " brush=" + Brush(e->pBrush) + " clip=" + Clip(e->pClip) +
           Fmt(" mix=%u/%u", static_cast<unsigned>(e->dwForeMix), static_cast<unsigned>(e->dwBackMix));
  }
  if (op == "LineTo") {
    auto* e = static_cast<LineToEvent*>(pArg);
    std::string out = "pts=";
    for (DWORD i = 0; e->pPoints && i < e->dwPointCount; ++i) out += Point(e->pPoints[i]);
    return out + " bounds=" + Rect(e->rcBounds) + " brush=" + Brush(e->pBrush) + " clip=" + Clip(e->pClip) +
           Fmt(" mix=%u", static_cast<unsigned>(e->dwMix));
  }
  if (op == "FillPath") {
    auto* e = static_cast<FillPathEvent*>(pArg);
    return "path=" + Path(e->pPath) + " bounds=" + Rect(e->rcBounds) + " brush=" + Brush(e->pBrush) +
           " clip=" + Clip(e->pClip) + Fmt(" opt=%u", static_cast<unsigned>(e->dwFillOptions));
  }
  if (op == "StrokePath") {
    auto* e = static_cast<StrokePathEvent*>(pArg);
    return "path=" + Path(e->pPath) + " bounds=" + Rect(e->rcBounds) + " pen=" + Pen(e->pPen) +
           " clip=" + Clip(e->pClip);
  }
  if (op == "StrokeAndFillPath") {
    auto* e = static_cast<StrokeAndFillPathEvent*>(pArg);
    return "path=" + Path(e->pPath) + " bounds=" + Rect(e->rcBounds) + " pen=" + Pen(e->pPen) +
           " brush=" + Brush(e->pFillBrush) + " clip=" + Clip(e->pClip);
  }
  if (op == "PassThrough") {
    // The block as the modules read it: its length and that many bytes.
    const BYTE* p = static_cast<const BYTE*>(pArg);
    DWORD cb;
    // The length is a DWORD at offset 16 and the data starts at offset 24. A block with 5 at
    // offset 16 and HELLO from offset 24 gives "len=5 data=HELLO". The string is built with its
    // length, so zero bytes in the data stay in the log line.
    std::memcpy(&cb, p + 16, sizeof cb);
    return Fmt("len=%u data=", static_cast<unsigned>(cb)) + std::string(reinterpret_cast<const char*>(p + 24), cb);
  }
  // Operations without a branch above, DownloadTpdlFont and ScanLines, show the record's address.
  // It can differ from run to run, so a test should match these lines by their start.
  char sz[32];
  std::snprintf(sz, sizeof sz, "%p", pArg);
  return sz;
}

// Every test feature set has the main feature set's operations, so that the
// one answering kind 0 can stand in for it.
class CTestFeatureSet final : public CApiMainFeatureSet {
 public:
  // One class serves six of the class names. The name is the prefix of its log lines, the kind is
  // what IsKind answers to, and the table decides both when the job calls the object and whether
  // it writes or bands. The table is not copied and must outlive the object.
  CTestFeatureSet(std::string name, const LONG* pTable, DWORD dwKind)
      : m_name(std::move(name)), m_pTable(pTable), m_dwKind(dwKind) {}
  ~CTestFeatureSet() override { Log(m_name + ".~"); }

  void SetPrintJob(CApiPrintJob* pJob) override {
    m_pJob = pJob;
    Log(m_name + ".SetPrintJob");
  }
  void DevModeChanged() override { Log(m_name + ".DevModeChanged(page " + std::to_string(m_pJob ? m_pJob->GetPageNumber() : -1) + ")"); }
  void SetIndex(INT n) override {
    m_nIndex = n;
    Log(m_name + ".SetIndex(" + std::to_string(n) + ")");
  }
  INT GetIndex() override { return m_nIndex; }
  const LONG* GetEventTable() override { return m_pTable; }
  bool IsKind(DWORD dwKind) override { return dwKind == m_dwKind; }

  // The preview window's walk: the sheets, then every page of each sheet;
  // it logs "<name>.Preview(<pages>,<sheets>)" and answers what the test
  // scripted (ZvTestSetPreviewAnswer).
  bool RunPrintPreview(CApiPrintJob* pJob, CApiUserDriver* pUserDriver) override {
    // A missing job or user driver answers false before anything is logged, whatever answer the
    // test has scripted.
    if (!pJob || !pUserDriver) return false;
    const DWORD dwPages = pUserDriver->GetPageCount(pJob);
    SheetList sheets;
    BYTE bLast = 0;
    const INT nSheets = pUserDriver->BuildSheetList(pJob, &sheets, &bLast);
    Log(m_name + ".Preview(" + std::to_string(dwPages) + "," + std::to_string(nSheets) + ")");
    if (pJob->GetPosterFeatureSet()) {
      // A poster's sheets are shown one by one.
      // Each sheet is logged with the paper and orientation it left in the
      // job's DEVMODE: "<name>.Sheet(<k>) paper=<n> orientation=<n>".
      for (DWORD k = 0; k < dwPages; ++k) {
        // Replaying a sheet may change the paper and orientation in the job's DEVMODE, so the
        // DEVMODE is fetched again after each replay and not once before the loop.
        pUserDriver->ReplayPosterSheet(k, pJob);
        CApiPrinterData* pPd = pJob->GetPrinterData();
        const DEVMODEW* pDevMode = pPd ? pPd->GetDevModeW() : nullptr;
        if (pDevMode)
          Log(m_name + ".Sheet(" + std::to_string(k) + ") paper=" + std::to_string(pDevMode->dmPaperSize) +
              " orientation=" + std::to_string(pDevMode->dmOrientation));
      }
    } else {
      // nFirst and nLast are both included: sheets of 1 to 2 and 3 to 4 replay the pages 1, 2, 3,
      // 4 in that order.
      for (INT i = 0; i < sheets.GetCount(); ++i)
        for (INT k = sheets.GetAt(i)->nFirst; k <= sheets.GetAt(i)->nLast; ++k)
          pUserDriver->ReplayPage(static_cast<DWORD>(k), pJob);
    }
    // The list was filled by the user driver and goes back to it for release, once the walk no
    // longer reads the entries.
    pUserDriver->ReleaseSheetList(&sheets);
    return g_bPreviewAnswer;
  }

  DWORD StartDoc(DWORD dwPhase) override {
    Event("StartDoc", dwPhase, "");
    if (Writes(dwPhase)) {
      // The mark is written before the queued data is sent, so in the output the queued
      // pass-through bytes come after "<START>".
      Write("<START>");
      m_pJob->SendQueuedPassThrough();
    }
    return 0;
  }
  DWORD StartPage(DWORD dwPhase, ULONGLONG qwPage) override {
    Event("StartPage", dwPhase, "," + std::to_string(qwPage));
    if (g_bLogPageSettings && Writes(dwPhase)) LogPageSettings();
    // Ticket values are taken on the job's page 1, ahead of the "<PAGE 1>" mark. The test of
    // Writes() comes first because it also makes sure that there is a job to ask.
    if (Writes(dwPhase) && m_pJob->GetPageNumber() == 1) WriteTicketValues();
    if (Writes(dwPhase)) Write("<PAGE " + std::to_string(m_pJob->GetPageNumber()) + ">");
    if (Bands(dwPhase)) {
      // The buffer is started first, then the page surface becomes the override. The override
      // stays in place over the whole page until EndPage clears it, so the two calls must remain a
      // pair.
      m_pJob->StartPageBuffer();
      m_pJob->SetOverrideSurface(m_pJob->GetPageSurface());
    }
    return 0;
  }
  DWORD EndPage(DWORD dwPhase, BYTE bValue) override {
    Event("EndPage", dwPhase, "," + std::to_string(bValue));
    // A text outline the page's tagged data brought (escape 12001).
    if (Writes(dwPhase) && m_pJob) {
      // The first call, with a null buffer, asks for the size; the second fills a buffer of that
      // size. Zero or a negative answer means the page brought no such data and logs nothing.
      const INT cb = m_pJob->GetTaggedData(2, nullptr);
      if (cb > 0) {
        std::vector<BYTE> outline(static_cast<size_t>(cb));
        m_pJob->GetTaggedData(2, outline.data());
        Log(m_name + ".TaggedData(2," + Hex(outline) + ")");
      }
    }
    if (Writes(dwPhase)) Write("<ENDPAGE>");
    if (Bands(dwPhase)) {
      constexpr DWORD kAllRecordKinds = 0x1FF1;
      for (LONG band = 0; band < kBands; ++band) {
        Log(m_name + ".Band(" + std::to_string(band) + ")");
        m_pJob->ReplayPageBuffer(band * kBandLines, band * kBandLines + kBandLines - 1, band * kBandLines,
                                 kAllRecordKinds);
      }
      // Cleared only after the last band, so that each replay still runs with the page surface as
      // the override and nothing after this page does.
      m_pJob->SetOverrideSurface(nullptr);
    }
    return 0;
  }
  DWORD EndDoc(DWORD dwPhase) override {
    Event("EndDoc", dwPhase, "");
    if (Writes(dwPhase)) Write("<END>");
    return 0;
  }
  // The drawing and data operations all pass through Drawing(), which logs them and returns 0. The
  // string is both the logged name and the key by which Describe() picks the record type.
  DWORD TextOut(DWORD p, TextOutEvent* r) override { return Drawing("TextOut", p, r); }
  DWORD StretchBlt(DWORD p, StretchBltEvent* r) override { return Drawing("StretchBlt", p, r); }
  DWORD BitBlt(DWORD p, BitBltEvent* r) override { return Drawing("BitBlt", p, r); }
  DWORD PatBlt(DWORD p, PatBltEvent* r) override { return Drawing("PatBlt", p, r); }
  DWORD LineTo(DWORD p, LineToEvent* r) override { return Drawing("LineTo", p, r); }
  DWORD FillRect(DWORD p, FillRectEvent* r) override { return Drawing("FillRect", p, r); }
  DWORD FillPath(DWORD p, FillPathEvent* r) override { return Drawing("FillPath", p, r); }
  DWORD StrokePath(DWORD p, StrokePathEvent* r) override { return Drawing("StrokePath", p, r); }
  DWORD StrokeAndFillPath(DWORD p, StrokeAndFillPathEvent* r) override { return Drawing("StrokeAndFillPath", p, r); }
  DWORD PassThrough(DWORD p, LPVOID r) override { return Drawing("PassThrough", p, r); }
  DWORD DownloadTpdlFont(DWORD p, LPVOID r) override { return Drawing("DownloadTpdlFont", p, r); }
  DWORD ScanLines(DWORD p, ScanLinesEvent* r) override { return Drawing("ScanLines", p, r); }
  INT GetPageNumber() override { return m_pJob ? m_pJob->GetPageNumber() : 0; }
  RECTL* GetPagePlacement() override { return &m_rcPlacement; }
  FLOAT GetPageScale() override { return 1.0f; }
  LPVOID GetTabData(CApiPrinterData*, DWORD* pcbData) override {
    Log(m_name + ".GetTabData(" + std::to_string(g_tabData.size()) + ")");
    if (g_tabData.empty()) return nullptr;
    // The block is returned locked and this object keeps neither handle nor pointer, so it passes
    // to the caller. The size is stored only on success; with an empty script the answer is null
    // and pcbData is left untouched.
    HGLOBAL hBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, g_tabData.size());
    LPVOID pBlock = hBlock ? GlobalLock(hBlock) : nullptr;
    if (!pBlock) return nullptr;
    std::memcpy(pBlock, g_tabData.data(), g_tabData.size());
    if (pcbData) *pcbData = static_cast<DWORD>(g_tabData.size());
    return pBlock;
  }
  bool FlushSheet(bool bSeveralCells) override {
    Log(m_name + ".FlushSheet(" + std::to_string(bSeveralCells) + ")");
    return false;
  }

 private:
  // The table's address identifies the main feature set, so objects made under the other names
  // write no printer data. The job is checked last, and callers rely on that when they use m_pJob
  // after a true answer.
  bool Writes(DWORD dwPhase) const { return m_pTable == g_tables.main && dwPhase == 1 && m_pJob; }
  bool Bands(DWORD dwPhase) const { return m_pTable == g_tables.band && dwPhase == 0 && m_pJob; }
  static constexpr LONG kBands = 14;
  static constexpr LONG kBandLines = 512;
  // Sends the characters without a terminating zero. It uses m_pJob unchecked, so it has to be
  // reached through Writes().
  void Write(const std::string& text) { m_pJob->WritePrinterData(text.data(), static_cast<DWORD>(text.size())); }
  // Takes the per-user values a job ticket consumes.
  void WriteTicketValues() {
    CApiPrinterData* pPd = m_pJob->GetPrinterData();
    if (!pPd) return;
    for (const std::string& name : g_ticketValues) {
      BYTE data[64] = {};
      // On entry cb is the room in the buffer, afterwards the size of the value. A value of the
      // bytes 01 00 00 00 is written as "<ticket name=01000000>"; a name without a value is
      // skipped.
      DWORD cb = sizeof(data);
      if (!pPd->GetUserReg(name.c_str(), data, &cb)) continue;
      std::string text = "<ticket " + name + "=";
      for (DWORD i = 0; i < cb && i < sizeof(data); ++i) text += Fmt("%02X", static_cast<unsigned>(data[i]));
      Write(text + ">");
      // Removing the value after it was read makes it count once: a later job finds nothing under
      // this name unless it is stored again.
      pPd->DeleteUserReg(name.c_str());
    }
  }
  // "<name>.PageSettings(booklet=<pdMain +68 bit 0> pps=<+500> duplex=<+64>)"
  void LogPageSettings() {
    CApiPrinterData* pPd = m_pJob->GetPrinterData();
    const BYTE* pMain = pPd ? reinterpret_cast<const BYTE*>(pPd->GetMainPrivateData()) : nullptr;
    if (!pMain) return;
    WORD wBooklet = 0, wPps = 0, wDuplex = 0;
    // The settings are read as WORDs at fixed byte offsets of the private data, so these numbers
    // must follow any change of that layout. Of the booklet word only bit 0 is shown: 3 prints as
    // 1.
    std::memcpy(&wBooklet, pMain + 68, 2);
    std::memcpy(&wPps, pMain + 500, 2);
    std::memcpy(&wDuplex, pMain + 64, 2);
    Log(m_name + ".PageSettings(booklet=" + std::to_string(wBooklet & 1) + " pps=" + std::to_string(wPps) +
        " duplex=" + std::to_string(wDuplex) + ")");
  }
  void Event(const char* pszOp, DWORD dwPhase, const std::string& extra) {
    Log(m_name + "." + pszOp + "(" + std::to_string(dwPhase) + extra + ")");
  }
  DWORD Drawing(const char* pszOp, DWORD dwPhase, LPVOID pRecord) {
    Event(pszOp, dwPhase, "," + (pRecord ? Describe(pszOp, pRecord) : std::string("(nil)")));
    // Image contents go on a line of their own ("<name>Data.<operation>").
    std::string contents;
    if (pRecord && std::strcmp(pszOp, "BitBlt") == 0)
      contents = Contents(static_cast<BitBltEvent*>(pRecord)->pSource, nullptr);
    else if (pRecord && std::strcmp(pszOp, "StretchBlt") == 0)
      contents = Contents(static_cast<StretchBltEvent*>(pRecord)->pSource,
                          static_cast<StretchBltEvent*>(pRecord)->pColorAdjustment);
    // Written after the event's own line, and only if there is something to show, so an image
    // event without a source or adjustment leaves a single line.
    if (!contents.empty()) Log(m_name + "Data." + pszOp + "(" + std::to_string(dwPhase) + "," + contents + ")");
    return 0;
  }

  std::string m_name;
  const LONG* m_pTable;
  DWORD m_dwKind;
  CApiPrintJob* m_pJob = nullptr;
  RECTL m_rcPlacement{};
  INT m_nIndex = 0;
};

// The scripted tiling of the stand-in poster.
ZvTestPosterScript g_poster{0x00010001, 0, 1, true};

// A poster that computes nothing: the geometry calls report success and leave their rectangles
// alone, apart from IntersectRect. The tiling answers read g_poster at each call, so a new script
// also changes posters that already exist.
class CTestPoster final : public CApiPoster {
 public:
  ~CTestPoster() override { Log("Poster.~"); }
  void SetPrintJob(CApiPrintJob* pJob) override { m_pJob = pJob; }
  void SetIndex(INT n) override { m_nIndex = n; }
  INT GetIndex() override { return m_nIndex; }
  const LONG* GetEventTable() override { return nullptr; }
  bool IsKind(DWORD dwKind) override { return dwKind == kFeatureSetKindPoster; }
  bool Init(CApiPrintJob* pJob) override {
    m_pJob = pJob;
    return true;
  }
  bool Init2(CApiPrintJob* pJob) override {
    m_pJob = pJob;
    Log("Poster.Init2");
    return true;
  }
  bool IsPoster() override { return g_poster.bPoster; }
  // Format 2 satisfies this test and the next one, format 1 only this one and format 0 only the
  // next.
  bool IsModeOneOrTwo() override { return g_poster.dwFormat == 1 || g_poster.dwFormat == 2; }
  bool IsModeZeroOrTwo() override { return g_poster.dwFormat == 0 || g_poster.dwFormat == 2; }
  DWORD GetTiling() override { return g_poster.dwTiling; }
  // The two halves of the tiling are multiplied: 0x00020003 gives 3 * 2 = 6 tiles, the default
  // 0x00010001 gives one. The selected count is scripted separately and is not checked against
  // this product.
  DWORD GetTileCount() override { return (g_poster.dwTiling & 0xFFFF) * (g_poster.dwTiling >> 16); }
  DWORD GetSelectedTileCount() override { return g_poster.dwSelected; }
  bool GetCropOutline(RECT* pOut) override {
    if (pOut) *pOut = RECT{0, 0, 0, 0};
    return true;
  }
  bool IsFlag20Set() override { return false; }
  bool IsFlag24Set() override { return false; }
  bool SetTileIndex(DWORD dwIndex) override {
    Log("Poster.SetTileIndex(" + std::to_string(dwIndex) + ")");
    return true;
  }
  bool SetProofSheet(DWORD dwOn) override {
    Log("Poster.SetProofSheet(" + std::to_string(dwOn) + ")");
    return true;
  }
  bool ComputeScale(BYTE, RECT*) override { return true; }
  bool ComputeTileShift(BYTE, RECT*) override { return true; }
  bool ComputePageRect(BYTE, RECT*) override { return true; }
  bool IntersectRect(RECT* pOut, const RECT* pFirst, const RECT* pSecond) override {
    return PosterIntersectRect(pOut, pFirst, pSecond);
  }
  bool DrawMarks(const RECT*) override { return true; }
  bool DrawAssemblyMarks() override { return true; }

 private:
  CApiPrintJob* m_pJob = nullptr;
  INT m_nIndex = 0;
};

// The scripted cancel latch of the stand-in security package.
bool g_bSecurityCancelled = false;

// Logs what the job asks and changes nothing. PrepareForPdl, PrepareForRaster and BuildAndScale
// answer false, OnPdlEvent and ScaleRect true, whatever the arguments are.
class CTestSecurityPkg final : public CApiSecurityPkg {
 public:
  ~CTestSecurityPkg() override { Log("Security.~"); }
  void SetPrintJob(CApiPrintJob* pJob) override {
    m_pJob = pJob;
    Log("Security.SetPrintJob");
  }
  void SetIndex(INT n) override { m_nIndex = n; }
  INT GetIndex() override { return m_nIndex; }
  const LONG* GetEventTable() override { return nullptr; }
  bool IsKind(DWORD dwKind) override { return dwKind == kFeatureSetKindSecurity; }
  bool OnPdlEvent(INT nPdlId, CApiPDL*, CApiPrintJob*, INT nPhase, const RECT* prcPage, FLOAT, INT nPage,
                  LPVOID) override {
    // The page rectangle follows the closing bracket directly, as in
    // "Security.OnPdlEvent(1,0,2)(0,0,100,200)"; a null rectangle gives "-" in its place.
    Log(Fmt("Security.OnPdlEvent(%d,%d,%d)", static_cast<int>(nPdlId), static_cast<int>(nPhase),
            static_cast<int>(nPage)) +
        (prcPage ? Rect(*prcPage) : std::string("-")));
    return true;
  }
  void ResetForJob() override { Log("Security.ResetForJob"); }
  void SetDocumentText(LPCSTR pszText) override {
    Log(std::string("Security.SetDocumentText(") + (pszText ? pszText : "(nil)") + ")");
  }
  bool PrepareForPdl(INT nPdlId, CApiPDL*, CApiPrintJob*, INT nPhase) override {
    Log(Fmt("Security.PrepareForPdl(%d,%d)", static_cast<int>(nPdlId), static_cast<int>(nPhase)));
    return false;
  }
  bool PrepareForRaster(CApiPrintJob*, INT nPage, LPVOID) override {
    Log(Fmt("Security.PrepareForRaster(%d)", static_cast<int>(nPage)));
    return false;
  }
  bool BuildAndScale(bool, bool, RECT*) override { return false; }
  bool ScaleRect(RECT*) override { return true; }
  bool IsActive() override {
    // Each query is logged with its answer, so a test can see where the job asks. ResetForJob does
    // not touch the latch; it keeps its value until the test sets it again.
    Log(std::string("Security.IsActive(") + (g_bSecurityCancelled ? "1" : "0") + ")");
    return g_bSecurityCancelled;
  }

 private:
  CApiPrintJob* m_pJob = nullptr;
  INT m_nIndex = 0;
};

}  // namespace

ZV_EXPORT void ZvTestSetSecurityCancel(BOOL bCancelled) { g_bSecurityCancelled = bCancelled != FALSE; }

ZV_EXPORT void ZvTestSetLog(ZvTestLog* pLog) { g_pLog = pLog; }

ZV_EXPORT void ZvTestSetPreviewAnswer(BOOL bPrint) { g_bPreviewAnswer = bPrint != FALSE; }

ZV_EXPORT void ZvTestSetLogPageSettings(BOOL bOn) { g_bLogPageSettings = bOn != FALSE; }

ZV_EXPORT void ZvTestSetTicketValues(const char* pszNames) {
  g_ticketValues.clear();
  // Splits at commas without trimming spaces and skips empty names: "A,,B" gives A and B. A null
  // or empty list just clears the names.
  for (const char* p = pszNames; p && *p;) {
    const char* pEnd = std::strchr(p, ',');
    const size_t n = pEnd ? static_cast<size_t>(pEnd - p) : std::strlen(p);
    if (n) g_ticketValues.emplace_back(p, n);
    // Steps over the comma only where there is one, so that the last name ends on the terminating
    // zero and the loop stops there.
    p += n + (pEnd ? 1 : 0);
  }
}

ZV_EXPORT void ZvTestSetTabData(const void* pRecords, unsigned int cb) {
  const auto* p = static_cast<const unsigned char*>(pRecords);
  // The bytes are copied, so the caller's buffer may go afterwards. A null pointer or a size of 0
  // empties the list, which makes GetTabData answer null.
  g_tabData.assign(p, p && cb ? p + cb : p);
}

ZV_EXPORT void ZvTestSetPoster(const ZvTestPosterScript* pScript) {
  // A null script keeps the tiling set before; it does not restore the default.
  if (pScript) g_poster = *pScript;
}

ZV_EXPORT BOOL DllMain(HMODULE, DWORD dwReason, LPVOID) {
  if (dwReason == DLL_PROCESS_DETACH) {
    // The unload line has to be written before the pointer is cleared. After that, anything still
    // logged while the library goes away is dropped.
    Log("FS.unload");
    g_pLog = nullptr;
  }
  return TRUE;
}

ZV_EXPORT void* GetClass(LPCSTR pszClassName, DWORD dwVersion) {
  // Any interface version but 14 is refused just like a missing name: null and no log line. A name
  // that is not in the list below gives the same answer.
  if (!pszClassName || dwVersion != 14) return nullptr;
  const std::string name = pszClassName;
  // The object leaves as a void pointer made from this base class pointer, so the caller must cast
  // it back to CApiCommonFeatureSet and to no other type. The library keeps no reference; the
  // caller owns the object.
  CApiCommonFeatureSet* p = nullptr;
  if (name == "CTestMainFS")
    p = new CTestFeatureSet("Main", g_tables.main, kFeatureSetKindMain);
  else if (name == "CTestPlugFS")
    p = new CTestFeatureSet("Plug", g_tables.plug, kFeatureSetKindPlugInWrapper);
  else if (name == "CTestLowFS")
    p = new CTestFeatureSet("Low", g_tables.low, 99);
  else if (name == "CTestNegFS")
    p = new CTestFeatureSet("Neg", g_tables.neg, 98);
  else if (name == "CTestDrawFS")
    p = new CTestFeatureSet("Draw", g_tables.draw, 97);
  else if (name == "CTestBandFS")
    p = new CTestFeatureSet("Band", g_tables.band, 96);
  else if (name == "CTestPosterFS")
    p = new CTestPoster();
  else if (name == "CTestSecurityFS")
    p = new CTestSecurityPkg();
  if (p) Log(name + " made");
  return p;
}
