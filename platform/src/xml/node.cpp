// Node objects: the COM face of elements, attributes, text, CDATA,
// comments, processing instructions and the other node kinds.
#include "platform/xml_named_copy.h"
#include "xml_internal.h"

namespace zv::xml::detail {

namespace {

using zv::com::ComPtr;

bool IsCharData(xmlNodePtr n) {
  return n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE || n->type == XML_COMMENT_NODE;
}

// One object stands for one libxml2 node and carries the interfaces of the supported node kinds;
// QueryInterface decides by node type which of them it admits to. The node's _private field points
// back to the object, which lets Wrap return the same object for the same node while a reference
// is held. The object does not own the node.
class NodeObj final : public NodeBase<IXMLDOMElement, IXMLDOMAttribute, IXMLDOMCDATASection, IXMLDOMComment,
                                      IXMLDOMProcessingInstruction> {
 public:
  NodeObj(Tree* tree, xmlNodePtr node) : tree_(tree), node_(node), owner_(OwnerDocument(tree)) {
    owner_->AddRef();
    // Registers the object as the node's wrapper. Objects are therefore to be created through
    // Wrap, which looks at _private first; a second wrapper for a node would overwrite the pointer
    // to the first.
    node_->_private = this;
  }

  // IXMLDOMNode is a base of each of the five interfaces, so a plain cast to it would be
  // ambiguous. Choosing the branch by node type gives one node the same IXMLDOMNode pointer each
  // time, which COM identity comparisons depend on.
  IXMLDOMNode* Primary() {
    switch (node_->type) {
      case XML_ATTRIBUTE_NODE: return static_cast<IXMLDOMAttribute*>(this);
      case XML_TEXT_NODE: case XML_CDATA_SECTION_NODE: return static_cast<IXMLDOMCDATASection*>(this);
      case XML_COMMENT_NODE: return static_cast<IXMLDOMComment*>(this);
      case XML_PI_NODE: return static_cast<IXMLDOMProcessingInstruction*>(this);
      default: return static_cast<IXMLDOMElement*>(this);
    }
  }

  // IUnknown
  ZV_NO_COVERAGE HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    xmlElementType t = node_->type;
    bool text = t == XML_TEXT_NODE || t == XML_CDATA_SECTION_NODE;
    void* p = nullptr;
    // IUnknown, IDispatch and IXMLDOMNode share the primary pointer, so two interfaces of one node
    // yield the same IUnknown.
    if (SameIid(riid, IID_IUnknown) || SameIid(riid, IID_IDispatch) || SameIid(riid, IID_IXMLDOMNode)) {
      p = Primary();
    } else if (SameIid(riid, IID_IXMLDOMElement)) {
      if (t == XML_ELEMENT_NODE) p = static_cast<IXMLDOMElement*>(this);
    } else if (SameIid(riid, IID_IXMLDOMAttribute)) {
      if (t == XML_ATTRIBUTE_NODE) p = static_cast<IXMLDOMAttribute*>(this);
    } else if (SameIid(riid, IID_IXMLDOMCharacterData)) {
      // Character data is reachable both through the CDATA and the comment branch, hence the cast
      // by way of one of them. Text nodes use the CDATA branch, comments their own.
      if (text) p = static_cast<IXMLDOMCharacterData*>(static_cast<IXMLDOMCDATASection*>(this));
      if (t == XML_COMMENT_NODE) p = static_cast<IXMLDOMCharacterData*>(static_cast<IXMLDOMComment*>(this));
    } else if (SameIid(riid, IID_IXMLDOMText)) {
      if (text) p = static_cast<IXMLDOMText*>(static_cast<IXMLDOMCDATASection*>(this));
    } else if (SameIid(riid, IID_IXMLDOMCDATASection)) {
      // Stricter than the text test above: a plain text node answers to IXMLDOMText but not to
      // IXMLDOMCDATASection, although the same object implements both.
      if (t == XML_CDATA_SECTION_NODE) p = static_cast<IXMLDOMCDATASection*>(this);
    } else if (SameIid(riid, IID_IXMLDOMComment)) {
      if (t == XML_COMMENT_NODE) p = static_cast<IXMLDOMComment*>(this);
    } else if (SameIid(riid, IID_IXMLDOMProcessingInstruction)) {
      if (t == XML_PI_NODE) p = static_cast<IXMLDOMProcessingInstruction*>(this);
    } else if (SameIid(riid, IID_ZvNodeAccess)) {
      p = static_cast<NodeAccess*>(this);
    }
    if (!p) return E_NOINTERFACE;
    AddRef();
    *ppv = p;
    return S_OK;
  }
  ZV_COM_REFCOUNT_METHODS

  Tree* AccessTree() override { return tree_.get(); }
  xmlNodePtr AccessNode() override { return node_; }

  // IXMLDOMElement
  HRESULT get_tagName(BSTR* p) override { return NodeName(tree_.get(), node_, p); }
  HRESULT getAttribute(BSTR name, VARIANT* value) override {
    if (!name || !value) return E_INVALIDARG;
    VariantInit(value);
    std::string v;
    HRESULT hr = ElementGetAttribute(tree_.get(), node_, ToU8(name), &v, nullptr);
    // A missing attribute is reported as S_FALSE with a VT_NULL value; a real failure takes the
    // same path and keeps its error code.
    if (hr != S_OK) {
      value->vt = VT_NULL;
      return hr;
    }
    hr = OutBstr(v, &value->bstrVal);
    if (FAILED(hr)) return hr;
    // The type is set after the string has been made. If OutBstr fails, the variant is still
    // VT_EMPTY from VariantInit and the caller has nothing to free.
    value->vt = VT_BSTR;
    return S_OK;
  }
  HRESULT setAttribute(BSTR name, VARIANT value) override {
    if (!name) return E_INVALIDARG;
    std::string v;
    HRESULT hr = VariantText(value, &v);
    if (FAILED(hr)) return hr;
    return ElementSetAttribute(tree_.get(), node_, ToU8(name), v);
  }
  HRESULT removeAttribute(BSTR name) override {
    if (!name) return E_INVALIDARG;
    return ElementRemoveAttribute(tree_.get(), node_, ToU8(name), nullptr);
  }
  HRESULT getAttributeNode(BSTR name, IXMLDOMAttribute** out) override {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (!name) return E_INVALIDARG;
    xmlAttrPtr a = nullptr;
    HRESULT hr = ElementGetAttribute(tree_.get(), node_, ToU8(name), nullptr, &a);
    // S_OK without an attribute can arise for a namespace declaration, whose attribute node comes
    // from the tree's NsAttr and not from the element's list. It is reported as out of memory.
    if (hr != S_OK || !a) return hr == S_OK ? E_OUTOFMEMORY : hr;
    return WrapAs(tree_.get(), reinterpret_cast<xmlNodePtr>(a), IID_IXMLDOMAttribute, reinterpret_cast<void**>(out));
  }
  HRESULT setAttributeNode(IXMLDOMAttribute* attr, IXMLDOMAttribute** out) override {
    if (out) *out = nullptr;
    NodeAccess* acc = attr ? Access(attr) : nullptr;
    if (!acc || acc->AccessTree() != tree_.get() || acc->AccessNode()->type != XML_ATTRIBUTE_NODE) return E_INVALIDARG;
    xmlAttrPtr replaced = nullptr;
    HRESULT hr = ElementSetAttributeNode(tree_.get(), node_, reinterpret_cast<xmlAttrPtr>(acc->AccessNode()), &replaced);
    // When nothing was replaced the result is the S_OK of the set call with a null output.
    if (FAILED(hr) || !out || !replaced) return hr;
    return WrapAs(tree_.get(), reinterpret_cast<xmlNodePtr>(replaced), IID_IXMLDOMAttribute,
                  reinterpret_cast<void**>(out));
  }
  HRESULT removeAttributeNode(IXMLDOMAttribute* attr, IXMLDOMAttribute** out) override {
    if (out) *out = nullptr;
    NodeAccess* acc = attr ? Access(attr) : nullptr;
    if (!acc || acc->AccessTree() != tree_.get()) return E_INVALIDARG;
    xmlNodePtr a = acc->AccessNode();
    if (a->type != XML_ATTRIBUTE_NODE) return E_INVALIDARG;
    // A namespace declaration has no place in the element's attribute list, so the parent test
    // used for ordinary attributes cannot apply. The declaration has to be found in this element's
    // own nsDef list instead; one made by an ancestor is refused.
    if (xmlNsPtr ns = tree_->NsOfAttr(reinterpret_cast<xmlAttrPtr>(a))) {
      bool declaredHere = false;
      for (xmlNsPtr d = node_->nsDef; d; d = d->next)
        if (d == ns) declaredHere = true;
      if (!declaredHere) return E_INVALIDARG;
      // Removal goes by name so that a declaration still used in the subtree is refused with
      // E_FAIL.
      HRESULT hr = ElementRemoveAttribute(tree_.get(), node_, QName(a), nullptr);
      if (FAILED(hr)) return hr;
    } else {
      if (a->parent != node_) return E_INVALIDARG;
      Detach(tree_.get(), a);
    }
    if (out) {
      *out = attr;
      attr->AddRef();
    }
    return S_OK;
  }
  HRESULT getElementsByTagName(BSTR name, IXMLDOMNodeList** out) override {
    return GetElementsByTagName(tree_.get(), node_, name, out);
  }
  // Joins neighbouring text nodes in the element and its descendants and drops empty ones. Three
  // text children "a", "b" and "c" become one node "abc", held by the first. CDATA sections are
  // not joined and end a run of text. Detached nodes are text nodes, so the outer walk over
  // elements keeps its footing.
  HRESULT normalize() override {
    if (node_->type != XML_ELEMENT_NODE) return E_FAIL;
    for (xmlNodePtr e = node_; e; e = NextInSubtree(e, node_)) {
      if (e->type != XML_ELEMENT_NODE) continue;
      for (xmlNodePtr c = e->children; c;) {
        // Read before the current node can be detached, because its links are not to be relied on
        // afterwards.
        xmlNodePtr next = c->next;
        if (c->type == XML_TEXT_NODE) {
          while (next && next->type == XML_TEXT_NODE) {
            xmlNodePtr after = next->next;
            tree_->Touch(c);
            if (next->content) xmlNodeAddContent(c, next->content);
            Detach(tree_.get(), next);
            next = after;
          }
          // Tested after joining, so a run made only of empty text nodes disappears as a whole.
          if (!c->content || !c->content[0]) Detach(tree_.get(), c);
        }
        c = next;
      }
    }
    return S_OK;
  }

