#include "platform/wintrust.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <cstring>
#include <vector>

#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/settings.h"

namespace {

constexpr char kTrailer[8] = {'Z', 'V', 'S', 'I', 'G', '0', '0', '1'};
constexpr size_t kMaxSignedFile = 512u * 1024 * 1024;
constexpr size_t kMaxSignature = 64u * 1024;

bool ReadFileBytes(LPCWSTR path, std::vector<BYTE>* out) {
  HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  out->clear();
  BYTE chunk[65536];
  bool ok = true;
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(h, chunk, sizeof chunk, &n, nullptr)) {
      ok = false;
      break;
    }
    if (n == 0) break;
    if (out->size() + n > kMaxSignedFile) {
      ok = false;
      break;
    }
    out->insert(out->end(), chunk, chunk + n);
  }
  CloseHandle(h);
  return ok;
}

// The certificates the setting lists.
STACK_OF(X509) * TrustedCertificates() {
  STACK_OF(X509)* certs = sk_X509_new_null();
  if (!certs) return nullptr;
  const std::string list = zv::settings::Get("TrustedPublishers").value_or("");
  size_t at = 0;
  while (at <= list.size()) {
    size_t end = list.find(';', at);
    if (end == std::string::npos) end = list.size();
    const std::string file = list.substr(at, end - at);
    at = end + 1;
    if (file.empty()) continue;
    BIO* bio = BIO_new_file(file.c_str(), "r");
    if (!bio) continue;
    while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) sk_X509_push(certs, cert);
    ERR_clear_error();
    BIO_free(bio);
  }
  return certs;
}

}  // namespace

LONG WinVerifyTrust(HWND, GUID* pgActionID, LPVOID pWVTData) {
  if (!pgActionID || std::memcmp(pgActionID, &WINTRUST_ACTION_GENERIC_VERIFY_V2, sizeof(GUID)) != 0)
    return TRUST_E_PROVIDER_UNKNOWN;
  auto* data = static_cast<WINTRUST_DATA*>(pWVTData);
  if (!data || data->dwUnionChoice != WTD_CHOICE_FILE || !data->pFile || !data->pFile->pcwszFilePath)
    return TRUST_E_SUBJECT_FORM_UNKNOWN;
  if (data->dwStateAction == WTD_STATEACTION_CLOSE) return 0;
  std::vector<BYTE> bytes;
  if (!ReadFileBytes(data->pFile->pcwszFilePath, &bytes) || bytes.size() < 12) return TRUST_E_NOSIGNATURE;
  if (std::memcmp(bytes.data() + bytes.size() - 8, kTrailer, 8) != 0) return TRUST_E_NOSIGNATURE;
  const BYTE* len = bytes.data() + bytes.size() - 12;
  const size_t cbSig = len[0] | (len[1] << 8) | (len[2] << 16) | (static_cast<size_t>(len[3]) << 24);
  if (cbSig == 0 || cbSig > kMaxSignature || cbSig > bytes.size() - 12) return TRUST_E_NOSIGNATURE;
  const size_t cbContent = bytes.size() - 12 - cbSig;
  const BYTE* sig = bytes.data() + cbContent;
  PKCS7* p7 = d2i_PKCS7(nullptr, &sig, static_cast<long>(cbSig));
  if (!p7) {
    ERR_clear_error();
    return TRUST_E_NOSIGNATURE;
  }
  LONG result = TRUST_E_BAD_DIGEST;
  STACK_OF(X509)* trusted = TrustedCertificates();
  BIO* content = BIO_new_mem_buf(bytes.data(), static_cast<int>(cbContent));
  if (trusted && content) {
    // The signature first, with the certificates it carries; then whether
    // its signer is one of the trusted ones.
    if (PKCS7_verify(p7, nullptr, nullptr, content, nullptr, PKCS7_BINARY | PKCS7_NOVERIFY) != 1) {
      result = TRUST_E_BAD_DIGEST;
    } else {
      result = CERT_E_UNTRUSTEDROOT;
      STACK_OF(X509)* signers = PKCS7_get0_signers(p7, nullptr, 0);
      for (int i = 0; signers && i < sk_X509_num(signers) && result != 0; ++i)
        for (int k = 0; k < sk_X509_num(trusted); ++k)
          if (X509_cmp(sk_X509_value(signers, i), sk_X509_value(trusted, k)) == 0) result = 0;
      sk_X509_free(signers);
    }
  }
  ERR_clear_error();
  BIO_free(content);
  if (trusted) sk_X509_pop_free(trusted, X509_free);
  PKCS7_free(p7);
  return result;
}

namespace zv::trust {

bool SignFile(const std::u16string& path, const std::string& certPemFile, const std::string& keyPemFile) {
  std::vector<BYTE> bytes;
  if (!ReadFileBytes(path.c_str(), &bytes)) return false;
  BIO* cb = BIO_new_file(certPemFile.c_str(), "r");
  BIO* kb = BIO_new_file(keyPemFile.c_str(), "r");
  X509* cert = cb ? PEM_read_bio_X509(cb, nullptr, nullptr, nullptr) : nullptr;
  EVP_PKEY* key = kb ? PEM_read_bio_PrivateKey(kb, nullptr, nullptr, nullptr) : nullptr;
  BIO_free(cb);
  BIO_free(kb);
  BIO* content = BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size()));
  PKCS7* p7 = cert && key && content ? PKCS7_sign(cert, key, nullptr, content, PKCS7_DETACHED | PKCS7_BINARY) : nullptr;
  unsigned char* der = nullptr;
  const int cbDer = p7 ? i2d_PKCS7(p7, &der) : -1;
  bool ok = cbDer > 0;
  if (ok) {
    std::vector<BYTE> tail(der, der + cbDer);
    for (int k = 0; k < 4; ++k) tail.push_back(static_cast<BYTE>((static_cast<unsigned>(cbDer) >> (8 * k)) & 0xFF));
    tail.insert(tail.end(), kTrailer, kTrailer + 8);
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ok = h != INVALID_HANDLE_VALUE;
    if (ok) {
      LARGE_INTEGER zero{};
      DWORD written = 0;
      ok = SetFilePointerEx(h, zero, nullptr, FILE_END) &&
           WriteFile(h, tail.data(), static_cast<DWORD>(tail.size()), &written, nullptr) && written == tail.size();
      ok = CloseHandle(h) && ok;
    }
  }
  OPENSSL_free(der);
  PKCS7_free(p7);
  BIO_free(content);
  X509_free(cert);
  EVP_PKEY_free(key);
  ERR_clear_error();
  return ok;
}

}  // namespace zv::trust
