// Print Schema element helper.
#include "pt_xml_handler.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/no_coverage.h"
#include "platform/strings.h"
#include "platform/xml_named_copy.h"

using zv::com::Bstr;
using zv::com::ComPtr;
using namespace pt;

namespace {

// The units before the first zero; texts as long as a DEVMODE snapshot pass
// here.
ZV_NO_COVERAGE size_t UnitsBeforeZero(const WCHAR* psz) {
  size_t n = 0;
  while (psz[n]) ++n;
  return n;
}
// The units of the text before its first zero (all of them without one).
ZV_NO_COVERAGE size_t UnitsBeforeZero(std::u16string_view s) {
  // The size is tested before the unit is read, so a view that holds no zero is never read past
  // its end.
  const char16_t* p = s.data();
  size_t n = 0;
  while (n < s.size() && p[n]) ++n;
  return n;
}
// Null and an empty string both give an empty view, so comparisons made through View treat them
// alike. The view borrows the caller's buffer and must not outlive it.
std::u16string_view View(const WCHAR* psz) {
  return psz ? std::u16string_view(psz, UnitsBeforeZero(psz)) : std::u16string_view();
}
bool Empty(const WCHAR* psz) { return !psz || !*psz; }

// A text as UTF-8 for the one-step DOM calls. The namespace table's URIs,
// which nearly every call names, are converted once.
class Narrow {
 public:
  // Tries three ways, cheapest first: a table URI given by its own address, short ASCII text
  // copied into m_ascii, and a real conversion into m_own. Whichever is taken, m_view ends up
  // pointing at the result.
  explicit Narrow(const WCHAR* psz) {
    // A function-local static is initialised once, even with several threads, and outlives every
    // Narrow of normal running, so m_view can point straight into it.
    static const std::array<std::string, std::size(kNamespaces)> uris = [] {
      std::array<std::string, std::size(kNamespaces)> out;
      for (size_t i = 0; i < out.size(); ++i) out[i] = zv::Utf16ToUtf8(kNamespaces[i].uri);
      return out;
    }();
    // This compares addresses, not text. An equal URI stored elsewhere misses here and goes
    // through the copies below, with the same characters as the result.
    for (size_t i = 0; i < uris.size(); ++i)
      if (psz == kNamespaces[i].uri) {
        m_view = uris[i];
        return;
      }
    const std::u16string_view text = View(psz);
    // Null and empty text take this branch too: nothing is copied and the view has length 0.
    if (CopyAscii(text, m_ascii)) {
      // The length comes from the text because m_ascii gets no terminator.
      m_view = std::string_view(m_ascii, text.size());
      return;
    }
    m_own = zv::Utf16ToUtf8(text);
    m_view = m_own;
  }
  // m_view may point into this object's own m_ascii or m_own, so a copied view would still refer
  // to the source object's buffers.
  Narrow(const Narrow&) = delete;
  Narrow& operator=(const Narrow&) = delete;
  // The view is valid while the Narrow lives. A temporary in an argument list lasts until the
  // whole call expression has ended, which is long enough for the callee to read it.
  operator std::string_view() const { return m_view; }

 private:
  static constexpr size_t kAscii = 64;
  // The text into out when it is ASCII and fits (its UTF-8 is the same
  // units); false, with out unused, otherwise.
  ZV_NO_COVERAGE static bool CopyAscii(std::u16string_view text, char (&out)[kAscii]) {
    // Exactly 64 units still fit, as no terminator is stored.
    if (text.size() > kAscii) return false;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] > 0x7F) return false;
      out[i] = static_cast<char>(text[i]);
    }
    return true;
  }
  char m_ascii[kAscii];
  std::string m_own;
  std::string_view m_view;
};

// The text read as a decimal number (its leading part); NaN when it has none.
double ParseNumber(const WCHAR* psz) {
  std::string ascii;
  // Stops at the first non-ASCII unit, so the narrowing cast loses nothing and strtod still sees
  // the leading part. For example "12.5mm" gives 12.5 and "1e3" gives 1000.
  for (; psz && *psz; ++psz) {
    if (*psz > 0x7F) break;
    ascii += static_cast<char>(*psz);
  }
  const char* begin = ascii.c_str();
  char* end = nullptr;
  double v = std::strtod(begin, &end);
  // strtod leaves end at the start when it converted nothing. NaN keeps that case apart from a
  // real 0, as for "abc" against "0".
  return end == begin ? std::nan("") : v;
}

// A number truncated towards zero into 0 .. 0xFFFFFFFF.
uint32_t ToUnsigned(double v) {
  // Written as a negated comparison because every ordered comparison with NaN is false; "v <= 0"
  // would let NaN through to the cast.
  if (!(v > 0)) return 0;  // negative, zero or NaN
  // Converting a double that does not fit the integer type is undefined, so large values are
  // caught before the cast: 5e9 gives 4294967295, while 12.9 goes on and gives 12.
  if (v >= 4294967295.0) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(v);
}

// Whether a one-step call of the DOM answered (it did unless it declined,
// S_FALSE, or knows none of the objects, E_NOINTERFACE); its element then
// goes to *ppOut (may be null).
bool Answered(HRESULT hr, IXMLDOMElement* pMade, IXMLDOMElement** ppOut) {
  // False sends the caller on to its element-by-element route. Any other result is final, failures
  // included, so an operation that really failed is not tried a second time.
  if (hr == S_FALSE || hr == E_NOINTERFACE) return false;
  // The reference held in pMade is used up here: it passes to the caller, or is released when
  // nobody asked for it. After a failure pMade may be null, and then *ppOut becomes null.
  if (ppOut)
    *ppOut = pMade;
  else if (pMade)
    pMade->Release();
  return true;
}

