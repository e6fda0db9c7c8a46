// The PrintTicket provider, its class factory and the server's counts.
#define ZV_DEBUG_PREFIX "Unknown: "
#include "pt_provider.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "dm2pt.h"
#include "framework/debug.h"
#include "framework/devmode_check.h"
#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "platform/loader.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "print_capabilities.h"
#include "pt2dm.h"
#include "pt_schema.h"
#include "pt_xml_handler.h"

using zv::com::Bstr;
using zv::com::ComPtr;
using zv::com::ComScope;

namespace {

// The constructors and destructors of the two COM classes move the first two counts and LockServer
// moves the third. CanUnloadNow answers S_OK only when all three are zero, so a new class that
// hands out pointers into this library needs a count there too.
std::atomic<LONG> g_cProviders{0};
std::atomic<LONG> g_cFactories{0};
std::atomic<LONG> g_cLocks{0};

// The DEVMODE fields every binding reports.
constexpr DWORD kBaseFields = 0x0184DF03;
constexpr DWORD kDmYResolution = 0x2000;
constexpr DWORD kDmMediaType = 0x02000000;
constexpr DWORD kDmScale = 0x10;
constexpr DWORD kDmPaperLengthWidth = 0xC;
constexpr BYTE kPdlPostScript = 3;

// Folds only A to Z and leaves other units as they are, which is enough because the names searched
// for are plain ASCII: "EXCEL.EXE" becomes "excel.exe". The string is taken by value, so the
// caller's text is not changed.
std::u16string Lower(std::u16string s) {
  for (char16_t& c : s)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return s;
}
// A substring test, because the image name from GetModuleFileNameW is a full path and not a bare
// file name.
bool Contains(const std::u16string& s, std::u16string_view what) { return s.find(what) != std::u16string::npos; }

}  // namespace

namespace pt {

LONG ProviderCount() { return g_cProviders.load(); }
LONG FactoryCount() { return g_cFactories.load(); }
LONG LockCount() { return g_cLocks.load(); }

HRESULT GetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  if (!IsEqualGUID(rclsid, kProviderClsid)) return CLASS_E_CLASSNOTAVAILABLE;
  if (!ppv) return E_INVALIDARG;
  // A new factory starts with one reference. QueryInterface adds the caller's, and the Release
  // below drops the first. If the interface is refused, that Release brings the count to zero and
  // destroys the factory, so no separate cleanup is needed.
  IZvPTCF* pFactory = new (std::nothrow) IZvPTCF();
  if (!pFactory) return E_OUTOFMEMORY;
  const HRESULT hr = pFactory->QueryInterface(riid, ppv);
  pFactory->Release();
  return hr;
}

HRESULT CanUnloadNow() {
  // A class factory someone holds keeps the library too.
  return (g_cProviders.load() == 0 && g_cLocks.load() == 0 && g_cFactories.load() == 0) ? S_OK : S_FALSE;
}

// Starts from the base fields and only adds bits. Without printer data the result is 0x0184DF03 |
// 0xC = 0x0184DF0F. A model header without quality codes adds 0x2000, which gives 0x0184FF0F.
DWORD DevModeFieldMask(CApiPrinterData* pPrinterData, const char16_t* pszImage, const char16_t* pszForeground) {
  DWORD mask = kBaseFields;
  const ModelDataRecord* pHeader = pPrinterData ? pPrinterData->GetModelHeader() : nullptr;
  if (pHeader) {
    const ModelHeader header(pHeader);
    // The two tests run in opposite directions: the resolution bit is added when the entry is
    // absent, the media type bit when it is present. With no header neither is added.
    if (!header.Has(model_header::kQualityCodes)) mask |= kDmYResolution;
    if (header.Has(model_header::kMediaTypeSelection)) mask |= kDmMediaType;
  }
  std::u16string image = Lower(pszImage ? pszImage : u"");
  // These processes print for another application, so the foreground name replaces theirs before
  // the test below. With image "spoolsv.exe" and foreground "EXCEL.EXE" the call counts as Excel.
  // Without a foreground name the host's own name stays.
  if ((Contains(image, u"spoolsv") || Contains(image, u"splwow") || Contains(image, u"dllhost")) && pPrinterData &&
      pszForeground)
    image = Lower(pszForeground);
  const PRINTER_SETUP* pSetup = pPrinterData ? pPrinterData->GetPrinterSetup() : nullptr;
  // Scale needs both conditions: an Excel image and a printer set up for PostScript.
  if (Contains(image, u"excel.exe") && pSetup && pSetup->bPdlId == kPdlPostScript) mask |= kDmScale;
  return mask | kDmPaperLengthWidth;
}

}  // namespace pt

