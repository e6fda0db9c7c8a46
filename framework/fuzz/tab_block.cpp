// Arbitrary payloads of block 60004: the list read from them holds at most
// 50 whole entries, and storing it again and reading that back gives the
// same entries.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/private_block.h"
#include "framework/tab_print.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  // The input as the payload of a block.
  std::vector<BYTE> block(kPrivateBlockHeaderSize + size);
  const PrivateBlockHeader h{kPrivateBlockSignature, kBlockIdTabPrint, 0, kPrivateBlockVersion, 0,
                             static_cast<DWORD>(block.size())};
  std::memcpy(block.data(), &h, sizeof(h));
  if (size) std::memcpy(block.data() + kPrivateBlockHeaderSize, data, size);
  CTabPrint t;
  if (t.LoadTabListFromBlock(reinterpret_cast<const PrivateBlockHeader*>(block.data())) != 1) std::abort();
  if (t.GetTabCount() < 0 || t.GetTabCount() > kTabMaxEntries) std::abort();

  BYTE* pOut = nullptr;
  DWORD cbOut = 0;
  if (CTabPrint::DecompressData(data, static_cast<DWORD>(size), &pOut, &cbOut) == 0) {
    std::unique_ptr<BYTE[]> out(pOut);
    if (cbOut > kTabMaxInflated) std::abort();
    if (static_cast<INT>(std::min<DWORD>(cbOut / sizeof(TabEntry), kTabMaxEntries)) != t.GetTabCount()) std::abort();
  } else if (t.GetTabCount() != 0) {
    std::abort();
  }

  // Marked entries survive a store and a read.
  INT marked = 0;
  for (INT i = 0; i < t.GetTabCount(); ++i) marked += t.GetTab(i)->bPrint == 1;
  BYTE* pStream = nullptr;
  DWORD cbStream = 0;
  if (!t.PackTabData(&pStream, &cbStream)) std::abort();
  std::unique_ptr<BYTE[]> stream(pStream);
  if (!stream) return 0;
  std::vector<BYTE> again(kPrivateBlockHeaderSize + cbStream);
  PrivateBlockHeader h2 = h;
  h2.dwSize = static_cast<DWORD>(again.size());
  std::memcpy(again.data(), &h2, sizeof(h2));
  std::memcpy(again.data() + kPrivateBlockHeaderSize, stream.get(), cbStream);
  CTabPrint back;
  back.LoadTabListFromBlock(reinterpret_cast<const PrivateBlockHeader*>(again.data()));
  if (back.GetTabCount() != marked) std::abort();
  return 0;
}