// Moves the reference out without an extra AddRef. When ppOut is null, e keeps it and releases it
// at the end of its scope.
void Hand(ComPtr<IXMLDOMElement>& e, IXMLDOMElement** ppOut) {
  if (ppOut) *ppOut = e.Detach();
}

}  // namespace

ZvPTXMLHandler::~ZvPTXMLHandler() = default;

HRESULT ZvPTXMLHandler::AddNamedElement(IXMLDOMNode* pParent, const WCHAR* pszElemNs, const WCHAR* pszElemLocal,
                                        const WCHAR* pszNameNs, const WCHAR* pszNameLocal, const WCHAR* pszAttrNs,
                                        const WCHAR* pszAttrName, IXMLDOMElement** ppOut) {
  if (ppOut) *ppOut = nullptr;
  // Null is refused, but an empty local name is accepted; AddOption and CopyElement rely on that
  // to make elements without a name.
  if (!pszNameLocal) return E_INVALIDARG;
  IXMLDOMNode* parent = ParentOrRoot(pParent);
  // Names the scope binds already are written in one step.
  if (parent && pszElemLocal && pszElemNs && m_pDoc && m_pNsMgr && pszAttrName && View(pszAttrName) == u"name") {
    // The attribute name and its namespace are not passed on, which is why the condition above
    // admits nothing but a plain "name". Another attribute name goes to AddNamedElementByDom.
    IXMLDOMElement* pMade = nullptr;
    const HRESULT hr = zv::xml::AppendNamedElement(
        parent, m_pDoc, Narrow(pszElemNs), Narrow(pszElemLocal), Narrow(pszNameNs), Narrow(pszNameLocal), &pMade);
    if (Answered(hr, pMade, ppOut)) return hr;
  }
  return AddNamedElementByDom(parent, pszElemNs, pszElemLocal, pszNameNs, pszNameLocal, pszAttrNs, pszAttrName, ppOut);
}

HRESULT ZvPTXMLHandler::AddNamedElementByDom(IXMLDOMNode* pParent, const WCHAR* pszElemNs, const WCHAR* pszElemLocal,
                                             const WCHAR* pszNameNs, const WCHAR* pszNameLocal, const WCHAR* pszAttrNs,
                                             const WCHAR* pszAttrName, IXMLDOMElement** ppOut) {
  if (ppOut) *ppOut = nullptr;
  if (!pszNameLocal) return E_INVALIDARG;
  IXMLDOMNode* parent = ParentOrRoot(pParent);
  ComPtr<IXMLDOMElement> e;
  // The element is made first because MakeQName and SetAttribute below both work on it.
  HRESULT hr = AppendElement(parent, pszElemLocal, pszElemNs, &e);
  if (FAILED(hr)) return hr;
  // The attribute needs both parts of the name. With either one empty the element is still made,
  // without a name attribute, and the call succeeds.
  if (!Empty(pszNameNs) && !Empty(pszNameLocal)) {
    Bstr qname;
    if (FAILED(hr = MakeQName(e.Get(), pszNameNs, pszNameLocal, qname.Out()))) return hr;
    // An attribute name without prefix stands in no namespace: it is made
    // without one, so that the DOM does not give it the namespace's prefix.
    const bool plain = View(pszAttrName).find(u':') == std::u16string_view::npos;
    if (FAILED(hr = SetAttribute(e.Get(), pszAttrName, plain ? u"" : pszAttrNs, qname))) return hr;
  }
  // Reached after the attribute has been set, so a failed call leaves *ppOut null.
  Hand(e, ppOut);
  return S_OK;
}

// The element itself stands in kPsf; pszNs and pszLocal form the qualified name written as the
// value of its name attribute. The wrappers below work the same way.
HRESULT ZvPTXMLHandler::AddFeature(IXMLDOMNode* pParent, const WCHAR* pszNs, const WCHAR* pszLocal,
                                   IXMLDOMElement** ppOut) {
  return AddNamedElement(pParent, kPsf, u"Feature", pszNs, pszLocal, kPsf, u"name", ppOut);
}

HRESULT ZvPTXMLHandler::AddOption(IXMLDOMNode* pParent, const WCHAR* pszNs, const WCHAR* pszLocal,
                                  IXMLDOMElement** ppOut) {
  // Null becomes an empty name, so an option without a name is made where AddNamedElement would
  // otherwise return E_INVALIDARG.
  return AddNamedElement(pParent, kPsf, u"Option", pszNs, pszLocal ? pszLocal : u"", kPsf, u"name", ppOut);
}

HRESULT ZvPTXMLHandler::AppendScoredProperty(IXMLDOMNode* pParent, const WCHAR* pszNs, const WCHAR* pszLocal,
                                             IXMLDOMElement** ppOut) {
  return AddNamedElement(pParent, kPsf, u"ScoredProperty", pszNs, pszLocal, kPsf, u"name", ppOut);
}

HRESULT ZvPTXMLHandler::AppendProperty(IXMLDOMNode* pParent, const WCHAR* pszNs, const WCHAR* pszLocal,
                                       IXMLDOMElement** ppOut) {
  return AddNamedElement(pParent, kPsf, u"Property", pszNs, pszLocal, kPsf, u"name", ppOut);
}

HRESULT ZvPTXMLHandler::AddParameterRef(IXMLDOMNode* pParent, const WCHAR* pszNs, const WCHAR* pszLocal) {
  return AddNamedElement(pParent, kPsf, u"ParameterRef", pszNs, pszLocal, kPsf, u"name", nullptr);
}

HRESULT ZvPTXMLHandler::AppendParameterInit(IXMLDOMNode* pParent, const WCHAR* pszNs, const WCHAR* pszLocal,
                                            IXMLDOMElement** ppOut) {
  // kXsi does not reach the document here: "name" has no prefix, so both routes of AddNamedElement
  // write the attribute without this namespace.
  return AddNamedElement(pParent, kPsf, u"ParameterInit", pszNs, pszLocal, kXsi, u"name", ppOut);
}

