// XML document object model with the MSXML programming model: COM objects
// created through CoCreateInstance, BSTR strings, HRESULT results.
//
// Document classes: CLSID_DOMDocument60 ("Msxml2.DOMDocument.6.0"),
// CLSID_DOMDocument30 ("Msxml2.DOMDocument.3.0") and the version-independent
// CLSID_DOMDocument ("Msxml2.DOMDocument", "Microsoft.XMLDOM"); the namespace
// manager CLSID_MXNamespaceManager60 ("Msxml2.MXNamespaceManager.6.0").
//
// Behaviour shared by every document:
// - loading is synchronous; a file that is missing or does not parse makes
//   load answer S_FALSE with VARIANT_FALSE and leaves an empty document, and
//   the parse error tells why (non-zero errorCode, reason, line, column);
// - whitespace-only text between elements is dropped while loading unless
//   preserveWhiteSpace is true (or xml:space="preserve" is in scope);
// - the text property of elements and documents is trimmed at both ends
//   unless preserveWhiteSpace is true;
// - no external entity or DTD is ever fetched; the 6.0 document refuses
//   documents with a DTD unless its "ProhibitDTD" property is false; entity
//   references of a DTD stay opaque nodes without text;
// - selectNodes/selectSingleNode take XPath 1.0, with the prefixes declared
//   through the "SelectionNamespaces" property;
// - namespace declarations read as attributes (xmlns, xmlns:p), and setting
//   such an attribute declares the namespace;
// - nodes belong to the document that created them: moving a node into
//   another document is refused (E_INVALIDARG).
#pragma once

#include <string_view>
#include "platform/com.h"
#include "platform/oleauto.h"

enum DOMNodeType {
  NODE_INVALID = 0,
  NODE_ELEMENT = 1,
  NODE_ATTRIBUTE = 2,
  NODE_TEXT = 3,
  NODE_CDATA_SECTION = 4,
  NODE_ENTITY_REFERENCE = 5,
  NODE_ENTITY = 6,
  NODE_PROCESSING_INSTRUCTION = 7,
  NODE_COMMENT = 8,
  NODE_DOCUMENT = 9,
  NODE_DOCUMENT_TYPE = 10,
  NODE_DOCUMENT_FRAGMENT = 11,
  NODE_NOTATION = 12,
};

// Classes and interfaces.
inline constexpr CLSID CLSID_DOMDocument60 = {0x88D96A05, 0xF192, 0x11D4, {0xA6, 0x5F, 0x00, 0x40, 0x96, 0x32, 0x51, 0xE5}};
inline constexpr CLSID CLSID_DOMDocument30 = {0xF5078F32, 0xC551, 0x11D3, {0x89, 0xB9, 0x00, 0x00, 0xF8, 0x1F, 0xE2, 0x21}};
inline constexpr CLSID CLSID_DOMDocument = {0xF6D90F11, 0x9C73, 0x11D3, {0xB3, 0x2E, 0x00, 0xC0, 0x4F, 0x99, 0x0B, 0xB4}};
inline constexpr CLSID CLSID_MXNamespaceManager60 = {0x88D96A11, 0xF192, 0x11D4, {0xA6, 0x5F, 0x00, 0x40, 0x96, 0x32, 0x51, 0xE5}};

