// Namespace manager: a stack of prefix-to-URI scopes, fed by hand or from
// the declarations around a node.
#include <memory>

#include "xml_internal.h"

namespace zv::xml::detail {

namespace {

constexpr char16_t kXmlUri[] = u"http://www.w3.org/XML/1998/namespace";

// URIs are shared between the scopes that hold them: a document's few
// namespaces are bound again in every scope taken from a node.
using Uri = std::shared_ptr<const std::u16string>;

struct Binding {
  std::u16string prefix;  // "" = default namespace
  Uri uri;
};
using Context = std::vector<Binding>;

Uri MakeUri(std::u16string text) { return std::make_shared<const std::u16string>(std::move(text)); }

const Uri& XmlUri() {
  static const Uri uri = MakeUri(kXmlUri);
  return uri;
}

// The UTF-16 form of a namespace URI of a document, from a small per-thread
// table of the URIs met last (looked up by their text, so a table entry is
// right whatever became of the node it was first read from).
Uri UriOf(const xmlChar* href) {
  struct Entry {
    std::string text;
    Uri uri;
  };
  constexpr size_t kEntries = 16;
  thread_local std::vector<Entry> table;
  thread_local size_t next = 0;
  // The length is taken once: the entries are compared as views.
  const std::string_view text = href ? std::string_view(reinterpret_cast<const char*>(href)) : std::string_view();
  for (const Entry& e : table)
    if (std::string_view(e.text) == text) return e.uri;
  Uri uri = MakeUri(ToU16(href));
  if (table.size() < kEntries) {
    table.push_back({std::string(text), uri});
  } else {
    table[next] = {std::string(text), uri};
    next = (next + 1) % kEntries;
  }
  return uri;
}

std::u16string Str(const WCHAR* s) { return s ? std::u16string(s) : std::u16string(); }

// Copies text into a caller's buffer (see IMXNamespaceManager).
HRESULT CopyOut(const std::u16string& text, WCHAR* buf, int* cch) {
  if (!cch) return E_INVALIDARG;
  int len = static_cast<int>(text.size());
  if (!buf) {
    *cch = len;
    return S_OK;
  }
  if (*cch <= len) {
    *cch = len;
    return E_INVALIDARG;
  }
  for (int i = 0; i < len; ++i) buf[i] = text[static_cast<size_t>(i)];
  buf[len] = 0;
  *cch = len;
  return S_OK;
}

// The declarations in scope at a node, nearer ones first; an element's own
// namespace counts as declared there.
void FillNodeScope(Context& ctx, xmlNodePtr n, bool deep) {
  ctx.clear();
  // The prefixes taken so far, as the document holds them: an element's own
  // namespace mostly repeats one declared further out, and is compared
  // before anything is converted.
  // (One list per thread, emptied for each scope: the walk does not nest.)
  thread_local std::vector<const xmlChar*> seen;
  seen.clear();
  ctx.reserve(8);
  auto add = [&ctx](const xmlChar* prefix, const xmlChar* href) {
    const xmlChar* key = prefix ? prefix : reinterpret_cast<const xmlChar*>("");
    for (const xmlChar* k : seen)
      if (xmlStrEqual(k, key)) return;
    seen.push_back(key);
    ctx.push_back({ToU16(prefix), UriOf(href)});
  };
  if (n && n->type == XML_ATTRIBUTE_NODE) n = n->parent;
  for (; n && n->type == XML_ELEMENT_NODE; n = deep ? n->parent : nullptr) {
    for (xmlNsPtr d = n->nsDef; d; d = d->next) add(d->prefix, d->href);
    if (n->ns) add(n->ns->prefix, n->ns->href);
  }
}

Context NodeScope(xmlNodePtr n, bool deep) {
  Context ctx;
  FillNodeScope(ctx, n, deep);
  return ctx;
}

class NamespaceManager final : public IMXNamespaceManager {
 public:
  NamespaceManager() { reset(); }

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IMXNamespaceManager)) return E_NOINTERFACE;
    *ppv = static_cast<IMXNamespaceManager*>(this);
    AddRef();
    return S_OK;
  }
  ZV_COM_REFCOUNT_METHODS

  HRESULT putAllowOverride(VARIANT_BOOL v) override {
    allowOverride_ = v != VARIANT_FALSE;
    return S_OK;
  }
  HRESULT getAllowOverride(VARIANT_BOOL* v) override {
    if (!v) return E_INVALIDARG;
    *v = allowOverride_ ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT reset() override {
    stack_.clear();
    stack_.push_back({{u"xml", XmlUri()}});
    return S_OK;
  }
  HRESULT pushContext() override {
    stack_.emplace_back();
    return S_OK;
  }
  HRESULT pushNodeContext(IXMLDOMNode* node, VARIANT_BOOL deep) override {
    NodeAccess* a = node ? Access(node) : nullptr;
    if (!a) return E_INVALIDARG;
    // A scope popped before lends its storage: a push and pop per lookup
    // then allocates nothing.
    Context ctx;
    if (!spare_.empty()) {
      ctx = std::move(spare_.back());
      spare_.pop_back();
    }
    FillNodeScope(ctx, a->AccessNode(), deep != VARIANT_FALSE);
    stack_.push_back(std::move(ctx));
    return S_OK;
  }
  HRESULT popContext() override {
    if (stack_.size() <= 1) return E_FAIL;
    Context top = std::move(stack_.back());
    stack_.pop_back();
    if (spare_.size() < kSpareScopes) {
      top.clear();
      spare_.push_back(std::move(top));
    }
    return S_OK;
  }
  HRESULT declarePrefix(const WCHAR* prefix, const WCHAR* uri) override {
    if (!prefix || !uri) return E_INVALIDARG;
    std::u16string p = Str(prefix);
    if (p == u"xml" || p == u"xmlns") return E_INVALIDARG;
    for (auto& b : stack_.back()) {
      if (b.prefix != p) continue;
      if (!allowOverride_) return E_FAIL;
      b.uri = MakeUri(Str(uri));
      return S_FALSE;
    }
    stack_.back().push_back({p, MakeUri(Str(uri))});
    return S_OK;
  }
  HRESULT getDeclaredPrefix(LONG index, WCHAR* buf, int* cch) override {
    const Context& top = stack_.back();
    if (index < 0 || static_cast<size_t>(index) >= top.size()) return E_INVALIDARG;
    return CopyOut(top[static_cast<size_t>(index)].prefix, buf, cch);
  }
  HRESULT getPrefix(const WCHAR* uri, LONG index, WCHAR* buf, int* cch) override {
    if (!uri || index < 0) return E_INVALIDARG;
    const std::u16string_view u(uri);
    LONG seen = 0;
    // Every binding in scope, innermost first, shadowed prefixes left out.
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
      for (const auto& b : *it) {
        if (*b.uri != u || Shadowed(it, b.prefix)) continue;
        if (seen++ == index) return CopyOut(b.prefix, buf, cch);
      }
    }
    return E_FAIL;
  }
  HRESULT getURI(const WCHAR* prefix, IXMLDOMNode* node, WCHAR* buf, int* cch) override {
    if (!prefix) return E_INVALIDARG;
    const std::u16string_view p(prefix);
    // The innermost binding of the prefix decides; an empty URI is an
    // undeclared default namespace.
    auto answer = [&](const Binding& b) { return b.uri->empty() ? S_FALSE : CopyOut(*b.uri, buf, cch); };
    if (node) {
      NodeAccess* a = Access(node);
      if (!a) return E_INVALIDARG;
      Context scope = NodeScope(a->AccessNode(), true);
      scope.push_back({u"xml", XmlUri()});
      for (const auto& b : scope)
        if (b.prefix == p) return Unfound(answer(b), buf, cch);
    } else {
      // Scopes innermost first, each in declaration order: the first
      // binding met is the one not shadowed.
      for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
        for (const auto& b : *it)
          if (b.prefix == p) return Unfound(answer(b), buf, cch);
    }
    return Unfound(S_FALSE, buf, cch);
  }

 private:
  ~NamespaceManager() = default;

  // A prefix without a URI answers a size of 0 to a size query.
  static HRESULT Unfound(HRESULT hr, WCHAR* buf, int* cch) {
    if (hr == S_FALSE && cch && !buf) *cch = 0;
    return hr;
  }

  // Whether a scope inside the one at `at` binds the prefix again.
  bool Shadowed(std::vector<Context>::const_reverse_iterator at, const std::u16string& prefix) const {
    for (auto it = stack_.crbegin(); it != at; ++it)
      for (const auto& b : *it)
        if (b.prefix == prefix) return true;
    return false;
  }

  static constexpr size_t kSpareScopes = 4;
  std::vector<Context> stack_;
  std::vector<Context> spare_;  // emptied scopes kept for their storage
  bool allowOverride_ = true;
  std::atomic<ULONG> refs_{1};
};

}  // namespace

HRESULT CreateNamespaceManager(REFIID riid, void** ppv) {
  auto* m = new NamespaceManager();
  HRESULT hr = m->QueryInterface(riid, ppv);
  m->Release();
  return hr;
}

}  // namespace zv::xml::detail