  // IXMLDOMAttribute
  HRESULT get_name(BSTR* p) override { return NodeName(tree_.get(), node_, p); }
  HRESULT get_value(VARIANT* p) override { return NodeValue(tree_.get(), node_, p); }
  HRESULT put_value(VARIANT v) override { return PutNodeValue(tree_.get(), node_, v); }

  // IXMLDOMCharacterData, IXMLDOMProcessingInstruction
  HRESULT get_data(BSTR* p) override {
    if (!p) return E_INVALIDARG;
    *p = nullptr;
    return OutBstr(Content(node_), p);
  }
  HRESULT put_data(BSTR s) override { return SetData(ToU16(ToU8(s))); }
  // Lengths and offsets count UTF-16 units, as in a BSTR, although libxml2 holds the content in
  // UTF-8. A character outside the basic plane counts as two.
  HRESULT get_length(LONG* p) override {
    if (!p) return E_INVALIDARG;
    *p = static_cast<LONG>(Data().size());
    return S_OK;
  }
  HRESULT substringData(LONG offset, LONG count, BSTR* p) override {
    if (!p) return E_INVALIDARG;
    *p = nullptr;
    std::u16string d = Data();
    // An offset equal to the length is allowed and gives an empty string; a larger one would make
    // substr throw. A count past the end is cut down: offset 3 and count 10 on "hello" give "lo".
    if (offset < 0 || count < 0 || static_cast<size_t>(offset) > d.size()) return E_INVALIDARG;
    return OutBstr(std::u16string_view(d).substr(static_cast<size_t>(offset), static_cast<size_t>(count)), p);
  }
  HRESULT appendData(BSTR s) override { return SetData(Data() + Str(s)); }
  HRESULT insertData(LONG offset, BSTR s) override {
    std::u16string d = Data();
    if (offset < 0 || static_cast<size_t>(offset) > d.size()) return E_INVALIDARG;
    // Inserting at an offset equal to the length appends.
    return SetData(d.insert(static_cast<size_t>(offset), Str(s)));
  }
  HRESULT deleteData(LONG offset, LONG count) override {
    std::u16string d = Data();
    if (offset < 0 || count < 0 || static_cast<size_t>(offset) > d.size()) return E_INVALIDARG;
    // The count may reach past the end, in which case erase stops there; the offset test above
    // keeps it from throwing.
    return SetData(d.erase(static_cast<size_t>(offset), static_cast<size_t>(count)));
  }
  HRESULT replaceData(LONG offset, LONG count, BSTR s) override {
    std::u16string d = Data();
    if (offset < 0 || count < 0 || static_cast<size_t>(offset) > d.size()) return E_INVALIDARG;
    // Works on a copy and writes it back whole, so a node kind that SetData refuses is left
    // untouched.
    return SetData(d.replace(static_cast<size_t>(offset), static_cast<size_t>(count), Str(s)));
  }

  // IXMLDOMText
  HRESULT splitText(LONG offset, IXMLDOMText** out) override {
    if (out) *out = nullptr;
    if (node_->type != XML_TEXT_NODE && node_->type != XML_CDATA_SECTION_NODE) return E_FAIL;
    std::u16string d = Data();
    if (offset < 0 || static_cast<size_t>(offset) > d.size()) return E_INVALIDARG;
    // Both halves are copied out before the node's content is replaced. With "hello" and offset 2
    // the node keeps "he" and the new node gets "llo". Offsets 0 and the length are valid and
    // leave one half empty.
    std::string tail = ToU8(std::u16string_view(d).substr(static_cast<size_t>(offset)));
    std::string head = ToU8(std::u16string_view(d).substr(0, static_cast<size_t>(offset)));
    Tree* t = tree_.get();
    // The new node is of the same kind as the split one, so a CDATA section yields another CDATA
    // section.
    xmlNodePtr n = node_->type == XML_TEXT_NODE ? xmlNewDocText(t->doc, X(tail))
                                                : xmlNewCDataBlock(t->doc, X(tail), static_cast<int>(tail.size()));
    if (!n) return E_OUTOFMEMORY;
    // The new node has no parent yet and is handed to the tree as an orphan, which is also where
    // it stays when the split node is itself not linked.
    t->Orphan(n);
    t->Touch(node_);
    xmlNodeSetContent(node_, X(head));
    if (node_->parent) LinkBefore(t, node_->parent, n, node_->next);
    if (!out) return S_OK;
    return WrapAs(t, n, IID_IXMLDOMText, reinterpret_cast<void**>(out));
  }

  // IXMLDOMProcessingInstruction
  HRESULT get_target(BSTR* p) override { return NodeName(tree_.get(), node_, p); }

 private:
  // The back pointer is cleared so that a later Wrap of the node makes a new object. This comes
  // before the document is released, because node_ must not be touched once the last reference to
  // the document may be gone.
  ~NodeObj() {
    node_->_private = nullptr;
    owner_->Release();
  }

  // Takes the length from the BSTR itself, so embedded zeros are kept; a null BSTR counts as an
  // empty string.
  static std::u16string Str(BSTR s) { return s ? std::u16string(s, SysStringLen(s)) : std::u16string(); }
  std::u16string Data() const { return ToU16(Content(node_)); }
  HRESULT SetData(const std::u16string& d) {
    // The data methods are present on the object for each node kind, elements and attributes
    // included, so the kind is checked here once for the methods that write.
    if (!IsCharData(node_) && node_->type != XML_PI_NODE) return E_FAIL;
    tree_->Touch(node_);
    xmlNodeSetContent(node_, X(ToU8(d)));
    return S_OK;
  }

  TreeRef tree_;
  xmlNodePtr node_;
  IXMLDOMDocument* owner_;  // one reference
  // Starts at one: the reference that Wrap passes to its caller.
  std::atomic<ULONG> refs_{1};
};

// Element attribute helpers.

xmlNsPtr FindDecl(xmlNodePtr e, const xmlChar* prefix) {
  // Looks at the declarations made on this element and not at those it inherits. A null prefix
  // means the default namespace, and xmlStrEqual takes two null strings as equal.
  for (xmlNsPtr d = e->nsDef; d; d = d->next)
    if (xmlStrEqual(d->prefix, prefix)) return d;
  return nullptr;
}

// Compares the namespace by pointer, not by URI: another declaration of the same URI further down
// is a different xmlNs and does not count as use of this one. The element, its attributes and its
// descendants are searched.
bool NsInUse(xmlNodePtr e, xmlNsPtr ns) {
  for (xmlNodePtr n = e; n; n = NextInSubtree(n, e)) {
    if (n->type != XML_ELEMENT_NODE) continue;
    if (n->ns == ns) return true;
    for (xmlAttrPtr a = n->properties; a; a = a->next)
      if (a->ns == ns) return true;
  }
  return false;
}

// The name is the full qualified name, so the same local name under another prefix does not match.
xmlAttrPtr FindAttr(xmlNodePtr e, const std::string& qname) {
  for (xmlAttrPtr a = e->properties; a; a = a->next)
    if (QName(reinterpret_cast<xmlNodePtr>(a)) == qname) return a;
  return nullptr;
}

// Expects a name that IsXmlnsName has accepted. "xmlns:a" gives "a"; "xmlns" gives the empty
// string, which callers turn into the null prefix libxml2 uses for the default namespace.
std::string DeclPrefix(const std::string& xmlnsName) { return xmlnsName == "xmlns" ? "" : xmlnsName.substr(6); }

}  // namespace

// ---------------------------------------------------------------------------
// Wrapping

ZV_NO_COVERAGE NodeAccess* Access(IUnknown* p) {
  if (!p) return nullptr;
  void* v = nullptr;
  if (FAILED(p->QueryInterface(IID_ZvNodeAccess, &v)) || !v) return nullptr;
  // The reference from QueryInterface is given back at once, so the pointer returned is borrowed:
  // it is good while the caller keeps its own reference to the object.
  p->Release();
  return static_cast<NodeAccess*>(v);
}

// Returns a new reference, which the caller has to release or pass on. The document node has no
// NodeObj; its object is the owner document.
IXMLDOMNode* Wrap(Tree* tree, xmlNodePtr node) {
  if (node->type == XML_DOCUMENT_NODE) {
    IXMLDOMDocument* d = OwnerDocument(tree);
    d->AddRef();
    return d;
  }
  if (node->_private) {
    // The cast relies on _private of a non-document node being either null or a NodeObj, which is
    // why CloneNode clears it on copies before it wraps them.
    auto* o = static_cast<NodeObj*>(node->_private);
    o->AddRef();
    return o->Primary();
  }
  return (new NodeObj(tree, node))->Primary();
}

HRESULT WrapAs(Tree* tree, xmlNodePtr node, REFIID riid, void** out) {
  *out = nullptr;
  IXMLDOMNode* n = Wrap(tree, node);
  HRESULT hr = n->QueryInterface(riid, out);
  // QueryInterface has taken its own reference, so the one from Wrap is dropped. If the interface
  // was refused and the wrapper had just been made, this release destroys it.
  n->Release();
  return hr;
}

