// The print-policy block and the DEVMODE answer as the rendering core may
// hand them back: a block of any content copied into a pdMain of any size
// (and filled from it again), and a DEVMODE answer of any sizes copied into
// a DEVMODE of any size.
//
// Input: a u16 pdMain size, a u16 answer size, a u16 target size, a switch
// byte (bit 0: directory markers only), then the 912 block bytes and the
// answer bytes (both padded with 0 when the input is short).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/escape_blocks.h"
#include "framework/private_block.h"
#include "ui/private_escapes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 7) return 0;
  auto u16 = [&](size_t at) { return static_cast<size_t>(data[at] | (data[at + 1] << 8)); };
  const size_t cbMain = u16(0) % 8192 + sizeof(PrivateBlockHeader);
  const size_t cbAnswer = u16(2) % 12000;
  const size_t cbTarget = u16(4) % 12000;
  const bool bMarkers = data[6] & 1;
  data += 7;
  size -= 7;

  VqpmEscapeBlock block{};
  const size_t cbBlock = size < sizeof block ? size : sizeof block;
  std::memcpy(&block, data, cbBlock);
  data += cbBlock;
  size -= cbBlock;

  // pdMain exactly as large as its header says.
  std::vector<BYTE> main(cbMain, 0xA5);
  PrivateBlockHeader header{};
  header.dwSignature = kPrivateBlockSignature;
  header.wMainID = 1;
  header.dwSize = static_cast<DWORD>(cbMain);
  std::memcpy(main.data(), &header, sizeof header);
  auto* pMain = reinterpret_cast<PrivateBlockHeader*>(main.data());
  int calls = 0;
  zv::ui::CopyVqpmBlockToMain(block, pMain, bMarkers ? zv::ui::VqpmCopy::kDirectoryMarkers : zv::ui::VqpmCopy::kAll,
                              [](void* p) { ++*static_cast<int*>(p); }, &calls);
  VqpmEscapeBlock again;
  zv::ui::FillVqpmBlock(pMain, &again);
  if (again.wszUserName[321] != 0) __builtin_trap();  // always terminated

  std::vector<BYTE> answer(cbAnswer, 0);
  if (cbAnswer && size) std::memcpy(answer.data(), data, size < cbAnswer ? size : cbAnswer);
  std::vector<BYTE> target(cbTarget, 0);
  const DWORD copied = zv::ui::CopyDevModeAnswer(answer.data(), static_cast<DWORD>(cbAnswer), target.data(),
                                                 static_cast<DWORD>(cbTarget));
  if (copied > cbTarget || copied > cbAnswer) __builtin_trap();
  if (copied) {
    WORD wSize, wExtra;
    std::memcpy(&wSize, target.data() + offsetof(DEVMODEW, dmSize), 2);
    std::memcpy(&wExtra, target.data() + offsetof(DEVMODEW, dmDriverExtra), 2);
    if (size_t{wSize} + wExtra > copied) __builtin_trap();  // the copy claims no more than it holds
  }
  return 0;
}
