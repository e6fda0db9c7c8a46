// Arbitrary pdMain, model-header and setup bytes, document name and stored
// values through the job-name builder and the PJL job-information writers.
// The name must stay within 257 bytes without a byte 1-31 or a double
// quote, and every quoted text a writer sends must be one clean PJL string.
#include <cstdlib>
#include <cstring>
#include <string>

#include "job_fuzz_support.h"
#include "pdl/pdl_init.h"
#include "platform/settings.h"

namespace {

void CheckName(const char* name) {
  const size_t n = strnlen(name, CPDLInit::kJobNameOutSize);
  if (n >= CPDLInit::kJobNameOutSize) std::abort();
  for (size_t i = 0; i < n; ++i) {
    const unsigned char b = static_cast<unsigned char>(name[i]);
    if (b < 0x20 || b == '"') std::abort();
  }
}

// Every line: no control byte but its CR LF, and a quoted text holds no
// quote of its own.
void CheckLines(const std::string& out) {
  size_t start = 0;
  while (start < out.size()) {
    const size_t end = out.find("\r\n", start);
    if (end == std::string::npos) std::abort();
    const std::string line = out.substr(start, end - start);
    for (char c : line)
      if (static_cast<unsigned char>(c) < 0x20) std::abort();
    const size_t first = line.find('"');
    if (first != std::string::npos && line.find('"', first + 1) != line.size() - 1) std::abort();
    if (first != std::string::npos && line[line.size() - 2] == '\\' &&
        line.find_last_not_of('\\', line.size() - 2) % 2 != (line.size() - 2) % 2)
      std::abort();  // an odd run of backslashes escapes the closing quote
    start = end + 2;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  jobfuzz::Input in(data, size);
  static const char* const kCodePages[] = {"1252", "932", "936", "1250"};
  const uint8_t choice = in.Byte();
  zv::settings::Set("AnsiCodePage", kCodePages[choice & 3]);
  if (choice & 4) zv::settings::Set("DomainName", "corp.example.test");
  else zv::settings::Set("DomainName", "");

  jobfuzz::FuzzJob job;
  job.pd.UseHeader(in.Take(in.Byte() * 2));
  job.pd.UseMain(in.Take(in.Dword() % 4700));
  const std::string setup = in.Take(in.Dword() % (sizeof(PRINTER_SETUP) + 1));
  std::memcpy(&job.pd.setup, setup.data(), setup.size());
  const uint8_t cbAddress = in.Byte();
  const std::string address = in.Take(cbAddress == 255 ? 300 : cbAddress);
  jobfuzz::PutUserValue(u"ZvJobEmailClient", (choice & 16) ? &address : nullptr);
  job.pd.user["JtJobNumber"] = in.Take(4);
  const std::string doc = in.Rest();
  job.document.assign(reinterpret_cast<const char16_t*>(doc.data()), doc.size() / 2);

  CPDLInit base;
  char name[CPDLInit::kJobNameOutSize + 8];
  std::memset(name, 0x7F, sizeof name);
  base.ModifyJobName(name, &job);
  CheckName(name);
  base.SendPJL_SETJOBNAME(&job);
  base.SendPJL_SETUSERNAME(&job);
  base.SendPJL_DOMAINNAME(&job);
  base.SendPJL_KJOBFINISHNOTICE(&job);
  base.SendPJL_KJOBSUSPENDMODE(&job);
  CheckLines(job.output);

  char text[512] = {};
  std::memcpy(text, doc.data(), std::min<size_t>(doc.size(), sizeof text - 1));
  char out[CPDLInit::kPjlUtf8OutSize];
  base.ConvertPJLStringToUTF8(text, out, &job, choice & 8, static_cast<int>(sizeof text));
  if (strnlen(out, sizeof out) >= sizeof out || strnlen(text, sizeof text) >= sizeof text) std::abort();
  return 0;
}