// Turns a possibly null node into the usual DOM answer: S_OK with a new reference, or S_FALSE with
// null. Callers can pass on the result of a look-up without testing it.
HRESULT OutNode(Tree* tree, xmlNodePtr node, IXMLDOMNode** out) {
  if (!out) return E_INVALIDARG;
  *out = node ? Wrap(tree, node) : nullptr;
  return node ? S_OK : S_FALSE;
}

// ---------------------------------------------------------------------------
// Element attributes

HRESULT ElementGetAttribute(Tree* tree, xmlNodePtr e, const std::string& name, std::string* value, xmlAttrPtr* attr) {
  if (e->type != XML_ELEMENT_NODE) return E_FAIL;
  // libxml2 keeps namespace declarations in the element's nsDef list, apart from its attributes,
  // while the DOM shows them as attributes. Names such as "xmlns" and "xmlns:p" are therefore
  // looked up there, and NsAttr supplies an attribute node to stand for the declaration.
  if (IsXmlnsName(name)) {
    std::string p = DeclPrefix(name);
    xmlNsPtr d = FindDecl(e, p.empty() ? nullptr : X(p));
    if (!d) return S_FALSE;
    if (value) *value = d->href ? C(d->href) : "";
    if (attr) *attr = tree->NsAttr(d);
    return S_OK;
  }
  xmlAttrPtr a = FindAttr(e, name);
  if (!a) return S_FALSE;
  // Value and node are each optional; callers pass null for what they don't need.
  if (value) *value = AttrValue(a);
  if (attr) *attr = a;
  return S_OK;
}

// Sets an attribute by qualified name, creating it when missing. Namespace declarations take a
// path of their own and can be refused; an ordinary attribute that exists is changed in place, so
// its node and any wrapper stay the same.
HRESULT ElementSetAttribute(Tree* tree, xmlNodePtr e, const std::string& name, const std::string& value) {
  if (e->type != XML_ELEMENT_NODE) return E_FAIL;
  // xmlValidateName answers 0 for a valid name.
  if (name.empty() || xmlValidateName(X(name), 0) != 0) return E_FAIL;
  if (IsXmlnsName(name)) {
    std::string p = DeclPrefix(name);
    // A prefix cannot be bound to the empty URI, "xmlns:" needs something after the colon, and xml
    // and xmlns may not be declared. The default declaration is exempt: xmlns="" passes.
    if (name != "xmlns" && (p.empty() || value.empty() || p == "xml" || p == "xmlns")) return E_FAIL;
    const xmlChar* prefix = p.empty() ? nullptr : X(p);
    if (xmlNsPtr d = FindDecl(e, prefix)) {
      // Setting the URI that is already there succeeds even when the namespace is in use, because
      // nothing changes.
      if (xmlStrEqual(d->href, X(value))) return S_OK;
      // Elements and attributes point to the xmlNs itself, so a new URI in it would silently move
      // them into another namespace.
      if (NsInUse(e, d)) return E_FAIL;
      xmlFree(const_cast<xmlChar*>(d->href));
      d->href = xmlStrdup(X(value));
      // If an attribute node already stands for this declaration, its text is brought into line
      // with the new URI. None is created here otherwise.
      auto it = tree->nsAttrs.find(d);
      if (it != tree->nsAttrs.end()) SetChildText(tree, reinterpret_cast<xmlNodePtr>(it->second), value);
    } else if (!xmlNewNs(e, X(value), prefix)) {
      return E_FAIL;
    }
    tree->Touch(e);
    tree->Changed();
    return S_OK;
  }
  if (xmlAttrPtr a = FindAttr(e, name)) {
    SetAttrValue(tree, a, value);
    return S_OK;
  }
  size_t colon = name.find(':');
  xmlAttrPtr a = nullptr;
  if (colon != std::string::npos) {
    std::string p = name.substr(0, colon), local = name.substr(colon + 1);
    // With "p:id" and p bound in scope, the attribute gets the local name "id" and that namespace.
    // If p is not bound, or nothing follows the colon, a stays null and the fallback below stores
    // the whole text as a name without a namespace.
    if (xmlNsPtr ns = xmlSearchNs(tree->doc, e, X(p)); ns && !local.empty())
      a = xmlNewNsProp(e, ns, X(local), X(value));
  }
  if (!a) a = xmlNewProp(e, X(name), X(value));
  if (!a) return E_OUTOFMEMORY;
  tree->Touch(e);
  tree->Changed();
  return S_OK;
}

HRESULT ElementRemoveAttribute(Tree* tree, xmlNodePtr e, const std::string& name, xmlAttrPtr* removed) {
  if (removed) *removed = nullptr;
  if (e->type != XML_ELEMENT_NODE) return E_FAIL;
  if (IsXmlnsName(name)) {
    std::string p = DeclPrefix(name);
    xmlNsPtr d = FindDecl(e, p.empty() ? nullptr : X(p));
    if (!d) return S_FALSE;
    // Elements or attributes in the subtree would be left pointing to a namespace that is no
    // longer declared here.
    if (NsInUse(e, d)) return E_FAIL;
    // The attribute node is fetched while the declaration is still in place.
    if (removed) *removed = tree->NsAttr(d);
    // Walks the links themselves instead of the entries, so removing the first declaration needs
    // no special case. The loop has no end test because FindDecl has just found d in this list.
    xmlNsPtr* link = &e->nsDef;
    while (*link != d) link = &(*link)->next;
    *link = d->next;
    d->next = nullptr;
    // The unlinked declaration is handed to the tree and not freed, since an attribute node
    // returned to the caller may still stand for it.
    tree->KeepNs(d);
    tree->Touch(e);
    tree->Changed();
    return S_OK;
  }
  xmlAttrPtr a = FindAttr(e, name);
  if (!a) return S_FALSE;
  Detach(tree, reinterpret_cast<xmlNodePtr>(a));
  if (removed) *removed = a;
  return S_OK;
}

// Makes the attribute the last one of the element. It sets links and nothing else: taking the
// attribute off the orphans and reporting the change are left to the caller. The list is walked
// because libxml2 keeps no pointer to its last attribute.
void LinkLastAttribute(xmlNodePtr e, xmlAttrPtr a) {
  a->parent = e;
  a->next = nullptr;
  a->prev = nullptr;
  if (!e->properties) {
    e->properties = a;
  } else {
    xmlAttrPtr last = e->properties;
    while (last->next) last = last->next;
    last->next = a;
    a->prev = last;
  }
}

HRESULT ElementSetAttributeNode(Tree* tree, xmlNodePtr e, xmlAttrPtr a, xmlAttrPtr* replaced) {
  *replaced = nullptr;
  if (e->type != XML_ELEMENT_NODE || a->doc != tree->doc) return E_INVALIDARG;
  // Setting an attribute on the element it is already on does nothing and succeeds. One that
  // belongs to another element has to be removed there first.
  if (a->parent) return a->parent == e ? S_OK : E_FAIL;
  std::string name = QName(reinterpret_cast<xmlNodePtr>(a));
  // A declaration is applied by name and value. The node passed in is not linked to the element,
  // and replaced stays null.
  if (tree->NsOfAttr(a) || IsXmlnsName(name)) return ElementSetAttribute(tree, e, name, AttrValue(a));
  xmlAttrPtr old = nullptr;
  for (xmlAttrPtr x = e->properties; x && !old; x = x->next) {
    if (!xmlStrEqual(x->name, a->name)) continue;
    // Two attributes are the same when local name and namespace URI agree; the prefix does not
    // matter. If p and q are both bound to one URI, setting p:id replaces q:id. Without a
    // namespace the other must have none either.
    if (a->ns ? (x->ns && xmlStrEqual(x->ns->href, a->ns->href)) : !x->ns) old = x;
  }
  tree->orphans.erase(reinterpret_cast<xmlNodePtr>(a));
  a->parent = e;
  if (old) {
    // libxml2's table of IDs points to the attribute, so the entry has to go before the attribute
    // leaves the element.
    if (old->atype == XML_ATTRIBUTE_ID) xmlRemoveID(tree->doc, old);
    // The new attribute takes the place of the old one, which keeps the attribute order.
    a->prev = old->prev;
    a->next = old->next;
    if (old->prev)
      old->prev->next = a;
    else
      e->properties = a;
    if (old->next) old->next->prev = a;
    old->parent = nullptr;
    old->prev = old->next = nullptr;
    // The replaced attribute is kept by the tree as an orphan, because the caller may still be
    // handed its node.
    tree->Orphan(reinterpret_cast<xmlNodePtr>(old));
  } else {
    LinkLastAttribute(e, a);
  }
  FixAttrNamespace(tree, e, a);
  tree->Touch(e);
  tree->Changed();
  *replaced = old;
  return S_OK;
}

// Lists declarations first, then ordinary attributes, each in document order: an element written
// with id="1" and then xmlns:p="u" gives xmlns:p, id. Attribute maps take their indexes from this
// order.
std::vector<xmlNodePtr> ElementAttributes(Tree* tree, xmlNodePtr e) {
  std::vector<xmlNodePtr> out;
  if (e->type != XML_ELEMENT_NODE) return out;
  for (xmlNsPtr d = e->nsDef; d; d = d->next)
    if (xmlAttrPtr a = tree->NsAttr(d)) out.push_back(reinterpret_cast<xmlNodePtr>(a));
  for (xmlAttrPtr a = e->properties; a; a = a->next) out.push_back(reinterpret_cast<xmlNodePtr>(a));
  return out;
}

// ---------------------------------------------------------------------------
// IXMLDOMNode operations

HRESULT NodeName(Tree*, xmlNodePtr n, BSTR* out) {
  if (!out) return E_INVALIDARG;
  return OutBstr(QName(n), out);
}

HRESULT NodeValue(Tree*, xmlNodePtr n, VARIANT* out) {
  if (!out) return E_INVALIDARG;
  VariantInit(out);
  switch (n->type) {
    case XML_ATTRIBUTE_NODE: case XML_TEXT_NODE: case XML_CDATA_SECTION_NODE: case XML_COMMENT_NODE:
    case XML_PI_NODE: {
      HRESULT hr = OutBstr(Content(n), &out->bstrVal);
      if (FAILED(hr)) return hr;
      out->vt = VT_BSTR;
      return S_OK;
    }
    // Elements, documents and the remaining kinds have no value of their own: VT_NULL with
    // S_FALSE.
    default:
      out->vt = VT_NULL;
      return S_FALSE;
  }
}

