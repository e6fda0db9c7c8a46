// Internals of the DOM: libxml2 trees behind COM objects.
//
// Ownership: a Tree owns one libxml2 document and every node taken out of it
// (removed or created and not yet inserted). Nodes are never freed before
// their Tree, so node wrappers, lists and XPath results may hold raw node
// pointers safely. Each node has at most one wrapper at a time (kept in the
// node's _private field), so interface pointers compare equal for the same
// node. Wrappers and lists hold a reference to the Tree and to the document
// object; the document object holds its current Tree.
#pragma once

#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "no_coverage.h"
#include "platform/xml.h"

namespace zv::xml::detail {

class DocObj;

struct Tree {
  Tree(xmlDocPtr d, DocObj* o) : doc(d), owner(o), serial(NextSerial()) {}
  ~Tree();
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;

  void AddRef() { ++refs; }
  void Release() {
    if (--refs == 0) delete this;
  }

  // A node (or attribute) that has just lost its parent.
  void Orphan(xmlNodePtr n) { orphans.insert(n); }
  // A namespace record that belongs to no element.
  xmlNsPtr LooseNs(const xmlChar* href, const xmlChar* prefix);
  void KeepNs(xmlNsPtr ns) { looseNs.push_back(ns); }
  // The attribute that stands for a namespace declaration.
  xmlAttrPtr NsAttr(xmlNsPtr ns);
  // A new attribute of no element, holding the value as plain text.
  xmlAttrPtr NewAttr(const xmlChar* name, const std::string& value);
  // The declaration an attribute stands for, or null for ordinary attributes.
  xmlNsPtr NsOfAttr(xmlAttrPtr a) const {
    auto it = nsOfAttr.find(a);
    return it == nsOfAttr.end() ? nullptr : it->second;
  }
  void Changed() { ++version; }
  // Records a change of the node: its name, value, attributes or
  // declarations, or its list of children. Remembered as the child of the
  // root the node lies under, so that a restore compares only those
  // (RestoreCopy); a change of the root, of the root's list of children or
  // of the top level counts as a change of every child. Nodes outside the
  // document only count the edit.
  void Touch(xmlNodePtr n);

  xmlDocPtr doc;
  DocObj* owner;  // kept alive by whoever holds the Tree
  uint64_t version = 0;
  // This tree among all trees of the process (never reused), and its count
  // of recorded changes.
  const uint64_t serial;
  uint64_t edits = 0;
  // The root's children changed since the tree was last made equal to the
  // tree baseSerial at its edit count baseEdits (0: never).
  std::vector<xmlNodePtr> touched;
  bool touchedAll = false;
  uint64_t baseSerial = 0;
  uint64_t baseEdits = 0;
  std::unordered_set<xmlNodePtr> orphans;
  std::vector<xmlNsPtr> looseNs;
  std::unordered_map<xmlNsPtr, xmlAttrPtr> nsAttrs;
  std::unordered_map<xmlAttrPtr, xmlNsPtr> nsOfAttr;
  std::atomic<long> refs{1};

 private:
  static uint64_t NextSerial();
};

// Counted reference to a Tree.
class TreeRef {
 public:
  TreeRef() = default;
  explicit TreeRef(Tree* t) : t_(t) {
    if (t_) t_->AddRef();
  }
  TreeRef(const TreeRef& o) : TreeRef(o.t_) {}
  TreeRef& operator=(const TreeRef& o) {
    TreeRef(o).Swap(*this);
    return *this;
  }
  ~TreeRef() {
    if (t_) t_->Release();
  }
  // Takes over the creation reference of a new Tree.
  static TreeRef Adopt(Tree* t) {
    TreeRef r;
    r.t_ = t;
    return r;
  }
  void Swap(TreeRef& o) { std::swap(t_, o.t_); }
  Tree* get() const { return t_; }
  Tree* operator->() const { return t_; }

 private:
  Tree* t_ = nullptr;
};

// Internal view of every DOM node object of this library.
struct NodeAccess {
  virtual Tree* AccessTree() = 0;
  virtual xmlNodePtr AccessNode() = 0;

