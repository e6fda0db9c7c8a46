// Shared steps of the capability feature writers, the name helpers and the
// stored-list readers of the capabilities builder.
#define ZV_DEBUG_PREFIX "Unknown: "
#include <cstring>
#include <string>
#include <vector>

#include "framework/model_header_words.h"
#include "framework/pjl_text.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/user_box_list.h"
#include "framework/virtual_mailbox_list.h"
#include "dm2pt.h"
#include "option_names.h"
#include "print_capabilities.h"
#include "pt_schema.h"
#include "pt_xml_handler.h"

using zv::com::Bstr;
using zv::com::ComPtr;
using namespace pt;

namespace {

// The room for a label in characters, terminator included.
constexpr size_t kTextChars = 260;
constexpr UINT kTextOff = 562, kTextOn = 561;
// The stored user boxes a reader takes at most (four-digit box numbers).
constexpr DWORD kMaxUserBoxes = 10000;

// The index is the level, in rising order. RaiseConstraint compares indexes, so a reordering would
// change which mark wins.
constexpr const char16_t* kLevelNames[] = {u"None", u"PrintTicketSettings", u"AdminSettings", u"DeviceSettings"};

// The level of a constrained value: its local part after the prefix.
int LevelOf(const std::u16string& value) {
  // Both "psk:AdminSettings" and "AdminSettings" give 2. A value with an unknown name gives 0, so
  // any real mark replaces it.
  const size_t colon = value.find(u':');
  const std::u16string local = colon == std::u16string::npos ? value : value.substr(colon + 1);
  for (int i = 0; i < 4; ++i)
    if (local == kLevelNames[i]) return i;
  return 0;
}

// Stops at cchMax when no terminator comes earlier, so the text needn't be terminated within that
// length.
size_t TextLength(const WCHAR* psz, size_t cchMax) {
  size_t n = 0;
  while (n < cchMax && psz[n]) ++n;
  return n;
}

}  // namespace

HRESULT IZvPrintCapabilities::SetSelectionType(ZvPTXMLHandler* pXml, IXMLDOMElement* pFeature,
                                               const WCHAR* pszType) {
  if (!pXml || !pFeature || !pszType || !*pszType) return S_OK;
  Bstr prefix;
  HRESULT hr = pXml->GetNamespacePrefix(kPsk, prefix.Out());
  // The value is a qualified name, so its prefix must be the one the document binds to the
  // namespace. If the handler gives none, psk is used: PickOne becomes "psk:PickOne".
  std::u16string text = (SUCCEEDED(hr) && prefix.View().size() ? prefix.Str() : std::u16string(u"psk")) + u":" + pszType;
  return pXml->SetProperty(pFeature, kPsf, u"SelectionType", kXsd, u"QName", text.c_str(), nullptr);
}

HRESULT IZvPrintCapabilities::SetDisplayText(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, const WCHAR* pszText) {
  if (!pXml || !pElement) return E_INVALIDARG;
  // A null text is written as an empty display name.
  return pXml->SetProperty(pElement, kPsk, u"DisplayName", kXsd, u"string", pszText ? pszText : u"", nullptr);
}

// pszText must have room for kTextChars characters, since that size is passed on and the last
// position is written without asking for the caller's size.
void IZvPrintCapabilities::GetStringText(CApiPrinterData* pPrinterData, UINT uStringId, WCHAR* pszText, bool bStrip) {
  if (!pszText) return;
  pszText[0] = 0;
  if (pPrinterData) pPrinterData->GetString(uStringId, pszText, kTextChars, nullptr, 0);
  // Terminates the text even if it fills the buffer, which StripMnemonic and the later string
  // calls rely on.
  pszText[kTextChars - 1] = 0;
  if (bStrip) StripMnemonic(pszText);
}

// Differs from GetStringText in its source, GetOptionText, and writes the label straight to the
// element.
HRESULT IZvPrintCapabilities::SetDisplayName(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData,
                                             IXMLDOMElement* pElement, UINT uStringId, bool bStrip) {
  WCHAR text[kTextChars] = {};
  if (pPrinterData) pPrinterData->GetOptionText(uStringId, text, kTextChars);
  text[kTextChars - 1] = 0;
  if (bStrip) StripMnemonic(text);
  return SetDisplayText(pXml, pElement, text);
}

