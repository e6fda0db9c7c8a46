// The tab selection and the tab rectangle with arbitrary settings, pdMain
// flags, DEVMODE fields, lists and histories: every selection ends, the
// history it records stays within its 50 slots, and the rectangle's arithmetic stays
// defined (floats clamped before they become coordinates).
//
// Input: the 168 settings bytes, pdMain's flag word and cover word, the
// DEVMODE's orientation, resolution, paper width and length (16 bits each),
// the history count and its first slot (32 bits each), a byte of entry
// count, then per entry its page (16 bits) and print flag.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/pdmain.h"
#include "framework/tab_print.h"
#include "platform/devmode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kHead = kTabSettingsSize + 4 + 2 + 8 + 8 + 1;
  if (size < kHead) return 0;
  std::vector<BYTE> main(kMainBlockSize, 0);
  std::memcpy(main.data() + kTabSettingsOffset, data, kTabSettingsSize);
  size_t at = kTabSettingsSize;
  std::memcpy(main.data() + offsetof(PDMAIN, dwFlags), data + at, 4);
  at += 4;
  std::memcpy(main.data() + offsetof(PDMAIN, Cover.dwPrintSides), data + at, 2);
  at += 2;
  DEVMODEW dm{};
  std::memcpy(&dm.dmOrientation, data + at, 2);
  std::memcpy(&dm.dmPrintQuality, data + at + 2, 2);
  std::memcpy(&dm.dmPaperWidth, data + at + 4, 2);
  std::memcpy(&dm.dmPaperLength, data + at + 6, 2);
  dm.dmYResolution = dm.dmPrintQuality;
  at += 8;
  INT history[kTabHistorySlots] = {};
  INT count;
  std::memcpy(&count, data + at, 4);
  std::memcpy(&history[0], data + at + 4, 4);
  at += 8;
  const size_t n = data[at++] % (kTabMaxEntries + 1);

  CTabPrint t;
  t.LoadSettings(main.data());
  t.AttachForTest(main.data(), &dm, nullptr, nullptr, nullptr, 0);
  for (size_t i = 0; i < n && at + 3 <= size; ++i, at += 3) {
    TabEntry e{};
    std::memcpy(&e.wPage, data + at, 2);
    e.bPrint = data[at + 2] & 1;
    e.sPosition = static_cast<SHORT>(data[at + 2] >> 1);
    t.AddTab(&e);
  }
  INT historyB[kTabHistorySlots] = {};
  INT countB = 0;
  t.SetHistory(history, &count, historyB, &countB);
  for (INT sheet = 1; sheet <= 4; ++sheet) {
    const TabEntry* e = t.SelectTab(sheet);
    if (e && e->bPrint != 1) std::abort();
    // A selection that records an entry writes a sound count back.
    if (e && !(count >= 0 && count <= kTabHistorySlots) && !(main[offsetof(PDMAIN, Cover.dwPrintSides)] & 0x0C))
      std::abort();
    t.ComputeTabRect(e ? e->sPosition : sheet);
  }
  return 0;
}
