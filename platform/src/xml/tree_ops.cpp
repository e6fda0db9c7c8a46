// libxml2 tree work behind the DOM: navigation, names, text, linking,
// namespace repair, serialisation and XPath.
#include <libxml/xmlsave.h>
#include <libxml/xpathInternals.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/strings.h"
#include "xml_internal.h"

namespace zv::xml::detail {

// ---------------------------------------------------------------------------
// Tree

Tree::~Tree() {
  // Detached subtrees first: freeing them reads the document's dictionary.
  for (xmlNodePtr n : orphans) {
    if (n->parent) continue;  // re-linked without being adopted (never expected)
    if (n->type == XML_ATTRIBUTE_NODE)
      xmlFreeProp(reinterpret_cast<xmlAttrPtr>(n));
    else
      xmlFreeNode(n);
  }
  for (xmlNsPtr ns : looseNs) xmlFreeNs(ns);
  xmlFreeDoc(doc);
}

uint64_t Tree::NextSerial() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

void Tree::Touch(xmlNodePtr n) {
  // Beyond this many children the list costs more than comparing them all.
  constexpr size_t kMaxTouched = 64;
  ++edits;
  if (!n || touchedAll) return;
  const xmlNodePtr top = reinterpret_cast<xmlNodePtr>(doc);
  // under: the root's child on the way up, once the walk is above it.
  xmlNodePtr under = nullptr, below = nullptr;
  for (xmlNodePtr x = n; x; x = x->parent) {
    if (x == top) {
      if (!under || touched.size() >= kMaxTouched)
        touchedAll = true;
      else if (std::find(touched.begin(), touched.end(), under) == touched.end())
        touched.push_back(under);
      return;
    }
    under = below;
    below = x;
  }
}

xmlNsPtr Tree::LooseNs(const xmlChar* href, const xmlChar* prefix) {
  xmlNsPtr ns = xmlNewNs(nullptr, href, prefix);
  if (ns) looseNs.push_back(ns);
  return ns;
}

xmlAttrPtr Tree::NsAttr(xmlNsPtr ns) {
  auto it = nsAttrs.find(ns);
  if (it != nsAttrs.end()) return it->second;
  std::string name = ns->prefix ? std::string("xmlns:") + C(ns->prefix) : std::string("xmlns");
  xmlAttrPtr a = NewAttr(X(name), ns->href ? C(ns->href) : "");
  if (!a) return nullptr;
  nsAttrs.emplace(ns, a);
  nsOfAttr.emplace(a, ns);
  return a;
}

xmlAttrPtr Tree::NewAttr(const xmlChar* name, const std::string& value) {
  // Not xmlNewDocProp with the value: that would read '&' as markup.
  xmlAttrPtr a = xmlNewDocProp(doc, name, nullptr);
  if (!a) return nullptr;
  Orphan(reinterpret_cast<xmlNodePtr>(a));
  if (!value.empty()) {
    xmlNodePtr t = xmlNewDocText(doc, X(value));
    if (t) {
      a->children = a->last = t;
      t->parent = reinterpret_cast<xmlNodePtr>(a);
    }
  }
  return a;
}

// ---------------------------------------------------------------------------
// Strings

std::u16string ToU16(const xmlChar* s) { return s ? zv::Utf8ToUtf16(C(s)) : std::u16string(); }
std::u16string ToU16(std::string_view s) { return zv::Utf8ToUtf16(s); }
std::string ToU8(BSTR s) { return s ? zv::Utf16ToUtf8(std::u16string_view(s, SysStringLen(s))) : std::string(); }
std::string ToU8(std::u16string_view s) { return zv::Utf16ToUtf8(s); }

ZV_NO_COVERAGE HRESULT OutBstr(std::u16string_view s, BSTR* out) {
  if (!out) return E_INVALIDARG;
  *out = SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

ZV_NO_COVERAGE HRESULT OutBstr(std::string_view utf8, BSTR* out) {
  if (!out) return E_INVALIDARG;
  // Names and values are mostly ASCII: those are widened straight into the
  // BSTR, without a UTF-16 string in between.
  if (!IsAscii(utf8)) return OutBstr(std::u16string_view(ToU16(utf8)), out);
  *out = SysAllocStringLen(nullptr, static_cast<UINT>(utf8.size()));
  if (!*out) return E_OUTOFMEMORY;
  WidenAscii(utf8.data(), utf8.size(), *out);
  return S_OK;
}

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string TrimXmlSpace(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsXmlSpace(s[b])) ++b;
  while (e > b && IsXmlSpace(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

HRESULT VariantText(const VARIANT& v, std::string* out) {
  char buf[64];
  switch (v.vt) {
    case VT_BSTR: *out = ToU8(v.bstrVal); return S_OK;
    case VT_EMPTY: case VT_NULL: out->clear(); return S_OK;
    case VT_BOOL: *out = v.boolVal ? "True" : "False"; return S_OK;
    case VT_I1: std::snprintf(buf, sizeof buf, "%d", static_cast<int>(v.cVal)); break;
    case VT_UI1: std::snprintf(buf, sizeof buf, "%u", static_cast<unsigned>(v.bVal)); break;
    case VT_I2: std::snprintf(buf, sizeof buf, "%d", static_cast<int>(v.iVal)); break;
    case VT_UI2: std::snprintf(buf, sizeof buf, "%u", static_cast<unsigned>(v.uiVal)); break;
    case VT_I4: case VT_INT: std::snprintf(buf, sizeof buf, "%d", static_cast<int>(v.lVal)); break;
    case VT_UI4: case VT_UINT: std::snprintf(buf, sizeof buf, "%u", static_cast<unsigned>(v.ulVal)); break;
    case VT_I8: std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v.llVal)); break;
    case VT_UI8: std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(v.ullVal)); break;
    case VT_R4: std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v.fltVal)); break;
    case VT_R8: std::snprintf(buf, sizeof buf, "%.15g", v.dblVal); break;
    default: return DISP_E_TYPEMISMATCH;
  }
  *out = buf;
  return S_OK;
}

