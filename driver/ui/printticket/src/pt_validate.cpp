// The provider's ticket validation: prune what the printer's capabilities
// cannot describe, apply the rest to the current DEVMODE (where the
// constraints are resolved), convert that DEVMODE back into a fresh ticket
// and merge the fresh ticket into the caller's.
#define ZV_DEBUG_PREFIX "Unknown: "
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dm2pt.h"
#include "framework/debug.h"
#include "framework/printer_data.h"
#include "platform/no_coverage.h"
#include "print_capabilities.h"
#include "pt2dm.h"
#include "pt_provider.h"
#include "pt_schema.h"
#include "pt_xml_handler.h"

using zv::com::Bstr;
using zv::com::ComPtr;
using zv::com::ComScope;

namespace {

constexpr char16_t kEmptyTicket[] =
    u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    u"<psf:PrintTicket xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\"/>";

// Is the namespace one the capabilities' root binds a prefix to?
bool Declared(ZvPTXMLHandler* pCaps, BSTR bstrUri) {
  Bstr prefix;
  return pCaps->GetNamespacePrefixBstr(bstrUri, prefix.Out()) == S_OK;
}

// The answers of Declared for one walk of a ticket: the capabilities do not
// change while a ticket is pruned, and a ticket names few namespaces.
class DeclaredNamespaces {
 public:
  explicit DeclaredNamespaces(ZvPTXMLHandler* pCaps) : m_pCaps(pCaps) {}
  bool Has(BSTR bstrUri) {
    const std::u16string_view uri = bstrUri ? std::u16string_view(bstrUri, SysStringLen(bstrUri)) : u"";
    for (const auto& known : m_known)
      if (zv::SameUnits(known.first, uri)) return known.second;
    const bool declared = Declared(m_pCaps, bstrUri);
    m_known.emplace_back(std::u16string(uri), declared);
    return declared;
  }

 private:
  ZvPTXMLHandler* m_pCaps;
  std::vector<std::pair<std::u16string, bool>> m_known;
};

HRESULT RemoveNode(ZvPTXMLHandler* pTicket, IXMLDOMNode* pNode) {
  ComPtr<IXMLDOMNode> parent;
  if (SUCCEEDED(pNode->get_parentNode(&parent)) && parent) {
    ComPtr<IXMLDOMNode> removed;
    return parent->removeChild(pNode, &removed);
  }
  return pTicket->RemoveChild(nullptr, pNode);
}

bool IsElement(IXMLDOMNode* pNode) {
  DOMNodeType type = NODE_INVALID;
  return SUCCEEDED(pNode->get_nodeType(&type)) && type == NODE_ELEMENT;
}

// The kind of the node's parent element; a PrintTicket when there is none
// or its name cannot be read.
int ParentKind(IXMLDOMNode* pNode) {
  ComPtr<IXMLDOMNode> parent;
  if (FAILED(pNode->get_parentNode(&parent)) || !parent || !IsElement(parent.Get())) return pt::kKindPrintTicket;
  int kind = pt::kKindOther;
  if (ZvPTXMLHandler::GetElementKindOf(parent.Get(), &kind) != S_OK) return pt::kKindPrintTicket;
  return kind;
}

// The element's namespace, local name and its name attribute's namespace
// and local part (both empty when it has none).
struct Names {
  Bstr ns, local, nameNs, nameLocal;
  int kind = pt::kKindOther;  // read only for the declarations
};
HRESULT ReadNames(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, Names* pNames) {
  HRESULT hr = pElement->get_baseName(pNames->local.Out());
  if (FAILED(hr)) return hr;
  if (FAILED(hr = pElement->get_namespaceURI(pNames->ns.Out()))) return hr;
  if (pXml->GetNameAttribute(pElement, pNames->nameNs.Out(), pNames->nameLocal.Out()) != S_OK) {
    pNames->nameNs.Reset();
    pNames->nameLocal.Reset();
  }
  return S_OK;
}

// The top-level elements of a ticket with their names, in document order,
// looked up by their names.
class TopLevel {
 public:
  explicit TopLevel(ZvPTXMLHandler* pXml) : m_pXml(pXml) {}

  // The names are taken over from n.
  void Add(IXMLDOMElement* pElement, Names& n) {
    const bool named = n.nameLocal.Get() != nullptr;
    m_entries.push_back({std::move(n.ns), std::move(n.local), std::move(n.nameNs), std::move(n.nameLocal), named,
                         ComPtr<IXMLDOMElement>(pElement)});
    const size_t index = m_entries.size() - 1;
    if (m_entries.back().named)
      m_byName[KeyOf(m_entries.back())].push_back(index);
    else
      m_unnamed.push_back(index);
  }