HRESULT PutNodeValue(Tree* t, xmlNodePtr n, const VARIANT& v) {
  std::string s;
  HRESULT hr = VariantText(v, &s);
  if (FAILED(hr)) return hr;
  switch (n->type) {
    case XML_ATTRIBUTE_NODE: {
      auto* a = reinterpret_cast<xmlAttrPtr>(n);
      // The value of a namespace declaration cannot be changed through its node. Writing the value
      // it already has is accepted as a change of nothing.
      if (t->NsOfAttr(a)) return s == AttrValue(a) ? S_OK : E_FAIL;
      SetAttrValue(t, a, s);
      return S_OK;
    }
    case XML_TEXT_NODE: case XML_CDATA_SECTION_NODE: case XML_COMMENT_NODE: case XML_PI_NODE:
      t->Touch(n);
      xmlNodeSetContent(n, X(s));
      return S_OK;
    default:
      return E_FAIL;
  }
}

HRESULT NodeType(Tree*, xmlNodePtr n, DOMNodeType* out) {
  if (!out) return E_INVALIDARG;
  *out = DomType(n);
  return S_OK;
}

HRESULT ParentNode(Tree* t, xmlNodePtr n, IXMLDOMNode** out) {
  // libxml2 records the element as the parent of an attribute, but in the DOM an attribute has no
  // parent.
  xmlNodePtr p = (n->type == XML_ATTRIBUTE_NODE) ? nullptr : n->parent;
  if (p && !IsExposed(p)) p = nullptr;
  return OutNode(t, p, out);
}

// The list follows the document: children added later show up in a list obtained earlier.
HRESULT ChildNodes(Tree* t, xmlNodePtr n, IXMLDOMNodeList** out) {
  return MakeNodeList(t, ListKind::Children, n, {}, {}, out);
}

HRESULT FirstChild(Tree* t, xmlNodePtr n, IXMLDOMNode** out) { return OutNode(t, FirstChildOf(n), out); }
HRESULT LastChild(Tree* t, xmlNodePtr n, IXMLDOMNode** out) { return OutNode(t, LastChildOf(n), out); }
HRESULT PreviousSibling(Tree* t, xmlNodePtr n, IXMLDOMNode** out) { return OutNode(t, PrevOf(n), out); }
HRESULT NextSibling(Tree* t, xmlNodePtr n, IXMLDOMNode** out) { return OutNode(t, NextOf(n), out); }

HRESULT Attributes(Tree* t, xmlNodePtr n, IXMLDOMNamedNodeMap** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  // Nodes other than elements have no attribute map; that is S_FALSE with null, not a failure.
  if (n->type != XML_ELEMENT_NODE) return S_FALSE;
  return MakeAttributeMap(t, n, out);
}

namespace {

// The node behind an interface of this tree, or null.
xmlNodePtr NodeOf(Tree* t, IUnknown* p) {
  NodeAccess* a = Access(p);
  if (!a || a->AccessTree() != t) return nullptr;
  return a->AccessNode();
}

}  // namespace

HRESULT InsertBefore(Tree* t, xmlNodePtr n, IXMLDOMNode* child, const VARIANT& ref, IXMLDOMNode** out) {
  if (out) *out = nullptr;
  xmlNodePtr c = child ? NodeOf(t, child) : nullptr;
  if (!c) return E_INVALIDARG;
  const VARIANT* r = &ref;
  // Script callers may pass the reference node as a variant by reference; one such level is taken
  // off.
  if (r->vt == (VT_BYREF | VT_VARIANT) && r->pvarVal) r = r->pvarVal;
  xmlNodePtr refNode = nullptr;
  if (r->vt == VT_UNKNOWN || r->vt == VT_DISPATCH) {
    IUnknown* u = r->vt == VT_UNKNOWN ? r->punkVal : r->pdispVal;
    // A null object pointer is allowed and, like VT_EMPTY and VT_NULL, means no reference node,
    // which puts the child last.
    if (u) {
      refNode = NodeOf(t, u);
      // The reference node must be a child of n. Attributes are excluded by type because their
      // parent pointer also names the element.
      if (!refNode || refNode->parent != n || refNode->type == XML_ATTRIBUTE_NODE) return E_INVALIDARG;
    }
  } else if (r->vt != VT_EMPTY && r->vt != VT_NULL) {
    return E_INVALIDARG;
  }
  // An xml processing instruction given to the document is not linked as a child. Its content goes
  // to ApplyDeclaration, and the caller still gets the node back as if inserted.
  if (n->type == XML_DOCUMENT_NODE && c->type == XML_PI_NODE && xmlStrEqual(c->name, BAD_CAST "xml")) {
    ApplyDeclaration(t, Content(c));
  } else {
    // Checked before anything is linked, so a refusal at this point leaves the child where it was.
    HRESULT hr = CheckInsert(t, n, c);
    if (FAILED(hr)) return hr;
    LinkBefore(t, n, c, refNode);
  }
  if (out) *out = Wrap(t, c);
  return S_OK;
}

HRESULT ReplaceChild(Tree* t, xmlNodePtr n, IXMLDOMNode* child, IXMLDOMNode* old, IXMLDOMNode** out) {
  if (out) *out = nullptr;
  xmlNodePtr c = child ? NodeOf(t, child) : nullptr;
  xmlNodePtr o = old ? NodeOf(t, old) : nullptr;
  if (!c || !o || o->parent != n || o->type == XML_ATTRIBUTE_NODE) return E_INVALIDARG;
  // Replacing a node with itself changes nothing and still returns the node. Without this test the
  // node would be linked before itself and then detached.
  if (c != o) {
    // The check is told which node is about to leave, as the two are never meant to stay side by
    // side.
    HRESULT hr = CheckInsert(t, n, c, o);
    if (FAILED(hr)) return hr;
    // The new child is linked while the old one is still in place, since the old one marks the
    // position.
    LinkBefore(t, n, c, o);
    Detach(t, o);
  }
  if (out) *out = Wrap(t, o);
  return S_OK;
}

HRESULT RemoveChild(Tree* t, xmlNodePtr n, IXMLDOMNode* child, IXMLDOMNode** out) {
  if (out) *out = nullptr;
  xmlNodePtr c = child ? NodeOf(t, child) : nullptr;
  // Attributes are turned away although their parent may be n; they are removed through the
  // element's attribute methods.
  if (!c || c->parent != n || c->type == XML_ATTRIBUTE_NODE) return E_INVALIDARG;
  Detach(t, c);
  if (out) *out = Wrap(t, c);
  return S_OK;
}

