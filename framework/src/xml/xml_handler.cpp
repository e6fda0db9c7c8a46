// XML document helper: prefixes, qualified names, nodes and child search over
// one attached document.
#include "framework/xml_handler.h"

#include "platform/no_coverage.h"
#include "platform/resources.h"

#include <string>
#include <string_view>

using zv::com::Bstr;
using zv::com::ComPtr;

namespace {

// A null pointer reads as an empty text, so optional strings can be compared and copied without a
// check at each use. This overload measures up to the first zero unit.
std::u16string_view View(const WCHAR* psz) { return psz ? std::u16string_view(psz) : std::u16string_view(); }

// Copies the units before the first zero among the first n; the units
// copied.
ZV_NO_COVERAGE size_t CopyUnitsBeforeZero(const char16_t* from, size_t n, WCHAR* to) {
  // Writes no terminator: CopyBstr uses the returned count as the index at which it puts one.
  size_t i = 0;
  for (; i < n && from[i] != 0; ++i) to[i] = from[i];
  return i;
}

// The length comes from the BSTR itself, so embedded zero units stay in the view. Overload
// resolution picks this version for a non-const WCHAR*, because BSTR is that type. A plain
// character buffer must therefore be passed as const WCHAR*, or SysStringLen would read a length
// that is not there.
std::u16string_view View(BSTR b) {
  return b ? std::u16string_view(b, SysStringLen(b)) : std::u16string_view();
}

// A new BSTR holding the text; E_OUTOFMEMORY when it cannot be made.
HRESULT NewBstr(std::u16string_view text, BSTR* pOut) {
  *pOut = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *pOut ? S_OK : E_OUTOFMEMORY;
}

// createNode takes the node type as a VARIANT. One of type VT_I4 owns no memory, so nobody has to
// clear it.
VARIANT IntVariant(LONG v) {
  VARIANT var;
  VariantInit(&var);
  var.vt = VT_I4;
  var.lVal = v;
  return var;
}

// Creates a node of the given type through the document's createNode.
HRESULT CreateNode(IXMLDOMDocument2* pDoc, DOMNodeType type, std::u16string_view name, std::u16string_view uri,
                   IXMLDOMNode** ppNode) {
  Bstr bName(name);
  Bstr bUri(uri);
  // A null Get() means that the string could not be allocated. Empty is a different case and
  // allowed: AppendText passes both the name and the URI empty.
  if (!bName.Get() || !bUri.Get()) return E_OUTOFMEMORY;
  return pDoc->createNode(IntVariant(type), bName, bUri, ppNode);
}

}  // namespace

ZvXMLHandler::~ZvXMLHandler() {
  ReleaseRootElement();
  if (m_pNsMgr) {
    m_pNsMgr->Release();
    m_pNsMgr = nullptr;
  }
}

// Takes its own reference on the document, readies the namespace manager and caches the root
// element. S_OK is the only result that leaves the document attached. A document without a root
// element gives S_FALSE and ends detached like a failure, with the manager released as well, so
// the next attach creates a new one.
HRESULT ZvXMLHandler::AttachDocument(IXMLDOMDocument2* pDoc) {
  if (!pDoc) return E_INVALIDARG;
  m_pDoc = pDoc;
  m_pDoc->AddRef();
  HRESULT hr = S_OK;
  if (!m_pNsMgr) {
    hr = CoCreateInstance(CLSID_MXNamespaceManager60, nullptr, CLSCTX_INPROC_SERVER, IID_IMXNamespaceManager,
                          reinterpret_cast<void**>(&m_pNsMgr));
  } else {
    // Declarations made for an earlier document do not hold in this one.
    hr = m_pNsMgr->reset();
  }
  // The old root is let go before get_documentElement writes to m_pRoot, since that call
  // overwrites the pointer without releasing what it held.
  ReleaseRootElement();
  if (SUCCEEDED(hr)) {
    hr = m_pDoc->get_documentElement(&m_pRoot);
    if (SUCCEEDED(hr) && !m_pRoot) hr = S_FALSE;
  }
  if (hr != S_OK) {
    m_pDoc->Release();
    m_pDoc = nullptr;
    ReleaseRootElement();
    if (m_pNsMgr) {
      m_pNsMgr->Release();
      m_pNsMgr = nullptr;
    }
  }
  return hr;
}

