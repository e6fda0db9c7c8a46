// The print system's PrintTicket side: a printer's provider opened from its
// driver's configuration module, tickets parsed under the print system's
// limits, documents carried in streams.
#include "platform/printticket.h"

#include <new>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/wingdi.h"

using zv::com::Bstr;
using zv::com::ComPtr;

namespace {

// The driver's PrintTicket provider class.
constexpr CLSID kProviderClass = {0x46AC151B, 0x8490, 0x4531, {0x96, 0xCC, 0x55, 0xBF, 0x2B, 0xF1, 0x9E, 0x11}};
constexpr WCHAR kEnvironment[] = u"Windows x64";

// The object behind an HPTPROVIDER. It owns the printer handle, the module reference and the
// provider interface. PTOpenProvider fills them in that order, and a member still null has not
// been acquired, which lets Close undo an open that stopped at any step.
struct Provider {
  HANDLE hPrinter = nullptr;
  HMODULE hModule = nullptr;
  IPrintTicketProvider* pProvider = nullptr;
  DWORD dwDevModeFlags = 0;
};

// HRESULT_FROM_WIN32(0) would be S_OK, so a failed call that set no error code is turned into
// E_FAIL rather than reported as success.
HRESULT LastError() {
  const DWORD e = GetLastError();
  return e ? HRESULT_FROM_WIN32(e) : E_FAIL;
}

// The provider is released before its module is unloaded, because its Release runs code in that
// module.
void Close(Provider* p) {
  if (p->pProvider) p->pProvider->Release();
  if (p->hModule) FreeLibrary(p->hModule);
  if (p->hPrinter) ClosePrinter(p->hPrinter);
  delete p;
}

// Loading is synchronous, so load and loadXML return with the parse finished and callers can test
// the result at once. The caller owns the returned reference.
HRESULT NewDocument(IXMLDOMDocument2** ppDoc) {
  HRESULT hr = CoCreateInstance(CLSID_DOMDocument60, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument2,
                                reinterpret_cast<void**>(ppDoc));
  if (FAILED(hr)) return hr;
  (*ppDoc)->put_async(VARIANT_FALSE);
  (*ppDoc)->put_resolveExternals(VARIANT_FALSE);
  (*ppDoc)->put_validateOnParse(VARIANT_FALSE);
  return S_OK;
}

HRESULT Save(IXMLDOMDocument2* pDoc, IStream* pStream) {
  return pDoc->save(zv::com::Variant::Unknown(pStream));
}

// The deepest element nesting below the node (the node itself at depth 1),
// walked without recursion; stops once it passes the limit.
int Depth(IXMLDOMNode* pRoot, int limit) {
  // Holds the chain from the root to the current node, so its size is the current depth. Moving to
  // a sibling replaces the last entry and leaves the depth as it was.
  std::vector<ComPtr<IXMLDOMNode>> path;
  path.emplace_back(pRoot);
  int deepest = 1;
  // Descend to the first child, else to the next sibling of the nearest
  // ancestor that has one.
  for (;;) {
    ComPtr<IXMLDOMNode> child;
    if (path.back()->get_firstChild(&child) == S_OK && child) {
      path.push_back(std::move(child));
    } else {
      for (;;) {
        // Back at the root with no children left, the walk is over. The root's own siblings are
        // not visited.
        if (path.size() == 1) return deepest;
        ComPtr<IXMLDOMNode> sibling;
        if (path.back()->get_nextSibling(&sibling) == S_OK && sibling) {
          path.back() = std::move(sibling);
          break;
        }
        path.pop_back();
      }
    }
    DOMNodeType type = NODE_INVALID;
    // Only elements count: text inside an element at depth 32 makes the path 33 long but leaves
    // the result at 32.
    if (SUCCEEDED(path.back()->get_nodeType(&type)) && type == NODE_ELEMENT &&
        static_cast<int>(path.size()) > deepest) {
      deepest = static_cast<int>(path.size());
      // A result above the limit tells only that the limit was passed, not how deep the document
      // really goes.
      if (deepest > limit) return deepest;
    }
  }
}

// The message is a new BSTR that the caller frees with SysFreeString. A caller that wants no
// message passes null and still gets the error code.
HRESULT Refuse(const std::u16string& reason, BSTR* pbstrErrorMessage) {
  if (pbstrErrorMessage) *pbstrErrorMessage = SysAllocString(reason.c_str());
  return E_INVALIDARG;
}

}  // namespace

