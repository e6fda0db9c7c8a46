// The operator writer: token discipline, graphics state, clips, font names
// and identity, Type 3 and Type 1 downloads and the text writer. The Type 42
// operations are in tpdl_type42.cpp.
#include "pdl/ps/tpdl_printer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "framework/debug.h"
#include "framework/device_fonts.h"
#include "framework/drawing_objects_api.h"
#include "framework/font_manager_api.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "ps_internal.h"

namespace {

// Turns an operator code into the token put in the stream. Tokens such as "M", "r-" and "rcl" are
// not built-in PostScript operators, so the printer needs procedures of those names before a page
// uses them. A code outside the switch yields an empty token.
const char* OperatorText(PsOp op) {
  switch (op) {
    case PsOp::kClearToMark: return "q";
    case PsOp::kClosePath: return "C";
    case PsOp::kCurrentFile: return "cf";
    case PsOp::kCurveTo: return "~";
    case PsOp::kEoClip: return "eoclip";
    case PsOp::kGRestore: return "H";
    case PsOp::kGSave: return "G";
    case PsOp::kLineTo: return "-";
    case PsOp::kMoveTo: return "M";
    case PsOp::kNewPath: return "N";
    case PsOp::kRCurveTo: return "r~";
    case PsOp::kRectClip: return "rcl";
    case PsOp::kRLineTo: return "r-";
    case PsOp::kShow: return "show";
    case PsOp::kShowPage: return "SHOWPAGE";
    case PsOp::kErasePage: return "erasepage";
    case PsOp::kInitGraphics: return "initgraphics";
  }
  return "";
}

constexpr char kHex[] = "0123456789ABCDEF";

// Font description flag: the driver slants the face.
constexpr DWORD kFontSimulatedItalic = 0x400;

// Entry flag bits (as the cache maps them from the description).
constexpr DWORD kEntryType3 = 1u << 1;
constexpr DWORD kEntryType1 = 1u << 2;
constexpr DWORD kEntryGlyphIndex = 1u << 3;
constexpr DWORD kEntryItalic = 1u << 4;
constexpr DWORD kEntrySimBold = 1u << 5;
constexpr DWORD kEntrySimItalic = 1u << 6;
constexpr DWORD kEntryExplicit = CDownloadFont::kDownloadStarted;
constexpr DWORD kEntryBold = 1u << 9;
// The bits that tell one entry from another in CompareFont. kEntryExplicit is left out: a download
// can set it on an existing entry, and that entry must still match its own description afterwards.
constexpr DWORD kEntryKindMask = kEntryType3 | kEntryType1 | kEntryGlyphIndex | kEntryItalic | kEntrySimBold |
                                 kEntrySimItalic | kEntryBold;

// The same bits taken from a description.
DWORD EntryBitsOf(const FontDescription& d) {
  // Descriptions and entries give the same properties different bit positions, so the two flag
  // words can't be compared directly. Description bit 0x10 becomes entry bit 0x08, for example,
  // and 0x200 becomes 0x20.
  DWORD dw = 0;
  if (d.dwFlags & kPsFontType3) dw |= kEntryType3;
  if (d.dwFlags & kPsFontType1) dw |= kEntryType1;
  if (d.dwFlags & 0x10) dw |= kEntryGlyphIndex;
  if (d.dwFlags & 0x40) dw |= kEntryItalic;
  if (d.dwFlags & 0x200) dw |= kEntrySimBold;
  if (d.dwFlags & kFontSimulatedItalic) dw |= kEntrySimItalic;
  if (d.dwFlags & kPsFontBold) dw |= kEntryBold;
  return dw;
}

// Counts units up to the terminating zero; a null pointer counts as an empty string.
size_t WideLength(const WCHAR* p) {
  size_t n = 0;
  if (p) while (p[n]) ++n;
  return n;
}

// Packs two UTF-16 units with the first in the low half, so "AB" gives 0x00420041. The caller must
// make sure that two units can be read.
DWORD Units32(const WCHAR* p) { return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 16); }

}  // namespace

CTpdlPrinter::CTpdlPrinter(CPdlTpdl* pOwner) : CBasePrinter(nullptr), m_pOwner(pOwner) {}

CTpdlPrinter::~CTpdlPrinter() = default;

// ---------------------------------------------------------------------------
// Cache callbacks

bool CTpdlPrinter::ComparePattern(CDownloadPattern* pCached, CDownloadPattern* pPending) {
  // Patterns match only if their headers are byte for byte the same and the data is cut into the
  // same chunks. HashPattern runs over the chunks without marking their borders, so two cuts of
  // the same bytes share a hash and are told apart here.
  if (!pCached || !pPending) return false;
  return std::memcmp(pCached->header, pPending->header, sizeof(pCached->header)) == 0 &&
         pCached->chunks == pPending->chunks;
}

// Polynomial hash over the header and then the data, wrapping at 32 bits: bytes 1 and 2 give 1 *
// 31 + 2 = 33. Patterns that ComparePattern calls equal get equal hashes.
DWORD CTpdlPrinter::HashPattern(CDownloadPattern* pPending) {
  DWORD h = 0;
  if (!pPending) return 0;
  for (BYTE b : pPending->header) h = h * 31 + b;
  for (const auto& chunk : pPending->chunks)
    for (BYTE b : chunk) h = h * 31 + b;
  return h;
}

// Puts nothing in the stream and reports success.
bool CTpdlPrinter::DownloadPattern(CDownloadPattern*) { return true; }

// Builds a cheap key that narrows the search; CompareFont makes the final decision. What is mixed
// in here must therefore be the same for two descriptions meant to share an entry. A missing
// description hashes to 0, and a device font is hashed by its face number alone.
DWORD CTpdlPrinter::HashFont(CApiObjFont* pFont) {
  const FontDescription* d = pFont ? pFont->GetFontInfo() : nullptr;
  if (!d) return 0;
  if (d->dwFlags & 0x1) return d->dwDeviceFace;
  DWORD h = 0;
  const size_t n = WideLength(d->pszFamilyName);
  const size_t m = WideLength(d->pszStyleName);
  // The first two and last two units of the family name are read, which overlap in a name of
  // three. Shorter names add only their length, further down.
  if (n > 2) {
    h ^= Units32(d->pszFamilyName);
    h ^= Units32(d->pszFamilyName + n - 2);
  }
  if (m > 2) h ^= Units32(d->pszStyleName) << 8;
  if (d->dwFlags & 0x10) h += 1;
  // Only Type 3 fonts mix in the size, as a whole number: 10.5 points gives 6300. Different sizes
  // of such a font are separate entries.
  if (d->dwFlags & kPsFontType3) h ^= static_cast<DWORD>(static_cast<INT>(d->fPointSize * 600.0f));
  DWORD s = 0;
  const DWORD bits = EntryBitsOf(*d);
  if (bits & (kEntryBold | kEntrySimBold)) s += 0x40;
  if (bits & kEntrySimItalic) s += 0x80;
  // Weight, simulated slant and name length are spread over the word by the multiplier. A bold
  // face with a five-letter family name has s = 64 and n = 5, so 69 * 1365 = 94185 is added to the
  // constant.
  h ^= static_cast<DWORD>((s + n) * 1365 + 0x11110421);
  return h;
}