HRESULT HasChildNodes(Tree*, xmlNodePtr n, VARIANT_BOOL* out) {
  if (!out) return E_INVALIDARG;
  *out = FirstChildOf(n) ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT GetOwnerDocument(Tree* t, xmlNodePtr n, IXMLDOMDocument** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (n->type == XML_DOCUMENT_NODE) return S_FALSE;
  *out = OwnerDocument(t);
  (*out)->AddRef();
  return S_OK;
}

HRESULT CloneNode(Tree* t, xmlNodePtr n, VARIANT_BOOL deep, IXMLDOMNode** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  xmlNodePtr copy = nullptr;
  switch (n->type) {
    case XML_DOCUMENT_NODE:
      return CloneDocument(t, deep != VARIANT_FALSE, out);
    case XML_ATTRIBUTE_NODE: {
      auto* a = reinterpret_cast<xmlAttrPtr>(n);
      // A cloned attribute has its value whether or not a deep copy was asked for, and it belongs
      // to no element.
      xmlAttrPtr c = t->NewAttr(a->name, AttrValue(a));
      if (!c) return E_OUTOFMEMORY;
      // The clone has no element whose scope could supply the namespace, so it gets one from the
      // tree with the same URI and prefix.
      if (a->ns) c->ns = t->LooseNs(a->ns->href, a->ns->prefix);
      *out = Wrap(t, reinterpret_cast<xmlNodePtr>(c));
      return S_OK;
    }
    case XML_ELEMENT_NODE: case XML_TEXT_NODE: case XML_CDATA_SECTION_NODE: case XML_COMMENT_NODE:
    case XML_PI_NODE: case XML_ENTITY_REF_NODE:
      // For xmlDocCopyNode 1 copies the whole subtree, while 2 copies attributes and namespaces
      // without the children. A shallow clone of an element therefore still has its attributes.
      copy = xmlDocCopyNode(n, t->doc, deep != VARIANT_FALSE ? 1 : 2);
      break;
    default:
      return E_FAIL;
  }
  if (!copy) return E_OUTOFMEMORY;
  // Must come before Wrap, which would take a value left in _private for an existing wrapper.
  ClearWrappers(copy);
  t->Orphan(copy);
  *out = Wrap(t, copy);
  return S_OK;
}

HRESULT NodeTypeString(Tree*, xmlNodePtr n, BSTR* out) {
  // Indexed by the DOM node type number, which starts at 1, hence the empty first entry: 1 is
  // "element" and 3 is "text". Entries must stay in that order.
  static const char* const kNames[] = {"",          "element",          "attribute",    "text",
                                       "cdatasection", "entityreference", "entity",       "processinginstruction",
                                       "comment",   "document",         "documenttype", "documentfragment",
                                       "notation"};
  if (!out) return E_INVALIDARG;
  return OutBstr(std::string(kNames[DomType(n)]), out);
}

HRESULT GetText(Tree* t, xmlNodePtr n, BSTR* out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  std::string s = Content(n);
  // Trimming applies to the gathered text of elements and documents. A text node or attribute
  // gives its content as it stands, whatever the white space setting.
  if ((n->type == XML_ELEMENT_NODE || n->type == XML_DOCUMENT_NODE) && !PreservesWhiteSpace(t)) s = TrimXmlSpace(s);
  return OutBstr(s, out);
}

HRESULT PutText(Tree* t, xmlNodePtr n, BSTR text) {
  std::string s = ToU8(text);
  switch (n->type) {
    case XML_ELEMENT_NODE:
      SetChildText(t, n, s);
      return S_OK;
    case XML_ATTRIBUTE_NODE: case XML_TEXT_NODE: case XML_CDATA_SECTION_NODE: case XML_COMMENT_NODE:
    case XML_PI_NODE: {
      VARIANT v;
      VariantInit(&v);
      v.vt = VT_BSTR;
      // The variant borrows the caller's string and must not be cleared here, or the BSTR would be
      // freed under the caller.
      v.bstrVal = text;
      return PutNodeValue(t, n, v);
    }
    default:
      return E_FAIL;
  }
}

HRESULT GetXml(Tree*, xmlNodePtr n, BSTR* out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  return OutBstr(Serialize(n), out);
}

HRESULT SelectNodes(Tree* t, xmlNodePtr n, BSTR query, IXMLDOMNodeList** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (!query) return E_INVALIDARG;
  std::vector<xmlNodePtr> found;
  HRESULT hr = Select(t, n, ToU8(query), SelectionNamespaces(t), &found);
  if (FAILED(hr)) return hr;
  // The result is a snapshot: later changes to the tree neither add nodes to this list nor take
  // any out.
  return MakeNodeList(t, ListKind::Fixed, n, {}, std::move(found), out);
}

HRESULT SelectSingleNode(Tree* t, xmlNodePtr n, BSTR query, IXMLDOMNode** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (!query) return E_INVALIDARG;
  std::vector<xmlNodePtr> found;
  HRESULT hr = Select(t, n, ToU8(query), SelectionNamespaces(t), &found);
  if (FAILED(hr)) return hr;
  // The whole query is evaluated and the first node found is returned; no match is S_FALSE with
  // null.
  return OutNode(t, found.empty() ? nullptr : found.front(), out);
}

HRESULT GetNamespaceUri(Tree*, xmlNodePtr n, BSTR* out) {
  if (!out) return E_INVALIDARG;
  return OutBstr(NamespaceUri(n), out);
}

HRESULT GetPrefix(Tree*, xmlNodePtr n, BSTR* out) {
  if (!out) return E_INVALIDARG;
  return OutBstr(Prefix(n), out);
}

HRESULT GetBaseName(Tree*, xmlNodePtr n, BSTR* out) {
  if (!out) return E_INVALIDARG;
  return OutBstr(BaseName(n), out);
}

HRESULT GetElementsByTagName(Tree* t, xmlNodePtr n, BSTR name, IXMLDOMNodeList** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (!name) return E_INVALIDARG;
  // The list is filled when first used, so this call itself does not search the tree.
  return MakeNodeList(t, ListKind::ByTagName, n, ToU8(name), {}, out);
}

}  // namespace zv::xml::detail

namespace zv::xml {

namespace {

// Whether a UTF-8 text reads as the UTF-16 text: ASCII unit for unit, the
// rest converted.
ZV_NO_COVERAGE bool SameUtf8(std::string_view utf8, std::u16string_view want) {
  if (!detail::IsAscii(utf8)) return detail::ToU16(utf8) == want;
  // In pure ASCII one byte is one UTF-16 unit, so different sizes settle the matter without a
  // comparison.
  if (utf8.size() != want.size()) return false;
  for (size_t i = 0; i < utf8.size(); ++i)
    if (static_cast<char16_t>(static_cast<unsigned char>(utf8[i])) != want[i]) return false;
  return true;
}

}  // namespace

// Returns the index of the first name that matches, count when none does, and -1 when the object
// is not one of this implementation's nodes. With the names "a" and "b", an element p:b gives 1,
// p:c gives 2. A node that is not an element also gives count.
int ElementLocalNameIn(IUnknown* pNode, const std::u16string_view* pNames, size_t count) {
  detail::NodeAccess* pAccess = detail::Access(pNode);
  xmlNodePtr node = pAccess ? pAccess->AccessNode() : nullptr;
  if (!node || (count && !pNames)) return -1;
  const int none = static_cast<int>(count);
  if (node->type != XML_ELEMENT_NODE) return none;
  // The base name read in place, as BaseName makes it: the whole name of an
  // element in a namespace, else what follows its first colon.
  std::string_view base = node->name ? std::string_view(reinterpret_cast<const char*>(node->name)) : std::string_view();
  // Without a namespace the name may still hold an unresolved prefix: "p:item" is then read as
  // "item". With a namespace libxml2 has already split the prefix off.
  if (!node->ns) {
    const size_t colon = base.find(':');
    if (colon != std::string_view::npos) base.remove_prefix(colon + 1);
  }
  for (size_t i = 0; i < count; ++i)
    if (SameUtf8(base, pNames[i])) return static_cast<int>(i);
  return none;
}

int ElementLocalNameIs(IUnknown* pNode, std::u16string_view local) {
  const int index = ElementLocalNameIn(pNode, &local, 1);
  // With one name, index 0 is the match and 1 means no match, so the result is 1 for yes, 0 for no
  // and -1 for undecided.
  return index < 0 ? -1 : index == 0 ? 1 : 0;
}

namespace {

// Whether a UTF-8 text of the document reads as the UTF-16 text (null: the
// empty text). ASCII compares unit for unit and a difference there is
// final; the first byte that is not ASCII has the whole text converted.
ZV_NO_COVERAGE bool SameText(const xmlChar* text, std::u16string_view want) {
  const xmlChar* p = text ? text : reinterpret_cast<const xmlChar*>("");
  const char16_t* w = want.data();
  size_t i = 0;
  for (; p[i]; ++i) {
    if (p[i] >= 0x80) return detail::ToU16(p) == want;
    // The length is tested before w[i] is read, which also covers an empty view whose data pointer
    // may be null.
    if (i >= want.size() || w[i] != static_cast<char16_t>(p[i])) return false;
  }
  // The document text has ended; it is equal only if the wanted text ends here too and is not
  // merely longer.
  return i == want.size();
}

// An element's local name as get_baseName gives it, in place.
const xmlChar* LocalNameOf(xmlNodePtr e) {
  const xmlChar* name = e->name ? e->name : reinterpret_cast<const xmlChar*>("");
  if (e->ns) return name;
  const xmlChar* colon = xmlStrchr(name, ':');
  return colon ? colon + 1 : name;
}

// Whether the attribute's value (its text children) ends in the local part
// (the text after its first colon, or all of it).
bool ValueLocalPartIs(xmlAttrPtr a, std::u16string_view local) {
  xmlNodePtr c = a->children;
  // An attribute with an empty value has no children at all.
  if (!c) return local.empty();
  if (!c->next && c->type == XML_TEXT_NODE) {
    const xmlChar* v = c->content ? c->content : reinterpret_cast<const xmlChar*>("");
    const xmlChar* colon = xmlStrchr(v, ':');
    return SameText(colon ? colon + 1 : v, local);
  }
  // Values made of several nodes, such as ones with entity references, are joined into a string
  // first.
  const std::string value = detail::AttrValue(a);
  const size_t colon = value.find(':');
  // The temporary string lasts until SameText has returned, so the pointer passed to it stays
  // valid.
  return SameText(detail::X(colon == std::string::npos ? value : value.substr(colon + 1)), local);
}

// The prefixes a walk of a node's scope has taken, as the document holds
// them (null: the default namespace).
class TakenPrefixes {
 public:
  // False when the prefix was taken before (a nearer binding hides it).
  ZV_NO_COVERAGE bool Take(const xmlChar* prefix) {
    // The pointers are stored, not the texts, so an object of this class is good for one walk
    // during which the document does not change. The default namespace is kept as the empty string
    // to make it comparable.
    const xmlChar* key = prefix ? prefix : reinterpret_cast<const xmlChar*>("");
    for (size_t i = 0; i < n_; ++i)
      if (xmlStrEqual(fixed_[i], key)) return false;
    for (const xmlChar* k : more_)
      if (xmlStrEqual(k, key)) return false;
    // The first 16 prefixes need no heap memory; the 17th and later ones go to the vector.
    if (n_ < kFixed)
      fixed_[n_++] = key;
    else
      more_.push_back(key);
    return true;
  }