HRESULT ZvPTXMLHandler::AddValue(IXMLDOMNode* pParent, const WCHAR* pszTypeNs, const WCHAR* pszTypeLocal,
                                 const WCHAR* pszText) {
  // Names the scope binds already are written in one step.
  IXMLDOMNode* parent = ParentOrRoot(pParent);
  if (parent && pszText && m_pDoc && m_pNsMgr) {
    // An empty local type name means a Value without a type attribute; the type's namespace is
    // then dropped as well.
    const bool typed = !Empty(pszTypeLocal);
    const Narrow typeNs(typed ? pszTypeNs : nullptr), typeLocal(typed ? pszTypeLocal : nullptr), text(pszText);
    const Narrow xsi(kXsi), psf(kPsf);
    IXMLDOMElement* pMade = nullptr;
    const HRESULT hr =
        zv::xml::AppendTextElement(parent, m_pDoc, psf, "Value", {xsi, "type", typeNs, typeLocal, text}, &pMade);
    // No caller receives the Value element, so the null makes Answered release the reference; the
    // element stays in the tree.
    if (Answered(hr, pMade, nullptr)) return hr;
  }
  return AddValueByDom(pParent, pszTypeNs, pszTypeLocal, pszText);
}

HRESULT ZvPTXMLHandler::AddValueByDom(IXMLDOMNode* pParent, const WCHAR* pszTypeNs, const WCHAR* pszTypeLocal,
                                      const WCHAR* pszText) {
  ComPtr<IXMLDOMElement> value;
  HRESULT hr = AppendElement(ParentOrRoot(pParent), u"Value", kPsf, &value);
  if (FAILED(hr)) return hr;
  if (!Empty(pszTypeLocal)) {
    // Two qualified names are needed: one for the attribute and one for its content. With the
    // prefixes xsi and xsd bound, a type "string" gives xsi:type="xsd:string".
    Bstr type, attr;
    if (FAILED(hr = MakeQName(value.Get(), pszTypeNs ? pszTypeNs : u"", pszTypeLocal, type.Out()))) return hr;
    if (FAILED(hr = MakeQName(value.Get(), kXsi, u"type", attr.Out()))) return hr;
    if (FAILED(hr = SetAttribute(value.Get(), attr, kXsi, type))) return hr;
  }
  if (!pszText) return E_INVALIDARG;
  return AppendText(value.Get(), pszText);
}

HRESULT ZvPTXMLHandler::ReplaceFeature(IXMLDOMNode* pParent, const WCHAR* pszNs, const WCHAR* pszLocal,
                                       const WCHAR* pszOptNs, const WCHAR* pszOptLocal, IXMLDOMElement** ppOut) {
  if (ppOut) *ppOut = nullptr;
  // Without a name nothing is removed or added and the call still succeeds, so a caller must check
  // *ppOut before using it.
  if (!pszLocal) return S_OK;
  IXMLDOMNode* parent = ParentOrRoot(pParent);
  ComPtr<IXMLDOMElement> old;
  // Takes out the feature that was found so that the new one does not stand beside it. Every
  // result but S_OK counts as nothing to replace.
  if (FindFeature(parent, pszNs, pszLocal, &old) == S_OK) RemoveChild(parent, old.Get());
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = AddFeature(parent, pszNs, pszLocal, &feature);
  if (FAILED(hr)) return hr;
  // What the caller receives depends on the arguments: the feature when both option names are
  // null, otherwise the new option inside it. One non-null name is enough for an option.
  if (!pszOptNs && !pszOptLocal) {
    Hand(feature, ppOut);
    return hr;
  }
  ComPtr<IXMLDOMElement> option;
  hr = AddOption(feature.Get(), pszOptNs, pszOptLocal, &option);
  if (FAILED(hr)) return hr;
  Hand(option, ppOut);
  return hr;
}

HRESULT ZvPTXMLHandler::AddScoredProperty(IXMLDOMNode* pParent, const WCHAR* pszNs, const WCHAR* pszLocal,
                                          const WCHAR* pszTypeNs, const WCHAR* pszTypeLocal, const WCHAR* pszText) {
  // A null parent is a quiet no-op here, unlike in the methods that pass it through ParentOrRoot.
  // The check has to come first, because AppendScoredProperty would resolve the null itself.
  if (!pParent || !pszLocal) return S_OK;
  ComPtr<IXMLDOMElement> sp;
  HRESULT hr = AppendScoredProperty(pParent, pszNs, pszLocal, &sp);
  // Without a type name the property stays without a Value and pszText is ignored.
  if (FAILED(hr) || !pszTypeLocal) return hr;
  return AddValue(sp.Get(), pszTypeNs, pszTypeLocal, pszText);
}

HRESULT ZvPTXMLHandler::AddScoredParameterRef(IXMLDOMNode* pParent, const WCHAR* pszNs, const WCHAR* pszPropLocal,
                                              const WCHAR* pszParamLocal) {
  if (!pParent || !pszParamLocal) return S_OK;
  ComPtr<IXMLDOMElement> sp;
  // One namespace serves both the property's name and the parameter's. A null property name
  // becomes empty, so the element is made without a name attribute.
  HRESULT hr = AppendScoredProperty(pParent, pszNs, pszPropLocal ? pszPropLocal : u"", &sp);
  if (FAILED(hr)) return hr;
  return AddParameterRef(sp.Get(), pszNs, pszParamLocal);
}

