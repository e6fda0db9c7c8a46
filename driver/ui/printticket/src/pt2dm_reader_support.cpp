/*
 * Gives the PrintTicket readers checked access to the ticket, to pdMain and to the printer data.
 * Lookups turn a missing handler into S_FALSE and pass the XML handler's own status on, so a
 * reader can return it unchanged. Nothing is kept between calls; results go to the caller's
 * objects.
 */
#include "pt2dm_reader_support.h"

#include "framework/printer_data_api.h"

using zv::com::Bstr;
using zv::com::ComPtr;

namespace pt2dm {

Where WhereOf(std::u16string_view uri) {
  if (uri == pt::kPsk) return Where::Keywords;
  if (uri == pt::kPriv) return Where::Private;
  return Where::Other;
}

HRESULT ReadFirstOption(ZvPTXMLHandler* pXml, IXMLDOMElement* pFeature, FirstOption* pOut) {
  if (!pXml || !pFeature || !pOut) return S_FALSE;
  *pOut = FirstOption();
  HRESULT hr = pXml->GetOption(pFeature, &pOut->option, 0);
  if (hr != S_OK) return hr;
  // Success without an option leaves pOut at its defaults, so callers must test option before
  // using name.
  if (!pOut->option) return S_OK;
  Bstr ns, local;
  hr = pXml->GetNameAttribute(pOut->option.Get(), ns.Out(), local.Out());
  // On this path option is already set while where is still Other and bNamed is false.
  if (hr != S_OK) return hr;
  pOut->where = WhereOf(ns.View());
  pOut->name = local.Str();
  pOut->bNamed = true;
  return S_OK;
}

PDMAIN* MainOf(const IZvPT2DM& conv) {
  PrivateBlockHeader* p = conv.Main();
  // The size check comes before the cast, so a shorter block is never read as a full PDMAIN.
  if (!p || p->dwSize < kPdMainSize) return nullptr;
  return reinterpret_cast<PDMAIN*>(p);
}

DWORD DeviceClass(const ModelDataRecord* pHeader) { return ::ModelHeader(pHeader).DeviceClassNibble(); }

DWORD ModelFamily(const ModelDataRecord* pHeader) {
  return ::ModelHeader(pHeader).SeriesCodeB();
}

std::vector<WORD> InstalledOptionCodes(CApiPrinterData* pPrinterData) {
  std::vector<WORD> codes;
  if (!pPrinterData) return codes;
  const PRINTER_SETUP* pSetup = pPrinterData->GetPrinterSetup();
  const DWORD installed = pSetup ? pSetup->dwInstalledOptions : 0;
  // One bit of the installed-option word per record.
  for (WORD i = 0; i < 32; ++i) {
    const ModelDataRecord* pRecord = pPrinterData->GetMDRecord(MD_SECTION_DEVICE_OPTION, i);
    // The first missing record ends the scan. Record i pairs with bit i: an installed word of 5
    // with three records yields the codes of records 0 and 2.
    if (!pRecord) break;
    if (Has(installed, i)) codes.push_back(ReadMDField<WORD>(pRecord, 12));
  }
  return codes;
}

HRESULT FindTopFeature(ZvPTXMLHandler* pXml, pt::Ns ns, const char16_t* pszName, IXMLDOMElement** ppOut) {
  if (!pXml) return S_FALSE;
  return pXml->FindFeature(nullptr, pt::Uri(ns), pszName, ppOut);
}

HRESULT FindTopParameter(ZvPTXMLHandler* pXml, pt::Ns ns, const char16_t* pszName, IXMLDOMElement** ppOut) {
  if (!pXml) return S_FALSE;
  return pXml->FindParameterInit(nullptr, pt::Uri(ns), pszName, ppOut);
}

HRESULT FindNestedFeature(ZvPTXMLHandler* pXml, IXMLDOMElement* pParent, pt::Ns ns, const char16_t* pszName,
                          IXMLDOMElement** ppOut) {
  if (!pXml || !pParent) return S_FALSE;
  return pXml->FindFeature(pParent, pt::Uri(ns), pszName, ppOut);
}

HRESULT ReadScoredText(IZvPT2DM& conv, ZvPTXMLHandler* pXml, IXMLDOMElement* pOption, const char16_t* pszName,
                       WCHAR* pszBuffer, size_t cchBuffer) {
  // Emptied first, so the caller finds a terminated string even when the property is missing.
  if (cchBuffer) pszBuffer[0] = 0;
  if (!pXml || !pOption) return S_FALSE;
  ComPtr<IXMLDOMElement> prop;
  HRESULT hr = pXml->FindScoredProperty(pOption, pt::kPsk, pszName, &prop);
  if (hr != S_OK || !prop) return hr == S_OK ? S_FALSE : hr;
  return conv.ReadValueText(pXml, prop.Get(), pszBuffer, cchBuffer);
}

}  // namespace pt2dm
