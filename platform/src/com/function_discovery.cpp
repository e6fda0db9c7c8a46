// The Function Discovery class: the PnP category's instances from the
// registry table of function_discovery.h, each with a read-only property
// store of its naming text and its address texts, in the stored order.
#include "platform/function_discovery.h"

#include <atomic>
#include <string>
#include <vector>

#include "com_internal.h"
#include "platform/errors.h"
#include "platform/registry.h"

#ifndef STG_E_ACCESSDENIED
#define STG_E_ACCESSDENIED static_cast<HRESULT>(0x80030005)
#endif

namespace {

// Copies the text with its terminator into task memory that the receiver frees with CoTaskMemFree:
// "COM" takes 4 units, 8 bytes. Returns null when memory runs out.
LPWSTR TaskCopy(const std::u16string& s) {
  auto* p = static_cast<LPWSTR>(CoTaskMemAlloc((s.size() + 1) * sizeof(WCHAR)));
  if (p) std::memcpy(p, s.c_str(), (s.size() + 1) * sizeof(WCHAR));
  return p;
}

// A snapshot of one table entry. Collection, Instance and Store each hold their own copy, so later
// changes to the registry do not reach objects already handed out.
struct Row {
  std::u16string instance;
  std::u16string port;
  std::vector<std::u16string> addresses;
  // Follows the stored value type and not the number of addresses: a REG_MULTI_SZ with one entry
  // is still served as a vector.
  bool bList = false;
  bool bAddressFirst = false;
};

// Reference counting and IUnknown for the classes below. QueryInterface here knows IUnknown only,
// so a class that is to be found by its own interface ID overrides it, as Discovery does.
template <class Base>
class RefCounted : public Base {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (IsEqualGUID(riid, IID_IUnknown)) {
      *ppv = static_cast<Base*>(this);
      this->AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    // Kept in a local because refs_ is gone once the object has deleted itself.
    const ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }

 protected:
  // Virtual, so that the delete in Release also destroys the derived object's rows and keys;
  // protected, so that outside code has to go through Release.
  virtual ~RefCounted() = default;

 private:
  // The creating reference. Methods that return a new object pass it straight to the caller
  // without a further AddRef.
  std::atomic<ULONG> refs_{1};
};

class Store final : public RefCounted<IPropertyStore> {
 public:
  explicit Store(Row row) : row_(std::move(row)) {
    PROPERTYKEY name{kFdPnpNameSet, 2};
    // The key order is visible through GetAt, which is why the stored order decides it.
    keys_ = row_.bAddressFirst ? std::vector<PROPERTYKEY>{PKEY_PNPX_IpAddress, name}
                               : std::vector<PROPERTYKEY>{name, PKEY_PNPX_IpAddress};
    // Drops the address key when there is nothing behind it. It sits at index 0 when addresses
    // come first and at index 1 otherwise, so the name key is what remains and GetCount gives 1
    // instead of 2.
    if (row_.addresses.empty()) keys_.erase(row_.bAddressFirst ? keys_.begin() : keys_.begin() + 1);
  }
  HRESULT GetCount(DWORD* c) override {
    if (!c) return E_POINTER;
    *c = static_cast<DWORD>(keys_.size());
    return S_OK;
  }
  HRESULT GetAt(DWORD i, PROPERTYKEY* k) override {
    if (!k) return E_POINTER;
    if (i >= keys_.size()) return E_INVALIDARG;
    *k = keys_[i];
    return S_OK;
  }
  HRESULT GetValue(REFPROPERTYKEY key, PROPVARIANT* pv) override {
    if (!pv) return E_POINTER;
    // The old content is overwritten, not freed; a caller reusing a variant has to clear it first.
    PropVariantInit(pv);
    if (IsEqualPropertyKey(key, PKEY_PNPX_IpAddress) && !row_.addresses.empty()) {
      // A plain REG_SZ value produced exactly one address, so index 0 is the whole content.
      if (!row_.bList) {
        pv->vt = VT_LPWSTR;
        pv->pwszVal = TaskCopy(row_.addresses[0]);
        return pv->pwszVal ? S_OK : E_OUTOFMEMORY;
      }
      pv->vt = VT_VECTOR | VT_LPWSTR;
      pv->calpwstr.cElems = static_cast<ULONG>(row_.addresses.size());
      pv->calpwstr.pElems = static_cast<LPWSTR*>(CoTaskMemAlloc(row_.addresses.size() * sizeof(LPWSTR)));
      if (!pv->calpwstr.pElems) return E_OUTOFMEMORY;
      for (size_t i = 0; i < row_.addresses.size(); ++i) pv->calpwstr.pElems[i] = TaskCopy(row_.addresses[i]);
      return S_OK;
    }
    if (IsEqualGUID(key.fmtid, kFdPnpNameSet) && key.pid == 2) {
      pv->vt = VT_LPWSTR;
      // An entry without a port name gives an empty string here, not VT_EMPTY.
      pv->pwszVal = TaskCopy(row_.port);
      return pv->pwszVal ? S_OK : E_OUTOFMEMORY;
    }
    // An unknown key is no error: the caller sees success and has to look at vt to tell that there
    // is no value.
    return S_OK;  // VT_EMPTY
  }
  HRESULT SetValue(REFPROPERTYKEY, const PROPVARIANT*) override { return STG_E_ACCESSDENIED; }
  HRESULT Commit() override { return STG_E_ACCESSDENIED; }

