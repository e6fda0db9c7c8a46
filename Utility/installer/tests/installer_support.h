// Test support of the installer: the file service stand-in zvxnfiled as a
// child, a signing key of the tests' own, host files with times.
#pragma once

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "http_collector/child_server.h"

namespace installer_test {

inline std::string ReadHost(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool WriteHost(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out.flush());
}

// Sets a host file's access and modification times (seconds since 1970).
inline bool SetHostTimes(const std::filesystem::path& p, time_t seconds) {
  timespec times[2] = {{seconds, 0}, {seconds, 0}};
  return utimensat(AT_FDCWD, p.c_str(), times, 0) == 0;
}

// Windows file time of a time in seconds since 1970.
inline int64_t FileTimeOf(time_t seconds) {
  return static_cast<int64_t>(116444736000000000LL + static_cast<int64_t>(seconds) * 10000000LL);
}

// zvxnfiled on 127.0.0.1:9444, stopped by its pid.
class FileServer {
 public:
  FileServer(const std::string& root, const std::string& fail = "") : log_(root + ".log") {
    std::vector<std::string> args = {ZV_ZVXNFILED_PATH, "--root", root};
    if (!fail.empty()) {
      args.push_back("--fail");
      args.push_back(fail);
    }
    std::string line;
    if (http_collector::SpawnServer(args, log_, &pid_, &out_, &line)) running_ = line == "listening 127.0.0.1:9444";
  }
  ~FileServer() { Stop(); }
  FileServer(const FileServer&) = delete;
  FileServer& operator=(const FileServer&) = delete;
  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
      pid_ = -1;
    }
    if (out_ >= 0) close(out_);
    out_ = -1;
  }
  bool Running() const { return running_; }
  std::string Log() const { return ReadHost(log_); }
  // How many answers ended with `result`.
  size_t Count(const std::string& result) const {
    const std::string log = Log();
    size_t n = 0;
    for (size_t at = 0; (at = log.find("result=" + result + "\n", at)) != std::string::npos; ++at) ++n;
    return n;
  }

 private:
  std::string log_;
  pid_t pid_ = -1;
  int out_ = -1;
  bool running_ = false;
};

// A self-signed signing certificate and its key as PEM files in `folder`.
struct SigningKey {
  std::string cert, key;
  bool ok = false;
  SigningKey(const std::string& folder, const char* name) : cert(folder + "/" + name + ".crt"), key(folder + "/" + name + ".key") {
    EVP_PKEY* pkey = EVP_EC_gen("P-256");
    X509* x = X509_new();
    if (!pkey || !x) return;
    ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
    X509_gmtime_adj(X509_getm_notBefore(x), 0);
    X509_gmtime_adj(X509_getm_notAfter(x), 3600);
    X509_set_pubkey(x, pkey);
    X509_NAME* n = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(n, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(name), -1, -1, 0);
    X509_set_issuer_name(x, n);
    ok = X509_sign(x, pkey, EVP_sha256()) > 0;
    FILE* fc = std::fopen(cert.c_str(), "w");
    FILE* fk = std::fopen(key.c_str(), "w");
    ok = ok && fc && fk && PEM_write_X509(fc, x) && PEM_write_PrivateKey(fk, pkey, nullptr, nullptr, 0, nullptr, nullptr);
    if (fc) std::fclose(fc);
    if (fk) std::fclose(fk);
    X509_free(x);
    EVP_PKEY_free(pkey);
  }
};

}  // namespace installer_test