namespace zv::printticket {

// Reads the whole stream into memory, parses that copy, then checks the root and the nesting. The
// document is handed out only after every check has passed; on failure *ppDoc stays null once the
// arguments were accepted.
HRESULT ParseTicket(IStream* pStream, IXMLDOMDocument2** ppDoc, BSTR* pbstrErrorMessage) {
  if (pbstrErrorMessage) *pbstrErrorMessage = nullptr;
  if (!pStream || !ppDoc) return E_INVALIDARG;
  *ppDoc = nullptr;
  // At most the limit's bytes are read; one more tells that there are more.
  std::vector<BYTE> bytes;
  for (;;) {
    BYTE chunk[4096];
    ULONG cbRead = 0;
    const HRESULT hr = pStream->Read(chunk, sizeof chunk, &cbRead);
    if (FAILED(hr)) return hr;
    bytes.insert(bytes.end(), chunk, chunk + cbRead);
    // Checked after each chunk, so the buffer can exceed the limit by at most one chunk before the
    // refusal. A ticket of exactly kPTMaxTicketBytes is accepted.
    if (bytes.size() > kPTMaxTicketBytes) return Refuse(u"The PrintTicket is larger than 1 MiB.", pbstrErrorMessage);
    // A short read with S_OK does not end the loop, since a stream may deliver its data in pieces.
    // Only zero bytes or S_FALSE mean the end.
    if (cbRead == 0 || hr == S_FALSE) break;
  }
  // The parser gets a stream over the bytes just counted, because the caller's stream has already
  // been read to its end.
  ComPtr<IStream> copy;
  HRESULT hr = zv::com::CreateMemoryStream(bytes.data(), bytes.size(), &copy);
  if (FAILED(hr)) return hr;
  ComPtr<IXMLDOMDocument2> doc;
  if (FAILED(hr = NewDocument(&doc))) return hr;
  // A DTD is refused (ProhibitDTD stays on); nothing external is fetched.
  doc->setProperty(Bstr(u"ProhibitDTD"), zv::com::Variant::Bool(true));
  VARIANT_BOOL ok = VARIANT_FALSE;
  hr = doc->load(zv::com::Variant::Unknown(copy.Get()), &ok);
  // Malformed XML can come back as a success code with ok left false, so both are tested.
  if (FAILED(hr) || ok != VARIANT_TRUE) {
    ComPtr<IXMLDOMParseError> error;
    Bstr reason;
    if (SUCCEEDED(doc->get_parseError(&error)) && error) error->get_reason(reason.Out());
    // The parser's own reason goes to the caller when there is one, else a fixed text.
    return Refuse(reason.Get() ? reason.Str() : std::u16string(u"The PrintTicket does not parse."),
                  pbstrErrorMessage);
  }
  ComPtr<IXMLDOMElement> root;
  if (doc->get_documentElement(&root) != S_OK || !root)
    return Refuse(u"The PrintTicket has no root element.", pbstrErrorMessage);
  if (Depth(root.Get(), kPTMaxTicketDepth) > kPTMaxTicketDepth)
    return Refuse(u"The PrintTicket nests elements deeper than 32.", pbstrErrorMessage);
  *ppDoc = doc.Detach();
  return S_OK;
}

}  // namespace zv::printticket

