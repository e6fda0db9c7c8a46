// The stored-password form.
//
// Passwords and similar codes that the driver keeps in printer data, in the
// registry, in PRINTER_SETUP, in pdMain and in lists are never kept in clear:
// they are kept as a fixed-length binary field (the field's width is chosen
// by its owner) made by EncryptStoredPassword. The text is XOR-ed with a
// fixed 32-byte mask (byte k uses mask byte k mod 32); the bytes after the
// text are the mask itself and so mark where the text ends; the whole field
// is then enciphered with RC4 under the password-store key. Every library
// shares the key and the mask, so a field written by one is read by all.
//
// This is obfuscation, not protection: anyone who can read the printer data
// can decipher the fields. New secrets belong in a per-user protection of
// the platform, not here.
//
// The password-store key is the setting "PasswordStoreKey" (environment
// ZV_PASSWORDSTOREKEY); an unset or empty setting means the default key
// kDefaultPasswordStoreKey. The mask is a constant of the framework and never
// changes: every stored field depends on it.
//
// Reading: always use ReadStoredPassword (or IsStoredForm). A field counts
// as stored form only when enciphering its deciphered text again gives back
// exactly the stored bytes; any other field is an older clear-text value and
// is read as such, bounded by the field's width. DecryptStoredPassword alone
// cannot tell the two apart: deciphering a clear value "succeeds" whenever one
// deciphered byte happens to equal its mask byte.
//
// Nothing here logs, and callers never log, a password or its stored form.
// The routines keep no state of their own; threads with their own Rc4State
// objects need no lock.
#pragma once

#include <cstddef>
#include <string>

#include "platform/types.h"

// RC4 state: the S-box and the two indexes, owned by the caller. Each
// encryption or decryption initialises it afresh.
struct Rc4State {
  DWORD S[256];
  DWORD i;
  DWORD j;
};
static_assert(sizeof(Rc4State) == 1032);

// The setting that holds the password-store key, and its default.
inline constexpr char kPasswordStoreKeySetting[] = "PasswordStoreKey";
inline constexpr char kDefaultPasswordStoreKey[] = "PqWenHolbTruse";

// The number of mask bytes; fields longer than this repeat the mask.
inline constexpr int kStoredPasswordMaskSize = 32;

// Standard RC4 key schedule (the key repeated over the 256 steps), i = j = 0.
// A null key or a length of 0 or less leaves the identity permutation.
void Rc4Init(Rc4State* state, const BYTE* key, int keyLength);

// XORs `length` bytes in place with the RC4 keystream, keeping i and j.
void Rc4Crypt(Rc4State* state, BYTE* bytes, int length);

// Writes exactly `length` bytes of stored form of `text` into `out` and
// returns `length`. Returns -1 and writes nothing when an argument is null,
// `length` is not above 0, or the text leaves no byte of the field free for
// the end mark (text length >= length). The text is read no further than
// `length` bytes, so it need not be terminated when it is too long.
int EncryptStoredPassword(Rc4State* state, BYTE* out, const char* text, int length);

// Deciphers `length` stored bytes into `out` (which may be `stored` itself)
// and returns the length of the text, which ends at its first zero byte.
// Returns -1 with all `length` bytes of `out` cleared when no end mark is
// found; returns -1 and writes nothing when an argument is null or `length`
// is not above 0. A result of 0 or more does NOT prove that the bytes were
// stored form (see ReadStoredPassword).
int DecryptStoredPassword(Rc4State* state, char* out, const BYTE* stored, int length);

// True when any of the first `length` bytes is not zero; false for a null
// field or a length of 0 or less. An all-zero (or missing) field holds no
// password. The state is not used.
bool HasNonZeroByte(Rc4State* state, const void* field, int length);
bool HasNonZeroByte(const void* field, int length);

// Clears `n` bytes that held a secret (password, code, job ID) in a way the
// compiler keeps.
void WipeSecret(void* p, size_t n);

// True when the `width` bytes at `field` are the stored form of some text
// under the current key: enciphering the deciphered text again reproduces
// them exactly. False for a null field or a width of 0 or less.
bool IsStoredForm(const void* field, int width);

// Reads a password field of `width` bytes: the deciphered text when the
// field is in stored form, otherwise the clear text up to its first zero byte
// or the end of the field. `out` receives the text with its terminator; the
// result is its length. Returns -1 with `out` empty (when outSize > 0) when
// an argument is null, `width` is not above 0, `outSize` is 0, or the text
// does not fit in outSize - 1 characters (a password is never cut). A buffer
// of width + 1 bytes always suffices. Never reads past `width` bytes of the
// field.
int ReadStoredPassword(const void* field, int width, char* out, size_t outSize);

// The same, as a string; empty for a null field or a width of 0 or less.
std::string ReadStoredPassword(const void* field, int width);

// Fills all `width` bytes of `field` with the stored form of `text`; an
// empty text gives an all-zero field (no password). Returns false and leaves
// the field untouched when an argument is null, `width` is not above 0 or
// the text does not fit (it needs at most width - 1 characters).
bool WriteStoredPassword(void* field, int width, const char* text);
