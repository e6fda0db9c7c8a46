// CDeviceFonts: the device-font tables of the page-description modules, and
// the choice of a model's device-font file.
#define ZV_DEBUG_PREFIX "Jt UMCore: "
#include "framework/device_fonts.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "framework/byte_fields.h"
#include "framework/debug.h"
#include "framework/devfont_file.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "platform/fs.h"
#include "platform/strings.h"

namespace {

using zv::ReadAt;

constexpr BYTE kShiftJisCharSet = 128;
constexpr WORD kJapaneseLanguage = 0x11;
constexpr size_t kModelHeaderFlags194 = 194;
constexpr size_t kMainFlags = offsetof(PDMAIN, dwFlags);

// The NUL-terminated UTF-16 text at an offset of a record; empty when it
// does not start behind the record header or is not terminated inside the
// record.
std::u16string RecordText(const ModelDataRecord* pRecord, DWORD offset) {
  std::u16string s;
  if (!pRecord || offset < MD_RECORD_HEADER_SIZE) return s;
  for (DWORD at = offset; at + 2 <= pRecord->dwLength; at += 2) {
    const auto c = ReadAt<char16_t>(pRecord, at);
    if (!c) return s;
    s.push_back(c);
  }
  return {};
}

WORD RecordWord(const ModelDataRecord* pRecord, DWORD offset) {
  return offset + 2 <= pRecord->dwLength ? ReadAt<WORD>(pRecord, offset) : 0;
}

bool HasFdfExtension(std::u16string_view name) {
  const size_t dot = name.find_last_of(u'.');
  if (dot == std::u16string_view::npos) return false;
  const std::u16string_view ext = name.substr(dot);
  return ext == u".fdf" || ext == u".FDF";
}

bool IsAsianFile(const std::u16string& name) { return name == u"VqAgfa1.fdf" || name == u"VqJpns.fdf"; }

BYTE PdlClassOf(CApiPrinterData* pPrinterData) {
  const PRINTER_SETUP* pSetup = pPrinterData ? pPrinterData->GetPrinterSetup() : nullptr;
  return pSetup ? pSetup->bPdlId : 0;
}

bool Pcl5OnlyFlag(CApiPrinterData* pPrinterData) {
  const PrivateBlockHeader* pMain = pPrinterData ? pPrinterData->GetMainPrivateData() : nullptr;
  return (zv::BlockField<DWORD>(pMain, kMainFlags) & kMainFlagPcl5DevFontsOnly) != 0;
}

DWORD HeaderFlags194(const ModelDataRecord* pHeader) {
  return pHeader && pHeader->dwLength >= kModelHeaderFlags194 + 4 ? ReadAt<DWORD>(pHeader, kModelHeaderFlags194) : 0;
}

}  // namespace

bool UseFirstFontFile(const ModelDataRecord* pModelHeader, LANGID wLanguage) {
  if (!pModelHeader) return false;
  return !(HeaderFlags194(pModelHeader) & kModelHeaderTwoDevFontFiles) || LOBYTE(wLanguage) == kJapaneseLanguage;
}

std::u16string ChooseDeviceFontFile(const ModelDataRecord* pFonts, bool bTwoFiles, bool bUseFirst, BYTE bPdlClass,
                                    bool bPre2) {
  if (!pFonts) return {};
  std::u16string name;
  if (bTwoFiles) {
    const std::u16string first = RecordText(pFonts, RecordWord(pFonts, 16));
    const std::u16string second = RecordText(pFonts, RecordWord(pFonts, 22));
    if (HasFdfExtension(second))
      name = IsAsianFile(first) && IsAsianFile(second) ? u"VQAGJP.fdf" : (bUseFirst ? first : second);
    else
      name = first;
  } else {
    name = RecordText(pFonts, 20);
  }
  if (bPre2 && (bPdlClass == 1 || bPdlClass == 2)) name = u"VqPre2.fdf";
  if (name == u"VqBitPCL.fdf" && bPdlClass == 3) name = u"VqBitPS.fdf";
  return name;
}