// Opens the printer, loads its driver's configuration module, creates the provider through the
// module's class factory, checks the version and binds the printer. From the allocation on, each
// failure goes through Close, and the handle is given out only after BindPrinter has succeeded.
HRESULT PTOpenProvider(LPCWSTR pszPrinterName, DWORD dwVersion, HPTPROVIDER* phProvider) {
  if (!pszPrinterName || !phProvider) return E_INVALIDARG;
  *phProvider = nullptr;
  auto* p = new (std::nothrow) Provider();
  if (!p) return E_OUTOFMEMORY;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
  if (!OpenPrinterW(pszPrinterName, &p->hPrinter, &defaults)) {
    // The error is fetched before Close, whose own calls could overwrite the thread's last error.
    const HRESULT hr = LastError();
    p->hPrinter = nullptr;
    Close(p);
    return hr;
  }
  DWORD cb = 0;
  // This call is expected to fail and only report the needed size. A size still 0 afterwards means
  // the driver information could not be had.
  GetPrinterDriverW(p->hPrinter, const_cast<LPWSTR>(kEnvironment), 2, nullptr, 0, &cb);
  std::vector<BYTE> info(cb ? cb : 1);
  if (cb == 0 || !GetPrinterDriverW(p->hPrinter, const_cast<LPWSTR>(kEnvironment), 2, info.data(), cb, &cb)) {
    const HRESULT hr = LastError();
    Close(p);
    return hr;
  }
  const auto* pInfo = reinterpret_cast<const DRIVER_INFO_2W*>(info.data());
  // pConfigFile points into the info buffer, so that buffer has to outlive this load.
  if (!pInfo->pConfigFile || !(p->hModule = LoadLibraryW(pInfo->pConfigFile))) {
    const HRESULT hr = LastError();
    Close(p);
    return hr;
  }
  auto pfnGetClassObject =
      reinterpret_cast<PFN_DLLGETCLASSOBJECT>(GetProcAddress(p->hModule, "DllGetClassObject"));
  // A configuration module that exports no class factory entry has no PrintTicket support to
  // offer.
  if (!pfnGetClassObject) {
    Close(p);
    return E_NOTIMPL;
  }
  IClassFactory* pFactory = nullptr;
  HRESULT hr = pfnGetClassObject(kProviderClass, IID_IClassFactory, reinterpret_cast<void**>(&pFactory));
  if (FAILED(hr) || !pFactory) {
    Close(p);
    // A call that succeeds but leaves the pointer null must not be passed on as success.
    return FAILED(hr) ? hr : E_FAIL;
  }
  hr = pFactory->CreateInstance(nullptr, IID_IPrintTicketProvider, reinterpret_cast<void**>(&p->pProvider));
  pFactory->Release();
  if (FAILED(hr) || !p->pProvider) {
    // Cleared so that Close does not call Release on whatever a failed call left here.
    p->pProvider = nullptr;
    Close(p);
    return FAILED(hr) ? hr : E_FAIL;
  }
  INT* pVersions = nullptr;
  INT cVersions = 0;
  hr = p->pProvider->GetSupportedVersions(p->hPrinter, &pVersions, &cVersions);
  bool supported = false;
  // The requested version must be among those the provider lists. The condition includes hr, so
  // after a failed call the array is not read.
  for (INT i = 0; SUCCEEDED(hr) && pVersions && i < cVersions; ++i)
    supported = supported || pVersions[i] == static_cast<INT>(dwVersion);
  // The array is freed before the result is judged, which covers both outcomes; CoTaskMemFree
  // accepts null.
  CoTaskMemFree(pVersions);
  if (FAILED(hr) || !supported) {
    Close(p);
    return FAILED(hr) ? hr : E_VERSION_NOT_SUPPORTED;
  }
  SHIMOPTS options = PTSHIM_DEFAULT;
  INT cNamespaces = 0;
  BSTR* pNamespaces = nullptr;
  hr = p->pProvider->BindPrinter(p->hPrinter, static_cast<INT>(dwVersion), &options, &p->dwDevModeFlags,
                                 &cNamespaces, &pNamespaces);
  // The namespaces are not used here, but the strings and the array holding them belong to the
  // caller. They are freed before hr is tested, so a failed bind releases them too.
  for (INT i = 0; pNamespaces && i < cNamespaces; ++i) SysFreeString(pNamespaces[i]);
  CoTaskMemFree(pNamespaces);
  if (FAILED(hr)) {
    Close(p);
    return hr;
  }
  *phProvider = reinterpret_cast<HPTPROVIDER>(p);
  return S_OK;
}

// Releases everything the handle owns, so it must not be used or closed again afterwards.
HRESULT PTCloseProvider(HPTPROVIDER hProvider) {
  if (!hProvider) return E_HANDLE;
  Close(reinterpret_cast<Provider*>(hProvider));
  return S_OK;
}