inline constexpr IID IID_IXMLDOMNode = {0xC6C05D30, 0xAAF8, 0x4005, {0x96, 0x21, 0xE1, 0x62, 0xA0, 0x1E, 0xDB, 0x14}};
inline constexpr IID IID_IXMLDOMElement = {0xB675974C, 0x64B9, 0x49C6, {0xB3, 0x90, 0xB9, 0xB5, 0xF9, 0x6F, 0x3B, 0xA4}};
inline constexpr IID IID_IXMLDOMAttribute = {0x8F37606B, 0xFCF0, 0x45EF, {0xA2, 0x7D, 0x6F, 0x1E, 0x27, 0x03, 0x56, 0xEE}};
inline constexpr IID IID_IXMLDOMCharacterData = {0xEE95F337, 0x0EE0, 0x491A, {0x9E, 0x04, 0xA9, 0xCE, 0x36, 0x18, 0x99, 0xCF}};
inline constexpr IID IID_IXMLDOMText = {0xF3BB8B83, 0x16D6, 0x4139, {0x90, 0xAE, 0xB8, 0x41, 0x16, 0xB7, 0x1C, 0x5B}};
inline constexpr IID IID_IXMLDOMCDATASection = {0x6562C444, 0xABE1, 0x482C, {0xAA, 0xDA, 0x58, 0xCA, 0x13, 0x8F, 0x27, 0xB4}};
inline constexpr IID IID_IXMLDOMComment = {0x02AA403D, 0x6D09, 0x4483, {0x88, 0x40, 0xE0, 0xC2, 0xA5, 0x5D, 0xE4, 0x9B}};
inline constexpr IID IID_IXMLDOMProcessingInstruction = {0x50C20DF8, 0xCF30, 0x4153, {0xB2, 0x0B, 0x9D, 0x13, 0xD7, 0x6A, 0x22, 0x42}};
inline constexpr IID IID_IXMLDOMNodeList = {0xBCF6C064, 0xF617, 0x4456, {0x87, 0xF7, 0x9C, 0xB6, 0x59, 0x8D, 0x9A, 0xAF}};
inline constexpr IID IID_IXMLDOMNamedNodeMap = {0x3B62B178, 0xDB20, 0x4F96, {0xA1, 0x4C, 0x00, 0xC7, 0x8D, 0x65, 0x8F, 0xCB}};
inline constexpr IID IID_IXMLDOMParseError = {0x04C7688E, 0xCE95, 0x438A, {0xAD, 0x8B, 0xA3, 0xA3, 0x2F, 0x93, 0x8D, 0xD3}};
inline constexpr IID IID_IXMLDOMDocument = {0xBC6E1418, 0x2DC5, 0x4C11, {0xBC, 0x4A, 0xBF, 0xFC, 0x25, 0xBC, 0x4B, 0xD6}};
inline constexpr IID IID_IXMLDOMDocument2 = {0x471ABD54, 0x65B0, 0x4D1C, {0x9A, 0x26, 0xD1, 0xAF, 0xE7, 0x70, 0x26, 0xDA}};
inline constexpr IID IID_IMXNamespaceManager = {0x91DC184D, 0x0F2C, 0x49C4, {0xA7, 0xCB, 0x42, 0x26, 0x22, 0xE3, 0xEB, 0x7F}};

struct IXMLDOMNode;
struct IXMLDOMElement;
struct IXMLDOMAttribute;
struct IXMLDOMText;
struct IXMLDOMComment;
struct IXMLDOMCDATASection;
struct IXMLDOMProcessingInstruction;
struct IXMLDOMNodeList;
struct IXMLDOMNamedNodeMap;
struct IXMLDOMParseError;
struct IXMLDOMDocument;
// Not provided: the slots that take them answer E_NOTIMPL.
struct IXMLDOMDocumentType;
struct IXMLDOMImplementation;
struct IXMLDOMDocumentFragment;
struct IXMLDOMEntityReference;
struct IXMLDOMSchemaCollection;

