// Function Discovery: the device instances a provider category lists, each
// with a property store. The platform's class answers the Plug and Play
// category ("Provider\Microsoft.Base.PnP") from a table in the registry, so
// that every process of the state folder sees the same devices:
//
//   HKLM "SOFTWARE\ZvPlatform\FunctionDiscovery\PnP\<instance>" (instances in
//   the order of their key names) with
//     "PortName"   REG_SZ       property 2 of the PnP property set: the name
//                               of the WSD port the device belongs to
//     "IpAddress"  REG_SZ or REG_MULTI_SZ  PKEY_PNPX_IpAddress (a text or a
//                               list of texts)
//     "Order"      REG_DWORD    1: the address property comes first, else
//                               the port name first
//
// zv::fd::AddPnpInstance writes such a row (the spooler's WSD ports use it).
// The platform setting "ComInitFault" (environment ZV_COMINITFAULT) makes
// CoInitializeEx fail with E_FAIL in any process, for tests.
#pragma once

#include <string>
#include <vector>

#include "platform/com.h"
#include "platform/oleauto.h"

struct PROPERTYKEY {
  GUID fmtid;
  DWORD pid;
};
using REFPROPERTYKEY = const PROPERTYKEY&;
inline bool IsEqualPropertyKey(REFPROPERTYKEY a, REFPROPERTYKEY b) {
  return IsEqualGUID(a.fmtid, b.fmtid) && a.pid == b.pid;
}

struct CALPWSTR {
  ULONG cElems;
  LPWSTR* pElems;
};

// A property value: VT_EMPTY, VT_LPWSTR (pwszVal) or VT_VECTOR | VT_LPWSTR
// (calpwstr); the texts are task memory, freed by PropVariantClear.
struct PROPVARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LPWSTR pwszVal;
    CALPWSTR calpwstr;
    ULONGLONG uhVal;
  };
};
static_assert(sizeof(PROPVARIANT) == 24);
HRESULT PropVariantClear(PROPVARIANT* pvar);
inline void PropVariantInit(PROPVARIANT* pvar) { std::memset(pvar, 0, sizeof(*pvar)); }

#define STGM_READ 0x00000000u
#ifndef E_PENDING
#define E_PENDING static_cast<HRESULT>(0x8000000A)
#endif

struct IPropertyStore : IUnknown {
  virtual HRESULT GetCount(DWORD* cProps) = 0;
  virtual HRESULT GetAt(DWORD iProp, PROPERTYKEY* pkey) = 0;
  virtual HRESULT GetValue(REFPROPERTYKEY key, PROPVARIANT* pv) = 0;
  virtual HRESULT SetValue(REFPROPERTYKEY key, const PROPVARIANT* propvar) = 0;
  virtual HRESULT Commit() = 0;

 protected:
  ~IPropertyStore() = default;
};

struct IFunctionInstance : IUnknown {
  virtual HRESULT QueryService(REFGUID guidService, REFIID riid, void** ppvObject) = 0;
  virtual HRESULT GetID(LPWSTR* ppszCoMemIdentity) = 0;
  virtual HRESULT GetProviderInstanceID(LPWSTR* ppszCoMemProviderInstanceIdentity) = 0;
  virtual HRESULT OpenPropertyStore(DWORD dwStgAccess, IPropertyStore** ppIPropertyStore) = 0;
  virtual HRESULT GetCategory(LPWSTR* ppszCoMemCategory, LPWSTR* ppszCoMemSubCategory) = 0;

 protected:
  ~IFunctionInstance() = default;
};

struct IFunctionInstanceCollection : IUnknown {
  virtual HRESULT GetCount(DWORD* pdwCount) = 0;
  virtual HRESULT Get(LPCWSTR pszInstanceIdentity, DWORD* pdwIndex, IFunctionInstance** ppIFunctionInstance) = 0;
  virtual HRESULT Item(DWORD dwIndex, IFunctionInstance** ppIFunctionInstance) = 0;
  virtual HRESULT Add(IFunctionInstance* pIFunctionInstance) = 0;
  virtual HRESULT Remove(DWORD dwIndex, IFunctionInstance** ppIFunctionInstance) = 0;
  virtual HRESULT Delete(DWORD dwIndex) = 0;
  virtual HRESULT DeleteAll() = 0;

 protected:
  ~IFunctionInstanceCollection() = default;
};

struct IFunctionDiscoveryNotification : IUnknown {
  virtual HRESULT OnUpdate(INT enumQueryUpdateAction, ULONGLONG fdqcQueryContext,
                           IFunctionInstance* pIFunctionInstance) = 0;
  virtual HRESULT OnError(HRESULT hr, ULONGLONG fdqcQueryContext, LPCWSTR pszProvider) = 0;
  virtual HRESULT OnEvent(DWORD dwEventID, ULONGLONG fdqcQueryContext, LPCWSTR pszProvider) = 0;

