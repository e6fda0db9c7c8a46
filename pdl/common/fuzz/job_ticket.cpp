// The PJL job header (full and selective) and the command-language job
// block (long and short) over arbitrary settings: model header, request
// record, output-bin record, pdMain, the setup record and the per-user and
// printer values the line writers read (login, box and print-management
// passwords, accounting codes, access codes).
// Input: a control byte (PDL id, platform, command-language switch), then
// the model header, the request record, the output-bin record, pdMain, the
// setup record, and the values, each a length byte and its bytes.
//
// Checked: the stream splitter accepts the whole output, so every line ends
// as a line must and every quoted value closes on its own line.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "job_fuzz_support.h"
#include "pdl/pdl_init.h"
#include "pjl_stream_splitter.h"

namespace {

constexpr const char* kUserValues[] = {
    "ZvUserLoginIDClient", "ZvUserLoginPassClient", "ZvBoxNumber",        "ZvBoxPassword",
    "CustomBoxNum",        "CustomBoxPass",         "ZvQNPMUserID",       "ZvQNPMPassword",
    "ZvJobAccountClient",  "ZvUseJobAccountClient", "ZvJobEmailClient",   "ZvJobStorageAccessCode",
    "ZvPrivatePrintAccessCode", "JobJStorageId",    "JobPPId",            "ZvUseUserLoginClient",
};
constexpr const char* kPrinterValues[] = {"ZvUserLoginIDClient", "ZvUserLoginPassClient", "ZvJobAccountClient",
                                          "CustomBoxNumber", "CustomBoxPassword", "ZvQpvSiteServerHost"};

// A model image: the header, the first request record and one output bin,
// their bytes after the record headers from the input.
std::vector<BYTE> Image(const std::string& header, const std::string& request, const std::string& bin) {
  std::vector<BYTE> image;
  auto add = [&image](WORD wSection, DWORD cb, const std::string& bytes) {
    const size_t at = image.size();
    image.resize(at + cb, 0);
    const ModelDataRecord rec{wSection, 0, cb, MD_SIGNATURE};
    std::memcpy(&image[at], &rec, sizeof rec);
    std::memcpy(&image[at + sizeof rec], bytes.data(), std::min<size_t>(bytes.size(), cb - sizeof rec));
  };
  add(MD_SECTION_HEADER, MD_MODEL_HEADER_SIZE, header);
  add(MD_SECTION_COMMAND_ORDER, static_cast<DWORD>(sizeof(ModelDataRecord) + 2 + request.size()), request);
  add(MD_SECTION_OUTPUT_BIN, MD_OUTPUT_BIN_SIZE, bin);
  return image;
}


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  jobfuzz::Input in(data, size);
  const uint8_t control = in.Byte();
  jobfuzz::FuzzJob job;
  job.pd.nPlatform = (control & 0x10) ? 3 : 2;
  if (control & 0x20) job.registry["SOFTWARE\\Morvade Quel\\Shared Files|IsQuillcode"] = std::string(4, '\0');

  const std::string header = in.Take(in.Byte() * 2);
  const std::string request = in.Take(in.Byte());
  const std::string bin = in.Take(MD_OUTPUT_BIN_SIZE - sizeof(ModelDataRecord));
  const std::vector<BYTE> image = Image(header, request, bin);
  job.pd.SetModelDataForTest(image.data(), static_cast<DWORD>(image.size()));
  job.pd.UseMain(in.Take(in.Dword() % 4700));
  const std::string setup = in.Take(in.Dword() % (sizeof(PRINTER_SETUP) + 1));
  std::memcpy(&job.pd.setup, setup.data(), setup.size());
  // Per-user values both where the printer data and where the registry
  // readers look; none when the length byte is 0.
  for (const char* name : kUserValues) {
    const uint8_t cb = in.Byte();
    const std::u16string wide(name, name + std::strlen(name));
    if (cb) {
      job.pd.user[name] = in.Take(cb - 1);
      jobfuzz::PutUserValue(wide.c_str(), &job.pd.user[name]);
    } else {
      jobfuzz::PutUserValue(wide.c_str(), nullptr);
    }
  }
  for (const char* name : kPrinterValues) {
    const uint8_t cb = in.Byte();
    if (cb) job.pd.printer[name] = in.Take(cb - 1);
  }
  const std::string doc = in.Rest();
  job.document.assign(reinterpret_cast<const char16_t*>(doc.data()), doc.size() / 2);

  CPDLInit base;
  base.m_dwPdlId = control & 3;
  base.SendPJLJobHeader(&job);
  base.SendQuillcodeJobHeader(&job);
  base.SendPJLJobHeader(&job);  // the manual-duplex toggle's second pass
  base.SendPJLJobHeaderSelective(&job);
  base.SendQuillcodeJobTrailer(&job);
  const pjlsplit::Result split = pjlsplit::Split(job.output);
  if (!split.ok()) {
    // Say what the splitter refused, and the stream around it, before the
    // crash report.
    std::fprintf(stderr, "job ticket refused: %s\n", split.error.c_str());
    const size_t at = std::strtoul(split.error.c_str() + 7, nullptr, 10);
    const size_t from = at > 120 ? at - 120 : 0;
    for (size_t i = from; i < job.output.size() && i < at + 120; ++i) {
      const unsigned char c = static_cast<unsigned char>(job.output[i]);
      if (c >= 0x20 && c < 0x7F) std::fputc(c, stderr); else std::fprintf(stderr, "\\x%02X", c);
    }
    std::fputc('\n', stderr);
    std::abort();
  }
  return 0;
}
