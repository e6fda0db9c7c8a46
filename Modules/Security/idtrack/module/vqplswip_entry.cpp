// The IPv6 address library: the text of the address of the first wired or
// wireless adapter, for callers that found no IPv4 address to use.
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "idtrack/ipv6_text.h"
#include "platform/iphlpapi.h"
#include "platform/loader.h"

namespace {

constexpr char kNoAddress[] = "0.0.0.0";

void CopyWide(const std::string& text, WCHAR* pszOut) {
  for (size_t i = 0; i < text.size(); ++i) pszOut[i] = static_cast<unsigned char>(text[i]);
  pszOut[text.size()] = 0;
}

// Reads the IPv6 adapter list and writes the text of the first qualifying
// address; false when the list cannot be read.
bool FindAddress(PFN_GetAdaptersAddresses pfn, WCHAR* pszOut) {
  ULONG cb = 0;
  pfn(kIpHelperFamilyInet6, kGaaFlagIncludePrefix, nullptr, nullptr, &cb);
  if (cb == 0) return false;
  std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[cb]());
  if (!buffer) return false;
  auto* list = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.get());
  if (pfn(kIpHelperFamilyInet6, kGaaFlagIncludePrefix, nullptr, list, &cb) != ERROR_SUCCESS) return false;
  for (const IP_ADAPTER_ADDRESSES* a = list; a; a = a->Next) {
    const IP_ADAPTER_UNICAST_ADDRESS* u = a->FirstUnicastAddress;
    if (!u || !u->Address.lpSockaddr || u->Address.iSockaddrLength <= 26) continue;
    if (u->Address.lpSockaddr->sa_family != kIpHelperFamilyInet6) continue;
    if (a->IfType != kIfTypeEthernet && a->IfType != kIfTypeIeee80211) continue;
    SOCKADDR_IN6_IPHLP sa{};
    std::memcpy(&sa, u->Address.lpSockaddr, sizeof sa);
    CopyWide(idtrack::Ipv6Text(sa.sin6_addr), pszOut);
    return true;
  }
  return true;
}

}  // namespace

// Read by nothing; kept as the library has always exported it.
extern "C" {
__attribute__((visibility("default"))) int nSWMHelper = 0;
}

ZV_EXPORT BOOL DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

// pszAddress holds at least 40 wide characters.
ZV_EXPORT BOOL GetIPv6AddrStr(WCHAR* pszAddress) {
  if (!pszAddress) return FALSE;
  CopyWide(kNoAddress, pszAddress);
  HMODULE hLib = LoadLibraryW(u"iphlpapi");
  if (!hLib) return FALSE;
  auto pfn = reinterpret_cast<PFN_GetAdaptersAddresses>(GetProcAddress(hLib, "GetAdaptersAddresses"));
  const bool bFound = pfn && FindAddress(pfn, pszAddress);
  FreeLibrary(hLib);
  return bFound ? TRUE : FALSE;
}
