// Helpers for the printer upgrade and default-DEVMODE profile tests: wide
// DEVMODEs put together block by block, and access to a printer's data as
// the spooler holds it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "framework/byte_fields.h"
#include "framework/private_block.h"
#include "platform/spooler.h"
#include "platform/strings.h"

namespace uptest {

// One private block: id, sub-id, version, whole size and the byte its
// payload is filled with.
struct Block {
  WORD id;
  WORD sub;
  WORD version;
  DWORD size;
  BYTE fill;
};

// A wide DEVMODE (dmSize 220) whose private area of cbPrivate bytes holds
// the blocks in order.
inline std::vector<BYTE> BuildDevMode(std::initializer_list<Block> blocks, WORD cbPrivate = kPrivateAreaSize,
                                      SHORT paperSize = 9) {
  std::vector<BYTE> bytes(kDevModeWPublicSize + cbPrivate, 0);
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(bytes.data());
  pDevMode->dmSpecVersion = 0x401;
  pDevMode->dmDriverVersion = 0x103;
  pDevMode->dmSize = kDevModeWPublicSize;
  pDevMode->dmDriverExtra = cbPrivate;
  pDevMode->dmOrientation = 1;
  pDevMode->dmPaperSize = paperSize;
  size_t at = kDevModeWPublicSize;
  for (const Block& b : blocks) {
    if (b.size < sizeof(PrivateBlockHeader) || b.size > bytes.size() - at) {
      ADD_FAILURE() << "block " << b.id << " does not fit";
      break;
    }
    const PrivateBlockHeader header{kPrivateBlockSignature, b.id, b.sub, b.version, 0, b.size};
    std::memcpy(&bytes[at], &header, sizeof(header));
    std::memset(&bytes[at + sizeof(header)], b.fill, b.size - sizeof(header));
    at += b.size;
  }
  return bytes;
}

// The block of a DEVMODE with the id and sub-id, or null.
inline const PrivateBlockHeader* BlockOf(const std::vector<BYTE>& devmode, WORD id, WORD sub = 0) {
  if (devmode.size() < kDevModeWPublicSize) return nullptr;
  const auto* pDevMode = reinterpret_cast<const DEVMODEW*>(devmode.data());
  size_t at = pDevMode->dmSize;
  const size_t end = std::min<size_t>(devmode.size(), size_t{pDevMode->dmSize} + pDevMode->dmDriverExtra);
  while (at + sizeof(PrivateBlockHeader) <= end) {
    const auto* pBlock = reinterpret_cast<const PrivateBlockHeader*>(&devmode[at]);
    if (pBlock->dwSignature != kPrivateBlockSignature || pBlock->dwSize < sizeof(PrivateBlockHeader) ||
        pBlock->dwSize > end - at)
      return nullptr;
    if (pBlock->wMainID == id && pBlock->wSubID == sub) return pBlock;
    at += pBlock->dwSize;
  }
  return nullptr;
}

using zv::ReadAt;
using zv::WriteAt;

// The printer's data through an administrator's handle.
class PrinterStore {
 public:
  explicit PrinterStore(const char16_t* pszPrinter) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    EXPECT_TRUE(OpenPrinterW(pszPrinter, &m_h, &defaults));
  }
  ~PrinterStore() {
    if (m_h) ClosePrinter(m_h);
  }
  PrinterStore(const PrinterStore&) = delete;
  PrinterStore& operator=(const PrinterStore&) = delete;

  void Put(const char* pszName, DWORD type, const void* pData, DWORD cb) {
    EXPECT_EQ(SetPrinterDataW(m_h, zv::Utf8ToUtf16(pszName).c_str(), type, static_cast<const BYTE*>(pData), cb),
              ERROR_SUCCESS)
        << pszName;
  }
  void PutBytes(const char* pszName, const std::vector<BYTE>& bytes) {
    Put(pszName, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()));
  }
  void PutDword(const char* pszName, DWORD value) { Put(pszName, REG_DWORD, &value, sizeof(value)); }
  // The value as stored; `exists` tells a missing value from an empty one.
  std::vector<BYTE> Get(const char* pszName, bool* pExists = nullptr) {
    const std::u16string name = zv::Utf8ToUtf16(pszName);
    DWORD type = 0;
    DWORD cb = 0;
    DWORD rc = GetPrinterDataW(m_h, name.c_str(), &type, nullptr, 0, &cb);
    if (pExists) *pExists = rc == ERROR_MORE_DATA || rc == ERROR_SUCCESS;
    std::vector<BYTE> bytes(cb);
    if (cb) GetPrinterDataW(m_h, name.c_str(), &type, bytes.data(), cb, &cb);
    return bytes;
  }
  bool Has(const char* pszName) {
    bool bExists = false;
    Get(pszName, &bExists);
    return bExists;
  }
  // The global default DEVMODE (level 8), empty when there is none.
  std::vector<BYTE> GlobalDevMode() { return DevModeOf(8); }
  std::vector<BYTE> UserDevMode() { return DevModeOf(9); }
  void SetGlobalDevMode(std::vector<BYTE> devmode) { SetDevMode(8, devmode); }
  void SetUserDevMode(std::vector<BYTE> devmode) { SetDevMode(9, devmode); }
  HANDLE Handle() const { return m_h; }

 private:
  std::vector<BYTE> DevModeOf(DWORD level) {
    DWORD cb = 0;
    GetPrinterW(m_h, level, nullptr, 0, &cb);
    std::vector<BYTE> info(cb);
    if (!cb || !GetPrinterW(m_h, level, info.data(), cb, &cb)) return {};
    DEVMODEW* pDevMode = nullptr;
    std::memcpy(&pDevMode, info.data(), sizeof(pDevMode));
    if (!pDevMode) return {};
    const BYTE* p = reinterpret_cast<const BYTE*>(pDevMode);
    return std::vector<BYTE>(p, p + pDevMode->dmSize + pDevMode->dmDriverExtra);
  }
  void SetDevMode(DWORD level, std::vector<BYTE>& devmode) {
    DEVMODEW* pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
    ASSERT_TRUE(SetPrinterW(m_h, level, reinterpret_cast<LPBYTE>(&pDevMode), 0));
  }

  HANDLE m_h = nullptr;
};

}  // namespace uptest
