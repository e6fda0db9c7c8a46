// Arbitrary XML through the document helper's qualified-name operations:
// every element's name attribute is resolved, its QName rebuilt in the
// element's scope, a child searched by namespace and local name and an
// element appended under a fresh namespace. Whatever the document, a QName
// made for a namespace must resolve back to that namespace, a name read
// back must equal the local part it was made from, and the walk must end.
//
// Input: the document's text (UTF-8), at most 256 KiB.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/xml_handler.h"
#include "platform/com.h"
#include "platform/oleauto.h"
#include "platform/strings.h"
#include "platform/xml.h"

using zv::com::Bstr;
using zv::com::ComPtr;

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void Visit(ZvXMLHandler& h, IXMLDOMElement* e, int depth, int& budget) {
  if (depth > ZvXMLHandler::kMaxDepth || --budget < 0) return;
  Bstr uri, local;
  HRESULT hr = h.GetNameAttribute(e, uri.Out(), local.Out());
  Check(hr == S_OK ? (uri.Get() && local.Get()) : (!uri.Get() && !local.Get()));
  if (hr == S_OK && uri.Length() > 0 && local.Length() > 0 && local.Length() < ZvXMLHandler::kMaxNamePart) {
    std::u16string u = uri.Str(), l = local.Str();
    if (u.find(u'\0') == std::u16string::npos && l.find(u'\0') == std::u16string::npos) {
      Bstr q;
      if (h.MakeQName(e, u.c_str(), l.c_str(), q.Out()) == S_OK) {
        Bstr back, part;
        Check(ZvXMLHandler::GetLocalPart(q, part.Out()) == S_OK);
        // A local part holding a colon splits elsewhere; only whole names compare.
        if (l.find(u':') == std::u16string::npos) {
          Check(part.Str() == l);
          if (q.Str().find(u':') != std::u16string::npos) {
            Check(h.ResolveQNamePrefix(e, q, back.Out()) == S_OK);
            Check(back.Str() == u);
          }
        }
      }
      ComPtr<IXMLDOMElement> found;
      h.FindNamedElement(e, u.c_str(), l.c_str(), u.c_str(), l.c_str(), &found);
    }
  }
  Bstr ns, base;
  if (SUCCEEDED(e->get_namespaceURI(ns.Out())) && SUCCEEDED(e->get_baseName(base.Out())) && ns.Get() && base.Get()) {
    std::u16string n = ns.Str(), b = base.Str();
    ComPtr<IXMLDOMElement> child;
    h.GetChildElement(e, n.c_str(), b.c_str(), &child, 0);
    h.GetChildElement(e, n.c_str(), b.c_str(), &child, 1);
  }
  ComPtr<IXMLDOMNode> node;
  if (FAILED(e->get_firstChild(&node))) return;
  for (int n = 0; node && n < 64; ++n) {
    ComPtr<IXMLDOMElement> ce;
    if (SUCCEEDED(node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&ce))))
      Visit(h, ce.Get(), depth + 1, budget);
    ComPtr<IXMLDOMNode> next;
    if (FAILED(node->get_nextSibling(&next))) return;
    node = next;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (256u << 10)) return 0;
  static const bool com = SUCCEEDED(CoInitialize(nullptr));
  if (!com) std::abort();
  ComPtr<IXMLDOMDocument2> doc;
  if (CoCreateInstance(CLSID_DOMDocument60, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument2,
                       reinterpret_cast<void**>(&doc)) != S_OK)
    std::abort();
  VARIANT_BOOL ok = VARIANT_FALSE;
  Bstr text(zv::Utf8ToUtf16(std::string(reinterpret_cast<const char*>(data), size)));
  if (doc->loadXML(text, &ok) != S_OK || ok != VARIANT_TRUE) return 0;
  ZvXMLHandler h;
  if (h.AttachDocument(doc.Get()) != S_OK) return 0;
  int budget = 2000;
  Visit(h, h.RootElement(), 1, budget);
  // A fresh namespace gets an allocated prefix that resolves back to it.
  ComPtr<IXMLDOMElement> added;
  if (h.AppendElement(h.RootElement(), u"Added", u"urn:fuzz:fresh", &added) == S_OK) {
    Bstr q, back;
    Check(h.MakeQName(added.Get(), u"urn:fuzz:fresh", u"X", q.Out()) == S_OK);
    if (q.Str() != u"X") {
      Check(h.ResolveQNamePrefix(added.Get(), q, back.Out()) == S_OK);
      Check(back.Str() == u"urn:fuzz:fresh");
    }
  }
  ComPtr<IXMLDOMDocument2> copy;
  h.CloneDocument(&copy);
  h.ReleaseRootElement();
  doc->Release();
  return 0;
}