 private:
  static constexpr size_t kFixed = 16;
  const xmlChar* fixed_[kFixed] = {};
  size_t n_ = 0;
  std::vector<const xmlChar*> more_;
};

xmlNodePtr NodeOf(IUnknown* p) {
  detail::NodeAccess* pAccess = p ? detail::Access(p) : nullptr;
  return pAccess ? pAccess->AccessNode() : nullptr;
}

// Calls visit(prefix, href) for every binding of the node's scope in the
// order a namespace manager's node context holds them, hidden ones left
// out, until it answers true; whether one did.
template <class Visit>
ZV_NO_COVERAGE bool WalkScope(xmlNodePtr n, Visit&& visit) {
  TakenPrefixes taken;
  // An attribute is in the scope of the element that carries it. One without an element has an
  // empty scope.
  if (n && n->type == XML_ATTRIBUTE_NODE) n = n->parent;
  for (; n && n->type == XML_ELEMENT_NODE; n = n->parent) {
    // The walk goes from the node outward and Take runs before visit, so an outer binding of a
    // prefix already seen is not reported. If an outer element binds p to u1 and an inner one
    // binds p to u2, a walk from the inner element reports p with u2 alone.
    for (xmlNsPtr d = n->nsDef; d; d = d->next)
      if (taken.Take(d->prefix) && visit(d->prefix, d->href)) return true;
    // Adds the namespace the element itself is in, which matters when no declaration for it has
    // been met under that prefix.
    if (n->ns && taken.Take(n->ns->prefix) && visit(n->ns->prefix, n->ns->href)) return true;
  }
  return false;
}

}  // namespace

// Finds the next child element by namespace, local name and the local part of its name attribute.
// Passing the element last found as pAfter continues the search behind it; with null it starts at
// the first child. S_FALSE with a null output says there are no more.
HRESULT FindChildElementByNameLocal(IUnknown* pParent, IUnknown* pAfter, std::u16string_view uri,
                                    std::u16string_view local, std::u16string_view nameLocal,
                                    IXMLDOMElement** ppElement) {
  if (!ppElement) return E_INVALIDARG;
  *ppElement = nullptr;
  detail::NodeAccess* pAccess = pParent ? detail::Access(pParent) : nullptr;
  xmlNodePtr parent = pAccess ? pAccess->AccessNode() : nullptr;
  if (!parent) return E_NOINTERFACE;
  xmlNodePtr n = nullptr;
  if (pAfter) {
    xmlNodePtr after = NodeOf(pAfter);
    // The starting point must be a child of this parent; otherwise the walk would run through the
    // children of another node.
    if (!after || after->parent != parent) return E_INVALIDARG;
    n = detail::NextOf(after);
  } else {
    n = detail::FirstChildOf(parent);
  }
  for (; n; n = detail::NextOf(n)) {
    if (n->type != XML_ELEMENT_NODE || !SameText(LocalNameOf(n), local)) continue;
    // The attribute getAttribute("name") reads: the first one whose
    // qualified name is "name". Its local part differs among siblings more
    // often than their namespace, which is compared last.
    xmlAttrPtr name = nullptr;
    for (xmlAttrPtr a = n->properties; a && !name; a = a->next)
      if (!(a->ns && a->ns->prefix) && xmlStrEqual(a->name, reinterpret_cast<const xmlChar*>("name"))) name = a;
    if (!name || !ValueLocalPartIs(name, nameLocal)) continue;
    // An element without a namespace matches the empty URI, as SameText reads null as empty text.
    if (!SameText(n->ns ? n->ns->href : nullptr, uri)) continue;
    return detail::WrapAs(pAccess->AccessTree(), n, IID_IXMLDOMElement, reinterpret_cast<void**>(ppElement));
  }
  return S_FALSE;
}

// Returns 1 with the prefix, 0 when the scope does not bind the URI, and -1 when the node or the
// output is unusable. In the last two cases *pPrefix is not written. An empty prefix with 1 means
// the default namespace.
int NodeScopePrefix(IUnknown* pNode, std::u16string_view uri, std::u16string* pPrefix) {
  xmlNodePtr n = NodeOf(pNode);
  if (!n || !pPrefix) return -1;
  const xmlChar* found = nullptr;
  const bool bound = WalkScope(n, [&](const xmlChar* prefix, const xmlChar* href) {
    if (!SameText(href, uri)) return false;
    found = prefix;
    return true;
  });
  if (!bound) return 0;
  *pPrefix = found ? detail::ToU16(found) : std::u16string();
  return 1;
}

// The counterpart of NodeScopePrefix, with the same three answers. A scope with xmlns="" gives 1
// and an empty URI for the empty prefix, which differs from 0, where nothing binds it.
int NodeScopeUri(IUnknown* pNode, std::u16string_view prefix, std::u16string* pUri) {
  xmlNodePtr n = NodeOf(pNode);
  if (!n || !pUri) return -1;
  const xmlChar* found = nullptr;
  const bool bound = WalkScope(n, [&](const xmlChar* p, const xmlChar* href) {
    if (!SameText(p, prefix)) return false;
    found = href;
    return true;
  });
  if (!bound) return 0;
  *pUri = found ? detail::ToU16(found) : std::u16string();
  return 1;
}

namespace {

// The binding of a prefix ("" the default namespace) in a node's scope, as
// NodeScopeUri finds it: false when the scope does not bind it.
bool ScopeHrefOf(xmlNodePtr n, std::string_view prefix, std::string_view* pUri) {
  const xmlChar* found = nullptr;
  const bool bound = WalkScope(n, [&](const xmlChar* p, const xmlChar* href) {
    if (std::string_view(p ? detail::C(p) : "") != prefix) return false;
    found = href;
    return true;
  });
  // The view points into the document's own text, so it is good until the declaration is changed
  // or freed. It is left as it was when nothing binds the prefix.
  if (bound) *pUri = found ? std::string_view(detail::C(found)) : std::string_view();
  return bound;
}

// The prefix of the first binding of the URI in a node's scope, as
// NodeScopePrefix finds it: false when the scope does not bind it.
bool ScopePrefixOf(xmlNodePtr n, std::string_view uri, const xmlChar** ppPrefix) {
  const xmlChar* found = nullptr;
  const bool bound = WalkScope(n, [&](const xmlChar* prefix, const xmlChar* href) {
    if (std::string_view(href ? detail::C(href) : "") != uri) return false;
    found = prefix;
    return true;
  });
  *ppPrefix = found;
  // True with a null prefix means the default namespace, so callers that need a prefix have to
  // test both the answer and the pointer.
  return bound;
}

// Names and texts a named copy takes as they are: printable ASCII (tab,
// line feed and carriage return too for texts), shorter than the name limit
// of the document builders.
constexpr size_t kNamedCopyMaxName = 10000;
// The empty string passes, and so does a colon; callers that need a local part test for that
// themselves. A space does not pass, so "a b" is declined.
ZV_NO_COVERAGE bool IsPlainName(std::string_view s) {
  if (s.size() >= kNamedCopyMaxName) return false;
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7E) return false;
  return true;
}
ZV_NO_COVERAGE bool IsPlainText(std::string_view s) {
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if ((u < 0x20 && u != 0x9 && u != 0xA && u != 0xD) || u > 0x7E) return false;
  }
  return true;
}

// An attribute of no namespace declaration holding the text, put last on e.
bool AddPlainAttr(xmlDocPtr doc, xmlNodePtr e, const char* name, xmlNsPtr ns, const std::string& value) {
  // The attribute is made without a value and its text node is added by hand, because
  // xmlNewDocProp would read entity references in a value. An ampersand in the text thus stays a
  // plain character.
  xmlAttrPtr a = xmlNewDocProp(doc, BAD_CAST name, nullptr);
  if (!a) return false;
  a->ns = ns;
  // Linked before the text is made, so if that fails the caller frees the attribute together with
  // e.
  detail::LinkLastAttribute(e, a);
  if (!value.empty()) {
    xmlNodePtr t = xmlNewDocText(doc, detail::X(value));
    if (!t) return false;
    t->parent = reinterpret_cast<xmlNodePtr>(a);
    a->children = a->last = t;
  }
  return true;
}

// The declaration with a prefix for the URI that a builder finds in the
// scope of e (and of every new element below it, which declares nothing).
xmlNsPtr PrefixedNsInScope(xmlDocPtr doc, xmlNodePtr e, std::string_view uri) {
  const xmlChar* prefix = nullptr;
  // The first binding of the URI decides. If that is the default namespace, the answer is null,
  // since a QName in an attribute value needs a prefix here.
  if (!ScopePrefixOf(e, uri, &prefix) || !prefix || !IsPlainName(detail::C(prefix))) return nullptr;
  // The walk gives a prefix while new nodes need the xmlNs itself. The URI is compared again
  // because both look-ups have to agree on what the prefix means.
  xmlNsPtr ns = xmlSearchNs(doc, e, prefix);
  if (!ns || !ns->href || uri != detail::C(ns->href)) return nullptr;
  return ns;
}

// An element's namespace URI as NamespaceUri gives it, in place.
std::string_view ElementNsUri(xmlNodePtr e) {
  return e->ns && e->ns->href ? std::string_view(detail::C(e->ns->href)) : std::string_view();
}

// "prefix:local" with the prefix of a namespace declared with one.
std::string QNameWith(xmlNsPtr ns, std::string_view local) {
  // Expects a namespace with a prefix; the default namespace has a null one.
  std::string qname = detail::C(ns->prefix);
  qname += ':';
  qname += local;
  return qname;
}

// "prefix:local" for a name of the URI, with the prefix the scope of e binds
// to it (false when there is none, or only the default namespace).
bool PrefixedQName(xmlDocPtr doc, xmlNodePtr e, std::string_view uri, std::string_view local, std::string* pQName) {
  xmlNsPtr ns = uri.empty() ? nullptr : PrefixedNsInScope(doc, e, uri);
  if (!ns) return false;
  *pQName = QNameWith(ns, local);
  return true;
}

// The namespace the scope of e binds with a prefix to the URI, for a name of
// that local part: null when there is none, or the local part is not plain
// or makes no valid QName with the prefix.
xmlNsPtr PrefixedNsForName(xmlDocPtr doc, xmlNodePtr e, std::string_view uri, std::string_view local) {
  if (uri.empty() || !IsPlainName(local)) return nullptr;
  xmlNsPtr ns = PrefixedNsInScope(doc, e, uri);
  // xmlValidateQName answers 0 for a valid name. Plain characters alone are not enough: "1a" is
  // plain but cannot be a local name.
  if (!ns || xmlValidateQName(detail::X(QNameWith(ns, local)), 0) != 0) return nullptr;
  return ns;
}

// A new element of the URI and local name, not linked, in the namespace the
// scope of parent binds with a prefix: S_FALSE when there is none or the
// name is not plain or no valid QName.
HRESULT NewElementInScope(xmlDocPtr doc, xmlNodePtr parent, std::string_view uri, std::string_view local,
                          xmlNodePtr* ppElement) {
  *ppElement = nullptr;
  xmlNsPtr ns = PrefixedNsForName(doc, parent, uri, local);
  if (!ns) return S_FALSE;
  *ppElement = xmlNewDocNode(doc, ns, detail::X(std::string(local)), nullptr);
  return *ppElement ? S_OK : E_OUTOFMEMORY;
}

