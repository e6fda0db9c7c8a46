// Arbitrary bytes as an XML document: loaded from a stream and as a string
// by the document classes, then walked, queried, serialised and re-read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/com.h"
#include "platform/oleauto.h"
#include "platform/xml.h"

using zv::com::Bstr;
using zv::com::ComPtr;
using zv::com::Variant;

namespace {

// Tries each input three ways: through a stream into both document classes, then as UTF-16 text
// into one. Input that doesn't parse just ends that route. A document that loads goes to Exercise,
// which walks it with Walk and Touch, queries it, clones its root and parses its serialised form
// again. A failure shows as abort(): no document object, or output that doesn't reload.
ComPtr<IXMLDOMDocument2> NewDoc(REFCLSID clsid) {
  ComPtr<IXMLDOMDocument2> d;
  CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument2, reinterpret_cast<void**>(&d));
  if (!d) std::abort();
  return d;
}

void Touch(IXMLDOMNode* n) {
  Bstr s;
  n->get_nodeName(s.Out());
  n->get_text(s.Out());
  n->get_baseName(s.Out());
  n->get_prefix(s.Out());
  n->get_namespaceURI(s.Out());
  Variant v;
  n->get_nodeValue(v.Out());
  DOMNodeType t;
  n->get_nodeType(&t);
}

// Depth-first over children and attributes, with a bound on the work.
void Walk(IXMLDOMNode* n, int* budget) {
  // The whole recursion shares one counter, so it caps nodes plus attributes and with them the
  // depth: from 5000, no chain of children goes deeper than 5000.
  if (--*budget < 0) return;
  Touch(n);
  ComPtr<IXMLDOMNamedNodeMap> attrs;
  if (n->get_attributes(&attrs) == S_OK) {
    LONG len = 0;
    attrs->get_length(&len);
    for (LONG i = 0; i < len && *budget > 0; ++i) {
      ComPtr<IXMLDOMNode> a;
      if (attrs->get_item(i, &a) == S_OK) {
        Touch(a.Get());
        --*budget;
      }
    }
  }
  ComPtr<IXMLDOMNode> c;
  for (n->get_firstChild(&c); c && *budget > 0;) {
    Walk(c.Get(), budget);
    // A second pointer is needed because ComPtr's operator& releases what it holds; passing &c
    // here could free the node while its own method runs.
    ComPtr<IXMLDOMNode> next;
    c->get_nextSibling(&next);
    c = next;
  }
}

void Exercise(IXMLDOMDocument2* doc) {
  int budget = 5000;
  Walk(doc, &budget);
  ComPtr<IXMLDOMNodeList> list;
  if (doc->selectNodes(Bstr(u"//*[@*] | //text()"), &list) == S_OK) {
    LONG len = 0;
    list->get_length(&len);
    for (LONG i = 0; i < len && i < 100; ++i) {
      ComPtr<IXMLDOMNode> n;
      list->get_item(i, &n);
    }
  }
  ComPtr<IXMLDOMElement> root;
  if (doc->get_documentElement(&root) == S_OK) {
    ComPtr<IXMLDOMNode> copy;
    root->cloneNode(VARIANT_TRUE, &copy);
  }

  // What a document writes must read back.
  Bstr xml;
  doc->get_xml(xml.Out());
  auto again = NewDoc(CLSID_DOMDocument30);
  VARIANT_BOOL ok = VARIANT_FALSE;
  again->loadXML(xml, &ok);
  if (ok != VARIANT_TRUE) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The static initialiser runs on the first call only, so COM stays initialised for later inputs.
  static const bool initialised = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
  (void)initialised;

  for (const CLSID& clsid : {CLSID_DOMDocument60, CLSID_DOMDocument30}) {
    ComPtr<IStream> stream;
    if (FAILED(zv::com::CreateMemoryStream(data, size, &stream))) return 0;
    auto doc = NewDoc(clsid);
    VARIANT_BOOL ok = VARIANT_FALSE;
    doc->load(Variant::Unknown(stream.Get()), &ok);
    if (ok == VARIANT_TRUE) Exercise(doc.Get());
  }

  // The same bytes as UTF-16 text.
  std::u16string text(size / 2, u'\0');
  // Bytes pair up low byte first, so 3C 00 becomes '<' (0x003C). An odd last byte is dropped by
  // size / 2.
  for (size_t i = 0; i < text.size(); ++i)
    text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  auto doc = NewDoc(CLSID_DOMDocument30);
  VARIANT_BOOL ok = VARIANT_FALSE;
  doc->loadXML(Bstr(text), &ok);
  if (ok == VARIANT_TRUE) Exercise(doc.Get());
  return 0;
}
