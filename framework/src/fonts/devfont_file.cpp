// The device-font file's structural check and the whole-file read.
#include "framework/devfont_file.h"

#include <cstdlib>
#include <cstring>

#include "framework/byte_fields.h"
#include "platform/fs.h"

namespace {

using zv::ReadAt;

// Decides whether a device-font file can be converted and read through its offsets, and measures
// the buffers the conversion needs. CheckDevFontFile takes the glyph sets first, because the
// largest handle of a set determines how long the width table of a font using it must be, and then
// the fonts. Checker views the file without owning it and takes 64-bit positions, so a base plus a
// 32-bit offset cannot wrap. ReadDevFontImage supplies the image in a malloc buffer that passes to
// the caller.
class Checker {
 public:
  Checker(const BYTE* p, size_t cb) : m_p(p), m_cb(cb) {}

  // [at, at + n) inside the file.
  bool Inside(ULONGLONG at, ULONGLONG n) const { return at <= m_cb && n <= m_cb - at; }
  bool Aligned(ULONGLONG at, ULONGLONG to) const { return at % to == 0; }

  // A NUL-terminated UTF-16 name at `at`, ending before `end`.
  bool WideName(ULONGLONG at, ULONGLONG end) const {
    // The loop below allows one step more than the character limit, so a name of exactly that
    // length still passes with its terminator.
    if (!Aligned(at, 2) || end > m_cb) return false;
    for (size_t n = 0; n <= kDevFontMaxNameChars; ++n, at += 2) {
      if (at + 2 > end) return false;
      if (ReadAt<WORD>(m_p, at) == 0) return true;
    }
    return false;
  }
  // An 8-bit name of at most 16 characters that the reader terminates at
  // its 17th byte: either that byte lies inside the file or a terminator
  // comes before the file ends.
  bool NarrowName(ULONGLONG at) const {
    if (at >= m_cb) return false;
    if (Inside(at, 17)) return true;
    return std::memchr(m_p + at, 0, m_cb - at) != nullptr;
  }

  const BYTE* m_p;
  size_t m_cb;
};

// Filled by CheckGlyphSet for each set and read by CheckFont to size the width table.
struct GlyphSetInfo {
  ULONGLONG cHandles = 0;  // the largest handle + 1, 0 without handles
};

bool CheckGlyphSet(const Checker& c, DWORD at, size_t* pcbConverted, GlyphSetInfo* pInfo) {
  if (!c.Aligned(at, 4) || !c.Inside(at, sizeof(DevFontGlyphSet))) return false;
  const DWORD cRuns = ReadAt<DWORD>(c.m_p, at + offsetof(DevFontGlyphSet, cRuns));
  // Tested before the loop, so the file's size limits cRuns and the run fields can be read without
  // further tests.
  if (!c.Inside(ULONGLONG{at} + sizeof(DevFontGlyphSet), ULONGLONG{cRuns} * sizeof(DevFontGlyphRun))) return false;
  // The converted set takes 16 bytes, 16 more per run and 4 per handle: two runs with 10 and 5
  // glyphs need 16 + 32 + 60 = 108.
  ULONGLONG cbConverted = 16 + 16ull * cRuns;
  for (DWORD r = 0; r < cRuns; ++r) {
    const ULONGLONG run = ULONGLONG{at} + sizeof(DevFontGlyphSet) + ULONGLONG{r} * sizeof(DevFontGlyphRun);
    const WORD cGlyphs = ReadAt<WORD>(c.m_p, run + offsetof(DevFontGlyphRun, cGlyphs));
    const ULONGLONG handles = ULONGLONG{at} + ReadAt<DWORD>(c.m_p, run + offsetof(DevFontGlyphRun, dpHandles));
    if (!c.Aligned(handles, 4) || !c.Inside(handles, 4ull * cGlyphs)) return false;
    cbConverted += 4ull * cGlyphs;
    // Runs may point at the same handles, so the total can outgrow the file; it is therefore
    // limited at each run.
    if (cbConverted > kDevFontMaxTableBytes) return false;
    for (WORD g = 0; g < cGlyphs; ++g) {
      const ULONGLONG h = ReadAt<DWORD>(c.m_p, handles + 4ull * g);
      // Handles index the width table, so a largest handle of 9 calls for 10 entries. The 64-bit h
      // keeps 0xFFFFFFFF + 1 from wrapping to 0.
      if (h + 1 > pInfo->cHandles) pInfo->cHandles = h + 1;
    }
  }
  *pcbConverted = static_cast<size_t>(cbConverted);
  return true;
}

// The font's IFIMETRICS: its fixed part and cjThis inside the file, its
// names and lists inside cjThis.
bool CheckIfiMetrics(const Checker& c, ULONGLONG at, DWORD* pcjThis) {
  using namespace devfont_ifi;
  if (!c.Aligned(at, 4) || !c.Inside(at, kDevFontIfiFixedSize)) return false;
  const DWORD cj = ReadAt<DWORD>(c.m_p, at + kCjThis);
  // The lower limit also protects ConvertMetrics, which subtracts the fixed size from cj.
  if (cj < kDevFontIfiFixedSize || !c.Inside(at, cj)) return false;
  for (size_t field : {kFamilyName, kStyleName, kFaceName, kUniqueName}) {
    const LONG dp = ReadAt<LONG>(c.m_p, at + field);
    // A name that is absent (0) stays so; one that is there lies behind the
    // fixed part and ends inside the structure.
    if (dp == 0) continue;
    if (dp < static_cast<LONG>(kDevFontIfiFixedSize) || !c.WideName(at + static_cast<DWORD>(dp), at + cj)) return false;
  }
  for (size_t field : {kFontSim, kCharSets}) {
    const LONG dp = ReadAt<LONG>(c.m_p, at + field);
    // For these two fields only the starting point is checked, not where their data ends.
    if (dp != 0 && (dp < static_cast<LONG>(kDevFontIfiFixedSize) || static_cast<DWORD>(dp) >= cj)) return false;
  }
  *pcjThis = cj;
  return true;
}

bool CheckFont(const Checker& c, DWORD at, DWORD cGlyphSets, const GlyphSetInfo* pSets, size_t* pcbMetrics) {
  if (!c.Aligned(at, 4) || !c.Inside(at, sizeof(DevFontRecord))) return false;
  DevFontRecord r;
  std::memcpy(&r, c.m_p + at, sizeof(r));
  const ULONGLONG base = at;
  // Must come before pSets is indexed for the width table below.
  if (r.iGlyphSet >= cGlyphSets) return false;
  DWORD cjIfi = 0;
  // The offsets in a record count from the record itself, not from the start of the file.
  if (!CheckIfiMetrics(c, base + r.dpIfiMetrics, &cjIfi)) return false;
  if (!c.WideName(base + r.dpStyleName, c.m_cb) || !c.WideName(base + r.dpFaceName, c.m_cb) ||
      !c.WideName(base + r.dpPostScriptName, c.m_cb) || !c.NarrowName(base + r.dpPclXlName))
    return false;
  // Blocks whose content is not read here start inside the file.
  for (DWORD dp : {r.dpBlock12, r.dpBlock36, r.dpBlock64})
    if (!c.Inside(base + dp, 1)) return false;
  if (!c.Aligned(base + r.dpSymbolSet, 2) || !c.Inside(base + r.dpSymbolSet, 2)) return false;
  const ULONGLONG widths = base + r.dpWidthTable;
  // One 2-byte width is needed for each handle up to the largest, including handles that no run
  // uses.
  if (!c.Aligned(widths, 2) || !c.Inside(widths, 2 * pSets[r.iGlyphSet].cHandles)) return false;
  *pcbMetrics += ConvertedIfiSlot(cjIfi);
  // The total runs on across the fonts and counts a shared structure once per font, because
  // ConvertMetrics copies it for each.
  return *pcbMetrics <= kDevFontMaxTableBytes;
}

}  // namespace