// ---------------------------------------------------------------------------
// Navigation

bool IsExposed(xmlNodePtr n) {
  if (!n) return false;
  switch (n->type) {
    case XML_ELEMENT_NODE: case XML_ATTRIBUTE_NODE: case XML_TEXT_NODE: case XML_CDATA_SECTION_NODE:
    case XML_ENTITY_REF_NODE: case XML_PI_NODE: case XML_COMMENT_NODE: case XML_DOCUMENT_NODE:
    case XML_DTD_NODE: case XML_DOCUMENT_TYPE_NODE:
      return true;
    default:
      return false;
  }
}

// Entity references and document types keep their content to themselves.
bool HoldsChildren(xmlNodePtr n) {
  return n && (n->type == XML_ELEMENT_NODE || n->type == XML_DOCUMENT_NODE || n->type == XML_ATTRIBUTE_NODE);
}

xmlNodePtr FirstChildOf(xmlNodePtr n) {
  if (!HoldsChildren(n)) return nullptr;
  xmlNodePtr c = n->children;
  while (c && !IsExposed(c)) c = c->next;
  return c;
}

xmlNodePtr LastChildOf(xmlNodePtr n) {
  if (!HoldsChildren(n)) return nullptr;
  xmlNodePtr c = n->last;
  while (c && !IsExposed(c)) c = c->prev;
  return c;
}

ZV_NO_COVERAGE xmlNodePtr NextOf(xmlNodePtr n) {
  if (!n || n->type == XML_ATTRIBUTE_NODE || n->type == XML_DOCUMENT_NODE) return nullptr;
  xmlNodePtr c = n->next;
  while (c && !IsExposed(c)) c = c->next;
  return c;
}

xmlNodePtr PrevOf(xmlNodePtr n) {
  if (!n || n->type == XML_ATTRIBUTE_NODE || n->type == XML_DOCUMENT_NODE) return nullptr;
  xmlNodePtr c = n->prev;
  while (c && !IsExposed(c)) c = c->prev;
  return c;
}

xmlNodePtr NextInSubtree(xmlNodePtr n, xmlNodePtr root) {
  if (n->type == XML_ELEMENT_NODE || n == root) {
    if (xmlNodePtr c = FirstChildOf(n); c && n->type != XML_ATTRIBUTE_NODE) return c;
  }
  while (n && n != root) {
    if (xmlNodePtr s = NextOf(n)) return s;
    n = n->parent;
  }
  return nullptr;
}

