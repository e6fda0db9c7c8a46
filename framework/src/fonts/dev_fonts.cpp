// CDevFonts: the PDEV's device-font list.
#define ZV_DEBUG_PREFIX "Jt UMCore: "
#include "framework/dev_fonts.h"

#include <cstdlib>
#include <cstring>

#include "framework/byte_fields.h"
#include "framework/debug.h"
#include "framework/pdev_text.h"
#include "platform/fs.h"
#include "platform/strings.h"
#include "platform/version.h"

namespace {

using zv::ReadAt;
using zv::WriteAt;

// Loads a device-font file, checks it and builds from it the glyph sets and metrics as the
// system's structures lay them out. SetFontFileName runs the steps in order: read, version,
// CheckDevFontFile, ConvertGlyphSets, ConvertMetrics. The conversions do no bounds tests of their
// own and rely on the check before them. The getters go through Record, which gives null for a bad
// index, and return pointers into buffers the object owns until Release.
constexpr WCHAR kFullwidthD = 0xFF24;

// The first two characters of a name inside converted metrics become "MT"
// (never its terminator).
void MarkName(BYTE* pIfi, size_t field) {
  // Name offsets count in bytes from the start of the structure; 0 means the name is absent.
  const LONG dp = ReadAt<LONG>(pIfi, field);
  if (dp <= 0) return;
  auto* pName = reinterpret_cast<WCHAR*>(pIfi + dp);
  if (pName[0]) {
    pName[0] = u'M';
    if (pName[1]) pName[1] = u'T';
  }
}

}  // namespace

CDevFonts::CDevFonts() {
  OSVERSIONINFOW vi{};
  vi.dwOSVersionInfoSize = sizeof(vi);
  if (GetVersionExW(&vi) && vi.dwMajorVersion == 6 && vi.dwMinorVersion == 2) m_bSystem8 = 1;
}

CDevFonts::~CDevFonts() {
  if (m_pFile) DebugPrint("CDevFonts::~CDevFonts(): Deleting device font data\n");
  Release();
}

void CDevFonts::Release() {
  std::free(m_pFile);
  std::free(m_pMetrics);
  std::free(m_pGlyphSets);
  m_pFile = m_pMetrics = m_pGlyphSets = nullptr;
  m_cbFile = m_cFonts = 0;
  // These point into the glyph-set block freed above and must not outlive it.
  for (FD_GLYPHSET*& p : m_apGlyphSets) p = nullptr;
}