 protected:
  ~NodeAccess() = default;
};
inline constexpr IID IID_ZvNodeAccess = {0x9C87E55C, 0xEDD0, 0x46F7, {0x80, 0x73, 0xA5, 0x37, 0x59, 0x31, 0xE5, 0x56}};

// Interface identifiers alike, compared as two 64-bit words: the node
// objects answer many queries, and a library comparison would be an
// intercepted call in the checked builds.
ZV_NO_COVERAGE inline bool SameIid(REFIID a, REFIID b) {
  static_assert(sizeof(IID) == 16);
  uint64_t x[2], y[2];
  std::memcpy(x, &a, sizeof x);
  std::memcpy(y, &b, sizeof y);
  return ((x[0] ^ y[0]) | (x[1] ^ y[1])) == 0;
}

// The internal view of a node object made here (no reference is taken), or
// null for foreign objects.
NodeAccess* Access(IUnknown* p);

// The wrapper of a node (one new reference), as its primary IXMLDOMNode.
IXMLDOMNode* Wrap(Tree* tree, xmlNodePtr node);
// Wrap and QueryInterface; E_NOINTERFACE when the node lacks the interface.
HRESULT WrapAs(Tree* tree, xmlNodePtr node, REFIID riid, void** out);
// Hands out the wrapper of node (or S_FALSE and null when node is null).
HRESULT OutNode(Tree* tree, xmlNodePtr node, IXMLDOMNode** out);

// ---------------------------------------------------------------------------
// Strings

std::u16string ToU16(const xmlChar* s);
std::u16string ToU16(std::string_view s);
std::string ToU8(BSTR s);
std::string ToU8(std::u16string_view s);
// Whether every byte of a UTF-8 text is ASCII (each byte then is its own
// UTF-16 unit).
ZV_NO_COVERAGE inline bool IsAscii(std::string_view s) {
  size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t eight;
    std::memcpy(&eight, s.data() + i, sizeof eight);
    if (eight & 0x8080808080808080ull) return false;
  }
  for (; i < s.size(); ++i)
    if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
  return true;
}
static_assert(std::endian::native == std::endian::little, "the four-unit steps read little-endian units");
// Widens ASCII bytes into UTF-16 units, four at a time.
ZV_NO_COVERAGE inline void WidenAscii(const char* from, size_t n, char16_t* to) {
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    uint32_t four;
    std::memcpy(&four, from + i, sizeof four);
    // Little-endian: byte k becomes unit k.
    const uint64_t units = (four & 0xFFull) | ((four & 0xFF00ull) << 8) | ((four & 0xFF0000ull) << 16) |
                           ((four & 0xFF000000ull) << 24);
    std::memcpy(to + i, &units, sizeof units);
  }
  for (; i < n; ++i) to[i] = static_cast<char16_t>(static_cast<unsigned char>(from[i]));
}
inline const xmlChar* X(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }
inline const char* C(const xmlChar* s) { return reinterpret_cast<const char*>(s); }
HRESULT OutBstr(std::u16string_view s, BSTR* out);
HRESULT OutBstr(std::string_view utf8, BSTR* out);
bool IsXmlSpace(char c);
std::string TrimXmlSpace(std::string_view s);
// A VARIANT's value as text (strings, numbers, booleans).
HRESULT VariantText(const VARIANT& v, std::string* out);

// ---------------------------------------------------------------------------
// Tree helpers (tree_ops.cpp)

constexpr const char* kXmlnsUri = "http://www.w3.org/2000/xmlns/";

bool IsExposed(xmlNodePtr n);
bool HoldsChildren(xmlNodePtr n);
xmlNodePtr FirstChildOf(xmlNodePtr n);
xmlNodePtr LastChildOf(xmlNodePtr n);
xmlNodePtr NextOf(xmlNodePtr n);
xmlNodePtr PrevOf(xmlNodePtr n);
DOMNodeType DomType(xmlNodePtr n);
// Preorder successor of n within the subtree of root (elements' children
// only, no attributes), or null.
xmlNodePtr NextInSubtree(xmlNodePtr n, xmlNodePtr root);
bool IsXmlnsName(std::string_view name);

std::string QName(xmlNodePtr n);
std::string BaseName(xmlNodePtr n);
std::string Prefix(xmlNodePtr n);
std::string NamespaceUri(xmlNodePtr n);
std::string AttrValue(xmlAttrPtr a);
// Text and CDATA content of the subtree, in document order.
std::string Content(xmlNodePtr n);

