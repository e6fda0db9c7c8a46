// Free helpers of the driver's dialogs and pages: control state and
// geometry, texts, fonts, list-view texts, host names, file lines, registry
// reads, and the transparent bitmaps of the status and About dialogs.
// One copy for every dialog; the dialog bases' members of these names call
// them. A missing control is left alone by every control helper.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "framework/ui/dialog_text.h"
#include "platform/types.h"
#include "platform/wingdi.h"
#include "platform/commctrl_listview.h"
#include "platform/winuser.h"

class CApiPrinterData;

namespace zv::ui {

// ---- Control state and geometry -------------------------------------------

void EnableDlgItem(HWND hDlg, INT nCtrlId);
void DisableDlgItem(HWND hDlg, INT nCtrlId);
void ShowDlgItem(HWND hDlg, INT nCtrlId);
void HideDlgItem(HWND hDlg, INT nCtrlId);
// The point (screen coordinates) lies inside the control's window rectangle.
bool IsPointInDlgItem(HWND hDlg, INT nCtrlId, POINT ptScreen);
// Width and height grow by dx and dy pixels (never below 0).
void ResizeDlgItemBy(HWND hDlg, INT nCtrlId, INT dx, INT dy);
// The control moves by dx and dy pixels in the dialog.
void MoveDlgItemBy(HWND hDlg, INT nCtrlId, INT dx, INT dy);
// A rectangle in screen coordinates into the client coordinates of hWnd.
void ScreenRectToClient(HWND hWnd, RECT* pRect);
// The control's window rectangle in the dialog's client coordinates; false
// (an empty rectangle) without the control.
bool GetDlgItemClientRect(HWND hDlg, INT nCtrlId, RECT* pRect);

// ---- Fonts and texts ---------------------------------------------------------

// The font description of the status, About and recent-printer dialogs (a
// table of their own, apart from the dialog bases'): size 8, charset 1, first
// face "Sans Serif", second "Microsoft Sans Serif" ("Segoe UI" both on Vista
// or later for a Vista-layout language); 1 and 41 9 pt charset 178; 2 and 25
// 8 pt 204; 8 9 pt 161; 13 9 pt 177; 30 9 pt 222; 17, 18, 192, 193 9 pt with
// charsets 128, 129, 134, 136 and the faces "Ms UI Gothic", "Gulim",
// "Simsun", "PMingliu" (both faces).
struct DialogFontDesc {
  WCHAR szFirstFace[260];
  WCHAR szSecondFace[260];
  BYTE bCharset;
  INT nPoints;
};
void GetDialogFont(WORD wLanguage, bool bVista, DialogFontDesc* pDesc);
// A font of the description's second face at the screen's dpi (weight 400,
// OUT_TT_PRECIS, clip 0x80, PROOF_QUALITY). The caller deletes it.
HFONT CreateFontFromDesc(const DialogFontDesc& desc);

// comctl32.dll reports a major version above 5.
bool IsComCtl6OrLater();

// Control texts (400 characters each) and caption buffers (cut to their
// capacity); the window caption is left alone. Controls get hFont when one
// is given, else the font in *phFont (made from GetDialogFont's second face
// when the slot is empty; the caller deletes it); none in a right-to-left
// dialog.
struct HelperStringsFont {
  WORD wLanguage = 9;
  bool bVista = true;
  bool bRightToLeft = false;
  HFONT hFont = nullptr;     // the status dialog's own font
  HFONT* phFont = nullptr;   // the About dialog's kept font
};
void LoadDlgStrings(HWND hDlg, CApiPrinterData* pPrinterData, const DlgControlString* pControls, INT nControls,
                    const DlgCaptionString* pCaptions, INT nCaptions, const HelperStringsFont& font);

// The dialogs' two copies (see NarrowText/WidenText): narrow to wide at most
// 400 units, wide to narrow at most 0x4000 bytes, through uCodePage when it
// is set or bForce; a failed conversion empties the destination and writes
// "BaseDlg::CopyString(): Error - Could not convert the string!\n".
LPWSTR CopyString(LPWSTR pszDst, size_t cchDst, LPCSTR pszSrc, UINT uCodePage, bool bForce);
LPSTR CopyString(LPSTR pszDst, size_t cbDst, LPCWSTR pszSrc, UINT uCodePage, bool bForce);
// Copies cut to the destination's size (always terminated when it has room
// for one character); the destination, null without one.
LPSTR StrCopyA(LPSTR pszDst, size_t cbDst, LPCSTR pszSrc);
LPWSTR StrCopyW(LPWSTR pszDst, size_t cchDst, LPCWSTR pszSrc);

// ---- Memory, list views, names, files, registry, process --------------------

// A zeroed, locked GHND block of cb bytes; false for 0 bytes or a failed
// allocation or lock (nothing left allocated).
bool AllocGlobalBlock(void** ppBlock, HGLOBAL* phBlock, SIZE_T cb);
void FreeGlobalBlock(HGLOBAL hBlock);

// The texts of one list-view item, its lParam: nCount texts, one a
// sub-item.
struct ListViewItemTexts {
  INT nCount;
  const LPCWSTR* ppTexts;
};
// LVN_GETDISPINFO: the sub-item's text of the item's ListViewItemTexts into
// the notification's buffer (cut to it); an empty text beyond the count or
// for a null text. Nothing unless the text is asked for.
void OnListViewGetDispInfo(HWND hDlg, NMLVDISPINFOW* pInfo);

// Whether a bitmap kept from a paint on a window (bWindow: it was made for
// one) is what a bitmap made compatible with this paint's target of w x h
// would be: a window's target always makes 32-bit bitmaps without colour
// masks; any other target takes the format of what is selected there, and
// one is made anew.
bool SameWindowBitmap(HBITMAP hBitmap, bool bWindow, HDC hdc, INT w, INT h);

// At most 15 characters, each a letter, digit, '_' or '-'.
bool IsValidHostName(LPCSTR pszName);

// One line ending in CR LF (both kept, then a terminator) read a byte at a
// time; the bytes read. 0 at the end of the file, on a read error, when the
// line does not fit the cbBuffer bytes with its terminator, or for a null
// argument. Never writes past the buffer.
DWORD ReadFileLine(HANDLE hFile, LPSTR pszBuffer, DWORD cbBuffer);

// The machine-wide registry helpers of the whole driver (the 3-D binding,
// the selection pages and the auto-configuration code use these three).
// A value of an HKEY_LOCAL_MACHINE sub-key opened for reading; false when the
// key or value is missing or the buffer cannot hold the whole value.
bool ReadHKLMValueA(LPCSTR pszSubKey, LPCSTR pszValue, BYTE* pBuffer, DWORD* pcbBuffer);
// Writes a value of an HKEY_LOCAL_MACHINE sub-key, opened with full access
// or else created (non-volatile); false when neither works or the write fails.
bool WriteHKLMValueA(LPCSTR pszSubKey, LPCSTR pszValue, DWORD dwType, const BYTE* pData, DWORD cbData);
// Deletes a value of an HKEY_LOCAL_MACHINE sub-key; false when the key does
// not open or the value is not there.
bool DeleteHKLMValueA(LPCSTR pszSubKey, LPCSTR pszValue);

// The file-name pattern of the 3-D device view library by the machine-wide
// "RX3D_DLL" of "SOFTWARE\\Morvade Quel\\Shared Files": 1 the system's own
// library "VQ3D60_%s.dll", anything else or missing the outside drawer
// "VQ3M60_%s.dll".
const char* GetRX3DDllPattern();

// The lower-cased path of the process's main module lacks "explorer.exe".
bool IsNotExplorerProcess();

// ---- Help files ----------------------------------------------------------------

// The compiled help file of the dialogs for a language byte: the model
// line's file (CPrinterData::SelectOemChmName when bOemLine, else
// SelectChmName) when it can be read, else the English file of the same
// line. pathOf makes a path of a file name; szName gets the language's own
// name (the one tried first).
std::string SelectChmHelpFile(bool bOemLine, BYTE bLanguage, const std::function<std::string(const char*)>& pathOf,
                              char szName[13]);

// A topic of a compiled help file: to the printer data's web help first
// (given bWebLanguage), else to HTML Help without an owner window. False
// when neither takes it.
bool ShowChmHelpTopic(CApiPrinterData* pData, BYTE bWebLanguage, LPCSTR pszTopic, const std::string& chmPath);

// ---- Transparent bitmaps ------------------------------------------------------

// A new 1-bit mask of the bitmap's size: 1 where the bitmap has crKey, 0
// elsewhere. bCopy clear: the key pixels of the bitmap become black; set:
// the mask is copied over the bitmap as crKey and black. Null on failure.
HBITMAP CreateBitmapMask(HDC hdc, HBITMAP hBitmap, COLORREF crKey, bool bCopy);

struct TransparentPlacement {
  UINT uBitmapId;
  bool bRoundBackground;
  RECT rcItem;   // the control, client coordinates
  POINT ptOffset;  // of the picture inside rcItem
  SIZE size;     // the picture's size on the DC
};
inline constexpr COLORREF kRoundBackgroundFill = 0x00FCEFD7;  // RGB(215, 239, 252)
inline constexpr COLORREF kRoundBackgroundPen = 0x00FDDE99;   // RGB(153, 222, 253)
// Bitmap uBitmapId of the dialog's instance stretched to the size, its
// top-left pixel's colour transparent, over a rounded rectangle (corner 5)
// when asked. False without the bitmap.
bool DrawTransparentBitmap(HWND hDlg, HDC hdc, const TransparentPlacement& placement, DWORD dwRop);
// The bitmap centred in the control (offsets at least 1; with bCap the
// vertical one at most 7), drawn with DrawTransparentBitmap.
bool DrawDlgItemBitmap(HWND hDlg, HDC hdc, UINT uBitmapId, INT nCtrlId, bool bRoundBackground, bool bCap);


// ---- The job-time dialogs' utilities ------------------------------------------

// The window's width and height grow by dx and dy; its top-left corner stays.
void ResizeWindowBy(HWND hWnd, INT dx, INT dy);
// Copies the source with its terminator; nothing when either is missing.
void StrCopyChecked(LPSTR pszDst, LPCSTR pszSrc);
// Removes leading and trailing blanks (U+0020; with bFlag 1 also U+3000);
// true when anything was removed.
bool TrimSpacesW(LPWSTR pszText, BYTE bFlag);
// Removes a ':' that is the last character (not the fullwidth colon).
void StripTrailingColon(LPWSTR pszText);
// Digit values 0 to 9 (or digit characters) of the field into a text of
// nLength + 1 bytes; any other byte ends the text there.
LPSTR DigitsToText(LPSTR pszDst, const BYTE* pField, size_t nLength);
// Every byte '0' to '9' / every unit U+0030 to U+0039 / every byte an ASCII
// letter or digit; the empty text too (a null text is refused).
bool IsAllDigits(LPCSTR pszText);
bool IsAllDigitsW(LPCWSTR pszText);
bool IsAlnumAscii(LPCSTR pszText);
// No lead byte of a UTF-8 sequence of three or more bytes before the scan
// stops (at the terminator, a continuation byte, 0xFE or 0xFF).
bool IsUtf8Upto2Bytes(LPCSTR pszUtf8);
// A non-empty text of ASCII characters below 0x7F and the Japanese and
// Chinese script blocks, for a model whose extended-script login word is
// set; nMaxChars the dialog's maximum login length (a longer text is
// refused).
bool IsExtendedScriptText(LPCSTR pszUtf8, WORD wExtScriptLogin, size_t nMaxChars);
// 1 valid; -1 empty; -3 malformed; -4 holds a blank; -5 holds a character
// above U+007F, or its 8-bit form (with the dialog's code page, see
// CopyString) does not fit 128 (ValidateEmailAddress2: 256) bytes.
INT ValidateEmailAddress(LPCWSTR pszAddress, UINT uCodePage);
INT ValidateEmailAddress2(LPCWSTR pszAddress, UINT uCodePage);

// The two flags the second print-option dialog keeps beside its login-text
// test: the text held script characters (bExtScript), the text was refused
// by the two-byte UTF-8 test (bMultiByte).
struct LoginTextFlags {
  BYTE bExtScript = 0;
  BYTE bMultiByte = 0;
};
// The login-text rule by the model's login kind (wExtUserLogin): 0 a text of
// digits only (the empty text too); 1 the empty text, else a text that
// IsUtf8Upto2Bytes or, when that refuses, IsExtendedScriptText accepts; any
// other kind nothing. With pFlags both flags are cleared first; a refused
// UTF-8 test raises bMultiByte, an accepted script test bExtScript. A null
// text is refused.
bool IsLoginTextAllowed(LPCSTR pszUtf8, WORD wExtUserLogin, WORD wExtScriptLogin, size_t nMaxChars,
                        LoginTextFlags* pFlags);
// The size of one management-code entry, the block the memory test asks for.
inline constexpr SIZE_T kManageCodeEntryBytes = 25696;
// True when a global block of one management-code entry cannot be had; a
// block that could be had is freed at once.
bool IsOutOfMemory();
// The settings object's conversion: the wide text in the system ANSI code
// page into a destination of kAnsiTextBytes bytes (terminator included),
// emptied first; a failed conversion leaves it empty and writes
// "CWMSettings::CopyString(): Error - Could not convert the string!\n".
inline constexpr size_t kAnsiTextBytes = 260;
LPSTR CopyString(LPSTR pszDst, LPCWSTR pszSrc);
// The UI string into pszWide (kAnsiTextBytes characters) and, converted by
// the two-argument CopyString, into pszAnsi (kAnsiTextBytes bytes). False
// only when a buffer is missing; a string that cannot be loaded leaves both
// empty and still gives true.
bool LoadStringAnsi(CApiPrinterData* pPrinterData, UINT uStringId, LPWSTR pszWide, LPSTR pszAnsi);

// ---- Layout and pictures of the printer selection dialogs ---------------------

// Moves and resizes the fixed controls of a selection dialog or page
// (templates 829 host dialog, 830 Search Printer, 831 Recently Used, 832
// Options, 833 Favorites, 834 Save dialog) for the UI languages whose texts
// do not fit the English layout: the setup record's language override when
// it is on, else the printer data's language (its low byte). Controls the
// window lacks are skipped.
void AdjustDialogLayout(HWND hWnd, INT nTemplate, CApiPrinterData* pPrinterData);
// The same for a language given; bVista: the changes of Windows Vista on.
void AdjustDialogLayoutFor(HWND hWnd, INT nTemplate, BYTE bLanguage, bool bVista);
// The "PNGS" picture of the module decoded into a bitmap the caller owns;
// null when it is missing or cannot be decoded.
HBITMAP LoadPngAsBitmap(HMODULE hModule, UINT uPictureId);
// The 1-bit mask of the bitmap's bottom-left pixel colour (CreateBitmapMask
// with the copy flag clear: those pixels turn black in the bitmap). When no
// memory DC or pixel buffer can be had the bitmap is deleted and the result
// is null.
HBITMAP CreateMaskFromCorner(HBITMAP hBitmap);

}  // namespace zv::ui