 protected:
  ~IFunctionDiscoveryNotification() = default;
};

struct IFunctionInstanceCollectionQuery : IUnknown {
  virtual HRESULT AddQueryConstraint(LPCWSTR pszConstraintName, LPCWSTR pszConstraintValue) = 0;
  virtual HRESULT AddPropertyConstraint(REFPROPERTYKEY Key, const PROPVARIANT* pv, INT enumPropertyConstraint) = 0;
  virtual HRESULT Execute(IFunctionInstanceCollection** ppIFunctionInstanceCollection) = 0;

 protected:
  ~IFunctionInstanceCollectionQuery() = default;
};

struct IFunctionDiscovery : IUnknown {
  virtual HRESULT GetInstanceCollection(LPCWSTR pszCategory, LPCWSTR pszSubCategory, BOOL fIncludeAllSubCategories,
                                        IFunctionInstanceCollection** ppIFunctionInstanceCollection) = 0;
  virtual HRESULT GetInstance(LPCWSTR pszFunctionInstanceIdentity, IFunctionInstance** ppIFunctionInstance) = 0;
  virtual HRESULT CreateInstanceCollectionQuery(LPCWSTR pszCategory, LPCWSTR pszSubCategory,
                                                BOOL fIncludeAllSubCategories,
                                                IFunctionDiscoveryNotification* pIFunctionDiscoveryNotification,
                                                ULONGLONG* pfdqcQueryContext,
                                                IFunctionInstanceCollectionQuery** ppIFunctionInstanceCollectionQuery) = 0;
  virtual HRESULT CreateInstanceQuery(LPCWSTR pszFunctionInstanceIdentity,
                                      IFunctionDiscoveryNotification* pIFunctionDiscoveryNotification,
                                      ULONGLONG* pfdqcQueryContext, IUnknown** ppIFunctionInstanceQuery) = 0;
  virtual HRESULT AddInstance(INT enumSystemVisibility, LPCWSTR pszCategory, LPCWSTR pszSubCategory,
                              LPCWSTR pszCategoryIdentity, IFunctionInstance** ppIFunctionInstance) = 0;
  virtual HRESULT RemoveInstance(INT enumSystemVisibility, LPCWSTR pszCategory, LPCWSTR pszSubCategory,
                                 LPCWSTR pszCategoryIdentity) = 0;

 protected:
  ~IFunctionDiscovery() = default;
};

// {C72BE2EC-8E90-452C-B29A-AB8FF1C071FC}
inline constexpr CLSID CLSID_FunctionDiscovery = {
    0xC72BE2EC, 0x8E90, 0x452C, {0xB2, 0x9A, 0xAB, 0x8F, 0xF1, 0xC0, 0x71, 0xFC}};
// {4DF99B70-E148-4432-B004-4C9EEB535A5E}
inline constexpr IID IID_IFunctionDiscovery = {
    0x4DF99B70, 0xE148, 0x4432, {0xB0, 0x04, 0x4C, 0x9E, 0xEB, 0x53, 0x5A, 0x5E}};
// {5F6C1BA8-5330-422E-A368-572B244D3F87}
inline constexpr IID IID_IFunctionDiscoveryNotification = {
    0x5F6C1BA8, 0x5330, 0x422E, {0xA3, 0x68, 0x57, 0x2B, 0x24, 0x4D, 0x3F, 0x87}};
// {656A3BB3-ECC0-43FD-8477-4AE0404A96CD}, 12297
inline constexpr PROPERTYKEY PKEY_PNPX_IpAddress = {
    {0x656A3BB3, 0xECC0, 0x43FD, {0x84, 0x77, 0x4A, 0xE0, 0x40, 0x4A, 0x96, 0xCD}}, 12297};
// The property set of the PnP provider's naming property (identifier 2).
inline constexpr GUID kFdPnpNameSet = {0x7A560001, 0x5A56, 0x4456, {0x80, 0x5A, 0x56, 0x46, 0x44, 0x50, 0x4E, 0x50}};
inline constexpr char16_t kFdCategoryPnp[] = u"Provider\\Microsoft.Base.PnP";

namespace zv::fd {

inline constexpr char16_t kPnpTableKey[] = u"SOFTWARE\\ZvPlatform\\FunctionDiscovery\\PnP";

// Writes (or replaces) one PnP instance row of the table.
bool AddPnpInstance(const std::u16string& instance, const std::u16string& portName,
                    const std::vector<std::u16string>& addresses, bool bAddressFirst = false);
bool RemovePnpInstance(const std::u16string& instance);

}  // namespace zv::fd