HRESULT ZvXMLHandler::CloneDocument(IXMLDOMDocument2** ppCopy) {
  if (!ppCopy) return E_INVALIDARG;
  *ppCopy = nullptr;
  if (!m_pDoc) return E_FAIL;
  // A deep copy of the tree: the same document as saving it and loading the
  // text again would give, without the text in between.
  ComPtr<IXMLDOMNode> node;
  HRESULT hr = m_pDoc->cloneNode(VARIANT_TRUE, &node);
  if (FAILED(hr)) return hr;
  if (!node) return E_FAIL;
  ComPtr<IXMLDOMDocument2> copy;
  if (FAILED(hr = node->QueryInterface(IID_IXMLDOMDocument2, reinterpret_cast<void**>(&copy)))) return hr;
  // These three are put on the copy explicitly. If one fails, the ComPtr drops the copy and
  // *ppCopy stays null; only Detach at the end hands the reference to the caller.
  if (FAILED(hr = copy->put_async(VARIANT_FALSE))) return hr;
  if (FAILED(hr = copy->put_validateOnParse(VARIANT_FALSE))) return hr;
  if (FAILED(hr = copy->put_resolveExternals(VARIANT_FALSE))) return hr;
  *ppCopy = copy.Detach();
  return S_OK;
}

// Clearing the pointer makes a second call do nothing. AttachDocument relies on this, as its
// failure path calls here again after the root may already be gone.
void ZvXMLHandler::ReleaseRootElement() {
  if (m_pRoot) {
    m_pRoot->Release();
    m_pRoot = nullptr;
  }
}

// Returns a borrowed pointer without AddRef, so callers must not release it. It is null when no
// parent is given and no root is cached, which is why callers check the result.
IXMLDOMNode* ZvXMLHandler::ParentOrRoot(IXMLDOMNode* pParent) const {
  return pParent ? pParent : static_cast<IXMLDOMNode*>(m_pRoot);
}

HRESULT ZvXMLHandler::GetNamespacePrefix(const WCHAR* pszUri, BSTR* pPrefix) {
  return GetPrefixInScope(m_pRoot, pszUri, pPrefix);
}

HRESULT ZvXMLHandler::GetNamespacePrefixBstr(BSTR bstrUri, BSTR* pPrefix) {
  // Zero-filled because CopyBstr leaves the buffer untouched for a null BSTR, which is then looked
  // up as an empty URI.
  WCHAR uri[260] = {};
  CopyBstr(bstrUri, uri, 260);
  return GetPrefixInScope(m_pRoot, uri, pPrefix);
}

HRESULT ZvXMLHandler::DeclareNamespace(const WCHAR* pszUri, BSTR bstrPreferred) {
  WCHAR preferred[260] = {};
  CopyBstr(bstrPreferred, preferred, 260);
  BSTR chosen = nullptr;
  // A null bstrPreferred is passed on as null, not as the empty buffer. DeclarePrefix insists on
  // an output, so the chosen prefix is taken and freed here; SysFreeString accepts the null left
  // by a failure.
  HRESULT hr = DeclarePrefix(m_pRoot, pszUri, bstrPreferred ? preferred : nullptr, &chosen);
  SysFreeString(chosen);
  return hr;
}

// Finds a prefix bound to the URI at the node. S_FALSE means there is none, or no manager to ask.
// S_OK with an empty string is a valid answer, which MakeQName turns into a name without a prefix.
// The caller owns the returned BSTR.
HRESULT ZvXMLHandler::GetPrefixInScope(IXMLDOMNode* pNode, const WCHAR* pszUri, BSTR* pPrefix) {
  if (!pPrefix) return E_INVALIDARG;
  *pPrefix = nullptr;
  if (!pNode || !pszUri) return E_INVALIDARG;
  if (!m_pNsMgr) return S_FALSE;
  // The declarations around the node come first in the manager's answer:
  // when they bind the URI, they are read in place.
  std::u16string found;
  if (zv::xml::NodeScopePrefix(pNode, View(pszUri), &found) == 1) return NewBstr(found, pPrefix);
  HRESULT hr = m_pNsMgr->pushNodeContext(pNode, VARIANT_TRUE);
  if (FAILED(hr)) return hr;
  int cch = 0;
  // Asked twice: without a buffer the call only reports the length. SysAllocStringLen reserves one
  // unit more than asked for the terminator, so the second call may be told cch + 1. A prefix
  // "psf" gives cch 3 and a buffer of 4.
  hr = m_pNsMgr->getPrefix(pszUri, 0, nullptr, &cch);
  if (hr == S_OK) {
    BSTR b = SysAllocStringLen(nullptr, static_cast<UINT>(cch));
    if (!b) {
      hr = E_OUTOFMEMORY;
    } else {
      int cchBuf = cch + 1;
      hr = m_pNsMgr->getPrefix(pszUri, 0, b, &cchBuf);
      if (hr == S_OK)
        *pPrefix = b;
      else
        SysFreeString(b);
    }
  }
  // Balances the push above on success and failure alike. A return between the two would leave
  // this node's declarations in force for later lookups on other nodes.
  m_pNsMgr->popContext();
  if (hr == E_FAIL || hr == S_FALSE) return S_FALSE;
  return hr;
}

