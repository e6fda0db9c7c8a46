// The stored-password form: RC4 itself, the encipher and decipher routines,
// the password-store key setting, and the shared reader that tells stored
// fields from old clear-text values. Fields live in heap buffers of exactly
// their width so that a read past a field shows under AddressSanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/password_cipher.h"
#include "platform/settings.h"

namespace {

using Bytes = std::vector<BYTE>;

std::string Hex(const Bytes& b) {
  std::string s;
  char two[3];
  for (BYTE x : b) {
    std::snprintf(two, sizeof(two), "%02x", x);
    s += two;
  }
  return s;
}

Bytes Encrypt(const std::string& text, int width) {
  Rc4State state;
  Bytes field(static_cast<size_t>(width));
  EXPECT_EQ(EncryptStoredPassword(&state, field.data(), text.c_str(), width), width) << text;
  return field;
}

// RC4 deciphering with an explicit key: the masked text as it was before
// enciphering.
Bytes RawDecipher(const Bytes& field, const char* key) {
  Rc4State state;
  Rc4Init(&state, reinterpret_cast<const BYTE*>(key), static_cast<int>(std::strlen(key)));
  Bytes raw = field;
  Rc4Crypt(&state, raw.data(), static_cast<int>(raw.size()));
  return raw;
}

const int kWidths[] = {5, 17, 32, 33, 65, 129, 130, 260, 520};

TEST(Rc4, PublishedTestVectorsAndKeystreamContinuesAcrossCalls) {
  struct Case {
    const char* key;
    const char* plain;
    const char* cipher;
  } cases[] = {
      {"Key", "Plaintext", "bbf316e8d940af0ad3"},
      {"Wiki", "pedia", "1021bf0420"},
      {"Secret", "Attack at dawn", "45a01f645fc35b383552544b9bf5"},
  };
  for (const Case& c : cases) {
    Bytes data(c.plain, c.plain + std::strlen(c.plain));
    Rc4State state;
    Rc4Init(&state, reinterpret_cast<const BYTE*>(c.key), static_cast<int>(std::strlen(c.key)));
    Rc4Crypt(&state, data.data(), 4);
    Rc4Crypt(&state, data.data() + 4, static_cast<int>(data.size()) - 4);
    EXPECT_EQ(Hex(data), c.cipher) << c.key;
  }
}

TEST(StoredPassword, StoredFormIsPinned) {
  // Fields written by every earlier build must stay readable: this pins the
  // default key, the mask and the RC4 use.
  EXPECT_EQ(Hex(Encrypt("abc", 17)), "e7b4092f62fc4363146229c30cf215cc30");
}

TEST(StoredPassword, EncryptAndDecryptFollowTheFieldRules) {
  Rc4State state;
  Bytes field = Encrypt("abc", 32);
  std::vector<char> out(32, 'x');
  EXPECT_EQ(DecryptStoredPassword(&state, out.data(), field.data(), 32), 3);
  EXPECT_STREQ(out.data(), "abc");

  // Deterministic, and the leading bytes do not depend on the width.
  EXPECT_EQ(Encrypt("abc", 32), field);
  Bytes wide = Encrypt("abc", 129);
  EXPECT_TRUE(std::equal(field.begin(), field.end(), wide.begin()));

  // Past the text the field is the mask, repeated every 32 bytes.
  Bytes raw = RawDecipher(Encrypt("abc", 96), kDefaultPasswordStoreKey);
  for (int k = 3; k + 32 < 96; ++k) EXPECT_EQ(raw[k], raw[k + 32]) << k;

  // Decrypting in place.
  Bytes inPlace = field;
  EXPECT_EQ(DecryptStoredPassword(&state, reinterpret_cast<char*>(inPlace.data()), inPlace.data(), 32), 3);
  EXPECT_STREQ(reinterpret_cast<const char*>(inPlace.data()), "abc");
}

TEST(StoredPassword, BadArgumentsAndUndecipherableFields) {
  Rc4State state;
  Bytes out(8, 0x55);
  const Bytes untouched = out;
  EXPECT_EQ(EncryptStoredPassword(nullptr, out.data(), "a", 8), -1);
  EXPECT_EQ(EncryptStoredPassword(&state, nullptr, "a", 8), -1);
  EXPECT_EQ(EncryptStoredPassword(&state, out.data(), nullptr, 8), -1);
  EXPECT_EQ(EncryptStoredPassword(&state, out.data(), "a", 0), -1);
  EXPECT_EQ(EncryptStoredPassword(&state, out.data(), "a", -5), -1);
  // A text that leaves no byte for the end mark is refused, unterminated or not.
  EXPECT_EQ(EncryptStoredPassword(&state, out.data(), "12345678", 8), -1);
  const char unterminated[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
  EXPECT_EQ(EncryptStoredPassword(&state, out.data(), unterminated, 8), -1);
  EXPECT_EQ(out, untouched);

  char text[8];
  EXPECT_EQ(DecryptStoredPassword(&state, text, nullptr, 8), -1);
  EXPECT_EQ(DecryptStoredPassword(&state, nullptr, out.data(), 8), -1);
  EXPECT_EQ(DecryptStoredPassword(&state, text, out.data(), 0), -1);

  // A field whose deciphered bytes nowhere meet the mask has no end: -1 and a
  // cleared output. Built by enciphering bytes that differ from the mask.
  Bytes raw = RawDecipher(Encrypt("", 8), kDefaultPasswordStoreKey);  // the mask
  for (BYTE& b : raw) b = static_cast<BYTE>(b ^ 0x01);
  Bytes noEnd = RawDecipher(raw, kDefaultPasswordStoreKey);
  std::memset(text, 'x', sizeof(text));
  EXPECT_EQ(DecryptStoredPassword(&state, text, noEnd.data(), 8), -1);
  EXPECT_EQ(Bytes(text, text + 8), Bytes(8, 0));
  EXPECT_FALSE(IsStoredForm(noEnd.data(), 8));

  EXPECT_FALSE(HasNonZeroByte(Bytes(33, 0).data(), 33));
  EXPECT_FALSE(HasNonZeroByte(nullptr, 33));
  EXPECT_FALSE(HasNonZeroByte(out.data(), 0));
  Bytes last(33, 0);
  last[32] = 1;
  EXPECT_TRUE(HasNonZeroByte(last.data(), 33));
  EXPECT_FALSE(HasNonZeroByte(&state, last.data(), 32));
}

TEST(StoredPassword, KeyComesFromTheSetting) {
  // Under the default key, the XOR of two deciphered fields is the XOR of
  // their texts (the mask cancels out).
  Bytes a = RawDecipher(Encrypt("a", 17), "PqWenHolbTruse");
  Bytes b = RawDecipher(Encrypt("b", 17), "PqWenHolbTruse");
  EXPECT_EQ(a[0] ^ b[0], 'a' ^ 'b');
  EXPECT_EQ(a[1], b[1]);

  Bytes underDefault = Encrypt("secret", 33);
  {
    zv::settings::ScopedSetting key(kPasswordStoreKeySetting, "Zk4Lm9Qr2Tx7Wb");
    Bytes underOther = Encrypt("secret", 33);
    EXPECT_NE(underOther, underDefault);
    EXPECT_EQ(ReadStoredPassword(underOther.data(), 33), "secret");
    // A field of another key is not stored form here; it is read as bytes.
    EXPECT_FALSE(IsStoredForm(underDefault.data(), 33));
  }
  {
    zv::settings::ScopedSetting empty(kPasswordStoreKeySetting, "");
    EXPECT_EQ(Encrypt("secret", 33), underDefault);
  }
  EXPECT_EQ(ReadStoredPassword(underDefault.data(), 33), "secret");
}

TEST(StoredPassword, EveryWidthRoundTripsAtItsBoundaries) {
  for (int width : kWidths) {
    SCOPED_TRACE(width);
    const std::string longest(static_cast<size_t>(width - 1), 'p');
    for (const std::string& text : {std::string(), std::string("s3cr\xc3\xa9t").substr(0, width - 1), longest}) {
      Bytes field(static_cast<size_t>(width));
      ASSERT_TRUE(WriteStoredPassword(field.data(), width, text.c_str())) << text;
      EXPECT_EQ(HasNonZeroByte(field.data(), width), !text.empty());
      EXPECT_EQ(IsStoredForm(field.data(), width), !text.empty());
      EXPECT_EQ(ReadStoredPassword(field.data(), width), text);
      std::vector<char> out(static_cast<size_t>(width));  // width bytes hold any stored text
      EXPECT_EQ(ReadStoredPassword(field.data(), width, out.data(), out.size()), static_cast<int>(text.size()));
      EXPECT_EQ(std::string(out.data()), text);

      // The enciphered empty text is stored form too.
      Bytes direct = Encrypt(text, width);
      EXPECT_TRUE(IsStoredForm(direct.data(), width));
      EXPECT_EQ(ReadStoredPassword(direct.data(), width), text);
    }

    // A text of the full width is refused and the field stays as it was.
    const std::string full(static_cast<size_t>(width), 'p');
    Bytes field(static_cast<size_t>(width), 0x33);
    Rc4State state;
    EXPECT_EQ(EncryptStoredPassword(&state, field.data(), full.c_str(), width), -1);
    EXPECT_FALSE(WriteStoredPassword(field.data(), width, full.c_str()));
    EXPECT_EQ(field, Bytes(static_cast<size_t>(width), 0x33));
  }
}

TEST(StoredPassword, ShorterWidthReadsLongerFieldWithShortText) {
  // The first 65 bytes of a 129-byte field hold the 65-byte form of a text of
  // up to 64 characters, so either width reads it.
  const std::string text(64, 'k');
  Bytes field = Encrypt(text, 129);
  EXPECT_TRUE(IsStoredForm(field.data(), 65));
  EXPECT_EQ(ReadStoredPassword(field.data(), 65), text);
  EXPECT_EQ(ReadStoredPassword(field.data(), 129), text);
}

TEST(StoredPassword, OldClearValuesReadAsClearText) {
  // Deciphering a clear value "succeeds" whenever one deciphered byte equals
  // its mask byte; such values must still read as the clear text.
  for (int width : kWidths) {
    SCOPED_TRACE(width);
    int misreadByDecrypt = 0;
    uint32_t seed = 12345;
    for (int n = 0; n < 3000 && misreadByDecrypt < 3; ++n) {
      // Old values of up to 12 characters, any non-zero byte (code-page text).
      Bytes field(static_cast<size_t>(width), 0);
      const int length = std::min(width - 1, 1 + n % 12);
      for (int k = 0; k < length; ++k) {
        seed = seed * 1103515245u + 12345u;
        field[k] = static_cast<BYTE>(1 + (seed >> 16) % 255);
      }
      const std::string clear(reinterpret_cast<const char*>(field.data()));

      Rc4State state;
      std::vector<char> out(static_cast<size_t>(width));
      if (DecryptStoredPassword(&state, out.data(), field.data(), width) >= 0) ++misreadByDecrypt;
      else if (n >= 3) continue;  // check all lookalikes and a few plain misses

      EXPECT_FALSE(IsStoredForm(field.data(), width)) << clear;
      EXPECT_EQ(ReadStoredPassword(field.data(), width), clear);
    }
    EXPECT_EQ(misreadByDecrypt, 3) << "no clear value that deciphers found";
  }

  // A clear value that fills the field without a terminator reads as all of
  // its bytes and no further; a damaged stored field is no longer stored form.
  Bytes full(17, 'Z');
  EXPECT_FALSE(IsStoredForm(full.data(), 17));
  EXPECT_EQ(ReadStoredPassword(full.data(), 17), std::string(17, 'Z'));
  Bytes damaged = Encrypt("abcdef", 17);
  damaged[10] ^= 0x40;
  EXPECT_FALSE(IsStoredForm(damaged.data(), 17));

  // An all-zero field is no password.
  EXPECT_EQ(ReadStoredPassword(Bytes(65, 0).data(), 65), "");
}

TEST(StoredPassword, ReaderNeverCutsAPasswordAndRejectsBadArguments) {
  Bytes field = Encrypt("abcdef", 17);
  char out[7];
  std::memset(out, 'x', sizeof(out));
  EXPECT_EQ(ReadStoredPassword(field.data(), 17, out, 7), 6);
  EXPECT_STREQ(out, "abcdef");
  std::memset(out, 'x', sizeof(out));
  EXPECT_EQ(ReadStoredPassword(field.data(), 17, out, 6), -1);
  EXPECT_EQ(out[0], 0);

  Bytes clear(17, 'Z');
  std::vector<char> exact(18, 'x');
  EXPECT_EQ(ReadStoredPassword(clear.data(), 17, exact.data(), 17), -1);
  EXPECT_EQ(ReadStoredPassword(clear.data(), 17, exact.data(), 18), 17);
  EXPECT_EQ(exact[17], 0);

  std::memset(out, 'x', sizeof(out));
  EXPECT_EQ(ReadStoredPassword(nullptr, 17, out, sizeof(out)), -1);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(ReadStoredPassword(field.data(), 0, out, sizeof(out)), -1);
  EXPECT_EQ(ReadStoredPassword(field.data(), 17, nullptr, 7), -1);
  EXPECT_EQ(ReadStoredPassword(field.data(), 17, out, 0), -1);
  EXPECT_EQ(ReadStoredPassword(nullptr, 17), "");
  EXPECT_FALSE(IsStoredForm(nullptr, 17));
  EXPECT_FALSE(IsStoredForm(field.data(), -1));
  EXPECT_FALSE(WriteStoredPassword(nullptr, 17, "a"));
  EXPECT_FALSE(WriteStoredPassword(field.data(), 17, nullptr));
  EXPECT_FALSE(WriteStoredPassword(field.data(), 0, "a"));
}

// The one wipe of clear secrets: exactly the bytes named become zero, in
// a buffer the caller reads again (so the stores stay) and in one about to
// go out of scope; a null pointer or a length of 0 is harmless.
TEST(WipeSecret, ZeroesExactlyTheBytesNamed) {
  struct Case {
    size_t from, count;
  };
  const Case cases[] = {{0, 32}, {0, 1}, {5, 11}, {31, 1}, {7, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + "+" + std::to_string(c.count));
    unsigned char buffer[32];
    for (size_t i = 0; i < sizeof buffer; ++i) buffer[i] = static_cast<unsigned char>(0xA0 + i);
    WipeSecret(buffer + c.from, c.count);
    for (size_t i = 0; i < sizeof buffer; ++i) {
      const bool wiped = i >= c.from && i < c.from + c.count;
      EXPECT_EQ(buffer[i], wiped ? 0 : 0xA0 + i) << i;
    }
  }
  std::string secret = "job id 4711";
  WipeSecret(secret.data(), secret.size());
  EXPECT_EQ(secret, std::string(11, '\0'));
  WipeSecret(nullptr, 16);
}

}  // namespace