HRESULT ZvPTXMLHandler::SetProperty(IXMLDOMNode* pParent, const WCHAR* pszNs, const WCHAR* pszLocal,
                                    const WCHAR* pszTypeNs, const WCHAR* pszTypeLocal, const WCHAR* pszText,
                                    IXMLDOMElement** ppOut) {
  if (ppOut) *ppOut = nullptr;
  if (!pszLocal) return E_INVALIDARG;
  IXMLDOMNode* parent = ParentOrRoot(pParent);
  ComPtr<IXMLDOMElement> old;
  // Removing the earlier property first makes repeated calls replace the value instead of piling
  // up properties of the same name.
  if (FindProperty(parent, pszNs, pszLocal, &old) == S_OK) RemoveChild(parent, old.Get());
  ComPtr<IXMLDOMElement> prop;
  HRESULT hr = AppendProperty(parent, pszNs, pszLocal, &prop);
  if (FAILED(hr)) return hr;
  // Null text leaves a Property without a Value, which is different from empty text, for which
  // AddValue is called.
  if (pszText) hr = AddValue(prop.Get(), pszTypeNs, pszTypeLocal, pszText);
  // The property is handed over even when AddValue failed, so the caller may own a reference
  // although hr is an error.
  Hand(prop, ppOut);
  return hr;
}

HRESULT ZvPTXMLHandler::SetParameterInit(const WCHAR* pszNs, const WCHAR* pszLocal, const WCHAR* pszTypeNs,
                                         const WCHAR* pszTypeLocal, const WCHAR* pszText) {
  if (!pszLocal) return S_OK;
  ComPtr<IXMLDOMElement> old;
  // Works directly on the root, where the matching ParameterInit is both looked up and added;
  // setting a parameter again therefore replaces its value.
  if (FindParameterInit(m_pRoot, pszNs, pszLocal, &old) == S_OK) RemoveChild(m_pRoot, old.Get());
  ComPtr<IXMLDOMElement> init;
  HRESULT hr = AppendParameterInit(m_pRoot, pszNs, pszLocal, &init);
  if (FAILED(hr)) return hr;
  return AddValue(init.Get(), pszTypeNs, pszTypeLocal, pszText);
}

HRESULT ZvPTXMLHandler::TextPrefix(Ns role, BSTR* pPrefix) {
  const NamespaceRow& ns = NamespaceOf(role);
  HRESULT hr = GetNamespacePrefix(ns.uri, pPrefix);
  // An empty prefix stands for a default namespace. It does not serve here, because callers build
  // "prefix:name" text and would end up with ":name".
  if (hr == S_OK && SysStringLen(*pPrefix) > 0) return S_OK;
  // The slot is freed and cleared before it is filled again. Leaving the old pointer there on the
  // error return would make the caller's Bstr free it a second time. SysFreeString accepts null.
  SysFreeString(*pPrefix);
  *pPrefix = nullptr;
  if (FAILED(hr)) return hr;
  // A prefix written into text must be declared in the document.
  return DeclarePrefix(m_pRoot, ns.uri, ns.fallbackPrefix, pPrefix);
}

HRESULT ZvPTXMLHandler::AddParameterDef(IXMLDOMNode* pParent, const WCHAR* pszNs, const WCHAR* pszLocal,
                                        const WCHAR* pszDataType, const WCHAR* pszDefault, const WCHAR* pszMax,
                                        const WCHAR* pszMin, const WCHAR* pszMultiple, const WCHAR* pszMaxLength,
                                        const WCHAR* pszMinLength, const WCHAR* pszMandatory,
                                        const WCHAR* pszUnitType) {
  ComPtr<IXMLDOMElement> def;
  HRESULT hr = AddNamedElement(pParent, kPsf, u"ParameterDef", pszNs, pszLocal, kPsf, u"name", &def);
  if (FAILED(hr)) return hr;
  IXMLDOMNode* d = def.Get();
  // The type name is kept to at most 31 units. This copy also backs the pointer type below, so it
  // must stay unchanged and alive until the last SetProperty that uses it.
  std::u16string dataType(View(pszDataType).substr(0, 31));
  // Null is kept as null instead of becoming "", so SetProperty and AddValue see that no type was
  // given.
  const WCHAR* type = pszDataType ? dataType.c_str() : nullptr;
  if (pszDataType) {
    Bstr xsd;
    if (FAILED(hr = TextPrefix(Ns::Schema, xsd.Out()))) return hr;
    // The type is written as text with a prefix: "integer" with the prefix xsd becomes
    // "xsd:integer".
    std::u16string text = xsd.Str() + u":" + dataType;
    hr = SetProperty(d, kPsf, u"DataType", kXsd, u"QName", text.c_str(), nullptr);
  }
  if (pszDefault) hr = SetProperty(d, kPsf, u"DefaultValue", kXsd, type, pszDefault, nullptr);
  // Any type name containing "string" is bounded by length, all others by value. A null type gives
  // an empty dataType and takes the value branch.
  if (dataType.find(u"string") != std::u16string::npos) {
    // A null length still produces the Property, without a Value, because SetProperty adds a Value
    // for non-null text alone.
    hr = SetProperty(d, kPsf, u"MaxLength", kXsd, u"integer", pszMaxLength, nullptr);
    hr = SetProperty(d, kPsf, u"MinLength", kXsd, u"integer", pszMinLength, nullptr);
  } else {
    // The value bounds are written as a pair or not at all; one alone is ignored.
    if (pszMax && pszMin) {
      hr = SetProperty(d, kPsf, u"MaxValue", kXsd, type, pszMax, nullptr);
      hr = SetProperty(d, kPsf, u"MinValue", kXsd, type, pszMin, nullptr);
    }
    hr = SetProperty(d, kPsf, u"Multiple", kXsd, type, pszMultiple ? pszMultiple : u"1", nullptr);
  }
  {
    Bstr psk;
    HRESULT hp = TextPrefix(Ns::Keywords, psk.Out());
    if (FAILED(hp)) return hp;
    // The content is a name from the keywords namespace, so with the prefix psk the default reads
    // "psk:Conditional".
    std::u16string text = psk.Str() + u":" + std::u16string(pszMandatory ? View(pszMandatory) : u"Conditional");
    hr = SetProperty(d, kPsf, u"Mandatory", kXsd, u"QName", text.c_str(), nullptr);
  }
  hr = SetProperty(d, kPsf, u"UnitType", kXsd, u"string", pszUnitType, nullptr);
  return hr;
}

