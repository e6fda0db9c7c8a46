// The firewall's profile objects over the registry (see netfw.h).
#include "platform/netfw.h"

#include <atomic>
#include <string>

#include "com_internal.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/strings.h"

namespace {

// Holds one value per open port, named by port and protocol, such as "80:TCP".
constexpr char16_t kListKey[] =
    u"SYSTEM\\CurrentControlSet\\Services\\SharedAccess\\Parameters\\FirewallPolicy\\StandardProfile\\"
    u"GloballyOpenPorts\\List";

// Shared IUnknown and IDispatch part of the firewall objects. Each class passes its own interface
// ID to the constructor, and QueryInterface answers to that besides the two base interfaces.
template <class Interface>
class Object : public Interface {
 public:
  explicit Object(REFIID iid) : iid_(iid) {}
  virtual ~Object() = default;
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, iid_)) {
      this->AddRef();
      *ppv = static_cast<Interface*>(this);
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    // The count is kept in a local because the member is gone after the delete.
    const ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }
  HRESULT GetTypeInfoCount(UINT* pctinfo) override {
    // No type information is offered, and Invoke is not implemented, so callers must use the
    // interfaces directly and not late binding.
    if (pctinfo) *pctinfo = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

 private:
  const IID iid_;
  std::atomic<ULONG> refs_{1};
};

// Whatever is not UDP counts as TCP.
const char16_t* ProtocolText(NET_FW_IP_PROTOCOL p) { return p == NET_FW_IP_PROTOCOL_UDP ? u"UDP" : u"TCP"; }

// A plain holder of settings that never touches the registry. Changing a port obtained from
// OpenPorts::Item has no effect on the list until it is passed to OpenPorts::Add again.
class OpenPort final : public Object<INetFwOpenPort> {
 public:
  OpenPort() : Object(IID_INetFwOpenPort) {}
  HRESULT get_Name(BSTR* name) override {
    if (!name) return E_POINTER;
    *name = SysAllocString(name_.c_str());
    return *name ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT put_Name(BSTR name) override {
    // A null BSTR is a valid way to say an empty name.
    name_ = name ? std::u16string(name) : std::u16string();
    return S_OK;
  }
  HRESULT get_Protocol(NET_FW_IP_PROTOCOL* p) override {
    if (!p) return E_POINTER;
    *p = protocol_;
    return S_OK;
  }
  HRESULT put_Protocol(NET_FW_IP_PROTOCOL p) override {
    if (p != NET_FW_IP_PROTOCOL_TCP && p != NET_FW_IP_PROTOCOL_UDP) return E_INVALIDARG;
    protocol_ = p;
    return S_OK;
  }
  HRESULT get_Port(LONG* port) override {
    if (!port) return E_POINTER;
    *port = port_;
    return S_OK;
  }
  HRESULT put_Port(LONG port) override {
    // A refused number leaves the earlier one in place.
    if (port < 1 || port > 65535) return E_INVALIDARG;
    port_ = port;
    return S_OK;
  }
  HRESULT get_Enabled(VARIANT_BOOL* enabled) override {
    if (!enabled) return E_POINTER;
    *enabled = enabled_ ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT put_Enabled(VARIANT_BOOL enabled) override {
    enabled_ = enabled != VARIANT_FALSE;
    return S_OK;
  }

  // The fields are public so that OpenPorts::Item can fill them without going through the setters.
  std::u16string name_;
  NET_FW_IP_PROTOCOL protocol_ = NET_FW_IP_PROTOCOL_TCP;
  // Zero means not set yet; OpenPorts::Add refuses such a port.
  LONG port_ = 0;
  bool enabled_ = true;  // a new entry is on
};

// Keeps no list of its own: each call opens the registry key again, so separate instances see the
// same ports.
class OpenPorts final : public Object<INetFwOpenPorts> {
 public:
  OpenPorts() : Object(IID_INetFwOpenPorts) {}
  HRESULT get_Count(LONG* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    HKEY h = nullptr;
    // A missing key means that no port was ever added, so the count of 0 is a success.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kListKey, 0, KEY_READ, &h) != ERROR_SUCCESS) return S_OK;
    DWORD values = 0;
    RegQueryInfoKeyW(h, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                     nullptr);
    RegCloseKey(h);
    *count = static_cast<LONG>(values);
    return S_OK;
  }
  HRESULT Add(INetFwOpenPort* port) override {
    if (!port) return E_POINTER;
    LONG number = 0;
    NET_FW_IP_PROTOCOL protocol = NET_FW_IP_PROTOCOL_TCP;
    VARIANT_BOOL enabled = VARIANT_FALSE;
    BSTR name = nullptr;
    // The name is fetched last, so that a failure in an earlier getter leaves no string to free.
    if (FAILED(port->get_Port(&number)) || number < 1 || FAILED(port->get_Protocol(&protocol)) ||
        FAILED(port->get_Enabled(&enabled)) || FAILED(port->get_Name(&name)))
      return E_INVALIDARG;
    const std::u16string key = zv::Utf8ToUtf16(std::to_string(number)) + u":" + ProtocolText(protocol);
    // Port 80 over TCP, enabled and named Web, becomes "80:TCP:*:Enabled:Web".
    const std::u16string text =
        key + u":*:" + (enabled != VARIANT_FALSE ? u"Enabled" : u"Disabled") + u":" + (name ? name : u"");
    // The text already holds a copy, so freeing here covers the failure returns below as well.
    SysFreeString(name);
    HKEY h = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kListKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr) !=
        ERROR_SUCCESS)
      return E_ACCESSDENIED;
    // Adding the same port and protocol again overwrites the old entry, since the value name is
    // the same.
    const LONG rc = RegSetValueExW(h, key.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                   static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
    RegCloseKey(h);
    return rc == ERROR_SUCCESS ? S_OK : E_ACCESSDENIED;
  }
  // The protocol is part of the value name, so removing "53:UDP" leaves "53:TCP" alone. An absent
  // entry is reported as not found.
  HRESULT Remove(LONG number, NET_FW_IP_PROTOCOL protocol) override {
    const std::u16string key = zv::Utf8ToUtf16(std::to_string(number)) + u":" + ProtocolText(protocol);
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kListKey, 0, KEY_ALL_ACCESS, &h) != ERROR_SUCCESS)
      return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    const LONG rc = RegDeleteValueW(h, key.c_str());
    RegCloseKey(h);
    return rc == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  }
  HRESULT Item(LONG number, NET_FW_IP_PROTOCOL protocol, INetFwOpenPort** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    const std::u16string key = zv::Utf8ToUtf16(std::to_string(number)) + u":" + ProtocolText(protocol);
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kListKey, 0, KEY_READ, &h) != ERROR_SUCCESS)
      return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    char16_t text[512] = {};
    // One character less than the buffer, whose zeros then end the text even if it was stored
    // without a terminator.
    DWORD cb = sizeof text - sizeof(char16_t), type = 0;
    const LONG rc = RegQueryValueExW(h, key.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text), &cb);
    RegCloseKey(h);
    if (rc != ERROR_SUCCESS || type != REG_SZ) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    // "PORT:PROTO:SCOPE:STATE:NAME"
    std::u16string t = text;
    std::u16string parts[5];
    size_t at = 0;
    // Splits at the first four colons only, so the name may hold colons itself. In
    // "80:TCP:*:Enabled:a:b" at moves to 3, 7, 9 and 17, and the rest, "a:b", is the name.
    for (int i = 0; i < 4; ++i) {
      const size_t colon = t.find(u':', at);
      if (colon == std::u16string::npos) return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
      parts[i] = t.substr(at, colon - at);
      at = colon + 1;
    }
    parts[4] = t.substr(at);
    auto* p = new OpenPort();
    // Number and protocol come from the request, which found the value by name; the first three
    // parts of the text are not looked at.
    p->port_ = number;
    p->protocol_ = protocol;
    // An exact match; other text counts as disabled.
    p->enabled_ = parts[3] == u"Enabled";
    p->name_ = parts[4];
    *out = p;
    return S_OK;
  }
};