// Links a detached child as the parent's last child, and nothing else (no
// namespace repair, no change count).
void LinkLast(xmlNodePtr parent, xmlNodePtr child);
// Links a detached child into the parent before ref (null: as the last
// child), and nothing else.
void LinkAt(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr ref);
// Puts a detached attribute last on the element, and nothing else.
void LinkLastAttribute(xmlNodePtr e, xmlAttrPtr a);
// Links child (detached or elsewhere in the same tree) into parent before
// ref (null = at the end) and fixes its namespaces for the new place.
void LinkBefore(Tree* tree, xmlNodePtr parent, xmlNodePtr child, xmlNodePtr ref);
// Takes n out of its parent; it stays owned by the tree.
void Detach(Tree* tree, xmlNodePtr n);
// Checks that child may go under parent (in place of `replacing`, if given).
HRESULT CheckInsert(Tree* tree, xmlNodePtr parent, xmlNodePtr child, xmlNodePtr replacing = nullptr);
// The document's root element, or null.
xmlNodePtr DocumentElement(xmlDocPtr doc);
// Clears the wrapper slots of a fresh libxml2 copy.
void ClearWrappers(xmlNodePtr copy);
// Replaces an attribute's value.
void SetAttrValue(Tree* tree, xmlAttrPtr a, const std::string& value);
// Replaces the children of an element (or attribute) with one text node.
void SetChildText(Tree* tree, xmlNodePtr n, const std::string& text);
// Makes every namespace used in the subtree (or by an attribute) resolve in
// its place, declaring what is missing.
void FixNamespaces(Tree* tree, xmlNodePtr subtree);
void FixAttrNamespace(Tree* tree, xmlNodePtr element, xmlAttrPtr a);
// Drops whitespace-only text nodes outside xml:space="preserve".
void StripBlankText(xmlNodePtr root);

// Markup of one node (documents: declaration and top-level nodes).
std::string Serialize(xmlNodePtr n);
// XML declaration of the document ("" when it has none).
std::string DeclarationOf(xmlDocPtr doc, const char* encoding);

// XPath over the node with the given prefix bindings; E_FAIL for a bad
// expression or one that gives no node set.
HRESULT Select(Tree* tree, xmlNodePtr context, const std::string& expr,
               const std::vector<std::pair<std::string, std::string>>& namespaces, std::vector<xmlNodePtr>* out);

// ---------------------------------------------------------------------------
// Lists (lists.cpp)

enum class ListKind { Children, ByTagName, Fixed };
HRESULT MakeNodeList(Tree* tree, ListKind kind, xmlNodePtr node, std::string name, std::vector<xmlNodePtr> fixed,
                     IXMLDOMNodeList** out);
HRESULT MakeAttributeMap(Tree* tree, xmlNodePtr element, IXMLDOMNamedNodeMap** out);

// ---------------------------------------------------------------------------
// Element operations shared by the node objects and the attribute map

HRESULT ElementGetAttribute(Tree* tree, xmlNodePtr e, const std::string& name, std::string* value, xmlAttrPtr* attr);
HRESULT ElementSetAttribute(Tree* tree, xmlNodePtr e, const std::string& name, const std::string& value);
HRESULT ElementRemoveAttribute(Tree* tree, xmlNodePtr e, const std::string& name, xmlAttrPtr* removed);
HRESULT ElementSetAttributeNode(Tree* tree, xmlNodePtr e, xmlAttrPtr a, xmlAttrPtr* replaced);
// The attributes as the map shows them: namespace declarations, then the rest.
std::vector<xmlNodePtr> ElementAttributes(Tree* tree, xmlNodePtr e);

// ---------------------------------------------------------------------------
// Node objects (node.cpp)

// The document object's knowledge the nodes need.
bool PreservesWhiteSpace(Tree* tree);
const std::vector<std::pair<std::string, std::string>>& SelectionNamespaces(Tree* tree);
IXMLDOMDocument* OwnerDocument(Tree* tree);
// Document node operations that differ from other nodes.
HRESULT CloneDocument(Tree* tree, bool deep, IXMLDOMNode** out);
// Gives the document of `to` the settings of the document of `from`, as a
// clone of it would have them; false (nothing changed) when the two are
// documents of different classes.
bool TakeDocumentSettings(Tree* to, Tree* from);
// Takes an XML declaration given as a processing instruction's data.
void ApplyDeclaration(Tree* tree, const std::string& data);
// The namespace manager class (nsmanager.cpp).
HRESULT CreateNamespaceManager(REFIID riid, void** ppv);