// Needs m_pNsMgr to be set; DeclarePrefix checks that before it calls. Only the length is asked
// for, since the question is whether a URI exists and not which one it is.
bool ZvXMLHandler::IsPrefixBound(IXMLDOMNode* pNode, const WCHAR* pszPrefix) {
  if (FAILED(m_pNsMgr->pushNodeContext(pNode, VARIANT_TRUE))) return false;
  int cch = 0;
  HRESULT hr = m_pNsMgr->getURI(pszPrefix, nullptr, nullptr, &cch);
  m_pNsMgr->popContext();
  return hr == S_OK;
}

// Binds a prefix to the URI and returns it in a BSTR the caller frees. The preferred prefix is
// taken when it is not empty and not yet bound at the node; otherwise one is generated. A prefix
// already bound to the same URI is not reused here, so callers that want reuse ask
// GetPrefixInScope first, as MakeQName does.
HRESULT ZvXMLHandler::DeclarePrefix(IXMLDOMNode* pNode, const WCHAR* pszUri, const WCHAR* pszPreferred,
                                    BSTR* pPrefix) {
  if (!pPrefix) return E_INVALIDARG;
  *pPrefix = nullptr;
  if (!pNode || !pszUri) return E_INVALIDARG;
  if (!m_pNsMgr) return S_FALSE;
  if (!m_pRoot || !m_pDoc) return E_FAIL;

  std::u16string chosen;
  if (pszPreferred && *pszPreferred && !IsPrefixBound(pNode, pszPreferred)) chosen = pszPreferred;
  // Tries "ns" plus four hex digits of the counter until a prefix is unbound at the node. Counter
  // 0x001A gives "ns001A": the shifts 12, 8, 4 and 0 pick the digits 0, 0, 1 and A. The counter
  // moves on even when a candidate is taken, so the loop ends with E_FAIL at 0xFFFF at the latest.
  while (chosen.empty()) {
    if (m_nPrefixCounter >= 0xFFFF) return E_FAIL;
    static const char16_t kHex[] = u"0123456789ABCDEF";
    std::u16string candidate = u"ns";
    for (int shift = 12; shift >= 0; shift -= 4) candidate += kHex[(m_nPrefixCounter >> shift) & 0xF];
    ++m_nPrefixCounter;
    if (!IsPrefixBound(pNode, candidate.c_str())) chosen = candidate;
  }

  // The declaration goes on the root element, not on pNode, so that elements elsewhere in the tree
  // can use it too. The manager is told only after the attribute is in the document, which keeps
  // it from knowing a prefix that the document lacks.
  std::u16string attr = u"xmlns:" + chosen;
  HRESULT hr = SetAttribute(m_pRoot, attr.c_str(), u"", pszUri);
  if (SUCCEEDED(hr)) hr = m_pNsMgr->declarePrefix(chosen.c_str(), pszUri);
  if (FAILED(hr)) return hr;
  return NewBstr(chosen, pPrefix);
}

// Builds "prefix:local" for a URI, declaring a prefix on the root when none is in scope. So a call
// that only seems to compute a name can change the document. With "ns0001" bound to the URI, the
// local name "Feature" gives "ns0001:Feature".
HRESULT ZvXMLHandler::MakeQName(IXMLDOMNode* pNode, const WCHAR* pszUri, const WCHAR* pszLocal, BSTR* pQName) {
  if (!pQName) return E_INVALIDARG;
  *pQName = nullptr;
  if (!pszUri || !pszLocal) return E_INVALIDARG;
  std::u16string_view local = View(pszLocal);
  if (local.size() >= kMaxNamePart) return E_INVALIDARG;
  IXMLDOMNode* pScope = ParentOrRoot(pNode);
  Bstr prefix;
  HRESULT hr = GetPrefixInScope(pScope, pszUri, prefix.Out());
  if (hr == S_FALSE) hr = DeclarePrefix(pScope, pszUri, nullptr, prefix.Out());
  // Without a manager DeclarePrefix answers S_FALSE. That is turned into E_FAIL here, because
  // callers test with FAILED and would otherwise go on with a null name.
  if (hr != S_OK) return FAILED(hr) ? hr : E_FAIL;
  if (prefix.Length() >= kMaxNamePart) return E_INVALIDARG;
  if (prefix.Length() == 0) return NewBstr(local, pQName);
  std::u16string q = prefix.Str();
  q += u':';
  q += local;
  return NewBstr(q, pQName);
}