DOMNodeType DomType(xmlNodePtr n) {
  switch (n->type) {
    case XML_ELEMENT_NODE: return NODE_ELEMENT;
    case XML_ATTRIBUTE_NODE: return NODE_ATTRIBUTE;
    case XML_TEXT_NODE: return NODE_TEXT;
    case XML_CDATA_SECTION_NODE: return NODE_CDATA_SECTION;
    case XML_ENTITY_REF_NODE: return NODE_ENTITY_REFERENCE;
    case XML_PI_NODE: return NODE_PROCESSING_INSTRUCTION;
    case XML_COMMENT_NODE: return NODE_COMMENT;
    case XML_DOCUMENT_NODE: return NODE_DOCUMENT;
    case XML_DTD_NODE: case XML_DOCUMENT_TYPE_NODE: return NODE_DOCUMENT_TYPE;
    default: return NODE_INVALID;
  }
}

bool IsXmlnsName(std::string_view name) { return name == "xmlns" || name.substr(0, 6) == "xmlns:"; }

// ---------------------------------------------------------------------------
// Names

namespace {

bool HasNsName(xmlNodePtr n) { return n->type == XML_ELEMENT_NODE || n->type == XML_ATTRIBUTE_NODE; }

}  // namespace

std::string QName(xmlNodePtr n) {
  switch (n->type) {
    case XML_TEXT_NODE: return "#text";
    case XML_CDATA_SECTION_NODE: return "#cdata-section";
    case XML_COMMENT_NODE: return "#comment";
    case XML_DOCUMENT_NODE: return "#document";
    case XML_DOCUMENT_FRAG_NODE: return "#document-fragment";
    default: break;
  }
  std::string name = n->name ? C(n->name) : "";
  if (HasNsName(n) && n->ns && n->ns->prefix) return std::string(C(n->ns->prefix)) + ":" + name;
  return name;
}

std::string BaseName(xmlNodePtr n) {
  if (!HasNsName(n)) {
    if (n->type == XML_PI_NODE || n->type == XML_ENTITY_REF_NODE || n->type == XML_DTD_NODE) return QName(n);
    return "";
  }
  std::string name = n->name ? C(n->name) : "";
  if (n->ns) return name;
  if (n->type == XML_ATTRIBUTE_NODE && name == "xmlns") return name;
  size_t colon = name.find(':');
  return colon == std::string::npos ? name : name.substr(colon + 1);
}

std::string Prefix(xmlNodePtr n) {
  if (!HasNsName(n)) return "";
  if (n->ns) return n->ns->prefix ? C(n->ns->prefix) : "";
  std::string name = n->name ? C(n->name) : "";
  size_t colon = name.find(':');
  return colon == std::string::npos ? "" : name.substr(0, colon);
}

std::string NamespaceUri(xmlNodePtr n) {
  if (!HasNsName(n)) return "";
  if (n->ns) return n->ns->href ? C(n->ns->href) : "";
  if (n->type == XML_ATTRIBUTE_NODE && IsXmlnsName(C(n->name))) return kXmlnsUri;
  return "";
}

// ---------------------------------------------------------------------------
// Text

std::string AttrValue(xmlAttrPtr a) {
  std::string out;
  for (xmlNodePtr c = a->children; c; c = c->next)
    if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content) out += C(c->content);
  return out;
}

std::string Content(xmlNodePtr n) {
  switch (n->type) {
    case XML_TEXT_NODE: case XML_CDATA_SECTION_NODE: case XML_COMMENT_NODE: case XML_PI_NODE:
      return n->content ? C(n->content) : "";
    case XML_ATTRIBUTE_NODE:
      return AttrValue(reinterpret_cast<xmlAttrPtr>(n));
    case XML_ELEMENT_NODE: case XML_DOCUMENT_NODE: {
      std::string out;
      for (xmlNodePtr c = FirstChildOf(n); c; c = NextInSubtree(c, n))
        if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content) out += C(c->content);
      return out;
    }
    default:
      return "";
  }
}

// ---------------------------------------------------------------------------
// Linking

namespace {

bool IsAncestorOrSelf(xmlNodePtr a, xmlNodePtr n) {
  for (; n; n = n->parent)
    if (n == a) return true;
  return false;
}

}  // namespace

xmlNodePtr DocumentElement(xmlDocPtr doc) {
  for (xmlNodePtr c = doc->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE) return c;
  return nullptr;
}

