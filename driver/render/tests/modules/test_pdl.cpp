// A PDL module and a render module for the rendering core's tests.
// GetClass makes "CTestPdl" and "CTestPdlB" (CApiPDL) and "CTestRender"
// (CApiRender). Every call is logged; a PDL object writes a known line through
// the job at each settings change (with the job's paper source, media type
// and copies while the test asks for them), and hands what each EmitBitBlt receives
// to the test's sink when one is set; the source of each stretch goes to
// the log on a line of its own. The render object copies and stretches
// pixels between the job's bitmaps (nearest pixel, converted to the
// destination's format) and turns images a quarter turn; its other drawing
// operations do nothing.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/draw_events.h"
#include "framework/drawing_objects_api.h"
#include "framework/pdl_module_api.h"
#include "platform/loader.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "test_module_log.h"

namespace {

// Borrowed from the test, never freed here, and shared by each object this module makes.
// Destructors log too, so the vector must outlive those objects or be replaced with null first.
ZvTestLog* g_pLog = nullptr;
ZvTestBitBltSink* g_pBitBltSink = nullptr;
bool g_bSettingsDetail = false;

// Without a log the line is dropped, so callers need no check of their own.
void Log(const std::string& line) {
  if (g_pLog) g_pLog->push_back(line);
}

// The pixels of a bitmap object, addressed top row first.
class PixelView {
 public:
  // Borrows the bitmap's bits and colour table and copies no pixels, so the view must not outlive
  // the bitmap. A null bitmap, or one without a header, leaves the defaults in place: not valid,
  // no bits and zero size.
  explicit PixelView(CApiObjBitmap* pBitmap) {
    const BITMAPINFOHEADER* h = pBitmap ? pBitmap->GetBitmapInfo() : nullptr;
    if (!h) return;
    m_pBits = static_cast<BYTE*>(pBitmap->GetBits());
    m_nWidth = h->biWidth;
    // The sign of biHeight only gives the row order. It is widened before the negation because the
    // most negative 32-bit value has no positive counterpart in 32 bits.
    m_nHeight = h->biHeight < 0 ? -static_cast<long long>(h->biHeight) : h->biHeight;
    m_bBottomUp = h->biHeight > 0;
    m_nBits = h->biBitCount;
    m_nStride = pBitmap->GetStride();
    if (m_nBits <= 8) {
      m_pTable = pBitmap->GetColorTable();
      // A biClrUsed of 0 means a full table for the depth, for example 16 entries at 4 bits. The
      // count is therefore at least 1, which the modulo in Get relies on.
      m_nColors = h->biClrUsed ? h->biClrUsed : 1u << m_nBits;
      if (m_nColors > 256) m_nColors = 256;
    }
    const bool known = m_nBits == 1 || m_nBits == 4 || m_nBits == 8 || m_nBits == 16 || m_nBits == 24 || m_nBits == 32;
    m_bValid = m_pBits && known && m_nWidth > 0 && (m_nBits > 8 || m_pTable);
  }
  // Whether the pixels can be read and written (a known depth, a width and,
  // at 8 bits or fewer, a colour table).
  bool Valid() const { return m_bValid; }
  long long Height() const { return m_nHeight; }
  long long Stride() const { return m_nStride; }
  // The colour table (null when the bitmap has none or is deeper than 8
  // bits) and its entries, at most 256.
  const RGBQUAD* ColorTable() const { return m_pTable; }
  unsigned Colors() const { return m_nColors; }
  // The bits of row y (top row first) whatever Valid says, when HasBits.
  bool HasBits() const { return m_pBits != nullptr; }
  // Does no range check: y must lie in [0, Height()). RecordBitBlt clamps its rows before it calls
  // this.
  const BYTE* RowBits(long long y) const { return Row(y); }
  bool Inside(long long x, long long y) const { return x >= 0 && y >= 0 && x < m_nWidth && y < m_nHeight; }