#define ZV_XML_NO_TYPEINFO                                                                          \
  HRESULT GetTypeInfoCount(UINT* pctinfo) override {                                                \
    if (!pctinfo) return E_INVALIDARG;                                                              \
    *pctinfo = 0;                                                                                   \
    return S_OK;                                                                                    \
  }                                                                                                 \
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }                       \
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }      \
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {   \
    return E_NOTIMPL;                                                                               \
  }

// The IXMLDOMNode part of every node object, over AccessTree()/AccessNode().
HRESULT NodeName(Tree* t, xmlNodePtr n, BSTR* out);
HRESULT NodeValue(Tree* t, xmlNodePtr n, VARIANT* out);
HRESULT PutNodeValue(Tree* t, xmlNodePtr n, const VARIANT& v);
HRESULT NodeType(Tree* t, xmlNodePtr n, DOMNodeType* out);
HRESULT ParentNode(Tree* t, xmlNodePtr n, IXMLDOMNode** out);
HRESULT ChildNodes(Tree* t, xmlNodePtr n, IXMLDOMNodeList** out);
HRESULT FirstChild(Tree* t, xmlNodePtr n, IXMLDOMNode** out);
HRESULT LastChild(Tree* t, xmlNodePtr n, IXMLDOMNode** out);
HRESULT PreviousSibling(Tree* t, xmlNodePtr n, IXMLDOMNode** out);
HRESULT NextSibling(Tree* t, xmlNodePtr n, IXMLDOMNode** out);
HRESULT Attributes(Tree* t, xmlNodePtr n, IXMLDOMNamedNodeMap** out);
HRESULT InsertBefore(Tree* t, xmlNodePtr n, IXMLDOMNode* child, const VARIANT& ref, IXMLDOMNode** out);
HRESULT ReplaceChild(Tree* t, xmlNodePtr n, IXMLDOMNode* child, IXMLDOMNode* old, IXMLDOMNode** out);
HRESULT RemoveChild(Tree* t, xmlNodePtr n, IXMLDOMNode* child, IXMLDOMNode** out);
HRESULT HasChildNodes(Tree* t, xmlNodePtr n, VARIANT_BOOL* out);
HRESULT GetOwnerDocument(Tree* t, xmlNodePtr n, IXMLDOMDocument** out);
HRESULT CloneNode(Tree* t, xmlNodePtr n, VARIANT_BOOL deep, IXMLDOMNode** out);
HRESULT NodeTypeString(Tree* t, xmlNodePtr n, BSTR* out);
HRESULT GetText(Tree* t, xmlNodePtr n, BSTR* out);
HRESULT PutText(Tree* t, xmlNodePtr n, BSTR text);
HRESULT GetXml(Tree* t, xmlNodePtr n, BSTR* out);
HRESULT SelectNodes(Tree* t, xmlNodePtr n, BSTR query, IXMLDOMNodeList** out);
HRESULT SelectSingleNode(Tree* t, xmlNodePtr n, BSTR query, IXMLDOMNode** out);
HRESULT GetNamespaceUri(Tree* t, xmlNodePtr n, BSTR* out);
HRESULT GetPrefix(Tree* t, xmlNodePtr n, BSTR* out);
HRESULT GetBaseName(Tree* t, xmlNodePtr n, BSTR* out);
HRESULT GetElementsByTagName(Tree* t, xmlNodePtr n, BSTR name, IXMLDOMNodeList** out);

template <class... Ifaces>
class NodeBase : public Ifaces..., public NodeAccess {
 public:
  ZV_XML_NO_TYPEINFO

