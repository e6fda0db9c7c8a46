// Menus: menu handles and their items, menu bars in a window's non-client
// area, popup menus tracked in a modal loop, menus from RT_MENU resources,
// and accelerator tables.
//
// A menu belongs to no thread; its functions may be called from any thread.
// Items are found by position (MF_BYPOSITION) or by command (MF_BYCOMMAND,
// searched through the submenus too). A tracked menu shows as a popup
// window of the class "#32768" with a surface of its own; keys and clicks
// reach it through the calling thread's queue while TrackPopupMenu runs.
#pragma once

#include <cstddef>

#include "platform/types.h"

#ifndef ERROR_INVALID_MENU_HANDLE
#define ERROR_INVALID_MENU_HANDLE 1401L
#endif
#define ERROR_MENU_ITEM_NOT_FOUND 1456L
#define ERROR_INVALID_ACCEL_HANDLE 1403L
#define ERROR_POPUP_ALREADY_ACTIVE 1446L

// Menu messages
#define WM_INITMENU 0x0116u
#define WM_INITMENUPOPUP 0x0117u
#define WM_MENUSELECT 0x011Fu
#define WM_MENUCHAR 0x0120u
#define WM_UNINITMENUPOPUP 0x0125u
#define WM_MENURBUTTONUP 0x0122u
#define WM_ENTERMENULOOP 0x0211u
#define WM_EXITMENULOOP 0x0212u
#define MSGF_DIALOGBOX 0
#define MSGF_MENU 2

// Item flags (MF_)
#define MF_INSERT 0x00000000u
#define MF_CHANGE 0x00000080u
#define MF_APPEND 0x00000100u
#define MF_DELETE 0x00000200u
#define MF_REMOVE 0x00001000u
#define MF_BYCOMMAND 0x00000000u
#define MF_BYPOSITION 0x00000400u
#define MF_SEPARATOR 0x00000800u
#define MF_ENABLED 0x00000000u
#define MF_GRAYED 0x00000001u
#define MF_DISABLED 0x00000002u
#define MF_UNCHECKED 0x00000000u
#define MF_CHECKED 0x00000008u
#define MF_USECHECKBITMAPS 0x00000200u
#define MF_STRING 0x00000000u
#define MF_BITMAP 0x00000004u
#define MF_OWNERDRAW 0x00000100u
#define MF_POPUP 0x00000010u
#define MF_MENUBARBREAK 0x00000020u
#define MF_MENUBREAK 0x00000040u
#define MF_UNHILITE 0x00000000u
#define MF_HILITE 0x00000080u
#define MF_DEFAULT 0x00001000u
#define MF_SYSMENU 0x00002000u
#define MF_HELP 0x00004000u
#define MF_RIGHTJUSTIFY 0x00004000u
#define MF_MOUSESELECT 0x00008000u
#define MF_END 0x00000080u

// Item types and states (MFT_, MFS_)
#define MFT_STRING MF_STRING
#define MFT_BITMAP MF_BITMAP
#define MFT_MENUBARBREAK MF_MENUBARBREAK
#define MFT_MENUBREAK MF_MENUBREAK
#define MFT_OWNERDRAW MF_OWNERDRAW
#define MFT_RADIOCHECK 0x00000200u
#define MFT_SEPARATOR MF_SEPARATOR
#define MFT_RIGHTORDER 0x00002000u
#define MFT_RIGHTJUSTIFY MF_RIGHTJUSTIFY
#define MFS_GRAYED 0x00000003u
#define MFS_DISABLED MFS_GRAYED
#define MFS_CHECKED MF_CHECKED
#define MFS_HILITE MF_HILITE
#define MFS_ENABLED MF_ENABLED
#define MFS_UNCHECKED MF_UNCHECKED
#define MFS_UNHILITE MF_UNHILITE
#define MFS_DEFAULT MF_DEFAULT

// MENUITEMINFO masks
#define MIIM_STATE 0x00000001u
#define MIIM_ID 0x00000002u
#define MIIM_SUBMENU 0x00000004u
#define MIIM_CHECKMARKS 0x00000008u
#define MIIM_TYPE 0x00000010u
#define MIIM_DATA 0x00000020u
#define MIIM_STRING 0x00000040u
#define MIIM_BITMAP 0x00000080u
#define MIIM_FTYPE 0x00000100u

