// The font substitution list: the installed TrueType faces, the model's
// device fonts, the default table and the stored "JtFontSubW" value.
#include "framework/font_sub_list.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "framework/debug.h"
#include "framework/device_fonts.h"
#include "framework/model_header_words.h"
#include "framework/modeldata/record.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/screen.h"
#include "platform/strings.h"
#include "platform/wingdi.h"

namespace {

constexpr size_t kMaxNameChars = kFontSubNameChars - 1;
constexpr DWORD kPdlClassTpdl = 3;
constexpr WORD kJapaneseLanguage = 17;
constexpr size_t kDescriptorWord = 52;

// The fixed default rows of the PostScript-compatible class.
struct DefaultRow {
  const char16_t* trueType;
  const char16_t* deviceFont;
};
constexpr DefaultRow kTpdlDefaults[] = {
    {u"Arial", u"Helvetica"},
    {u"Book Antiqua", u"Palatino"},
    {u"Bookman Old Style", u"ITC Bookman"},
    {u"Century Gothic", u"ITC Avant Garde Gothic"},
    {u"Century Schoolbook", u"New Century Schoolbook"},
    {u"Courier", u"Courier"},
    {u"Courier New", u"Courier"},
    {u"Monotype Corsiva", u"ITC Zapf Chancery"},
    {u"Monotype Sorts", u"ITC Zapf Dingbats"},
    {u"Symbol", u"Symbol"},
    {u"Times New Roman", u"Times New Roman"},
};

// A name of at most 31 characters, cut there, into a 32-character field
// (the rest zeroed).
void PutName(WCHAR (&field)[kFontSubNameChars], std::u16string_view name) {
  std::fill(std::begin(field), std::end(field), u'\0');
  const size_t n = std::min(name.size(), kMaxNameChars);
  std::copy_n(name.data(), n, field);
}

std::u16string_view NameOf(const WCHAR* field) {
  size_t n = 0;
  while (n < kFontSubNameChars && field[n]) ++n;
  return {field, n};
}

// A text of the device-font file, at most 31 characters.
std::u16string_view BoundedText(LPCWSTR p) {
  if (!p) return {};
  size_t n = 0;
  while (n < kMaxNameChars && p[n]) ++n;
  return {p, n};
}

}  // namespace

// ---- The stored value --------------------------------------------------------

CFontSubValue::CFontSubValue(const BYTE* pData, size_t cbData) : m_pData(pData) {
  if (cbData == 0) {
    m_form = Form::kEmpty;
  } else if (!pData) {
    m_form = Form::kInvalid;
  } else if (cbData % sizeof(FontSubRecord) == 0) {
    m_form = Form::kRecords;
    m_cbItem = sizeof(FontSubRecord);
  } else if (cbData % sizeof(FontSubEntry) == 0) {
    m_form = Form::kEntries;
    m_cbItem = sizeof(FontSubEntry);
  }
  if (m_cbItem) m_cItems = cbData / m_cbItem;
}

std::u16string CFontSubValue::Name(size_t i, size_t field) const {
  std::u16string name;
  if (i >= m_cItems) return name;
  // Read unit by unit: the bytes need not be aligned for WCHAR.
  const BYTE* p = m_pData + i * m_cbItem + field;
  for (size_t n = 0; n < kFontSubNameChars; ++n) {
    WCHAR c;
    std::memcpy(&c, p + n * sizeof(WCHAR), sizeof(c));
    if (!c) break;
    name.push_back(c);
  }
  return name;
}

std::u16string CFontSubValue::GetFaceName(size_t i) const { return Name(i, 0); }

std::u16string CFontSubValue::GetDeviceFontName(size_t i) const {
  return m_form == Form::kRecords ? Name(i, offsetof(FontSubRecord, szDeviceFont)) : std::u16string{};
}

WORD CFontSubValue::GetDeviceFontNumber(size_t i) const {
  if (m_form != Form::kEntries || i >= m_cItems) return 0;
  WORD w = 0;
  std::memcpy(&w, m_pData + i * m_cbItem + offsetof(FontSubEntry, wDeviceFont), sizeof(w));
  return w;
}

// ---- The list ------------------------------------------------------------------

