// Bringing a changed copy of a document back to its source in place: the
// root's children that differ are copied again, the rest is kept.
#include "platform/xml_restore.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "xml_internal.h"

namespace zv::xml {

namespace {

using detail::Tree;

constexpr int kMaxDepth = 256;
// The name libxml2 gives text nodes that are escaped when saved.
const xmlChar* const kText = reinterpret_cast<const xmlChar*>("text");

// Texts alike (null only as null), compared here byte for byte: a library
// comparison would be an intercepted call in the checked builds, once for
// every name and text of the document.
ZV_NO_COVERAGE inline bool Same(const xmlChar* a, const xmlChar* b) {
  if (a == b) return true;
  if (!a || !b) return false;
  for (; *a && *a == *b; ++a, ++b) {
  }
  return *a == *b;
}

// Whether ns is a declaration the node (an element) sees: its own, an
// ancestor's or the document's xml namespace. The walk goes from the root
// down, so the parent's namespace (and, for an attribute's, the element's)
// was found in scope before.
ZV_NO_COVERAGE bool InScope(xmlNodePtr element, xmlNsPtr ns, bool bElementChecked) {
  if (bElementChecked && element->ns == ns) return true;
  if (element->parent && element->parent->type == XML_ELEMENT_NODE && element->parent->ns == ns) return true;
  for (xmlNodePtr p = element; p && p->type == XML_ELEMENT_NODE; p = p->parent)
    for (xmlNsPtr d = p->nsDef; d; d = d->next)
      if (d == ns) return true;
  for (xmlNsPtr d = element->doc ? element->doc->oldNs : nullptr; d; d = d->next)
    if (d == ns) return true;
  return false;
}

// Node by node comparison of the copy (w) with the source (s).
class Comparer {
 public:
  ZV_NO_COVERAGE bool SameNode(xmlNodePtr w, xmlNodePtr s, int depth) {
    if (depth > kMaxDepth || w->type != s->type) return false;
    switch (w->type) {
      case XML_ELEMENT_NODE:
        return SameElement(w, s, depth) && SameChildren(w->children, s->children, depth + 1);
      case XML_TEXT_NODE:
      case XML_CDATA_SECTION_NODE:
      case XML_COMMENT_NODE:
      case XML_PI_NODE:
        return Same(w->name, s->name) && Same(w->content, s->content);
      default:
        return false;  // never kept: such a node is not copied in place either
    }
  }

  // Pairs found alike are forgotten when nodes are freed: their addresses
  // may come again.
  void Forget() { nAlike_ = 0; }

  // An element without its children.
  ZV_NO_COVERAGE bool SameElement(xmlNodePtr w, xmlNodePtr s, int depth) {
    return Same(w->name, s->name) && SameNsDefs(w->nsDef, s->nsDef) && SameNs(w, w->ns, s->ns, false) &&
           SameAttributes(w, w->properties, s->properties, depth);
  }

 private:
  // The copy's namespace of a name (w, seen from its element) against the
  // source's (s): the same prefix and URI, and bound in the copy's scope
  // (bElementChecked: the element's own namespace was found there).
  ZV_NO_COVERAGE bool SameNs(xmlNodePtr element, xmlNsPtr w, xmlNsPtr s, bool bElementChecked) {
    if (!w || !s) return !w && !s;
    // The scope first: a declaration that is not the tree's is not read.
    if (!InScope(element, w, bElementChecked)) return false;
    // A pair of declarations alike once is alike again (the texts of
    // namespace URIs are long).
    for (size_t i = 0; i < nAlike_; ++i)
      if (alike_[i].w == w && alike_[i].s == s) return true;
    if (!Same(w->prefix, s->prefix) || !Same(w->href, s->href)) return false;
    if (nAlike_ < kAlike) alike_[nAlike_++] = {w, s};
    return true;
  }

  ZV_NO_COVERAGE static bool SameNsDefs(xmlNsPtr w, xmlNsPtr s) {
    for (; w && s; w = w->next, s = s->next)
      if (!Same(w->prefix, s->prefix) || !Same(w->href, s->href)) return false;
    return !w && !s;
  }

  ZV_NO_COVERAGE bool SameChildren(xmlNodePtr w, xmlNodePtr s, int depth) {
    for (; w && s; w = w->next, s = s->next)
      if (!SameNode(w, s, depth)) return false;
    return !w && !s;
  }