// TrackPopupMenu(Ex) flags
#define TPM_LEFTBUTTON 0x0000u
#define TPM_RIGHTBUTTON 0x0002u
#define TPM_LEFTALIGN 0x0000u
#define TPM_CENTERALIGN 0x0004u
#define TPM_RIGHTALIGN 0x0008u
#define TPM_TOPALIGN 0x0000u
#define TPM_VCENTERALIGN 0x0010u
#define TPM_BOTTOMALIGN 0x0020u
#define TPM_HORIZONTAL 0x0000u
#define TPM_VERTICAL 0x0040u
#define TPM_NONOTIFY 0x0080u
#define TPM_RETURNCMD 0x0100u
#define TPM_RECURSE 0x0001u
#define TPM_NOANIMATION 0x4000u
#define TPM_LAYOUTRTL 0x8000u

// The system menu's commands are the SC_ values of WM_SYSCOMMAND.

struct MENUITEMINFOW {
  UINT cbSize;
  UINT fMask;
  UINT fType;
  UINT fState;
  UINT wID;
  HMENU hSubMenu;
  HBITMAP hbmpChecked;
  HBITMAP hbmpUnchecked;
  ULONG_PTR dwItemData;
  LPWSTR dwTypeData;
  UINT cch;
  HBITMAP hbmpItem;
};
struct MENUITEMINFOA {
  UINT cbSize;
  UINT fMask;
  UINT fType;
  UINT fState;
  UINT wID;
  HMENU hSubMenu;
  HBITMAP hbmpChecked;
  HBITMAP hbmpUnchecked;
  ULONG_PTR dwItemData;
  LPSTR dwTypeData;
  UINT cch;
  HBITMAP hbmpItem;
};
using LPMENUITEMINFOW = MENUITEMINFOW*;
using LPMENUITEMINFOA = MENUITEMINFOA*;
using LPCMENUITEMINFOW = const MENUITEMINFOW*;
using LPCMENUITEMINFOA = const MENUITEMINFOA*;

struct TPMPARAMS {
  UINT cbSize;
  RECT rcExclude;
};
using LPTPMPARAMS = TPMPARAMS*;

struct ACCEL {
  BYTE fVirt;
  WORD key;
  WORD cmd;
};
using LPACCEL = ACCEL*;

#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

static_assert(sizeof(MENUITEMINFOW) == 80 && offsetof(MENUITEMINFOW, wID) == 16 &&
              offsetof(MENUITEMINFOW, hSubMenu) == 24 && offsetof(MENUITEMINFOW, dwItemData) == 48 &&
              offsetof(MENUITEMINFOW, dwTypeData) == 56 && offsetof(MENUITEMINFOW, cch) == 64 &&
              offsetof(MENUITEMINFOW, hbmpItem) == 72);
static_assert(sizeof(MENUITEMINFOA) == 80);
static_assert(sizeof(TPMPARAMS) == 20);
static_assert(sizeof(ACCEL) == 6 && offsetof(ACCEL, key) == 2 && offsetof(ACCEL, cmd) == 4);

// ---------------------------------------------------------------------------
// Menus and items

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys the menu and its submenus.
BOOL DestroyMenu(HMENU hMenu);
BOOL IsMenu(HMENU hMenu);

BOOL AppendMenuW(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem);
BOOL AppendMenuA(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);
BOOL InsertMenuW(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem);
BOOL InsertMenuA(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);
BOOL ModifyMenuW(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem);
BOOL ModifyMenuA(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);
// cbSize must be sizeof(MENUITEMINFO) (ERROR_INVALID_PARAMETER otherwise).
BOOL InsertMenuItemW(HMENU hmenu, UINT item, BOOL fByPosition, LPCMENUITEMINFOW lpmi);
BOOL InsertMenuItemA(HMENU hmenu, UINT item, BOOL fByPosition, LPCMENUITEMINFOA lpmi);
BOOL GetMenuItemInfoW(HMENU hmenu, UINT item, BOOL fByPosition, LPMENUITEMINFOW lpmii);
BOOL GetMenuItemInfoA(HMENU hmenu, UINT item, BOOL fByPosition, LPMENUITEMINFOA lpmii);
BOOL SetMenuItemInfoW(HMENU hmenu, UINT item, BOOL fByPositon, LPCMENUITEMINFOW lpmii);
BOOL SetMenuItemInfoA(HMENU hmenu, UINT item, BOOL fByPositon, LPCMENUITEMINFOA lpmii);
// RemoveMenu keeps an item's submenu, DeleteMenu destroys it.
BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
// The previous MF_CHECKED (or MF_GRAYED | MF_DISABLED) state, -1 when there
// is no such item.
DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck);
BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable);
BOOL CheckMenuRadioItem(HMENU hmenu, UINT first, UINT last, UINT check, UINT flags);
int GetMenuItemCount(HMENU hMenu);
// -1 for a submenu's item or a position past the end.
UINT GetMenuItemID(HMENU hMenu, int nPos);
HMENU GetSubMenu(HMENU hMenu, int nPos);
// The item's MF_ flags; for a submenu's item its item count in the high byte.
UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags);
// The text's length; copies at most cchMax - 1 characters and terminates
// (a null buffer: only the length).
int GetMenuStringW(HMENU hMenu, UINT uIDItem, LPWSTR lpString, int cchMax, UINT flags);
int GetMenuStringA(HMENU hMenu, UINT uIDItem, LPSTR lpString, int cchMax, UINT flags);
BOOL SetMenuDefaultItem(HMENU hMenu, UINT uItem, UINT fByPos);