  // The first element still there of that namespace and local name whose
  // name attribute resolves to the given name; null when there is none.
  IXMLDOMElement* Find(std::u16string_view ns, std::u16string_view local, std::u16string_view nameNs,
                       std::u16string_view nameLocal) {
    size_t best = kNone;
    auto it = m_byName.find(Key(ns, local, nameNs, nameLocal));
    if (it != m_byName.end())
      for (size_t index : it->second) {
        const Entry& e = m_entries[index];
        if (e.element && zv::SameUnits(e.ns.View(), ns) && zv::SameUnits(e.local.View(), local) &&
            zv::SameUnits(e.nameNs.View(), nameNs) && zv::SameUnits(e.nameLocal.View(), nameLocal)) {
          best = index;
          break;
        }
      }
    // Elements before it whose names did not resolve when they were read
    // are tried again: a prefix declared on the root since may resolve them.
    for (size_t k = 0; k < m_unnamed.size() && m_unnamed[k] < best;) {
      const size_t index = m_unnamed[k];
      Entry& e = m_entries[index];
      Bstr uri, part;
      if (!e.element || !zv::SameUnits(e.ns.View(), ns) || !zv::SameUnits(e.local.View(), local) ||
          m_pXml->GetNameAttribute(e.element.Get(), uri.Out(), part.Out()) != S_OK) {
        ++k;
        continue;
      }
      e.nameNs = std::move(uri);
      e.nameLocal = std::move(part);
      e.named = true;
      std::vector<size_t>& same = m_byName[KeyOf(e)];
      same.insert(std::lower_bound(same.begin(), same.end(), index), index);
      m_unnamed.erase(m_unnamed.begin() + static_cast<std::ptrdiff_t>(k));
      if (zv::SameUnits(e.nameNs.View(), nameNs) && zv::SameUnits(e.nameLocal.View(), nameLocal))
        return e.element.Get();
    }
    return best == kNone ? nullptr : m_entries[best].element.Get();
  }

  HRESULT Remove(IXMLDOMElement* pRoot, IXMLDOMElement* pElement) {
    for (Entry& e : m_entries)
      if (e.element.Get() == pElement) {
        const HRESULT hr = m_pXml->RemoveChild(pRoot, pElement);
        e.element = nullptr;
        return hr;
      }
    return S_OK;
  }

 private:
  struct Entry {
    Bstr ns, local, nameNs, nameLocal;
    bool named;
    ComPtr<IXMLDOMElement> element;
  };
  static constexpr size_t kNone = static_cast<size_t>(-1);
  // The names' hash: entries of one hash are told apart by their names.
  static size_t Key(std::u16string_view ns, std::u16string_view local, std::u16string_view nameNs,
                    std::u16string_view nameLocal) {
    size_t key = 0;
    for (std::u16string_view part : {ns, local, nameNs, nameLocal})
      key = key * 1000003u ^ std::hash<std::u16string_view>{}(part);
    return key;
  }
  static size_t KeyOf(const Entry& e) { return Key(e.ns.View(), e.local.View(), e.nameNs.View(), e.nameLocal.View()); }

  ZvPTXMLHandler* m_pXml;
  std::vector<Entry> m_entries;
  // Entries by the hash of their names, in document order; entries not
  // named yet.
  std::unordered_map<size_t, std::vector<size_t>> m_byName;
  std::vector<size_t> m_unnamed;
};

}  // namespace

namespace {

int CheckElement(ZvPTXMLHandler* pTicket, DeclaredNamespaces* pDeclared, IXMLDOMNode* pNode) {
  if (!IsElement(pNode)) return 0;
  ComPtr<IXMLDOMElement> element;
  if (FAILED(pNode->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&element)))) return 0;
  Bstr ns;
  int kind = pt::kKindOther;
  if (ZvPTXMLHandler::GetElementKindOf(element.Get(), &kind) != S_OK || FAILED(element->get_namespaceURI(ns.Out())))
    return 0;
  bool remove = !pDeclared->Has(ns.Get());
  if (!remove) {
    if (kind == pt::kKindPrintTicket) return 0;
    remove = ZvPTXMLHandler::CheckChildKind(ParentKind(pNode), kind) != 0;
  }
  if (!remove) {
    Bstr nameNs, nameLocal;
    if (pTicket->GetNameAttribute(element.Get(), nameNs.Out(), nameLocal.Out()) == S_OK)
      remove = !pDeclared->Has(nameNs.Get());
  }
  if (!remove) return 0;
  RemoveNode(pTicket, pNode);
  return 1;
}

