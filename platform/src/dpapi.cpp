// Per-user data protection: AES-256-GCM under a random key per user.
#include "platform/dpapi.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fs_internal.h"
#include "platform/errors.h"
#include "platform/identity.h"
#include "platform/memory.h"
#include "platform/state.h"
#include "platform/strings.h"

namespace {

namespace stdfs = std::filesystem;

// Blob: "ZVP1" | flags u32 | description bytes u32 | description (UTF-16LE,
// no terminator) | nonce (12) | sealed bytes | tag (16). Everything before
// the nonce, and the entropy, is authenticated.
constexpr BYTE kMagic[4] = {'Z', 'V', 'P', '1'};
constexpr size_t kNonce = 12;
constexpr size_t kTag = 16;
constexpr size_t kKey = 32;
// Magic, flags and description length, 4 bytes each.
constexpr size_t kHeader = 12;

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// Writes the low byte first whatever the machine's byte order; GetU32 is its inverse. The value 6
// becomes 06 00 00 00.
void PutU32(std::vector<BYTE>* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<BYTE>(v >> (8 * i)));
}

uint32_t GetU32(const BYTE* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// The key file's name: the user name in UTF-8 with every byte outside
// [A-Za-z0-9._-] written as %XX, so no name reaches outside the folder.
std::string KeyFileName(bool machine) {
  if (machine) return "machine.key";
  std::string utf8 = zv::Utf16ToUtf8(zv::identity::ImpersonatedUserName());
  // The prefix keeps user files apart from the machine's: a user called "machine" gets
  // "user-machine.key".
  std::string name = "user-";
  static const char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : utf8) {
    // A dot is kept only when it does not follow another dot, so "a..b" gives "user-a.%2Eb.key".
    // The percent sign is itself escaped, as %25, so two different names cannot share a file.
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
        (c == '.' && !name.empty() && name.back() != '.')) {
      name += static_cast<char>(c);
    } else {
      name += '%';
      name += kHex[c >> 4];
      name += kHex[c & 15];
    }
  }
  return name + ".key";
}

// Reads exactly kKey bytes. A shorter file is ERROR_INVALID_DATA, which LoadKey keeps apart from a
// file that does not exist.
bool ReadKey(const stdfs::path& path, BYTE key[kKey], DWORD* error) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = zv::fs::ErrnoToWin32(errno);
    return false;
  }
  size_t got = 0;
  while (got < kKey) {
    ssize_t n = read(fd, key + got, kKey - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  if (got != kKey) {
    *error = ERROR_INVALID_DATA;
    return false;
  }
  return true;
}

// The key of the user (or the machine), made on first use. A new key is
// written to a private temporary file and linked into place, so two
// processes making it at once agree on one key.
bool LoadKey(bool machine, BYTE key[kKey], DWORD* error) {
  std::error_code ec;
  stdfs::path folder = zv::state::Folder() / "protect";
  stdfs::create_directories(folder, ec);
  if (ec) {
    *error = zv::fs::ErrnoToWin32(ec.value());
    return false;
  }
  chmod(folder.c_str(), 0700);
  stdfs::path path = folder / KeyFileName(machine);
  if (ReadKey(path, key, error)) return true;
  // Only a missing file leads to a new key. After any other error, such as denied access or a
  // short file, a fresh key would leave the data sealed under the old one unreadable.
  if (*error != ERROR_FILE_NOT_FOUND && *error != ERROR_PATH_NOT_FOUND) return false;

  BYTE fresh[kKey];
  if (RAND_bytes(fresh, static_cast<int>(kKey)) != 1) {
    *error = ERROR_NOT_ENOUGH_MEMORY;
    return false;
  }
  // The temporary file sits in the same folder because a hard link cannot cross file systems.
  // mkstemp writes the chosen name into its argument, hence the writable copy with its own
  // terminator.
  std::string tmpl = (folder / "new-key-XXXXXX").string();
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) {
    *error = zv::fs::ErrnoToWin32(errno);
    return false;
  }
  fchmod(fd, 0600);
  // The key is written whole and synced before it gets its name, and the
  // name is synced with its folder: a key data was protected with is never
  // lost to a crash.
  size_t done = 0;
  int err = zv::fs::WriteAll(fd, fresh, kKey, &done);
  // Wiped whether or not the write worked; the caller's copy comes from the file at the end.
  OPENSSL_cleanse(fresh, sizeof fresh);
  if (err == 0) err = zv::fs::SyncFile(fd);
  // The first error wins, so a failed close counts only when the write and the sync succeeded.
  if (close(fd) != 0 && err == 0) err = errno ? errno : EIO;
  if (err != 0) {
    *error = zv::fs::ErrnoToWin32(err);
    unlink(name.data());
    return false;
  }
  // link fails when the name exists, where a rename would replace a key that another process may
  // already have used.
  int linked = link(name.data(), path.c_str());
  // Saved at once, since unlink may change errno.
  int linkErrno = errno;
  unlink(name.data());
  // EEXIST means another process was first, and its key is the one to use.
  if (linked != 0 && linkErrno != EEXIST) {
    *error = zv::fs::ErrnoToWin32(linkErrno);
    return false;
  }
  if (const int folderErr = zv::fs::SyncFolder(folder); folderErr != 0) {
    *error = zv::fs::ErrnoToWin32(folderErr);
    return false;
  }
  // Read back from the final name, so the process that lost the race returns the winner's key and
  // not its own.
  return ReadKey(path, key, error);
}