// Copies a tree of named elements from one document into another, rewriting prefixes in QName
// values to those the target declares. What it cannot reproduce under its rules it declines, and
// the caller can then take another route. The copy stays unlinked from the target until it is
// complete, so declining or running out of memory leaves the target tree as it was.
class NamedCopier {
 public:
  enum Result { kCopied, kDeclined, kNoMemory };

  NamedCopier(detail::Tree* pSource, detail::Tree* pTarget, xmlNodePtr targetParent, const NamedTreeCopy& rules)
      : source_(pSource),
        target_(pTarget),
        parent_(targetParent),
        valueUri_(rules.valueUri),
        valueLocal_(rules.valueLocal),
        typeUri_(rules.typeUri),
        dropTopLocal_(rules.dropTopLocal),
        maxDepth_(rules.maxDepth) {}

  // Copies src, or with pOut null only checks that it could be copied.
  Result Copy(xmlNodePtr src, int depth, xmlNodePtr* pOut) {
    if (pOut) *pOut = nullptr;
    // The top element has depth 1, so a maxDepth of 3 admits three levels. This also bounds the
    // recursion.
    if (depth > maxDepth_) return kDeclined;
    const std::string local = detail::BaseName(src);
    const std::string_view uri = ElementNsUri(src);
    if (uri.empty() || !IsPlainName(local)) return kDeclined;
    xmlNsPtr ns = nullptr;
    if (!TargetNs(uri, &ns)) return kDeclined;
    // Elements of this name are leaves with a type attribute and text. Others are containers with
    // a name attribute and child elements.
    const bool value = uri == valueUri_ && local == valueLocal_;
    std::string attrValue;
    xmlNsPtr attrNs = nullptr;
    std::string text;
    if (value) {
      if (!ValueType(src, &attrValue, &attrNs)) return kDeclined;
      text = detail::Content(src);
      // Trims as GetText does, so the copied text equals what reading the source element's text
      // would give.
      if (!detail::PreservesWhiteSpace(source_)) text = detail::TrimXmlSpace(text);
      if (!IsPlainText(text)) return kDeclined;
    } else if (!NameValue(src, &attrValue)) {
      return kDeclined;
    }
    xmlNodePtr e = nullptr;
    // When only checking, e stays null; the tests above have run all the same, and the steps below
    // that build nodes are skipped.
    if (pOut && !(e = xmlNewDocNode(target_->doc, ns, detail::X(local), nullptr))) return kNoMemory;
    Result r = kCopied;
    // An empty value means no attribute is written. For "name" the namespace is null, as ValueType
    // alone fills attrNs.
    if (e && !attrValue.empty() && !AddPlainAttr(target_->doc, e, value ? "type" : "name", attrNs, attrValue))
      r = kNoMemory;
    if (e && r == kCopied && value) {
      // The text node stays when empty, as a builder's appended text does.
      xmlNodePtr t = xmlNewDocText(target_->doc, detail::X(text));
      if (t)
        detail::LinkLast(e, t);
      else
        r = kNoMemory;
    }
    for (xmlNodePtr c = value ? nullptr : detail::FirstChildOf(src); c && r == kCopied; c = detail::NextOf(c)) {
      // Text, comments and other nodes between the children of a container are not copied.
      if (c->type != XML_ELEMENT_NODE) continue;
      // Children the rules leave out of the top element are only checked:
      // a copy through the DOM would have made (and declared) them too.
      const bool checkOnly = !e || (depth == 1 && !dropTopLocal_.empty() && ElementNsUri(c) == valueUri_ &&
                                    detail::BaseName(c) == dropTopLocal_);
      xmlNodePtr copy = nullptr;
      // A check-only child still passes its answer up: if it cannot be copied, the whole copy is
      // declined even though the child would have been left out.
      r = Copy(c, depth + 1, checkOnly ? nullptr : &copy);
      if (copy) detail::LinkLast(e, copy);
    }
    if (r != kCopied) {
      // Frees the element with the children linked to it so far. The namespaces they point to
      // belong to the target's own declarations and are not freed along with them.
      if (e) xmlFreeNode(e);
      return r;
    }
    if (pOut) *pOut = e;
    return kCopied;
  }

 private:
  // The target's declaration for the URI, with a prefix, as its builder
  // finds it at the target parent (and so at every copy below it, which
  // declares nothing).
  bool TargetNs(std::string_view uri, xmlNsPtr* pNs) {
    // Remembers each URI already resolved, as a tree usually repeats a few namespaces. Misses are
    // not stored, because the first one ends the copy.
    for (const auto& [u, ns] : targetNs_)
      if (u == uri) {
        *pNs = ns;
        return true;
      }
    xmlNsPtr ns = PrefixedNsInScope(target_->doc, parent_, uri);
    if (!ns) return false;
    targetNs_.emplace_back(std::string(uri), ns);
    *pNs = ns;
    return true;
  }

  // A QName of the source's scope at src written with the target's prefix:
  // empty when it does not resolve to a namespace or has no local part;
  // false when the source's scope does not bind its prefix or the target's
  // does not bind its namespace.
  bool Requalify(xmlNodePtr src, const std::string& qname, std::string* pOut) {
    pOut->clear();
    if (!IsPlainName(qname)) return false;
    const size_t colon = qname.find(':');
    std::string_view uri;
    // A name without a colon is resolved through the default namespace, and if the scope declares
    // none the result is false. With p bound to urn:a in the source and q bound to it in the
    // target, "p:Item" becomes "q:Item".
    if (!ScopeHrefOf(src, colon == std::string::npos ? std::string_view() : std::string_view(qname).substr(0, colon),
                     &uri))
      return false;
    const std::string_view local = colon == std::string::npos ? std::string_view(qname)
                                                              : std::string_view(qname).substr(colon + 1);
    if (uri.empty() || local.empty()) return true;
    xmlNsPtr ns = nullptr;
    if (!TargetNs(uri, &ns)) return false;
    *pOut = QNameWith(ns, local);
    return true;
  }

  bool NameValue(xmlNodePtr src, std::string* pOut) {
    pOut->clear();
    std::string name;
    // An element without a name attribute is fine: the output stays empty and the copy gets none
    // either.
    if (detail::ElementGetAttribute(source_, src, "name", &name, nullptr) != S_OK) return true;
    return Requalify(src, name, pOut);
  }

  bool ValueType(xmlNodePtr src, std::string* pOut, xmlNsPtr* pNs) {
    pOut->clear();
    const xmlChar* prefix = nullptr;
    // The type attribute is read by qualified name, so the prefix the source binds to the type
    // namespace has to be found first. An attribute without a prefix would be in no namespace,
    // hence the test for null.
    if (!ScopePrefixOf(src, typeUri_, &prefix) || !prefix || !IsPlainName(detail::C(prefix))) return false;
    std::string type;
    if (detail::ElementGetAttribute(source_, src, std::string(detail::C(prefix)) + ":type", &type, nullptr) != S_OK)
      return true;
    if (!Requalify(src, type, pOut)) return false;
    // The target's declaration is needed only when there is a type to write.
    return pOut->empty() || TargetNs(typeUri_, pNs);
  }

  detail::Tree* source_;
  detail::Tree* target_;
  // The element the copy will go under. Its scope supplies the namespaces of the whole copy.
  xmlNodePtr parent_;
  // Views that do not own their text: the rules' strings must outlive the copier.
  std::string_view valueUri_, valueLocal_, typeUri_, dropTopLocal_;
  int maxDepth_;
  std::vector<std::pair<std::string, xmlNsPtr>> targetNs_;
};

}  // namespace

namespace {

// The first attribute of e whose qualified name is the name (one without a
// colon): an attribute of no prefix of that local name, as the attribute
// look-up by qualified name finds it, without making each one's name.
ZV_NO_COVERAGE xmlAttrPtr FindUnprefixedAttr(xmlNodePtr e, std::string_view name) {
  // No attribute's name holds a zero.
  if (name.find('\0') != std::string_view::npos) return nullptr;
  for (xmlAttrPtr a = e->properties; a; a = a->next) {
    if (a->ns && a->ns->prefix) continue;
    const char* n = a->name ? detail::C(a->name) : "";
    // The comparison stops at the first difference. As the name holds no zero, the end of n counts
    // as a difference and nothing behind it is read.
    size_t i = 0;
    while (i < name.size() && n[i] == name[i]) ++i;
    // The end of n is required too, so "name" does not match an attribute "names".
    if (i == name.size() && n[i] == 0) return a;
  }
  return nullptr;
}

}  // namespace

namespace {

// The URI and local part (UTF-8, in place, or in *pJoined when the value is
// made of several nodes) of an element's QName-valued attribute, as
// ElementQNameAttribute answers: 1 when read, 0 when the element has no
// such attribute, -1 when the scope does not decide.
int ReadQNameAttribute(IUnknown* pElement, std::u16string_view attr, std::string* pJoined, std::string_view* pUri,
                       std::string_view* pLocal) {
  detail::NodeAccess* pAccess = pElement ? detail::Access(pElement) : nullptr;
  xmlNodePtr e = pAccess ? pAccess->AccessNode() : nullptr;
  if (!e || e->type != XML_ELEMENT_NODE) return -1;
  const std::string name = detail::ToU8(attr);
  // Prefixed names and declarations are not handled here and give -1, as does an empty name.
  if (name.empty() || name.find(':') != std::string::npos || name == "xmlns") return -1;
  // The attribute getAttribute(name) reads, and its text in place when it
  // is one text node (the usual case), without copying either.
  const xmlAttrPtr a = FindUnprefixedAttr(e, name);
  if (!a) return 0;
  std::string_view value;
  const xmlNodePtr text = a->children;
  if (text && !text->next && (text->type == XML_TEXT_NODE || text->type == XML_CDATA_SECTION_NODE)) {
    value = text->content ? detail::C(text->content) : "";
  } else {
    *pJoined = detail::AttrValue(a);
    // The view refers to the caller's string, which therefore has to outlive the views returned.
    value = *pJoined;
  }
  const size_t colon = value.find(':');
  const std::string_view prefix = colon == std::string_view::npos ? std::string_view() : value.substr(0, colon);
  // An unbound prefix and an empty URI both leave the name undecided. With p bound to urn:t, the
  // value "p:string" gives the URI urn:t and the local part "string"; "string" alone uses the
  // default namespace.
  if (!ScopeHrefOf(e, prefix, pUri) || pUri->empty()) return -1;
  *pLocal = colon == std::string_view::npos ? value : value.substr(colon + 1);
  return 1;
}

}  // namespace