  ZV_NO_COVERAGE bool SameAttributes(xmlNodePtr element, xmlAttrPtr w, xmlAttrPtr s, int depth) {
    for (; w && s; w = w->next, s = s->next) {
      if (!Same(w->name, s->name) || w->atype != s->atype || !SameNs(element, w->ns, s->ns, true)) return false;
      if (!SameChildren(w->children, s->children, depth)) return false;
    }
    return !w && !s;
  }

  struct Pair {
    xmlNsPtr w, s;
  };
  static constexpr size_t kAlike = 16;
  Pair alike_[kAlike] = {};
  size_t nAlike_ = 0;
};

// The copy's binding of the source's namespace as seen from the element:
// the declaration of the same prefix in force there, if it has the URI.
bool Bind(xmlNodePtr element, xmlNsPtr s, xmlNsPtr* out) {
  *out = nullptr;
  if (!s) return true;
  xmlNsPtr w = xmlSearchNs(element->doc, element, s->prefix);
  if (!w || !Same(w->href, s->href)) return false;
  *out = w;
  return true;
}

enum class Copied { kDone, kCannot, kNoMemory };

// Copies the source node s into the copy's document under parent, before
// ref (null: last), binding every name to the declarations in force there.
Copied CopyInto(xmlDocPtr doc, xmlNodePtr s, xmlNodePtr parent, xmlNodePtr ref, int depth) {
  if (depth > kMaxDepth) return Copied::kCannot;
  xmlNodePtr n = nullptr;
  switch (s->type) {
    case XML_ELEMENT_NODE: n = xmlNewDocNode(doc, nullptr, s->name, nullptr); break;
    case XML_TEXT_NODE:
      if (!Same(s->name, kText)) return Copied::kCannot;
      n = xmlNewDocText(doc, s->content);
      break;
    case XML_CDATA_SECTION_NODE: n = xmlNewCDataBlock(doc, s->content, xmlStrlen(s->content)); break;
    case XML_COMMENT_NODE: n = xmlNewDocComment(doc, s->content); break;
    case XML_PI_NODE: n = xmlNewDocPI(doc, s->name, s->content); break;
    default: return Copied::kCannot;
  }
  if (!n) return Copied::kNoMemory;
  detail::LinkAt(parent, n, ref);
  if (s->type != XML_ELEMENT_NODE) return Copied::kDone;
  for (xmlNsPtr d = s->nsDef; d; d = d->next)
    if (!xmlNewNs(n, d->href, d->prefix)) return Copied::kCannot;
  if (!Bind(n, s->ns, &n->ns)) return Copied::kCannot;
  for (xmlAttrPtr a = s->properties; a; a = a->next) {
    xmlNsPtr ns = nullptr;
    if (a->atype == XML_ATTRIBUTE_ID || !Bind(n, a->ns, &ns)) return Copied::kCannot;
    xmlAttrPtr copy = xmlNewNsProp(n, ns, a->name, nullptr);
    if (!copy) return Copied::kNoMemory;
    for (xmlNodePtr c = a->children; c; c = c->next) {
      if (c->type != XML_TEXT_NODE || !Same(c->name, kText)) return Copied::kCannot;
      xmlNodePtr t = xmlNewDocText(doc, c->content);
      if (!t) return Copied::kNoMemory;
      detail::LinkLast(reinterpret_cast<xmlNodePtr>(copy), t);
    }
  }
  for (xmlNodePtr c = s->children; c; c = c->next) {
    const Copied r = CopyInto(doc, c, n, nullptr, depth + 1);
    if (r != Copied::kDone) return r;
  }
  return Copied::kDone;
}

HRESULT ResultOf(Copied r) {
  return r == Copied::kDone ? S_OK : r == Copied::kNoMemory ? E_OUTOFMEMORY : S_FALSE;
}

// Frees what was taken out of the copy or made and never inserted, with
// the declarations that belonged to no element. No node object is left
// (the caller checked), and a node that stays only if its names are bound
// to declarations of the tree (SameNs compares the pointers first).
void FreeDetached(Tree* tree) {
  for (xmlNodePtr n : tree->orphans) {
    if (n->parent) continue;  // inserted without being adopted: part of the tree
    if (n->type == XML_ATTRIBUTE_NODE)
      xmlFreeProp(reinterpret_cast<xmlAttrPtr>(n));
    else
      xmlFreeNode(n);
  }
  tree->orphans.clear();
  tree->nsAttrs.clear();
  tree->nsOfAttr.clear();
  for (xmlNsPtr ns : tree->looseNs) xmlFreeNs(ns);
  tree->looseNs.clear();
}

// pOnly: the copy's children that may differ, the others being known
// equal to the source's (null: any may differ).
HRESULT RestoreRootChildren(Comparer* pCompare, xmlDocPtr doc, xmlNodePtr wRoot, xmlNodePtr sRoot,
                            const std::vector<xmlNodePtr>* pOnly) {
  xmlNodePtr w = wRoot->children, s = sRoot->children;
  for (; w && s; s = s->next) {
    xmlNodePtr next = w->next;
    const bool bMayDiffer = !pOnly || std::find(pOnly->begin(), pOnly->end(), w) != pOnly->end();
    if (bMayDiffer && !pCompare->SameNode(w, s, 1)) {
      const HRESULT hr = ResultOf(CopyInto(doc, s, wRoot, w, 1));
      if (hr != S_OK) return hr;
      xmlUnlinkNode(w);
      xmlFreeNode(w);
      pCompare->Forget();
    }
    w = next;
  }
  while (w) {
    xmlNodePtr next = w->next;
    xmlUnlinkNode(w);
    xmlFreeNode(w);
    w = next;
  }
  for (; s; s = s->next) {
    const HRESULT hr = ResultOf(CopyInto(doc, s, wRoot, nullptr, 1));
    if (hr != S_OK) return hr;
  }
  return S_OK;
}

}  // namespace

HRESULT RestoreCopy(IXMLDOMDocument2* pCopy, IXMLDOMDocument2* pSource) {
  if (!pCopy || !pSource || pCopy == pSource) return E_INVALIDARG;
  detail::NodeAccess* wAccess = detail::Access(pCopy);
  detail::NodeAccess* sAccess = detail::Access(pSource);
  if (!wAccess || !sAccess) return E_NOINTERFACE;
  Tree* wTree = wAccess->AccessTree();
  Tree* sTree = sAccess->AccessTree();
  if (!wTree || !sTree || wTree == sTree) return E_INVALIDARG;
  // Node objects and lists hold the document: with the caller's reference
  // the only one, nothing points into the tree from outside.
  pCopy->AddRef();
  if (pCopy->Release() != 1 || wTree->refs.load() != 1) return S_FALSE;

  xmlDocPtr wDoc = wTree->doc, sDoc = sTree->doc;
  if (!Same(wDoc->version, sDoc->version) || !Same(wDoc->encoding, sDoc->encoding) ||
      wDoc->standalone != sDoc->standalone || wDoc->intSubset || sDoc->intSubset || wDoc->extSubset ||
      sDoc->extSubset)
    return S_FALSE;
  // The top level as it is, the root without its children.
  Comparer compare;
  xmlNodePtr wRoot = nullptr, sRoot = nullptr;
  xmlNodePtr w = wDoc->children, s = sDoc->children;
  for (; w && s; w = w->next, s = s->next) {
    if (w->type != s->type) return S_FALSE;
    if (s->type == XML_ELEMENT_NODE) {
      if (!compare.SameElement(w, s, 1)) return S_FALSE;
      wRoot = w;
      sRoot = s;
    } else if (!compare.SameNode(w, s, 1)) {
      return S_FALSE;
    }
  }
  if (w || s || !wRoot) return S_FALSE;

  // Since the copy was last made equal to this source, unchanged since,
  // only the root's children it recorded a change under can differ.
  const bool bTracked = wTree->baseSerial == sTree->serial && wTree->baseEdits == sTree->edits &&
                        !wTree->touchedAll;
  const std::vector<xmlNodePtr> touched = bTracked ? std::move(wTree->touched) : std::vector<xmlNodePtr>();
  // From here on the copy is changed without recording it: until the end,
  // nothing is known of it, and a copy made of it sees it changed.
  wTree->touched.clear();
  wTree->touchedAll = false;
  wTree->baseSerial = 0;
  ++wTree->edits;
  // Detached nodes go first: some may hold declarations a replaced subtree
  // made, and none is part of what is compared.
  FreeDetached(wTree);
  const HRESULT hr = RestoreRootChildren(&compare, wDoc, wRoot, sRoot, bTracked ? &touched : nullptr);
  wTree->Changed();
  if (hr != S_OK) return hr;
  if (!detail::TakeDocumentSettings(wTree, sTree)) return S_FALSE;
  wTree->baseSerial = sTree->serial;
  wTree->baseEdits = sTree->edits;
  return S_OK;
}

}  // namespace zv::xml