  // The caller checks Valid and Inside first. The result is a COLORREF with red in the low byte,
  // while the 24 and 32-bit pixels store blue first, hence the reversed byte offsets.
  COLORREF Get(long long x, long long y) const {
    const BYTE* row = Row(y);
    switch (m_nBits) {
      case 16: {
        // 16-bit pixels are read as 5-5-5, low byte first. Bytes 00 7C give 0x7C00, which is red
        // 31 and expands to 255.
        const unsigned v = row[x * 2] | (row[x * 2 + 1] << 8);
        return Rgb(Expand5(v >> 10), Expand5(v >> 5), Expand5(v));
      }
      case 24: return Rgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
      case 32: return Rgb(row[x * 4 + 2], row[x * 4 + 1], row[x * 4]);
      default: {
        // The modulo keeps an index inside a table shorter than the depth allows: at 8 bits with
        // 16 colours, index 20 reads entry 4.
        const RGBQUAD& q = m_pTable[Index(row, x) % m_nColors];
        return Rgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
      }
    }
  }

  void Set(long long x, long long y, COLORREF c) {
    BYTE* row = Row(y);
    const BYTE r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    switch (m_nBits) {
      case 16: {
        // Drops the low three bits of each channel, so a round trip is not exact. Colour (255,
        // 128, 0) is stored as 0x7E00, and Get returns its green as 132.
        const unsigned v = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
        row[x * 2] = static_cast<BYTE>(v), row[x * 2 + 1] = static_cast<BYTE>(v >> 8);
        return;
      }
      case 24: row[x * 3] = b, row[x * 3 + 1] = g, row[x * 3 + 2] = r; return;
      case 32: row[x * 4] = b, row[x * 4 + 1] = g, row[x * 4 + 2] = r, row[x * 4 + 3] = 0; return;
      default: SetIndex(row, x, Nearest(r, g, b)); return;
    }
  }

  // Nearest-pixel copy of the source rectangle onto the destination
  // rectangle; pixels outside either bitmap are left out.
  static bool Stretch(const PixelView& src, long long sx, long long sy, long long sw, long long sh, PixelView& dst,
                      long long dx, long long dy, long long dw, long long dh) {
    // False means an unusable bitmap or an empty or negative extent; negative extents are refused,
    // not mirrored. Once past this check the answer is true, even if clipping leaves no pixel to
    // copy.
    if (!src.Valid() || !dst.Valid() || sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return false;
    for (long long j = 0; j < dh; ++j) {
      // Integer division picks the source row. Stretching 2 rows to 4 reads rows 0, 0, 1, 1, and
      // shrinking 4 to 2 reads rows 0 and 2. The 64-bit operands keep the product of two 32-bit
      // extents from overflowing.
      const long long ty = dy + j, fy = sy + j * sh / dh;
      // Skips a whole row that is outside either bitmap before the inner loop tests its pixels one
      // by one.
      if (ty < 0 || ty >= dst.m_nHeight || fy < 0 || fy >= src.m_nHeight) continue;
      for (long long i = 0; i < dw; ++i) {
        const long long tx = dx + i, fx = sx + i * sw / dw;
        if (dst.Inside(tx, ty) && src.Inside(fx, fy)) dst.Set(tx, ty, src.Get(fx, fy));
      }
    }
    return true;
  }

 private:
  static COLORREF Rgb(unsigned r, unsigned g, unsigned b) { return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16); }
  // Repeats the top three of the five bits at the bottom so that the full range is reached: 0
  // stays 0, 16 becomes 132 and 31 becomes 255. The mask lets callers pass v with higher channels
  // still in it.
  static unsigned Expand5(unsigned v) { return ((v & 0x1F) << 3) | ((v & 0x1F) >> 2); }
  // Turns a top-first row number into the stored one. In a bottom-up bitmap of 10 rows, y = 0 is
  // stored row 9.
  BYTE* Row(long long y) const { return m_pBits + (m_bBottomUp ? m_nHeight - 1 - y : y) * m_nStride; }
  // Packed pixels start at the high bits of each byte. At 4 bits, x = 3 begins at bit 12, so byte
  // 1 is shifted by 0 and the low nibble is the index. At 8 bits the shift is 0 and the mask is
  // 255.
  unsigned Index(const BYTE* row, long long x) const {
    const long long bit = x * m_nBits;
    return (row[bit / 8] >> (8 - m_nBits - bit % 8)) & ((1u << m_nBits) - 1);
  }
  // Replaces only this pixel's bits, because its neighbours share the byte. At 1 bit, x = 10 lands
  // in byte 1 with shift 5, so only mask 0x20 changes.
  void SetIndex(BYTE* row, long long x, unsigned v) const {
    const long long bit = x * m_nBits;
    const unsigned shift = static_cast<unsigned>(8 - m_nBits - bit % 8);
    const unsigned mask = ((1u << m_nBits) - 1) << shift;
    row[bit / 8] = static_cast<BYTE>((row[bit / 8] & ~mask) | ((v << shift) & mask));
  }
  // Smallest squared RGB distance over the whole table. The comparison is strict, so of equally
  // close or duplicate entries the lowest index wins; best2 = -1 marks that nothing has been
  // compared yet.
  unsigned Nearest(int r, int g, int b) const {
    unsigned best = 0;
    long best2 = -1;
    for (unsigned i = 0; i < m_nColors; ++i) {
      const RGBQUAD& q = m_pTable[i];
      const long d = (q.rgbRed - r) * (q.rgbRed - r) + (q.rgbGreen - g) * (q.rgbGreen - g) +
                     (q.rgbBlue - b) * (q.rgbBlue - b);
      if (best2 < 0 || d < best2) best = i, best2 = d;
    }
    return best;
  }

