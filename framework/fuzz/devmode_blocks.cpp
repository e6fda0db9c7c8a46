// Arbitrary bytes as a received DEVMODE, wide and single-byte: the entry
// check, then every lookup of the private block chain and the operations
// that change it. A DEVMODE that passes the check is copied into a buffer of
// exactly dmSize + dmDriverExtra bytes, so that any read past its end is a
// fault; every block a lookup offers must lie inside the private area and
// is read whole.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/devmode_check.h"
#include "framework/printer_data.h"
#include "framework/private_block.h"

namespace {

volatile BYTE g_sink;

// Checks that a found block lies inside the area of size cbArea and reads it.
void Touch(const PrivateBlockHeader* p, const BYTE* pArea, DWORD cbArea) {
  if (!p) return;
  const auto* pBytes = reinterpret_cast<const BYTE*>(p);
  if (pBytes < pArea) std::abort();
  const size_t offset = static_cast<size_t>(pBytes - pArea);
  if (offset + kPrivateBlockHeaderSize > cbArea || offset + p->dwSize > cbArea) std::abort();
  if (!IsPrivateBlockUsable(p)) std::abort();
  BYTE sum = 0;
  for (DWORD i = 0; i < p->dwSize; ++i) sum = static_cast<BYTE>(sum + pBytes[i]);
  g_sink = sum;
}

// Block ids to look for: the fixed ones and the id of the first header.
std::vector<WORD> IdsToProbe(const BYTE* pArea, DWORD cbArea) {
  std::vector<WORD> ids = {kBlockIdMain,   kBlockIdPdlSetting,      kBlockIdWatermark, kBlockIdPoster,
                           kBlockIdPlugIn, kBlockIdSecurityPackage, kBlockIdTabPrint};
  if (cbArea >= kPrivateBlockHeaderSize) {
    PrivateBlockHeader first;
    std::memcpy(&first, pArea, sizeof(first));
    ids.push_back(first.wMainID);
  }
  return ids;
}

std::unique_ptr<BYTE[]> ExactCopy(const uint8_t* data, DWORD cb) {
  std::unique_ptr<BYTE[]> copy(new BYTE[cb ? cb : 1]);
  std::memcpy(copy.get(), data, cb);
  return copy;
}

void FuzzWide(const uint8_t* data, size_t size) {
  DWORD cb = 0;
  if (!IsDevModeWithinBuffer(data, size, DevModeCharSet::kWide, &cb)) return;
  std::unique_ptr<BYTE[]> copy = ExactCopy(data, cb);
  auto* pDm = reinterpret_cast<DEVMODEW*>(copy.get());
  const WORD extra = pDm->dmDriverExtra;
  const BYTE* pArea = GetPrivateArea(pDm);

  CPrinterData pd;
  if (!pd.SetCurrentDevModeWForTest(data, size)) std::abort();
  const std::vector<WORD> ids = IdsToProbe(pArea, extra);

  if (pd.GetPrivateDataUsedSize(pDm) > extra) std::abort();
  for (WORD id : ids) {
    Touch(pd.FindPrivateBlockIn(pDm, id, 0), pArea, extra);
    Touch(pd.FindPrivateBlockLimited(pDm, id, 0), pArea, extra);
    Touch(pd.FindPrivateBlockById(pDm, id), pArea, extra);
  }
  Touch(pd.FindMainPrivateData(pDm), pArea, extra);

  // The repairing lookup may only shorten the DEVMODE.
  for (WORD id : ids) {
    PrivateBlockHeader* p = pd.FindPrivateBlockInW(pDm, id, 0);
    if (pDm->dmDriverExtra > extra) std::abort();
    Touch(p, pArea, pDm->dmDriverExtra);
  }

  // The current DEVMODE: remove, add, replace and look again.
  pd.SetVerifyingForTest(true);
  DEVMODEW* pCur = pd.GetDevModeW();
  Touch(pd.GetMainPrivateData(), GetPrivateArea(pCur), pCur->dmDriverExtra);
  pd.RemovePrivateBlock(ids.back(), 0);
  std::vector<BYTE> block(kPosterBlockSize, 0x5A);
  const PrivateBlockHeader header{kPrivateBlockSignature, kBlockIdPoster, 0, kPrivateBlockVersion, 0, kPosterBlockSize};
  std::memcpy(block.data(), &header, sizeof(header));
  pd.AddPrivateBlock(reinterpret_cast<const PrivateBlockHeader*>(block.data()));
  pCur = pd.GetDevModeW();
  pd.PutPrivateBlock(reinterpret_cast<const PrivateBlockHeader*>(block.data()), pCur);
  pd.PutPrivateBlock(reinterpret_cast<const PrivateBlockHeader*>(block.data()), pDm);
  if (pd.GetPrivateDataUsedSize(pDm) > pDm->dmDriverExtra) std::abort();
  for (WORD id : ids) Touch(pd.FindPrivateBlock(id, 0), GetPrivateArea(pCur), pCur->dmDriverExtra);
  Touch(pd.GetMainPrivateData(), GetPrivateArea(pCur), pCur->dmDriverExtra);
}

void FuzzAnsi(const uint8_t* data, size_t size) {
  DWORD cb = 0;
  if (!IsDevModeWithinBuffer(data, size, DevModeCharSet::kAnsi, &cb)) return;
  std::unique_ptr<BYTE[]> copy = ExactCopy(data, cb);
  auto* pDm = reinterpret_cast<DEVMODEA*>(copy.get());
  const WORD extra = pDm->dmDriverExtra;
  const BYTE* pArea = GetPrivateArea(pDm);

  CPrinterData pd;
  DEVMODEW current{};
  current.dmSize = kDevModeWPublicSize;
  if (!pd.SetCurrentDevModeWForTest(&current, sizeof(current))) std::abort();
  for (WORD id : IdsToProbe(pArea, extra)) {
    PrivateBlockHeader* p = pd.FindPrivateBlockInA(pDm, id, 0);
    if (pDm->dmDriverExtra > extra) std::abort();
    Touch(p, pArea, pDm->dmDriverExtra);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzWide(data, size);
  FuzzAnsi(data, size);
  return 0;
}
