// The output-device 3-D picture's decisions: the camera of a model, the
// highlight mask of an output bin, of a mailbox tray and of the default
// tray. Masks are bit numbers: T is bit 28 alone, T+k bit 28 with bit k.
#pragma once

#include <vector>

#include "platform/types.h"

namespace zv::uifeat {

inline constexpr DWORD kOutputHighlightT = 1u << 28;
inline constexpr DWORD OutputT(unsigned k) { return kOutputHighlightT | (1u << k); }

// The camera of the output picture: the view turned to the left side
// first, then a distance, or the camera's three values alone.
struct OutputCamera {
  bool bLeft = false;
  bool bDistance = false;
  float fDistance = 0.0f;
  bool bCamera = false;
  float f1 = 0.0f, f2 = 0.0f, f3 = 0.0f;
};
// False for a model without an entry.
bool OutputCameraFor(DWORD dwClass, DWORD dwFamily, OutputCamera* pCamera);

// The output bins whose highlight is a mailbox tray's.
bool IsMailboxBin(WORD wBinId);

// What an output bin highlights: a mask of its own (0 for a bin without a
// row), or the mailbox rule (number 0) or the default tray rule.
enum class BinHighlight { kMask, kMailbox, kDefaultTray };
// wStaple: pdMain's staple word (its low byte and bits 8 and 9 pick the
// mask of bins 25 and 63).
BinHighlight OutputBinMaskFor(WORD wBinId, DWORD dwClass, DWORD dwFamily, WORD wStaple, DWORD* pdwMask);

// The five model flags of the mailbox rule; installedKinds: the kinds of
// the installed device options in table order.
struct MailboxFlags {
  bool A = false, B = false, C = false, D = false, E = false;
};
MailboxFlags MailboxFlagsFor(DWORD dwClass, DWORD dwFamily, const std::vector<WORD>& installedKinds);
// The mask of mailbox number n; false: no highlight call (16 and above).
// bMailboxBit: the mailbox bit of pdMain (its word at +402, bit 12).
bool MailboxMaskFor(WORD n, bool bMailboxBit, const MailboxFlags& flags, DWORD* pdwMask);

// The default tray rule's masks, one a highlight call in order (the last
// one stays).
std::vector<DWORD> DefaultTrayMasks(DWORD dwClass, DWORD dwFamily, const std::vector<WORD>& installedKinds);

}  // namespace zv::uifeat
