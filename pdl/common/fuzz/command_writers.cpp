// Every command-language writer and base service of CPDLInit over arbitrary
// model-header, pdMain and setup-record bytes, registry switches and
// feature-set lists. No command may hold a control byte (settings texts
// such as an accounting code go out byte for byte otherwise); the
// print-management user-name line must hold exactly its two quotes and end
// with its one line end.
//
// Input: one control byte, then the model header's bytes after its record
// header, the paper code of the one paper size, the media type, pdMain's
// bytes after its block header and the setup record's bytes after its size
// and version (missing bytes read as 0).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fake_print_job.h"
#include "framework/modeldata/pointer_array.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "command_writer_list.h"
#include "pdl/pdl_init.h"
#include "test_plugin_wrapper.h"

namespace {

class Input {
 public:
  Input(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  uint8_t Byte() { return at_ < n_ ? p_[at_++] : 0; }
  void Fill(void* pOut, size_t cb) {
    auto* p = static_cast<uint8_t*>(pOut);
    for (size_t i = 0; i < cb; ++i) p[i] = Byte();
  }

 private:
  const uint8_t* p_;
  size_t n_;
  size_t at_ = 0;
};

class CFuzzPrinterData : public CPrinterData {
 public:
  PRINTER_SETUP setup{};
  bool bOwnDevice = false;
  PRINTER_SETUP* GetPrinterSetup() override { return &setup; }
  bool GetUniversalOwnDevice() override { return bOwnDevice; }
};

class CFuzzJob : public CFakePrintJob {
 public:
  CFuzzPrinterData data;
  std::string output;
  std::map<std::string, DWORD> switches;
  CPointerArray<CApiCommonFeatureSet*>* pSets = nullptr;

  BOOL WritePrinterData(const void* p, DWORD cb) override {
    output.append(static_cast<const char*>(p), cb);
    return TRUE;
  }
  CApiPrinterData* GetPrinterData() override { return &data; }
  CPointerArray<CApiCommonFeatureSet*>* GetFeatureSets() override { return pSets; }
  bool GetRegistryData(HKEY, LPCSTR, LPCSTR pszValue, LPVOID pData, LPDWORD pcb) override {
    const auto it = switches.find(pszValue ? pszValue : "");
    if (it == switches.end() || !pData || !pcb || *pcb < 4) return false;
    std::memcpy(pData, &it->second, 4);
    *pcb = 4;
    return true;
  }
};

void CheckNoControlBytes(const std::string& s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20) std::abort();
}

void CheckUserNameLine(const std::string& s) {
  static const std::string head = "@PJL SET USERNAME=\"";
  if (s.compare(0, head.size(), head) != 0 || s.size() < head.size() + 3) std::abort();
  if (s.compare(s.size() - 3, 3, "\"\r\n") != 0) std::abort();
  const std::string name = s.substr(head.size(), s.size() - head.size() - 3);
  if (name.size() > 511) std::abort();
  for (char c : name)
    if ((static_cast<unsigned char>(c) >= 1 && static_cast<unsigned char>(c) < 0x20) || c == '"' || c == '\0')
      std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const uint8_t control = in.Byte();

  std::vector<BYTE> image;
  auto addRecord = [&](WORD wSection, DWORD cb) {
    const size_t at = image.size();
    image.resize(at + cb, 0);
    const ModelDataRecord header{wSection, 0, cb, MD_SIGNATURE};
    std::memcpy(&image[at], &header, sizeof header);
    return at;
  };
  const size_t header = addRecord(MD_SECTION_HEADER, MD_MODEL_HEADER_SIZE);
  in.Fill(&image[header + sizeof(ModelDataRecord)], MD_MODEL_HEADER_SIZE - sizeof(ModelDataRecord));
  const size_t paper = addRecord(MD_SECTION_MEDIA_SIZE, 64);
  in.Fill(&image[paper + 16], 2);
  image[paper + 24] = 0x34;  // 2100 x 2970
  image[paper + 25] = 0x08;
  image[paper + 26] = 0x9A;
  image[paper + 27] = 0x0B;

  std::vector<BYTE> devmode(kDevModeWSize, 0);
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
  pDevMode->dmSize = kDevModeWPublicSize;
  pDevMode->dmDriverExtra = kPrivateAreaSize;
  pDevMode->dmPaperSize = 9;
  pDevMode->dmOrientation = 1;
  in.Fill(&pDevMode->dmMediaType, sizeof pDevMode->dmMediaType);
  const PrivateBlockHeader main{kPrivateBlockSignature, kBlockIdMain, 0, kPrivateBlockVersion, 0, kMainBlockSize};
  std::memcpy(devmode.data() + kDevModeWPublicSize, &main, sizeof main);

  CFuzzJob job;
  if (!job.data.SetModelDataForTest(image.data(), static_cast<DWORD>(image.size()))) return 0;
  if (!job.data.SetCurrentDevModeWForTest(devmode.data(), devmode.size())) return 0;
  if (PrivateBlockHeader* pMain = job.data.GetMainPrivateData()) {
    in.Fill(reinterpret_cast<BYTE*>(pMain) + sizeof(PrivateBlockHeader), sizeof(PDMAIN) - sizeof(PrivateBlockHeader));
  }
  in.Fill(reinterpret_cast<BYTE*>(&job.data.setup) + 8, sizeof(PRINTER_SETUP) - 8);
  job.data.setup.dwSize = kPrinterSetupSize;
  job.data.setup.dwVersion = kPrinterSetupVersion;
  job.data.SetUniversalDriverFlag(control & 1);
  job.data.bOwnDevice = (control & 2) != 0;
  if (control & 4) job.switches["IsQuillcode"] = (control & 8) ? 1 : 0;
  if (control & 16) job.switches["IsUnicodeModel"] = (control & 32) ? 1 : 0;

  CPDLInit base;
  base.m_pPrintJob = &job;
  for (CommandWriter w : kCommandWriters) {
    (base.*w)(&job);
    CheckNoControlBytes(job.output);
    job.output.clear();
  }
  base.SendPJL_PrintManagementUserName(&job);
  CheckUserNameLine(job.output);
  job.output.clear();

  CPointerArray<CApiCommonFeatureSet*> sets;
  CTestPlugInWrapper wrapper(kFeatureSetKindPlugInWrapper, nullptr);
  // Only plug-in wrappers are asked for job control.
  CTestPlugInWrapper watermark(kFeatureSetKindWatermark, [](DWORD, DWORD, DWORD, LPVOID) { std::abort(); });
  const uint8_t setCount = control >> 6;
  for (uint8_t i = 0; i < setCount; ++i) *sets.Add(0) = (i & 1) ? &watermark : &wrapper;
  job.pSets = &sets;
  base.SendPlugInPJL(&job, 1, -1);
  if (!job.output.empty()) std::abort();

  base.SetDeviceGenerationFlags(&job);
  base.IsOlderDeviceGeneration(&job);
  base.IsNewestDeviceGeneration(&job);
  base.IsUnicodeModel(&job);
  if (base.GetPatternScale() < 1) std::abort();
  return 0;
}