// Gives the URI that the prefix of a qualified name stands for at the element. "psk:Letter" has
// its colon at index 3 and looks up "psk"; a name without a colon looks up the empty prefix, the
// default namespace. S_FALSE means that no URI was found, and *pUri is then null.
HRESULT ZvXMLHandler::ResolveQNamePrefix(IXMLDOMElement* pElement, const WCHAR* pszQName, BSTR* pUri) {
  if (!pUri) return E_INVALIDARG;
  *pUri = nullptr;
  if (!pElement || !pszQName) return E_INVALIDARG;
  if (!m_pNsMgr) return S_FALSE;
  std::u16string_view q = View(pszQName);
  size_t colon = q.find(u':');
  std::u16string prefix(colon == std::u16string_view::npos ? std::u16string_view() : q.substr(0, colon));
  // The element's own scope decides first, read in place when it binds the
  // prefix (a default namespace declared empty is no namespace).
  std::u16string found;
  if (zv::xml::NodeScopeUri(pElement, prefix, &found) == 1) return found.empty() ? S_FALSE : NewBstr(found, pUri);
  HRESULT hr = m_pNsMgr->pushNodeContext(pElement, VARIANT_TRUE);
  if (FAILED(hr)) return hr;
  int cch = 0;
  hr = m_pNsMgr->getURI(prefix.c_str(), nullptr, nullptr, &cch);
  if (hr == S_OK) {
    BSTR b = SysAllocStringLen(nullptr, static_cast<UINT>(cch));
    if (!b) {
      hr = E_OUTOFMEMORY;
    } else {
      int cchBuf = cch + 1;
      hr = m_pNsMgr->getURI(prefix.c_str(), nullptr, b, &cchBuf);
      if (hr == S_OK)
        *pUri = b;
      else
        SysFreeString(b);
    }
  }
  m_pNsMgr->popContext();
  if (hr == S_FALSE || hr == E_FAIL) return S_FALSE;
  return hr;
}

// Cuts at the first colon only, so "a:b:c" gives "b:c". A text without a colon is returned whole,
// and one ending in its only colon gives an empty string.
HRESULT ZvXMLHandler::GetLocalPart(const WCHAR* pszQName, BSTR* pLocal) {
  if (!pLocal) return E_INVALIDARG;
  *pLocal = nullptr;
  if (!pszQName) return E_INVALIDARG;
  std::u16string_view q = View(pszQName);
  size_t colon = q.find(u':');
  return NewBstr(colon == std::u16string_view::npos ? q : q.substr(colon + 1), pLocal);
}

// Creates an element and appends it as the last child. The parent is required here: null does not
// stand for the root as it does in RemoveChild. The name is made in the parent's scope before the
// node exists, so its prefix is one that holds at the place of insertion. The caller gets a
// reference of its own.
HRESULT ZvXMLHandler::AppendElement(IXMLDOMNode* pParent, const WCHAR* pszLocal, const WCHAR* pszUri,
                                    IXMLDOMElement** ppElement) {
  if (!ppElement) return E_INVALIDARG;
  *ppElement = nullptr;
  if (!pParent || !pszLocal || !pszUri || !m_pDoc) return E_INVALIDARG;
  Bstr qname;
  HRESULT hr = MakeQName(pParent, pszUri, pszLocal, qname.Out());
  if (FAILED(hr)) return hr;
  ComPtr<IXMLDOMNode> node;
  hr = CreateNode(m_pDoc, NODE_ELEMENT, qname.View(), View(pszUri), &node);
  if (FAILED(hr)) return hr;
  ComPtr<IXMLDOMNode> added;
  hr = pParent->appendChild(node.Get(), &added);
  if (FAILED(hr)) return hr;
  return node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(ppElement));
}