// Reads the element's present level and writes the new one only if it is higher. The order of
// marks therefore doesn't matter: 3 then 1 ends at DeviceSettings, just as 1 then 3 does.
HRESULT IZvPrintCapabilities::RaiseConstraint(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, int nLevel) {
  if (!pXml || !pElement) return E_INVALIDARG;
  if (nLevel < 0 || nLevel > 3) return E_INVALIDARG;
  zv::com::Variant value;
  int current = 0;
  // An option without the attribute, or with a value that isn't a string, counts as level 0.
  if (pElement->getAttribute(Bstr(u"constrained"), &value) == S_OK && value.vt == VT_BSTR && value.bstrVal)
    current = LevelOf(std::u16string(value.bstrVal, SysStringLen(value.bstrVal)));
  if (nLevel <= current) return S_OK;
  pXml->RemoveAttribute(pElement, u"constrained");
  return pXml->SetAttributeValue(pElement, nullptr, u"constrained", kPsk, kLevelNames[nLevel]);
}

// pXml must not be null. The caller owns the reference in *ppOut, which is set only if all steps
// succeed and is null otherwise.
HRESULT IZvPrintCapabilities::AddTextOption(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData,
                                            IXMLDOMElement* pFeature, const WCHAR* pszNs, const WCHAR* pszLocal,
                                            UINT uStringId, IXMLDOMElement** ppOut) {
  if (ppOut) *ppOut = nullptr;
  ComPtr<IXMLDOMElement> option;
  HRESULT hr = pXml->AddOption(pFeature, pszNs, pszLocal, &option);
  if (SUCCEEDED(hr)) hr = pXml->SetAttributeValue(option.Get(), nullptr, u"constrained", kPsk, u"None");
  if (SUCCEEDED(hr)) hr = SetDisplayName(pXml, pPrinterData, option.Get(), uStringId, true);
  if (SUCCEEDED(hr) && ppOut) *ppOut = option.Detach();
  return hr;
}

HRESULT IZvPrintCapabilities::AddOffOnOptions(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData,
                                              IXMLDOMElement* pFeature) {
  HRESULT hr = AddTextOption(pXml, pPrinterData, pFeature, kPsk, u"Off", kTextOff, nullptr);
  hr = AddTextOption(pXml, pPrinterData, pFeature, kPsk, u"On", kTextOn, nullptr);
  return hr;
}

// Replaces a feature of the same name and gives it a type and label. A null pszType or a text id
// of 0 leaves out that part.
HRESULT IZvPrintCapabilities::NewFeature(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData, IXMLDOMNode* pParent,
                                         const WCHAR* pszNs, const WCHAR* pszLocal, const WCHAR* pszType,
                                         UINT uTextId, IXMLDOMElement** ppOut) {
  if (ppOut) *ppOut = nullptr;
  if (!pXml) return E_INVALIDARG;
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = pXml->ReplaceFeature(pParent, pszNs, pszLocal, nullptr, nullptr, &feature);
  if (FAILED(hr)) return hr;
  if (!feature) return E_FAIL;
  if (pszType) hr = SetSelectionType(pXml, feature.Get(), pszType);
  if (SUCCEEDED(hr) && uTextId) hr = SetDisplayName(pXml, pPrinterData, feature.Get(), uTextId, true);
  // The element is handed over even when the type or the label failed, so the caller must release
  // it whatever hr says.
  if (ppOut) *ppOut = feature.Detach();
  return hr;
}

void IZvPrintCapabilities::RemoveFeature(ZvPTXMLHandler* pXml, IXMLDOMNode* pParent, const WCHAR* pszNs,
                                         const WCHAR* pszLocal) {
  if (!pXml) return;
  // The parent is made explicit here because RemoveChild needs the node that really holds the
  // feature.
  IXMLDOMNode* parent = pParent ? pParent : pXml->RootElement();
  ComPtr<IXMLDOMElement> feature;
  if (pXml->FindFeature(parent, pszNs, pszLocal, &feature) == S_OK) pXml->RemoveChild(parent, feature.Get());
}

HRESULT IZvPrintCapabilities::ReplaceDef(ZvPTXMLHandler* pXml, const WCHAR* pszNs, const WCHAR* pszLocal,
                                         const WCHAR* pszDataType, const WCHAR* pszDefault, const WCHAR* pszMax,
                                         const WCHAR* pszMin, const WCHAR* pszMultiple, const WCHAR* pszMaxLength,
                                         const WCHAR* pszMinLength, const WCHAR* pszMandatory,
                                         const WCHAR* pszUnitType) {
  ComPtr<IXMLDOMElement> old;
  while (pXml->FindParameterDef(nullptr, pszNs, pszLocal, &old) == S_OK && old) {
    // A definition that can't be removed would be found again on the next turn, so the loop has to
    // stop here.
    if (FAILED(pXml->RemoveChild(pXml->RootElement(), old.Get()))) break;
    // Cleared before the next search, which repeats until no definition of that name is left;
    // duplicates go too.
    old = nullptr;
  }
  return pXml->AddParameterDef(nullptr, pszNs, pszLocal, pszDataType, pszDefault, pszMax, pszMin, pszMultiple,
                               pszMaxLength, pszMinLength, pszMandatory, pszUnitType);
}

