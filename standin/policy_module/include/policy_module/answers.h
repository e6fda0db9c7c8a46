// The answers the policy module keeps between objects: the user's name and
// password and the server's last reply items, in one length-prefixed
// record (sealed before it is stored).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "policy_soap/driver_access.h"

namespace policy_module {

struct Answers {
  std::string user;
  std::string password;
  policy_soap::Items items;
};

// Texts as a 32-bit little-endian length and the bytes: user, password,
// the item count, then each key and value.
inline void PutText(std::string& out, std::string_view text) {
  const auto n = static_cast<uint32_t>(text.size());
  for (int i = 0; i < 4; ++i) out += static_cast<char>((n >> (8 * i)) & 0xFF);
  out.append(text);
}

inline bool GetU32(std::string_view& in, uint32_t* v) {
  if (in.size() < 4) return false;
  *v = 0;
  for (int i = 0; i < 4; ++i) *v |= static_cast<uint32_t>(static_cast<unsigned char>(in[i])) << (8 * i);
  in.remove_prefix(4);
  return true;
}

inline bool GetText(std::string_view& in, std::string* out) {
  uint32_t n = 0;
  if (!GetU32(in, &n) || n > in.size() || n > policy_soap::kMaxTextBytes) return false;
  out->assign(in.substr(0, n));
  in.remove_prefix(n);
  return true;
}

inline std::string SerializeAnswers(const Answers& a) {
  std::string out;
  PutText(out, a.user);
  PutText(out, a.password);
  const auto count = static_cast<uint32_t>(a.items.size());
  for (int i = 0; i < 4; ++i) out += static_cast<char>((count >> (8 * i)) & 0xFF);
  for (const auto& [k, v] : a.items) {
    PutText(out, k);
    PutText(out, v);
  }
  return out;
}

// False for a record that is cut short, too long or has bytes left over.
inline bool ParseAnswers(std::string_view in, Answers* out) {
  Answers a;
  uint32_t count = 0;
  if (!GetText(in, &a.user) || !GetText(in, &a.password) || !GetU32(in, &count) || count > policy_soap::kMaxItems)
    return false;
  for (uint32_t i = 0; i < count; ++i) {
    std::string k, v;
    if (!GetText(in, &k) || !GetText(in, &v)) return false;
    a.items.emplace_back(std::move(k), std::move(v));
  }
  if (!in.empty()) return false;
  *out = std::move(a);
  return true;
}

}  // namespace policy_module