// Unless noted: S_OK; S_FALSE with a NULL out-pointer when there is nothing
// to give (no child, no sibling, no match, a null value); E_INVALIDARG for
// missing out-pointers and bad arguments; E_FAIL for operations the node
// does not allow.
struct IXMLDOMNode : IDispatch {
  virtual HRESULT get_nodeName(BSTR* name) = 0;
  // VT_BSTR for attributes, text, CDATA, comments and processing
  // instructions; VT_NULL (S_FALSE) for the other nodes.
  virtual HRESULT get_nodeValue(VARIANT* value) = 0;
  virtual HRESULT put_nodeValue(VARIANT value) = 0;
  virtual HRESULT get_nodeType(DOMNodeType* type) = 0;
  virtual HRESULT get_parentNode(IXMLDOMNode** parent) = 0;
  virtual HRESULT get_childNodes(IXMLDOMNodeList** childList) = 0;
  virtual HRESULT get_firstChild(IXMLDOMNode** firstChild) = 0;
  virtual HRESULT get_lastChild(IXMLDOMNode** lastChild) = 0;
  virtual HRESULT get_previousSibling(IXMLDOMNode** previousSibling) = 0;
  virtual HRESULT get_nextSibling(IXMLDOMNode** nextSibling) = 0;
  virtual HRESULT get_attributes(IXMLDOMNamedNodeMap** attributeMap) = 0;
  // refChild: VT_UNKNOWN/VT_DISPATCH node, or VT_EMPTY/VT_NULL to append.
  virtual HRESULT insertBefore(IXMLDOMNode* newChild, VARIANT refChild, IXMLDOMNode** outNewChild) = 0;
  virtual HRESULT replaceChild(IXMLDOMNode* newChild, IXMLDOMNode* oldChild, IXMLDOMNode** outOldChild) = 0;
  virtual HRESULT removeChild(IXMLDOMNode* childNode, IXMLDOMNode** oldChild) = 0;
  virtual HRESULT appendChild(IXMLDOMNode* newChild, IXMLDOMNode** outNewChild) = 0;
  virtual HRESULT hasChildNodes(VARIANT_BOOL* hasChild) = 0;
  virtual HRESULT get_ownerDocument(IXMLDOMDocument** DOMDocument) = 0;
  virtual HRESULT cloneNode(VARIANT_BOOL deep, IXMLDOMNode** cloneRoot) = 0;
  virtual HRESULT get_nodeTypeString(BSTR* nodeType) = 0;
  virtual HRESULT get_text(BSTR* text) = 0;
  virtual HRESULT put_text(BSTR text) = 0;
  virtual HRESULT get_specified(VARIANT_BOOL* isSpecified) = 0;
  virtual HRESULT get_definition(IXMLDOMNode** definitionNode) = 0;
  virtual HRESULT get_nodeTypedValue(VARIANT* typedValue) = 0;
  virtual HRESULT put_nodeTypedValue(VARIANT typedValue) = 0;
  virtual HRESULT get_dataType(VARIANT* dataTypeName) = 0;
  virtual HRESULT put_dataType(BSTR dataTypeName) = 0;
  virtual HRESULT get_xml(BSTR* xmlString) = 0;
  virtual HRESULT transformNode(IXMLDOMNode* stylesheet, BSTR* xmlString) = 0;
  virtual HRESULT selectNodes(BSTR queryString, IXMLDOMNodeList** resultList) = 0;
  virtual HRESULT selectSingleNode(BSTR queryString, IXMLDOMNode** resultNode) = 0;
  virtual HRESULT get_parsed(VARIANT_BOOL* isParsed) = 0;
  virtual HRESULT get_namespaceURI(BSTR* namespaceURI) = 0;
  virtual HRESULT get_prefix(BSTR* prefixString) = 0;
  virtual HRESULT get_baseName(BSTR* nameString) = 0;
  virtual HRESULT transformNodeToObject(IXMLDOMNode* stylesheet, VARIANT outputObject) = 0;

 protected:
  ~IXMLDOMNode() = default;
};

struct IXMLDOMElement : IXMLDOMNode {
  virtual HRESULT get_tagName(BSTR* tagName) = 0;
  // VT_BSTR and S_OK, or VT_NULL and S_FALSE when there is no such attribute.
  virtual HRESULT getAttribute(BSTR name, VARIANT* value) = 0;
  virtual HRESULT setAttribute(BSTR name, VARIANT value) = 0;
  virtual HRESULT removeAttribute(BSTR name) = 0;
  virtual HRESULT getAttributeNode(BSTR name, IXMLDOMAttribute** attributeNode) = 0;
  // Replaces an attribute of the same name (handed out in *attributeNode).
  virtual HRESULT setAttributeNode(IXMLDOMAttribute* DOMAttribute, IXMLDOMAttribute** attributeNode) = 0;
  virtual HRESULT removeAttributeNode(IXMLDOMAttribute* DOMAttribute, IXMLDOMAttribute** attributeNode) = 0;
  // Descendant elements by node name ("*" for all), in document order.
  virtual HRESULT getElementsByTagName(BSTR tagName, IXMLDOMNodeList** resultList) = 0;
  virtual HRESULT normalize() = 0;

