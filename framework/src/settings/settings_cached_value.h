// A printer-data value as the settings object sees it (its pending changes
// first), cleared and released on scope exit: values that hold secrets leave
// nothing behind in freed memory.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/password_cipher.h"
#include "framework/settings/driver_control.h"
#include "platform/strings.h"

namespace zv::settings {

struct CachedValue {
  BYTE* pData = nullptr;
  DWORD dwType = 0;
  DWORD cbData = 0;
  CachedValue(CDriverControl& dc, LPCSTR pszName) {
    pData = dc.LoadRegDataMemCached(dc.GetPrinterHandle(), pszName, &dwType, &cbData);
  }
  ~CachedValue() {
    if (pData) WipeSecret(pData, cbData);
    std::free(pData);
  }
  CachedValue(const CachedValue&) = delete;
  CachedValue& operator=(const CachedValue&) = delete;

  // The value as UTF-16 text up to its first zero character.
  std::u16string Text() const {
    std::u16string text(pData ? cbData / sizeof(char16_t) : 0, u'\0');
    if (!text.empty()) std::memcpy(text.data(), pData, text.size() * sizeof(char16_t));
    text.resize(zv::StrLenN(text.c_str(), text.size()));
    return text;
  }
  // A 32-bit number; false when the value is absent or of another size.
  bool Dword(DWORD* pdw) const {
    if (!pData || cbData != sizeof(DWORD)) return false;
    std::memcpy(pdw, pData, sizeof(DWORD));
    return true;
  }
};

}  // namespace zv::settings
