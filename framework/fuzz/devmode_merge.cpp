// Arbitrary bytes as a caller's DEVMODE: the entry check, the merge into the
// current DEVMODE with and without conversion into outputs of several sizes,
// the conversion worker, and - as the current DEVMODE - the verification by
// the collections. Inputs and outputs are buffers of exactly their size, so
// that any access past their end is a fault; an output never claims more
// bytes than it has.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "../tests/devmode_merge_support.h"
#include "framework/devmode_check.h"
#include "framework/printer_data.h"
#include "framework/private_block.h"

namespace {

using namespace mergetest;

// A collection that rebuilds a missing pdMain while private data is verified.
FakeCollection* MakeCollection(std::vector<std::string>* pLog) {
  auto* p = new FakeCollection("main", pLog);
  p->onCheck = [](CPrinterData* pd) {
    if (pd->FindPrivateBlock(kPdMainId, kPdMainSubId)) return;
    while (pd->RemovePrivateBlock(kPdMainId, kPdMainSubId)) {
    }
    std::vector<BYTE> block = MakeMain(kPdMainVersion, kPdMainSize, 1);
    pd->AddPrivateBlock(reinterpret_cast<const PrivateBlockHeader*>(block.data()));
  };
  return p;
}

void CheckOutput(CPrinterData& pd, DEVMODEW* pOut, DWORD cbOutput) {
  if (DWORD{pOut->dmSize} + pOut->dmDriverExtra > cbOutput) std::abort();
  if (pd.GetPrivateDataUsedSize(pOut) > pOut->dmDriverExtra) std::abort();
  pd.FindMainPrivateData(pOut);
  pd.FindPrivateBlockById(pOut, kBlockIdPdlSetting);
}

void FuzzMerge(const uint8_t* data, size_t size) {
  std::vector<std::string> log;
  CPrinterData pd;
  DevModeBytes current = CurrentDefault();
  if (!pd.SetCurrentDevModeWForTest(current.data(), current.size())) std::abort();
  UseCollections(pd, {MakeCollection(&log)});
  const auto* pInput = reinterpret_cast<const DEVMODEW*>(data);
  const DWORD cbInput = static_cast<DWORD>(size);

  const bool bConvert = size % 2 == 0;
  for (DWORD cbOutput : {DWORD{kDevModeWPublicSize}, DWORD{3000}, kDevModeWSize}) {
    std::vector<BYTE> out(cbOutput);
    auto* pOut = reinterpret_cast<DEVMODEW*>(out.data());
    if (pd.ProcessDevMode(pInput, cbInput, pOut, cbOutput, DM_IN_BUFFER | DM_COPY, bConvert))
      CheckOutput(pd, pOut, cbOutput);
  }

  DevModeBytes out = CurrentDefault();
  DWORD cb = kDevModeWSize;
  if (pd.JtCDMConvertDevMode(pInput, cbInput, out.get(), &cb) == 0) CheckOutput(pd, out.get(), kDevModeWSize);
}

void FuzzVerify(const uint8_t* data, size_t size) {
  std::vector<std::string> log;
  CPrinterData pd;
  if (!pd.SetCurrentDevModeWForTest(data, size)) return;
  UseCollections(pd, {MakeCollection(&log)});
  pd.VerifyPrivateDevModeData();
  pd.CheckSetupPdlTimeStamp();
  pd.BackupDevMode();
  DEVMODEW* pCur = pd.GetDevModeW();
  if (pCur && pd.GetPrivateDataUsedSize(pCur) > pCur->dmDriverExtra) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzMerge(data, size);
  FuzzVerify(data, size);
  return 0;
}
