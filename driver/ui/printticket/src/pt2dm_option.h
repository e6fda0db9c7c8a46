// What the option readers share: the first psf:Option of a Feature with its
// name sorted by namespace, and the model-header bits they test.
#pragma once

#include <string>
#include <utility>

#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/printer_data_api.h"
#include "pt2dm.h"
#include "pt2dm_reader_support.h"
#include "pt_schema.h"
#include "pt_xml_handler.h"

namespace ptjobs {

using OptionNs = pt2dm::Where;

struct OptionName {
  OptionNs ns = OptionNs::Other;
  std::u16string local;
};

// The first option of the Feature and its name: 0 with the name, 1 when the
// Feature has no option (or no element was given), else the failing status;
// an option whose name cannot be resolved answers 1 as well.
inline HRESULT FirstOption(ZvPTXMLHandler* pXml, IXMLDOMElement* pFeature, OptionName* pName) {
  if (!pName) return 1;
  pt2dm::FirstOption first;
  const HRESULT hr = pt2dm::ReadFirstOption(pXml, pFeature, &first);
  if (hr != S_OK) return hr;
  if (!first.option) return 1;
  pName->ns = first.where;
  pName->local = std::move(first.name);
  return S_OK;
}

inline bool IsPrivate(const OptionName& n, const char16_t* pszLocal) {
  return n.ns == OptionNs::Private && n.local == pszLocal;
}
inline bool IsKeyword(const OptionName& n, const char16_t* pszLocal) {
  return n.ns == OptionNs::Keywords && n.local == pszLocal;
}

// The model header of the converter (the printer data's when the converter
// holds none).
inline ModelDataRecord* Header(const IZvPT2DM* pConverter) {
  if (pConverter->ModelHeader()) return pConverter->ModelHeader();
  return pConverter->PrinterData() ? pConverter->PrinterData()->GetMDRecord(1, 0) : nullptr;
}
// The converter's model header by name (its flags false and its words 0
// without a header).
inline ::ModelHeader HeaderOf(const IZvPT2DM* pConverter) { return ::ModelHeader(Header(pConverter)); }

}  // namespace ptjobs


namespace ptjobs {

// The placement code of a barcode (bits 3-6 of pdMain +480) for its
// orientation and position (0 upper left, 1 upper right, 2 lower left, 3
// lower right).
DWORD GetBarcodeCode(bool bVertical, DWORD position);
// The mailbox number of a list option named "VMB" and hexadecimal digits.
bool MailboxNumber(const std::u16string& local, unsigned* pNumber);

}  // namespace ptjobs