// Creates the attribute as a node instead of setting it by name, because only createNode lets the
// namespace URI be given. pszUri may be null and then counts as empty, while the value must not be
// null.
HRESULT ZvXMLHandler::SetAttribute(IXMLDOMElement* pElement, const WCHAR* pszName, const WCHAR* pszUri,
                                   const WCHAR* pszValue) {
  if (!pElement || !pszName || !pszValue || !m_pDoc) return E_INVALIDARG;
  ComPtr<IXMLDOMNode> node;
  HRESULT hr = CreateNode(m_pDoc, NODE_ATTRIBUTE, View(pszName), View(pszUri), &node);
  if (FAILED(hr)) return hr;
  zv::com::Variant value;
  value.vt = VT_BSTR;
  value.bstrVal = SysAllocString(pszValue);
  if (!value.bstrVal) return E_OUTOFMEMORY;
  if (FAILED(hr = node->put_nodeValue(value))) return hr;
  ComPtr<IXMLDOMAttribute> attr;
  hr = node->QueryInterface(IID_IXMLDOMAttribute, reinterpret_cast<void**>(&attr));
  if (FAILED(hr)) return hr;
  // An attribute of the same name is replaced, and setAttributeNode hands the old one back; the
  // ComPtr releases it.
  ComPtr<IXMLDOMAttribute> replaced;
  return pElement->setAttributeNode(attr.Get(), &replaced);
}

// Sets a plain value, or a qualified name when a value URI is given. In that case pszValue is the
// local part, and the prefix is found or declared in the element's scope, so the stored text can
// be resolved from that element. A null element means the root.
HRESULT ZvXMLHandler::SetAttributeValue(IXMLDOMElement* pElement, const WCHAR* pszAttrUri, const WCHAR* pszAttrName,
                                        const WCHAR* pszValueUri, const WCHAR* pszValue) {
  if (!pElement) pElement = m_pRoot;
  if (!pElement || !pszAttrName || !pszValue) return E_INVALIDARG;
  if (pszValueUri && *pszValueUri) {
    Bstr qname;
    HRESULT hr = MakeQName(pElement, pszValueUri, pszValue, qname.Out());
    if (FAILED(hr)) return hr;
    return SetAttribute(pElement, pszAttrName, pszAttrUri, qname);
  }
  return SetAttribute(pElement, pszAttrName, pszAttrUri, pszValue);
}

namespace {
// The text without the code units an XML document cannot hold (control
// characters other than tab, line feed and carriage return, U+FFFE, U+FFFF
// and unpaired surrogates): a stored name or job name holding one would
// otherwise make the whole document unreadable.
std::u16string XmlCharactersOnly(const WCHAR* psz) {
  // Most texts hold nothing to leave out: they are taken whole.
  const WCHAR* p = psz;
  while (*p >= 0x20 && *p < 0xD800) ++p;
  if (!*p) return std::u16string(psz, static_cast<size_t>(p - psz));
  // The scan above also stops at units that are allowed, such as U+E000, so the rest is judged one
  // by one. What it already passed is copied unchanged.
  std::u16string out(psz, static_cast<size_t>(p - psz));
  for (; *p; ++p) {
    const char16_t c = *p;
    if (c >= 0xD800 && c <= 0xDBFF) {
      // Reading p[1] stays inside the text: at worst it is the terminator, which is no low
      // surrogate. A full pair is copied here and the pointer moved over its second half, so the
      // test below sees only unpaired low surrogates. "a", 0xD83D, "b" gives "ab".
      if (p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
        out += c;
        out += *++p;
      }
      continue;
    }
    if ((c < 0x20 && c != 0x9 && c != 0xA && c != 0xD) || (c >= 0xDC00 && c <= 0xDFFF) || c == 0xFFFE ||
        c == 0xFFFF)
      continue;
    out += c;
  }
  return out;
}
}  // namespace

// Adds a new text node after the existing children, so repeated calls add to the element's text
// and do not replace it.
HRESULT ZvXMLHandler::AppendText(IXMLDOMElement* pElement, const WCHAR* pszText) {
  if (!pElement || !pszText || !m_pDoc) return E_INVALIDARG;
  ComPtr<IXMLDOMNode> node;
  HRESULT hr = CreateNode(m_pDoc, NODE_TEXT, u"", u"", &node);
  if (FAILED(hr)) return hr;
  ComPtr<IXMLDOMNode> added;
  if (FAILED(hr = pElement->appendChild(node.Get(), &added))) return hr;
  zv::com::Variant value;
  value.vt = VT_BSTR;
  value.bstrVal = SysAllocString(XmlCharactersOnly(pszText).c_str());
  if (!value.bstrVal) return E_OUTOFMEMORY;
  return node->put_nodeValue(value);
}

// A null element gives S_FALSE as nothing to remove; it does not fall back to the root as in
// SetAttributeValue.
HRESULT ZvXMLHandler::RemoveAttribute(IXMLDOMElement* pElement, const WCHAR* pszName) {
  if (!pElement) return S_FALSE;
  if (!pszName) return E_INVALIDARG;
  Bstr name(pszName);
  if (!name.Get()) return E_OUTOFMEMORY;
  return pElement->removeAttribute(name);
}