void PruneNode(ZvPTXMLHandler* pTicket, DeclaredNamespaces* pDeclared, IXMLDOMNode* pNode, int depth) {
  if (depth > IZvPTProvider::kPruneDepth) {
    // Deeper than any ticket the print system hands over: the subtree goes
    // unexamined.
    if (IsElement(pNode)) RemoveNode(pTicket, pNode);
    return;
  }
  if (CheckElement(pTicket, pDeclared, pNode) == 1) return;
  ComPtr<IXMLDOMNode> child;
  if (FAILED(pNode->get_firstChild(&child))) return;
  while (child) {
    // The next sibling is taken first: the child may be removed.
    ComPtr<IXMLDOMNode> next;
    if (FAILED(child->get_nextSibling(&next))) next = nullptr;
    PruneNode(pTicket, pDeclared, child.Get(), depth + 1);
    child = std::move(next);
  }
}

}  // namespace

int IZvPTProvider::CheckTicketElement(ZvPTXMLHandler* pTicket, ZvPTXMLHandler* pCaps, IXMLDOMNode* pNode) {
  if (!pTicket || !pCaps || !pNode) return 0;
  DeclaredNamespaces declared(pCaps);
  return CheckElement(pTicket, &declared, pNode);
}

void IZvPTProvider::PruneTicketNode(ZvPTXMLHandler* pTicket, ZvPTXMLHandler* pCaps, IXMLDOMNode* pNode, int depth) {
  if (!pTicket || !pCaps || !pNode) return;
  DeclaredNamespaces declared(pCaps);
  PruneNode(pTicket, &declared, pNode, depth);
}