// Frees the context on every return path. Creation may fail and leave ctx null, which the callers
// test first in their chain of calls.
struct CipherCtx {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
};

// An update with a null output buffer feeds data that is authenticated but not encrypted.
// Successive calls run on as one stream, so the order must be the same when sealing and opening:
// header first, then entropy.
bool Aad(EVP_CIPHER_CTX* ctx, const BYTE* data, size_t size) {
  int len = 0;
  return size == 0 || EVP_CipherUpdate(ctx, nullptr, &len, data, static_cast<int>(size)) == 1;
}

// A null pointer is accepted only together with a zero length.
bool ValidBlob(const DATA_BLOB* blob) { return blob && (blob->cbData == 0 || blob->pbData); }

}  // namespace

BOOL CryptProtectData(DATA_BLOB* pDataIn, LPCWSTR szDataDescr, DATA_BLOB* pOptionalEntropy, PVOID,
                      CRYPTPROTECT_PROMPTSTRUCT* pPromptStruct, DWORD dwFlags, DATA_BLOB* pDataOut) {
  // The size limit keeps cbData within the int that OpenSSL takes and the total within a DWORD.
  if (!ValidBlob(pDataIn) || !pDataOut || pPromptStruct || (pOptionalEntropy && !ValidBlob(pOptionalEntropy)) ||
      pDataIn->cbData > 0x7FFFFF00u)
    return Fail(ERROR_INVALID_PARAMETER);
  pDataOut->cbData = 0;
  pDataOut->pbData = nullptr;
  bool machine = (dwFlags & CRYPTPROTECT_LOCAL_MACHINE) != 0;
  BYTE key[kKey];
  DWORD error = 0;
  if (!LoadKey(machine, key, &error)) return Fail(error);

  size_t descChars = szDataDescr ? std::char_traits<char16_t>::length(szDataDescr) : 0;
  // A longer description is cut to 65536 UTF-16 units without an error; the stored length is that
  // of the cut text.
  if (descChars > 0x10000) descChars = 0x10000;
  std::vector<BYTE> head(kMagic, kMagic + 4);
  PutU32(&head, machine ? CRYPTPROTECT_LOCAL_MACHINE : 0);
  PutU32(&head, static_cast<uint32_t>(descChars * 2));
  for (size_t i = 0; i < descChars; ++i) {
    head.push_back(static_cast<BYTE>(szDataDescr[i]));
    head.push_back(static_cast<BYTE>(szDataDescr[i] >> 8));
  }
  // Five bytes without a description take 12 + 12 + 5 + 16 = 45.
  size_t total = head.size() + kNonce + pDataIn->cbData + kTag;
  BYTE* out = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, total));
  if (!out) {
    OPENSSL_cleanse(key, sizeof key);
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
  std::memcpy(out, head.data(), head.size());
  BYTE* nonce = out + head.size();
  BYTE* sealed = nonce + kNonce;
  CipherCtx c;
  int len = 0;
  // The chain stops at the first failure. Each call draws a new nonce, since GCM loses its
  // protection when one repeats under the same key. The tag can be fetched only after the final
  // step, and it goes right behind the sealed bytes.
  bool ok = c.ctx && RAND_bytes(nonce, static_cast<int>(kNonce)) == 1 &&
            EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, key, nonce) == 1 &&
            Aad(c.ctx, head.data(), head.size()) &&
            (!pOptionalEntropy || Aad(c.ctx, pOptionalEntropy->pbData, pOptionalEntropy->cbData)) &&
            (pDataIn->cbData == 0 ||
             EVP_EncryptUpdate(c.ctx, sealed, &len, pDataIn->pbData, static_cast<int>(pDataIn->cbData)) == 1) &&
            EVP_EncryptFinal_ex(c.ctx, sealed + pDataIn->cbData, &len) == 1 &&
            EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTag), sealed + pDataIn->cbData) == 1;
  // Comes before the result is looked at, so the key is wiped on success and failure alike.
  OPENSSL_cleanse(key, sizeof key);
  if (!ok) {
    LocalFree(out);
    return Fail(ERROR_INVALID_DATA);
  }
  // On success the caller owns the block and releases it with LocalFree.
  pDataOut->cbData = static_cast<DWORD>(total);
  pDataOut->pbData = out;
  return TRUE;
}