 protected:
  ~IXMLDOMElement() = default;
};

struct IXMLDOMAttribute : IXMLDOMNode {
  virtual HRESULT get_name(BSTR* attributeName) = 0;
  virtual HRESULT get_value(VARIANT* attributeValue) = 0;
  virtual HRESULT put_value(VARIANT attributeValue) = 0;

 protected:
  ~IXMLDOMAttribute() = default;
};

struct IXMLDOMCharacterData : IXMLDOMNode {
  virtual HRESULT get_data(BSTR* data) = 0;
  virtual HRESULT put_data(BSTR data) = 0;
  virtual HRESULT get_length(LONG* dataLength) = 0;
  virtual HRESULT substringData(LONG offset, LONG count, BSTR* data) = 0;
  virtual HRESULT appendData(BSTR data) = 0;
  virtual HRESULT insertData(LONG offset, BSTR data) = 0;
  virtual HRESULT deleteData(LONG offset, LONG count) = 0;
  virtual HRESULT replaceData(LONG offset, LONG count, BSTR data) = 0;

 protected:
  ~IXMLDOMCharacterData() = default;
};

struct IXMLDOMText : IXMLDOMCharacterData {
  virtual HRESULT splitText(LONG offset, IXMLDOMText** rightHandTextNode) = 0;

 protected:
  ~IXMLDOMText() = default;
};

struct IXMLDOMCDATASection : IXMLDOMText {
 protected:
  ~IXMLDOMCDATASection() = default;
};

struct IXMLDOMComment : IXMLDOMCharacterData {
 protected:
  ~IXMLDOMComment() = default;
};

struct IXMLDOMProcessingInstruction : IXMLDOMNode {
  virtual HRESULT get_target(BSTR* name) = 0;
  virtual HRESULT get_data(BSTR* value) = 0;
  virtual HRESULT put_data(BSTR value) = 0;

 protected:
  ~IXMLDOMProcessingInstruction() = default;
};

// Child lists and getElementsByTagName lists follow later changes of the
// document; selectNodes lists are fixed when made.
struct IXMLDOMNodeList : IDispatch {
  virtual HRESULT get_item(LONG index, IXMLDOMNode** listItem) = 0;
  virtual HRESULT get_length(LONG* listLength) = 0;
  virtual HRESULT nextNode(IXMLDOMNode** nextItem) = 0;
  virtual HRESULT reset() = 0;
  virtual HRESULT get__newEnum(IUnknown** ppUnk) = 0;

 protected:
  ~IXMLDOMNodeList() = default;
};

// The attributes of an element: its namespace declarations first, then its
// other attributes in document order.
struct IXMLDOMNamedNodeMap : IDispatch {
  virtual HRESULT getNamedItem(BSTR name, IXMLDOMNode** namedItem) = 0;
  virtual HRESULT setNamedItem(IXMLDOMNode* newItem, IXMLDOMNode** nameItem) = 0;
  virtual HRESULT removeNamedItem(BSTR name, IXMLDOMNode** namedItem) = 0;
  virtual HRESULT get_item(LONG index, IXMLDOMNode** listItem) = 0;
  virtual HRESULT get_length(LONG* listLength) = 0;
  virtual HRESULT getQualifiedItem(BSTR baseName, BSTR namespaceURI, IXMLDOMNode** qualifiedItem) = 0;
  virtual HRESULT removeQualifiedItem(BSTR baseName, BSTR namespaceURI, IXMLDOMNode** qualifiedItem) = 0;
  virtual HRESULT nextNode(IXMLDOMNode** nextItem) = 0;
  virtual HRESULT reset() = 0;
  virtual HRESULT get__newEnum(IUnknown** ppUnk) = 0;