HRESULT IZvPTProvider::RebuildTicket(ZvPTXMLHandler* pTicket, ZvPTXMLHandler* pCaps) {
  if (!pTicket || !pCaps || !m_pPrinterData || !pTicket->Document() || !pCaps->Document()) return E_INVALIDARG;
  DEVMODEW* pCurrent = m_pPrinterData->GetDevModeW();
  if (!pCurrent) return S_FALSE;
  const ULONG cb = static_cast<ULONG>(pCurrent->dmSize) + pCurrent->dmDriverExtra;
  if (cb == 0 || cb > m_pPrinterData->GetDevModeSizeW()) return E_FAIL;

  // The ticket is applied onto the current DEVMODE: the converter reads a
  // copy of it and writes a DEVMODE of its own, which then replaces the
  // printer data's current DEVMODE byte for byte (the converter's checks may
  // themselves hand DEVMODEs to the printer data, so it never writes into
  // the printer data's block).
  std::vector<BYTE> input(reinterpret_cast<const BYTE*>(pCurrent), reinterpret_cast<const BYTE*>(pCurrent) + cb);
  std::vector<BYTE> output(cb, 0);
  HRESULT hr;
  {
    std::unique_ptr<IZvPT2DM> pToDevMode(new (std::nothrow) IZvPT2DM(m_pPrinterData));
    if (!pToDevMode) return E_OUTOFMEMORY;
    ULONG cbOut = cb;
    DEVMODEW* pOut = reinterpret_cast<DEVMODEW*>(output.data());
    hr = pToDevMode->PrintTicketToDevMode(pTicket->Document(), cb, reinterpret_cast<DEVMODEW*>(input.data()), &cbOut,
                                          &pOut);
  }
  // The printer data's block, looked up again, takes the result in place.
  pCurrent = m_pPrinterData->GetDevModeW();
  if (hr == S_OK) {
    if (pCurrent && cb <= m_pPrinterData->GetDevModeSizeW())
      std::memcpy(pCurrent, output.data(), cb);
    else
      hr = E_FAIL;
  }

  ComPtr<IXMLDOMDocument2> fresh;
  if (hr == S_OK) {
    hr = CoCreateInstance(CLSID_DOMDocument60, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument2,
                          reinterpret_cast<void**>(&fresh));
    VARIANT_BOOL ok = VARIANT_FALSE;
    if (SUCCEEDED(hr)) fresh->put_async(VARIANT_FALSE);
    if (SUCCEEDED(hr)) hr = fresh->loadXML(Bstr(kEmptyTicket), &ok);
    if (SUCCEEDED(hr) && ok != VARIANT_TRUE) hr = E_FAIL;
    if (SUCCEEDED(hr)) {
      ZvPTXMLHandler freshXml;
      hr = freshXml.SetDocument(fresh.Get());
      if (hr == S_OK) {
        auto declare = [&](const char16_t* uri) {
          Bstr have, prefix;
          if (freshXml.GetNamespacePrefix(uri, have.Out()) == S_OK) return;
          if (pCaps->GetNamespacePrefix(uri, prefix.Out()) == S_OK && prefix.Get())
            freshXml.DeclareNamespace(uri, prefix.Get());
        };
        declare(pt::kXsi);
        declare(pt::kXsd);
        hr = freshXml.SetAttribute(freshXml.RootElement(), u"version", u"", u"1");
        declare(pt::kPsk);
        declare(pt::kPriv);
        freshXml.ReleaseRootElement();
        fresh->Release();  // the attach reference
      } else if (hr == S_FALSE) {
        hr = E_FAIL;
      }
    }
  }

  std::unique_ptr<IZvDM2PT> pToTicket(new (std::nothrow) IZvDM2PT(m_pPrinterData));
  if (!pToTicket) return E_OUTOFMEMORY;
  if (hr == S_OK) {
    std::vector<BYTE> updated(reinterpret_cast<const BYTE*>(pCurrent), reinterpret_cast<const BYTE*>(pCurrent) + cb);
    hr = pToTicket->DevModeToPrintTicket(cb, reinterpret_cast<DEVMODEW*>(updated.data()), fresh.Get(),
                                         pCaps->Document());
    // Nothing-to-write answers of single writers are no failure here.
    if (hr == S_FALSE) hr = S_OK;
  }
  pToTicket.reset();
  if (hr != S_OK) return hr;

  ZvPTXMLHandler freshXml;
  if ((hr = freshXml.SetDocument(fresh.Get())) != S_OK) return FAILED(hr) ? hr : E_FAIL;
  IXMLDOMElement* pRoot = pTicket->RootElement();
  // Calls visit(element, names) for each child element of pParent; with
  // bDeclarations, only for Features and ParameterDefs, whose element
  // namespace is not read.
  auto eachOf = [&](IXMLDOMElement* pParent, ZvPTXMLHandler* pXml, bool bDeclarations, auto&& visit) -> HRESULT {
    ComPtr<IXMLDOMNode> child;
    HRESULT h = pParent->get_firstChild(&child);
    if (FAILED(h)) return h;
    while (child) {
      ComPtr<IXMLDOMNode> next;
      if (FAILED(h = child->get_nextSibling(&next))) return h;
      if (IsElement(child.Get())) {
        ComPtr<IXMLDOMElement> element;
        if (FAILED(h = child->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&element)))) return h;
        Names names;
        if (!bDeclarations) {
          h = ReadNames(pXml, element.Get(), &names);
        } else if (SUCCEEDED(h = ZvPTXMLHandler::GetElementKindOf(element.Get(), &names.kind))) {
          if (names.kind != pt::kKindFeature && names.kind != pt::kKindParameterDef) h = S_FALSE;
          if (h == S_OK && pXml->GetNameAttribute(element.Get(), names.nameNs.Out(), names.nameLocal.Out()) != S_OK)
            h = S_FALSE;
        }
        if (FAILED(h)) return h;
        if (h == S_OK && FAILED(h = visit(element.Get(), names))) return h;
      }
      child = std::move(next);
    }
    return S_OK;
  };
  auto each = [&](IXMLDOMElement* pParent, ZvPTXMLHandler* pXml, auto&& visit) {
    return eachOf(pParent, pXml, false, visit);
  };
  // The ticket's top-level elements in document order, read once: the
  // searches below find the first one of a kind and name among those still
  // there, as a walk of the root's children would.
  TopLevel top(pTicket);
  if (hr == S_OK) hr = each(pRoot, pTicket, [&](IXMLDOMElement* pElement, Names& n) -> HRESULT {
    top.Add(pElement, n);
    return S_OK;
  });
  // Every Feature and ParameterInit the capabilities declare leaves the
  // caller's ticket ...
  if (hr == S_OK)
    hr = eachOf(pCaps->RootElement(), pCaps, true, [&](IXMLDOMElement*, const Names& n) -> HRESULT {
      if (!n.nameLocal.Get()) return S_OK;
      const int kind = n.kind;
      static constexpr std::u16string_view kFramework(pt::kPsf), kParameterInit(u"ParameterInit"), kFeature(u"Feature");
      const std::u16string_view nameNs = n.nameNs.View(), nameLocal = n.nameLocal.View();
      IXMLDOMElement* pFound = nullptr;
      if (kind == pt::kKindParameterDef)
        pFound = top.Find(kFramework, kParameterInit, nameNs, nameLocal);
      else if (kind == pt::kKindFeature)
        pFound = top.Find(kFramework, kFeature, nameNs, nameLocal);
      return pFound ? top.Remove(pRoot, pFound) : S_OK;
    });
  // ... and every top-level element of the fresh ticket takes the place of
  // its namesake, appended behind what is left.
  if (hr == S_OK)
    hr = each(freshXml.RootElement(), &freshXml, [&](IXMLDOMElement* pElement, const Names& n) -> HRESULT {
      IXMLDOMElement* pFound = top.Find(n.ns.View(), n.local.View(), n.nameNs.View(), n.nameLocal.View());
      HRESULT h = S_OK;
      if (pFound && FAILED(h = top.Remove(pRoot, pFound))) return h;
      ComPtr<IXMLDOMElement> copy;
      if (FAILED(h = ZvPTXMLHandler::CopyTree(&freshXml, pTicket, pElement, pRoot, &copy))) return h;
      if (copy) {
        Names copied;
        if (FAILED(h = ReadNames(pTicket, copy.Get(), &copied))) return h;
        top.Add(copy.Get(), copied);
      }
      return h;
    });
  freshXml.ReleaseRootElement();
  fresh->Release();  // the attach reference
  return hr;
}

