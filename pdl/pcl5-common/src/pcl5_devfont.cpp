// Device fonts: the face key of the substitution table, the substitution
// itself (the shared table walk with this module's key), and the PCL style
// and stroke weight a device font is selected with, by the model's
// driver-font file.
#include <algorithm>
#include <cstring>
#include <string>

#include "framework/device_fonts.h"
#include "framework/draw_events.h"
#include "framework/drawing_objects_api.h"
#include "framework/modeldata/record.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "pdl/font_substitution.h"
#include "pdl/pcl5/pdl_pcl5.h"

namespace {

constexpr DWORD kResident = 1u << 0;
constexpr DWORD kItalic = 1u << 6;
constexpr DWORD kBoldSimulated = 1u << 9;
constexpr DWORD kItalicSimulated = 1u << 10;
constexpr BYTE kShiftJis = 128;
constexpr WORD kDriverFontSection = 11;
constexpr size_t kDriverFontNameOffset = 20;
constexpr char kBitmapFontFile[] = "VqBitPCL.fdf";
constexpr char kAgfaFontFile[] = "VqAgf14.fdf";

std::u16string Wide(LPCWSTR p, size_t nMax) {
  std::u16string s;
  if (p)
    for (size_t i = 0; i < nMax && p[i]; ++i) s.push_back(p[i]);
  return s;
}

bool IsDevice(const FontDescription* d) { return (d->dwFlags & kResident) && d->dwDeviceFace != 0; }

}  // namespace

void CPdlPcl5::GetFaceKey(FontDescription* d, WCHAR* pszKey) {
  pszKey[0] = 0;
  if (!d) return;
  CApiPrinterData* pData = m_pPrintJob ? m_pPrintJob->GetPrinterData() : nullptr;
  // Longer names than a key holds are cut.
  constexpr size_t kMax = kFaceKeyUnits - 1;
  std::u16string key, style;
  const bool bDevice = IsDevice(d);
  if (bDevice) {
    CApiDeviceFonts* pFonts = pData ? pData->GetDeviceFonts() : nullptr;
    if (pFonts && d->dwDeviceFace <= pFonts->GetFontCount()) {
      key = Wide(pFonts->GetFaceName(d->dwDeviceFace - 1), kMax);
      style = Wide(pFonts->GetStyleName(d->dwDeviceFace - 1), kMax);
    }
  } else {
    key = Wide(d->pszFaceName, kMax);
    style = d->bCharSet == kShiftJis ? u"Regular" : Wide(d->pszStyleName, kMax);
  }
  const bool bPlatform = !pData || pData->GetPlatform() != 3 || bDevice;
  if (!style.empty() && style != u"Regular" && bPlatform && key.size() > style.size())
    key.resize(key.size() - style.size() - 1);
  std::copy(key.begin(), key.end(), pszKey);
  pszKey[key.size()] = 0;
}

INT CPdlPcl5::FindFontSubstitution(TextOutEvent* e, INT nMode) {
  return ::FindFontSubstitution(m_pPrintJob, e, nMode, [this](FontDescription* d) {
    WCHAR key[kFaceKeyUnits];
    GetFaceKey(d, key);
    return std::u16string(key);
  });
}

bool CPdlPcl5::GetDriverFontFile(std::string* pName) {
  pName->clear();
  CApiPrinterData* pData = m_pPrintJob ? m_pPrintJob->GetPrinterData() : nullptr;
  const ModelDataRecord* pRecord = pData ? pData->GetMDRecord(kDriverFontSection, 0) : nullptr;
  if (!pRecord) return false;
  // The name as the record holds it, narrowed, never past the record.
  const BYTE* p = reinterpret_cast<const BYTE*>(pRecord);
  for (size_t at = kDriverFontNameOffset; at + 1 < pRecord->dwLength; at += 2) {
    const WCHAR c = static_cast<WCHAR>(p[at] | (p[at + 1] << 8));
    if (!c) break;
    pName->push_back(static_cast<char>(c & 0xFF));
  }
  return true;
}

INT CPdlPcl5::GetDeviceFontStrokeWeight(const FontDescription* d) {
  if (!d) return 0;
  const bool bBold = (d->dwFlags & kBoldSimulated) != 0;
  if ((d->dwFlags & kResident) && d->bCharSet == kShiftJis) return bBold ? 3 : 0;
  std::string file;
  if (!GetDriverFontFile(&file)) return 0;
  const DWORD n = d->dwDeviceFace;
  if (file == kAgfaFontFile) return bBold ? 3 : 0;
  if (file == kBitmapFontFile) {
    if (n == 25) return 3;
    if (n == 26) return 1;
    if (n == 27) return 4;
    return bBold ? 3 : 0;
  }
  switch (n) {
    case 1: return 4;
    case 2: return 1;
    case 18: return 3;
    case 59: case 61: case 63: case 65: return 2;
    case 62: case 64: return -3;
    default: break;
  }
  CApiPrinterData* pData = m_pPrintJob->GetPrinterData();
  CApiDeviceFonts* pFonts = pData ? pData->GetDeviceFonts() : nullptr;
  const LPCWSTR pszStyle = pFonts && n >= 1 && n <= pFonts->GetFontCount() ? pFonts->GetStyleName(n - 1) : nullptr;
  if (!pszStyle) return 0;
  if (bBold) return 3;
  const std::u16string style = Wide(pszStyle, 64);
  for (const char16_t* bold : {u"Bold", u"Bold Italic", u"Halbfett", u"Kursiv Halbfett", u"Demi", u"Demi Oblique"})
    if (style == bold) return 3;
  return 0;
}

WORD CPdlPcl5::GetDeviceFontStyle(const FontDescription* d) {
  if (!d) return 0;
  std::string file;
  if (!GetDriverFontFile(&file)) return 0;
  const DWORD n = d->dwDeviceFace;
  if (file == kBitmapFontFile) {
    if (n == 13 || n == 14 || n == 25) return 4;
    if (n == 15 || n == 16) return 5;
    if (n == 28) return 1;
    if (n == 29) return 0;
  } else {
    if (n == 18 || n == 41 || n == 42 || n == 54 || n == 55) return 4;
    if (n == 43 || n == 44 || n == 56 || n == 57) return 5;
    if (n == 19) return 1;
    if (n == 31) return 0;
  }
  return (d->dwFlags & (kItalic | kItalicSimulated)) ? 1 : 0;
}