 protected:
  ~IXMLDOMNamedNodeMap() = default;
};

// The outcome of the last load: errorCode 0 after a successful one.
struct IXMLDOMParseError : IDispatch {
  virtual HRESULT get_errorCode(LONG* errorCode) = 0;
  virtual HRESULT get_url(BSTR* urlString) = 0;
  virtual HRESULT get_reason(BSTR* reasonString) = 0;
  virtual HRESULT get_srcText(BSTR* sourceString) = 0;
  virtual HRESULT get_line(LONG* lineNumber) = 0;
  virtual HRESULT get_linepos(LONG* linePosition) = 0;
  virtual HRESULT get_filepos(LONG* filePosition) = 0;

 protected:
  ~IXMLDOMParseError() = default;
};

struct IXMLDOMDocument : IXMLDOMNode {
  virtual HRESULT get_doctype(IXMLDOMDocumentType** documentType) = 0;
  virtual HRESULT get_implementation(IXMLDOMImplementation** impl) = 0;
  virtual HRESULT get_documentElement(IXMLDOMElement** DOMElement) = 0;
  virtual HRESULT putref_documentElement(IXMLDOMElement* DOMElement) = 0;
  virtual HRESULT createElement(BSTR tagName, IXMLDOMElement** element) = 0;
  virtual HRESULT createDocumentFragment(IXMLDOMDocumentFragment** docFrag) = 0;
  virtual HRESULT createTextNode(BSTR data, IXMLDOMText** text) = 0;
  virtual HRESULT createComment(BSTR data, IXMLDOMComment** comment) = 0;
  virtual HRESULT createCDATASection(BSTR data, IXMLDOMCDATASection** cdata) = 0;
  virtual HRESULT createProcessingInstruction(BSTR target, BSTR data, IXMLDOMProcessingInstruction** pi) = 0;
  virtual HRESULT createAttribute(BSTR name, IXMLDOMAttribute** attribute) = 0;
  virtual HRESULT createEntityReference(BSTR name, IXMLDOMEntityReference** entityRef) = 0;
  virtual HRESULT getElementsByTagName(BSTR tagName, IXMLDOMNodeList** resultList) = 0;
  // type: VT_I4 (or another integer) node type, or VT_BSTR "element",
  // "attribute", "text", "cdatasection", "comment", "processinginstruction".
  // A prefixed name with a namespace URI gets that prefix when the node is
  // put into the tree (declared there when not in scope).
  virtual HRESULT createNode(VARIANT type, BSTR name, BSTR namespaceURI, IXMLDOMNode** node) = 0;
  virtual HRESULT nodeFromID(BSTR idString, IXMLDOMNode** node) = 0;
  // xmlSource: VT_BSTR path (or file: URL), VT_UNKNOWN/VT_DISPATCH IStream
  // or document. S_OK/VARIANT_TRUE, or S_FALSE/VARIANT_FALSE when it fails.
  virtual HRESULT load(VARIANT xmlSource, VARIANT_BOOL* isSuccessful) = 0;
  virtual HRESULT get_readyState(LONG* value) = 0;
  virtual HRESULT get_parseError(IXMLDOMParseError** errorObj) = 0;
  virtual HRESULT get_url(BSTR* urlString) = 0;
  virtual HRESULT get_async(VARIANT_BOOL* isAsync) = 0;
  virtual HRESULT put_async(VARIANT_BOOL isAsync) = 0;
  virtual HRESULT abort() = 0;
  // The text is parsed as given (an encoding declaration inside it is ignored).
  virtual HRESULT loadXML(BSTR bstrXML, VARIANT_BOOL* isSuccessful) = 0;
  // destination: VT_BSTR path or VT_UNKNOWN IStream. Written in UTF-8, or in
  // UTF-16 with a byte-order mark when the declaration names UTF-16.
  virtual HRESULT save(VARIANT destination) = 0;
  virtual HRESULT get_validateOnParse(VARIANT_BOOL* isValidating) = 0;
  virtual HRESULT put_validateOnParse(VARIANT_BOOL isValidating) = 0;
  virtual HRESULT get_resolveExternals(VARIANT_BOOL* isResolving) = 0;
  virtual HRESULT put_resolveExternals(VARIANT_BOOL isResolving) = 0;
  virtual HRESULT get_preserveWhiteSpace(VARIANT_BOOL* isPreserving) = 0;
  virtual HRESULT put_preserveWhiteSpace(VARIANT_BOOL isPreserving) = 0;
  virtual HRESULT put_onreadystatechange(VARIANT readystatechangeSink) = 0;
  virtual HRESULT put_ondataavailable(VARIANT ondataavailableSink) = 0;
  virtual HRESULT put_ontransformnode(VARIANT ontransformnodeSink) = 0;