HRESULT ZvPTXMLHandler::RemoveProperties(IXMLDOMNode* pParent) {
  IXMLDOMNode* parent = ParentOrRoot(pParent);
  if (!parent) return S_FALSE;
  // Index 0 is asked for each time because every removal moves the remaining properties up; a
  // rising index would skip some.
  for (;;) {
    ComPtr<IXMLDOMElement> prop;
    HRESULT hr = GetChildElement(parent, kPsf, u"Property", &prop, 0);
    // Failures are reported as S_FALSE, which FAILED() does not catch. S_OK alone means that no
    // property is left.
    if (FAILED(hr)) return S_FALSE;
    if (!prop) return S_OK;
    // A failed removal has to end the loop, since the next round would find the same element
    // again.
    if (FAILED(RemoveChild(parent, prop.Get()))) return S_FALSE;
  }
}

HRESULT ZvPTXMLHandler::SetSelectionNamespaces(BSTR bstrFramework, BSTR bstrKeywords, BSTR bstrPrivate) {
  if (!m_pDoc) return E_INVALIDARG;
  const std::pair<BSTR, const char16_t*> decls[] = {{bstrFramework, kPsf}, {bstrKeywords, kPsk}, {bstrPrivate, kPriv}};
  std::u16string list;
  for (const auto& [prefix, uri] : decls) {
    // A role without a prefix is left out of the list; a query cannot name that namespace then.
    if (!prefix || SysStringLen(prefix) == 0) continue;
    // The prefix "psf" gives xmlns:psf='...'. The length is taken from the BSTR itself, not from a
    // search for a terminator.
    std::u16string decl = u"xmlns:" + std::u16string(prefix, SysStringLen(prefix)) + u"='" + uri + u"'";
    if (decl.size() >= 260) return E_INVALIDARG;
    if (!list.empty()) list += u' ';
    list += decl;
  }
  // Three declarations of at most 259 units and two spaces make 779, so the list fits for as long
  // as decls has three rows. Both limits need another look if one is added.
  if (list.size() >= 780) return E_INVALIDARG;
  zv::com::Variant language = zv::com::Variant::String(u"XPath");
  // The prefixes set below apply to XPath queries, so the language is chosen first, and a failure
  // here leaves the namespaces untouched.
  HRESULT hr = m_pDoc->setProperty(Bstr(u"SelectionLanguage"), language);
  if (FAILED(hr)) return hr;
  return m_pDoc->setProperty(Bstr(u"SelectionNamespaces"), zv::com::Variant::String(list));
}

HRESULT ZvPTXMLHandler::CopyTree(ZvPTXMLHandler* pSource, ZvPTXMLHandler* pTarget, IXMLDOMNode* pSourceNode,
                                 IXMLDOMNode* pTargetParent, IXMLDOMElement** ppOut) {
  return CopyTreeWith(pSource, pTarget, pSourceNode, pTargetParent, ppOut, false);
}

HRESULT ZvPTXMLHandler::CopyTreeWithoutProperties(ZvPTXMLHandler* pSource, ZvPTXMLHandler* pTarget,
                                                  IXMLDOMNode* pSourceNode, IXMLDOMNode* pTargetParent,
                                                  IXMLDOMElement** ppOut) {
  return CopyTreeWith(pSource, pTarget, pSourceNode, pTargetParent, ppOut, true);
}

HRESULT ZvPTXMLHandler::CopyTreeWith(ZvPTXMLHandler* pSource, ZvPTXMLHandler* pTarget, IXMLDOMNode* pSourceNode,
                                     IXMLDOMNode* pTargetParent, IXMLDOMElement** ppOut, bool bDropProperties) {
  if (ppOut) *ppOut = nullptr;
  // Missing nodes mean there is nothing to copy and count as success, even when a handler is null
  // too; a missing handler is an error only once there is something to copy.
  if (!pSourceNode || !pTargetParent) return S_OK;
  if (!pSource || !pTarget) return E_INVALIDARG;
  ComPtr<IXMLDOMElement> element;
  // Text, comments and other nodes that are not elements are skipped as a success, with *ppOut
  // left null.
  if (FAILED(pSourceNode->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&element)))) return S_OK;
  // Trees whose names both documents bind already are copied in one step;
  // the rest element by element, declaring what the target lacks.
  if (pSource->m_pNsMgr && pTarget->m_pNsMgr && pTarget->m_pDoc) {
    const Narrow psf(kPsf), xsi(kXsi);
    zv::xml::NamedTreeCopy rules;
    rules.valueUri = psf;
    rules.valueLocal = "Value";
    rules.typeUri = xsi;
    // Set only on request, and limited like RemoveProperties below to the copied top element:
    // properties deeper in the tree are kept.
    if (bDropProperties) rules.dropTopLocal = "Property";
    // The same limit as in CopyElement, so that both routes are bound to one depth.
    rules.maxDepth = kMaxDepth;
    IXMLDOMElement* pCopy = nullptr;
    const HRESULT hr = zv::xml::CopyNamedElementTree(element.Get(), pTargetParent, pTarget->m_pDoc, rules, &pCopy);
    if (Answered(hr, pCopy, ppOut)) return hr;
  }
  if (!bDropProperties) return CopyTreeByDom(pSource, pTarget, element.Get(), pTargetParent, ppOut);
  ComPtr<IXMLDOMElement> copy;
  const HRESULT hr = CopyTreeByDom(pSource, pTarget, element.Get(), pTargetParent, &copy);
  // The properties are copied along and then taken out of the target, which leaves the source
  // unchanged. copy is null after a failure and also when the top element is a Value.
  if (copy) pTarget->RemoveProperties(copy.Get());
  Hand(copy, ppOut);
  return hr;
}