// Builds a ticket with nothing but its root element, lets the provider fill it from the DEVMODE,
// and writes the result to the caller's stream.
HRESULT PTConvertDevModeToPrintTicket(HPTPROVIDER hProvider, ULONG cbDevMode, DEVMODEW* pDevMode,
                                      EPrintTicketScope scope, IStream* pPrintTicket) {
  if (!hProvider) return E_HANDLE;
  if (!pDevMode || cbDevMode == 0 || !pPrintTicket || scope < kPTPageScope || scope > kPTJobScope)
    return E_INVALIDARG;
  auto* p = reinterpret_cast<Provider*>(hProvider);
  ComPtr<IXMLDOMDocument2> ticket;
  HRESULT hr = NewDocument(&ticket);
  if (FAILED(hr)) return hr;
  VARIANT_BOOL ok = VARIANT_FALSE;
  hr = ticket->loadXML(Bstr(u"<psf:PrintTicket xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/"
                            u"printschemaframework\" version=\"1\"/>"),
                       &ok);
  if (FAILED(hr) || ok != VARIANT_TRUE) return FAILED(hr) ? hr : E_FAIL;
  hr = p->pProvider->ConvertDevModeToPrintTicket(cbDevMode, pDevMode, ticket.Get());
  if (FAILED(hr)) return hr;
  const HRESULT hrSave = Save(ticket.Get(), pPrintTicket);
  // When both steps succeed the provider's code is returned, so a success code other than S_OK
  // reaches the caller. The same holds for the other conversions below.
  return FAILED(hrSave) ? hrSave : hr;
}

// The ticket is optional: without one the provider is handed a null document. A ticket that is
// given must pass ParseTicket, which also supplies the error message.
HRESULT PTGetPrintCapabilities(HPTPROVIDER hProvider, IStream* pPrintTicket, IStream* pCapabilities,
                               BSTR* pbstrErrorMessage) {
  if (pbstrErrorMessage) *pbstrErrorMessage = nullptr;
  if (!hProvider) return E_HANDLE;
  if (!pCapabilities) return E_INVALIDARG;
  auto* p = reinterpret_cast<Provider*>(hProvider);
  ComPtr<IXMLDOMDocument2> ticket;
  if (pPrintTicket) {
    const HRESULT hr = zv::printticket::ParseTicket(pPrintTicket, &ticket, pbstrErrorMessage);
    if (FAILED(hr)) return hr;
  }
  ComPtr<IXMLDOMDocument2> caps;
  HRESULT hr = p->pProvider->GetPrintCapabilities(ticket.Get(), &caps);
  if (FAILED(hr)) return hr;
  if (!caps) return E_FAIL;
  const HRESULT hrSave = Save(caps.Get(), pCapabilities);
  return FAILED(hrSave) ? hrSave : hr;
}

// ---- Tickets onto DEVMODEs, and merged tickets ----------------------------------

namespace {

constexpr char16_t kXmlNamespace[] = u"http://www.w3.org/XML/1998/namespace";

bool IsElementNode(IXMLDOMNode* pNode) {
  DOMNodeType type = NODE_INVALID;
  return pNode && SUCCEEDED(pNode->get_nodeType(&type)) && type == NODE_ELEMENT;
}

// The namespace bound to the prefix in the node's scope (empty: none).
std::u16string LookupNamespace(IXMLDOMNode* pNode, const std::u16string& prefix) {
  // The xml prefix is bound by the XML standard itself and need not be declared, so a search of
  // the attributes could miss it.
  if (prefix == u"xml") return kXmlNamespace;
  // An empty prefix asks for the default namespace, declared by plain "xmlns"; "psk" is looked up
  // as "xmlns:psk".
  const Bstr attr(prefix.empty() ? std::u16string(u"xmlns") : u"xmlns:" + prefix);
  ComPtr<IXMLDOMNode> node(pNode);
  // Goes from the node up through its parents, so the nearest declaration wins, as XML scoping
  // requires. The count bounds the climb.
  for (int depth = 0; node && depth <= kPTMaxTicketDepth + 1; ++depth) {
    if (IsElementNode(node.Get())) {
      ComPtr<IXMLDOMElement> element;
      if (SUCCEEDED(node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&element)))) {
        zv::com::Variant value;
        if (element->getAttribute(attr, &value) == S_OK && value.vt == VT_BSTR && value.bstrVal)
          return std::u16string(value.bstrVal, SysStringLen(value.bstrVal));
      }
    }
    ComPtr<IXMLDOMNode> parent;
    if (FAILED(node->get_parentNode(&parent))) break;
    node = std::move(parent);
  }
  return {};
}

// What makes two top-level elements the same setting: kind and name.
struct ElementKey {
  // Namespaces are kept as URIs, not prefixes, because two tickets may bind different prefixes to
  // one URI. "a:PageMediaSize" and "b:PageMediaSize" are then the same name if a and b resolve
  // alike.
  std::u16string ns, local, nameNs, nameLocal;
  bool operator==(const ElementKey& o) const {
    return ns == o.ns && local == o.local && nameNs == o.nameNs && nameLocal == o.nameLocal;
  }
};