 protected:
  ~IXMLDOMDocument() = default;
};

struct IXMLDOMDocument2 : IXMLDOMDocument {
  virtual HRESULT get_namespaces(IXMLDOMSchemaCollection** namespaceCollection) = 0;
  virtual HRESULT get_schemas(VARIANT* otherCollection) = 0;
  virtual HRESULT putref_schemas(VARIANT otherCollection) = 0;
  virtual HRESULT validate(IXMLDOMParseError** errorObj) = 0;
  // "SelectionLanguage": "XPath" or "XSLPattern" (both evaluate XPath).
  // "SelectionNamespaces": "xmlns:p='uri' xmlns:q=\"uri2\" ..." (E_FAIL when
  // malformed). "ProhibitDTD": VT_BOOL. A few other MSXML property names are
  // accepted and kept; unknown names give E_FAIL.
  virtual HRESULT setProperty(BSTR name, VARIANT value) = 0;
  virtual HRESULT getProperty(BSTR name, VARIANT* value) = 0;

 protected:
  ~IXMLDOMDocument2() = default;
};

// Namespace scopes: a stack of contexts, each with its own declarations; the
// bottom one binds "xml". Buffers: *pcch holds the buffer's size in
// characters on input and the text's length (without the terminator) on
// output; a NULL buffer asks for the length only; a buffer that is too small
// gives E_INVALIDARG.
struct IMXNamespaceManager : IUnknown {
  virtual HRESULT putAllowOverride(VARIANT_BOOL fOverride) = 0;
  virtual HRESULT getAllowOverride(VARIANT_BOOL* fOverride) = 0;
  virtual HRESULT reset() = 0;
  virtual HRESULT pushContext() = 0;
  // A new context with the declarations of the node (fDeep: and of all its
  // ancestors, nearer ones winning).
  virtual HRESULT pushNodeContext(IXMLDOMNode* contextNode, VARIANT_BOOL fDeep) = 0;
  // E_FAIL when only the bottom context is left.
  virtual HRESULT popContext() = 0;
  // S_OK, S_FALSE when it replaced a declaration of the current context,
  // E_FAIL when that is not allowed, E_INVALIDARG for "xml"/"xmlns".
  virtual HRESULT declarePrefix(const WCHAR* prefix, const WCHAR* namespaceURI) = 0;
  // The nIndex-th prefix declared in the current context; E_INVALIDARG past the end.
  virtual HRESULT getDeclaredPrefix(LONG nIndex, WCHAR* pwchPrefix, int* pcchPrefix) = 0;
  // The nIndex-th prefix in scope bound to the URI; E_FAIL when none.
  virtual HRESULT getPrefix(const WCHAR* pwszNamespaceURI, LONG nIndex, WCHAR* pwchPrefix, int* pcchPrefix) = 0;
  // The URI of a prefix ("" = default) in the scope of pContextNode when
  // given, else of the manager; S_FALSE when the prefix is not bound.
  virtual HRESULT getURI(const WCHAR* pwchPrefix, IXMLDOMNode* pContextNode, WCHAR* pwchUri, int* pcchUri) = 0;

