// Small pieces the PrintTicket readers share: the first option of a Feature
// with its name split into a namespace role and a local name, pdMain of the
// DEVMODE being built as the whole current layout, bit helpers, and the
// model-header numbers the readers test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/printer_setup.h"
#include "platform/com.h"
#include "platform/oleauto.h"
#include "platform/xml.h"
#include "pt2dm.h"
#include "pt_schema.h"
#include "pt_xml_handler.h"

namespace mh = model_header;

class CApiPrinterData;

namespace pt2dm {

// Where a name stands: the keywords namespace, the driver's own, or any
// other.
enum class Where : uint8_t { Keywords, Private, Other };

Where WhereOf(std::u16string_view uri);

// The first psf:Option of a Feature and its name. Answers 0 with the option
// (null when the Feature has no child nodes at all), or the helper's status
// (1 when there is no option).
struct FirstOption {
  zv::com::ComPtr<IXMLDOMElement> option;
  Where where = Where::Other;
  std::u16string name;
  bool bNamed = false;  // the name attribute could be read
};
HRESULT ReadFirstOption(ZvPTXMLHandler* pXml, IXMLDOMElement* pFeature, FirstOption* pOut);

// pdMain of the DEVMODE being built when the converter holds one that
// carries the whole current layout; null otherwise.
PDMAIN* MainOf(const IZvPT2DM& conv);

inline bool Has(DWORD word, unsigned bit) { return (word >> bit) & 1u; }
// The word with one bit set or cleared (pdMain's fields are packed: they
// are read and written by value).
template <typename T>
inline T WithBit(T word, unsigned bit, bool on) {
  const DWORD w = static_cast<DWORD>(word);
  return static_cast<T>(on ? (w | (1u << bit)) : (w & ~(1u << bit)));
}
// The word with bits [first, first + count) replaced by the low bits of value.
template <typename T>
inline T WithBits(T word, unsigned first, unsigned count, DWORD value) {
  const DWORD mask = ((count >= 32) ? 0xFFFFFFFFu : ((1u << count) - 1u)) << first;
  return static_cast<T>((static_cast<DWORD>(word) & ~mask) | ((value << first) & mask));
}
// A 16-bit field of pdMain by its offset.
inline WORD MainWord(const PDMAIN* m, size_t offset) {
  WORD v;
  std::memcpy(&v, reinterpret_cast<const BYTE*>(m) + offset, sizeof v);
  return v;
}
inline void SetMainWord(PDMAIN* m, size_t offset, WORD v) {
  std::memcpy(reinterpret_cast<BYTE*>(m) + offset, &v, sizeof v);
}
inline DWORD BitsOf(DWORD word, unsigned first, unsigned count) {
  return (word >> first) & ((count >= 32) ? 0xFFFFFFFFu : ((1u << count) - 1u));
}
// The value of a hexadecimal digit of either case; -1 for any other character.
inline int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// Device class (bits 5 to 8 of model header +194) and model family (the
// word at +250 when bit 30 of +198 is set, else bits 9 to 12 of +194).
DWORD DeviceClass(const ModelDataRecord* pHeader);
DWORD ModelFamily(const ModelDataRecord* pHeader);
// A flag of the model header (false without a header).
inline bool HeaderHas(const ModelDataRecord* pHeader, ModelHeaderFlag flag) { return ::ModelHeader(pHeader).Has(flag); }

// Whether a number is one of a list.
template <size_t N>
inline bool OneOf(DWORD v, const DWORD (&list)[N]) {
  for (DWORD x : list)
    if (x == v) return true;
  return false;
}

// The option codes (record +12) of the installed device options: the
// section-2 records whose bit in the setup record's installed-option word
// (+36) is set, in record order.
std::vector<WORD> InstalledOptionCodes(CApiPrinterData* pPrinterData);

// Finds a top-level Feature or ParameterInit of the ticket by namespace and
// name (S_OK with the element, 1 when there is none).
HRESULT FindTopFeature(ZvPTXMLHandler* pXml, pt::Ns ns, const char16_t* pszName, IXMLDOMElement** ppOut);
HRESULT FindTopParameter(ZvPTXMLHandler* pXml, pt::Ns ns, const char16_t* pszName, IXMLDOMElement** ppOut);
// A nested Feature of an element.
HRESULT FindNestedFeature(ZvPTXMLHandler* pXml, IXMLDOMElement* pParent, pt::Ns ns, const char16_t* pszName,
                          IXMLDOMElement** ppOut);

// The text of a ScoredProperty (keywords namespace) of an option, cut to
// cchBuffer - 1 characters: 0, or 1 when the option has no such property.
HRESULT ReadScoredText(IZvPT2DM& conv, ZvPTXMLHandler* pXml, IXMLDOMElement* pOption, const char16_t* pszName,
                       WCHAR* pszBuffer, size_t cchBuffer);

}  // namespace pt2dm
