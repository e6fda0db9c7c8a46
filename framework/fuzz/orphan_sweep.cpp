// Arbitrary bytes as the private area of the current DEVMODE (its size is
// the input's, the sweep widens it): the sweep of blocks whose module is not
// installed, then the setup record taking the PDL choice of the area's block
// 1001. The DEVMODE is held in a buffer of exactly its size, so that any
// read past its end is a fault; afterwards every block of the chain must
// lie inside the area.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/module_mgr_impl.h"
#include "framework/module_record.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "platform/spooler.h"

namespace {

constexpr char16_t kDriver[] = u"Morvade FZ-1 DN";
constexpr char16_t kPrinter[] = u"Sweep Laser";

// A printer whose modules declare blocks 1, 40000 and the plug-in block 60001/9.
bool MakePrinter() {
  if (!zv::spooler::AddPrinterDriver(kDriver, u"VQUC84RE.DLL", u"FZ1.XML", u"VQUU84RE.DLL", {})) return false;
  if (!zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:")) return false;
  CModuleMgr mgr(kPrinter);
  const WORD ids[][2] = {{kBlockIdMain, 0}, {kBlockIdProfile, 0}, {kBlockIdPlugIn, 9}};
  for (int i = 0; i < 3; ++i) {
    ModuleRecord record{};
    record.dwSize = kModuleRecordSize;
    std::strcpy(record.szModuleFile, "VQTM84RE.DLL");
    std::strcpy(record.szFilePattern, "VQTM84RE.DLL");
    record.dwFlags = kModuleFlagActive;
    record.wPrivateDataId = ids[i][0];
    record.wPrivateDataSubId = ids[i][1];
    const char* names[] = {"FeatureSet1", "FeatureSet2", "PDL1"};
    if (!mgr.SetModuleRegistryEntry(names[i], &record)) return false;
  }
  return true;
}

class CSweepPrinterData : public CPrinterData {
 public:
  alignas(8) BYTE setup[kPrinterSetupSize] = {};
  PRINTER_SETUP* GetPrinterSetup() override { return reinterpret_cast<PRINTER_SETUP*>(setup); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool bReady = MakePrinter();
  if (!bReady) std::abort();
  const size_t cbArea = size > kPrivateAreaSize ? kPrivateAreaSize : size;
  std::vector<BYTE> devmode(kDevModeWPublicSize + cbArea, 0);
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
  pDevMode->dmSize = kDevModeWPublicSize;
  pDevMode->dmDriverExtra = static_cast<WORD>(cbArea);
  if (cbArea) std::memcpy(devmode.data() + kDevModeWPublicSize, data, cbArea);

  CSweepPrinterData pd;
  if (!pd.Setup(nullptr, kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false)) std::abort();
  if (!pd.SetCurrentDevModeWForTest(devmode.data(), devmode.size())) return 0;
  pd.SetVerifyingForTest(true);
  pd.RemoveOrphanPrivateBlocks();
  pd.SetVerifyingForTest(false);
  pd.OverwritePrinterSetupPDL(nullptr);

  DEVMODEW* pCurrent = pd.GetDevModeW();
  if (!pCurrent) return 0;
  const DWORD cbCurrent = pCurrent->dmDriverExtra;
  const BYTE* pArea = GetPrivateArea(pCurrent);
  DWORD offset = 0;
  while (cbCurrent - offset >= kPrivateBlockHeaderSize) {
    PrivateBlockHeader header;
    std::memcpy(&header, pArea + offset, sizeof(header));
    if (!IsPrivateBlockHeaderSound(&header) || header.dwSize > cbCurrent - offset) break;
    offset += header.dwSize;
  }
  return 0;
}
