// Small steps that the DEVMODE-to-PrintTicket option writers share.
#pragma once

#include <string>

#include "platform/com.h"
#include "platform/strings.h"
#include "pt_schema.h"
#include "pt_xml_handler.h"

namespace pt::dm2pt {

// Clears the out option; false when there is none.
inline bool Begin(IXMLDOMElement** ppOption) {
  if (!ppOption) return false;
  *ppOption = nullptr;
  return true;
}

// The base Feature's psf:Option named namespace:word (0 found, 1 none).
inline HRESULT FindOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, const WCHAR* pszNs, const WCHAR* pszWord,
                          IXMLDOMElement** ppOption) {
  if (!pszWord || !*pszWord) return E_INVALIDARG;
  return pBase->FindNamedElement(pFeature, kPsf, u"Option", pszNs, pszWord, ppOption);
}

// Replaces the option's psf:ScoredProperty of that name (when there is one)
// by one holding a Value of the XML Schema type.
inline HRESULT ReplaceScoredValue(ZvPTXMLHandler* pBase, IXMLDOMElement* pOption, const WCHAR* pszNs,
                                  const WCHAR* pszLocal, const WCHAR* pszType, const WCHAR* pszText) {
  zv::com::ComPtr<IXMLDOMElement> old;
  if (pBase->FindScoredProperty(pOption, pszNs, pszLocal, &old) == S_OK && old) {
    const HRESULT hr = pBase->RemoveChild(pOption, old.Get());
    if (FAILED(hr)) return hr;
  }
  return pBase->AddScoredProperty(pOption, pszNs, pszLocal, kXsd, pszType, pszText);
}

inline std::u16string Number(long v) { return zv::Utf8ToUtf16(std::to_string(v)); }

}  // namespace pt::dm2pt
