// The print system's PrintTicket side: a printer's provider opened from its
// driver's configuration module, tickets parsed under the print system's
// limits, documents carried in streams.
#include "platform/printticket.h"

#include <new>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/loader.h"
#include "platform/spooler.h"
#include "platform/strings.h"

using zv::com::Bstr;
using zv::com::ComPtr;

namespace {

// The driver's PrintTicket provider class.
constexpr CLSID kProviderClass = {0x46AC151B, 0x8490, 0x4531, {0x96, 0xCC, 0x55, 0xBF, 0x2B, 0xF1, 0x9E, 0x11}};
constexpr WCHAR kEnvironment[] = u"Windows x64";

struct Provider {
  HANDLE hPrinter = nullptr;
  HMODULE hModule = nullptr;
  IPrintTicketProvider* pProvider = nullptr;
  DWORD dwDevModeFlags = 0;
};

HRESULT LastError() {
  const DWORD e = GetLastError();
  return e ? HRESULT_FROM_WIN32(e) : E_FAIL;
}

void Close(Provider* p) {
  if (p->pProvider) p->pProvider->Release();
  if (p->hModule) FreeLibrary(p->hModule);
  if (p->hPrinter) ClosePrinter(p->hPrinter);
  delete p;
}

HRESULT NewDocument(IXMLDOMDocument2** ppDoc) {
  HRESULT hr = CoCreateInstance(CLSID_DOMDocument60, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument2,
                                reinterpret_cast<void**>(ppDoc));
  if (FAILED(hr)) return hr;
  (*ppDoc)->put_async(VARIANT_FALSE);
  (*ppDoc)->put_resolveExternals(VARIANT_FALSE);
  (*ppDoc)->put_validateOnParse(VARIANT_FALSE);
  return S_OK;
}

HRESULT Save(IXMLDOMDocument2* pDoc, IStream* pStream) {
  return pDoc->save(zv::com::Variant::Unknown(pStream));
}

// The deepest element nesting below the node (the node itself at depth 1),
// walked without recursion; stops once it passes the limit.
int Depth(IXMLDOMNode* pRoot, int limit) {
  std::vector<ComPtr<IXMLDOMNode>> path;
  path.emplace_back(pRoot);
  int deepest = 1;
  // Descend to the first child, else to the next sibling of the nearest
  // ancestor that has one.
  for (;;) {
    ComPtr<IXMLDOMNode> child;
    if (path.back()->get_firstChild(&child) == S_OK && child) {
      path.push_back(std::move(child));
    } else {
      for (;;) {
        if (path.size() == 1) return deepest;
        ComPtr<IXMLDOMNode> sibling;
        if (path.back()->get_nextSibling(&sibling) == S_OK && sibling) {
          path.back() = std::move(sibling);
          break;
        }
        path.pop_back();
      }
    }
    DOMNodeType type = NODE_INVALID;
    if (SUCCEEDED(path.back()->get_nodeType(&type)) && type == NODE_ELEMENT &&
        static_cast<int>(path.size()) > deepest) {
      deepest = static_cast<int>(path.size());
      if (deepest > limit) return deepest;
    }
  }
}

HRESULT Refuse(const std::u16string& reason, BSTR* pbstrErrorMessage) {
  if (pbstrErrorMessage) *pbstrErrorMessage = SysAllocString(reason.c_str());
  return E_INVALIDARG;
}

}  // namespace