HRESULT KeyOf(IXMLDOMElement* pElement, ElementKey* pKey) {
  Bstr ns, local;
  HRESULT hr = pElement->get_namespaceURI(ns.Out());
  if (FAILED(hr)) return hr;
  if (FAILED(hr = pElement->get_baseName(local.Out()))) return hr;
  pKey->ns = ns.Str();
  pKey->local = local.Str();
  // An element without a name attribute keeps both name parts empty, so two nameless elements of
  // the same kind compare equal.
  pKey->nameNs.clear();
  pKey->nameLocal.clear();
  zv::com::Variant name;
  if (pElement->getAttribute(Bstr(u"name"), &name) == S_OK && name.vt == VT_BSTR && name.bstrVal) {
    const std::u16string q(name.bstrVal, SysStringLen(name.bstrVal));
    // The attribute's value is itself a qualified name: "psk:JobInputBin" splits into prefix "psk"
    // and local name "JobInputBin". Without a colon the whole value is the local name and the
    // default namespace applies.
    const size_t colon = q.find(u':');
    const std::u16string prefix = colon == std::u16string::npos ? std::u16string() : q.substr(0, colon);
    pKey->nameLocal = colon == std::u16string::npos ? q : q.substr(colon + 1);
    pKey->nameNs = LookupNamespace(pElement, prefix);
  }
  return S_OK;
}

// The colon is part of the test, so "xmlns:psk" matches but "xmlnsfoo" does not. substr clips at
// the end of shorter names.
bool IsXmlnsName(std::u16string_view name) { return name == u"xmlns" || name.substr(0, 6) == u"xmlns:"; }

// A deep copy of the source node made by the target document (elements,
// attributes and text; comments and processing instructions stay behind).
HRESULT CopyNode(IXMLDOMDocument2* pTarget, IXMLDOMNode* pSource, ComPtr<IXMLDOMNode>& result, int depth) {
  result = nullptr;
  if (depth > kPTMaxTicketDepth) return E_INVALIDARG;
  DOMNodeType type = NODE_INVALID;
  HRESULT hr = pSource->get_nodeType(&type);
  if (FAILED(hr)) return hr;
  // A CDATA section is carried over as an ordinary text node with the same characters.
  if (type == NODE_TEXT || type == NODE_CDATA_SECTION) {
    Bstr text;
    if (FAILED(hr = pSource->get_text(text.Out()))) return hr;
    ComPtr<IXMLDOMText> node;
    if (FAILED(hr = pTarget->createTextNode(text, &node))) return hr;
    return node->QueryInterface(IID_IXMLDOMNode, reinterpret_cast<void**>(result.ReleaseAndGetAddressOf()));
  }
  // S_FALSE with a null result means there was nothing to copy. It passes FAILED as a success, so
  // callers have to look at the result as well.
  if (type != NODE_ELEMENT) return S_FALSE;
  Bstr name, ns;
  if (FAILED(hr = pSource->get_nodeName(name.Out()))) return hr;
  if (FAILED(hr = pSource->get_namespaceURI(ns.Out()))) return hr;
  ComPtr<IXMLDOMNode> copy;
  // The namespace is given at creation because a DOM node's namespace cannot be changed later.
  if (FAILED(hr = pTarget->createNode(zv::com::Variant::Int(NODE_ELEMENT), name, ns.Get() ? ns.Get() : Bstr(u"").Get(),
                                      &copy)))
    return hr;
  ComPtr<IXMLDOMElement> element;
  if (FAILED(hr = copy->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&element)))) return hr;
  ComPtr<IXMLDOMNamedNodeMap> attributes;
  LONG count = 0;
  if (SUCCEEDED(pSource->get_attributes(&attributes)) && attributes &&
      FAILED(hr = attributes->get_length(&count)))
    return hr;
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IXMLDOMNode> attr;
    if (FAILED(hr = attributes->get_item(i, &attr))) return hr;
    if (!attr) continue;
    Bstr attrName, attrNs, value;
    if (FAILED(hr = attr->get_nodeName(attrName.Out()))) return hr;
    if (FAILED(hr = attr->get_namespaceURI(attrNs.Out()))) return hr;
    if (FAILED(hr = attr->get_text(value.Out()))) return hr;
    // Plain attributes and namespace declarations are set by name. Others, such as "xsi:type",
    // need an attribute node created with its namespace, which setAttribute would not record.
    if (attrNs.Length() == 0 || IsXmlnsName(attrName.View())) {
      if (FAILED(hr = element->setAttribute(attrName, zv::com::Variant::String(value.View())))) return hr;
      continue;
    }
    ComPtr<IXMLDOMNode> attrCopy;
    if (FAILED(hr = pTarget->createNode(zv::com::Variant::Int(NODE_ATTRIBUTE), attrName, attrNs, &attrCopy)))
      return hr;
    if (FAILED(hr = attrCopy->put_nodeValue(zv::com::Variant::String(value.View())))) return hr;
    ComPtr<IXMLDOMAttribute> typed, replaced;
    if (FAILED(hr = attrCopy->QueryInterface(IID_IXMLDOMAttribute, reinterpret_cast<void**>(&typed)))) return hr;
    if (FAILED(hr = element->setAttributeNode(typed.Get(), &replaced))) return hr;
  }
  ComPtr<IXMLDOMNode> child;
  if (FAILED(hr = pSource->get_firstChild(&child))) return hr;
  while (child) {
    ComPtr<IXMLDOMNode> childCopy, appended, next;
    if (FAILED(hr = CopyNode(pTarget, child.Get(), childCopy, depth + 1))) return hr;
    // The child copy is null for comments and processing instructions, which are skipped without
    // ending the loop.
    if (childCopy && FAILED(hr = copy->appendChild(childCopy.Get(), &appended))) return hr;
    if (FAILED(hr = child->get_nextSibling(&next))) return hr;
    child = std::move(next);
  }
  // The result is filled only when the whole subtree is done, so a failure midway leaves it null.
  result = std::move(copy);
  return S_OK;
}

