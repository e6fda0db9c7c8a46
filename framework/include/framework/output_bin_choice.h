// Choosing an output bin: the bin's capabilities from its model records and
// the job fields a new bin sets. The settings object's SetOutputBin, the
// model tables and the Basic page's destination list use these rules, so a
// bin chosen on the page leaves the job as the settings interface does.
#pragma once

#include "framework/modeldata/mdx_data.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"

namespace zv::bins {

// The capabilities (OUTPUT_BIN_* flags) of a bin record and of its finisher
// record (null: the bin has none or it is not in the table).
inline DWORD OutputBinCapabilities(const ModelDataRecord* pBin, const ModelDataRecord* pFinisher) {
  if (!pBin || pBin->dwLength < MD_OUTPUT_BIN_SIZE) return 0;
  const auto* bin = reinterpret_cast<const MDOutputBinRecord*>(pBin);
  DWORD flags = 0;
  if (bin->wMailbox != 0) flags |= OUTPUT_BIN_MAILBOX;
  WORD direction = bin->wDirection;
  if (bin->wFinisher != 0 && pFinisher && pFinisher->dwLength >= MD_FINISHER_SIZE) {
    const auto* fin = reinterpret_cast<const MDFinisherRecord*>(pFinisher);
    if (fin->bOffset) flags |= OUTPUT_BIN_OFFSET;
    if (fin->bStaple) flags |= OUTPUT_BIN_STAPLE;
    if (fin->wPunch) flags |= OUTPUT_BIN_PUNCH;
    if (fin->bBookletStitch) flags |= OUTPUT_BIN_BOOKLET;
    direction = fin->wDirection;
  }
  if (direction == 2) flags |= OUTPUT_BIN_FACE_UP;
  return flags;
}

// A bin whose value and delivery words are both 0: a plain tray.
inline bool IsPlainOutputBin(const ModelDataRecord* pBin) {
  if (!pBin || pBin->dwLength < MD_OUTPUT_BIN_SIZE) return false;
  const auto* bin = reinterpret_cast<const MDOutputBinRecord*>(pBin);
  return bin->wValueId == 0 && bin->wDirection == 0;
}

// The job fields of a newly chosen bin: +404 the bin; in +16 reverse order,
// rotated and offset sorting off and the bin bits (11 offset, 12 face up,
// 19 plain tray); in +402 the mailbox switched off with its number cleared
// and bit 13 from the bin's mailbox; the staple (+430 bit 8) and punch
// (+432 bit 14) capability bits from the bin, the staple count's low byte
// cleared. The other bits of these words are not the bin's.
inline void ApplyOutputBinChoice(PDMAIN& pd, WORD wBinIndex, DWORD dwCaps, bool bPlain) {
  constexpr DWORD kReverse = 1u << 3, kRotateSort = 1u << 6, kOffsetSort = 1u << 10;
  constexpr DWORD kOffsetBin = 1u << 11, kFaceUpBin = 1u << 12, kPlainBin = 1u << 19;
  constexpr WORD kMailboxNumber = 0x0FFF, kMailboxOn = 1u << 12, kMailboxBin = 1u << 13;
  constexpr WORD kStaplePosition = 0x00FF, kStapleBin = 1u << 8, kPunchBin = 1u << 14;
  auto set = [](DWORD word, DWORD bits, bool on) { return on ? (word | bits) : (word & ~bits); };
  pd.wOutputBin = wBinIndex;
  DWORD dwFlags = pd.dwFlags & ~(kReverse | kRotateSort | kOffsetSort);
  dwFlags = set(dwFlags, kFaceUpBin, (dwCaps & OUTPUT_BIN_FACE_UP) != 0);
  dwFlags = set(dwFlags, kPlainBin, bPlain);
  dwFlags = set(dwFlags, kOffsetBin, (dwCaps & OUTPUT_BIN_OFFSET) != 0);
  pd.dwFlags = dwFlags;
  pd.wMailbox = static_cast<WORD>(
      set(static_cast<WORD>(pd.wMailbox & ~(kMailboxOn | kMailboxNumber)), kMailboxBin, (dwCaps & OUTPUT_BIN_MAILBOX) != 0));
  pd.Staple.wStaple =
      static_cast<WORD>(set(static_cast<WORD>(pd.Staple.wStaple & kStaplePosition), kStapleBin, (dwCaps & OUTPUT_BIN_STAPLE) != 0));
  pd.wStapleCount = static_cast<WORD>(pd.wStapleCount & 0xFF00);
  pd.Punch.wPunch = (dwCaps & OUTPUT_BIN_PUNCH) ? kPunchBin : 0;
}

}  // namespace zv::bins
