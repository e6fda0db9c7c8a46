// Arbitrary XML as a PrintTicket or PrintCapabilities document: the helpers'
// reading paths (name attributes, QNames, child search, typed values,
// bounds) and the copy of every root child into a fresh ticket must stay
// within the document and end; the copy never goes deeper than the bound.
//
// Input: the document's text (UTF-8), at most 1 MiB.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/com.h"
#include "platform/oleauto.h"
#include "platform/strings.h"
#include "platform/xml.h"
#include "pt_fuzz_support.h"
#include "pt_xml_handler.h"

using zv::com::Bstr;
using zv::com::ComPtr;
using pt_fuzz::Parse;

namespace {

void Exercise(ZvPTXMLHandler& h, IXMLDOMElement* e, int depth) {
  if (depth > ZvXMLHandler::kMaxDepth) return;
  Bstr ns, local;
  if (h.GetNameAttribute(e, ns.Out(), local.Out()) == S_OK) {
    std::u16string n = ns.Str(), l = local.Str();
    ComPtr<IXMLDOMElement> found;
    h.FindFeature(e, n.c_str(), l.c_str(), &found);
    h.FindScoredProperty(e, n.c_str(), l.c_str(), &found);
    h.FindOptionByScoredValue(e, n.c_str(), l.c_str(), 1, &found);
    uint32_t v = 7;
    h.ClampToParameterDef(n.c_str(), l.c_str(), &v);
  }
  Bstr base;
  if (SUCCEEDED(e->get_baseName(base.Out()))) ZvPTXMLHandler::GetElementKind(base);
  WCHAR text[32];
  h.GetValueText(e, text, 32);
  uint32_t bound = 0;
  h.GetMaxValue(e, &bound);
  h.GetMinValue(e, &bound);
  ComPtr<IXMLDOMElement> option;
  h.GetOption(e, &option, 0);
  ComPtr<IXMLDOMNode> child;
  if (FAILED(e->get_firstChild(&child))) return;
  for (int n = 0; child && n < 64; ++n) {
    ComPtr<IXMLDOMElement> ce;
    if (SUCCEEDED(child->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&ce))))
      Exercise(h, ce.Get(), depth + 1);
    ComPtr<IXMLDOMNode> next;
    if (FAILED(child->get_nextSibling(&next))) return;
    child = next;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  static const bool com = SUCCEEDED(CoInitialize(nullptr));
  if (!com) std::abort();
  ComPtr<IXMLDOMDocument2> source = Parse(zv::Utf8ToUtf16(std::string(reinterpret_cast<const char*>(data), size)));
  ComPtr<IXMLDOMDocument2> target = Parse(
      u"<psf:PrintTicket xmlns:psf='http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework'/>");
  ZvPTXMLHandler hs, ht;
  if (ht.SetDocument(target.Get()) != S_OK) std::abort();
  if (hs.SetDocument(source.Get()) == S_OK) {
    Exercise(hs, hs.RootElement(), 1);
    ComPtr<IXMLDOMNode> child;
    if (SUCCEEDED(hs.RootElement()->get_firstChild(&child))) {
      while (child) {
        ZvPTXMLHandler::CopyTree(&hs, &ht, child.Get(), ht.RootElement(), nullptr);
        ComPtr<IXMLDOMNode> next;
        if (FAILED(child->get_nextSibling(&next))) break;
        child = next;
      }
    }
    ComPtr<IXMLDOMDocument2> copy;
    hs.CloneDocument(&copy);
    hs.ReleaseRootElement();
    source->Release();  // the reference the attach took
  }
  ht.ReleaseRootElement();
  target->Release();
  return 0;
}
