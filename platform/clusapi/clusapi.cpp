// "ClusApi.dll" of the system folder: the client functions of a failover
// cluster, answered from the cluster's configuration in the registry
// (platform/cluster.h).
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cluster.h"
#include "platform/errors.h"
#include "platform/loader.h"
#include "platform/registry.h"
#include "platform/strings.h"

#ifndef RPC_S_SERVER_UNAVAILABLE
#define RPC_S_SERVER_UNAVAILABLE 1722L
#endif
#ifndef ERROR_RESOURCE_NOT_FOUND
#define ERROR_RESOURCE_NOT_FOUND 5007L
#endif

namespace {

using namespace zv::cluster;
// Both sides of an enumeration use this bit: ClusterOpenEnum tests it in the caller's mask, and
// ClusterEnum reports it as the type of each entry.
constexpr DWORD kEnumResource = 4;
constexpr DWORD kGetResourceType = 0x0100002D;
constexpr DWORD kGetId = 0x01000039;

// One subkey of the resources key: id is the subkey's own name, while name and type are read from
// values inside it.
struct Resource {
  std::u16string id, name, type;
};

struct Cluster {
  std::u16string name;
};

// A snapshot of the names taken when the enumeration opens, so an index keeps its meaning even if
// the registry changes before the handle is closed.
struct Enumeration {
  std::vector<std::u16string> names;
};

// Holds its own copy of the resource, so control calls need neither the registry nor the cluster
// handle it was opened from.
struct ResourceHandle {
  Resource resource;
};

// A REG_SZ value of an open key, empty when missing or of another type.
std::u16string ReadText(HKEY key, const char16_t* value) {
  DWORD type = 0, cb = 0;
  // The first query asks for the type and the size in bytes; fewer than 2 bytes cannot hold one
  // UTF-16 character.
  if (RegQueryValueExW(key, value, nullptr, &type, nullptr, &cb) != ERROR_SUCCESS || type != REG_SZ || cb < 2)
    return {};
  // A registry string may be stored without its terminator, so the buffer gets one extra zero
  // character: 6 bytes holding "abc" give room for 4. The bounded length below then drops whatever
  // follows the first zero.
  std::vector<char16_t> text(cb / 2 + 1, u'\0');
  if (RegQueryValueExW(key, value, nullptr, &type, reinterpret_cast<LPBYTE>(text.data()), &cb) != ERROR_SUCCESS)
    return {};
  return std::u16string(text.data(), zv::StrLenN(text.data(), text.size()));
}

// The cluster's name; empty with the reason as the last error when this
// machine is no node of a cluster the user may read.
std::u16string ClusterName() {
  HKEY key = nullptr;
  const LONG rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kClusterKey, 0, KEY_READ, &key);
  if (rc != ERROR_SUCCESS) {
    // Denied access keeps its own code; each other failure to open the key is reported as an
    // unreachable server.
    SetLastError(rc == ERROR_ACCESS_DENIED ? ERROR_ACCESS_DENIED : RPC_S_SERVER_UNAVAILABLE);
    return {};
  }
  std::u16string name = ReadText(key, kClusterNameValue);
  RegCloseKey(key);
  if (name.empty()) SetLastError(RPC_S_SERVER_UNAVAILABLE);
  return name;
}

// Reads the registry afresh on each call. A failure to open the root gives an empty list, so
// callers cannot tell it from a cluster without resources.
std::vector<Resource> Resources() {
  std::vector<Resource> list;
  HKEY root = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kResourcesKey, 0, KEY_READ, &root) != ERROR_SUCCESS) return list;
  for (DWORD i = 0;; ++i) {
    char16_t id[256] = {};
    // RegEnumKeyExW takes the buffer size here and returns the length of the name in it, so it
    // must be set again for each key.
    DWORD cch = 256;
    if (RegEnumKeyExW(root, i, id, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, id, 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
    Resource r{std::u16string(id, cch), ReadText(key, kResourceNameValue), ReadText(key, kResourceTypeValue)};
    RegCloseKey(key);
    if (!r.name.empty()) list.push_back(std::move(r));
  }
  RegCloseKey(root);
  return list;
}

// The cluster named by a caller: null for the local one, else its name with
// or without the leading backslashes.
bool NamesCluster(LPCWSTR pszName, std::u16string_view cluster) {
  if (!pszName || !*pszName) return true;
  std::u16string_view name(pszName, zv::StrLen(pszName));
  if (name.starts_with(u"\\\\")) name.remove_prefix(2);
  return zv::EqualsI(name, cluster);
}

// Copies a text with its terminator into a control's output buffer.
DWORD ControlText(const std::u16string& text, LPVOID pOut, DWORD cbOut, LPDWORD pcbReturned) {
  // The size counts bytes and includes the terminator: "abc" needs 8. It is stored before any
  // check, so a null buffer serves as a size query and a short one still learns what it needs.
  const DWORD cb = static_cast<DWORD>((text.size() + 1) * sizeof(char16_t));
  if (pcbReturned) *pcbReturned = cb;
  if (!pOut) return ERROR_SUCCESS;
  if (cbOut < cb) return ERROR_MORE_DATA;
  std::memcpy(pOut, text.c_str(), cb);
  return ERROR_SUCCESS;
}

}  // namespace

