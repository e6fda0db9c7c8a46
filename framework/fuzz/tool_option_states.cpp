// Arbitrary bytes as a model's device options and the outside tool's
// findings, taken on into option states as the silent run takes them.
//
// Layout: a flag byte (bit 0 universal driver, bit 1 the first option
// standard by its header, bits 2 and 3 the header's other standard bits,
// bit 4 PDL id 4, bit 5 device class 3, bit 6 model family 62, bit 7 model
// family 61), the option count (1 to 20), per option 12 bytes (kind,
// string id low and high, path, conflict mask, requirement mask), the setup
// record's installed-option mask and device-option flags (4 bytes each), the
// count of memory sizes (0 to 7) and the sizes (2 bytes each); the rest is
// the tool's findings as the tool_results target splits them: the summary
// (332 bytes or fewer), a split byte, the input and the output lists.
//
// The printer is on a Standard TCP/IP port and the older tool is installed,
// so Init builds the whole table, device class and model family included
// (the option that class 3 from family 62 on visits last).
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
#include "platform/registry.h"
#include "platform/spooler.h"

namespace ac = zv::autoconfig;

namespace {

// The printer data of one input: its model image, setup record and current
// settings; nothing is read from or saved to a printer.
constexpr char16_t kPort[] = u"IP_192.0.2.10";

// The printer's port, a Standard TCP/IP port, and the older tool's folder
// value: the tool counts as installed and allowed for the port.
bool MakeToolReachable() {
  if (!zv::spooler::AddPort(kPort, u"Standard TCP/IP Port", u"Standard TCP/IP Port")) return false;
  HKEY hKey = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Wow6432Node\\Morvade Quel\\BIDI Support", 0, nullptr, 0,
                      KEY_ALL_ACCESS, nullptr, &hKey, nullptr) != ERROR_SUCCESS)
    return false;
  const char16_t path[] = u"C:\\Tools\\jact";
  const bool bSet = RegSetValueExW(hKey, u"InstallPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(path),
                                   sizeof(path)) == ERROR_SUCCESS;
  RegCloseKey(hKey);
  return bSet;
}

class FuzzPrinterData : public CPrinterData {
 public:
  alignas(8) PRINTER_SETUP setup{};
  PRINTER_INFO_5W info5{nullptr, const_cast<LPWSTR>(kPort), 0, 0, 0};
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
  // The port (level 5); no server name (level 4): a local printer.
  LPBYTE GetPrinterInfoW(DWORD dwLevel) override {
    return dwLevel == 5 ? reinterpret_cast<LPBYTE>(&info5) : nullptr;
  }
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
  static const bool bReachable = MakeToolReachable();
  if (!bReachable) std::abort();
  Reader in(data, size);
  BYTE flags = 0, count = 0;
  if (!in.Take(&flags, 1) || !in.Take(&count, 1)) return 0;
  const WORD nOptions = static_cast<WORD>(1 + count % CJSACT::kMirrorSize);

  std::vector<BYTE> image;
  const size_t h = AddRecord(image, MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE);
  const WORD wFamily = (flags & 64u) ? 62 : (flags & 128u) ? 61 : 0;
  Put<DWORD>(image, h + 194, ((flags & 2u) ? (1u << 16) : 0u) | ((flags & 32u) ? (3u << 5) : 0u));
  Put<DWORD>(image, h + 202, ((flags & 4u) ? (1u << 4) : 0u) | ((flags & 8u) ? (1u << 5) : 0u));
  Put<DWORD>(image, h + 198, (1u << 16) | (wFamily ? (1u << 30) : 0u));
  Put<WORD>(image, h + 250, wFamily);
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

  // Init takes the setup record, the model and its option count and builds
  // the option table.
  CJSACT act(&pd);
  if (!act.Init() || !act.HasOptionTable() || act.OptionCount() != nOptions) std::abort();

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