namespace zv::printticket {

HRESULT ParseTicket(IStream* pStream, IXMLDOMDocument2** ppDoc, BSTR* pbstrErrorMessage) {
  if (pbstrErrorMessage) *pbstrErrorMessage = nullptr;
  if (!pStream || !ppDoc) return E_INVALIDARG;
  *ppDoc = nullptr;
  // At most the limit's bytes are read; one more tells that there are more.
  std::vector<BYTE> bytes;
  for (;;) {
    BYTE chunk[4096];
    ULONG cbRead = 0;
    const HRESULT hr = pStream->Read(chunk, sizeof chunk, &cbRead);
    if (FAILED(hr)) return hr;
    bytes.insert(bytes.end(), chunk, chunk + cbRead);
    if (bytes.size() > kPTMaxTicketBytes) return Refuse(u"The PrintTicket is larger than 1 MiB.", pbstrErrorMessage);
    if (cbRead == 0 || hr == S_FALSE) break;
  }
  ComPtr<IStream> copy;
  HRESULT hr = zv::com::CreateMemoryStream(bytes.data(), bytes.size(), &copy);
  if (FAILED(hr)) return hr;
  ComPtr<IXMLDOMDocument2> doc;
  if (FAILED(hr = NewDocument(&doc))) return hr;
  // A DTD is refused (ProhibitDTD stays on); nothing external is fetched.
  doc->setProperty(Bstr(u"ProhibitDTD"), zv::com::Variant::Bool(true));
  VARIANT_BOOL ok = VARIANT_FALSE;
  hr = doc->load(zv::com::Variant::Unknown(copy.Get()), &ok);
  if (FAILED(hr) || ok != VARIANT_TRUE) {
    ComPtr<IXMLDOMParseError> error;
    Bstr reason;
    if (SUCCEEDED(doc->get_parseError(&error)) && error) error->get_reason(reason.Out());
    return Refuse(reason.Get() ? reason.Str() : std::u16string(u"The PrintTicket does not parse."),
                  pbstrErrorMessage);
  }
  ComPtr<IXMLDOMElement> root;
  if (doc->get_documentElement(&root) != S_OK || !root)
    return Refuse(u"The PrintTicket has no root element.", pbstrErrorMessage);
  if (Depth(root.Get(), kPTMaxTicketDepth) > kPTMaxTicketDepth)
    return Refuse(u"The PrintTicket nests elements deeper than 32.", pbstrErrorMessage);
  *ppDoc = doc.Detach();
  return S_OK;
}

}  // namespace zv::printticket

HRESULT PTOpenProvider(LPCWSTR pszPrinterName, DWORD dwVersion, HPTPROVIDER* phProvider) {
  if (!pszPrinterName || !phProvider) return E_INVALIDARG;
  *phProvider = nullptr;
  auto* p = new (std::nothrow) Provider();
  if (!p) return E_OUTOFMEMORY;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
  if (!OpenPrinterW(pszPrinterName, &p->hPrinter, &defaults)) {
    const HRESULT hr = LastError();
    p->hPrinter = nullptr;
    Close(p);
    return hr;
  }
  DWORD cb = 0;
  GetPrinterDriverW(p->hPrinter, const_cast<LPWSTR>(kEnvironment), 2, nullptr, 0, &cb);
  std::vector<BYTE> info(cb ? cb : 1);
  if (cb == 0 || !GetPrinterDriverW(p->hPrinter, const_cast<LPWSTR>(kEnvironment), 2, info.data(), cb, &cb)) {
    const HRESULT hr = LastError();
    Close(p);
    return hr;
  }
  const auto* pInfo = reinterpret_cast<const DRIVER_INFO_2W*>(info.data());
  if (!pInfo->pConfigFile || !(p->hModule = LoadLibraryW(pInfo->pConfigFile))) {
    const HRESULT hr = LastError();
    Close(p);
    return hr;
  }
  auto pfnGetClassObject =
      reinterpret_cast<PFN_DLLGETCLASSOBJECT>(GetProcAddress(p->hModule, "DllGetClassObject"));
  if (!pfnGetClassObject) {
    Close(p);
    return E_NOTIMPL;
  }
  IClassFactory* pFactory = nullptr;
  HRESULT hr = pfnGetClassObject(kProviderClass, IID_IClassFactory, reinterpret_cast<void**>(&pFactory));
  if (FAILED(hr) || !pFactory) {
    Close(p);
    return FAILED(hr) ? hr : E_FAIL;
  }
  hr = pFactory->CreateInstance(nullptr, IID_IPrintTicketProvider, reinterpret_cast<void**>(&p->pProvider));
  pFactory->Release();
  if (FAILED(hr) || !p->pProvider) {
    p->pProvider = nullptr;
    Close(p);
    return FAILED(hr) ? hr : E_FAIL;
  }
  INT* pVersions = nullptr;
  INT cVersions = 0;
  hr = p->pProvider->GetSupportedVersions(p->hPrinter, &pVersions, &cVersions);
  bool supported = false;
  for (INT i = 0; SUCCEEDED(hr) && pVersions && i < cVersions; ++i)
    supported = supported || pVersions[i] == static_cast<INT>(dwVersion);
  CoTaskMemFree(pVersions);
  if (FAILED(hr) || !supported) {
    Close(p);
    return FAILED(hr) ? hr : E_VERSION_NOT_SUPPORTED;
  }
  SHIMOPTS options = PTSHIM_DEFAULT;
  INT cNamespaces = 0;
  BSTR* pNamespaces = nullptr;
  hr = p->pProvider->BindPrinter(p->hPrinter, static_cast<INT>(dwVersion), &options, &p->dwDevModeFlags,
                                 &cNamespaces, &pNamespaces);
  for (INT i = 0; pNamespaces && i < cNamespaces; ++i) SysFreeString(pNamespaces[i]);
  CoTaskMemFree(pNamespaces);
  if (FAILED(hr)) {
    Close(p);
    return hr;
  }
  *phProvider = reinterpret_cast<HPTPROVIDER>(p);
  return S_OK;
}