void ClearWrappers(xmlNodePtr copy) {
  for (xmlNodePtr n = copy; n; n = NextInSubtree(n, copy)) {
    n->_private = nullptr;
    if (n->type == XML_ELEMENT_NODE) {
      for (xmlAttrPtr a = n->properties; a; a = a->next) {
        a->_private = nullptr;
        for (xmlNodePtr c = a->children; c; c = c->next) c->_private = nullptr;
      }
      for (xmlNsPtr d = n->nsDef; d; d = d->next) d->_private = nullptr;
    } else if (n->type == XML_ATTRIBUTE_NODE) {
      for (xmlNodePtr c = n->children; c; c = c->next) c->_private = nullptr;
    }
  }
}

HRESULT CheckInsert(Tree* tree, xmlNodePtr parent, xmlNodePtr child, xmlNodePtr replacing) {
  if (child->doc != tree->doc) return E_INVALIDARG;
  bool ok = false;
  switch (parent->type) {
    case XML_ELEMENT_NODE:
      ok = child->type == XML_ELEMENT_NODE || child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE ||
           child->type == XML_PI_NODE || child->type == XML_COMMENT_NODE || child->type == XML_ENTITY_REF_NODE;
      break;
    case XML_DOCUMENT_NODE:
      ok = child->type == XML_PI_NODE || child->type == XML_COMMENT_NODE;
      if (child->type == XML_ELEMENT_NODE) {
        xmlNodePtr root = DocumentElement(tree->doc);
        ok = !root || root == child || root == replacing;
      }
      break;
    case XML_ATTRIBUTE_NODE:
      ok = child->type == XML_TEXT_NODE && !tree->NsOfAttr(reinterpret_cast<xmlAttrPtr>(parent));
      break;
    default:
      break;
  }
  if (!ok) return E_FAIL;
  if (IsAncestorOrSelf(child, parent)) return E_FAIL;
  return S_OK;
}

void Detach(Tree* tree, xmlNodePtr n) {
  if (!n->parent) return;
  bool wasId = n->type == XML_ATTRIBUTE_NODE && reinterpret_cast<xmlAttrPtr>(n)->atype == XML_ATTRIBUTE_ID;
  if (wasId) xmlRemoveID(tree->doc, reinterpret_cast<xmlAttrPtr>(n));
  tree->Touch(n->parent);
  xmlUnlinkNode(n);
  tree->Orphan(n);
  tree->Changed();
}

void LinkLast(xmlNodePtr parent, xmlNodePtr child) {
  child->parent = parent;
  child->prev = parent->last;
  child->next = nullptr;
  if (parent->last)
    parent->last->next = child;
  else
    parent->children = child;
  parent->last = child;
}

void LinkAt(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr ref) {
  if (!ref) {
    LinkLast(parent, child);
    return;
  }
  child->parent = parent;
  child->next = ref;
  child->prev = ref->prev;
  if (ref->prev)
    ref->prev->next = child;
  else
    parent->children = child;
  ref->prev = child;
}

void LinkBefore(Tree* tree, xmlNodePtr parent, xmlNodePtr child, xmlNodePtr ref) {
  if (ref == child) return;
  if (child->parent) {
    tree->Touch(child->parent);
    xmlUnlinkNode(child);
  } else {
    tree->orphans.erase(child);
  }
  LinkAt(parent, child, ref);
  if (child->type == XML_ELEMENT_NODE) FixNamespaces(tree, child);
  tree->Touch(parent);
  tree->Changed();
}

void SetChildText(Tree* tree, xmlNodePtr n, const std::string& text) {
  tree->Touch(n);
  while (n->children) Detach(tree, n->children);
  if (!text.empty()) {
    xmlNodePtr t = xmlNewDocText(tree->doc, X(text));
    if (t) LinkBefore(tree, n, t, nullptr);
  }
  tree->Changed();
}

void SetAttrValue(Tree* tree, xmlAttrPtr a, const std::string& value) {
  bool isId = a->atype == XML_ATTRIBUTE_ID && a->parent;
  if (isId) xmlRemoveID(tree->doc, a);
  SetChildText(tree, reinterpret_cast<xmlNodePtr>(a), value);
  if (isId) xmlAddID(nullptr, tree->doc, X(value), a);
}

// ---------------------------------------------------------------------------
// Namespaces

