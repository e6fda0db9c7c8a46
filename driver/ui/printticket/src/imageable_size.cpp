// The psk:PageImageableSize property of a PrintCapabilities document: the
// printable size and area of the DEVMODE's print size, in micrometres.
#define ZV_DEBUG_PREFIX "Jt User  : "
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "dm2pt.h"
#include "framework/byte_fields.h"
#include "framework/printer_data_api.h"
#include "framework/record_fields.h"
#include "platform/strings.h"
#include "pt_xml_handler.h"

using zv::ReadAt;
using zv::com::ComPtr;
using namespace pt;

namespace {

// One stored custom paper ("JtCPSData"): 48 bytes.
constexpr DWORD kCustomPaperSize = 48;
constexpr WORD kUniversalDefaultSize = 999;
constexpr LONG kCustomMargin = 4200;
// A larger value is not read.
constexpr DWORD kMaxCustomData = 0x100000;

bool IsLetterLanguage(LANGID lang) { return lang == 1033 || lang == 4105 || lang == 3084; }

std::u16string Number(LONG v) { return zv::Utf8ToUtf16(std::to_string(v)); }

}  // namespace

HRESULT IZvDM2PT::WritePageImageableSize(ZvPTXMLHandler* pCaps, DEVMODEW* pDevMode) {
  if (!pCaps) return E_INVALIDARG;
  ComPtr<IXMLDOMElement> size;
  HRESULT hr = pCaps->SetProperty(nullptr, kPsk, u"PageImageableSize", nullptr, nullptr, nullptr, &size);
  if (FAILED(hr)) return hr;
  PrivateBlockHeader* pMain = FindMain(pDevMode);
  if (!pMain || !m_pPrinterData) return S_FALSE;

  const INT nRecords = m_pPrinterData->GetMDRecordCount(MD_SECTION_MEDIA_SIZE);
  WORD index = MainFields(pMain)->Paper.wPaperSizeIdx;

  // The universal driver's default size follows the user's language.
  if (IsUniversalDriver() && MainFields(pMain)->wPaperCode == kUniversalDefaultSize) {
    const WORD id = IsLetterLanguage(CPTPCSupport::GetUILangID(0)) ? 380 : 385;
    MainFields(pMain)->wPaperCode = id;
    WORD found = 0;
    for (INT i = 0; i < nRecords; ++i)
      if (ReadMDField<WORD>(m_pPrinterData->GetMDRecord(MD_SECTION_MEDIA_SIZE, static_cast<WORD>(i)), 12) == id)
        found = static_cast<WORD>(i);
    MainFields(pMain)->Paper.wDestPaperSizeIdx = found;
    MainFields(pMain)->Paper.wPaperSizeIdx = found;
    index = found;
  }

  LONG width = 0, length = 0, marginX = 0, marginY = 0;
  if (static_cast<INT>(index) < nRecords) {
    const PRINTER_SETUP* pSetup = m_pPrinterData->GetPrinterSetup();
    WORD pdl = pSetup ? pSetup->bPdlId : 0;
    if (pdl == 13) pdl = 0;
    for (WORD i = 0;; ++i) {
      const ModelDataRecord* pRecord = m_pPrinterData->GetMDRecord(MD_SECTION_MEDIA_SIZE_PDL, i);
      if (!pRecord) break;
      if (ReadMDField<WORD>(pRecord, 12) != pdl ||
          ReadMDField<WORD>(pRecord, 14) != static_cast<WORD>(pDevMode->dmPaperSize))
        continue;
      const bool landscape = pDevMode->dmOrientation == 2;
      marginX = ReadMDField<WORD>(pRecord, landscape ? 24 : 16) * 100;
      marginY = ReadMDField<WORD>(pRecord, landscape ? 26 : 18) * 100;
    }
    const ModelDataRecord* pSize = m_pPrinterData->GetMDRecord(MD_SECTION_MEDIA_SIZE, index);
    width = ReadMDField<WORD>(pSize, 24) * 100;
    length = ReadMDField<WORD>(pSize, 26) * 100;
  } else {
    // A stored custom paper: only whole 48-byte entries that the value
    // holds are read, whatever the count says.
    const bool perUser = m_pPrinterData->IsThisClient() && MainFields(pMain)->bCustomSizesPerUser != 0;
    auto read = [&](LPCSTR name, void* p, DWORD* pcb) {
      return perUser ? m_pPrinterData->GetUserReg(name, p, pcb) : m_pPrinterData->GetPrinterRegData(name, p, pcb);
    };
    DWORD count = 0, cb = sizeof(count);
    if (!read("JtCPSCount", &count, &cb)) count = 0;
    const DWORD entry = index - static_cast<DWORD>(nRecords);
    if (count != 0 && entry < count) {
      DWORD cbData = 0;
      read("JtCPSData", nullptr, &cbData);
      std::vector<BYTE> data;
      if (cbData >= kCustomPaperSize && cbData <= kMaxCustomData) {
        data.resize(cbData);
        DWORD cbRead = cbData;
        if (!read("JtCPSData", data.data(), &cbRead) || cbRead > cbData)
          data.clear();
        else
          data.resize(cbRead);
      }
      const DWORD held = static_cast<DWORD>(data.size() / kCustomPaperSize);
      if (entry < held) {
        const BYTE* pEntry = data.data() + entry * kCustomPaperSize;
        const DWORD w = ReadAt<DWORD>(pEntry, 32), l = ReadAt<DWORD>(pEntry, 36);
        if (ReadAt<DWORD>(pEntry, 40)) {
          width = static_cast<LONG>(w * 100);
          length = static_cast<LONG>(l * 100);
        } else {
          width = static_cast<LONG>(std::lround(w * 25.4));
          length = static_cast<LONG>(std::lround(l * 25.4));
        }
      }
    }
    marginX = marginY = kCustomMargin;
  }
  if (pDevMode->dmOrientation == 2) std::swap(width, length);

  const std::u16string w = Number(width), h = Number(length);
  hr = pCaps->SetProperty(size.Get(), kPsk, u"ImageableSizeWidth", kXsd, u"integer", w.c_str(), nullptr);
  if (FAILED(hr)) return hr;
  hr = pCaps->SetProperty(size.Get(), kPsk, u"ImageableSizeHeight", kXsd, u"integer", h.c_str(), nullptr);
  if (FAILED(hr)) return hr;
  ComPtr<IXMLDOMElement> area;
  hr = pCaps->SetProperty(size.Get(), kPsk, u"ImageableArea", nullptr, nullptr, nullptr, &area);
  if (FAILED(hr)) return hr;
  const struct {
    const char16_t* name;
    LONG value;
  } parts[] = {
      {u"OriginWidth", marginX},
      {u"OriginHeight", marginY},
      {u"ExtentWidth", width - 2 * marginX},
      {u"ExtentHeight", length - 2 * marginY},
  };
  for (const auto& p : parts) {
    const std::u16string text = Number(p.value);
    hr = pCaps->SetProperty(area.Get(), kPsk, p.name, kXsd, u"integer", text.c_str(), nullptr);
    if (FAILED(hr)) return hr;
  }
  return hr;
}