// Decides whether a cached entry can serve this description. The hash is checked first because it
// rejects most candidates without touching strings. Device fonts need only the same face number;
// for others the kind bits, both names and the source id must agree.
bool CTpdlPrinter::CompareFont(CDownloadFont* pEntry, DWORD dwHash, CApiObjFont* pFont) {
  const FontDescription* d = pFont ? pFont->GetFontInfo() : nullptr;
  if (!pEntry || !d || pEntry->dwHash != dwHash) return false;
  const bool bDevice = (d->dwFlags & 0x1) != 0;
  if (bDevice != pEntry->IsDeviceFont()) return false;
  if (bDevice) return pEntry->dwDeviceFont == d->dwDeviceFace;
  const DWORD bits = EntryBitsOf(*d);
  if ((pEntry->dwFlags & kEntryKindMask) != bits) return false;
  if (pEntry->faceName != std::u16string(d->pszFaceName ? d->pszFaceName : u"")) return false;
  if (pEntry->styleName != std::u16string(d->pszStyleName ? d->pszStyleName : u"")) return false;
  if (pEntry->dwSourceId != d->dwTtfId) return false;
  // Type 3 and Type 1 entries are tied to one size and transform, so these must match exactly,
  // without a tolerance. Other entries skip the test, and one download serves several sizes
  // through the matrix given to SetFont.
  if (bits & (kEntryType3 | kEntryType1)) {
    const FLOAT t[6] = {d->xform.eM11, d->xform.eM12, d->xform.eM21, d->xform.eM22, d->xform.eDx, d->xform.eDy};
    if (pEntry->fPointSize != d->fPointSize) return false;
    for (int i = 0; i < 6; ++i)
      if (pEntry->afTransform[i] != t[i]) return false;
  }
  return true;
}

void CTpdlPrinter::RemoveFont(CDownloadFont* pEntry) {
  if (!pEntry) return;
  // The list holds plain pointers. A pointer left behind would make a later entry at the same
  // address count as already reencoded.
  m_reencoded.erase(std::remove(m_reencoded.begin(), m_reencoded.end(), pEntry), m_reencoded.end());
  if (pEntry->IsDeviceFont()) return;
  char szName[200];
  // Sub-fonts are numbered from 0 up to and including bBlockCounter, each with its own name in the
  // printer, so each is handed to "uf" separately. The names are rebuilt from the entry, whose
  // names, flags and id must still be those used at download.
  for (INT n = 0; n <= pEntry->bBlockCounter; ++n) {
    GetSubFontName(pEntry, n, szName, sizeof(szName));
    PutText("/");
    PutName(szName);
    PutName("uf");
    Flush();
  }
}

// ---------------------------------------------------------------------------
// Token writer

// A write the job refuses leaves the stream cut: nothing after it is handed
// over (the job keeps the cause and fails its page).
bool CTpdlPrinter::Write(const void* p, size_t n) {
  // With no job, or nothing to write, the call has no effect and reports only whether an earlier
  // write failed. Once m_bOutputFailed is set, later data is refused as well.
  if (!m_pPrintJob || !n) return !m_bOutputFailed;
  if (m_bOutputFailed) return false;
  if (m_pPrintJob->WritePrinterData(p, static_cast<DWORD>(n))) return true;
  m_bOutputFailed = true;
  DebugPrint(" *** CTpdlPrinter::Write(): the job did not take %u bytes; nothing more is sent\n",
             static_cast<unsigned>(n));
  return false;
}

// The pending line goes out first so that the bytes keep their place in the stream. The data
// itself skips both the line buffer and the eexec encryption.
bool CTpdlPrinter::WriteDirect(const void* p, size_t n) {
  Flush();
  return Write(p, n);
}

// Copies text of any length through the line buffer, flushing whenever it is full. The closing
// zero can land at index kLineSize, so the buffer needs at least one byte beyond that.
void CTpdlPrinter::AppendLong(const char* p, size_t n) {
  while (n) {
    if (m_nPos >= kLineSize) Flush();
    const size_t take = std::min(n, kLineSize - m_nPos);
    std::memcpy(m_szLine + m_nPos, p, take);
    m_nPos += take;
    p += take;
    n -= take;
  }
  m_szLine[m_nPos] = 0;
}

void CTpdlPrinter::PutNumber(INT n) {
  // Every advance of a text run passes here: formatted without printf, and
  // straight onto the line where a separator and the longest number fit.
  if (m_nPos + 12 < kLineSize) {
    // The 12 in the test is one separator plus the 11 characters of "-2147483648", the longest
    // INT. The strict comparison leaves a place for the terminating zero.
    char* p = m_szLine + m_nPos;
    if (m_bSeparator) *p++ = ' ';
    p = std::to_chars(p, p + 11, n).ptr;
    m_nPos = static_cast<size_t>(p - m_szLine);
    m_szLine[m_nPos] = 0;
    m_bSeparator = true;
    return;
  }
  char sz[16];
  const std::to_chars_result r = std::to_chars(sz, sz + sizeof(sz), n);
  if (m_bSeparator) Append(" ", 1);
  Append(sz, static_cast<size_t>(r.ptr - sz));
  m_bSeparator = true;
}

// Writes a token that needs white space between it and its neighbours. The space is owed, not
// written: m_bSeparator makes the next token put it in front, or Flush turn it into a newline.
void CTpdlPrinter::PutName(const char* psz) {
  if (m_bSeparator) Append(" ", 1);
  Append(psz, std::strlen(psz));
  m_bSeparator = true;
}

void CTpdlPrinter::PutOperator(PsOp op) { PutName(OperatorText(op)); }

// Writes text that delimits itself, such as "[", "]" or "/", with no space on either side.
// PutText("/") followed by PutName("F") and PutName("SF3") gives "/F SF3"; using PutName for the
// slash would separate it from its name.
void CTpdlPrinter::PutText(const char* psz) {
  Append(psz, std::strlen(psz));
  m_bSeparator = false;
}

// Writes "[1 2 3]" and flushes. A count of zero or a null pointer writes nothing at all, not even
// an empty array, so an operator that needs the operand must not follow such a call.
void CTpdlPrinter::PutIntArray(INT nCount, const INT* pValues) {
  if (nCount <= 0 || !pValues) return;
  PutText("[");
  for (INT i = 0; i < nCount; ++i) {
    PutNumber(pValues[i]);
    FlushIfLong();
  }
  PutText("]");
  Flush();
}

void CTpdlPrinter::PutFloatArray(INT nCount, const FLOAT* pValues) {
  if (nCount <= 0 || !pValues) return;
  PutText("[");
  char sz[64];
  for (INT i = 0; i < nCount; ++i) {
    // Six decimals are kept, so values smaller than about 0.0000005 come out as zero. The largest
    // finite float takes 47 characters in this form, which fits the 64.
    std::snprintf(sz, sizeof(sz), "%f", static_cast<double>(pValues[i]));
    PutName(sz);
    FlushIfLong();
  }
  PutText("]");
  Flush();
}

// Hands the collected line on, encrypted while an eexec section is open. The newline is added only
// where a separator is owed; after PutText there is none, which lets a long hex string be flushed
// in the middle without a break being inserted.
void CTpdlPrinter::Flush() {
  if (m_nPos == 0) return;
  if (m_bSeparator) {
    m_szLine[m_nPos++] = '\n';
    m_szLine[m_nPos] = 0;
  }
  m_bSeparator = false;
  const size_t n = m_nPos;
  m_nPos = 0;
  if (m_bEexec) WriteEexec(static_cast<DWORD>(n), reinterpret_cast<BYTE*>(m_szLine));
  else Write(m_szLine, n);
  m_szLine[0] = 0;
}