// ---- Class factory -----------------------------------------------------------------

IZvPTCF::IZvPTCF() { ++g_cFactories; }
// The destructor is private, so a factory can only end through its own Release and cannot be
// placed on the stack.
IZvPTCF::~IZvPTCF() { --g_cFactories; }

HRESULT IZvPTCF::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_INVALIDARG;
  // Both interfaces are answered with the same pointer, which keeps the COM rule that an object
  // has one IUnknown identity.
  if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, IID_IClassFactory)) {
    *ppv = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG IZvPTCF::AddRef() { return static_cast<ULONG>(++m_cRef); }

ULONG IZvPTCF::Release() {
  // The new count is kept in a local, because m_cRef no longer exists once the object has deleted
  // itself.
  const LONG n = --m_cRef;
  if (n == 0) delete this;
  return static_cast<ULONG>(n);
}

HRESULT IZvPTCF::CreateInstance(IUnknown* pOuter, REFIID riid, void** ppv) {
  // The result is cleared before any other check, so a refused aggregation or a failed allocation
  // leaves the caller with null and not a stale pointer.
  if (ppv) *ppv = nullptr;
  if (pOuter) return CLASS_E_NOAGGREGATION;
  if (!ppv) return E_INVALIDARG;
  IZvPTProvider* pProvider = new (std::nothrow) IZvPTProvider();
  if (!pProvider) return E_OUTOFMEMORY;
  const HRESULT hr = pProvider->QueryInterface(riid, ppv);
  pProvider->Release();
  return hr;
}

// Locks are counted, not switched: two locks need two unlocks before CanUnloadNow can answer S_OK.
HRESULT IZvPTCF::LockServer(BOOL fLock) {
  if (fLock)
    ++g_cLocks;
  else
    --g_cLocks;
  return S_OK;
}

// ---- Provider ----------------------------------------------------------------------

IZvPTProvider::IZvPTProvider() { ++g_cProviders; }

// The printer data and the capabilities builder belong to the provider; the printer handle is only
// borrowed and is not closed. The count falls last, so the library still counts as in use while
// the deletes run.
IZvPTProvider::~IZvPTProvider() {
  ZV_TRACE_SCOPE("IZvPTProvider::DESTRUCTOR");
  delete m_pPrinterData;
  delete m_pCapabilities;
  --g_cProviders;
}

HRESULT IZvPTProvider::QueryInterface(REFIID riid, void** ppv) {
  ZV_TRACE_SCOPE("IZvPTProvider::QueryInterface()");
  if (!ppv) return E_INVALIDARG;
  if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, IID_IPrintTicketProvider)) {
    *ppv = static_cast<IPrintTicketProvider*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG IZvPTProvider::AddRef() {
  ZV_TRACE_SCOPE("IZvPTProvider::AddRef()");
  return static_cast<ULONG>(++m_cRef);
}

ULONG IZvPTProvider::Release() {
  const LONG n = --m_cRef;
  {
    // The inner block ends the trace scope before the delete below, so the destructor's own trace
    // does not nest in it.
    ZV_TRACE_SCOPE("IZvPTProvider::Release()");
  }
  if (n == 0) delete this;
  return static_cast<ULONG>(n);
}

HRESULT IZvPTProvider::GetSupportedVersions(HANDLE hPrinter, INT** ppVersions, INT* pcVersions) {
  ZV_TRACE_SCOPE("IZvPTProvider::GetSupportedVersions");
  if (!hPrinter || !ppVersions || !pcVersions) return E_INVALIDARG;
  // Allocated with CoTaskMemAlloc because, by COM convention, the caller frees the array with
  // CoTaskMemFree. Its single entry, 1, is the version BindPrinter accepts.
  auto* p = static_cast<INT*>(CoTaskMemAlloc(sizeof(INT)));
  if (!p) return E_OUTOFMEMORY;
  p[0] = 1;
  *ppVersions = p;
  *pcVersions = 1;
  return S_OK;
}

// Sets up the printer data on first need; later calls return at once. On failure m_pPrinterData
// stays null, so the next request tries again.
bool IZvPTProvider::EnsurePrinterData() {
  if (m_pPrinterData) return true;
  if (!m_hPrinter) return false;
  DWORD cb = 0;
  // This call has no buffer and is expected to fail; it is made for the size it writes to cb. A
  // size still at zero means the printer could not be queried at all.
  GetPrinterW(m_hPrinter, 4, nullptr, 0, &cb);
  if (cb == 0) return false;
  std::vector<BYTE> info(cb);
  if (!GetPrinterW(m_hPrinter, 4, info.data(), cb, &cb)) return false;
  // The name pointer leads into the info buffer, so info must stay alive until the name has been
  // copied.
  const auto* pInfo = reinterpret_cast<const PRINTER_INFO_4W*>(info.data());
  WCHAR szName[260] = {};
  if (pInfo->pPrinterName) zv::StrCopy(szName, 260, pInfo->pPrinterName);
  auto* pData = new (std::nothrow) CPrinterData();
  if (!pData) return false;
  // The member is assigned only after Setup succeeds, so other methods never meet half-initialised
  // data.
  if (!pData->Setup(m_hPrinter, szName, CPrinterData::kPlatformX64, true, true, nullptr, false)) {
    delete pData;
    return false;
  }
  m_pPrinterData = pData;
  return true;
}

HRESULT IZvPTProvider::BindPrinter(HANDLE hPrinter, INT version, SHIMOPTS* pOptions, DWORD* pDevModeFlags,
                                   INT* pcNamespaces, BSTR** ppNamespaces) {
  ZV_TRACE_SCOPE("IZvPTProvider::BindPrinter");
  if (!pOptions || !pcNamespaces || !ppNamespaces || !hPrinter || !pDevModeFlags) return E_INVALIDARG;
  *ppNamespaces = nullptr;
  *pcNamespaces = 0;
  if (version != 1) return E_VERSION_NOT_SUPPORTED;
  // Data belongs to one handle. Binding another handle drops it so that EnsurePrinterData builds
  // it anew; binding the same handle again keeps it.
  if (m_hPrinter != hPrinter) {
    delete m_pPrinterData;
    m_pPrinterData = nullptr;
  }
  m_hPrinter = hPrinter;
  // A printer whose data cannot be set up cannot be served.
  if (!EnsurePrinterData()) return E_FAIL;
  *pOptions = PTSHIM_DEFAULT;
  WCHAR szImage[260] = {}, szForeground[260] = {};
  const DWORD cch = GetModuleFileNameW(nullptr, szImage, 260);
  // Terminates the path in each case: a length of 40 ends it at index 40, a failed call (0) gives
  // an empty string, and a truncated path (260) is cut at index 259.
  szImage[cch < 260 ? cch : 259] = 0;
  const bool bForeground = m_pPrinterData->GetActiveWindowModuleName(szForeground, 260);
  *pDevModeFlags = pt::DevModeFieldMask(m_pPrinterData, szImage, bForeground ? szForeground : nullptr);
  return S_OK;
}

HRESULT IZvPTProvider::QueryDeviceNamespace(BSTR* pDefaultNamespace) {
  ZV_TRACE_SCOPE("IZvPTProvider::QueryDeviceNamespace");
  if (!pDefaultNamespace) return E_INVALIDARG;
  *pDefaultNamespace = SysAllocString(pt::kPriv);
  return *pDefaultNamespace ? S_OK : E_OUTOFMEMORY;
}

HRESULT IZvPTProvider::ConvertPrintTicketToDevMode(IXMLDOMDocument2* pPrintTicket, ULONG cbDevModeIn,
                                                   DEVMODEW* pDevModeIn, ULONG* pcbDevModeOut,
                                                   DEVMODEW** ppDevModeOut) {
  ZV_TRACE_SCOPE("IZvPTProvider::ConvertPrintTicketToDevMode");
  if (!pPrintTicket || cbDevModeIn == 0 || !pDevModeIn || !pcbDevModeOut || !ppDevModeOut) return E_INVALIDARG;
  // The converter takes dmSize + dmDriverExtra bytes from the input: a
  // DEVMODE that claims more than it was given is refused.
  DWORD cbClaimed = 0;
  // From here on cbClaimed, not cbDevModeIn, is the size in use, so bytes behind the claimed end
  // are neither copied nor converted.
  if (!IsDevModeWithinBuffer(pDevModeIn, cbDevModeIn, DevModeCharSet::kWide, &cbClaimed)) return E_INVALIDARG;
  if (!EnsurePrinterData()) return E_INVALIDARG;
  CPrinterData::CRequestScope request(m_pPrinterData);
  ComScope com;
  IZvPT2DM* pConverter = new (std::nothrow) IZvPT2DM(m_pPrinterData);
  if (!pConverter) return E_OUTOFMEMORY;
  // The converter may reset imaging fields of its input: it gets a copy.
  std::vector<BYTE> input;
  try {
    input.assign(reinterpret_cast<const BYTE*>(pDevModeIn), reinterpret_cast<const BYTE*>(pDevModeIn) + cbClaimed);
  } catch (const std::bad_alloc&) {
    // The converter is held by a raw pointer, so this path must delete it. Catching here also
    // keeps the exception from crossing the COM boundary.
    delete pConverter;
    return E_OUTOFMEMORY;
  }
  // The caller's pointer value goes into the converter as well as out of it, so *ppDevModeOut must
  // be initialised before the call.
  DEVMODEW* pOut = *ppDevModeOut;
  HRESULT hr = pConverter->PrintTicketToDevMode(pPrintTicket, cbClaimed, reinterpret_cast<DEVMODEW*>(input.data()),
                                                pcbDevModeOut, &pOut);
  delete pConverter;
  // An output that could not be made is no DEVMODE the caller may use.
  if (SUCCEEDED(hr) && !pOut) hr = E_OUTOFMEMORY;
  *ppDevModeOut = pOut;
  return hr;
}

HRESULT IZvPTProvider::ConvertDevModeToPrintTicket(ULONG cbDevMode, DEVMODEW* pDevMode,
                                                   IXMLDOMDocument2* pPrintTicket) {
  ZV_TRACE_SCOPE("IZvPTProvider::ConvertDevModeToPrintTicket");
  if (cbDevMode == 0 || !pDevMode || !pPrintTicket) return E_INVALIDARG;
  // Nothing is read from a DEVMODE that claims more bytes than it was given
  // or cannot hold its size fields.
  DWORD cbClaimed = 0;
  if (!IsDevModeWithinBuffer(pDevMode, cbDevMode, DevModeCharSet::kWide, &cbClaimed)) return E_INVALIDARG;
  if (!EnsurePrinterData()) return E_INVALIDARG;
  // The conversion, the capabilities and the validation are one request.
  CPrinterData::CRequestScope request(m_pPrinterData);
  // Must come before the validation below: RebuildTicket applies the pruned ticket to the printer
  // data's current DEVMODE, which has to be the one converted here.
  if (!m_pPrinterData->SetCurrentDevMode(pDevMode)) return E_INVALIDARG;
  // The converter works on a copy of the caller's bytes.
  std::vector<BYTE> work(reinterpret_cast<const BYTE*>(pDevMode), reinterpret_cast<const BYTE*>(pDevMode) + cbClaimed);
  auto* pWork = reinterpret_cast<DEVMODEW*>(work.data());
  IZvDM2PT* pConverter = new (std::nothrow) IZvDM2PT(m_pPrinterData);
  if (!pConverter) return E_OUTOFMEMORY;
  // Created by whichever request needs it first and then shared with GetPrintCapabilities and
  // ValidatePrintTicket.
  if (!m_pCapabilities) m_pCapabilities = new (std::nothrow) IZvPrintCapabilities();
  if (!m_pCapabilities) {
    delete pConverter;
    return E_OUTOFMEMORY;
  }
  HRESULT hr;
  {
    ComScope com;
    ComPtr<IXMLDOMDocument2> caps;
    hr = m_pCapabilities->GetWorkingCopy(m_hPrinter, m_pPrinterData, &caps, pWork);
    ZvPTXMLHandler xml;
    bool bAttached = false;
    if (hr == S_OK && caps) {
      if (xml.SetDocument(caps.Get()) == S_OK) {
        bAttached = true;
        hr = m_pCapabilities->UpdateOptionStates(&xml, m_pPrinterData, pWork);
      }
      if (hr == S_OK) hr = pConverter->DevModeToPrintTicket(cbClaimed, pWork, pPrintTicket, caps.Get());
    }
    // S_FALSE is a success code meaning there was nothing to do, and callers get a plain S_OK for
    // it.
    if (hr == S_FALSE) hr = S_OK;
    delete pConverter;
    // The ticket is validated against the same capabilities: the option
    // marks of the pass are the only difference a second copy would have,
    // and neither the converter nor the validation reads them.
    if (bAttached) {
      // The validation's own answer, S_PT_CONFLICT_RESOLVED on success, does not replace hr, which
      // stays the conversion's result.
      ValidateWithCapabilities(pPrintTicket, &xml);
      // The handler lets go of the root before the extra document reference is dropped. The ComPtr
      // keeps its own reference until the block ends.
      xml.ReleaseRootElement();
      caps->Release();  // the attach reference
    } else {
      // With no attached capabilities to share, this call fetches and attaches a working copy of
      // its own.
      ValidatePrintTicket(pPrintTicket);
    }
  }
  return hr;
}

HRESULT IZvPTProvider::GetPrintCapabilities(IXMLDOMDocument2* pPrintTicket, IXMLDOMDocument2** ppCapabilities) {
  ZV_TRACE_SCOPE("IZvPTProvider::GetPrintCapabilities");
  if (!ppCapabilities) return E_INVALIDARG;
  ComScope com;
  if (!m_pCapabilities) m_pCapabilities = new (std::nothrow) IZvPrintCapabilities();
  if (!m_pCapabilities) return E_OUTOFMEMORY;
  if (!EnsurePrinterData()) return E_INVALIDARG;
  CPrinterData::CRequestScope request(m_pPrinterData);
  ComPtr<IXMLDOMDocument2> caps;
  HRESULT hr = m_pCapabilities->BuildPrintCapabilities(m_hPrinter, m_pPrinterData, &caps, nullptr);
  // S_OK without a document is turned into E_FAIL, so the code below can rely on caps being set.
  if (hr != S_OK || !caps) return hr == S_OK ? E_FAIL : hr;
  {
    ZvPTXMLHandler xml;
    if (xml.SetDocument(caps.Get()) == S_OK) {
      hr = m_pCapabilities->UpdateOptionStates(&xml, m_pPrinterData, nullptr);
      xml.ReleaseRootElement();
      caps->Release();  // the attach reference
    }
  }
  if (pPrintTicket) {
    ComPtr<IXMLDOMParseError> error;
    HRESULT hrParse = pPrintTicket->get_parseError(&error);
    LONG code = 0;
    Bstr reason;
    if (hrParse == S_OK && error) {
      error->get_errorCode(&code);
      // A negative code is already a failing HRESULT and is passed on. A positive one, such as 5,
      // would read as success, so it becomes E_FAIL.
      if (code != 0) hrParse = FAILED(code) ? static_cast<HRESULT>(code) : E_FAIL;
    }
    if (hrParse != S_OK) {
      if (error) error->get_reason(reason.Out());
      if (reason.Get()) {
        const std::string text = zv::Utf16ToUtf8(reason.View());
        DebugPrint("Failed to load PT in IZvPTProvider::GetPrintCapabilities. Error: %s\n", text.c_str());
      }
      hr = hrParse;
    } else {
      // Reached only for a ticket that parsed without error; with no ticket the capabilities go
      // out unconstrained.
      hr = m_pCapabilities->ApplyPrintTicketConstraints(m_pPrinterData, pPrintTicket, caps.Get());
    }
  }
  *ppCapabilities = caps.Detach();
  // Detach has moved the document's reference to the caller, who must release it; caps has nothing
  // left to release.
  return hr;
}