  BYTE* m_pBits = nullptr;
  bool m_bValid = false;
  long long m_nWidth = 0, m_nHeight = 0;
  bool m_bBottomUp = false;
  unsigned m_nBits = 0;
  long long m_nStride = 0;
  const RGBQUAD* m_pTable = nullptr;
  unsigned m_nColors = 0;
};

// Records one EmitBitBlt in the sink: the rows of the source that the call
// covers, top row first, as the bitmap stores them.
void RecordBitBlt(INT nPhase, const BitBltEvent* pEvent) {
  if (!g_pBitBltSink || !pEvent) return;
  ZvTestBitBlt r;
  r.phase = nPhase;
  // The index of a line not yet written: EmitBitBlt records first and logs afterwards, so the
  // current size is where its line will land.
  r.logLine = g_pLog ? static_cast<long>(g_pLog->size()) : -1;
  r.left = pEvent->lDstLeft;
  r.top = pEvent->lDstTop;
  r.width = pEvent->lDstWidth;
  r.height = pEvent->lDstHeight;
  r.srcX = pEvent->ptSource.x;
  r.srcY = pEvent->ptSource.y;
  r.rop = pEvent->dwForeRop;
  // Compares the surface objects, not their pixels. The null test keeps a call with neither
  // surface from counting as a match.
  r.sourceIsTarget = pEvent->pSource && pEvent->pSource == pEvent->pTarget;
  CApiObjBitmap* pSource = pEvent->pSource;
  const BITMAPINFOHEADER* h = pSource ? pSource->GetBitmapInfo() : nullptr;
  if (h) {
    const PixelView view(pSource);
    r.hasSource = true;
    r.bitmapWidth = h->biWidth;
    r.bitmapHeight = h->biHeight;
    r.bitCount = h->biBitCount;
    // Entries are repacked with red in the high byte, the reverse of the COLORREF order that
    // PixelView uses.
    if (h->biBitCount <= 8) {
      const RGBQUAD* pColors = view.ColorTable();
      for (DWORD i = 0; pColors && i < view.Colors(); ++i)
        r.colors.push_back((static_cast<unsigned>(pColors[i].rgbRed) << 16) |
                           (static_cast<unsigned>(pColors[i].rgbGreen) << 8) | pColors[i].rgbBlue);
    }
    const long long rows = view.Height();
    // Clips the covered rows to the bitmap. With a source y of -5, a height of 20 and 100 rows,
    // first is 0 and last is 15, so firstRow tells the test that the copy does not begin at srcY.
    const long long first = std::max<long long>(pEvent->ptSource.y, 0);
    const long long last = std::min<long long>(static_cast<long long>(pEvent->ptSource.y) + pEvent->lDstHeight, rows);
    r.stride = static_cast<size_t>(view.Stride());
    r.firstRow = static_cast<long>(first);
    // Rows are copied only from bits that hold the whole bitmap.
    const bool bHeld = static_cast<unsigned long long>(rows) * r.stride <= h->biSizeImage;
    // When the size test fails or no row is covered, rows stays empty while the other fields
    // remain filled in.
    if (view.HasBits() && bHeld && r.stride > 0 && first < last) {
      r.rows.resize(static_cast<size_t>(last - first) * r.stride);
      for (long long y = first; y < last; ++y)
        std::memcpy(r.rows.data() + static_cast<size_t>(y - first) * r.stride, view.RowBits(y), r.stride);
    }
  }
  // A call without a source is recorded too, so the sink gets one record for each call with an
  // event, in call order.
  g_pBitBltSink->push_back(std::move(r));
}

// One class serves both exported PDL names. The name given at construction starts its log lines
// and its job text, which is how a test tells the two objects apart.
class CTestPdl final : public CApiPDL {
 public:
  explicit CTestPdl(std::string name) : m_name(std::move(name)) {}
  ~CTestPdl() override { Log(m_name + ".~"); }
  void SetPrintJob(CApiPrintJob* pJob) override {
    m_pJob = pJob;
    Log(m_name + ".SetPrintJob");
  }
  // Logs first, so the call shows up even when no job is set; only the text written through the
  // job needs SetPrintJob to have come before.
  void DevModeChanged() override {
    Log(m_name + ".DevModeChanged");
    if (!m_pJob) return;
    std::string text = "<" + m_name + " settings at page " + std::to_string(m_pJob->GetPageNumber());
    // Without printer data or a DEVMODE the details are left out and the short form of the line is
    // still written.
    const DEVMODEW* pDevMode = m_pJob->GetPrinterData() ? m_pJob->GetPrinterData()->GetDevModeW() : nullptr;
    if (g_bSettingsDetail && pDevMode)
      text += " source=" + std::to_string(pDevMode->dmDefaultSource) + " media=" +
              std::to_string(pDevMode->dmMediaType) + " copies=" + std::to_string(pDevMode->dmCopies);
    text += ">";
    // Passes the character count alone, so no terminating null goes into the job data.
    m_pJob->WritePrinterData(text.data(), static_cast<DWORD>(text.size()));
  }
  void SetPdlIndex(INT n) override {
    m_nIndex = n;
    Log(m_name + ".SetPdlIndex(" + std::to_string(n) + ")");
  }
  INT GetPdlIndex() override { return m_nIndex; }