HRESULT ZvXMLHandler::RemoveChild(IXMLDOMNode* pParent, IXMLDOMNode* pChild) {
  if (!pChild) return E_INVALIDARG;
  IXMLDOMNode* parent = ParentOrRoot(pParent);
  if (!parent) return E_INVALIDARG;
  ComPtr<IXMLDOMNode> removed;
  return parent->removeChild(pChild, &removed);
}

// Returns the children with their count, text and comment nodes included. The list goes to the
// caller only once its length is known, so a failure leaves *ppList null.
HRESULT ZvXMLHandler::GetChildNodes(IXMLDOMNode* pParent, IXMLDOMNodeList** ppList, LONG* pCount) {
  if (!ppList || !pCount) return E_INVALIDARG;
  *ppList = nullptr;
  *pCount = 0;
  IXMLDOMNode* parent = ParentOrRoot(pParent);
  if (!parent) return E_INVALIDARG;
  ComPtr<IXMLDOMNodeList> list;
  HRESULT hr = parent->get_childNodes(&list);
  if (FAILED(hr)) return hr;
  if (!list) return S_FALSE;
  if (FAILED(hr = list->get_length(pCount))) return hr;
  *ppList = list.Detach();
  return S_OK;
}

// Fetches one entry of a list from GetChildNodes, with the count it gave. A node that is not an
// element still comes back in *ppNode, with S_FALSE and a null *ppElement, so a caller walking the
// list can look at it. Each pointer that is set carries its own reference.
HRESULT ZvXMLHandler::GetListElement(IXMLDOMNodeList* pList, IXMLDOMElement** ppElement, IXMLDOMNode** ppNode,
                                     LONG count, LONG index) {
  if (ppElement) *ppElement = nullptr;
  if (ppNode) *ppNode = nullptr;
  if (!pList || count <= 0 || !ppElement || !ppNode) return E_INVALIDARG;
  if (index < 0 || index >= count) return S_FALSE;
  ComPtr<IXMLDOMNode> node;
  HRESULT hr = pList->get_item(index, &node);
  if (FAILED(hr)) return hr;
  if (!node) return S_FALSE;
  DOMNodeType type = NODE_INVALID;
  if (FAILED(hr = node->get_nodeType(&type))) return hr;
  if (type == NODE_ELEMENT) {
    hr = node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(ppElement));
    if (FAILED(hr)) return hr;
  }
  *ppNode = node.Detach();
  return *ppElement ? S_OK : S_FALSE;
}

// Finds the index-th child element with this name, counting only matches from zero. With the
// children A, text, B, A, index 1 gives the last one: seen is 0 at the first A and 1 at the
// second.
HRESULT ZvXMLHandler::GetChildElement(IXMLDOMNode* pParent, const WCHAR* pszUri, const WCHAR* pszLocal,
                                      IXMLDOMElement** ppElement, LONG index) {
  if (!ppElement) return E_INVALIDARG;
  *ppElement = nullptr;
  if (!pParent || !pszUri || !pszLocal) return E_INVALIDARG;
  ComPtr<IXMLDOMNodeList> list;
  LONG count = 0;
  HRESULT hr = GetChildNodes(pParent, &list, &count);
  if (FAILED(hr)) return hr;
  // No child can match such an index, yet the result is S_OK with a null element, whereas too few
  // matches end in S_FALSE. Callers must test the pointer and not only the result.
  if (index < 0 || index >= count) return S_OK;
  LONG seen = 0;
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IXMLDOMNode> node;
    if (FAILED(hr = list->get_item(i, &node))) return hr;
    if (!node) break;
    DOMNodeType type = NODE_INVALID;
    if (FAILED(hr = node->get_nodeType(&type))) return hr;
    if (type != NODE_ELEMENT) continue;
    // The local name first: most children differ in it, and their
    // namespace is not read. The platform DOM compares it in place; another
    // DOM is asked for it.
    Bstr uri, local;
    int same = zv::xml::ElementLocalNameIs(node.Get(), View(pszLocal));
    if (same < 0) {
      if (FAILED(hr = node->get_baseName(local.Out()))) return hr;
      same = local.View() == View(pszLocal) ? 1 : 0;
    }
    if (same != 1) continue;
    if (FAILED(hr = node->get_namespaceURI(uri.Out()))) return hr;
    if (uri.View() != View(pszUri)) continue;
    if (seen++ == index) return node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(ppElement));
  }
  return S_FALSE;
}

