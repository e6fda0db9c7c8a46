// Get of a loaded key against a plain std::map lookup of the same key in the
// same run: the client's lookup should stay within twice the map's cost.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "platform/loader.h"
#include "platform/settings.h"
#include "policy_server/policy_server_process.h"
#include "rqclient/rqclient.h"

namespace {

// The member order matters: `ca` takes the certificate file from `server`, so the server must be
// built first, and both must be in place before the constructor body asks for a client.
struct Loaded {
  Loaded()
      : server(ZV_ZVPOLICYD_PATH, "/tmp", "alice s3cret 1=a 2=b 3=c 20=abcdef 21=x 22=y 23=z 24=w 25=v\n"),
        ca("TlsCaFile", server.CertFile()) {
    port = std::to_string(server.Port());
    HMODULE m = LoadLibraryA(ZV_RQCLIENT_PATH);
    auto get = m ? reinterpret_cast<PFN_RQCLIENT_GetInstance>(GetProcAddress(m, "RQCLIENT_GetInstance")) : nullptr;
    RqClientParams p{"127.0.0.1", port.c_str(), u"alice", u"s3cret", 0, nullptr, 0, 0, ""};
    if (get && get(&p, 0, &client) != VQRQC_RESULT_OK) client = nullptr;
    // Eleven keys, among them the nine policies given to the server, so that the map's search
    // depth is realistic. "Policy.20" has the value "abcdef" on both sides.
    for (const char* k : {"DriverAccess.ErrorCode", "DriverAccess.Credential", "Policy.1", "Policy.2", "Policy.3",
                          "Policy.20", "Policy.21", "Policy.22", "Policy.23", "Policy.24", "Policy.25"})
      plain[k] = "abcdef";
  }
  policy_server::PolicyServerProcess server;
  zv::settings::ScopedSetting ca;
  std::string port;
  CRqClient* client = nullptr;
  std::map<std::string, std::string> plain;
};

// Built on first use and then shared, so the server start and the first fetch stay outside the
// timed loops.
Loaded& TheLoaded() {
  static Loaded loaded;
  return loaded;
}

void BM_RqClientGet(benchmark::State& state) {
  Loaded& l = TheLoaded();
  if (!l.client) {
    state.SkipWithError("no client (zvpolicyd did not answer)");
    return;
  }
  char value[32];
  for (auto _ : state) {
    // Get writes the length back, so the buffer size is set anew for each call.
    int32_t len = sizeof value;
    benchmark::DoNotOptimize(l.client->Get("Policy.20", value, &len));
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_RqClientGet);

void BM_PlainMapLookup(benchmark::State& state) {
  Loaded& l = TheLoaded();
  char value[32];
  for (auto _ : state) {
    const auto it = l.plain.find("Policy.20");
    // Copies the value with its terminator, 7 bytes, so that the map does the same work as Get.
    if (it != l.plain.end()) std::memcpy(value, it->second.c_str(), it->second.size() + 1);
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_PlainMapLookup);

}  // namespace

BENCHMARK_MAIN();
