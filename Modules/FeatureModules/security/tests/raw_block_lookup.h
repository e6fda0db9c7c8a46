// A lookup of a private block by id that follows the chain by the blocks'
// sizes and offers a matching header whatever its version and size say, as
// a printer-data object other than the driver's may: for the tests and the
// fuzz target of the collection's bounds.
#pragma once

#include <cstring>

#include "framework/private_block.h"

namespace sectest {

inline PrivateBlockHeader* FindBlockByIdRaw(DEVMODEW* pDevMode, WORD wMainID) {
  BYTE* pArea = GetPrivateArea(pDevMode);
  DWORD offset = 0;
  while (offset + sizeof(PrivateBlockHeader) <= pDevMode->dmDriverExtra) {
    PrivateBlockHeader h;
    std::memcpy(&h, pArea + offset, sizeof(h));
    if (h.wMainID == wMainID) return reinterpret_cast<PrivateBlockHeader*>(pArea + offset);
    if (!IsPrivateBlockHeaderSound(&h)) break;
    offset += h.dwSize;
  }
  return nullptr;
}

}  // namespace sectest
