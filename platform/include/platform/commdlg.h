// Common dialogs: open and save file names, colours, fonts, and the folder
// browser. Each call takes its answer from a script the test sets (zv::ui
// below, as platform/msgbox.h scripts message boxes) and is recorded in the
// call log of platform/ui_calllog.h. Without a scripted answer the dialog is
// cancelled, as a user pressing Esc would, unless a person answers the
// windows (the X11 presenter of platform/ui_present.h runs, or a test
// pretends one does, platform/ui_test.h): then the platform's own plain
// dialog is shown, modal to the owner's window, and the person's choice is
// the answer, made with the same checks and callbacks as a scripted one.
//
// A file name answer goes through the checks of the flags the caller gave,
// on platform/fs: OFN_FILEMUSTEXIST, OFN_PATHMUSTEXIST and, for saving,
// OFN_OVERWRITEPROMPT show the message box Windows shows (platform/msgbox.h
// answers it); a refused answer leaves the dialog open for the next one.
// Unless OFN_NOCHANGEDIR, the current directory becomes the folder of the
// chosen file.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/types.h"
#include "platform/wingdi.h"

// --- File names ---------------------------------------------------------------

using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEW {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCWSTR lpstrFilter;
  LPWSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;
  LPWSTR lpstrFile;
  DWORD nMaxFile;
  LPWSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCWSTR lpstrInitialDir;
  LPCWSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCWSTR lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
  void* pvReserved;
  DWORD dwReserved;
  DWORD FlagsEx;
};
struct OPENFILENAMEA {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCSTR lpstrFilter;
  LPSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;
  LPSTR lpstrFile;
  DWORD nMaxFile;
  LPSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCSTR lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;
  void* pvReserved;
  DWORD dwReserved;
  DWORD FlagsEx;
};
using LPOPENFILENAMEW = OPENFILENAMEW*;
using LPOPENFILENAMEA = OPENFILENAMEA*;
// The size of the structure before pvReserved (older callers).
#define OPENFILENAME_SIZE_VERSION_400W 136u
#define OPENFILENAME_SIZE_VERSION_400A 136u

static_assert(sizeof(OPENFILENAMEW) == 152 && offsetof(OPENFILENAMEW, lpstrFilter) == 24 &&
              offsetof(OPENFILENAMEW, nFilterIndex) == 44 && offsetof(OPENFILENAMEW, lpstrFile) == 48 &&
              offsetof(OPENFILENAMEW, nMaxFile) == 56 && offsetof(OPENFILENAMEW, lpstrTitle) == 88 &&
              offsetof(OPENFILENAMEW, Flags) == 96 && offsetof(OPENFILENAMEW, nFileOffset) == 100 &&
              offsetof(OPENFILENAMEW, lpstrDefExt) == 104 && offsetof(OPENFILENAMEW, pvReserved) == 136 &&
              offsetof(OPENFILENAMEW, FlagsEx) == 148);
static_assert(sizeof(OPENFILENAMEA) == 152);

#define OFN_READONLY 0x00000001u
#define OFN_OVERWRITEPROMPT 0x00000002u
#define OFN_HIDEREADONLY 0x00000004u
#define OFN_NOCHANGEDIR 0x00000008u
#define OFN_SHOWHELP 0x00000010u
#define OFN_ENABLEHOOK 0x00000020u
#define OFN_NOVALIDATE 0x00000100u
#define OFN_ALLOWMULTISELECT 0x00000200u
#define OFN_EXTENSIONDIFFERENT 0x00000400u
#define OFN_PATHMUSTEXIST 0x00000800u
#define OFN_FILEMUSTEXIST 0x00001000u
#define OFN_CREATEPROMPT 0x00002000u
#define OFN_SHAREAWARE 0x00004000u
#define OFN_NOREADONLYRETURN 0x00008000u
#define OFN_NOTESTFILECREATE 0x00010000u
#define OFN_EXPLORER 0x00080000u
#define OFN_NODEREFERENCELINKS 0x00100000u
#define OFN_LONGNAMES 0x00200000u
#define OFN_ENABLESIZING 0x00800000u
#define OFN_DONTADDTORECENT 0x02000000u
#define OFN_FORCESHOWHIDDEN 0x10000000u

BOOL GetOpenFileNameW(LPOPENFILENAMEW lpofn);
BOOL GetOpenFileNameA(LPOPENFILENAMEA lpofn);
BOOL GetSaveFileNameW(LPOPENFILENAMEW lpofn);
BOOL GetSaveFileNameA(LPOPENFILENAMEA lpofn);

// --- Colours --------------------------------------------------------------------

using LPCCHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct CHOOSECOLORW {
  DWORD lStructSize;
  HWND hwndOwner;
  HWND hInstance;
  COLORREF rgbResult;
  COLORREF* lpCustColors;
  DWORD Flags;
  LPARAM lCustData;
  LPCCHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
};
struct CHOOSECOLORA {
  DWORD lStructSize;
  HWND hwndOwner;
  HWND hInstance;
  COLORREF rgbResult;
  COLORREF* lpCustColors;
  DWORD Flags;
  LPARAM lCustData;
  LPCCHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;
};
static_assert(sizeof(CHOOSECOLORW) == 72 && offsetof(CHOOSECOLORW, rgbResult) == 24 &&
              offsetof(CHOOSECOLORW, lpCustColors) == 32 && offsetof(CHOOSECOLORW, Flags) == 40);
static_assert(sizeof(CHOOSECOLORA) == 72);

#define CC_RGBINIT 0x00000001u
#define CC_FULLOPEN 0x00000002u
#define CC_PREVENTFULLOPEN 0x00000004u
#define CC_SHOWHELP 0x00000008u
#define CC_ENABLEHOOK 0x00000010u
#define CC_SOLIDCOLOR 0x00000080u
#define CC_ANYCOLOR 0x00000100u

BOOL ChooseColorW(CHOOSECOLORW* lpcc);
BOOL ChooseColorA(CHOOSECOLORA* lpcc);

// --- Fonts ----------------------------------------------------------------------

using LPCFHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct CHOOSEFONTW {
  DWORD lStructSize;
  HWND hwndOwner;
  HDC hDC;
  LOGFONTW* lpLogFont;
  INT iPointSize;
  DWORD Flags;
  COLORREF rgbColors;
  LPARAM lCustData;
  LPCFHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
  HINSTANCE hInstance;
  LPWSTR lpszStyle;
  WORD nFontType;
  WORD ___MISSING_ALIGNMENT__;
  INT nSizeMin;
  INT nSizeMax;
};
struct CHOOSEFONTA {
  DWORD lStructSize;
  HWND hwndOwner;
  HDC hDC;
  LOGFONTA* lpLogFont;
  INT iPointSize;
  DWORD Flags;
  COLORREF rgbColors;
  LPARAM lCustData;
  LPCFHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;
  HINSTANCE hInstance;
  LPSTR lpszStyle;
  WORD nFontType;
  WORD ___MISSING_ALIGNMENT__;
  INT nSizeMin;
  INT nSizeMax;
};
static_assert(sizeof(CHOOSEFONTW) == 104 && offsetof(CHOOSEFONTW, lpLogFont) == 24 &&
              offsetof(CHOOSEFONTW, iPointSize) == 32 && offsetof(CHOOSEFONTW, rgbColors) == 40 &&
              offsetof(CHOOSEFONTW, nFontType) == 88 && offsetof(CHOOSEFONTW, nSizeMax) == 96);
static_assert(sizeof(CHOOSEFONTA) == 104);

#define CF_SCREENFONTS 0x00000001u
#define CF_PRINTERFONTS 0x00000002u
#define CF_BOTH (CF_SCREENFONTS | CF_PRINTERFONTS)
#define CF_SHOWHELP 0x00000004u
#define CF_ENABLEHOOK 0x00000008u
#define CF_INITTOLOGFONTSTRUCT 0x00000040u
#define CF_EFFECTS 0x00000100u
#define CF_APPLY 0x00000200u
#define CF_LIMITSIZE 0x00002000u
#define CF_NOVECTORFONTS 0x00000800u
#define CF_FORCEFONTEXIST 0x00010000u
#define CF_SCALABLEONLY 0x00020000u
#define CF_TTONLY 0x00040000u
#define SCREEN_FONTTYPE 0x2000u

BOOL ChooseFontW(CHOOSEFONTW* lpcf);
BOOL ChooseFontA(CHOOSEFONTA* lpcf);

// --- Errors ---------------------------------------------------------------------

#define CDERR_DIALOGFAILURE 0xFFFFu
#define CDERR_STRUCTSIZE 0x0001u
#define CDERR_INITIALIZATION 0x0002u
#define CDERR_NOTEMPLATE 0x0003u
#define CDERR_NOHINSTANCE 0x0004u
#define CDERR_LOADSTRFAILURE 0x0005u
#define CDERR_FINDRESFAILURE 0x0006u
#define CDERR_LOADRESFAILURE 0x0007u
#define CDERR_LOCKRESFAILURE 0x0008u
#define CDERR_MEMALLOCFAILURE 0x0009u
#define CDERR_MEMLOCKFAILURE 0x000Au
#define CDERR_NOHOOK 0x000Bu
#define FNERR_SUBCLASSFAILURE 0x3001u
#define FNERR_INVALIDFILENAME 0x3002u
#define FNERR_BUFFERTOOSMALL 0x3003u
#define CFERR_NOFONTS 0x2001u
#define CFERR_MAXLESSTHANMIN 0x2002u