HRESULT PTCloseProvider(HPTPROVIDER hProvider) {
  if (!hProvider) return E_HANDLE;
  Close(reinterpret_cast<Provider*>(hProvider));
  return S_OK;
}

HRESULT PTConvertDevModeToPrintTicket(HPTPROVIDER hProvider, ULONG cbDevMode, DEVMODEW* pDevMode,
                                      EPrintTicketScope scope, IStream* pPrintTicket) {
  if (!hProvider) return E_HANDLE;
  if (!pDevMode || cbDevMode == 0 || !pPrintTicket || scope < kPTPageScope || scope > kPTJobScope)
    return E_INVALIDARG;
  auto* p = reinterpret_cast<Provider*>(hProvider);
  ComPtr<IXMLDOMDocument2> ticket;
  HRESULT hr = NewDocument(&ticket);
  if (FAILED(hr)) return hr;
  VARIANT_BOOL ok = VARIANT_FALSE;
  hr = ticket->loadXML(Bstr(u"<psf:PrintTicket xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/"
                            u"printschemaframework\" version=\"1\"/>"),
                       &ok);
  if (FAILED(hr) || ok != VARIANT_TRUE) return FAILED(hr) ? hr : E_FAIL;
  hr = p->pProvider->ConvertDevModeToPrintTicket(cbDevMode, pDevMode, ticket.Get());
  if (FAILED(hr)) return hr;
  const HRESULT hrSave = Save(ticket.Get(), pPrintTicket);
  return FAILED(hrSave) ? hrSave : hr;
}

HRESULT PTGetPrintCapabilities(HPTPROVIDER hProvider, IStream* pPrintTicket, IStream* pCapabilities,
                               BSTR* pbstrErrorMessage) {
  if (pbstrErrorMessage) *pbstrErrorMessage = nullptr;
  if (!hProvider) return E_HANDLE;
  if (!pCapabilities) return E_INVALIDARG;
  auto* p = reinterpret_cast<Provider*>(hProvider);
  ComPtr<IXMLDOMDocument2> ticket;
  if (pPrintTicket) {
    const HRESULT hr = zv::printticket::ParseTicket(pPrintTicket, &ticket, pbstrErrorMessage);
    if (FAILED(hr)) return hr;
  }
  ComPtr<IXMLDOMDocument2> caps;
  HRESULT hr = p->pProvider->GetPrintCapabilities(ticket.Get(), &caps);
  if (FAILED(hr)) return hr;
  if (!caps) return E_FAIL;
  const HRESULT hrSave = Save(caps.Get(), pCapabilities);
  return FAILED(hrSave) ? hrSave : hr;
}