HRESULT ZvPTXMLHandler::CopyTreeByDom(ZvPTXMLHandler* pSource, ZvPTXMLHandler* pTarget, IXMLDOMElement* pElement,
                                      IXMLDOMNode* pTargetParent, IXMLDOMElement** ppOut) {
  if (ppOut) *ppOut = nullptr;
  if (!pElement || !pTargetParent) return S_OK;
  if (!pSource || !pTarget) return E_INVALIDARG;
  // The top element counts as level 1, so a tree of exactly kMaxDepth levels is still copied.
  return CopyElement(pSource, pTarget, pElement, pTargetParent, ppOut, 1);
}

HRESULT ZvPTXMLHandler::CopyElement(ZvPTXMLHandler* pSource, ZvPTXMLHandler* pTarget, IXMLDOMElement* pElement,
                                    IXMLDOMNode* pTargetParent, IXMLDOMElement** ppOut, int depth) {
  // Bounds the recursion, and with it the stack used by a deeply nested document.
  if (depth > kMaxDepth) return E_INVALIDARG;
  Bstr local, ns, nameNs, nameLocal;
  HRESULT hr = pElement->get_baseName(local.Out());
  if (FAILED(hr)) return hr;
  if (FAILED(hr = pElement->get_namespaceURI(ns.Out()))) return hr;
  // The source handler reads and the target handler writes, because each resolves prefixes by its
  // own document. An element without a usable name goes on with empty strings, not null, which
  // AddNamedElement accepts.
  if (pSource->GetNameAttribute(pElement, nameNs.Out(), nameLocal.Out()) != S_OK) {
    nameNs.Reset();
    nameLocal.Reset();
  }
  const std::u16string nsText = ns.Str(), localText = local.Str();
  // A Value carries text and a type instead of a name and children, so it is rebuilt through
  // AddValue. For other elements the loop below passes over text.
  if (nsText == kPsf && localText == u"Value") {
    Bstr attrName, typeNs, typeLocal, text;
    if (FAILED(hr = pSource->MakeQName(pElement, kXsi, u"type", attrName.Out()))) return hr;
    zv::com::Variant type;
    if (FAILED(hr = pElement->getAttribute(attrName, &type))) return hr;
    // getAttribute reports a missing attribute as S_FALSE, which passes the FAILED test above. The
    // type parts then stay empty and the copy gets no type attribute.
    if (hr == S_OK && type.vt == VT_BSTR && type.bstrVal) {
      std::u16string q(type.bstrVal, SysStringLen(type.bstrVal));
      // The prefix is turned into its URI in the source's scope, since the target may bind another
      // prefix to it: "xsd:string" can arrive as "xs:string".
      if (pSource->ResolveQNamePrefix(pElement, q.c_str(), typeNs.Out()) == S_OK)
        GetLocalPart(q.c_str(), typeLocal.Out());
    }
    if (FAILED(hr = pElement->get_text(text.Out()))) return hr;
    std::u16string textValue = text.Str(), typeNsText = typeNs.Str(), typeLocalText = typeLocal.Str();
    // *ppOut is not filled on this path, so copying a lone Value succeeds with a null result.
    return pTarget->AddValue(pTargetParent, typeNsText.c_str(), typeLocalText.c_str(), textValue.c_str());
  }
  const std::u16string nameNsText = nameNs.Str(), nameLocalText = nameLocal.Str();
  ComPtr<IXMLDOMElement> copy;
  // Of the attributes, the name alone is carried over for such an element; others are not read.
  hr = pTarget->AddNamedElement(pTargetParent, nsText.c_str(), localText.c_str(), nameNsText.c_str(),
                                nameLocalText.c_str(), kPsf, u"name", &copy);
  if (FAILED(hr)) return hr;
  ComPtr<IXMLDOMNode> child;
  if (FAILED(hr = pElement->get_firstChild(&child))) return hr;
  while (child) {
    ComPtr<IXMLDOMElement> ce;
    DOMNodeType nodeType = NODE_INVALID;
    if (FAILED(hr = child->get_nodeType(&nodeType))) return hr;
    // Comments, text and processing instructions between the elements are left behind.
    if (nodeType == NODE_ELEMENT) {
      if (FAILED(hr = child->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&ce)))) return hr;
      if (FAILED(hr = CopyElement(pSource, pTarget, ce.Get(), copy.Get(), nullptr, depth + 1))) return hr;
    }
    ComPtr<IXMLDOMNode> next;
    if (FAILED(hr = child->get_nextSibling(&next))) return hr;
    // The next sibling is fetched before child gives up its reference to the current node.
    child = std::move(next);
  }
  // Set once the whole subtree has been copied; an error deeper down leaves *ppOut null.
  Hand(copy, ppOut);
  return S_OK;
}

// As in the Add wrappers, the element is looked for in kPsf and the arguments describe the value
// of its name attribute. Callers in this class take S_OK alone as found.
HRESULT ZvPTXMLHandler::FindFeature(IXMLDOMNode* pParent, const WCHAR* pszNs, const WCHAR* pszLocal,
                                    IXMLDOMElement** ppOut) {
  return FindNamedElement(pParent, kPsf, u"Feature", pszNs, pszLocal, ppOut);
}
HRESULT ZvPTXMLHandler::FindScoredProperty(IXMLDOMNode* pParent, const WCHAR* pszNs, const WCHAR* pszLocal,
                                           IXMLDOMElement** ppOut) {
  return FindNamedElement(pParent, kPsf, u"ScoredProperty", pszNs, pszLocal, ppOut);
}
HRESULT ZvPTXMLHandler::FindProperty(IXMLDOMNode* pParent, const WCHAR* pszNs, const WCHAR* pszLocal,
                                     IXMLDOMElement** ppOut) {
  return FindNamedElement(pParent, kPsf, u"Property", pszNs, pszLocal, ppOut);
}
HRESULT ZvPTXMLHandler::FindParameterInit(IXMLDOMNode* pParent, const WCHAR* pszNs, const WCHAR* pszLocal,
                                          IXMLDOMElement** ppOut) {
  return FindNamedElement(pParent, kPsf, u"ParameterInit", pszNs, pszLocal, ppOut);
}
HRESULT ZvPTXMLHandler::FindParameterDef(IXMLDOMNode* pParent, const WCHAR* pszNs, const WCHAR* pszLocal,
                                         IXMLDOMElement** ppOut) {
  return FindNamedElement(pParent, kPsf, u"ParameterDef", pszNs, pszLocal, ppOut);
}

