// Loader of the GUI description: the one DOM document of the Quick Print
// tab, from the description file beside the configuration file or from an
// "XML" resource of the UI resource module; typed readers of child texts.
#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/resources.h"
#include "platform/spooler.h"
#include "uifeat/xml_gui.h"

#include <climits>
#include <string>
#include <vector>

#include "framework/debug.h"

using zv::com::Bstr;
using zv::com::ComPtr;

namespace {

// The C library's wide decimal conversion: leading blanks, a sign, digits up
// to the first other character; 0 without digits. Saturates at the limits.
INT WideToInt(const WCHAR* p) {
  while (*p == u' ' || (*p >= u'\t' && *p <= u'\r')) ++p;
  bool negative = false;
  // A plus sign is stepped over like a minus but leaves negative false; a second sign ends the
  // number, so "--5" gives 0.
  if (*p == u'+' || *p == u'-') negative = *p++ == u'-';
  long long value = 0;
  for (; *p >= u'0' && *p <= u'9'; ++p) {
    value = value * 10 + (*p - u'0');
    // The clamp in each round keeps a long run of digits from overflowing the 64-bit value. It
    // stops one above INT_MAX so that "-2147483648" still comes out exactly; a positive
    // "2147483648" is brought down to INT_MAX after the loop.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<INT>(value);
}

// The parse error's reason of a document that did not load, or empty.
std::u16string ParseReason(IXMLDOMDocument2* pDoc) {
  ComPtr<IXMLDOMParseError> error;
  if (FAILED(pDoc->get_parseError(&error)) || !error) return {};
  Bstr reason;
  if (FAILED(error->get_reason(reason.Out())) || !reason.Get()) return {};
  return reason.Str();
}

}  // namespace

// The result is kept because the destructor must balance each success, including S_FALSE for a
// thread that had COM already, but not a failure. The loader must therefore be destroyed on the
// thread that made it.
CXMLGUIHandler::CXMLGUIHandler() : m_hrComInit(CoInitialize(nullptr)) {}

CXMLGUIHandler::~CXMLGUIHandler() {
  // The document reference taken when attaching is the loader's own: it is
  // given back here, with the root element and the manager.
  IXMLDOMDocument2* pDoc = m_pDoc;
  ReleaseRootElement();
  if (m_pNsMgr) {
    m_pNsMgr->Release();
    m_pNsMgr = nullptr;
  }
  m_pDoc = nullptr;
  if (pDoc) pDoc->Release();
  // Comes last: the interface pointers above must be released while COM is still initialized on
  // this thread.
  if (SUCCEEDED(m_hrComInit)) CoUninitialize();
}

// Compares the low byte, so the variants of a language count alike: 0x0401 and 0x0801 both give 1
// and answer true.
bool CXMLGUIHandler::IsRightToLeftLanguage(WORD wLangId) {
  const BYTE low = static_cast<BYTE>(wLangId & 0xFF);
  return low == 1 || low == 13 || low == 41;
}

WORD CXMLGUIHandler::ResourceIdForLanguage(WORD wLangId) {
  if (IsKoreanLanguage(wLangId)) return kResKorean;
  if (IsRightToLeftLanguage(wLangId)) return kResRightToLeft;
  return kResDefault;
}

// Tries the DOM classes from the newest to the version-independent one and returns the last error
// if none can be created. The document is switched to synchronous loading, since the load calls
// read their success flag as soon as load() returns. On success the caller owns the reference in
// *ppDoc.
HRESULT CXMLGUIHandler::CreateDomDocument(IXMLDOMDocument2** ppDoc, const char* pszWho) {
  *ppDoc = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_DOMDocument60, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument2,
                                reinterpret_cast<void**>(ppDoc));
  if (FAILED(hr)) {
    DebugPrint("%s - CoCreateInstance() failed!!! err = %d\n", pszWho, static_cast<int>(hr));
    hr = CoCreateInstance(CLSID_DOMDocument30, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument2,
                          reinterpret_cast<void**>(ppDoc));
    if (FAILED(hr)) {
      hr = CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument2,
                            reinterpret_cast<void**>(ppDoc));
      if (FAILED(hr)) {
        DebugPrint("%s - CoCreateInstance() failed 3!!! err = %d\n", pszWho, static_cast<int>(hr));
        *ppDoc = nullptr;
        return hr;
      }
    }
  }
  (*ppDoc)->put_async(VARIANT_FALSE);
  return S_OK;
}

