// The loopback HTTPS servers' shared steps (zvcollect, zvpolicyd): a
// self-signed certificate, the listening socket, one TLS connection at a
// time and the request read from it.
#pragma once

#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <signal.h>

#include <string>
#include <vector>

#include "http_collector/request_reader.h"

namespace http_collector {

// A self-signed certificate for 127.0.0.1 with a fresh P-256 key, valid for
// a day; `authority` names its issuer (and subject organisation). `hostNames`
// are further names it is valid for (letters, digits, '-' and '.' only;
// false for any other). The caller frees *pKey and *pCert.
bool MakeCertificate(const char* authority, EVP_PKEY** pKey, X509** pCert,
                     const std::vector<std::string>& hostNames = {});

// Writes the certificate (PEM) to `path`.
bool WritePem(const std::string& path, X509* cert);

// A server context that shows the certificate and key and speaks TLS 1.2
// or later; null when it cannot be set up. The caller frees it.
SSL_CTX* MakeServerContext(X509* cert, EVP_PKEY* key);

// Sends all of `text`; false when the connection fails first.
bool SendAll(SSL* ssl, const std::string& text);

// A socket listening on 127.0.0.1:port (0: a free port) and the port it got;
// -1 on failure, with errno set.
int ListenLoopback(int port, int* boundPort);

struct TlsClient {
  SSL* ssl = nullptr;
  int fd = -1;
};

enum class AcceptResult { kClient, kRetry, kFailed };

// Takes the next connection and its TLS handshake. kRetry when accept was
// interrupted or the handshake failed (the connection is closed), kFailed
// when accepting fails otherwise.
AcceptResult AcceptTls(SSL_CTX* ctx, int listenFd, TlsClient* out);

// Reads from the connection until `data` holds a whole request (or a bad
// one), the connection ends, or *stop is set.
ReadResult ReadTlsRequest(SSL* ssl, std::string* data, HttpRequest* req, const volatile sig_atomic_t* stop = nullptr);

// Frees the connection, after a TLS shutdown when `shutdown` is set.
void CloseTls(const TlsClient& client, bool shutdown);

}  // namespace http_collector