// Copies at most cchBuffer - 1 units, stops at an embedded zero and terminates the buffer. 300
// units into a buffer of 260 leave 259 and the zero at index 259. A null BSTR changes nothing, so
// callers fill the buffer beforehand.
void ZvXMLHandler::CopyBstr(BSTR bstr, WCHAR* pBuffer, size_t cchBuffer) {
  if (!bstr || !pBuffer || cchBuffer == 0) return;
  const std::u16string_view text = View(bstr);
  pBuffer[CopyUnitsBeforeZero(text.data(), text.size() < cchBuffer - 1 ? text.size() : cchBuffer - 1, pBuffer)] = 0;
}

// Reads an attribute holding a qualified name, "name" by default, and splits it into URI and local
// part. S_FALSE means that the attribute is missing or its prefix is bound to nothing. On the path
// through ResolveQNamePrefix both outputs are handed over together at the end, so a failure never
// leaves one of them set.
HRESULT ZvXMLHandler::GetNameAttribute(IXMLDOMElement* pElement, BSTR* pUri, BSTR* pLocal, const WCHAR* pszAttr) {
  if (pUri) *pUri = nullptr;
  if (pLocal) *pLocal = nullptr;
  if (!pElement || !pUri || !pLocal) return E_INVALIDARG;
  // The platform DOM answers in place when the element's own scope binds
  // the name's prefix; the namespace manager decides the rest.
  if (m_pNsMgr) {
    const int inPlace = zv::xml::ElementQNameAttribute(pElement, pszAttr ? View(pszAttr) : u"name", pUri, pLocal);
    if (inPlace == 1) return S_OK;
    if (inPlace == 0) return S_FALSE;
    // Values below -1 are failed HRESULTs carried in the int, since failure codes are negative.
    // Exactly -1 settles nothing and falls through to the general path.
    if (inPlace < -1) return static_cast<HRESULT>(inPlace);
  }
  Bstr attrName(pszAttr ? pszAttr : u"name");
  if (!attrName.Get()) return E_OUTOFMEMORY;
  zv::com::Variant value;
  HRESULT hr = pElement->getAttribute(attrName, &value);
  if (FAILED(hr)) return hr;
  if (hr != S_OK || value.vt != VT_BSTR || !value.bstrVal) return S_FALSE;
  std::u16string text(View(value.bstrVal));
  Bstr uri, local;
  hr = ResolveQNamePrefix(pElement, text.c_str(), uri.Out());
  // Only a name without a colon may be in no namespace. An unbound prefix, as in "x:Foo", keeps
  // S_FALSE and is reported as not found.
  if (hr == S_FALSE && text.find(u':') == std::u16string::npos) {
    // No prefix and no default namespace: the name is in no namespace.
    uri = Bstr(u"");
    if (!uri.Get()) return E_OUTOFMEMORY;
    hr = S_OK;
  }
  if (hr != S_OK) return hr;
  if (FAILED(hr = GetLocalPart(text.c_str(), local.Out()))) return hr;
  *pUri = uri.Detach();
  *pLocal = local.Detach();
  return S_OK;
}

// Compares text only and ignores the prefix, so true is not yet a match: FindNamedElement confirms
// it with the namespace. Any failure to read the attribute counts as no match.
bool ZvXMLHandler::NameLocalPartIs(IXMLDOMElement* pElement, std::u16string_view local) {
  Bstr name(u"name");
  zv::com::Variant value;
  if (!name.Get() || pElement->getAttribute(name, &value) != S_OK || value.vt != VT_BSTR || !value.bstrVal)
    return false;
  std::u16string_view text = View(value.bstrVal);
  const size_t colon = text.find(u':');
  if (colon != std::u16string_view::npos) text = text.substr(colon + 1);
  return text == local;
}