CDeviceFonts::CDeviceFonts(CApiPrinterData* pPrinterData) : m_pPrinterData(pPrinterData) {
  if (!m_pPrinterData || !IsDeviceFontEnabled()) return;
  std::u16string path(m_pPrinterData->GetDriverDirectory() ? m_pPrinterData->GetDriverDirectory() : u"");
  if (const ModelDataRecord* pFonts = m_pPrinterData->GetMDRecord(MD_SECTION_DRIVER_FONT, 0)) {
    const bool bTwoFiles = (HeaderFlags194(m_pPrinterData->GetModelHeader()) & kModelHeaderTwoDevFontFiles) != 0;
    path += ChooseDeviceFontFile(pFonts, bTwoFiles,
                                 UseFirstFontFile(m_pPrinterData->GetModelHeader(), m_pPrinterData->GetLanguageId()),
                                 PdlClassOf(m_pPrinterData), Pcl5OnlyFlag(m_pPrinterData));
  }
  // The path in the printer's code page; a path that does not fit is not
  // opened.
  HANDLE h = INVALID_HANDLE_VALUE;
  if (path.size() < MAX_PATH) {
    char szPath[MAX_PATH * 4] = {};
    m_pPrinterData->CopyStringToMultiByte(szPath, path.c_str(), true);
    h = CreateFileA(szPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_READONLY, nullptr);
  }
  if (h == INVALID_HANDLE_VALUE) {
    DebugPrint("CDeviceFonts::CDeviceFonts(): Error - Can not open Font File!\n");
    return;
  }
  DevFontRead result = DevFontRead::kOk;
  DWORD cb = 0;
  BYTE* pImage = ReadDevFontImage(h, &cb, &result);
  CloseHandle(h);
  AdoptImage(pImage, cb);
}

CDeviceFonts::~CDeviceFonts() { std::free(m_pImage); }

void CDeviceFonts::AdoptImage(BYTE* pImage, DWORD cbImage) {
  std::free(m_pImage);
  m_pImage = nullptr;
  m_cbImage = 0;
  m_pclXlNames.clear();
  if (!pImage) return;
  if (!CheckDevFontFile(pImage, cbImage)) {
    DebugPrint("CDeviceFonts::CDeviceFonts(): Error - Font File out of its bounds!\n");
    std::free(pImage);
    return;
  }
  m_pImage = pImage;
  m_cbImage = cbImage;
  const WORD cFonts = ReadAt<WORD>(m_pImage, offsetof(DevFontFileHeader, wFontCount));
  m_pclXlNames.assign(cFonts, {});
  for (ULONG i = 0; i < cFonts; ++i) {
    // The checked file holds the 17th byte or a terminator before its end.
    const BYTE* pName = At(i, offsetof(DevFontRecord, dpPclXlName));
    const size_t cbAvail = static_cast<size_t>(m_pImage + m_cbImage - pName);
    std::memcpy(m_pclXlNames[i].data(), pName, cbAvail < 16 ? cbAvail : 16);
  }
}

const DevFontRecord* CDeviceFonts::Record(ULONG iFont) const {
  if (!m_pImage || iFont >= ReadAt<WORD>(m_pImage, offsetof(DevFontFileHeader, wFontCount))) return nullptr;
  return reinterpret_cast<const DevFontRecord*>(
      m_pImage + ReadAt<DWORD>(m_pImage, sizeof(DevFontFileHeader) + 4 * size_t{iFont}));
}

BYTE* CDeviceFonts::At(ULONG iFont, size_t field) {
  const DevFontRecord* r = Record(iFont);
  if (!r) return nullptr;
  const DWORD dp = field == kRecordStart ? 0 : ReadAt<DWORD>(r, field);
  return const_cast<BYTE*>(reinterpret_cast<const BYTE*>(r)) + dp;
}

ULONG CDeviceFonts::GetFontCount() { return m_pImage ? m_pImage[0] : 0; }

BYTE* CDeviceFonts::GetFontRecord(ULONG iFont) { return At(iFont, kRecordStart); }

BYTE* CDeviceFonts::GetIfiMetrics(ULONG iFont) { return At(iFont, offsetof(DevFontRecord, dpIfiMetrics)); }

BYTE* CDeviceFonts::GetBlock12(ULONG iFont) { return At(iFont, offsetof(DevFontRecord, dpBlock12)); }

LPCWSTR CDeviceFonts::GetStyleName(ULONG iFont) {
  return reinterpret_cast<LPCWSTR>(At(iFont, offsetof(DevFontRecord, dpStyleName)));
}