class Profile final : public Object<INetFwProfile> {
 public:
  Profile() : Object(IID_INetFwProfile) {}
  HRESULT get_GloballyOpenPorts(INetFwOpenPorts** ports) override {
    if (!ports) return E_POINTER;
    *ports = new OpenPorts();
    return S_OK;
  }
};

class Policy final : public Object<INetFwPolicy> {
 public:
  Policy() : Object(IID_INetFwPolicy) {}
  HRESULT get_CurrentProfile(INetFwProfile** profile) override {
    if (!profile) return E_POINTER;
    *profile = new Profile();
    return S_OK;
  }
};

// Entry point of the chain: manager, policy, profile, open ports. Each step returns a new object
// holding no link to its parent, so a caller may release the parent at once.
class Manager final : public Object<INetFwMgr> {
 public:
  Manager() : Object(IID_INetFwMgr) {}
  HRESULT get_LocalPolicy(INetFwPolicy** policy) override {
    if (!policy) return E_POINTER;
    *policy = new Policy();
    return S_OK;
  }
};

template <class T>
HRESULT Create(IUnknown* outer, REFIID riid, void** ppv) {
  if (outer) return CLASS_E_NOAGGREGATION;
  auto* o = new T();
  const HRESULT hr = o->QueryInterface(riid, ppv);
  // Gives up the creating reference, which deletes the object if the query failed.
  o->Release();
  return hr;
}

}  // namespace

namespace zv::com::detail {

void RegisterFirewall() {
  zv::com::RegisterClass(CLSID_NetFwMgr, [](IUnknown* outer, REFIID riid, void** ppv) -> HRESULT {
    // Cleared here because the switch below can return before Create is reached.
    if (ppv) *ppv = nullptr;
    // Read at each creation, so the setting takes effect without registering the class again.
    if (zv::settings::Get("FirewallUnavailable").value_or("") == "1") return E_FAIL;
    return Create<Manager>(outer, riid, ppv);
  });
  // Not subject to that switch: a port object can still be created when the manager cannot.
  zv::com::RegisterClass(CLSID_NetFwOpenPort, &Create<OpenPort>);
}

}  // namespace zv::com::detail
