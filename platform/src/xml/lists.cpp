// Node lists and attribute maps.
#include "xml_internal.h"

namespace zv::xml::detail {

namespace {

// Holds what every list needs to hand out nodes: the tree and its document.
class ListBase {
 protected:
  // The reference taken here is paired with the Release in the destructor, so the owning document
  // stays alive as long as a list or map does, even after the caller has dropped its own document
  // pointer.
  explicit ListBase(Tree* tree) : tree_(tree), owner_(OwnerDocument(tree)) { owner_->AddRef(); }
  ~ListBase() { owner_->Release(); }

  HRESULT Item(const std::vector<xmlNodePtr>& items, LONG index, IXMLDOMNode** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    // The sign is tested before the cast, so the unsigned comparison sees values from zero up. An
    // index outside the list is no error: with three items, index 3 gives S_FALSE and a null node.
    if (index < 0 || static_cast<size_t>(index) >= items.size()) return S_FALSE;
    return OutNode(tree_.get(), items[static_cast<size_t>(index)], out);
  }
  // Hands out the item at the cursor and moves on. At the end it answers S_FALSE and leaves the
  // cursor where it is, so further calls keep answering S_FALSE until reset or until a rebuilt
  // list has grown.
  HRESULT Next(const std::vector<xmlNodePtr>& items, IXMLDOMNode** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (cursor_ >= items.size()) return S_FALSE;
    return OutNode(tree_.get(), items[cursor_++], out);
  }

  TreeRef tree_;
  IXMLDOMDocument* owner_;  // one reference
  // A position, not a node. When a list that follows the document is rebuilt between two calls,
  // the cursor keeps its number: after a of a, b, c it is 1, and if a is then removed the next
  // call returns c.
  size_t cursor_ = 0;
};

class NodeList final : public IXMLDOMNodeList, private ListBase {
 public:
  // The fixed items matter for ListKind::Fixed. The other kinds start empty and are filled from
  // node and name at the first call that needs the items.
  NodeList(Tree* tree, ListKind kind, xmlNodePtr node, std::string name, std::vector<xmlNodePtr> fixed)
      : ListBase(tree), kind_(kind), node_(node), name_(std::move(name)), items_(std::move(fixed)) {}

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDispatch) && !IsEqualIID(riid, IID_IXMLDOMNodeList))
      return E_NOINTERFACE;
    *ppv = static_cast<IXMLDOMNodeList*>(this);
    AddRef();
    return S_OK;
  }
  ZV_COM_REFCOUNT_METHODS
  ZV_XML_NO_TYPEINFO

  HRESULT get_item(LONG index, IXMLDOMNode** out) override { return Item(Items(), index, out); }
  HRESULT get_length(LONG* out) override {
    if (!out) return E_INVALIDARG;
    *out = static_cast<LONG>(Items().size());
    return S_OK;
  }
  HRESULT nextNode(IXMLDOMNode** out) override { return Next(Items(), out); }
  HRESULT reset() override {
    cursor_ = 0;
    return S_OK;
  }
  HRESULT get__newEnum(IUnknown** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }

 private:
  // Private, so a list cannot live on the stack or be deleted from outside; its life ends through
  // the reference count.
  ~NodeList() = default;

  // Child and tag-name lists follow the document; they are rebuilt after a
  // change.
  const std::vector<xmlNodePtr>& Items() {
    // A Fixed list is returned as it was given, whatever happens to the tree. The other kinds
    // reuse their items while the tree's version equals the one noted at the last build. The
    // reference returned is to the member, so it must not be held across a change of the tree and
    // another call.
    if (kind_ == ListKind::Fixed || (built_ && version_ == tree_->version)) return items_;
    items_.clear();
    if (kind_ == ListKind::Children) {
      for (xmlNodePtr c = FirstChildOf(node_); c; c = NextOf(c)) items_.push_back(c);
    } else {
      // The walk starts at the first child, so the node itself is not part of the result. The name
      // is compared with the qualified name, prefix included, and "*" takes each element below the
      // node.
      for (xmlNodePtr c = FirstChildOf(node_); c; c = NextInSubtree(c, node_))
        if (c->type == XML_ELEMENT_NODE && (name_ == "*" || QName(c) == name_)) items_.push_back(c);
    }
    built_ = true;
    version_ = tree_->version;
    return items_;
  }

  ListKind kind_;
  xmlNodePtr node_;
  std::string name_;
  std::vector<xmlNodePtr> items_;
  bool built_ = false;
  uint64_t version_ = 0;
  std::atomic<ULONG> refs_{1};
};