LPCWSTR CDeviceFonts::GetFaceName(ULONG iFont) {
  return reinterpret_cast<LPCWSTR>(At(iFont, offsetof(DevFontRecord, dpFaceName)));
}

BYTE* CDeviceFonts::GetBlock36(ULONG iFont) { return At(iFont, offsetof(DevFontRecord, dpBlock36)); }

LPCSTR CDeviceFonts::GetPclXlFontName(ULONG iFont) {
  if (!Record(iFont) || iFont >= m_pclXlNames.size()) return nullptr;
  return m_pclXlNames[iFont].data();
}

WORD CDeviceFonts::GetTypefaceNumber(ULONG iFont) {
  const DevFontRecord* r = Record(iFont);
  return r ? r->wTypeface : 0;
}

LPCWSTR CDeviceFonts::GetPostScriptName(ULONG iFont) {
  return reinterpret_cast<LPCWSTR>(At(iFont, offsetof(DevFontRecord, dpPostScriptName)));
}

BYTE* CDeviceFonts::GetBlock64(ULONG iFont) { return At(iFont, offsetof(DevFontRecord, dpBlock64)); }

WORD CDeviceFonts::GetValue68(ULONG iFont) {
  const DevFontRecord* r = Record(iFont);
  return r ? r->wValue68 : 0;
}

const WORD* CDeviceFonts::GetSymbolSet(ULONG iFont) {
  return reinterpret_cast<const WORD*>(At(iFont, offsetof(DevFontRecord, dpSymbolSet)));
}

WORD CDeviceFonts::GetValue76(ULONG iFont) {
  const DevFontRecord* r = Record(iFont);
  return r ? static_cast<WORD>(LOWORD(r->dwValue76) / 2) : 0;
}

WORD CDeviceFonts::GetValue84(ULONG iFont) {
  const DevFontRecord* r = Record(iFont);
  return r ? LOWORD(r->dwValue84) : 0;
}

const WORD* CDeviceFonts::GetWidthTable(ULONG iFont) {
  return reinterpret_cast<const WORD*>(At(iFont, offsetof(DevFontRecord, dpWidthTable)));
}

BYTE* CDeviceFonts::GetGlyphSet(ULONG iFont) {
  const DevFontRecord* r = Record(iFont);
  if (!r) return nullptr;
  return m_pImage + ReadAt<DWORD>(m_pImage, offsetof(DevFontFileHeader, adpGlyphSet) + 4 * size_t{r->iGlyphSet});
}

BYTE CDeviceFonts::GetPitchAndFamily(ULONG iFont) {
  const BYTE* pIfi = GetIfiMetrics(iFont);
  return pIfi ? pIfi[devfont_ifi::kWinPitchAndFamily] : 0;
}

WORD CDeviceFonts::GetMaxValue84() {
  WORD wMax = 0;
  for (ULONG i = 0; i < GetFontCount(); ++i) {
    const BYTE* pIfi = GetIfiMetrics(i);
    if (!pIfi || pIfi[devfont_ifi::kWinCharSet] == kShiftJisCharSet) continue;
    if (GetValue84(i) > wMax) wMax = GetValue84(i);
  }
  return wMax;
}

WORD CDeviceFonts::GetMaxGlyphSetSize() {
  WORD wMax = 0;
  for (ULONG i = 0; i < GetFontCount(); ++i) {
    const BYTE* pIfi = GetIfiMetrics(i);
    if (!pIfi || pIfi[devfont_ifi::kWinCharSet] == kShiftJisCharSet) continue;
    const WORD wSize = static_cast<WORD>(ReadAt<DWORD>(GetGlyphSet(i), offsetof(DevFontGlyphSet, cjThis)));
    if (wSize > wMax) wMax = wSize;
  }
  return wMax;
}

BYTE* CDeviceFonts::GetHeaderBlock36() {
  return m_pImage ? m_pImage + ReadAt<DWORD>(m_pImage, offsetof(DevFontFileHeader, dpBlock36)) : nullptr;
}

bool CDeviceFonts::IsDeviceFontEnabled() {
  if (!Pcl5OnlyFlag(m_pPrinterData)) return true;
  const BYTE bPdl = PdlClassOf(m_pPrinterData);
  return bPdl == 1 || bPdl == 2;
}
