// The library's side of the private escapes to the rendering core: the
// print-policy block filled from pdMain and copied back into it (the pairs
// of kVqpmFields in escape_blocks.h, the same table the rendering core
// uses), and each getter and setter as the document events send it on the
// device context. An answer is used only when the escape returns 1; an
// escape that fails changes nothing here.
//
// pdMain is always reached through its block header and each field only
// where it lies inside the block's own dwSize.
#pragma once

#include "framework/escape_blocks.h"
#include "framework/private_block.h"
#include "platform/devmode.h"
#include "platform/types.h"

class CPrinterData;

namespace zv::ui {

// The header of an input block: tag "JESC", size 0, the code word.
void WriteEscapeHeader(void* pBlock, DWORD dwCode);

// Clears the 912 bytes and fills the block for ZV_VQPM_SET_ESC from pdMain
// (null: the all-zero block with its header). The user name is copied as a
// terminated text of at most 321 characters.
void FillVqpmBlock(const PrivateBlockHeader* pMain, VqpmEscapeBlock* pBlock);

// Which pairs CopyVqpmBlockToMain copies.
enum class VqpmCopy {
  kAll,                // every pair
  kDirectoryMarkers,   // only the directory markers (block offsets 804 to 817)
};
// Copies the block into pdMain. afterNup (may be null) runs right after the
// policy bits and the N-up byte were copied, with pArg.
void CopyVqpmBlockToMain(const VqpmEscapeBlock& block, PrivateBlockHeader* pMain, VqpmCopy what,
                         void (*afterNup)(void*) = nullptr, void* pArg = nullptr);

// True when the block's user name is empty.
bool VqpmUserNameEmpty(const VqpmEscapeBlock& block);

// ZV_VQPM_GET_ESC: the first 12 bytes of the block go out, the answer comes
// back in the same block. The escape's result.
int GetVqpmBlock(HDC hdc, VqpmEscapeBlock* pBlock);
// ZV_VQPM_SET_ESC with the whole block (its header rewritten). The
// escape's result.
int SetVqpmBlock(HDC hdc, VqpmEscapeBlock* pBlock);

// The getters and setters of the start of a document, each on the printer-
// data object's current pdMain (and DEVMODE for 0x80004 and 0x8000A). Each
// returns the escape's result; without pdMain nothing is sent and 0 is
// returned.
int ReadCustomBoxInfo(HDC hdc, CPrinterData& pd, CustomBoxEscapeBlock* pAnswer);  // 0x80000
int SendCustomBoxSet(HDC hdc, CustomBoxEscapeBlock* pBlock);                     // 0x80001
int ReadJobRetention(HDC hdc, CPrinterData& pd);                                 // 0x80002
int ReadDuplexState(HDC hdc, CPrinterData& pd);                                  // 0x80003
int ReadMediaType(HDC hdc, CPrinterData& pd);                                    // 0x80004
int ReadNotifyModes(HDC hdc, CPrinterData& pd);                                  // 0x80005
int ReadJobPromptFlag(HDC hdc, CPrinterData& pd);                                // 0x80009
// 0x8000B: the job-storage prompt bit (bit 2 of pdMain's word at 2020).
int ReadJobStoragePromptFlag(HDC hdc, CPrinterData& pd);                         // 0x8000B

// 0x8000A: the object's DEVMODE replaced by the device context's (with
// bSendOwn the device context's DEVMODE is first replaced by the object's).
// Both copies are bounded: the rendering core writes at most the size given
// here, and only the bytes that fit the object's DEVMODE and the answer's
// own dmSize + dmDriverExtra are taken over.
int ExchangeDevMode(HDC hdc, CPrinterData& pd, bool bSendOwn);

// Copies a DEVMODE answer of cbAnswer bytes into a DEVMODE of cbTarget
// bytes: at most the smaller of the two sizes and of the answer's own
// dmSize + dmDriverExtra. The bytes copied (0 when the answer has no
// readable header).
DWORD CopyDevModeAnswer(const BYTE* pAnswer, DWORD cbAnswer, BYTE* pTarget, DWORD cbTarget);

}  // namespace zv::ui