namespace {

bool SameHref(xmlNsPtr a, const xmlChar* href) { return a && xmlStrEqual(a->href, href); }

// An unused prefix for a declaration on e.
std::string FreshPrefix(xmlDocPtr doc, xmlNodePtr e) {
  for (int i = 0;; ++i) {
    std::string p = "ns" + std::to_string(i);
    if (!xmlSearchNs(doc, e, X(p))) return p;
  }
}

// The declaration in e's scope for a namespace used with `prefix`, declaring
// it on e when it is missing. forAttr: a default namespace can't serve.
xmlNsPtr Resolve(xmlDocPtr doc, xmlNodePtr e, xmlNsPtr wanted, bool forAttr) {
  const xmlChar* prefix = wanted->prefix;
  const xmlChar* href = wanted->href;
  if (prefix || !forAttr) {
    xmlNsPtr s = xmlSearchNs(doc, e, prefix);
    if (SameHref(s, href)) return s;
    bool declaredHere = false;
    for (xmlNsPtr d = e->nsDef; d; d = d->next)
      if (xmlStrEqual(d->prefix, prefix)) declaredHere = true;
    if (!declaredHere && !(prefix && xmlStrEqual(prefix, BAD_CAST "xml"))) {
      if (xmlNsPtr made = xmlNewNs(e, href, prefix)) return made;
    }
  }
  // The prefix is taken here: any prefix bound to the URI, or a new one.
  if (xmlNsPtr s = xmlSearchNsByHref(doc, e, href); s && (s->prefix || !forAttr)) return s;
  return xmlNewNs(e, href, X(FreshPrefix(doc, e)));
}

}  // namespace

void FixAttrNamespace(Tree* tree, xmlNodePtr element, xmlAttrPtr a) {
  if (!a->ns) return;
  if (xmlNsPtr s = Resolve(tree->doc, element, a->ns, true)) a->ns = s;
}

void FixNamespaces(Tree* tree, xmlNodePtr subtree) {
  for (xmlNodePtr n = subtree; n; n = NextInSubtree(n, subtree)) {
    if (n->type != XML_ELEMENT_NODE) continue;
    if (n->ns) {
      if (xmlNsPtr s = Resolve(tree->doc, n, n->ns, false)) n->ns = s;
    } else {
      // No namespace: undo a default namespace inherited from the new place.
      xmlNsPtr def = xmlSearchNs(tree->doc, n, nullptr);
      if (def && def->href && def->href[0]) {
        bool declaredHere = false;
        for (xmlNsPtr d = n->nsDef; d; d = d->next)
          if (!d->prefix) declaredHere = true;
        if (!declaredHere) xmlNewNs(n, BAD_CAST "", nullptr);
      }
    }
    for (xmlAttrPtr a = n->properties; a; a = a->next) FixAttrNamespace(tree, n, a);
  }
}

// ---------------------------------------------------------------------------
// Whitespace

namespace {

bool IsBlank(const xmlChar* s) {
  if (!s) return true;
  for (; *s; ++s)
    if (!IsXmlSpace(static_cast<char>(*s))) return false;
  return true;
}

// xml:space of e: 1 preserve, 0 default, -1 not given.
int SpaceMode(xmlNodePtr e) {
  xmlChar* v = xmlGetNsProp(e, BAD_CAST "space", XML_XML_NAMESPACE);
  if (!v) return -1;
  int mode = xmlStrEqual(v, BAD_CAST "preserve") ? 1 : xmlStrEqual(v, BAD_CAST "default") ? 0 : -1;
  xmlFree(v);
  return mode;
}

}  // namespace

void StripBlankText(xmlNodePtr root) {
  std::vector<std::pair<xmlNodePtr, bool>> stack;  // element, preserve
  if (root) stack.emplace_back(root, false);
  while (!stack.empty()) {
    auto [e, inherited] = stack.back();
    stack.pop_back();
    bool preserve = inherited;
    if (e->type == XML_ELEMENT_NODE) {
      int mode = SpaceMode(e);
      if (mode >= 0) preserve = mode == 1;
    }
    for (xmlNodePtr c = e->children; c;) {
      xmlNodePtr next = c->next;
      if (c->type == XML_TEXT_NODE && !preserve && IsBlank(c->content)) {
        xmlUnlinkNode(c);
        xmlFreeNode(c);
      } else if (c->type == XML_ELEMENT_NODE) {
        stack.emplace_back(c, preserve);
      }
      c = next;
    }
  }
}

// ---------------------------------------------------------------------------
// Serialisation

