// Arbitrary "Strings" tables through the string-resource handler: a common
// table (10000) and the table of the chosen language, laid out in this
// program's own resource table, looked up by arbitrary ids in buffers of
// arbitrary size. Every text must stay terminated inside its buffer and
// within the 400 characters a lookup copies.
//
// Input: language mode, fixed language id (2 bytes), force-English flag,
// string id (2 bytes), buffer size, length of the common table (2 bytes),
// then the common table and the language table.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "framework/resource_handler.h"
#include "platform/resources.h"

namespace {

constexpr size_t kTableBytes = 1 << 16;

}  // namespace

// The program's resource table, rebuilt for each input. The language table
// is laid out at its end, so a read past it leaves the table.
extern "C" {
alignas(8) __attribute__((visibility("default"))) unsigned char PlatformResources[kTableBytes];
}

namespace {

using zv::res::TableEntry;
using zv::res::TableHeader;

constexpr WORD kStringsName[] = {7, 'S', 't', 'r', 'i', 'n', 'g', 's'};

bool Build(const uint8_t* common, size_t cbCommon, WORD wLanguageTable, const uint8_t* language,
           size_t cbLanguage) {
  std::memset(PlatformResources, 0, sizeof PlatformResources);
  const uint32_t entryOffset = sizeof(TableHeader);
  const uint32_t nameOffset = entryOffset + 2 * sizeof(TableEntry);
  const uint32_t commonOffset = (nameOffset + sizeof kStringsName + 7) & ~7u;
  if (commonOffset + cbCommon + cbLanguage + 32 > kTableBytes) return false;
  const uint32_t languageOffset = static_cast<uint32_t>((kTableBytes - cbLanguage) & ~size_t{3});
  if (languageOffset < commonOffset + cbCommon + 16) return false;

  TableHeader h{zv::res::kTableMagic, zv::res::kTableVersion, sizeof(TableHeader), kTableBytes, 2, entryOffset, 0};
  std::memcpy(PlatformResources, &h, sizeof h);
  TableEntry entries[2] = {
      {nameOffset, kStringsCommonTable, zv::res::kTypeIsString, 0x0409, commonOffset,
       static_cast<uint32_t>(cbCommon), 0},
      {nameOffset, wLanguageTable, zv::res::kTypeIsString, 0x0409, languageOffset, static_cast<uint32_t>(cbLanguage),
       0},
  };
  std::memcpy(PlatformResources + entryOffset, entries, sizeof entries);
  std::memcpy(PlatformResources + nameOffset, kStringsName, sizeof kStringsName);
  if (cbCommon) std::memcpy(PlatformResources + commonOffset, common, cbCommon);
  if (cbLanguage) std::memcpy(PlatformResources + languageOffset, language, cbLanguage);
  return true;
}

void Check(const WCHAR* p, INT cch, INT n) {
  if (cch <= 0) return;
  INT len = 0;
  while (len < cch && p[len]) ++len;
  if (len >= cch || len > kMaxResourceString || n > kMaxResourceString) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 10) return 0;
  const BYTE bMode = (data[0] & 1) ? 1 : data[0];
  const WORD wFixed = static_cast<WORD>(data[1] | (data[2] << 8));
  const BYTE bForce = data[3] & 1;
  const WORD wId = static_cast<WORD>(data[4] | (data[5] << 8));
  const INT cchBuffer = data[6] < 200 ? data[6] : kResourceHandlerBufferChars;
  const size_t cbCommon = std::min<size_t>(static_cast<size_t>(data[7] | (data[8] << 8)), size - 9);
  const uint8_t* common = data + 9;
  const uint8_t* language = common + cbCommon;
  const size_t cbLanguage = size - 9 - cbCommon;

  const WORD wTable = GetStringsTableId(wFixed);
  if (!Build(common, cbCommon, wTable == kStringsCommonTable ? 10003 : wTable, language, cbLanguage)) return 0;

  CResourceHandler handler(bMode, wFixed, 0);
  auto buffer = std::make_unique<WCHAR[]>(static_cast<size_t>(std::max(cchBuffer, 1)));
  for (BYTE force : {bForce, static_cast<BYTE>(!bForce)}) {
    BYTE wide = 0;
    const INT n = handler.GetString(wId, buffer.get(), cchBuffer, &wide, force);
    Check(buffer.get(), cchBuffer, n);
    Check(buffer.get(), cchBuffer, handler.GetString(static_cast<WORD>(wId + 1), buffer.get(), cchBuffer, nullptr, 0));
  }
  return 0;
}