CFontSubList::CFontSubList(CApiPrinterData* pPrinterData) : m_pPrinterData(pPrinterData) {}

CFontSubList::~CFontSubList() {
  delete[] m_pNumbers;
  delete[] m_pPositions;
  FreeTable();
}

void CFontSubList::FreeTable() {
  delete[] m_pTable;
  m_pTable = nullptr;
  m_cbTable = 0;
}

// ---- TrueType faces ----

HRESULT CFontSubList::EnumTrueTypeFaces() {
  m_cTrueType = 0;
  HDC hdc = GetDC(nullptr);
  if (!hdc) return E_HANDLE;
  LOGFONTW lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  const int rc = EnumFontFamiliesExW(hdc, &lf, &CFontSubList::EnumFaceProc, reinterpret_cast<LPARAM>(this), 0);
  HRESULT hr = E_FAIL;
  if (rc != 0) {
    std::vector<std::u16string> names;
    for (DWORD i = 0; i < m_cTrueType; ++i) names.emplace_back(NameOf(m_aTrueType[i]));
    std::sort(names.begin(), names.end());
    for (DWORD i = 0; i < m_cTrueType; ++i) PutName(m_aTrueType[i], names[i]);
    hr = S_OK;
  }
  ReleaseDC(nullptr, hdc);
  return hr;
}

int CFontSubList::EnumFaceProc(const LOGFONTW* plf, const TEXTMETRICW*, DWORD dwType, LPARAM lParam) {
  if (plf && (dwType & TRUETYPE_FONTTYPE)) reinterpret_cast<CFontSubList*>(lParam)->AddTrueTypeFace(plf->lfFaceName);
  return 1;
}

void CFontSubList::AddTrueTypeFace(const WCHAR* pszFace) {
  const std::u16string_view face = BoundedText(pszFace);
  if (face.empty() || face.front() == u'@') return;
  for (DWORD i = 0; i < m_cTrueType; ++i)
    if (NameOf(m_aTrueType[i]) == face) return;
  // The array holds 1024 names; faces beyond them are left out.
  if (m_cTrueType >= kFontSubMaxTrueTypeFaces) return;
  PutName(m_aTrueType[m_cTrueType++], face);
}

// ---- Device fonts ----

DWORD CFontSubList::ModelFontCount() {
  CDeviceFonts* pFonts = m_pPrinterData ? m_pPrinterData->GetDeviceFonts() : nullptr;
  return pFonts ? std::min<DWORD>(pFonts->GetFontCount(), kFontSubMaxDeviceFonts) : 0;
}

bool CFontSubList::UsePrimaryFontFile() {
  if (LOBYTE(m_pPrinterData->GetLanguageId()) != kJapaneseLanguage) return false;
  return m_pPrinterData->GetModelHeader() && m_pPrinterData->GetPrinterSetup();
}

bool CFontSubList::UsesBitFontSet() {
  const ModelDataRecord* pFonts = m_pPrinterData->GetMDRecord(MD_SECTION_DRIVER_FONT, 0);
  if (!pFonts) return false;
  const ModelHeaderWords header(m_pPrinterData->GetModelHeader());
  const bool bTwoFiles = header.Has(model_header::kTwoDriverFontFiles);
  // The file name as the device-font tables choose it, without the rules of
  // the PDL class.
  const std::u16string name = ChooseDeviceFontFile(pFonts, bTwoFiles, UsePrimaryFontFile(), 0, false);
  return name == u"VqBitPCL.fdf" || name == u"VqBitPS.fdf";
}

