#include "platform/profile_ansi.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/strings.h"

namespace {

// The UTF-16 form of ANSI text; `present` false for a null pointer.
struct Wide {
  explicit Wide(LPCSTR s) : present(s != nullptr) {
    if (s) text = zv::MultiByteToU16(CP_ACP, s);  // in one pass; empty when the code page cannot convert
  }
  LPCWSTR get() const { return present ? text.c_str() : nullptr; }
  bool present;
  std::u16string text;
};

bool IsNullDevice(LPCSTR file) {
  if (!file) return false;
  const char* p = file;
  return (p[0] == 'N' || p[0] == 'n') && (p[1] == 'U' || p[1] == 'u') && (p[2] == 'L' || p[2] == 'l') && p[3] == 0;
}

// Copies list text (NUL-separated, ended by a second NUL) or one value into
// the ANSI buffer with the cut rules of the wide form.
DWORD CopyOut(const char16_t* wide, DWORD units, bool list, LPSTR out, DWORD nSize) {
  const int n = WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(units), nullptr, 0, nullptr, nullptr);
  std::string ansi(static_cast<size_t>(std::max(n, 0)), '\0');
  if (n > 0) WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(units), ansi.data(), n, nullptr, nullptr);
  if (list) {
    if (ansi.size() + 2 <= nSize) {
      std::memcpy(out, ansi.data(), ansi.size());
      out[ansi.size()] = 0;
      out[ansi.size() + 1] = 0;
      return static_cast<DWORD>(ansi.size());
    }
    if (nSize < 2) {
      if (nSize == 1) out[0] = 0;
      return 0;
    }
    std::memcpy(out, ansi.data(), nSize - 2);
    out[nSize - 2] = 0;
    out[nSize - 1] = 0;
    return nSize - 2;
  }
  if (ansi.size() + 1 <= nSize) {
    std::memcpy(out, ansi.data(), ansi.size() + 1);
    return static_cast<DWORD>(ansi.size());
  }
  std::memcpy(out, ansi.data(), nSize - 1);
  out[nSize - 1] = 0;
  return nSize - 1;
}

}  // namespace

DWORD GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                               DWORD nSize, LPCSTR lpFileName) {
  if (!lpReturnedString || nSize == 0) return 0;
  const bool list = !lpAppName || !lpKeyName;
  if (IsNullDevice(lpFileName)) {
    if (list) return CopyOut(u"", 0, true, lpReturnedString, nSize);
    const Wide def(lpDefault ? lpDefault : "");
    return CopyOut(def.text.data(), static_cast<DWORD>(def.text.size()), false, lpReturnedString, nSize);
  }
  const Wide app(lpAppName), key(lpKeyName), def(lpDefault), file(lpFileName);
  // Read in full, then cut as the ANSI buffer allows.
  // The room is not cleared first: the call writes what it returns and its
  // terminators, and only that is read.
  size_t room = 4096;
  for (;;) {
    std::unique_ptr<char16_t[]> buffer(new char16_t[room]);
    const DWORD got = GetPrivateProfileStringW(app.get(), key.get(), def.get(), buffer.get(),
                                               static_cast<DWORD>(room), file.get());
    const DWORD limit = static_cast<DWORD>(room) - (list ? 2 : 1);
    if (got < limit || room >= (1u << 24)) {
      return CopyOut(buffer.get(), got, list, lpReturnedString, nSize);
    }
    room *= 4;
  }
}

UINT GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName) {
  if (IsNullDevice(lpFileName)) return static_cast<UINT>(nDefault);
  const Wide app(lpAppName), key(lpKeyName), file(lpFileName);
  return GetPrivateProfileIntW(app.get(), key.get(), nDefault, file.get());
}

BOOL WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName) {
  if (IsNullDevice(lpFileName)) return TRUE;
  const Wide app(lpAppName), key(lpKeyName), value(lpString), file(lpFileName);
  return WritePrivateProfileStringW(app.get(), key.get(), value.get(), file.get());
}
