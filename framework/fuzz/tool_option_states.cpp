// Arbitrary bytes as a model's device options and the outside tool's
// findings, taken on into option states as the silent run takes them.
//
// Layout: a flag byte (bit 0 universal driver, bit 1 the first option
// standard by its header, bits 2 and 3 the header's other standard bits,
// bit 4 PDL id 4), the option count (1 to 20), per option 12 bytes (kind,
// string id low and high, path, conflict mask, requirement mask), the setup
// record's installed-option mask and device-option flags (4 bytes each), the
// count of memory sizes (0 to 7) and the sizes (2 bytes each); the rest is
// the tool's findings as the tool_results target splits them: the summary
// (332 bytes or fewer), a split byte, the input and the output lists.
//
// After the option table of the model, the tool's findings and the memory
// snap: every option has one of the five states, the installed-option mask
// names only options the model has, and the setup memory is one of the
// model's sizes when the model lists any.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/autoconfig.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"

namespace ac = zv::autoconfig;

namespace {

// The printer data of one input: its model image, setup record and current
// settings; nothing is read from or saved to a printer.
class FuzzPrinterData : public CPrinterData {
 public:
  alignas(8) PRINTER_SETUP setup{};
  BYTE bUniversal = 0;
  PRINTER_SETUP* GetPrinterSetup() override { return &setup; }
  WORD GetLanguageId() override { return 1033; }
  bool GetPrinterRegData(LPCSTR, LPVOID, LPDWORD pcb) override {
    if (pcb) *pcb = 0;
    return false;
  }
  bool SavePrinterSetup() override { return true; }
  BYTE GetUniversalDriverFlag() override { return bUniversal; }
  bool IsThisClient() override { return false; }
  DEVMODEW* GetDefaultSettingFromRegW() override { return nullptr; }
};

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : p_(data), n_(size) {}
  bool Take(void* out, size_t cb) {
    if (cb > n_) return false;
    std::memcpy(out, p_, cb);
    p_ += cb;
    n_ -= cb;
    return true;
  }
  const uint8_t* Rest() const { return p_; }
  size_t Left() const { return n_; }

 private:
  const uint8_t* p_;
  size_t n_;
};

size_t AddRecord(std::vector<BYTE>& image, WORD section, WORD index, DWORD length) {
  const size_t at = image.size();
  image.resize(at + length, 0);
  const ModelDataRecord header{section, index, length, MD_SIGNATURE};
  std::memcpy(&image[at], &header, sizeof(header));
  return at;
}

template <typename T>
void Put(std::vector<BYTE>& image, size_t at, T value) {
  std::memcpy(&image[at], &value, sizeof(value));
}