bool CheckDevFontFile(const BYTE* pFile, size_t cbFile, DevFontFileLayout* pLayout) {
  if (!pFile) return false;
  const Checker c(pFile, cbFile);
  if (!c.Inside(0, sizeof(DevFontFileHeader))) return false;
  DevFontFileHeader h;
  std::memcpy(&h, pFile, sizeof(h));
  const DWORD cFonts = h.wFontCount;
  // The limit must be tested before the loop, since adpGlyphSet and sets are indexed by this
  // count.
  if (h.cGlyphSets > kDevFontMaxGlyphSets) return false;
  if (!c.Inside(sizeof(DevFontFileHeader), 4ull * cFonts)) return false;
  if (!c.Inside(h.dpBlock36, 1)) return false;

  DevFontFileLayout layout;
  layout.cFonts = cFonts;
  layout.cGlyphSets = h.cGlyphSets;
  GlyphSetInfo sets[kDevFontMaxGlyphSets];
  for (DWORD g = 0; g < h.cGlyphSets; ++g) {
    if (!CheckGlyphSet(c, h.adpGlyphSet[g], &layout.acbGlyphSet[g], &sets[g])) return false;
    layout.cbGlyphSets += (layout.acbGlyphSet[g] + 7) & ~size_t{7};
  }
  if (layout.cbGlyphSets > kDevFontMaxTableBytes) return false;

  // Starts with the 4-byte offset per font that ConvertMetrics writes ahead of the structures.
  layout.cbMetricsTable = 4 * size_t{cFonts};
  for (DWORD f = 0; f < cFonts; ++f) {
    const DWORD at = ReadAt<DWORD>(pFile, sizeof(DevFontFileHeader) + 4 * size_t{f});
    if (!CheckFont(c, at, h.cGlyphSets, sets, &layout.cbMetricsTable)) return false;
  }
  // Written only after everything has passed, so a rejected file leaves the caller's layout
  // untouched.
  if (pLayout) *pLayout = layout;
  return true;
}

BYTE* ReadDevFontImage(HANDLE hFile, DWORD* pcbFile, DevFontRead* pResult) {
  *pcbFile = 0;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(hFile, &size)) {
    *pResult = DevFontRead::kReadFailed;
    return nullptr;
  }
  // An empty or too large file is reported as kNoMemory, so SetFontFileName prints its memory
  // message for it.
  if (size.QuadPart <= 0 || size.QuadPart > kDevFontMaxFileBytes) {
    *pResult = DevFontRead::kNoMemory;
    return nullptr;
  }
  const DWORD cb = static_cast<DWORD>(size.QuadPart);
  auto* p = static_cast<BYTE*>(std::malloc(cb));
  if (!p) {
    *pResult = DevFontRead::kNoMemory;
    return nullptr;
  }
  DWORD cbRead = 0;
  // A short read counts as a failure. The buffer is freed here, so the caller owns memory only
  // when the result is kOk.
  if (!ReadFile(hFile, p, cb, &cbRead, nullptr) || cbRead != cb) {
    std::free(p);
    *pResult = DevFontRead::kReadFailed;
    return nullptr;
  }
  *pcbFile = cb;
  *pResult = DevFontRead::kOk;
  return p;
}