// ---------------------------------------------------------------------------
// Menu bars, system menus

// A top-level window's menu bar (shown under the caption; the frame is
// recalculated); null removes it.
BOOL SetMenu(HWND hWnd, HMENU hMenu);
HMENU GetMenu(HWND hWnd);
BOOL DrawMenuBar(HWND hWnd);
// The window's copy of the system menu (Restore, Move, Size, Minimize,
// Maximize, Close); bRevert drops the copy and answers null.
HMENU GetSystemMenu(HWND hWnd, BOOL bRevert);
// The screen rectangle of an item (of a window's menu bar, or of an open
// popup menu).
BOOL GetMenuItemRect(HWND hWnd, HMENU hMenu, UINT uItem, LPRECT lprcItem);

// ---------------------------------------------------------------------------
// Menus from resources

HMENU LoadMenuW(HINSTANCE hInstance, LPCWSTR lpMenuName);
HMENU LoadMenuA(HINSTANCE hInstance, LPCSTR lpMenuName);
// A template (standard or extended) in memory: nothing tells its size, so
// the reader is held to the first `kMaxMenuTemplateBytes` bytes.
HMENU LoadMenuIndirectW(const void* lpMenuTemplate);
HMENU LoadMenuIndirectA(const void* lpMenuTemplate);

// ---------------------------------------------------------------------------
// Tracking

// Shows the popup and runs its modal loop until an item is chosen or the
// menu is dismissed. With TPM_RETURNCMD the chosen command is returned
// (0 for none), else WM_COMMAND is posted to the owner and the answer is
// non-zero when an item was chosen. TPM_NONOTIFY sends no WM_INITMENUPOPUP,
// WM_MENUSELECT and the like.
BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd, const RECT* prcRect);
BOOL TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hwnd, LPTPMPARAMS lptpm);
// Ends the menu loop of the calling thread.
BOOL EndMenu();

// ---------------------------------------------------------------------------
// Accelerators

HACCEL LoadAcceleratorsW(HINSTANCE hInstance, LPCWSTR lpTableName);
HACCEL LoadAcceleratorsA(HINSTANCE hInstance, LPCSTR lpTableName);
HACCEL CreateAcceleratorTableW(LPACCEL paccel, int cAccel);
HACCEL CreateAcceleratorTableA(LPACCEL paccel, int cAccel);
BOOL DestroyAcceleratorTable(HACCEL hAccel);
// With a null destination the count of entries.
int CopyAcceleratorTableW(HACCEL hAccelSrc, LPACCEL lpAccelDst, int cAccelEntries);
int CopyAcceleratorTableA(HACCEL hAccelSrc, LPACCEL lpAccelDst, int cAccelEntries);
// A key message matching an entry becomes WM_COMMAND (high word 1) to the
// window, or WM_SYSCOMMAND when the command is one of the window's system
// menu; an entry whose menu item is disabled is swallowed without a command.
int TranslateAcceleratorW(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg);
int TranslateAcceleratorA(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg);

// Recorded in the call log of platform/ui_calllog.h ("MessageBeep", the
// type in hex); nothing sounds.
BOOL MessageBeep(UINT uType);

#define AppendMenu AppendMenuW
#define InsertMenu InsertMenuW
#define InsertMenuItem InsertMenuItemW
#define ModifyMenu ModifyMenuW
#define GetMenuItemInfo GetMenuItemInfoW
#define SetMenuItemInfo SetMenuItemInfoW
#define GetMenuString GetMenuStringW
#define LoadMenu LoadMenuW
#define LoadMenuIndirect LoadMenuIndirectW
#define LoadAccelerators LoadAcceleratorsW
#define CreateAcceleratorTable CreateAcceleratorTableW
#define CopyAcceleratorTable CopyAcceleratorTableW
#define TranslateAccelerator TranslateAcceleratorW
#define MENUITEMINFO MENUITEMINFOW

namespace zv::ui {
inline constexpr size_t kMaxMenuTemplateBytes = 1u << 20;
}
