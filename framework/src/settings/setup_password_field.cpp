// The print-policy manager password field of the setup record.
#include "framework/setup_password_field.h"

#include <cstring>

#include "framework/password_cipher.h"
#include "platform/strings.h"

namespace {

// The narrow text of a field written by WriteVqpmPasswordFieldA: the
// deciphered text whose re-enciphered block of text + 1 bytes gives back the
// field's first bytes, all further bytes zero. Its length, or -1.
int ReadNarrow(const BYTE* pField, char (&text)[kVqpmPasswordFieldSize + 1]) {
  std::memset(text, 0, sizeof(text));
  if (IsStoredForm(pField, kVqpmPasswordFieldSize))
    return ReadStoredPassword(pField, kVqpmPasswordFieldSize, text, sizeof(text));
  // Width 1 would be the empty text, which is kept as an all-zero field.
  for (int width = 2; width <= kVqpmPasswordFieldSize; ++width) {
    bool bRestZero = true;
    for (int i = width; i < kVqpmPasswordFieldSize && bRestZero; ++i) bRestZero = pField[i] == 0;
    if (!bRestZero) continue;
    // The block ends at `width`; a shorter one ends where the zeros begin.
    if (!IsStoredForm(pField, width)) continue;
    const int n = ReadStoredPassword(pField, width, text, sizeof(text));
    if (n == width - 1) return n;
  }
  std::memset(text, 0, sizeof(text));
  return -1;
}

}  // namespace

bool WriteVqpmPasswordFieldA(BYTE* pField, const char* pszPassword) {
  if (!pField) return false;
  if (!pszPassword || !pszPassword[0]) {
    std::memset(pField, 0, kVqpmPasswordFieldSize);
    return true;
  }
  const size_t len = strnlen(pszPassword, kVqpmPasswordFieldSize);
  if (len >= static_cast<size_t>(kVqpmPasswordFieldSize)) return false;
  BYTE block[kVqpmPasswordFieldSize] = {};
  Rc4State state;
  if (EncryptStoredPassword(&state, block, pszPassword, static_cast<int>(len) + 1) < 0) return false;
  WipeSecret(&state, sizeof(state));
  std::memcpy(pField, block, kVqpmPasswordFieldSize);
  return true;
}

bool WriteVqpmPasswordField(BYTE* pField, LPCWSTR pszPassword) {
  if (!pField) return false;
  if (!pszPassword || !pszPassword[0]) return WriteVqpmPasswordFieldA(pField, "");
  char narrow[kVqpmPasswordFieldSize] = {};
  const int n = WideCharToMultiByte(CP_ACP, 0, pszPassword, -1, narrow, sizeof(narrow), nullptr, nullptr);
  const bool bOk = n > 0 && WriteVqpmPasswordFieldA(pField, narrow);
  WipeSecret(narrow, sizeof(narrow));
  return bOk;
}

std::u16string ReadVqpmPasswordField(const BYTE* pField) {
  if (!pField || !HasNonZeroByte(pField, kVqpmPasswordFieldSize)) return {};
  char narrow[kVqpmPasswordFieldSize + 1];
  const int n = ReadNarrow(pField, narrow);
  if (n >= 0) {
    WCHAR wide[kVqpmPasswordFieldSize + 1] = {};
    const int cch = n == 0 ? 1 : MultiByteToWideChar(CP_ACP, 0, narrow, -1, wide, kVqpmPasswordFieldSize + 1);
    WipeSecret(narrow, sizeof(narrow));
    std::u16string result = cch > 0 ? std::u16string(wide) : std::u16string();
    WipeSecret(wide, sizeof(wide));
    return result;
  }
  // UTF-16 plain text of an earlier version.
  std::u16string result;
  for (int i = 0; i + 1 < kVqpmPasswordFieldSize; i += 2) {
    const WCHAR c = static_cast<WCHAR>(pField[i] | (pField[i + 1] << 8));
    if (!c) break;
    result.push_back(c);
  }
  return result;
}
