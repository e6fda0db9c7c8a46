// The job ticket of a PCL-family job: the full PJL header and the long
// command-language block for a fully featured settings set (colour device
// with colour adjustment, status notification, job storage with a private
// key, user login, job information, identification token) take at most
// 0.5 ms together, warm (they are written once per job), with one scripted
// network adapter. The same with the host's interfaces shows what reading
// the system's address table adds.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "job_fuzz_support.h"
#include "pdl/pdl_init.h"
#include "platform/iphlpapi.h"

namespace {

template <typename T>
void Put(std::string& bytes, size_t at, T v) {
  if (bytes.size() < at + sizeof v) bytes.resize(at + sizeof v, '\0');
  std::memcpy(&bytes[at], &v, sizeof v);
}

// Model header and pdMain bytes count from the record's and the block's
// start; the fuzz job's printer data takes them behind their headers.
void FullyFeatured(jobfuzz::FuzzJob& job) {
  std::string header;
  const size_t h = sizeof(ModelDataRecord);
  Put<DWORD>(header, 190 - h, 1u | (1u << 12) | (1u << 13) | (1u << 26));
  Put<DWORD>(header, 194 - h, (4u << 26) | (3u << 5) | (1u << 20));
  Put<DWORD>(header, 198 - h, (1u << 25) | (1u << 26));
  Put<DWORD>(header, 206 - h, 3u | (1u << 4) | (1u << 17) | (1u << 18) | (1u << 28));
  Put<DWORD>(header, 210 - h, (1u << 12) | (1u << 17) | (1u << 22) | (1u << 24) | (1u << 29) | (1u << 30));
  Put<DWORD>(header, 214 - h, (1u << 12) | (1u << 17) | (1u << 18) | (1u << 20) | (1u << 23) | (1u << 24));
  Put<DWORD>(header, 218 - h, 1u | 4u);
  Put<WORD>(header, 296 - h, 1);
  Put<WORD>(header, 308 - h, 2);
  job.pd.UseHeader(header);

  std::string main;
  const size_t m = sizeof(PrivateBlockHeader);
  Put<DWORD>(main, 16 - m, (1u << 7) | (1u << 10) | (1u << 24) | (1u << 30) | (2u << 20));
  Put<WORD>(main, 64 - m, 1);
  Put<DWORD>(main, 240 - m, (1u << 20) | (1u << 21) | 3u);
  Put<WORD>(main, 408 - m, 1);
  Put<WORD>(main, 436 - m, 3);
  Put<DWORD>(main, 552 - m, 3);
  Put<DWORD>(main, 612 - m, 1);
  Put<DWORD>(main, 680 - m, 1);
  Put<DWORD>(main, 820 - m, 1);
  std::memcpy(&main[688 - m], "192168001010", 12);
  Put<BYTE>(main, 938 - m, 1);
  job.pd.UseMain(main);
  job.pd.GetDevModeW()->dmCopies = 3;
  job.pd.GetDevModeW()->dmPrintQuality = 600;

  auto* s = reinterpret_cast<BYTE*>(&job.pd.setup);
  job.pd.setup.dwSize = kPrinterSetupSize;
  job.pd.setup.dwVersion = kPrinterSetupVersion;
  std::memcpy(s + 8, "\x06\x10\x00\x00", 4);
  const DWORD dwDriverOptions = (1u << 2) | (1u << 3) | (1u << 6) | (1u << 21);
  std::memcpy(s + 16, &dwDriverOptions, 4);
  std::memcpy(s + 22, "ACCT42", 7);
  std::memcpy(s + 1023, "bob", 4);
  std::memcpy(s + 1040, "secret", 7);
  s[1020] = 1;
  job.document = u"Quarterly report.docx";
}

void RunTicket(benchmark::State& state) {
  jobfuzz::FuzzJob job;
  FullyFeatured(job);
  CPDLInit init;
  init.m_dwPdlId = CPDLInit::kPdlIdPcl5e;
  for (auto _ : state) {
    job.output.clear();
    init.SendPJLJobHeader(&job);
    init.SendQuillcodeJobHeader(&job);
    benchmark::DoNotOptimize(job.output.data());
  }
  state.counters["bytes"] = static_cast<double>(job.output.size());
}

void BM_FullHeaderAndLongBlock(benchmark::State& state) {
  zv::netif::Adapter eth;
  eth.name = "eth0";
  eth.description = "Bench adapter";
  eth.mac = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
  eth.ipv4 = {{{192, 168, 1, 10}, {255, 255, 255, 0}}};
  const zv::netif::ScopedAdapters adapters({eth});
  RunTicket(state);
}
BENCHMARK(BM_FullHeaderAndLongBlock)->Unit(benchmark::kMicrosecond);

void BM_FullHeaderAndLongBlockHostInterfaces(benchmark::State& state) { RunTicket(state); }
BENCHMARK(BM_FullHeaderAndLongBlockHostInterfaces)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
