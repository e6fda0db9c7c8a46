// The status parser on a USTATUS DEVICE reply, with no monitor key saved (no
// registry writes per reply): the target is at most 1 us a reply.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "monitor.h"

static void BM_ParsePjlReplyDevice(benchmark::State& state) {
  IniPort port{};
  port.dwSignature = kIniPortSignature;
  port.portName = u"IP_127.0.0.1";
  port.pszPortName = port.portName.data();
  const std::string reply = "@PJL USTATUS DEVICE\r\nCODE=10001\r\nDISPLAY=\"READY\"\r\nONLINE=TRUE\r\n\f";
  char buffer[1024];
  for (auto _ : state) {
    std::memcpy(buffer, reply.c_str(), reply.size() + 1);
    DWORD consumed = 0;
    DWORD r = ParsePjlReply(&port, buffer, &consumed);
    benchmark::DoNotOptimize(r);
    benchmark::DoNotOptimize(consumed);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParsePjlReplyDevice);

BENCHMARK_MAIN();
