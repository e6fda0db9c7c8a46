// The stored-password form: RC4 under the password-store key over the text
// XOR-ed with the framework's mask. See password_cipher.h.
#include "framework/password_cipher.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/settings.h"

namespace {

// The mask of every stored field of the driver. Chosen once; changing any
// byte makes every stored password unreadable. No byte is zero.
constexpr BYTE kStoredPasswordMask[kStoredPasswordMaskSize] = {
    0xBD, 0xF5, 0xEE, 0xA1, 0x6E, 0xC3, 0xC9, 0x48, 0xF0, 0x45, 0x62, 0x7C, 0x66, 0x84, 0x74, 0xC2,
    0x20, 0xCA, 0xBC, 0x07, 0x4F, 0x80, 0x89, 0x91, 0x13, 0x28, 0x80, 0xB5, 0xC2, 0xFD, 0x80, 0x79,
};

BYTE MaskAt(int k) { return kStoredPasswordMask[k % kStoredPasswordMaskSize]; }

// Clears memory that held password text or cipher state; the volatile
// stores are not optimised away.
void Wipe(void* p, size_t n) { WipeSecret(p, n); }

// Holds the key read from the setting for one operation, so that deciphering
// and enciphering again within one call use the same key.
class CStoreKey {
 public:
  CStoreKey() {
    std::optional<std::string> value = zv::settings::Get(kPasswordStoreKeySetting);
    m_key = (value && !value->empty()) ? std::move(*value) : std::string(kDefaultPasswordStoreKey);
  }
  ~CStoreKey() { Wipe(m_key.data(), m_key.size()); }
  CStoreKey(const CStoreKey&) = delete;
  CStoreKey& operator=(const CStoreKey&) = delete;

  void Init(Rc4State* state) const {
    int length = static_cast<int>(std::min<size_t>(m_key.size(), INT_MAX));
    Rc4Init(state, reinterpret_cast<const BYTE*>(m_key.data()), length);
  }

 private:
  std::string m_key;
};

// A cipher state that is cleared when it goes out of scope.
struct CScopedState {
  Rc4State state;
  ~CScopedState() { Wipe(&state, sizeof(state)); }
};

int Encrypt(const CStoreKey& key, Rc4State* state, BYTE* out, const char* text, int length) {
  if (state == nullptr || out == nullptr || text == nullptr || length <= 0) return -1;
  // strnlen bounds the read: a text that reaches `length` does not fit.
  size_t n = strnlen(text, static_cast<size_t>(length));
  if (n >= static_cast<size_t>(length)) return -1;
  key.Init(state);
  for (int k = 0; k < length; ++k) {
    out[k] = static_cast<size_t>(k) < n ? static_cast<BYTE>(static_cast<BYTE>(text[k]) ^ MaskAt(k)) : MaskAt(k);
  }
  Rc4Crypt(state, out, length);
  return length;
}

int Decrypt(const CStoreKey& key, Rc4State* state, char* out, const BYTE* stored, int length) {
  if (state == nullptr || out == nullptr || stored == nullptr || length <= 0) return -1;
  BYTE* bytes = reinterpret_cast<BYTE*>(out);
  std::memmove(bytes, stored, static_cast<size_t>(length));
  key.Init(state);
  Rc4Crypt(state, bytes, length);
  bool ended = false;
  for (int k = 0; k < length; ++k) {
    if (bytes[k] == MaskAt(k)) {
      bytes[k] = 0;
      ended = true;
    } else {
      bytes[k] = static_cast<BYTE>(bytes[k] ^ MaskAt(k));
    }
  }
  if (!ended) {
    Wipe(bytes, static_cast<size_t>(length));
    return -1;
  }
  return static_cast<int>(strnlen(out, static_cast<size_t>(length)));
}

// Deciphers `width` bytes into `plain` and tells whether they are stored
// form; when true, `plain` holds the terminated text.
bool DecipherIfStored(const BYTE* field, int width, std::vector<char>& plain) {
  CStoreKey key;
  CScopedState s;
  plain.assign(static_cast<size_t>(width), 0);
  if (Decrypt(key, &s.state, plain.data(), field, width) < 0) return false;
  std::vector<BYTE> again(static_cast<size_t>(width));
  bool stored = Encrypt(key, &s.state, again.data(), plain.data(), width) == width &&
                std::memcmp(again.data(), field, static_cast<size_t>(width)) == 0;
  Wipe(again.data(), again.size());
  return stored;
}

// The text of a password field (see ReadStoredPassword): its start and
// length, pointing into `plain` or into the field itself.
struct FieldText {
  const char* text;
  size_t length;
};

FieldText ReadField(const BYTE* field, int width, std::vector<char>& plain) {
  if (DecipherIfStored(field, width, plain)) {
    return {plain.data(), strnlen(plain.data(), plain.size())};
  }
  const char* clear = reinterpret_cast<const char*>(field);
  return {clear, strnlen(clear, static_cast<size_t>(width))};
}

}  // namespace

