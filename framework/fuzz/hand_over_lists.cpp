// Arbitrary stored values through the readers of the hand-over lists (user
// boxes, private-print and job-storage codes), sealed and not. Input: one
// byte (low 2 bits the list, bit 2 the long form of codes, bit 3 seal the
// value first, as a save does), a 4-byte record count, then the value, kept
// in a buffer of exactly its size. An unsealed value is read as the stored
// records of an older driver; a sealed one must open to exactly the bytes
// sealed. Either way the list is refused (empty) or holds `count` entries
// that read back terminated.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/hand_over_seal.h"
#include "framework/job_entry_lists.h"
#include "framework/printer_data.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

template <class List, class Fill, class Read>
void Load(DWORD nCount, const std::vector<BYTE>& clear, Fill fill, Read read) {
  List list;
  if (!fill(&list, nCount, clear.data(), static_cast<DWORD>(clear.size()))) {
    Check(list.IsEmpty());
    return;
  }
  Check(static_cast<DWORD>(list.GetCount()) == nCount);
  list.Rewind();
  do {
    read(list);
  } while (list.MoveNext());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The per-user key of the seals lives in a state folder of the run.
  if (!std::getenv("ZV_STATE_DIR")) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zv_fuzz_hand_over_state";
    std::filesystem::create_directories(dir);
    setenv("ZV_STATE_DIR", dir.c_str(), 0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5 || size - 5 > 0x40000) return 0;
  const unsigned kind = data[0] & 0x3u;
  const bool bLong = (data[0] & 0x4u) != 0;
  const bool bSeal = (data[0] & 0x8u) != 0;
  DWORD nCount = 0;
  std::memcpy(&nCount, data + 1, sizeof(nCount));
  const DWORD cbValue = static_cast<DWORD>(size - 5);
  std::unique_ptr<BYTE[]> value(new BYTE[cbValue ? cbValue : 1]);
  if (cbValue) std::memcpy(value.get(), data + 5, cbValue);

  std::vector<BYTE> stored(value.get(), value.get() + cbValue);
  if (bSeal) {
    std::vector<BYTE> sealed;
    if (!SealHandOverValue(value.get(), cbValue, &sealed)) return 0;
    std::unique_ptr<BYTE[]> exact(new BYTE[sealed.size()]);
    std::memcpy(exact.get(), sealed.data(), sealed.size());
    OpenHandOverValue(exact.get(), static_cast<DWORD>(sealed.size()), &stored);
    Check(stored == std::vector<BYTE>(value.get(), value.get() + cbValue));
  } else {
    OpenHandOverValue(value.get(), cbValue, &stored);
  }

  switch (kind) {
    case 0:
    case 3:
      Load<CUserBoxList>(
          nCount, stored, [](auto* l, DWORD n, const BYTE* d, DWORD cb) { return CPrinterData::FillRecentList(l, n, d, cb); },
          [](CUserBoxList& l) {
            char password[18];
            WORD w = 0;
            if (l.GetCurrentEntry(&w, password, sizeof password, nullptr)) Check(strnlen(password, 18) < 18);
          });
      break;
    case 1:
      Load<CPrivatePrintList>(
          nCount, stored,
          [bLong](auto* l, DWORD n, const BYTE* d, DWORD cb) { return CPrinterData::FillRecentList(l, bLong, n, d, cb); },
          [](CPrivatePrintList& l) {
            char code[34];
            if (l.GetCurrentEntry(code, sizeof code, nullptr)) Check(strnlen(code, 34) < 34);
            if (l.GetCurrentLongEntry(code, sizeof code, nullptr)) Check(strnlen(code, 34) < 34);
          });
      break;
    case 2:
      Load<CJobStorageList>(
          nCount, stored,
          [bLong](auto* l, DWORD n, const BYTE* d, DWORD cb) { return CPrinterData::FillRecentList(l, bLong, n, d, cb); },
          [](CJobStorageList& l) {
            char code[34];
            if (l.GetCurrentEntry(code, sizeof code, nullptr)) Check(strnlen(code, 34) < 34);
            if (l.GetCurrentLongEntry(code, sizeof code, nullptr)) Check(strnlen(code, 34) < 34);
          });
      break;
  }
  return 0;
}
