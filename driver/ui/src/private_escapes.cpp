// The private escapes as the document events send them (see
// ui/private_escapes.h).
#include "ui/private_escapes.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "framework/debug.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "platform/wingdi_print.h"

namespace zv::ui {
namespace {

// Half-open range of block offsets: 804 to 817 count as directory fields, 818 does not.
constexpr WORD kDirectoryFirst = 804;
constexpr WORD kDirectoryEnd = 818;
constexpr WORD kNupByte = 794;
// Counts the terminator, so at most 321 units of text are copied.
constexpr size_t kUserNameUnits = 322;

BYTE* MainBytes(PrivateBlockHeader* pMain) { return reinterpret_cast<BYTE*>(pMain); }

// Tests a field against the size the block states for itself. A WORD at offset 2020 needs dwSize
// of at least 2022; a shorter block simply lacks that field.
bool MainHolds(const PrivateBlockHeader* pMain, size_t offset, size_t cb) {
  return pMain && offset + cb <= pMain->dwSize;
}

// Copies bytewise because the offsets need not suit the alignment of T. On false, *pValue keeps
// what it had.
template <typename T>
bool ReadMain(const PrivateBlockHeader* pMain, size_t offset, T* pValue) {
  if (!MainHolds(pMain, offset, sizeof(T))) return false;
  std::memcpy(pValue, reinterpret_cast<const BYTE*>(pMain) + offset, sizeof(T));
  return true;
}

// A value that does not fit in the block is dropped without a report, so the readers below can
// serve shorter blocks too.
template <typename T>
void WriteMain(PrivateBlockHeader* pMain, size_t offset, T value) {
  if (MainHolds(pMain, offset, sizeof(T))) std::memcpy(MainBytes(pMain) + offset, &value, sizeof(T));
}

// Replaces the bits of mask in the pdMain value at offset.
template <typename T>
void PutBits(PrivateBlockHeader* pMain, size_t offset, T mask, T bits) {
  // Bits outside the mask survive: 0x0007 with mask 0x2 and bits 0 becomes 0x0005. The read also
  // serves as the bounds test.
  T value{};
  if (!ReadMain(pMain, offset, &value)) return;
  WriteMain<T>(pMain, offset, static_cast<T>((value & ~mask) | (bits & mask)));
}

// Makes no bounds test; the caller must have made sure that the offset lies within its buffer.
template <typename T>
T Get(const BYTE* p, size_t offset) {
  T v;
  std::memcpy(&v, p + offset, sizeof(T));
  return v;
}

// The units of a UTF-16 text of at most cMax units, up to its first NUL.
size_t TextUnits(const BYTE* p, size_t cMax) {
  size_t n = 0;
  while (n < cMax && Get<WCHAR>(p, n * 2) != 0) ++n;
  return n;
}

// A getter without input: its answer of cb bytes, or false.
bool Ask(HDC hdc, ULONG code, BYTE* pAnswer, int cb) {
  // Zeroed first, so bytes the driver leaves unwritten read as 0. Results other than 1, the 0 of
  // an unsupported escape included, count as no answer.
  std::memset(pAnswer, 0, static_cast<size_t>(cb));
  const int result = ExtEscape(hdc, static_cast<int>(code), 0, nullptr, cb, reinterpret_cast<LPSTR>(pAnswer));
  return result == 1;
}

// The mode and the on flag share one DWORD in pdMain, so both are written through PutBits.
constexpr DWORD kJobRetentionModeMask = 0xFFFFFu;  // bits 0-19
constexpr DWORD kJobRetentionOn = 1u << 20;

}  // namespace

// Builds the header in a local and copies it, so pBlock may be a plain byte array without
// alignment. It must have room for a whole EscapeBlockHeader.
void WriteEscapeHeader(void* pBlock, DWORD dwCode) {
  EscapeBlockHeader header{};
  std::memcpy(header.tag, kEscapeBlockTag, sizeof(header.tag));
  header.dwSize = 0;
  header.dwCode = dwCode;
  std::memcpy(pBlock, &header, sizeof(header));
}

// Builds the block to send from pdMain by walking kVqpmFields, the same table CopyVqpmBlockToMain
// walks the other way; a change to an entry affects both directions. Fields pdMain does not hold
// go out as 0, and a null pMain leaves just the header.
void FillVqpmBlock(const PrivateBlockHeader* pMain, VqpmEscapeBlock* pBlock) {
  std::memset(pBlock, 0, sizeof(*pBlock));
  WriteEscapeHeader(pBlock, ZV_VQPM_SET_ESC);
  if (!pMain) return;
  auto* pOut = reinterpret_cast<BYTE*>(pBlock);
  const auto* pIn = reinterpret_cast<const BYTE*>(pMain);
  for (const VqpmField& f : kVqpmFields) {
    if (!MainHolds(pMain, f.wMain, f.cb)) continue;
    switch (f.kind) {
      case VqpmFieldKind::kBytes:
        std::memcpy(pOut + f.wBlock, pIn + f.wMain, f.cb);
        break;
      case VqpmFieldKind::kUserName: {
        const size_t n = TextUnits(pIn + f.wMain, kUserNameUnits - 1);
        std::memcpy(pOut + f.wBlock, pIn + f.wMain, n * 2);  // the rest stays 0: terminated
        break;
      }
      case VqpmFieldKind::kBits: {
        const DWORD dwMain = Get<DWORD>(pIn, f.wMain);
        DWORD dwBlock = Get<DWORD>(pOut, f.wBlock);
        // The table's mask is in pdMain's position, and the block has the bits further left. With
        // mask 0x3 and shift 4, a pdMain value of 0x2 lands as 0x20 under block mask 0x30.
        const DWORD dwMask = f.dwMask << f.bBlockShift;
        // The block's DWORD is read back and merged, so bits an earlier entry put into it are
        // kept.
        dwBlock = (dwBlock & ~dwMask) | ((dwMain & f.dwMask) << f.bBlockShift);
        std::memcpy(pOut + f.wBlock, &dwBlock, 4);
        break;
      }
    }
  }
}

// Takes a received block into pdMain, either the whole table or just the directory range. Fields
// pdMain has no room for are skipped. afterNup may be null.
void CopyVqpmBlockToMain(const VqpmEscapeBlock& block, PrivateBlockHeader* pMain, VqpmCopy what,
                         void (*afterNup)(void*), void* pArg) {
  if (!pMain) return;
  const auto* pIn = reinterpret_cast<const BYTE*>(&block);
  BYTE* pOut = MainBytes(pMain);
  for (const VqpmField& f : kVqpmFields) {
    // The range is tested on the block offset, not on the pdMain offset.
    const bool bDirectory = f.wBlock >= kDirectoryFirst && f.wBlock < kDirectoryEnd;
    if (what == VqpmCopy::kDirectoryMarkers && !bDirectory) continue;
    if (MainHolds(pMain, f.wMain, f.cb)) {
      switch (f.kind) {
        case VqpmFieldKind::kBytes:
          std::memcpy(pOut + f.wMain, pIn + f.wBlock, f.cb);
          break;
        case VqpmFieldKind::kUserName: {
          const size_t n = TextUnits(pIn + f.wBlock, kUserNameUnits - 1);
          std::memcpy(pOut + f.wMain, pIn + f.wBlock, n * 2);
          // The name is ended right after its text. With at most 321 units copied, the terminator
          // lands at index 321 or lower; units behind it keep their old content.
          std::memset(pOut + f.wMain + n * 2, 0, 2);
          break;
        }
        case VqpmFieldKind::kBits: {
          DWORD dwMain = Get<DWORD>(pOut, f.wMain);
          const DWORD dwBlock = Get<DWORD>(pIn, f.wBlock);
          // The reverse of the shift in FillVqpmBlock: 0x20 in the block with shift 4 and mask 0x3
          // gives 0x2 in pdMain.
          dwMain = (dwMain & ~f.dwMask) | ((dwBlock >> f.bBlockShift) & f.dwMask);
          std::memcpy(pOut + f.wMain, &dwMain, 4);
          break;
        }
      }
    }
    // Runs in table order, so entries after this one are written over whatever the callback
    // changed. It stands outside the size test and is called even if pdMain lacks the field. A
    // directory-only copy does not get here, since 794 lies outside 804 to 817.
    if (f.wBlock == kNupByte && afterNup) afterNup(pArg);
  }
}

bool VqpmUserNameEmpty(const VqpmEscapeBlock& block) { return block.wszUserName[0] == 0; }

// One block serves as input and output: the header alone is sent, and the answer may fill the
// whole block. The caller gets ExtEscape's own result.
int GetVqpmBlock(HDC hdc, VqpmEscapeBlock* pBlock) {
  std::memset(pBlock, 0, sizeof(*pBlock));
  WriteEscapeHeader(pBlock, ZV_VQPM_GET_ESC);
  return ExtEscape(hdc, static_cast<int>(ZV_VQPM_GET_ESC), static_cast<int>(sizeof(EscapeBlockHeader)),
                   reinterpret_cast<LPCSTR>(pBlock), static_cast<int>(sizeof(*pBlock)),
                   reinterpret_cast<LPSTR>(pBlock));
}

// Rewrites the header, so a block filled by GetVqpmBlock can be sent back without its get code.
int SetVqpmBlock(HDC hdc, VqpmEscapeBlock* pBlock) {
  WriteEscapeHeader(pBlock, ZV_VQPM_SET_ESC);
  return ExtEscape(hdc, static_cast<int>(ZV_VQPM_SET_ESC), static_cast<int>(sizeof(*pBlock)),
                   reinterpret_cast<LPCSTR>(pBlock), 0, nullptr);
}

// Reads the custom box state and carries its retention and user box values into pdMain. Returns 0
// without pdMain, otherwise the escape's result; pdMain changes only when that is 1.
int ReadCustomBoxInfo(HDC hdc, CPrinterData& pd, CustomBoxEscapeBlock* pAnswer) {
  PrivateBlockHeader* pMain = pd.GetMainPrivateData();
  if (!pMain) return 0;
  // The request has its own small buffer, so clearing the answer does not touch it.
  BYTE header[sizeof(EscapeBlockHeader)];
  WriteEscapeHeader(header, kEscapeCodeCustomBox);
  std::memset(pAnswer, 0, sizeof(*pAnswer));
  const int result = ExtEscape(hdc, static_cast<int>(ZV_CUSTOMBOXINFO_ESC), sizeof(header),
                               reinterpret_cast<LPCSTR>(header), static_cast<int>(sizeof(*pAnswer)),
                               reinterpret_cast<LPSTR>(pAnswer));
  if (result != 1) return result;
  // Two masked writes go into the same DWORD. A set flag with mode 2 gives 0x100002 in bits 0 to
  // 20, while bits 21 to 31 stay as they were.
  PutBits<DWORD>(pMain, offsetof(PDMAIN, dwJobRetention), kJobRetentionOn,
                 (pAnswer->bJobRetention & 1u) ? kJobRetentionOn : 0u);
  PutBits<DWORD>(pMain, offsetof(PDMAIN, dwJobRetention), kJobRetentionModeMask, pAnswer->wRetentionMode);
  WriteMain<WORD>(pMain, offsetof(PDMAIN, UserBox.wUserBoxMode), pAnswer->wUserBoxMode);
  return result;
}

// Uses the same header code as the read; the escape number is what tells setting from asking.
int SendCustomBoxSet(HDC hdc, CustomBoxEscapeBlock* pBlock) {
  WriteEscapeHeader(pBlock, kEscapeCodeCustomBox);
  return ExtEscape(hdc, static_cast<int>(ZV_CUSTOMBOXSET_ESC), static_cast<int>(sizeof(*pBlock)),
                   reinterpret_cast<LPCSTR>(pBlock), 0, nullptr);
}

// Spreads a four-byte answer over three places in pdMain: byte 0 goes whole to offset 477, bit 0
// of byte 1 becomes bit 26 of the DWORD at 16, and the WORD at 2 becomes the retention mode. A
// failed escape leaves pdMain untouched.
int ReadJobRetention(HDC hdc, CPrinterData& pd) {
  PrivateBlockHeader* pMain = pd.GetMainPrivateData();
  if (!pMain) return 0;
  BYTE a[4];
  if (!Ask(hdc, ZV_JOBRETENTION_ESC, a, sizeof a)) return 0;
  PutBits<DWORD>(pMain, 16, 1u << 26, (a[1] & 1u) ? 1u << 26 : 0u);
  WriteMain<BYTE>(pMain, 477, a[0]);
  // The mode field is 20 bits wide and the answer 16, so bits 16 to 19 are cleared here. The on
  // flag in bit 20 is kept.
  PutBits<DWORD>(pMain, offsetof(PDMAIN, dwJobRetention), kJobRetentionModeMask, Get<WORD>(a, 2));
  return 1;
}

int ReadDuplexState(HDC hdc, CPrinterData& pd) {
  PrivateBlockHeader* pMain = pd.GetMainPrivateData();
  if (!pMain) return 0;
  BYTE a[4];
  if (!Ask(hdc, ZV_DUPLEX_ESC, a, sizeof a)) return 0;
  // The two flags arrive in separate bytes but share one WORD, so they are merged one bit at a
  // time.
  PutBits<WORD>(pMain, 64, 0x2, (a[0] & 1u) ? 0x2 : 0);
  PutBits<WORD>(pMain, 64, 0x4, (a[1] & 1u) ? 0x4 : 0);
  // The top two bits of this WORD are kept: a held 0xC000 and an answer of 0x0005 give 0xC005.
  PutBits<WORD>(pMain, 66, 0x3FFF, Get<WORD>(a, 2));
  return 1;
}

// The answer is split between pdMain and the public DEVMODE. Both are required before the device
// is asked, so that neither is updated without the other.
int ReadMediaType(HDC hdc, CPrinterData& pd) {
  PrivateBlockHeader* pMain = pd.GetMainPrivateData();
  DEVMODEW* pDevMode = pd.GetDevModeW();
  if (!pMain || !pDevMode) return 0;
  BYTE a[8];
  if (!Ask(hdc, ZV_MEDIATYPE_ESC, a, sizeof a)) return 0;
  WriteMain<WORD>(pMain, 370, Get<WORD>(a, 0));
  pDevMode->dmMediaType = Get<DWORD>(a, 4);
  return 1;
}

int ReadNotifyModes(HDC hdc, CPrinterData& pd) {
  PrivateBlockHeader* pMain = pd.GetMainPrivateData();
  if (!pMain) return 0;
  BYTE a[4];
  if (!Ask(hdc, ZV_NOTIFYMODE_ESC, a, sizeof a)) return 0;
  PutBits<WORD>(pMain, 998, 0x3, Get<WORD>(a, 0));
  // This WORD also carries the 0x4 bit set by ReadJobStoragePromptFlag; the separate masks let
  // both run in either order.
  PutBits<WORD>(pMain, 2020, 0x3, Get<WORD>(a, 2));
  return 1;
}

int ReadJobPromptFlag(HDC hdc, CPrinterData& pd) {
  PrivateBlockHeader* pMain = pd.GetMainPrivateData();
  if (!pMain) return 0;
  BYTE a[sizeof(CustomBoxEscapeBlock)];
  if (!Ask(hdc, ZV_JOBPROMPT_ESC, a, sizeof a)) return 0;
  // The answer buffer is as large as a custom box block, but just bit 0 of its first WORD is used.
  PutBits<WORD>(pMain, 2012, 0x1, Get<WORD>(a, 0));
  return 1;
}

int ReadJobStoragePromptFlag(HDC hdc, CPrinterData& pd) {
  PrivateBlockHeader* pMain = pd.GetMainPrivateData();
  if (!pMain) return 0;
  BYTE a[2];
  if (!Ask(hdc, ZV_PROFILEFLAG_ESC, a, sizeof a)) return 0;
  // Reduced to bit 0 before it is moved to 0x4; the 0x3 bits belong to ReadNotifyModes.
  PutBits<WORD>(pMain, 2020, 0x4, (Get<WORD>(a, 0) & 1u) ? 0x4 : 0);
  return 1;
}

// Copies a DEVMODE whose stated sizes may exceed the buffers, and returns the bytes copied or 0 if
// the fields up to dmDriverExtra do not fit. Example: dmSize 220 and dmDriverExtra 1000 in buffers
// of 600 copy 600 bytes, and the copy then states 220 and 380.
DWORD CopyDevModeAnswer(const BYTE* pAnswer, DWORD cbAnswer, BYTE* pTarget, DWORD cbTarget) {
  constexpr DWORD kHeader = offsetof(DEVMODEW, dmDriverExtra) + sizeof(WORD);
  if (cbAnswer < kHeader || cbTarget < kHeader) return 0;
  // Added as DWORDs, because the sum of two WORDs can exceed 65535.
  const DWORD cbOwn = DWORD{Get<WORD>(pAnswer, offsetof(DEVMODEW, dmSize))} +
                      Get<WORD>(pAnswer, offsetof(DEVMODEW, dmDriverExtra));
  DWORD cb = cbOwn < cbAnswer ? cbOwn : cbAnswer;
  if (cb > cbTarget) cb = cbTarget;
  if (cb < kHeader) return 0;
  std::memcpy(pTarget, pAnswer, cb);
  // What was cut off is not claimed by the copy: its sizes stay within it.
  const WORD wSize = Get<WORD>(pTarget, offsetof(DEVMODEW, dmSize));
  if (wSize > cb) {
    // No value is lost in the cast, since cb is below a WORD here.
    const WORD wCut = static_cast<WORD>(cb);
    std::memcpy(pTarget + offsetof(DEVMODEW, dmSize), &wCut, 2);
  }
  const WORD wPublic = Get<WORD>(pTarget, offsetof(DEVMODEW, dmSize));
  if (DWORD{wPublic} + Get<WORD>(pTarget, offsetof(DEVMODEW, dmDriverExtra)) > cb) {
    // dmSize was cut to cb at most just before, so the difference cannot go below 0; it is 0 when
    // the public part fills the copy.
    const WORD wExtra = static_cast<WORD>(cb - wPublic);
    std::memcpy(pTarget + offsetof(DEVMODEW, dmDriverExtra), &wExtra, 2);
  }
  return cb;
}

// Asks the driver for its DEVMODE, sending the object's own as input when bSendOwn is set. Returns
// 0 without a DEVMODE or with an unusable answer, otherwise the escape's result.
int ExchangeDevMode(HDC hdc, CPrinterData& pd, bool bSendOwn) {
  DEVMODEW* pDevMode = pd.GetDevModeW();
  if (!pDevMode) return 0;
  const DWORD cbHeld = pd.GetDevModeSizeW();
  const DWORD cbOwn = DWORD{pDevMode->dmSize} + pDevMode->dmDriverExtra;
  // The smaller of the stated and the held size, so that neither the sending nor the copy back
  // goes past the object's buffer.
  const DWORD cb = cbOwn < cbHeld ? cbOwn : cbHeld;
  if (cb == 0) return 0;
  // The answer lands in a buffer of its own: the object's DEVMODE takes it
  // only when the escape succeeded, and only what fits.
  std::vector<BYTE> answer(cb, 0);
  const int result =
      ExtEscape(hdc, static_cast<int>(ZV_DEVMODE_ESC), bSendOwn ? static_cast<int>(cb) : 0,
                bSendOwn ? reinterpret_cast<LPCSTR>(pDevMode) : nullptr, static_cast<int>(cb),
                reinterpret_cast<LPSTR>(answer.data()));
  if (result != 1) return result;
  if (!CopyDevModeAnswer(answer.data(), cb, reinterpret_cast<BYTE*>(pDevMode), cb)) return 0;
  // Told after the new bytes are in place, and not at all when the exchange failed.
  pd.CurrentDevModeReplaced();
  return result;
}

}  // namespace zv::ui