// Answers as ReadQNameAttribute does and hands out two strings the caller must free when the
// result is 1. A failed allocation returns its HRESULT, which is negative too, so callers should
// test for 1 and 0 and not for -1 alone.
int ElementQNameAttribute(IUnknown* pElement, std::u16string_view attr, BSTR* pUri, BSTR* pLocal) {
  if (!pUri || !pLocal) return -1;
  *pUri = nullptr;
  *pLocal = nullptr;
  std::string joined;
  std::string_view uri, local;
  const int read = ReadQNameAttribute(pElement, attr, &joined, &uri, &local);
  if (read != 1) return read;
  HRESULT hr = detail::OutBstr(uri, pUri);
  if (SUCCEEDED(hr)) hr = detail::OutBstr(local, pLocal);
  if (FAILED(hr)) {
    // Frees the URI when it was the local part that failed. If the URI itself failed the pointer
    // is null, which SysFreeString accepts.
    SysFreeString(*pUri);
    *pUri = nullptr;
    return hr;
  }
  return 1;
}

int ElementQNameAttributeIs(IUnknown* pElement, std::u16string_view attr, std::u16string_view uri,
                            std::u16string_view local) {
  std::string joined;
  std::string_view haveUri, haveLocal;
  const int read = ReadQNameAttribute(pElement, attr, &joined, &haveUri, &haveLocal);
  if (read != 1) return read;
  // A result of 0 covers two cases: the attribute is absent, or it names something else. The local
  // part is compared first.
  return SameUtf8(haveLocal, local) && SameUtf8(haveUri, uri) ? 1 : 0;
}

// S_FALSE means the copy was not made and the target tree is unchanged, so the caller can copy by
// other means. S_OK means the copy is the last child of the target parent.
HRESULT CopyNamedElementTree(IUnknown* pSource, IUnknown* pTargetParent, IUnknown* pTargetDocument,
                             const NamedTreeCopy& rules, IXMLDOMElement** ppCopy) {
  if (!ppCopy) return E_INVALIDARG;
  *ppCopy = nullptr;
  if (!pSource || !pTargetParent || !pTargetDocument) return E_INVALIDARG;
  detail::NodeAccess* pSrc = detail::Access(pSource);
  detail::NodeAccess* pParent = detail::Access(pTargetParent);
  detail::NodeAccess* pDoc = detail::Access(pTargetDocument);
  if (!pSrc || !pParent || !pDoc) return E_NOINTERFACE;
  detail::Tree* target = pParent->AccessTree();
  xmlNodePtr src = pSrc->AccessNode(), parent = pParent->AccessNode();
  if (!src || !parent || src->type != XML_ELEMENT_NODE) return E_INVALIDARG;
  // A copy under a document node, within one document or into another
  // document than the builder's is left to the DOM.
  if (parent->type != XML_ELEMENT_NODE || pDoc->AccessTree() != target || pSrc->AccessTree() == target) return S_FALSE;
  NamedCopier copier(pSrc->AccessTree(), target, parent, rules);
  xmlNodePtr copy = nullptr;
  switch (copier.Copy(src, 1, &copy)) {
    case NamedCopier::kDeclined: return S_FALSE;
    case NamedCopier::kNoMemory: return E_OUTOFMEMORY;
    case NamedCopier::kCopied: break;
  }
  // The copy belongs to no tree yet, so a refusal has to free it here.
  if (FAILED(detail::CheckInsert(target, parent, copy))) {
    xmlFreeNode(copy);
    return S_FALSE;
  }
  detail::LinkBefore(target, parent, copy, nullptr);
  const bool value = detail::NamespaceUri(copy) == rules.valueUri && detail::BaseName(copy) == rules.valueLocal;
  // When the top element is itself a value element, S_OK comes with a null *ppCopy. Callers must
  // not take S_OK alone as a promise of an element.
  if (value) return S_OK;
  return detail::WrapAs(target, copy, IID_IXMLDOMElement, reinterpret_cast<void**>(ppCopy));
}

namespace {

// The tree and parent element of a one-step append: S_OK; S_FALSE when the
// parent is no element of the document.
HRESULT AppendTarget(IUnknown* pParent, IUnknown* pDocument, IXMLDOMElement** ppElement, detail::Tree** ppTree,
                     xmlNodePtr* pParentNode) {
  if (!ppElement) return E_INVALIDARG;
  *ppElement = nullptr;
  if (!pParent || !pDocument) return E_INVALIDARG;
  detail::NodeAccess* pP = detail::Access(pParent);
  detail::NodeAccess* pDoc = detail::Access(pDocument);
  if (!pP || !pDoc) return E_NOINTERFACE;
  *ppTree = pP->AccessTree();
  *pParentNode = pP->AccessNode();
  xmlNodePtr parent = *pParentNode;
  // The document argument serves to confirm that the parent belongs to the tree the caller means;
  // the tree itself is taken from the parent.
  return !parent || parent->type != XML_ELEMENT_NODE || pDoc->AccessTree() != *ppTree ? S_FALSE : S_OK;
}

}  // namespace

// Creates an element with an optional name attribute and puts it last under the parent. The
// attribute is left out when nameUri or nameLocal is empty. Everything that can lead to S_FALSE is
// settled before the element is linked.
HRESULT AppendNamedElement(IUnknown* pParent, IUnknown* pDocument, std::string_view uri, std::string_view local,
                           std::string_view nameUri, std::string_view nameLocal, IXMLDOMElement** ppElement) {
  detail::Tree* tree = nullptr;
  xmlNodePtr parent = nullptr;
  if (const HRESULT target = AppendTarget(pParent, pDocument, ppElement, &tree, &parent); target != S_OK)
    return target;
  if (!nameUri.empty() && !nameLocal.empty() && !IsPlainName(nameLocal)) return S_FALSE;
  std::string name;
  // The attribute value is written with the prefix the parent's scope has for nameUri. With q
  // bound to it, nameLocal "Item" gives name="q:Item".
  if (!nameUri.empty() && !nameLocal.empty() && !PrefixedQName(tree->doc, parent, nameUri, nameLocal, &name))
    return S_FALSE;
  xmlNodePtr e = nullptr;
  HRESULT hr = NewElementInScope(tree->doc, parent, uri, local, &e);
  if (hr != S_OK) return hr;
  if (!name.empty() && !AddPlainAttr(tree->doc, e, "name", nullptr, name)) {
    // Not linked yet, so the element is freed directly.
    xmlFreeNode(e);
    return E_OUTOFMEMORY;
  }
  detail::LinkBefore(tree, parent, e, nullptr);
  return detail::WrapAs(tree, e, IID_IXMLDOMElement, reinterpret_cast<void**>(ppElement));
}

HRESULT AppendTextElement(IUnknown* pParent, IUnknown* pDocument, std::string_view uri, std::string_view local,
                          const TypedText& value, IXMLDOMElement** ppElement) {
  detail::Tree* tree = nullptr;
  xmlNodePtr parent = nullptr;
  if (const HRESULT target = AppendTarget(pParent, pDocument, ppElement, &tree, &parent); target != S_OK)
    return target;
  if (!IsPlainText(value.text)) return S_FALSE;
  // The type attribute's name and value, both prefixed as the parent's
  // scope binds them (the new element declares nothing).
  xmlNsPtr attrNs = nullptr;
  std::string type;
  // An empty typeLocal means an element without a type attribute; the attribute's name and the
  // type's namespace are then not looked at.
  if (!value.typeLocal.empty()) {
    if (!IsPlainName(value.typeLocal)) return S_FALSE;
    attrNs = PrefixedNsForName(tree->doc, parent, value.attrUri, value.attrLocal);
    if (!attrNs) return S_FALSE;
    if (!PrefixedQName(tree->doc, parent, value.typeUri, value.typeLocal, &type)) return S_FALSE;
  }
  xmlNodePtr e = nullptr;
  HRESULT hr = NewElementInScope(tree->doc, parent, uri, local, &e);
  if (hr != S_OK) return hr;
  const std::string attrLocal(value.attrLocal), text(value.text);
  xmlNodePtr t = nullptr;
  // The attribute is tried only if its namespace was found above, and the text node only if the
  // attribute succeeded. Whichever fails, freeing e releases what was already attached.
  if ((attrNs && !AddPlainAttr(tree->doc, e, attrLocal.c_str(), attrNs, type)) ||
      !(t = xmlNewDocText(tree->doc, detail::X(text)))) {
    xmlFreeNode(e);
    return E_OUTOFMEMORY;
  }
  // The text node is linked even when the text is empty, as in the tree copy.
  detail::LinkLast(e, t);
  detail::LinkBefore(tree, parent, e, nullptr);
  return detail::WrapAs(tree, e, IID_IXMLDOMElement, reinterpret_cast<void**>(ppElement));
}

LONG SourceLine(IUnknown* pNode) {
  detail::NodeAccess* pAccess = detail::Access(pNode);
  xmlNodePtr node = pAccess ? pAccess->AccessNode() : nullptr;
  if (!node) return 0;
  const long line = xmlGetLineNo(node);
  // xmlGetLineNo gives -1 when it knows no line, which is reported as 0, the same answer as for an
  // object that is not a node of this implementation.
  return line > 0 ? static_cast<LONG>(line) : 0;
}

}  // namespace zv::xml
