// Every device-capability index over printer data of any shape: model
// records of any kind and length, the custom sizes "JtCPSCount" and
// "JtCPSData", "BinReassign", the user's "PageSizePreference" list, the
// setup record's flags, feeder configuration and PDL class, pdMain present
// or not, list enhancement and per-user sizes, any paper source in the
// DEVMODE. Each list answer is asked for its count first and then given a
// buffer of exactly that many entries.
//
// Input: a switch byte (bit 0 pdMain, bit 1 list enhancement, bit 2 the
// sizes are the user's on a client, bit 3 a DEVMODE, bit 4 US English), the
// PDL class, the setup's option flags and feeder configuration id (u32
// each), the DEVMODE's source (u16), then five blocks of a u16 length and
// their bytes: "JtCPSCount", "JtCPSData", "BinReassign",
// "PageSizePreference" and the model image.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "platform/devcaps.h"
#include "ui/capabilities.h"

namespace {

constexpr WORD kIndexes[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                             20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 1001};

// Bytes per entry of a list index (0: a single value).
size_t EntryBytes(WORD index) {
  switch (index) {
    case DC_PAPERS:
    case DC_BINS:
    case 1001:
      return 2;
    case DC_NUP:
    case DC_MEDIATYPES:
      return 4;
    case DC_PAPERSIZE:
    case DC_ENUMRESOLUTIONS:
      return 8;
    case DC_BINNAMES:
      return 48;
    case DC_PERSONALITY:
      return 64;
    case DC_PAPERNAMES:
    case DC_MEDIAREADY:
    case DC_MEDIATYPENAMES:
    case DC_FILEDEPENDENCIES:
      return 128;
    default:
      return 0;
  }
}

class FuzzPrinterData final : public CPrinterData {
 public:
  PRINTER_SETUP* GetPrinterSetup() override { return &setup; }
  DEVMODEW* GetDevModeW() override { return devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(devmode.data()); }
  PrivateBlockHeader* GetMainPrivateData() override {
    if (devmode.empty() || !bMain) return nullptr;
    return reinterpret_cast<PrivateBlockHeader*>(devmode.data() + kDevModeWPublicSize);
  }
  bool IsThisClient() override { return bClient; }
  WORD GetLanguageId() override { return wLanguage; }
  bool GetPrinterRegData(LPCSTR pszName, LPVOID pData, LPDWORD pcbData) override {
    return Serve(printerValues, pszName, pData, pcbData);
  }
  bool GetUserReg(LPCSTR pszName, LPVOID pData, LPDWORD pcbData) override {
    return Serve(userValues, pszName, pData, pcbData);
  }
  // Texts of every length up to past the work buffers.
  INT GetString(UINT uStringId, LPWSTR pszBuffer, UINT cchBuffer, INT*, BYTE) override {
    if (!pszBuffer || cchBuffer == 0) return -1;
    const size_t n = std::min<size_t>(uStringId % 450, cchBuffer - 1);
    for (size_t i = 0; i < n; ++i) pszBuffer[i] = static_cast<WCHAR>(u'A' + (uStringId + i) % 26);
    pszBuffer[n] = 0;
    return static_cast<INT>(n);
  }
  INT GetOptionText(UINT uStringId, LPWSTR pszBuffer, DWORD cbBuffer) override {
    GetString(uStringId, pszBuffer, cbBuffer / sizeof(WCHAR), nullptr, 0);
    return 1;
  }

  struct Value {
    std::string name;
    std::vector<BYTE> bytes;
  };
  static bool Serve(const std::vector<Value>& values, LPCSTR pszName, LPVOID pData, LPDWORD pcbData) {
    for (const Value& v : values) {
      if (v.name != pszName) continue;
      const DWORD cb = static_cast<DWORD>(v.bytes.size());
      const DWORD cbGiven = pcbData ? *pcbData : 0;
      if (pcbData) *pcbData = cb;
      if (!pData || cbGiven < cb) return false;
      if (cb) std::memcpy(pData, v.bytes.data(), cb);
      return true;
    }
    return false;
  }

  alignas(8) PRINTER_SETUP setup{};
  std::vector<BYTE> devmode;
  bool bMain = false;
  bool bClient = false;
  WORD wLanguage = 0x0809;
  std::vector<Value> printerValues, userValues;
};

struct Reader {
  const uint8_t* p;
  size_t n;
  template <typename T>
  T Take() {
    T v{};
    const size_t cb = std::min(sizeof(T), n);
    if (cb) std::memcpy(&v, p, cb);
    p += cb;
    n -= cb;
    return v;
  }
  std::vector<BYTE> Block() {
    const size_t cb = std::min<size_t>(Take<uint16_t>(), n);
    std::vector<BYTE> bytes(p, p + cb);
    p += cb;
    n -= cb;
    return bytes;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  const uint8_t switches = in.Take<uint8_t>();
  FuzzPrinterData pd;
  pd.setup.dwSize = kPrinterSetupSize;
  pd.setup.bPdlId = in.Take<uint8_t>();
  pd.setup.dwOptionFlags = in.Take<uint32_t>();
  pd.setup.dwInstalledOptions = in.Take<uint32_t>();
  const uint16_t source = in.Take<uint16_t>();
  pd.bMain = switches & 1;
  pd.bClient = switches & 4;
  pd.wLanguage = (switches & 16) ? 0x0409 : 0x0809;
  if (switches & 8) {
    pd.devmode.assign(kDevModeWSize, 0);
    auto* pDm = reinterpret_cast<DEVMODEW*>(pd.devmode.data());
    pDm->dmSize = kDevModeWPublicSize;
    pDm->dmDriverExtra = kPrivateAreaSize;
    pDm->dmDefaultSource = static_cast<SHORT>(source);
    PrivateBlockHeader main{kPrivateBlockSignature, kBlockIdMain, 0, kPrivateBlockVersion, 0, kMainBlockSize};
    std::memcpy(pd.devmode.data() + kDevModeWPublicSize, &main, sizeof(main));
    pd.devmode[kDevModeWPublicSize + 4636] = (switches & 2) ? 1 : 0;
    pd.devmode[kDevModeWPublicSize + 4634] = (switches & 4) ? 1 : 0;
  }
  std::vector<BYTE> count = in.Block();
  std::vector<BYTE> sizes = in.Block();
  std::vector<BYTE> reassign = in.Block();
  std::vector<BYTE> preferences = in.Block();
  std::vector<BYTE> model = in.Block();
  // The custom sizes are read per user or from printer data.
  auto& sizeStore = (switches & 4) ? pd.userValues : pd.printerValues;
  sizeStore.push_back({"JtCPSCount", count});
  sizeStore.push_back({"JtCPSData", sizes});
  pd.printerValues.push_back({"BinReassign", reassign});
  pd.userValues.push_back({"PageSizePreference", preferences});
  if (!pd.SetModelDataForTest(model.data(), static_cast<DWORD>(model.size()))) return 0;

  WCHAR device[] = u"Fuzz Printer";
  for (WORD index : kIndexes) {
    const DWORD dwCount = zv::ui::caps::Answer(&pd, index, device, nullptr);
    const size_t cbEntry = EntryBytes(index);
    if (cbEntry == 0 || dwCount == 0 || dwCount == zv::ui::caps::kNotAvailable || dwCount > 100000) continue;
    // Exactly the room the count asks for: a write beyond it is caught.
    std::vector<BYTE> out(static_cast<size_t>(dwCount) * cbEntry);
    zv::ui::caps::Answer(&pd, index, device, out.data());
  }
  return 0;
}