// Works in place, and the text only gets shorter, so the result fits. Labels without a mnemonic
// are left as they are.
void IZvPrintCapabilities::StripMnemonic(WCHAR* pszLabel) {
  if (!pszLabel) return;
  std::u16string label(pszLabel, TextLength(pszLabel, kTextChars - 1));
  // The low byte of the language id is compared with the list: 0x0411 gives 17, which is in it.
  const BYTE primary = static_cast<BYTE>(CPTPCSupport::GetUILangID(0) & 0xFF);
  static constexpr BYTE kParenthesised[] = {1, 13, 17, 18, 30, 41, 192, 193};
  bool parenthesised = false;
  for (BYTE b : kParenthesised) parenthesised = parenthesised || b == primary;
  if (parenthesised) {
    const size_t at = label.find(u"(&");
    if (at == std::u16string::npos) return;
    // In these languages the mnemonic is an added group of four characters, bracket, ampersand,
    // letter, bracket: "Duplex(&D)" becomes "Duplex", and text after the group is kept.
    label.erase(at, 4);
  } else {
    // A doubled ampersand stands for a literal one. Such a label is left whole, since removing the
    // first ampersand would damage it.
    if (label.find(u"&&") != std::u16string::npos) return;
    const size_t at = label.find(u'&');
    if (at == std::u16string::npos) return;
    label.erase(at, 1);
  }
  // One character more than the size, so that the terminator moves along with the shortened text.
  std::memcpy(pszLabel, label.c_str(), (label.size() + 1) * sizeof(WCHAR));
}

int IZvPrintCapabilities::MediaTypeToMediaTypeIndex(int nMediaType, int* pbPrivate, CApiPrinterData* pPrinterData) {
  const ModelHeaderWords header(pPrinterData ? pPrinterData->GetModelHeader() : nullptr);
  const PRINTER_SETUP* pSetup = pPrinterData ? pPrinterData->GetPrinterSetup() : nullptr;
  // The leading colons select the free function; without them the name would mean this method
  // again. Without printer data or setup the language is 0.
  return ::MediaTypeToMediaTypeIndex(nMediaType, pbPrivate, header, pSetup ? pSetup->bPdlId : 0);
}

int IZvDM2PT::MediaTypeToMediaTypeIndex(int nMediaType, int* pbPrivate, CApiPrinterData* pPrinterData) {
  // Forwards to the capabilities' version, so both classes give the same index for a media type.
  return IZvPrintCapabilities::MediaTypeToMediaTypeIndex(nMediaType, pbPrivate, pPrinterData);
}

// Meant to be called twice: first with a null pBuffer to learn the count, then with a buffer and
// its room, in records, in *pnCount. It returns 1 when there is no list and then leaves *pnCount
// alone.
int IZvPrintCapabilities::ReadVirtualMailBoxList(CApiPrinterData* pPrinterData, DWORD* pnCount, BYTE* pBuffer) {
  if (!pnCount) return 1;
  std::vector<BYTE> records;
  const DWORD count = zv::LoadVirtualMailboxRecords(pPrinterData, zv::kVmbMaxCount, &records);
  if (count == 0) return 1;
  if (!pBuffer) {
    *pnCount = count;
    return 0;
  }
  // Never more than the caller made room for.
  const DWORD n = count < *pnCount ? count : *pnCount;
  // The list may have changed between the calls: with room for 5 and 8 now stored, 5 are copied
  // and *pnCount says 5.
  std::memcpy(pBuffer, records.data(), static_cast<size_t>(n) * zv::kVmbRecordSize);
  *pnCount = n;
  return 0;
}

// Follows the same two calls as ReadVirtualMailBoxList, but also zeroes its own copy of the
// records on each path that loaded some.
int IZvPrintCapabilities::ReadUserBoxList(CApiPrinterData* pPrinterData, DWORD* pnCount, BYTE* pBuffer) {
  if (!pnCount) return 1;
  std::vector<BYTE> boxes;
  const DWORD count = zv::LoadUserBoxes(pPrinterData, kMaxUserBoxes, &boxes);
  if (count == 0) return 1;
  if (!pBuffer) {
    *pnCount = count;
    std::memset(boxes.data(), 0, boxes.size());
    return 0;
  }
  const DWORD n = count < *pnCount ? count : *pnCount;
  std::memcpy(pBuffer, boxes.data(), static_cast<size_t>(n) * zv::kUserBoxSize);
  // Must follow the copy, or the caller would get zeros. The caller's buffer isn't touched and
  // remains the caller's to clear.
  std::memset(boxes.data(), 0, boxes.size());
  *pnCount = n;
  return 0;
}
