// A copy of an element tree between two documents of the platform's DOM
// made in one step, by names.
#pragma once

#include <string_view>

#include "platform/xml.h"

namespace zv::xml {

// What CopyNamedElementTree keeps of the elements it copies.
struct NamedTreeCopy {
  // Value elements: their type attribute (typeUri, local name "type") and
  // their text are kept, their children are not copied. UTF-8.
  std::string_view valueUri, valueLocal;
  std::string_view typeUri;
  // Child elements of the top element in the value elements' namespace
  // with this local name (empty: none) are left out of the copy. They are
  // checked as if copied: a copy that would decline for them declines.
  std::string_view dropTopLocal;
  // Levels copied at most, the top element counting as level 1.
  int maxDepth = 0;
};

// Copies the element tree of pSource (an element) under pTargetParent (an
// element of the document pTargetDocument, not pSource's) by names, as a
// builder of the target writes such elements one by one: each element in
// its namespace with the prefix the target parent's scope binds to it,
// holding only its "name" attribute, a QName read in the source's scope and
// written with the target's prefix (left out when it does not resolve to a
// namespace or has no local part); value elements with only their type
// attribute, likewise re-prefixed, and their text (get_text's answer);
// everything else (other attributes, text, comments) left out. Nothing is
// declared in either document.
//
// S_OK with the top copy appended (*ppCopy: one reference; null when the
// top is a value element); S_FALSE, nothing changed, when the copy would
// need what the two scopes do not hold in place (an element without
// namespace, a prefix or namespace one scope does not bind, a default
// namespace where a prefix is needed), a name, prefix or text that is not
// plain ASCII (control characters other than tab, line feed and carriage
// return included) or holds 10000 characters or more, or a level deeper
// than maxDepth, or a target parent that is no element: the caller then
// copies through the DOM. E_NOINTERFACE for
// objects of another library, E_INVALIDARG for other arguments,
// E_OUTOFMEMORY.
HRESULT CopyNamedElementTree(IUnknown* pSource, IUnknown* pTargetParent, IUnknown* pTargetDocument,
                             const NamedTreeCopy& rules, IXMLDOMElement** ppCopy);

// Appends to pParent (an element of pDocument) an element of the namespace
// uri and local name, with the attribute "name" holding the QName of
// nameLocal in nameUri (none when either is empty), both written with the
// prefixes the parent's scope binds: what a builder writes with MakeQName,
// createNode, appendChild and setAttributeNode. Texts UTF-8. S_OK with the
// element (one reference); S_FALSE, nothing changed, when the builder would
// have to declare a namespace (or a default namespace would serve), a name
// is not plain ASCII, holds 10000 characters or more or does not make a
// valid QName, or the parent is no element of pDocument: the caller then
// goes through the DOM. E_NOINTERFACE for objects of another library.
HRESULT AppendNamedElement(IUnknown* pParent, IUnknown* pDocument, std::string_view uri, std::string_view local,
                           std::string_view nameUri, std::string_view nameLocal, IXMLDOMElement** ppElement);

// The typed text of an element AppendTextElement makes: the attribute
// attrUri:attrLocal holding the QName of typeLocal in typeUri (none when
// typeLocal is empty), and the text. Texts UTF-8.
struct TypedText {
  std::string_view attrUri, attrLocal, typeUri, typeLocal, text;
};

// Appends to pParent (an element of pDocument) an element of the namespace
// uri and local name holding value's type attribute and text, every name
// written with the prefix the parent's scope binds: what a builder writes
// with MakeQName, createNode, appendChild, setAttributeNode and a text
// node's put_nodeValue. S_OK with the element (one reference); S_FALSE,
// nothing changed, as AppendNamedElement answers it, and when the text is
// not plain ASCII (tab, line feed and carriage return allowed) or the
// attribute's name is no valid QName. E_NOINTERFACE for objects of another
// library.
HRESULT AppendTextElement(IUnknown* pParent, IUnknown* pDocument, std::string_view uri, std::string_view local,
                          const TypedText& value, IXMLDOMElement** ppElement);

}  // namespace zv::xml