void Rc4Init(Rc4State* state, const BYTE* key, int keyLength) {
  if (state == nullptr) return;
  for (DWORD n = 0; n < 256; ++n) state->S[n] = n;
  state->i = 0;
  state->j = 0;
  if (key == nullptr || keyLength <= 0) return;
  DWORD j = 0;
  for (int n = 0; n < 256; ++n) {
    j = (j + state->S[n] + key[n % keyLength]) & 0xFF;
    std::swap(state->S[n], state->S[j]);
  }
}

void Rc4Crypt(Rc4State* state, BYTE* bytes, int length) {
  if (state == nullptr || bytes == nullptr) return;
  DWORD i = state->i & 0xFF;
  DWORD j = state->j & 0xFF;
  for (int n = 0; n < length; ++n) {
    i = (i + 1) & 0xFF;
    j = (j + state->S[i]) & 0xFF;
    std::swap(state->S[i], state->S[j]);
    bytes[n] ^= static_cast<BYTE>(state->S[(state->S[i] + state->S[j]) & 0xFF]);
  }
  state->i = i;
  state->j = j;
}

int EncryptStoredPassword(Rc4State* state, BYTE* out, const char* text, int length) {
  CStoreKey key;
  return Encrypt(key, state, out, text, length);
}

int DecryptStoredPassword(Rc4State* state, char* out, const BYTE* stored, int length) {
  CStoreKey key;
  return Decrypt(key, state, out, stored, length);
}

bool HasNonZeroByte(Rc4State* /*state*/, const void* field, int length) { return HasNonZeroByte(field, length); }


bool HasNonZeroByte(const void* field, int length) {
  if (field == nullptr || length <= 0) return false;
  const BYTE* bytes = static_cast<const BYTE*>(field);
  return std::any_of(bytes, bytes + length, [](BYTE b) { return b != 0; });
}

bool IsStoredForm(const void* field, int width) {
  if (field == nullptr || width <= 0) return false;
  std::vector<char> plain;
  bool stored = DecipherIfStored(static_cast<const BYTE*>(field), width, plain);
  Wipe(plain.data(), plain.size());
  return stored;
}

int ReadStoredPassword(const void* field, int width, char* out, size_t outSize) {
  if (out == nullptr || outSize == 0) return -1;
  out[0] = 0;
  if (field == nullptr || width <= 0) return -1;
  std::vector<char> plain;
  FieldText t = ReadField(static_cast<const BYTE*>(field), width, plain);
  int result = -1;
  if (t.length < outSize) {
    std::memcpy(out, t.text, t.length);
    out[t.length] = 0;
    result = static_cast<int>(t.length);
  }
  Wipe(plain.data(), plain.size());
  return result;
}

std::string ReadStoredPassword(const void* field, int width) {
  if (field == nullptr || width <= 0) return {};
  std::vector<char> plain;
  FieldText t = ReadField(static_cast<const BYTE*>(field), width, plain);
  std::string text(t.text, t.length);
  Wipe(plain.data(), plain.size());
  return text;
}

bool WriteStoredPassword(void* field, int width, const char* text) {
  if (field == nullptr || text == nullptr || width <= 0) return false;
  size_t n = strnlen(text, static_cast<size_t>(width));
  if (n >= static_cast<size_t>(width)) return false;
  if (n == 0) {
    std::memset(field, 0, static_cast<size_t>(width));
    return true;
  }
  CStoreKey key;
  CScopedState s;
  return Encrypt(key, &s.state, static_cast<BYTE*>(field), text, width) == width;
}

void WipeSecret(void* p, size_t n) {
  if (!p) return;
  volatile BYTE* v = static_cast<volatile BYTE*>(p);
  while (n--) *v++ = 0;
}
