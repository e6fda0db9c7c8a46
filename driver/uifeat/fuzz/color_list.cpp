// Reads stored colour-adjustment lists of any shape: through ColorListStore
// (load and find, from the printer's data or a client's per-user key) and
// through the settings object's GetAdjRegData, which copies an entry into
// pdMain.
//
// Input: one byte of switches (bit 0 the older value names, bit 1 a client
// process with per-user values, bit 2 no check value, bit 3 no count), the
// check value, the count and the id looked for (32 bits each), then the
// list's bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include "colour/color_list_store.h"
#include "framework/driver_control_api.h"
#include "framework/printer_data.h"
#include "framework/private_block.h"
#include "framework/settings/driver_control.h"
#include "platform/devmode.h"
#include "platform/registry.h"
#include "platform/spooler.h"

namespace {

constexpr char16_t kDriver[] = u"Morvade FZ-2 DN";
constexpr char16_t kPrinter[] = u"Fuzz Colour";
constexpr size_t kMaxList = 64 * 1024;

class FuzzPrinterData : public CPrinterData {
 public:
  bool bClient = false;
  bool IsThisClient() override { return bClient; }
};

struct Target {
  HANDLE hPrinter = nullptr;
  FuzzPrinterData pd;
  std::vector<BYTE> devmode;
  CDriverControl* pControl = nullptr;
};

Target* Open() {
  auto* t = new Target;
  zv::spooler::SetAdministrator(true);
  const std::filesystem::path model =
      std::filesystem::path(__FILE__).parent_path() / "../../../framework/tests/data/models/ZV-C4535.xml";
  if (!zv::spooler::AddPrinterDriver(kDriver, u"VQUC84RE.DLL", u"ZV-C4535.xml", u"VQUU84RE.DLL", {}) ||
      !zv::spooler::InstallDriverFiles(kDriver, {model}) || !zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:"))
    return t;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(kPrinter, &t->hPrinter, &defaults)) return t;
  t->pd.Setup(t->hPrinter, kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false);
  t->devmode.assign(kDevModeWSize, 0);
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(t->devmode.data());
  pDevMode->dmSize = kDevModeWPublicSize;
  pDevMode->dmDriverExtra = kPrivateAreaSize;
  PrivateBlockHeader main{kPrivateBlockSignature, kBlockIdMain, 0, kPrivateBlockVersion, 0, kMainBlockSize};
  std::memcpy(t->devmode.data() + kDevModeWPublicSize, &main, sizeof(main));
  t->pControl = CreateDriverControl(t->hPrinter, pDevMode, &t->pd);
  return t;
}

uint32_t Word(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Target* t = Open();
  if (!t->hPrinter || size < 13) return 0;
  const uint8_t flags = data[0];
  const DWORD dwCheck = Word(data + 1), dwCount = Word(data + 5);
  const INT nId = static_cast<INT>(Word(data + 9));
  const size_t cbList = size - 13 < kMaxList ? size - 13 : kMaxList;

  for (const char16_t* name : {u"JtColorListCheck", u"JtColorListLength", u"JtColorList", u"ColorListCheck",
                               u"ColorListLength", u"ColorList"})
    DeletePrinterDataW(t->hPrinter, name);
  RegDeleteTreeW(HKEY_CURRENT_USER, u"SOFTWARE\\Morvade Quel");

  const bool bLegacy = flags & 1;
  t->pd.bClient = flags & 2;
  auto put = [&](const char* name, DWORD type, const void* p, DWORD cb) {
    if (t->pd.bClient)
      t->pd.SetUserReg(name, p, type, cb);
    else
      t->pd.SetPrinterRegData(name, type, p, cb);
  };
  if (!(flags & 4)) put(bLegacy ? "ColorListCheck" : "JtColorListCheck", REG_DWORD, &dwCheck, 4);
  if (!(flags & 8)) put(bLegacy ? "ColorListLength" : "JtColorListLength", REG_DWORD, &dwCount, 4);
  put(bLegacy ? "ColorList" : "JtColorList", REG_BINARY, data + 13, static_cast<DWORD>(cbList));

  CColorAdjList list;
  ColorListStore::Load(&t->pd, &list);
  ColorAdjEntry entry{};
  ColorListStore::FindEntry(&t->pd, nId, &entry);
  if (t->pControl) t->pControl->GetAdjRegData(nId);
  return 0;
}