  // Every other operation only leaves its name (and phase) in the log.
  INT EmitStartDoc(INT nPhase) override { return Call("EmitStartDoc", nPhase); }
  INT EmitStartPage(INT nPhase, ULONGLONG qwPage) override {
    // Only the low 32 bits of the page number are logged, so the value can never equal the kNone
    // marker in Call.
    return Call("EmitStartPage", nPhase, static_cast<LONGLONG>(qwPage & 0xFFFFFFFF));
  }
  INT EmitEndPage(INT nPhase, BYTE bEndOfPage) override { return Call("EmitEndPage", nPhase, bEndOfPage); }
  INT EmitEndDoc(INT nPhase) override { return Call("EmitEndDoc", nPhase); }
  INT EmitTextOut(INT nPhase, TextOutEvent*) override { return Call("EmitTextOut", nPhase); }
  INT EmitStretchBlt(INT nPhase, StretchBltEvent* pEvent, INT) override {
    // The call is logged before its source, so the data line directly follows the line it belongs
    // to.
    const INT n = Call("EmitStretchBlt", nPhase);
    LogStretchSource(nPhase, pEvent);
    return n;
  }
  INT EmitBitBlt(INT nPhase, BitBltEvent* pEvent) override {
    // Must come before Call: RecordBitBlt takes the log's present size as the index of the line
    // that Call appends.
    RecordBitBlt(nPhase, pEvent);
    return Call("EmitBitBlt", nPhase);
  }
  INT EmitPatBlt(INT nPhase, PatBltEvent*) override { return Call("EmitPatBlt", nPhase); }
  INT EmitLineTo(INT nPhase, LineToEvent*) override { return Call("EmitLineTo", nPhase); }
  INT EmitFillRect(INT nPhase, FillRectEvent*) override { return Call("EmitFillRect", nPhase); }
  INT EmitFillPath(INT nPhase, FillPathEvent*) override { return Call("EmitFillPath", nPhase); }
  INT EmitStrokePath(INT nPhase, StrokePathEvent*) override { return Call("EmitStrokePath", nPhase); }
  INT EmitStrokeAndFillPath(INT nPhase, StrokeAndFillPathEvent*) override {
    return Call("EmitStrokeAndFillPath", nPhase);
  }
  INT EmitPassThrough(INT nPhase, LPVOID) override { return Call("EmitPassThrough", nPhase); }
  INT EmitDownloadTpdlFont(INT nPhase, LPVOID) override { return Call("EmitDownloadTpdlFont", nPhase); }
  INT EmitScanLines(INT nPhase, ScanLinesEvent*) override { return Call("EmitScanLines", nPhase); }
  bool NotifyPlugInDraw(INT nPhase, RECTL, FLOAT, INT nPage, LPVOID) override {
    // Call answers 0, so this notification, like the other bool operations built on Call, reports
    // true.
    return Call("NotifyPlugInDraw", nPhase, nPage) == 0;
  }
  bool NotifyPlugInDraw2(INT nPhase, RECTL, FLOAT, INT nPage, LPVOID) override {
    return Call("NotifyPlugInDraw2", nPhase, nPage) == 0;
  }
  bool EnterDeviceSpaceA() override { return Call("EnterDeviceSpaceA") == 0; }
  INT LeaveDeviceSpaceA() override { return Call("LeaveDeviceSpaceA"); }
  // The capability queries and IsColorPage give fixed answers and leave no line in the log.
  bool CapabilityA() override { return true; }
  bool CapabilityB() override { return false; }
  bool EnterDeviceSpaceB() override { return Call("EnterDeviceSpaceB") == 0; }
  INT LeaveDeviceSpaceB() override { return Call("LeaveDeviceSpaceB"); }
  bool EnterDeviceSpaceC() override { return Call("EnterDeviceSpaceC") == 0; }
  INT LeaveDeviceSpaceC() override { return Call("LeaveDeviceSpaceC"); }
  void PrepareStartDoc() override { Call("PrepareStartDoc"); }
  bool NotifyPlugInDraw3(INT nPhase, RECTL, FLOAT, INT nPage, LPVOID) override {
    return Call("NotifyPlugInDraw3", nPhase, nPage) == 0;
  }
  bool EnterDeviceSpaceD() override { return Call("EnterDeviceSpaceD") == 0; }
  void LeaveDeviceSpaceD() override { Call("LeaveDeviceSpaceD"); }
  bool IsColorPage() override { return false; }
  void SetBrightnessContrast(INT nBrightness, INT nContrast) override {
    Call("SetBrightnessContrast", nBrightness, nContrast);
  }