ULONG CDevFonts::SetFontFileName(LPCWSTR pszPath) {
  // An object loads one file; while an image is held, another call returns 0 and changes nothing.
  if (m_pFile || !pszPath) return 0;
  CopyWidePath(m_szFileName, pszPath);
  // Only A to Z are lowered, which is what the lower-case search in GetFontCount needs.
  for (WCHAR* p = m_szFileName; *p; ++p)
    if (*p >= u'A' && *p <= u'Z') *p = static_cast<WCHAR>(*p + (u'a' - u'A'));

  // The file is opened by the path as given, even when it had to be cut.
  HANDLE h = CreateFileW(pszPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return 0;
  DevFontRead result = DevFontRead::kOk;
  BYTE* pFile = ReadDevFontImage(h, &m_cbFile, &result);
  CloseHandle(h);
  // Both failures return a null image, so the result is tested first to tell them apart.
  if (result == DevFontRead::kNoMemory) {
    DebugPrint("CDevFonts::SetFontFileName(): Error allocating memory for device fonts!\n");
    return 0;
  }
  if (!pFile) {
    DebugPrint("CDevFonts::SetFontFileName(): Error! - Failed Reading Font File!\n");
    return 0;
  }
  m_pFile = pFile;
  DevFontFileLayout layout;
  // Tested ahead of the full check to give a wrong version its own message; a file shorter than
  // the header goes on to CheckDevFontFile, which rejects it.
  if (m_cbFile >= sizeof(DevFontFileHeader) &&
      ReadAt<DWORD>(m_pFile, offsetof(DevFontFileHeader, dwVersion)) != kDevFontFileVersion) {
    DebugPrint("CDevFonts::SetFontFileName(): Error! - Wrong Font File version!\n");
    Release();
    return 0;
  }
  if (!CheckDevFontFile(m_pFile, m_cbFile, &layout)) {
    DebugPrint("CDevFonts::SetFontFileName(): Error! - Font File out of its bounds!\n");
    Release();
    return 0;
  }
  m_cFonts = layout.cFonts;
  if (!ConvertGlyphSets(layout)) return 0;
  if (!ConvertMetrics(layout)) return 0;
  return m_cFonts;
}

bool CDevFonts::ConvertGlyphSets(const DevFontFileLayout& layout) {
  // At least one byte is requested, so null can only mean that memory ran out, even for a file
  // without glyph sets.
  m_pGlyphSets = static_cast<BYTE*>(std::calloc(layout.cbGlyphSets ? layout.cbGlyphSets : 1, 1));
  if (!m_pGlyphSets) return false;
  size_t to = 0;
  for (DWORD g = 0; g < layout.cGlyphSets; ++g) {
    const size_t from = ReadAt<DWORD>(m_pFile, offsetof(DevFontFileHeader, adpGlyphSet) + 4 * size_t{g});
    DevFontGlyphSet set;
    std::memcpy(&set, m_pFile + from, sizeof(set));
    auto* pSet = reinterpret_cast<FD_GLYPHSET*>(m_pGlyphSets + to);
    pSet->cjThis = static_cast<ULONG>(layout.acbGlyphSet[g]);
    pSet->flAccel = set.flAccel;
    pSet->cGlyphsSupported = set.cGlyphsSupported;
    pSet->cRuns = set.cRuns;
    // The handles of all runs lie in one stretch behind the run array, and each run's phg points
    // at its own part of it.
    auto* pHandles = reinterpret_cast<HGLYPH*>(m_pGlyphSets + to + offsetof(FD_GLYPHSET, awcrun) +
                                               sizeof(WCRUN) * size_t{set.cRuns});
    for (DWORD r = 0; r < set.cRuns; ++r) {
      DevFontGlyphRun run;
      std::memcpy(&run, m_pFile + from + sizeof(DevFontGlyphSet) + sizeof(DevFontGlyphRun) * size_t{r}, sizeof(run));
      WCRUN& out = pSet->awcrun[r];
      out.wcLow = run.wcLow;
      out.cGlyphs = run.cGlyphs;
      out.phg = pHandles;
      std::memcpy(pHandles, m_pFile + from + run.dpHandles, 4 * size_t{run.cGlyphs});
      pHandles += run.cGlyphs;
    }
    m_apGlyphSets[g] = pSet;
    // Rounding up to 8 keeps the next set's pointers aligned, so 108 bytes occupy 112.
    // CheckDevFontFile sized the block with the same rounding, and the two must stay equal.
    to += (layout.acbGlyphSet[g] + 7) & ~size_t{7};
  }
  return true;
}

bool CDevFonts::ConvertMetrics(const DevFontFileLayout& layout) {
  using namespace devfont_ifi;
  m_pMetrics = static_cast<BYTE*>(std::calloc(layout.cbMetricsTable ? layout.cbMetricsTable : 1, 1));
  if (!m_pMetrics) return false;
  // The file's structure stays as it is: a structure shared by two fonts is
  // converted for each of them.
  size_t at = 4 * size_t{m_cFonts};
  for (DWORD f = 0; f < m_cFonts; ++f) {
    const DevFontRecord* pRecord = Record(f);
    const BYTE* pFrom = reinterpret_cast<const BYTE*>(pRecord) + pRecord->dpIfiMetrics;
    const DWORD cjFile = ReadAt<DWORD>(pFrom, kCjThis);
    BYTE* pTo = m_pMetrics + at;
    // The block opens with one 4-byte offset per font, which GetIfiMetrics follows; with 3 fonts
    // the first structure starts at byte 12.
    WriteAt<DWORD>(m_pMetrics, 4 * size_t{f}, static_cast<DWORD>(at));
    std::memcpy(pTo, pFrom, kDevFontIfiFixedSize);
    // The part behind the fixed fields moves to the end of the larger IFIMETRICS. CheckIfiMetrics
    // has made sure that cjFile is not below the fixed size, so the length cannot wrap.
    std::memcpy(pTo + sizeof(IFIMETRICS), pFrom + kDevFontIfiFixedSize, cjFile - kDevFontIfiFixedSize);
    WriteAt<DWORD>(pTo, kCjThis, static_cast<DWORD>(ConvertedIfiSize(cjFile)));
    WriteAt<DWORD>(pTo, kCjIfiExtra, 0);
    WriteAt<LONG>(pTo, kCharSets, static_cast<LONG>(sizeof(IFIMETRICS)));
    for (size_t field : {kFamilyName, kStyleName, kFaceName, kUniqueName, kFontSim}) {
      const LONG dp = ReadAt<LONG>(pTo, field);
      // The offsets follow the moved data, so a name at 200 in the file is at 208 here; 0 still
      // means absent.
      if (dp != 0) WriteAt<LONG>(pTo, field, dp + 8);
    }
    at += ConvertedIfiSlot(cjFile);
  }
  return true;
}

const DevFontRecord* CDevFonts::Record(ULONG iFont) const {
  if (!m_pFile || iFont >= m_cFonts) return nullptr;
  // The table of record offsets follows the header, and its entries count from the start of the
  // file.
  const DWORD at = ReadAt<DWORD>(m_pFile, sizeof(DevFontFileHeader) + 4 * size_t{iFont});
  return reinterpret_cast<const DevFontRecord*>(m_pFile + at);
}

ULONG CDevFonts::GetFontCount(BYTE bPdlClass, BOOL bLastIsJapanese) const {
  if (!m_pFile || m_cFonts == 0) return 0;
  const bool bPcl5 = bPdlClass == 1 || bPdlClass == 2;
  // Indexes start at 0, so a count lower by one hides exactly the last font. Classes 1 and 2 see
  // the full list.
  if (!bPcl5 && (bLastIsJapanese || FindWideText(m_szFileName, u"vqagjp.fdf"))) return m_cFonts - 1;
  return m_cFonts;
}

const BYTE* CDevFonts::GetFontRecord(ULONG iFont) const { return reinterpret_cast<const BYTE*>(Record(iFont)); }

IFIMETRICS* CDevFonts::GetIfiMetrics(ULONG iFont) {
  using namespace devfont_ifi;
  if (!Record(iFont) || !m_pMetrics) return nullptr;
  BYTE* pIfi = m_pMetrics + ReadAt<DWORD>(m_pMetrics, 4 * size_t{iFont});
  const LONG dpFace = ReadAt<LONG>(pIfi, kFaceName);
  // The names are changed in the converted copy, not in the file image. The face name then starts
  // with M, so later calls skip this step.
  if (dpFace > 0 && reinterpret_cast<const WCHAR*>(pIfi + dpFace)[0] == kFullwidthD) {
    MarkName(pIfi, kFamilyName);
    MarkName(pIfi, kFaceName);
    MarkName(pIfi, kUniqueName);
  }
  auto* pMetrics = reinterpret_cast<IFIMETRICS*>(pIfi);
  // Clears bit 0 on system version 6.2, as found by the constructor.
  if (m_bSystem8) pMetrics->flInfo &= ~1u;
  return pMetrics;
}

LPCWSTR CDevFonts::GetPostScriptName(ULONG iFont) const {
  const DevFontRecord* r = Record(iFont);
  return r ? reinterpret_cast<LPCWSTR>(reinterpret_cast<const BYTE*>(r) + r->dpPostScriptName) : nullptr;
}

const WORD* CDevFonts::GetWidthTable(ULONG iFont) const {
  const DevFontRecord* r = Record(iFont);
  return r ? reinterpret_cast<const WORD*>(reinterpret_cast<const BYTE*>(r) + r->dpWidthTable) : nullptr;
}

FD_GLYPHSET* CDevFonts::GetGlyphSet(ULONG iFont) const {
  const DevFontRecord* r = Record(iFont);
  // CheckFont has already held iGlyphSet below the number of sets, so the index needs no test
  // here.
  return r ? m_apGlyphSets[r->iGlyphSet] : nullptr;
}