// nColumn and the result count bytes on the current line, not characters: 39 bytes make a line of
// 78 digits. Forty bytes from column 0 give a full line, a newline and two digits, and the result
// is 1. The caller uses it to continue or end the line.
INT CTpdlPrinter::WriteHexLines(DWORD cb, const BYTE* pb, INT nColumn) {
  char buf[1024];
  size_t used = 0;
  INT col = nColumn < 0 || nColumn >= 39 ? 0 : nColumn;
  for (DWORD i = 0; i < cb; ++i) {
    buf[used++] = kHex[pb[i] >> 4];
    buf[used++] = kHex[pb[i] & 15];
    if (++col == 39) {
      buf[used++] = '\n';
      col = 0;
    }
    // One round adds at most three characters, so emptying the buffer above 1020 leaves room for
    // the next round.
    if (used > sizeof(buf) - 4) {
      Write(buf, used);
      used = 0;
    }
  }
  Write(buf, used);
  return col;
}

// Ends the last line only if it is partly filled, since WriteHexLines has already ended a full
// one.
void CTpdlPrinter::WriteHexBlock(DWORD cb, const BYTE* pb) {
  if (WriteHexLines(cb, pb, 0) != 0) Write("\n", 1);
}

// Breaks text into lines of 78 characters: 200 characters become 78, 78 and 44. Because a break is
// made only while at least 80 remain, two or more characters follow it, and the closing "~>" of
// Ascii85 data is never split. The last newline is written even for empty text.
void CTpdlPrinter::WriteRawLines(DWORD cb, const char* pText) {
  while (cb >= 80) {
    Write(pText, 78);
    Write("\n", 1);
    pText += 78;
    cb -= 78;
  }
  Write(pText, cb);
  Write("\n", 1);
}

// Frames the encoded groups with "<~" and "~>" and returns the length; no terminating zero is
// added. pOut must hold five characters for each four bytes or part of four, plus four for the
// frame.
DWORD CTpdlPrinter::EncodeAscii85(const BYTE* pb, DWORD cb, char* pOut) {
  DWORD o = 0;
  pOut[o++] = '<';
  pOut[o++] = '~';
  o += static_cast<DWORD>(ps_detail::Ascii85Groups(pb, cb, pOut + o));
  pOut[o++] = '~';
  pOut[o++] = '>';
  return o;
}

// Encrypts with the Type 1 eexec cipher and writes hex. The buffer is overwritten with the cipher
// text, so callers pass bytes they can lose. The key depends on the cipher bytes before it and
// lives on between calls: the section's data must pass through here in stream order, with none
// left out.
void CTpdlPrinter::WriteEexec(DWORD cb, BYTE* pb) {
  for (DWORD i = 0; i < cb; ++i) {
    const BYTE c = static_cast<BYTE>(pb[i] ^ (m_dwEexecKey >> 8));
    m_dwEexecKey = ((c + m_dwEexecKey) * 52845u + 22719u) & 0xFFFF;
    pb[i] = c;
  }
  WriteHexBlock(cb, pb);
}

void CTpdlPrinter::BeginEexec() {
  // The call to eexec must be flushed before m_bEexec is set, because the printer reads it in the
  // clear.
  PutOperator(PsOp::kCurrentFile);
  PutName("eexec");
  Flush();
  m_bEexec = true;
  m_dwEexecKey = 55665;
  BYTE lead[4] = {0x47, 0x24, 0xB5, 0xCA};
  // The four leading bytes stay on the line of the bytes that follow: an
  // interpreter that judges the section by its first line reads a line of
  // only eight digits as binary.
  for (BYTE& b : lead) {
    b = static_cast<BYTE>(b ^ (m_dwEexecKey >> 8));
    m_dwEexecKey = ((b + m_dwEexecKey) * 52845u + 22719u) & 0xFFFF;
  }
  WriteHexLines(4, lead, 0);
}

void CTpdlPrinter::EndEexec() {
  // The "[" leaves a mark on the operand stack for the final cleartomark. It and closefile still
  // belong to the encrypted section, along with anything already on the line, so the flush has to
  // come before m_bEexec is cleared.
  PutText("[");
  PutOperator(PsOp::kCurrentFile);
  PutName("closefile");
  Flush();
  m_bEexec = false;
  char zeros[64];
  std::memset(zeros, '0', sizeof(zeros));
  // Eight lines of 64 give the 512 zeros that conventionally follow an eexec section. They go out
  // unencrypted, and cleartomark then clears what was pushed since the mark.
  for (int i = 0; i < 8; ++i) WriteRawLines(sizeof(zeros), zeros);
  PutOperator(PsOp::kClearToMark);
  Flush();
}

// ---------------------------------------------------------------------------
// Graphics state

void CTpdlPrinter::ForgetFonts() { m_pCurrentFont = m_pDownloadFont = m_pLastFoundFont = nullptr; }

// Writes nothing: it only drops what is remembered about the printer, for use when the real state
// has changed underneath. Spoiling the first matrix element is enough, since UpdateFontMatrix
// replaces everything from the first difference onwards.
void CTpdlPrinter::ResetGraphicsState() {
  ForgetPoint();
  m_afLastMatrix[0] = kUnknownMatrix;
  m_nClipKind = kClipNone;
  ForgetFonts();
}

// With bErase the page's marks are wiped and the graphics state is set back without a sheet being
// printed; otherwise the page is shown. Either way the font matrix is forgotten, so the next text
// selects its font again.
void CTpdlPrinter::ShowPage(bool bErase) {
  if (bErase) {
    PutOperator(PsOp::kErasePage);
    PutOperator(PsOp::kInitGraphics);
  } else {
    PutOperator(PsOp::kShowPage);
  }
  Flush();
  m_afLastMatrix[0] = kUnknownMatrix;
}

// closepath moves the current point back to the start of the subpath, which is not tracked here,
// so the remembered point is dropped.
void CTpdlPrinter::ClosePath() {
  PutOperator(PsOp::kClosePath);
  Flush();
  ForgetPoint();
}

void CTpdlPrinter::NewPath() {
  PutOperator(PsOp::kNewPath);
  Flush();
  ForgetPoint();
}

// A move to the point already remembered is left out. That makes ForgetPoint essential after any
// operator that moves the point or clears the path: otherwise a needed move would be skipped.
void CTpdlPrinter::MoveTo(INT x, INT y) {
  if (HasCurrentPoint() && m_ptX == x && m_ptY == y) return;
  PutNumber(x);
  PutNumber(y);
  PutOperator(PsOp::kMoveTo);
  Flush();
  m_ptX = x;
  m_ptY = y;
}

// Uses a relative line when the current point is known, which keeps the numbers short: from (1000,
// 2000) to (1010, 2000) writes "10 0 r-" rather than "1010 2000 -".
void CTpdlPrinter::LineTo(INT x, INT y) {
  if (HasCurrentPoint()) {
    PutNumber(x - m_ptX);
    PutNumber(y - m_ptY);
    PutOperator(PsOp::kRLineTo);
  } else {
    PutNumber(x);
    PutNumber(y);
    PutOperator(PsOp::kLineTo);
  }
  Flush();
  m_ptX = x;
  m_ptY = y;
}

