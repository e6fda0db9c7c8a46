// "NtDll.Dll" of the system folder: the address-text parsers.
#include <cstring>
#include <string_view>

#include "platform/ip_text.h"
#include "platform/loader.h"
#include "platform/strings.h"
#include "platform/winsock.h"

namespace {

constexpr LONG kStatusSuccess = 0;
constexpr LONG kStatusInvalidParameter = static_cast<LONG>(0xC000000Du);

std::u16string_view Text(PCWSTR s) { return std::u16string_view(s, zv::StrLen(s)); }

}  // namespace

ZV_EXPORT LONG RtlIpv4StringToAddressW(PCWSTR S, BOOLEAN Strict, PCWSTR* Terminator, IN_ADDR* Addr) {
  if (!S || !Terminator || !Addr) return kStatusInvalidParameter;
  std::array<BYTE, 4> a{};
  size_t used = 0;
  bool ok = zv::iptext::ParseIpv4Prefix(Text(S), Strict != 0, &a, &used);
  *Terminator = S + used;
  if (!ok) return kStatusInvalidParameter;
  std::memcpy(Addr->s_b, a.data(), 4);
  return kStatusSuccess;
}

ZV_EXPORT LONG RtlIpv6StringToAddressW(PCWSTR S, PCWSTR* Terminator, IN6_ADDR* Addr) {
  if (!S || !Terminator || !Addr) return kStatusInvalidParameter;
  std::array<BYTE, 16> a{};
  size_t used = 0;
  bool ok = zv::iptext::ParseIpv6Prefix(Text(S), &a, &used);
  *Terminator = S + used;
  if (!ok) return kStatusInvalidParameter;
  std::memcpy(Addr->s6_bytes, a.data(), 16);
  return kStatusSuccess;
}