DWORD CFontSubList::LoadDeviceFonts() {
  m_cDeviceFonts = 0;
  m_cModelFonts = 0;
  delete[] m_pNumbers;
  delete[] m_pPositions;
  m_pNumbers = nullptr;
  m_pPositions = nullptr;
  std::vector<std::pair<std::u16string, DWORD>> work;

  CDeviceFonts* pFonts = m_pPrinterData ? m_pPrinterData->GetDeviceFonts() : nullptr;
  const DWORD cModel = ModelFontCount();
  const bool bBitFonts = cModel > 0 && UsesBitFontSet();
  auto add = [&work](std::u16string_view name, DWORD n) {
    if (name.empty() || work.size() >= kFontSubMaxDeviceFonts) return;
    for (const auto& w : work)
      if (w.first == name) return;
    work.emplace_back(name, n);
  };
  for (DWORD n = 1; n <= cModel; ++n) {
    const std::u16string_view full = BoundedText(pFonts->GetFaceName(n - 1));
    const std::u16string_view style = BoundedText(pFonts->GetStyleName(n - 1));
    const BYTE* pRecord = pFonts->GetFontRecord(n - 1);
    WORD wDescriptor = 0;
    if (pRecord) std::memcpy(&wDescriptor, pRecord + kDescriptorWord, sizeof(wDescriptor));
    if (full == u"QUILLCODE") continue;
    if (wDescriptor == 0 || style == u"Regular" || !bBitFonts) {
      // The style is cut off with the character before it (the blank); an
      // empty style, or one at the very start, leaves the name whole.
      std::u16string_view name = full;
      const size_t at = style.empty() ? std::u16string_view::npos : full.find(style);
      if (at != std::u16string_view::npos && at > 0) name = full.substr(0, at - 1);
      add(name, n);
    } else if (full == u"ITC Zapf Chancery SWA" || full == u"Audrey Two SWC") {
      add(full, n);
    }
  }
  std::sort(work.begin(), work.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  m_pNumbers = new (std::nothrow) DWORD[work.size() + 1]();
  m_pPositions = new (std::nothrow) DWORD[cModel + 1]();
  if (!m_pNumbers || !m_pPositions) {
    delete[] m_pNumbers;
    delete[] m_pPositions;
    m_pNumbers = nullptr;
    m_pPositions = nullptr;
    return 1;
  }
  m_cModelFonts = cModel;
  for (size_t i = 0; i < work.size(); ++i) {
    const DWORD p = static_cast<DWORD>(i + 1);
    PutName(m_aDeviceFonts[i], work[i].first);
    m_pNumbers[p] = work[i].second;
    m_pPositions[work[i].second] = p;
  }
  m_cDeviceFonts = static_cast<DWORD>(work.size());
  return 0;
}

WORD CFontSubList::FindDeviceFont(std::u16string_view name) const {
  if (name.empty() || !m_pNumbers) return 0;
  for (DWORD i = 0; i < m_cDeviceFonts; ++i)
    if (NameOf(m_aDeviceFonts[i]) == name) return static_cast<WORD>(m_pNumbers[i + 1]);
  return 0;
}

HRESULT CFontSubList::EnsureFontLists() {
  if (m_cTrueType == 0 && FAILED(EnumTrueTypeFaces())) return E_FAIL;
  if (m_cDeviceFonts == 0) LoadDeviceFonts();
  return S_OK;
}

// ---- The table ----

DWORD CFontSubList::BuildDefaultTable() {
  FreeTable();
  std::vector<FontSubEntry> entries;
  const PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
  const bool bTpdl = pSetup && pSetup->bPdlId == kPdlClassTpdl;
  for (DWORD i = 0; i < m_cTrueType; ++i) {
    const std::u16string_view face = NameOf(m_aTrueType[i]);
    WORD wNumber = 0;
    if (bTpdl) {
      for (const DefaultRow& row : kTpdlDefaults) {
        if (face != row.trueType) continue;
        wNumber = FindDeviceFont(row.deviceFont);
        break;
      }
    } else {
      wNumber = FindDeviceFont(face);
    }
    if (wNumber == 0) continue;
    FontSubEntry e{};
    PutName(e.szFaceName, face);
    e.wDeviceFont = wNumber;
    entries.push_back(e);
  }
  if (entries.empty()) return 0;
  m_pTable = new (std::nothrow) FontSubEntry[entries.size()];
  if (m_pTable) {
    std::copy(entries.begin(), entries.end(), m_pTable);
    m_cbTable = static_cast<DWORD>(entries.size() * sizeof(FontSubEntry));
  }
  return 1;
}

bool CFontSubList::EntriesToRecords(const FontSubEntry* pEntries, DWORD cEntries, FontSubRecord** ppRecords) {
  *ppRecords = nullptr;
  if (!pEntries || cEntries == 0) return false;
  if (m_cDeviceFonts == 0) LoadDeviceFonts();
  auto* pRecords = new (std::nothrow) FontSubRecord[cEntries]();
  if (!pRecords) return false;
  for (DWORD i = 0; i < cEntries; ++i) {
    PutName(pRecords[i].szFaceName, NameOf(pEntries[i].szFaceName));
    const DWORD n = pEntries[i].wDeviceFont;
    // A number past the model's fonts names no font.
    const DWORD p = (n != 0 && n <= m_cModelFonts && m_pPositions) ? m_pPositions[n] : 0;
    if (p != 0 && p <= m_cDeviceFonts) PutName(pRecords[i].szDeviceFont, NameOf(m_aDeviceFonts[p - 1]));
  }
  *ppRecords = pRecords;
  return true;
}

bool CFontSubList::ValueToEntries(const CFontSubValue& value) {
  const size_t count = value.GetCount();
  if (count == 0) return false;
  if (value.GetForm() == CFontSubValue::Form::kRecords && m_cDeviceFonts == 0) LoadDeviceFonts();
  auto* pTable = new (std::nothrow) FontSubEntry[count]();
  if (!pTable) return false;
  // Entries of the older form carry their numbers; one past the model's
  // fonts names none.
  const DWORD cModel = value.GetForm() == CFontSubValue::Form::kEntries ? ModelFontCount() : 0;
  for (size_t i = 0; i < count; ++i) {
    PutName(pTable[i].szFaceName, value.GetFaceName(i));
    if (value.GetForm() == CFontSubValue::Form::kRecords) {
      pTable[i].wDeviceFont = FindDeviceFont(value.GetDeviceFontName(i));
    } else {
      const WORD n = value.GetDeviceFontNumber(i);
      pTable[i].wDeviceFont = n <= cModel ? n : 0;
    }
  }
  m_pTable = pTable;
  m_cbTable = static_cast<DWORD>(count * sizeof(FontSubEntry));
  return true;
}

FontSubEntry* CFontSubList::GetFontSubData(DWORD* pcEntries, BYTE bRebuild) {
  FreeTable();
  if (bRebuild) {
    if (FAILED(EnsureFontLists())) {
      DebugPrint("CFontSubList::GetFontSubData(): Error - Failed to Initialize Font List!\n");
      return nullptr;
    }
    BuildDefaultTable();
  } else if (m_pPrinterData) {
    DWORD cb = 0;
    GetRegData(kFontSubValueName, nullptr, &cb);
    if (cb != 0) {
      std::unique_ptr<BYTE[]> data(new (std::nothrow) BYTE[cb]);
      DWORD cbRead = cb;
      if (data && GetRegData(kFontSubValueName, data.get(), &cbRead)) {
        const CFontSubValue value(data.get(), std::min(cb, cbRead));
        if (value.GetForm() == CFontSubValue::Form::kInvalid)
          DebugPrint("CFontSubList::GetFontSubData(): Error - Invalid Font Substitution Table!\n");
        else
          ValueToEntries(value);
      }
    }
  }
  if (pcEntries) *pcEntries = m_cbTable / sizeof(FontSubEntry);
  return m_pTable;
}

DWORD CFontSubList::SetFontSubData(const FontSubEntry* pEntries, DWORD cEntries) {
  FontSubRecord* pRecords = nullptr;
  if (!m_pPrinterData || !EntriesToRecords(pEntries, cEntries, &pRecords)) return 1;
  std::unique_ptr<FontSubRecord[]> owned(pRecords);
  // A table too large for one value is not written.
  if (cEntries > 0xFFFFFFFFu / sizeof(FontSubRecord)) return 1;
  const bool bWritten = SetRegData(kFontSubValueName, REG_BINARY, pRecords,
                                   static_cast<DWORD>(cEntries * sizeof(FontSubRecord)));
  return bWritten ? 0 : 1;
}

DWORD CFontSubList::SaveTable() {
  const DWORD cEntries = m_cbTable / sizeof(FontSubEntry);
  FontSubRecord* pRecords = nullptr;
  if (!m_pTable || !EntriesToRecords(m_pTable, cEntries, &pRecords)) {
    SetRegData(kFontSubValueName, REG_BINARY, nullptr, 0);
    return 1;
  }
  std::unique_ptr<FontSubRecord[]> owned(pRecords);
  SetRegData(kFontSubValueName, REG_BINARY, pRecords, static_cast<DWORD>(cEntries * sizeof(FontSubRecord)));
  return 0;
}

bool CFontSubList::HasStoredTable() {
  if (!m_pPrinterData) return false;
  DWORD cb = 0;
  if (m_pPrinterData->GetPrinterRegData(kFontSubValueName, nullptr, &cb) || cb != 0) return true;
  cb = 0;
  return m_pPrinterData->GetUserReg(kFontSubValueName, nullptr, &cb) || cb != 0;
}

HRESULT CFontSubList::InitFontSubData(BYTE bForce) {
  if (!m_pPrinterData) return 1;
  if (HasStoredTable() && !bForce) return S_OK;
  if (FAILED(EnsureFontLists())) return E_FAIL;
  BuildDefaultTable();
  SaveTable();
  return S_OK;
}

// ---- Values and text ----

bool CFontSubList::GetRegData(LPCSTR pszValueName, LPVOID pData, LPDWORD pcbData) {
  if (!m_pPrinterData || !pcbData) return false;
  const DWORD cbGiven = *pcbData;
  if (m_pPrinterData->GetPrinterRegData(pszValueName, pData, pcbData)) return true;
  if (*pcbData != 0) return false;  // there, but larger than the buffer
  *pcbData = cbGiven;
  if (m_pPrinterData->GetUserReg(pszValueName, pData, pcbData)) return true;
  if (*pcbData == 0 || pData) DebugPrint("CFontSubList::GetRegData(): Warning - Registry key not found!\n");
  return false;
}

bool CFontSubList::SetRegData(LPCSTR pszValueName, DWORD dwType, LPCVOID pData, DWORD cbData) {
  if (!m_pPrinterData) return false;
  // An empty value is written from a buffer of its own: the writers take
  // a null buffer as "nothing to write".
  static const BYTE kNothing = 0;
  if (!pData) pData = &kNothing;
  if (m_pPrinterData->SetPrinterRegData(pszValueName, dwType, pData, cbData)) return true;
  if (m_pPrinterData->SetUserReg(pszValueName, pData, dwType, cbData)) return true;
  DebugPrint("CFontSubList::SetRegData(): Error - Failed to write to registry!\n");
  return false;
}

char* CFontSubList::CopyString(char* pszOut, size_t cbOut, LPCWSTR pszText, BYTE bForce) {
  if (!pszOut || cbOut == 0) return pszOut;
  pszOut[0] = '\0';
  if (!pszText) return pszOut;
  const UINT uCodePage = m_pPrinterData ? m_pPrinterData->GetCodePage() : 0;
  if (uCodePage != 0 || bForce) {
    const int cbMax = static_cast<int>(std::min<size_t>(cbOut - 1, 0x7FFFFFFF));
    const int n = WideCharToMultiByte(uCodePage != 0 ? uCodePage : CP_ACP, 0, pszText, -1, pszOut, cbMax, nullptr,
                                      nullptr);
    if (n <= 0) {
      pszOut[0] = '\0';
      DebugPrint("CFontSubList::CopyString(): Error - Could not convert the string!\n");
    } else {
      pszOut[std::min<size_t>(static_cast<size_t>(n), cbOut - 1)] = '\0';
    }
    return pszOut;
  }
  size_t i = 0;
  for (; i + 1 < cbOut && pszText[i]; ++i) pszOut[i] = static_cast<char>(pszText[i] & 0xFF);
  pszOut[i] = '\0';
  return pszOut;
}

char* CFontSubList::StrCopy(char* pszOut, size_t cbOut, const char* pszText) {
  if (!pszOut || cbOut == 0) return pszOut;
  size_t i = 0;
  for (; pszText && i + 1 < cbOut && pszText[i]; ++i) pszOut[i] = pszText[i];
  pszOut[i] = '\0';
  return pszOut;
}