HRESULT IZvPTProvider::ValidatePrintTicket(IXMLDOMDocument2* pTicket) {
  ZV_TRACE_SCOPE("IZvPTProvider::ValidatePrintTicket");
  if (!pTicket) return E_INVALIDARG;
  ComScope com;
  const bool bData = EnsurePrinterData();
  CPrinterData::CRequestScope request(bData ? m_pPrinterData : nullptr);
  if (!m_pCapabilities) m_pCapabilities = new (std::nothrow) IZvPrintCapabilities();
  if (!m_pCapabilities) return E_OUTOFMEMORY;
  // Nothing validated yet: an unbound provider, a missing capabilities
  // document or a failed conversion is answered as such.
  HRESULT hr = E_INVALIDARG;
  if (bData) {
    ComPtr<IXMLDOMDocument2> caps;
    hr = m_pCapabilities->GetWorkingCopy(m_hPrinter, m_pPrinterData, &caps, nullptr);
    if (SUCCEEDED(hr) && !caps) hr = E_FAIL;
    if (caps) {
      ZvPTXMLHandler capsXml;
      hr = capsXml.SetDocument(caps.Get());
      if (hr == S_OK) {
        m_pCapabilities->UpdateOptionStates(&capsXml, m_pPrinterData, nullptr);
        hr = ValidateWithCapabilities(pTicket, &capsXml);
        capsXml.ReleaseRootElement();
        caps->Release();  // the attach reference
        return hr;
      }
      if (hr == S_FALSE) hr = E_FAIL;
    }
  }
  DebugPrint("IZvPTProvider::ValidatePrintTicket: nothing validated (0x%08X)\n", static_cast<unsigned>(hr));
  return hr;
}

HRESULT IZvPTProvider::ValidateWithCapabilities(IXMLDOMDocument2* pTicket, ZvPTXMLHandler* pCaps) {
  if (!pTicket || !pCaps) return E_INVALIDARG;
  std::unique_ptr<ZvPTXMLHandler> ticketXml(new (std::nothrow) ZvPTXMLHandler());
  if (!ticketXml) return E_OUTOFMEMORY;
  if (ticketXml->SetDocument(pTicket) != S_OK) return E_INVALIDARG;
  PruneTicketNode(ticketXml.get(), pCaps, ticketXml->RootElement());
  HRESULT hr = RebuildTicket(ticketXml.get(), pCaps);
  if (hr == S_FALSE) hr = E_FAIL;  // no DEVMODE to apply the ticket to
  ticketXml->ReleaseRootElement();
  pTicket->Release();  // the attach reference
  if (FAILED(hr)) DebugPrint("IZvPTProvider::ValidatePrintTicket: nothing validated (0x%08X)\n", static_cast<unsigned>(hr));
  return SUCCEEDED(hr) ? S_PT_CONFLICT_RESOLVED : hr;
}