 private:
  // Logs "<name>.<op>(<args>)" and answers 0.
  INT Call(const char* op, LONGLONG a = kNone, LONGLONG b = kNone) {
    // Arguments that were not passed are skipped, while a real 0 is printed: EmitEndPage with
    // phase 1 and 0 gives "Pdl.EmitEndPage(1,0)", and PrepareStartDoc gives
    // "Pdl.PrepareStartDoc()".
    std::string line = m_name + "." + op + "(";
    if (a != kNone) line += std::to_string(a);
    if (b != kNone) line += "," + std::to_string(b);
    Log(line + ")");
    return 0;
  }
  static constexpr LONGLONG kNone = INT64_MIN;
  // What a stretch with a source received, on a line of its own:
  // "<name>Data.EmitStretchBlt(<phase>,src=WxH@bpp srcrect=l,t,w,h dst=w,h
  // bits=<the first 12 bytes>)".
  void LogStretchSource(INT nPhase, const StretchBltEvent* e) {
    const BITMAPINFOHEADER* h = e && e->pSource ? e->pSource->GetBitmapInfo() : nullptr;
    if (!h) return;
    // The "Data" suffix keeps these lines apart from the call lines, which start with the name and
    // a dot. The height is printed as stored, so a top-down bitmap shows a negative number.
    std::string line = m_name + "Data.EmitStretchBlt(" + std::to_string(nPhase) + ",src=" + std::to_string(h->biWidth) +
                       "x" + std::to_string(h->biHeight) + "@" + std::to_string(h->biBitCount) +
                       " srcrect=" + std::to_string(e->lSrcLeft) + "," + std::to_string(e->lSrcTop) + "," +
                       std::to_string(e->lSrcWidth) + "," + std::to_string(e->lSrcHeight) +
                       " dst=" + std::to_string(e->lDstWidth) + "," + std::to_string(e->lDstHeight) + " bits=";
    static const char kHex[] = "0123456789ABCDEF";
    const auto* bits = static_cast<const BYTE*>(e->pSource->GetBits());
    // Takes bytes in storage order, so a bottom-up bitmap shows its last row first. The
    // biSizeImage bound stops short bitmaps early, and a size of 0 leaves nothing after "bits=".
    for (DWORD i = 0; bits && i < 12 && i < h->biSizeImage; ++i) {
      line += kHex[bits[i] >> 4];
      line += kHex[bits[i] & 15];
    }
    Log(line + ")");
  }

