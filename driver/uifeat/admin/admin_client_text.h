// The client settings dialog's text helpers: a field's text within its
// units, and the wiping of a text that held a secret.
#pragma once

#include <cstring>
#include <string>

#include "framework/password_cipher.h"
#include "platform/types.h"

namespace zv::uifeat::client {

inline std::u16string FieldText(const WCHAR* p, size_t cch) {
  size_t n = 0;
  while (n < cch && p[n]) ++n;
  return std::u16string(p, n);
}

inline std::string FieldText(const char* p, size_t cb) { return std::string(p, strnlen(p, cb)); }

inline void WipeText(std::string& text) {
  WipeSecret(text.data(), text.size());
  text.clear();
}

inline void WipeText(std::u16string& text) {
  WipeSecret(text.data(), text.size() * sizeof(char16_t));
  text.clear();
}

}  // namespace zv::uifeat::client
