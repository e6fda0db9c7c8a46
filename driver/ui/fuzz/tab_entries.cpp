// The index-tab entries read back from a block 60004 of any content: the
// list holds whole entries only, at most 50, each a copy of its bytes.
//
// Input: byte 0 bit 0 set: the rest is compressed first (so that it
// inflates to entries of any content); clear: the rest is the block's
// payload as it stands.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/printer_data.h"
#include "framework/private_block.h"
#include "framework/tab_print.h"
#include "ui/document_events.h"

namespace {

class FuzzPd final : public CPrinterData {
 public:
  std::vector<BYTE> block;
  PrivateBlockHeader* FindPrivateBlock(WORD wMainID, WORD wSubID) override {
    if (wMainID != kBlockIdTabPrint || wSubID != 0 || block.empty()) return nullptr;
    return reinterpret_cast<PrivateBlockHeader*>(block.data());
  }
  void SaveTabPrintBlock(LPCVOID, DWORD) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  const bool bCompress = data[0] & 1;
  std::vector<BYTE> payload(data + 1, data + size);
  if (bCompress && !payload.empty()) {
    BYTE* pPacked = nullptr;
    DWORD cb = static_cast<DWORD>(payload.size());
    if (CTabPrint::CompressData(payload.data(), &pPacked, &cb) != 0 || !pPacked) return 0;
    std::unique_ptr<BYTE[]> packed(pPacked);
    payload.assign(packed.get(), packed.get() + cb);
  }
  FuzzPd pd;
  PrivateBlockHeader header{kPrivateBlockSignature, kBlockIdTabPrint, 0, kPrivateBlockVersion, 0,
                            static_cast<DWORD>(sizeof(PrivateBlockHeader) + payload.size())};
  pd.block.resize(sizeof header + payload.size());
  std::memcpy(pd.block.data(), &header, sizeof header);
  if (!payload.empty()) std::memcpy(pd.block.data() + sizeof header, payload.data(), payload.size());

  zv::ui::TabEntryNode* pHead = zv::ui::ReadTabEntries(&pd);
  size_t n = 0;
  for (const zv::ui::TabEntryNode* p = pHead; p; p = p->pNext) {
    if (++n > zv::ui::kMaxTabEntries) __builtin_trap();
    volatile BYTE b = p->entry.bPrint;  // every entry is whole
    (void)b;
  }
  zv::ui::FreeTabEntries(pHead);
  return 0;
}