  HRESULT get_nodeName(BSTR* p) override { return NodeName(AccessTree(), AccessNode(), p); }
  HRESULT get_nodeValue(VARIANT* p) override { return NodeValue(AccessTree(), AccessNode(), p); }
  HRESULT put_nodeValue(VARIANT v) override { return PutNodeValue(AccessTree(), AccessNode(), v); }
  HRESULT get_nodeType(DOMNodeType* p) override { return NodeType(AccessTree(), AccessNode(), p); }
  HRESULT get_parentNode(IXMLDOMNode** p) override { return ParentNode(AccessTree(), AccessNode(), p); }
  HRESULT get_childNodes(IXMLDOMNodeList** p) override { return ChildNodes(AccessTree(), AccessNode(), p); }
  HRESULT get_firstChild(IXMLDOMNode** p) override { return FirstChild(AccessTree(), AccessNode(), p); }
  HRESULT get_lastChild(IXMLDOMNode** p) override { return LastChild(AccessTree(), AccessNode(), p); }
  HRESULT get_previousSibling(IXMLDOMNode** p) override { return PreviousSibling(AccessTree(), AccessNode(), p); }
  HRESULT get_nextSibling(IXMLDOMNode** p) override { return NextSibling(AccessTree(), AccessNode(), p); }
  HRESULT get_attributes(IXMLDOMNamedNodeMap** p) override { return Attributes(AccessTree(), AccessNode(), p); }
  HRESULT insertBefore(IXMLDOMNode* c, VARIANT ref, IXMLDOMNode** p) override {
    return InsertBefore(AccessTree(), AccessNode(), c, ref, p);
  }
  HRESULT replaceChild(IXMLDOMNode* c, IXMLDOMNode* old, IXMLDOMNode** p) override {
    return ReplaceChild(AccessTree(), AccessNode(), c, old, p);
  }
  HRESULT removeChild(IXMLDOMNode* c, IXMLDOMNode** p) override { return RemoveChild(AccessTree(), AccessNode(), c, p); }
  HRESULT appendChild(IXMLDOMNode* c, IXMLDOMNode** p) override {
    VARIANT none;
    VariantInit(&none);
    return InsertBefore(AccessTree(), AccessNode(), c, none, p);
  }
  HRESULT hasChildNodes(VARIANT_BOOL* p) override { return HasChildNodes(AccessTree(), AccessNode(), p); }
  HRESULT get_ownerDocument(IXMLDOMDocument** p) override { return GetOwnerDocument(AccessTree(), AccessNode(), p); }
  HRESULT cloneNode(VARIANT_BOOL deep, IXMLDOMNode** p) override { return CloneNode(AccessTree(), AccessNode(), deep, p); }
  HRESULT get_nodeTypeString(BSTR* p) override { return NodeTypeString(AccessTree(), AccessNode(), p); }
  HRESULT get_text(BSTR* p) override { return GetText(AccessTree(), AccessNode(), p); }
  HRESULT put_text(BSTR s) override { return PutText(AccessTree(), AccessNode(), s); }
  HRESULT get_specified(VARIANT_BOOL* p) override {
    if (!p) return E_INVALIDARG;
    *p = VARIANT_TRUE;
    return S_OK;
  }
  HRESULT get_definition(IXMLDOMNode** p) override {
    if (p) *p = nullptr;
    return E_NOTIMPL;
  }
  HRESULT get_nodeTypedValue(VARIANT* p) override { return NodeValue(AccessTree(), AccessNode(), p); }
  HRESULT put_nodeTypedValue(VARIANT v) override { return PutNodeValue(AccessTree(), AccessNode(), v); }
  HRESULT get_dataType(VARIANT* p) override {
    if (!p) return E_INVALIDARG;
    VariantInit(p);
    p->vt = VT_NULL;
    return S_FALSE;
  }
  HRESULT put_dataType(BSTR) override { return E_NOTIMPL; }
  HRESULT get_xml(BSTR* p) override { return GetXml(AccessTree(), AccessNode(), p); }
  HRESULT transformNode(IXMLDOMNode*, BSTR* p) override {
    if (p) *p = nullptr;
    return E_NOTIMPL;
  }
  HRESULT selectNodes(BSTR q, IXMLDOMNodeList** p) override { return SelectNodes(AccessTree(), AccessNode(), q, p); }
  HRESULT selectSingleNode(BSTR q, IXMLDOMNode** p) override {
    return SelectSingleNode(AccessTree(), AccessNode(), q, p);
  }
  HRESULT get_parsed(VARIANT_BOOL* p) override {
    if (!p) return E_INVALIDARG;
    *p = VARIANT_TRUE;
    return S_OK;
  }
  HRESULT get_namespaceURI(BSTR* p) override { return GetNamespaceUri(AccessTree(), AccessNode(), p); }
  HRESULT get_prefix(BSTR* p) override { return GetPrefix(AccessTree(), AccessNode(), p); }
  HRESULT get_baseName(BSTR* p) override { return GetBaseName(AccessTree(), AccessNode(), p); }
  HRESULT transformNodeToObject(IXMLDOMNode*, VARIANT) override { return E_NOTIMPL; }

 protected:
  ~NodeBase() = default;
};

}  // namespace zv::xml::detail
