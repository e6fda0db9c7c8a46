// Shared by the PrintTicket fuzz targets.
#pragma once

#include <cstdlib>
#include <string>

#include "platform/com.h"
#include "platform/oleauto.h"
#include "platform/xml.h"

namespace pt_fuzz {

// A DOM document loaded from text; the target stops at once when no
// document can be made. A text that does not parse leaves it empty.
inline zv::com::ComPtr<IXMLDOMDocument2> Parse(const std::u16string& text) {
  zv::com::ComPtr<IXMLDOMDocument2> d;
  if (CoCreateInstance(CLSID_DOMDocument60, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument2,
                       reinterpret_cast<void**>(&d)) != S_OK)
    std::abort();
  VARIANT_BOOL ok = VARIANT_FALSE;
  if (FAILED(d->loadXML(zv::com::Bstr(text), &ok))) std::abort();
  return d;
}

}  // namespace pt_fuzz