 protected:
  ~IMXNamespaceManager() = default;
};

namespace zv::xml {

// Test hook: while set, CoCreateInstance of that document (or namespace
// manager) class answers REGDB_E_CLASSNOTREG.
void FailClass(REFCLSID clsid, bool fail);

// The line of the source text on which a node of a loaded document starts
// (its start tag for an element); 0 for a null node, a node made in memory
// or an object of another library.
LONG SourceLine(IUnknown* pNode);

// Whether the node is an element of that local name (get_baseName's
// answer), compared without copying the name out: 1 when it is, 0 when it
// is not, -1 for a null node or an object of another library (the caller
// then asks the DOM).
int ElementLocalNameIs(IUnknown* pNode, std::u16string_view local);
// The same question for several names at once: the index of the first of
// the count names the node's local name is, count when it is none of them
// or the node no element, -1 for a null node, an object of another library
// or names missing.
int ElementLocalNameIn(IUnknown* pNode, const std::u16string_view* pNames, size_t count);

// The next child element of pParent after pAfter (null: from the first
// child) whose namespace URI and local name are those given (the answers of
// get_namespaceURI and get_baseName) and whose attribute "name" ends in
// nameLocal (the text after its first colon, or all of it), found without
// making an object for every child passed: S_OK with the element (one
// reference), S_FALSE when there is none, E_NOINTERFACE for a null parent or
// objects of another library (the caller then walks the DOM), E_INVALIDARG
// when pAfter is not a child of pParent.
HRESULT FindChildElementByNameLocal(IUnknown* pParent, IUnknown* pAfter, std::u16string_view uri,
                                    std::u16string_view local, std::u16string_view nameLocal,
                                    IXMLDOMElement** ppElement);

// The prefix the node's own scope binds to the URI: what a namespace
// manager's pushNodeContext(node, deep) and getPrefix(uri, 0) answer from the
// declarations around the node (nearer ones first, an element's own
// namespace counting as declared on it, a prefix bound again further out
// hidden). 1 with *pPrefix set when the scope binds the URI, 0 when it does
// not (the manager's own declarations then decide), -1 for a null node or an
// object of another library.
int NodeScopePrefix(IUnknown* pNode, std::u16string_view uri, std::u16string* pPrefix);
// The URI the node's own scope binds the prefix ("" the default namespace)
// to, as getURI after pushNodeContext(node, deep) answers it: 1 with *pUri
// set (empty for a default namespace declared empty) when the scope binds
// the prefix, 0 when it does not, -1 for a null node or a foreign object.
int NodeScopeUri(IUnknown* pNode, std::u16string_view prefix, std::u16string* pUri);
// The namespace URI and local part of an element's QName-valued attribute
// (`attr` an unprefixed attribute name such as "name"), as getAttribute(attr)
// and the element's own scope answer them: 1 with *pUri and *pLocal set when
// the element has the attribute and its scope binds the value's prefix
// ("" the default namespace) to a URI other than none; 0 when the element has
// no such attribute; -1 when the scope does not decide (the prefix unbound
// there or bound to no URI, attr a namespace declaration's name, a null or
// foreign object), which leaves the question to a namespace manager; a
// failure HRESULT (negative) when a string could not be made.
int ElementQNameAttribute(IUnknown* pElement, std::u16string_view attr, BSTR* pUri, BSTR* pLocal);
// Whether that attribute names the given URI and local part, compared in
// place: 1 when ElementQNameAttribute would answer 1 with those texts, 0 when
// it would answer 0 or 1 with other texts, -1 when it would answer -1.
int ElementQNameAttributeIs(IUnknown* pElement, std::u16string_view attr, std::u16string_view uri,
                            std::u16string_view local);

}  // namespace zv::xml