// The namespace declarations of an element: (attribute name, URI).
std::vector<std::pair<Bstr, Bstr>> Declarations(IXMLDOMElement* pElement) {
  std::vector<std::pair<Bstr, Bstr>> result;
  ComPtr<IXMLDOMNamedNodeMap> attributes;
  LONG count = 0;
  if (FAILED(pElement->get_attributes(&attributes)) || !attributes || FAILED(attributes->get_length(&count)))
    return result;
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IXMLDOMNode> attr;
    Bstr name, value;
    // An attribute that cannot be read is left out instead of failing the whole list.
    if (FAILED(attributes->get_item(i, &attr)) || !attr || FAILED(attr->get_nodeName(name.Out()))) continue;
    if (!IsXmlnsName(name.View()) || FAILED(attr->get_text(value.Out()))) continue;
    result.emplace_back(std::move(name), std::move(value));
  }
  return result;
}

HRESULT RootOf(IXMLDOMDocument2* pDoc, ComPtr<IXMLDOMElement>& root) {
  const HRESULT hr = pDoc->get_documentElement(root.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  // A document without a root gives a success code and a null pointer, which is turned into an
  // error so callers can use the root after testing hr alone.
  return root ? S_OK : E_INVALIDARG;
}

// A DEVMODE of the printer as GetPrinterW gives it at the level (null: none).
bool StoredDevMode(HANDLE hPrinter, DWORD level, std::vector<BYTE>* pBytes) {
  DWORD cb = 0;
  // Asks only for the size. A size too small for the structure is treated as no DEVMODE.
  GetPrinterW(hPrinter, level, nullptr, 0, &cb);
  if (cb < sizeof(PRINTER_INFO_8W)) return false;
  std::vector<BYTE> info(cb);
  if (!GetPrinterW(hPrinter, level, info.data(), cb, &cb)) return false;
  // Levels 8 and 9 both hold just the DEVMODE pointer.
  const DEVMODEW* pDevMode = reinterpret_cast<const PRINTER_INFO_8W*>(info.data())->pDevMode;
  if (!pDevMode) return false;
  // A DEVMODE is its public part followed by the driver's private data: dmSize 220 with
  // dmDriverExtra 100 makes 320 bytes.
  const size_t total = static_cast<size_t>(pDevMode->dmSize) + pDevMode->dmDriverExtra;
  const BYTE* pFirst = reinterpret_cast<const BYTE*>(pDevMode);
  // The sizes come from the data itself, so the whole range must lie inside the returned buffer
  // before it is copied.
  if (pFirst < info.data() || pFirst + total > info.data() + info.size()) return false;
  // Copied out because pDevMode points into info, which is gone on return.
  pBytes->assign(pFirst, pFirst + total);
  return true;
}

// The DEVMODE a ticket is applied onto.
bool BaseDevMode(HANDLE hPrinter, EDefaultDevmodeType type, std::vector<BYTE>* pBytes) {
  // Level 9 is the user's own default and level 8 the printer's. A user without a stored DEVMODE
  // falls back to the printer's, and a printer without one to the driver's.
  if (type == kUserDefaultDevmode && StoredDevMode(hPrinter, 9, pBytes)) return true;
  if (StoredDevMode(hPrinter, 8, pBytes)) return true;
  // The driver's own default.
  const LONG cb = DocumentPropertiesW(nullptr, hPrinter, nullptr, nullptr, nullptr, 0);
  if (cb <= 0) return false;
  pBytes->assign(static_cast<size_t>(cb), 0);
  if (DocumentPropertiesW(nullptr, hPrinter, nullptr, reinterpret_cast<DEVMODEW*>(pBytes->data()), nullptr,
                          DM_OUT_BUFFER) != IDOK)
    return false;
  const auto* pDevMode = reinterpret_cast<const DEVMODEW*>(pBytes->data());
  // The driver may ask for a larger buffer than its DEVMODE fills: 400 bytes holding 220 + 100 are
  // cut to 320, so the vector's size is the DEVMODE's true length.
  const size_t total = static_cast<size_t>(pDevMode->dmSize) + pDevMode->dmDriverExtra;
  if (total > pBytes->size()) return false;
  pBytes->resize(total);
  return true;
}

}  // namespace