// The current settings: a DEVMODE with pdMain only.
std::vector<BYTE> CurrentDevMode() {
  std::vector<BYTE> current(kDevModeWSize, 0);
  auto* pCurrent = reinterpret_cast<DEVMODEW*>(current.data());
  pCurrent->dmSize = kDevModeWPublicSize;
  pCurrent->dmDriverExtra = kPrivateAreaSize;
  const PrivateBlockHeader main{kPrivateBlockSignature, kBlockIdMain, 0, kPrivateBlockVersion, 0, kMainBlockSize};
  std::memcpy(current.data() + kDevModeWPublicSize, &main, sizeof(main));
  return current;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<BYTE> current = CurrentDevMode();
  Reader in(data, size);
  BYTE flags = 0, count = 0;
  if (!in.Take(&flags, 1) || !in.Take(&count, 1)) return 0;
  const WORD nOptions = static_cast<WORD>(1 + count % CJSACT::kMirrorSize);

  std::vector<BYTE> image;
  const size_t h = AddRecord(image, MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE);
  Put<DWORD>(image, h + 194, (flags & 2u) ? (1u << 16) : 0u);
  Put<DWORD>(image, h + 202, ((flags & 4u) ? (1u << 4) : 0u) | ((flags & 8u) ? (1u << 5) : 0u));
  Put<DWORD>(image, h + 198, 1u << 16);
  Put<DWORD>(image, h + 210, 1u << 20);
  for (WORD i = 0; i < nOptions; ++i) {
    BYTE b[12];
    if (!in.Take(b, sizeof b)) return 0;
    const size_t at = AddRecord(image, MD_SECTION_DEVICE_OPTION, i, MD_DEVICE_OPTION_SIZE);
    Put<WORD>(image, at + 12, static_cast<WORD>(b[0] % 50));
    Put<WORD>(image, at + 14, static_cast<WORD>(b[1] | (b[2] << 8)));
    Put<WORD>(image, at + 16, static_cast<WORD>(b[3] % 4));
    std::memcpy(&image[at + 18], b + 4, 4);
    std::memcpy(&image[at + 22], b + 8, 4);
  }
  DWORD installed = 0, optionFlags = 0;
  BYTE nSizes = 0;
  if (!in.Take(&installed, 4) || !in.Take(&optionFlags, 4) || !in.Take(&nSizes, 1)) return 0;
  nSizes %= 8;
  std::vector<WORD> sizes(nSizes);
  for (WORD& w : sizes)
    if (!in.Take(&w, 2)) return 0;
  const size_t m = AddRecord(image, MD_SECTION_MEMORY, 0, MD_VALUE_LIST_SIZE + 2u * nSizes);
  Put<WORD>(image, m + 12, nSizes);
  for (size_t i = 0; i < sizes.size(); ++i) Put<WORD>(image, m + 14 + 2 * i, sizes[i]);

  // The tool's findings, read as from their values.
  const uint8_t* rest = in.Rest();
  size_t cbRest = in.Left();
  const size_t cbSummary = cbRest < sizeof(ReturnValRecord) ? cbRest : sizeof(ReturnValRecord);
  ac::ToolResults r;
  ac::ReturnValFromBytes(rest, cbSummary, &r.ret);
  rest += cbSummary;
  cbRest -= cbSummary;
  size_t cbIn = 0;
  if (cbRest) {
    cbIn = (static_cast<size_t>(rest[0]) * cbRest) / 256;
    ++rest;
    --cbRest;
    if (cbIn > cbRest) cbIn = cbRest;
  }
  ac::IntraysFromBytes(rest, cbIn, r.ret.wIntrayCount, &r.intrays);
  ac::OuttraysFromBytes(rest + cbIn, cbRest - cbIn, r.ret.wOuttrayCount, &r.outtrays);

  FuzzPrinterData pd;
  pd.bUniversal = flags & 1u;
  pd.setup.dwSize = kPrinterSetupSize;
  pd.setup.dwVersion = kPrinterSetupVersion;
  pd.setup.bPdlId = (flags & 16u) ? 4 : 1;
  pd.setup.dwInstalledOptions = installed;
  pd.setup.dwOptionFlags = optionFlags;
  if (!pd.SetModelDataForTest(image.data(), static_cast<DWORD>(image.size()))) std::abort();
  if (!pd.SetCurrentDevModeWForTest(current.data(), current.size())) std::abort();

  // Init takes the setup record, the model and its option count; the tool
  // is not installed here, so the table is built as Init builds it next.
  CJSACT act(&pd);
  act.Init();
  if (act.OptionCount() != nOptions) std::abort();
  if (!act.BuildOptionTable()) std::abort();
  act.LoadMemoryTable();
  act.MirrorOptionStates();
  for (INT i = 0; i < nOptions; ++i) {
    const auto* p =
        reinterpret_cast<const MDDeviceOptionRecord*>(pd.GetMDRecord(MD_SECTION_DEVICE_OPTION, static_cast<WORD>(i)));
    if (!p) std::abort();
    act.CheckOptionRequirements(p->dwRequirements, i, p->wPath);
    if (act.MirroredState(i) == OptionInstalled || act.MirroredState(i) == OptionStandard)
      act.ExcludeOptions(p->dwConflicts);
  }

  // As the silent run takes the findings on.
  pd.setup.dwInstalledMemory = r.ret.dwMemorySize;
  act.SnapMemorySize();
  act.RecogniseOptions(r);
  act.SaveData(false);

  for (INT i = 0; i < nOptions; ++i) {
    const WORD state = act.OptionState(i);
    if (state < OptionNotInstalled || state > OptionStandard) std::abort();
  }
  const DWORD mask = act.GetInstalledOptionMask();
  if (nOptions < 32 && (mask >> nOptions) != 0) std::abort();
  if (!sizes.empty()) {
    bool bListed = false;
    for (WORD w : sizes) bListed = bListed || pd.setup.dwInstalledMemory == w;
    if (!bListed) std::abort();
  }
  return 0;
}