void CTpdlPrinter::CurveTo(INT x1, INT y1, INT x2, INT y2, INT x3, INT y3) {
  if (HasCurrentPoint()) {
    // All three points are taken relative to the start of the curve, as rcurveto expects, not each
    // relative to the one before.
    const INT v[6] = {x1 - m_ptX, y1 - m_ptY, x2 - m_ptX, y2 - m_ptY, x3 - m_ptX, y3 - m_ptY};
    for (INT n : v) PutNumber(n);
    PutOperator(PsOp::kRCurveTo);
  } else {
    const INT v[6] = {x1, y1, x2, y2, x3, y3};
    for (INT n : v) PutNumber(n);
    PutOperator(PsOp::kCurveTo);
  }
  Flush();
  m_ptX = x3;
  m_ptY = y3;
}

// Returns 2 if the clip in force already has this id and 1 if not. Negative ids never match.
// SetPathClip records its ids under the same kind, so path and region clips must share one
// numbering.
INT CTpdlPrinter::IsSameRegionClip(INT nId) const {
  return (m_nClipKind == kClipRegion && nId >= 0 && nId == m_nClipId) ? 2 : 1;
}

namespace {
// Converts a rectangle to the x, y, width and height of rectclip, widened by one unit on the left
// and right and two at the top. Left 100, top 200, right 300, bottom 400 give 99, 400, 202, -202.
// The height is negative because the rectangle is drawn from its bottom edge towards the top.
void MapClipRect(const RECT& rc, INT out[4]) {
  out[0] = rc.left - 1;
  out[1] = rc.bottom;
  out[2] = rc.right - rc.left + 2;
  out[3] = rc.top - rc.bottom - 2;
}
}  // namespace

INT CTpdlPrinter::IsSameRectClip(const RECT& rc) const {
  if (m_nClipKind != kClipRect) return 1;
  INT v[4];
  MapClipRect(rc, v);
  return std::equal(v, v + 4, m_anClipRect) ? 2 : 1;
}

// A PostScript clip can only be narrowed, so removing one means going back to the state saved
// before it. This relies on a gsave being in force, and saves again at once for the next clip. The
// restore also brings back the old font and current point, hence the reset of what is remembered.
void CTpdlPrinter::ResetClip() {
  if (m_nClipKind == kClipNone) return;
  m_nClipKind = kClipNone;
  PutOperator(PsOp::kGRestore);
  Flush();
  ResetGraphicsState();
  PutOperator(PsOp::kGSave);
  Flush();
}

// rectclip intersects with the clip already in force and then clears the path, so the remembered
// point goes too. To widen or replace a clip, call ResetClip first.
void CTpdlPrinter::SetRectClip(const RECT& rc) {
  m_nClipKind = kClipRect;
  MapClipRect(rc, m_anClipRect);
  for (INT n : m_anClipRect) PutNumber(n);
  PutOperator(PsOp::kRectClip);
  Flush();
  ForgetPoint();
}

void CTpdlPrinter::SetRegionClip(INT nId, DWORD dwCount, const RECT* pRects) {
  // Short lists go out as one array of up to 4999 * 4 = 19996 numbers, which the printer must hold
  // at once. Longer ones are built as a path, one closed rectangle at a time, so only a few
  // operands are pending at any moment.
  Flush();
  m_nClipKind = kClipRegion;
  m_nClipId = nId;
  if (dwCount < 5000) {
    PutText("[");
    for (DWORD i = 0; i < dwCount && pRects; ++i) {
      INT v[4];
      MapClipRect(pRects[i], v);
      for (INT n : v) PutNumber(n);
      FlushIfLong();
    }
    PutText("]");
    PutOperator(PsOp::kRectClip);
  } else {
    PutOperator(PsOp::kNewPath);
    Flush();
    for (DWORD i = 0; i < dwCount; ++i) {
      INT v[4];
      MapClipRect(pRects[i], v);
      PutNumber(v[0]);
      PutNumber(v[1]);
      PutOperator(PsOp::kMoveTo);
      Flush();
      PutNumber(0);
      PutNumber(v[3]);
      PutOperator(PsOp::kRLineTo);
      Flush();
      PutNumber(v[2]);
      PutNumber(0);
      PutOperator(PsOp::kRLineTo);
      Flush();
      PutNumber(0);
      PutNumber(-v[3]);
      PutOperator(PsOp::kRLineTo);
      Flush();
      PutOperator(PsOp::kClosePath);
      Flush();
    }
    // eoclip leaves the path in place, and without the newpath the rectangles would become part of
    // whatever is drawn next.
    PutOperator(PsOp::kEoClip);
    PutOperator(PsOp::kNewPath);
  }
  Flush();
  ForgetPoint();
}

// Clips to the path that the earlier drawing calls have built, so those must already be in the
// stream. The id is recorded as a region clip for IsSameRegionClip.
void CTpdlPrinter::SetPathClip(INT nId) {
  m_nClipKind = kClipRegion;
  m_nClipId = nId;
  PutOperator(PsOp::kEoClip);
  Flush();
  ForgetPoint();
}

// ---------------------------------------------------------------------------
// Font names

void CTpdlPrinter::GetFontName(const CDownloadFont* pEntry, char* pszOut, size_t cbOut) const {
  // Builds the printer name of a downloaded font from the entry alone. Definition, selection and
  // removal each rebuild it, so the result must not change during the entry's life. That includes
  // kEntryExplicit, which decides whether the id is added: it has to be set before the name is
  // first written.
  if (!pszOut || cbOut == 0) return;
  pszOut[0] = 0;
  if (!pEntry) return;
  const UINT cp = GetTextCodePage(pEntry);
  char family[81] = {};
  INT n = WideToMultiByteCP(cp, reinterpret_cast<LPCWSTR>(pEntry->faceName.c_str()),
                            static_cast<INT>(pEntry->faceName.size()), family, 80);
  n = std::clamp(n, 0, 80);
  family[n] = 0;
  std::string name(family, static_cast<size_t>(n));
  name += '.';
  // Face name, dot and style share 80 bytes. A face name that uses up 79 or more leaves no room,
  // and the style is dropped.
  const INT room = 80 - static_cast<INT>(name.size());
  if (room > 0) {
    char style[81] = {};
    INT m = WideToMultiByteCP(cp, reinterpret_cast<LPCWSTR>(pEntry->styleName.c_str()),
                              static_cast<INT>(pEntry->styleName.size()), style, room);
    m = std::clamp(m, 0, room);
    name.append(style, static_cast<size_t>(m));
  }
  for (char& c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    const bool keep = (u >= '0' && u <= '9') || u == '@' || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
    // Other bytes are folded into "@" to "Z", so no delimiter can end the name early. A space
    // becomes 32 % 27 + 64 = 69, "E", and the joining dot becomes "S": "Arial.Bold" turns into
    // "ArialSBold". The tail is added afterwards and keeps its dots.
    if (!keep) c = static_cast<char>(u % 27 + 64);
  }
  const DWORD f = pEntry->dwFlags;
  char tail[48];
  std::snprintf(tail, sizeof(tail), ".%s.%s.%d", (f & (kEntryBold | kEntrySimBold)) ? "Bold" : "Reg",
                (f & (kEntryItalic | kEntrySimItalic)) ? "Italic" : "Reg", (f & kEntryGlyphIndex) ? 1 : 0);
  name += tail;
  // Type 3 and Type 1 entries of one face can differ only in size or transform, so the id keeps
  // their names apart. Explicit downloads go without it.
  if (!(f & kEntryExplicit) && (f & (kEntryType3 | kEntryType1))) {
    std::snprintf(tail, sizeof(tail), ".%u", static_cast<unsigned>(pEntry->dwId));
    name += tail;
  }
  std::snprintf(pszOut, cbOut, "%s", name.c_str());
  if (IsDebug()) DebugPrint("CTpdlPrinter::GetFontName(): pFontName = %s\n", pszOut);
}

