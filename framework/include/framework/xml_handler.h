// XML document helper over the platform's MSXML-style DOM: one attached
// document with its cached root element and a namespace manager; finds and
// allocates namespace prefixes ("ns%.4X"), builds qualified names, creates
// elements, attributes and text nodes, finds child elements and copies the
// document.
//
// Results: 0 done or found, 1 (S_FALSE) not found or nothing to do,
// E_INVALIDARG for a missing argument, E_OUTOFMEMORY for a failed string,
// otherwise the failing DOM call's code. BSTRs handed out belong to the
// caller; elements handed out carry one reference for the caller.
//
// Attaching takes one reference on the document that the helper never gives
// back: whoever attached releases the document once more after use.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/com.h"
#include "platform/oleauto.h"
#include "platform/types.h"
#include "platform/xml.h"

class ZvXMLHandler {
 public:
  // Deepest element nesting any walk of a document goes into.
  static constexpr int kMaxDepth = 32;
  // Longest local name or prefix a qualified name may have (exclusive).
  static constexpr size_t kMaxNamePart = 10000;

  ZvXMLHandler() = default;
  ZvXMLHandler(const ZvXMLHandler&) = delete;
  ZvXMLHandler& operator=(const ZvXMLHandler&) = delete;
  virtual ~ZvXMLHandler();

  // Binds the helper to the document (takes one reference, caches the root
  // element); 1 when the document has no root element.
  HRESULT AttachDocument(IXMLDOMDocument2* pDoc);
  // The same operation under the name the GUI description loader uses.
  HRESULT SetDocument(IXMLDOMDocument2* pDoc) { return AttachDocument(pDoc); }
  // An independent DOMDocument60 copy of the attached document.
  HRESULT CloneDocument(IXMLDOMDocument2** ppCopy);
  void ReleaseRootElement();

  // The attached document, borrowed (no reference added), or null.
  IXMLDOMDocument2* GetDocument() const { return m_pDoc; }
  IXMLDOMDocument2* Document() const { return m_pDoc; }
  IXMLDOMElement* RootElement() const { return m_pRoot; }

  HRESULT GetNamespacePrefix(const WCHAR* pszUri, BSTR* pPrefix);
  HRESULT GetNamespacePrefixBstr(BSTR bstrUri, BSTR* pPrefix);
  HRESULT DeclareNamespace(const WCHAR* pszUri, BSTR bstrPreferred);
  HRESULT GetPrefixInScope(IXMLDOMNode* pNode, const WCHAR* pszUri, BSTR* pPrefix);
  HRESULT DeclarePrefix(IXMLDOMNode* pNode, const WCHAR* pszUri, const WCHAR* pszPreferred, BSTR* pPrefix);
  HRESULT MakeQName(IXMLDOMNode* pNode, const WCHAR* pszUri, const WCHAR* pszLocal, BSTR* pQName);
  HRESULT ResolveQNamePrefix(IXMLDOMElement* pElement, const WCHAR* pszQName, BSTR* pUri);
  static HRESULT GetLocalPart(const WCHAR* pszQName, BSTR* pLocal);

  HRESULT AppendElement(IXMLDOMNode* pParent, const WCHAR* pszLocal, const WCHAR* pszUri, IXMLDOMElement** ppElement);
  HRESULT SetAttribute(IXMLDOMElement* pElement, const WCHAR* pszName, const WCHAR* pszUri, const WCHAR* pszValue);
  HRESULT SetAttributeValue(IXMLDOMElement* pElement, const WCHAR* pszAttrUri, const WCHAR* pszAttrName,
                            const WCHAR* pszValueUri, const WCHAR* pszValue);
  HRESULT AppendText(IXMLDOMElement* pElement, const WCHAR* pszText);
  HRESULT RemoveAttribute(IXMLDOMElement* pElement, const WCHAR* pszName);
  HRESULT RemoveChild(IXMLDOMNode* pParent, IXMLDOMNode* pChild);

  HRESULT GetChildNodes(IXMLDOMNode* pParent, IXMLDOMNodeList** ppList, LONG* pCount);
  HRESULT GetListElement(IXMLDOMNodeList* pList, IXMLDOMElement** ppElement, IXMLDOMNode** ppNode, LONG count,
                         LONG index);
  // The index-th child element (zero-based) with that namespace and local
  // name; 0 and no element when the index is not below the number of child
  // nodes.
  HRESULT GetChildElement(IXMLDOMNode* pParent, const WCHAR* pszUri, const WCHAR* pszLocal,
                          IXMLDOMElement** ppElement, LONG index);

  // Copies the text, cut to cchBuffer - 1 characters and terminated.
  static void CopyBstr(BSTR bstr, WCHAR* pBuffer, size_t cchBuffer);

  // Finds, loads and locks the resource of that type and id in the module;
  // its data and size in bytes. False (outs null and 0) when any step fails
  // or the resource is empty.
  static bool LoadResourceData(HMODULE hModule, WORD wId, LPCWSTR pszType, const void** ppData, DWORD* pcbData);

  // The element's attribute (default "name") read as a QName: the namespace
  // bound to its prefix in the element's scope and its local part. A name
  // without a prefix and no default namespace in scope is in no namespace
  // (an empty URI); 1 (both outs null) when the attribute is absent or its
  // non-empty prefix is not declared.
  HRESULT GetNameAttribute(IXMLDOMElement* pElement, BSTR* pUri, BSTR* pLocal, const WCHAR* pszAttr = nullptr);
  // The first child element of the parent (null: the root) with that
  // namespace and local name whose name attribute resolves to the given
  // namespace and local part; 0 found, 1 none.
  HRESULT FindNamedElement(IXMLDOMNode* pParent, const WCHAR* pszUri, const WCHAR* pszLocal,
                           const WCHAR* pszNameUri, const WCHAR* pszNameLocal, IXMLDOMElement** ppElement);

 protected:
  // Does the element's name attribute end in that local part (the text
  // after its first colon, or all of it)? No prefix is resolved.
  static bool NameLocalPartIs(IXMLDOMElement* pElement, std::u16string_view local);
  // Is the prefix bound in the node's scope (or in the manager)?
  bool IsPrefixBound(IXMLDOMNode* pNode, const WCHAR* pszPrefix);
  IXMLDOMNode* ParentOrRoot(IXMLDOMNode* pParent) const;

  IXMLDOMDocument2* m_pDoc = nullptr;
  IXMLDOMElement* m_pRoot = nullptr;
  IMXNamespaceManager* m_pNsMgr = nullptr;
  ULONG m_nPrefixCounter = 0;
};