// The error of the calling thread's last common dialog (0: none, or the
// user cancelled).
DWORD CommDlgExtendedError();

// --- The folder browser ---------------------------------------------------------

struct SHITEMID {
  USHORT cb;
  BYTE abID[1];
};
struct ITEMIDLIST {
  SHITEMID mkid;
};
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;
using PIDLIST_ABSOLUTE = ITEMIDLIST*;
using PCIDLIST_ABSOLUTE = const ITEMIDLIST*;

using BFFCALLBACK = int (*)(HWND hwnd, UINT uMsg, LPARAM lParam, LPARAM lpData);

struct BROWSEINFOW {
  HWND hwndOwner;
  PCIDLIST_ABSOLUTE pidlRoot;
  LPWSTR pszDisplayName;
  LPCWSTR lpszTitle;
  UINT ulFlags;
  BFFCALLBACK lpfn;
  LPARAM lParam;
  int iImage;
};
using LPBROWSEINFOW = BROWSEINFOW*;
static_assert(sizeof(BROWSEINFOW) == 64 && offsetof(BROWSEINFOW, ulFlags) == 32 && offsetof(BROWSEINFOW, lpfn) == 40 &&
              offsetof(BROWSEINFOW, iImage) == 56);

#define BIF_RETURNONLYFSDIRS 0x00000001u
#define BIF_DONTGOBELOWDOMAIN 0x00000002u
#define BIF_STATUSTEXT 0x00000004u
#define BIF_EDITBOX 0x00000010u
#define BIF_VALIDATE 0x00000020u
#define BIF_NEWDIALOGSTYLE 0x00000040u
#define BIF_USENEWUI (BIF_NEWDIALOGSTYLE | BIF_EDITBOX)
#define BIF_NONEWFOLDERBUTTON 0x00000200u

#define BFFM_INITIALIZED 1
#define BFFM_SELCHANGED 2
#define BFFM_VALIDATEFAILEDA 3
#define BFFM_VALIDATEFAILEDW 4
#define BFFM_SETSTATUSTEXTA (0x0400u + 100)
#define BFFM_ENABLEOK (0x0400u + 101)
#define BFFM_SETSELECTIONA (0x0400u + 102)
#define BFFM_SETSELECTIONW (0x0400u + 103)
#define BFFM_SETSTATUSTEXTW (0x0400u + 104)
#define BFFM_SETOKTEXT (0x0400u + 105)
#define BFFM_SETEXPANDED (0x0400u + 106)

// The callback is told BFFM_INITIALIZED (it may send BFFM_SETSELECTION to
// the window it is given), then, when the script chose a folder,
// BFFM_SELCHANGED with the folder's item list; in the dialog a person
// answers, BFFM_SELCHANGED for each folder the person selects. Answers an item list to free
// with CoTaskMemFree, or null when cancelled.
PIDLIST_ABSOLUTE SHBrowseForFolderW(LPBROWSEINFOW lpbi);
// The folder of an item list of SHBrowseForFolderW (pszPath holds MAX_PATH).
BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE pidl, LPWSTR pszPath);

#define GetOpenFileName GetOpenFileNameW
#define GetSaveFileName GetSaveFileNameW
#define ChooseColor ChooseColorW
#define ChooseFont ChooseFontW
#define SHBrowseForFolder SHBrowseForFolderW
#define SHGetPathFromIDList SHGetPathFromIDListW
#define OPENFILENAME OPENFILENAMEW
#define CHOOSECOLOR CHOOSECOLORW
#define CHOOSEFONT CHOOSEFONTW
#define BROWSEINFO BROWSEINFOW

// --- Scripts ----------------------------------------------------------------------

namespace zv::ui {

// One answer of a common dialog. `ok` false: the user cancelled.
struct FileAnswer {
  bool ok = true;
  std::u16string path;     // a full Windows path
  DWORD filterIndex = 0;   // 0: keep the caller's
};
struct ColorAnswer {
  bool ok = true;
  COLORREF color = 0;
};
struct FontAnswer {
  bool ok = true;
  std::u16string face;
  int height = 0;          // LOGFONT height
  int pointSize = 0;       // tenths of a point
  LONG weight = 400;
  bool italic = false;
  COLORREF color = 0;
};
struct FolderAnswer {
  bool ok = true;
  std::u16string path;
};

// Appends answers; each dialog of the kind takes the first (open and save
// dialogs share one queue).
void ScriptFileDialogs(const std::vector<FileAnswer>& answers);
void ScriptColorDialogs(const std::vector<ColorAnswer>& answers);
void ScriptFontDialogs(const std::vector<FontAnswer>& answers);
void ScriptFolderDialogs(const std::vector<FolderAnswer>& answers);
// Forgets every scripted answer not used yet.
void ClearCommonDialogScripts();

}  // namespace zv::ui