  std::string m_name;
  // Borrowed: the object uses the job in DevModeChanged and never deletes it.
  CApiPrintJob* m_pJob = nullptr;
  INT m_nIndex = 0;
};

// Copies the bits-per-pixel wide cell at (sx, sy) of one row buffer to
// (dx, dy) of another.
void CopyCell(const BYTE* pIn, size_t inStride, size_t sx, size_t sy, BYTE* pOut, size_t outStride, size_t dx,
              size_t dy, unsigned nBits) {
  // Depths of 8 bits and more fill whole bytes, for example 3 at 24 bits, so the cell can be
  // copied without masking.
  if (nBits >= 8) {
    std::memcpy(pOut + dy * outStride + dx * (nBits / 8), pIn + sy * inStride + sx * (nBits / 8), nBits / 8);
    return;
  }
  // Smaller cells are shifted out of one byte and into another. At 4 bits, moving sx = 1 to dx = 2
  // takes the low nibble of byte 0 and puts it in the high nibble of byte 1; the other nibble
  // there is kept.
  const size_t from = sx * nBits, to = dx * nBits;
  const unsigned mask = (1u << nBits) - 1;
  const unsigned v = (pIn[sy * inStride + from / 8] >> (8 - nBits - from % 8)) & mask;
  BYTE& d = pOut[dy * outStride + to / 8];
  const unsigned shift = static_cast<unsigned>(8 - nBits - to % 8);
  d = static_cast<BYTE>((d & ~(mask << shift)) | (v << shift));
}

// Logs its lifetime, setup and settings calls under the fixed name "Render". The pixel operations
// write no line, so tests see them only through their results.
class CTestRender final : public CApiRender {
 public:
  ~CTestRender() override { Log("Render.~"); }
  CApiRender* SetPrintJob(CApiPrintJob*) override {
    Log("Render.SetPrintJob");
    return this;
  }
  void DevModeChanged() override { Log("Render.DevModeChanged"); }
  CApiRender* SetRenderIndex(INT n) override {
    m_nIndex = n;
    Log("Render.SetRenderIndex(" + std::to_string(n) + ")");
    return this;
  }
  INT GetRenderIndex() override { return m_nIndex; }
  CApiRender* SetDirty() override {
    m_bDirty = true;
    return this;
  }
  // Reading the flag resets it: after one SetDirty the first call answers true and the next false,
  // until SetDirty is called again.
  bool TestAndClearDirty() override {
    const bool bDirty = m_bDirty;
    m_bDirty = false;
    return bDirty;
  }

