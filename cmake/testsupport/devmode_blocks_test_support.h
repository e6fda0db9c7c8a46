// DEVMODEs holding private blocks, for the tests and fuzz targets of the
// feature modules' control-set collections: a wide DEVMODE with a private
// area of a given size, blocks written into it, and a lookup by id that
// offers a matching header whatever its version and size say (as a
// printer-data object other than the driver's may).
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/private_block.h"

namespace zvtest {

// A wide DEVMODE whose private area has cbArea bytes, and `slack` bytes of
// 0xEE beyond it (which nothing may touch).
inline std::vector<BYTE> DevModeWithArea(WORD cbArea, size_t slack = 0) {
  std::vector<BYTE> dm(kDevModeWPublicSize + cbArea, 0);
  auto* p = reinterpret_cast<DEVMODEW*>(dm.data());
  p->dmSpecVersion = 0x401;
  p->dmSize = kDevModeWPublicSize;
  p->dmDriverExtra = cbArea;
  dm.resize(dm.size() + slack, 0xEE);
  return dm;
}

// Writes a block (header and `fill` bytes) at an offset of the private area;
// returns the offset after it.
inline DWORD PutPrivateBlock(std::vector<BYTE>& dm, DWORD offset, WORD id, WORD version, DWORD size, BYTE fill = 0,
                             DWORD signature = kPrivateBlockSignature) {
  BYTE* pArea = dm.data() + kDevModeWPublicSize;
  std::memset(pArea + offset, fill, size);
  const PrivateBlockHeader header{signature, id, 0, version, 0, size};
  std::memcpy(pArea + offset, &header, sizeof(header));
  return offset + size;
}

// The block at an offset of the private area.
inline BYTE* BlockAt(std::vector<BYTE>& dm, DWORD offset) { return dm.data() + kDevModeWPublicSize + offset; }

inline PrivateBlockHeader* FindPrivateBlockByIdRaw(DEVMODEW* pDevMode, WORD wMainID) {
  BYTE* pArea = GetPrivateArea(pDevMode);
  DWORD offset = 0;
  while (offset + sizeof(PrivateBlockHeader) <= pDevMode->dmDriverExtra) {
    PrivateBlockHeader h;
    std::memcpy(&h, pArea + offset, sizeof(h));
    if (h.wMainID == wMainID) return reinterpret_cast<PrivateBlockHeader*>(pArea + offset);
    // A block running past the area ends the walk (its size would carry the
    // offset round to the area's start again).
    if (!IsPrivateBlockHeaderSound(&h) || h.dwSize > pDevMode->dmDriverExtra - offset) break;
    offset += h.dwSize;
  }
  return nullptr;
}

// The blocks with an id in the DEVMODE's chain, as copies of T.
template <typename T>
std::vector<T> BlocksWithId(DEVMODEW* p, WORD id) {
  std::vector<T> blocks;
  const BYTE* pArea = GetPrivateArea(p);
  DWORD offset = 0;
  while (offset + sizeof(PrivateBlockHeader) <= p->dmDriverExtra) {
    PrivateBlockHeader h;
    std::memcpy(&h, pArea + offset, sizeof(h));
    if (!IsPrivateBlockHeaderSound(&h) || offset + h.dwSize > p->dmDriverExtra) break;
    if (h.wMainID == id) {
      T b{};
      std::memcpy(&b, pArea + offset, std::min<size_t>(sizeof(T), h.dwSize));
      blocks.push_back(b);
    }
    offset += h.dwSize;
  }
  return blocks;
}

}  // namespace zvtest