void CXMLGUIHandler::Attach(IXMLDOMDocument2* pDoc) {
  // A document without a document element is dropped again by the attach;
  // the loader stays empty then.
  AttachDocument(pDoc);
}

// Returns S_OK at once if a document is held, whatever path is passed, so the first loaded
// description stays. A missing, oversized or malformed file gives S_FALSE, which SUCCEEDED()
// accepts: callers must compare with S_OK. Error codes are left for a missing DOM class or lack of
// memory.
HRESULT CXMLGUIHandler::LoadXML(LPCWSTR pszPath) {
  if (GetDocument()) return S_OK;
  if (!pszPath) return S_FALSE;
  DebugPrintW(u"LoadXML() - XML filename = %s\n", pszPath);
  // An administrator's file: one larger than any description is not read.
  HANDLE hFile = CreateFileW(pszPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (hFile == INVALID_HANDLE_VALUE) return S_FALSE;
  LARGE_INTEGER size{};
  const BOOL sized = GetFileSizeEx(hFile, &size);
  CloseHandle(hFile);
  // A size that can't be read is refused like one that is too large, with the same message. A file
  // of exactly kMaxDescriptionBytes still passes.
  if (!sized || size.QuadPart > static_cast<LONGLONG>(kMaxDescriptionBytes)) {
    DebugPrint("LoadXML() - the file is larger than %u bytes\n", static_cast<unsigned>(kMaxDescriptionBytes));
    return S_FALSE;
  }

  ComPtr<IXMLDOMDocument2> doc;
  HRESULT hr = CreateDomDocument(&doc, "LoadXML()");
  if (FAILED(hr)) return hr;
  zv::com::Variant source;
  source.vt = VT_BSTR;
  source.bstrVal = SysAllocString(pszPath);
  if (!source.bstrVal) return E_OUTOFMEMORY;
  VARIANT_BOOL ok = VARIANT_FALSE;
  hr = doc->load(source, &ok);
  // Malformed XML can come back as S_FALSE, which FAILED() lets through, so the flag has to be
  // tested as well.
  if (FAILED(hr) || ok != VARIANT_TRUE) {
    std::u16string reason = ParseReason(doc.Get());
    if (!reason.empty()) DebugPrintW(u"Failed to load DOM from %s. %s\n", pszPath, reason.c_str());
    return S_FALSE;
  }
  Attach(doc.Get());
  return S_OK;
}

// Has the same results as LoadXML: S_OK if a document is held already, S_FALSE for no module, no
// resource or bad content, and an error code if no DOM class can be created.
HRESULT CXMLGUIHandler::LoadXMLFromResource(HMODULE hModule, WORD wId) {
  if (GetDocument()) return S_OK;
  if (!hModule) return S_FALSE;
  // The DOM class is asked for first, as without one nothing can be read.
  ComPtr<IXMLDOMDocument2> probe;
  HRESULT hr = CreateDomDocument(&probe, "LoadXMLFromResource()");
  if (FAILED(hr)) return hr;
  const void* pData = nullptr;
  DWORD cbData = 0;
  if (!LoadResourceData(hModule, wId, u"XML", &pData, &cbData)) return S_FALSE;
  // The document made as a probe is also the one that is filled and attached; no second one is
  // created.
  return LoadFromBytes(probe.Get(), pData, cbData);
}

HRESULT CXMLGUIHandler::LoadXMLFromMemory(const void* pData, DWORD cbData) {
  if (GetDocument()) return S_OK;
  if (!pData || cbData == 0) return S_FALSE;
  ComPtr<IXMLDOMDocument2> doc;
  HRESULT hr = CreateDomDocument(&doc, "LoadXMLFromResource()");
  if (FAILED(hr)) return hr;
  return LoadFromBytes(doc.Get(), pData, cbData);
}

// Copies the bytes into a memory stream and lets the DOM parse that, so the encoding is detected
// from the data itself. pDoc must be fresh from CreateDomDocument; it is attached only after a
// complete load.
HRESULT CXMLGUIHandler::LoadFromBytes(IXMLDOMDocument2* pDoc, const void* pData, DWORD cbData) {
  if (cbData > kMaxDescriptionBytes) {
    DebugPrint("LoadXMLFromResource() - the resource is larger than %u bytes\n",
               static_cast<unsigned>(kMaxDescriptionBytes));
    return S_FALSE;
  }
  ComPtr<IStream> stream;
  bool written = SUCCEEDED(zv::com::CreateMemoryStream(nullptr, 0, &stream)) && stream;
  if (written) {
    LARGE_INTEGER zero{};
    ULARGE_INTEGER none{};
    ULONG cbWritten = 0;
    // The write leaves the position at the end, so the stream is rewound afterwards; otherwise
    // load() would start reading behind the data. A short write counts as a failure.
    written = SUCCEEDED(stream->Seek(zero, STREAM_SEEK_SET, nullptr)) && SUCCEEDED(stream->SetSize(none)) &&
              SUCCEEDED(stream->Write(pData, cbData, &cbWritten)) && cbWritten == cbData &&
              SUCCEEDED(stream->Seek(zero, STREAM_SEEK_SET, nullptr));
  }
  VARIANT_BOOL ok = VARIANT_FALSE;
  HRESULT hr = S_OK;
  if (written) {
    VARIANT source;
    VariantInit(&source);
    source.vt = VT_UNKNOWN;
    // The variant merely borrows the stream's pointer: the ComPtr keeps the reference and releases
    // it, so this variant must not be cleared.
    source.punkVal = stream.Get();
    hr = pDoc->load(source, &ok);
  }
  if (!written || FAILED(hr) || ok != VARIANT_TRUE) {
    std::u16string reason = ParseReason(pDoc);
    if (!reason.empty()) DebugPrintW(u"Failed to load DOM from resource. %s\n", reason.c_str());
    return S_FALSE;
  }
  Attach(pDoc);
  return S_OK;
}

// Derives the description's path from the printer driver's configuration file and checks that the
// file can be opened. For ABCDEF.dll the name becomes ABDGEF.xml, ABDGEF_K.xml for Korean or
// ABDGEF_RTL.xml for a right-to-left language. The buffer is empty after the early failures, but
// holds the name tried if just the opening fails, so go by the result.
HRESULT CXMLGUIHandler::GetPrintCapabilitiesFileName(HANDLE hPrinter, LPWSTR pszPath, size_t cchPath, WORD wLangId) {
  if (!pszPath || cchPath == 0) return S_FALSE;
  pszPath[0] = 0;
  DWORD cbNeeded = 0;
  // The first call has no buffer and is expected to fail; it serves to learn the size needed.
  GetPrinterDriverW(hPrinter, u"Windows x64", 2, nullptr, 0, &cbNeeded);
  if (cbNeeded == 0) {
    DebugPrint("CIZvPTProvider::GetPrintCapabilitiesFileName(): Error - GetDriverInfo() failed, error# %d\n",
               static_cast<int>(GetLastError()));
    return S_FALSE;
  }
  std::vector<BYTE> info(cbNeeded + sizeof(DRIVER_INFO_2W));
  if (!GetPrinterDriverW(hPrinter, u"Windows x64", 2, info.data(), static_cast<DWORD>(info.size()), &cbNeeded))
    return S_FALSE;
  const auto* pInfo = reinterpret_cast<const DRIVER_INFO_2W*>(info.data());
  // pConfigFile points into the info buffer, so the text is copied into a string that can be
  // edited.
  std::u16string path = pInfo->pConfigFile ? std::u16string(pInfo->pConfigFile) : std::u16string();
  if (path.size() >= cchPath) path.resize(cchPath - 1);

  // The stem: the third and fourth characters of the file name become "DG".
  // A file name shorter than four characters or without an extension gives
  // no name at all.
  const size_t slash = path.rfind(u'\\');
  const size_t nameStart = slash == std::u16string::npos ? 0 : slash + 1;
  const size_t dot = path.rfind(u'.');
  // A dot before nameStart belongs to a directory, as in C:\a.b\driver, and is no extension.
  if (path.size() < nameStart + 4 || dot == std::u16string::npos || dot < nameStart) return S_FALSE;
  path[nameStart + 2] = u'D';
  path[nameStart + 3] = u'G';
  // The two suffixed forms replace from the dot on, as they bring their own; the default form
  // keeps the dot and replaces what follows it.
  if (IsKoreanLanguage(wLangId))
    path.replace(dot, std::u16string::npos, u"_K.xml");
  else if (IsRightToLeftLanguage(wLangId))
    path.replace(dot, std::u16string::npos, u"_RTL.xml");
  else
    path.replace(dot + 1, std::u16string::npos, u"xml");
  // The new ending can be longer than the old one, so the length is checked again, with room for
  // the terminator.
  if (path.size() >= cchPath) return S_FALSE;
  for (size_t i = 0; i <= path.size(); ++i) pszPath[i] = i < path.size() ? path[i] : 0;

  DebugPrintW(u"XMLfile : %s\n", pszPath);
  HANDLE hFile = CreateFileW(pszPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  DebugPrint("XMLfile : %d, err = %d\n", hFile == INVALID_HANDLE_VALUE ? -1 : 1, static_cast<int>(GetLastError()));
  if (hFile == INVALID_HANDLE_VALUE) return S_FALSE;
  CloseHandle(hFile);
  return S_OK;
}

// Gives S_OK only with a text read; a child that is not found becomes S_FALSE even if the lookup
// itself reported S_OK.
HRESULT CXMLGUIHandler::ReadChildText(IXMLDOMNode* pElement, LPCWSTR pszUri, LPCWSTR pszLocal, Bstr* pText) {
  if (!pElement || !pszUri || !pszLocal) return S_FALSE;
  ComPtr<IXMLDOMElement> child;
  HRESULT hr = GetChildElement(pElement, pszUri, pszLocal, &child, 0);
  if (hr != S_OK || !child) return hr == S_OK ? S_FALSE : hr;
  hr = child->get_text(pText->Out());
  if (FAILED(hr)) return hr;
  return S_OK;
}

namespace {
// The text's first characters (at most cch - 1) as a terminated buffer.
void CopyCut(const Bstr& text, WCHAR* buffer, size_t cch) {
  size_t n = 0;
  // Stops at an embedded null too. The terminator is written in any case, so cch must be at least
  // 1.
  for (; n + 1 < cch && n < text.Length() && text.Get()[n]; ++n) buffer[n] = text.Get()[n];
  buffer[n] = 0;
}
}  // namespace

// The value is set to 0 first, so callers may ignore the result and still get a defined number. An
// element without child nodes gives S_OK and 0; one that has children but not this one gives 0
// with a result other than S_OK. At most 31 characters are converted: "12px" gives 12.
HRESULT CXMLGUIHandler::GetChildInt(IXMLDOMNode* pElement, LPCWSTR pszUri, LPCWSTR pszLocal, INT* pnValue) {
  if (!pnValue) return S_FALSE;
  *pnValue = 0;
  if (GetChildCount(pElement) == 0) return pElement ? S_OK : S_FALSE;
  Bstr text;
  HRESULT hr = ReadChildText(pElement, pszUri, pszLocal, &text);
  if (hr != S_OK) return hr;
  WCHAR buffer[32];
  CopyCut(text, buffer, 32);
  *pnValue = WideToInt(buffer);
  return S_OK;
}

// Only the exact text "True" gives 1; "true", "1" or "True " with a blank give 0. Empty and
// missing elements behave as in GetChildInt.
HRESULT CXMLGUIHandler::GetChildBool(IXMLDOMNode* pElement, LPCWSTR pszUri, LPCWSTR pszLocal, INT* pbValue) {
  if (!pbValue) return S_FALSE;
  *pbValue = 0;
  if (GetChildCount(pElement) == 0) return pElement ? S_OK : S_FALSE;
  Bstr text;
  HRESULT hr = ReadChildText(pElement, pszUri, pszLocal, &text);
  if (hr != S_OK) return hr;
  WCHAR buffer[32];
  CopyCut(text, buffer, 32);
  *pbValue = std::u16string_view(buffer) == u"True" ? 1 : 0;
  return S_OK;
}

// A text longer than the buffer is cut without an error, at cchBuffer - 1 characters. The buffer
// is emptied first, so it is terminated on each path past the argument check.
HRESULT CXMLGUIHandler::GetChildText(IXMLDOMNode* pElement, LPCWSTR pszUri, LPCWSTR pszLocal, LPWSTR pszBuffer,
                                     size_t cchBuffer) {
  if (!pszBuffer || cchBuffer == 0) return S_FALSE;
  pszBuffer[0] = 0;
  if (GetChildCount(pElement) == 0) return pElement ? S_OK : S_FALSE;
  Bstr text;
  HRESULT hr = ReadChildText(pElement, pszUri, pszLocal, &text);
  if (hr != S_OK) return hr;
  CopyCut(text, pszBuffer, cchBuffer);
  return S_OK;
}

// Counts nodes of every type, text and comments included, not just elements. A failure counts as
// 0, which the typed readers treat as an empty element.
LONG CXMLGUIHandler::GetChildCount(IXMLDOMNode* pElement) {
  if (!pElement) return 0;
  ComPtr<IXMLDOMNodeList> list;
  if (FAILED(pElement->get_childNodes(&list)) || !list) return 0;
  LONG count = 0;
  if (FAILED(list->get_length(&count))) return 0;
  return count;
}

XmlGuiSource XmlGuiSource::FromPrinterData(CApiPrinterData* pPrinterData, WORD wLangId) {
  XmlGuiSource source;
  source.wLangId = wLangId;
  if (!pPrinterData) return source;
  DWORD value = 0;
  DWORD cb = sizeof(value);
  // A stored value of another size than a DWORD is treated as absent.
  source.bHasExternalFlag = pPrinterData->GetPrinterRegData("IsExternalData", &value, &cb) && cb == sizeof(value);
  source.dwExternalFlag = source.bHasExternalFlag ? value : 0;
  source.hPrinter = pPrinterData->GetPrinterHandle();
  source.hResourceModule = pPrinterData->GetResourceModule();
  return source;
}

// The flag decides the source for good: with the value 1 a missing or bad file is not made up for
// by the resource. An absent flag or another value leads to the resource.
HRESULT LoadGuiDescription(CXMLGUIHandler& loader, const XmlGuiSource& source) {
  if (loader.GetDocument()) return S_OK;
  if (source.bHasExternalFlag && source.dwExternalFlag == 1) {
    WCHAR path[260];
    if (CXMLGUIHandler::GetPrintCapabilitiesFileName(source.hPrinter, path, 260, source.wLangId) != S_OK)
      return S_FALSE;
    return loader.LoadXML(path);
  }
  HRESULT hr = loader.LoadXMLFromResource(source.hResourceModule, CXMLGUIHandler::ResourceIdForLanguage(source.wLangId));
  if (hr != S_OK) DebugPrint("LoadXMLFromResource() failed!!!\n");
  return hr;
}