// One font is split into numbered sub-fonts, each a PostScript font of its own. The base name is
// at most 106 characters, so the buffer of 160 does not cut it.
void CTpdlPrinter::GetSubFontName(const CDownloadFont* pEntry, INT nSubFont, char* pszOut, size_t cbOut) const {
  char base[160];
  GetFontName(pEntry, base, sizeof(base));
  std::snprintf(pszOut, cbOut, "%s.%d", base, nSubFont);
}

// Fetches the PostScript name of a resident font. dwDeviceFont counts from 1, with 0 for none,
// while the device table counts from 0. On false the output is empty and SetFont falls back to the
// sub-font name.
bool CTpdlPrinter::GetDeviceFontName(const CDownloadFont* pEntry, char* pszOut, size_t cbOut) const {
  if (!pszOut || cbOut == 0) return false;
  pszOut[0] = 0;
  if (!pEntry || pEntry->dwDeviceFont == 0 || !m_pPrintJob) return false;
  CApiPrinterData* pData = m_pPrintJob->GetPrinterData();
  CApiDeviceFonts* pFonts = pData ? pData->GetDeviceFonts() : nullptr;
  LPCWSTR pszPs = pFonts ? pFonts->GetPostScriptName(pEntry->dwDeviceFont - 1) : nullptr;
  if (!pszPs || !*pszPs) return false;
  // A device PostScript name keeps to 79 bytes whatever its table holds.
  char name[kMaxDeviceName + 1] = {};
  INT n = WideToMultiByteCP(GetTextCodePage(pEntry), pszPs, -1, name, static_cast<INT>(kMaxDeviceName));
  n = std::clamp(n, 0, static_cast<INT>(kMaxDeviceName));
  name[n] = 0;
  // Cut at the first byte that could end a PostScript name.
  for (INT i = 0; i < n; ++i) {
    const unsigned char u = static_cast<unsigned char>(name[i]);
    if (u <= ' ' || std::strchr("()<>[]{}/%", u)) {
      name[i] = 0;
      break;
    }
  }
  if (!name[0]) return false;
  std::snprintf(pszOut, cbOut, "%s", name);
  return true;
}