// Finds the first child element with the given element name whose "name" attribute is the
// qualified name given by pszNameUri and pszNameLocal. Prefixes are resolved, so documents that
// use different prefixes for one URI match alike. S_FALSE means no such child; a null parent means
// the root.
HRESULT ZvXMLHandler::FindNamedElement(IXMLDOMNode* pParent, const WCHAR* pszUri, const WCHAR* pszLocal,
                                       const WCHAR* pszNameUri, const WCHAR* pszNameLocal,
                                       IXMLDOMElement** ppElement) {
  if (!ppElement) return E_INVALIDARG;
  *ppElement = nullptr;
  if (!pszUri || !pszLocal || !pszNameUri || !pszNameLocal) return E_INVALIDARG;
  IXMLDOMNode* parent = ParentOrRoot(pParent);
  if (!parent) return E_INVALIDARG;
  // The platform DOM offers the children whose element name and name's
  // local part match without an object for each child passed; only their
  // names' prefixes are resolved here.
  // Whether an element's name is the one looked for: compared in place
  // where the platform DOM answers as GetNameAttribute would, else read.
  auto nameIs = [&](IXMLDOMElement* pElement) {
    if (m_pNsMgr) {
      const int same = zv::xml::ElementQNameAttributeIs(pElement, u"name", View(pszNameUri), View(pszNameLocal));
      if (same >= 0) return same == 1;
    }
    Bstr nameUri, nameLocal;
    return GetNameAttribute(pElement, nameUri.Out(), nameLocal.Out()) == S_OK &&
           zv::SameUnits(nameUri.View(), View(pszNameUri)) && zv::SameUnits(nameLocal.View(), View(pszNameLocal));
  };
  ComPtr<IXMLDOMElement> candidate;
  HRESULT hr = zv::xml::FindChildElementByNameLocal(parent, nullptr, View(pszUri), View(pszLocal),
                                                    View(pszNameLocal), &candidate);
  // E_NOINTERFACE from the first search means that this DOM has no such shortcut, and the sibling
  // walk below takes over. Any other result is final, so the children are not searched twice.
  if (hr != E_NOINTERFACE) {
    while (hr == S_OK && candidate) {
      if (nameIs(candidate.Get())) {
        *ppElement = candidate.Detach();
        return S_OK;
      }
      ComPtr<IXMLDOMElement> next;
      // Passing the rejected candidate makes the search go on after it. It has to stay referenced
      // until the call is done, so the result goes into next first and is moved afterwards.
      hr = zv::xml::FindChildElementByNameLocal(parent, candidate.Get(), View(pszUri), View(pszLocal),
                                                View(pszNameLocal), &next);
      candidate = std::move(next);
    }
    return FAILED(hr) ? hr : S_FALSE;
  }
  ComPtr<IXMLDOMNode> node;
  hr = parent->get_firstChild(&node);
  if (FAILED(hr)) return hr;
  while (node) {
    DOMNodeType type = NODE_INVALID;
    if (FAILED(hr = node->get_nodeType(&type))) return hr;
    if (type == NODE_ELEMENT) {
      Bstr uri, local;
      // The local name first: the namespace is read only for a match. The
      // platform DOM compares it in place; another DOM is asked for it.
      int same = zv::xml::ElementLocalNameIs(node.Get(), View(pszLocal));
      if (same < 0) {
        if (FAILED(hr = node->get_baseName(local.Out()))) return hr;
        same = zv::SameUnits(local.View(), View(pszLocal)) ? 1 : 0;
      }
      // For a child with another local name the URI is not read and stays empty; the same == 1 in
      // the next test keeps that from passing for an empty pszUri.
      if (same == 1 && FAILED(hr = node->get_namespaceURI(uri.Out()))) return hr;
      if (same == 1 && zv::SameUnits(uri.View(), View(pszUri))) {
        ComPtr<IXMLDOMElement> element;
        if (FAILED(hr = node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&element)))) return hr;
        // The name's local part is compared first: resolving its prefix is
        // the costly part, and most siblings differ in the local part.
        if (NameLocalPartIs(element.Get(), View(pszNameLocal)) && nameIs(element.Get())) {
          *ppElement = element.Detach();
          return S_OK;
        }
      }
    }
    ComPtr<IXMLDOMNode> next;
    if (FAILED(hr = node->get_nextSibling(&next))) return hr;
    node = std::move(next);
  }
  return S_FALSE;
}

// Finds a resource by number and type and returns a pointer into the loaded module. Nothing is
// copied, so the caller must not free it and may use it only while the module stays loaded. An
// empty resource counts as not found, and both outputs are then zero.
bool ZvXMLHandler::LoadResourceData(HMODULE hModule, WORD wId, LPCWSTR pszType, const void** ppData, DWORD* pcbData) {
  if (ppData) *ppData = nullptr;
  if (pcbData) *pcbData = 0;
  if (!hModule || !pszType || !ppData || !pcbData) return false;
  HRSRC hRes = FindResourceW(hModule, MAKEINTRESOURCEW(wId), pszType);
  if (!hRes) return false;
  HGLOBAL hData = LoadResource(hModule, hRes);
  if (!hData) return false;
  const void* pData = LockResource(hData);
  DWORD cb = SizeofResource(hModule, hRes);
  if (!pData || cb == 0) return false;
  *ppData = pData;
  *pcbData = cb;
  return true;
}