namespace zv::printticket {

// Changes pBase in place, working only on the root's direct children: a delta element replaces its
// counterpart with its whole subtree, and deeper content is not combined. An error midway leaves
// the changes made so far, so the base should then be discarded.
HRESULT MergeTickets(IXMLDOMDocument2* pBase, IXMLDOMDocument2* pDelta) {
  if (!pBase || !pDelta) return E_INVALIDARG;
  ComPtr<IXMLDOMElement> baseRoot, deltaRoot;
  HRESULT hr = RootOf(pBase, baseRoot);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = RootOf(pDelta, deltaRoot))) return hr;
  const auto declarations = Declarations(deltaRoot.Get());
  ComPtr<IXMLDOMNode> child;
  if (FAILED(hr = deltaRoot->get_firstChild(&child))) return hr;
  while (child) {
    ComPtr<IXMLDOMNode> next;
    if (FAILED(hr = child->get_nextSibling(&next))) return hr;
    if (IsElementNode(child.Get())) {
      ComPtr<IXMLDOMElement> element;
      if (FAILED(hr = child->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&element)))) return hr;
      ElementKey key;
      if (FAILED(hr = KeyOf(element.Get(), &key))) return hr;
      ComPtr<IXMLDOMNode> copy;
      // The depth starts at 2 because the copy becomes a child of the root, which is depth 1.
      if (FAILED(hr = CopyNode(pBase, child.Get(), copy, 2))) return hr;
      // The copy keeps the delta's prefixes in scope for its QName values.
      ComPtr<IXMLDOMElement> copied;
      if (FAILED(hr = copy->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&copied)))) return hr;
      for (const auto& [name, uri] : declarations) {
        zv::com::Variant have;
        // A declaration on the element itself is nearer than the root's and must keep its meaning,
        // so only missing ones are added.
        if (copied->getAttribute(name, &have) == S_OK) continue;
        if (FAILED(hr = copied->setAttribute(name, zv::com::Variant::String(uri.View())))) return hr;
      }
      // The base's element of the same kind and name, if any, gives way.
      ComPtr<IXMLDOMNode> match, sibling;
      if (FAILED(hr = baseRoot->get_firstChild(&sibling))) return hr;
      // The search stops at the first match. Copies placed earlier are in the base by now, so when
      // the delta holds the same key twice, the later element wins.
      while (sibling && !match) {
        ComPtr<IXMLDOMNode> after;
        if (FAILED(hr = sibling->get_nextSibling(&after))) return hr;
        if (IsElementNode(sibling.Get())) {
          ComPtr<IXMLDOMElement> candidate;
          ElementKey other;
          // A base element whose key cannot be read counts as no match and stays where it is.
          if (SUCCEEDED(sibling->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&candidate))) &&
              SUCCEEDED(KeyOf(candidate.Get(), &other)) && other == key)
            match = sibling;
        }
        sibling = std::move(after);
      }
      ComPtr<IXMLDOMNode> out;
      // A replacement takes the old element's position; a setting new to the base goes to the end.
      hr = match ? baseRoot->replaceChild(copy.Get(), match.Get(), &out) : baseRoot->appendChild(copy.Get(), &out);
      if (FAILED(hr)) return hr;
    }
    child = std::move(next);
  }
  return S_OK;
}

}  // namespace zv::printticket