HRESULT ZvPTXMLHandler::GetOption(IXMLDOMNode* pParent, IXMLDOMElement** ppOut, LONG index) {
  // The result is passed on as it stands, and GetChildElement can succeed without an element, so a
  // caller should check *ppOut as well as the HRESULT.
  return GetChildElement(pParent, kPsf, u"Option", ppOut, index);
}

HRESULT ZvPTXMLHandler::GetValueElement(IXMLDOMNode* pElement, IXMLDOMElement** ppOut) {
  if (!ppOut) return E_INVALIDARG;
  *ppOut = nullptr;
  if (!pElement) return S_FALSE;
  HRESULT hr = GetChildElement(pElement, kPsf, u"Value", ppOut, 0);
  if (FAILED(hr)) return hr;
  // Turns a success without an element into S_FALSE, so that callers can test for S_OK alone and
  // then use the pointer.
  return *ppOut ? S_OK : S_FALSE;
}

HRESULT ZvPTXMLHandler::GetParameterRef(IXMLDOMNode* pElement, IXMLDOMElement** ppOut) {
  if (!ppOut) return E_INVALIDARG;
  *ppOut = nullptr;
  if (!pElement) return S_FALSE;
  HRESULT hr = GetChildElement(pElement, kPsf, u"ParameterRef", ppOut, 0);
  if (FAILED(hr)) return hr;
  return *ppOut ? S_OK : S_FALSE;
}

HRESULT ZvPTXMLHandler::GetValueText(IXMLDOMNode* pElement, WCHAR* pBuffer, size_t cchBuffer) {
  if (!pBuffer || cchBuffer == 0) return E_INVALIDARG;
  // The whole buffer is cleared before the lookup, so it holds an empty string on every later
  // return without a value. cchBuffer counts units, not bytes.
  std::memset(pBuffer, 0, cchBuffer * sizeof(WCHAR));
  ComPtr<IXMLDOMElement> value;
  HRESULT hr = GetValueElement(pElement, &value);
  if (hr != S_OK) return hr;
  Bstr text;
  if (FAILED(hr = value->get_text(text.Out()))) return hr;
  CopyBstr(text, pBuffer, cchBuffer);
  return S_OK;
}

HRESULT ZvPTXMLHandler::GetBound(IXMLDOMNode* pElement, const char16_t* pszProperty, uint32_t* pValue) {
  if (!pValue) return E_INVALIDARG;
  *pValue = 0;
  ComPtr<IXMLDOMElement> prop;
  HRESULT hr = FindProperty(pElement, kPsf, pszProperty, &prop);
  if (hr != S_OK) return hr;
  // The value goes from the property to its Value text and then to a number: "12.9" gives 12 and
  // "-5" gives 0. Text without a number also gives 0, with S_OK.
  WCHAR text[32];
  if ((hr = GetValueText(prop.Get(), text, 32)) != S_OK) return hr;
  *pValue = ToUnsigned(ParseNumber(text));
  return S_OK;
}

HRESULT ZvPTXMLHandler::GetMaxValue(IXMLDOMNode* pElement, uint32_t* pValue) {
  return GetBound(pElement, u"MaxValue", pValue);
}
HRESULT ZvPTXMLHandler::GetMinValue(IXMLDOMNode* pElement, uint32_t* pValue) {
  return GetBound(pElement, u"MinValue", pValue);
}

HRESULT ZvPTXMLHandler::ClampToParameterDef(const WCHAR* pszNs, const WCHAR* pszLocal, uint32_t* pValue) {
  if (!pValue) return S_FALSE;
  ComPtr<IXMLDOMElement> def;
  HRESULT hr = FindParameterDef(m_pRoot, pszNs, pszLocal, &def);
  if (hr != S_OK) return hr;
  uint32_t minimum = 0, maximum = 0;
  // The result may be ignored because a missing minimum stays 0, and no unsigned value lies below
  // that.
  GetMinValue(def.Get(), &minimum);
  // Without a maximum the value is left as it is, even when a minimum was found.
  if ((hr = GetMaxValue(def.Get(), &maximum)) != S_OK) return hr;
  // With bounds 10 and 100, 150 becomes 100, 5 becomes 10 and 50 stays.
  if (*pValue > maximum)
    *pValue = maximum;
  else if (*pValue < minimum)
    *pValue = minimum;
  return S_OK;
}