class AttributeMap final : public IXMLDOMNamedNodeMap, private ListBase {
 public:
  AttributeMap(Tree* tree, xmlNodePtr element) : ListBase(tree), element_(element) {}

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDispatch) &&
        !IsEqualIID(riid, IID_IXMLDOMNamedNodeMap))
      return E_NOINTERFACE;
    *ppv = static_cast<IXMLDOMNamedNodeMap*>(this);
    AddRef();
    return S_OK;
  }
  ZV_COM_REFCOUNT_METHODS
  ZV_XML_NO_TYPEINFO

  HRESULT getNamedItem(BSTR name, IXMLDOMNode** out) override {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (!name) return E_INVALIDARG;
    xmlAttrPtr a = nullptr;
    // The value is not wanted here, so null is passed for it. A name that is not present comes
    // back as S_FALSE, which the test against S_OK passes on with the output still null.
    HRESULT hr = ElementGetAttribute(tree_.get(), element_, ToU8(name), nullptr, &a);
    if (hr != S_OK) return hr;
    return OutNode(tree_.get(), reinterpret_cast<xmlNodePtr>(a), out);
  }
  HRESULT setNamedItem(IXMLDOMNode* item, IXMLDOMNode** out) override {
    if (out) *out = nullptr;
    NodeAccess* acc = item ? Access(item) : nullptr;
    // The item has to be one of this implementation's nodes, belong to this very tree and be an
    // attribute, because the cast to xmlAttrPtr below relies on the node type.
    if (!acc || acc->AccessTree() != tree_.get() || acc->AccessNode()->type != XML_ATTRIBUTE_NODE) return E_INVALIDARG;
    xmlAttrPtr replaced = nullptr;
    HRESULT hr = ElementSetAttributeNode(tree_.get(), element_, reinterpret_cast<xmlAttrPtr>(acc->AccessNode()),
                                         &replaced);
    if (FAILED(hr)) return hr;
    // The caller gets back the item it passed in with a new reference, not the attribute that was
    // replaced.
    if (out) {
      *out = item;
      item->AddRef();
    }
    return S_OK;
  }
  HRESULT removeNamedItem(BSTR name, IXMLDOMNode** out) override {
    if (out) *out = nullptr;
    if (!name) return E_INVALIDARG;
    xmlAttrPtr removed = nullptr;
    HRESULT hr = ElementRemoveAttribute(tree_.get(), element_, ToU8(name), &removed);
    if (hr != S_OK || !out) return hr;
    return OutNode(tree_.get(), reinterpret_cast<xmlNodePtr>(removed), out);
  }
  HRESULT get_item(LONG index, IXMLDOMNode** out) override { return Item(Items(), index, out); }
  HRESULT get_length(LONG* out) override {
    if (!out) return E_INVALIDARG;
    *out = static_cast<LONG>(Items().size());
    return S_OK;
  }
  HRESULT getQualifiedItem(BSTR baseName, BSTR namespaceURI, IXMLDOMNode** out) override {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    return OutNode(tree_.get(), FindQualified(baseName, namespaceURI), out);
  }
  HRESULT removeQualifiedItem(BSTR baseName, BSTR namespaceURI, IXMLDOMNode** out) override {
    if (out) *out = nullptr;
    xmlNodePtr a = FindQualified(baseName, namespaceURI);
    if (!a) return S_FALSE;
    xmlAttrPtr removed = nullptr;
    // The attribute is found by base name and namespace but removed by its qualified name, so the
    // rules of ElementRemoveAttribute apply, such as the refusal to drop a namespace declaration
    // still in use.
    HRESULT hr = ElementRemoveAttribute(tree_.get(), element_, QName(a), &removed);
    if (hr != S_OK || !out) return hr;
    return OutNode(tree_.get(), reinterpret_cast<xmlNodePtr>(removed), out);
  }
  HRESULT nextNode(IXMLDOMNode** out) override { return Next(Items(), out); }
  HRESULT reset() override {
    cursor_ = 0;
    return S_OK;
  }
  HRESULT get__newEnum(IUnknown** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }

 private:
  ~AttributeMap() = default;

  const std::vector<xmlNodePtr>& Items() {
    if (!built_ || version_ != tree_->version) {
      items_ = ElementAttributes(tree_.get(), element_);
      built_ = true;
      version_ = tree_->version;
    }
    return items_;
  }

  xmlNodePtr FindQualified(BSTR baseName, BSTR namespaceURI) {
    std::string base = ToU8(baseName), uri = ToU8(namespaceURI);
    // The first match wins, in the order of ElementAttributes: namespace declarations come before
    // ordinary attributes.
    for (xmlNodePtr a : Items())
      if (BaseName(a) == base && NamespaceUri(a) == uri) return a;
    return nullptr;
  }

  xmlNodePtr element_;
  std::vector<xmlNodePtr> items_;
  bool built_ = false;
  uint64_t version_ = 0;
  std::atomic<ULONG> refs_{1};
};

}  // namespace

// Gives the caller the sole reference to the new list, since the count starts at one.
HRESULT MakeNodeList(Tree* tree, ListKind kind, xmlNodePtr node, std::string name, std::vector<xmlNodePtr> fixed,
                     IXMLDOMNodeList** out) {
  if (!out) return E_INVALIDARG;
  *out = new NodeList(tree, kind, node, std::move(name), std::move(fixed));
  return S_OK;
}

HRESULT MakeAttributeMap(Tree* tree, xmlNodePtr element, IXMLDOMNamedNodeMap** out) {
  if (!out) return E_INVALIDARG;
  *out = new AttributeMap(tree, element);
  return S_OK;
}

}  // namespace zv::xml::detail
