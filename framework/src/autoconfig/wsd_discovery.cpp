// The device address behind a WSD port, from Function Discovery's Plug and
// Play instances.
#define ZV_DEBUG_PREFIX "Unknown: "
#define ZV_DEBUG_LINE 256
#include <cstring>
#include <string>

#include "framework/autoconfig.h"
#include "framework/debug.h"

namespace {

// The first text of an address value: the text itself or a list's first.
const WCHAR* FirstText(const PROPVARIANT& v) {
  if (v.vt == VT_LPWSTR) return v.pwszVal;
  if (v.vt == (VT_VECTOR | VT_LPWSTR) && v.calpwstr.cElems > 0 && v.calpwstr.pElems) return v.calpwstr.pElems[0];
  return nullptr;
}

void CopyCut(LPWSTR pszOut, const std::u16string& text) {
  const size_t n = std::min<size_t>(text.size(), 259);
  std::memcpy(pszOut, text.data(), n * sizeof(WCHAR));
  pszOut[n] = 0;
}

}  // namespace

CWSDDiscovery::CWSDDiscovery() { DebugPrint("CWSDDiscovery start\n"); }

CWSDDiscovery::~CWSDDiscovery() {
  if (m_pFunctionDiscovery) m_pFunctionDiscovery->Release();
}

HRESULT CWSDDiscovery::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (IsEqualGUID(riid, IID_IFunctionDiscoveryNotification) || IsEqualGUID(riid, IID_IUnknown)) {
    *ppv = static_cast<IFunctionDiscoveryNotification*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG CWSDDiscovery::AddRef() { return ++m_cRef; }

ULONG CWSDDiscovery::Release() {
  const ULONG n = --m_cRef;
  if (n == 0) delete this;
  return n;
}

HRESULT CWSDDiscovery::CreateFunctionDiscovery() {
  return CoCreateInstance(CLSID_FunctionDiscovery, nullptr, CLSCTX_ALL, IID_IFunctionDiscovery,
                          reinterpret_cast<void**>(&m_pFunctionDiscovery));
}

HRESULT CWSDDiscovery::FindDeviceAddress(LPCWSTR pszCategory, LPWSTR pszAddress, LPCWSTR pszPortName) {
  if (!m_pFunctionDiscovery || !pszAddress || !pszPortName) return E_POINTER;
  IFunctionInstanceCollectionQuery* pQuery = nullptr;
  IFunctionInstanceCollection* pCollection = nullptr;
  HRESULT hr = m_pFunctionDiscovery->CreateInstanceCollectionQuery(pszCategory, nullptr, TRUE, this, nullptr, &pQuery);
  if (SUCCEEDED(hr) && pQuery) {
    hr = pQuery->Execute(&pCollection);
    if (hr == E_PENDING) hr = S_OK;
  }
  DWORD nInstances = 0;
  if (SUCCEEDED(hr) && pCollection) hr = pCollection->GetCount(&nInstances);
  const std::u16string port = pszPortName;
  for (DWORD i = 0; SUCCEEDED(hr) && pCollection && i < nInstances; ++i) {
    IFunctionInstance* pInstance = nullptr;
    hr = pCollection->Item(i, &pInstance);
    if (FAILED(hr) || !pInstance) break;
    IPropertyStore* pStore = nullptr;
    hr = pInstance->OpenPropertyStore(STGM_READ, &pStore);
    if (SUCCEEDED(hr) && !pStore) hr = E_INVALIDARG;
    if (FAILED(hr)) {
      pInstance->Release();
      break;
    }
    std::u16string remembered;
    bool bHaveRemembered = false;
    bool bWaiting = false;
    DWORD nProps = 0;
    HRESULT hrProp = pStore->GetCount(&nProps);
    for (DWORD p = 0; SUCCEEDED(hrProp) && p < nProps; ++p) {
      PROPERTYKEY key{};
      hrProp = pStore->GetAt(p, &key);
      if (FAILED(hrProp)) break;
      PROPVARIANT v;
      PropVariantInit(&v);
      hrProp = pStore->GetValue(key, &v);
      if (FAILED(hrProp)) break;
      if (IsEqualPropertyKey(key, PKEY_PNPX_IpAddress)) {
        if (const WCHAR* t = FirstText(v)) {
          if (bWaiting) {
            CopyCut(pszAddress, t);
          } else {
            remembered = t;
            bHaveRemembered = true;
          }
        }
      } else if (key.pid == 2 && v.vt == VT_LPWSTR && v.pwszVal && port == v.pwszVal) {
        if (bHaveRemembered) {
          CopyCut(pszAddress, remembered);
          bWaiting = false;
        } else {
          bWaiting = true;
        }
      }
      PropVariantClear(&v);
    }
    pStore->Release();
    pInstance->Release();
  }
  if (pQuery) pQuery->Release();
  if (pCollection) pCollection->Release();
  return hr;
}

bool CJSACT::GetIPAddressFromWSDPort(LPWSTR pszAddress, LPCSTR pszPortName) {
  DebugPrint("GetIPAddressFromWSDPort start\n");
  WCHAR szPort[255] = {};
  if (pszPortName) {
    size_t i = 0;
    for (; pszPortName[i] && i < 254; ++i) szPort[i] = static_cast<unsigned char>(pszPortName[i]);
    szPort[i] = 0;
  }
  HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  if (FAILED(hr)) hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(hr)) {
    DebugPrint("GetIPAddressFromWSDPort - COM cannot be initialised\n");
    return false;
  }
  CWSDDiscovery* pDiscovery = new CWSDDiscovery;
  if (SUCCEEDED(pDiscovery->CreateFunctionDiscovery()))
    pDiscovery->FindDeviceAddress(kFdCategoryPnp, pszAddress, szPort);
  pDiscovery->Release();
  CoUninitialize();
  return true;
}
