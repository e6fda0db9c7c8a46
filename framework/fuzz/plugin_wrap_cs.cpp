// Arbitrary bytes as a received DEVMODE checked and converted by the plug-in
// control-set wrapper. The input starts with the plug-in's declared data
// size and private-data id (two little-endian 16-bit words); the rest is the
// DEVMODE. Every block the lookups find after the check lies inside the
// area; the conversion copies between the received DEVMODE and the checked
// one in both directions.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "framework/devmode_check.h"
#include "framework/plugin_wrap_cs.h"
#include "framework/printer_data.h"
#include "framework/private_block.h"

namespace {

class CFuzzPlugInModule : public CApiPlugInModule_110 {
 public:
  CFuzzPlugInModule(WORD wId, WORD wSize) : m_wId(wId), m_wSize(wSize) {}
  DWORD GetSDKVersion() override { return kPlugInSdkVersion; }
  PFN_PLUGIN_FREE_MODULE GetFreeRoutine() override { return &Free; }
  INT GetString(DWORD, LPVOID) override { return 0; }
  HBITMAP GetBitmap() override { return nullptr; }
  void ShowSettings(PlugInSettingsBlock*, DWORD_PTR, DWORD_PTR) override {}
  bool GetPrivateDataId(PlugInPrivateDataId* pId) override {
    pId->wId = m_wId;
    pId->wSize = m_wSize;
    return true;
  }
  HBITMAP GetPicture() override { return nullptr; }

 private:
  static void Free(CApiPlugInModule_110* pObject) { delete static_cast<CFuzzPlugInModule*>(pObject); }
  WORD m_wId;
  WORD m_wSize;
};

void CheckInside(const PrivateBlockHeader* p, DEVMODEW* pDevMode, DWORD cbArea) {
  if (!p) return;
  const BYTE* pArea = GetPrivateArea(pDevMode);
  const auto* pBytes = reinterpret_cast<const BYTE*>(p);
  if (pBytes < pArea || static_cast<size_t>(pBytes - pArea) + p->dwSize > cbArea) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  WORD words[2];
  std::memcpy(words, data, sizeof(words));
  const WORD wSize = words[0];
  const WORD wId = words[1];
  data += 4;
  size -= 4;
  DWORD cb = 0;
  if (!IsDevModeWithinBuffer(data, size, DevModeCharSet::kWide, &cb)) return 0;
  std::unique_ptr<BYTE[]> received(new BYTE[cb ? cb : 1]);
  std::memcpy(received.get(), data, cb);
  auto* pReceived = reinterpret_cast<DEVMODEW*>(received.get());

  CPrinterData pd;
  if (!pd.SetCurrentDevModeWForTest(data, size)) std::abort();
  pd.SetVerifyingForTest(true);
  CPlugInWrapCS wrap(new CFuzzPlugInModule(wId, wSize));
  wrap.CheckPrivateData(&pd);
  DEVMODEW* pCurrent = pd.GetDevModeW();
  CheckInside(pd.FindPrivateBlock(kBlockIdPlugIn, wId), pCurrent, pCurrent->dmDriverExtra);

  wrap.ConvertPrivateData(&pd, pReceived, pCurrent);
  wrap.ConvertPrivateData(&pd, pCurrent, pReceived);
  CheckInside(pd.FindPrivateBlockLimited(pReceived, kBlockIdPlugIn, wId), pReceived, pReceived->dmDriverExtra);
  return 0;
}