// Parses the ticket, picks the DEVMODE to start from and has the provider apply the ticket onto
// it. On success the caller owns *ppDevmode and frees it with PTReleaseMemory; once the arguments
// are accepted, a failure leaves null and 0 in the outputs.
HRESULT PTConvertPrintTicketToDevMode(HPTPROVIDER hProvider, IStream* pPrintTicket, EDefaultDevmodeType baseType,
                                      EPrintTicketScope scope, ULONG* pcbDevmode, DEVMODEW** ppDevmode,
                                      BSTR* pbstrErrorMessage) {
  if (pbstrErrorMessage) *pbstrErrorMessage = nullptr;
  if (!hProvider) return E_HANDLE;
  if (!pPrintTicket || !pcbDevmode || !ppDevmode || scope < kPTPageScope || scope > kPTJobScope ||
      (baseType != kUserDefaultDevmode && baseType != kPrinterDefaultDevmode))
    return E_INVALIDARG;
  *pcbDevmode = 0;
  *ppDevmode = nullptr;
  auto* p = reinterpret_cast<Provider*>(hProvider);
  ComPtr<IXMLDOMDocument2> ticket;
  HRESULT hr = zv::printticket::ParseTicket(pPrintTicket, &ticket, pbstrErrorMessage);
  if (FAILED(hr)) return hr;
  std::vector<BYTE> base;
  if (!BaseDevMode(p->hPrinter, baseType, &base) || base.empty()) return LastError();
  DEVMODEW* pOut = nullptr;
  ULONG cbOut = 0;
  hr = p->pProvider->ConvertPrintTicketToDevMode(ticket.Get(), static_cast<ULONG>(base.size()),
                                                 reinterpret_cast<DEVMODEW*>(base.data()), &cbOut, &pOut);
  if (FAILED(hr) || !pOut) {
    // A provider that fails after allocating leaves a buffer that the caller will not see, so it
    // is freed here.
    if (pOut) GlobalFree(pOut);
    return FAILED(hr) ? hr : E_FAIL;
  }
  *ppDevmode = pOut;
  *pcbDevmode = cbOut;
  return hr;
}

HRESULT PTMergeAndValidatePrintTicket(HPTPROVIDER hProvider, IStream* pBaseTicket, IStream* pDeltaTicket,
                                      EPrintTicketScope scope, IStream* pResultTicket, BSTR* pbstrErrorMessage) {
  if (pbstrErrorMessage) *pbstrErrorMessage = nullptr;
  if (!hProvider) return E_HANDLE;
  if (!pBaseTicket || !pResultTicket || scope < kPTPageScope || scope > kPTJobScope) return E_INVALIDARG;
  auto* p = reinterpret_cast<Provider*>(hProvider);
  ComPtr<IXMLDOMDocument2> base, delta;
  HRESULT hr = zv::printticket::ParseTicket(pBaseTicket, &base, pbstrErrorMessage);
  if (FAILED(hr)) return hr;
  // The delta is optional. Without it the base ticket is only validated and written back.
  if (pDeltaTicket) {
    if (FAILED(hr = zv::printticket::ParseTicket(pDeltaTicket, &delta, pbstrErrorMessage))) return hr;
    if (FAILED(hr = zv::printticket::MergeTickets(base.Get(), delta.Get()))) return hr;
  }
  // The provider works on the merged document, and that same document is saved afterwards, so any
  // corrections it makes reach the result.
  hr = p->pProvider->ValidatePrintTicket(base.Get());
  if (FAILED(hr)) return hr;
  const HRESULT hrSave = Save(base.Get(), pResultTicket);
  return FAILED(hrSave) ? hrSave : hr;
}

HRESULT PTReleaseMemory(PVOID pBuffer) {
  // GlobalFree matches how the provider's DEVMODE is released on the failure path above. Null is
  // accepted and does nothing.
  if (pBuffer) GlobalFree(pBuffer);
  return S_OK;
}