 private:
  Row row_;
  std::vector<PROPERTYKEY> keys_;
};

class Instance final : public RefCounted<IFunctionInstance> {
 public:
  explicit Instance(Row row) : row_(std::move(row)) {}
  HRESULT QueryService(REFGUID, REFIID, void** ppv) override {
    if (ppv) *ppv = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT GetID(LPWSTR* p) override {
    if (!p) return E_POINTER;
    *p = TaskCopy(row_.instance);
    return *p ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT GetProviderInstanceID(LPWSTR* p) override { return GetID(p); }
  // Each call makes a new store with its own copy of the row, which outlives this instance if need
  // be.
  HRESULT OpenPropertyStore(DWORD, IPropertyStore** pp) override {
    if (!pp) return E_POINTER;
    *pp = new Store(row_);
    return S_OK;
  }
  HRESULT GetCategory(LPWSTR* cat, LPWSTR* sub) override {
    if (!cat || !sub) return E_POINTER;
    *cat = TaskCopy(kFdCategoryPnp);
    *sub = nullptr;
    return S_OK;
  }

 private:
  Row row_;
};

class Collection final : public RefCounted<IFunctionInstanceCollection> {
 public:
  explicit Collection(std::vector<Row> rows) : rows_(std::move(rows)) {}
  HRESULT GetCount(DWORD* c) override {
    if (!c) return E_POINTER;
    *c = static_cast<DWORD>(rows_.size());
    return S_OK;
  }
  HRESULT Get(LPCWSTR, DWORD*, IFunctionInstance**) override { return E_NOTIMPL; }
  // Builds a new Instance on each call, so asking twice for the same index gives two separate
  // objects, each to be released by the caller.
  HRESULT Item(DWORD i, IFunctionInstance** pp) override {
    if (!pp) return E_POINTER;
    *pp = nullptr;
    if (i >= rows_.size()) return E_INVALIDARG;
    *pp = new Instance(rows_[i]);
    return S_OK;
  }
  HRESULT Add(IFunctionInstance*) override { return E_NOTIMPL; }
  HRESULT Remove(DWORD, IFunctionInstance**) override { return E_NOTIMPL; }
  HRESULT Delete(DWORD) override { return E_NOTIMPL; }
  HRESULT DeleteAll() override { return E_NOTIMPL; }

 private:
  std::vector<Row> rows_;
};

// Reads each subkey of the table into a Row, in enumeration order. A missing table gives an empty
// list, the same as a table with no entries.
std::vector<Row> ReadTable() {
  std::vector<Row> rows;
  HKEY hTable = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, zv::fd::kPnpTableKey, 0, KEY_READ, &hTable) != ERROR_SUCCESS) return rows;
  for (DWORD i = 0;; ++i) {
    WCHAR name[256];
    // Set afresh for each subkey, because RegEnumKeyExW replaces it with the length of the name it
    // found.
    DWORD cch = 256;
    if (RegEnumKeyExW(hTable, i, name, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    HKEY h = nullptr;
    // A subkey that cannot be opened is left out and the enumeration goes on with the next index.
    if (RegOpenKeyExW(hTable, name, 0, KEY_READ, &h) != ERROR_SUCCESS) continue;
    Row row;
    row.instance = name;
    std::vector<BYTE> buf(4096);
    // Holds back the last 4 bytes, which stay zero: two UTF-16 terminators that end the text even
    // if the value was stored without any.
    DWORD type = 0, cb = static_cast<DWORD>(buf.size()) - 4;
    // The size usually counts the terminator: "COM" comes back as 8 bytes, 4 units, and going
    // through c_str() cuts it to 3 characters.
    if (RegQueryValueExW(h, u"PortName", nullptr, &type, buf.data(), &cb) == ERROR_SUCCESS && type == REG_SZ)
      row.port = std::u16string(reinterpret_cast<const char16_t*>(buf.data()), cb / 2).c_str();
    // Wipes the port name, whose tail would otherwise follow a shorter or unterminated address
    // value. The size has to be reset as well, since the query above changed it.
    std::fill(buf.begin(), buf.end(), 0);
    cb = static_cast<DWORD>(buf.size()) - 4;
    if (RegQueryValueExW(h, u"IpAddress", nullptr, &type, buf.data(), &cb) == ERROR_SUCCESS) {
      const auto* p = reinterpret_cast<const char16_t*>(buf.data());
      const size_t n = cb / 2;
      if (type == REG_MULTI_SZ) {
        row.bList = true;
        // Strings lie end to end and an empty one closes the list. For "a", "bc" the buffer holds
        // 6 units: at goes from 0 to 2 to 5, where the closing zero stops the loop.
        for (size_t at = 0; at < n && p[at];) {
          std::u16string s(p + at);
          at += s.size() + 1;
          row.addresses.push_back(std::move(s));
        }
      } else if (type == REG_SZ) {
        row.addresses.push_back(std::u16string(p, n).c_str());
      }
    }
    // Without an Order value this stays 0, which puts the name key first.
    DWORD order = 0;
    cb = sizeof(order);
    if (RegQueryValueExW(h, u"Order", nullptr, &type, reinterpret_cast<BYTE*>(&order), &cb) == ERROR_SUCCESS)
      row.bAddressFirst = order == 1;
    RegCloseKey(h);
    rows.push_back(std::move(row));
  }
  RegCloseKey(hTable);
  return rows;
}

class Query final : public RefCounted<IFunctionInstanceCollectionQuery> {
 public:
  explicit Query(bool bPnp) : bPnp_(bPnp) {}
  // Constraints are accepted but not kept, so Execute returns the same rows with or without them.
  HRESULT AddQueryConstraint(LPCWSTR, LPCWSTR) override { return S_OK; }
  HRESULT AddPropertyConstraint(REFPROPERTYKEY, const PROPVARIANT*, INT) override { return E_NOTIMPL; }
  // The table is read anew on each run, so entries added since the last one appear. Another
  // category gives an empty collection, not an error.
  HRESULT Execute(IFunctionInstanceCollection** pp) override {
    if (!pp) return E_POINTER;
    *pp = new Collection(bPnp_ ? ReadTable() : std::vector<Row>{});
    return S_OK;
  }

 private:
  bool bPnp_;
};

class Discovery final : public RefCounted<IFunctionDiscovery> {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    // A null ppv falls through to the base method, which answers E_POINTER.
    if (ppv && IsEqualGUID(riid, IID_IFunctionDiscovery)) {
      *ppv = static_cast<IFunctionDiscovery*>(this);
      AddRef();
      return S_OK;
    }
    return RefCounted<IFunctionDiscovery>::QueryInterface(riid, ppv);
  }
  HRESULT GetInstanceCollection(LPCWSTR, LPCWSTR, BOOL, IFunctionInstanceCollection**) override { return E_NOTIMPL; }
  HRESULT GetInstance(LPCWSTR, IFunctionInstance**) override { return E_NOTIMPL; }
  HRESULT CreateInstanceCollectionQuery(LPCWSTR pszCategory, LPCWSTR, BOOL, IFunctionDiscoveryNotification*,
                                        ULONGLONG*, IFunctionInstanceCollectionQuery** pp) override {
    // The category is compared as a whole and with case; the outcome is fixed in the query as one
    // flag.
    if (!pp || !pszCategory) return E_POINTER;
    *pp = new Query(std::u16string_view(pszCategory) == kFdCategoryPnp);
    return S_OK;
  }
  HRESULT CreateInstanceQuery(LPCWSTR, IFunctionDiscoveryNotification*, ULONGLONG*, IUnknown**) override {
    return E_NOTIMPL;
  }
  HRESULT AddInstance(INT, LPCWSTR, LPCWSTR, LPCWSTR, IFunctionInstance**) override { return E_NOTIMPL; }
  HRESULT RemoveInstance(INT, LPCWSTR, LPCWSTR, LPCWSTR) override { return E_NOTIMPL; }
};

}  // namespace

// Frees the two shapes that Store::GetValue hands out. In the vector form each string is a block
// of its own besides the array, so the strings go first, while the array can still be read.
HRESULT PropVariantClear(PROPVARIANT* pvar) {
  if (!pvar) return E_POINTER;
  if (pvar->vt == VT_LPWSTR) {
    CoTaskMemFree(pvar->pwszVal);
  } else if (pvar->vt == (VT_VECTOR | VT_LPWSTR)) {
    for (ULONG i = 0; i < pvar->calpwstr.cElems; ++i) CoTaskMemFree(pvar->calpwstr.pElems[i]);
    CoTaskMemFree(pvar->calpwstr.pElems);
  }
  // Leaves the variant empty, so clearing it a second time frees nothing.
  PropVariantInit(pvar);
  return S_OK;
}

namespace zv::fd {

bool AddPnpInstance(const std::u16string& instance, const std::u16string& portName,
                    const std::vector<std::u16string>& addresses, bool bAddressFirst) {
  const std::u16string path = std::u16string(kPnpTableKey) + u"\\" + instance;
  // Clears an earlier entry of the same name, or its IpAddress value would survive when the new
  // one has no addresses. The result is ignored because the key often does not exist yet.
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, path.c_str());
  HKEY h = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr) !=
      ERROR_SUCCESS)
    return false;
  bool ok = RegSetValueExW(h, u"PortName", 0, REG_SZ, reinterpret_cast<const BYTE*>(portName.c_str()),
                           static_cast<DWORD>((portName.size() + 1) * 2)) == ERROR_SUCCESS;
  // The count picks the value type, and ReadTable turns that into the shape of the property: none
  // writes no value, one a single string, more a list.
  if (addresses.size() == 1) {
    ok = ok && RegSetValueExW(h, u"IpAddress", 0, REG_SZ, reinterpret_cast<const BYTE*>(addresses[0].c_str()),
                              static_cast<DWORD>((addresses[0].size() + 1) * 2)) == ERROR_SUCCESS;
  } else if (addresses.size() > 1) {
    std::u16string multi;
    for (const auto& a : addresses) multi += a + u'\0';
    multi += u'\0';
    // Passes data() and size() because the text has zeros inside: "a", "bc" make 2 + 3 + 1 = 6
    // units, 12 bytes.
    ok = ok && RegSetValueExW(h, u"IpAddress", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(multi.data()),
                              static_cast<DWORD>(multi.size() * 2)) == ERROR_SUCCESS;
  }
  const DWORD order = bAddressFirst ? 1 : 0;
  // Once a write has failed the later ones are skipped, but the key is still closed.
  ok = ok && RegSetValueExW(h, u"Order", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&order), 4) == ERROR_SUCCESS;
  RegCloseKey(h);
  return ok;
}

// Also returns false when there is no such entry.
bool RemovePnpInstance(const std::u16string& instance) {
  const std::u16string path = std::u16string(kPnpTableKey) + u"\\" + instance;
  return RegDeleteTreeW(HKEY_LOCAL_MACHINE, path.c_str()) == ERROR_SUCCESS;
}

}  // namespace zv::fd

namespace zv::com::detail {

void RegisterFunctionDiscovery() {
  zv::com::RegisterClass(CLSID_FunctionDiscovery, [](IUnknown* outer, REFIID riid, void** ppv) -> HRESULT {
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* d = new Discovery;
    const HRESULT hr = d->QueryInterface(riid, ppv);
    // Drops the creating reference. After a successful query the caller's reference keeps the
    // object alive; after a failed one this deletes it.
    d->Release();
    return hr;
  });
}

}  // namespace zv::com::detail