HRESULT ZvPTXMLHandler::FindOptionByScoredValue(IXMLDOMNode* pParent, const WCHAR* pszNs, const WCHAR* pszLocal,
                                                LONG number, IXMLDOMElement** ppOut) {
  if (!ppOut) return E_INVALIDARG;
  *ppOut = nullptr;
  if (!pParent) return E_INVALIDARG;
  // The low 16 bits of the number are what is searched for: -1 looks for 65535 and 70000 for 4464.
  const double want = static_cast<uint16_t>(number);
  ComPtr<IXMLDOMNode> child;
  HRESULT hr = pParent->get_firstChild(&child);
  if (FAILED(hr)) return hr;
  while (child) {
    // Both pointers are fresh in each round, so references to options that did not match are
    // released before the next child. A child that is not an element fails the QueryInterface and
    // is passed over.
    ComPtr<IXMLDOMElement> option, sp;
    if (SUCCEEDED(child->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&option))) &&
        FindScoredProperty(option.Get(), pszNs, pszLocal, &sp) == S_OK) {
      // The comparison is numeric, so "10" and "10.0" both match 10. Text without a number gives
      // NaN, which equals nothing.
      WCHAR text[32];
      if (GetValueText(sp.Get(), text, 32) == S_OK && ParseNumber(text) == want) {
        *ppOut = option.Detach();
        return S_OK;
      }
    }
    ComPtr<IXMLDOMNode> next;
    if (FAILED(hr = child->get_nextSibling(&next))) return hr;
    child = std::move(next);
  }
  return S_FALSE;
}

HRESULT ZvPTXMLHandler::FindOptionByNameAndScoredText(IXMLDOMNode* pParent, const WCHAR* pszNs,
                                                      const WCHAR* pszLocal, const WCHAR* pszText,
                                                      IXMLDOMElement** ppOption) {
  if (!ppOption || !*ppOption || !pParent || !pszText) return E_INVALIDARG;
  Bstr givenNs, givenLocal;
  // The name has to be read before the given option is released below. On this return the caller
  // still holds that option; after it, *ppOption is either a new match or null.
  if (GetNameAttribute(*ppOption, givenNs.Out(), givenLocal.Out()) != S_OK) return S_FALSE;
  (*ppOption)->Release();
  *ppOption = nullptr;
  ComPtr<IXMLDOMNode> child;
  HRESULT hr = pParent->get_firstChild(&child);
  if (FAILED(hr)) return hr;
  while (child) {
    // A candidate must share the given option's local name and also own the scored property; the
    // namespaces of the two option names play no part in the match.
    ComPtr<IXMLDOMElement> option, sp;
    Bstr ns, local;
    if (SUCCEEDED(child->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&option))) &&
        GetNameAttribute(option.Get(), ns.Out(), local.Out()) == S_OK && local.View() == givenLocal.View() &&
        FindScoredProperty(option.Get(), pszNs, pszLocal, &sp) == S_OK) {
      // The text is compared unit by unit, not as a number as in FindOptionByScoredValue, so "10"
      // does not match "10.0".
      WCHAR text[32];
      if (GetValueText(sp.Get(), text, 32) == S_OK && View(text) == View(pszText)) {
        *ppOption = option.Detach();
        return S_OK;
      }
    }
    ComPtr<IXMLDOMNode> next;
    if (FAILED(hr = child->get_nextSibling(&next))) return hr;
    child = std::move(next);
  }
  return S_FALSE;
}

int ZvPTXMLHandler::GetElementKind(BSTR bstrLocal) {
  // The name up to its first NUL, compared in place: every kind's name is
  // far shorter than the 259 characters a name was once cut to.
  static constexpr auto kNames = [] {
    // Built at compile time in the order of kElementKinds, so an index into one array is valid for
    // the other.
    std::array<std::u16string_view, std::size(kElementKinds)> names{};
    for (size_t i = 0; i < names.size(); ++i) names[i] = kElementKinds[i].localName;
    return names;
  }();
  static_assert([] {
    for (std::u16string_view known : kNames)
      if (known.size() >= 259) return false;
    return true;
  }());
  // SysStringLen gives 0 for null, and a BSTR may hold zeros inside its length, which is why the
  // name is cut at the first one next.
  std::u16string_view name = bstrLocal ? std::u16string_view(bstrLocal, SysStringLen(bstrLocal)) : u"";
  name = name.substr(0, UnitsBeforeZero(name));
  for (size_t i = 0; i < kNames.size(); ++i)
    if (zv::SameUnits(name, kNames[i])) return kElementKinds[i].kind;
  // Null, empty and unlisted names all end here, so callers get a kind for any input.
  return kKindOther;
}

HRESULT ZvPTXMLHandler::GetElementKindOf(IXMLDOMNode* pElement, int* pKind) {
  if (!pKind) return E_POINTER;
  *pKind = kKindOther;
  if (!pElement) return E_INVALIDARG;
  static constexpr auto kNames = [] {
    std::array<std::u16string_view, std::size(kElementKinds)> names{};
    for (size_t i = 0; i < names.size(); ++i) names[i] = kElementKinds[i].localName;
    return names;
  }();
  // The index has three meanings: below the table size it names the row, at or above it the
  // element was recognised but its name is not listed, and negative means the call could not tell.
  const int index = zv::xml::ElementLocalNameIn(pElement, kNames.data(), kNames.size());
  if (index >= 0) {
    // For an unlisted name *pKind keeps the kKindOther set at the start, and the call still
    // succeeds.
    if (static_cast<size_t>(index) < kNames.size()) *pKind = kElementKinds[index].kind;
    return S_OK;
  }
  // Not the platform DOM's: its name is asked for.
  zv::com::Bstr local;
  const HRESULT hr = pElement->get_baseName(local.Out());
  if (FAILED(hr)) return hr;
  *pKind = GetElementKind(local.Get());
  return hr;
}

// Returns 0 when the child is allowed and 1 when it is not, so the result must not be read as a
// yes.
int ZvPTXMLHandler::CheckChildKind(int parentKind, int childKind) {
  // The range check also protects the table access and the shift below. The mask test uses 32-bit
  // arithmetic, so kKindCount must not grow beyond 32.
  if (parentKind < 0 || parentKind >= kKindCount || childKind < 0 || childKind >= kKindCount) return 1;
  // Each parent has one mask with a bit per child kind: kind 3 tests the value 8.
  return (kAllowedChildren[parentKind] & (1u << childKind)) ? 0 : 1;
}
