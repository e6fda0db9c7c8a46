// Texts of the driver's dialogs: the string tables a dialog loads its control
// texts and captions from, and the copies between wide and narrow text in a
// dialog's code page. The dialog bases and the free dialog helpers share
// these; each keeps only its own font and logging choices.
#pragma once

#include <cstddef>

#include "platform/types.h"

class CApiPrinterData;

namespace zv::ui {

// A control text is loaded with at most this many characters, terminator
// included.
inline constexpr UINT kDlgTextChars = 400;
// A code-page conversion writes at most this many bytes.
inline constexpr size_t kMaxConvertBytes = 0x4000;

// {control id, string id}: string 0 gives the control an empty text.
struct DlgControlString {
  WORD wCtrlId;
  WORD wStringId;
};

// {string id, buffer, its capacity in characters (terminator included)}:
// the string is loaded into the buffer, cut to its capacity, without its
// mnemonic (StripMnemonicText: a title bar shows no access key), and
// becomes the window caption.
struct DlgCaptionString {
  WORD wStringId;
  LPWSTR pszBuffer;
  UINT cchBuffer;
};

// Wide to narrow. With bConvert, the text is converted with uCodePage (0:
// the process ANSI code page) into pszDst of cbDst bytes (at most
// kMaxConvertBytes are used), cut before the first character that does not
// fit, never inside a multi-byte character or a surrogate pair. Without
// bConvert, the low byte of each unit is kept (cut to cbDst - 1). Always
// terminates a destination of at least one byte. False when the conversion
// fails; the destination is then empty. A null source gives an empty text.
bool NarrowText(LPSTR pszDst, size_t cbDst, LPCWSTR pszSrc, UINT uCodePage, bool bConvert);

// Narrow to wide, the same way the other round: with bConvert through
// uCodePage (0: the ANSI code page; at most kMaxConvertBytes bytes of the
// source are read), else each byte becomes one unit. The result is cut to
// cchDst - 1 units, never inside a surrogate pair. False on failure (empty
// destination).
bool WidenText(LPWSTR pszDst, size_t cchDst, LPCSTR pszSrc, UINT uCodePage, bool bConvert);

// Loads string uStringId of the printer data into pszBuffer of cchBuffer
// characters (cut there). A string the interface language lacks gives the
// English text the printer data falls back to. String 0, a string English
// lacks too, and a missing printer data give an empty text. False only for a
// buffer of no room.
bool LoadUiString(CApiPrinterData* pPrinterData, UINT uStringId, LPWSTR pszBuffer, UINT cchBuffer);

// Removes a label's access-key "&" in place ("&&" stays one "&"); the first
// "(&X)" group of the Asian languages goes as a whole. Null is left alone.
void StripMnemonicText(LPWSTR pszText);

// Removes a label's access key as the feature modules' pages do: for the
// languages that write it bracketed (language byte 1, 13, 17, 18, 41, 192,
// 193) the first "(&X)" group; else the first "&&" becomes "&" or, without
// one, the first "&" goes unless a space follows it. At most cchMax
// characters are read. Null is left alone.
void RemoveAccessKey(LPWSTR psz, size_t cchMax, BYTE bLanguage);

// The code page a narrow copy uses for an ANSI code page: the code page
// itself when it is 874, 932, 936, 949, 950, 1250, 1251 or 1253-1256, else 0
// (byte narrowing).
UINT NarrowingCodePage(UINT uAnsiCodePage);

}  // namespace zv::ui
