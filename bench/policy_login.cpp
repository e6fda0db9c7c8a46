// A print-policy login through the policy module (VQPC84RE.DLL) against
// zvpolicyd on loopback, beside libcurl's own time for the same request
// (the same body and headers, a new connection each time) in the same run:
// the target is at most twice libcurl's time.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <memory>
#include <string>

#include "framework/policy_mgr_api.h"
#include "platform/loader.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "policy_server/policy_server_process.h"
#include "policy_soap/driver_access.h"

namespace {

// Times the same login by two routes against one shared server process: through the class object
// exported by the policy module, and as a hand-built SOAP request sent with libcurl. Whichever
// benchmark runs first starts the server, and its certificate file is what both routes use to
// verify the TLS connection. The account in the server's start text must match the credentials in
// both benchmarks, or the logins are refused.
constexpr char16_t kRegPath[] = u"HKEY_CURRENT_USER\\SOFTWARE\\Morvade Quel\\Bench Printer\\PolicyManager";

struct Server {
  Server()
      : process(ZV_ZVPOLICYD_PATH, "/tmp", "alice s3cret 2=1 8=4 31=1 32=24\n"),
        cert("TlsCaFile", process.CertFile()) {}
  // Must be declared before the setting: members are initialised in this order, and the setting's
  // value comes from the process.
  policy_server::PolicyServerProcess process;
  zv::settings::ScopedSetting cert;
};

Server& TheServer() {
  static Server server;
  return server;
}

// Write callback for libcurl, which treats a return value other than the byte count it offered as
// an error and aborts the transfer. Only the length of the reply is kept, as that many spaces.
size_t Discard(char*, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(size * count, ' ');
  return size * count;
}

void BM_PolicyLoginThroughTheModule(benchmark::State& state) {
  Server& server = TheServer();
  if (!server.process.Running()) {
    state.SkipWithError("zvpolicyd did not start");
    return;
  }
  HMODULE h = LoadLibraryW(zv::Utf8ToUtf16(ZV_POLICY_MODULE_PATH).c_str());
  auto pfn = h ? reinterpret_cast<PFN_POLICY_GET_CLASS>(GetProcAddress(h, kPolicyGetClassExport)) : nullptr;
  if (!pfn) {
    state.SkipWithError("the policy module cannot be loaded");
    return;
  }
  const std::u16string port = zv::Utf8ToUtf16(std::to_string(server.process.Port()));
  for (auto _ : state) {
    // The object is destroyed at the end of the iteration, so none is left when the module that
    // holds its code is freed after the loop.
    std::unique_ptr<CApiPolicyMgr> policy(pfn(u"VQPC84RE.DLL"));
    policy->SetValue(kPolicySetRegistryPath, kRegPath);
    const BYTE ok = policy->Login(nullptr, u"127.0.0.1", port.c_str(), u"alice", u"s3cret", kRegPath, 0, u"", 0);
    if (!ok) state.SkipWithError("the login was refused");
    policy->Close();
  }
  FreeLibrary(h);
}
BENCHMARK(BM_PolicyLoginThroughTheModule)->Unit(benchmark::kMillisecond);

void BM_PolicyLoginWithLibcurl(benchmark::State& state) {
  Server& server = TheServer();
  if (!server.process.Running()) {
    state.SkipWithError("zvpolicyd did not start");
    return;
  }
  // Done here so that the first curl_easy_init does not have to do it inside the timed loop.
  curl_global_init(CURL_GLOBAL_DEFAULT);
  const std::string url =
      "https://127.0.0.1:" + std::to_string(server.process.Port()) + policy_soap::kUserNamePath;
  const std::string body = policy_soap::BuildRequest({{policy_soap::kUserName, "alice"},
                                                      {policy_soap::kPassword, "s3cret"},
                                                      {policy_soap::kIsWindowsAuth, "false"},
                                                      {policy_soap::kRequestSiteServer, "false"},
                                                      {policy_soap::kClientIp, ""}});
  const std::string auth = "Authorization: Basic " + policy_soap::Base64("alice:s3cret");
  for (auto _ : state) {
    // A handle keeps its connections for reuse, so a new one is made each time to pay for the TCP
    // and TLS handshakes again.
    CURL* curl = curl_easy_init();
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, (std::string("SOAPAction: ") + policy_soap::kSoapAction).c_str());
    headers = curl_slist_append(headers, "Content-Type: text/xml; charset=utf-8");
    // An empty value removes the header, so libcurl never waits for a "100 Continue" before
    // sending the body.
    headers = curl_slist_append(headers, "Expect:");
    headers = curl_slist_append(headers, auth.c_str());
    std::string reply;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // libcurl keeps this pointer without copying the data, so the body must outlive the transfer.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(curl, CURLOPT_CAINFO, server.process.CertFile().c_str());
    // Keeps a proxy set in the environment from taking the loopback request.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "127.0.0.1");
    long status = 0;
    if (curl_easy_perform(curl) != CURLE_OK) state.SkipWithError("the request failed");
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) state.SkipWithError("the server did not answer 200");
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
  }
}
BENCHMARK(BM_PolicyLoginWithLibcurl)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