  // A source copy of the event's rectangle.
  bool RenderBitBlt(BitBltEvent* pEvent, INT) override {
    if (!pEvent || !pEvent->pSource) return false;
    const PixelView src(pEvent->pSource);
    PixelView dst(pEvent->pTarget);
    // Source and destination share one width and height, so Stretch maps each pixel one to one.
    // The event's raster operation is not consulted.
    return PixelView::Stretch(src, pEvent->ptSource.x, pEvent->ptSource.y, pEvent->lDstWidth, pEvent->lDstHeight, dst,
                              pEvent->lDstLeft, pEvent->lDstTop, pEvent->lDstWidth, pEvent->lDstHeight);
  }
  bool RenderStretchBlt(StretchBltEvent* pEvent, INT) override {
    if (!pEvent) return false;
    // A null source or target needs no test here: its view is not valid, and Stretch then answers
    // false.
    const PixelView src(pEvent->pSource);
    PixelView dst(pEvent->pTarget);
    return PixelView::Stretch(src, pEvent->lSrcLeft, pEvent->lSrcTop, pEvent->lSrcWidth, pEvent->lSrcHeight, dst,
                              pEvent->lDstLeft, pEvent->lDstTop, pEvent->lDstWidth, pEvent->lDstHeight);
  }
  // A threshold at mid grey for the main feature set's strips: 8-bit rows
  // to 1-bit rows (set bits white), both padded to 32 bits.
  bool HalftoneImage(const HalftoneRequest* pRequest) override {
    // A height of 0 is accepted and writes nothing, while a width of 0 is refused.
    if (!pRequest || !pRequest->pSource || !pRequest->pDest || pRequest->nWidth <= 0 || pRequest->nHeight < 0)
      return false;
    const size_t w = static_cast<size_t>(pRequest->nWidth);
    // A width of 10 gives 12 input bytes and 4 output bytes per row.
    const size_t inStride = (w + 3) / 4 * 4, outStride = (w + 31) / 32 * 4;
    for (size_t y = 0; y < static_cast<size_t>(pRequest->nHeight); ++y) {
      const BYTE* pIn = pRequest->pSource + y * inStride;
      BYTE* pOut = pRequest->pDest + y * outStride;
      // The loop below only sets bits, so the row has to start at zero; this also clears the
      // padding.
      std::memset(pOut, 0, outStride);
      // Value 127 stays 0 and 128 becomes 1. The leftmost pixel is the high bit, so x = 10 sets
      // 0x20 in byte 1.
      for (size_t x = 0; x < w; ++x)
        if (pIn[x] >= 128) pOut[x / 8] = static_cast<BYTE>(pOut[x / 8] | (0x80u >> (x % 8)));
    }
    return true;
  }
  // Rows of both buffers are padded to 32 bits. Landscape (2) turns a
  // quarter turn to the left, every other orientation to the right.
  bool RotateImage90(const BYTE* pIn, INT* pWidth, INT* pHeight, INT nBitCount, BYTE* pOut,
                     INT nOrientation) override {
    // Width and height are read here and written back swapped only after the turn, so a refused
    // call leaves them and the output as they were.
    if (!pIn || !pOut || !pWidth || !pHeight || *pWidth <= 0 || *pHeight <= 0) return false;
    if (nBitCount != 1 && nBitCount != 4 && nBitCount != 8 && nBitCount != 16 && nBitCount != 24 && nBitCount != 32)
      return false;
    const size_t w = static_cast<size_t>(*pWidth), h = static_cast<size_t>(*pHeight);
    const unsigned bits = static_cast<unsigned>(nBitCount);
    // An output row holds h pixels, so its stride comes from the height, and the output buffer
    // needs outStride * w bytes. For 10 by 3 pixels at 8 bits the strides are 12 and 4, and the
    // output takes 40 bytes.
    const size_t inStride = (w * bits + 31) / 32 * 4, outStride = (h * bits + 31) / 32 * 4;
    std::memset(pOut, 0, outStride * w);
    for (size_t y = 0; y < h; ++y)
      for (size_t x = 0; x < w; ++x) {
        // In an image 3 wide and 2 high, the top right pixel (2, 0) goes to (0, 0) in the left
        // turn and to (1, 2) in the right turn.
        if (nOrientation == 2) CopyCell(pIn, inStride, x, y, pOut, outStride, y, w - 1 - x, bits);
        else CopyCell(pIn, inStride, x, y, pOut, outStride, h - 1 - y, x, bits);
      }
    *pWidth = static_cast<INT>(h);
    *pHeight = static_cast<INT>(w);
    return true;
  }

 private:
  INT m_nIndex = 0;
  bool m_bDirty = false;
};

}  // namespace

// Keeps the pointer itself and takes effect at once for objects that already exist; null stops the
// logging.
ZV_EXPORT void ZvTestSetLog(ZvTestLog* pLog) { g_pLog = pLog; }
ZV_EXPORT void ZvTestSetBitBltSink(ZvTestBitBltSink* pSink) { g_pBitBltSink = pSink; }
ZV_EXPORT void ZvTestSetSettingsDetail(int bOn) { g_bSettingsDetail = bOn != 0; }

// Answers null for a missing or unknown name and for versions other than 14. The module keeps no
// pointer to the new object, so its lifetime is in the caller's hands.
ZV_EXPORT void* GetClass(LPCSTR pszClassName, DWORD dwVersion) {
  if (!pszClassName || dwVersion != 14) return nullptr;
  const std::string name = pszClassName;
  // Cast to the interface before becoming void*, because the caller can only convert the pointer
  // back to the exact type it had here.
  if (name == "CTestPdl") return static_cast<CApiPDL*>(new CTestPdl("Pdl"));
  if (name == "CTestPdlB") return static_cast<CApiPDL*>(new CTestPdl("PdlB"));
  if (name == "CTestRender") return static_cast<CApiRender*>(new CTestRender);
  return nullptr;
}