BOOL CryptUnprotectData(DATA_BLOB* pDataIn, LPWSTR* ppszDataDescr, DATA_BLOB* pOptionalEntropy, PVOID,
                        CRYPTPROTECT_PROMPTSTRUCT* pPromptStruct, DWORD, DATA_BLOB* pDataOut) {
  if (!ValidBlob(pDataIn) || !pDataOut || pPromptStruct || (pOptionalEntropy && !ValidBlob(pOptionalEntropy)))
    return Fail(ERROR_INVALID_PARAMETER);
  pDataOut->cbData = 0;
  pDataOut->pbData = nullptr;
  if (ppszDataDescr) *ppszDataDescr = nullptr;
  const BYTE* in = pDataIn->pbData;
  size_t size = pDataIn->cbData;
  // The smallest valid blob has no description and no data: 12 + 12 + 16 = 40 bytes.
  if (size < kHeader + kNonce + kTag || std::memcmp(in, kMagic, 4) != 0) return Fail(ERROR_INVALID_DATA);
  uint32_t flags = GetU32(in + 4);
  // Held in 64 bits so that a huge stored length cannot wrap the sum in the check below.
  uint64_t descBytes = GetU32(in + 8);
  // Unknown flag bits are refused, as is an odd length, which cannot be UTF-16 text.
  if ((flags & ~CRYPTPROTECT_LOCAL_MACHINE) != 0 || (descBytes & 1) != 0 ||
      kHeader + descBytes + kNonce + kTag > size)
    return Fail(ERROR_INVALID_DATA);
  size_t headSize = kHeader + static_cast<size_t>(descBytes);
  const BYTE* nonce = in + headSize;
  const BYTE* sealed = nonce + kNonce;
  size_t sealedSize = size - headSize - kNonce - kTag;
  BYTE key[kKey];
  DWORD error = 0;
  // The blob's own flag picks the key, not the caller's flags. LoadKey makes a key when there is
  // none, so a blob whose key file is gone gets as far as the tag check and fails there.
  if (!LoadKey((flags & CRYPTPROTECT_LOCAL_MACHINE) != 0, key, &error))
    return Fail(error == ERROR_FILE_NOT_FOUND ? ERROR_INVALID_DATA : error);

  // Empty data still gets one byte, so pbData is not null on success.
  BYTE* out = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, sealedSize ? sealedSize : 1));
  if (!out) {
    OPENSSL_cleanse(key, sizeof key);
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
  CipherCtx c;
  int len = 0;
  BYTE tag[kTag];
  std::memcpy(tag, sealed + sealedSize, kTag);
  // Mirrors the sealing order. The tag is set before the final step because that step compares it;
  // a wrong key, other entropy or a changed header fails there.
  bool ok = c.ctx && EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, key, nonce) == 1 &&
            Aad(c.ctx, in, headSize) &&
            (!pOptionalEntropy || Aad(c.ctx, pOptionalEntropy->pbData, pOptionalEntropy->cbData)) &&
            (sealedSize == 0 || EVP_DecryptUpdate(c.ctx, out, &len, sealed, static_cast<int>(sealedSize)) == 1) &&
            EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTag), tag) == 1 &&
            EVP_DecryptFinal_ex(c.ctx, out + sealedSize, &len) == 1;
  OPENSSL_cleanse(key, sizeof key);
  if (!ok) {
    // The decrypted bytes are already in the buffer before the tag is checked, so on failure they
    // are wiped and not handed out.
    OPENSSL_cleanse(out, sealedSize);
    LocalFree(out);
    return Fail(ERROR_INVALID_DATA);
  }
  if (ppszDataDescr) {
    size_t chars = static_cast<size_t>(descBytes / 2);
    // One unit more than the blob holds, for the terminator it leaves out. The caller frees this
    // block separately from the data.
    auto* desc = static_cast<LPWSTR>(LocalAlloc(LMEM_FIXED, (chars + 1) * sizeof(char16_t)));
    if (!desc) {
      // The data was decrypted correctly, but the call fails as a whole, so it is wiped and both
      // outputs stay null.
      OPENSSL_cleanse(out, sealedSize);
      LocalFree(out);
      return Fail(ERROR_NOT_ENOUGH_MEMORY);
    }
    for (size_t i = 0; i < chars; ++i)
      desc[i] = static_cast<char16_t>(in[kHeader + 2 * i] | (in[kHeader + 2 * i + 1] << 8));
    desc[chars] = 0;
    *ppszDataDescr = desc;
  }
  pDataOut->cbData = static_cast<DWORD>(sealedSize);
  pDataOut->pbData = out;
  return TRUE;
}