namespace {

void EscapeInto(std::string& out, std::string_view s, bool attr) {
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': if (attr) out += "&quot;"; else out += c; break;
      case '\n': if (attr) out += "&#10;"; else out += c; break;
      case '\r': out += "&#13;"; break;
      case '\t': if (attr) out += "&#9;"; else out += c; break;
      default: out += c;
    }
  }
}

std::string SaveNode(xmlNodePtr n) {
  xmlBufferPtr buf = xmlBufferCreate();
  if (!buf) return "";
  // With an encoding known, libxml2 writes characters as they are instead
  // of character references.
  xmlDocPtr doc = n->doc;
  const xmlChar* savedEncoding = doc ? doc->encoding : nullptr;
  if (doc) doc->encoding = BAD_CAST "UTF-8";
  xmlSaveCtxtPtr ctx = xmlSaveToBuffer(buf, "UTF-8", XML_SAVE_NO_DECL | XML_SAVE_AS_XML);
  std::string out;
  if (ctx) {
    xmlSaveTree(ctx, n);
    xmlSaveClose(ctx);
    out.assign(C(xmlBufferContent(buf)), static_cast<size_t>(xmlBufferLength(buf)));
  }
  if (doc) doc->encoding = savedEncoding;
  xmlBufferFree(buf);
  return out;
}

}  // namespace

std::string DeclarationOf(xmlDocPtr doc, const char* encoding) {
  if (doc->standalone == -1) return "";
  std::string d = "<?xml version=\"";
  d += doc->version ? C(doc->version) : "1.0";
  d += "\"";
  if (encoding) d += std::string(" encoding=\"") + encoding + "\"";
  if (doc->standalone == 1) d += " standalone=\"yes\"";
  if (doc->standalone == 0) d += " standalone=\"no\"";
  d += "?>";
  return d;
}

std::string Serialize(xmlNodePtr n) {
  switch (n->type) {
    case XML_DOCUMENT_NODE: {
      xmlDocPtr doc = reinterpret_cast<xmlDocPtr>(n);
      std::string out = DeclarationOf(doc, nullptr);
      if (!out.empty()) out += "\r\n";
      for (xmlNodePtr c = FirstChildOf(n); c; c = NextOf(c)) out += SaveNode(c) + "\r\n";
      return out;
    }
    case XML_ATTRIBUTE_NODE: {
      std::string out = QName(n) + "=\"";
      EscapeInto(out, AttrValue(reinterpret_cast<xmlAttrPtr>(n)), true);
      return out + "\"";
    }
    case XML_TEXT_NODE: {
      std::string out;
      EscapeInto(out, n->content ? C(n->content) : "", false);
      return out;
    }
    default:
      return SaveNode(n);
  }
}

// ---------------------------------------------------------------------------
// XPath

namespace {

void IgnoreXPathError(void*, xmlErrorPtr) {}

bool InsideEntity(xmlNodePtr n) {
  for (xmlNodePtr p = n->parent; p; p = p->parent)
    if (p->type == XML_ENTITY_DECL || p->type == XML_DTD_NODE) return true;
  return false;
}

}  // namespace

HRESULT Select(Tree* tree, xmlNodePtr context, const std::string& expr,
               const std::vector<std::pair<std::string, std::string>>& namespaces, std::vector<xmlNodePtr>* out) {
  out->clear();
  if (expr.empty()) return E_FAIL;
  xmlXPathContextPtr ctx = xmlXPathNewContext(tree->doc);
  if (!ctx) return E_OUTOFMEMORY;
  ctx->node = context;
  ctx->error = IgnoreXPathError;
  for (const auto& [prefix, uri] : namespaces) xmlXPathRegisterNs(ctx, X(prefix), X(uri));
  xmlXPathObjectPtr res = xmlXPathEvalExpression(X(expr), ctx);
  HRESULT hr = S_OK;
  if (!res || res->type != XPATH_NODESET) {
    hr = E_FAIL;
  } else if (res->nodesetval) {
    for (int i = 0; i < res->nodesetval->nodeNr; ++i) {
      xmlNodePtr n = res->nodesetval->nodeTab[i];
      if (!n || n->type == XML_NAMESPACE_DECL || !IsExposed(n) || InsideEntity(n)) continue;
      out->push_back(n);
    }
  }
  if (res) xmlXPathFreeObject(res);
  xmlXPathFreeContext(ctx);
  return hr;
}

}  // namespace zv::xml::detail