ZV_EXPORT HCLUSTER OpenCluster(LPCWSTR lpszClusterName) {
  const std::u16string name = ClusterName();
  // ClusterName has already set the last error, so it must not be overwritten here.
  if (name.empty()) return nullptr;
  if (!NamesCluster(lpszClusterName, name)) {
    SetLastError(RPC_S_SERVER_UNAVAILABLE);
    return nullptr;
  }
  return reinterpret_cast<HCLUSTER>(new Cluster{name});
}

ZV_EXPORT BOOL CloseCluster(HCLUSTER hCluster) {
  delete reinterpret_cast<Cluster*>(hCluster);
  return TRUE;
}

// A mask without the resource bit still yields a valid handle, whose first ClusterEnum answers
// ERROR_NO_MORE_ITEMS. The caller releases the handle with ClusterCloseEnum.
ZV_EXPORT HCLUSENUM ClusterOpenEnum(HCLUSTER hCluster, DWORD dwType) {
  if (!hCluster) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto* e = new Enumeration;
  if (dwType & kEnumResource)
    for (Resource& r : Resources()) e->names.push_back(std::move(r.name));
  return reinterpret_cast<HCLUSENUM>(e);
}

ZV_EXPORT DWORD ClusterEnum(HCLUSENUM hEnum, DWORD dwIndex, LPDWORD lpdwType, LPWSTR lpszName, LPDWORD lpcchName) {
  auto* e = reinterpret_cast<Enumeration*>(hEnum);
  if (!e || !lpcchName) return ERROR_INVALID_PARAMETER;
  if (dwIndex >= e->names.size()) return ERROR_NO_MORE_ITEMS;
  const std::u16string& name = e->names[dwIndex];
  if (lpdwType) *lpdwType = kEnumResource;
  // The count is both input and output, so the caller's room is saved before the length replaces
  // it. For "Disk" the count becomes 4, without the terminator, but the room must be at least 5.
  const DWORD room = *lpcchName;
  *lpcchName = static_cast<DWORD>(name.size());
  if (!lpszName || room <= name.size()) return ERROR_MORE_DATA;
  std::memcpy(lpszName, name.c_str(), (name.size() + 1) * sizeof(char16_t));
  return ERROR_SUCCESS;
}

ZV_EXPORT DWORD ClusterCloseEnum(HCLUSENUM hEnum) {
  delete reinterpret_cast<Enumeration*>(hEnum);
  return ERROR_SUCCESS;
}

// The names are compared without regard to case, and the first match wins. The handle is only
// checked for null.
ZV_EXPORT HRESOURCE OpenClusterResource(HCLUSTER hCluster, LPCWSTR lpszResourceName) {
  if (!hCluster || !lpszResourceName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const std::u16string_view wanted(lpszResourceName, zv::StrLen(lpszResourceName));
  for (Resource& r : Resources())
    if (zv::EqualsI(r.name, wanted)) return reinterpret_cast<HRESOURCE>(new ResourceHandle{std::move(r)});
  SetLastError(ERROR_RESOURCE_NOT_FOUND);
  return nullptr;
}

ZV_EXPORT BOOL CloseClusterResource(HRESOURCE hResource) {
  delete reinterpret_cast<ResourceHandle*>(hResource);
  return TRUE;
}

ZV_EXPORT DWORD ClusterResourceControl(HRESOURCE hResource, HNODE /*hHostNode*/, DWORD dwControlCode, LPVOID /*lpInBuffer*/,
                                       DWORD /*cbInBufferSize*/, LPVOID lpOutBuffer, DWORD cbOutBufferSize,
                                       LPDWORD lpBytesReturned) {
  const auto* h = reinterpret_cast<const ResourceHandle*>(hResource);
  if (!h) return ERROR_INVALID_HANDLE;
  switch (dwControlCode) {
    case kGetResourceType:
      return ControlText(h->resource.type, lpOutBuffer, cbOutBufferSize, lpBytesReturned);
    case kGetId:
      return ControlText(h->resource.id, lpOutBuffer, cbOutBufferSize, lpBytesReturned);
    default:
      // Codes other than the two above leave the output buffer and the returned size untouched.
      return ERROR_INVALID_FUNCTION;
  }
}