// Returns 1 if the matrix differs from the remembered one and brings that up to date. Elements
// before the first difference are already equal, so copying starts there. The negated comparison
// makes a NaN count as a change.
INT CTpdlPrinter::UpdateFontMatrix(FLOAT* pLast, const FLOAT* pMatrix) {
  for (int i = 0; i < 6; ++i) {
    if (!(pLast[i] == pMatrix[i])) {
      for (int j = i; j < 6; ++j) pLast[j] = pMatrix[j];
      return 1;
    }
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Downloads

CDownloadFont* CTpdlPrinter::EntryOf(CApiObjFont* pFont) { return FindOrAddFont(pFont, true); }

// Changes the font's description, not a cache entry. The kind bits take part in the hash and the
// comparison, so this has to happen before the entry is looked up. Any kind other than Type 1 or
// Type 3 clears both bits.
INT CTpdlPrinter::SetDownloadKind(CApiObjFont* pFont, INT nKind) {
  FontDescription* d = pFont ? pFont->GetFontInfo() : nullptr;
  if (!d) return 1;
  d->dwFlags &= ~(kPsFontType3 | kPsFontType1);
  if (nKind == kKindType1) d->dwFlags |= kPsFontType1;
  else if (nKind == kKindType3) d->dwFlags |= kPsFontType3;
  return 1;
}

// Reduces the list in place to the codes that still need sending, without duplicates. With 66
// already downloaded, {65, 66, 65, 67} becomes {65, 67} and the result is 2. A zero is written
// after the last code, so the array needs one place more than its codes. A device font needs no
// download and returns 0.
INT CTpdlPrinter::FilterGlyphsForDownload(CApiObjFont* pFont, WORD* pCodes, bool bExplicit, INT nCount) {
  CDownloadFont* pEntry = EntryOf(pFont);
  if (!pEntry || !pCodes) return 0;
  if (bExplicit) pEntry->dwFlags |= kEntryExplicit;
  if (pEntry->IsDeviceFont()) {
    pCodes[0] = 0;
    return 0;
  }
  if (nCount == 0) {
    while (pCodes[nCount]) ++nCount;
    // In a font addressed by glyph index a leading zero can be glyph 0 itself, so it counts as one
    // code instead of an empty list.
    if (nCount == 0 && (pEntry->dwFlags & kEntryGlyphIndex)) nCount = 1;
  }
  INT nOut = 0;
  for (INT i = 0; i < nCount; ++i) {
    const WORD w = pCodes[i];
    if (pEntry->GetGlyphCode(w, nullptr, nullptr)) continue;
    bool bSeen = false;
    for (INT j = 0; j < nOut && !bSeen; ++j) bSeen = pCodes[j] == w;
    if (!bSeen) pCodes[nOut++] = w;
  }
  // Nothing is left to send but the entry has no codes yet. One code is asked for anyway, so that
  // the download opens a sub-font and a later selection finds a defined name. This needs two
  // places in the array.
  if (nOut == 0 && pEntry->bIndexCounter == 0 && pEntry->bBlockCounter == 0) {
    pCodes[0] = 101;
    pCodes[1] = 0;
    return 1;
  }
  pCodes[nOut] = 0;
  return nOut;
}

// Starts a download. The entry stays in m_pDownloadFont for the glyph calls that follow, until
// EndFontDownload clears it, so downloads cannot be nested.
INT CTpdlPrinter::BeginFontDownload(CApiObjFont* pFont, bool bExplicit) {
  ReserveFontMemory(20000);
  CDownloadFont* pEntry = EntryOf(pFont);
  if (!pEntry) return 1;
  if (bExplicit) pEntry->dwFlags |= kEntryExplicit;
  m_pDownloadFont = pEntry;
  m_pDownloadObject = pFont;
  // No sub-font is open yet; -1 differs from any sub-font number, so the first glyph writes the
  // opening lines.
  pEntry->nOpenSubFont = -1;
  const FontDescription* d = pFont->GetFontInfo();
  m_nDownloadKind = (d->dwFlags & kPsFontType1) ? kKindType1 : (d->dwFlags & kPsFontType3) ? kKindType3 : kKindType42;
  // Type 1 data travels inside an eexec section, which EndFontDownload closes again.
  if (m_nDownloadKind == kKindType1) BeginEexec();
  return 1;
}

// Gives the glyph a sub-font and a code, and counts its data plus 30 bytes against the font
// memory. On false nothing is counted and the glyph calls write nothing.
bool CTpdlPrinter::AssignCode(WORD wKey, DWORD cbSize, BYTE* pbSub, BYTE* pbCode) {
  CDownloadFont* pEntry = m_pDownloadFont;
  if (!pEntry) return false;
  if (!pEntry->AssignGlyphCode(wKey, cbSize + 30, pbSub, pbCode)) return false;
  AddFontMemory(cbSize + 30);
  return true;
}

// Makes bSub the sub-font that receives glyphs. If another is open it is closed first; for kind
// '3' a new one then gets "EC3", "FD3" to define it and "BC3" to begin adding. A sub-font
// continued from an earlier download starts at a higher code and gets only "BC3", as defining it
// again would lose its glyphs.
void CTpdlPrinter::OpenSubFont(CDownloadFont* pEntry, BYTE bSub, BYTE bCode, char cKind, INT nMatrix,
                               const FLOAT* pMatrix) {
  if (bSub == pEntry->nOpenSubFont) return;
  const char ec[] = {'E', 'C', cKind, 0}, fd[] = {'F', 'D', cKind, 0}, bc[] = {'B', 'C', cKind, 0};
  if (pEntry->nOpenSubFont >= 0) PutName(ec);
  char szName[200];
  GetSubFontName(pEntry, bSub, szName, sizeof(szName));
  // Code 1 is the first of a new sub-font: it is defined first.
  if (bCode == 1) {
    PutFloatArray(nMatrix, pMatrix);
    PutText("/");
    PutName(szName);
    PutName(fd);
    Flush();
    AddFontMemory(2000);
  }
  PutText("/");
  PutName(szName);
  PutName(bc);
  Flush();
  pEntry->nOpenSubFont = bSub;
}

INT CTpdlPrinter::AddType3Glyph(WORD wKey, INT nMetrics, const INT* pMetrics, DWORD cbBitmap, const BYTE* pBitmap,
                                DWORD cbRow) {
  CDownloadFont* pEntry = m_pDownloadFont;
  BYTE bSub = 0, bCode = 0;
  if (!AssignCode(wKey, cbBitmap, &bSub, &bCode)) return 1;
  OpenSubFont(pEntry, bSub, bCode, '3', 0, nullptr);
  // A glyph without a bitmap, such as a space, still needs an entry under its code and is declared
  // with "ND3".
  if (cbBitmap && pBitmap) {
    PutText("[");
    for (INT i = 0; i < nMetrics; ++i) PutNumber(pMetrics[i]);
    // The bitmap lines below bypass the line buffer, so the metrics must be flushed first or they
    // would arrive after the data.
    Flush();
    DWORD cbChunk = cbBitmap;
    // A PostScript string holds at most 65535 bytes, so a larger bitmap is cut into pieces of
    // whole rows. Rows of 100 bytes give 100 * 655 = 65500 per piece, and a bitmap of 100000 bytes
    // goes out as 65500 and 34500.
    if (cbBitmap > 65535 && cbRow && cbRow <= 65535) cbChunk = cbRow * (65535 / cbRow);
    // Five characters per group of four bytes, rounded up, plus room for the delimiters: 10 bytes
    // make three groups and a buffer of 23. The buffer is sized for the largest piece and reused.
    std::vector<char> a85(5 * ((std::min(cbChunk, cbBitmap) + 3) / 4) + 8);
    DWORD done = 0;
    while (done < cbBitmap) {
      const DWORD n = std::min(cbChunk, cbBitmap - done);
      const DWORD len = EncodeAscii85(pBitmap + done, n, a85.data());
      WriteRawLines(len, a85.data());
      done += n;
    }
    PutText("]");
    PutNumber(bCode);
    PutName("AC3");
  } else {
    PutNumber(bCode);
    PutName("ND3");
  }
  Flush();
  return 1;
}

INT CTpdlPrinter::AddType1Glyph(WORD wKey, INT nMatrix, const FLOAT* pMatrix, DWORD cbCharString,
                                const BYTE* pCharString) {
  CDownloadFont* pEntry = m_pDownloadFont;
  BYTE bSub = 0, bCode = 0;
  if (!AssignCode(wKey, cbCharString, &bSub, &bCode)) return 1;
  OpenSubFont(pEntry, bSub, bCode, '1', nMatrix, pMatrix);
  if (cbCharString && pCharString) {
    PutNumber(static_cast<INT>(cbCharString));
    PutNumber(bCode);
    PutName("AC1");
    // The operands and "AC1" must be encrypted before the charstring, because both draw on the
    // same running key.
    Flush();
    // WriteEexec overwrites its input, and the caller's charstring is const, so a copy is
    // encrypted.
    std::vector<BYTE> copy(pCharString, pCharString + cbCharString);
    if (m_bEexec) WriteEexec(cbCharString, copy.data());
    else WriteHexBlock(cbCharString, copy.data());
  } else {
    PutNumber(bCode);
    PutName("ND1");
    Flush();
  }
  return 1;
}

// Closes the open sub-font and ends the download. In a Type 1 download "EC1" is still on the line
// when EndEexec runs and so becomes part of the encrypted section. Fonts of the remaining kind get
// no closing token here.
INT CTpdlPrinter::EndFontDownload() {
  CDownloadFont* pEntry = m_pDownloadFont;
  if (m_nDownloadKind == kKindType3) {
    PutName("EC3");
    Flush();
  } else if (m_nDownloadKind == kKindType1) {
    PutName("EC1");
    if (m_bEexec) EndEexec();
    else Flush();
  }
  if (pEntry) {
    // With no sub-font marked open, a later download to this entry writes its opening lines again.
    pEntry->nOpenSubFont = -1;
    pEntry->dwDownloadState = 2;
  }
  m_pDownloadFont = nullptr;
  m_pDownloadObject = nullptr;
  return 1;
}

// ---------------------------------------------------------------------------
// Font selection and text

INT CTpdlPrinter::SetFont(CDownloadFont* pEntry, INT nSubFont, INT nMatrix, const FLOAT* pMatrix) {
  // Writes "[a b c d e f]/name SF3". The matrix elements are cut to whole numbers, so 12.9 is sent
  // as 12.
  if (!pEntry) return 1;
  PutText("[");
  for (INT i = 0; i < nMatrix && i < 6; ++i) PutNumber(static_cast<INT>(pMatrix[i]));
  PutText("]");
  char szName[200] = {};
  // The size passed is one short of the buffer, which leaves room for the "_" that marks a
  // reencoded copy.
  if (pEntry->IsDeviceFont() && pEntry->dwDeviceFont != 0 && GetDeviceFontName(pEntry, szName, sizeof(szName) - 1)) {
    if (IsReencoded(pEntry)) std::strcat(szName, "_");
  } else {
    GetSubFontName(pEntry, nSubFont, szName, sizeof(szName));
  }
  PutText("/");
  PutName(szName);
  PutName("SF3");
  Flush();
  return 1;
}

bool CTpdlPrinter::IsReencoded(const CDownloadFont* pEntry) const {
  return std::find(m_reencoded.begin(), m_reencoded.end(), pEntry) != m_reencoded.end();
}

// Defines a Latin-encoded copy of a device font, at most once per entry. Character set 128,
// decorative families (high nibble 5) and the two symbol fonts are left alone, as their codes do
// not stand for Latin letters. The result is 1 whether or not anything was written.
INT CTpdlPrinter::ReencodeDeviceFont(CApiObjFont* pFont) {
  const FontDescription* d = pFont ? pFont->GetFontInfo() : nullptr;
  if (!d || !(d->dwFlags & 0x1) || d->dwDeviceFace == 0 || d->bCharSet == 128) return 1;
  CDownloadFont* pEntry = FindOrAddFont(pFont, true);
  if (!pEntry || IsReencoded(pEntry)) return 1;
  CApiPrinterData* pData = m_pPrintJob ? m_pPrintJob->GetPrinterData() : nullptr;
  CApiDeviceFonts* pFonts = pData ? pData->GetDeviceFonts() : nullptr;
  if (pFonts && (pFonts->GetPitchAndFamily(d->dwDeviceFace - 1) >> 4) == 5) return 1;
  char szName[kMaxDeviceName + 1];
  if (!GetDeviceFontName(pEntry, szName, sizeof(szName))) return 1;
  if (std::strcmp(szName, "Symbol") == 0 || std::strcmp(szName, "Symbol-Set-SWA") == 0) return 1;
  // For a font F the line reads "LATENC/F_/F reencode"; the slashes separate the tokens, so no
  // spaces are needed.
  PutName("LATENC");
  PutText("/");
  std::string renamed = std::string(szName) + "_";
  PutName(renamed.c_str());
  PutText("/");
  PutName(szName);
  PutName("reencode");
  Flush();
  // From here on SetFont adds "_" to the name, so the entry is listed only after the copy has been
  // written.
  m_reencoded.push_back(pEntry);
  return 1;
}

// Writes one string and the operator that shows it with its advances. An empty run writes nothing,
// which lets ShowText flush before its first glyph.
void CTpdlPrinter::WriteSubRun(const BYTE* pCodes, DWORD n, const INT* pdx, const INT* pdy, DWORD nAdvances,
                               bool bWholeRunLong) {
  if (n == 0) return;
  PutText("<");
  for (DWORD i = 0; i < n; ++i) {
    const char hex[2] = {kHex[pCodes[i] >> 4], kHex[pCodes[i] & 15]};
    if (m_nPos + 2 < kLineSize) {
      m_szLine[m_nPos] = hex[0];
      m_szLine[m_nPos + 1] = hex[1];
      m_nPos += 2;
    } else {
      Append(hex, 2);
    }
    if (m_nPos > kFlushColumn) {
      m_szLine[m_nPos] = 0;
      Flush();
    }
  }
  // The digits above are stored without a terminator, so the buffer is closed here before normal
  // text writing resumes.
  m_szLine[m_nPos] = 0;
  PutText(">\n");
  Flush();
  bool bDx = false, bDy = false;
  // From here n counts advances, not bytes. The two differ for device fonts with two-byte
  // characters, and xshow takes one number per character.
  n = nAdvances;
  if (bWholeRunLong)
    for (DWORD i = 0; i < n; ++i) {
      bDx |= pdx[i] != 0;
      bDy |= pdy[i] != 0;
    }
  // Picks the operator with the fewest operands: advances {50, 60, 0} with no vertical part give
  // "[50 60 0]xshow". The plain show is used when no advance was found or the text has a single
  // character.
  if (bDx && bDy) {
    PutText("[");
    for (DWORD i = 0; i < n; ++i) {
      PutNumber(pdx[i]);
      PutNumber(pdy[i]);
      FlushIfLong();
    }
    PutText("]");
    PutName("xyshow");
  } else if (bDx) {
    PutIntArray(static_cast<INT>(n), pdx);
    PutName("xshow");
  } else if (bDy) {
    PutIntArray(static_cast<INT>(n), pdy);
    PutName("yshow");
  } else {
    PutOperator(PsOp::kShow);
  }
  Flush();
}

// Writes one text run. Positions become advances, then downloaded fonts are split by sub-font
// while device fonts are converted to code page bytes. Glyphs must already have been downloaded,
// as only codes known to the entry are used. Missing input returns 1 and writes nothing.
INT CTpdlPrinter::ShowText(const TextOutParams* pText, INT nMatrix, FLOAT* pMatrix, bool bSlanted) {
  if (!pText || !pText->pFont || !pText->pChars || !pText->pPositions || pText->dwCount == 0) return 1;
  FontDescription* d = pText->pFont->GetFontInfo();
  if (!d) return 1;
  const DWORD n = pText->dwCount;
  // The work vectors belong to the printer object and keep their capacity between runs, so
  // ShowText must not be entered again while it is running.
  std::vector<INT>& dx = m_text.dx;
  std::vector<INT>& dy = m_text.dy;
  std::vector<WCHAR>& chars = m_text.chars;
  std::vector<WORD>& glyphs = m_text.glyphs;
  dx.assign(n, 0);
  dy.assign(n, 0);
  chars.assign(pText->pChars, pText->pChars + n);
  glyphs.clear();
  if (pText->pGlyphIndexes) glyphs.assign(pText->pGlyphIndexes, pText->pGlyphIndexes + n);
  // An advance is the distance to the next position, so the last one stays 0: x positions 100, 150
  // and 210 give 50, 60 and 0.
  for (DWORD i = 0; i + 1 < n; ++i) {
    dx[i] = pText->pPositions[i + 1].x - pText->pPositions[i].x;
    dy[i] = pText->pPositions[i + 1].y - pText->pPositions[i].y;
  }
  // Text of the security package loses its spaces; their advances join the
  // character before them.
  if (pText->dwForeMix == kSecurityTextMarker) {
    std::vector<WCHAR> c2;
    std::vector<WORD> g2;
    std::vector<INT> dx2, dy2;
    for (DWORD i = 0; i < n; ++i) {
      if (chars[i] != u' ') {
        c2.push_back(chars[i]);
        if (!glyphs.empty()) g2.push_back(glyphs[i]);
        dx2.push_back(dx[i]);
        dy2.push_back(dy[i]);
        continue;
      }
      // A leading space has no character to take its advance, so the current point is moved
      // instead. The text brings its own newline, hence the cleared separator.
      if (c2.empty()) {
        char sz[48];
        std::snprintf(sz, sizeof(sz), "%d %d rmoveto\n", dx[i], dy[i]);
        PutName(sz);
        m_bSeparator = false;
      } else if (i + 1 == n) {
        // For a space at the end, the character before it becomes the last one, and a last
        // character has no advance.
        dx2.back() = 0;
        dy2.back() = 0;
      } else {
        // "A B" with advances 10, 5 and 0 becomes "AB" with 15 and 0, which leaves B where it was.
        dx2.back() += dx[i];
        dy2.back() += dy[i];
      }
    }
    chars.swap(c2);
    glyphs.swap(g2);
    dx.swap(dx2);
    dy.swap(dy2);
    if (chars.empty()) {
      Flush();
      return 1;
    }
  }
  const DWORD count = static_cast<DWORD>(chars.size());
  const bool bLong = count > 1;
  CDownloadFont* pEntry = FindOrAddFont(pText->pFont, true);
  if (!pEntry) return 1;
  const bool bWasCurrent = SelectFont(pEntry) == 2;
  FLOAT m[6] = {};
  for (INT i = 0; i < nMatrix && i < 6; ++i) m[i] = pMatrix[i];
  if (!pEntry->IsDeviceFont()) {
    const bool bChanged = UpdateFontMatrix(m_afLastMatrix, m) != 0;
    // The sub-font used last can be kept only if neither font nor matrix has changed. Otherwise -1
    // forces a SetFont before the first glyph.
    INT nSelected = (!bWasCurrent || bChanged) ? -1 : pEntry->nLastSubFont;
    const bool bType42 = !(pEntry->dwFlags & (kEntryType3 | kEntryType1));
    std::vector<WORD>& keys = m_text.keys;
    keys.resize(count);
    CApiFontManager* pMgr = pText->pFont->GetFontManager();
    for (DWORD i = 0; i < count; ++i) {
      keys[i] = chars[i];
      // The key must be the one the glyph was downloaded under. Type 42 fonts not marked as
      // glyph-indexed use the glyph index, given by the caller or looked up; the rest use the
      // character unit as it stands.
      if (bType42 && !(pEntry->dwFlags & kEntryGlyphIndex)) {
        if (!glyphs.empty()) keys[i] = glyphs[i];
        else if (pMgr) keys[i] = pMgr->GetGlyphIndex(chars[i]);
      }
    }
    std::vector<BYTE>& run = m_text.run;
    std::vector<INT>& rdx = m_text.rdx;
    std::vector<INT>& rdy = m_text.rdy;
    run.clear();
    rdx.clear();
    rdy.clear();
    run.reserve(count);
    rdx.reserve(count);
    rdy.reserve(count);
    auto flushRun = [&]() {
      // bLong describes the whole text, not this run. A single glyph between two sub-font changes
      // must still send its advance, because the next run starts where this one ends.
      WriteSubRun(run.data(), static_cast<DWORD>(run.size()), rdx.data(), rdy.data(),
                  static_cast<DWORD>(run.size()), bLong);
      run.clear();
      rdx.clear();
      rdy.clear();
    };
    bool bFirstHasCode = false;
    for (DWORD i = 0; i < count; ++i) {
      BYTE bSub = 0, bCode = 0;
      if (!pEntry->GetGlyphCode(keys[i], &bSub, &bCode)) continue;
      if (i == 0) bFirstHasCode = true;
      // One string can use only one font, so a change of sub-font ends the run. Glyphs in
      // sub-fonts 0, 0, 1 give two strings with a SetFont between them.
      if (bSub != nSelected) {
        flushRun();
        SetFont(pEntry, bSub, 6, m);
        nSelected = bSub;
      }
      run.push_back(bCode);
      rdx.push_back(dx[i]);
      rdy.push_back(dy[i]);
    }
    flushRun();
    pEntry->nLastSubFont = nSelected;
    if (bLong || bFirstHasCode) ForgetPoint();
    return 1;
  }
  // Device font.
  const bool bSimItalic = (d->dwFlags & kFontSimulatedItalic) != 0;
  // Shears the second axis by 0.3 of the first: {100, 0, 0, 100} becomes {100, 0, 30, 100}. It is
  // skipped when the caller has already slanted the matrix.
  if (bSimItalic && nMatrix == 6 && !bSlanted) {
    m[2] += 0.3f * m[0];
    m[3] += 0.3f * m[1];
  }
  // A vertical Shift-JIS face: a run that opens with a full-width character
  // is turned a quarter and stands half a cell to the right; one that opens
  // with ASCII or half-width katakana stays upright and moves into the cell.
  enum { kUpright, kVerticalFull, kVerticalNarrow } vertical = kUpright;
  const WCHAR first = chars[0];
  const bool bAsciiFirst = first < 0x80;
  const bool bKanaFirst = first >= 0xFF62 && first <= 0xFF9E;
  const FLOAT C = static_cast<FLOAT>(d->lHeight);
  // Vertical faces are named with a leading "@": the font's own face name,
  // else that of the device table.
  auto isVerticalFace = [&]() {
    if (d->pszFaceName && d->pszFaceName[0]) return d->pszFaceName[0] == u'@';
    CApiPrinterData* pData = m_pPrintJob ? m_pPrintJob->GetPrinterData() : nullptr;
    CApiDeviceFonts* pFonts = pData ? pData->GetDeviceFonts() : nullptr;
    LPCWSTR pszFace = (pFonts && pEntry->dwDeviceFont) ? pFonts->GetFaceName(pEntry->dwDeviceFont - 1) : nullptr;
    return pszFace && pszFace[0] == u'@';
  };
  if (d->bCharSet == 128 && isVerticalFace()) {
    const FLOAT a = d->xform.eM11, b = d->xform.eM12, c = d->xform.eM21, dd = d->xform.eM22;
    const FLOAT H = static_cast<FLOAT>(d->lUnitsPerEm);
    if (!bAsciiFirst && !bKanaFirst) {
      vertical = kVerticalFull;
      // With a = dd = 1 and b = c = 0 this is {0, H, -H, 0}, a quarter turn, shifted by half the
      // cell height. The halving is done in integers.
      const FLOAT v[6] = {b * H, a * H, -dd * H, c * H, static_cast<FLOAT>(d->lHeight / 2), 0};
      std::copy(v, v + 6, m);
    } else {
      vertical = kVerticalNarrow;
      const FLOAT v[6] = {a * H, b * H, -c * H, -dd * H, 0, 0};
      std::copy(v, v + 6, m);
    }
    // The driver's slant, the same shear as for upright faces: setting a
    // single entry to a multiple of its neighbour would leave a matrix
    // without an inverse, which draws nothing.
    if (bSimItalic) {
      m[2] += 0.3f * m[0];
      m[3] += 0.3f * m[1];
    }
  }
  // The comparison uses the matrix before the shifts below are added, and that is also the form
  // remembered, so later runs must be compared in the same form.
  const bool bChanged = UpdateFontMatrix(m_afLastMatrix, m) != 0;
  if (!bWasCurrent || bChanged) {
    if (vertical == kVerticalFull && bSimItalic) {
      m[5] += 0.16f * C;
    } else if (vertical == kVerticalNarrow) {
      // Half the cell width, in integers. For a width of 41 an upright narrow run moves by 20, a
      // slanted katakana run by 40 and a slanted ASCII run by the full 41.
      const FLOAT halfWidth = static_cast<FLOAT>(d->lWidth / 2);
      m[4] = C;
      m[5] = halfWidth;
      if (bSimItalic) {
        if (bKanaFirst) m[5] += halfWidth;
        else if (bAsciiFirst) m[5] = static_cast<FLOAT>(d->lWidth);
      }
    }
    SetFont(pEntry, 0, 6, m);
  }
  const UINT cp = GetFontCodePage(pEntry);
  std::vector<BYTE>& bytes = m_text.bytes;
  bytes.clear();
  for (DWORD i = 0; i < count; ++i) {
    char mb[8];
    // Converted one at a time; a character that yields no bytes is left out of the string.
    INT k = WideToMultiByteCP(cp, &chars[i], 1, mb, sizeof(mb));
    if (k <= 0) continue;
    // A zero byte at the end of the last character is dropped so that it isn't shown as a code of
    // its own.
    if (i + 1 == count && mb[k - 1] == 0) --k;
    for (INT j = 0; j < k; ++j) bytes.push_back(static_cast<BYTE>(mb[j]));
  }
  // One advance per character, even where a character takes two bytes.
  WriteSubRun(bytes.data(), static_cast<DWORD>(bytes.size()), dx.data(), dy.data(), count, bLong);
  return 1;
}
